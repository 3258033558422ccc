// The window's core loop in a person's hands: the real program on a copy of
// the demo project, driven only through the X display (ScenarioDriver.h),
// one assertion a step. Its screenshots are kept as
// build/screenshots/scenario-*.png.
#include "app/AppResource.h"
#include "app/shell/tests/ScenarioDriver.h"
#include "base/ResourceFile.h"
#include "gui/GuiResource.h"
#include "platform/dlgs.h"
#include "platform/gdi.h"
#include "platform/gdi_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace mrvtest;

namespace
{
/// The share of a rectangle's pixels that are coloured rather than a shade
/// of grey (the views' ground, grid and captions are grey).
double ColouredShare(const XwdImage& screen, const RECT& r)
{
    long coloured = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t p = screen.At(x, y);
            const int red = int(p >> 16 & 0xFF), green = int(p >> 8 & 0xFF), blue = int(p & 0xFF);
            coloured += std::max({red, green, blue}) - std::min({red, green, blue}) > 40;
            ++all;
        }
    return all ? double(coloured) / double(all) : 0.0;
}

/// The share of a rectangle's pixels that are black.
double BlackShare(const XwdImage& screen, const RECT& r)
{
    long black = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
            black += (screen.At(x, y) & 0xFFFFFF) == 0;
    return all ? double(black) / double(all) : 0.0;
}

/// The first pixel of a red line in the rectangle, column by column from
/// the left, away from the axes in its lower left corner.
std::optional<POINT> RedLine(const XwdImage& screen, const RECT& r)
{
    for (int x = r.left + (r.right - r.left) / 4; x < r.right; ++x)
        for (int y = r.top; y < r.bottom - (r.bottom - r.top) / 5; ++y)
        {
            const uint32_t p = screen.At(x, y);
            if (int(p >> 16 & 0xFF) > 150 && int(p >> 8 & 0xFF) < 100 && int(p & 0xFF) < 100)
                return POINT{x, y};
        }
    return std::nullopt;
}

/// Nearly every pixel of the rectangle is as it was.
bool AsBefore(const XwdImage& now, const XwdImage& before, const RECT& r)
{
    const PixelMatch m = CompareScreens(now, before, {r});
    return m.total > 0 && double(m.same) >= 0.999 * double(m.total);
}

/// The pixels of green lines in the rectangle, away from the axes in its
/// lower left corner.
long GreenPixels(const XwdImage& screen, const RECT& r)
{
    long green = 0;
    for (int y = r.top; y < r.bottom - (r.bottom - r.top) / 5; ++y)
        for (int x = r.left + (r.right - r.left) / 5; x < r.right; ++x)
        {
            const uint32_t p = screen.At(x, y);
            const int red = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), blue = int(p & 0xFF);
            green += g > red + 40 && g > blue + 40;
        }
    return green;
}

/// The least size of a floating tool window on the screen: its frame's
/// resource at the default dialog font is larger.
constexpr SIZE kLeastToolWindow{400, 280};

/// A white pixel of the selected block's outline within a few pixels of
/// the point, nullopt when there is none.
std::optional<POINT> WhiteNear(const XwdImage& screen, POINT at)
{
    constexpr int kReach = 6;
    for (int reach = 0; reach <= kReach; ++reach)
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if ((screen.At(at.x + dx, at.y + dy) & 0xF0F0F0) == 0xF0F0F0)
                    return POINT{at.x + dx, at.y + dy};
    return std::nullopt;
}

/// The columns of a grey ramp, dark to light, along a row between two
/// columns: the colour scale's gradient; nullopt when there is none.
std::optional<std::pair<LONG, LONG>> Gradient(const XwdImage& screen, LONG y, LONG from, LONG to)
{
    constexpr LONG kLeastRamp = 60;
    const auto grey = [&](LONG x)
    {
        const uint32_t p = screen.At(int(x), int(y));
        const int red = int(p >> 16 & 0xFF), green = int(p >> 8 & 0xFF), blue = int(p & 0xFF);
        return red == green && green == blue ? red : -1;
    };
    std::optional<std::pair<LONG, LONG>> best;
    for (LONG start = from; start < to;)
    {
        LONG end = start;
        while (end + 1 < to && grey(end) >= 0 && grey(end + 1) >= grey(end))
            ++end;
        if (end - start >= kLeastRamp && grey(end) - grey(start) > 100 &&
            (!best || end - start > best->second - best->first))
            best = std::pair{start, end};
        start = end + 1;
    }
    return best;
}

/// The painter's action buttons: its main tool bar's, then its tools bar's.
constexpr const char* kPainterButtons[] = {
    "ShowDlgPrioritiesCommand",    "ShowAsHeightsMapCommand",   "ShowProfileBoundsCommand",
    "ApplyInRealtimeCommand",      "ShowDlgColorFilterCommand", "ShowDlgMergingCommand",
    "ShowDlgEffectsCommand",       "ShowDlgOptionsCommand",     "SelectionPainterContext",
    "MovePainterContext",          "ZoomPainterContext",        "ZoomExtentsPainterCommand",
    "CreateProfilePainterContext", "GrowGreyscaleCommand",      "DuplicateGreyscaleCommand",
    "DeleteGreyscaleCommand",      "LoadGreyscaleCommand",      "SaveGreyscaleCommand",
    "BrushPainterContext",         "PickColorPainterContext"};

/// The pixels of a button that differ from its face, the colour just
/// inside its edge.
long Ink(const XwdImage& screen, const RECT& r)
{
    const uint32_t face = screen.At(r.left + 2, r.top + 2) & 0xFFFFFF;
    long ink = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
        for (int x = r.left + 2; x < r.right - 2; ++x)
            ink += (screen.At(x, y) & 0xFFFFFF) != face;
    return ink;
}

/// Two buttons show the same picture: their pixels match, place by place.
bool AlikeButtons(const XwdImage& screen, const RECT& a, const RECT& b)
{
    const int width = std::min(a.right - a.left, b.right - b.left),
              height = std::min(a.bottom - a.top, b.bottom - b.top);
    long same = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            same += (screen.At(a.left + x, a.top + y) & 0xFFFFFF) ==
                    (screen.At(b.left + x, b.top + y) & 0xFFFFFF);
    return same >= long(width) * height * 98 / 100;
}

/// The share of a row's pixels whose grey lies within a few levels of the
/// mean of the pixels `off` rows above and below: no stroke runs along the
/// row.
double LevelShare(const XwdImage& screen, const RECT& row, int off)
{
    constexpr int kLevels = 8;
    long level = 0, all = 0;
    for (int x = row.left; x < row.right; ++x, ++all)
    {
        const int here = int(screen.At(x, row.top) & 0xFF),
                  around = (int(screen.At(x, row.top - off) & 0xFF) +
                            int(screen.At(x, row.top + off) & 0xFF)) /
                           2;
        level += std::abs(here - around) <= kLevels;
    }
    return all ? double(level) / double(all) : 0.0;
}

