/*
 * Keeps one class-wide record of where the areas of meshes fall in a view port, and splits
 * triangles whose texture coordinates wrap round. For picking, a caller empties the list, sets the
 * view port, lets meshes add their outlines with project_areas and then asks get_area_projected. A
 * changed area or a moved mesh clears only the view port pointer, so old records stay in the list
 * until it is emptied. For drawing, need_subdivide chooses the direction along which subdivide
 * then cuts. The vertex, face and ray queries give neutral answers for mesh kinds to override.
 */
#include "scene3d/meshes/RenderableMesh.h"

#include "base/Geometry.h"
#include "base/TGVector.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "render/SurfaceParameters.h"

#include "platform/mfc/afxgeometry.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"
#include "scene3d/meshes/AreasOnViewportList.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/MeshForestHooks.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include <algorithm>
#include <cmath>
#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(RenderableMesh, RenderableObject, nullptr)

namespace
{
// Shared by all meshes and not owned. Null marks the projected areas as stale, whichever mesh
// caused it.
WorldViewPort* s_viewport = nullptr;

// Normalised view-port coordinates are held within this many view ports
// so that the outline's grid points stay within 32 bits.
constexpr double kOutlineReach = 1e5;
} // namespace

RenderableMesh::RenderableMesh()
{
    register_callbacks();
}

// With m_followsAreas false from the start, the destructor knows that there is nothing to
// unregister.
RenderableMesh::RenderableMesh(NoAreaFollowing) : m_followsAreas(false) {}

// Call-backs are keyed by the object's own address, so a copy has to register itself; a copy of a
// non-following mesh stays non-following. The garden answer already found is copied too and is not
// looked up again.
RenderableMesh::RenderableMesh(const RenderableMesh& other)
    : RenderableObject(other), m_globalMatrix(other.m_globalMatrix),
      m_inversedScale(other.m_inversedScale), m_contentsState(other.m_contentsState),
      m_followsAreas(other.m_followsAreas), m_planarMapping(other.m_planarMapping)
{
    if (m_followsAreas)
        register_callbacks();
}

RenderableMesh::RenderableMesh(StreamableInit init) : RenderableObject(init)
{
    register_callbacks();
}

// Must mirror register_callbacks reason for reason, with the same function and data pointer. A
// registration left behind would call back with a destroyed mesh.
RenderableMesh::~RenderableMesh()
{
    if (!m_followsAreas)
        return;
    Area::UnRegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    Area::UnRegisterCallback(Area::ReasonInserted, &AreaChanged, this);
    Area::UnRegisterCallback(Area::ReasonRemoved, &AreaChanged, this);
    G3D_Object::UnRegisterCallback(G3D_Object::matrix_changed, &ObjectMoved, this);
}

void RenderableMesh::register_callbacks()
{
    Area::RegisterCallback(Area::ReasonRegionChanged, &AreaChanged, this);
    Area::RegisterCallback(Area::ReasonInserted, &AreaChanged, this);
    Area::RegisterCallback(Area::ReasonRemoved, &AreaChanged, this);
    G3D_Object::RegisterCallback(G3D_Object::matrix_changed, &ObjectMoved, this);
}

// The type behind `info` depends on the reason: the area itself for a changed region, an
// AreaCallBackInfo for an insertion or removal. A new reason registered with this function must
// fit one of the two casts.
void RenderableMesh::AreaChanged(GCallBackReason reason, void* info, void* data)
{
    auto* mesh = static_cast<RenderableMesh*>(data);
    // A mesh without an owner ignores area changes altogether.
    if (!info || !mesh->get_owner())
        return;
    AreaCollection* areas = mesh->get_areas_list();
    if (!areas)
        return;
    const bool ours = reason == Area::ReasonRegionChanged
                          ? areas->contains(static_cast<Area*>(info))
                          : static_cast<AreaCallBackInfo*>(info)->collection == areas;
    if (ours)
        set_viewport(nullptr);
}

// Called for any object that moves, so it first checks that the object is this mesh or is reported
// by isSubobject.
void RenderableMesh::ObjectMoved(GCallBackReason, void* info, void* data)
{
    auto* mesh = static_cast<RenderableMesh*>(data);
    auto* object = static_cast<G3D_Object*>(info);
    if (object && (object == mesh || mesh->isSubobject(object)))
        set_viewport(nullptr);
}

void RenderableMesh::check_disappearing_areas()
{
    AreaCollection* areas = get_areas_list();
    for (long i = 0; areas && i < areas->getCount(); ++i)
        if (Area* area = areas->area_at(int(i)); area && !area->get_area_boundary())
            MeshAreaHooks::make_area_boundary(this, area);
}

