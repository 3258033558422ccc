// Action tool bars built from their strings: buttons of actions, default
// and sized separators, no entry for "Button", hidden buttons for unknown
// names that stay in the string, and the controls of control owners
// created in their places at the size the image width asks for.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/shell/ActionToolBar.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/actions/AbstractCtrlOwner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// An edit 20 pixels high, 120 wide when big and 70 when small.
class SizedEditOwner : public AbstractCtrlOwner
{
public:
    // The request is noted before the window is made, so the test sees which size was asked for
    // even if creation fails. A failed edit is freed here and null returned; a created one goes to
    // InsertCtrl before the caller gets it.
    CWnd* CreateCtrl(CWnd* parent, bool big, CPoint position, unsigned id) override
    {
        bigAsked.push_back(big);
        auto* edit = new CEdit;
        // The width follows `big` through getCtrlSize, 120 or 70. An id of 0 leaves the choice to
        // getNextCtrlID.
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

    // Static because the tests name the owner only by its class in the tool-bar string and hold no
    // object of it to ask. It outlives a load, so a test clears it first.
    static std::vector<bool> bigAsked;

    ACTION_DECLARE_INFO()
    G_DECLARE_META()
};
std::vector<bool> SizedEditOwner::bigAsked;
G_IMPLEMENT_META(SizedEditOwner, AbstractCtrlOwner, nullptr)
ACTION_IMPLEMENT_INFO(SizedEditOwner)

struct Entry
{
    // 0 for separators and for names without an action.
    int command;
    BYTE style;
    BYTE state;
    // For a separator this is its width in pixels, for a button its image; -2 is a button without
    // one.
    int image;
    bool operator==(const Entry&) const = default;
};

/// The actions collected, and an action tool-bar control on the main window.
struct ActionToolBars : SceneFixture
{
    ActionToolBars()
    {
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        contexts.Init();
        ctrl.Create(main, CRect(0, 0, 600, 40), 59392);
    }
    // The control's window goes first, while the main window it was created on still exists: the
    // base fixture is torn down after this body.
    ~ActionToolBars() override
    {
        ctrl.DestroyWindow();
        NamesMapper::Reset();
    }
    // Reads the buttons back from the control itself. Style and state are masked to the separator
    // and hidden bits, so other flags the loader sets do not disturb the comparison.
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

TEST_F(ActionToolBars, StringItemsGiveButtonsSeparatorsAndHiddenButtons)
{
    // With an id of 0 the expected entries below would no longer tell an action's button from a
    // name that was not found.
    ASSERT_NE(Id("SelectionContext"), 0);
    // The first field is the title and gives no entry. "0" gives a separator of the default width,
    // "12" one 12 wide; "Button" in either case and the empty field after a last semicolon give
    // nothing.
    const struct
    {
        const char* string;
        std::vector<Entry> expected;
    } cases[] = {
        {"T;SelectionContext;0;MoveContext;Nope",
         {{Id("SelectionContext"), 0, 0, -2},
          {0, TBSTYLE_SEP, 0, 0},
          {Id("MoveContext"), 0, 0, -2},
          {0, 0, TBSTATE_HIDDEN, -2}}},
        {"T;12;Button", {{0, TBSTYLE_SEP, 0, 12}}},
        {"T;button;ScaleContext;", {{Id("ScaleContext"), 0, 0, -2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.string);
        // The same control is loaded again without unloading, so a load has to replace the entries
        // of the one before; leftovers would show in the comparison.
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
    // The button carries the pointer of the collected action itself, hence the comparison by
    // identity.
    EXPECT_EQ(reinterpret_cast<AbstractAction*>(b.dwData),
              contexts.get_action(GString("RestrictToXCommand")));
}

TEST_F(ActionToolBars, AControlOwnersControlIsBigAboveImagesOf24AndTakesItsPlace)
{
    // 24 is the limit and still counts as small; 32 lies above it.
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
        // Set before the load, because the load creates the control and picks its size then.
        ctrl->setSizes(SIZE{c.imageWidth, c.imageWidth}, SIZE{0, 0});
        ASSERT_EQ(ctrl->LoadToolBar(GString("T;SelectionContext;SizedEditOwner;MoveContext")), 1);
        // One element means that the owner was asked exactly once for this load.
        ASSERT_EQ(SizedEditOwner::bigAsked, std::vector<bool>{c.big});
        TBBUTTON place{};
        ASSERT_TRUE(ctrl.GetButton(1, &place));
        EXPECT_EQ(place.fsStyle & TBSTYLE_SEP, TBSTYLE_SEP);
        // A separator's iBitmap is its width, so the place is the control's width plus the gap:
        // 120 + kControlGap for the big one.
        EXPECT_EQ(place.iBitmap, c.width + GActionToolBarLoader::kControlGap);
        // The separator and the control share one id, which is how the control belonging to a
        // place is found.
        HWND edit = ::GetDlgItem(ctrl.m_hWnd, place.idCommand);
        ASSERT_NE(edit, nullptr);
        // The control sits in its place, centred in the row.
        RECT item{}, r{};
        ctrl.GetItemRect(1, &item);
        ::GetWindowRect(edit, &r);
        ::MapWindowPoints(nullptr, ctrl.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, item.left);
        // The control is 20 high: in a row 40 high it would start 10 below the row's top.
        EXPECT_EQ(r.top, item.top + (item.bottom - item.top - 20) / 2);
    }
    // Unloading destroys the embedded control.
    ctrl->UnloadToolBar();
    EXPECT_EQ(::GetWindow(ctrl.m_hWnd, GW_CHILD), nullptr);
}
