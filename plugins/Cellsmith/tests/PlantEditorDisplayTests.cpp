// The plant editor in the real program, on an Xvfb screen with a copy of
// the program and the module beside it, used only through the display as a
// person uses it (xdotool), in one start: the creation bar's "Plant" draws
// a trunk in the top view and the right button finishes it; the palette
// "Plant Editor Tools" then stands beside it with its icons, and its
// buttons draw a side branch, which the views show whole once it is
// finished and after plant editing ends, select it and show the shift
// gizmo at its cells' mean end. Its close box hides it and gives the
// selection tool back. In the property editor the deformers' node menu
// opens on a right click and its "Add..." gives the plant's deformers a
// cell scale, whose page takes its factors. The screenshots are kept as
// build/screenshots/cellsmith-palette.png, cellsmith-shift.png and
// cellsmith-scale-page.png.
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"

#include "app/shell/tests/ViewsAnswer.h"
#include "platform/gdi.h"
#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace mrvtest;

namespace
{
/// The palette's size in dialog units, and its buttons' (the template's).
constexpr double kPaletteWidth = 81, kPaletteHeight = 138;
constexpr int kButtonWidth = 18, kButtonHeight = 15;
/// A button, where it stands and the bitmap of its action's icon.
struct PaletteButton
{
    int id;
    int x, y;
    unsigned icon;
};
constexpr PaletteButton kPaletteButtons[] = {
    {1008, 4, 4, IDB_PLANT_CREATOR},   {1010, 23, 4, IDB_INFO},
    {1011, 42, 4, IDB_SELECT},         {1020, 61, 4, IDB_DELETE},
    {1025, 23, 22, IDB_ADD_BRANCH},    {1026, 42, 22, IDB_ADD_FBOARD},
    {1029, 61, 22, IDB_AIR_BRUSH},     {1014, 4, 40, IDB_CUT},
    {1012, 23, 40, IDB_COPY},          {1013, 42, 40, IDB_PASTE},
    {1021, 61, 40, IDB_MATERIAL},      {1016, 4, 72, IDB_SHIFT},
    {1018, 23, 72, IDB_SCALE},         {1019, 42, 72, IDB_ROTATE},
    {1017, 61, 72, IDB_BEND},          {1028, 4, 104, IDB_ADD_LEAF},
    {1023, 23, 104, IDB_PINE_NEEDLES}, {1027, 42, 104, IDB_FIR_NEEDLES}};
constexpr int kBranchButton = 1025, kSelectButton = 1011, kShiftButton = 1016;
constexpr int kForkOnPaste = 1015;
/// File > Exit.
constexpr int kExit = 0xE141;

/// Whether the module's bitmap shows somewhere within three pixels of the
/// middle of the area: nine in ten of its pixels but those of its mask
/// colour, which let the button show through (the 20-pixel icon of the new
/// plant meets the default button's frame).
bool ShowsBitmap(const XwdImage& screen, const RECT& area, unsigned id)
{
    constexpr uint32_t kMaskColour = 0xC0C0C0u;
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageA(g_hCellsmithModule, MAKEINTRESOURCE(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    BITMAP size{};
    if (!bitmap || !GetObjectA(bitmap, sizeof size, &size))
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, bitmap);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size.bmHeight; ++y)
        for (int x = 0; x < size.bmWidth; ++x)
        {
            const COLORREF c = GetPixel(dc, x, y);
            pixels.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 |
                             GetBValue(c));
        }
    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(bitmap);
    const int left = (area.left + area.right - size.bmWidth) / 2,
              top = (area.top + area.bottom - size.bmHeight) / 2;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
        {
            long shown = 0, drawn = 0;
            for (int y = 0; y < size.bmHeight; ++y)
                for (int x = 0; x < size.bmWidth; ++x)
                    if (const uint32_t want = pixels[size_t(y * size.bmWidth + x)];
                        want != kMaskColour)
                    {
                        ++drawn;
                        shown += (screen.At(left + dx + x, top + dy + y) & 0xFFFFFFu) == want;
                    }
            if (drawn > 0 && shown * 10 >= drawn * 9)
                return true;
        }
    return false;
}