/// The painter from its "Windows" bar button: its question for a layer of
/// the demo's terrain, answered with Return, makes one; the window opens at
/// a size its controls fit, on the screen, its tool bars showing each
/// button's own picture. Its brush strokes the layer with each of its
/// actions and the terrain follows; the main tool bar's Undo takes a
/// stroke back and its Redo brings it again; the bar's button hides the
/// painter.
void ThePainterPaints(MorvaneScenario& s)
{
    SCOPED_TRACE("painter");
    ASSERT_TRUE(s.take());
    const XwdImage hidden = s.screen;
    ASSERT_TRUE(s.press("ActivateLandscapePainterCommand"));
    const std::optional<RECT> first = s.dialog();
    ASSERT_TRUE(first) << "no window: " << s.lastSaid();
    std::optional<RECT> shown = first;
    if (s.texts().find("greyscale layer") != std::string::npos)
    {
        ASSERT_TRUE(s.keys("Return")) << s.failed;
        // The painter once the question has gone.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                shown = s.dialog();
                return shown && (shown->left != first->left || shown->top != first->top ||
                                 shown->right != first->right || shown->bottom != first->bottom);
            }))
            << "no painter: " << s.lastSaid();
    }
    const RECT opened = *shown;
    EXPECT_TRUE(opened.left >= 0 && opened.top >= 0 && opened.right <= s.screen.width &&
                opened.bottom <= s.screen.height);
    EXPECT_GE(opened.right - opened.left, kLeastToolWindow.cx);
    EXPECT_GE(opened.bottom - opened.top, kLeastToolWindow.cy);
    ASSERT_TRUE(s.waitForChange(hidden, opened, 0.2)) << "not drawn";
    s.keep("painter");
    // Dragged by its caption off the top view, which then shows the
    // terrain that the strokes change.
    const RECT terrain = s.ports["Top"];
    const POINT grip{opened.left + 40, opened.top + 10};
    ASSERT_TRUE(s.drag(grip, POINT{grip.x + terrain.right + 8 - opened.left, grip.y}));
    ASSERT_TRUE(WaitUntil([&] { return (shown = s.dialog()) && shown->left > terrain.right; }))
        << "the painter did not move";
    const RECT r = *shown;
    ASSERT_TRUE(s.waitForStill(terrain));

    // Its brush, from its tools bar: a left-button drag across the canvas
    // raises the layer along the stroke.
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.buttons.count("BrushPainterContext") && s.buttons.count("SaveGreyscaleCommand"))
        << "the painter's buttons are not all shown";
    // Its tool bars show each button's own picture: none blank, no two
    // alike.
    ASSERT_TRUE(s.waitForStill(r));
    for (const char* name : kPainterButtons)
    {
        ASSERT_TRUE(s.buttons.count(name)) << name << " is not shown";
        EXPECT_GT(Ink(s.screen, s.buttons[name]), 12) << name << " shows no picture";
    }
    for (size_t i = 0; i < std::size(kPainterButtons); ++i)
        for (size_t j = i + 1; j < std::size(kPainterButtons); ++j)
            EXPECT_FALSE(AlikeButtons(s.screen, s.buttons[kPainterButtons[i]],
                                      s.buttons[kPainterButtons[j]]))
                << kPainterButtons[i] << " looks like " << kPainterButtons[j];
    const RECT mainBar{r.left, s.buttons["ShowDlgPrioritiesCommand"].top - 2, r.right,
                       s.buttons["SaveGreyscaleCommand"].bottom + 2};
    EXPECT_TRUE(s.keepArea("scenario-painter-toolbar.png", mainBar));
    // Its dialogs open centred on it, and Escape closes them.
    {
        SCOPED_TRACE("colour filter");
        const XwdImage without = s.screen;
        ASSERT_TRUE(s.press("ShowDlgColorFilterCommand"));
        const auto isPainter = [&](const RECT& d)
        { return d.left == r.left && d.top == r.top && d.right == r.right; };
        std::optional<RECT> filter;
        ASSERT_TRUE(WaitUntil([&] { return (filter = s.dialog()) && !isPainter(*filter); }))
            << "no colour filter";
        const POINT filterMiddle = MorvaneScenario::Middle(*filter),
                    painterMiddle = MorvaneScenario::Middle(r);
        EXPECT_LE(std::abs(filterMiddle.x - painterMiddle.x), 2);
        EXPECT_LE(std::abs(filterMiddle.y - painterMiddle.y), 2);
        ASSERT_TRUE(s.waitForChange(without, *filter, 0.2)) << "not drawn";
        s.keep("painter-dialog-centred");
        ASSERT_TRUE(s.keys("Escape")) << s.failed;
        EXPECT_TRUE(
            s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, without, *filter); }))
            << "Escape did not close the colour filter";
        // The painter is the dialog the program tells of again.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                const std::optional<RECT> now = s.dialog();
                return now && isPainter(*now);
            }));
    }
    const RECT brush = s.buttons["BrushPainterContext"];
    const RECT canvas{r.left + 8, s.buttons["SaveGreyscaleCommand"].bottom + 8, r.right - 8,
                      brush.top - 8};
    ASSERT_TRUE(s.take());
    const XwdImage selecting = s.screen;
    ASSERT_TRUE(s.press("BrushPainterContext"));
    ASSERT_TRUE(s.waitForChange(selecting, brush, 0.05)) << "no brush tool";
    // A click high on the colour scale's gradient, right of the brush,
    // gives the brush a height to raise by.
    const std::optional<std::pair<LONG, LONG>> gradient =
        Gradient(s.screen, (brush.top + brush.bottom) / 2, brush.right, r.right);
    ASSERT_TRUE(gradient) << "no colour scale";
    ASSERT_TRUE(s.click(POINT{gradient->first + (gradient->second - gradient->first) * 4 / 5,
                              (brush.top + brush.bottom) / 2}));
    const POINT middle = MorvaneScenario::Middle(canvas);
    const int reach = (canvas.right - canvas.left) / 3;
    const RECT stroke{middle.x - reach, middle.y - 6, middle.x + reach, middle.y + 6};
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    ASSERT_TRUE(s.waitForStill(canvas));
    const XwdImage unpainted = s.screen;
    ASSERT_TRUE(s.drag(POINT{stroke.left, middle.y}, POINT{stroke.right, middle.y}));
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    EXPECT_TRUE(s.waitForChange(unpainted, stroke, 0.3)) << "the stroke left nothing";
    // The terrain, raised, shows other heights in the top view.
    EXPECT_TRUE(s.waitForChange(unpainted, terrain, 0.0005)) << "the terrain did not follow";
    ASSERT_TRUE(s.waitForStill(stroke));
    s.keep("painter-stroke");
    const XwdImage painted = s.screen;
    // Undo takes the stroke back and Redo brings it again. Keys in the
    // painter reach only the main window's accelerators, which hold no
    // Ctrl+Z: the shortcuts take keys in view ports and the property editor.
    ASSERT_TRUE(s.press("UndoCommand"));
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, unpainted, stroke); }))
        << "Undo did not take the stroke back";
    ASSERT_TRUE(s.press("RedoCommand"));
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, painted, stroke); }))
        << "Redo did not bring the stroke again";
    // The right button digs ("Digging") along a stroke of its own, lower.
    const RECT dug{stroke.left, stroke.top + 40, stroke.right, stroke.bottom + 40};
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    ASSERT_TRUE(s.waitForStill(canvas));
    const XwdImage undug = s.screen;
    ASSERT_TRUE(s.rightDrag(POINT{dug.left, middle.y + 40}, POINT{dug.right, middle.y + 40}));
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    EXPECT_TRUE(s.waitForChange(undug, dug, 0.3)) << "the right button's stroke left nothing";
    EXPECT_TRUE(s.popups().empty()) << "the right button opened a menu";
    EXPECT_TRUE(s.waitForChange(undug, terrain, 0.0005)) << "the terrain did not follow";
    ASSERT_TRUE(s.waitForStill(dug));
    s.keep("painter-dug");

    // "Drawing", chosen from the brush bar's list of the left button's
    // actions, pulls the layer to the brush's height along a stroke higher
    // up, and the terrain follows; one Undo takes the whole stroke back.
    const auto leftButtonDoes = [&](const std::string& action)
    {
        const std::optional<MorvaneScenario::Field> list = s.field(IDC_PAINTER_LEFT_ACTION);
        ASSERT_TRUE(list) << "no list of the left button's actions";
        ASSERT_TRUE(s.click(MorvaneScenario::Middle(list->rect)));
        std::optional<POINT> item;
        ASSERT_TRUE(WaitUntil([&] { return bool(item = s.item(action)); }))
            << "the list did not drop";
        ASSERT_TRUE(s.click(*item));
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                const std::optional<MorvaneScenario::Field> now = s.field(IDC_PAINTER_LEFT_ACTION);
                return now && now->text == action;
            }))
            << action << " was not chosen";
    };
    ASSERT_NO_FATAL_FAILURE(leftButtonDoes("Drawing"));
    const RECT drawn{stroke.left, stroke.top - 40, stroke.right, stroke.bottom - 40};
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    ASSERT_TRUE(s.waitForStill(r));
    const XwdImage undrawn = s.screen;
    ASSERT_TRUE(s.drag(POINT{drawn.left, middle.y - 40}, POINT{drawn.right, middle.y - 40}));
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    EXPECT_TRUE(s.waitForChange(undrawn, drawn, 0.3)) << "the drawn stroke left nothing";
    EXPECT_TRUE(s.waitForChange(undrawn, terrain, 0.0005)) << "the terrain did not follow";
    ASSERT_TRUE(s.waitForStill(r));
    s.keep("painter-drawn");
    ASSERT_TRUE(s.press("UndoCommand"));
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, undrawn, drawn); }))
        << "Undo did not take the drawn stroke back";
    EXPECT_FALSE(AsBefore(s.screen, undug, dug)) << "one Undo took two strokes back";

    // "Eraser" clears the layer under its stroke along the raised one: the
    // canvas there shows the terrain as on either side of the stroke, and
    // the terrain follows.
    ASSERT_NO_FATAL_FAILURE(leftButtonDoes("Eraser"));
    const RECT band{stroke.left + 8, middle.y, stroke.right - 8, middle.y + 1};
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    ASSERT_TRUE(s.waitForStill(r));
    const XwdImage unerased = s.screen;
    ASSERT_LT(LevelShare(unerased, band, 12), 0.1) << "no raised stroke to erase";
    ASSERT_TRUE(s.drag(POINT{stroke.left, middle.y}, POINT{stroke.right, middle.y}));
    ASSERT_TRUE(s.hover(POINT{canvas.left + 4, canvas.top + 4}));
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return LevelShare(now, band, 12) > 0.9; }))
        << "the eraser left the raised stroke";
    EXPECT_TRUE(s.waitForChange(unerased, terrain, 0.0005)) << "the terrain did not follow";
    ASSERT_TRUE(s.waitForStill(r));
    s.keep("painter-erased");
    ASSERT_TRUE(s.press("UndoCommand"));
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, unerased, band); }))
        << "Undo did not bring the erased stroke back";

    // Its "Windows" bar button hides it: its caption is gone.
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.press("ActivateLandscapePainterCommand"));
    const RECT caption{r.left, r.top, r.right, r.top + 20};
    EXPECT_TRUE(s.waitForChange(painted, caption, 0.5)) << "a second click did not hide it";
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string all;
    for (const std::string& name : names)
        all += (all.empty() ? "" : ", ") + name;
    return all.empty() ? "nothing" : all;
}

