/*
 * Adds the wake of a moving object to a river's mesh and keeps a band of foam along its newest
 * stretch. A pass samples the boat's centre from frame 0 to the river's time into a spline in
 * river coordinates, then raises grid vertices by the summed heights of rings started along that
 * path. The same spline shapes the foam region and is lent to the foam shader by pointer, so it
 * has to be rebuilt before the region and taken back before the wake or the foam area goes. The
 * wizard overwrites it too, with the path over the whole movie.
 */
#include "plugins/Vevuz/WakeTraceOnRiver.h"

#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RecordValues.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include <algorithm>
#include <cmath>
#include <memory>

G_IMPLEMENT_META(WakeTraceOnRiver, RiverSurfaceModifier, &g_hVevuzModule)

namespace
{
// Binds the wake to rivers.
GModifierRegistrator gWakeOnRivers(&WakeTraceOnRiver::gMetaClass_, &RiverSurface::gMetaClass_,
                                   false);

constexpr uint8_t kWakeRecordVersion = 2;
// Below this a length, a step or a rate factor counts as zero; it guards the divisions by total
// length, tangent length and factor.
constexpr double kWakeEpsilon = 1e-12;
// The rings of a wake live this many frames.
constexpr int kWakeRelaxPeriod = 10000;
// The boat disturbs the water over this share of its box's diagonal.
constexpr double kBoatSourceShare = 0.15;
// The foam band widens as the square root over the newest points.
constexpr int kFoamWideningPoints = 15;
// Queries for the band's edges start this high above the water.
constexpr double kFoamQueryHeight = 1000.0;
// The wizard: a wave five mesh steps long at 0.4 of the boat's step.
constexpr double kWizardLengthSteps = 5.0;
constexpr double kWizardSpeedShare = 0.4;
// The ranges of the wake's page; a generation period below 1 frame
// counts as 1.
constexpr double kLeastWakeValue = 0.01, kGreatestWakeValue = 10000;
constexpr double kLeastFoamValue = 0.01, kGreatestFoamValue = 100000;
// The lower bounds here and in the next line serve twice: they clamp what is read, and do_apply
// applies them again because rescale and the wizard can bring the period to 0.
constexpr int32_t kLeastPeriod = 1, kGreatestPeriod = 10000;
constexpr int32_t kLeastEveryNth = 1, kGreatestEveryNth = 10;
// The 3-D library's text naming a new area by its number.
constexpr unsigned kAreaNumberText = 12114;

// The wave model of a wake: never attached, bound to the river for one
// pass.
class WakeRings : public CircularWavesOnRiver
{
public:
    // Sets the river pointer directly instead of attaching, so the river's modifiers stay
    // untouched by this temporary object. The items come from the caller, one per add_wave call.
    WakeRings(double amplitude, double speed, double length, int period, int ignoreFlow,
              RiverSurface* river)
        : CircularWavesOnRiver(amplitude, speed, length, period, kWakeRelaxPeriod, ignoreFlow)
    {
        m_river = river;
        set_what_from(kSuppliedItems);
    }
};

// The fallback covers a module without that string, so a new area or its contents never ends up
// nameless.
GString WakeText(HINSTANCE module, unsigned id, const char* fallback)
{
    GString text(module, id);
    return text.isEmpty() ? GString(fallback) : text;
}

// Looks at the material of each flora contents and then at its direct children only; a foam shader
// nested deeper is not found. The first match wins, and null comes back for a missing area or when
// there is none.
FoamShader* FirstFoamShaderOf(Area* area)
{
    if (!area)
        return nullptr;
    for (long c = 0; c < area->get_contents_count(); ++c)
    {
        auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
        Shader* material = flora ? flora->get_material() : nullptr;
        if (!material)
            continue;
        if (auto* foam = g_cast<FoamShader>(material))
            return foam;
        for (long k = 0; k < material->getCount(); ++k)
            if (auto* foam = g_cast<FoamShader>(material->at(k)))
                return foam;
    }
    return nullptr;
}
} // namespace

WakeTraceOnRiver::WakeTraceOnRiver() = default;

// The shader holds a pointer to m_boatTrace, a member destroyed right after this body, so it is
// withdrawn while m_foamArea can still lead to the shader.
WakeTraceOnRiver::~WakeTraceOnRiver()
{
    initialize_foam_shader(false);
}

