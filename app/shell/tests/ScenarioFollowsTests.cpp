// The program on a desktop with a window manager (openbox), driven only
// through the X display (ScenarioDriver.h). Every view follows every change:
// the camera's view in a rendered type shows a deletion, its undo and a
// frame step after keys, the Top view a sea bed as soon as the ocean wizard
// digs it (and again once the ground is selected), the Cells Selection
// Filter's list fits its names and the scene tree's "+" opens a branch at
// one click. Windows keep their place and the keyboard: the painter, a
// wizard and the Render Options stay above the main window after a click on
// it and a switcher finds the painter, the keyboard comes back once
// Rasterlook closes, and the split of the scene tree and the pages is where
// it was after a restore and a maximise. Screenshots are kept as
// build/screenshots/scenario-follows-*.png.
#include "app/AppResource.h"
#include "app/shell/tests/ScenarioDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// The map of heights below the ground, cyan, also under the selection's
/// grey: neither the blue of the sea's lines nor the sky of a camera's
/// preview, whose green stays nearer its red.
bool BelowGround(uint32_t p)
{
    return Green(p) > 180 && Blue(p) > 180 && Green(p) > Red(p) + 100 && Blue(p) > Red(p) + 100;
}
/// The navy caption bar of the property editor.
bool Navy(uint32_t p)
{
    return Blue(p) > 100 && Red(p) < 40 && Green(p) < 40;
}

/// The pixels of the rectangle that `is` holds for, in a box round them;
/// nullopt when there are none.
std::optional<RECT> BoxOf(const XwdImage& screen, const RECT& r,
                          const std::function<bool(uint32_t)>& is)
{
    std::optional<RECT> box;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (is(screen.At(x, y)))
            {
                if (!box)
                    box = RECT{x, y, x + 1, y + 1};
                box->left = std::min<LONG>(box->left, x);
                box->top = std::min<LONG>(box->top, y);
                box->right = std::max<LONG>(box->right, x + 1);
                box->bottom = std::max<LONG>(box->bottom, y + 1);
            }
    return box;
}

/// The picture of the last rendering, which the program keeps in a folder
/// of its own in the temporary folder, is there.
bool LastRenderedPicture(const std::string& folder)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == "~MRVTMP.JPG" && it->file_size(error) > 0)
            return true;
    return false;
}

/// The perspective view through the demo camera, from its caption's menu,
/// made the active view by a click into its sky.
void LookThroughTheCamera(MorvaneScenario& s)
{
    const RECT view = s.ports["Perspective"];
    ASSERT_TRUE(s.waitForStill(view));
    const XwdImage before = s.screen;
    ASSERT_TRUE(s.rightClick(POINT{view.left + 30, view.top + 6}));
    ASSERT_TRUE(WaitUntil([&] { return !s.popups().empty(); })) << "no caption menu";
    ASSERT_TRUE(s.keysWhereFocused("Up Up Return")) << s.failed;
    ASSERT_TRUE(s.waitForChange(before, view, 0.05)) << "no camera view";
    ASSERT_TRUE(s.click(POINT{view.left + 20, view.top + 40}));
}

/// Where two takes of the rectangle differ, in a box; nullopt where they
/// do not.
std::optional<RECT> DifferenceBox(const XwdImage& now, const XwdImage& before, const RECT& r)
{
    std::optional<RECT> box;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (now.At(x, y) != before.At(x, y))
            {
                if (!box)
                    box = RECT{x, y, x + 1, y + 1};
                box->left = std::min<LONG>(box->left, x);
                box->top = std::min<LONG>(box->top, y);
                box->right = std::max<LONG>(box->right, x + 1);
                box->bottom = std::max<LONG>(box->bottom, y + 1);
            }
    return box;
}

