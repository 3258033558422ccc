#include "app/shell/CMRVScene.h"

#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/LibraryObjectPages.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"
#include "app/job/Console.h"
#include "app/job/FrameFiles.h"
#include "app/job/GenerateJobDialog.h"
#include "app/shell/CMrv20App.h"
#include "app/viewports/SplitterViewPort.h"
#include "base/CLog.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "gui/GMfcHelpers.h"
#include "gui/application/GWinApp.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "image/GTools.h"
#include "platform/mfc/afxcmd.h"
#include "platform/sysinfo.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/PictureGate.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/document/JobClaimKeeper.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/document/SchedulerTasks.h"
#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/WorldViewPortRendering.h"

#include <cmath>
#include <vector>

G_IMPLEMENT_META(CMRVScene, CScene, &g_hAppModule)
IMPLEMENT_DYNCREATE(CMRVScene, CScene)

BEGIN_MESSAGE_MAP(CMRVScene, CScene)
ON_COMMAND(ID_GENERATE_JOB_FILE, OnGenerateJobFile)
ON_COMMAND(ID_EXECUTE_JOB_FILE, OnExecuteJobFile)
ON_COMMAND(ID_JOB_NEXT_FRAME, OnJobNextFrame)
ON_COMMAND(ID_JOB_FINISH, OnJobFinish)
ON_UPDATE_COMMAND_UI(ID_GENERATE_JOB_FILE, OnUpdateJobFileCommands)
ON_UPDATE_COMMAND_UI(ID_EXECUTE_JOB_FILE, OnUpdateJobFileCommands)
END_MESSAGE_MAP()

/// What became of a frame after its rendering and its files.
struct CMRVScene::FrameEnd
{
    long frame = JobFile::NoFrame;
    /// What became of the frame in the job file.
    enum class Marked
    {
        Done,
        Free,     // failed, free again
        GivenUp,  // failed too often
        Kept,     // the job could not be written: the claim stays
        Elsewhere // the claim was another's by then: left as it stands
    } marked = Marked::Done;
    GString failure;  // why the frame was not recorded
    GString jobError; // why the job could not be written
    int failures = 0;
    bool rendered = false; // its pictures were written
    bool recorded = false; // and it is marked done
    bool said = false;     // its failure was said
    bool tell = false;     // a person is to be told why its file failed

    /// The job cannot go on after it.
    bool failed() const { return !recorded && marked != Marked::Elsewhere; }
};

/// The running job: its file, the recorder of its frames and the frame in
/// work, recorded by a worker thread.
struct CMRVScene::Job
{
    GFile file;
    bool closeAtEnd = false;
    int64_t start = 0;
    std::unique_ptr<GRecorder> recorder;
    long frame = JobFile::NoFrame;
    std::unique_ptr<WVP_SequentialRendering> sequential;
    CWinThread* worker = nullptr;
    /// Renews the claim of the frame while it renders.
    std::unique_ptr<JobClaimKeeper> keeper;
    /// The last frame ended: by its worker, or by the files' thread once
    /// its files are written (read after `files.finish()`).
    FrameEnd last;
    /// The setting that keeps each picture as the last rendered one, as it
    /// was before a job that ends the program turned it off.
    bool keptLastPicture = false;
    /// Writes each frame's files and marks it while the next one renders;
    /// the first member to go.
    FrameFiles files;
};

