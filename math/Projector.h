// Projector: the camera projection. From a view (ProjectorInfo) and a
// local coordinate system it derives the transforms between the local,
// world, viewport and pixel systems, the projecting matrix that takes a
// local point to pixels, and the clipping volume of what the camera sees.
//
// Pixels: x to the right, y downwards, (0, 0) at the window's left-top
// corner and (resolution x, resolution y) at its right-bottom corner; a
// pixel is addressed by its left-top corner. Integer pixels are clamped
// to [-2^30, 2^30 - 1] and truncated toward zero.
#pragma once

#include "math/GClippingVolume.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"

#include "base/Geometry.h"

#include <cstdint>

class GBox;
class GPolygonFor3DClipping;
class opstream;
class ipstream;
class type_info;

/// A pixel with its depth.
struct DepthPoint
{
    int32_t x;
    int32_t y;
    float depth;
};

class Projector
{
public:
    Projector();
    Projector(const Projector&) = default;
    /// Copies every member without calling the hooks.
    Projector& operator=(const Projector&) = default;
    virtual ~Projector();

    /// Copies p, then calls the hooks (resolution_changed only when the
    /// resolution differed).
    virtual void assignProjector(const Projector& p);
    /// Hooks for derived classes, called after the view, the local system
    /// or the resolution changed.
    virtual void viewport_location_changed();
    virtual void local_CS_changed();
    virtual void resolution_changed();
    /// The box (local coordinates) is at least partly inside the clipping
    /// volume.
    virtual bool isBoxVisible(const GBox& box) const;
    virtual const type_info& getTypeInfo_() const;
    /// This projector for its own type, null for any other.
    virtual void* cast_to_(const type_info& type) const;
    static const type_info gTypeInfo_;

    /// Whether new projectors cut parallel views at the view plane.
    static bool CutInParallelProjection();
    static void CutInParallelProjection(bool cut);

    // Setting up.
    void setViewportInfo(const GViewportInfo& v);
    void setProjectorInfo(const ProjectorInfo& p);
    void set_resolution(const GPoint& r, bool force);
    void setCameraInfo(const CameraParameters_Info& c);
    CameraParameters_Info getCameraInfo() const;
    void setLocalCSMatrix(const Matrix3D& m);
    void setLocalCSTransform(const GTransformation& t);
    /// Multiplies the local system by m on the right (an incremental change).
    void addLocalCSMatrix(const Matrix3D& m);
    void addLocalCSTransform(const GTransformation& t);
    void additional_clipping(const GClippingVolume& v);
    const GClippingVolume& additional_clipping() const { return m_additional; }
    const GClippingVolume& clipping_volume() const { return m_clipping; }
    bool cut_in_parallel_projection() const { return m_cut; }
    void cut_in_parallel_projection(bool cut) { m_cut = cut; }

    // Reading the view.
    const ProjectorInfo& getProjectorInfo() const { return m_info; }
    const ProjectorInfo& getViewportInfo() const { return m_info; }
    const GPoint& get_resolution() const { return m_info.getResolution(); }
    const Matrix3D& getProjector() const { return m_projector; }
    const GTransformation& fromLocalToWorld() const { return m_localToWorld; }
    const GTransformation& fromWorldToViewport() const { return m_worldToViewport; }
    const GTransformation& fromLocalToViewport() const { return m_localToViewport; }
    bool isPerspective() const { return m_info.isPerspective(); }

    const Vector3D& getWorldOrigin() const { return m_info.getPlaneOrigin(); }
    const Vector3D& getWorldNormal() const { return m_info.getPlaneNormal(); }
    const Vector3D& getWorldUp() const { return m_info.getPlaneUp(); }
    Vector3D getWorldXort() const { return m_info.getPlaneXort(); }
    Vector3D getWorldYort() const { return m_info.getPlaneYort(); }
    Vector3D getWorldZort() const { return m_info.getPlaneZort(); }
    const Vector3D& getWorldCenter() const { return m_worldCenter; }
    const Vector3D& focusWorldPoint() const { return m_eyePoint; }
    /// The unit view direction, world centre minus eye.
    Vector3D getWorldDir() const;
    Vector3D getWorldLeftBottom() const;
    Vector3D getWorldRightBottom() const;
    Vector3D getWorldRightTop() const;
    Vector3D getWorldLeftTop() const;

    Vector3D getOrigin() const;
    Vector3D getCenter() const;
    Vector3D focusLocalPoint() const;
    Vector3D focus() const { return m_eyePoint; }
    Vector3D getDir() const;
    Vector3D getNormal() const;
    Vector3D getUp() const;
    Vector3D getXort() const;
    Vector3D getYort() const;
    Vector3D getZort() const;