/// 1. In Smooth OpenGL and then in Draft, Delete takes the red block out
/// of the camera's view (its pixels change) and Undo brings it back (they
/// change again). The block stands where Smooth OpenGL's deletion changed
/// the view: a software rendering shows its picture only once it is done.
void TheCameraViewFollowsADeletionAndItsUndo(MorvaneScenario& s)
{
    SCOPED_TRACE("deletion");
    ASSERT_NO_FATAL_FAILURE(LookThroughTheCamera(s));
    const RECT view = s.ports["Perspective"];
    std::optional<RECT> block;
    for (const char* type : {"RenderFlatCommand", "RenderZBufferCommand"})
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(s.readViews() && s.press(type));
        ASSERT_TRUE(s.waitForScreen([&](const XwdImage& now)
                                    { return PixelShare(now, view, Tinted) > 0.3; }))
            << "no picture of the type";
        const std::optional<POINT> item = s.item("Red block");
        ASSERT_TRUE(item);
        ASSERT_TRUE(s.click(*item));
        ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.isSelected("Red block"); }));
        ASSERT_TRUE(
            WaitUntil([&] { return s.readViews() && s.buttonEnabled["DeleteSelectedCommand"]; }));
        ASSERT_TRUE(s.waitForStill(view));
        const XwdImage shown = s.screen;
        const int objects = s.objects;
        ASSERT_TRUE(s.press("DeleteSelectedCommand"));
        ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == objects - 1; }))
            << "the block was not deleted";
        if (!block)
        {
            ASSERT_TRUE(s.waitForChange(shown, view, 0.005)) << "the view kept the deleted block";
            ASSERT_TRUE(s.waitForStill(view));
            block = DifferenceBox(s.screen, shown, view);
            ASSERT_TRUE(block) << "nothing changed where the block stood";
        }
        // Most of the block's place shows something else now.
        EXPECT_TRUE(s.waitForChange(shown, *block, 0.3)) << "the view kept the deleted block";
        ASSERT_TRUE(s.waitForStill(view));
        s.keep(std::string("follows-deleted-") + type);
        const XwdImage deleted = s.screen;
        ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.buttonEnabled["UndoCommand"]; }));
        ASSERT_TRUE(s.press("UndoCommand"));
        ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == objects; }));
        EXPECT_TRUE(s.waitForChange(deleted, *block, 0.3))
            << "the view did not show the block back";
        ASSERT_TRUE(s.waitForStill(view));
        s.keep(std::string("follows-undone-") + type);
    }
}

/// 2. In Draft, a key set by moving the block with the automatic keys on,
/// then a frame step: the camera's view shows the next frame.
void TheCameraViewInDraftFollowsAFrameStepAfterKeys(MorvaneScenario& s)
{
    SCOPED_TRACE("frame step");
    const RECT camera = s.ports["Perspective"], front = s.ports["Front"];
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_ANIMATE));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.animator[ID_ANIM_ANIMATE].checked; }));
    ASSERT_TRUE(s.press("MoveContext"));
    ASSERT_TRUE(s.waitForStill(front));
    // Below the view's caption.
    const RECT below{front.left, front.top + 16, front.right, front.bottom};
    const std::optional<RECT> outline =
        BoxOf(s.screen, below, [](uint32_t p) { return Whitish(p); });
    ASSERT_TRUE(outline) << "the selected block is not drawn in the front view";
    const POINT edge{outline->left, (outline->top + outline->bottom) / 2};
    ASSERT_TRUE(s.drag(edge, POINT{edge.x + 30, edge.y - 10}));
    ASSERT_TRUE(s.waitForStill(camera));
    const XwdImage keyed = s.screen;
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_NEXT_FRAME));
    EXPECT_TRUE(s.waitForChange(keyed, camera, 0.01)) << "the Draft view kept the frame before";
    EXPECT_TRUE(
        s.waitForScreen([&](const XwdImage& now) { return PixelShare(now, camera, Tinted) > 0.3; }))
        << "the Draft view shows no rendered picture";
    s.keep("follows-frame-step");
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_ANIMATE));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && !s.animator[ID_ANIM_ANIMATE].checked; }));
    ASSERT_TRUE(s.press("SelectionContext"));
    // The camera's view drawn again by lines, for the steps that follow.
    ASSERT_TRUE(s.click(POINT{camera.left + 20, camera.top + 40}));
    ASSERT_TRUE(s.readViews() && s.press("RenderSkeletonCommand"));
    ASSERT_TRUE(s.waitForStill(camera));
}