namespace
{
/// A project read with a user asks once for the scripts of its carriers
/// that are not trusted; a job's project is gated by the job instead.
void AskForProjectScripts(GCallBackReason, void* info, void*)
{
    if (auto* scene = static_cast<G3D_Scene*>(info))
        ScriptConsent::ApproveProject(ScriptConsent::CarriersIn(scene));
}

const bool gProjectScriptsAsked =
    G3D_Object::RegisterCallback(G3D_Object::project_read, &AskForProjectScripts, nullptr);

// The window placements of a layout block read from a project saved at
// another size of the main window's client are scaled by these factors.
struct Scaling
{
    bool on = false;
    double x = 1, y = 1;
} gScaling;

// The modified flag follows the objects of the application's scene.
bool BelongsTo(const G3D_Object* object, const G3D_Scene* scene)
{
    if (!object || (object->get_options() & 0x200))
        return false;
    for (const GResponder* r = object; r; r = r->get_owner())
        if (r == scene)
            return true;
    return false;
}

void ObjectChanged(GCallBackReason reason, void* info, void* data)
{
    auto* doc = static_cast<CMRVScene*>(data);
    const G3D_Object* object = nullptr;
    switch (reason)
    {
    case G3D_Object::object_shut_down:
    case G3D_Object::display_changed:
    case G3D_Object::child_inserted:
    case G3D_Object::label_changed:
    case G3D_Object::matrix_changed:
        object = static_cast<const G3D_Object*>(info);
        break;
    case G3D_Object::child_removed:
        if (auto* removed = static_cast<const G3D_Object::RemoveInfo*>(info))
            object = removed->former_parent;
        break;
    default:
        return;
    }
    if (BelongsTo(object, doc))
        doc->SetModifiedFlag(TRUE);
}

void PointChanged(GCallBackReason reason, void* info, void* data)
{
    auto* doc = static_cast<CMRVScene*>(data);
    if (reason == Point3D::position_set && BelongsTo(static_cast<const Point3D*>(info), doc))
        doc->SetModifiedFlag(TRUE);
}

void ViewChanged(GCallBackReason reason, void* info, void* data)
{
    auto* doc = static_cast<CMRVScene*>(data);
    if (reason == Projector_Manager::parameter_changed &&
        BelongsTo(static_cast<const Projector_Manager*>(info), doc))
        doc->SetModifiedFlag(TRUE);
}

void LineChanged(GCallBackReason, void* info, void* data)
{
    auto* doc = static_cast<CMRVScene*>(data);
    if (BelongsTo(static_cast<const Abstract_BrokenLine3D*>(info), doc))
        doc->SetModifiedFlag(TRUE);
}

void AreaChanged(GCallBackReason reason, void*, void* data)
{
    if (reason == Area::ReasonName || reason == Area::ReasonLocked ||
        reason == Area::ReasonContentsAdded)
        static_cast<CMRVScene*>(data)->SetModifiedFlag(TRUE);
}

void ControllerChanged(GCallBackReason reason, void* info, void* data)
{
    auto* doc = static_cast<CMRVScene*>(data);
    auto* change = static_cast<MovieController::Reason_BaseInfo*>(info);
    if ((reason == MovieController::frame_changed || reason == MovieController::range_changed) &&
        change && change->controller == &doc->get_controller())
        doc->SetModifiedFlag(TRUE);
}

// The job and frame whose pictures the cameras write now: set before the
// worker of a frame starts, read by the cameras' gate while it renders.
GFile gGateJob;
long gGateFrame = JobFile::NoFrame;

// The frame whose files the files' thread writes now, in place of the
// frame in work.
thread_local long tGateFrame = JobFile::NoFrame;
// The frame's writings its worker takes over while it renders.
thread_local std::vector<PictureGate::Writing>* tWritings = nullptr;

/// A picture of the job's frame takes its name only while the frame is
/// still this run's.
bool JobPictureGate(const char*, bool (*write)(void*), void* data, GString& why)
{
    const long frame = tGateFrame != JobFile::NoFrame ? tGateFrame : gGateFrame;
    return JobClaimKeeper::WhileHeld(gGateJob, frame, write, data, why);
}

/// The worker of a frame keeps its whole pictures' writings for the files'
/// thread.
bool TakeWriting(PictureGate::Writing& writing)
{
    if (!tWritings)
        return false;
    tWritings->push_back(std::move(writing));
    return true;
}

/// Returns a frame this run let go unwritten, without counting it failed;
/// a claim that cannot be returned goes stale.
void LetGo(const GFile& path, long frame)
{
    JobFile job;
    if (job.open_quietly(path, JobFile::UnattendedWait()) && job.load() && job.holds(frame))
    {
        job.return_frame(frame);
        job.save();
    }
}

void PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
        ::PostMessageA(app->m_pMainWnd->GetSafeHwnd(), message, wParam, lParam);
}

GString AppString(unsigned id)
{
    return GString(g_hAppModule, id);
}
} // namespace

