// The program as a new user meets it, driven only through the X display
// (ScenarioDriver.h): every render type shows the scene as it is, a frame
// change is seen in the camera's view, the tool-bar rows stay put, no text
// is code or cut (nor a row of the action lists), the wheel scrolls a
// list, the tools say how they end, a plug-in's source window has the
// scene's menus, and a long use with repeated play-backs ends cleanly. A second run does
// it on a desktop with a window manager (openbox): the first click into
// another program's window reaches it, its menus close on a click outside,
// and the keyboard comes back after a dialog. Screenshots are kept as
// build/screenshots/scenario-desktop-*.png.
#include "app/AppResource.h"
#include "app/shell/tests/ScenarioDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace mrvtest;

namespace
{
/// The first pixel that `is` holds for, column by column from the left.
std::optional<POINT> FirstPixel(const XwdImage& screen, const RECT& r,
                                const std::function<bool(uint32_t)>& is)
{
    for (int x = r.left; x < r.right; ++x)
        for (int y = r.top; y < r.bottom; ++y)
            if (is(screen.At(x, y)))
                return POINT{x, y};
    return std::nullopt;
}

/// The labels that texts the program was given show as they stand: the
/// labels of vista points and rivers its descriptions name so.
bool GivenLabel(const std::string& word)
{
    for (const char* stem : {"VistaPoint_", "River_", "RoadTemplate_"})
        if (word.rfind(stem, 0) == 0)
            return true;
    return false;
}

/// A word as code spells a class: two capitalised humps run together
/// ("NewSkyWithClouds"), a capitalised name with a number glued to it
/// ("Moon5"), or letters parted by "_" ("G3D_Scene").
bool CodeWord(const std::string& word)
{
    if (word.size() < 4 || GivenLabel(word))
        return false;
    const auto upper = [&](size_t i) { return std::isupper((unsigned char)word[i]) != 0; };
    const auto lower = [&](size_t i) { return std::islower((unsigned char)word[i]) != 0; };
    const auto digit = [&](size_t i) { return std::isdigit((unsigned char)word[i]) != 0; };
    int humps = 0;
    for (size_t i = 0; i + 1 < word.size(); ++i)
        humps += upper(i) && lower(i + 1);
    const bool letters = std::all_of(word.begin(), word.end(),
                                     [](char c) { return std::isalnum((unsigned char)c); });
    if (letters && humps >= 2 && upper(0))
        return true;
    if (letters && upper(0) && lower(1) && digit(word.size() - 1) && !digit(1))
        return true;
    for (size_t i = 1; i + 1 < word.size(); ++i)
        if (word[i] == '_' && std::isalpha((unsigned char)word[i - 1]) &&
            std::isalpha((unsigned char)word[i + 1]))
            return true;
    return false;
}

/// The words of the texts that read as code.
std::vector<std::string> CodeWords(const std::vector<std::string>& texts)
{
    std::vector<std::string> found;
    for (const std::string& text : texts)
    {
        std::string word;
        for (size_t i = 0; i <= text.size(); ++i)
        {
            const char c = i < text.size() ? text[i] : ' ';
            if (std::isalnum((unsigned char)c) || c == '_')
                word += c;
            else
            {
                if (CodeWord(word))
                    found.push_back(text);
                word.clear();
            }
        }
    }
    return found;
}

/// Every text the program shows now: the items of its trees and lists, its
/// fields and its buttons.
std::vector<std::string> ShownTexts(MorvaneScenario& s)
{
    std::vector<std::string> all = s.itemTexts();
    for (const std::string& field : s.fields())
        all.push_back(field);
    for (const auto& [text, control] : s.controls())
        all.push_back(text);
    return all;
}

std::string Listed(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : " | ") + text;
    return all.empty() ? "nothing" : all;
}

