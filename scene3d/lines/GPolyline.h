// GPolyline: a persistent polyline of animatable 2-D points; Polyangle:
// the closed outline of an area in the unit square of its surface.
#pragma once

#include "animation/GAnimatableObject.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

#include <memory>
#include <vector>

class CDC;
class GPoint;

/// The track of a vertex: (x, y, 0) in, x and y out.
using GPolylineVertexTrack = OwnerBoundTrack<GVector3DAnimationTrack, GPolylineVertex>;

class GPolylineVertex : public GAnimatableObject
{
public:
    GPolylineVertex() = default;
    explicit GPolylineVertex(const Vector2D& p) : m_vertex(p) {}
    ~GPolylineVertex() override;

    const Vector2D& get_vertex() const { return m_vertex; }
    void set_vertex(const Vector2D& p) { m_vertex = p; }
    Vector3D get_vertex3D() const { return Vector3D(m_vertex.x, m_vertex.y, 0); }
    void set_vertex3D(const Vector3D& p) { m_vertex = Vector2D(p.x, p.y); }
    GPolylineVertexTrack& track() { return m_track; }

private:
    Vector2D m_vertex;
    GPolylineVertexTrack m_track{
        *this, "GPolylineVertex_m_vertex_track",
        TrackAccessors<&GPolylineVertex::get_vertex3D, &GPolylineVertex::set_vertex3D>()};
};

class GPolyline : public GStreamable
{
public:
    explicit GPolyline(const RGB_Color& color);
    ~GPolyline() override;

    short count() const { return short(m_vertices.size()); }
    Vector2D get_point_data(int i) const;
    GPolylineVertex* get_vertex(int i) const { return m_vertices[size_t(i)].get(); }

    virtual void set_point_data(int i, const Vector2D& p, bool);
    virtual void add_point_data(int i, const Vector2D& p);
    virtual void add_point_data(const Vector2D& p) { add_point_data(count(), p); }
    virtual void shift_point_data(int i, const Vector2D& d);
    virtual void remove_point(int i);
    /// The index of the point nearest to q by |dx| + |dy| (the first of
    /// equals), -1 without points.
    virtual int nearest_point_data(const Vector2D& q, Vector2D& out);
    /// Moves the points so that their mean is c.
    virtual void set_center_data(const Vector2D& c);
    virtual void object_modified();

    bool was_changed()
    {
        const bool c = m_changed;
        m_changed = false;
        return c;
    }
    const RGB_Color& get_color() const { return m_color; }
    void set_color(const RGB_Color& c) { m_color = c; }
    const RGB_Color& get_default_color() const { return m_default_color; }
    void set_default_color(const RGB_Color& c) { m_default_color = c; }
    void set_color_as_default() { m_color = m_default_color; }
    void enable_evoke_callback(bool on) { m_evoke_callback = on; }

    /// Reasons of the polylines' class-wide call-backs; the data is the
    /// polyline.
    enum Reason
    {
        polyline_changed = 0, ///< object_modified, while call-backs are enabled
    };

    G_DECLARE_CLASS_CALLBACKS()

    /// Version 6: colours, the count, then per point byte 0, the point and
    /// its track.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    template <class T> friend GRTTIObject* GDefaultBuilder();
    GPolyline();
    void remove_all();

    RGB_Color m_color;
    RGB_Color m_default_color;
    bool m_changed = false;
    bool m_evoke_callback = true;
    std::vector<std::unique_ptr<GPolylineVertex>> m_vertices;
};

class Polyangle : public GPolyline
{
public:
    Polyangle(const RGB_Color& color, unsigned char check);
    ~Polyangle() override;

    /// Into a device context of size pixels, y up; markers around vertices.
    virtual void draw(CDC* dc, const GPoint& size, bool markers);
    /// A new point array of the outline; the caller owns it.
    virtual PointArray* get_point_array();
    /// Exactly four points covering the unit square.
    bool is_full() const;
    /// The four corners of the unit square, with one change call-back.
    void make_full();
    unsigned char check() const { return m_check; }
    void check(unsigned char c) { m_check = c; }

    G_DECLARE_META()

protected:
    template <class T> friend GRTTIObject* GDefaultBuilder();
    Polyangle() = default;

private:
    unsigned char m_check = 0;
};
