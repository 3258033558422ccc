/*
 * Collects the spots where objects break a river's water surface and sums the waves they cause.
 * collect_perturbations gathers items either from the gardens of the landscape and areas or from
 * the listed scene objects. Both ways reduce an object to a box, cut that box with the plane z = 0
 * in the river's coordinates and store the cut's centre, radius and flow direction in m_items.
 * add_wave later runs through these items. The wave settings are kept with their derived rates,
 * and most changes mark the river's mesh. Little can be collected until attaching_to_object has
 * set the river.
 */
#include "plugins/Vevuz/RiverPerturbations.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SceneIteratorRenderer.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

G_IMPLEMENT_META(RiverPerturbations, GBehaviour, &g_hVevuzModule)

namespace
{
constexpr double kDefaultWavePeriod = 8.0;
constexpr double kDefaultWaveLength = 5.0;
constexpr double kDefaultWaveAmplitude = 1.0;
// A plant perturbs the water only about its trunk.
constexpr double kPlantTrunkShare = 0.3;
// The twelve edges of a box give at most one crossing each.
constexpr int kBoxEdges = 12;
// A reference is at least a byte of the stream.
constexpr uint64_t kLeastReferenceBytes = 1;
} // namespace

// Turns a period or a length into radians per unit: the default period 8 gives about 0.785, the
// default length 5 about 1.257. At or below kTinyPerturbation the result is 1, which avoids a
// division by zero.
double RiverPerturbations::RateOf(double x)
{
    return x > kTinyPerturbation ? 2.0 * std::numbers::pi / x : 1.0;
}

PerturbationItem::PerturbationItem(const Vector2D& c, double r, double s, double t)
    : centre(c), radius(r), channel_s(s), channel_t(t)
{
}

RiverPerturbations::RiverPerturbations()
{
    setDefault();
}

RiverPerturbations::~RiverPerturbations() = default;

void RiverPerturbations::setDefault()
{
    m_waveAmplitude = kDefaultWaveAmplitude;
    m_wavePeriod = kDefaultWavePeriod;
    // The rate is computed from the member just set, so the period has to be assigned first; the
    // same holds for the wave number below.
    m_omega = RateOf(m_wavePeriod);
    m_waveLength = kDefaultWaveLength;
    m_waveNumber = RateOf(m_waveLength);
    m_lifeTime = kUnlimitedLife;
    m_whatFrom = kFromAreas;
    m_onOff = 0;
    m_enableReflections = 0;
}

RiverSurface* RiverPerturbations::get_river() const
{
    return m_river.get();
}

void RiverPerturbations::mark_river()
{
    if (RiverSurface* river = get_river())
        river->set_mesh_changed();
}

void RiverPerturbations::set_what_from(int from)
{
    change(m_whatFrom, int32_t(from));
}

void RiverPerturbations::set_on_off(int on)
{
    change(m_onOff, int32_t(on));
}

void RiverPerturbations::set_enable_reflections(int enable)
{
    change(m_enableReflections, int32_t(enable));
}

void RiverPerturbations::set_wave_amplitude(double amplitude)
{
    change(m_waveAmplitude, amplitude);
}

// A period that is too small, unchanged, or set while no river is attached is ignored. Otherwise
// m_omega is renewed with it, since the two must agree.
void RiverPerturbations::set_wave_period(double period)
{
    if (period < kTinyPerturbation || period == m_wavePeriod || !get_river())
        return;
    change(m_wavePeriod, period);
    m_omega = RateOf(period);
}

void RiverPerturbations::set_wave_length(double length)
{
    if (length < kTinyPerturbation || length == m_waveLength || !get_river())
        return;
    change(m_waveLength, length);
    m_waveNumber = RateOf(length);
}

// Unlike the period and the length, the life time is kept even without a river; only the marking
// of the mesh needs one.
void RiverPerturbations::set_life_time(double frames)
{
    if (frames == m_lifeTime)
        return;
    m_lifeTime = frames;
    if (RiverSurface* river = get_river())
        river->set_mesh_changed();
}

