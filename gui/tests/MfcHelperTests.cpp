// Menu search by command and by text, command states without interface,
// and window placements through an object stream.
#include "gui/GMfcHelpers.h"
#include "platform/menus.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

namespace
{
// File: New(1), Open(2), ---, Recent > [Last(3), Export > [PNG(4)]]
// Tools: ---, (item without text 5), Plugins > [Run(6)]
struct Menus
{
    // The bar is a plain menu and the rest are popups. Each popup gets attached to a parent in the
    // constructor, which the destructor relies on.
    HMENU bar = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    HMENU recent = ::CreatePopupMenu();
    HMENU exportMenu = ::CreatePopupMenu();
    HMENU tools = ::CreatePopupMenu();
    HMENU plugins = ::CreatePopupMenu();
    Menus()
    {
        ::AppendMenu(exportMenu, MF_STRING, 4, "PNG");
        ::AppendMenu(recent, MF_STRING, 3, "Last");
        ::AppendMenu(recent, MF_POPUP, (UINT_PTR)exportMenu, "Export");
        ::AppendMenu(file, MF_STRING, 1, "New");
        ::AppendMenu(file, MF_STRING, 2, "Open");
        ::AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(file, MF_POPUP, (UINT_PTR)recent, "Recent");
        ::AppendMenu(plugins, MF_STRING, 6, "Run");
        ::AppendMenu(tools, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(tools, MF_STRING, 5, "");
        ::AppendMenu(tools, MF_POPUP, (UINT_PTR)plugins, "Plugins");
        ::AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "File");
        ::AppendMenu(bar, MF_POPUP, (UINT_PTR)tools, "Tools");
    }
    // DestroyMenu also destroys attached submenus, so the bar alone frees the whole tree. A popup
    // left unattached would leak.
    ~Menus() { ::DestroyMenu(bar); }
};

TEST(MfcMenus, FindByCommandReturnsTheInnermostMenu)
{
    Menus m;
    // Command 4 sits three levels down, in File, Recent, Export. The result is the menu that
    // directly holds the item, not the top-level one.
    EXPECT_EQ(GMfcFindSubMenu(m.bar, 4), m.exportMenu);
    EXPECT_EQ(GMfcFindSubMenu(m.bar, 2), m.file);
    EXPECT_EQ(GMfcFindSubMenu(m.bar, 6), m.plugins);
    EXPECT_EQ(GMfcFindSubMenu(m.bar, 99), nullptr);
    unsigned position = 0;
    EXPECT_EQ(GMfcFindParentMenu(m.bar, m.exportMenu, position), m.recent);
    // Export follows Last in Recent, so its zero-based position is 1.
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(GMfcFindParentMenu(m.bar, m.tools, position), m.bar);
    EXPECT_EQ(position, 1u);
}

TEST(MfcMenus, FindByNameLooksPastSeparatorsAndEmptyItems)
{
    Menus m;
    EXPECT_EQ(GMfcFindSubMenuByName(m.bar, "Plugins"), m.plugins);
    EXPECT_EQ(GMfcFindSubMenuByName(m.bar, "Export"), m.exportMenu);
    // PNG is a command and has no submenu to return, so a special value tells this match apart
    // from nullptr for no match.
    EXPECT_EQ(GMfcFindSubMenuByName(m.bar, "PNG"), GMFC_COMMAND_ITEM);
    // The search starts at the menu passed in, so a subtree can be searched by itself.
    EXPECT_EQ(GMfcFindSubMenuByName(m.tools, "Run"), GMFC_COMMAND_ITEM);
    EXPECT_EQ(GMfcFindSubMenuByName(m.bar, "Nothing"), nullptr);
}

// Command 10 has a handler, 11 has a handler and an update that disables it, and 12 has neither.
// Only the first counts as enabled.
class Target : public CCmdTarget
{
    DECLARE_MESSAGE_MAP()
public:
    void OnRun() {}
    void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
};
BEGIN_MESSAGE_MAP(Target, CCmdTarget)
ON_COMMAND(10, OnRun)
ON_COMMAND(11, OnRun)
ON_UPDATE_COMMAND_UI(11, OnUpdateOff)
END_MESSAGE_MAP()

TEST(MfcCommands, EnabledOnlyWithAHandlerAndNoVeto)
{
    Target t;
    EXPECT_TRUE(GMfcCommandEnabled(t, 10));
    EXPECT_FALSE(GMfcCommandEnabled(t, 11));
    EXPECT_FALSE(GMfcCommandEnabled(t, 12));
}

TEST(MfcPlacement, HiddenMaximisedWindowRoundTrips)
{
    // Position 10, 20 and size 200 by 100 give a normal rectangle with right edge 210 and bottom
    // edge 120.
    HWND w = ::CreateWindowExA(0, "Static", "w", WS_POPUP | WS_OVERLAPPEDWINDOW, 10, 20, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    ::ShowWindow(w, SW_MAXIMIZE);
    ::ShowWindow(w, SW_HIDE);
    iopstream stream(new GMemoryIO);
    GMfcSaveWindowPlacement(stream, w);
    ASSERT_EQ(stream.tellp(), 40);
    // Reading has to restart at the beginning of the record just written.
    stream.seekg(0);
    WINDOWPLACEMENT p = {};
    stream >> p;
    EXPECT_EQ(p.showCmd, UINT(SW_HIDE));
    // The show command says just that the window is hidden, so its maximised state has to survive
    // in the flags.
    EXPECT_TRUE(p.flags & 2u);
    EXPECT_EQ(p.rcNormalPosition.left, 10);
    // The bottom edge is 20 + 100 = 120: the restored rectangle is kept, not the maximised one.
    EXPECT_EQ(p.rcNormalPosition.bottom, 120);
    ::DestroyWindow(w);
}
} // namespace
