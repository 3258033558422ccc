// The property editor on one object of a particle-water plug-in in a scene
// of its own, the node of the handler class named on the command line
// current, in a window of its own. Once the X screen shows it, it answers
// "READY", "EDIT id text" for every control of the page with a text,
// "WINDOW l t r b" and "SHOWN"; "close" ends the program. Each program
// gives the scene's objects and the one to show.
#pragma once

#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>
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
        if (!m_stage.ChooseNode(m_lpCmdLine))
            return FALSE;
        m_shown = true;
        return TRUE;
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
        if (!m_ready && m_shown)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintPageTexts();
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    Stage m_make;
    G3D_Scene m_scene;
    mrvtest::EditorStage m_stage;
    bool m_shown = false;
    bool m_ready = false;
};
} // namespace particlepageapp
