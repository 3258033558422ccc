// The property editor on a spot light with a shadow map, its parameters
// node current, in a window of its own. Once the X screen shows it, it
// answers "READY", then "NODE text" for each child of the light's node in
// order, "SHOWN id" for each of the falloff and hotspot edits and the
// "Targeted" check that is visible, "TARGETED text", "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_editors/LightHandlers.h"

#include "gui/GWinApp.h"
#include "gui/NamesMapper.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <cmath>
#include <cstdio>

namespace
{
class LightEditorApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        for (unsigned id :
             {unsigned(IDS_NAMES_TABLE_OBJECT_PAGES), unsigned(IDS_NAMES_TABLE_LIGHT_PAGES)})
        {
            GString names;
            if (names.loadString(g_hAppModule, id))
                NamesMapper::Initialize(CString(names.c_str()));
        }
        m_light.set_label("Spot01");
        m_light.setFalloff(M_PI / 4);
        m_light.setHotspot(M_PI / 6);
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
        m_editor.set_new_object(&m_light, false, true);
        GEditorHandler* root = m_editor.get_root_handler();
        if (!root || !root->get_subnodes() || root->get_subnodes()->getCount() < 1)
            return FALSE;
        m_editor.make_current(root->get_subnodes()->at(0));
        m_page = m_editor.get_current_page();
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
            for (unsigned id : {unsigned(IDC_LIGHT_FALLOFF), unsigned(IDC_LIGHT_HOTSPOT),
                                unsigned(IDC_LIGHT_TARGETED)})
                if (CWnd* control = m_page->GetDlgItem(int(id));
                    control && (control->GetStyle() & WS_VISIBLE))
                    std::printf("SHOWN %u\n", id);
            CString targeted;
            m_page->GetDlgItem(IDC_LIGHT_TARGETED)->GetWindowText(targeted);
            std::printf("TARGETED %s\n", (const char*)targeted);
            CRect window;
            m_window.GetWindowRect(&window);
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                        long(window.right), long(window.bottom));
            std::fflush(stdout);
        }
        return more;
    }

private:
    UniformLightSource3D m_light{UniformLightSource3D::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                 RGB_Color(255, 255, 255), 1.0};
    CWnd m_window;
    PropertiesEditor m_editor;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

LightEditorApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