/// 3. The scene tree's "+" before the ground opens its branch at one
/// click; the Cells Selection Filter of a tree's page fits its names.
void TheTreeOpensAtOneClickAndTheFilterFits(MorvaneScenario& s)
{
    SCOPED_TRACE("tree and filter");
    ASSERT_FALSE(s.item("Rock")) << "the ground's branch is open already";
    const std::optional<RECT> ground = s.itemPlace("Ground");
    ASSERT_TRUE(ground);
    // The button stands half an indent left of the item's text.
    constexpr int kHalfIndent = 9;
    ASSERT_TRUE(s.click(POINT{ground->left - kHalfIndent, (ground->top + ground->bottom) / 2}));
    EXPECT_TRUE(WaitUntil([&] { return s.item("Rock").has_value(); }))
        << "one click on the \"+\" did not open the branch";

    const std::optional<POINT> tree = s.item("Tree 1");
    ASSERT_TRUE(tree);
    ASSERT_TRUE(s.click(*tree));
    ASSERT_TRUE(WaitUntil([&] { return s.item("Cells Selection Filter  :ON").has_value(); }));
    ASSERT_TRUE(s.click(*s.item("Cells Selection Filter  :ON")));
    ASSERT_TRUE(WaitUntil([&] { return s.controls().count("cell type") > 0; }));
    EXPECT_EQ(s.cuts(), std::vector<std::string>()) << "the filter's texts are cut";
    ASSERT_TRUE(s.take());
    s.keep("follows-cells-filter");
}

/// The text of the control of the id in the dialog up now; empty when
/// none.
std::string TextOf(MorvaneScenario& s, int id)
{
    if (!s.dialog())
        return std::string();
    const std::string all = s.texts(), head = "TEXT " + std::to_string(id) + " ";
    const size_t at = all.find(head);
    return at == std::string::npos
               ? std::string()
               : all.substr(at + head.size(), all.find('\n', at) - at - head.size());
}

/// A shown field of the dialog up now holds the text.
bool FieldHolds(MorvaneScenario& s, const std::string& text)
{
    const std::vector<std::string> fields = s.fields();
    return std::find(fields.begin(), fields.end(), text) != fields.end();
}