    // Conversions between the coordinate systems.
    Vector3D pointFromLocalToWorld(const Vector3D& p) const;
    Vector3D World(const Vector3D& p) const { return pointFromLocalToWorld(p); }
    Vector3D dirFromLocalToWorld(const Vector3D& d) const;
    Vector3D normalFromLocalToWorld(const Vector3D& n) const;
    Vector3D pointFromWorldToLocal(const Vector3D& p) const;
    Vector3D WorldToLocal(const Vector3D& p) const { return pointFromWorldToLocal(p); }
    Vector3D dirFromWorldToLocal(const Vector3D& d) const;
    Vector3D normalFromWorldToLocal(const Vector3D& n) const;
    Vector3D pointFromLocalToViewport(const Vector3D& p) const;
    Vector3D Screen(const Vector3D& p) const { return pointFromLocalToViewport(p); }
    Vector3D dirFromLocalToViewport(const Vector3D& d) const;
    Vector3D normalFromLocalToViewport(const Vector3D& n) const;
    Vector3D pointFromViewportToLocal(const Vector3D& p) const;
    Vector3D Local(const Vector3D& p) const { return pointFromViewportToLocal(p); }
    Vector3D ScreenToLocal(const Vector3D& p) const { return pointFromViewportToLocal(p); }
    Vector3D dirFromViewportToLocal(const Vector3D& d) const;
    Vector3D normalFromViewportToLocal(const Vector3D& n) const;
    Vector3D pointFromWorldToViewport(const Vector3D& p) const;
    Vector3D dirFromWorldToViewport(const Vector3D& d) const;
    Vector3D normalFromWorldToViewport(const Vector3D& n) const;
    Vector3D pointFromViewportToWorld(const Vector3D& p) const;
    Vector3D dirFromViewportToWorld(const Vector3D& d) const;
    Vector3D normalFromViewportToWorld(const Vector3D& n) const;

    // Pixels and depth.
    /// The pixel's left-top corner on the view plane (viewport coordinates).
    Vector3D pixelToViewport(int32_t px, int32_t py) const;
    Vector3D pixelToViewport(const GPoint& p) const { return pixelToViewport(p.x, p.y); }
    Vector3D Screen(int32_t px, int32_t py) const { return pixelToViewport(px, py); }
    Vector3D Screen(const GPoint& p) const { return pixelToViewport(p.x, p.y); }
    Vector3D pixelToWorld(int32_t px, int32_t py) const;
    Vector3D pixelToWorld(const GPoint& p) const { return pixelToWorld(p.x, p.y); }
    Vector3D World(int32_t px, int32_t py) const { return pixelToWorld(px, py); }
    Vector3D World(const GPoint& p) const { return pixelToWorld(p.x, p.y); }
    Vector3D pixelToLocal(int32_t px, int32_t py) const;
    Vector3D pixelToLocal(const GPoint& p) const { return pixelToLocal(p.x, p.y); }
    Vector3D Local(int32_t px, int32_t py) const { return pixelToLocal(px, py); }
    Vector3D Local(const GPoint& p) const { return pixelToLocal(p.x, p.y); }

    /// The exact pixel position of a local point.
    Vector2D getPoint(const Vector3D& p) const;
    /// The pixel of a local point, clamped and truncated.
    GPoint getPixel(const Vector3D& p) const;
    GPoint Point(const Vector3D& p) const { return getPixel(p); }
    void Point(const Vector3D& p, int32_t* x, int32_t* y) const;
    /// Signed distance of a local point from the view plane along its normal.
    double getDepth(const Vector3D& p) const;
    float GetDepth(const Vector3D& p) const { return float(getDepth(p)); }
    double getWorldDepth(const Vector3D& p) const;
    DepthPoint getDepthPoint(const Vector3D& p) const;
    DepthPoint GetDepthPoint(const Vector3D& p) const { return getDepthPoint(p); }
    /// The world point at depth z behind the pixel.
    Vector3D fromZPixelToWorld(const GPoint& pixel, double z) const;
    /// The unit direction from a point towards the eye (the reverse view
    /// direction in a parallel view).
    Vector3D fromWorldPointToEye(const Vector3D& p) const;
    Vector3D fromLocalPointToEye(const Vector3D& p) const;
    Vector3D ToEye(const Vector3D& p) const { return fromLocalPointToEye(p); }
    Vector3D fromPixelToEye(int32_t px, int32_t py) const;
    Vector3D fromPixelToEye(const GPoint& p) const { return fromPixelToEye(p.x, p.y); }
    Vector3D ToEye(int32_t px, int32_t py) const { return fromPixelToEye(px, py); }

    // Visibility.
    /// faces: null or six polygons that receive the box's faces (clipped
    /// unless the box's centre is inside).
    bool is_box_visible(const GBox& box, GPolygonFor3DClipping* faces) const;
    /// The inclusive pixel rectangle of the part of the box on the far side
    /// of the view plane; empty when there is none.
    GRect onScreenRect(const GBox& box) const;

    friend ipstream& operator>>(ipstream& is, Projector& p);

protected:
    /// For a derived class that runs its own hooks: takes the view
    /// (setViewportInfo) without calling viewport_location_changed.
    void takeViewportInfo(const GViewportInfo& v);
    /// Takes the view and its raster (setProjectorInfo) without calling
    /// the hooks; true when set_resolution would have called
    /// resolution_changed.
    bool takeProjectorInfo(const ProjectorInfo& p);

private:
    /// Takes the resolution; false when set_resolution would keep it.
    bool takeResolution(const GPoint& r, bool force);
    void calculateProjector();
    void calculateClippingVolume();

    ProjectorInfo m_info;
    GTransformation m_localToWorld;
    GTransformation m_worldToViewport;
    GTransformation m_localToViewport;
    double m_depthOffset;
    Vector3D m_worldCenter;
    Vector3D m_eyePoint;
    Matrix3D m_projector;
    GClippingVolume m_clipping;
    GClippingVolume m_additional;
    bool m_cut;
};

/// Version byte, the view, the additional clipping volume, the cut flag.
opstream& operator<<(opstream& os, const Projector& p);
/// Sets the view read (recalculating everything and calling the hooks);
/// the local system is not stored.
ipstream& operator>>(ipstream& is, Projector& p);
