// The scene document: the application's document that is at the same time
// the scene root. It reads and writes project files (header, "MRV2" tag,
// body version 7: the scene, then the view-port windows), keeps a held copy
// in the temporary folder and numbers incremental saves.
//
// It also keeps the settings of older bodies and the windows block of its view-port frames.
//
// `CScene` writes a project as the byte 5, "MRV2", body version 7, the embedded scene and the
// windows block (so far always without windows). A project is read whole into a trial scene first;
// only then is the document's scene emptied and read, so a refused or damaged file leaves the scene
// as it was; settings of the whole program that a project carries (its preferences, and in bodies
// of version 4 the depth buffer and needle-cell settings) are set only by the read into the current
// scene, never by the trial (`G3D_Scene::TrialRead`). First-version files are refused ("Can't load
// DLL with old classes"): no library is loaded by a name taken from a file. Saves go through the
// framework's side file, which replaces the target only when written whole; the held project is
// "_mrv_.mrv" in the temporary folder. The context manager is the system's action manager when the
// application makes one (`ContextManager::Get`); an action is active while it is the current
// context.
#pragma once

#include "base/CallBack.h"
#include "platform/mfc/afxdoc.h"
#include "scene3d/G3D_Scene.h"

#include <functional>

class CArchive;
class CCmdUI;
class ipstream;
class opstream;

class CScene : public COleServerDoc, public G3D_Scene
{
public:
    /// Reasons of the document call-backs, with the data each passes.
    enum Reason
    {
        project_saving = 0,  ///< a project is about to be written; the CArchive*
        project_loading = 1, ///< a project is about to be read; the CArchive* or the path
        project_loaded = 2,  ///< a project was read whole; the document
    };

    CScene();
    ~CScene() override;

    // Project file.
    /// project_loading, then the file read; false when it cannot be opened or read.
    bool loadProject(const char* path);
    /// Reads the whole project first; only a project read without fault
    /// replaces the present scene, else a message tells why and the scene
    /// stays as it was. One message tells what a project read left out and
    /// the views it could not frame (get_left_out, get_load_notes).
    bool loadProjectFromStream(ipstream& is);
    /// Why the last load failed; empty after one that succeeded.
    const GString& get_load_error() const { return m_loadError; }
    /// The objects the last load left out because their classes cannot be
    /// made here ("class: count" lines); empty when it left none out.
    const GString& get_left_out() const { return m_leftOut; }
    /// The views the last load could not frame and left at their default,
    /// one line each as its message says them; empty when it framed all.
    const GString& get_load_notes() const { return m_loadNotes; }
    /// Runs a change of a view while a project is read: when geometry
    /// refuses it (a scene too far apart to frame), the view goes back as
    /// it was and the message of the load that runs says so. False then.
    static bool ChangeViewOrKeep(WorldViewPort& port, const std::function<void()>& change);
    void load_desktop(ipstream& is);
    void save_desktop(opstream& os);
    bool saveProjectToStream(opstream& os);
    void saveNewVersionOfMRV(opstream& os);
    void loadNewVersionOfMRV(ipstream& is);
    void loadOldVersionOfSVD(ipstream& is, int version);

    virtual void saveProjector(opstream& os, CFrameWnd* frame);
    virtual void loadProjector(ipstream& is, CFrameWnd* frame);
    virtual void saveWindows(opstream& os);
    virtual void loadWindows(ipstream& is);
    /// Destroys the view-port frames of the document; the document stays.
    void closeAllWindows();

    // Framework.
    void Serialize(CArchive& ar) override;
    /// Reads the project without emptying the document first.
    BOOL OnOpenDocument(LPCSTR path) override;
    BOOL IsModified() override { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) override { m_bModified = modified; }
    void DeleteContents() override;
    void OnChangedViewList() override;
    BOOL CanCloseFrame(CFrameWnd*) override { return TRUE; }
    /// A modified scene asks whether to save it (Yes), drop the changes
    /// (No) or stay open (Cancel); an unmodified one answers true.
    BOOL SaveModified() override;
    /// Incremental saves go to the next numbered name; when that file
    /// exists, Save As is offered instead.
    virtual BOOL DoFileSave();
    /// Save As (no path): asks for a name. Saves under the path.
    virtual BOOL DoSave(LPCSTR path, BOOL replace = TRUE);

    /// The name an incremental save gives to `path`: the two digits at the
    /// end of the name counted on, else 01.
    static CString NextIncrementalName(const char* path);

    // Held project.
    bool holdProject();
    bool fetchProject();
    void removeHeldProject();
    bool isProjectHeld() const { return m_held; }
    /// The Fetch command's state.
    bool canFetch() const;
    static GString GetHeldDesktopFileName();

    void saveProject();
    void saveProjectAs();
    long get_document_number() const { return m_documentNumber; }
    void set_document_number(long n) { m_documentNumber = n; }

    static bool m_IncrementalSave;
    static long m_BackupNumber;

    G_DECLARE_CLASS_CALLBACKS()

    // Commands: Hold, Fetch, Save, Save As, mail (nothing).
    void OnFileHold() { holdProject(); }
    void OnFileFetch() { fetchProject(); }
    void OnUpdateFileFetch(CCmdUI* ui);
    void OnFileSave() { saveProject(); }
    void OnFileSaveAs() { saveProjectAs(); }
    void OnFileSendMail() {}

    enum : unsigned
    {
        ID_FILE_HOLD = 35043,
        ID_FILE_FETCH = 35044,
        ID_FILE_SEND_PROJECT = 35001,
    };

    G_DECLARE_META()
    DECLARE_DYNCREATE(CScene)
    DECLARE_MESSAGE_MAP()

private:
    void show_scene();
    /// Frames can be made: a template and a main window.
    bool GetSafeFrameSupport() const;

    bool m_held = false;
    GString m_loadError;
    GString m_leftOut;
    GString m_loadNotes;
    long m_documentNumber = -1;
    static bool m_fetching;
};