/// 4. The ocean wizard on the demo: a near shore drawn in the Top view left
/// of the wizard, the far one by "Auto", a camera by "Automatic", and on
/// the surface step the land rebuilt: the sea bed shows in the Top view at
/// once, and still once the ground is selected.
void TheTopViewShowsTheSeaBedAtOnce(MorvaneScenario& s)
{
    SCOPED_TRACE("sea bed");
    // The wizard frame's buttons: "Next" (or "Exit" on the last step) and
    // "Exit" (or "Back").
    constexpr int kNext = 1184, kBack = 1185;
    const RECT top = s.ports["Top"];
    ASSERT_TRUE(s.keysWhereFocused("alt+z Return")) << s.failed;
    const std::optional<RECT> start = s.dialog();
    ASSERT_TRUE(start) << "no water wizard";
    // "Start Ocean Wizard", the third button down its left side.
    ASSERT_TRUE(s.click(POINT{start->left + 80, start->top + 176}));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(s, kBack) == "Exit"; })) << "no shores page";
    const std::optional<RECT> wizard = s.dialog();
    ASSERT_TRUE(wizard);
    const auto at = [&](int x, int y) { return POINT{wizard->left + x, wizard->top + y}; };
    ASSERT_TRUE(s.click(at(224, 174))); // the near shore's "Create"
    const POINT shore[] = {{top.left + 22, top.top + 91},
                           {top.left + 82, top.top + 191},
                           {top.left + 142, top.top + 291},
                           {top.left + 212, top.top + 351}};
    for (const POINT& p : shore)
        ASSERT_TRUE(s.click(p));
    ASSERT_TRUE(s.rightClick(shore[3]));
    ASSERT_TRUE(WaitUntil([&] { return s.dialog() && FieldHolds(s, "Line0"); })) << "no near shore";
    ASSERT_TRUE(s.click(at(289, 216))); // the far shore's "Auto"
    ASSERT_TRUE(WaitUntil([&] { return s.dialog() && FieldHolds(s, "Line1"); })) << "no far shore";
    // What lies outside the wizard is taken from here on.
    const RECT left{top.left, top.top, std::min(top.right, wizard->left), top.bottom};
    ASSERT_TRUE(s.waitForStill(left));
    // The map below the ground before the land is rebuilt.
    const double lines = PixelShare(s.screen, left, BelowGround);
    ASSERT_TRUE(s.click(at(371, 289))); // "Next"
    ASSERT_TRUE(WaitUntil([&] { return TextOf(s, kBack) == "Back"; })) << "no camera page";
    ASSERT_TRUE(s.click(at(168, 228))); // "Automatic"
    ASSERT_TRUE(WaitUntil([&] { return s.item("Camera03").has_value(); })) << "no camera";
    ASSERT_TRUE(s.click(at(371, 289))); // "Next", then rebuild the land
    ASSERT_TRUE(WaitUntil(
        [&] { return s.dialog() && s.texts().find("Rebuild Skin") != std::string::npos; }))
        << "no question about the land";
    ASSERT_TRUE(s.keysWhereFocused("Return")) << s.failed;
    constexpr double kBed = 0.001;
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now)
                                { return PixelShare(now, left, BelowGround) > lines + kBed; }))
        << "the Top view does not show the sea bed: " << PixelShare(s.screen, left, BelowGround)
        << " of the view below the ground, " << lines << " before";
    s.keep("follows-sea-bed");
    // The wizard's last step and its end.
    ASSERT_TRUE(WaitUntil([&] { return TextOf(s, kNext) == "Next"; }));
    ASSERT_TRUE(s.click(at(371, 289)));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(s, kNext) == "Exit"; }));
    ASSERT_TRUE(s.click(at(371, 289)));
    ASSERT_TRUE(WaitUntil([&] { return s.windowsNamed("morvane", "Water Wizard").empty(); }))
        << "the wizard did not end";
    // Selected, the ground is drawn in another layer: its map there is the
    // new one too.
    const std::optional<POINT> ground = s.item("Ground");
    ASSERT_TRUE(ground);
    ASSERT_TRUE(s.click(*ground));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.isSelected("Ground"); }));
    ASSERT_TRUE(s.waitForStill(top));
    EXPECT_GT(PixelShare(s.screen, left, BelowGround), lines + kBed)
        << "the selected ground shows its old map";
    s.keep("follows-sea-bed-selected");
}

