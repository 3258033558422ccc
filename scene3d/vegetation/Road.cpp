/*
 * Turns a template line into a chain of road cells, one per segment, and answers whether a point
 * lies on the road and how far away it is. Changes to the line only set m_dirty; the hook
 * ViewPortDrawing, called before objects are drawn, then clears the cells, builds them anew and
 * has the lands rebuilt around them. Each cell refers to the data of the one before it, which
 * gives it its banking and its curve, so cells cannot be removed or moved one by one. The lock
 * guards the cell list against the queries. It is taken again inside calls that already hold it,
 * so it has to be re-entrant.
 */
#include "scene3d/vegetation/Road.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/responders/GEvent.h"
#include "math/Matrix3D.h"
#include "platform/standalone/FieldError.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/RoadFootprint.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cmath>
#include <limits>

G3D_IMPLEMENT_ANIMATABLE_META(Road, Plant, &::GDefaultBuilder<Road>)
G_IMPLEMENT_META(RoadCell, TapeCell, &g_h3DModule)
MRV_IMPLEMENT_CELL_POOL(RoadCell)

namespace
{
// Lengths below these count as none.
constexpr double kRoadShortest = 1e-12;
constexpr double kCapShortest = 1e-11;
// Gravity of the banking rule, m/s².
constexpr double kGravity = 9.8;
// Setters that re-seed the vegetation ignore smaller changes.
constexpr double kRoadSettingTolerance = 1e-12;
// Flat triangles of the footprint in a kind-2 drawing.
const RGB_Color kFootprintColor(200, 120, 30);
// The road's one material: grey, lit by Phong.
constexpr unsigned char kRoadGrey = 128;
constexpr float kRoadKa = 1.3f, kRoadKd = 1.0f, kRoadKs = 0.3f, kRoadN = 1.0f;
constexpr const char* kSurfaceMaterial = "Surface";
// The responder option a road sets.
constexpr unsigned long kRoadOption = 2048;
// Events of this kind carry the rebuild code.
constexpr unsigned long kRoadEventKind = 1024;
// The careen angle of cap cells, whose length is none, at no speed.
constexpr double kNoCareen = 0.0;

// Roads cast no shadows in shadow masks.
const bool gRoadsExcluded = (ShadowMaskCommon::ExcludeTypeOfObject(Road::gMetaClass_), true);

// A vector too short to have a direction gives the zero vector, which avoids a division by zero.
Vector3D RoadUnit(const Vector3D& v)
{
    const double l = v.length();
    return l > kRoadShortest ? v * (1.0 / l) : Vector3D();
}

// The side direction of a heading: to its right, level; a vertical
// heading takes the x axis turned about it.
Vector3D RoadSide(const Vector3D& heading)
{
    // Heading (1, 0, 0) gives (0, -1, 0). A vertical heading (0, 0, 1) gives no cross product with
    // the z axis, and the second attempt yields (-1, 0, 0).
    Vector3D side = heading * Vector3D(0, 0, 1);
    if (side.length() <= kRoadShortest * std::max(1.0, heading.length()))
        side = heading * Vector3D(0, 1, 0);
    return RoadUnit(side);
}
} // namespace

// ---------------------------------------------------------------- RoadCell

RoadCell::RoadCell(const CellData& d, float length_factor, float width_factor)
    : TapeCell(d, length_factor, width_factor, 1)
{
    // The base class has filled `data` by now, including the link to the previous cell that the
    // angle is measured from.
    const double angle = get_careen_angle();
    Axis frame = data.rest_axes;
    if (angle != 0.0)
        frame.Rotate(Matrix3D::rot(RoadUnit(frame.x), angle));
    // The turn is made about the heading, which leaves x as it was, so the next cell measures its
    // bend from an unchanged heading. Both the rest axes and the current ones take the banked
    // frame.
    data.rest_axes = data.axes = frame;
}

RoadCell::~RoadCell() = default;

Road* RoadCell::owner() const
{
    // Null when the cell stands in a tree that is not a road; the callers then use defaults.
    return g_cast<Road>(static_cast<GObject*>(data.tree));
}

double RoadCell::get_sidewalk_width() const
{
    const Road* road = owner();
    return road ? road->get_sidewalk_width() : 0.0;
}