/// With the selection arrow a click picks the terrain anywhere over its
/// surface and the camera by its icon, in every view.
void PickTheTerrainAndTheCamera(MorvaneScenario& s)
{
    SCOPED_TRACE("picking");
    ASSERT_TRUE(s.press("SelectionContext"));
    ASSERT_TRUE(s.take());
    s.keep("picking");
    const auto places = s.at;
    // Each view's terrain, then its camera: every pick changes the selection.
    std::vector<std::pair<std::pair<std::string, std::string>, POINT>> order(places.begin(),
                                                                             places.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b)
                     {
                         return a.first.first != b.first.first
                                    ? a.first.first < b.first.first
                                    : (a.first.second == "Ground") > (b.first.second == "Ground");
                     });
    std::map<std::string, int> picked;
    std::string last;
    for (const auto& [where, point] : order)
    {
        const std::string view = where.first, label = where.second;
        const RECT port = s.ports[view];
        constexpr LONG kMargin = 12;
        if (point.x < port.left + kMargin || point.x >= port.right - kMargin ||
            point.y < port.top + kMargin || point.y >= port.bottom - kMargin)
            continue;
        // The view has drawn what the last pick changed, its pick buffers
        // with it.
        ASSERT_TRUE(s.waitForStill(port));
        ASSERT_TRUE(s.click(point));
        // What a pick selects with it (a camera's target, a terrain's
        // forest) comes after it.
        const auto has = [&](const std::string& name)
        { return std::find(s.selected.begin(), s.selected.end(), name) != s.selected.end(); };
        EXPECT_TRUE(WaitUntil([&] { return s.readViews() && has(label) && !has(last); }))
            << label << " was not picked in the " << view << " view at " << point.x << ", "
            << point.y << "; selected: " << Joined(s.selected);
        last = label;
        ++picked[label];
    }
    EXPECT_EQ(picked["Ground"], 4) << "the terrain lies outside some views";
    EXPECT_GE(picked["Demo camera"], 3) << "the camera lies outside the views";
    // A click on empty space high in the front view leaves nothing selected.
    const RECT front = s.ports["Front"];
    ASSERT_TRUE(s.click(POINT{front.left + 40, front.top + 60}));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.selected.empty(); }))
        << "still selected: " << Joined(s.selected);
}

/// The pixels of a mid grey, as a grey material's lit sphere shows.
double GreyShare(const XwdImage& screen, const RECT& r)
{
    long grey = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const uint32_t p = screen.At(x, y);
            const int red = int(p >> 16 & 0xFF), green = int(p >> 8 & 0xFF), blue = int(p & 0xFF);
            grey += std::max({red, green, blue}) - std::min({red, green, blue}) < 16 && red > 50 &&
                    red < 230;
            ++all;
        }
    return all ? double(grey) / double(all) : 0.0;
}

/// The material editor from its "Windows" bar button: Insert in its list
/// makes a grey material, whose thumbnail is black until its preview is
/// made; Refresh makes it, and the thumbnail shows the grey material. The
/// button hides the editor again.
void TheMaterialThumbnailShowsTheMaterial(MorvaneScenario& s)
{
    SCOPED_TRACE("material editor");
    ASSERT_TRUE(s.take());
    const XwdImage hidden = s.screen;
    ASSERT_TRUE(s.press("ActivateMaterialEditorCommand")) << "no button";
    const std::optional<RECT> shown = s.dialog();
    ASSERT_TRUE(shown) << "no window: " << s.lastSaid();
    const std::optional<POINT> first = s.item("Material 1");
    ASSERT_TRUE(first) << "no material in the list";
    ASSERT_TRUE(s.click(*first));
    ASSERT_TRUE(s.keys("Insert")) << s.failed;
    std::optional<POINT> made;
    ASSERT_TRUE(WaitUntil([&] { return bool(made = s.item("Material 2")); })) << "no new material";
    // The middle of the cell lies in the thumbnail's sphere, below its
    // centre and above the label.
    constexpr LONG kReach = 20;
    const RECT thumbnail{made->x - kReach, made->y - kReach - 10, made->x + kReach, made->y};
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.press("UpdatePreviewMECommand")) << "no Refresh button";
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return GreyShare(now, thumbnail) > 0.3; }))
        << "the thumbnail is not the grey material";
    s.keep("material-thumbnail");
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.press("ActivateMaterialEditorCommand"));
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, hidden, *shown); }))
        << "a second click did not hide the material editor";
}

