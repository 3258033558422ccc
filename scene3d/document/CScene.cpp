/*
 * Loads, saves and holds the project of a scene document. A load takes the whole stream into
 * memory, reads it into a scratch scene as a trial, and only then empties this scene and reads the
 * same bytes again, so a project that fails the trial leaves the present objects in place. Reading
 * and writing mirror each other: a version and tag, the scene with a version of its own, then a
 * block of windows; a change on one side needs its match on the other. Saving by name ends in
 * DoSave, which asks before a project read with objects missing replaces its own file.
 */
#include "scene3d/document/CScene.h"

#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/PStreamSkips.h"
#include "base/RedirectionFile.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "gui/GArchiveStream.h"
#include "gui/GMfcHelpers.h"
#include "gui/dialogs/MsgBox.h"
#include "math/GeometryExceptions.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxmodule.h"
#include "platform/windows.h"
#include "scene3d/actions/AbstractCommand.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

G_IMPLEMENT_META(CScene, G3D_Scene, &g_h3DModule)
IMPLEMENT_DYNCREATE(CScene, COleServerDoc)

bool CScene::m_IncrementalSave = false;
long CScene::m_BackupNumber = 5;
// True from the start of fetchProject until the first removeHeldProject after it, which uses the
// flag up instead of deleting the file.
bool CScene::m_fetching = false;

namespace
{
const char kBadFormat[] = "Bad file format";
const char kNoConverter[] = "Can't load DLL with old classes";
const char kLeftOutText[] =
    "Some objects of the project were left out: they hold classes this program cannot make "
    "(a newer project, or a plug-in that is missing).\n%s";
/// A view that a load could not frame, and why.
const char kViewKeptText[] =
    "A view could not be framed on the scene (%s); it shows its default view instead.";
const char kSaveLeftOutText[] =
    "This project was read without some of its objects:\n%s\nSave it over its file without "
    "them?";

// The objects a read left out, one "class: count" line a class.
GString LeftOut(const PStreamSkips& skips)
{
    GString lines;
    for (const auto& [name, count] : skips.classes())
        lines += GString().format("%s: %d\n", name.c_str(), count);
    return lines;
}

/// The document whose project is being read for real, on this thread.
thread_local CScene* gLoading = nullptr;

// One name for the whole program, shared by its documents and filled in by GetHeldDesktopFileName
// on first use.
GString& HeldName()
{
    static GString name;
    return name;
}

void ReadTag(ipstream& is, const char* expected)
{
    char tag[4] = {};
    // The tag has no terminating zero, hence the comparison of exactly four bytes. A stream that
    // ends inside the tag is refused like a wrong tag.
    if (is.readBytes(tag, 4) != 4 || std::memcmp(tag, expected, 4) != 0)
        throw InvalidPStream_Exception(kBadFormat);
}

// The rest of a stream, in memory.
std::string ReadAll(ipstream& is)
{
    std::string bytes;
    const long left = is.bytesLeft();
    if (left > 0)
        bytes.reserve(size_t(left));
    char chunk[65536];
    for (;;)
    {
        const size_t n = is.readBytes(chunk, sizeof chunk);
        bytes.append(chunk, n);
        // A short chunk marks the end. With exactly 131072 bytes, two chunks come back full and a
        // third read of 0 bytes ends the loop.
        if (n < sizeof chunk)
            break;
    }
    return bytes;
}

// Reads a windows block count as a signed 32-bit number.
long ReadCount(ipstream& is)
{
    // The cast to 32 bits comes before the widening to long: 0xFFFFFFFF has to become -1, the
    // marker loadWindows looks for, and would be 4294967295 where long has 64 bits.
    const auto n = int32_t(is.readDWord());
    is.check();
    return n;
}
} // namespace

BEGIN_MESSAGE_MAP(CScene, COleServerDoc)
ON_COMMAND(CScene::ID_FILE_HOLD, OnFileHold)
ON_COMMAND(CScene::ID_FILE_FETCH, OnFileFetch)
ON_UPDATE_COMMAND_UI(CScene::ID_FILE_FETCH, OnUpdateFileFetch)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(CScene::ID_FILE_SEND_PROJECT, OnFileSendMail)
END_MESSAGE_MAP()