/// Every row of the list that has the keyboard, paged through with the
/// keyboard from its first row to its last.
void EveryRow(MorvaneScenario& s, std::vector<std::string>* rows)
{
    const auto shown = [&]
    {
        const std::vector<std::string> texts = s.itemTexts();
        return std::set<std::string>(texts.begin(), texts.end());
    };
    std::set<std::string> page = shown(), last;
    ASSERT_TRUE(s.keys("End")) << s.failed;
    ASSERT_TRUE(WaitUntil([&] { return (last = shown()) != page; })) << "End did not scroll";
    ASSERT_TRUE(s.keys("Home")) << s.failed;
    ASSERT_TRUE(WaitUntil([&] { return (page = shown()) != last; })) << "Home did not scroll";
    rows->insert(rows->end(), page.begin(), page.end());
    constexpr int kMostPages = 60;
    for (int k = 0; k < kMostPages && page != last; ++k)
    {
        const std::set<std::string> before = page;
        // From the first row the first Page Down only goes to the page's
        // last row.
        ASSERT_TRUE(s.keys(k == 0 ? "Next Next" : "Next")) << s.failed;
        ASSERT_TRUE(WaitUntil([&] { return (page = shown()) != before; })) << "Next did not scroll";
        rows->insert(rows->end(), page.begin(), page.end());
    }
    EXPECT_EQ(page, last) << "the last page was not reached";
}

/// The texts of the program's windows read as words and fit their
/// controls.
void TextsReadAndFit(MorvaneScenario& s, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(Listed(CodeWords(ShownTexts(s))), "nothing") << "code shown to the user";
    EXPECT_EQ(Listed(s.cuts()), "nothing") << "texts cut";
}

/// The views lie where they lay: the tool bars kept their rows.
bool PortsAsBefore(MorvaneScenario& s, const std::map<std::string, RECT>& before)
{
    if (!s.readViews() || s.ports.size() != before.size())
        return false;
    for (const auto& [type, r] : before)
    {
        const RECT now = s.ports[type];
        if (now.left != r.left || now.top != r.top || now.right != r.right ||
            now.bottom != r.bottom)
            return false;
    }
    return true;
}

/// 1. In the default type the perspective view shows the terrain's
/// surface, not only its box; the camera's view in Smooth OpenGL shows the
/// grassy terrain and the red block and keeps its caption; every other
/// type draws a picture of its own.
void EveryRenderTypeShowsTheScene(MorvaneScenario& s)
{
    SCOPED_TRACE("render types");
    const RECT perspective = s.ports["Perspective"];
    ASSERT_TRUE(s.waitForStill(perspective));
    EXPECT_GT(PixelShare(s.screen, perspective, Grassy), 0.004)
        << "the terrain's surface is not drawn in the perspective view";
    s.keep("desktop-skeleton");
    // The view through the demo camera, from its caption's menu: the
    // camera, then the sun's shadow map, end it.
    const XwdImage before = s.screen;
    ASSERT_TRUE(s.rightClick(POINT{perspective.left + 30, perspective.top + 6}));
    ASSERT_TRUE(WaitUntil([&] { return !s.popups().empty(); })) << "no caption menu";
    ASSERT_TRUE(s.keys("Up Up Return")) << s.failed;
    ASSERT_TRUE(s.waitForChange(before, perspective, 0.05)) << "no camera view";
    ASSERT_TRUE(s.click(POINT{perspective.left + 20, perspective.top + 40}));
    const RECT caption{perspective.left + 2, perspective.top + 1, perspective.left + 110,
                       perspective.top + 14};
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.press("RenderFlatCommand"));
    EXPECT_TRUE(s.waitForScreen(
        [&](const XwdImage& now)
        {
            return PixelShare(now, perspective, Grassy) > 0.15 &&
                   PixelShare(now, perspective, Reddish) > 0.0005 &&
                   PixelShare(now, caption, Whitish) > 0.02;
        }))
        << "Smooth OpenGL lost the terrain, the red block or the caption";
    s.keep("desktop-smooth-opengl");
    const XwdImage smooth = s.screen;
    struct Type
    {
        const char* button;
        std::function<bool(const XwdImage&)> shows;
    };
    const Type types[] = {
        {"RenderBoundingBoxCommand", [](const XwdImage&) { return true; }},
        {"RenderWireframeCommand",
         [&](const XwdImage& now) { return PixelShare(now, perspective, Grassy) > 0.004; }},
        {"RenderZBufferCommand",
         [&](const XwdImage& now) { return PixelShare(now, perspective, Tinted) > 0.3; }},
        {"RenderSkeletonCommand",
         [&](const XwdImage& now) { return PixelShare(now, perspective, Grassy) > 0.004; }},
    };
    XwdImage last = smooth;
    for (const Type& type : types)
    {
        SCOPED_TRACE(type.button);
        ASSERT_TRUE(s.press(type.button));
        EXPECT_TRUE(
            s.waitForScreen([&](const XwdImage& now)
                            { return !Unchanged(now, last, perspective) && type.shows(now); }))
            << "the view did not show its picture";
        s.keep(std::string("desktop-") + type.button);
        ASSERT_TRUE(s.waitForStill(perspective));
        last = s.screen;
    }
}