WorldViewPort* RenderableMesh::get_viewport()
{
    return s_viewport;
}

void RenderableMesh::set_viewport(WorldViewPort* viewport)
{
    s_viewport = viewport;
}

AreasOnViewportList& RenderableMesh::get_areas_collection()
{
    static AreasOnViewportList list;
    return list;
}

void RenderableMesh::empty_areas_collection()
{
    get_areas_collection().free_all();
}

// Used as an in-band "no answer" value: project_areas compares with it exactly, so an override of
// get_pos_and_norm must return it unaltered or leave the point untouched.
const Vector3D& RenderableMesh::NoPosition()
{
    static const Vector3D marker(3.4028234663852886e38, 3.4028234663852886e38,
                                 3.4028234663852886e38);
    return marker;
}

// Appends to the shared list without clearing it, so a second call for the same mesh adds its
// areas again unless the list is emptied first.
void RenderableMesh::project_areas()
{
    Projector* view = ViewPortSettings::ProjectorOf(s_viewport);
    if (!view)
        return;
    Projector& projector = *view;
    // The projector belongs to the view port and is used by others, so its local system is
    // replaced only for this call. Any new exit below this line must restore it as the last line
    // does.
    const GTransformation saved = projector.fromLocalToWorld();
    projector.setLocalCSMatrix(make_global());
    AreaCollection* areas = get_areas_list();
    const GPoint size = projector.get_resolution();
    if (areas && size.x > 0 && size.y > 0 && projector.isBoxVisible(bounding_box()))
    {
        for (long i = 0; i < areas->getCount(); ++i)
        {
            Area* area = areas->area_at(int(i));
            Polyangle* region = area ? area->get_region() : nullptr;
            if (!region)
                continue;
            Polyangle outline(RGB_Color(0, 0, 0), 0);
            outline.enable_evoke_callback(false);
            for (int k = 0; k < region->count(); ++k)
            {
                const Vector2D st = region->get_point_data(k);
                // Region points may lie past the seam of a closed mesh and are brought back by one
                // period: -0.25 becomes 0.75 and 1.2 becomes 0.2. Exactly 0 and 1 stay as they
                // are, and only one period is corrected.
                double s = st.x, t = st.y;
                if (s < 0)
                    s += 1;
                else if (s > 1)
                    s -= 1;
                if (t < 0)
                    t += 1;
                else if (t > 1)
                    t -= 1;
                // Starts as the marker, so a mesh kind that writes no point is treated like one
                // that reports no position: the point is dropped and its neighbours in the outline
                // are joined directly.
                Vector3D point = NoPosition(), normal;
                get_pos_and_norm(float(s), float(t), point, normal, false);
                if (point == NoPosition())
                    continue;
                const Vector2D pixel = projector.getPoint(point);
                // Stored as fractions of the resolution, the same units get_area_projected uses.
                // In a view 800 wide, pixel 200 gives 0.25.
                outline.add_point_data(
                    Vector2D(std::clamp(pixel.x / size.x, -kOutlineReach, kOutlineReach),
                             std::clamp(pixel.y / size.y, -kOutlineReach, kOutlineReach)));
            }
            // Inserted even if the outline came out empty, because an area with a full region is
            // found by a ray and does not need its outline.
            get_areas_collection().insert(new ProjectedArea(new PointArray(&outline), area, this));
        }
    }
    projector.setLocalCSTransform(saved);
}

// Walks the records in list order and returns the first match, so the order kept by the list
// decides which of several overlapping areas wins.
Area* RenderableMesh::get_area_projected(const CPoint& pixel)
{
    const Projector* view = ViewPortSettings::ProjectorOf(s_viewport);
    if (!view)
        return nullptr;
    const Projector& projector = *view;
    const GPoint size = projector.get_resolution();
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    const float u = float(double(pixel.x) / size.x), v = float(double(pixel.y) / size.y);
    AreasOnViewportList& list = get_areas_collection();
    for (long i = 0; i < list.getCount(); ++i)
    {
        ProjectedArea* record = list.record_at(i);
        Area* area = record->area();
        RenderableMesh* mesh = record->mesh();
        if (!area || !mesh)
            continue;
        Polyangle* region = area->get_region();
        // A full region has no useful border to test against, so the pixel is turned into a ray
        // and the mesh itself is asked.
        if (region && region->is_full())
        {
            const Vector3D w = projector.pixelToWorld(pixel.x, pixel.y);
            const Vector3D dir = projector.isPerspective()
                                     ? (w - projector.focusWorldPoint()).normalized()
                                     : projector.getWorldDir();
            const Matrix3D local = mesh->make_local();
            // The ray is moved into the mesh's own coordinates, the ones its bounding box uses.
            // The direction is normalised again because a scale in the matrix changes its length.
            Vector3D start = local * w;
            const Vector3D d = (local & dir).normalized();
            if (!projector.isPerspective())
            {
                const GBox box = mesh->bounding_box();
                // In a parallel view the pixel's world point may lie within the mesh or beyond its
                // near side, so the start is moved back by half the box diagonal. A box of 2 by 3
                // by 6 has diagonal 7 and moves it by 3.5.
                start = start - d * ((box.getX() + box.getY() + box.getZ()).length() / 2);
            }
            Vector3D hit;
            // Not initialised, and not to be read: the base ray test returns without writing them,
            // and here only the yes or no counts.
            float s, t;
            if (mesh->ray_intersects_mesh(start, d, hit, s, t))
                return area;
        }
        else if (record->outline() && record->outline()->contains(u, v))
            return area;
    }
    return nullptr;
}

