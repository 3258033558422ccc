/*
 * Keeps a line's 3-D vertices and the (s, t) polygon of its mesh area in step, where vertex i and
 * polygon point i stand for the same boundary point. Edits go to the polygon while m_updating is
 * set, so that AreaChanged ignores the notices they cause, and rebuild_from_area then derives the
 * vertices again. reproject goes the other way: the vertices stay put and the polygon is
 * recomputed from them. fix_wrapping follows the steps that can leave neighbouring points on
 * different sides of a seam. Three static handlers, registered at construction with the line as
 * their data, start these updates from outside.
 */
#include "plugins/Meshpatch/LineOnMesh.h"

#include "plugins/Meshpatch/ClosedMeshAreas.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "base/GException.h"
#include "base/TGVector.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "platform/standalone/FieldError.h"
#include "plugins/mappers/MappingModifier.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// Written by write and the highest number read accepts, so a new stored field needs a higher
// version and its own branch in read.
const uint8_t kLineVersion = 2;
// The scene model's "Area %d".
const unsigned kAreaNameId = 12114;
// A Yes/No warning, and its Yes.
const unsigned long kYesNoWarning = 0x0100;
const unsigned long kYes = 6;
// The module's text of the point limit, when its table lacks it.
const char* const kPointLimitText =
    "After this step the number of points would exceed %d. The area keeps its points.";

/// One step into [0, 1].
float IntoSquare(float x)
{
    // Only one unit is added or removed: 1.2 becomes 0.2 and -0.25 becomes 0.75, but 2.5 would
    // still lie outside. Exactly 0 and 1 stay as they are.
    if (x < 0)
        return x + 1;
    if (x > 1)
        return x - 1;
    return x;
}

/// Reflects at the nearer border into [0, 1].
double Reflect(double x)
{
    // Where IntoSquare wraps to the opposite side, this folds back at the same side: -0.1 becomes
    // 0.1 and 1.2 becomes 0.8. That suits an open mesh, whose opposite borders do not meet.
    if (x < 0)
        return -x;
    if (x > 1)
        return 2 - x;
    return x;
}

// Formatting an empty name leaves only the text around it, so "%s (full)" yields " (full)".
// NextAreaName appends the result and set_label cuts it off, so both follow the same translated
// format.
GString FullSuffix()
{
    GString format(g_h3DModule, IDS_AREA_FULL);
    if (format.isEmpty())
        format = "%s (full)";
    GString suffix;
    suffix.format(format.c_str(), "");
    return suffix;
}

/// The insert checker "BrokenLineOnMesh": a line on a mesh only ever goes
/// under its own mesh.
class LineOnMeshInsertChecker : public G3D_InsertChecker
{
public:
    LineOnMeshInsertChecker() : G3D_InsertChecker("BrokenLineOnMesh") {}
    bool pre_insert(G3D_Object* parent, G3D_Object* child) override
    {
        auto* line = g_cast<AbstractLineOnMesh>(child);
        // Objects of other kinds and lines that have no mesh yet pass; only a line with a mesh is
        // tied to that mesh as parent.
        return !line || !line->get_mesh() || static_cast<G3D_Object*>(line->get_mesh()) == parent;
    }
};
LineOnMeshInsertChecker gLineOnMeshInsertChecker;
} // namespace