/// 2. The tool-bar rows stay put whatever is selected.
void TheToolBarRowsStayPut(MorvaneScenario& s)
{
    SCOPED_TRACE("tool-bar rows");
    ASSERT_TRUE(s.readViews());
    const std::map<std::string, RECT> before = s.ports;
    const RECT front = s.ports["Front"], top = s.ports["Top"];
    ASSERT_TRUE(s.press("SelectionContext"));
    const std::vector<std::pair<POINT, const char*>> clicks = {
        {MorvaneScenario::Middle(top), "Ground"},
        {POINT{front.left + 40, front.top + 60}, nullptr},
    };
    for (const auto& click : clicks)
    {
        const POINT at = click.first;
        const char* label = click.second;
        ASSERT_TRUE(s.click(at));
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                return s.readViews() && (label ? s.isSelected(label) : s.selected.empty()) &&
                       PortsAsBefore(s, before);
            }))
            << "the views moved as " << (label ? label : "nothing") << " was selected";
    }
}

/// The red block's outline in the front view, unselected.
std::optional<POINT> RedBlock(MorvaneScenario& s)
{
    const RECT front = s.ports["Front"];
    if (!s.waitForStill(front))
        return std::nullopt;
    return FirstPixel(s.screen,
                      RECT{front.left + (front.right - front.left) / 4, front.top, front.right,
                           front.bottom - (front.bottom - front.top) / 5},
                      [](uint32_t p) { return Red(p) > 150 && Green(p) < 100 && Blue(p) < 100; });
}

/// 3. The red block keyed with automatic keys and kept selected: each
/// frame step shows in the camera's view (the camera flies between the
/// frames); the frame field takes Ctrl+A as a field does; with nothing
/// selected a play-back runs through the camera's view, three times.
void FramesShowInTheCameraView(MorvaneScenario& s)
{
    SCOPED_TRACE("frames");
    const RECT camera = s.ports["Perspective"];
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_ANIMATE));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.animator[ID_ANIM_ANIMATE].checked; }));
    const std::optional<POINT> edge = RedBlock(s);
    ASSERT_TRUE(edge) << "no red block in the front view";
    ASSERT_TRUE(s.click(*edge));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.isSelected("Red block"); }))
        << "the block was not selected";
    ASSERT_TRUE(s.press("MoveContext"));
    ASSERT_TRUE(s.waitForStill(s.ports["Front"]));
    const XwdImage still = s.screen;
    ASSERT_TRUE(s.drag(*edge, POINT{edge->x + 30, edge->y - 10}));
    ASSERT_TRUE(s.waitForChange(still, s.ports["Front"])) << "the block did not move";
    for (const int step : {ID_ANIM_NEXT_FRAME, ID_ANIM_LAST_FRAME, ID_ANIM_FIRST_FRAME})
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(s.waitForStill(camera));
        const XwdImage shown = s.screen;
        ASSERT_TRUE(s.pressAnimator(step));
        EXPECT_TRUE(s.waitForChange(shown, camera, 0.01))
            << "the camera's view kept the frame before";
        EXPECT_TRUE(s.readViews() && s.isSelected("Red block"));
    }
    s.keep("desktop-frame-shown");
    ASSERT_TRUE(s.pressAnimator(ID_ANIM_ANIMATE));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && !s.animator[ID_ANIM_ANIMATE].checked; }));

    // Ctrl+A in the frame field selects its text, which "3" replaces; the
    // automatic keys stay off.
    ASSERT_TRUE(s.pressAnimator(0));
    ASSERT_TRUE(s.keys("ctrl+a 3 Return")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.frameNow == 3; }))
        << "the typed frame was not taken: " << s.frameNow;
    EXPECT_FALSE(s.animator[ID_ANIM_ANIMATE].checked) << "Ctrl+A switched the automatic keys";

    // Nothing selected: every play-back shows the whole scene's frames in
    // the active view (the camera flies through it), and Stop ends it.
    const RECT front = s.ports["Front"];
    ASSERT_TRUE(s.press("SelectionContext"));
    ASSERT_TRUE(s.click(POINT{front.left + 40, front.top + 60}));
    ASSERT_TRUE(WaitUntil([&] { return s.readViews() && s.selected.empty(); }));
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(s.waitForStill(front));
        const XwdImage stopped = s.screen;
        const RECT stop = s.animator[ID_ANIM_STOP].rect;
        ASSERT_TRUE(s.pressAnimator(ID_ANIM_PLAY_FORWARD));
        EXPECT_TRUE(s.waitForChange(stopped, front, 0.0005)) << "the play-back showed nothing";
        ASSERT_TRUE(s.click(MorvaneScenario::Middle(stop)));
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                return s.readViews() && s.animator[ID_ANIM_PLAY_FORWARD].enabled &&
                       !s.animator[ID_ANIM_PLAY_FORWARD].checked;
            }))
            << "the play-back did not stop";
        EXPECT_TRUE(s.app().running());
    }
}