CScene::CScene() = default;

CScene::~CScene() = default;

// ---------------------------------------------------------------- call-backs

G_IMPLEMENT_CLASS_CALLBACKS(CScene)

// ---------------------------------------------------------------- writing

void CScene::save_desktop(opstream& os)
{
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    MsgBox::put_information("Saving project...");
    // Version 5 and the tag are what load_desktop demands before it reads on with
    // loadNewVersionOfMRV.
    os << (unsigned char)5;
    os.writeBytes("MRV2", 4);
    saveNewVersionOfMRV(os);
    MsgBox::put_information();
    SetCursor(old);
}

void CScene::saveNewVersionOfMRV(opstream& os)
{
    os << (unsigned char)7;
    // Written as a streamable, which loadNewVersionOfMRV reads back that way from version 3 on;
    // older bodies go through read instead.
    os.writeStreamable(static_cast<G3D_Scene*>(this));
    saveWindows(os);
}

bool CScene::saveProjectToStream(opstream& os)
{
    save_desktop(os);
    return true;
}

void CScene::saveWindows(opstream& os)
{
    // The plain scene views of frames that are to be written.
    std::vector<std::pair<WorldViewPort*, GProjection*>> windows;
    for (CView* view : Views())
    {
        // The exact type is compared, so views of a derived class are passed over; the same holds
        // for the frames below.
        if (!view || typeid(*view) != typeid(WorldViewPort))
            continue;
        auto* frame = dynamic_cast<GProjection*>(view->GetParentFrame());
        if (frame && typeid(*frame) == typeid(GProjection) && frame->ShouldWrite())
            windows.emplace_back(static_cast<WorldViewPort*>(view), frame);
    }
    // Older blocks start with the window count itself, which is not negative. This value reads
    // back as -1 and tells loadWindows that a block version and then the count follow: two windows
    // give -1, 2, 2.
    os << uint32_t(0xFFFFFFFFu);
    os << (unsigned char)2;
    os << uint32_t(windows.size());
    for (auto& [port, frame] : windows)
    {
        // Info, state and placement go out in the order in which loadWindows takes them in.
        os << port->getProjectorInfo();
        port->save_state(os);
        saveProjector(os, frame);
    }
}

void CScene::saveProjector(opstream& os, CFrameWnd* frame)
{
    GMfcSaveWindowPlacement(os, frame ? frame->GetSafeHwnd() : nullptr);
}

void CScene::loadProjector(ipstream& is, CFrameWnd* frame)
{
    GMfcLoadWindowPlacement(is, frame ? frame->GetSafeHwnd() : nullptr);
}

// ---------------------------------------------------------------- reading

void CScene::load_desktop(ipstream& is)
{
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    MsgBox::put_information("Loading project...");
    // The reads below leave by exceptions on bad data, so the message and the cursor are put back
    // by a scope guard.
    GScopeExit restore(
        [old]
        {
            MsgBox::put_information();
            SetCursor(old);
        });
    const unsigned char version = is.readByte();
    if (!is.good())
        throw InvalidPStream_Exception(kBadFormat);
    // Versions below 5 end in an exception either way; version 4 has its tag checked first, so a
    // damaged file is reported as such and not as a missing converter.
    if (version < 5)
    {
        if (version == 4)
            ReadTag(is, "MRV1");
        loadOldVersionOfSVD(is, version);
    }
    else
    {
        if (version != 5)
            throw InvalidPStream_Exception(kBadFormat);
        ReadTag(is, "MRV2");
        loadNewVersionOfMRV(is);
    }
}

void CScene::loadOldVersionOfSVD(ipstream&, int version)
{
    if (version == 1)
        throw InvalidPStream_Exception(kBadFormat);
    // First-version bodies need the converter library; no library is
    // loaded by a name taken from a file.
    throw InvalidPStream_Exception(kNoConverter);
}