namespace Meshpatch
{
GString Text(unsigned id, const char* fallback)
{
    GString text(g_hMeshpatchModule, id);
    return text.isEmpty() ? GString(fallback) : text;
}

MeshAreaBehaviour* AreaBehaviourOf(G3D_Object* object)
{
    for (GBehaviour* b = object ? object->get_behaviours() : nullptr; b; b = b->get_next())
        if (auto* found = g_cast<MeshAreaBehaviour>(b))
            return found;
    return nullptr;
}

// With first = 2 and areas named "Area 2" and "Area 3 (full)", the result is "Area 4". With first
// = -1 and three areas the search starts at 4. A null list takes nothing, so the first candidate
// is returned.
GString NextAreaName(AreaCollection* areas, int first)
{
    GString format(g_h3DModule, kAreaNameId);
    if (format.isEmpty())
        format = "Area %d";
    const GString suffix = FullSuffix();
    const bool withFull = first >= 0;
    int n = withFull ? first : int(areas ? areas->getCount() : 0) + 1;
    for (;; ++n)
    {
        GString name;
        name.format(format.c_str(), n);
        GString full = name;
        full += suffix.c_str();
        bool taken = false;
        for (long i = 0; areas && i < areas->getCount() && !taken; ++i)
            if (Area* area = areas->area_at(int(i)))
            {
                const GString& own = area->get_own_name();
                taken = own == name || (withFull && own == full);
            }
        if (!taken)
            return name;
    }
}

Area* MakeArea(bool closed)
{
    const RGB_Color white(255, 255, 255);
    if (closed)
        return new AreaOnClosedMesh(new PolyangleOnClosedMesh(white));
    return new Area(new Polyangle(white, 0));
}
} // namespace Meshpatch

PointOnMesh::PointOnMesh(const Vector3D& position, float s, float t) : s(s), t(t)
{
    set_vertex(position);
}

PointOnMesh::~PointOnMesh() = default;

BrokenLineOnMesh::BrokenLineOnMesh()
{
    init_line_on_mesh();
}

// The handlers were registered with this line's address as their data, so each registration made
// in init_line_on_mesh needs its counterpart here; otherwise a later notice would reach a
// destroyed line.
BrokenLineOnMesh::~BrokenLineOnMesh()
{
    Area::UnRegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    MappingModifier::UnRegisterCallback(MappingModifier::CoordinatesReplaced, &CoordinatesReplaced,
                                        this);
    ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
}

// Although virtual, it runs in this class's form when called from the constructor, because a
// derived part does not exist yet at that time.
void BrokenLineOnMesh::init_line_on_mesh()
{
    m_amplitude = kDefaultAmplitude;
    m_updating = false;
    set_drawing_disabled(false);
    Area::RegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    MappingModifier::RegisterCallback(MappingModifier::CoordinatesReplaced, &CoordinatesReplaced,
                                      this);
    ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, &TerrainChanged, this);
}

BrokenLineOnMesh* BrokenLineOnMesh::copy_line() const
{
    auto* copy = new BrokenLineOnMesh;
    if (Area* area = get_area())
    {
        auto* clone = static_cast<Area*>(area->clone(true));
        // The cloned area can come with a boundary object of its own. It is condemned because the
        // copied line takes over as the boundary of that area.
        if (G3D_Object* owner = clone ? clone->get_area_boundary() : nullptr)
            owner->condemn();
        if (clone)
        {
            copy->set_area(clone);
            copy->set_behaviour(get_behaviour());
            // The clone joins the list of the same behaviour as the source's area, which is where
            // NextAreaName later looks for taken names.
            if (AreaEditBehaviour* behaviour = get_behaviour(); behaviour && behaviour->get_areas())
                behaviour->get_areas()->insert_area(clone);
        }
    }
    copy->set_mesh(get_mesh());
    // Without an area the block above is skipped, so the behaviour is still handed over here.
    if (!copy->get_behaviour())
        copy->set_behaviour(get_behaviour());
    copy->set_drawing_disabled(get_drawing_disabled());
    copy->m_amplitude = m_amplitude;
    for (int i = 0; i < points_number(); ++i)
    {
        PointOnMesh* p = point(i);
        copy->insert_at_vertex(new PointOnMesh(p->get_vertex(), p->s, p->t), copy->points_number(),
                               1);
    }
    copy->set_loc_matr(get_loc_matr());
    copy->set_closed(1);
    return copy;
}

// The cast is unchecked and the index is cut to 16 bits: i must be a valid vertex index, and the
// vertices of the line must be PointOnMesh objects, as those made by create_item and
// rebuild_from_area are.
PointOnMesh* BrokenLineOnMesh::point(int i) const
{
    return static_cast<PointOnMesh*>(at(static_cast<unsigned short>(i)));
}