double RoadCell::get_careen_angle() const
{
    const Road* road = owner();
    // The first cell is its own predecessor and gets no banking.
    if (!road || !data.previous || data.previous == &data)
        return 0.0;
    const CellData& before = *data.previous;
    // The previous cell ends where this one starts, so S is the length of the two segments
    // together.
    const double S = (before.origin - data.origin).length() + (data.origin - data.apex).length();
    const Vector3D hp = before.rest_axes.x, h = data.rest_axes.x;
    const double a = hp ^ h;
    const double v = road->get_speed_limit();
    // A cell without length, as a cap can be, would divide by zero. The limit of the arctangent is
    // used in its place: a quarter turn, or none at speed 0.
    if (!(S > 0.0))
        return v == 0.0 ? kNoCareen : std::copysign(M_PI / 2, -(hp * h).z);
    // The usual rule for banking, with a / S in the place of the curvature: a = 0.2, v = 14 and S
    // = 20 give 0.2 * 196 / 196 = 0.2, so the angle is about 0.197. The test below makes it
    // negative for a bend to the left.
    double angle = std::atan(a * v * v / (S * kGravity));
    if ((hp * h).z > 0)
        angle = -angle;
    return angle;
}

// Stores the headings that to_normal_coordinates measures with. They are copies, so this has to
// run again whenever the axes change; updateBox does it for each cell.
void RoadCell::get_line_equation_data()
{
    if (Road* road = owner())
        local_matrix = road->make_local();
    const CellData& before = data.previous ? *data.previous : data;
    previous_heading = RoadUnit(before.axes.x);
    heading = RoadUnit(data.axes.x);
}

// Gives the signed distance from the cell's curve in x and the share of the way along it in y,
// from 0 to 1. A point before the start or past the end gets z = -1, which callers have to test.
Vector3D RoadCell::to_normal_coordinates(const Vector3D& p) const
{
    const Vector3D& start = data.origin;
    const Vector3D& end = data.apex;
    // The two ends are answered first, since c or d would be 0 there and the point would be taken
    // for one outside the cell.
    if ((p - start).length() < kRoadShortest)
        return Vector3D(0, 0, 0);
    if ((p - end).length() < kRoadShortest)
        return Vector3D(0, 1, 0);
    const double c = (p - start) & previous_heading;
    const double d = (end - p) & heading;
    if (c <= 0 || d <= 0)
        return Vector3D(0, kOffCell, -1);
    // On a straight cell from x = 0 to 10 with tension 1, the point (3, -2, 0) has c = 3 and d =
    // 7, so t = 0.3. The curve point is (3, 0, 0) and the distance 2. It becomes -2, because the
    // point lies on the side axes.y points to.
    const double t = c / (c + d);
    const CellData& before = data.previous ? *data.previous : data;
    const double s = double(tension);
    const Vector3D q = CellSegments::Hermite(start, end, before.axes.x * s, data.axes.x * s, t);
    double lateral = (q - p).length();
    if (((q - p) & data.axes.y) < 0)
        lateral = -lateral;
    return Vector3D(lateral, t, 0);
}

double RoadCell::detector(const Vector3D& p, double critical)
{
    const Vector3D n = to_normal_coordinates(p);
    if (n.y > 1 || n.z < 0)
        return 0;
    Road* road = owner();
    const double width = road ? road->get_width() : data.axes.y.length();
    // The road's width counts from the middle to one edge. With width 4 and a sidewalk share of
    // 0.25, points at 3 or more from the middle are off the carriageway.
    if (std::abs(n.x) >= (1 - get_sidewalk_width()) * width)
        return 0;
    Shader* material = getMaterial();
    // With no critical opacity, or with an opaque material, the whole carriageway counts and
    // nothing is sampled.
    if (critical == 0 || !material || !material->isTranslucent())
        return 1;
    SurfaceLocalParameters sample;
    sample.position = p;
    sample.output.opacity = 1.0f;
    sample.u = float(n.y);
    // Maps the distance -width..width to 0..1: at width 4, x = -4 gives 0, the middle 0.5 and x =
    // 4 gives 1.
    sample.v = float(width > 0 ? (n.x / width + 1) * 0.5 : 0.5);
    // A renderer of its own keeps this query apart from any drawing under way; the material is
    // prepared for it and relaxed again afterwards.
    GRenderer renderer;
    material->prepare_to_draw(road, renderer);
    material->apply(sample, renderer, true);
    material->relax_after_draw(road, renderer);
    return critical < sample.output.opacity ? 1 : 0;
}

