// The property editor on one object of a particle-water plug-in in a scene
// of its own, the node of the handler class named on the command line
// current, in a window of its own. Once the X screen shows it, it answers
// "READY", "EDIT id text" for every control of the page with a text,
// "WINDOW l t r b" and "SHOWN"; "close" ends the program. Each program
// gives the scene's objects and the one to show.
#pragma once

#include "app/editor/PEPage.h"
#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

namespace particlepageapp
{
class ParticlePageApp : public GWinApp
{
public:
    /// Fills the scene and the names of the tree; answers the object whose
    /// node is shown.
    using Stage = std::function<GObject*(G3D_Scene&)>;
    explicit ParticlePageApp(Stage stage) : m_make(std::move(stage)) {}

    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        G3D_Object::SetScene(&m_scene);
        m_scene.set_state(GResponder::sfExposed, true);
        GObject* shown = m_make(m_scene);
        if (!shown || !m_stage.Show(*this, shown, 40, 8, 340, 756))
            return FALSE;
        const char* wanted = m_lpCmdLine ? m_lpCmdLine : "";
        GEditorHandler* node = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* name)
            { return std::strcmp(h.getMetaClass()->getName(), static_cast<char*>(name)) != 0; },
            const_cast<char*>(wanted));
        if (!node)
            return FALSE;
        m_stage.editor.make_current(node);
        m_page = m_stage.editor.get_current_page();
        return m_page ? TRUE : FALSE;
    }

    int ExitInstance() override
    {
        m_stage.editor.DestroyWindow();
        G3D_Object::SetScene(nullptr);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            for (CWnd* child = m_page->GetWindow(GW_CHILD); child;
                 child = child->GetWindow(GW_HWNDNEXT))
            {
                CString text;
                child->GetWindowText(text);
                if (child->GetDlgCtrlID() > 0 && !text.IsEmpty())
                    std::printf("EDIT %d %s\n", child->GetDlgCtrlID(), (const char*)text);
            }
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    Stage m_make;
    G3D_Scene m_scene;
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};
} // namespace particlepageapp