/// 5. A window stays above the main window after a click on the main
/// window's menu bar: its place on the screen below its caption (which
/// turns inactive) shows the same. A window placed on the screen may draw
/// later: given the screen from before it came (`under`), what it shows is
/// taken once it covers most of what lay there.
void StaysAboveAfterAClickOnTheMainWindow(MorvaneScenario& s, const RECT& window, const char* what,
                                          const XwdImage* under = nullptr)
{
    SCOPED_TRACE(what);
    constexpr int kCaption = 22;
    const RECT below{window.left, window.top + kCaption, window.right, window.bottom};
    constexpr double kCovered = 0.5;
    if (under)
        ASSERT_TRUE(s.waitForChange(*under, below, kCovered)) << what << " was never drawn";
    ASSERT_TRUE(s.waitForStill(below));
    const XwdImage shown = s.screen;
    ASSERT_TRUE(s.click(POINT{s.client.right - 200, s.client.top - 10}));
    // The window manager raised what was clicked, or not, by now.
    ASSERT_TRUE(WaitUntil([&] { return s.focusedName() == "Morvane"; }));
    ASSERT_TRUE(s.waitForStill(below));
    // Behind the main window nearly all of it would show something else;
    // a button that loses the keyboard's mark changes a little.
    const PixelMatch m = CompareScreens(s.screen, shown, {below});
    EXPECT_GE(double(m.same), 0.95 * double(m.total)) << what << " fell behind the main window";
    s.keep(std::string("follows-above-") + what);
}

/// The painter (its question about a greyscale layer answered), found by
/// a switcher, then hidden again by its button.
void ThePainterStaysAboveAndASwitcherFindsIt(MorvaneScenario& s)
{
    SCOPED_TRACE("painter");
    ASSERT_TRUE(s.readViews() && s.take());
    const XwdImage under = s.screen;
    ASSERT_TRUE(s.press("ActivateLandscapePainterCommand"));
    std::vector<std::string> painter;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            if (s.focusedName() == "Information")
                s.keysWhereFocused("Return");
            return !(painter = s.windowsNamed("morvane", "Landscape Painter")).empty();
        }))
        << "no painter";
    std::optional<RECT> place;
    ASSERT_TRUE(WaitUntil([&] { return (place = s.placeOf(painter.front())).has_value(); }));
    ASSERT_NO_FATAL_FAILURE(StaysAboveAfterAClickOnTheMainWindow(s, *place, "the painter", &under));
    s.keep("follows-painter-above");
    // Alt+Tab goes to the painter and back.
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "alt+Tab"}));
    EXPECT_TRUE(WaitUntil([&] { return s.focusedName() == "Landscape Painter"; }))
        << "a switcher does not find the painter: the keyboard is with " << s.focusedName();
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "alt+Tab"}));
    ASSERT_TRUE(WaitUntil([&] { return s.focusedName() == "Morvane"; }));
    ASSERT_TRUE(s.readViews() && s.press("ActivateLandscapePainterCommand"));
    EXPECT_TRUE(WaitUntil([&] { return s.windowsNamed("morvane", "Landscape Painter").empty(); }))
        << "the painter's button did not hide it";
    if (s.take())
        s.keep("follows-painter-hidden");
}

/// The Render Options, modal: the keyboard stays with it; the rendering
/// that Render starts leaves the last rendered picture.
void TheRenderOptionsStayAbove(MorvaneScenario& s)
{
    SCOPED_TRACE("Render Options");
    ASSERT_TRUE(s.readViews() && s.press("FinalRenderingFrameCommand"));
    const std::optional<RECT> options = s.dialog();
    ASSERT_TRUE(options) << "no Render Options";
    ASSERT_NO_FATAL_FAILURE(
        StaysAboveAfterAClickOnTheMainWindow(s, *options, "the Render Options"));
    // The keyboard given back to it as a window manager gives it.
    const std::vector<std::string> box = s.windowsNamed("morvane", "Render Options");
    ASSERT_FALSE(box.empty());
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"windowfocus", "--sync", box.front()}));
    ASSERT_TRUE(WaitUntil([&] { return s.focusedName() == "Render Options"; }));
    // A file box it opens and that is cancelled gives the keyboard back to
    // it, not to the main window it holds off.
    const auto controls = s.controls();
    ASSERT_TRUE(controls.count("Insert")) << "no Insert button";
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(controls.at("Insert").rect)));
    const char* fileBox = "Select Bitmap Path";
    ASSERT_TRUE(WaitUntil([&] { return s.focusedName() == fileBox; })) << s.focusedName();
    ASSERT_TRUE(s.keysWhereFocused("Escape")) << s.failed;
    ASSERT_TRUE(WaitUntil([&] { return s.windowsNamed("morvane", fileBox).empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return s.focusedName() == "Render Options"; }))
        << "the keyboard went to " << s.focusedName();
    ASSERT_TRUE(s.keysWhereFocused("Return")) << s.failed; // "Render"
    ASSERT_TRUE(WaitUntil([&] { return s.windowsNamed("morvane", "Render Options").empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return LastRenderedPicture(s.stage().folder()); }))
        << "the rendering left no picture";
}

