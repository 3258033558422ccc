// The main frame with the sky's creator in its creation menu, as the
// application fills it: the "Create" menu is opened from the bar with
// Alt+C and its "&Sky" pop-up opened with the arrow keys. Once the two are
// shown it answers "MENU l t r b" for each open menu, "ITEM text" for each
// entry of the sky's pop-up, then "READY", "VIEW l t r b" and "SHOWN";
// "close" ends the program.
#include "plugins/sky/CompoundSkyCreation.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/MainFrame.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/menus.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>

namespace
{
HWND gMain = nullptr;

void AnnounceMenus()
{
    for (int level = 0; level < 4; ++level)
        if (HWND menu = MrvMenuWindow(level))
        {
            RECT r{};
            GetWindowRect(menu, &r);
            std::printf("MENU %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                        long(r.bottom));
        }
    HMENU bar = GetMenu(gMain);
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (HMENU create = GetSubMenu(bar, i))
            for (int j = 0; j < GetMenuItemCount(create); ++j)
            {
                char text[128] = {0};
                GetMenuStringA(create, UINT(j), text, sizeof text, MF_BYPOSITION);
                HMENU sky = GetSubMenu(create, j);
                if (sky && std::string(text) == CompoundSkyCreator::kPopup)
                    for (int k = 0; k < GetMenuItemCount(sky); ++k)
                    {
                        char item[128] = {0};
                        GetMenuStringA(sky, UINT(k), item, sizeof item, MF_BYPOSITION);
                        std::printf("ITEM %s\n", item);
                    }
            }
    mrvtest::AnnounceView(gMain);
}

/// Runs inside the menu's loop, once the queued keys have opened the menus.
void CALLBACK AnnounceOpenMenus(HWND window, UINT, UINT_PTR id, DWORD)
{
    KillTimer(window, id);
    AnnounceMenus();
}

void Key(UINT vk)
{
    MrvInjectKey(vk, TRUE);
    MrvInjectKey(vk, FALSE);
}

class SkyMenuApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        ObjectSelector::Install(&m_selector);
        auto* main = new CMainFrame;
        if (!main->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE))
            return FALSE;
        m_pMainWnd = main;
        gMain = main->m_hWnd;
        G3D_MenuBasedClass::FillMenu(GetMenu(main->m_hWnd), {&m_creator},
                                     G3D_MenuBasedClass::kCreatorsFirstId);
        main->DrawMenuBar();
        main->MoveWindow(0, 0, 640, 420);
        main->ShowWindow(SW_SHOW);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    void announce() override
    {
        mrvtest::PresentBeforeAnswering();
        // The timer's message comes only once the keys before it are
        // handled: the menus are open then.
        SetTimer(gMain, 1, 50, &AnnounceOpenMenus);
        MrvInjectKey(VK_MENU, TRUE);
        Key('C');
        MrvInjectKey(VK_MENU, FALSE);
        Key(VK_DOWN);
        Key(VK_RIGHT);
    }

    int ExitInstance() override
    {
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    ObjectSelector m_selector;
    CompoundSkyCreator m_creator;
};

SkyMenuApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