// The common path of the wave setters. The river is marked only for a real difference, so storing
// an equal value causes no rebuild; without a river the value is just stored.
template <class T> void WakeTraceOnRiver::change(T& field, T value)
{
    RiverSurface* river = get_river();
    if (river && field != value)
        river->set_mesh_changed();
    field = value;
}

void WakeTraceOnRiver::set_wave_length(double v)
{
    change(m_waveLength, v);
}
void WakeTraceOnRiver::set_amplitude(double v)
{
    change(m_amplitude, v);
}
void WakeTraceOnRiver::set_wave_speed(double v)
{
    change(m_waveSpeed, v);
}
void WakeTraceOnRiver::set_shift(double v)
{
    change(m_shift, v);
}
void WakeTraceOnRiver::set_generation_period(int v)
{
    change(m_generationPeriod, int32_t(v));
}
void WakeTraceOnRiver::set_every_nth(int v)
{
    change(m_everyNth, int32_t(v));
}
void WakeTraceOnRiver::set_ignore_flow(int v)
{
    change(m_ignoreFlow, int32_t(v));
}

// Relays the region at once from the trace as it stands, without sampling the boat again or
// marking the mesh. Until a trace has been computed this leaves the region reduced to a single
// point.
void WakeTraceOnRiver::set_foam_reg_parameters(double length, double width, int enable)
{
    if (length == m_foamLength && width == m_foamWidth && enable == m_enableFoam)
        return;
    m_foamLength = length;
    m_foamWidth = width;
    m_enableFoam = enable;
    compute_foam_area();
}

void WakeTraceOnRiver::set_foam_area(Area* area)
{
    m_foamArea = area;
}

Area* WakeTraceOnRiver::get_foam_area() const
{
    return m_foamArea.get();
}

// More than a test: it binds the wake to its owner river, so callers may use get_river() after a
// nonzero answer. Without a boat the previous binding is left as it was.
int WakeTraceOnRiver::valid()
{
    if (!m_boat.get())
        return 0;
    set_river(owner_river());
    return get_river() ? 1 : 0;
}

// Keeps the wake the same in real time: at factor 2 a speed of 1 per frame becomes 0.5 and a
// period of 7 frames becomes 14. The period is truncated, so 7 at 1.5 gives 10 and 1 at 0.5 gives
// 0. A factor near zero is ignored, as the speed is divided by it.
void WakeTraceOnRiver::rescale(double factor)
{
    if (std::fabs(factor) < kWakeEpsilon)
        return;
    m_waveSpeed /= factor;
    m_generationPeriod = int32_t(m_generationPeriod * factor);
}

Vector3D WakeTraceOnRiver::get_boat_pos(long frame, const Matrix3D& m)
{
    G3D_Object* boat = m_boat.get();
    if (!boat)
        return Vector3D();
    Matrix3D w = boat->get_loc_matr_for_frame(frame);
    // Climbs the owner chain, putting each parent's matrix for the same frame on the left, so a
    // boat inside a moving group follows the group. Owners that are not scene objects are passed
    // over.
    for (GResponder* p = boat->get_owner(); p; p = p->get_owner())
        if (auto* parent = g_cast<G3D_Object>(p))
            w = parent->get_loc_matr_for_frame(frame) * w;
    return m * (w * boat->get_center());
}

// Both ends are included and point k stands for frame first + k. With first = 0, as do_apply calls
// it, the index is the frame itself, which the ring loop relies on. The spline's coefficients are
// computed once all points are in.
void WakeTraceOnRiver::compute_boat_trace(const Matrix3D& m, long last, long first)
{
    m_boatTrace.empty();
    for (long i = first; i <= last; ++i)
        m_boatTrace.set_point(int(i - first), get_boat_pos(i, m));
    m_boatTrace.coefficients();
}

