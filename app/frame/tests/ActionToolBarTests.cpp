// Action tool bars built from their strings: buttons of actions, default
// and sized separators, no entry for "Button", hidden buttons for unknown
// names that stay in the string, and the controls of control owners
// created in their places at the size the image width asks for; the
// frame's own bars show the pictures of their text-picture files.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/frame/ActionToolBar.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/actions/ActionIconList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// An edit 20 pixels high, 120 wide when big and 70 when small.
class SizedEditOwner : public AbstractCtrlOwner
{
public:
    CWnd* CreateCtrl(CWnd* parent, bool big, CPoint position, unsigned id) override
    {
        bigAsked.push_back(big);
        auto* edit = new CEdit;
        if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER,
                          CRect(position, CSize(getCtrlSize(big).cx, 20)), parent,
                          id ? id : getNextCtrlID(parent)))
        {
            delete edit;
            return nullptr;
        }
        InsertCtrl(edit);
        return edit;
    }
    CSize getCtrlSize(bool big) override { return CSize(big ? 120 : 70, 20); }

    static std::vector<bool> bigAsked;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
std::vector<bool> SizedEditOwner::bigAsked;
G_IMPLEMENT_META(SizedEditOwner, AbstractCtrlOwner, nullptr)
ACTION_IMPLEMENT_INFO(SizedEditOwner)

/// Two actions whose pictures come from an action strip.
class StripFirstAction : public AbstractAction
{
public:
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
G_IMPLEMENT_META(StripFirstAction, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(StripFirstAction)

class StripSecondAction : public AbstractAction
{
public:
    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
G_IMPLEMENT_META(StripSecondAction, AbstractAction, nullptr)
ACTION_IMPLEMENT_INFO(StripSecondAction)

struct Entry
{
    int command;
    BYTE style;
    BYTE state;
    int image;
    bool operator==(const Entry&) const = default;
};

/// The scene of the action bars, its actions not yet collected.
struct ActionStrips : SceneFixture
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    ActionStrips()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
    }
    ~ActionStrips() override { NamesMapper::Restore(namesBefore); }
};

/// The actions collected, and an action tool-bar control on the main window.
struct ActionToolBars : ActionStrips
{
    ActionToolBars()
    {
        contexts.Init();
        ctrl.Create(main, CRect(0, 0, 600, 40), 59392);
    }
    ~ActionToolBars() override { ctrl.DestroyWindow(); }
    std::vector<Entry> Entries()
    {
        std::vector<Entry> out;
        for (int i = 0; i < ctrl.GetButtonCount(); ++i)
        {
            TBBUTTON b{};
            ctrl.GetButton(i, &b);
            out.push_back({b.idCommand, BYTE(b.fsStyle & TBSTYLE_SEP),
                           BYTE(b.fsState & TBSTATE_HIDDEN), b.iBitmap});
        }
        return out;
    }
    int Id(const char* name) { return int(contexts.get_id(GString(name))); }

    GActionToolBarCtrl ctrl;
};
} // namespace