/// 4. The scene tree and the pages of the objects a person opens read as
/// words and fit their controls.
void NamesReadAsWords(MorvaneScenario& s)
{
    SCOPED_TRACE("names");
    TextsReadAndFit(s, "opened");
    for (const char* object : {"Scene", "Sky", "Ground", "Red block", "Demo camera"})
    {
        SCOPED_TRACE(object);
        const std::optional<POINT> item = s.item(object);
        ASSERT_TRUE(item) << object << " is not in the tree: " << Listed(s.itemTexts());
        ASSERT_TRUE(s.click(*item));
        // The scene selects nothing; the sky goes by an older label.
        ASSERT_TRUE(WaitUntil(
            [&]
            { return s.readViews() && (std::string(object) == "Scene" || !s.selected.empty()); }));
        // The first three pages of the object.
        std::vector<std::string> pages;
        for (const std::string& text : s.itemTexts())
            if (text == "Object Color" || text == "Manipulator" || text == "Settings" ||
                text == "Output" || text == "Clouds Drift  :OFF" || text == "Mesh Shader")
                pages.push_back(text);
        for (const std::string& page : pages)
        {
            const std::optional<POINT> node = s.item(page);
            if (!node)
                continue;
            ASSERT_TRUE(s.click(*node));
            ASSERT_TRUE(WaitUntil([&] { return !ShownTexts(s).empty(); }));
            TextsReadAndFit(s, page);
        }
    }
}

/// 5. The wheel scrolls the Shortcut list of the preferences under the
/// pointer; Escape closes them.
void TheWheelScrollsAList(MorvaneScenario& s)
{
    SCOPED_TRACE("wheel");
    const std::optional<RECT> preferences = s.commandDialog(37054);
    ASSERT_TRUE(preferences) << "no preferences";
    const RECT sheet = *preferences;
    // The "Shortcut" tab leads the upper row of tabs.
    ASSERT_TRUE(s.click(POINT{sheet.left + 47, sheet.top + 44}));
    const RECT list{sheet.left + 31, sheet.top + 134, sheet.left + 477, sheet.top + 308};
    ASSERT_TRUE(s.hover(MorvaneScenario::Middle(list)));
    ASSERT_TRUE(s.waitForStill(list));
    const XwdImage top = s.screen;
    ASSERT_TRUE(s.wheel(MorvaneScenario::Middle(list), 6));
    EXPECT_TRUE(s.waitForChange(top, list, 0.05)) << "the wheel did not scroll the list";
    s.keep("desktop-wheel");
    // Every action of the list reads as words.
    ASSERT_TRUE(s.click(POINT{sheet.left + 100, sheet.top + 158}));
    std::vector<std::string> rows;
    ASSERT_NO_FATAL_FAILURE(EveryRow(s, &rows));
    EXPECT_EQ(Listed(CodeWords(rows)), "nothing") << "code in the shortcut list";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Select Next Object"), rows.end())
        << Listed(rows);
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && !s.app().said().empty(); }));
}