bool WakeTraceOnRiver::wizard(double& waveLength, double& waveSpeed, int& generationPeriod)
{
    if (!valid())
        return false;
    RiverSurface* river = get_river();
    long first = 0, count = 1;
    if (MovieController* movie = MovieController::Get())
    {
        first = movie->getFirstFrame();
        count = std::max(1L, movie->getFrameCount());
    }
    compute_boat_trace(river->make_local(), first + count - 1, first);
    // Averages only the steps in which the boat moved: steps of 2, 0, 0 and 4 give 3, not 1.5, so
    // waiting at a pier does not slow the proposed wave.
    double sum = 0;
    int steps = 0;
    for (int i = 1; i < m_boatTrace.get_number_points(); ++i)
    {
        const double d = (m_boatTrace.get_point(i) - m_boatTrace.get_point(i - 1)).length();
        if (d >= kWakeEpsilon)
        {
            sum += d;
            ++steps;
        }
    }
    const double meanStep = steps ? sum / steps : 0.0;
    waveLength = river->get_river_mesh_step() * kWizardLengthSteps;
    waveSpeed = meanStep * kWizardSpeedShare;
    if (meanStep < kWakeEpsilon)
    {
        generationPeriod = 0;
        return false;
    }
    // The time a wave needs to travel two wave lengths. A mesh step of 1 and a mean step of 1.5
    // give length 5, speed 0.6 and 10 / 0.6 = 16 frames after truncation. The check above keeps
    // the speed from being zero here.
    generationPeriod = int(waveLength * 2 / waveSpeed);
    return true;
}

// Costs one add_wave call per vertex and ring: a 200 by 50 grid at frame 300 with every third
// frame makes 10000 * 100 = 1000000 calls, hence the progress text and the key check.
void WakeTraceOnRiver::do_apply()
{
    if (!valid())
        return;
    RiverSurface* river = get_river();
    int nx = 0, ny = 0;
    river->getNxNyNumber(nx, ny);
    // The index i + j * nx below is right only for a full grid, and the percentage divides by nx -
    // 1, so a mesh that does not fit is left alone.
    if (nx <= 1 || ny <= 1 || long(nx) * ny != river->get_vertices_count())
        return;
    WakeRings rings(m_amplitude, m_waveSpeed, m_waveLength,
                    std::max(kLeastPeriod, m_generationPeriod), m_ignoreFlow, river);
    const Matrix3D m = river->make_local();
    const long T = long(river->get_time());
    compute_boat_trace(m, T, 0);
    // Must follow the trace, since it reads m_boatTrace for the band's outline.
    compute_foam_area();

    G3D_Object* boat = m_boat.get();
    const GBox box = boat->bounding_box();
    const Vector3D diagonal = box.getX() + box.getY() + box.getZ();
    // The diagonal is taken into river coordinates first, so the boat's own scaling counts: a
    // diagonal of 20 there gives a source size of 3.
    const double size = kBoatSourceShare * ((m * boat->make_global()) & diagonal).length();
    PerturbationItem item(Vector2D(0, 0), size, 0, 0);
    item.source = boat;

    std::unique_ptr<PointArray> region;
    if (Area* area = get_area())
        if (Polyangle* polygon = area->get_region())
            region.reset(polygon->get_point_array());
    // At least 1, because this is the step of the ring loop, which would never end with 0.
    const int every = std::max(kLeastEveryNth, m_everyNth);
    GString progress;
    progress.loadString(g_hVevuzModule, IDS_VEVUZ_WAKE_PROGRESS);
    int shown = -1;
    for (int i = 0; i < nx; ++i)
    {
        // An interrupt leaves the remaining columns without a wake; the columns already done keep
        // theirs, and the progress text is still cleared.
        if (GTools::InterruptedByKey())
            break;
        const int percent = 100 * i / (nx - 1);
        if (percent != shown)
            MsgBox::put_information(progress.c_str(), shown = percent);
        for (int j = 0; j < ny; ++j)
        {
            const long g = i + long(j) * nx;
            float u = 0, v = 0;
            river->get_parametric_coordinates(g, u, v);
            double weight = 1;
            if (region)
            {
                // The area is tested in the mesh's parametric coordinates, not in space. Vertices
                // outside are skipped before any ring is computed; inside, the area's weight
                // scales each ring.
                if (!region->contains(u, v))
                    continue;
                weight = get_area()->get_weight(u, v);
            }
            Vector3D& p = river->ivector(g);
            item.flow_dir = river->getVelocityDir(u, v);
            double sum = 0;
            // Frame T itself emits nothing: T = 10 with every = 3 starts rings at 0, 3, 6 and 9,
            // while T = 9 starts them at 0, 3 and 6. At time 0 the mesh is unchanged.
            for (long t = 0; t < T; t += every)
            {
                const Vector3D& at = m_boatTrace.get_point(int(t));
                item.centre = Vector2D(at.x, at.y);
                item.start_time = double(t);
                sum +=
                    weight * rings.add_wave(&item, Vector2D(p.x, p.y), Vector2D(u, v), double(T)).z;
            }
            // Added once after all rings and on top of the present height, so what earlier passes
            // did to the vertex is kept.
            p.z += sum;
        }
    }
    MsgBox::put_information();
}

