#include "app/shell/CMRVScene.h"

#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/LibraryObjectPages.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"
#include "app/job/Console.h"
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
#include "scene3d/G3D_Object.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/document/JobFile.h"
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
    bool recorded = false;
    GString failure; // why the frame in work was not recorded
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

/// The first frame a run may take: free, or held by a stale claim (freed
/// here, in the job as loaded); NoFrame when none is.
long FirstFreeFrame(JobFile& job)
{
    job.free_stale_claims();
    for (const JobFileFrame& f : job.get_frames())
        if (f.status == JobFileFrame::Free)
            return f.frame;
    return JobFile::NoFrame;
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
        if (!path.exists() || !job.open(path, false))
            return fail(GString::Format("Job %s can't be opened", path.c_str()));
        if (!job.load())
        {
            if (job.get_error_line() > 0)
                return fail(GString::Format("Job %s has a syntax error in line %d", path.c_str(),
                                            job.get_error_line()));
            return fail(GString::Format("Job %s can't be read", path.c_str()));
        }
        if (FirstFreeFrame(job) == JobFile::NoFrame)
        {
            job.close();
            const GString done = GString::Format(AppString(IDS_JOB_FINISHED).c_str(), path.c_str());
            MsgBox::PutInfo("%s", done.c_str());
            Console::Note("%s", done.c_str());
            if (closeAtEnd)
                closeProgram();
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
        if (check.open(path, false) && check.load() && !check.check_cameras(FirstFreeFrame(check)))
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
    m_job = std::move(job);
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
    if (!job.open(m_job->file, false) || !job.load())
    {
        Console::Report("Job %s can't be read any more", m_job->file.c_str());
        finishJob(1);
        return;
    }
    const long frame = job.get_frame();
    if (frame == JobFile::NoFrame)
    {
        job.close();
        const GString done =
            GString::Format(AppString(IDS_JOB_FINISHED).c_str(), m_job->file.c_str());
        MsgBox::PutInfo("%s", done.c_str());
        Console::Note("%s", done.c_str());
        finishJob(0);
        return;
    }
    // The frame is marked in work before the job file closes.
    const bool saved = job.save();
    job.close();
    if (!saved)
    {
        Console::Report("Job %s can't be written", m_job->file.c_str());
        finishJob(1);
        return;
    }
    m_job->frame = frame;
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
    const long frame = m_job->frame;
    bool recorded = false;
    m_job->failure.clear();
    try
    {
        recorded = m_job->recorder->record(frame, true);
        if (!recorded)
            m_job->failure = m_job->recorder->get_failure();
    }
    catch (const std::exception& e)
    {
        m_job->failure = e.what();
    }
    GTools::ResetInterrupt();
    JobFile job;
    bool written = false;
    if (job.open(m_job->file, false) && job.load())
    {
        if (recorded)
            job.delete_frame(frame);
        else
        {
            job.return_frame(frame);
            MsgBox::PutInfo(
                "%s",
                GString::Format(AppString(IDS_JOB_CANCELLED).c_str(), m_job->file.c_str()).c_str());
        }
        written = job.save();
        job.close();
    }
    if (recorded && !written)
        m_job->failure = GString::Format("Job %s can't be written", m_job->file.c_str());
    m_job->recorded = recorded && written;
    if (m_job->recorded)
    {
        // Where the frame went, so that a project from elsewhere shows what
        // it writes.
        GString files;
        for (const GString& file : m_job->recorder->written_files())
            files += (files.isEmpty() ? " to " : ", ") + file;
        Console::Note("Job %s: frame %ld rendered%s", m_job->file.c_str(), frame, files.c_str());
    }
    PostToMainWindow(WM_COMMAND, m_job->recorded ? ID_JOB_NEXT_FRAME : ID_JOB_FINISH, 0);
}

void CMRVScene::OnJobFinish()
{
    if (!m_job)
        return;
    endWorker();
    const GString& why = m_job->failure;
    Console::Report("Job %s: frame %ld was not rendered; it is free again.%s%s",
                    m_job->file.c_str(), m_job->frame, why.isEmpty() ? "" : " ", why.c_str());
    finishJob(1);
}

void CMRVScene::finishJob(int status)
{
    if (!m_job)
        return;
    endWorker();
    m_job->recorder->end_of_recording();
    GRecorder::LastRecordingTime(diff_rend_time(get_rend_time(), m_job->start));
    const bool close = m_job->closeAtEnd;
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
