// Polylines and polygons: editing, the full square, records of each version.
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/PointArray.h"

#include "base/pstream.h"
#include "gui/responders/GView.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Changes
{
    // Registers its own address with the class, not with one polyline, so the object must stay
    // where it is until the destructor unregisters the same three values.
    Changes() { GPolyline::RegisterCallback(GAnyReason, &Count, this); }
    ~Changes() { GPolyline::UnRegisterCallback(GAnyReason, &Count, this); }
    static void Count(GCallBackReason, void*, void* data) { ++static_cast<Changes*>(data)->n; }
    int n = 0;
};

std::unique_ptr<Polyangle> Read(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    // The caller owns the object that readPointer returns, and has to check for null before using
    // it.
    return std::unique_ptr<Polyangle>(g_cast<Polyangle>(is.readPointer()));
}
} // namespace

TEST(Polyline, EditingAndTheFullSquare)
{
    Polyangle p(RGB_Color(1, 2, 3), 1);
    Vector2D out;
    EXPECT_EQ(p.nearest_point_data(Vector2D(0, 0), out), -1);
    p.add_point_data(Vector2D(0.2, 0.2));
    p.add_point_data(Vector2D(0.4, 0.2));
    // Inserts at index 0 and moves the others up: the order is now (0.3, 0.9), (0.2, 0.2), (0.4,
    // 0.2).
    p.add_point_data(0, Vector2D(0.3, 0.9));
    EXPECT_EQ(p.get_point_data(0).y, 0.9);
    EXPECT_EQ(p.nearest_point_data(Vector2D(0.3, 0.2), out), 1); // a tie: the lower index
    // The centre is the mean of the vertices, (0.3, 0.4333) before this call, not the middle of
    // their bounding box, whose y is 0.55.
    p.set_center_data(Vector2D(0.5, 0.5));
    Vector2D mean(0, 0);
    for (int i = 0; i < 3; ++i)
        mean = mean + p.get_point_data(i);
    EXPECT_NEAR(mean.x / 3, 0.5, 1e-12);
    EXPECT_NEAR(mean.y / 3, 0.5, 1e-12);
    // An index past the end is ignored.
    p.remove_point(7);
    EXPECT_EQ(p.count(), 3);
    EXPECT_FALSE(p.is_full());
    // Created after the edits above so that only make_full is counted, which must notify once
    // although it replaces the whole outline.
    Changes changes;
    p.make_full();
    EXPECT_EQ(changes.n, 1);
    EXPECT_EQ(p.count(), 4);
    EXPECT_TRUE(p.is_full());
    EXPECT_TRUE(p.was_changed());
    // Asking clears the flag, so the second call in a row says no.
    EXPECT_FALSE(p.was_changed());

    p.set_point_data(1, Vector2D(0.99999, 0.5), false);
    std::unique_ptr<PointArray> a(p.get_point_array());
    // 0.99999 * 10000 = 9999.9 is cut, not rounded, to 9999.
    EXPECT_EQ((*a)[1].x, 9999);
    EXPECT_EQ((*a)[1].y, 5000);
}

TEST(Polyline, RecordsOfEveryVersion)
{
    Polyangle p(RGB_Color(10, 20, 30), 0);
    p.add_point_data(Vector2D(0.1, 0.2));
    p.add_point_data(Vector2D(0.7, 0.25));
    p.add_point_data(Vector2D(0.5, 0.9));
    const std::string bytes = scenetest::WriteRecord(p);
    std::unique_ptr<Polyangle> back = Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count(), 3);
    EXPECT_EQ(back->get_point_data(2).y, 0.9);
    // The default colour is red and doesn't follow the (10, 20, 30) given to the constructor.
    EXPECT_EQ(back->get_default_color(), RGB_Color(255, 0, 0));
    EXPECT_FALSE(back->was_changed());
    EXPECT_EQ(scenetest::WriteRecord(*back), bytes);

    // Version 5: points without tracks. Version 3: a view first, no
    // default colour (red), then an old rectangle and six floats.
    for (int version : {5, 3, 1})
    {
        ompstream os;
        os.writeByte(uint8_t(version));
        if (version <= 4)
        {
            GView view;
            view.write(os);
            view.shut_down();
        }
        os << RGB_Color(1, 2, 3);
        if (version == 5)
            os << RGB_Color(4, 5, 6);
        os.writeWord(2);
        // (3, 4) is whole so that it survives the integer points of version 1. There (0.25, 0.5)
        // is cut to (0, 0), which is why its x is checked only from version 2 on.
        for (const Vector2D& q : {Vector2D(0.25, 0.5), Vector2D(3, 4)})
        {
            if (version >= 2)
                os << q;
            else
                GPoint(int32_t(q.x), int32_t(q.y)).write_old(os);
        }
        if (version <= 4)
        {
            os.writeWord(0).writeWord(0).writeWord(1).writeWord(1);
            // Versions 2 to 4 end with six floats, version 1 with two.
            for (int i = 0; i < (version >= 2 ? 6 : 2); ++i)
                os << 1.5f;
        }
        os.writeByte(0x5A); // what follows stays unread
        Polyangle o(RGB_Color(0, 0, 0), 0);
        impstream is(os.buffer(), os.length());
        o.read(is);
        // Reading one field too many or too few would miss this marker byte.
        EXPECT_EQ(is.readByte(), 0x5A) << version;
        ASSERT_EQ(o.count(), 2) << version;
        EXPECT_EQ(o.get_point_data(1).x, 3);
        EXPECT_EQ(o.get_color(), RGB_Color(1, 2, 3));
        EXPECT_EQ(o.get_default_color(), version == 5 ? RGB_Color(4, 5, 6) : RGB_Color(255, 0, 0));
        if (version >= 2)
        {
            EXPECT_EQ(o.get_point_data(0).x, 0.25);
        }
    }

    // A count beyond the data is refused.
    ompstream bad;
    bad.writeByte(6);
    bad << RGB_Color(1, 2, 3) << RGB_Color(1, 2, 3);
    // Announces 30000 points with no data behind them.
    bad.writeWord(30000);
    Polyangle o(RGB_Color(0, 0, 0), 0);
    impstream is(bad.buffer(), bad.length());
    EXPECT_THROW(o.read(is), InvalidPStream_Exception);
    // The class is registered as "Polyline", without the G of its C++ name, and a lookup must give
    // that same meta class object.
    EXPECT_EQ(GMetaClass::FindByName("Polyline"), &GPolyline::gMetaClass_);
}