RenderableMesh* BrokenLineOnMesh::mesh() const
{
    return g_cast<RenderableMesh>(get_mesh());
}

Polyangle* BrokenLineOnMesh::polygon() const
{
    Area* area = get_area();
    return area ? area->get_region() : nullptr;
}

bool BrokenLineOnMesh::mesh_is_projectable() const
{
    return g_cast<ProjectableMesh>(get_mesh()) != nullptr;
}

// Must run again after the mesh or the line has moved, since the results are stored and not
// refreshed on access. Without a mesh the previous values remain.
void BrokenLineOnMesh::update_matrices()
{
    RenderableMesh* m = mesh();
    if (!m)
        return;
    m_meshToWorld = m->make_global();
    m_worldToMesh = m_meshToWorld.inversed();
    m_worldToMeshRotation = m_worldToMesh.get_rotate();
    m_lineToWorld = make_global();
    m_worldToLine = m_lineToWorld.inversed();
    // Products apply from right to left: mesh to world first, then world to line.
    m_meshToLine = m_worldToLine * m_meshToWorld;
    m_lineToMesh = m_meshToLine.inversed();
    const GBox box = m->bounding_box();
    // The length of the sum of the box's three axis vectors; perpendicular vectors of lengths 3, 4
    // and 12 give 13.
    m_meshDiagonal = (box.getX() + box.getY() + box.getZ()).length();
}

int BrokenLineOnMesh::insert_area_point(int index, double s, double t)
{
    Polyangle* p = polygon();
    if (!mesh() || !p)
        return 0;
    // Without the flag the notice of this edit could make AreaChanged rebuild the vertices,
    // deleting objects that a caller still holds.
    m_updating = true;
    p->add_point_data(index, Vector2D(s, t));
    m_updating = false;
    return p->count();
}

template <class Edit> int BrokenLineOnMesh::edit_area_point(int index, Edit edit)
{
    Polyangle* p = polygon();
    if (!mesh() || !p)
        return 0;
    // An index out of range changes nothing and returns the unchanged count, while 0 also stands
    // for a missing mesh or area.
    if (index < 0 || index >= p->count())
        return p->count();
    m_updating = true;
    edit(*p);
    m_updating = false;
    return p->count();
}

int BrokenLineOnMesh::remove_area_point(int index)
{
    return edit_area_point(index, [index](Polyangle& p) { p.remove_point(index); });
}

int BrokenLineOnMesh::set_area_point(int index, float s, float t)
{
    return edit_area_point(index,
                           [&](Polyangle& p) { p.set_point_data(index, Vector2D(s, t), false); });
}

// Only the polygon changes here. The vertices stay as they were until the caller runs
// rebuild_from_area, as snap_to_mesh_points does.
void BrokenLineOnMesh::set_area_points(const std::vector<Vector2D>& points)
{
    Polyangle* p = polygon();
    if (!p)
        return;
    m_updating = true;
    while (p->count() > 0)
        p->remove_point(p->count() - 1);
    for (const Vector2D& v : points)
        p->add_point_data(v);
    m_updating = false;
}

std::vector<Vector2D> BrokenLineOnMesh::area_points() const
{
    std::vector<Vector2D> out;
    if (Polyangle* p = polygon())
        for (int i = 0; i < p->count(); ++i)
            out.push_back(p->get_point_data(i));
    return out;
}

int BrokenLineOnMesh::rebuild_from_area()
{
    RenderableMesh* m = mesh();
    Polyangle* p = polygon();
    if (!m || !p)
        return 0;
    // Refreshes m_meshToLine, which the loop below needs to bring mesh positions into the line's
    // own space.
    update_matrices();
    // Deleting from the last vertex down keeps the remaining indices valid. Pointers to the old
    // vertices are useless afterwards, because each one is replaced by a new object.
    for (int i = points_number() - 1; i >= 0; --i)
        delete_vertex(static_cast<unsigned short>(i));
    for (int i = 0; i < p->count(); ++i)
    {
        const Vector2D st = p->get_point_data(i);
        Vector3D position, normal;
        // Only the lookup is brought into the square. The vertex keeps the raw pair, so s = 1.2 is
        // placed at 0.2 but stays 1.2, which preserves the continuity made by fix_wrapping.
        m->get_pos_and_norm(IntoSquare(float(st.x)), IntoSquare(float(st.y)), position, normal,
                            false);
        insert_at_vertex(new PointOnMesh(m_meshToLine * position, float(st.x), float(st.y)),
                         points_number(), 1);
    }
    return points_number();
}