AreaCollection* RenderableMesh::get_areas_list()
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    return behaviour ? behaviour->get_areas() : nullptr;
}

bool RenderableMesh::get_invisible()
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    return behaviour && behaviour->get_mesh_invisible();
}

void RenderableMesh::set_invisible(bool on)
{
    if (AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this))
        behaviour->set_mesh_invisible(on);
}

int RenderableMesh::contents_state()
{
    AreaCollection* areas = get_areas_list();
    if (!areas)
        return 0;
    for (long i = 0; i < areas->getCount(); ++i)
    {
        const Area* area = areas->area_at(int(i));
        if (!area)
            continue;
        for (long j = 0; j < area->get_contents_count(); ++j)
            if (g_cast<GardenerContents>(area->get_contents(int(j))))
                return 1;
    }
    return 0;
}

// -1 means not looked up yet. Afterwards the answer is kept for the life of the mesh, a 0 as much
// as a 1, so the areas need their contents before the first call.
bool RenderableMesh::mesh_has_garden()
{
    if (m_contentsState < 0)
        m_contentsState = contents_state();
    return m_contentsState == 1;
}

// Each shader's exclusion list is read into a temporary collection, extended and written back. The
// membership test makes repeated calls harmless: the mesh is added once and an unchanged list is
// not set again.
void RenderableMesh::exclude_from_environment()
{
    AreaCollection* areas = get_areas_list();
    if (!areas)
        return;
    // Converted to GObject once, so that the search and the insertion use the same pointer value.
    GObject* self = this;
    for (long i = 0; i < areas->getCount(); ++i)
    {
        const Area* area = areas->area_at(int(i));
        for (long j = 0; area && j < area->get_contents_count(); ++j)
        {
            auto* texture = g_cast<TextureContents>(area->get_contents(int(j)));
            Shader* material = texture ? texture->get_material() : nullptr;
            for (long k = 0; material && k < material->getCount(); ++k)
            {
                auto* environ = g_cast<EnvironMapShader>(material->at(k));
                if (!environ)
                    continue;
                GCollection excluded(0, 4, false);
                environ->get_excluded_objects(&excluded);
                if (!excluded.contains(self))
                {
                    excluded.insert(self);
                    environ->set_excluded_objects(&excluded);
                }
                // Reached only after an environment-map shader was found, so later ones in the
                // same material are left alone.
                break;
            }
        }
    }
}

// Searches from the last child backwards. Null hooks end the loop before it starts, so a non-null
// result also proves that the hooks exist.
Forester* RenderableMesh::get_forester() const
{
    MeshForestHooks* forests = MeshForestHooks::Get();
    for (long i = getCount() - 1; forests && i >= 0; --i)
        if (Forester* forester = forests->forest_of(at(i)))
            return forester;
    return nullptr;
}

// Get() is used unchecked on the strength of get_forester. An override of get_forester must
// likewise return a forester only while the hooks are present.
void RenderableMesh::draw_forest(GRenderer& renderer, RendererType type)
{
    if (Forester* forester = get_forester())
        MeshForestHooks::Get()->draw_forest(*forester, renderer, type);
}

void RenderableMesh::gl_draw_forest(GRenderer& renderer)
{
    if (Forester* forester = get_forester())
        MeshForestHooks::Get()->gl_draw_forest(*forester, renderer);
}

Vector3D RenderableMesh::get_vertex(long)
{
    return Vector3D();
}

Vector3D RenderableMesh::get_normal(long)
{
    return Vector3D(0, 0, 1);
}

