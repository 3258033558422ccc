// The curve editor's curves area and key edits: pixels to frames and
// values and back, grid steps at round numbers, the zooms to the film and to
// the channels' values (never an empty range), keys made, deleted and moved
// on the listed channels, and the shared channel colours.
#include "app/animation/GCurveEditor.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/animation/TrackService.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/animation/TrackDividers.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
/// A film 0 to 99, a curves area of a given size as the editor's pane, and
/// an object whose position's X and Y channels are listed.
struct CurveEditorArea : ::testing::Test
{
    CurveEditorArea()
    {
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(0, GAnimationTrack::first_field);
        Resize(160, 200);
        editor.setPanes(nullptr, &area);
    }
    // The editor is shared and outlives the test, so its list, selection and panes are cleared
    // here, before the members x, y and area are destroyed. Pointers left behind would dangle into
    // the next test.
    ~CurveEditorArea() override
    {
        editor.getTrackServices()->empty();
        editor.setSelectedService(nullptr);
        editor.setPanes(nullptr, nullptr);
        area.DestroyWindow();
        MovieController::Set(before);
    }
    void Resize(int width, int height)
    {
        if (area.GetSafeHwnd())
            area.DestroyWindow();
        ASSERT_TRUE(area.CreateEx(0, AfxRegisterWndClass(0), "curves", WS_POPUP, 0, 0, width,
                                  height, nullptr, nullptr));
    }
    void ListChannels()
    {
        // Both items read one vector track, X through component 0 and Y through component 1, so a
        // key added or deleted through one of them is there or gone for the other too.
        x = std::make_unique<TrackServiceItem>(&Track(), new RangedVectorTrackDivider(0), "X",
                                               GCurveEditor::getRColor());
        y = std::make_unique<TrackServiceItem>(&Track(), new RangedVectorTrackDivider(1), "Y",
                                               GCurveEditor::getGColor());
        editor.getTrackServices()->insert(x.get());
        editor.getTrackServices()->insert(y.get());
    }
    GAnimationTrack& Track() { return object->get_position_track(); }
    void Key(long frame, double value)
    {
        // The value goes into both X and Y, so the two listed curves lie on top of each other.
        Track().insert_key(new GVector3DAnimatableParameter(frame, Vector3D(value, value, 0)));
    }
    std::string Frames()
    {
        std::string line;
        for (long i = 0; i < Track().getCount(); ++i)
            line += (i ? " " : "") + std::to_string(Track().key_at(i)->frame);
        return line;
    }
    std::string Range() const
    {
        const CRect r = area.getPosition();
        return std::to_string(r.left) + ".." + std::to_string(r.right) + " / " +
               std::to_string(r.top) + ".." + std::to_string(r.bottom);
    }

    MovieController* before = MovieController::Get();
    MovieController controller;
    GCurveEditor& editor = GCurveEditor::getEditor();
    GCurveEditorCurvesArea area;
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    // Declared after the object and so destroyed before it, while the track they point to still
    // exists.
    std::unique_ptr<TrackServiceItem> x, y;
};
} // namespace

TEST_F(CurveEditorArea, PixelsMapToFramesAndValuesAndBackOnTheDefaultRange)
{
    // 160 frames over 160 pixels and 200 values over 200 pixels.
    EXPECT_EQ(area.convertRelativeToScreen(CPoint(0, 0)), CPoint(30, 100));
    EXPECT_EQ(area.convertScreenToRelative(CPoint(0, 0)), CPoint(-30, 100));
    EXPECT_EQ(area.convertScreenToRelative(CPoint(160, 200)), CPoint(130, -100));
    // The single-number overloads work on the value axis and keep fractions: 100 - 50.5 is 49.5,
    // and 100 + 0.25 is 100.25.
    EXPECT_DOUBLE_EQ(area.convertScreenToRelative(50.5), 49.5);
    EXPECT_DOUBLE_EQ(area.convertRelativeToScreen(-0.25), 100.25);
    EXPECT_EQ(area.getRulersRelativeSizes(), CSize(60, 30));

    // 20 pixels a frame: 4 pixels are less than a frame, but count as one.
    area.setPosition(CRect(0, 100, 8, -100));
    // 4 pixels at 20 pixels a frame are 0.2 of a frame, raised to 1 instead of cut to 0. The value
    // axis is still one to one, so 10 stays 10.
    EXPECT_EQ(area.convertScreenToRelative(CSize(4, 10)), CSize(1, 10));
    EXPECT_EQ(area.convertRelativeToScreen(CSize(2, 3)), CSize(40, 3));
}