// Outlines the band as one loop: from the newest point back along one side, then forward along the
// other. With five points and a stretch reaching back to point 2, the order is 4, 3, 2 and then 2,
// 3, 4, six corners in all.
void WakeTraceOnRiver::compute_foam_area()
{
    Area* area = m_foamArea.get();
    Polyangle* region = area ? area->get_region() : nullptr;
    if (!region)
        return;
    // Trimming comes before the checks below, so switching foam off or having too short a path
    // also removes the old band. One point stays for set_point_data(0) to overwrite.
    while (region->count() > 1)
        region->remove_point(region->count() - 1);
    const int count = m_boatTrace.get_number_points();
    const double total = m_boatTrace.get_length(1.0);
    RiverSurface* river = get_river();
    if (!m_enableFoam || count < 3 || total < kWakeEpsilon || !river)
        return;
    initialize_foam_shader(true);
    const double half = m_foamWidth * 0.5;
    auto edge = [&](int i, double side, bool first)
    {
        const double along = m_boatTrace.get_length_at(i);
        int hint = 0;
        const Vector3D tangent = m_boatTrace.tangent(along / total, hint);
        const int k = (count - 1) - i;
        // The half width grows from 0 at the boat to full at the fifteenth point behind it: with a
        // half width of 4, the fourth point back gets 4 * sqrt(4 / 15), about 2.07.
        const double f =
            k < kFoamWideningPoints ? half * std::sqrt(double(k) / kFoamWideningPoints) : half;
        const double length = std::hypot(tangent.x, tangent.y);
        Vector2D normal(0, 0);
        // Turns the horizontal tangent by a quarter, to the side given by the sign. Where the
        // tangent has no horizontal part the normal stays zero and the corner falls on the path
        // itself.
        if (length > kWakeEpsilon)
            normal = Vector2D(-tangent.y / length * side, tangent.x / length * side);
        const Vector3D& p = m_boatTrace.get_point(i);
        Vector3D hit;
        float s = 0, t = 0;
        // Drops a vertical ray onto the mesh to turn the edge position into the parametric
        // coordinates the region is kept in. A miss, such as an edge beyond the shore, adds no
        // corner.
        if (!river->ray_intersects_mesh(
                Vector3D(p.x + f * normal.x, p.y + f * normal.y, kFoamQueryHeight),
                Vector3D(0, 0, -1), hit, s, t))
            return;
        if (first)
            region->set_point_data(0, Vector2D(s, t), false);
        else
            region->add_point_data(Vector2D(s, t));
    };
    int last = count - 1;
    for (int i = count - 1; i >= 0 && m_foamLength > 0; --i)
    {
        edge(i, 1, i == count - 1);
        last = i;
        // Tested after the point is laid, so the band covers at least the wanted length if the
        // path is that long: with a total of 100, points every 6 and a length of 20, it ends at
        // 78, not 80.
        if (total - m_boatTrace.get_length_at(i) >= m_foamLength)
            break;
    }
    for (int i = last; i < count; ++i)
        edge(i, -1, false);
}

void WakeTraceOnRiver::initialize_foam_shader(bool on)
{
    FoamShader* foam = FirstFoamShaderOf(m_foamArea.get());
    if (!foam)
        return;
    if (on)
        foam->set_wake_trace(&m_boatTrace, m_foamLength);
    else
        foam->set_wake_trace(nullptr, 0);
}

