/*
 * Changes a terrain's heights through modifiers that hang on it as behaviours, optionally limited
 * to an area, and hands finer patches to the terrain's shader. MeshModifierGroupList drives a
 * rebuild: it collects the enabled post-process modifiers, puts those with overlapping areas into
 * common groups, reserves patch storage, applies the groups in turn and finally sorts the patches.
 * During a group's turn its members work one after another on the same matrix, lent to them
 * through set_initial_values, so each sees what the previous ones did. Callbacks from areas and
 * scene objects mark a modifier dirty when its outline changes. MeshLandModificator stands apart
 * and serves triangles and edges of its owner mesh as land shapes.
 */
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "math/FMatrix.h"
#include "math/Math.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

G3D_IMPLEMENT_ANIMATABLE_META(MeshModifierBehaviour, GBehaviour,
                              &::GDefaultBuilder<MeshModifierBehaviour>)
G_IMPLEMENT_META(MeshLandModificator, LandscapeModificator, &g_h3DModule)

namespace
{
// Written first in the stream. A new field needs a higher number here and a matching version
// branch in read, or older streams would be read out of step.
const uint8_t kModifierVersion = 3;
const uint8_t kLandModificatorVersion = 1;
// Edges shorter than this (squared, chart units) have no line to measure to.
const double kShortEdge2 = 1e-12;

// Atomic, so that modifiers made on different threads still get distinct serials; operator< relies
// on them to break ties.
std::atomic<unsigned long> gMeshModifierBehaviourSerial{0};

/// A grid box by its first and last index, both included; empty when the
/// last comes before the first.
struct IndexBox
{
    int left, top, right, bottom;
};

/// The region's vertices on the 10000 grid, the region's own form for the
/// inside test.
std::vector<GPoint> GridPoints(Polyangle* region)
{
    // A missing region gives an empty list, which areas_overlap takes as no overlap.
    std::vector<GPoint> points;
    if (!region)
        return points;
    PointArray array(region);
    points.assign(array.points(), array.points() + array.count());
    return points;
}

// Twice the signed area of the triangle o, a, b: zero when the three lie on one line, with
// opposite signs for b on either side of the line oa. For o (0, 0), a (4, 0), b (1, 3) it is 4 * 3
// - 0 * 1 = 12. The products are taken in 64 bits, as they can outgrow an int.
int64_t Cross(const GPoint& o, const GPoint& a, const GPoint& b)
{
    return int64_t(a.x - o.x) * (b.y - o.y) - int64_t(a.y - o.y) * (b.x - o.x);
}

// Compares p with the bounding box of ab and nothing more, so p must already be known to lie on
// the line ab, that is, Cross(a, b, p) is 0.
bool OnSegment(const GPoint& a, const GPoint& b, const GPoint& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

/// The closed segments ab and cd share a point.
bool SegmentsMeet(const GPoint& a, const GPoint& b, const GPoint& c, const GPoint& d)
{
    // d1 and d2 tell on which side of cd the ends of ab lie, d3 and d4 on which side of ab the
    // ends of cd lie. A proper crossing needs opposite signs in both pairs.
    const int64_t d1 = Cross(c, d, a), d2 = Cross(c, d, b);
    const int64_t d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // A zero means an end lies on the other segment's line. This takes in touching ends, T-shaped
    // contacts and overlapping collinear segments, which the strict signs above leave out.
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) ||
           (d3 == 0 && OnSegment(a, b, c)) || (d4 == 0 && OnSegment(a, b, d));
}

MeshModifierShader* ModifierShaderOf(ZMatrix* terrain)
{
    return terrain ? MeshModifierShader::Of(terrain) : nullptr;
}
} // namespace

// ---------------------------------------------------------------- MeshModifierBehaviour

MeshModifierBehaviour::MeshModifierBehaviour() : m_serial(++gMeshModifierBehaviourSerial)
{
    register_callbacks();
}

// The copy takes a serial of its own, so two copies with equal priority still have a definite
// order. The working matrix and rectangle are not taken over, since they are lent by a group for
// the time of its work.
MeshModifierBehaviour::MeshModifierBehaviour(const MeshModifierBehaviour& other)
    : GBehaviour(other), GAnimatableObject(other), m_mode(other.m_mode), m_enabled(other.m_enabled),
      m_dirty(other.m_dirty), m_priority(other.m_priority), m_conditions(other.m_conditions),
      m_area(other.m_area), m_mesh_factor(other.m_mesh_factor),
      m_serial(++gMeshModifierBehaviourSerial)
{
    register_callbacks();
}

