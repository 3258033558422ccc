// The application object: starts and stops the program in a fixed order
// (registry, hidden DDE window, command line, log, initialisation file,
// plug-in modules, context managers, document templates, main frame, the one
// scene document, deferred shell command) and is the last target of
// command routing. The host program defines the one instance.
#pragma once

#include "app/shell/ShellCommand.h"
#include "base/CallBack.h"
#include "base/TGVector.h"
#include "gui/GPreference.h"
#include "gui/GWinApp.h"

#include <vector>

class CMRVScene;
class G3D_Creator;
class G3D_Exporter;
class G3D_Importer;

class CMrv20App : public GWinApp
{
public:
    CMrv20App();
    ~CMrv20App() override;

    BOOL InitInstance() override;
    /// The exit status is the job's when a job set one.
    int ExitInstance() override;
    /// Modules load from the program folder, its "MXMS" tree and the
    /// redirections of the program folder's own mrv.ini only; after each
    /// mask every module's name table is read.
    void load_external_modules(const char* mask, const char* subfolder) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL ProcessShellCommand(CCommandLineInfo& info) override;
    /// Its own map, then the scene document.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    /// Command 39471: closes the DDE window and runs the command line.
    void OnProcessShellCommand();
    /// Opens the start-up project the start-up preference names.
    void ToDoInStartUp();
    /// The start-up choices the start-up preference keeps.
    static bool StartUpLoadTemplate();
    static void StartUpLoadTemplate(bool on);
    static bool StartUpLoadLastProject();
    static void StartUpLoadLastProject(bool on);
    static CString& StartUpTemplateName();
    /// Command 37054: the Preferences dialog.
    void OnPreferences();
    /// Fills the creators, exporters and importers into the menu's
    /// families.
    void add_external_menus(HMENU menu);
    /// Commands 37144 to 37175: the creator at id - 37144 creates.
    void OnCreateObject(UINT id);
    /// Commands 37399 to 37430: the importer at id - 37399 imports.
    void OnFileImport(UINT id);
    /// Commands 37655 to 37686: exporting is offered by the object list.
    void OnFileExport(UINT id);
    /// The plug-in entries: enabled while no rendering runs.
    void OnUpdateModificationCommands(CCmdUI* cmd);
    GPreferencesList& preferences() { return m_preferences; }

    const CMRVCommandLineInfo& command_line() const { return m_commandLine; }
    /// One object of every creator and importer class of the loaded
    /// modules (creators of kind 14 left out); nothing fills the exporters.
    const std::vector<G3D_Creator*>& creators() const { return m_creators; }
    const std::vector<G3D_Importer*>& importers() const { return m_importers; }
    const std::vector<G3D_Exporter*>& exporters() const { return m_exporters; }
    /// The scene document of the application, null before it is made.
    static CMRVScene* Scene();

    /// Reasons of the application's call-backs; the data is the application.
    enum Reason
    {
        app_exiting = 0, ///< ExitInstance begins, before any window or plug-in goes
    };

    G_DECLARE_CLASS_CALLBACKS()

    /// What the program returns at its end: 0, 1 for a job with a frame
    /// that failed or was cancelled, 2 for one that could not start.
    static void SetExitStatus(int status);
    static int GetExitStatus();
    /// One line on the standard error and in the log.
    static void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// One line of progress (a frame rendered, a job finished) on the
    /// standard output and in the log: the standard error keeps one line
    /// a failure.
    static void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));

    /// Shows a picture or a movie (its first frame) in a window of its own;
    /// nothing for a missing file or without a display.
    static void doViewPicture(const char* path);

    /// The library menu's "path = name" texts.
    static TGVector<GString> LibrariesMenuStrings;
    static GString get_library_path(const GString& entry);
    static GString get_library_name(const GString& entry);

    /// The initialisation file the start-up chose ("mrv.ini" in the current
    /// folder, else beside the program, else the bare name).
    static GString ChooseInitializationFile();
    /// The program folder's own mrv.ini; empty when there is none.
    static GString ProgramInitializationFile();
    /// A path cut to `limit` characters for a title: its name, and as many
    /// folders as fit ("dir/.../name").
    static GString ShortPath(const GString& full, size_t limit);

    DECLARE_MESSAGE_MAP()

private:
    void create_scene();
    void collect_external_classes();
    /// Destroys the collected objects while their modules are loaded.
    void release_external_classes();

    CDDEServerWnd m_ddeWindow;
    CMRVCommandLineInfo m_commandLine;
    GPreferencesList m_preferences;
    std::vector<G3D_Creator*> m_creators;
    std::vector<G3D_Importer*> m_importers;
    std::vector<G3D_Exporter*> m_exporters;
};