double RoadCell::distance_to(const Vector3D& p)
{
    const Vector3D n = to_normal_coordinates(p);
    if (n.y <= 1 && n.z >= 0)
        return std::abs(n.x);
    // Past either end the distance is taken to the middle of the chord: a point 1 beyond the end
    // of a straight cell of length 10 is 6 away, not 1.
    return (p - (data.origin + data.apex) * 0.5).length();
}

void RoadCell::apply_deformers()
{
    update_apex();
}

void RoadCell::calcSegmentsNumber(GRenderer&, RendererType)
{
    const Road* road = owner();
    const double k = road ? road->get_mesh_density() : 10;
    const double patch = road ? road->get_minimal_patch_size() : 1.0;
    const double length = (data.apex - data.origin).length();
    // The count grows with length and mesh density and falls with patch size: density 10, length 8
    // and patch 2 give 40 + 2 = 42. A cell whose ends coincide gets a fixed 10.
    segmentsAlong = length == 0 ? 10 : int32_t(k * length / patch) + 2;
    segmentsAcross = int32_t(2 * data.axes.y.length() * k / patch) + 2;
}

void RoadCell::displace(GRenderer& renderer, int corner)
{
    PictureProfileShader::UseNormal(renderer, true);
    Road* road = owner();
    // Only an aligned road moves its corners onto the surfaces. The sizes are tested first because
    // `corner` indexes both lists directly.
    if (road && road->must_align() && size_t(corner) < cornerPoints.size() &&
        size_t(corner) < cornerNormals.size())
        road->get_pos_and_normal(cornerPoints[size_t(corner)], cornerNormals[size_t(corner)]);
}

void RoadCell::write(opstream& os)
{
    os.writeByte(kVersion);
    TapeCell::write(os);
}

void RoadCell::read(ipstream& is)
{
    // The version byte has to be taken off the stream even though its value is not kept, or the
    // tape's record would begin one byte early.
    is.readByte();
    TapeCell::read(is);
}

// ---------------------------------------------------------------- Road

Road::Road()
{
    footprint();
    // The hook stores a bare pointer to this road, so the destructor has to unregister it with the
    // same arguments.
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &ViewPortDrawing,
                                            this);
}

Road::Road(RoadTemplateLine* line) : Road()
{
    m_template = line;
    const CString base = NamesMapper::user_name_for(gMetaClass_);
    G3D_Scene* scene = G3D_Object::Scene();
    GString name;
    // Takes the first free number: if names ending in _0 and _1 exist, the road becomes _2.
    // Without a scene it is _0.
    for (int n = 0;; ++n)
    {
        name.format("%s_%d", static_cast<const char*>(base), n);
        if (!scene || !scene->find_sub_object(name.c_str()))
            break;
    }
    set_label(name.c_str());
    set_options(kRoadOption, true);
    auto* table = new MaterialsTable();
    auto* surface = new Shader(Shader::MaterialShader, kSurfaceMaterial);
    surface->v_insert(new ConstantColorShader(RGB_Color(kRoadGrey, kRoadGrey, kRoadGrey), nullptr));
    surface->v_insert(new PhongPhotometricShader(kRoadKa, kRoadKd, kRoadKs, kRoadN, nullptr));
    // The table's single entry has index 0, the material that build gives each cell.
    table->insert(surface);
    set_materials(table);
    replace_cells(new CellSuite);
    m_patch = m_surfaces.get_minimal_patch_size();
    // The first drawing that concerns the road will build its cells; until then the suite is
    // empty.
    m_dirty = true;
    RoadTemplateLine::RegisterCallback(RoadTemplateLine::kChanged, &TemplateChanged, this);
}

Road::~Road()
{
    // Both registrations carry `this` and would be called on a dead object if they stayed.
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                              &ViewPortDrawing, this);
    RoadTemplateLine::UnRegisterCallback(RoadTemplateLine::kChanged, &TemplateChanged, this);
}

RoadTemplateLine* Road::get_template() const
{
    return m_template.get();
}

// Never answers null: a road without a footprint behaviour gets one attached, so callers use the
// result unchecked.
RoadFootprint* Road::footprint()
{
    for (GBehaviour* b = get_behaviours(); b; b = b->get_next())
        if (auto* f = g_cast<RoadFootprint>(b))
            return f;
    auto* f = new RoadFootprint();
    attach_behaviour(f);
    return f;
}