/// 6. The Water Creation Wizard opens centred on the main window; the
/// lake question's lines keep the breaks they were given.
void TheWaterWizardIsCentred(MorvaneScenario& s)
{
    SCOPED_TRACE("water wizard");
    ASSERT_TRUE(s.take());
    const XwdImage before = s.screen;
    ASSERT_TRUE(s.keys("alt+z Return")) << s.failed;
    const std::optional<RECT> wizard = s.dialog();
    ASSERT_TRUE(wizard) << "no wizard";
    EXPECT_NE(s.texts().find("Start Lake Wizard"), std::string::npos);
    const POINT middle = MorvaneScenario::Middle(*wizard), frame = MorvaneScenario::Middle(s.frame);
    EXPECT_LE(std::abs(middle.x - frame.x), 2);
    EXPECT_LE(std::abs(middle.y - frame.y), 2);
    ASSERT_TRUE(s.waitForChange(before, *wizard, 0.2));
    // The tool-bar rows show no tip left over.
    const RECT bars{s.client.left, s.client.top, s.client.right, s.ports["Top"].top - 8};
    EXPECT_TRUE(Unchanged(s.screen, before, bars)) << "something over the tool bars";
    s.keep("desktop-water-wizard");
    // "Start Lake Wizard", the second button down its left side.
    ASSERT_TRUE(s.click(POINT{wizard->left + 79, wizard->top + 110}));
    ASSERT_TRUE(WaitUntil(
        [&] { return s.dialog() && s.texts().find("at least one lake") != std::string::npos; }))
        << "no lake question";
    EXPECT_EQ(Listed(s.cuts()), "nothing") << "the question's lines wrap again";
    s.keep("desktop-lake-question");
    // Yes picks the existing lake with the pointer; Escape leaves that.
    ASSERT_TRUE(s.keys("y")) << s.failed;
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
}

/// The palette's "Add branch" on the trunk drawn up from `foot` in the
/// front view: two points of a branch, then, without the right button, the
/// creation bar's trunk tool and a second trunk ended by the right button;
/// the branch stays drawn.
void ABranchStays(MorvaneScenario& s, POINT foot)
{
    SCOPED_TRACE("branch");
    const RECT front = s.ports["Front"];
    ASSERT_TRUE(s.dialog()) << "no plant editor palette";
    // "Add branch", 18 x 15 at (23, 22) of the palette's 81 x 138 units.
    const RECT& palette = s.dialogClient;
    const double ux = double(palette.right - palette.left) / 81,
                 uy = double(palette.bottom - palette.top) / 138;
    ASSERT_TRUE(s.click(POINT{LONG(palette.left + 32 * ux), LONG(palette.top + 29.5 * uy)}));
    EXPECT_TRUE(WaitUntil(
        [&] { return s.readViews() && s.info.find("branch starts") != std::string::npos; }))
        << "the branch tool does not say how it is used: " << s.info;
    const POINT d{foot.x + 50, foot.y - 45}, e{foot.x + 90, foot.y - 40};
    const RECT far{(d.x + e.x) / 2 - 6, (d.y + e.y) / 2 - 6, (d.x + e.x) / 2 + 6,
                   (d.y + e.y) / 2 + 6};
    ASSERT_TRUE(s.waitForStill(front));
    const XwdImage bare = s.screen;
    ASSERT_TRUE(s.click(POINT{foot.x + 6, foot.y - 28}));
    ASSERT_TRUE(s.click(d));
    ASSERT_TRUE(s.click(e));
    EXPECT_TRUE(s.waitForChange(bare, far, 0.02)) << "the branch is not drawn";
    // Another trunk, right of the first, ended by the right button.
    ASSERT_TRUE(s.readViews());
    const int before = s.objects;
    ASSERT_TRUE(s.press("PlantCreatorContext"));
    ASSERT_TRUE(WaitUntil(
        [&] { return s.readViews() && s.info.find("foot of the trunk") != std::string::npos; }))
        << s.info;
    const POINT other{foot.x + 200, foot.y};
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(s.click(POINT{other.x, other.y - 30 * k}));
    ASSERT_TRUE(s.rightClick(POINT{other.x, other.y - 30}));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 1; }))
        << "the second trunk made no plant";
    ASSERT_TRUE(s.waitForStill(front));
    const PixelMatch m = CompareScreens(s.screen, bare, {far});
    EXPECT_GE(double(m.total - m.same), 0.02 * double(m.total))
        << "the branch went when the second trunk ended";
    s.keep("desktop-branch-stays");
}

