// The stand-in 3ds Max's view-port drawing: a graphics window that keeps
// what objects draw (markers, lines and meshes with their colours, in
// world coordinates) for the view port's window and for tests, hit regions
// and the mesh's own drawing and pick test.
//
// Its `GraphicsWindow` (`MaxGraphics.h`) keeps what objects draw (markers, lines and meshes with
// their colours, `Mesh::render`; `Mesh::select` picks a mesh by a `HitRegion`), which the view port
// window "User" shows; command modes (`PushCommandMode`) take scripted drags (`Host::Drag`).
#pragma once

#include "hostsdk/max/include/MaxScene.h"

#include <vector>

// The colours a graphics window draws with.
inline constexpr int LINE_COLOR = 0, FILL_COLOR = 1;
// Render limits.
inline constexpr DWORD GW_WIREFRAME = 0x1, GW_ILLUM = 0x2, GW_Z_BUFFER = 0x100, GW_PICK = 0x1000;
// Hit regions.
inline constexpr int POINT_RGN = 0x1;

struct HitRegion
{
    int type = POINT_RGN;
    int crossing = 0;
    int epsilon = 0;
    int x = 0, y = 0;
};
/// A region of `epsilon` pixels around `p`.
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsilon, const IPoint2* p);

// Snap types and flags.
inline constexpr int SNAP_2D = 0, SNAP_IN_PLANE = 1, SNAP_3D = 2;
inline constexpr DWORD SNAP_IN_3D = 0, SNAP_FORCE_3D_RESULT = 0, SNAP_IN_PLANE_FLAG = 1;

/// The snap under way: what it looks for and the best point so far.
struct SnapInfo
{
    int snapType = SNAP_3D;
    /// Smaller is better; 0 or less: vertices are not snapped to.
    int vertPriority = 1;
    int priority = 0x7FFFFFFF;
    int strength = 8;
    DWORD flags = 0;
    /// World to construction plane.
    Matrix3 plane;
    Point3 bestWorld;
    IPoint2 bestScreen;
    int bestDist = 0x7FFFFFFF;
};

class Material
{
public:
    Color Kd{0.7f, 0.7f, 0.7f};
};

class GraphicsWindow
{
public:
    struct Drawn
    {
        enum Kind
        {
            kMarker,
            kLine,
            kMesh
        } kind;
        Color colour;
        /// World points: a marker's one, a line's points, a mesh's
        /// triangles three by three.
        std::vector<Point3> points;
        int markerType = 0;
        bool closed = false;
    };

    void setTransform(const Matrix3& m) { m_tm = m; }
    Matrix3 getTransform() const { return m_tm; }
    DWORD getRndLimits() const { return m_limits; }
    void setRndLimits(DWORD limits) { m_limits = limits; }
    void setColor(int which, float r, float g, float b);
    void setColor(int which, const Point3& c) { setColor(which, c.x, c.y, c.z); }
    Material* getMaterial() { return &m_material; }
    void marker(const Point3* p, int type);
    /// `count` points under the transform; `closed` joins the last to the first.
    void polyline(int count, const Point3* points, const Point3* colours, int closed,
                  const int* edgeVis);
    void setHitRegion(const HitRegion* hr) { m_region = hr ? *hr : HitRegion(); }
    const HitRegion& hitRegion() const { return m_region; }
    void clearHitCode() { m_hit = false; }
    BOOL checkHitCode() const { return m_hit; }
    void setHitCode(bool hit) { m_hit = hit; }
    /// The screen point of a world point in the view port.
    IPoint2 ToScreen(const Point3& world) const;

    // The stand-in's own.
    std::vector<Drawn> drawn;
    const ViewExp* view = nullptr;
    Color Current() const { return m_colour; }

private:
    Matrix3 m_tm;
    DWORD m_limits = 0;
    Color m_colour{1, 1, 1};
    Material m_material;
    HitRegion m_region;
    bool m_hit = false;
};
