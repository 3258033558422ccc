// The companion of the line-drawing contexts: its cursors are this module's
// (with their hot spots), and the arrow keys' nudge moves the screen cursor
// one pixel in the four directions and nowhere for any other.
#include "plugins/Spinecraft/SkeletonCreator.h"
#include "plugins/Spinecraft/SpinecraftModule.h"

#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
POINT CursorAt()
{
    POINT p{};
    EXPECT_TRUE(GetCursorPos(&p));
    return p;
}

/// The hot spot of a cursor; the bitmaps the query makes are released.
POINT HotSpot(HCURSOR cursor)
{
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(cursor, &info));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return POINT{LONG(info.xHotspot), LONG(info.yHotspot)};
}
} // namespace

TEST(SkeletonCreator, ShowsThisModulesCursorsWhoeverBuildsIt)
{
    // The test program has no cursor 101 of its own.
    ASSERT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(101)), nullptr);
    SkeletonCreator creator;
    ASSERT_NE(creator.plane_cursor, nullptr);
    ASSERT_NE(creator.surface_cursor, nullptr);
    EXPECT_NE(creator.plane_cursor, creator.surface_cursor);
    EXPECT_EQ(creator.current_point, Vector3D(0, 0, 0));
    for (HCURSOR cursor : {creator.plane_cursor, creator.surface_cursor})
    {
        const POINT hot = HotSpot(cursor);
        EXPECT_EQ(hot.x, 0);
        EXPECT_EQ(hot.y, 0);
    }
    // The node contexts' cursors beside them, with theirs.
    const struct
    {
        unsigned id;
        LONG hot;
    } cursors[] = {{103, 0}, {104, 3}, {105, 3}, {106, 0}};
    for (const auto& c : cursors)
    {
        HCURSOR cursor = LoadCursorA(Spinecraft::Module(), MAKEINTRESOURCE(c.id));
        ASSERT_NE(cursor, nullptr) << c.id;
        EXPECT_EQ(HotSpot(cursor).x, c.hot) << c.id;
        EXPECT_EQ(HotSpot(cursor).y, c.hot) << c.id;
    }
}

TEST(SkeletonCreator, NudgesTheScreenCursorOnePixelInFourDirectionsOnly)
{
    SkeletonCreator creator;
    const struct
    {
        int direction;
        bool moves;
        LONG dx, dy;
    } cases[] = {{0, true, -1, 0}, {1, true, 0, -1}, {2, true, 1, 0},
                 {3, true, 0, 1},  {4, false, 0, 0}, {-1, false, 0, 0}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(SetCursorPos(50, 40));
        EXPECT_EQ(creator.adjust_mouse_pos(c.direction), c.moves) << c.direction;
        const POINT at = CursorAt();
        EXPECT_EQ(at.x, 50 + c.dx) << c.direction;
        EXPECT_EQ(at.y, 40 + c.dy) << c.direction;
    }
}