// Must undo exactly what register_callbacks did, with the same function and data pointers; a
// callback left behind would be called with a destroyed modifier.
MeshModifierBehaviour::~MeshModifierBehaviour()
{
    Area::UnRegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    G3D_Object::UnRegisterCallback(G3D_Object::child_inserted, &ChildrenChanged, this);
    G3D_Object::UnRegisterCallback(G3D_Object::child_removed, &ChildrenChanged, this);
}

void MeshModifierBehaviour::register_callbacks()
{
    Area::RegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    G3D_Object::RegisterCallback(G3D_Object::child_inserted, &ChildrenChanged, this);
    G3D_Object::RegisterCallback(G3D_Object::child_removed, &ChildrenChanged, this);
}

void MeshModifierBehaviour::AreaChanged(GCallBackReason, void* info, void* data)
{
    // The registration is not tied to one area, so changes of other areas arrive here too and are
    // dropped by comparing with the modifier's own.
    auto* self = static_cast<MeshModifierBehaviour*>(data);
    if (info && self->get_area() == static_cast<Area*>(info))
        self->m_dirty = 1;
}

// Marks the modifier dirty when an object is put into or taken out of its area's boundary object.
// Children of other parents are ignored.
void MeshModifierBehaviour::ChildrenChanged(GCallBackReason reason, void* info, void* data)
{
    auto* self = static_cast<MeshModifierBehaviour*>(data);
    Area* area = self->get_area();
    G3D_Object* boundary = area ? area->get_area_boundary() : nullptr;
    if (!boundary || !info)
        return;
    GResponder* parent = nullptr;
    // The meaning of info depends on the reason. On insertion it is the child itself, whose owner
    // is the new parent; on removal it is a RemoveInfo, which names the parent the child had
    // before.
    if (reason == GCallBackReason(G3D_Object::child_inserted))
        parent = static_cast<G3D_Object*>(info)->get_owner();
    else
        parent = static_cast<G3D_Object::RemoveInfo*>(info)->former_parent;
    if (parent && parent == static_cast<GResponder*>(boundary))
        self->m_dirty = 1;
}

Area* MeshModifierBehaviour::get_area() const
{
    return m_area.get();
}

void MeshModifierBehaviour::set_area(Area* area)
{
    // Setting the same area again leaves the dirty flag alone, so it causes no needless rebuild.
    // The other setters below keep the same rule.
    if (area == get_area())
        return;
    m_area = area;
    m_dirty = 1;
}

void MeshModifierBehaviour::set_mode(int mode)
{
    if (mode != m_mode)
    {
        m_mode = mode;
        m_dirty = 1;
    }
}

void MeshModifierBehaviour::set_enabled(bool on)
{
    if (int32_t(on) != m_enabled)
    {
        m_enabled = on ? 1 : 0;
        m_dirty = 1;
    }
}

void MeshModifierBehaviour::set_priority(double priority)
{
    if (priority != m_priority)
    {
        m_priority = priority;
        m_dirty = 1;
    }
}

void MeshModifierBehaviour::set_mesh_factor(unsigned short factor)
{
    if (factor != m_mesh_factor)
    {
        m_mesh_factor = factor;
        m_dirty = 1;
    }
}

// Lends the matrix to work on, the factor it is refined by and the grid rectangle it covers. The
// matrix is borrowed and may be null when just the rectangle is needed, as in reserve_patches. The
// group's factor replaces the modifier's own without marking it dirty.
void MeshModifierBehaviour::set_initial_values(FMatrix* matrix, unsigned short factor,
                                               const GRect& rect)
{
    m_matrix = matrix;
    m_mesh_factor = factor;
    m_rect = rect;
}

// The base form changes no heights; it only records that the modifier is up to date.
void MeshModifierBehaviour::apply()
{
    m_dirty = 0;
}

PlacingConditions MeshModifierBehaviour::getPlacingConditions() const
{
    return m_conditions;
}

void MeshModifierBehaviour::go_to_frame(long frame, GAnimationTrack::Field field)
{
    GAnimatableObject::go_to_frame(frame, field);
    // An animated modifier may have other values in the new frame, so it counts as changed even if
    // the frame gave it the same ones.
    if (is_animated())
        m_dirty = 1;
}

void MeshModifierBehaviour::force_rebuild_skin()
{
    if (auto* terrain = g_cast<ZMatrix>(get_owner()))
        terrain->invalidate_skin();
}

ProjectableMesh* MeshModifierBehaviour::get_mesh() const
{
    return g_cast<ProjectableMesh>(get_owner());
}

