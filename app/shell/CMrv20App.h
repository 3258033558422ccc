// The application object: starts and stops the program in a fixed order
// (registry, hidden DDE window, command line, log, initialisation file,
// plug-in modules, context managers, document templates, main frame, the one
// scene document, deferred shell command) and is the last target of
// command routing. The host program defines the one instance.
//
// `morvane` defines the one `CMrv20App` and enters the framework.
//
// `InitInstance` sets the registry key ("Velmark", "Morvane 4"), makes the hidden DDE window,
// parses the command line, writes "\n\n\n" and "MRV started" to the log, chooses `mrv.ini` (current
// folder, else beside the program) whose topic "Redirection" becomes the file layer's redirection,
// loads the plug-ins for ".mxi", ".mxm", "*.abe" (after each mask every module's name table from
// 64500), collects and loads the preferences, makes the context manager (the system's action
// manager) and the two scene templates, the main frame and the one scene document (in the scene
// window, below), and posts command 39471, whose handler runs the command line.
//
// Plug-ins load only from the program folder, its "MXMS" tree and the redirections of the program
// folder's own `mrv.ini`: one in the current folder redirects files, never code. With "-job" or
// without a display the program is unattended; without a display and without "-job FILE" it prints
// a usage line and ends with status. 2. Without a display the main frame is never shown (so its
// bars, status line and command states are not updated while a job renders), and a frame never
// shown saves no window state or bars at close. `ExitInstance` writes its two log lines around the
// framework's exit and returns the job's status.
//
// `CMrv20App::create_scene` opens the scene with the template's frame class set to `GSplitterFrame`
// for that one frame: an MDI child without caption that fills the MDI client (the main frame's
// `RecalcLayout` tells it) and puts itself at the bottom on focus and at idle; while it lives the
// main frame's MDI client (`GMRVMDIClient`, subclassed when the client is made) paints a thin
// raised border of its own.
//
// `CMrv20App` collects and loads them after the plug-ins and opens the sheet for "Preferences..."
// (37054, `OnPreferences`); the sheet shows whatever the meta-class registry lists, in its order. A
// preference holds nothing: every value lives in a static of the library whose behaviour it
// changes, read with the current value as the registry default. Values from the registry and from
// projects are clamped to the pages' ranges (threads 0-64, undo 2-100, digits 0-10, backups
// 1-10000, details 0-100); a project record is read from its own bytes, and one cut short changes
// nothing.
//
// `CMrv20App::TranslateHelpData` turns a menu command's help context into the help of its creator,
// its range or its action; `StartCompanion` starts a program of the program folder by file name
// with every argument quoted for the command-line rules, so names with quotes, blanks or `$` arrive
// unchanged.
//
// The application commands (new, open and save a project, context and page help, eight tool
// windows) are in `AppCommands.h`; each window command reaches its window through
// `CMainFrame::RegisterToolWindow` / `GetToolWindow` (a `ToolWindowEntry`: is visible, show, hide,
// and the page of the properties editor), which answers "absent" until that window's code registers
// it; the windows that may be missing disable their command then.
//
// The application object also makes the three lights, cameras and skies of the Create menu and the
// default landscape (`CMrv20App::MakeLandscape`: a terrain of 64 cells of 15.625 from −500, the
// area editor's and the modifiers' shaders, one grey area of "Default material" over the whole
// chart, and one forester: the terrain makes its own, so none is added beside it), reads and writes
// object files (`ReadObjectFile`, `WriteObjectFile`: one scene object in a file place; a file of
// anything else, or of a whole scene, is refused with the error box), and shows the About box
// (`AboutBox.h`: picture 266 at its real size, the version texts and the credits of string 14346 in
// a list over the picture's right part, which the picture clips itself to; closed by a click).
//
// With `MRV_SCRIPTED` in its environment the program (`app/program/ScriptedMorvane.cpp`) takes a
// display test's commands on standard input: "menu <letters>" opens the menu bar at a mnemonic and
// sub-menus in turn, "about" the About box, "open <path> dialog" a file whose opening shows a
// dialog, "texts" the dialog's control texts, "press <id>" one of its buttons and "items" where the
// items of trees and lists and the edits and combo boxes lie (with their texts), and it answers
// with the rectangles of what opened once the main thread's idle hook sees it on the screen; the
// display tests keep `create-menu.png`, `import-menu.png` and `about.png` from a copy of the
// program with the creators' test plug-in beside it.
#pragma once