/// 7. The creation tools: a lake numbered from the scene's own, a vista
/// point drawn and selected where it is made, and a trunk whose tool says
/// how it ends.
void TheToolsSayHowTheyEnd(MorvaneScenario& s)
{
    SCOPED_TRACE("tools");
    const RECT top = s.ports["Top"], front = s.ports["Front"];
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.press("CreateLakeCommand"));
    EXPECT_TRUE(WaitUntil([&] { return s.item("Water 1").has_value(); }))
        << "the new lake is not the scene's first water: " << Listed(s.itemTexts());
    ASSERT_TRUE(s.waitForStill(top));
    const XwdImage noVista = s.screen;
    ASSERT_TRUE(s.readViews());
    const int objects = s.objects;
    ASSERT_TRUE(s.press("CreateTessinVistaPointCommand"));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == objects + 1; }));
    EXPECT_EQ(s.selected.size(), 1u) << "the vista point was not selected";
    EXPECT_TRUE(s.waitForChange(noVista, top, 0.0005)) << "the vista point is not drawn";
    s.keep("desktop-vista-point");

    // The trunk: the status line says how it ends; three clicks and the
    // right button make a plant.
    ASSERT_TRUE(s.press("PlantCreatorContext"));
    EXPECT_TRUE(WaitUntil(
        [&] { return s.readViews() && s.info.find("right button") != std::string::npos; }))
        << "the trunk tool does not say how it ends: " << s.info;
    const int before = s.objects;
    const POINT foot{front.left + 120, front.top + (front.bottom - front.top) * 2 / 3};
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(s.click(POINT{foot.x + 4 * k, foot.y - 30 * k}));
    ASSERT_TRUE(s.rightClick(POINT{foot.x + 8, foot.y - 90}));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.objects == before + 1; }))
        << "the trunk made no plant";
    EXPECT_TRUE(
        WaitUntil([&] { return s.readViews() && s.info.find("palette") != std::string::npos; }))
        << "the plant editor does not say what to do: " << s.info;
    ASSERT_NO_FATAL_FAILURE(ABranchStays(s, foot));
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    ASSERT_TRUE(s.readViews());
    ASSERT_TRUE(s.press("SelectionContext"));
    // Changed, the project can be saved.
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.buttonEnabled["SaveSceneCommand"]; }))
        << "Save is not enabled after the changes (" << s.buttonEnabled.size() << " buttons)";
}

/// 8. Window > Customize Toolbars: every action its list offers reads as
/// words; Escape closes it.
void TheToolbarActionsReadAsWords(MorvaneScenario& s)
{
    SCOPED_TRACE("toolbar actions");
    ASSERT_TRUE(s.take());
    const XwdImage closed = s.screen;
    const std::optional<RECT> toolbars = s.commandDialog(37043);
    ASSERT_TRUE(toolbars) << "no tool-bar box";
    const RECT box = *toolbars;
    // The first row of "Actions", right of the tool-bar list.
    ASSERT_TRUE(s.click(POINT{box.left + 302, box.top + 88}));
    std::vector<std::string> rows;
    ASSERT_NO_FATAL_FAILURE(EveryRow(s, &rows));
    EXPECT_EQ(Listed(CodeWords(rows)), "nothing") << "code in the actions list";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Selection Filter"), rows.end()) << Listed(rows);
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return Unchanged(now, closed, box); }))
        << "Escape did not close the tool-bar box";
}