// Maps local x and y to the chart, where the first grid line is 0 and the last is 1. With x0 = 100
// and x1 = 300, x = 150 gives u = 0.25. Points beyond the grid fall outside [0, 1], and a grid
// with no extent in a direction gives 0 there instead of dividing by zero.
void MeshModifierBehaviour::chart_of(const ProjectableMesh& mesh, double x, double y, double& u,
                                     double& v)
{
    const double x0 = mesh.get_x(0),
                 x1 = mesh.get_x(static_cast<unsigned short>(mesh.get_nu() - 1));
    const double y0 = mesh.get_y(0),
                 y1 = mesh.get_y(static_cast<unsigned short>(mesh.get_nv() - 1));
    u = x1 != x0 ? (x - x0) / (x1 - x0) : 0;
    v = y1 != y0 ? (y - y0) / (y1 - y0) : 0;
}

// Moves the heights in matrix towards result by the area's weight at each point. Both matrices
// must have the same size and cover rect, with rows running along x and columns along y. Without
// an area or region the result replaces the matrix as a whole.
void MeshModifierBehaviour::blend_result(const ProjectableMesh& mesh, const GRect& rect, Area* area,
                                         const FMatrix& result, FMatrix& matrix)
{
    const int rows = int(matrix.getRows()), cols = int(matrix.getCols());
    if (result.getRows() != matrix.getRows() || result.getCols() != matrix.getCols())
        throw MatrixDifferentSizes_Exception(BASE_MSG_MATRIX_SIZES);
    if (!area || !area->get_region() || rows <= 1 || cols <= 1)
    {
        matrix = result;
        return;
    }
    double uL, uR, vT, vB;
    chart_of(mesh, mesh.get_x(static_cast<unsigned short>(rect.x)),
             mesh.get_y(static_cast<unsigned short>(rect.y)), uL, vT);
    chart_of(mesh, mesh.get_x(static_cast<unsigned short>(rect.x + rect.w - 1)),
             mesh.get_y(static_cast<unsigned short>(rect.y + rect.h - 1)), uR, vB);
    PointArray inside(area->get_region());
    // The two outermost rows and columns on each side keep their heights, so a matrix with fewer
    // than five rows or columns is left as it is.
    for (int i = 2; i < rows - 2; ++i)
        for (int j = 2; j < cols - 2; ++j)
        {
            // Row i is spread evenly between the chart positions of the rectangle's edges: with uL
            // = 0.2, uR = 0.6 and 5 rows, row 2 lies at 2 * 0.4 / 4 + 0.2 = 0.4.
            const float u = float(i * (uR - uL) / (rows - 1) + uL);
            const float v = float(j * (vB - vT) / (cols - 1) + vT);
            // A linear blend: an old height of 10, a result of 18 and a weight of 0.25 give 10 +
            // 0.25 * 8 = 12. Points outside the region are not touched.
            if (inside.contains(u, v))
                matrix[i][j] += area->get_weight(u, v) * (result[i][j] - matrix[i][j]);
        }
}

// Sets the bit of each cell the modifier's area touches, naming a cell by its lowest corner (i,
// j). Bits are never cleared, so calls for several modifiers on one BitMatrix gather their union.
// m_rect must have been set by set_initial_values before the call.
void MeshModifierBehaviour::points_belong_to_area(BitMatrix& bits) const
{
    Area* area = get_area();
    if (!area)
    {
        // No area means the whole terrain, so all bits are set regardless of m_rect.
        for (int i = 0; i < bits.get_nu(); ++i)
            for (int j = 0; j < bits.get_nv(); ++j)
                bits.set_bit(i, j);
        return;
    }
    ProjectableMesh* mesh = get_mesh();
    Polyangle* region = area->get_region();
    if (!mesh || !region || mesh->get_nu() < 2 || mesh->get_nv() < 2)
        return;
    PointArray inside(region);
    const double du = 1.0 / (mesh->get_nu() - 1), dv = 1.0 / (mesh->get_nv() - 1);
    // A rectangle of w points holds w - 1 cells, hence the 2: with x = 2 and w = 4 the points are
    // 2 to 5 and the last cell starts at 4.
    const int last_i = std::min<int>(m_rect.x + m_rect.w - 2, bits.get_nu() - 1);
    const int last_j = std::min<int>(m_rect.y + m_rect.h - 2, bits.get_nv() - 1);
    for (int i = std::max(m_rect.x, 0); i <= last_i; ++i)
        for (int j = std::max(m_rect.y, 0); j <= last_j; ++j)
        {
            double u, v;
            chart_of(*mesh, mesh->get_x(static_cast<unsigned short>(i)),
                     mesh->get_y(static_cast<unsigned short>(j)), u, v);
            const float u0 = float(u), u1 = float(u + du), v0 = float(v), v1 = float(v + dv);
            // One corner inside is enough, so cells cut by the outline are counted along with
            // those wholly inside.
            if (inside.contains(u0, v0) || inside.contains(u1, v0) || inside.contains(u1, v1) ||
                inside.contains(u0, v1))
                bits.set_bit(i, j);
        }
}

