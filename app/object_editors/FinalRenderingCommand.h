// Final rendering: the commands that render frames of the animation through
// one camera into its output files. The command remembers which cameras are
// marked for rendering, opens the Render Options dialog, opens the
// rendering-information window and hands a recorder to the animator bar's
// player thread; when the recording ends the marks are put back.
//
// Threads: the command and the dialog run on the GUI thread. The call-back
// of the recording's end runs on the player thread; it hands the restore of
// the marks and the scene tree's refresh to the bar's (GUI) thread.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/object_editors/RenderOptionsDialog.h"
#include "base/CallBack.h"
#include "base/TGVector.h"

class FinalRenderingCommand : public GeneralCommand
{
public:
    static constexpr unsigned long kUpdateMask = GeneralCommand::SceneTreeSelection;

    FinalRenderingCommand();
    ~FinalRenderingCommand() override;

    /// True when a recorder started on the player thread; false without a
    /// camera, with the dialog cancelled, or when the recorder refused.
    bool execute_command() override;

    /// Notes each camera's render mark; false, after a message, without a
    /// camera.
    static bool save_cameras();
    /// Puts the noted marks back on the cameras still in the list.
    static bool restore_cameras();
    /// Clamps the frame settings to the animation.
    static void check_params();
    /// Reason 1 of the players: the recording has ended.
    static void callbackfunc(GCallBackReason reason, void* sender, void* data);

    /// Kept from one final rendering to the next.
    static GRenderOptionsDlg::FrameParam gFrameParam;
    static int gFrom;
    static int gTo;
    static int gEvery;
    /// The marks noted by save_cameras, in the order of the camera list.
    static TGVector<int> vVis;

    APP_ACTION_FRAME_WITH_HELP()
};

/// "Final Rendering": the flow as the frame settings stand.
class FinalRenderingFrameCommand : public FinalRenderingCommand
{
public:
    APP_ACTION_FRAME()
};

/// The flow with every frame of the animation; the mode stays afterwards.
class FinalRenderingAnimationCommand : public FinalRenderingCommand
{
public:
    bool execute_command() override;
    G_DECLARE_META()
};