void CScene::loadNewVersionOfMRV(ipstream& is)
{
    const unsigned char v = is.readByte();
    is.check();
    // Bodies from version 1 on bring windows of their own, so the present ones go first. Version 0
    // has none and leaves the open windows alone.
    if (v >= 1)
        closeAllWindows();
    if (v < 3)
        read(is);
    else
        is.readStreamable(static_cast<G3D_Scene*>(this));
    is.check();
    switch (v)
    {
    case 0:
        return;
    case 1:
        // The qualified name bypasses an override in a derived document, so version 1 bodies are
        // read with the plain windows block alone.
        CScene::loadWindows(is);
        return;
    case 4:
    {
        // The three bytes are taken from the stream even in a trial read, since the windows block
        // starts right behind them.
        const unsigned char pyramidal = is.readByte();
        const unsigned char needles = is.readByte();
        const unsigned char noTransparency = is.readByte();
        is.check();
        // Settings of the whole program: only the current scene sets them,
        // not a trial read.
        if (Scene() == this)
        {
            ViewPortSettings::UsePyramidalDepthBuffer(pyramidal != 0);
            FuzzyCell::FastNeedles = FuzzyCell::NeedlesType(needles);
            FuzzyCell::NoTransparency = noTransparency;
        }
        break;
    }
    case 5:
        read_project_preferences(is);
        break;
    default:
        break;
    }
    loadWindows(is);
}

void CScene::loadWindows(ipstream& is)
{
    long n = ReadCount(is);
    int blockVersion = 1;
    // A negative first number is the marker of a versioned block. Without it the block counts as
    // version 1, whose windows carry no view state and get reset_state below.
    if (n < 0)
    {
        blockVersion = is.readByte();
        n = ReadCount(is);
    }
    is.check();
    if (n < 0 || blockVersion < 1)
        throw InvalidPStream_Exception(kBadFormat);
    // Each window takes far more than a byte.
    is.checkCount(uint64_t(n), 1);
    for (long i = 0; i < n; ++i)
    {
        ProjectorInfo info;
        is >> info;
        is.check();
        GProjection* frame = nullptr;
        // A scene made for a trial read has no document template, so it passes through the whole
        // block without opening a window.
        if (GetSafeFrameSupport())
            frame = GProjection::CreateFrameFor(GetDocTemplate(), this, info, nullptr);
        WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
        // Without a frame the record is read all the same.
        if (port && blockVersion >= 2)
            port->load_state(is);
        else if (port)
            port->reset_state();
        else if (blockVersion >= 2)
            WorldViewPort::ReadState(is);
        loadProjector(is, frame);
        is.check();
    }
}

bool CScene::GetSafeFrameSupport() const
{
    return GetDocTemplate() && AfxGetApp() && AfxGetMainWnd();
}

void CScene::closeAllWindows()
{
    // The frames are collected before the first is destroyed, because destroying one takes its
    // views off the list being walked. A frame with several views is entered once, or it would be
    // destroyed twice.
    std::vector<CFrameWnd*> frames;
    for (CView* view : Views())
        if (auto* frame = dynamic_cast<GProjection*>(view ? view->GetParentFrame() : nullptr))
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the document outlives its windows here
    for (CFrameWnd* frame : frames)
        frame->DestroyWindow();
    m_bAutoDelete = autoDelete;
}

void CScene::show_scene()
{
    show();
}

// A file that cannot be opened gives false with m_loadError empty and no message; a fault found in
// its contents is shown and kept in m_loadError.
bool CScene::loadProject(const char* path)
{
    EvokeCallback(project_loading, const_cast<char*>(path));
    ifpstream is;
    m_loadError.clear();
    if (!path || !is.open(path, IO_Read | IO_MustExist))
        return false;
    const CameraOutputFormat::ProjectFolder outputs(GFile(path).expand().get_directory().c_str());
    return loadProjectFromStream(is);
}

// Runs a change of the view and, if its geometry is impossible, puts back the camera taken
// beforehand and returns false. Other exceptions pass through. During a real load the reason joins
// the load's notes; at other times the result alone tells of it.
bool CScene::ChangeViewOrKeep(WorldViewPort& port, const std::function<void()>& change)
{
    const CameraParameters_Info kept = port.getCameraInfo();
    try
    {
        change();
        return true;
    }
    catch (const Geometry_Exception& fault)
    {
        port.new_viewport_parameters(kept);
        if (CScene* loading = gLoading)
        {
            const GString line = GString().format(kViewKeptText, fault.what());
            // Several views may fail for the same reason; an identical line is noted once.
            if (!strstr(loading->m_loadNotes.c_str(), line.c_str()))
                loading->m_loadNotes += line + "\n";
        }
        return false;
    }
}