// The smallest distance from (u, v) to the lines that carry the region's edges, in chart units.
// Each line is taken as endless: for the edge (0, 0) to (1, 0), both (0.3, 0.2) and (3, 0.2) are
// 0.2 away. With no usable edge the answer is FLT_MAX, so a test against a threshold fails.
double MeshModifierBehaviour::dist_to_boundary(const Polyangle& region, double u, double v)
{
    double best = FLT_MAX;
    const int n = region.count();
    for (int i = 0; i < n; ++i)
    {
        // The modulo joins the last vertex to the first, which closes the outline.
        const Vector2D a = region.get_point_data(i), b = region.get_point_data((i + 1) % n);
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        if (len2 < kShortEdge2)
            continue;
        best = std::min(best, std::fabs((u - a.x) * ey - (v - a.y) * ex) / std::sqrt(len2));
    }
    return best;
}

// The mean of a point and its eight neighbours. There is no range check, so r and c must lie at
// least one step inside the matrix border.
float MeshModifierBehaviour::average_nine(int r, int c) const
{
    double sum = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            sum += (*m_matrix)[r + dr][c + dc];
    return float(sum / 9);
}

// Evens out the heights in a narrow band just inside the area's outline. It needs the matrix,
// rectangle and factor from set_initial_values, and does nothing without a mesh, a region or a
// matrix.
void MeshModifierBehaviour::smooth_along_boundary()
{
    ProjectableMesh* mesh = get_mesh();
    Area* area = get_area();
    Polyangle* region = area ? area->get_region() : nullptr;
    if (!mesh || !region || !m_matrix || mesh->get_nu() < 2 || mesh->get_nv() < 2)
        return;
    // The averages are collected here while average_nine goes on reading m_matrix, so no point is
    // averaged from neighbours already smoothed and the order of the loops does not matter.
    FMatrix copy(*m_matrix);
    const int R = int(m_matrix->getRows()), C = int(m_matrix->getCols());
    // The distance to the outline is measured in chart units (the unit
    // square over the mesh), so the band is one and a half cells of the
    // working grid in chart units: (1 / (nu - 1) + 1 / (nv - 1)) * 1.5 / f.
    const double factor = std::max<unsigned short>(m_mesh_factor, 1);
    // On a grid of 101 by 101 points with factor 3 this is 1.5 * (0.01 + 0.01) / 3 = 0.01.
    const double threshold =
        1.5 * (1.0 / (mesh->get_nu() - 1) + 1.0 / (mesh->get_nv() - 1)) / factor;
    const double xa = mesh->get_x(static_cast<unsigned short>(m_rect.x));
    const double xb = mesh->get_x(static_cast<unsigned short>(m_rect.x + m_rect.w - 1));
    const double ya = mesh->get_y(static_cast<unsigned short>(m_rect.y));
    const double yb = mesh->get_y(static_cast<unsigned short>(m_rect.y + m_rect.h - 1));
    PointArray inside(region);
    const GString status(g_h3DModule, IDS_SMOOTHING_AREA_BOUNDS);
    for (int r = 1; r < R - 1; ++r)
    {
        // An interruption returns before the write-back below, so m_matrix keeps all its old
        // heights instead of being smoothed in part.
        if (GTools::InterruptedByKey())
        {
            MsgBox::put_information();
            return;
        }
        MsgBox::put_information(status.c_str(), r * 100 / R);
        const double x = xa + (xb - xa) * r / (R - 1);
        for (int c = 1; c < C - 1; ++c)
        {
            const double y = ya + (yb - ya) * c / (C - 1);
            double u, v;
            chart_of(*mesh, x, y, u, v);
            // The inside test comes first, since the distance alone has no sign and would let in
            // points just outside the outline.
            if (inside.contains(float(u), float(v)) && dist_to_boundary(*region, u, v) <= threshold)
                copy[r][c] = average_nine(r, c);
        }
    }
    for (int r = 1; r < R - 1; ++r)
        for (int c = 1; c < C - 1; ++c)
            (*m_matrix)[r][c] = copy[r][c];
}

