// The painter's draw area: pixels to cells and back, zoom to extents and
// resizing, and the pen pressure of a scripted tablet.
#include "app/painter/PainterDrawArea.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/painter/LandscapePainter.h"
#include "platform/program/MessagePump.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct DrawAreaFixture : commandtest::SceneFixture
{
    ~DrawAreaFixture() override
    {
        if (area && area->GetSafeHwnd())
            area->DestroyWindow();
        ViewPortSettings::UseTabletPressure(tabletBefore);
        TabletResetDevice();
    }
    /// A draw area whose client is `width` × `height` pixels.
    GPainterDrawArea& Area(int width, int height)
    {
        area = std::make_unique<GPainterDrawArea>();
        EXPECT_TRUE(area->Create(CRect(0, 0, width, height), main, 100));
        return *area;
    }

    std::unique_ptr<GPainterDrawArea> area;
    bool tabletBefore = ViewPortSettings::UseTabletPressure();
};

using PainterDrawArea = DrawAreaFixture;

TEST_F(PainterDrawArea, ConvertsPixelsToCellsAndBack)
{
    ASSERT_EQ(GLandscapePainter::getPainter()->getLandscapeGreyscale()->getCols(), 512);
    GPainterDrawArea& a = Area(600, 600);
    DrawAreaInfo& view = a.getInfo();
    view.left = 30;
    view.top = 40;
    view.width = view.height = 512;
    CPoint p(view.left + 10, view.top + 20);
    a.convertScreenToRelative(p);
    EXPECT_EQ(p, CPoint(10, 20));
    a.convertRelativeToScreen(p);
    EXPECT_EQ(p, CPoint(40, 60));
    // Two pixels a cell: the pixel left of the canvas is -0.5, so cell 0.
    view.width = view.height = 1024;
    CPoint left(view.left - 1, view.top + 5);
    a.convertScreenToRelative(left);
    EXPECT_EQ(left, CPoint(0, 2));
    CRect cells(4, 6, 10, 9);
    a.convertRelativeToScreen(cells);
    EXPECT_EQ(cells, CRect(38, 52, 50, 58));
}

TEST_F(PainterDrawArea, ZoomsToExtentsAndCentresAWiderWindow)
{
    GPainterDrawArea& a = Area(402, 302);
    CRect client;
    a.GetClientRect(&client);
    ASSERT_EQ(client.Size(), CSize(402, 302));
    a.zoomExtents(2.0);
    const DrawAreaInfo& view = a.getInfo();
    EXPECT_EQ(view.width, 400);
    EXPECT_EQ(view.height, 200);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 50);
    // A canvas taller than the window keeps its top when the window widens.
    a.getInfo().height = 500;
    a.getInfo().top = -20;
    a.MoveWindow(0, 0, 600, 300);
    EXPECT_EQ(view.left, (600 - 400) / 2);
    EXPECT_EQ(view.top, -20);
    EXPECT_TRUE(a.isCanvasDirty());
}

TEST_F(PainterDrawArea, ReadsThePressureOfTheNewestPacket)
{
    struct Case
    {
        LONG minimum, maximum;
        UINT raw;
        double pressure;
    };
    const Case cases[] = {
        {0, 1024, 512, 0.5},   // half the axis
        {100, 1124, 512, 0.5}, // the minimum is not taken off the raw value
        {0, 1024, 2000, 1.0},  // above the axis: clamped
    };
    ViewPortSettings::UseTabletPressure(true);
    for (const Case& c : cases)
    {
        TabletScriptDevice(TRUE, c.minimum, c.maximum);
        GPainterDrawArea& a = Area(100, 100);
        ASSERT_TRUE(a.isTabletPresent());
        EXPECT_DOUBLE_EQ(a.getPressure(), 1.0);
        ASSERT_EQ(TabletScriptPacket(c.raw / 2), 1);
        ASSERT_EQ(TabletScriptPacket(c.raw), 1);
        EXPECT_TRUE(mrvtest::PumpMessagesUntil(
            [&] { return a.getPressure() != 1.0 || c.pressure == 1.0; }));
        mrvtest::PumpPendingMessages();
        EXPECT_DOUBLE_EQ(a.getPressure(), c.pressure) << c.minimum << ".." << c.maximum;
        a.DestroyWindow();
    }
}

TEST_F(PainterDrawArea, WithoutAUsableTabletThePressureStaysWhole)
{
    // A range of 0, no device, and the setting off.
    ViewPortSettings::UseTabletPressure(true);
    TabletScriptDevice(TRUE, 50, 50);
    EXPECT_FALSE(Area(50, 50).isTabletPresent());
    TabletResetDevice();
    EXPECT_FALSE(Area(50, 50).isTabletPresent());
    EXPECT_EQ(TabletScriptPacket(700), 0);
    mrvtest::PumpPendingMessages();
    EXPECT_DOUBLE_EQ(area->getPressure(), 1.0);
    ViewPortSettings::UseTabletPressure(false);
    TabletScriptDevice(TRUE, 0, 1024);
    EXPECT_FALSE(Area(50, 50).isTabletPresent());
    EXPECT_FALSE(GLandscapePainter::getPainter()->isTabletPresent());
}
} // namespace
