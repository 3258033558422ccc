// The operations of the script commands on areas and their contents, and
// the contour coordinates of areas: a point (x, y) of a projectable mesh
// lies at u = (x - x(0)) / (x(nu - 1) - x(0)) and v likewise along y.
#pragma once

#include "base/GObject.h"
#include "base/GString.h"

#include <vector>

class Area;
class AreaCollection;
class Contents;
class Polyangle;
class ProjectableBrokenLine3D;
class ProjectableMesh;
class RenderableMesh;
class Vector3D;

long area_contents_count(Area* area);
/// The contents at the index, or null outside the list.
Contents* area_contents_at(Area* area, long index);
/// The area takes the contents over.
void add_area_contents(Area* area, Contents* contents);
GString area_name(Area* area);
void set_area_name(Area* area, const GString& name);
/// Hides the area (on false) or shows it.
void show_area(Area* area, bool on);
/// The collection that holds the area removes and frees it.
void delete_area(Area* area);
/// The areas of the scene, and of the `held` meshes outside it, that hold
/// the contents remove it; then it is deleted, as nobody holds it.
void delete_contents(Contents* contents, const std::vector<GPointer>& held = {});

/// The area collection of the mesh's mesh shader; null without one.
AreaCollection* area_collection_of(RenderableMesh* mesh);
/// The first collection of the scene's meshes (depth first, each parent
/// before its children) that holds the area, or null.
AreaCollection* area_collection_holding(Area* area);
/// The projectable mesh whose collection holds the area, or null.
ProjectableMesh* terrain_of_area(Area* area);
/// The first area of the scene whose contents list holds the contents.
Area* area_of_contents(Contents* contents);

/// A new contour of the line's vertices in the mesh's contour
/// coordinates; null when the mesh's grid spans no extent.
Polyangle* line_to_area_contour(ProjectableBrokenLine3D& line, ProjectableMesh& mesh);
/// The point of the mesh, in its own coordinates, at contour point (s, t);
/// false when the mesh's grid or its parameters span no extent.
bool area_point_on_mesh(ProjectableMesh& mesh, double s, double t, Vector3D& point);

/// The number of contour points; -1 without an area or a contour.
long area_vertex_count(Area* area);
/// Contour point i on its mesh, in scene coordinates (cs 0) or the
/// mesh's own; false for a point, area, mesh or contour that is not there.
bool get_area_vertex(Area* area, long i, Vector3D& point, int cs);
/// Moves contour point i to the point given in scene coordinates (cs 0)
/// or the mesh's own.
bool set_area_vertex(Area* area, long i, const Vector3D& point, int cs);
/// Inserts a contour point at i, or appends for a negative i; false for
/// i at or beyond the count.
bool add_area_vertex(Area* area, long i, const Vector3D& point, int cs);