#include "app/module/Forward.h"
#include "app/shell/ShellCommand.h"
#include "base/CallBack.h"
#include "base/TGVector.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/GPreference.h"
#include "scene3d/module/Forward.h"

#include <memory>
#include <string>
#include <vector>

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
    /// While the splash's close timer runs, a key or mouse press closes
    /// the splash once the message is handled.
    BOOL PreTranslateMessage(MSG* msg) override;
    /// The splash goes first, so that no message box hides behind it.
    int DoCaptionedMessageBox(LPCSTR prompt, LPCSTR caption, UINT type, UINT promptId) override;
    /// Whether the start-up may show the splash (a program driven by a
    /// display test shows none).
    static void AllowSplash(bool allowed) { s_splashAllowed = allowed; }
    BOOL ProcessShellCommand(CCommandLineInfo& info) override;
    /// Its own map, then the scene document.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    /// Command 39471: closes the DDE window and runs the command line.
    void OnProcessShellCommand();
    /// Opens the start-up project the start-up preference names.
    void ToDoInStartUp();
    /// Command 37054: the Preferences dialog.
    void OnPreferences();
    /// Command 57664: the About box.
    void OnAppAbout();
    /// Commands 57600 and 57601: the project commands run.
    void OnFileNew();
    void OnFileOpen();
    /// What the project commands do: the framework's new and open.
    void onFileNew();
    void onFileOpen();
    /// Fills the creators, exporters and importers into the menu's
    /// families.
    void add_external_menus(HMENU menu);
    /// Commands 37144 to 37175: the creator at id - 37144 creates.
    void OnCreateObject(UINT id);
    /// Commands 37399 to 37430: the importer at id - 37399 imports.
    void OnFileImport(UINT id);
    /// Commands 37655 to 37686: the exporter at id - 37655 exports.
    void OnFileExport(UINT id);
    /// The plug-in entries: enabled while no rendering runs.
    void OnUpdateModificationCommands(CCmdUI* cmd);

    /// Commands 37140 to 37142: a white light of intensity 1 at the first
    /// view port's camera (without one at (0, 0, 1) looking at the origin),
    /// labelled and put into the scene.
    void OnCreateLightParallel();
    void OnCreateLightPoint();
    void OnCreateLightSpot();
    /// The light those commands make, not yet in the scene: a parallel one
    /// at the camera (at minus its target when the camera is at the
    /// origin), a point one at it, a spot one at it aimed at its target.
    static UniformLightSource3D* MakeLight(int type);
    /// The names table of the application with the runs of it read on
    /// their own: the texts the program shows for its classes.
    static void ReadNamesTables();
    /// Command 14672: the first view port undoes its last view change.
    void OnViewportUndo();
    void OnUpdateViewportUndo(CCmdUI* cmd);
    /// Command 14653: empties the scene's undo buffer.
    void OnToolsFlushUndo();
    void OnUpdateToolsFlushUndo(CCmdUI* cmd);
    /// The design history: forward keeps every depth-buffered view port's
    /// picture as its background, draws skeletons and hides the finished
    /// objects; backward takes the backgrounds away and shows them again.
    void OnIncrementalDesignForward();
    void OnIncrementalDesignBackward();
    static void IncrementalDesign(bool forward);

    /// A menu command's help context (0x10000 + its id) becomes the help id
    /// of what the command stands for: a plug-in creator's, the first id's
    /// of a generated range, the registered action's, else it stays. False
    /// for other data and other kinds of help.
    static bool TranslateHelpData(DWORD& data, UINT command,
                                  const std::vector<G3D_Creator*>& creators);
    void WinHelp(DWORD_PTR data, UINT command = 1) override;

    /// Commands 37013 and 37010: a new camera; a sky with clouds at 1000
    /// under 90 degrees.
    void OnCreateCamera();
    void OnCreateSky();
    /// Command 37011: a water surface of 2^5 cells over 30.30303 with the
    /// stock ripples; command 37123: a cloud layer labelled from its class
    /// name.
    void OnCreateWater();
    void OnCreateCloudsLayer();
    /// A flip board labelled from its class.
    void OnCreateFlipboard();
    /// The default terrain: 64 x 64 nodes of 15.625 from (-500, -500), with
    /// the area editor's and the modifiers' shaders and one area of grey
    /// default material over the whole chart, and one forester; labelled
    /// from its class name. The caller owns it.
    static ZMatrix* MakeLandscape();
    /// Inserts a default terrain into the scene; no command is bound to it.
    void OnCreateLandscape();
    void OnCreateRoadTemplate();
    /// The create and object-file commands: enabled while no rendering
    /// runs; flip boards and roads stay disabled until their commands
    /// exist.
    void OnUpdateCreateCommands(CCmdUI* cmd);
    /// A camera's rendering, while none runs, of a camera marked for final
    /// rendering (any, without cameras).
    void OnUpdateRenderCamera(CCmdUI* cmd);
    /// The recent files, grey while a rendering runs.
    void OnUpdateMRUList(CCmdUI* cmd);
    /// Command 37034: the times of the last rendering and animation
    /// recording in an information box.
    void OnShowLastRenderingTime();
    /// Hours, minutes, seconds and total seconds of both.
    static GString RenderingTimeText(unsigned long rendering, unsigned long recording);
    /// Command 37129: the last rendered picture, while it is kept and
    /// exists.
    void OnViewLastrenderedpicture();
    void OnUpdateViewLastrenderedpicture(CCmdUI* cmd);
    /// Command 37130: the movie maker of the program folder.
    void OnToolsClipforge();
    /// Command 37037: a file chosen to view; a movie goes to the system's
    /// player, any other file opens as a document. Enabled while no
    /// rendering runs.
    void OnWindowViewPicture();
    /// Command 37131: a picture chosen, the cube-panorama viewer shows it.
    void OnWindowViewpanorama();
    /// Commands 15005 to 15009: the help movies in the help player, made
    /// on first use; 15006 does nothing.
    void OnHelpMovie(UINT id);
    /// Commands 39463 and 39464: the two tutorials' help.
    void OnHelpGettingstarted();
    void OnHelpNewfeaturestutorial();
    /// Command 37017: an object file ("*.3oz") chosen by the user goes into
    /// the scene.
    void OnObjectLoad();
    /// Command 37018: the scene's current object is written to a file.
    void OnObjectSave();
    /// The scene object stored in the file; null with the error box when
    /// the file holds none (or holds a whole scene, which the project
    /// commands open).
    static G3D_Object* ReadObjectFile(const char* path);
    /// Writes the object as ReadObjectFile reads it; false when it cannot.
    static bool WriteObjectFile(const char* path, G3D_Object& object);

    /// Starts the program of that file name in `folder` (an ending ".EXE"
    /// not required) with the arguments, passed unchanged, in the working
    /// folder; a program that cannot start gives the error box. False then.
    static bool StartCompanion(const GString& folder, const char* name,
                               const std::vector<std::string>& arguments, const char* workdir);
    /// The folder of the program, with its separator.
    static GString ProgramFolder();
    /// Where the companion programs are found: the program folder unless
    /// set otherwise (tests set stand-ins); an empty folder resets it.
    static GString CompanionFolder();
    static void SetCompanionFolder(const GString& folder);
    /// The work of commands 37130, 37037 and 37131, without the
    /// application object.
    static void MakeMovie();
    static void ViewFile();
    static void ViewPanorama();
    /// A movie file ("avi", "fli", "flc" in any letter case), which the
    /// system's player shows.
    static bool IsMovie(const char* path);
    GPreferencesList& preferences() { return m_preferences; }

    const CMRVCommandLineInfo& command_line() const { return m_commandLine; }
    /// One object of every creator, importer and exporter class of the
    /// loaded modules (creators of kind 14 left out).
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

    /// Shows a file: a movie in the system's player, anything else in the
    /// image viewer program, started with "1" and the file, in the file's
    /// folder; nothing for a missing file or in an unattended run.
    static void doViewPicture(const char* path);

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
    std::unique_ptr<GFlashPlayer> m_splash;
    bool m_splashTimer = false;
    static inline bool s_splashAllowed = true;
};