CMRVScene::CMRVScene()
{
    if (G3D_Object::Scene() != this)
        return;
    m_watching = true;
    G3D_Object::RegisterCallback(GAnyReason, &ObjectChanged, this);
    Point3D::RegisterCallback(GAnyReason, &PointChanged, this);
    Projector_Manager::RegisterCallback(GAnyReason, &ViewChanged, this);
    Abstract_BrokenLine3D::RegisterCallback(GAnyReason, &LineChanged, this);
    Area::RegisterCallback(GAnyReason, &AreaChanged, this);
    MovieController::RegisterCallback(GAnyReason, &ControllerChanged, this);
}

CMRVScene::~CMRVScene()
{
    if (m_job && m_job->worker)
    {
        // The worker ends with its frame; the rendering it waits for first.
        WorldViewPort::CancelRendering();
        ::WaitForSingleObject(m_job->worker->m_hThread, INFINITE);
        delete m_job->worker;
        m_job->worker = nullptr;
    }
    m_job.reset();
    if (m_watching)
    {
        G3D_Object::UnRegisterCallback(GAnyReason, &ObjectChanged, this);
        Point3D::UnRegisterCallback(GAnyReason, &PointChanged, this);
        Projector_Manager::UnRegisterCallback(GAnyReason, &ViewChanged, this);
        Abstract_BrokenLine3D::UnRegisterCallback(GAnyReason, &LineChanged, this);
        Area::UnRegisterCallback(GAnyReason, &AreaChanged, this);
        MovieController::UnRegisterCallback(GAnyReason, &ControllerChanged, this);
    }
}

BOOL CMRVScene::OnNewDocument()
{
    if (!CScene::OnNewDocument())
        return FALSE;
    ODBObjectPropertiesHandler::reset_editable_property();
    PostToMainWindow(WM_MRV_APPLY_LAYOUT, 0, 0);
    return TRUE;
}

// ---------------------------------------------------------------- window layout

void CMRVScene::saveWindows(opstream& os)
{
    os.writeByte(5);
    SIZE client{0, 0};
    if (CMainFrame* frame = CMainFrame::Get())
        client = frame->GetClientSize();
    os.writeDWord(uint32_t(int32_t(client.cx)));
    os.writeDWord(uint32_t(int32_t(client.cy)));
    CScene::saveWindows(os);
    std::vector<ZMatrix*> terrains;
    std::vector<G3D_Object*> stack{this};
    while (!stack.empty())
    {
        G3D_Object* o = stack.back();
        stack.pop_back();
        if (o != this)
            if (auto* t = g_cast<ZMatrix>(o))
                terrains.push_back(t);
        for (long i = o->getCount() - 1; i >= 0; --i)
            if (auto* child = g_cast<G3D_Object>(o->at(i)))
                stack.push_back(child);
    }
    os.writeDWord(uint32_t(terrains.size()));
    for (ZMatrix* t : terrains)
    {
        os.writeStreamablePointer(t, false);
        os.writeByte(0);
    }
    // The scene window's block, when the scene is shown in it.
    GSplitterFrame* scene = SceneWindow();
    os.writeByte(scene ? 1 : 0);
    if (scene)
        scene->save(os);
    // The library browser's open libraries.
    GLibraryMainWindow* library = CMainFrame::Get() ? CMainFrame::Get()->ODB_window() : nullptr;
    os.writeByte(library ? 1 : 0);
    if (library)
        library->save(os);
}

void CMRVScene::ShowInSceneWindow(GSplitterFrame* scene, bool frame)
{
    if (!scene)
        return;
    // A project without the scene window's block: its views frame the
    // scene; one that cannot be framed keeps its default view.
    for (int i = 0; i < GSplitterFrame::kViewPorts; ++i)
        if (SplitterViewPort* port = scene->getViewPort(i))
        {
            if (frame)
                CScene::ChangeViewOrKeep(*port, [port] { port->look_at_scene(false, false); });
            port->invalidate_scene();
        }
}

GSplitterFrame* CMRVScene::SceneWindow() const
{
    CMainFrame* frame = CMainFrame::Get();
    GSplitterFrame* scene = frame ? frame->GetSplitterFrame() : nullptr;
    SplitterViewPort* port = scene ? scene->getViewPort(0) : nullptr;
    return port && port->GetDocument() == this ? scene : nullptr;
}