// Attaching twice is harmless to an existing area, such as one that came from a record: it is
// kept, and only a missing boundary line is made. A river without the mesh area behaviour gets the
// wake but no foam area.
void WakeTraceOnRiver::attach_to_object(G3D_Object* object, int attach)
{
    auto* river = g_cast<RiverSurface>(object);
    if (!river)
        return;
    RiverSurfaceModifier::attach_to_object(object, attach);
    auto* behaviour = g_cast<MeshAreaBehaviour>(AreaEditBehaviour::Of(river));
    if (!behaviour)
        return;
    Area* area = m_foamArea.get();
    if (!attach)
    {
        if (!area)
            return;
        // The trace is withdrawn while m_foamArea still points at the area, and the pointer is
        // cleared before anything is destroyed.
        initialize_foam_shader(false);
        m_foamArea.reset();
        G3D_Object* line = area->get_area_boundary();
        if (line && line->get_owner() == river)
        {
            // The line owns the area: it takes it out of the list as it goes.
            river->remove(line);
            GStreamable::destroy(line);
            // Returning here matters: the area went with its line, and going on would destroy it a
            // second time. The code below is for an area whose line is missing or not owned by
            // this river.
            return;
        }
        AreaCollection* areas = behaviour->get_areas();
        const long i = areas ? areas->indexOf(area) : -1;
        if (i >= 0)
            areas->at_remove(i);
        GStreamable::destroy(area);
        return;
    }
    if (!area)
    {
        auto* contents = new FloraContents;
        contents->set_name(WakeText(g_h3DModule, IDS_AREA_MATERIAL_CONTENTS, "Material").c_str());
        auto* foam = new FoamShader;
        // The same shader object goes into the material, where FirstFoamShaderOf looks for it, and
        // is registered for postprocessing.
        contents->get_material()->insert(foam);
        contents->add_postprocess_shader(foam);
        area = new Area(contents, new Polyangle(RGB_Color(255, 255, 255), 0));
        // Gives compute_foam_area its one point to overwrite.
        area->get_region()->add_point_data(Vector2D(0, 0));
        AreaCollection* areas = behaviour->get_areas();
        GString name;
        // Numbered by the list's size before insertion: with three areas present the new one is
        // named with 4.
        name.format(WakeText(g_h3DModule, kAreaNumberText, "Area %d").c_str(),
                    int(areas ? areas->getCount() : 0) + 1);
        area->set_name(name.c_str());
        if (areas)
            areas->insert_area(area);
        m_foamArea = area;
    }
    if (!area->get_area_boundary())
        MeshAreaHooks::make_area_boundary(river, area);
    initialize_foam_shader(true);
}

// The order must match read exactly. A new field belongs at the end, with a higher record version
// and a matching check in read.
void WakeTraceOnRiver::write(opstream& os)
{
    ExternalObjectModifier::write(os);
    os.writeByte(kWakeRecordVersion);
    RiverSurfaceModifier::write(os);
    os.writeDWord(uint32_t(m_storedInteger));
    os << m_waveLength << m_amplitude << m_waveSpeed;
    os.writeDWord(uint32_t(m_generationPeriod));
    os.writePointer(get_river());
    os.writePointer(m_boat.get());
    os << m_shift << m_foamLength << m_foamWidth;
    os.writeDWord(uint32_t(m_enableFoam));
    os.writePointer(m_foamArea.get());
    os.writeDWord(uint32_t(m_everyNth));
}

void WakeTraceOnRiver::read(ipstream& is)
{
    ExternalObjectModifier::read(is);
    int v = is.readByte();
    if (v > kWakeRecordVersion)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("A wake record of version %d is read as version %d", v,
                         int(kWakeRecordVersion));
        v = kWakeRecordVersion;
    }
    // Version 0 has neither this part nor the shift and foam fields, and versions below 2 have no
    // every-n-th; the members then keep the values they already hold.
    if (v >= 1)
        RiverSurfaceModifier::read(is);
    const double scale = GSUSInfo::InputScale();
    m_storedInteger = int32_t(is.readDWord());
    m_waveLength = ReadValueWithin(is, scale, kLeastWakeValue, kGreatestWakeValue);
    m_amplitude = ReadValueWithin(is, scale, kLeastWakeValue, kGreatestWakeValue);
    m_waveSpeed = ReadValueWithin(is, scale, kLeastWakeValue, kGreatestWakeValue);
    m_generationPeriod = ReadCountWithin(is, kLeastPeriod, kGreatestPeriod);
    set_river(is.readPointer<RiverSurface>());
    m_boat = is.readPointer<G3D_Object>();
    if (v >= 1)
    {
        double shift = 0;
        is >> shift;
        // The shift has no range to be clamped into, so it is only checked for being finite before
        // it is stored.
        is.checkFinite({shift});
        m_shift = shift;
        m_foamLength = ReadValueWithin(is, scale, kLeastFoamValue, kGreatestFoamValue);
        m_foamWidth = ReadValueWithin(is, scale, kLeastFoamValue, kGreatestFoamValue);
        m_enableFoam = is.readDWord() != 0 ? 1 : 0;
        m_foamArea = is.readPointer<Area>();
    }
    if (v >= 2)
        m_everyNth = ReadCountWithin(is, kLeastEveryNth, kGreatestEveryNth);
    is.check();
}