bool CScene::loadProjectFromStream(ipstream& is)
{
    bool ok = false;
    m_loadError.clear();
    m_leftOut.clear();
    m_loadNotes.clear();
    try
    {
        // The bytes are needed twice, for the trial and for the real read, so the stream is
        // drained first.
        const std::string bytes = ReadAll(is);
        // A trial read into a scene of its own: the present one, and the
        // settings of the whole program, are touched only when the whole
        // project has been read.
        {
            // Declared before the scratch scene, so it is destroyed after it: the trial mark still
            // stands while the scratch objects are deleted, and it is also lifted when the trial
            // throws.
            struct Trial
            {
                Trial() { TrialRead(true); }
                ~Trial() { TrialRead(false); }
            } trialRead;
            // Of the document's own class, which may add to the windows block.
            std::unique_ptr<CObject> made(GetRuntimeClass()->CreateObject());
            // The runtime class may yield nothing or something that is no CScene; a plain scene
            // then takes the trial.
            auto* trial = dynamic_cast<CScene*>(made.get());
            std::unique_ptr<CScene> plain;
            if (!trial)
            {
                plain = std::make_unique<CScene>();
                trial = plain.get();
            }
            impstream probe(bytes.data(), long(bytes.size()));
            // Skips met in the trial are dropped with this object; the report to the user is built
            // from those of the real read.
            PStreamSkips trialSkips;
            trial->load_desktop(probe);
        }
        // From here on the old scene is gone. The trial has already read these same bytes to their
        // end.
        destroy_all();
        get_controller().set_AuxiliaryAnimation(nullptr);
        impstream real(bytes.data(), long(bytes.size()));
        PStreamSkips skips;
        {
            // Set for the real read only, so that ChangeViewOrKeep puts its notes on this
            // document. The previous value is restored, which keeps a load nested in another one
            // from losing the outer document.
            CScene* const outer = std::exchange(gLoading, this);
            GScopeExit restore([outer] { gLoading = outer; });
            load_desktop(real);
        }
        removeHeldProject();
        ok = true;
        m_leftOut = LeftOut(skips);
        // One message says what the load left out and what it put right.
        GString told;
        if (!m_leftOut.isEmpty())
            told = GString().format(kLeftOutText, m_leftOut.c_str());
        // Each left-out line ends in a line break, so the extra one leaves a blank line between
        // the two parts of the message.
        if (!m_loadNotes.isEmpty())
            told += (told.isEmpty() ? GString() : GString("\n")) + m_loadNotes;
        if (!told.isEmpty())
            MsgBox::message_box(told.c_str(), 0);
    }
    catch (const GLibraryException& e)
    {
        m_loadError = e.what();
        MsgBox::message_box(e.what(), 0); // a warning with OK
    }
    // Runs after a failure as well, and then shows whatever the scene holds.
    show_scene();
    return ok;
}

void CScene::Serialize(CArchive& ar)
{
    GArchiveStream stream(ar, false);
    // The project's folder: that of its file (a save writes beside it).
    std::string folder;
    if (CFile* file = ar.GetFile())
    {
        const CString path = file->GetFilePath();
        // "/work/town/a.mrv" gives "/work/town". An archive without a file, or a path without a
        // slash, leaves the folder empty, and the redirection below then keeps its setting.
        if (const char* slash = std::strrchr(path, '/'))
            folder.assign(static_cast<const char*>(path), size_t(slash - path));
    }
    const CameraOutputFormat::ProjectFolder outputs(folder.c_str());
    if (ar.IsLoading())
    {
        EvokeCallback(project_loading, &ar);
        if (RedirectionFile* redirection = fpbase::GetRedirectionFile();
            redirection && !folder.empty())
            redirection->setProjectFolder(folder.c_str());
        m_documentNumber = -1;
        if (!loadProjectFromStream(stream))
            AfxThrowArchiveException(CArchiveException::generic);
        EvokeCallback(project_loaded, this);
        G3D_Scene* scene = this;
        G3D_Object::EvokeCallback(G3D_Object::project_read, scene);
    }
    else
    {
        EvokeCallback(project_saving, &ar);
        bool ok = false;
        try
        {
            ok = saveProjectToStream(stream);
            // Flushed before the state is tested, since a write that fails on buffered bytes would
            // otherwise go unnoticed.
            stream.flush();
            ok = ok && stream.good();
        }
        catch (const GLibraryException&)
        {
            ok = false;
        }
        // Failure leaves as an archive exception, the kind the framework's document code handles,
        // and not as one of the library's own.
        if (!ok)
            AfxThrowArchiveException(CArchiveException::generic);
    }
}