/// The Water Creation Wizard, left open for the end.
void TheWizardStaysAbove(MorvaneScenario& s)
{
    SCOPED_TRACE("wizard");
    ASSERT_TRUE(s.keysWhereFocused("alt+z Return")) << s.failed;
    const std::optional<RECT> wizard = s.dialog();
    ASSERT_TRUE(wizard) << "no wizard";
    ASSERT_NO_FATAL_FAILURE(StaysAboveAfterAClickOnTheMainWindow(s, *wizard, "the wizard"));
}

/// 6. Ctrl+R shows the last rendered picture in Rasterlook; closed by its
/// close box, the keyboard is back with the program: Ctrl+R at once, with
/// no click between, opens Rasterlook again.
void TheKeyboardComesBackWhenRasterlookCloses(MorvaneScenario& s)
{
    SCOPED_TRACE("Rasterlook");
    ASSERT_TRUE(s.click(POINT{s.ports["Front"].left + 40, s.ports["Front"].top + 60}));
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time);
        ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "ctrl+r"}));
        std::vector<std::string> viewer;
        ASSERT_TRUE(WaitUntil(
            [&] {
                return !(viewer = s.windowsNamed("rasterlook", "~MRVTMP.JPG - Rasterlook")).empty();
            }))
            << "Ctrl+R opened no Rasterlook; the keyboard is with " << s.focusedName();
        std::optional<RECT> place;
        ASSERT_TRUE(WaitUntil([&] { return (place = s.placeOf(viewer.front())).has_value(); }));
        ASSERT_TRUE(
            WaitUntil([&] { return s.focusedName().find("Rasterlook") != std::string::npos; }));
        // A click on it keeps it in front.
        ASSERT_TRUE(s.click(POINT{(place->left + place->right) / 2, place->bottom - 40}));
        ASSERT_TRUE(s.waitForStill(*place));
        const XwdImage front = s.screen;
        ASSERT_TRUE(s.waitForStill(*place));
        EXPECT_TRUE(Unchanged(s.screen, front, *place)) << "Rasterlook fell behind at a click";
        s.keep("follows-rasterlook");
        // Its close box, right on its caption.
        ASSERT_TRUE(s.click(POINT{place->right - 15, place->top + 11}));
        ASSERT_TRUE(WaitUntil(
            [&] { return s.windowsNamed("rasterlook", "~MRVTMP.JPG - Rasterlook").empty(); }))
            << "Rasterlook did not close";
        EXPECT_TRUE(WaitUntil([&] { return s.focusedName() == "Morvane"; }))
            << "the keyboard went to " << s.focusedName();
    }
}