void CMRVScene::loadWindows(ipstream& is)
{
    struct Off
    {
        ~Off() { EndScaling(); }
    } off;
    const int version = is.readByte();
    is.check();
    if (version >= 2)
    {
        const int32_t w = int32_t(is.readDWord()), h = int32_t(is.readDWord());
        is.check();
        SIZE client{0, 0};
        if (CMainFrame* frame = CMainFrame::Get())
            client = frame->GetClientSize();
        BeginScaling(SIZE{w, h}, client);
    }
    CScene::loadWindows(is);
    if (version >= 1)
    {
        const uint32_t n = is.readDWord();
        is.check();
        is.checkCount(n, 2);
        for (uint32_t i = 0; i < n; ++i)
        {
            is.readPointer<ZMatrix>();
            is.readByte();
            is.check();
        }
    }
    if (version == 3 && is.readByte() != 0)
    {
        // The library window's container placement: no such window yet.
        GMfcLoadWindowPlacement(is, nullptr);
    }
    if (version >= 3)
    {
        const int splitter = is.readByte();
        is.check();
        GSplitterFrame* scene = SceneWindow();
        if (splitter != 0)
        {
            // Without the scene window the block is read all the same.
            if (scene)
                scene->load(is);
            else
                GSplitterFrame::Skip(is);
        }
        ShowInSceneWindow(scene, splitter == 0);
    }
    if (version >= 5 && is.readByte() != 0)
    {
        is.check();
        GLibraryMainWindow* library = CMainFrame::Get() ? CMainFrame::Get()->ODB_window() : nullptr;
        if (library)
            library->load(is);
        else
            GLibraryMainWindow::Skip(is);
    }
    else
        ShowInSceneWindow(SceneWindow(), true);
}

void CMRVScene::saveProjector(opstream& os, CFrameWnd* frame)
{
    CScene::saveProjector(os, frame);
}

void CMRVScene::loadProjector(ipstream& is, CFrameWnd* frame)
{
    CScene::loadProjector(is, frame);
    if (!gScaling.on || !frame || !frame->GetSafeHwnd())
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(frame->GetSafeHwnd(), &placement))
        return;
    ScaleWindowPlacement(placement);
    ::SetWindowPlacement(frame->GetSafeHwnd(), &placement);
}

void CMRVScene::BeginScaling(SIZE stored, SIZE current)
{
    gScaling = Scaling();
    if (stored.cx == current.cx && stored.cy == current.cy)
        return;
    // A size of 0 (a project written without a main window, or read
    // without one) scales nothing along that axis.
    gScaling.on = true;
    gScaling.x = stored.cx > 0 && current.cx > 0 ? double(current.cx) / double(stored.cx) : 1.0;
    gScaling.y = stored.cy > 0 && current.cy > 0 ? double(current.cy) / double(stored.cy) : 1.0;
}

void CMRVScene::EndScaling()
{
    gScaling = Scaling();
}

void CMRVScene::ScaleWindowPlacement(WINDOWPLACEMENT& placement)
{
    if (!gScaling.on)
        return;
    RECT& r = placement.rcNormalPosition;
    r.left = LONG(r.left * gScaling.x);
    r.right = LONG(r.right * gScaling.x);
    r.top = LONG(r.top * gScaling.y);
    r.bottom = LONG(r.bottom * gScaling.y);
}

bool CMRVScene::ScalingFactors(double& x, double& y)
{
    x = gScaling.x;
    y = gScaling.y;
    return gScaling.on;
}

// ---------------------------------------------------------------- jobs

void CMRVScene::generateJobFile(const char* name, long first, long last)
{
    if (!name || !*name)
        return;
    if (last < first)
        std::swap(first, last);
    JobFile job;
    if (!job.open(GFile(name), true))
        return;
    job.set_desktop_file(GetPathName());
    job.set_frame_range(first, last, JobFileFrame::Free);
    if (!job.save())
        Console::Report("Job %s can't be written", name);
    job.close();
}