// Takes the modifiers of the given mode whether enabled or not, unlike
// MeshModifierGroupList::collect, which passes over disabled ones. Entries already in out stay
// there.
void MeshModifierBehaviour::Collect(G3D_Object* object, int mode,
                                    TGSortedVector<TMeshModifierBehaviour>& out)
{
    if (!object)
        return;
    for (GBehaviour* b = object->get_behaviours(); b; b = b->get_next())
        if (auto* modifier = g_cast<MeshModifierBehaviour>(b); modifier && modifier->m_mode == mode)
            out.insert(TMeshModifierBehaviour(modifier));
}

void MeshModifierBehaviour::get_pre_process_modifiers(G3D_Object* object,
                                                      TGSortedVector<TMeshModifierBehaviour>& out)
{
    Collect(object, PreProcess, out);
}

void MeshModifierBehaviour::get_post_process_modifiers(G3D_Object* object,
                                                       TGSortedVector<TMeshModifierBehaviour>& out)
{
    Collect(object, PostProcess, out);
}

// The order of the fields is the stream format and has to match read.
void MeshModifierBehaviour::write(opstream& os)
{
    os.writeByte(kModifierVersion);
    GBehaviour::write(os);
    os.writeDWord(uint32_t(m_mode));
    os.writeDWord(uint32_t(m_enabled));
    os << m_priority;
    os.writeDWord(uint32_t(m_dirty));
    os.writePointer(get_area());
    os.writeWord(m_mesh_factor);
    os.writeStreamable(&m_conditions);
}

// Values go to locals first and reach the members after the stream checks, so a stream that fails
// there does not leave this class's fields half read.
void MeshModifierBehaviour::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kModifierVersion)
        throw OldVersionOfClass_Exception(version, "MeshModifierBehaviour");
    GBehaviour::read(is);
    const int32_t mode = int32_t(is.readDWord());
    const int32_t enabled = int32_t(is.readDWord());
    double priority = 1.0;
    is >> priority;
    const int32_t dirty = int32_t(is.readDWord());
    Area* area = nullptr;
    unsigned short factor = 1;
    PlacingConditions conditions;
    // Fields that came with later versions are read only if the stream has them. A version 1
    // stream yields no area and a factor of 1, and up to version 2 the placing conditions keep
    // their present values.
    if (version >= 2)
    {
        area = is.readPointer<Area>();
        factor = is.readWord();
    }
    if (version >= 3)
        is.readStreamable(&conditions);
    is.check();
    is.checkFinite({priority});
    m_mode = mode;
    m_enabled = enabled;
    m_priority = priority;
    m_dirty = dirty;
    m_area = area;
    m_mesh_factor = factor;
    if (version >= 3)
        m_conditions.take(conditions);
}

// ---------------------------------------------------------------- TMeshModifierBehaviour

MeshModifierBehaviour* TMeshModifierBehaviour::get() const
{
    return m_modifier.get();
}

// Sorts higher priorities first and, among equals, the modifier created earlier. Two gone
// modifiers compare as equal, which keeps the order consistent for sorting.
bool TMeshModifierBehaviour::operator<(const TMeshModifierBehaviour& o) const
{
    const MeshModifierBehaviour* a = get();
    const MeshModifierBehaviour* b = o.get();
    if (!a || !b)
        return a && !b; // a gone modifier sorts last
    if (a->get_priority() != b->get_priority())
        return a->get_priority() > b->get_priority();
    return a->get_serial() < b->get_serial();
}

// ---------------------------------------------------------------- MeshModifierGroup