void BrokenLineOnMesh::reproject()
{
    RenderableMesh* m = mesh();
    Polyangle* p = polygon();
    if (!m || !p)
        return;
    // Line to world, then world to mesh, because the ray test works in the mesh's coordinates.
    const Matrix3D toMesh = m->make_local() * make_global();
    const GBox box = m->bounding_box();
    const Vector3D e3 = box.getZ();
    const double radius = (box.getX() + box.getY() + box.getZ()).length() / 2;
    const Vector3D centre = box.getCenter();
    const bool projectable = mesh_is_projectable();
    m_updating = true;
    for (int i = points_number() - 1; i >= 0; --i)
    {
        const Vector3D q = toMesh * point(i)->get_vertex();
        Vector3D start, direction;
        if (projectable)
        {
            // On a projectable mesh the ray starts above the vertex by the box's Z vector and runs
            // straight down, so a vertex lying slightly under the surface is found too.
            start = q + e3;
            direction = Vector3D(0, 0, -1);
        }
        else
        {
            // On other meshes the ray aims at the centre of the box and starts half a diagonal
            // further out than the vertex, so it meets the surface from outside.
            direction = (centre - q).normalized();
            start = q - direction * radius;
        }
        Vector3D hit;
        float s = 0, t = 0;
        // The hit position is not used, since the vertex keeps its place and only s and t are
        // taken. A miss leaves both the vertex's pair and the polygon point as they were.
        if (!m->ray_intersects_mesh(start, direction, hit, s, t))
            continue;
        if (i < p->count())
            p->set_point_data(i, Vector2D(s, t), false);
        point(i)->s = s;
        point(i)->t = t;
    }
    // The rays give each vertex its pair independently, so neighbours may now sit on opposite
    // sides of a seam. This has to come before the flag is cleared, as it edits the polygon too.
    fix_wrapping();
    m_updating = false;
}

void BrokenLineOnMesh::fix_wrapping()
{
    Polyangle* p = polygon();
    // An open mesh has no copies of the square: s = 0 and s = 1 differ.
    if (!p || !mesh() || mesh_is_projectable() || !mesh()->is_closed())
        return;
    // The shift in {-1, 0, 1} (tried in that order) that brings b nearest a.
    auto nearest = [](float a, float b)
    {
        // For a = 0.95 and b = 0.05 the shift 0 leaves a distance of 0.9 and the shift 1 leaves
        // 0.1, so b becomes 1.05. If no shift gets below 1, b is not moved.
        float best = 1.0f;
        int chosen = 0;
        for (int k = -1; k <= 1; ++k)
            if (const float d = std::fabs(a - (b + float(k))); d < best)
            {
                best = d;
                chosen = k;
            }
        return float(chosen);
    };
    // The earlier value is put back at the end because reproject calls this with the flag already
    // set.
    const bool was = m_updating;
    m_updating = true;
    // The first point is the anchor and never moves. Each point is fitted to its already shifted
    // predecessor, so the order matters: after 1.05, a point at 0.1 becomes 1.1.
    for (int i = 0; i + 1 < points_number(); ++i)
    {
        PointOnMesh* a = point(i);
        PointOnMesh* b = point(i + 1);
        b->s += nearest(a->s, b->s);
        b->t += nearest(a->t, b->t);
        if (i + 1 < p->count())
            p->set_point_data(i + 1, Vector2D(b->s, b->t), false);
    }
    m_updating = was;
}