long CountWhere(const XwdImage& screen, const RECT& r, const std::function<bool(uint32_t)>& is)
{
    long n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(screen.height, int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(screen.width, int(r.right)); ++x)
            n += is(screen.At(x, y) & 0xFFFFFFu);
    return n;
}

/// The plant's lines, white or in the selection's red, over the grey view.
bool Lit(uint32_t p)
{
    return std::max({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}) > 180;
}

/// Whether a line shows from a to b: lit pixels beside each of its inner
/// points at eighths of its length (the view draws it to within a pixel
/// or two of the clicks).
bool ShowsLine(const XwdImage& screen, POINT a, POINT b)
{
    constexpr int kSteps = 8, kSlack = 2;
    for (int k = 1; k < kSteps; ++k)
    {
        const POINT at{a.x + (b.x - a.x) * k / kSteps, a.y + (b.y - a.y) * k / kSteps};
        if (CountWhere(screen,
                       RECT{at.x - kSlack, at.y - kSlack, at.x + kSlack + 1, at.y + kSlack + 1},
                       &Lit) == 0)
            return false;
    }
    return true;
}

/// The gizmo's pivot square.
bool Cyan(uint32_t p)
{
    return int(p >> 16 & 0xFF) < 100 && int(p >> 8 & 0xFF) > 180 && int(p & 0xFF) > 180;
}

RECT Around(POINT p, int d)
{
    return RECT{p.x - d, p.y - d, p.x + d + 1, p.y + d + 1};
}

/// Whether two reports name the same items at the same places.
bool SamePlaces(const std::map<std::string, RECT>& a, const std::map<std::string, RECT>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y)
                      { return x.first == y.first && EqualRect(&x.second, &y.second); });
}

/// The program with the plant editor beside it, on a stage of its own.
struct Program
{
    DisplayStage stage{DisplayNeeds{.tools = {"xwd", "xdotool"}, .prefix = "mrv-cellsmith-"}};
    std::optional<ScriptedApp> app;
    std::map<std::string, RECT> ports, buttons;
    RECT frame{};
    std::string dump = stage.file("screen.xwd");
    XwdImage screen;