/// 7. Auto key on, the red block dragged at frames 1 and 4, Play: the front
/// view shows the block between its two places while the frames play; Stop
/// ends the play-back and the first frame brings the first place back.
void PlayTheKeyedBlock(MorvaneScenario& s)
{
    const RECT front = s.ports["Front"];
    // Auto key: its button turns red.
    ASSERT_TRUE(s.take());
    const XwdImage before = s.screen;
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_ANIMATE));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.animator[ID_ANIM_ANIMATE].checked; }))
        << "auto key did not come on";
    EXPECT_TRUE(s.waitForChange(before, s.animator[ID_ANIM_ANIMATE].rect, 0.05));
    // A click on an empty place of the front view leaves nothing selected;
    // a click on the block selects it and the move tool drags it.
    ASSERT_TRUE(s.press("SelectionContext"));
    ASSERT_TRUE(s.click(POINT{front.left + 40, front.top + 60}));
    ASSERT_TRUE(s.waitForStill(front));
    const std::optional<POINT> edge = RedLine(s.screen, front);
    ASSERT_TRUE(edge) << "no red block in the front view";
    const XwdImage unselected = s.screen;
    ASSERT_TRUE(s.click(*edge));
    ASSERT_TRUE(s.waitForChange(unselected, front, 0.0002)) << "the block was not selected";
    ASSERT_TRUE(s.press("MoveContext"));
    const auto dragBlock = [&](POINT from, POINT to)
    {
        ASSERT_TRUE(s.waitForStill(front));
        const XwdImage still = s.screen;
        ASSERT_TRUE(s.drag(from, to));
        ASSERT_TRUE(s.waitForChange(still, front)) << "the block did not move";
        ASSERT_TRUE(s.waitForStill(front));
    };
    const POINT first{edge->x + 40, edge->y - 20};
    ASSERT_NO_FATAL_FAILURE(dragBlock(*edge, first));
    const XwdImage atFirst = s.screen;
    // Frame 4, and the block dragged on from where the first drag left it.
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_LAST_FRAME));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.frameNow == 4; })) << "not at frame 4";
    ASSERT_TRUE(s.waitForStill(front));
    const std::optional<POINT> moved = WhiteNear(s.screen, first);
    ASSERT_TRUE(moved) << "the block is not where it was dragged";
    ASSERT_NO_FATAL_FAILURE(dragBlock(*moved, POINT{moved->x + 40, moved->y + 50}));
    const XwdImage atFourth = s.screen;
    s.keep("keyed-block");
    // Frame 1 shows the block at its first place again.
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_FIRST_FRAME));
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, atFirst, front); }))
        << "frame 1 lost its key";
    // Frame 4 typed into the frame field shows the second place, and the
    // first frame's button the first place again.
    constexpr int kFrameField = 0;
    ASSERT_TRUE(s.pressAnimator(kFrameField));
    ASSERT_TRUE(s.keys("End shift+Home 4 Return")) << s.failed;
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, atFourth, front); }))
        << "the typed frame was not shown";
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_FIRST_FRAME));
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, atFirst, front); }));
    // Play: a frame between the keys shows the block where neither key
    // has it.
    const RECT stop = s.animator[ID_ANIM_STOP].rect;
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_PLAY_FORWARD));
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        { return !AsBefore(now, atFirst, front) && !AsBefore(now, atFourth, front); }))
        << "the views did not show the frames as they played";
    s.keep("playing");
    // The program has idle moments between the frames: it answers where
    // its buttons lie, and the animator bar shows the run (only Stop
    // enabled).
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return s.readViews() && s.animator[ID_ANIM_STOP].enabled &&
                   !s.animator[ID_ANIM_FIRST_FRAME].enabled;
        }))
        << "no idle moment during the play-back";
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(stop)));
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            return s.readViews() && !s.animator[ID_ANIM_PLAY_FORWARD].checked &&
                   s.animator[ID_ANIM_FIRST_FRAME].enabled;
        }))
        << "the play-back did not stop";
    EXPECT_TRUE(s.app().running());
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_FIRST_FRAME));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.frameNow == 1; }));
    // Auto key off again.
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_ANIMATE));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && !s.animator[ID_ANIM_ANIMATE].checked; }));
    ASSERT_TRUE(s.press("SelectionContext"));
}

/// In the open Open Image File box, a bitmap chosen with the pointer: the
/// box shows its size and its format's name whole, the longest name of the
/// program's picture formats; its "Show preview" box clears them and
/// shows them again.
void TheImageBoxShowsTheFormat(MorvaneScenario& s)
{
    constexpr const char* kLongestFormat = "Windows bitmap (*.bmp;*.dib)";
    const std::string picture = s.stage().file("project/leaf.bmp");
    ASSERT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) +
                           " -size 24x16 gradient:red-blue -type TrueColor " +
                           QuoteArgument("BMP3:" + picture)));
    ASSERT_TRUE(s.type(s.stage().file("project/*.bmp"))) << s.failed;
    ASSERT_TRUE(s.keys("Return")) << s.failed;
    std::optional<POINT> leaf;
    ASSERT_TRUE(WaitUntil([&] { return (leaf = s.item("leaf.bmp")).has_value(); }))
        << "the bitmap is not listed";
    ASSERT_TRUE(s.click(*leaf));
    const auto shows = [&](int id, const std::string& text)
    {
        return WaitUntil(
            [&]
            {
                const std::optional<MorvaneScenario::Field> field = s.field(id);
                return field && field->text == text;
            });
    };
    EXPECT_TRUE(shows(IDC_GV_FORMAT, kLongestFormat)) << "no format";
    EXPECT_TRUE(shows(IDC_GV_WIDTH, "24") && shows(IDC_GV_HEIGHT, "16")) << "no size";
    ASSERT_TRUE(s.take());
    s.keep("image-file-format");
    EXPECT_EQ(s.cuts(), std::vector<std::string>()) << "the box's texts are cut";
    const std::map<std::string, MorvaneScenario::Control> controls = s.controls();
    const auto preview = controls.find("Show preview");
    ASSERT_NE(preview, controls.end()) << "no Show preview box";
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(preview->second.rect)));
    EXPECT_TRUE(shows(IDC_GV_FORMAT, "")) << "the format stayed without a preview";
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(preview->second.rect)));
    EXPECT_TRUE(shows(IDC_GV_FORMAT, kLongestFormat)) << "the format did not come back";

    // Of the types the box offers, each format of the program's readers
    // among them, none is wider in the dialogs' font. Escape closes the
    // dropped list only.
    const std::optional<MorvaneScenario::Field> types = s.field(cmb1);
    ASSERT_TRUE(types) << "no types";
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(types->rect)));
    std::vector<std::string> offered;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            offered.clear();
            for (const auto& [place, text] : s.shownItems())
                if (place.top >= types->rect.bottom - 1)
                    offered.push_back(text);
            return !offered.empty();
        }))
        << "the types did not drop";
    ASSERT_TRUE(s.take());
    s.keep("image-file-types");
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const auto width = [&](const std::string& text)
    {
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        return size.cx;
    };
    EXPECT_NE(std::find(offered.begin(), offered.end(), kLongestFormat), offered.end())
        << "the bitmap's type is not offered";
    for (const std::string& type : offered)
        EXPECT_LE(width(type), width(kLongestFormat)) << type;
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            for (const auto& [place, text] : s.shownItems())
                if (place.top >= types->rect.bottom - 1)
                    return false;
            return true;
        }))
        << "Escape left the types dropped";
}

} // namespace