// The test uses the count after doubling: 64 points give 128 and go ahead, 65 give 130 and ask.
bool BrokenLineOnMesh::fractal_asks() const
{
    Polyangle* p = polygon();
    return p && p->count() >= 2 && 2 * p->count() > kQuestionPoints;
}

void BrokenLineOnMesh::fractal(bool answered)
{
    RenderableMesh* m = mesh();
    Polyangle* p = polygon();
    if (!m || !p || p->count() < 2)
        return;
    const int n = p->count();
    // 16383 points double to 32766 and pass; 16384 would give 32768 and are refused. This applies
    // even when the caller has already answered the question.
    if (2 * n > kMaxPoints)
    {
        // Past the largest polygon the step is refused: an OK box that tells
        // the limit and asks nothing.
        GString text;
        text.format(Meshpatch::Text(Meshpatch::kPointLimit, kPointLimitText).c_str(), kMaxPoints);
        MsgBox::message_box(Meshpatch::kWarningOk, "%s", text.c_str());
        return;
    }
    if (!answered && fractal_asks())
    {
        const GString question = Meshpatch::Text(
            Meshpatch::kTooManyPoints, "After this step number of points exceeds %d. Continue?");
        GString text;
        text.format(question.c_str(), 2 * n);
        if (MsgBox::message_box(kYesNoWarning, "%s", text.c_str()) != kYes)
            return;
    }
    Math::SetRand(kFractalSeed);
    m_updating = true;
    const bool closed = m->is_closed();
    // Going down from the last edge lets each midpoint go in at j + 1 without shifting the points
    // still to be read. The edge from the last point back to point 0 is handled first.
    for (int j = n - 1; j >= 0; --j)
    {
        Vector2D a = p->get_point_data(j);
        const Vector2D b = p->get_point_data(j == n - 1 ? 0 : j + 1);
        double du = a.x - b.x, dv = a.y - b.y;
        if (closed)
        {
            // More than half the square apart means the short way crosses the seam. With a = 0.95
            // and b = 0.05, a moves to -0.05 and the midpoint is 0 instead of 0.5. Only the local
            // copy of a is shifted.
            if (std::fabs(du) > 0.5)
            {
                const double k = du > 0 ? -1 : 1;
                a.x += k;
                du += k;
            }
            if (std::fabs(dv) > 0.5)
            {
                const double k = dv > 0 ? -1 : 1;
                a.y += k;
                dv += k;
            }
        }
        const double w = 2 * Math::Rand() - 1;
        // The midpoint is pushed at right angles to the edge, in proportion to its length. From
        // (0.2, 0.5) to (0.6, 0.5) with w = 1 and amplitude 0.15 it lands at (0.4, 0.56).
        Vector2D c((a.x + b.x) / 2 + w * m_amplitude * dv, (a.y + b.y) / 2 - w * m_amplitude * du);
        // On a closed mesh the new point may stay outside the square, because rebuild_from_area
        // wraps it for the lookup.
        if (!closed)
            c = Vector2D(Reflect(c.x), Reflect(c.y));
        p->add_point_data(j + 1, c);
    }
    m_updating = false;
    rebuild_from_area();
    fix_wrapping();
    set_label(get_area()->get_name().c_str());
}

void BrokenLineOnMesh::unfractal()
{
    Polyangle* p = polygon();
    if (!mesh() || !p || p->count() < 4)
        return;
    m_updating = true;
    // The count is tested before each removal, so at least three points remain: 8 points lose 7,
    // 5, 3 and 1 and become 4, while 4 points lose only point 3.
    for (int j = p->count() - 1; j > 0 && p->count() >= 4; j -= 2)
        p->remove_point(j);
    m_updating = false;
    rebuild_from_area();
    set_label(get_area()->get_name().c_str());
}

