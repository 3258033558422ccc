// Final rendering: the commands that render frames of the animation through
// one camera into its output files. The command remembers which cameras are
// marked for rendering, opens the Render Options dialog, opens the
// rendering-information window and hands a recorder to the animator bar's
// player thread; when the recording ends the marks are put back.
//
// Threads: the command and the dialog run on the GUI thread. The call-back
// of the recording's end runs on the player thread; it hands the restore of
// the marks and the scene tree's refresh to the bar's (GUI) thread.
//
// `FinalRenderingFrameCommand` ("Final Rendering") and `FinalRenderingAnimationCommand` (all
// frames, a mode that stays) note each camera's render mark (state bit 0x1000), open the Render
// Options dialog (template 2001, `GRenderOptionsDlg`) with the frame settings kept from the run
// before (single frame: From at the current frame; all: the whole animation; a range as typed,
// clamped: To raised to From, From raised to the first frame, To cut at the last, Every at least
// 1), open the rendering-information window and hand a `CAnimationRecorder` to the animator bar.
//
// The dialog edits a copy of every camera's settings (the 23 size presets lock both aspects but
// "Custom"; releasing a lock selects "Custom"; a locked image aspect keeps height and width in
// step; aspects of 0 and sizes outside 40 to 32768 are refused with the range message); "Render"
// marks the chosen camera alone and applies its settings through the undoable camera commands of
// `CameraCommands.h` (size, anti-aliasing, output flags, files, split, aspect ratio; run inside
// the final-rendering command, so undoing it undoes them), and asks to split a frame that needs
// more than the memory estimate (a quarter of physical and page-file memory, total and available,
// in 64 bits; 4 bytes a pixel for the draft renderer, 500 for the others; the automatic split keeps
// each part within it, 1 to 100 parts each way; `GRenderOptionsDlg::MemoryEstimate` is replaceable
// by tests).
//
// Players run on the player thread between the players' call-backs of reason 0 and 1 and post the
// end of a run to the bar, which deletes the finished player; a player that refuses to start is
// deleted at once. The call-back of reason 1 hands the restore of the marks (only for cameras still
// at their place in the list) and the scene tree's refresh to the bar's thread
// (`CAnimatorBar::call_on_bar_thread`); a recorder that does not start has the marks back at once
// and closes the window.
//
// The rendering-information window (`RenderInfoContainer`, an MDI child with
// `CRenderingInfoDialog`, template 14121) expects the frames of the range in steps of Every (0
// counts as 1, To before From none), counts a camera frame when its last part begins (the part
// travels with the posted message, so parts begun before the window got to them are counted once)
// and closes itself when every camera frame is done, when the rendering is cancelled, or on Cancel,
// which also lets a later rendering open a fresh window.
//
// Call-backs from the player thread post; progress reports copy the task text under the window's
// lock and send to the window (500 ms bound) after releasing it; the GUI thread takes the lock
// before reading the text or destroying the window. The seven render-mode commands
// (`RenderBoundingBoxCommand` ... `RenderAABufferCommand`, Ctrl+1 to Ctrl+7) set the first view
// port's renderer type, ask the OpenGL types for new display lists and set the software types'
// A-buffer and anti-aliasing switches, are disabled without a view port or with an empty scene, are
// not undoable and change no type while a rendering runs. Their texts and that of "Final Rendering"
// are the names table's string 14317.
//
// Beside the six commands the dialog applies, `CameraCommands.h` holds
// `CameraInputBitmapScaleCommand` (the input picture's scale, always one undo step) and
// `CameraViewportCreationCommand` ("Open Camera View": the window of the one selected camera or of
// the camera whose target is selected; nothing for lights or several objects; never an undo step).
// A display test (`app_test_render_info`) feeds the window as a rendering of four frames does, a
// finished frame and a task reported from a rendering thread, and keeps `render-info.png` once both
// bars show them.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "app/rendering/RenderOptionsDialog.h"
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