void Road::footprint_changed()
{
    footprint()->set_changed(true);
}

int Road::cells_count() const
{
    return root ? int(root->getCount()) : 0;
}

RoadCell* Road::cell_at(int i) const
{
    // An index outside the list gives null, so asking for the last cell of an empty road, index
    // -1, is allowed.
    if (!root || i < 0 || i >= root->getCount())
        return nullptr;
    return g_cast<RoadCell>(static_cast<GObject*>(root->at(i)));
}

// Takes the suite over and destroys the old one. The members that could still point into the old
// suite are changed before that, all under the lock.
void Road::replace_cells(CellSuite* suite)
{
    GSingleLock guard(lock);
    CellSuite* old = root;
    root = current_suite = suite;
    last_drawn = nullptr;
    if (old)
        GStreamable::destroy(old);
}

void Road::clear()
{
    GSingleLock guard(lock);
    // The suite itself stays and only its cells go, so last_drawn must not keep pointing at one of
    // them.
    if (root)
        root->free_all();
    current_suite = root;
    last_drawn = nullptr;
}

void Road::build()
{
    RoadTemplateLine* line = get_template();
    // A line with fewer than two points has no segment; the cells present are left as they are.
    if (!line || line->points_number() < 2)
        return;
    // Snapping can move the line's points, so it comes before any of them is read.
    snap_template();
    // Carries points from the template line's system into the road's own, in which the cells are
    // kept.
    const Matrix3D M = make_global().inversed() * line->make_global();
    // The new cells are made aside and swapped in under the lock, so that
    // a rendering never sees a half-built list.
    auto* suite = new CellSuite;
    CellData seed;
    seed.tree = this;
    seed.material = 0;
    const Vector3D p0 = M * line->get_vertex(0);
    seed.origin = seed.apex = p0;
    seed.previous = &seed;
    const GBox lineBox = line->bounding_box();
    GBasicBox box(M * lineBox.getOrigin(), M * lineBox.getOrigin());
    // The matrix may rotate the line's box, so all eight corners are needed to find the box along
    // the road's axes.
    for (int corner = 1; corner < 8; ++corner)
    {
        const Vector3D p = M * lineBox.get_vertex(corner);
        box |= GBasicBox(p, p);
    }
    RoadCell* last = nullptr;
    for (unsigned short i = 1; i < line->points_number(); ++i)
    {
        const Vector3D start = seed.apex, end = M * line->get_vertex(i);
        const Vector3D H = end - start;
        // A repeated point makes no cell, and seed.apex stays at the last point used. Points at x
        // = 0, 5, 5 and 9 give two cells, 0 to 5 and 5 to 9.
        if (H.length() <= 2e-12)
            continue;
        const Vector3D side = RoadSide(H);
        const Vector3D L = side * m_width;
        const Vector3D U = RoadUnit(H * side);
        seed.origin = start;
        seed.apex = end;
        // The axes carry sizes: x has the segment's length, y the road's width to one side, and z
        // is a unit vector.
        seed.rest_axes.x = H;
        seed.rest_axes.y = L;
        seed.rest_axes.z = U;
        seed.axes = seed.rest_axes;
        // Points into the previous cell itself, which lives on in the same suite.
        seed.previous = last ? &last->data : &seed;
        auto* cell = new RoadCell(seed, 1.0f, 1.0f);
        // The seed is a local variable and its address must not outlive this call, so the first
        // cell is linked to itself. The cell code takes that link to mean that nothing comes
        // before it.
        if (!last)
            cell->data.previous = &cell->data;
        suite->insert(cell);
        last = cell;
    }
    {
        GSingleLock guard(lock);
        replace_cells(suite);
        this->box = GBox(box);
        // Keeps the start of the road relative to the box; drawBranch adds it to the box's origin
        // again to place the start cap.
        root_offset = p0 - this->box.getOrigin();
        updateBox();
    }
}

bool Road::must_align()
{
    return m_align && !m_surfaces.is_trivial();
}

