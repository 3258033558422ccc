// The project document of the application: the scene document with the
// main window's layout in every project, the modified flag that follows
// the scene's objects, whole scenes that replace or join the present one,
// and render jobs run frame by frame from a job file.
//
// A job (`CMRVScene::executeJobFile`) reads the job file, opens the project it names (relative to
// the job's folder) through the document's trial read, checks the marked cameras (`GRecorder`'s
// path check) and then takes one frame at a time: the frame is marked in work and the job file
// saved before it closes, a worker thread records it and marks it done (or gives it back), and
// posts 37125 (next frame) or 37126 (failure) to the main window; the document is marked unmodified
// before the program closes itself.
//
// Ending: 0 when no frame is left free, 1 after a failed or cancelled frame, 2 when the job cannot
// start; each reason is one line on stderr and in the log (`Console::Report`, `app/job/Console.h`);
// progress (a frame rendered, the job finished) goes to stdout and the log (`Console::Note`). The
// project's layout block (version 4) stores the MDI client's size, the view-port windows,
// references to the terrains and the scene window's block (a byte, 1 when the block follows);
// placements read at another client size are scaled per axis, an axis stored or read at size 0 is
// not.
//
// `CScene`'s trial read makes a document of the reading document's own class, so that derived
// documents' windows blocks are checked whole too. The main window's stream ("Layout"/"Stream",
// version 8, "LMRV", with its CRC-32 in "StreamCRC") is written at close and read at start, neither
// while Ctrl is held.
#pragma once

#include "app/module/Forward.h"
#include "base/GString.h"
#include "scene3d/document/CScene.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMRVScene : public CScene
{
public:
    CMRVScene();
    ~CMRVScene() override;

    BOOL OnNewDocument() override;
    /// A program that closes itself at the end of a job saves nothing.
    BOOL SaveModified() override;

    void saveWindows(opstream& os) override;
    void loadWindows(ipstream& is) override;
    void saveProjector(opstream& os, CFrameWnd* frame) override;
    void loadProjector(ipstream& is, CFrameWnd* frame) override;
    /// Replaces the scene by `other` (its objects, filters, colour tracks,
    /// background, frame range and global variables) or, joining, adds its
    /// objects and filters with labels no object here carries; one undo
    /// step either way. `other` gives up what the scene takes.
    void assign_scene(G3D_Scene* other, bool join) override;

    /// Writes a job file for the frames first to last of this project (the
    /// project's own file).
    void generateJobFile(const char* name, long first, long last);
    /// Starts the job of a file: its project is opened, its marked cameras
    /// checked, and its free frames rendered one by one (posting 37125 after
    /// each). False, with one line on the standard error and in the log,
    /// when it cannot start; the job file stays as it was.
    bool executeJobFile(const char* name, bool closeAtEnd);
    bool isJobRunning() const { return m_job != nullptr; }

    /// The worker's entry: records the job's frame of `document`.
    static unsigned RecordingFunction(void* document);

    /// Scaling for a layout block saved with the main window's client at
    /// `stored` and read at `current`: on when they differ, per axis the
    /// ratio current / stored; an axis of size 0 on either side keeps 1.
    static void BeginScaling(SIZE stored, SIZE current);
    static void EndScaling();
    /// Scales a window placement's normal rectangle while a layout block is
    /// read from a project saved at another size of the main window.
    static void ScaleWindowPlacement(WINDOWPLACEMENT& placement);
    /// The factors of the read in progress; both 1 (and false) when none.
    static bool ScalingFactors(double& x, double& y);

    void OnGenerateJobFile();
    void OnExecuteJobFile();
    void OnJobNextFrame();
    void OnJobFinish();
    void OnUpdateJobFileCommands(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_DYNCREATE(CMRVScene)
    DECLARE_MESSAGE_MAP()

private:
    struct Job;
    struct FrameEnd;
    /// The scene window when it shows this scene; null otherwise.
    GSplitterFrame* SceneWindow() const;
    /// Redraws the scene window's views of a project just read; `frame`:
    /// they look at the whole scene first.
    static void ShowInSceneWindow(GSplitterFrame* scene, bool frame);
    /// Claims the next frame of the job and starts its worker, or ends the
    /// job when none is left.
    void nextFrame();
    void recordFrame();
    /// Marks the frame done, free again or given up after its rendering
    /// and files, while its claim is still this run's, and says so.
    static void closeFrame(const Job& job, FrameEnd& end, bool recorded,
                           const std::vector<GString>& files);
    static void markFrame(const Job& job, FrameEnd& end, bool recorded);
    /// Waits for the files of the frames before; true, with the job's
    /// last frame's failure said, when one of them failed.
    bool settleFiles();
    /// Ends the job with an exit status for a program that closes itself.
    void finishJob(int status);
    /// Marks the document unmodified and closes the main window.
    void closeProgram();
    /// Waits for the worker of the last frame to end.
    void endWorker();

    std::unique_ptr<Job> m_job;
    bool m_watching = false;
    bool m_closingAfterJob = false;
};