void RiverPerturbations::attaching_to_object(GResponder* responder, unsigned char attach)
{
    GBehaviour::attaching_to_object(responder, attach);
    if (attach)
    {
        // The cast gives null for a responder that is no river, and the other methods then find no
        // river and do nothing.
        m_river = g_cast<RiverSurface>(responder);
        if (RiverSurface* river = get_river())
            river->set_mesh_changed();
    }
    else if (RiverSurface* river = get_river())
    {
        // The items hold positions and channel coordinates of this river, so they are dropped on
        // detaching, and its mesh is marked to lose their waves.
        m_items.clear();
        river->set_mesh_changed();
    }
}

// Stretches time by f. Period and rate change inversely, so their product stays the same: with f =
// 2 a period of 8 becomes 16 and the rate is halved. f must not be zero.
void RiverPerturbations::rescale(double f)
{
    m_wavePeriod *= f;
    m_omega /= f;
}

void RiverPerturbations::remove_perturbations(double t)
{
    // The bound is inclusive: with t = 10 an item starting at 9 stays and one starting at 10 goes.
    std::erase_if(m_items, [t](const PerturbationItem& item) { return item.start_time >= t; });
}

Vector3D RiverPerturbations::add_wave(const Vector2D& point, const Vector2D& uv, double time)
{
    Vector3D sum;
    for (PerturbationItem& item : m_items)
        sum += add_perturbation(&item, point, uv, time);
    return sum;
}

Vector3D RiverPerturbations::add_wave(PerturbationItem* item, const Vector2D& point,
                                      const Vector2D& uv, double time)
{
    return add_perturbation(item, point, uv, time);
}

// Here the arguments are ignored and a default vector is returned, whatever the item.
Vector3D RiverPerturbations::add_perturbation(PerturbationItem*, const Vector2D&, const Vector2D&,
                                              double)
{
    return Vector3D();
}

// Adds one item at a given point, without any box or object. A point outside the channel adds
// nothing; inside it, the test also fills s and t, which the flow direction needs.
void RiverPerturbations::add_ptb_item(const Vector2D& centre, double radius, double start_time)
{
    RiverSurface* river = get_river();
    float s = 0, t = 0;
    if (!river || !river->PointBelongsToTheChannel(Vector3D(centre.x, centre.y, 0), s, t))
        return;
    PerturbationItem item(centre, radius, s, t);
    item.start_time = start_time;
    item.flow_dir = river->getVelocityDir(s, t);
    m_items.push_back(item);
}

void RiverPerturbations::collect_perturbations()
{
    // When switched off, this returns before anything is cleared, so items collected earlier stay
    // in the list.
    if (m_onOff == 0)
        return;
    if (m_whatFrom == kFromAreas)
        look_over_areas();
    else if (m_whatFrom == kFromSceneObjects)
        look_over_scene();
}

void RiverPerturbations::look_over_areas()
{
    RiverSurface* river = get_river();
    if (!river)
        return;
    m_items.clear();
    Math::SetRand(river->get_random_seed());
    G3D_Scene* scene = G3D_Object::Scene();
    // Without a scene the collector is bounded by the river's own box.
    SceneIteratorRenderer collector(river, this,
                                    scene ? scene->bounding_box() : river->bounding_box());
    MsgBox::put_information("%s", GString(g_hVevuzModule, IDS_VEVUZ_COLLECTING_OBJECTS).c_str());
    // The gardens draw their objects as boxes, which the collector takes.
    auto draw_gardens = [&](Area* area, RenderableMesh* under)
    {
        // Either may be null, for instance a landscape without an area, and then there is nothing
        // to draw.
        if (!area || !under)
            return;
        for (long j = 0; j < area->get_contents_count(); ++j)
            if (auto* garden = g_cast<GardenerContents>(area->get_contents(int(j))))
                garden->draw_garden(collector, RendererType::BoundingBoxes, under, area);
    };
    // Gardens of the landscape stand on the land mesh, while those of the river's areas stand on
    // the river itself.
    if (ZMatrix* land = river->get_land())
        draw_gardens(river->get_land_area(), land);
    if (AreaCollection* areas = river->get_areas_list())
        for (long i = 0; i < areas->getCount(); ++i)
            draw_gardens(areas->area_at(int(i)), river);
    MsgBox::put_information();
}