void Road::get_pos_and_normal(Vector3D& point, Vector3D& normal)
{
    // Without a template line the point and its normal stay unchanged.
    if (!get_template())
        return;
    const Matrix3D global = make_global(), local = global.inversed();
    // The surfaces work in world coordinates, so the point goes there and back. The road's height
    // is added along world z: land at 12 and a height of 0.1 put the point at 12.1.
    const Vector3D world = global * point;
    const Vector3D n = m_surfaces.get_normal_at(world);
    Vector3D on = m_surfaces.put_on_surface(world);
    on.z += m_height;
    point = local * on;
    normal = local.dir_product(n);
}

void Road::snap_template()
{
    if (m_snapTemplate)
        if (RoadTemplateLine* line = get_template())
            line->snap_to_surfaces();
}

// Called when the width or the critical opacity changes, since both decide what detector answers.
void Road::mark_vegetation_for_reseeding()
{
    for (const auto& surface : m_surfaces.get_meshes())
        if (ProjectableMesh* mesh = surface.get())
            if (AreaCollection* areas = mesh->get_areas_list())
                for (int i = 0; i < int(areas->getCount()); ++i)
                    if (Area* area = areas->area_at(i))
                        for (long c = 0; c < area->get_contents_count(); ++c)
                            if (auto* garden = g_cast<GardenerContents>(area->get_contents(int(c))))
                                garden->set_dirty();
}

void Road::set_width(double w)
{
    if (std::abs(w - m_width) <= kRoadSettingTolerance)
        return;
    m_width = w;
    mark_vegetation_for_reseeding();
}

void Road::set_critical_opacity(double o)
{
    if (std::abs(o - m_critical) <= kRoadSettingTolerance)
        return;
    m_critical = o;
    mark_vegetation_for_reseeding();
}

void Road::set_skeleton_width(double w)
{
    if (w != m_skeleton)
        footprint_changed();
    m_skeleton = w;
}

void Road::set_speed_limit(double v)
{
    if (v != m_speed)
        footprint_changed();
    m_speed = v;
}

void Road::set_steps_height(double h)
{
    // The height is kept without its sign, so setting -0.2 over 0.2 is no change.
    if (std::abs(h) != m_steps)
        footprint_changed();
    m_steps = std::abs(h);
}

void Road::set_sidewalk_width(double s)
{
    m_sidewalk = s;
    // Written as a negated comparison so that a value that is not a number becomes 0 too. The
    // share stays within 0 to 1; at 1 no carriageway is left and the cells' detector always
    // answers 0.
    if (!(m_sidewalk >= 0))
        m_sidewalk = 0;
    else if (m_sidewalk > 1)
        m_sidewalk = 1;
}

// Expects the point in the road's own system, like the cells' data. The first cell that covers it
// answers, and the lock keeps the list from being exchanged during the walk.
double Road::detector(const Vector3D& p)
{
    GSingleLock guard(lock);
    if (!root)
        return 0;
    for (long i = 0; i < root->getCount(); ++i)
        if (auto* cell = g_cast<RoadCell>(static_cast<GObject*>(root->at(i))))
            if (const double answer = cell->detector(p, m_critical); answer != 0)
                return answer;
    return 0;
}

double Road::distance_to(const Vector3D& p)
{
    GSingleLock guard(lock);
    // An answer of kNoDistance means that there are no road cells to measure.
    double best = kNoDistance;
    if (!root)
        return best;
    for (long i = 0; i < root->getCount(); ++i)
        if (auto* cell = g_cast<RoadCell>(static_cast<GObject*>(root->at(i))))
            best = std::min(best, cell->distance_to(p));
    return best;
}

void Road::handle_event(GEvent& event)
{
    if (event.what == kRoadEventKind && event.command == kRebuildCode)
    {
        // The cells are not rebuilt here; the mark waits for the next drawing.
        m_dirty = true;
        clear_event(event);
        return;
    }
    Plant::handle_event(event);
}

bool Road::in(const Projector&, const GPoint&)
{
    return false;
}

GBox Road::bounding_box()
{
    return box;
}

void Road::updateBox()
{
    GSingleLock guard(lock);
    Plant::updateBox();
    current_suite = root;
    if (!root)
        return;
    // Refreshes the stored headings and matrix of each cell; after build this call is what makes
    // the new cells ready for detector and distance_to.
    for (long i = 0; i < root->getCount(); ++i)
        if (auto* cell = g_cast<RoadCell>(static_cast<GObject*>(root->at(i))))
            cell->get_line_equation_data();
}