// Index 0 is returned even though the base has no vertices, so check get_vertices_count before
// using it.
long RenderableMesh::nearest_vertex(const Vector3D&)
{
    return 0;
}

bool RenderableMesh::get_face(long, long*, int)
{
    return false;
}

void RenderableMesh::neighbouring_vertices(long, TGSortedVector<long>& set)
{
    set.clear();
}

// Leaves hit, s and t unwritten. A kind that does not override this can never have a full-region
// area picked.
bool RenderableMesh::ray_intersects_mesh(const Vector3D&, const Vector3D&, Vector3D&, float&,
                                         float&)
{
    return false;
}

// Writes both results whatever the last argument says.
void RenderableMesh::get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal, bool)
{
    point = Vector3D(s, t, 0);
    normal = Vector3D(0, 0, 1);
}

namespace
{
// Direction 0 means u and anything else v, the numbering need_subdivide hands to subdivide.
float& Coordinate(SurfaceLocalParameters& p, int direction)
{
    return direction == 0 ? p.u : p.v;
}

float Coordinate(const SurfaceLocalParameters& p, int direction)
{
    return direction == 0 ? p.u : p.v;
}

// A new sample at fraction f from l toward a on the seam.
SurfaceLocalParameters* SeamSample(const GRenderablePolygon& polygon,
                                   const SurfaceLocalParameters& l, const SurfaceLocalParameters& a,
                                   double f, int direction, float seam)
{
    // The new sample belongs to the caller; subdivide holds it in a unique_ptr.
    SurfaceLocalParameters* p = polygon.newVertex();
    p->position = a.position * f + l.position * (1 - f);
    p->normal = (a.normal * f + l.normal * (1 - f)).normalized();
    p->dPdu = a.dPdu * f + l.dPdu * (1 - f);
    p->dPdv = a.dPdv * f + l.dPdv * (1 - f);
    const int other = 1 - direction;
    Coordinate(*p, other) = float(Coordinate(a, other) * f + Coordinate(l, other) * (1 - f));
    // Set, not interpolated: between 0.9 and 0.1 the halfway value would be 0.5, the far side of
    // the texture, while the point lies on the seam.
    Coordinate(*p, direction) = seam;
    return p;
}
} // namespace

// Leaves `direction` untouched when it returns false.
bool RenderableMesh::need_subdivide(const GRenderablePolygon& polygon, int& direction)
{
    const long n = polygon.getCount();
    if (n == 0)
        return false;
    int sJumps = 0, tJumps = 0;
    void* const* samples = polygon.items();
    for (long i = 0; i < n; ++i)
    {
        const auto& a = *static_cast<const SurfaceLocalParameters*>(samples[i]);
        const auto& b = *static_cast<const SurfaceLocalParameters*>(samples[i + 1 < n ? i + 1 : 0]);
        // An edge that jumps in both coordinates counts for s only. A difference of exactly 0.5 is
        // no jump.
        if (std::fabs(a.u - b.u) > 0.5f)
            ++sJumps;
        else if (std::fabs(a.v - b.v) > 0.5f)
            ++tJumps;
    }
    // Walking round the closed polygon, a seam is crossed once out and once back, hence two jumps.
    // Corners at 0, 0.3 and 0.6 have a single jump, on the closing edge, and are just a wide
    // triangle.
    if (sJumps == 2)
    {
        direction = 0;
        return true;
    }
    if (tJumps == 2)
    {
        direction = 1;
        return true;
    }
    return false;
}