/// 7. Restored and maximised again by the caption's box, the main window
/// shows the split of the scene tree and the pages where it was.
void TheSplitComesBackWithTheMaximisedWindow(MorvaneScenario& s)
{
    SCOPED_TRACE("split");
    ASSERT_TRUE(s.readViews());
    const RECT frame = s.frame;
    const auto split = [&](const XwdImage& screen, const RECT& pane) -> int
    {
        // The property editor's caption bar, down the middle of the pane.
        const int x = (pane.left + pane.right) / 2;
        for (int y = pane.top; y < pane.bottom; ++y)
            if (Navy(screen.At(x, y)))
                return y;
        return -1;
    };
    const RECT pane{s.ports["Front"].right + 8, s.client.top, s.client.right - 4,
                    s.ports["Perspective"].bottom};
    ASSERT_TRUE(s.waitForStill(pane));
    const int before = split(s.screen, pane);
    ASSERT_GT(before, pane.top) << "no caption bar of the property editor";
    // The maximise box, left of the close box.
    const auto maximiseBox = [](const RECT& f) { return POINT{f.right - 33, f.top + 11}; };
    ASSERT_TRUE(s.click(maximiseBox(frame)));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.frame.right < frame.right; }))
        << "the window was not restored";
    ASSERT_TRUE(s.click(maximiseBox(s.frame)));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.frame.right == frame.right; }))
        << "the window was not maximised";
    ASSERT_TRUE(s.waitForStill(pane));
    EXPECT_EQ(split(s.screen, pane), before) << "the split moved";
    s.keep("follows-split");
}

/// File > Exit and "No" to the save question.
void ExitWithoutSaving(MorvaneScenario& s)
{
    SCOPED_TRACE("exit");
    ASSERT_TRUE(s.keysWhereFocused("Escape")) << s.failed;
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(WaitUntil([&] { return !s.popups().empty(); })) << "no File menu";
    ASSERT_TRUE(s.keysWhereFocused("x")) << s.failed;
    if (s.dialog())
        ASSERT_TRUE(s.keysWhereFocused("n")) << s.failed;
    EXPECT_EQ(s.app().finish(), 0u) << s.lastSaid();
}
} // namespace

TEST(MorvaneScenario, OnADesktopEveryViewFollowsEveryChange)
{
    std::optional<Openbox> wm;
    MorvaneScenario s(kDesktopScreen, [&](const DisplayStage& stage) { wm.emplace(stage); });
    MRV_SCENARIO_OR_SKIP(s);
    MRV_OPENBOX_OR_SKIP(wm);
    ASSERT_TRUE(s.started) << s.app().said();
    // The main window's X window, found before anything covers its middle.
    ASSERT_FALSE(s.window().empty()) << s.failed;
    ASSERT_NO_FATAL_FAILURE(TheTreeOpensAtOneClickAndTheFilterFits(s));
    ASSERT_NO_FATAL_FAILURE(TheCameraViewFollowsADeletionAndItsUndo(s));
    ASSERT_NO_FATAL_FAILURE(TheCameraViewInDraftFollowsAFrameStepAfterKeys(s));
    ASSERT_NO_FATAL_FAILURE(TheTopViewShowsTheSeaBedAtOnce(s));
    ASSERT_NO_FATAL_FAILURE(ExitWithoutSaving(s));
}

TEST(MorvaneScenario, OnADesktopWindowsKeepTheirPlaceAndTheKeyboard)
{
    std::optional<Openbox> wm;
    MorvaneScenario s(kDesktopScreen, [&](const DisplayStage& stage) { wm.emplace(stage); });
    MRV_SCENARIO_OR_SKIP(s);
    MRV_OPENBOX_OR_SKIP(wm);
    ASSERT_TRUE(s.started) << s.app().said();
    // The main window's X window, found before anything covers its middle.
    ASSERT_FALSE(s.window().empty()) << s.failed;
    ASSERT_NO_FATAL_FAILURE(TheSplitComesBackWithTheMaximisedWindow(s));
    ASSERT_NO_FATAL_FAILURE(ThePainterStaysAboveAndASwitcherFindsIt(s));
    ASSERT_NO_FATAL_FAILURE(TheRenderOptionsStayAbove(s));
    ASSERT_NO_FATAL_FAILURE(TheKeyboardComesBackWhenRasterlookCloses(s));
    ASSERT_NO_FATAL_FAILURE(TheWizardStaysAbove(s));
    ASSERT_NO_FATAL_FAILURE(ExitWithoutSaving(s));
}