void Road::drawBranch(CellSuite* suite, GRenderer& renderer, RendererType type)
{
    Plant::drawBranch(suite, renderer, type);
    if (!suite || suite->isEmpty())
        return;
    m_patch = m_surfaces.get_minimal_patch_size();
    // A wireframe drawing adds the footprint's triangles and ends here, without caps.
    if (type == RendererType::Wireframe)
    {
        RoadFootprint* f = footprint();
        for (int i = 0; i < f->getTrianglesCount(); ++i)
        {
            Vector3D a, b, c;
            f->getTriangle(i, a, b, c);
            renderer.putTriangle(a, b, c, kFootprintColor);
        }
        return;
    }
    if (int(type) < 3)
        return;
    if ((m_smoothing & SmoothStart) && cell_at(0))
    {
        CellData a = cell_at(0)->data;
        // The start cap begins and ends at the road's first point. Its predecessor is a copy
        // turned half round, so cap and copy head in opposite directions from there.
        a.origin = a.apex = box.getOrigin() + root_offset;
        CellData b = a;
        b.rest_axes.Rotate(Matrix3D::rot(RoadUnit(b.rest_axes.z), M_PI));
        b.axes = b.rest_axes;
        a.previous = &b;
        b.previous = &a;
        // The factor below divides by this length, so an almost empty segment gets no cap.
        if (a.axes.x.length() > kCapShortest)
        {
            // A width of 3 on a segment of 12 gives f = 0.25, and 12 * 0.25 is the road's width to
            // one side again. The cap is thus sized by the road's width, not by how long its
            // segment happens to be.
            const float f = float(a.axes.y.length() / a.axes.x.length());
            RoadCell cap(a, f, 4 * f);
            cap.bounding_box();
            cap.data.apex = a.origin;
            cap.draw(renderer, type);
        }
    }
    if ((m_smoothing & SmoothEnd) && cell_at(cells_count() - 1))
    {
        RoadCell* lastCell = cell_at(cells_count() - 1);
        CellData c = lastCell->data;
        // The end cap starts where the last cell ends and is turned half round, with the last cell
        // as its predecessor.
        c.origin = c.apex;
        c.previous = &lastCell->data;
        c.rest_axes.Rotate(Matrix3D::rot(RoadUnit(c.rest_axes.z), M_PI));
        c.axes = c.rest_axes;
        if (c.axes.x.length() > kCapShortest)
        {
            const float f = float(c.axes.y.length() / c.axes.x.length());
            RoadCell cap(c, f, 4 * f);
            cap.draw(renderer, type);
        }
    }
}

void Road::go_to_frame(long frame, GAnimationTrack::Field field)
{
    Plant::go_to_frame(frame, field);
    // An animated road may have new values at this frame, so its footprint is marked as changed.
    if (is_animated())
        footprint_changed();
}

void Road::TemplateChanged(GCallBackReason, void* info, void* data)
{
    auto* road = static_cast<Road*>(data);
    // The callback is not tied to one line, so a road reacts only when the changed line is its own
    // template.
    if (info && static_cast<RoadTemplateLine*>(info) == road->get_template())
        road->m_dirty = true;
}

void Road::rebuild_lands_without_road()
{
    RoadTemplateLine* line = get_template();
    if (!line)
        return;
    m_surfaces.copy_from(line->get_lands_to_align_with());
    const double skeleton = m_skeleton;
    // The lands are rebuilt with a skeleton width of 0 and the real width is put back afterwards.
    // The member is set directly, without set_skeleton_width, so the footprint has to be told both
    // times.
    m_skeleton = 0;
    footprint_changed();
    m_surfaces.smart_rebuild_skin();
    m_skeleton = skeleton;
    footprint_changed();
}

// The order matters: the lands are first rebuilt without this road, so that build snaps the line
// to ground that does not yet carry the road's shape. Only then are they rebuilt with the new
// cells.
void Road::rebuild_before_drawing(bool full)
{
    clear();
    if (RoadTemplateLine* line = get_template(); full && line && line->influenceOnLandscape() == 0)
        rebuild_lands_without_road();
    build();
    // With a skeleton width of 0 the second rebuilding of the lands is left out.
    if (full && m_skeleton != 0)
    {
        footprint_changed();
        m_surfaces.smart_rebuild_skin();
    }
    // Cleared last, so a mark set by the line's own change during build does not cause another
    // rebuild.
    m_dirty = false;
}

