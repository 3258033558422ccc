// The animator bar in a frame window on a screen of its own: a film 0 to 99
// at frame 25, where the bar's current track has a key, with automatic keys
// on; beside it the animation parameters dialog filled from that film.
// Once shown it says what the bar's field and buttons and the dialog's
// fields hold ("FIELD", "KEY", "AUTO", "MANUAL", "PARAMETERS"), where the
// bar and the dialog lie ("BAR", "DIALOG": left top right bottom on the
// screen), then "READY", "VIEW ..." and "SHOWN"; "close" ends the program.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/animation/CMovieParametersDialog.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"

#include <cstdio>
#include <string>

namespace
{
std::string AnimatorAppTextOf(CWnd& parent, int id)
{
    char text[64] = {};
    parent.GetDlgItemText(id, text, sizeof text);
    return text;
}

class AnimatorBarApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        MovieController::Set(&m_controller);
        m_controller.setFrameRange(0, 99, false);
        m_object = new G3D_Object;
        m_controller.addAnimatableObject(*m_object);
        GAnimationTrack& track = m_object->get_position_track();
        track.insert_key(new GVector3DAnimatableParameter(10, Vector3D(1, 0, 0)));
        track.insert_key(new GVector3DAnimatableParameter(25, Vector3D(2, 0, 0)));
        m_controller.setCurrentFrame(25, GAnimationTrack::first_field);
        m_controller.setAnimate(true);

        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "Animator", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 640, 420)))
            return FALSE;
        m_pMainWnd = main;
        if (!m_bar.Create(main))
            return FALSE;
        m_bar.set_current_track(&track);
        m_bar.Adjust(CRect(20, 20, 20 + CAnimatorBar::GetButtonsWidth(), 20 + 47));

        m_bar.fill_movie_parameters(m_parameters);
        if (!m_parameters.Create(g_hAppModule, unsigned(IDD_ANIMATION_PARAMETERS), main))
            return FALSE;
        m_parameters.SetWindowPos(nullptr, 360, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_parameters.ShowWindow(SW_SHOW);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override
    {
        return m_bar.m_hWnd && m_bar.IsWindowVisible() && m_parameters.m_hWnd &&
               m_parameters.IsWindowVisible();
    }
    void announce() override
    {
        m_bar.idle();
        std::printf("FIELD %s\nKEY %d\nAUTO %d\nMANUAL %d\n",
                    AnimatorAppTextOf(m_bar, CAnimatorBar::kFrameFieldId).c_str(),
                    int(m_bar.is_button_checked(ID_ANIM_KEY)),
                    int(m_bar.animate_button().is_checked()),
                    int(m_bar.manual_key_button().is_checked()));
        const char* keys = m_parameters.IsDlgButtonChecked(IDC_AP_KEYS_NONE) ? "None" : "-";
        std::printf("PARAMETERS %s %s %s\n", AnimatorAppTextOf(m_parameters, IDC_AP_FIRST).c_str(),
                    AnimatorAppTextOf(m_parameters, IDC_AP_LAST).c_str(), keys);
        mrvtest::SayWindowRect("BAR", m_bar.m_hWnd);
        mrvtest::SayWindowRect("DIALOG", m_parameters.m_hWnd);
        mrvtest::AnnounceView(m_pMainWnd->m_hWnd);
    }

    int ExitInstance() override
    {
        if (m_parameters.m_hWnd)
            m_parameters.DestroyWindow();
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        if (m_object)
        {
            m_controller.removeAnimatableObject(*m_object);
            GStreamable::destroy(m_object);
        }
        MovieController::Set(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    MovieController m_controller;
    G3D_Object* m_object = nullptr;
    CAnimatorBar m_bar;
    CMovieParametersDialog m_parameters;
};

AnimatorBarApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
