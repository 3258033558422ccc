// The property editor on a scene whose ambient light is (0.2, 0.4, 0.6),
// with the scene node's Ambient node selected, in a window of its own. Once
// the X screen shows it, it answers "READY", then "NODE text" for each
// child of the scene node in order, "EDITS r g b" (the page's three
// numbers), "BUTTON x y" (the screen point of the colour button's centre),
// "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/handlers/ColorPages.h"
#include "app/handlers/SceneHandlers.h"

#include "gui/GWinApp.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>

namespace
{
class SceneNodeApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        GString names;
        if (names.loadString(g_hAppModule, IDS_NAMES_TABLE_OBJECT_PAGES))
            NamesMapper::Initialize(CString(names.c_str()));
        m_scene.set_ambient_color(GFColor(0.2f, 0.4f, 0.6f));
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               320, 560, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        if (!m_editor.CreateEditorWindow(&m_window))
            return FALSE;
        CRect client;
        m_window.GetClientRect(&client);
        m_editor.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
        m_editor.ShowWindow(SW_SHOW);
        m_editor.set_new_object(&m_scene, false, true);
        GEditorHandler* root = m_editor.get_root_handler();
        if (!root || !root->get_subnodes() || root->get_subnodes()->getCount() < 1)
            return FALSE;
        m_editor.make_current(root->get_subnodes()->at(0));
        m_page = dynamic_cast<ColorPEPage*>(m_editor.get_current_page());
        if (!m_page)
            return FALSE;
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        if (!m_ready && m_page)
        {
            m_ready = true;
            mrvtest::PresentBeforeAnswering();
            std::printf("READY\n");
            GEditorHandlerCollection* children = m_editor.get_root_handler()->get_subnodes();
            for (long i = 0; i < children->getCount(); ++i)
                std::printf("NODE %s\n", (const char*)m_editor.handler_tree().GetItemText(
                                             children->at(i)->get_tree_item()));
            CString red, green, blue;
            m_page->GetDlgItem(IDC_COLOR_RED)->GetWindowText(red);
            m_page->GetDlgItem(IDC_COLOR_GREEN)->GetWindowText(green);
            m_page->GetDlgItem(IDC_COLOR_BLUE)->GetWindowText(blue);
            std::printf("EDITS %s %s %s\n", (const char*)red, (const char*)green,
                        (const char*)blue);
            CRect button, window;
            m_page->pick_button().GetWindowRect(&button);
            m_window.GetWindowRect(&window);
            std::printf("BUTTON %ld %ld\n", long(button.CenterPoint().x),
                        long(button.CenterPoint().y));
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                        long(window.right), long(window.bottom));
            std::fflush(stdout);
        }
        return more;
    }

private:
    G3D_Scene m_scene;
    CWnd m_window;
    PropertiesEditor m_editor;
    ColorPEPage* m_page = nullptr;
    bool m_ready = false;
};

SceneNodeApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