namespace
{
/// The exit status of a run that finds nothing left to take: 0, or 1
/// (with its line) when frames are left unfinished.
int FinishedStatus(const JobFile& job, const GFile& path)
{
    SchedulerTasks tasks;
    job.ask_scheduler(tasks);
    const GString left = job.left_unfinished(&tasks, JobFile::Now());
    if (!left.isEmpty())
    {
        Console::Report("Job %s is not finished: %s", path.c_str(), left.c_str());
        return 1;
    }
    const GString done = GString::Format(AppString(IDS_JOB_FINISHED).c_str(), path.c_str());
    MsgBox::PutInfo("%s", done.c_str());
    Console::Note("%s", done.c_str());
    return 0;
}
} // namespace

bool CMRVScene::executeJobFile(const char* name, bool closeAtEnd)
{
    if (m_job || !name || !*name)
        return false;
    GFile path(name);
    path.expand();
    auto fail = [&](const GString& text)
    {
        Console::Report("%s", text.c_str());
        if (closeAtEnd)
        {
            CMrv20App::SetExitStatus(2);
            closeProgram();
        }
        return false;
    };

    GFile project;
    {
        JobFile job;
        if (!path.exists())
            return fail(GString::Format("Job %s can't be opened: it does not exist", path.c_str()));
        if (!job.open(path, false))
            return fail(GString::Format("Job %s can't be opened: %s", path.c_str(),
                                        job.get_file_error().c_str()));
        // A damaged job is refused whatever the answer: it is never rewritten.
        if (!job.load() || job.get_error_line() > 0)
        {
            if (job.get_error_line() > 0)
                return fail(GString::Format("Job %s has a syntax error in line %d: %s",
                                            path.c_str(), job.get_error_line(),
                                            job.get_error_text().c_str()));
            return fail(GString::Format("Job %s can't be read", path.c_str()));
        }
        // A job file cut right after its first line lists nothing to do.
        if (job.get_frames_number() == 0)
            return fail(GString::Format("Job %s lists no frames", path.c_str()));
        if (job.takeable_frame() == JobFile::NoFrame)
        {
            const int status = FinishedStatus(job, path);
            job.close();
            if (closeAtEnd)
            {
                CMrv20App::SetExitStatus(status);
                closeProgram();
            }
            return true;
        }
        project = job.get_desktop_file();
        if (project.is_empty())
            return fail(GString::Format("Job %s names no project", path.c_str()));
        // A relative project is beside the job.
        if (!project.is_absolute())
            project.expand(path.get_directory().c_str());
    }
    if (!project.exists() || !loadProject(project.c_str()))
    {
        const GString& why = get_load_error();
        return fail(GString::Format("Project %s of job %s can't be opened%s%s", project.c_str(),
                                    path.c_str(), why.isEmpty() ? "" : ": ", why.c_str()));
    }
    SetPathName(project.c_str(), FALSE);

    // Scripts that came with the project run only when trusted, unless the
    // settings allow them in jobs; the frames stay free otherwise.
    GString scripts;
    const bool scriptsAllowed = ScriptConsent::ApproveForJob(
        ScriptConsent::CarriersIn(static_cast<G3D_Scene*>(this)), project, scripts);
    if (!scriptsAllowed)
        return fail(GString::Format("Job %s: %s", path.c_str(), scripts.c_str()));
    if (scripts.length())
        Console::Report("Job %s: %s", path.c_str(), scripts.c_str());

    // A camera whose pictures go nowhere renders nothing.
    if (!Camera::AnyCameraToRender())
        return fail(GString::Format("Job %s: No Camera for Rendering!", path.c_str()));

    auto job = std::make_unique<Job>();
    job->file = path;
    job->closeAtEnd = closeAtEnd;
    job->recorder = std::make_unique<GRecorder>(get_controller());
    const GString unwritable =
        GString::Format("Job %s: the cameras' output can't be written", path.c_str());
    // Whatever the cameras throw while the recording is prepared ends the
    // job here, not in the message loop, which would leave it waiting.
    try
    {
        // The cameras are asked about the frames still free.
        JobFile check;
        if (check.open(path, false) && check.load() && !check.check_cameras(check.takeable_frame()))
            return fail(unwritable);
        check.close();
        if (!job->recorder->prepare_to_recording(true))
            return fail(unwritable);
    }
    catch (const std::exception& e)
    {
        return fail(GString::Format("Job %s can't start: %s", path.c_str(), e.what()));
    }
    job->start = get_rend_time();
    // The last rendered picture goes to a private folder removed when the
    // program ends: a job that ends the program writes none.
    job->keptLastPicture = ViewPortSettings::NeedSaveLastRenderedPicture();
    if (closeAtEnd)
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
    m_job = std::move(job);
    gGateJob = path;
    PictureGate::Set(&JobPictureGate);
    // The files go beside the next frame where a processor is left for
    // them; on one they would only share its time with the rendering.
    SYSTEM_INFO processors;
    GetSystemInfo(&processors);
    if (processors.dwNumberOfProcessors > 1)
        PictureGate::SetDeferral(&TakeWriting);
    PostToMainWindow(WM_COMMAND, ID_JOB_NEXT_FRAME, 0);
    return true;
}