TEST(MorvaneScenario, TheCoreLoopWorksThroughTheDisplay)
{
    MorvaneScenario s;
    MRV_SCENARIO_OR_SKIP(s);
    ASSERT_TRUE(s.started) << s.app().said();
    ASSERT_TRUE(s.ports.count("Top") && s.ports.count("Perspective")) << s.app().said();
    const RECT top = s.ports["Top"], perspective = s.ports["Perspective"];

    // 1. The main window fits the screen; the top view shows the terrain's
    // colours over much of itself.
    ASSERT_TRUE(s.take());
    s.keep("opened");
    EXPECT_TRUE(s.frame.left >= 0 && s.frame.top >= 0 && s.frame.right <= s.screen.width &&
                s.frame.bottom <= s.screen.height);
    EXPECT_GT(ColouredShare(s.screen, top), 0.3);
    // The perspective view shows the terrain's skeleton: its green box.
    EXPECT_GT(GreenPixels(s.screen, perspective), 300) << "no terrain in the perspective view";

    // 2. A click on the perspective view, then a render type's button: the
    // view's pixels change to that type's picture, and back.
    const XwdImage opened = s.screen;
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(perspective)));
    // The active view is framed around its client.
    const RECT framed{perspective.left - 4, perspective.top - 4, perspective.right + 4,
                      perspective.bottom + 4};
    ASSERT_TRUE(s.waitForChange(opened, framed, 0.001));
    const XwdImage skeleton = s.screen;
    ASSERT_TRUE(s.press("RenderWireframeCommand"));
    EXPECT_TRUE(s.waitForChange(skeleton, perspective)) << "the wire frames were not drawn";
    s.keep("wireframe");
    const XwdImage wires = s.screen;
    ASSERT_TRUE(s.press("RenderBoundingBoxCommand"));
    EXPECT_TRUE(s.waitForChange(wires, perspective)) << "the bounding boxes were not drawn";
    s.keep("bounding-boxes");
    // The software renderer's picture shows in the view: the sky and the
    // terrain colour it, where the line drawings leave it grey. Ctrl+2, the
    // skeleton's shortcut, brings the lines back.
    ASSERT_TRUE(s.press("RenderZBufferCommand"));
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return ColouredShare(now, perspective) > 0.5; }))
        << "the draft preview was not shown";
    s.keep("draft-preview");
    ASSERT_TRUE(s.keys("ctrl+2")) << s.failed;
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return ColouredShare(now, perspective) < 0.1; }))
        << "Ctrl+2 drew no skeleton";

    // Ctrl+L, which the View menu gives to "Last Rendering Time...", shows
    // that time.
    ASSERT_TRUE(s.take());
    const XwdImage beforeTime = s.screen;
    ASSERT_TRUE(s.keys("ctrl+l")) << s.failed;
    const std::optional<RECT> box = s.dialog();
    ASSERT_TRUE(box) << "Ctrl+L opened nothing";
    const std::string texts = s.texts();
    EXPECT_NE(texts.find("Last rendering"), std::string::npos) << texts;
    ASSERT_TRUE(s.take());
    s.keep("last-rendering-time");
    ASSERT_TRUE(s.keys(texts.find("Last rendering") != std::string::npos ? "Return" : "Escape"));
    const RECT boxArea = *box;
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            const PixelMatch m = CompareScreens(now, beforeTime, {boxArea});
            return m.total > 0 && m.same == m.total;
        }))
        << "the box did not close";

    // 3. The menus' action items read as words, not as class names.
    for (const char* title : {"&Render", "&View", "Tools", "Wi&zards", "&Window"})
    {
        const std::string items = MenuOf(s.menuBar, title);
        EXPECT_FALSE(items.empty()) << title << " in " << s.menuBar;
        EXPECT_EQ(items.find("Command"), std::string::npos) << items;
        EXPECT_EQ(items.find("Error"), std::string::npos) << items;
    }
    EXPECT_NE(MenuOf(s.menuBar, "&Render").find("Bounding Box Rendering"), std::string::npos);

    // 4. A click selects the red block in the front view, and the other
    // views keep the scene. The move tool drags it: every view shows it
    // moved; Ctrl+Z puts it back, Ctrl+Y moves it again; Delete removes it
    // and Ctrl+Z brings it back.
    const RECT front = s.ports["Front"], left = s.ports["Left"];
    ASSERT_TRUE(s.take());
    const std::optional<POINT> edge = RedLine(s.screen, front);
    ASSERT_TRUE(edge) << "no red block in the front view";
    // The block's outline turns white: a few hundred pixels.
    const XwdImage unselected = s.screen;
    ASSERT_TRUE(s.click(*edge));
    ASSERT_TRUE(s.waitForChange(unselected, front, 0.0002))
        << "the block was not selected at " << edge->x << "," << edge->y;
    EXPECT_GT(ColouredShare(s.screen, top), 0.3) << "the top view lost the scene";
    s.keep("block-selected");
    const XwdImage selected = s.screen;
    ASSERT_TRUE(s.press("MoveContext"));
    ASSERT_TRUE(s.waitForChange(selected, s.buttons["MoveContext"], 0.05)) << "no move tool";
    ASSERT_TRUE(s.take());
    const XwdImage armed = s.screen;
    ASSERT_TRUE(s.drag(*edge, POINT{edge->x + 80, edge->y - 30}));
    const auto movedInEvery = [&](const XwdImage& now)
    {
        for (const RECT& view : {top, front, left, perspective})
            if (AsBefore(now, armed, view))
                return false;
        return true;
    };
    EXPECT_TRUE(s.waitForScreen(movedInEvery)) << "the block did not move in every view";
    // What the views show once they have all drawn: a loaded machine may
    // show the first changes before the last view is done.
    const RECT views{std::min({top.left, front.left, left.left, perspective.left}),
                     std::min({top.top, front.top, left.top, perspective.top}),
                     std::max({top.right, front.right, left.right, perspective.right}),
                     std::max({top.bottom, front.bottom, left.bottom, perspective.bottom})};
    EXPECT_TRUE(s.waitForStill(views)) << "the views did not settle";
    s.keep("block-moved");
    const XwdImage moved = s.screen;
    // Back, the selected block's white outline stands where it was.
    const auto whiteAt = [](const XwdImage& now, POINT at)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((now.At(at.x + dx, at.y + dy) & 0xF0F0F0) == 0xF0F0F0)
                    return true;
        return false;
    };
    ASSERT_TRUE(whiteAt(selected, *edge));
    ASSERT_TRUE(s.keys("ctrl+z")) << s.failed;
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now)
                                { return !AsBefore(now, moved, front) && whiteAt(now, *edge); }))
        << "Ctrl+Z did not put the block back";
    s.keep("block-back");
    ASSERT_TRUE(s.keys("ctrl+y")) << s.failed;
    // Moved again: the outline leaves its first place and the front view
    // shows what it showed after the drag, the gizmo's lit axis aside.
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            const PixelMatch m = CompareScreens(now, moved, {front});
            return !whiteAt(now, *edge) && m.total > 0 && double(m.same) >= 0.99 * double(m.total);
        }))
        << "Ctrl+Y did not move the block again";
    ASSERT_TRUE(s.readViews());
    const int withBlock = s.objects;
    ASSERT_TRUE(s.keys("Delete")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == withBlock - 1; }))
        << "Delete left the block";
    ASSERT_TRUE(s.keys("ctrl+z")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == withBlock; }))
        << "Ctrl+Z did not bring the block back";
    ASSERT_TRUE(s.press("SelectionContext"));

    // 5. The point-light tool makes one light per click in the top view
    // until Escape or the selection arrow ends it. The bounding boxes of
    // the top view show once the clicks before them were taken.
    const auto clicksTaken = [&](const char* type)
    {
        const XwdImage before = s.screen;
        return s.press(type) && s.waitForChange(before, top) && s.readViews();
    };
    int lights = s.objects;
    for (const char* end : {"Escape", "SelectionContext"})
    {
        ASSERT_TRUE(s.press("CreatePointLightContext"));
        ASSERT_TRUE(s.click(POINT{top.left + 60, top.bottom - 60}));
        ASSERT_TRUE(s.take());
        ASSERT_TRUE(clicksTaken("RenderBoundingBoxCommand"));
        EXPECT_EQ(s.objects, ++lights) << "one click, one light";
        ASSERT_TRUE(std::string(end) == "Escape" ? s.keys(end) : s.press(end)) << s.failed;
        ASSERT_TRUE(s.click(POINT{top.right - 60, top.top + 60}));
        ASSERT_TRUE(s.take());
        ASSERT_TRUE(clicksTaken("RenderSkeletonCommand"));
        EXPECT_EQ(s.objects, lights) << "a click after " << end << " made a light";
    }
    s.keep("lights");

    // 6. Ctrl+S saves the changed project.
    const std::vector<unsigned char> unsaved = ReadBytes(s.project);
    ASSERT_TRUE(s.keys("ctrl+s")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(s.project) != unsaved; })) << "nothing was saved";
    // File > Save As to a new name: the recent files of the File menu list it.
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(s.keys("a")) << s.failed;
    s.app().say("dialog");
    ASSERT_FALSE(s.app().waitForLine("DIALOG ").empty()) << "no Save As box";
    ASSERT_TRUE(s.app().waitFor("SHOWN\n"));
    ASSERT_TRUE(s.keys("c o p y period m r v Return")) << s.failed;
    const std::string copy = s.stage().file("project/copy.mrv");
    EXPECT_TRUE(WaitUntil([&] { return !ReadBytes(copy).empty(); })) << "no copy was saved";
    // The list is brought up to date as the menu opens.
    ASSERT_TRUE(s.take());
    const XwdImage saved = s.screen;
    ASSERT_TRUE(s.openFirstMenu());
    const RECT fileMenu{s.client.left, s.client.top, s.client.left + 200, s.client.top + 200};
    ASSERT_TRUE(s.waitForChange(saved, fileMenu, 0.05)) << "the File menu did not open";
    ASSERT_TRUE(s.readViews());
    EXPECT_NE(MenuOf(s.menuBar, "&File").find("copy.mrv"), std::string::npos)
        << MenuOf(s.menuBar, "&File");
    // The first Escape closes the menu, the second leaves the menu bar,
    // which would take the next click for itself.
    ASSERT_TRUE(s.keys("Escape Escape")) << s.failed;

    ASSERT_NO_FATAL_FAILURE(PlayTheKeyedBlock(s));

    // 8. Ctrl+0, the final rendering: its options name the demo camera;
    // Return renders its frame into the file beside the project.
    const std::string picture = s.stage().file("project/frames/demo0001.jpg");
    // A click gives the top view the keyboard again.
    ASSERT_TRUE(s.click(POINT{top.right - 30, top.bottom - 30}));
    ASSERT_TRUE(s.keys("ctrl+0")) << s.failed;
    s.app().say("dialog");
    ASSERT_FALSE(s.app().waitForLine("DIALOG ").empty()) << "no rendering options";
    ASSERT_TRUE(s.app().waitFor("SHOWN\n"));
    ASSERT_TRUE(s.keys("Return")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return IdentifyPicture(picture, "%m %wx%h") == "JPEG 320x240"; },
                          kAnswerBound))
        << "no frame beside the project";
    ASSERT_TRUE(s.take());
    s.keep("final-rendering");

    // 8b. The perspective view's caption menu, "Demo camera": the whole
    // view shows what the camera sees, not only a corner of the camera's
    // picture size.
    {
        ASSERT_TRUE(s.waitForStill(perspective));
        const XwdImage before = s.screen;
        ASSERT_TRUE(s.rightClick(POINT{perspective.left + 30, perspective.top + 6}));
        ASSERT_TRUE(WaitUntil([&] { return !s.popups().empty(); })) << "no caption menu";
        // The demo camera, then the sun's shadow map, end the menu.
        ASSERT_TRUE(s.keys("Up Up Return")) << s.failed;
        const RECT beyondPicture{perspective.left + 330, perspective.top + 250, perspective.right,
                                 perspective.bottom};
        EXPECT_TRUE(s.waitForChange(before, beyondPicture, 0.05))
            << "the view beyond the camera's picture size kept its old picture";
        ASSERT_TRUE(s.waitForStill(perspective));
        s.keep("demo-camera");
    }

    // 9. A camera made by a drag in the top view: every view keeps showing
    // the scene, none turns black.
    const std::vector<unsigned char> stored = ReadBytes(s.project);
    ASSERT_TRUE(s.readViews());
    const int beforeCamera = s.objects;
    ASSERT_TRUE(s.press("CreateCameraContext"));
    ASSERT_TRUE(
        s.drag(POINT{top.left + 80, top.bottom - 80}, POINT{top.left + 160, top.bottom - 120}));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects > beforeCamera; }))
        << "no camera was made";
    lights = s.objects;
    ASSERT_TRUE(s.press("SelectionContext"));
    for (const auto& [type, area] : s.ports)
    {
        const RECT port = area;
        EXPECT_TRUE(
            s.waitForScreen([&](const XwdImage& now) { return BlackShare(now, port) < 0.5; }))
            << "the " << type << " view turned black";
    }
    s.keep("camera-made");

    // 9b. A point light made in the top view, then File > Exit: the save
    // question comes first; "No" leaves the project as it was and the
    // program ends with status 0.
    ASSERT_TRUE(s.press("CreatePointLightContext"));
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(top)));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == lights + 1; }))
        << "no light was made";
    ASSERT_TRUE(s.take());
    s.keep("point-light");
    const XwdImage beforeExit = s.screen;
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(s.waitForChange(beforeExit, fileMenu, 0.05)) << "the File menu did not open";
    ASSERT_TRUE(s.keys("x")) << s.failed;
    // The question stands in the middle of the main window.
    const POINT middle = MorvaneScenario::Middle(s.frame);
    const RECT question{middle.x - 120, middle.y - 40, middle.x + 120, middle.y + 40};
    EXPECT_TRUE(s.waitForChange(beforeExit, question, 0.05)) << "no save question";
    s.keep("save-question");
    EXPECT_TRUE(s.app().running()) << "ended without asking to save";
    ASSERT_TRUE(s.keys("n")) << s.failed;
    EXPECT_EQ(s.app().finish(), 0u) << s.app().said();
    EXPECT_EQ(ReadBytes(s.project), stored);
}

