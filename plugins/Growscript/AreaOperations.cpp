/*
 * Finds, edits and removes areas and their contents for the script commands, and converts between
 * mesh points and contour coordinates. An area is not asked for its mesh: the scene is walked
 * until a mesh's collection turns out to hold it, so lookups by area see only meshes in the scene.
 * The vertex functions build on that lookup, then map points through the frame of the mesh's grid,
 * which is computed afresh on each call. Null arguments and degenerate grids are answered with
 * null, false, zero or -1, depending on the function.
 */
#include "plugins/Growscript/AreaOperations.h"

#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"

long area_contents_count(Area* area)
{
    return area ? area->get_contents_count() : 0;
}

Contents* area_contents_at(Area* area, long index)
{
    // The range is checked on the long, before the index is narrowed to int.
    if (!area || index < 0 || index >= area->get_contents_count())
        return nullptr;
    return area->get_contents(int(index));
}

void add_area_contents(Area* area, Contents* contents)
{
    if (area && contents)
        area->add_contents(contents);
}

GString area_name(Area* area)
{
    return area ? area->get_name() : GString();
}

void set_area_name(Area* area, const GString& name)
{
    if (area)
        area->set_name(name.c_str());
}

void show_area(Area* area, bool on)
{
    if (area)
        area->set_hidden(!on);
}

// The collection belongs to the mesh's MeshShader, so a mesh without that shader has none. Null is
// accepted, which lets callers pass the result of a cast straight in.
AreaCollection* area_collection_of(RenderableMesh* mesh)
{
    MeshShader* shader = mesh ? MeshShader::Of(mesh) : nullptr;
    return shader ? shader->get_area_collection() : nullptr;
}

namespace
{
/// Calls `visit` with each mesh of the scene that has an area collection
/// and the collection, depth first and each parent before its children,
/// until it answers true; the mesh it stopped at, else null.
template <class Visit> RenderableMesh* FindSceneAreaCollection(Visit visit)
{
    for (Scene_Iterator walk(true); walk(); ++walk)
        if (auto* mesh = g_cast<RenderableMesh>(walk.object()))
            if (AreaCollection* areas = area_collection_of(mesh))
                if (visit(*areas))
                    return mesh;
    return nullptr;
}

RenderableMesh* MeshHoldingArea(Area* area)
{
    if (!area)
        return nullptr;
    // The collection itself is asked by position; a negative index means it does not hold the
    // area.
    return FindSceneAreaCollection([&](AreaCollection& areas) { return areas.indexOf(area) >= 0; });
}

/// Where the contour coordinates of a mesh start and how far its grid
/// spans; an empty span has no contour coordinates.
struct AreaContourFrame
{
    double x0 = 0, y0 = 0, width = 0, height = 0;
    // The spans are signed: a grid whose coordinates fall from first to last has a negative width
    // or height and is still valid. Only zero is refused, as it would be a divisor.
    bool valid() const { return width != 0 && height != 0; }
};

AreaContourFrame AreaFrameOf(const ProjectableMesh& mesh)
{
    AreaContourFrame frame;
    const unsigned short nu = mesh.get_nu(), nv = mesh.get_nv();
    // Must come before the subtractions below: with nu at 0, nu - 1 would wrap to 65535 as an
    // unsigned short.
    if (nu == 0 || nv == 0)
        return frame;
    frame.x0 = mesh.get_x(0);
    frame.y0 = mesh.get_y(0);
    frame.width = double(mesh.get_x(static_cast<unsigned short>(nu - 1))) - frame.x0;
    frame.height = double(mesh.get_y(static_cast<unsigned short>(nv - 1))) - frame.y0;
    return frame;
}

/// The contour point of a point in the mesh's own coordinates.
bool AreaContourPoint(const ProjectableMesh& mesh, const Vector3D& p, Vector2D& uv)
{
    const AreaContourFrame frame = AreaFrameOf(mesh);
    if (!frame.valid())
        return false;
    // With x(0) = 10 and a last x of 30, the width is 20 and a point at x = 15 gets u = 0.25.
    // Nothing is clamped, so a point beside the grid gets a value outside 0 to 1, and the height
    // p.z is dropped.
    uv = Vector2D((p.x - frame.x0) / frame.width, (p.y - frame.y0) / frame.height);
    return true;
}

/// The area's mesh and contour, when the area has both.
bool AreaOnMesh(Area* area, ProjectableMesh*& mesh, Polyangle*& contour)
{
    // A null area finds no mesh, so get_region is called only on an area that is there.
    mesh = terrain_of_area(area);
    contour = mesh ? area->get_region() : nullptr;
    return contour != nullptr;
}

/// A given point in the mesh's own coordinates: from the scene's for cs 0.
Vector3D AreaGivenPointInMesh(ProjectableMesh& mesh, const Vector3D& point, int cs)
{
    // Any cs other than 0 means the point is already in the mesh's coordinates.
    if (cs != 0)
        return point;
    G3D_Scene* scene = G3D_Object::Scene();
    return (scene ? scene->transform_to(mesh) : mesh.make_local()) * point;
}
} // namespace

AreaCollection* area_collection_holding(Area* area)
{
    return area_collection_of(MeshHoldingArea(area));
}

ProjectableMesh* terrain_of_area(Area* area)
{
    // The cast applies to the first mesh that holds the area; if that one is not projectable, the
    // answer is null and the search does not go on.
    return g_cast<ProjectableMesh>(MeshHoldingArea(area));
}