TEST_F(CurveEditorArea, GridStepsComeAtRoundNumbersAboutAHundredPixelsApart)
{
    Resize(600, 200);
    const struct
    {
        long right;
        // Over 600 pixels, 600 frames leave 1 pixel a frame and take a step of 100; 60 frames
        // leave 10 pixels and take 10; 6 frames leave 100 pixels and take 1. The step is 100
        // pixels wide in all three.
        long timeStep;
    } cases[] = {{600, 100}, {60, 10}, {6, 1}};
    for (const auto& c : cases)
    {
        area.setPosition(CRect(0, 100, int(c.right), -100));
        area.calculateSteps();
        EXPECT_EQ(area.getTimeStep(), c.timeStep) << c.right;
    }
    const struct
    {
        double pixels;
        // From 10 up the last digit is cleared, 37 to 30 and 123456 to 123450. Below 10 the
        // fraction is dropped, 1.5 to 1, and 0 is raised to 1 so that a step is never empty.
        long step;
    } values[] = {{37, 30}, {7, 7}, {0, 1}, {1.5, 1}, {10, 10}, {123456, 123450}};
    for (const auto& c : values)
    {
        // No case expects -5, so a call that left the step unwritten would fail.
        long step = -5;
        GCurveEditorCurvesArea::calculateStep(c.pixels, step, 1.0);
        EXPECT_EQ(step, c.step) << c.pixels;
    }
}

TEST_F(CurveEditorArea, WideningKeepsEveryRangeNonEmptyAndBounded)
{
    // A negative amount narrows: each edge moves in by 24, from -30..130 to -6..106 and from
    // 100..-100 to 76..-76.
    area.widenRange(-24, -24);
    EXPECT_EQ(Range(), "-6..106 / 76..-76");
    for (int i = 0; i < 50; ++i)
        area.widenRange(-24, -24);
    CRect r = area.getPosition();
    // The third further call would take the 112 frames left below zero at 48 a call, and the
    // fourth the 152 values, so both spans have to stop at 1.
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.top - r.bottom, 1);
    for (int i = 0; i < 200; ++i)
        area.widenRange(1.0e7, 1.0e9);
    r = area.getPosition();
    // The 200 calls ask for 2e9 more frames and 2e11 more values on each side, the latter far
    // beyond a 32-bit edge; the spans stop at their caps instead.
    EXPECT_LE(r.right - r.left, 100000);
    EXPECT_LE(r.top - r.bottom, 100000000);
    EXPECT_GE(r.right - r.left, 1);
    // Far pans stay in 32 bits.
    for (int i = 0; i < 100; ++i)
        area.shiftRange(1.0e9, -1.0e9);
    r = area.getPosition();
    // The pans add up to 1e11 each way. An edge that wrapped round could end up on the wrong side
    // of the other.
    EXPECT_LT(r.left, r.right);
    EXPECT_GT(r.top, r.bottom);
}

TEST_F(CurveEditorArea, WithNoListedItemsKeyEditsAndHitsDoNothing)
{
    // The key is in the object's track, but no item lists that track, and the edits reach tracks
    // only through the listed items.
    Key(5, 1);
    editor.createKeys(10, 3);
    editor.deleteKeys(5);
    long keyFrame = -7;
    EXPECT_EQ(editor.getTrackServiceByPos(5, 1, CSize(3, 3), keyFrame), nullptr);
    EXPECT_EQ(keyFrame, -7);
    EXPECT_EQ(editor.getTrackServiceByValue(5, 1, 3), nullptr);
    EXPECT_EQ(Frames(), "5");
    editor.zoomValueExtents();
    EXPECT_EQ(area.getPosition().top, 30);
    EXPECT_EQ(area.getPosition().bottom, -30);
}

TEST_F(CurveEditorArea, ValueAndTimeExtentsLeaveMarginsAndNeverAnEmptyRange)
{
    ListChannels();
    Key(0, 5);
    // With no spread to scale by, the range is 30 either side of the value: 5 + 30 is 35 and 5 -
    // 30 is -25. The empty list gives the same around 0.
    editor.zoomValueExtents(); // constant at 5
    EXPECT_EQ(area.getPosition().top, 35);
    EXPECT_EQ(area.getPosition().bottom, -25);
    // The spread is 10, so the top is 15 + 1 = 16 and the bottom 5 - 2 = 3.
    Key(99, 15); // 5 to 15: a tenth above, a fifth below
    editor.zoomValueExtents();
    EXPECT_EQ(area.getPosition().top, 16);
    EXPECT_EQ(area.getPosition().bottom, 3);

    editor.zoomTimeExtents();
    EXPECT_EQ(area.getPosition().left, -20);
    EXPECT_EQ(area.getPosition().right, 109);

    controller.setFrameRange(7, 7, false);
    editor.zoomTimeExtents();
    EXPECT_LT(area.getPosition().left, area.getPosition().right);
    EXPECT_EQ(area.convertScreenToRelative(CPoint(80, 0)).x, 7);

    // Values between 5.4 and 5.5 truncate to one number.
    Track().delete_key(0);
    Track().delete_key(99);
    Key(0, 5.4);
    Key(99, 5.5);
    controller.setFrameRange(0, 99, false);
    // The same margins give 5.51 and 5.38, which are both 5 as whole numbers, so the range has to
    // be opened by hand to stay usable.
    editor.zoomValueExtents();
    EXPECT_LT(area.getPosition().bottom, area.getPosition().top);
}

