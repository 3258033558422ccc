// Small concrete scene objects that editors and tools use as markers and
// gizmos: points, lines and boxes; and a few small classes of the library.
//
// `LocationsList` (which refuses items that are not places) and `BoxesList` are persistent
// collections; a dropped sample is checked (`valid_type`, `check_object`, `add_object`: a lost
// sample or an unwanted second copy refuses it) before the application's add command puts it into
// both lists. The object set's rendering hooks at view-port reasons 0, 1 and 2 load the samples,
// lend the common materials and the area boundary's light exclusions, and one hook for all sets
// asks again about missing samples at each software rendering.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GObjectPlace.h"
#include "image/Colors.h"
#include "math/Random.h"
#include "math/Vector2D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/shaders/NewNoiseData.h"

/// A point: its position is the local matrix's shift.
class Point3D : public G3D_Object
{
public:
    Point3D();
    Point3D(const Vector3D& position, const RGB_Color& color);
    Point3D(const Point3D& other);
    explicit Point3D(StreamableInit init) : G3D_Object(init) {}
    ~Point3D() override;

    /// The line types: one pixel at the local origin.
    void draw(GRenderer& renderer, RendererType type) override;
    void draw_trajectory(GRenderer& renderer) override;
    /// Within 3 pixels in x and y of the projected origin, when inside the
    /// clipping volume.
    bool in(const Projector& projector, const GPoint& mouse) override;
    GBox bounding_box() override;
    Vector3D location() override;
    /// A pure shift to the target (rotation and scale dropped).
    void locate(const Vector3D& target, const Vector3D& second) override;

    /// set_loc_matr to the shift p, then position_set.
    void set_pos(const Vector3D& p);
    Vector3D get_pos() const { return Vector3D(0, 0, 0); }
    const RGB_Color& get_color_value() const { return m_color; }
    void set_color_value(const RGB_Color& c) { m_color = c; }
    /// Keys of the vector track (frame and value) join the position track.
    void convert_tracks(GVector3DAnimationTrack& track);

    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Reasons of the points' class-wide call-backs; the data is the point.
    enum Reason
    {
        position_set = 0, ///< set_pos
    };

    G_DECLARE_CLASS_CALLBACKS()

    G_DECLARE_META()

private:
    RGB_Color m_color = RGB_Color(0, 0, 0);
};

class Line3D : public G3D_Object
{
public:
    Line3D();
    Line3D(const Vector3D& v0, const Vector3D& v1, const RGB_Color& color);
    Line3D(const Line3D& other);
    explicit Line3D(StreamableInit init);
    ~Line3D() override;

    const Vector3D& get_v0() const { return m_v0; }
    const Vector3D& get_v1() const { return m_v1; }
    void set_v0(const Vector3D& v) { m_v0 = v; }
    void set_v1(const Vector3D& v) { m_v1 = v; }
    const RGB_Color& get_color_value() const { return m_color; }
    GVector3DAnimationTrack& get_v0_track() { return m_v0Track; }
    GVector3DAnimationTrack& get_v1_track() { return m_v1Track; }

    void draw(GRenderer& renderer, RendererType type) override;
    /// Within 3 pixels of the projected segment.
    bool in(const Projector& projector, const GPoint& mouse) override;
    GBox bounding_box() override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    RGB_Color m_color = RGB_Color(0, 0, 0);
    Vector3D m_v0;
    Vector3D m_v1;
    OwnerBoundTrack<GVector3DAnimationTrack, Line3D> m_v0Track{
        *this, "Line3D_m_v0_track", TrackAccessors<&Line3D::get_v0, &Line3D::set_v0>()};
    OwnerBoundTrack<GVector3DAnimationTrack, Line3D> m_v1Track{
        *this, "Line3D_m_v1_track", TrackAccessors<&Line3D::get_v1, &Line3D::set_v1>()};
};

class Box3D : public G3D_Object
{
public:
    Box3D(const Vector3D& origin, const Vector3D& e1, const Vector3D& e2, const Vector3D& e3,
          const RGB_Color& color);
    Box3D(const GBox& box, const RGB_Color& color);
    explicit Box3D(const RGB_Color& color = RGB_Color(0, 0, 0));
    Box3D(const Box3D& other);
    explicit Box3D(StreamableInit init) : G3D_Object(init) {}
    ~Box3D() override;

    void set_bounding_box(const GBox& box) { m_box = box; }
    void set_bounding_box(const Vector3D& origin, const Vector3D& e1, const Vector3D& e2,
                          const Vector3D& e3)
    {
        m_box = GBox(origin, e1, e2, e3);
    }
    GBox bounding_box() override { return m_box; }
    /// The OpenGL types: the twelve edges.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The software types, for a box of this class.
    bool element_draws_nothing(RendererType type) const override;
    /// The ray through the mouse pixel meets the box.
    bool in(const Projector& projector, const GPoint& mouse) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The colour of the edge between two vertices.
    virtual RGB_Color getColor(GBox::Vertex a, GBox::Vertex b) { return m_color; }

private:
    RGB_Color m_color = RGB_Color(0, 0, 0);
    GBox m_box;
};

/// A scene object with one parameter.
class Disturber1 : public G3D_Object
{
public:
    Disturber1();
    explicit Disturber1(StreamableInit init) : G3D_Object(init) {}
    ~Disturber1() override;
    float get_parameter() const { return m_data; }
    void set_parameter(float v) { m_data = v; }
    void dialog() {}
    void write(opstream& os) override;
    void read(ipstream& is) override;

    static float DistData1;
    G_DECLARE_META()

private:
    float m_data;
};

/// Two ranged random generators, one per axis.
class RandomVec2D
{
public:
    RandomVec2D(long seedX, long seedY, double minX, double minY, double maxX, double maxY);
    Vector2D current() const { return Vector2D(m_x.current(), m_y.current()); }
    void do_next()
    {
        m_x.do_next();
        m_y.do_next();
    }
    Vector2D get_next()
    {
        do_next();
        return current();
    }

private:
    RangeRandom m_x;
    RangeRandom m_y;
};

/// A record of two strings.
struct resName
{
    GString first;
    GString second;
};

/// Records of two strings; deletes them.
class ResCollection : public TGCollection<resName>
{
public:
    ResCollection();
    ~ResCollection() override;
    /// The first record whose both strings equal those of name; -1 when none.
    long nameIndex(const resName& name) const;
    /// The count and the records, on the standard output.
    void report() const;
    static long LiveCount() { return gLive; }

private:
    static long gLive;
};

/// Placements of objects; deletes them. Items stream as object pointers;
/// a null item or one of another class is refused with the stream error.
class LocationsList : public TGCollection<GObjectPlace>
{
public:
    LocationsList() : TGCollection<GObjectPlace>(10, 10, true) {}
    ~LocationsList() override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};

/// Degrees per radian and radians per degree.
extern const double gDegreesPerRadian;
extern const double gRadiansPerDegree;

/// The library's default noise tables, built at load.
extern NewNoiseData gNoiseData;
extern NewNoiseData2D gNoiseData2D;