namespace
{
// The grid box around the area's region, found from the extremes of its vertices. With nu = 11, a
// region from 0.25 to 0.75 gives columns 2 to 7, as 2.5 and 7.5 are cut down. The box is not held
// to the grid here, so a region reaching past the chart gives indexes past it too.
IndexBox AreaBox(const ZMatrix& terrain, Area* area)
{
    const int nu = terrain.get_nu(), nv = terrain.get_nv();
    if (!area)
        return {0, 0, nu - 1, nv - 1};
    // The extremes start reversed. An area without a region keeps them and yields an empty box
    // from nu - 1 to 0, which adds nothing to the union in bounding_rect.
    double xmin = 1, xmax = 0, ymin = 1, ymax = 0;
    if (Polyangle* region = area->get_region())
        for (int k = 0; k < region->count(); ++k)
        {
            const Vector2D p = region->get_point_data(k);
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    return {int(xmin * (nu - 1)), int(ymin * (nv - 1)), int(xmax * (nu - 1)), int(ymax * (nv - 1))};
}
} // namespace

// The finest factor asked for by a member, and at least 1. The whole group works at this one
// resolution because its members share a matrix.
unsigned short MeshModifierGroup::mesh_factor() const
{
    unsigned short f = 1;
    for (long k = 0; k < m_modifiers.getCount(); ++k)
        if (MeshModifierBehaviour* m = m_modifiers[k].get())
            f = std::max(f, m->get_mesh_factor());
    return f;
}

GRect MeshModifierGroup::area_rect(Area* area) const
{
    GRect rect;
    if (!m_terrain)
        return rect;
    const IndexBox box = AreaBox(*m_terrain, area);
    return rect.set(box.left, box.top, box.right, box.bottom);
}

GRect MeshModifierGroup::bounding_rect() const
{
    GRect rect;
    if (!m_terrain)
        return rect;
    // Starts as an empty box with the ends swapped, so the first real box replaces it: with nu =
    // 101, boxes 10 to 30 and 25 to 60 lead from 100..0 to 10..30 and then 10..60.
    IndexBox all{m_terrain->get_nu() - 1, m_terrain->get_nv() - 1, 0, 0};
    for (long k = 0; k < m_modifiers.getCount(); ++k)
        if (MeshModifierBehaviour* m = m_modifiers[k].get())
        {
            const IndexBox box = AreaBox(*m_terrain, m->get_area());
            all.left = std::min(all.left, box.left);
            all.top = std::min(all.top, box.top);
            all.right = std::max(all.right, box.right);
            all.bottom = std::max(all.bottom, box.bottom);
        }
    // Keep to the grid: a region may reach beyond the chart.
    all.left = std::max(all.left, 0);
    all.top = std::max(all.top, 0);
    all.right = std::min(all.right, m_terrain->get_nu() - 1);
    all.bottom = std::min(all.bottom, m_terrain->get_nv() - 1);
    return rect.set(all.left, all.top, all.right, all.bottom);
}

// Makes a finer grid of the rectangle's heights by bilinear interpolation. The caller owns the
// result, and m_terrain must not be null.
FMatrix* MeshModifierGroup::refined_copy(unsigned short factor, const GRect& rect) const
{
    FMatrix view;
    view.attach_matrix(*m_terrain, rect.x, rect.y, rect.w, rect.h);
    // Each cell is split into factor steps and the last point closes the row: 5 points at factor 3
    // make 3 * 4 + 1 = 13.
    auto* refined = new FMatrix(factor * (rect.w - 1) + 1, factor * (rect.h - 1) + 1);
    Math::bilinear(&view, refined);
    return refined;
}

// Runs the members in their sorted order on one shared matrix. Below factor 2 that matrix is
// attached to the terrain and nothing is copied back; from 2 up it is a refined copy, from which
// the terrain takes its own points and the shader the full detail.
void MeshModifierGroup::apply()
{
    if (!m_terrain)
        return;
    const GRect rect = bounding_rect();
    const unsigned short f = mesh_factor();
    if (rect.w < 2 || rect.h < 2)
    {
        // No cell to work on: the modifiers have nothing to change.
        for (long k = 0; k < m_modifiers.getCount(); ++k)
            if (MeshModifierBehaviour* m = m_modifiers[k].get())
                m->set_changed(false);
        return;
    }
    std::unique_ptr<FMatrix> matrix;
    std::unique_ptr<BitMatrix> bits;
    if (f < 2)
    {
        matrix = std::make_unique<FMatrix>();
        matrix->attach_matrix(*m_terrain, rect.x, rect.y, rect.w, rect.h);
    }
    else
    {
        matrix.reset(refined_copy(f, rect));
        bits = std::make_unique<BitMatrix>(short(m_terrain->get_nu()), short(m_terrain->get_nv()));
    }
    for (long k = 0; k < m_modifiers.getCount(); ++k)
    {
        MeshModifierBehaviour* m = m_modifiers[k].get();
        if (!m)
            continue;
        // Has to come before points_belong_to_area, which reads the rectangle set here.
        m->set_initial_values(matrix.get(), f, rect);
        if (bits)
            m->points_belong_to_area(*bits);
        m->apply();
        // The matrix is destroyed when this method ends, so the modifier must not keep its
        // pointer.
        m->set_initial_values(nullptr, f, rect);
    }
    if (f >= 2)
    {
        // Terrain point i sits at row (i - rect.x) * f of the refined matrix: at factor 3, the
        // point two steps from the left edge is row 6. The rows between go to the shader alone.
        for (int i = rect.x; i < rect.x + rect.w; ++i)
            for (int j = rect.y; j < rect.y + rect.h; ++j)
                m_terrain->set(i, j, (*matrix)[(i - rect.x) * f][(j - rect.y) * f]);
        if (MeshModifierShader* shader = ModifierShaderOf(m_terrain))
            shader->fill_fmatrices_collection(*matrix, f, rect, *bits);
    }
}

// ---------------------------------------------------------------- MeshModifierGroupList

bool MeshModifierGroupList::areas_overlap(Area* a, Area* b)
{
    // A modifier without an area covers the whole terrain and so overlaps any other.
    if (!a || !b || a == b)
        return true;
    const std::vector<GPoint> pa = GridPoints(a->get_region());
    const std::vector<GPoint> pb = GridPoints(b->get_region());
    if (pa.empty() || pb.empty())
        return false;
    PointArray inA(a->get_region()), inB(b->get_region());
    // A vertex inside the other region also catches a region lying wholly within the other, where
    // no edges cross.
    for (const GPoint& p : pa)
        if (inB.contains(p))
            return true;
    for (const GPoint& p : pb)
        if (inA.contains(p))
            return true;
    // Edges still have to be compared, since two regions can cross, like the bars of a plus sign,
    // with no vertex of one inside the other.
    for (size_t i = 0; i < pa.size(); ++i)
        for (size_t j = 0; j < pb.size(); ++j)
            if (SegmentsMeet(pa[i], pa[(i + 1) % pa.size()], pb[j], pb[(j + 1) % pb.size()]))
                return true;
    return false;
}

// Rebuilds the groups from the terrain's behaviours. Modifiers with a factor below 2 share one
// group whether they overlap or not, because they write to the terrain's own grid. That group goes
// first, so the refined groups start from heights it has already changed.
void MeshModifierGroupList::collect()
{
    m_groups.clear();
    if (!m_terrain)
        return;
    auto plain = std::make_unique<MeshModifierGroup>(m_terrain);
    TGSortedVector<TMeshModifierBehaviour> refined;
    for (GBehaviour* b = m_terrain->get_behaviours(); b; b = b->get_next())
    {
        auto* m = g_cast<MeshModifierBehaviour>(b);
        if (!m || m->get_mode() != MeshModifierBehaviour::PostProcess || !m->get_enabled())
            continue;
        if (m->get_mesh_factor() < 2)
            plain->modifiers().insert(TMeshModifierBehaviour(m));
        else
            refined.insert(TMeshModifierBehaviour(m));
    }
    if (plain->modifiers().getCount() > 0)
        m_groups.push_back(std::move(plain));
    make_groups(refined);
}

// Gathers refined modifiers into groups linked by overlapping areas. A chain is enough: if A
// overlaps C and C overlaps B, all three share a group even if A and B lie apart. In that case,
// with the order A, B, C, the first scan takes C and the second takes B.
void MeshModifierGroupList::make_groups(TGSortedVector<TMeshModifierBehaviour>& refined)
{
    std::vector<std::unique_ptr<MeshModifierGroup>> groups;
    for (long k = 0; k < refined.getCount(); ++k)
    {
        groups.push_back(std::make_unique<MeshModifierGroup>(m_terrain));
        groups.back()->modifiers().insert(refined[k]);
    }
    // A later single modifier joins a group when its area overlaps the area
    // of any member; each group is scanned again after it grew, so that a
    // modifier overlapping one that joined late joins too and no two groups
    // share a cell of the terrain.
    for (size_t g = 0; g < groups.size(); ++g)
    {
        auto& members = groups[g]->modifiers();
        if (members.getCount() == 0)
            continue;
        for (bool grew = true; grew;)
        {
            grew = false;
            for (size_t h = g + 1; h < groups.size(); ++h)
            {
                // Later groups hold one modifier, or none once they were absorbed; the emptied
                // ones are passed over.
                auto& single = groups[h]->modifiers();
                if (single.getCount() != 1)
                    continue;
                MeshModifierBehaviour* candidate = single[0].get();
                for (long k = 0; k < members.getCount() && candidate; ++k)
                    if (MeshModifierBehaviour* m = members[k].get();
                        m && areas_overlap(candidate->get_area(), m->get_area()))
                    {
                        // The insertion must precede the clear, which empties the group the entry
                        // comes from.
                        members.insert(single[0]);
                        single.clear();
                        grew = true;
                        break;
                    }
            }
        }
    }
    // Groups are handed over from last to first, so the one started by the highest priority is
    // applied last. Within a group the higher priority still goes first.
    for (size_t k = groups.size(); k-- > 0;)
        if (groups[k]->modifiers().getCount() > 0)
            m_groups.push_back(std::move(groups[k]));
}

// Counts the terrain cells the refined groups will cover and has the shader allocate for that many
// before a group fills its patches. One BitMatrix serves all groups, so a cell touched by several
// modifiers counts once.
void MeshModifierGroupList::reserve_patches()
{
    MeshModifierShader* shader = ModifierShaderOf(m_terrain);
    if (!shader)
        return;
    const int nu = m_terrain->get_nu(), nv = m_terrain->get_nv();
    BitMatrix bits{short(nu), short(nv)};
    for (const auto& group : m_groups)
    {
        const unsigned short f = group->mesh_factor();
        if (f < 2)
            continue;
        const GRect rect = group->bounding_rect();
        const auto& members = group->modifiers();
        for (long k = 0; k < members.getCount(); ++k)
            if (MeshModifierBehaviour* m = members[k].get())
            {
                // Sets the rectangle for the cell test below; no matrix exists yet, so none is
                // passed.
                m->set_initial_values(nullptr, f, rect);
                m->points_belong_to_area(bits);
            }
    }
    int count = 0;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            count += bits.test_bit(i, j) ? 1 : 0;
    shader->allocate_fmatrices_collection(count);
}

// The order matters: the groups must exist before their cells are counted, storage is reserved
// before the groups fill it, and the patches are sorted once all are in.
void MeshModifierGroupList::build_and_apply()
{
    collect();
    reserve_patches();
    for (const auto& group : m_groups)
        group->apply();
    if (MeshModifierShader* shader = ModifierShaderOf(m_terrain))
        shader->sort_fmatrices_collection();
}

// ---------------------------------------------------------------- MeshLandModificator

MeshLandModificator::MeshLandModificator()
{
    set_type(lmTriangles);
    overwrite_initial_values(true);
    select_maximal_height(false);
}

MeshLandModificator::~MeshLandModificator() = default;

Emulated3DSMesh* MeshLandModificator::getMesh() const
{
    return g_cast<Emulated3DSMesh>(get_owner());
}

BilinearMesh* MeshLandModificator::getBiMesh() const
{
    return g_cast<BilinearMesh>(get_owner());
}

// Works for either kind of owner mesh and gives 0 for any other owner. The face count is capped at
// INT_MAX / 3 = 715827882, so that three segments per triangle still fit an int.
int MeshLandModificator::getTrianglesCount()
{
    if (Emulated3DSMesh* mesh = getMesh())
        return int(std::min<long>(mesh->get_faces_count(), INT_MAX / 3));
    BilinearMesh* mesh = getBiMesh();
    return mesh ? mesh->triangles() : 0;
}

void MeshLandModificator::getTriangle(int k, Vector3D& a, Vector3D& b, Vector3D& c)
{
    // An index out of range leaves a, b and c as the caller had them. It also ensures that a mesh
    // exists, as the count is 0 without one.
    if (k < 0 || k >= getTrianglesCount())
        return;
    if (Emulated3DSMesh* mesh = getMesh())
    {
        const long vertices = mesh->get_vertices_count();
        // All three indexes are checked before a corner is written, so a refused face does not
        // leave the output partly changed.
        long corner[3];
        for (short i = 0; i < 3; ++i)
        {
            corner[i] = mesh->ivertex(k, i);
            // A face that names a vertex the mesh lacks shapes nothing.
            if (corner[i] < 0 || corner[i] >= vertices)
                return;
        }
        a = mesh->ivector(corner[0]);
        b = mesh->ivector(corner[1]);
        c = mesh->ivector(corner[2]);
        return;
    }
    BilinearMesh* mesh = getBiMesh();
    const auto t = static_cast<unsigned short>(k);
    a = mesh->vector(t, 0);
    b = mesh->vector(t, 1);
    c = mesh->vector(t, 2);
}

// Segments are numbered three to a triangle: k = 7 is triangle 2 from corner 1 to corner 2, and k
// = 8 is the same triangle from corner 2 back to corner 0.
void MeshLandModificator::getSegment(int k, Vector3D& a, Vector3D& b)
{
    if (k < 0 || k >= getSegmentsCount())
        return;
    Vector3D corners[3];
    getTriangle(k / 3, corners[0], corners[1], corners[2]);
    a = corners[k % 3];
    b = corners[(k + 1) % 3];
}

void MeshLandModificator::write(opstream& os)
{
    os.writeByte(kLandModificatorVersion);
    LandscapeModificator::write(os);
}

void MeshLandModificator::read(ipstream& is)
{
    // Streams of a later version are refused before the base class reads, since their layout is
    // not known here.
    if (is.readByte() > kLandModificatorVersion)
        throw InvalidPStream_Exception();
    LandscapeModificator::read(is);
}