TEST_F(CurveEditorArea, MovedKeysStepPastKeysInTheWayAndDeletingClearsTheSelection)
{
    ListChannels();
    for (long f : {2, 3, 5, 7, 8})
        Key(f, 1);
    // Frames 7 and 8 are taken, so the key from 5 goes on in the direction of the move to 9, and
    // the landing frame comes back in the argument. The way back is the mirror image: 3 and 2 are
    // taken, so it lands on 1.
    long to = 7;
    editor.moveKey(x.get(), 5, to, 4);
    EXPECT_EQ(to, 9);
    EXPECT_EQ(Frames(), "2 3 7 8 9");
    EXPECT_DOUBLE_EQ(x->get_divider()->get_value(&Track(), 9), 4);
    to = 3;
    editor.moveKey(x.get(), 9, to, 6);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(Frames(), "1 2 3 7 8");
    EXPECT_EQ(editor.getSelectedService(), x.get());
    EXPECT_EQ(editor.getSelectedFrame(), 1);

    // A key at 20 on every channel, the last one selected; deleting another
    // frame on that item still clears the selection.
    editor.createKeys(20, 2.5);
    EXPECT_EQ(editor.getSelectedService(), y.get());
    EXPECT_DOUBLE_EQ(x->get_divider()->get_value(&Track(), 20), 2.5);
    long keyFrame = 0;
    // The key lies at frame 20 and value 2.5, so it is 1 frame and 0.5 of a value away, within the
    // size given. X and Y match equally well and the item listed first is returned.
    EXPECT_EQ(editor.getTrackServiceByPos(19, 2, CSize(1, 1), keyFrame), x.get());
    EXPECT_EQ(keyFrame, 20);
    EXPECT_EQ(editor.getTrackServiceByValue(20, 2.2, 1), x.get());
    // The key is a whole vector in the shared track, so deleting it through Y removes frame 7 for
    // X as well.
    editor.deleteKey(y.get(), 7);
    EXPECT_EQ(editor.getSelectedService(), nullptr);
    EXPECT_EQ(Frames(), "1 2 3 8 20");
}

TEST_F(CurveEditorArea, PaintingShowsTheFilmTheCurvesBrightInsideItAndTheKeys)
{
    // X and Y constant at 50 with keys at 40 and 60, the key at 40 of Y
    // selected; the film 0 to 99 at frame 50. On the default range a frame
    // and a value unit are one pixel each: frame f at x = f + 30, value v at
    // y = 100 - v.
    ListChannels();
    Key(40, 50);
    Key(60, 50);
    controller.setCurrentFrame(50, GAnimationTrack::first_field);
    editor.setSelectedService(y.get());
    editor.setSelectedFrame(40);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // A new memory DC holds a single monochrome pixel, so a real bitmap has to be selected before
    // painting. With 32 bits a pixel the colours read back exactly.
    HBITMAP target = ::CreateBitmap(160, 200, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), target);
    area.drawAll(&dc);
    const struct
    {
        // The film ends at frame 99, which is x = 129: x = 100 is frame 70 inside it and x = 145
        // is frame 115 beyond it. Value 50 is y = 50, and the keys at 40 and 60 are x = 70 and x =
        // 90. Beyond the film the green of 255 is halved to 127.
        int x, y;
        COLORREF colour;
        const char* what;
    } cases[] = {
        {100, 140, RGB(220, 220, 220), "inside the film"},
        {145, 140, RGB(150, 150, 150), "beyond the film"},
        {20, 140, RGB(180, 180, 180), "value ruler"},
        {100, 185, RGB(180, 180, 180), "time ruler"},
        {100, 100, RGB(0, 100, 50), "line of value 0"},
        {80, 140, RGB(0, 150, 90), "current frame"},
        {100, 50, RGB(0, 255, 0), "Y drawn over X inside the film"},
        {145, 50, RGB(0, 127, 0), "Y dimmed beyond the film"},
        {70, 50, RGB(255, 0, 0), "the selected key"},
        {90, 50, RGB(255, 255, 255), "a key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(::GetPixel(dc.GetSafeHdc(), c.x, c.y), c.colour) << c.what;
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(target);
}

TEST(CurveEditorColours, TheTrackColoursAreTheirDefaultsBeforeInit)
{
    EXPECT_EQ(GCurveEditor::getRColor(), RGB_Color(255, 0, 0));
    EXPECT_EQ(GCurveEditor::getGColor(), RGB_Color(0, 255, 0));
    EXPECT_EQ(GCurveEditor::getBColor(), RGB_Color(0, 0, 255));
    EXPECT_EQ(GCurveEditor::getDColor(), RGB_Color(100, 100, 0));
    const TrackServiceItem plain;
    EXPECT_EQ(plain.get_name(), GString("No name"));
    EXPECT_EQ(plain.get_color(), RGB_Color(255, 0, 0));
}