// Adds the start and the vertices passed on the way but not b, because the next edge begins there;
// equal ends add nothing. Each step moves to the neighbour closest to b in (s, t), or to b itself
// as soon as it is adjacent. The caller must make sure there is a mesh.
bool BrokenLineOnMesh::walk(long a, long b, std::vector<Vector2D>& out) const
{
    RenderableMesh* m = mesh();
    float bs = 0, bt = 0;
    m->get_parametric_coordinates(b, bs, bt);
    // Each edge takes at most as many steps as the mesh has vertices, then
    // goes straight to its end.
    const long limit = m->get_vertices_count();
    long c = a, previous = a;
    TGSortedVector<long> neighbours;
    for (long step = 0; c != b && step < limit; ++step)
    {
        float s = 0, t = 0;
        m->get_parametric_coordinates(c, s, t);
        // The list is shared by all edges of the path, so the limit holds for the whole boundary
        // and not for one walk.
        if (out.size() >= size_t(kMaxPoints))
            return false;
        out.emplace_back(s, t);
        m->neighbouring_vertices(c, neighbours);
        if (const long k = neighbours.indexOf(previous); k >= 0)
            neighbours.remove(k);
        float best = FLT_MAX;
        long candidate = c;
        long next = -1;
        for (long k = 0; k < neighbours.getCount(); ++k)
        {
            const long v = neighbours.at(k);
            if (v == b)
            {
                next = b;
                break;
            }
            float vs = 0, vt = 0;
            m->get_parametric_coordinates(v, vs, vt);
            const float d = std::hypot(vs - bs, vt - bt);
            if (d < best)
            {
                best = d;
                previous = candidate;
                candidate = v;
            }
        }
        c = next >= 0 ? next : candidate;
    }
    if (c != b)
    {
        float s = 0, t = 0;
        m->get_parametric_coordinates(c, s, t);
        if (out.size() >= size_t(kMaxPoints))
            return false;
        out.emplace_back(s, t);
    }
    return true;
}

// On false the vector may hold part of a path, so the caller must not use it.
bool BrokenLineOnMesh::snap_path(std::vector<Vector2D>& path) const
{
    RenderableMesh* m = mesh();
    path.clear();
    if (!m || !polygon() || points_number() == 0)
        return false;
    const Matrix3D toMesh = m->make_local() * make_global();
    std::vector<long> nodes;
    for (int i = 0; i < points_number(); ++i)
        nodes.push_back(m->nearest_vertex(toMesh * point(i)->get_vertex()));
    // The modulo closes the boundary: three nodes give the walks 0 to 1, 1 to 2 and 2 to 0.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!walk(nodes[i], nodes[(i + 1) % nodes.size()], path))
            return false;
    return true;
}

void BrokenLineOnMesh::snap_to_mesh_points()
{
    std::vector<Vector2D> path;
    // Past the point limit the line stays as it was.
    if (!snap_path(path))
        return;
    set_area_points(path);
    rebuild_from_area();
    fix_wrapping();
}

void BrokenLineOnMesh::set_label(const char* label)
{
    G3D_Object::set_label(label);
    Area* area = get_area();
    if (!area || !label)
        return;
    const GString suffix = FullSuffix();
    const size_t length = std::strlen(label), cut = std::strlen(suffix.c_str());
    // The line itself keeps the full label. "Area 3 (full)" has 13 characters and the suffix 7, so
    // the area is named by the first 6, "Area 3". A null label has already returned above.
    if (length >= cut && cut > 0 && std::strcmp(label + length - cut, suffix.c_str()) == 0)
        area->set_name(GString(label).left(int(length - cut)).c_str());
    else
        area->set_name(label);
}

bool BrokenLineOnMesh::can_insert(const GMetaClass* objectClass) const
{
    if (!objectClass)
        return false;
    const bool kind = objectClass->isKindOf(&G3D_Object::gMetaClass_) ||
                      objectClass->isKindOf(&Shader::gMetaClass_) ||
                      objectClass->isKindOf(&Contents::gMetaClass_);
    // Passing the list of kinds is not enough; the base class must agree as well.
    return kind && G3D_Object::can_insert(objectClass);
}

void* BrokenLineOnMesh::create_item(const Vector3D& v)
{
    return new PointOnMesh(v, 0, 0);
}