TEST(MorvaneScenario, TheWindowsGuideAPerson)
{
    // A screen wider and lower than the program's own default.
    MorvaneScenario s(kDesktopScreen);
    MRV_SCENARIO_OR_SKIP(s);
    ASSERT_TRUE(s.started) << s.app().said();
    ASSERT_TRUE(s.buttons.count("RenderBoundingBoxCommand")) << s.app().said();

    // 0. The main window takes the keyboard as it appears, before any
    // click.
    const std::string focused = s.focused();
    EXPECT_FALSE(focused.empty()) << s.failed;
    EXPECT_EQ(focused, s.window()) << "the keyboard is elsewhere";
    // The scene tree shows the project's objects before anything is chosen.
    EXPECT_TRUE(s.item("Demo camera")) << "the scene tree is empty";
    ASSERT_NO_FATAL_FAILURE(PickTheTerrainAndTheCamera(s));

    // 1. The colour picker of the red block's colour page opens centred on
    // the main window; Escape cancels it and Return takes its default
    // button. The editor's tree and the page lie in the right-hand bar of
    // this screen, as the program opens, beside the views.
    const LONG bar = s.ports["Front"].right;
    const POINT pickColour{bar + 62, 713};
    ASSERT_TRUE(s.take());
    const XwdImage noSelection = s.screen;
    const std::optional<POINT> redEdge = RedLine(s.screen, s.ports["Front"]);
    ASSERT_TRUE(redEdge) << "no red block in the front view";
    const RECT editor{bar + 4, 380, 1600, 760};
    ASSERT_TRUE(s.click(*redEdge));
    ASSERT_TRUE(s.waitForChange(noSelection, editor, 0.05)) << "the block's pages did not show";
    ASSERT_TRUE(s.take());
    const XwdImage pages = s.screen;
    const std::optional<POINT> colourPage = s.item("Constant Color");
    ASSERT_TRUE(colourPage) << "no colour page in the block's tree";
    ASSERT_TRUE(s.click(*colourPage));
    ASSERT_TRUE(s.waitForChange(pages, RECT{bar + 4, 680, 1600, 760}, 0.1)) << "no colour page";
    for (const char* key : {"Escape", "Return"})
    {
        SCOPED_TRACE(key);
        ASSERT_TRUE(s.take());
        const XwdImage page = s.screen;
        ASSERT_TRUE(s.click(pickColour));
        const std::optional<RECT> picker = s.dialog();
        ASSERT_TRUE(picker) << "no colour picker";
        if (std::string(key) == "Escape" && s.take())
            s.keep("colour-picker");
        const POINT pickerMiddle = MorvaneScenario::Middle(*picker),
                    frameMiddle = MorvaneScenario::Middle(s.frame);
        EXPECT_LE(std::abs(pickerMiddle.x - frameMiddle.x), 2);
        EXPECT_LE(std::abs(pickerMiddle.y - frameMiddle.y), 2);
        ASSERT_TRUE(s.keys(key)) << s.failed;
        EXPECT_TRUE(
            s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, page, *picker); }))
            << "the picker stayed";
    }
    // 1b. The block's Phong page shows its numbers with the two digits the
    // preference sets, not as the floats hold them ("0.69999998").
    const std::optional<POINT> phongPage = s.item("Phong Photometry");
    ASSERT_TRUE(phongPage) << "no Phong page in the block's tree";
    ASSERT_TRUE(s.click(*phongPage));
    std::vector<std::string> numbers;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            numbers.clear();
            for (const std::string& text : s.fields())
                if (text.find('.') != std::string::npos &&
                    text.find_first_not_of("-0123456789.") == std::string::npos)
                    numbers.push_back(text);
            return numbers.size() >= 3;
        }))
        << "no numbers on the Phong page";
    for (const std::string& number : numbers)
        EXPECT_LE(number.size() - number.find('.') - 1, 2u) << number;

    // 2. The main window opens maximised on the screen: all of it, its
    // status line included, is on the screen. Its caption's maximise box
    // (left of the close box, past the frame's border) restores it and
    // maximises it again.
    ASSERT_TRUE(s.take());
    s.keep("maximised");
    EXPECT_TRUE(s.frame.left >= 0 && s.frame.top >= 0 && s.frame.right <= s.screen.width &&
                s.frame.bottom <= s.screen.height)
        << s.frame.right << " x " << s.frame.bottom;
    EXPECT_GE(s.frame.right - s.frame.left, s.screen.width - 16);
    const auto maximiseBox = [&] {
        return POINT{s.frame.right - 4 - 2 - 16 - 2 - 8, s.frame.top + 4 + 2 + 7};
    };
    const long fullWidth = s.frame.right - s.frame.left;
    ASSERT_TRUE(s.click(maximiseBox()));
    EXPECT_TRUE(
        WaitUntil([&] { return s.readViews() && s.frame.right - s.frame.left < fullWidth; }))
        << "the maximise box did not restore the window";
    ASSERT_TRUE(s.click(maximiseBox()));
    EXPECT_TRUE(
        WaitUntil([&] { return s.readViews() && s.frame.right - s.frame.left == fullWidth; }))
        << "the maximise box did not maximise the window";

    // 3. The pointer rests on a tool-bar button: its tool tip shows below
    // the pointer and its prompt stands in the status line.
    const RECT button = s.buttons["RenderBoundingBoxCommand"];
    const POINT on = MorvaneScenario::Middle(button);
    ASSERT_TRUE(s.take());
    const XwdImage before = s.screen;
    ASSERT_TRUE(s.hover(on));
    const RECT below{on.x - 8, std::max(button.bottom + 1, on.y + 8), on.x + 200, on.y + 48};
    EXPECT_TRUE(s.waitForChange(before, below, 0.05)) << "no tool tip";
    s.keep("tool-tip");
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && !s.promptText.empty(); }))
        << "no prompt in the status line";
    EXPECT_TRUE(s.waitForChange(before, s.prompt, 0.01)) << "the prompt was not drawn";
    const std::string buttonPrompt = s.promptText;

    // 4. A menu item chosen by the keyboard puts its own prompt there.
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(s.keys("Down")) << s.failed;
    EXPECT_TRUE(WaitUntil(
        [&] { return s.readViews() && !s.promptText.empty() && s.promptText != buttonPrompt; }))
        << "no prompt for the menu item: " << s.promptText;
    ASSERT_TRUE(s.keys("Escape Escape")) << s.failed;

    // 5. A dialog opens centred on the main window, not at its corner, and
    // Escape closes it.
    const RECT top = s.ports["Top"];
    const RECT corner{top.left + 8, top.top + 24, top.left + 108, top.top + 124};
    const POINT middle = MorvaneScenario::Middle(s.frame);
    const RECT centre{middle.x - 100, middle.y - 100, middle.x + 100, middle.y + 100};
    ASSERT_TRUE(s.hover(MorvaneScenario::Middle(s.ports["Perspective"])));
    ASSERT_TRUE(s.take());
    const XwdImage closed = s.screen;
    ASSERT_TRUE(s.keys("alt+r Up Return")) << s.failed;
    // Drawn once its texts show (black, where the views have none).
    const auto darkShare = [](const XwdImage& screen, const RECT& r)
    {
        long dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                dark += (screen.At(x, y) & 0xC0C0C0) == 0;
        return double(dark) / double((r.right - r.left) * (r.bottom - r.top));
    };
    ASSERT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            const PixelMatch m = CompareScreens(now, closed, {centre});
            return m.total - m.same > m.total / 3 && darkShare(now, centre) > 0.005;
        }))
        << "no dialog in the middle";
    s.keep("dialog-centred");
    EXPECT_EQ(CompareScreens(s.screen, closed, {corner}).same, 100 * 100)
        << "the dialog covers the corner";
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            const PixelMatch m = CompareScreens(now, closed, {centre});
            return m.total > 0 && m.total - m.same < m.total / 100;
        }))
        << "Escape did not close the dialog";

    // 6. The floating windows open from the "Windows" bar over the main
    // window at a size their controls fit (their frames' own, at least),
    // on the screen; a second click hides them.
    for (const char* window : {"ActivateCurveEditorCommand", "ActivateODBCommand"})
    {
        SCOPED_TRACE(window);
        ASSERT_TRUE(s.take());
        const XwdImage hidden = s.screen;
        ASSERT_TRUE(s.press(window)) << "no button";
        std::optional<RECT> shown = s.dialog();
        ASSERT_TRUE(shown) << "no window: " << s.lastSaid();
        const RECT& r = *shown;
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= s.screen.width &&
                    r.bottom <= s.screen.height);
        EXPECT_GE(r.right - r.left, kLeastToolWindow.cx);
        EXPECT_GE(r.bottom - r.top, kLeastToolWindow.cy);
        ASSERT_TRUE(s.waitForChange(hidden, r, 0.2)) << "not drawn";
        ASSERT_TRUE(s.press(window));
        EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, hidden, r); }))
            << "a second click did not hide it";
    }

    // 6b. The library window, empty, opens its menu on Shift+F10 and on the
    // right button; its "New..." makes a library file, which the window
    // then shows at the root of its tree. The Library menu's "New
    // library..." and "Open library..." make and open libraries too.
    {
        ASSERT_TRUE(s.take());
        const XwdImage hidden = s.screen;
        ASSERT_TRUE(s.press("ActivateODBCommand"));
        const std::optional<RECT> shown = s.dialog();
        ASSERT_TRUE(shown) << "no library window";
        const POINT inside = MorvaneScenario::Middle(*shown);
        const auto menuOpens = [&] { return WaitUntil([&] { return !s.popups().empty(); }); };
        ASSERT_TRUE(s.click(inside));
        ASSERT_TRUE(s.keys("shift+F10")) << s.failed;
        EXPECT_TRUE(menuOpens()) << "no menu on Shift+F10";
        ASSERT_TRUE(s.keys("Escape")) << s.failed;
        ASSERT_TRUE(WaitUntil([&] { return s.popups().empty(); }));
        ASSERT_TRUE(s.rightClick(POINT{inside.x + 8, inside.y + 8}));
        ASSERT_TRUE(menuOpens()) << "no menu on the right button";
        ASSERT_TRUE(s.take());
        s.keep("library-menu");
        // A library made or opened through a file box: the window shows it.
        const auto throughBox = [&](const std::string& keys, const std::string& name)
        {
            ASSERT_TRUE(s.keys(keys)) << s.failed;
            ASSERT_TRUE(s.dialog()) << "no file box";
            EXPECT_NE(s.texts().find("File &name:"), std::string::npos) << "not a file box";
            ASSERT_TRUE(s.type(s.stage().file(name))) << s.failed;
            ASSERT_TRUE(s.keys("Return")) << s.failed;
            EXPECT_TRUE(WaitUntil(
                [&] { return ResourceFile::IsValidToRead(s.stage().file(name).c_str()); }))
                << "no library in " << name;
            EXPECT_TRUE(WaitUntil(
                [&]
                {
                    const std::string root = name.substr(name.rfind('/') + 1);
                    return s.dialog() && s.item(root);
                }))
                << name << " is not shown";
        };
        ASSERT_NO_FATAL_FAILURE(throughBox("n", "project/scenario.odb"));
        ASSERT_TRUE(s.take());
        s.keep("library-open");
        ASSERT_NO_FATAL_FAILURE(throughBox("alt+l n", "project/second.odb"));
        ASSERT_NO_FATAL_FAILURE(throughBox("alt+l o", "project/scenario.odb"));
        ASSERT_TRUE(s.press("ActivateODBCommand"));
        EXPECT_TRUE(
            s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, hidden, *shown); }))
            << "a second click did not hide the library";
    }

    ASSERT_NO_FATAL_FAILURE(ThePainterPaints(s));
    ASSERT_NO_FATAL_FAILURE(TheMaterialThumbnailShowsTheMaterial(s));

    // 7. Ctrl+I, as the File menu says, opens the box of the picture to view;
    // Escape closes it.
    EXPECT_NE(MenuOf(s.menuBar, "&File").find("Open Image File...\tCtrl+I"), std::string::npos)
        << MenuOf(s.menuBar, "&File");
    ASSERT_TRUE(s.take());
    const XwdImage noBox = s.screen;
    ASSERT_TRUE(s.keys("ctrl+i")) << s.failed;
    const std::optional<RECT> viewBox = s.dialog();
    ASSERT_TRUE(viewBox) << "Ctrl+I opened nothing";
    EXPECT_NE(s.texts().find("File &name:"), std::string::npos) << "not a file box";
    ASSERT_NO_FATAL_FAILURE(TheImageBoxShowsTheFormat(s));
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, noBox, *viewBox); }))
        << "Escape did not close the box";

    // 8. The Open box's "Files of type", chosen with the pointer, refilters
    // its list: in the project's folder the second type (old scenes, or
    // L-system projects when that plug-in is there) leaves the project out.
    ASSERT_TRUE(s.keys("ctrl+o")) << s.failed;
    const std::optional<RECT> openBox = s.dialog();
    ASSERT_TRUE(openBox) << "Ctrl+O opened nothing";
    ASSERT_TRUE(s.take());
    const XwdImage elsewhere = s.screen;
    const RECT files{openBox->left + 14, openBox->top + 53, openBox->right - 14,
                     openBox->top + 191};
    ASSERT_TRUE(s.type(s.stage().file("project"))) << s.failed;
    ASSERT_TRUE(s.keys("Return")) << s.failed;
    ASSERT_TRUE(s.waitForChange(elsewhere, files, 0.01)) << "the project's folder did not open";
    ASSERT_TRUE(s.waitForStill(files));
    const XwdImage projects = s.screen;
    const POINT typeArrow{openBox->left + 367, openBox->top + 234};
    ASSERT_TRUE(s.click(typeArrow));
    const RECT typeList{openBox->left + 150, openBox->top + 244, openBox->left + 400,
                        openBox->top + 284};
    ASSERT_TRUE(s.waitForChange(projects, typeList, 0.1)) << "the types did not drop";
    ASSERT_TRUE(s.hover(POINT{openBox->left + 157, openBox->top + 279}));
    ASSERT_TRUE(s.click(POINT{openBox->left + 157, openBox->top + 266}));
    EXPECT_TRUE(s.waitForChange(projects, files, 0.002)) << "the list was not refiltered";
    s.keep("files-of-type");
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return AsBefore(now, noBox, *openBox); }))
        << "Escape did not close the Open box";

    // 9. Preferences, Shortcut: the list scrolls to its last action and a
    // row is chosen by a click.
    const std::optional<RECT> preferences = s.commandDialog(37054);
    ASSERT_TRUE(preferences) << s.app().said();
    const RECT sheet = *preferences;
    // The "Shortcut" tab leads the upper row of tabs.
    ASSERT_TRUE(s.click(POINT{sheet.left + 47, sheet.top + 44}));
    const RECT list{sheet.left + 31, sheet.top + 134, sheet.left + 477, sheet.top + 308};
    ASSERT_TRUE(s.waitForScreen([&](const XwdImage& now) { return darkShare(now, list) > 0.01; }))
        << "no shortcut list";
    const XwdImage page = s.screen;
    ASSERT_TRUE(s.click(POINT{sheet.left + 100, sheet.top + 158}));
    EXPECT_TRUE(s.waitForChange(page, list, 0.01)) << "no row was chosen";
    const XwdImage chosen = s.screen;
    ASSERT_TRUE(s.keys("End")) << s.failed;
    EXPECT_TRUE(s.waitForChange(chosen, list, 0.05)) << "the list did not scroll to its end";
    s.keep("shortcut-scrolled");
    // The page's other controls stay drawn: the "Category:" line above the
    // list is as it was.
    const RECT category{sheet.left + 31, sheet.top + 110, sheet.left + 360, sheet.top + 128};
    EXPECT_EQ(CompareScreens(s.screen, page, {category}).same,
              (category.right - category.left) * (category.bottom - category.top))
        << "the category line was painted over";
    // The Category list drops; "Rendering", chosen with the pointer,
    // fills the list with that category's actions: its lower rows, which
    // the dropped list never covers, change.
    const XwdImage allActions = s.screen;
    ASSERT_TRUE(s.click(POINT{sheet.left + 360, sheet.top + 98}));
    const RECT categories{sheet.left + 108, sheet.top + 110, sheet.left + 370, sheet.top + 214};
    EXPECT_TRUE(s.waitForChange(allActions, categories, 0.1)) << "the Category list did not drop";
    s.keep("category-dropped");
    // Against the list as it stands with the keyboard on the Category box.
    const XwdImage dropped = s.screen;
    ASSERT_TRUE(s.hover(POINT{sheet.left + 140, sheet.top + 168}));
    ASSERT_TRUE(s.click(POINT{sheet.left + 140, sheet.top + 181}));
    const RECT lowerRows{list.left, sheet.top + 220, list.right, list.bottom};
    EXPECT_TRUE(s.waitForChange(dropped, lowerRows, 0.01))
        << "the list did not follow the category";
    s.keep("category-chosen");
}