/// 9. An L-system source opened by File > Open: its window's menus hold
/// the plug-ins' creators, importers and exporters as the scene's do, and
/// its actions read as words.
void TheSourceWindowHasEveryMenu(MorvaneScenario& s)
{
    SCOPED_TRACE("source window");
    const std::string source = s.stage().file("project/shrub.l");
    std::ofstream(source) << "B.TAG = 1;\n";
    ASSERT_TRUE(s.keys("ctrl+o")) << s.failed;
    ASSERT_TRUE(s.dialog()) << "Ctrl+O opened nothing";
    ASSERT_TRUE(s.type(source)) << s.failed;
    ASSERT_TRUE(s.keys("Return")) << s.failed;
    ASSERT_TRUE(
        WaitUntil([&] { return s.readViews() && !MenuOf(s.menuBar, "&L-Systems").empty(); }))
        << "no source window: " << s.menuBar;
    EXPECT_NE(MenuOf(s.menuBar, "&Create").find(":Camera"), std::string::npos) << s.menuBar;
    EXPECT_NE(MenuOf(s.menuBar, "&Import").find(":3DS..."), std::string::npos) << s.menuBar;
    EXPECT_NE(MenuOf(s.menuBar, "&Export").find(":3DS..."), std::string::npos) << s.menuBar;
    for (const char* title : {"Wi&zards", "&Render", "Tools", "&View"})
        EXPECT_EQ(Listed(CodeWords({MenuOf(s.menuBar, title)})), "nothing") << title;
    if (s.take())
        s.keep("desktop-source-window");
}

/// File > Exit: after changes the save question and "No"; a clean end.
void ExitWithoutSaving(MorvaneScenario& s, bool changed)
{
    SCOPED_TRACE("exit");
    const std::vector<unsigned char> stored = ReadBytes(s.project);
    ASSERT_TRUE(s.keys("Escape")) << s.failed;
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(WaitUntil([&] { return !s.popups().empty(); })) << "no File menu";
    ASSERT_TRUE(s.keys("x")) << s.failed;
    if (changed)
    {
        ASSERT_TRUE(s.dialog()) << "no save question";
        ASSERT_TRUE(s.keys("n")) << s.failed;
    }
    EXPECT_EQ(s.app().finish(), 0u) << s.lastSaid();
    EXPECT_EQ(ReadBytes(s.project), stored);
}

} // namespace

TEST(MorvaneScenario, EveryViewTellsTheTruthAndEveryNameReadsAsWords)
{
    MorvaneScenario s(kDesktopScreen);
    MRV_SCENARIO_OR_SKIP(s);
    ASSERT_TRUE(s.started) << s.app().said();
    ASSERT_TRUE(s.ports.count("Perspective") && s.ports.count("Front")) << s.app().said();
    // The main window's X window, found before anything covers its middle.
    ASSERT_FALSE(s.window().empty()) << s.failed;
    ASSERT_NO_FATAL_FAILURE(EveryRenderTypeShowsTheScene(s));
    ASSERT_NO_FATAL_FAILURE(TheToolBarRowsStayPut(s));
    ASSERT_NO_FATAL_FAILURE(FramesShowInTheCameraView(s));
    ASSERT_NO_FATAL_FAILURE(NamesReadAsWords(s));
    ASSERT_NO_FATAL_FAILURE(TheWheelScrollsAList(s));
    ASSERT_NO_FATAL_FAILURE(TheWaterWizardIsCentred(s));
    ASSERT_NO_FATAL_FAILURE(TheToolsSayHowTheyEnd(s));
    ASSERT_NO_FATAL_FAILURE(TheToolbarActionsReadAsWords(s));
    ASSERT_NO_FATAL_FAILURE(TheSourceWindowHasEveryMenu(s));
    ASSERT_NO_FATAL_FAILURE(ExitWithoutSaving(s, true));
}