namespace
{
/// A text picture ("width", "height", "color C RRGGBB" lines, then
/// "pixels" and its rows), read as colours by row.
struct TextPicture
{
    int width = 0, height = 0;
    std::vector<std::vector<COLORREF>> rows;
};

TextPicture ReadTextPicture(const std::string& path)
{
    TextPicture picture;
    std::ifstream in(path);
    std::map<char, COLORREF> colours;
    std::string line;
    bool pixels = false;
    while (std::getline(in, line))
    {
        if (pixels)
        {
            std::vector<COLORREF> row;
            for (char c : line)
                row.push_back(colours.at(c));
            picture.rows.push_back(row);
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "width")
            words >> picture.width;
        else if (word == "height")
            words >> picture.height;
        else if (word == "pixels")
            pixels = true;
        else if (word == "color")
        {
            std::string name, hex;
            words >> name >> hex;
            const unsigned long v = std::stoul(hex, nullptr, 16);
            colours[name[0]] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
    }
    return picture;
}

/// Image `index` of the list drawn over green, as colours by row.
std::vector<std::vector<COLORREF>> DrawnImage(HIMAGELIST list, int index)
{
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP target = ::CreateBitmap(cx, cy, 1, 32, nullptr);
    HGDIOBJ old = ::SelectObject(dc, target);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            ::SetPixelV(dc, x, y, RGB(0, 200, 0));
    ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    std::vector<std::vector<COLORREF>> rows{size_t(cy), std::vector<COLORREF>(size_t(cx))};
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            rows[size_t(y)][size_t(x)] = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    return rows;
}
} // namespace

TEST_F(ActionToolBars, TheFrameBarsButtonsShowTheirPicturesInTheOrderOfTheirActions)
{
    const struct
    {
        unsigned string;
        const char* file;
    } cases[] = {
        {IDS_TOOLBAR_CONTROL_PANEL, "ControlPanelToolbar.pix"},
        {IDS_TOOLBAR_MAIN_FRAME, "MainFrameToolbar.pix"},
        {IDS_TOOLBAR_TOOL_PALETTE, "ToolPaletteToolbar.pix"},
    };
    const COLORREF kClear = RGB(192, 192, 192), kUnder = RGB(0, 200, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const TextPicture strip = ReadTextPicture(std::string(MRV_APP_RESOURCES) + "/" + c.file);
        ASSERT_EQ(strip.height, 15);
        ASSERT_EQ(int(strip.rows.size()), strip.height);
        ASSERT_EQ(ctrl->LoadToolBar(g_hAppModule, c.string, 0), 1);
        auto list = reinterpret_cast<HIMAGELIST>(ctrl.SendMessage(TB_GETIMAGELIST));
        ASSERT_NE(list, nullptr);
        int pictured = 0;
        for (int i = 0; i < ctrl.GetButtonCount(); ++i)
        {
            TBBUTTON b{};
            ctrl.GetButton(i, &b);
            if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN))
                continue;
            // Each action's button shows the next picture of the strip.
            ASSERT_EQ(b.iBitmap, pictured) << "button " << i;
            EXPECT_EQ(b.fsStyle & BTNS_SHOWTEXT, 0) << "button " << i;
            const auto drawn = DrawnImage(list, b.iBitmap);
            int differing = 0;
            for (int y = 0; y < strip.height; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    const COLORREF want = strip.rows[size_t(y)][size_t(pictured * 16 + x)];
                    differing += drawn[size_t(y)][size_t(x)] != (want == kClear ? kUnder : want);
                }
            EXPECT_EQ(differing, 0) << "button " << i;
            ++pictured;
        }
        // Every picture of the strip but those of actions still missing.
        EXPECT_GE(pictured * 16, strip.width - 16);
    }
}

TEST_F(ActionToolBars, AnActionStripGivesEachNamedActionThePictureAtItsPlaceAheadOfItsOwn)
{
    AbstractAction* first = contexts.get_action(GString("StripFirstAction"));
    AbstractAction* second = contexts.get_action(GString("StripSecondAction"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The second action already holds a file picture and a resource one:
    // the strip's goes between them.
    ActionIconList* list = second->ai_icon_list();
    ASSERT_NE(list, nullptr);
    list->insert(new ActionIcon(16, 15, "nowhere", "Second16.bmp", nullptr, nullptr));
    list->insert(new ActionIcon(16, 15, g_hAppModule, unsigned(IDB_AREA_OBJECTS)));
    // Pictures of the tool palette: 0 delete, 1 duplicate, 2 move, 3 scale.
    auto* strip = new GToolBarIL(
        &g_hAppModule,
        GString("Strip;0;Button;StripFirstAction;SizedEditOwner;Nope;StripSecondAction"),
        GToolBarImages(16, 15, IDB_TOOLBAR_TOOL_PALETTE), true,
        GActionToolBarLoader::kActionStripKey);
    GActionToolBarLoader::ConvertActionStrips();
    EXPECT_EQ(GToolBarIL::g_vpToolBarIL.indexOf(strip), -1) << "the strip leaves the registry";
    delete strip;

    const TextPicture palette =
        ReadTextPicture(std::string(MRV_APP_RESOURCES) + "/ToolPaletteToolbar.pix");
    auto differing = [&](HICON icon, int picture)
    {
        HIMAGELIST one = ImageList_Create(16, 15, ILC_COLOR24 | ILC_MASK, 1, 1);
        ImageList_AddIcon(one, icon);
        const auto drawn = DrawnImage(one, 0);
        ImageList_Destroy(one);
        int n = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const COLORREF want = palette.rows[size_t(y)][size_t(picture * 16 + x)];
                n += drawn[size_t(y)][size_t(x)] !=
                     (want == RGB(192, 192, 192) ? RGB(0, 200, 0) : want);
            }
        return n;
    };
    // Behind the action manager's file pictures, or before the first
    // resource picture.
    ActionIconList* firsts = first->ai_icon_list();
    const long last = firsts->getCount() - 1;
    ASSERT_GE(last, 0);
    for (long i = 0; i < last; ++i)
        EXPECT_TRUE(firsts->at(i)->isFileBased()) << i;
    ASSERT_FALSE(firsts->at(last)->isFileBased());
    EXPECT_EQ(differing(firsts->at(last)->getIcon(0), 1), 0) << "duplicate";
    ASSERT_GE(list->getCount(), 3);
    const long resource = list->getCount() - 1;
    EXPECT_EQ(list->at(resource)->getId(0), unsigned(IDB_AREA_OBJECTS));
    for (long i = 0; i < resource - 1; ++i)
        EXPECT_TRUE(list->at(i)->isFileBased()) << i;
    ASSERT_FALSE(list->at(resource - 1)->isFileBased());
    EXPECT_EQ(differing(list->at(resource - 1)->getIcon(0), 4), 0)
        << "scale, after the unknown name's";
}

// A bar built before the program's actions are known (as the main frame's
// bars are in a test of their own) leaves the frame's picture strips to the
// bars built after them, whose actions take their pictures.
TEST_F(ActionStrips, ABarBuiltBeforeTheActionsLeavesTheirPicturesToLaterBars)
{
    {
        GActionToolBarCtrl early;
        ASSERT_TRUE(early.Create(main, CRect(0, 0, 600, 40), 59393));
        ASSERT_EQ(early->LoadToolBar(GString("T;SelectionContext;MoveContext")), 1);
        early.DestroyWindow();
    }
    contexts.Init();
    GActionToolBarCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(main, CRect(0, 0, 600, 40), 59392));
    ASSERT_EQ(ctrl->LoadToolBar(GString("T;SelectionContext;MoveContext")), 1);
    ASSERT_EQ(ctrl.GetButtonCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        TBBUTTON b{};
        ctrl.GetButton(i, &b);
        EXPECT_EQ(b.iBitmap, i) << "button " << i;
    }
    ctrl.DestroyWindow();
}

