// Points, lines, boxes and the small classes of the library.
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include "render/GRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/module/Scene3DMeta.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
constexpr int W = 64, H = 48;

// Writes the object as a record and reads it back as a new object. The result is null when the
// record holds another class, so callers assert it first. The deleter goes through
// GStreamable::destroy instead of plain delete, as ReadRecord does for objects it rejects.
template <class T> std::unique_ptr<T, void (*)(T*)> RoundTrip(T& object)
{
    return {ReadRecord<T>(WriteRecord(object)), [](T* p) { GStreamable::destroy(p); }};
}
} // namespace

TEST(Point3D, HitWithinThreePixels)
{
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    Point3D p(Vector3D(20, 20, 5), RGB_Color(1, 2, 3));
    view.setLocalCSMatrix(p.make_global());
    struct Case
    {
        // The limit holds for each axis by itself: (23, 17) is 3 off in both x and y and still
        // hits, though it lies about 4.2 pixels away, while 4 off on one axis misses.
        int x, y;
        bool hit;
    } cases[] = {{20, 20, true}, {23, 17, true}, {17, 23, true}, {24, 20, false}, {20, 16, false}};
    for (const Case& c : cases)
        EXPECT_EQ(p.in(view, GPoint(c.x, c.y)), c.hit) << c.x << "," << c.y;
    // Outside the clipping volume nothing is hit, not even nearby.
    Point3D outside(Vector3D(-2, 20, 5), RGB_Color(1, 2, 3));
    // The view keeps one local matrix, so it must be set again for each point. This point is at x
    // = -2, only 2 pixels from the tested x = 0, so distance alone would make it a hit.
    view.setLocalCSMatrix(outside.make_global());
    EXPECT_FALSE(outside.in(view, GPoint(0, 20)));
}

TEST(Point3D, LocateDropsRotationAndPlacesAtTheTarget)
{
    Tree<G3D_Group> parent;
    parent.set_loc_matr(Matrix3D::shift(Vector3D(3, 0, 0)) * Matrix3D::rot(Vector3D(0, 0, 1), 1));
    auto* p = new Point3D;
    parent.insert(p);
    // The point starts turned and scaled by 2, so the identity rotation and unit scale expected
    // below can only come from locate.
    p->set_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), 0.5) * Matrix3D::scale(2, 2, 2));
    p->locate(Vector3D(5, 6, 7), Vector3D());
    EXPECT_LT(Distance(p->location(), Vector3D(5, 6, 7)), 1e-12);
    EXPECT_LT(MaxDifference(p->get_loc_matr().get_rotate(), Matrix3D()), 1e-12);
    EXPECT_EQ(p->get_loc_matr().get_scale(), Vector3D(1, 1, 1));
    CallbackLog log;
    p->set_pos(Vector3D(1, 1, 1));
    EXPECT_EQ(p->get_loc_matr().get_shift(), Vector3D(1, 1, 1));
}

TEST(Point3D, RecordKeepsPositionAndColour)
{
    Point3D p(Vector3D(4, 5, 6), RGB_Color(10, 20, 30));
    auto back = RoundTrip(p);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_loc_matr().get_shift(), Vector3D(4, 5, 6));
    EXPECT_EQ(back->get_color_value(), RGB_Color(10, 20, 30));
}

TEST(Line3D, RecordKeepsEndsColourAndTracks)
{
    Line3D line(Vector3D(1, 2, 3), Vector3D(-4, 5, 0), RGB_Color(9, 8, 7));
    line.get_v0_track().insert_key(new GVector3DAnimatableParameter(0, Vector3D(1, 1, 1)));
    line.get_v0_track().insert_key(new GVector3DAnimatableParameter(9, Vector3D(2, 2, 2)));
    line.get_v1_track().insert_key(new GVector3DAnimatableParameter(4, Vector3D(3, 3, 3)));
    auto back = RoundTrip(line);
    ASSERT_TRUE(back);
    // Adding keys does not move the ends: until go_to_frame is called they hold the constructor's
    // values, which differ from every key.
    EXPECT_EQ(back->get_v0(), Vector3D(1, 2, 3));
    EXPECT_EQ(back->get_v1(), Vector3D(-4, 5, 0));
    EXPECT_EQ(back->get_color_value(), RGB_Color(9, 8, 7));
    ASSERT_EQ(back->get_v0_track().getCount(), 2);
    EXPECT_EQ(back->get_v0_track().at(1)->value, Vector3D(2, 2, 2));
    ASSERT_EQ(back->get_v1_track().getCount(), 1);
    const GBox box = back->bounding_box();
    // The origin takes the smaller value on each axis: min(1, -4) = -4, min(2, 5) = 2, min(3, 0) =
    // 0. The x edge is then 1 - (-4) = 5.
    EXPECT_EQ(box.getOrigin(), Vector3D(-4, 2, 0));
    EXPECT_EQ(box.getX(), Vector3D(5, 0, 0));
    // The tracks drive the ends.
    back->go_to_frame(9, GAnimationTrack::first_field);
    // Frame 9 is the second key of the first end. The other end has its only key at frame 4, whose
    // value holds for later frames.
    EXPECT_EQ(back->get_v0(), Vector3D(2, 2, 2));
    EXPECT_EQ(back->get_v1(), Vector3D(3, 3, 3));
}