// Finds the corner alone on its side of the seam, cuts its two edges where they meet the seam and
// appends one triangle on its side and two on the other. The input is not changed, and `out` gains
// at least one polygon.
void RenderableMesh::subdivide(const GRenderablePolygon& polygon, int direction,
                               GRenderablePolygonArray& out)
{
    const long n = polygon.getCount();
    long lone = -1;
    for (long i = 0; i < n && lone < 0; ++i)
    {
        const double c = Coordinate(*polygon.at(i), direction);
        if (std::fabs(c - Coordinate(*polygon.at((i + 1) % n), direction)) > 0.5 &&
            std::fabs(c - Coordinate(*polygon.at((i + 2) % n), direction)) > 0.5)
            lone = i;
    }
    if (n != 3 || lone < 0)
    {
        out.append(new GRenderablePolygon(polygon));
        return;
    }
    const SurfaceLocalParameters& L = *polygon.at(lone);
    const SurfaceLocalParameters& A = *polygon.at((lone + 1) % 3);
    const SurfaceLocalParameters& B = *polygon.at((lone + 2) % 3);
    double cL = Coordinate(L, direction), cA = Coordinate(A, direction),
           cB = Coordinate(B, direction);
    float seam;
    // The side near 1 is shifted down by one period, which puts the seam at 0 for all three
    // corners. With L = 0.9, A = 0.1 and B = 0.2, cL becomes -0.1 and L's side of the seam is
    // written as 1.
    if (cL >= 0.5)
    {
        cL -= 1;
        seam = 1;
    }
    else
    {
        cA -= 1;
        cB -= 1;
        seam = 0;
    }
    // Guards the divisions below. It is met when L is exactly 1 and A or B exactly 0: after the
    // shift they coincide.
    if (std::fabs(cL - cA) < 1e-12 || std::fabs(cL - cB) < 1e-12)
    {
        out.append(new GRenderablePolygon(polygon));
        return;
    }
    // The fraction of the way from L at which the shifted coordinate reaches 0. In the example fA
    // = -0.1 / -0.2 = 0.5 and fB = -0.1 / -0.3 = 1/3.
    const double fA = cL / (cL - cA), fB = cL / (cL - cB);
    // Coordinates outside 0 to 1 can put the crossing beyond the edge: 1.4 and 0.1 give 0.4 / 0.3
    // = 1.33. The negated test also catches NaN.
    if (!(fA >= 0 && fA <= 1 && fB >= 0 && fB <= 1))
    {
        out.append(new GRenderablePolygon(polygon));
        return;
    }
    std::unique_ptr<SurfaceLocalParameters> P(SeamSample(polygon, L, A, fA, direction, seam));
    std::unique_ptr<SurfaceLocalParameters> Q(SeamSample(polygon, L, B, fB, direction, seam));
    const auto triangle = [&](const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                              const SurfaceLocalParameters& c)
    {
        auto* t = new GRenderablePolygon(3, polygon.getVertexClass());
        *t->at(0) = a;
        *t->at(1) = b;
        *t->at(2) = c;
        // Runs after the corners are copied in, since an override works from their final positions
        // and coordinates.
        compute_bump_vectors(*t);
        out.append(t);
    };
    triangle(L, *P, *Q);
    // The same two points serve the other side of the seam, where the coordinate is the opposite
    // end. The first triangle holds copies, so it keeps its own values; changing this order would
    // give it the wrong ones.
    Coordinate(*P, direction) = 1 - seam;
    Coordinate(*Q, direction) = 1 - seam;
    // The rest is the quadrilateral P, A, B, Q, cut along A-Q. The corner orders keep the winding
    // of L, A, B.
    triangle(A, *Q, *P);
    triangle(A, B, *Q);
}

void RenderableMesh::get_heights_range(float& min, float& max)
{
    const GBox box = bounding_box();
    const double lambda = box.getZ().length();
    min = float(box.getCenter().z - lambda / 2);
    max = float(min + lambda);
    if (!(max > min))
        max = float(min + 1e-12);
}

// Only the right and bottom edges set the size; left and top are not subtracted. Negative values
// give an empty map.
PixelMap* RenderableMesh::get_2D_representation(const GRect& rect)
{
    const int w = std::max(0, int(rect.right())), h = std::max(0, int(rect.bottom()));
    auto* map = new PixelMap(w, h, PixelMap::RGBAlpha);
    const RGB_Color c(40, 20, 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map->set_pixel(x, y, c);
    return map;
}

void RenderableMesh::TriangleTangents(GRenderablePolygon& polygon)
{
    const SurfaceLocalParameters& a = *polygon.at(0);
    const SurfaceLocalParameters& b = *polygon.at(1);
    const SurfaceLocalParameters& c = *polygon.at(2);
    const Vector3D e1 = b.position - a.position, e2 = c.position - a.position;
    const double du1 = b.u - a.u, du2 = c.u - a.u, dv1 = b.v - a.v, dv2 = c.v - a.v;
    const double det = dv1 * du2 - dv2 * du1;
    Vector3D pu, pv;
    if (det != 0)
    {
        pu = (e2 * dv1 - e1 * dv2) / det;
        pv = (e2 * du1 - e1 * du2) / det;
    }
    else
    {
        // The coordinates of the corners lie on one line or coincide, so each derivative is taken
        // from the first edge along which its coordinate changes.
        pu = du1 != 0 ? e1 / du1 : du2 != 0 ? e2 / du2 : Vector3D();
        pv = dv1 != 0 ? e1 / dv1 : dv2 != 0 ? e2 / dv2 : Vector3D();
    }
    for (long k = 0; k < 3; ++k)
    {
        polygon.at(k)->dPdu = pu;
        polygon.at(k)->dPdv = pv;
    }
}
