// One of the mappers' and the displacement shader's windows on its own, as
// the first argument names it: "parametric" (dialog 14069 with its
// defaults), "uv" (the UV modifier shader's page on a default shader) or
// "extrude" (the property editor on the displacement shader, its
// amplitude node current under the texture's node and the mapping). Once
// the X screen shows it, it says "STATE id checked enabled text" for each
// control of the window (of the page for "extrude", with "WINDOW left top
// right bottom" for the editor's window), then "READY", "VIEW left top
// right bottom" and "SHOWN"; "close" ends it.
#include "plugins/extrude/ExtrudePages.h"
#include "plugins/extrude/ExtrudeShader.h"
#include "plugins/mappers/MapperDialogs.h"
#include "plugins/mappers/MapperPages.h"
#include "plugins/mappers/UVModifierShader.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/app/EditorStage.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "plugins/extrude/ExtrudeModule.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
std::string gShown = "parametric";

void SayControlStates(CWnd& window)
{
    for (CWnd* c = window.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    {
        const int id = c->GetDlgCtrlID();
        if (id <= 0 || id == 0xFFFF)
            continue;
        CString text;
        c->GetWindowText(text);
        const LRESULT checked = c->SendMessage(BM_GETCHECK, 0, 0);
        std::printf("STATE %d %d %d %s\n", id, int(checked == BST_CHECKED),
                    int(c->IsWindowEnabled() != FALSE), (const char*)text);
    }
}

class MapperPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        if (!m_window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                               400, 440, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_window;
        new GWinThread(&mrvtest::CloseOnCommand, m_window.m_hWnd);
        if (gShown == "parametric")
        {
            // The dialog as the command shows it, over the window that owns it.
            m_dialog = std::make_unique<ParametricCoordinatesDialog>(m_parameters, &m_window);
            if (!m_dialog->Create(&m_window))
                return FALSE;
            m_dialog->SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            m_dialog->ShowWindow(SW_SHOW);
            m_shown = m_dialog.get();
            m_whole = true;
            return TRUE;
        }
        if (gShown == "uv")
        {
            m_uvHandler.set_object(&m_uv);
            m_page.reset(m_uvHandler.get_editor(&m_window));
            if (m_page)
                m_uvHandler.set_data(*m_page);
        }
        else
        {
            m_extrude.set_disp_value(0.04);
            GString names;
            if (names.loadString(g_hAppModule, IDS_NAMES_TABLE_SHADER_PAGES))
                NamesMapper::Initialize(CString(names.c_str()));
            NamesMapper::InitializeFromMXM(g_hExtrudeModule, 64500);
            if (!mrvtest::FillWithEditor(m_window, m_editor))
                return FALSE;
            m_editor.set_new_object(&m_extrude, false, true);
            GEditorHandler* root = m_editor.get_root_handler();
            GEditorHandlerCollection* nodes = root ? root->get_subnodes() : nullptr;
            if (!nodes || nodes->getCount() != 2)
                return FALSE;
            m_editor.make_current(nodes->at(1));
            m_shown = m_editor.get_current_page();
            return m_shown ? TRUE : FALSE;
        }
        if (!m_page)
            return FALSE;
        m_page->ShowWindow(SW_SHOW);
        m_shown = m_page.get();
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_shown && m_shown->IsWindowVisible())
        {
            m_ready = true;
            SayControlStates(*m_shown);
            if (m_editor.GetSafeHwnd())
            {
                CRect r;
                m_window.GetWindowRect(&r);
                std::printf("WINDOW %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                            long(r.bottom));
            }
            if (!m_whole)
                mrvtest::AnnounceView(m_shown->m_hWnd);
            else
            {
                // The dialog with its frame and caption.
                mrvtest::SayReady();
                mrvtest::SayWindowRect("VIEW", m_shown->m_hWnd);
                std::printf("SHOWN\n");
                std::fflush(stdout);
            }
        }
        return more;
    }

    int ExitInstance() override
    {
        if (m_editor.GetSafeHwnd())
            m_editor.DestroyWindow();
        m_page.reset();
        m_dialog.reset();
        return GWinApp::ExitInstance();
    }

private:
    MappingModifierCommand::Parameters m_parameters;
    std::unique_ptr<ParametricCoordinatesDialog> m_dialog;
    UVModifierShader m_uv;
    UVModifierShaderHandler m_uvHandler;
    ExtrudeShader m_extrude;
    CWnd m_window;
    PropertiesEditor m_editor;
    std::unique_ptr<PEPage> m_page;
    CWnd* m_shown = nullptr;
    bool m_whole = false;
    bool m_ready = false;
};

MapperPagesApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gShown = argv[1];
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
