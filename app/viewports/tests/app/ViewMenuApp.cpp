// The demo project (the file named on the command line) in a top view in
// wire frame, with its terrain, "Ground", selected by a selection command.
// Once drawn it answers "READY", "VIEW l t r b" (the view port's client on
// the screen) and "SHOWN". Then "tool <class>" makes the context current
// and answers "TOOL <class>" (the context current now); "menu" waits for a
// pop-up menu to open (a right click the test makes in the view) and
// answers "MENU l t r b" (its window on the screen) and "ITEMS a|b|..."
// (its items, "-" for a separator); "endmenu" closes it and answers
// "ENDED" once it is gone; "close" ends the
// program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/app/SceneProgram.h"
#include "app/viewports/SelectionCommands.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
const char* gProject = nullptr;
constexpr UINT kTool = WM_APP + 1, kMenu = WM_APP + 2, kEndMenu = WM_APP + 3;
std::mutex gToolLock;
std::string gTool;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

/// Runs the test's commands on the GUI thread, also inside a menu's loop.
class Commander : public CWnd
{
public:
    ContextManager* contexts = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kTool)
        {
            std::string tool;
            {
                std::lock_guard<std::mutex> lock(gToolLock);
                tool = gTool;
            }
            contexts->activate_context(GString(tool.c_str()), true);
            AbstractContext* current = ContextManager::GetCurrentContext();
            Say(std::string("TOOL ") +
                (current ? std::string(current->getMetaClass()->getName()) : std::string("none")));
            return 0;
        }
        if (message == kMenu)
        {
            m_menus.await(m_hWnd);
            return 0;
        }
        if (m_menus.on_timer(m_hWnd, message, wParam))
            return 0;
        if (message == kEndMenu)
        {
            m_menus.end(m_hWnd);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    mrvtest::PopupMenuWatch m_menus;
};

Commander gCommander;

unsigned ReadCommands(void* parameter)
{
    return mrvtest::ReadCommands(static_cast<HWND>(parameter),
                                 [](const std::string& command)
                                 {
                                     if (command.rfind("tool ", 0) == 0)
                                     {
                                         {
                                             std::lock_guard<std::mutex> lock(gToolLock);
                                             gTool = command.substr(5);
                                         }
                                         ::PostMessageA(gCommander.m_hWnd, kTool, 0, 0);
                                     }
                                     else if (command == "menu")
                                         ::PostMessageA(gCommander.m_hWnd, kMenu, 0, 0);
                                     else if (command == "endmenu" || command == "close")
                                         ::PostMessageA(gCommander.m_hWnd, kEndMenu, 0, 0);
                                 });
}

class ViewMenuApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        CScene* doc = mrvtest::OpenProjectScene(*this, "View menu", CRect(20, 20, 700, 600), 0x7800,
                                                gProject);
        if (!doc)
            return FALSE;
        // The actions' names as the program reads them.
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        m_contexts.Init();
        ZMatrix* ground = nullptr;
        for (Scene_Iterator it(true); it() && !ground; ++it)
            if (G3D_Object* o = it.object();
                o && o->get_label() && std::strcmp(o->get_label(), "Ground") == 0)
                ground = dynamic_cast<ZMatrix*>(o);
        if (!ground)
            return FALSE;
        G3D_Object* selected = ground;
        auto* select = new SelectionCommand;
        select->Set(selected, SelectionCommand::NewSelection);
        if (!select->Do())
            return FALSE;

        WorldViewPort* port = OpenWireframeView(WorldViewPort::WVP_Top);
        if (!port)
            return FALSE;
        port->look_at_scene(false, false);
        gCommander.contexts = &m_contexts;
        gCommander.CreateEx(0, nullptr, "Commands", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
        new GWinThread(&ReadCommands, m_pMainWnd->m_hWnd);
        return TRUE;
    }

    int ExitInstance() override
    {
        gCommander.DestroyWindow();
        return SceneProgramApp::ExitInstance();
    }

private:
    ContextManager m_contexts;
};

ViewMenuApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    gProject = argc > 1 ? argv[1] : nullptr;
    return AfxWinMain(argc, argv);
}