void CMRVScene::OnJobNextFrame()
{
    if (!m_job)
        return;
    try
    {
        nextFrame();
    }
    catch (const std::exception& e)
    {
        Console::Report("Job %s: %s", m_job->file.c_str(), e.what());
        finishJob(1);
    }
}

void CMRVScene::nextFrame()
{
    // The worker of the last frame has posted this as its last act.
    endWorker();
    JobFile job;
    if (!job.open(m_job->file, false))
    {
        const GString why = job.get_file_error();
        if (!settleFiles())
            Console::Report("Job %s can't be opened any more: %s", m_job->file.c_str(),
                            why.c_str());
        finishJob(1);
        return;
    }
    if (!job.load() || job.get_error_line() > 0)
    {
        const int line = job.get_error_line();
        const GString text = job.get_error_text();
        job.close();
        if (settleFiles())
            finishJob(1);
        else
        {
            if (line > 0)
                Console::Report("Job %s has a syntax error in line %d: %s", m_job->file.c_str(),
                                line, text.c_str());
            else
                Console::Report("Job %s can't be read any more", m_job->file.c_str());
            finishJob(2);
        }
        return;
    }
    const long frame = job.get_frame();
    if (frame == JobFile::NoFrame)
    {
        // What is left is known once the last frame's files are in.
        job.close();
        if (settleFiles())
        {
            finishJob(1);
            return;
        }
        JobFile settled;
        if (!settled.open(m_job->file, false) || !settled.load())
        {
            Console::Report("Job %s can't be read any more", m_job->file.c_str());
            finishJob(2);
            return;
        }
        const int status = FinishedStatus(settled, m_job->file);
        settled.close();
        finishJob(status);
        return;
    }
    // The frame is marked in work before the job file closes.
    const bool saved = job.save();
    job.close();
    if (!saved)
    {
        const GString why = job.get_file_error();
        if (!settleFiles())
            Console::Report("Job %s can't be written: %s", m_job->file.c_str(), why.c_str());
        finishJob(1);
        return;
    }
    m_job->frame = frame;
    gGateFrame = frame;
    m_job->keeper = std::make_unique<JobClaimKeeper>(m_job->file, frame);
    auto* worker = new GWinThread(&RecordingFunction, this, CREATE_SUSPENDED);
    if (!worker->m_hThread)
    {
        delete worker;
        RecordingFunction(this);
        return;
    }
    worker->m_bAutoDelete = FALSE;
    m_job->worker = worker;
    worker->ResumeThread();
}

unsigned CMRVScene::RecordingFunction(void* document)
{
    static_cast<CMRVScene*>(document)->recordFrame();
    return 0;
}