    bool start()
    {
        namespace fs = std::filesystem;
        const std::string bin = stage.file("bin"), program = bin + "/morvane";
        fs::create_directories(bin);
        fs::copy_file(MRV_MORVANE, program);
        fs::permissions(program, fs::perms::owner_all);
        fs::copy_file(MRV_CELLSMITH_MODULE, bin + "/Cellsmith.mxm");
        app.emplace(stage.x(), std::vector<std::string>{program},
                    stage.env({"MRV_SCRIPTED=1", "LD_LIBRARY_PATH=" MRV_BIN_DIR}));
        return app->started() && app->waitFor("SHOWN\n") && views();
    }
    /// Where the view ports and the action buttons lie.
    bool views()
    {
        app->say("views");
        for (std::string line = app->waitForLine(""); !line.empty() && line != "VIEWS";
             line = app->waitForLine(""))
            ReadViewsLine(line, &frame, &ports, &buttons);
        return ports.count("Top") != 0;
    }
    bool take() { return TakeXScreen(stage.x(), dump, &screen); }
    /// Takes the screen until the area differs from `before` in a few pixels.
    bool changed(const XwdImage& before, const RECT& area, long least = 3)
    {
        return WaitUntil(
            [&]
            {
                if (!take())
                    return false;
                const PixelMatch m = CompareScreens(screen, before, {area});
                return m.total - m.same >= least;
            });
    }
    /// Takes the screen until the area shows the same in two takes running.
    bool still(const RECT& area)
    {
        if (!take())
            return false;
        XwdImage last = screen;
        return WaitUntil(
            [&]
            {
                if (!take())
                    return false;
                const PixelMatch m = CompareScreens(screen, last, {area});
                last = screen;
                return m.total > 0 && m.same == m.total;
            });
    }
    /// Input given once the area has settled (a view that is drawing takes
    /// no clicks), then seen to change the area.
    bool act(const std::vector<std::string>& xdotool, const RECT& area)
    {
        return still(area) && give(xdotool, area);
    }
    /// Input given at once, then seen to change the area.
    bool give(const std::vector<std::string>& xdotool, const RECT& area)
    {
        const XwdImage before = screen;
        return RunXdotool(stage.x(), xdotool) && changed(before, area);
    }
    /// Where the program says the dialog that came up lies, and its client.
    bool dialog(RECT* window, RECT* client)
    {
        app->say("dialog");
        return ParseSaidRect(app->waitForLine("DIALOG "), "DIALOG", window) &&
               ParseSaidRect(app->waitForLine("VIEW "), "VIEW", client) && app->waitFor("SHOWN\n");
    }
    /// The visible items of the main window's trees and lists and of the
    /// dialog last answered by their texts, and "POPUP" for an open menu.
    std::map<std::string, RECT> items()
    {
        std::map<std::string, RECT> all;
        fields.clear();
        app->say("items");
        for (std::string line = app->waitForLine(""); !line.empty() && line != "ITEMS";
             line = app->waitForLine(""))
        {
            long l = 0, t = 0, r = 0, b = 0;
            int used = 0;
            RECT place{};
            std::string text;
            if (mrvtest::ReadItemLine(line, &place, &text))
                all[text] = place;
            else if (int id = 0; std::sscanf(line.c_str(), "FIELD %ld %ld %ld %ld %d %n", &l, &t,
                                             &r, &b, &id, &used) == 5 &&
                                 used > 0 && l >= editor().left)
                fields[id] =
                    Field{RECT{LONG(l), LONG(t), LONG(r), LONG(b)}, line.substr(size_t(used))};
            else if (std::sscanf(line.c_str(), "POPUP %ld %ld %ld %ld", &l, &t, &r, &b) == 4)
                all["POPUP"] = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
        }
        return all;
    }
    /// items() once the property editor has settled: its side of the
    /// screen still and two reports in a row the same. The editor builds
    /// its tree and page again after a change (the end of plant editing, a
    /// new node), and a click at a place heard of before that may miss.
    std::map<std::string, RECT> settledItems()
    {
        std::map<std::string, RECT> last = items();
        std::map<std::string, RECT> now;
        WaitUntil(
            [&]
            {
                now = items();
                const bool same = still(editor()) && SamePlaces(now, last);
                last = now;
                return same;
            });
        return now;
    }
    /// The edits and combo boxes of the property editor's page by their
    /// ids, as items() last heard of them.
    struct Field
    {
        RECT rect;
        std::string text;
    };
    std::map<int, Field> fields;
    /// The property editor's side of the main window.
    RECT editor() const
    {
        return RECT{ports.at("Front").right, ports.at("Front").top, frame.right,
                    ports.at("Perspective").bottom};
    }
    /// The texts of that dialog's controls with their ids.
    std::vector<std::pair<int, std::string>> texts()
    {
        std::vector<std::pair<int, std::string>> all;
        app->say("texts");
        for (std::string line = app->waitForLine(""); !line.empty() && line != "TEXTS";
             line = app->waitForLine(""))
            if (int id = 0, used = 0; std::sscanf(line.c_str(), "TEXT %d %n", &id, &used) == 1)
                all.emplace_back(id, line.substr(size_t(used)));
        return all;
    }
};