void Road::ViewPortDrawing(GCallBackReason, void* info, void* data)
{
    auto* road = static_cast<Road*>(data);
    auto* record = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (RoadTemplateLine* line = road->get_template())
    {
        // Done at each drawing, even for a road that is up to date, so its surfaces follow the
        // line's list of lands. If that leaves none, they are collected.
        road->m_surfaces.copy_from(line->get_lands_to_align_with());
        if (road->m_surfaces.is_trivial())
            road->m_surfaces.collect_meshes();
    }
    if (!road->m_dirty || !record)
        return;
    // A drawing that concerns neither the road nor its lands leaves the mark set for a later one.
    // Lands are rebuilt only for a full drawing with a renderer type above 1.
    if (!record->list || road->affects_list(*record->list))
        road->rebuild_before_drawing(int(record->renderer_type) > 1 && record->full);
}

bool Road::affects_list(const G3D_Object_List& list) const
{
    // A render list says itself what it draws; a plain list draws its own.
    const auto* render = dynamic_cast<const G3D_ObjectListToRender*>(&list);
    auto drawn = [&](const G3D_Object* object)
    {
        if (render)
            return render->allow_object_to_draw(object, true);
        for (long i = 0; i < list.getCount(); ++i)
            if (list.at(i) == object)
                return true;
        return false;
    };
    if (drawn(this))
        return true;
    // The lands count as well, because rebuilding the road can change their shape even where the
    // road itself is not drawn.
    for (const auto& surface : m_surfaces.get_meshes())
        if (surface.get() && drawn(surface.get()))
            return true;
    return false;
}

GObject* Road::get_camera()
{
    // A road with its own camera answers with that one, even when it is null, and does not turn to
    // the vista point.
    if (m_ownCamera)
        return m_camera.get();
    const VistaCameraMaker make = VistaCameraHook::Get();
    if (GObject* vista = m_vistaPoint.get(); vista && make)
        return make(vista);
    return nullptr;
}

G3D_Object* Road::get_vista_point_at(long index) const
{
    if (const RoadTemplateLine* line = get_template())
    {
        if (index == 0)
            return line->get_start_vista_point();
        if (index == -1)
            return line->get_end_vista_point();
        return nullptr;
    }
    const VistaPointFinder near = VistaPointHook::Get();
    if (!near)
        return nullptr;
    Vector3D point;
    {
        // The cells are rebuilt under the lock.
        GSingleLock guard(const_cast<GCriticalSection&>(lock));
        const int count = cells_count();
        // Without a template line the cells give the place. With three cells, index 1 means the
        // start of the second, while -1 or 3 means the end of the last.
        const RoadCell* cell = index >= 0 && index < count ? cell_at(int(index)) : nullptr;
        const RoadCell* last = cell ? nullptr : cell_at(count - 1);
        if (!cell && !last)
            return nullptr;
        // The point is copied so that the lock is free again before the finder is called.
        point = cell ? cell->data.origin : last->data.apex;
    }
    return near(make_global() * point);
}

bool Road::has_vista_points() const
{
    // A road template line can hold vista points at its ends.
    return get_template() != nullptr || get_vista_point_at(0) || get_vista_point_at(-1);
}

void Road::write(opstream& os)
{
    os.writeByte(kVersion);
    Plant::write(os);
    os << m_height << m_width << m_speed;
    os.writeStreamablePointer(get_template(), false);
    // Holds the place of a second pointer that read expects at this position.
    os.writeStreamablePointer(nullptr, false);
    os.writeByte(m_second ? 1 : 0);
    os.writeByte(m_align ? 1 : 0);
    m_surfaces.write(os);
    os.writeByte(m_snapTemplate ? 1 : 0);
    os.writeByte(m_ownCamera ? 1 : 0);
    os.writeStreamablePointer(static_cast<GStreamable*>(m_camera.get()), false);
    os.writeStreamablePointer(static_cast<GStreamable*>(m_vistaPoint.get()), false);
    os.writeByte(m_third ? 1 : 0);
    os.writeByte(uint8_t(m_smoothing));
    os << m_skeleton;
    os << m_heightTrack << m_widthTrack << m_skeletonTrack;
    os << m_sidewalk << m_sidewalkTrack;
    os.writeDWord(uint32_t(m_density));
    os << m_steps << m_critical << m_opacityTrack;
}