void RiverPerturbations::look_over_scene()
{
    RiverSurface* river = get_river();
    if (!river)
        return;
    m_items.clear();
    // The phases repeat from rendering to rendering.
    Math::SetRand(river->get_random_seed());
    for (long i = 0; i < m_objects.getCount(); ++i)
    {
        auto* object = g_cast<RenderableObject>(m_objects.at(i));
        if (!object || object == river)
            continue;
        // Parametric meshes are left out, except for bilinear ones.
        if (g_cast<ParametricMesh>(object) && !g_cast<BilinearMesh>(object))
            continue;
        collect_scene_objects(object);
    }
}

// Follows one object through the movie's frames and adds items for those in which it cuts the
// water. The frames are tried in order until enough have been taken; without a movie, only frame 0
// is tried.
void RiverPerturbations::collect_scene_objects(RenderableObject* object)
{
    RiverSurface* river = get_river();
    MovieController* movie = MovieController::Get();
    const long first = movie ? movie->getFirstFrame() : 0;
    const long count = movie ? std::max(movie->getFrameCount(), 1L) : 1;
    const int n = std::max(get_sources_number(), 1);
    std::vector<Vector2D> centres(static_cast<size_t>(n));
    int framesTaken = 0;
    for (long f = first; f < first + count; ++f)
    {
        Matrix3D m = object->get_loc_matr_for_frame(f);
        // The owners' matrices are multiplied on the left, from the nearest outwards, so m places
        // the object with all its parents for this frame. The river's inverse placement comes last
        // and makes z = 0 the water level that the tests below rely on.
        for (GResponder* r = object->get_owner(); r; r = r->get_owner())
            if (auto* parent = g_cast<G3D_Object>(r))
                m = parent->get_loc_matr_for_frame(f) * m;
        m = river->make_local() * m;
        GBox box = get_box(object);
        double radius = 0, area = 0;
        if (!find_perturbation_center(box, m, radius, area, centres.data(), n))
            continue;
        // A box can dip into the water while the mesh inside it does not, so meshes are tested by
        // their vertices as well.
        if (auto* mesh = g_cast<RenderableMesh>(object))
            if (!mesh_intersects_water(mesh, m))
                continue;
        // The box is transformed only now, because find_perturbation_center applies m itself and
        // would otherwise apply it twice.
        box.modify(m);
        const double a = box.getXlen(), b = box.getYlen(), c = box.getZlen();
        // Half the sum of the three different face areas: sides 2, 3 and 4 give 0.5 * (2 * 7 + 12)
        // = 13. The amplitude factor relates the cut's area to it, so a radius of 1 gives about
        // 3.14 / 13 = 0.24.
        const double face = 0.5 * (a * (b + c) + b * c);
        for (const Vector2D& centre : centres)
        {
            // Without a landscape no land rises above the water.
            if (river->get_land() && river->getHeightOfLand(centre.x, centre.y) > kTinyPerturbation)
                continue;
            float s = 0, t = 0;
            if (!river->PointBelongsToTheChannel(Vector3D(centre.x, centre.y, 0), s, t))
                continue;
            PerturbationItem item(centre, radius, s, t);
            item.amplitude_factor = area / face;
            // One random number is drawn per stored item, so with the same seed the phases depend
            // on the order of objects and frames. Changing that order, or adding a draw, shifts
            // the later phases.
            item.phase = std::floor(Math::Rand() * river->get_ripples_period());
            item.flow_dir = river->getVelocityDir(s, t);
            item.source = object;
            // Times count from the movie's first frame: with a first frame of 10, frame 12 starts
            // at 2.
            item.start_time = double(f - first);
            m_items.push_back(item);
        }
        // A frame counts once its box and mesh tests pass, even if each of its centres was then
        // rejected. As the check follows the increment, at least one such frame is taken whatever
        // the limit.
        if (++framesTaken >= get_frames_number())
            break;
    }
}