void BrokenLineOnMesh::AreaChanged(GCallBackReason, void* info, void* data)
{
    auto* line = static_cast<BrokenLineOnMesh*>(data);
    // The handler is called for other areas too, so the address is compared first. Edits made
    // under m_updating and lines in a regime other than 0 do not rebuild.
    if (info && static_cast<Area*>(info) == line->get_area() && !line->m_updating &&
        line->get_regime() == 0)
        line->rebuild_from_area();
}

void BrokenLineOnMesh::TerrainChanged(GCallBackReason, void* info, void* data)
{
    auto* line = static_cast<BrokenLineOnMesh*>(data);
    ZMatrix* terrain = info ? *static_cast<ZMatrix**>(info) : nullptr;
    // The null test matters: for a line on a mesh that is no ZMatrix the cast gives null, which
    // would equal a null terrain.
    if (terrain && terrain == g_cast<ZMatrix>(line->get_mesh()))
        line->rebuild_from_area();
}

// The stored pairs belong to the old coordinates, so rebuilding from them would move the line over
// the mesh; casting rays keeps its place and replaces the pairs.
void BrokenLineOnMesh::CoordinatesReplaced(GCallBackReason, void* info, void* data)
{
    auto* line = static_cast<BrokenLineOnMesh*>(data);
    auto* modifier = static_cast<ExternalObjectModifier*>(info);
    if (modifier && line->get_mesh() &&
        modifier->get_owner() == static_cast<G3D_Object*>(line->get_mesh()) && line->get_area())
        line->reproject();
}

void BrokenLineOnMesh::write(opstream& os)
{
    os.writeByte(kLineVersion);
    AbstractLineOnMesh::write(os);
    os << m_amplitude;
}

void BrokenLineOnMesh::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kLineVersion)
        throw InvalidPStream_Exception();
    Record record;
    if (version > 1)
        record = read_record(is);
    else
    {
        // The old line's behaviour pointer: one read before is the
        // behaviour the line gives its area back to.
        ProjectableBrokenLine3D::read(is);
        record.mesh = is.readPointer<RenderableObject>();
        record.area = is.readPointer<Area>();
        record.behaviour = g_cast<AreaEditBehaviour>(DropStreamablePointer(is));
        record.drawingDisabled = get_drawing_disabled();
    }
    double amplitude = kDefaultAmplitude;
    // Version 0 has no amplitude in the stream and keeps the default.
    if (version >= 1)
        is >> amplitude;
    is.check();
    // Written as a negated range so that NaN, which fails both comparisons, is rejected as well.
    // The test comes before take_record and before m_amplitude is set.
    if (!(amplitude >= kMinAmplitude && amplitude <= kMaxAmplitude))
        throw InvalidPStream_Exception(
            mrv::FieldError("BrokenLineOnMesh", "fractal amplitude", amplitude, "is out of range"));
    // Every version is held to what the present record can give back.
    take_record(is, record);
    m_amplitude = amplitude;
    // Runs after take_record, which supplies the area. The loop stops at the shorter of the two
    // lists, and vertices of another kind are passed over.
    if (Polyangle* p = polygon())
        for (int i = 0; i < points_number() && i < p->count(); ++i)
            if (auto* v = g_cast<PointOnMesh>(
                    static_cast<BrokenLineVertex*>(vertex_record(static_cast<unsigned short>(i)))))
            {
                const Vector2D st = p->get_point_data(i);
                v->s = float(st.x);
                v->t = float(st.y);
            }
}

LinePointOnMeshCreator::LinePointOnMeshCreator(RenderableMesh* mesh, Abstract_BrokenLine3D* line)
    : LinePointCreator(mesh, line)
{
}

LinePointOnMeshCreator::~LinePointOnMeshCreator() = default;

PointCursor* LinePointOnMeshCreator::create(const Vector3D&, long, unsigned, Vector3D*)
{
    // Points of a line on a mesh are added by the area contexts, which
    // need no cursor object.
    return nullptr;
}