void CMRVScene::recordFrame()
{
    Job& job = *m_job;
    FrameEnd end;
    end.frame = job.frame;
    bool recorded = false;
    std::vector<PictureGate::Writing> writings;
    tWritings = &writings;
    try
    {
        recorded = job.recorder->record(end.frame, true);
        if (!recorded)
            end.failure = job.recorder->get_failure();
    }
    catch (const std::exception& e)
    {
        end.failure = e.what();
    }
    tWritings = nullptr;
    GTools::ResetInterrupt();
    std::vector<GString> files;
    if (recorded)
        files = job.recorder->written_files();
    // The frame before ends first: after a frame whose files failed, this
    // one is let go unwritten and the job ends with that one.
    job.files.finish();
    std::shared_ptr<JobClaimKeeper> keeper(std::move(job.keeper));
    if (job.last.failed() && job.last.frame != JobFile::NoFrame)
    {
        keeper.reset();
        LetGo(job.file, end.frame);
        PostToMainWindow(WM_COMMAND, ID_JOB_FINISH, 0);
        return;
    }
    if (!recorded || writings.empty())
    {
        keeper.reset();
        closeFrame(job, end, recorded, files);
        job.last = end;
        PostToMainWindow(WM_COMMAND, end.failed() ? ID_JOB_FINISH : ID_JOB_NEXT_FRAME, 0);
        return;
    }
    // The files are written while the next frame renders; the claim is
    // kept until the frame is marked.
    job.files.add(
        [&job, end, writings = std::move(writings), keeper, files]() mutable
        {
            bool written = true;
            tGateFrame = end.frame;
            for (PictureGate::Writing& writing : writings)
            {
                GString why;
                bool done = false, tell = false;
                try
                {
                    done = writing(why, tell);
                }
                catch (const std::exception& e)
                {
                    why = e.what();
                }
                if (!done)
                {
                    written = false;
                    end.failure = why.isEmpty() ? GString("its picture can't be written") : why;
                    end.tell = end.tell || tell;
                }
            }
            writings.clear();
            tGateFrame = JobFile::NoFrame;
            keeper.reset();
            closeFrame(job, end, written, files);
            job.last = end;
        });
    keeper.reset();
    PostToMainWindow(WM_COMMAND, ID_JOB_NEXT_FRAME, 0);
}

void CMRVScene::closeFrame(const Job& job, FrameEnd& end, bool recorded,
                           const std::vector<GString>& files)
{
    end.rendered = recorded;
    markFrame(job, end, recorded);
    const bool elsewhere = end.marked == FrameEnd::Marked::Elsewhere;
    end.recorded = recorded && end.marked == FrameEnd::Marked::Done;
    if (end.recorded)
    {
        // Where the frame went, so that a project from elsewhere shows what
        // it writes.
        GString list;
        for (const GString& file : files)
            list += (list.isEmpty() ? " to " : ", ") + file;
        Console::Note("Job %s: frame %ld rendered%s", job.file.c_str(), end.frame, list.c_str());
    }
    else if (elsewhere)
        Console::Report("Job %s: frame %ld is left as it stands: %s", job.file.c_str(), end.frame,
                        end.failure.c_str());
}

void CMRVScene::markFrame(const Job& run, FrameEnd& end, bool recorded)
{
    const long frame = end.frame;
    end.jobError.clear();
    JobFile job;
    if (!job.open(run.file, false))
    {
        end.marked = FrameEnd::Marked::Kept;
        end.jobError = job.get_file_error();
        return;
    }
    if (!job.load())
    {
        end.marked = FrameEnd::Marked::Kept;
        end.jobError = job.get_error_line() > 0
                           ? GString::Format("it has a syntax error in line %d: %s",
                                             job.get_error_line(), job.get_error_text().c_str())
                           : GString("it can't be read");
        return;
    }
    // Only a claim that is still this run's is marked.
    if (!job.holds(frame))
    {
        end.marked = FrameEnd::Marked::Elsewhere;
        end.failure = GString::Format("its claim is no longer this run's (it is %s)",
                                      job.frame_text(frame).c_str());
        return;
    }
    if (recorded)
    {
        job.delete_frame(frame);
        end.marked = FrameEnd::Marked::Done;
    }
    else if (end.failure.isEmpty())
    {
        // Cancelled, not failed: nothing to count.
        job.return_frame(frame);
        end.marked = FrameEnd::Marked::Free;
        MsgBox::PutInfo(
            "%s", GString::Format(AppString(IDS_JOB_CANCELLED).c_str(), run.file.c_str()).c_str());
    }
    else
    {
        end.marked = job.fail_frame(frame, end.failure.c_str()) ? FrameEnd::Marked::GivenUp
                                                                : FrameEnd::Marked::Free;
        end.failures = job.find_frame(frame)->failures;
    }
    if (!job.save())
    {
        end.marked = FrameEnd::Marked::Kept;
        end.jobError = job.get_file_error();
    }
}