TEST(Line3D, HitWithinThreePixelsOfTheSegment)
{
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    Line3D line(Vector3D(10, 20, 5), Vector3D(50, 20, 5), RGB_Color(0, 0, 0));
    // The line runs along y = 20 from x = 10 to 50. Three pixels off hits and four misses; (55,
    // 20) is in line with it but 5 pixels past the end, so it misses too.
    EXPECT_TRUE(line.in(view, GPoint(30, 23)));
    EXPECT_FALSE(line.in(view, GPoint(30, 24)));
    EXPECT_FALSE(line.in(view, GPoint(55, 20)));
}

namespace
{
// Writes the body of a version 0 box: the G3D_Object part, a zero byte and a colour. Box3D::write
// is bypassed, so the corner and edges never reach the stream.
class Box3DVersion0 : public Box3D
{
public:
    Box3DVersion0() = default;
    explicit Box3DVersion0(StreamableInit init) : Box3D(init) {}
    void write(opstream& os) override
    {
        G3D_Object::write(os);
        os.writeByte(0);
        os << RGB_Color(1, 2, 3);
    }
    G_DECLARE_META()
};
} // namespace
G3D_IMPLEMENT_ANIMATABLE_META(Box3DVersion0, Box3D, &::G3DStreamBuilder<Box3DVersion0>)

TEST(Box3D, Version0KeepsTheConstructedBox)
{
    Box3DVersion0 old;
    old.set_bounding_box(Vector3D(5, 5, 5), Vector3D(2, 0, 0), Vector3D(0, 2, 0),
                         Vector3D(0, 0, 2));
    // The round trip below names the test's own class in its record. The stored fixture has to
    // name Box3D instead, so the same body is kept under that name.
    storedfiles::KeepRecord("Box3D-v0", "Box3D", [&](opstream& os) { old.write(os); });
    auto back = RoundTrip(old);
    ASSERT_TRUE(back);
    // The corner (5, 5, 5) and edges of 2 were not written, so the reader leaves the box as
    // constructed, with a unit x edge at the origin.
    EXPECT_EQ(back->bounding_box().getOrigin(), Vector3D(0, 0, 0));
    EXPECT_EQ(back->bounding_box().getX(), Vector3D(1, 0, 0));
    Box3D box(Vector3D(5, 5, 5), Vector3D(2, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 2),
              RGB_Color(4, 4, 4));
    auto copy = RoundTrip(box);
    EXPECT_EQ(copy->bounding_box().getOrigin(), Vector3D(5, 5, 5));
}

TEST(Box3D, HitWhereTheRayMeetsTheBox)
{
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    Box3D box(Vector3D(10, 10, 2), Vector3D(10, 0, 0), Vector3D(0, 10, 0), Vector3D(0, 0, 3),
              RGB_Color(0, 0, 0));
    EXPECT_TRUE(box.in(view, GPoint(15, 15)));
    EXPECT_FALSE(box.in(view, GPoint(25, 15)));
}

TEST(SmallClasses, ResCollectionAndRandomPairs)
{
    // Counts are compared with this starting value, as other collections may be alive already.
    const long live = ResCollection::LiveCount();
    {
        ResCollection c;
        EXPECT_EQ(ResCollection::LiveCount(), live + 1);
        c.insert(new resName{"a", "b"});
        c.insert(new resName{"a", "c"});
        // Both strings must match: the second entry gives 1, while sharing only the first or only
        // the second string with an entry gives -1.
        EXPECT_EQ(c.nameIndex(resName{"a", "c"}), 1);
        EXPECT_EQ(c.nameIndex(resName{"a", "x"}), -1);
        EXPECT_EQ(c.nameIndex(resName{"b", "b"}), -1);
    }
    EXPECT_EQ(ResCollection::LiveCount(), live);
    RandomVec2D r(3, 5, 0, 10, 1, 20);
    const Vector2D a = r.current();
    const Vector2D b = r.get_next();
    // The last four arguments are low x, low y, high x and high y, so x stays in [0, 1) and y in
    // [10, 20).
    EXPECT_NE(a.x, b.x);
    EXPECT_GE(b.x, 0);
    EXPECT_LT(b.x, 1);
    EXPECT_GE(b.y, 10);
    EXPECT_LT(b.y, 20);
    EXPECT_EQ(Disturber1().get_parameter(), 0.5f);
    EXPECT_EQ(gNoiseData.m_noise_type, 1);
    EXPECT_EQ(gNoiseData.m_octaves, 1);
    EXPECT_EQ(gNoiseData2D.m_amplitude, 1.0f);
    EXPECT_EQ(gNoiseData2D.m_x_frequency, 1.0f);
    EXPECT_EQ(gNoiseData2D.m_y_origin, 0.0f);
    EXPECT_DOUBLE_EQ(gDegreesPerRadian * gRadiansPerDegree, 1.0);
}
