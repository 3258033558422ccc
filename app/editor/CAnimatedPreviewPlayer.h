// Animated previews: the player varies one parameter of the previewed
// object frame by frame and renders each frame in the preview window. When
// the preview renders with the software renderer the frames go into the
// movie "preview.avi" of the temporary folder, shown when the run ends.
//
// `CAnimatedPreviewPlayer` runs on the player thread of `CAnimationPlayer` (`animation/`: one
// player at a time, its run on a `GWinThread`; waits for it run the messages sent to the waiting
// thread): software renderings are drawn on that thread, the others by the window's thread; the
// frames of a software preview go into "preview.avi" of the temporary folder, which the
// application's picture viewer (`CMrv20App::doViewPicture`, set as the player's movie viewer;
// nothing without a display) shows when the run ends. A closing preview view port ends a run in it
// at once and waits for it; such a run, and one whose movie could not be written, leaves no movie.
//
// The representation table (`ObjectRepresentation.h`) keeps one picture per live object, following
// the objects weakly; only a finished software preview is grabbed. Seams of the application
// library: the gradient view of `nature/` answers `GradientControl`, which `controls/` declares so
// that snapshots reach it from below; the shell installs its picture viewer as the preview player's
// movie viewer; the editors refresh after commands through the entries of `CommandRefresh`, which
// `commands/` declares and each editor registers; and the scene-object items of `viewports/` derive
// from `CommandedObjectItem`, through which `commands/` tells them of commands on their objects.
//
// The curve editor and the animator bar, when they come to `animation/`, ask handlers and pages
// (`add_to_track_editor`, `PEPage::GetCurrentTrack`): they will need a room above `editor/`, while
// the player base and the track list stay below it.
#pragma once

#include "app/animation/CAnimationPlayer.h"
#include "base/CallBack.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "scene3d/module/Forward.h"

#include <atomic>

class GOutputAVIFile;

class CAnimatedPreviewPlayer : public CAnimationPlayer
{
public:
    /// `value` is the animated parameter inside the previewed object; the
    /// player renders in the view port of `preview` (may be null).
    CAnimatedPreviewPlayer(double* value, GProjection* preview);
    ~CAnimatedPreviewPlayer() override;

    /// Starts at the controller's first frame; records when the preview
    /// renders with the software renderer (the old movie is deleted then).
    bool initialize() override;
    /// Frame after frame until interrupted, the rendering is cancelled, or
    /// the window is minimised or closed; a closed window ends the run
    /// without a movie.
    void run() override;
    void interrupt() override;

    /// Hands the player to the player thread (which takes it).
    virtual void start();
    /// The view port exists, the run goes on, and its frame is not
    /// minimised.
    virtual bool conditions_valid();
    virtual void finalize();
    /// Deletes the movie of an earlier run.
    virtual void clean_up_old_preview();
    /// Shows the frame number in the frame's caption and appends the
    /// picture to the movie; nothing for renderings without a picture.
    virtual void record_frame(GOutputAVIFile& writer);

    /// Stops the run when the cancelled rendering is the player's.
    static void OnAnimatedPreviewRenderingCancelled(GCallBackReason reason, void* info,
                                                    void* player);
    /// "preview.avi" in the temporary folder; empty without one.
    static GString MoviePath();
    /// What shows a finished movie (the application's picture viewer);
    /// without one nothing is shown.
    typedef void (*MovieViewer)(const char* path);
    static void SetMovieViewer(MovieViewer viewer);
    /// The application's picture viewer, null without one.
    static MovieViewer GetMovieViewer();
    /// A preview view port that closes: a run in it ends at once, without
    /// a movie; returns once the run has ended.
    static void ViewPortClosing(WorldViewPort* port);
    /// A new preview replaces the one that plays: a running preview
    /// player stops and leaves the slot; any other player runs on.
    static void StopRunningPreview();

    int frame() const { return m_frame.load(); }
    bool recording() const { return m_recording.load(); }
    /// Frames appended to the movie of the run.
    int recorded_frames() const { return m_recorded.load(); }

    G_DECLARE_RTTI()

protected:
    WorldViewPort* viewport() const { return m_viewport.get(); }

private:
    /// Draws the frame: on this thread for software renderings, else by the
    /// view port's window; false when the rendering was cancelled.
    bool draw_frame(WorldViewPort& port);
    void unregister_callback();

    double* m_value;
    TGPointer<WorldViewPort> m_viewport;
    WorldViewPort* m_port;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_frame{0};
    std::atomic<int> m_recorded{0};
    bool m_writeFailed = false;
};