// Takes a single box, with m leading to coordinates in which the water is z = 0. Only the first
// centre is used, and the start time, source and amplitude factor keep the item's initial values.
void RiverPerturbations::collect_area_objects(const GBox& box, const Matrix3D& m)
{
    RiverSurface* river = get_river();
    const int n = std::max(get_sources_number(), 1);
    std::vector<Vector2D> centres(static_cast<size_t>(n));
    double radius = 0, area = 0;
    if (!river || !find_perturbation_center(box, m, radius, area, centres.data(), n) ||
        radius < kTinyPerturbation)
        return;
    float s = 0, t = 0;
    if (!river->PointBelongsToTheChannel(Vector3D(centres[0].x, centres[0].y, 0), s, t))
        return;
    PerturbationItem item(centres[0], radius, s, t);
    item.phase = std::floor(Math::Rand() * river->get_ripples_period());
    item.flow_dir = river->getVelocityDir(s, t);
    m_items.push_back(item);
}

// True as soon as one vertex lies below the water by more than the tolerance; a mesh merely
// touching the surface fails. A null mesh counts as intersecting.
bool RiverPerturbations::mesh_intersects_water(RenderableMesh* mesh, const Matrix3D& m)
{
    if (!mesh)
        return true;
    for (long i = 0, n = mesh->get_vertices_count(); i < n; ++i)
        if ((m * mesh->get_vertex(i)).z < -kTinyPerturbation)
            return true;
    return false;
}

GBox RiverPerturbations::get_box(RenderableObject* object)
{
    GBox box = object->bounding_box();
    if (g_cast<Plant>(object))
    {
        // The middle of the box's bottom face. The narrowed box is centred on it and keeps its
        // full height: a side from 0 to 10 shrinks to 3.5 to 6.5.
        const Vector3D base = box.getOrigin() + (box.getX() + box.getY()) / 2;
        const Vector3D x = box.getX() * kPlantTrunkShare, y = box.getY() * kPlantTrunkShare;
        box.setAll(base - (x + y) / 2, x, y, box.getZ());
    }
    return box;
}

// Collects the points where the box's edges meet z = 0 and averages them into the centre. The
// points come in edge order, not in order around the outline. With fewer than three there is no
// cut, and centre is left unchanged.
bool RiverPerturbations::get_polygon(const GBox& box, const Matrix3D& m, Vector2D& centre,
                                     std::vector<Vector2D>& polygon)
{
    polygon.clear();
    Vector2D sum;
    for (int i = 0; i < kBoxEdges; ++i)
    {
        Vector3D from, to;
        box.edge(i, from, to);
        const Vector3D p = m * from, q = m * to;
        // A positive product means that both ends lie on the same side of the water, so the edge
        // does not cross it.
        if (p.z * q.z > kTinyPerturbation)
            continue;
        Vector2D point(p.x, p.y);
        // If the first end lies on the water it is the crossing itself, and dividing by its height
        // is avoided.
        if (std::abs(p.z) >= kTinyPerturbation)
        {
            const double r = std::abs(q.z) / std::abs(p.z);
            // The ends are weighted by each other's distance from the water. With heights 1 and
            // -3, r is 3 and the point is (3p + q) / 4, a quarter of the way from p to q.
            point = Vector2D((r * p.x + q.x) / (r + 1), (r * p.y + q.y) / (r + 1));
        }
        polygon.push_back(point);
        sum = sum + point;
    }
    if (polygon.size() < 3)
        return false;
    centre = Vector2D(sum.x / double(polygon.size()), sum.y / double(polygon.size()));
    return true;
}

