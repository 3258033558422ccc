// Areas on closed meshes (sphere, cylinder, torus): the unit square wraps
// around, and a boundary point outside [0, 1] names the neighbouring copy
// of the square. These kinds let the single-square area machinery cope:
// the area also draws its parts beyond a seam, the polygon edits and
// searches in the copies, and the point array looks into the copies and
// closes a boundary that runs once around the mesh.
//
// `AreaOnClosedMesh`, `PolyangleOnClosedMesh`, `ClosedMeshPointArray` (`ClosedMeshAreas.h`).
#pragma once

#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"

/// The crossings of a polygon in s and t: -1 when the first point outside
/// [0, 1] in that coordinate lies below 0, +1 above 1, 0 when none does.
void PolygonCrossings(const GPolyline& polygon, int& crossing_s, int& crossing_t);

class AreaOnClosedMesh : public Area
{
public:
    AreaOnClosedMesh() = default;
    explicit AreaOnClosedMesh(Polyangle* region) : Area(region) {}
    ~AreaOnClosedMesh() override;

    /// As an area, then the copies shifted back across the seams.
    void draw_area(CDC* dc, const GPoint& size, bool markers) override;

    G_DECLARE_META()
};

class PolyangleOnClosedMesh : public Polyangle
{
public:
    explicit PolyangleOnClosedMesh(const RGB_Color& color = RGB_Color(255, 255, 255))
        : Polyangle(color, 0)
    {
    }
    ~PolyangleOnClosedMesh() override;

    /// With the flag, the point first moves into the copy of the square
    /// the old point lies in.
    void set_point_data(int i, const Vector2D& p, bool keep_copy) override;
    /// Also searches the copies beyond the seams.
    int nearest_point_data(const Vector2D& q, Vector2D& out) override;
    PointArray* get_point_array() override;

    G_DECLARE_META()
};

class ClosedMeshPointArray : public PointArray
{
public:
    explicit ClosedMeshPointArray(Polyangle* polygon);
    ~ClosedMeshPointArray() override;

    /// A shifted point that is inside is written back.
    bool contains(const GPoint& p) override;
    bool contains(float s, float t) override;
    /// True only for the three points that close a band around the mesh.
    bool points_on_boundary(int i, int j) override;

    int crossing_s = 0;
    int crossing_t = 0;
    /// -1 none, 1 closed across the s seam, 0 across the t seam.
    int closure = -1;
};