std::vector<std::string> MoveTo(POINT p)
{
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> ClickAt(POINT p, int button = 1)
{
    return MoveTo(p) + std::vector<std::string>{"click", std::to_string(button)};
}

POINT Middle(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT Between(POINT a, POINT b)
{
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

RECT Union(const RECT& a, const RECT& b)
{
    RECT both{};
    UnionRect(&both, &a, &b);
    return both;
}
} // namespace

TEST(PlantEditorDisplay, APlantIsDrawnEditedWithThePaletteAndGivenACellScale)
{
    Program p;
    if (!p.stage.skip.empty())
        MRV_SKIP_UNLESS_CI(p.stage.skip);
    ASSERT_TRUE(p.start()) << p.app->said();
    ASSERT_TRUE(p.buttons.count("PlantCreatorContext") && p.buttons.count("SelectionContext"))
        << p.app->said();
    const RECT top = p.ports["Top"];
    auto at = [&](int x, int y) { return POINT{top.left + x, top.top + y}; };
    // The trunk right of where the palette comes, bottom up, and a side
    // branch from its second point.
    const POINT a = at(262, 330), b = at(302, 250), c = at(322, 150);
    const POINT d = at(342, 290), e = at(372, 310);

    // "Plant", three points and the right button: a trunk of two segments.
    const RECT creator = p.buttons["PlantCreatorContext"];
    ASSERT_TRUE(p.act(ClickAt(Middle(creator)), creator)) << "no plant tool";
    ASSERT_TRUE(p.act(ClickAt(a) + MoveTo(b), top)) << "the trunk's base was not taken";
    ASSERT_TRUE(p.act(ClickAt(b) + MoveTo(c), top)) << "the first segment was not drawn";
    ASSERT_TRUE(p.act(ClickAt(c), top)) << "the second segment was not drawn";
    ASSERT_TRUE(p.act(ClickAt(c, 3), top)) << "the plant was not finished";

    // The palette stands at (150, 150) with its icons, "Fork on paste" and
    // its two row labels.
    RECT palette{}, client{};
    ASSERT_TRUE(p.dialog(&palette, &client)) << p.app->said();
    EXPECT_EQ(palette.left, 150);
    EXPECT_EQ(palette.top, 150);
    const std::vector<std::pair<int, std::string>> texts = p.texts();
    auto shows = [&](const std::string& text)
    {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const auto& t) { return t.second == text; });
    };
    EXPECT_TRUE(std::find(texts.begin(), texts.end(),
                          std::pair{kForkOnPaste, std::string("Fork on paste")}) != texts.end());
    EXPECT_TRUE(shows("Add"));
    EXPECT_TRUE(shows("Add to selection"));
    const double sx = double(client.right - client.left) / kPaletteWidth,
                 sy = double(client.bottom - client.top) / kPaletteHeight;
    auto button = [&](int id)
    {
        for (const PaletteButton& pb : kPaletteButtons)
            if (pb.id == id)
                return RECT{LONG(client.left + pb.x * sx), LONG(client.top + pb.y * sy),
                            LONG(client.left + (pb.x + kButtonWidth) * sx),
                            LONG(client.top + (pb.y + kButtonHeight) * sy)};
        return RECT{};
    };
    ASSERT_TRUE(p.still(Union(top, palette)));
    for (const PaletteButton& pb : kPaletteButtons)
        EXPECT_TRUE(ShowsBitmap(p.screen, button(pb.id), pb.icon)) << "no icon on " << pb.id;
    EXPECT_TRUE(KeepScreenshot(p.dump, "cellsmith-palette.png", CropOf(Union(top, palette))));

    // "Branch", a click by the trunk's second point and two more: a side
    // branch of two cells, finished by the right button.
    ASSERT_TRUE(RunXdotool(p.stage.x(), ClickAt(Middle(button(kBranchButton)))));
    ASSERT_TRUE(p.act(ClickAt(POINT{b.x + 2, b.y + 2}) + MoveTo(d), top)) << "no branch begun";
    ASSERT_TRUE(p.act(ClickAt(d) + MoveTo(e), top)) << "the branch's first cell was not drawn";
    ASSERT_TRUE(p.act(ClickAt(e), top)) << "the branch's second cell was not drawn";
    ASSERT_TRUE(p.act(ClickAt(e, 3), top)) << "the branch was not finished";
    // The plant itself now draws the whole branch.
    ASSERT_TRUE(p.still(top));
    EXPECT_TRUE(ShowsLine(p.screen, b, d)) << "the branch's first cell is not drawn";
    EXPECT_TRUE(ShowsLine(p.screen, d, e)) << "the branch's second cell is not drawn";

    // "Select", a click on each of the branch's cells (Ctrl adds the
    // second), then "Shift": the gizmo's pivot square stands at the mean
    // of their ends.
    ASSERT_TRUE(RunXdotool(p.stage.x(), ClickAt(Middle(button(kSelectButton)))));
    ASSERT_TRUE(p.act(ClickAt(Between(d, e)), top)) << "the branch's cell was not selected";
    ASSERT_TRUE(p.act(MoveTo(Between(b, d)) + std::vector<std::string>{"keydown", "ctrl", "click",
                                                                       "1", "keyup", "ctrl"},
                      top))
        << "the branch's other cell was not selected";
    const POINT pivot = Between(d, e);
    EXPECT_EQ(CountWhere(p.screen, Around(pivot, 12), &Cyan), 0);
    ASSERT_TRUE(p.act(ClickAt(Middle(button(kShiftButton))), top)) << "no shift gizmo";
    ASSERT_TRUE(p.still(top));
    EXPECT_GT(CountWhere(p.screen, Around(pivot, 12), &Cyan), 20)
        << "the gizmo is not at the branch's mean end";
    EXPECT_TRUE(KeepScreenshot(p.dump, "cellsmith-shift.png", CropOf(top)));

    // The close box hides the palette and gives the selection tool back.
    const XwdImage shown = p.screen;
    const int caption = int(client.top - palette.top);
    ASSERT_TRUE(RunXdotool(
        p.stage.x(), ClickAt(POINT{palette.right - caption / 2 - 2, palette.top + caption / 2})));
    EXPECT_TRUE(p.changed(shown, client, (client.right - client.left) * 10))
        << "the palette did not hide";
    EXPECT_TRUE(p.changed(shown, p.buttons["SelectionContext"]))
        << "the selection tool is not back";
    ASSERT_TRUE(p.still(top));
    EXPECT_TRUE(ShowsLine(p.screen, b, d) && ShowsLine(p.screen, d, e))
        << "the branch is gone once plant editing ended";

    // The plant's deformers in the property editor: Insert, the keyboard's
    // "Add...", offers the cell scale, and Escape closes the offer.
    std::map<std::string, RECT> items = p.settledItems();
    ASSERT_TRUE(items.count("Deformers")) << p.app->said();
    const RECT deformers = items["Deformers"];
    ASSERT_TRUE(p.take() && p.give(ClickAt(Middle(deformers)), p.editor())) << "no deformers' page";
    ASSERT_TRUE(RunXdotool(p.stage.x(), {"key", "Insert"}));
    RECT picker{}, pickerClient{};
    ASSERT_TRUE(p.dialog(&picker, &pickerClient)) << p.app->said();
    EXPECT_TRUE(p.items().count("Cell Scale")) << p.app->said();
    ASSERT_TRUE(RunXdotool(p.stage.x(), {"key", "Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return p.items().count("Cell Scale") == 0; }))
        << "the offer did not close";
    // A right click on the node opens its menu, whose first item, "Add...",
    // offers them again.
    ASSERT_TRUE(RunXdotool(p.stage.x(), ClickAt(Middle(deformers), 3)));
    ASSERT_TRUE(WaitUntil([&] { return p.items().count("POPUP") != 0; }))
        << "no menu on the deformers' node";
    ASSERT_TRUE(RunXdotool(p.stage.x(), {"key", "Down", "Return"}));
    ASSERT_TRUE(p.dialog(&picker, &pickerClient)) << p.app->said();
    items = p.items();
    ASSERT_TRUE(items.count("Cell Scale")) << p.app->said();
    ASSERT_TRUE(RunXdotool(p.stage.x(), ClickAt(Middle(items["Cell Scale"]))));
    // OK, in the template at (17, 243), 45 x 14 of 189 x 257 units.
    const double px = double(pickerClient.right - pickerClient.left) / 189,
                 py = double(pickerClient.bottom - pickerClient.top) / 257;
    ASSERT_TRUE(p.take());
    ASSERT_TRUE(p.give(
        ClickAt(POINT{LONG(pickerClient.left + 39.5 * px), LONG(pickerClient.top + 250 * py)}),
        p.editor()))
        << "no cell scale node";

    // Its node, named by the deformer's kind, and its page: "any material",
    // "Stump Cell" (the kind in words), and factors 2, 3 and 4 typed in, which the deformer
    // keeps when the page is shown again.
    items = p.settledItems();
    const auto node =
        std::find_if(items.begin(), items.end(),
                     [](const auto& i) { return i.first.rfind("Cell Scale", 0) == 0; });
    ASSERT_NE(node, items.end()) << p.app->said();
    EXPECT_EQ(node->first, "Cell Scale: Stump Cell  :ON");
    ASSERT_TRUE(p.take() && p.give(ClickAt(Middle(node->second)), p.editor()))
        << "no cell scale page";
    p.settledItems();
    EXPECT_EQ(p.fields[IDC_CELL_SCALE_MATERIAL].text, "any material");
    EXPECT_EQ(p.fields[IDC_CELL_SCALE_KIND].text, "Stump Cell");
    for (const auto& [id, typed] :
         {std::pair{IDC_CELL_SCALE_X, "2"}, std::pair{IDC_CELL_SCALE_Y, "3"},
          std::pair{IDC_CELL_SCALE_Z, "4"}})
    {
        ASSERT_TRUE(p.fields.count(id)) << p.app->said();
        EXPECT_EQ(p.fields[id].text, "1");
        ASSERT_TRUE(p.take());
        ASSERT_TRUE(p.give(ClickAt(Middle(p.fields[id].rect)) + std::vector<std::string>{"key"} +
                               TypedName(typed),
                           p.fields[id].rect))
            << "nothing typed into " << id;
    }
    ASSERT_TRUE(p.take() && p.give(ClickAt(Middle(deformers)), p.editor()));
    ASSERT_TRUE(p.take() && p.give(ClickAt(Middle(node->second)), p.editor()));
    p.items();
    RECT page = p.fields[IDC_CELL_SCALE_MATERIAL].rect;
    for (const auto& [id, field] : p.fields)
        page = Union(page, field.rect);
    for (int id : {IDC_CELL_SCALE_X, IDC_CELL_SCALE_Y, IDC_CELL_SCALE_Z})
        EXPECT_EQ(p.fields[id].text, std::to_string(id - IDC_CELL_SCALE_X + 2)) << id;
    const RECT pageArea{p.editor().left, node->second.top - 120, p.editor().right,
                        page.bottom + 40};
    ASSERT_TRUE(p.still(pageArea));
    EXPECT_TRUE(KeepScreenshot(p.dump, "cellsmith-scale-page.png", CropOf(pageArea)));

    // Leaving asks to save the new plant; No ends the program.
    p.app->say("command " + std::to_string(kExit) + " dialog");
    ASSERT_FALSE(p.app->waitForLine("DIALOG ").empty()) << "no save question";
    ASSERT_TRUE(p.app->waitFor("SHOWN\n"));
    p.app->say("press " + std::to_string(IDNO));
    EXPECT_EQ(p.app->finish(), 0u) << p.app->said();
}