void Road::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // A later version is refused before anything else is read, since its layout is not known here.
    if (v > kVersion)
        throw InvalidPStream_Exception(mrv::FieldError("Road", "version", v, "is a later version"));
    Plant::read(is);
    const double scale = GSUSInfo::InputScale();
    is >> m_height >> m_width >> m_speed;
    // Brings the stored values to the units in use.
    m_height *= scale;
    m_width *= scale;
    m_speed *= scale;
    m_template = g_cast<RoadTemplateLine>(is.readPointer<GObject>());
    // This object is not used by the road, but it has to be read to keep the stream in step; it is
    // then condemned.
    if (GObject* spare = is.readPointer<GObject>())
        spare->condemn();
    m_second = is.readByte() != 0;
    m_align = is.readByte() != 0;
    if (v >= 4)
        m_surfaces.read(is);
    else
        m_surfaces.read_collection(is);
    if (RoadTemplateLine* line = get_template())
        m_surfaces.copy_from(line->get_lands_to_align_with());
    if (v >= 1)
        m_snapTemplate = is.readByte() != 0;
    // These defaults stand for versions below 2, which store no camera fields.
    m_ownCamera = true;
    m_camera.reset();
    m_vistaPoint.reset();
    // The camera-animation settings of old versions; a camera modifier
    // holds them today.
    OldCameraSettings old;
    if (v >= 2)
    {
        if (v <= 9)
        {
            // Versions up to 9 keep camera settings between the other fields. Each must be read at
            // its place, or all that follows would be misread.
            old.frames_per_point = int32_t(is.readDWord());
            old.reverse = is.readByte() != 0;
        }
        m_ownCamera = is.readByte() != 0;
        m_camera = is.readPointer<GObject>();
        m_vistaPoint = is.readPointer<GObject>();
        if (v <= 9)
        {
            old.look_ahead = int32_t(is.readDWord());
            is >> old.reach >> old.height >> old.tilt;
        }
    }
    if (v >= 3 && v <= 9)
        old.use_vista_points = is.readByte() != 0;
    m_third = true;
    if (v >= 5)
    {
        if (v <= 9)
            old.point_step = int32_t(is.readDWord());
        m_third = is.readByte() != 0;
    }
    m_smoothing = 0;
    if (v >= 6)
        m_smoothing = is.readByte();
    // The default for versions below 7: a width of 4 gives a skeleton width of 6.
    m_skeleton = 1.5 * m_width;
    if (v >= 7)
    {
        is >> m_skeleton >> m_heightTrack >> m_widthTrack >> m_skeletonTrack;
        is >> m_sidewalk >> m_sidewalkTrack;
        if (v <= 9)
            old.first_frame = int32_t(is.readDWord());
    }
    if (v >= 8)
        m_density = int32_t(is.readDWord());
    if (v >= 9)
    {
        is >> m_steps;
        m_steps = std::abs(m_steps * scale);
    }
    m_critical = 0;
    if (v >= 11)
        is >> m_critical >> m_opacityTrack;
    is.check();
    is.checkFinite({m_height, m_width, m_speed, m_skeleton, m_sidewalk, m_steps, m_critical});
    // Passing the value through its own setter brings a stored share into the range 0 to 1.
    set_sidewalk_width(m_sidewalk);
    // The cells came with the stream, so the road counts as up to date until its line changes or a
    // rebuild is asked for.
    m_dirty = false;
    set_options(kRoadOption, true);
    // One footprint: a record read into a road that had one keeps the first.
    RoadFootprint* kept = footprint();
    for (GBehaviour* b = get_behaviours(); b;)
    {
        // The next behaviour is fetched first, because this one may be destroyed below.
        GBehaviour* next = b->get_next();
        if (b != kept && g_cast<RoadFootprint>(b))
        {
            detach_behaviour(b);
            GStreamable::destroy(b);
        }
        b = next;
    }
    m_patch = m_surfaces.get_minimal_patch_size();
    RoadTemplateLine::RegisterCallback(RoadTemplateLine::kChanged, &TemplateChanged, this);
    // The old settings are kept only if the record is older than version 10 and a camera was read
    // with it.
    m_oldCamera = v < 10 && m_camera.get() ? std::optional<OldCameraSettings>(old) : std::nullopt;
}