bool CMRVScene::settleFiles()
{
    m_job->files.finish();
    FrameEnd& end = m_job->last;
    if (end.frame == JobFile::NoFrame || !end.failed())
        return false;
    if (end.said)
        return true;
    end.said = true;
    const GString& why = end.failure;
    // The box the camera shows when it writes at once, from this thread.
    if (end.tell)
        GMessageBox(MsgBox::ErrorFlags, "%s", why.c_str());
    const char* file = m_job->file.c_str();
    const long frame = end.frame;
    const char* gap = why.isEmpty() ? "" : " ";
    switch (end.marked)
    {
    case FrameEnd::Marked::Done:
    case FrameEnd::Marked::Free:
        Console::Report("Job %s: frame %ld was not rendered; it is free again.%s%s", file, frame,
                        gap, why.c_str());
        break;
    case FrameEnd::Marked::GivenUp:
        Console::Report("Job %s: frame %ld was not rendered; it failed %d times and is given up: "
                        "no run takes it again until its line is freed.%s%s",
                        file, frame, end.failures, gap, why.c_str());
        break;
    case FrameEnd::Marked::Kept:
        Console::Report("Job %s: frame %ld %s the job can't be written (%s): the frame stays "
                        "claimed by this run, and a later run takes it again once the claim is "
                        "stale.%s%s",
                        file, frame, end.rendered ? "was rendered, but" : "was not rendered, and",
                        end.jobError.c_str(), gap, why.c_str());
        break;
    case FrameEnd::Marked::Elsewhere:
        break;
    }
    return true;
}

void CMRVScene::OnJobFinish()
{
    if (!m_job)
        return;
    endWorker();
    settleFiles();
    finishJob(1);
}

void CMRVScene::finishJob(int status)
{
    if (!m_job)
        return;
    endWorker();
    // Every frame's files are whole, and the frame marked, before the end.
    if (settleFiles() && status == 0)
        status = 1;
    m_job->keeper.reset();
    PictureGate::SetDeferral(nullptr);
    PictureGate::Set(nullptr);
    m_job->recorder->end_of_recording();
    GRecorder::LastRecordingTime(diff_rend_time(get_rend_time(), m_job->start));
    const bool close = m_job->closeAtEnd;
    if (close)
        ViewPortSettings::NeedSaveLastRenderedPicture(m_job->keptLastPicture);
    m_job.reset();
    if (close)
    {
        CMrv20App::SetExitStatus(status);
        closeProgram();
    }
}

void CMRVScene::endWorker()
{
    if (!m_job || !m_job->worker)
        return;
    ::WaitForSingleObject(m_job->worker->m_hThread, INFINITE);
    delete m_job->worker;
    m_job->worker = nullptr;
}

void CMRVScene::closeProgram()
{
    m_closingAfterJob = true;
    SetModifiedFlag(FALSE);
    PostToMainWindow(WM_CLOSE, 0, 0);
}

BOOL CMRVScene::SaveModified()
{
    if (m_closingAfterJob)
        return TRUE;
    return CScene::SaveModified();
}

void CMRVScene::OnGenerateJobFile()
{
    CGenerateJobDialog dialog(AfxGetMainWnd());
    if (dialog.DoModal() == IDOK)
        generateJobFile(dialog.m_file.c_str(), dialog.m_first, dialog.m_last);
}

void CMRVScene::OnExecuteJobFile()
{
    GFile file;
    if (MsgBox::FileBox("*.job", AppString(IDS_SELECT_JOB_FILE).c_str(), file, 0) != 1)
        return;
    // The job's project replaces the scene: its changes are saved first.
    if (!SaveModified())
        return;
    executeJobFile(file.c_str(), false);
}

void CMRVScene::OnUpdateJobFileCommands(CCmdUI* ui)
{
    ui->Enable(!ViewPortSettings::RenderingRunning() && !G3D_Object::InputGrabbedBy() && !m_job);
}
