// The value records that describe a view: the view plane and its frame,
// the window shown on it, the eye, the raster resolution, a transform with
// its inverse, and the compact camera description.
//
// A view plane defines the viewport coordinate system: origin at the plane
// origin, x = Xort = normal x up, y = up, z = Zort = -normal (right-handed).
// Windows and the eye are given in it; the window lies in z = 0.
#pragma once

#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"

#include "base/Geometry.h"

#include <cstdint>

class opstream;
class ipstream;
class GViewportInfo;

class GViewportPlaneInfo
{
public:
    /// Origin (0, 0, 0), normal (0, 0, 1), up (0, 1, 0).
    GViewportPlaneInfo() : m_normal(0, 0, 1), m_up(0, 1, 0) {}
    GViewportPlaneInfo(const Vector3D& origin, const Vector3D& normal, const Vector3D& up);

    /// Stores a unit normal and the unit part of up perpendicular to it;
    /// changes nothing when up is parallel to the normal or either is zero.
    void setPlaneParameters(const Vector3D& origin, const Vector3D& normal, const Vector3D& up);
    void setPlaneOrientation(const Vector3D& origin, const Vector3D& normal)
    {
        setPlaneParameters(origin, normal, m_up);
    }

    const Vector3D& getPlaneOrigin() const { return m_origin; }
    const Vector3D& getPlaneNormal() const { return m_normal; }
    const Vector3D& getPlaneUp() const { return m_up; }
    const Vector3D& getPlaneYort() const { return m_up; }
    Vector3D getPlaneXort() const { return m_normal * m_up; }
    Vector3D getPlaneZort() const { return -m_normal; }

    friend ipstream& operator>>(ipstream& is, GViewportPlaneInfo& p);

private:
    Vector3D m_origin;
    Vector3D m_normal;
    Vector3D m_up;
};

/// The rectangle of the view plane that is shown.
class GViewportWindowInfo
{
public:
    GViewportWindowInfo() : m_size(1, 1) {}
    GViewportWindowInfo(const Vector2D& leftBottom, const Vector2D& size)
        : m_leftBottom(leftBottom), m_size(size)
    {
    }

    double getLeft() const { return m_leftBottom.x; }
    double getBottom() const { return m_leftBottom.y; }
    double getRight() const { return m_leftBottom.x + m_size.x; }
    double getTop() const { return m_leftBottom.y + m_size.y; }
    double getWidth() const { return m_size.x; }
    double getHeight() const { return m_size.y; }
    const Vector2D& getSize() const { return m_size; }
    const Vector2D& getLeftBottom() const { return m_leftBottom; }
    Vector2D getRightBottom() const { return Vector2D(getRight(), getBottom()); }
    Vector2D getRightTop() const { return m_leftBottom + m_size; }
    Vector2D getLeftTop() const { return Vector2D(getLeft(), getTop()); }
    Vector2D getCenter() const { return m_leftBottom + m_size / 2; }

    void setSize(const Vector2D& size) { m_size = size; }
    void setWidth(double w) { m_size.x = w; }
    void setHeight(double h) { m_size.y = h; }
    /// Moves the left-bottom corner, keeping the right-top corner.
    void setLeftBottom(const Vector2D& p);
    void setRightTop(const Vector2D& p) { m_size = p - m_leftBottom; }
    /// Moves the rectangle.
    void operator+=(const Vector2D& d) { m_leftBottom += d; }

    friend ipstream& operator>>(ipstream& is, GViewportWindowInfo& w);

private:
    Vector2D m_leftBottom;
    Vector2D m_size;
};

/// A view: plane, window, eye (viewport coordinates) and the perspective
/// flag.
class GViewportInfo : public GViewportPlaneInfo, public GViewportWindowInfo
{
public:
    /// The default plane and window, eye (0, 0, -1), parallel.
    GViewportInfo() : m_eye(0, 0, -1), m_perspective(0) {}
    /// Eye (0, 0, -f).
    GViewportInfo(const GViewportPlaneInfo& plane, const GViewportWindowInfo& window,
                  unsigned char perspective, float f);

    const GViewportPlaneInfo& getViewportPlaneInfo() const { return *this; }
    const GViewportWindowInfo& getViewportWindowInfo() const { return *this; }
    void setViewportPlaneInfo(const GViewportPlaneInfo& p)
    {
        static_cast<GViewportPlaneInfo&>(*this) = p;
    }
    void setViewportWindowInfo(const GViewportWindowInfo& w)
    {
        static_cast<GViewportWindowInfo&>(*this) = w;
    }
    const Vector3D& getEyePosition() const { return m_eye; }
    void setEyePosition(const Vector3D& eye) { m_eye = eye; }
    bool isPerspective() const { return m_perspective != 0; }
    void perspective(bool on) { m_perspective = on ? 1 : 0; }

    /// From the eye to the window centre (viewport coordinates, not unit).
    Vector3D getLookDirection() const;
    /// |eye z| for a perspective view, else 0.
    double focus_distance() const;
    /// The full vertical field-of-view angle; 0 for a parallel view.
    double getRasterAngle() const;

    friend ipstream& operator>>(ipstream& is, GViewportInfo& v);

private:
    Vector3D m_eye;
    unsigned char m_perspective;
};