TEST(MorvaneScenario, OnADesktopTheFocusFollowsTheClicks)
{
    std::optional<Openbox> wm;
    MorvaneScenario s(kDesktopScreen, [&](const DisplayStage& stage) { wm.emplace(stage); });
    MRV_SCENARIO_OR_SKIP(s);
    MRV_OPENBOX_OR_SKIP(wm);
    ASSERT_TRUE(s.started) << s.app().said();
    // A window manager holds the program's window in a frame of its own:
    // the keyboard is with the window of the program's name.
    EXPECT_EQ(s.focusedName(), "Morvane") << "the main window has not the keyboard";

    // Rasterlook beside it, on a picture of its own.
    const std::string picture = s.stage().file("picture.bmp");
    ASSERT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) +
                           " -size 160x120 gradient:red-blue -type TrueColor " +
                           QuoteArgument("BMP3:" + picture)));
    ScriptedApp viewer(s.stage().x(), {MRV_RASTERLOOK, picture}, s.stage().env({"MRV_SCRIPTED=1"}));
    ASSERT_TRUE(viewer.waitFor("SHOWN\n")) << viewer.said();
    const std::string state = viewer.ask("state", "STATE ");
    ASSERT_TRUE(viewer.waitFor("SHOWN\n"));
    long l = 0, t = 0, r = 0, b = 0;
    const size_t at = state.find(" frame ");
    ASSERT_NE(at, std::string::npos) << state;
    ASSERT_EQ(std::sscanf(state.c_str() + at, " frame %ld %ld %ld %ld", &l, &t, &r, &b), 4);
    const RECT frame{LONG(l), LONG(t), LONG(r), LONG(b)};
    // Its menu bar below its caption: File, Edit, View.
    const POINT view{frame.left + 98, frame.top + 31}, file{frame.left + 23, frame.top + 31};
    const RECT menu{frame.left + 80, frame.top + 40, frame.left + 260, frame.top + 140};
    ASSERT_TRUE(s.take());
    const XwdImage closed = s.screen;

    // The first click into it, while the main window is active, opens its
    // View menu; a click on the main window closes the menu, as Escape
    // does.
    ASSERT_TRUE(s.click(view));
    EXPECT_TRUE(s.waitForChange(closed, menu, 0.1)) << "the first click was lost";
    s.keep("desktop-viewer-menu");
    ASSERT_TRUE(s.click(MorvaneScenario::Middle(s.ports["Top"])));
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return Unchanged(now, closed, menu); }))
        << "a click outside left the menu open";
    ASSERT_TRUE(s.click(view));
    ASSERT_TRUE(s.waitForChange(closed, menu, 0.1)) << "the menu did not open again";
    // The first Escape closes the menu, the second leaves the menu bar.
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "Escape", "Escape"}));
    EXPECT_TRUE(s.waitForScreen([&](const XwdImage& now) { return Unchanged(now, closed, menu); }))
        << "Escape left the menu open; the keyboard is with " << s.focusedName();

    // Its File > Exit ends it.
    ASSERT_TRUE(s.click(file));
    ASSERT_TRUE(s.waitForChange(
        closed, RECT{frame.left + 10, frame.top + 40, frame.left + 200, frame.top + 140}, 0.1))
        << "no File menu";
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "x"}));
    EXPECT_EQ(viewer.finish(), 0u) << viewer.said();

    // The first click back in the main window selects what it points at.
    const std::optional<POINT> block = s.item("Red block");
    ASSERT_TRUE(block);
    ASSERT_TRUE(s.click(*block));
    EXPECT_TRUE(WaitUntil([&] { return s.readViews() && s.isSelected("Red block"); }))
        << "the first click into the main window was lost";

    // A dialog closed with Return gives the keyboard back: the same keys
    // open it again, with no click between.
    for (int time = 0; time < 2; ++time)
    {
        SCOPED_TRACE(time);
        ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "ctrl+l"}));
        const std::optional<RECT> box = s.dialog();
        ASSERT_TRUE(box) << "the keys went nowhere";
        ASSERT_TRUE(s.take());
        const XwdImage open = s.screen;
        ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "Return"}));
        const RECT shown = *box;
        ASSERT_TRUE(s.waitForChange(open, shown, 0.2)) << "Return did not close the box";
    }
    EXPECT_EQ(s.focusedName(), "Morvane") << "the keyboard did not come back";
    // File > Exit, the keys going where the window manager gives them.
    ASSERT_TRUE(s.openFirstMenu());
    ASSERT_TRUE(WaitUntil([&] { return !s.popups().empty(); })) << "no File menu";
    ASSERT_TRUE(RunXdotool(s.stage().x(), {"key", "x"}));
    EXPECT_EQ(s.app().finish(), 0u) << s.lastSaid();
}