TEST_F(ActionToolBars, StringItemsGiveButtonsSeparatorsAndHiddenButtons)
{
    ASSERT_NE(Id("SelectionContext"), 0);
    const struct
    {
        const char* string;
        std::vector<Entry> expected;
    } cases[] = {
        // The frame's picture strips give these actions their pictures,
        // each the next image of the bar.
        {"T;SelectionContext;0;MoveContext;Nope",
         {{Id("SelectionContext"), 0, 0, 0},
          {0, TBSTYLE_SEP, 0, 0},
          {Id("MoveContext"), 0, 0, 1},
          {0, 0, TBSTATE_HIDDEN, -2}}},
        {"T;12;Button", {{0, TBSTYLE_SEP, 0, 12}}},
        {"T;button;ScaleContext;", {{Id("ScaleContext"), 0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.string);
        ASSERT_EQ(ctrl->LoadToolBar(GString(c.string)), 1);
        EXPECT_EQ(Entries(), c.expected);
        // The string is kept whole, the unknown name with it.
        EXPECT_EQ(std::string(ctrl->getToolBarString().c_str()), c.string);
    }
    char title[64] = {};
    ctrl.GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "T");
}

TEST_F(ActionToolBars, ButtonsWithoutIconsShowTheirActionsTextAndCarryTheAction)
{
    ASSERT_EQ(ctrl->LoadToolBar(GString("T;RestrictToXCommand")), 1);
    TBBUTTON b{};
    ASSERT_TRUE(ctrl.GetButton(0, &b));
    EXPECT_EQ(b.fsStyle & BTNS_SHOWTEXT, BTNS_SHOWTEXT);
    EXPECT_EQ(reinterpret_cast<AbstractAction*>(b.dwData),
              contexts.get_action(GString("RestrictToXCommand")));
}

TEST_F(ActionToolBars, AControlOwnersControlIsBigAboveImagesOf24AndTakesItsPlace)
{
    const struct
    {
        int imageWidth;
        bool big;
        int width;
    } cases[] = {{32, true, 120}, {24, false, 70}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.imageWidth);
        SizedEditOwner::bigAsked.clear();
        ctrl->setSizes(SIZE{c.imageWidth, c.imageWidth}, SIZE{0, 0});
        ASSERT_EQ(ctrl->LoadToolBar(GString("T;SelectionContext;SizedEditOwner;MoveContext")), 1);
        ASSERT_EQ(SizedEditOwner::bigAsked, std::vector<bool>{c.big});
        TBBUTTON place{};
        ASSERT_TRUE(ctrl.GetButton(1, &place));
        EXPECT_EQ(place.fsStyle & TBSTYLE_SEP, TBSTYLE_SEP);
        EXPECT_EQ(place.iBitmap, c.width + GActionToolBarLoader::kControlGap);
        HWND edit = ::GetDlgItem(ctrl.m_hWnd, place.idCommand);
        ASSERT_NE(edit, nullptr);
        // The control sits in its place, centred in the row.
        RECT item{}, r{};
        ctrl.GetItemRect(1, &item);
        ::GetWindowRect(edit, &r);
        ::MapWindowPoints(nullptr, ctrl.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, item.left);
        EXPECT_EQ(r.top, item.top + (item.bottom - item.top - 20) / 2);
    }
    // Unloading destroys the embedded control.
    ctrl->UnloadToolBar();
    EXPECT_EQ(::GetWindow(ctrl.m_hWnd, GW_CHILD), nullptr);
}