/// A view with its raster: the resolution origin and the resolution
/// (pixels across, pixels down), together the resolution rectangle.
class ProjectorInfo : public GViewportInfo
{
public:
    /// The default view, origin (0, 0), 256 x 256 pixels.
    ProjectorInfo();
    explicit ProjectorInfo(const GViewportInfo& v);
    ProjectorInfo(const GViewportInfo& v, const GPoint& resolution);
    /// Origin and resolution from the rectangle (origin x, origin y,
    /// resolution x, resolution y).
    ProjectorInfo(const GViewportInfo& v, const GRect& r);

    static const GPoint& DefaultResolution();

    void setViewportInfo(const GViewportInfo& v) { static_cast<GViewportInfo&>(*this) = v; }
    const GViewportInfo& getViewportInfo() const { return *this; }
    const GPoint& getResolution() const { return m_resolution; }
    void setResolution(const GPoint& r) { m_resolution = r; }
    int32_t getXResolution() const { return m_resolution.x; }
    int32_t getYResolution() const { return m_resolution.y; }
    const GPoint& getResolutionOrigin() const { return m_origin; }
    void setResolutionOrigin(const GPoint& o) { m_origin = o; }
    GRect getResolutionRect() const;
    void setResolutionRect(const GRect& r);

    /// Viewport units per pixel.
    double getPixelWidth() const;
    double getPixelHeight() const;

    friend ipstream& operator>>(ipstream& is, ProjectorInfo& p);

private:
    GPoint m_origin;
    GPoint m_resolution;
};

/// A transform kept with its inverse.
class GTransformation
{
public:
    GTransformation() = default;
    /// Inverts m: throws SingularMatrix3D_Exception.
    GTransformation(const Matrix3D& m);
    GTransformation& operator=(const Matrix3D& m);

    const Matrix3D& forward() const { return m_forward; }
    const Matrix3D& inverse() const { return m_inverse; }
    const Matrix3D& toTransformedCS() const { return m_forward; }
    const Matrix3D& toOriginalCS() const { return m_inverse; }

    /// forward = forward * t.forward, inverse = t.inverse * inverse.
    GTransformation& operator*=(const GTransformation& t);
    GTransformation operator*(const GTransformation& t) const
    {
        return GTransformation(*this) *= t;
    }
    GTransformation& operator*=(const Matrix3D& m);

    Vector3D pointToTransformedCS(const Vector3D& p) const { return m_forward * p; }
    Vector3D pointToOriginalCS(const Vector3D& p) const { return m_inverse * p; }
    Vector3D dirToTransformedCS(const Vector3D& d) const { return m_forward & d; }
    Vector3D dirToOriginalCS(const Vector3D& d) const { return m_inverse & d; }
    Vector3D normalToTransformedCS(const Vector3D& n) const { return m_inverse.dir_product(n); }
    Vector3D normalToOriginalCS(const Vector3D& n) const { return m_forward.dir_product(n); }

    friend ipstream& operator>>(ipstream& is, GTransformation& t);

private:
    Matrix3D m_forward;
    Matrix3D m_inverse;
};

/// The compact camera: the centre of the view plane, the view direction,
/// up, the window height and the full vertical field-of-view angle (0 for
/// a parallel view).
struct CameraParameters_Info
{
    Vector3D position;
    Vector3D normal;
    Vector3D up;
    float height;
    float angle;

    CameraParameters_Info() : normal(0, 0, 1), up(0, 1, 0), height(1.0f), angle(0.0f) {}
    CameraParameters_Info(const Vector3D& position, const Vector3D& normal, const Vector3D& up,
                          float height, float angle)
        : position(position), normal(normal), up(up), height(height), angle(angle)
    {
    }
    explicit CameraParameters_Info(const GViewportInfo& v);

    /// 0 for a parallel view, else (height/2) / tan(angle/2).
    double focus_distance() const;
    /// The eye: position - focus_distance() normal.
    Vector3D focus() const;
    /// The view of a picture of the given resolution (square pixels).
    GViewportInfo convert_to_viewport_info(const GPoint& resolution) const;
    GViewportInfo getViewportInfo(const GPoint& resolution) const
    {
        return convert_to_viewport_info(resolution);
    }
};

opstream& operator<<(opstream& os, const GViewportPlaneInfo& p);
ipstream& operator>>(ipstream& is, GViewportPlaneInfo& p);
opstream& operator<<(opstream& os, const GViewportWindowInfo& w);
ipstream& operator>>(ipstream& is, GViewportWindowInfo& w);
opstream& operator<<(opstream& os, const GViewportInfo& v);
ipstream& operator>>(ipstream& is, GViewportInfo& v);
/// Version 3: the view, then the resolution rectangle.
opstream& operator<<(opstream& os, const ProjectorInfo& p);
/// Versions 0 (camera record and old point), 1 (view and old point),
/// 2 (view and point) and 3 or above (view and rectangle).
ipstream& operator>>(ipstream& is, ProjectorInfo& p);
opstream& operator<<(opstream& os, const GTransformation& t);
ipstream& operator>>(ipstream& is, GTransformation& t);
opstream& operator<<(opstream& os, const CameraParameters_Info& c);
ipstream& operator>>(ipstream& is, CameraParameters_Info& c);