Area* area_of_contents(Contents* contents)
{
    Area* found = nullptr;
    if (!contents)
        return nullptr;
    FindSceneAreaCollection(
        [&](AreaCollection& areas)
        {
            for (long a = 0; a < areas.getCount() && !found; ++a)
                if (Area* area = areas.area_at(int(a)))
                    for (long i = 0; i < area->get_contents_count() && !found; ++i)
                        if (area->get_contents(int(i)) == contents)
                            found = area;
            // True ends the walk over the scene, just as the tests of found end both loops.
            return found != nullptr;
        });
    return found;
}

void delete_area(Area* area)
{
    // An area outside the scene's meshes belongs to a mesh the run holds.
    if (AreaCollection* areas = area_collection_holding(area))
        areas->delete_area(areas->indexOf(area));
}

void delete_contents(Contents* contents, const std::vector<GPointer>& held)
{
    if (!contents)
        return;
    // Answers false so that the walk never stops early: several areas may list the same contents,
    // and each must let go before the object is destroyed.
    auto takeOut = [&](AreaCollection& areas)
    {
        for (long a = 0; a < areas.getCount(); ++a)
            if (Area* area = areas.area_at(int(a)))
                for (long i = area->get_contents_count() - 1; i >= 0; --i)
                    if (area->get_contents(int(i)) == contents)
                        area->remove_contents(int(i));
        return false;
    };
    FindSceneAreaCollection(takeOut);
    // A held mesh that is also in the scene is simply gone through again, with nothing left to
    // remove.
    for (const GPointer& object : held)
        if (AreaCollection* areas = area_collection_of(g_cast<RenderableMesh>(object.get())))
            takeOut(*areas);
    // Taken from every area: nobody holds it any more.
    GStreamable::destroy(contents);
}

Polyangle* line_to_area_contour(ProjectableBrokenLine3D& line, ProjectableMesh& mesh)
{
    // Checked before anything is allocated. It also means AreaContourPoint cannot fail in the
    // loop, whose result is therefore not tested.
    if (!AreaFrameOf(mesh).valid())
        return nullptr;
    auto* contour = new Polyangle(RGB_Color(0, 0, 0), 0);
    // Takes vertices from the line's coordinates to the mesh's; one matrix serves them all.
    const Matrix3D toMesh = line.transform_to(mesh);
    const unsigned short n = line.points_number();
    for (unsigned short i = 0; i < n; ++i)
    {
        Vector2D uv;
        AreaContourPoint(mesh, toMesh * line.get_vertex(i), uv);
        contour->add_point_data(uv);
    }
    return contour;
}

bool area_point_on_mesh(ProjectableMesh& mesh, double s, double t, Vector3D& point)
{
    const AreaContourFrame frame = AreaFrameOf(mesh);
    if (!frame.valid())
        return false;
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // The parameters at the first and last grid corners tell which range of s and t covers the
    // grid.
    mesh.get_parametric_coordinats(0, 0, u0, v0);
    mesh.get_parametric_coordinats(mesh.get_nu() - 1, mesh.get_nv() - 1, u1, v1);
    if (u1 == u0 || v1 == v0)
        return false;
    // Scales from the parameter range to the grid: with u0 = 0, u1 = 2, x0 = 10 and width 20, s =
    // 1 gives x = 20. When the parameters run from 0 to 1, this undoes AreaContourPoint.
    const double x = frame.x0 + (s - u0) * frame.width / (u1 - u0);
    const double y = frame.y0 + (t - v0) * frame.height / (v1 - v0);
    // The height is computed from the mesh at (x, y), as a contour stores only two coordinates.
    point = Vector3D(x, y, mesh.make_z(x, y));
    return true;
}

long area_vertex_count(Area* area)
{
    Polyangle* contour = area ? area->get_region() : nullptr;
    return contour ? contour->count() : -1;
}

bool get_area_vertex(Area* area, long i, Vector3D& point, int cs)
{
    ProjectableMesh* mesh = nullptr;
    Polyangle* contour = nullptr;
    // AreaOnMesh must run first, since it fills in the contour whose count is tested next.
    if (!AreaOnMesh(area, mesh, contour) || i < 0 || i >= contour->count())
        return false;
    const Vector2D st = contour->get_point_data(int(i));
    Vector3D p;
    if (!area_point_on_mesh(*mesh, st.x, st.y, p))
        return false;
    point = cs == 0 ? mesh->make_global() * p : p;
    return true;
}

bool set_area_vertex(Area* area, long i, const Vector3D& point, int cs)
{
    ProjectableMesh* mesh = nullptr;
    Polyangle* contour = nullptr;
    Vector2D uv;
    // The point is converted last, once mesh, contour and index are known to be there; on any
    // failure the contour is unchanged.
    if (!AreaOnMesh(area, mesh, contour) || i < 0 || i >= contour->count() ||
        !AreaContourPoint(*mesh, AreaGivenPointInMesh(*mesh, point, cs), uv))
        return false;
    contour->set_point_data(int(i), uv, false);
    return true;
}

bool add_area_vertex(Area* area, long i, const Vector3D& point, int cs)
{
    ProjectableMesh* mesh = nullptr;
    Polyangle* contour = nullptr;
    Vector2D uv;
    // With four points, i = 3 inserts, i = 4 is refused and i = -1 appends. An empty contour
    // therefore takes only a negative i.
    if (!AreaOnMesh(area, mesh, contour) || i >= contour->count() ||
        !AreaContourPoint(*mesh, AreaGivenPointInMesh(*mesh, point, cs), uv))
        return false;
    if (i < 0)
        contour->add_point_data(uv);
    else
        contour->add_point_data(int(i), uv);
    return true;
}