BOOL CScene::OnOpenDocument(LPCSTR path)
{
    // The framework empties the document before reading; the scene stays
    // until the project has been read.
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    try
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        // The reader has shown its message.
        e->Delete();
        return FALSE;
    }
    // Only a completed load marks the document unmodified; the failing paths leave the flag as it
    // was.
    SetModifiedFlag(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- contents

void CScene::DeleteContents()
{
    m_documentNumber = -1;
    AbstractCommand::Execute(GString("DropSelectionCommand"), false);
    destroy_all();
    get_filters().free_all();
    get_ambient_color_track().remove_all_keys();
    get_background_color_track().remove_all_keys();
    reset_background_color();
    {
        // A newly made set of global values is applied over the scene's own, so no setting of the
        // old project carries over.
        G3D_Scene_GlobalVariables fresh;
        fresh.apply_to(this);
    }
    get_controller().set_AuxiliaryAnimation(nullptr);
    get_controller().setFrameRange(0, 99, false);
    get_controller().setCurrentFrame(0, GAnimationTrack::first_field);
    ShutDownServices();
    G3D_Scene* scene = this;
    G3D_Object::EvokeCallback(G3D_Object::scene_contents_deleted, &scene);
    removeHeldProject();
    COleServerDoc::DeleteContents();
    // The view ports show the empty scene as lines.
    if (ViewPortSettings::RenderingRunning())
        return;
    for (CView* view : Views())
        if (auto* port = dynamic_cast<WorldViewPort*>(view))
            if (!port->background_rendering())
            {
                port->set_renderer_type(RendererType::Skeleton);
                port->invalidate_scene();
            }
}

void CScene::OnChangedViewList()
{
    if (Scene() == this)
    {
        // The framework closes a document that deletes itself once its last view is gone. The
        // current scene has to outlive its windows, so the flag is off during the call; other
        // documents close as usual.
        const BOOL autoDelete = m_bAutoDelete;
        m_bAutoDelete = FALSE;
        COleServerDoc::OnChangedViewList();
        m_bAutoDelete = autoDelete;
    }
    else
        COleServerDoc::OnChangedViewList();
}

// ---------------------------------------------------------------- saving

CString CScene::NextIncrementalName(const char* path)
{
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = p.find_last_of('.');
    // A dot in a folder name is no extension: for "/v1.2/town" the name counts as having none, and
    // the result is "/v1.2/town01".
    if (dot == std::string::npos || dot < nameStart)
        dot = p.size();
    std::string name = p.substr(nameStart, dot - nameStart);
    const std::string ext = p.substr(dot);
    long next = 1;
    const size_t n = name.size();
    // Two digits at the end count as a number: "town07.mrv" becomes "town08.mrv". A single digit
    // belongs to the name, so "town7.mrv" becomes "town701.mrv", and "town.mrv" becomes
    // "town01.mrv".
    if (n > 1 && std::isdigit((unsigned char)name[n - 1]) &&
        std::isdigit((unsigned char)name[n - 2]))
    {
        next = (name[n - 2] - '0') * 10 + (name[n - 1] - '0') + 1;
        name.resize(n - 2);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%02ld", next);
    return CString((p.substr(0, nameStart) + name + number + ext).c_str());
}

BOOL CScene::DoSave(LPCSTR path, BOOL replace)
{
    CString name = path ? CString(path) : CString();
    if (name.IsEmpty())
    {
        CWinApp* app = AfxGetApp();
        if (!app || !app->m_pDocManager)
            return FALSE;
        name = GetPathName();
        if (!app->m_pDocManager->DoPromptFileName(name, 0, 0, FALSE, GetDocTemplate()))
            return FALSE;
    }
    // A project read without some of its objects is not written over its
    // own file without them unless the user says so.
    const bool ownFile = name == GetPathName();
    // No is the default button, so pressing Enter leaves the file with its objects untouched.
    if (ownFile && !m_leftOut.isEmpty() &&
        AfxMessageBox(GString().format(kSaveLeftOutText, m_leftOut.c_str()).c_str(),
                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return FALSE;
    if (!OnSaveDocument(name))
        return FALSE;
    // The file now holds just what the scene holds, so later saves need not ask.
    if (ownFile)
        m_leftOut.clear();
    // The new name joins the recent files.
    if (replace)
        SetPathName(name);
    return TRUE;
}

BOOL CScene::DoFileSave()
{
    const CString path = GetPathName();
    if (path.IsEmpty())
        return DoSave(nullptr, TRUE);
    if (!m_IncrementalSave)
        return DoSave(path, TRUE);
    const CString next = NextIncrementalName(path);
    // An existing file of the next number is not overwritten unasked; the user chooses a name
    // instead.
    if (FileSystem::Exists(next))
        return DoSave(nullptr, TRUE);
    // FALSE keeps the name off the recent files until DoSave has written the file.
    SetPathName(next, FALSE);
    return DoSave(next, TRUE);
}

// TRUE lets the caller go on and discard the document. After Yes that depends on the save, so
// cancelling the file prompt or a failed write also stops the closing.
BOOL CScene::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString text;
    text.Format("Save changes to %s?",
                GetTitle().IsEmpty() ? "the project" : static_cast<const char*>(GetTitle()));
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CScene::saveProject()
{
    DoFileSave();
}

void CScene::saveProjectAs()
{
    m_documentNumber = -1;
    DoSave(nullptr, TRUE);
}

// ---------------------------------------------------------------- held project

GString CScene::GetHeldDesktopFileName()
{
    GString& name = HeldName();
    if (name.isEmpty())
    {
        GString folder = FileSystem::GetTemporaryDirectory();
        if (!folder.isEmpty() && folder[folder.length() - 1] != '/')
            folder += "/";
        // A temporary directory of "/tmp" gives "/tmp/_mrv_.mrv"; the slash is added only where it
        // is lacking.
        name = folder + "_mrv_.mrv";
    }
    return name;
}

bool CScene::holdProject()
{
    const BOOL modified = IsModified();
    m_held = OnSaveDocument(GetHeldDesktopFileName().c_str()) != FALSE;
    // Saving clears the modified flag, but a held copy is not the user's file, so unsaved changes
    // must still count as such.
    SetModifiedFlag(modified);
    return m_held;
}

bool CScene::fetchProject()
{
    // The load calls removeHeldProject on success; with this flag set, that call spares the file,
    // and the same project can be fetched again. The flag is cleared below too, because a load
    // that fails never gets that far.
    m_fetching = true;
    const bool ok = OnOpenDocument(GetHeldDesktopFileName().c_str()) != FALSE;
    m_fetching = false;
    return ok;
}

void CScene::removeHeldProject()
{
    if (!m_fetching)
    {
        const GString name = fpbase::RedirectedName(GetHeldDesktopFileName().c_str(), 1);
        if (FileSystem::Exists(name.c_str()))
            FileSystem::Remove(name.c_str());
        m_held = false;
    }
    m_fetching = false;
}

bool CScene::canFetch() const
{
    // Fetching replaces the scene, so it is barred while a rendering runs or an object has grabbed
    // the input.
    return m_held && !ViewPortSettings::RenderingRunning() && !G3D_Object::InputGrabbedBy();
}

void CScene::OnUpdateFileFetch(CCmdUI* ui)
{
    ui->Enable(canFetch());
}