// Replaces the cut by a circle whose radius is the mean of the nearest and farthest distances from
// the centre: 1 and 3 give radius 2 and area about 12.57. Only centres[0] is written, so the array
// needs at least one element. Without a cut, radius and area are left unchanged.
bool RiverPerturbations::find_perturbation_center(const GBox& box, const Matrix3D& m,
                                                  double& radius, double& area, Vector2D* centres,
                                                  int)
{
    std::vector<Vector2D> polygon;
    Vector2D centre;
    if (!get_polygon(box, m, centre, polygon))
        return false;
    centres[0] = centre;
    double dmin = std::numeric_limits<float>::max(), dmax = 0.0;
    for (const Vector2D& p : polygon)
    {
        const double d = Vector2D::norm(p - centre);
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    radius = (dmin + dmax) / 2;
    area = std::numbers::pi * radius * radius;
    return radius > kTinyPerturbation;
}

// The order and widths here must match the newest branch of read. The two rates are not stored,
// since read derives them again; a changed layout needs a higher kRecordVersion.
void RiverPerturbations::write(opstream& os)
{
    GBehaviour::write(os);
    os.writeByte(kRecordVersion);
    os << m_waveAmplitude << m_wavePeriod << m_waveLength;
    os.writeDWord(uint32_t(m_whatFrom));
    os.writeDWord(uint32_t(m_onOff));
    os.writeDWord(uint32_t(m_enableReflections));
    os.writeDWord(uint32_t(m_objects.getCount()));
    for (long i = 0; i < m_objects.getCount(); ++i)
        os.writePointer(m_objects.at(i));
}

void RiverPerturbations::read(ipstream& is)
{
    GBehaviour::read(is);
    const uint8_t v = is.readByte();
    if (v > kRecordVersion)
        throw OldVersionOfClass_Exception(v, "RiverPerturbations");
    // The input scale applies to the amplitude and the wave length but not to the period, which is
    // a time.
    const double scale = GSUSInfo::InputScale();
    double amplitude = 0, period = 0, length = 0;
    is >> amplitude >> period >> length;
    is.checkFinite({amplitude, period, length});
    m_waveAmplitude = amplitude * scale;
    m_wavePeriod = period;
    m_waveLength = length * scale;
    // Checked again because finite values can still overflow when multiplied by the scale.
    is.checkFinite({m_waveAmplitude, m_waveLength});
    m_omega = RateOf(m_wavePeriod);
    m_waveNumber = RateOf(m_waveLength);
    // Records before version 3 hold two words here: zero in the first means scene objects,
    // anything else means areas, and the second is skipped. Both must be read to keep the stream
    // in step.
    auto oldWhatFrom = [&is]
    {
        const int32_t a = int32_t(is.readDWord());
        is.readDWord();
        return a == 0 ? int32_t(kFromSceneObjects) : int32_t(kFromAreas);
    };
    if (v == 0)
    {
        // Version 0 has two more numbers at this place, read only to get past them.
        double unused = 0;
        is >> unused >> unused;
        m_whatFrom = oldWhatFrom();
    }
    else if (v < 3)
        m_whatFrom = oldWhatFrom();
    else
        m_whatFrom = int32_t(is.readDWord());
    m_onOff = int32_t(is.readDWord());
    if (v > 0)
        is.readDWord();
    m_enableReflections = 0;
    if (v >= 2)
    {
        const uint32_t count = is.readDWord();
        // The count comes from the stream, so it is checked before the loop relies on it.
        is.checkCount(count, kLeastReferenceBytes);
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* object = is.readPointer<G3D_Object>();
            // Versions 2 and 3 also carry references; they are read to advance the stream but not
            // added to the list.
            if (v >= 4 && object)
                m_objects.insert(object);
        }
    }
    is.check();
}
