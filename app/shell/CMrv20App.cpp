/*
 * Runs the application from start to exit. InitInstance reads the command line and settings, loads
 * the plug-ins, builds their creators, importers and exporters, makes the main window with a first
 * scene, and posts a command so that a project or job is opened once the message loop runs. Menu
 * commands come back through the message map, those of plug-in entries by position in the lists
 * built at the start, and a command the application doesn't take is offered to the scene.
 * ExitInstance takes all this down while the plug-ins' code is still loaded and returns the exit
 * status a job may have set.
 */
#include "app/shell/CMrv20App.h"
#include "app/shell/GFlashPlayer.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CurveEditorContexts.h"
#include "app/commands/EnhancedMenu.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/external/MenuBasedClasses.h"
#include "app/frame/CreationToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"
#include "app/job/Console.h"
#include "app/job/JobStatus.h"
#include "app/preferences/LibraryPreferences.h"
#include "app/preferences/StartupPreference.h"
#include "app/shell/AboutBox.h"
#include "app/shell/AppCommands.h"
#include "app/shell/CMRVScene.h"
#include "base/CLog.h"
#include "base/FileSystem.h"
#include "base/GInitializationFile.h"
#include "base/GObjectPlace.h"
#include "base/RedirectionFile.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "image/AVIFile.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/fileapi.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxids.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace
{
/// The tools' labels and the animation commands' names lie past entries
/// of the names table that the application does not hold yet; while the
/// run of entries stops before them they are read on their own.
void ReadToolLabels()
{
    const GMetaClass* dolly = GMetaClass::FindByName("ProjectorManagerDollyContext");
    // One tool class serves as the probe: a user name that differs from its class name means the
    // names table already reached these entries. When the class isn't registered the extra tables
    // are read as well.
    if (dolly && std::strcmp(NamesMapper::user_name_for(dolly), dolly->getName()) != 0)
        return;
    for (unsigned id :
         {IDS_NAMES_TABLE_TOOLS, IDS_NAMES_TABLE_ANIM_ACTIONS, IDS_NAMES_TABLE_ANIM_KEYS,
          IDS_NAMES_TABLE_ANIM_MODES, IDS_NAMES_TABLE_PAINTER, IDS_NAMES_TABLE_OBJECT_PAGES,
          IDS_NAMES_TABLE_CURVE_EDITOR, IDS_NAMES_TABLE_FILTERS, IDS_NAMES_TABLE_LIGHT_PAGES,
          IDS_NAMES_TABLE_SHADER_PAGES, IDS_NAMES_TABLE_NATURE, IDS_NAMES_TABLE_MATERIAL_EDITOR,
          IDS_NAMES_TABLE_READABLE})
    {
        GString labels;
        if (labels.loadString(g_hAppModule, id))
            NamesMapper::Initialize(CString(labels.c_str()));
    }
}
} // namespace

// The main table has to be read first, because ReadToolLabels looks at what it brought in to
// decide whether the single tables are needed.
void CMrv20App::ReadNamesTables()
{
    NamesMapper::Initialize(IDS_NAMES_TABLE);
    ReadToolLabels();
}

// The plug-in ranges are inclusive, so each ends at first id + kFamilySize - 1. A family has
// kFamilySize ids whether or not an object stands behind each of them; the handlers check the
// index. OnUpdateModificationCommands is shared by saving, importing, exporting and the creators,
// so that they are greyed together.
BEGIN_MESSAGE_MAP(CMrv20App, GWinApp)
ON_COMMAND(ID_PROCESS_SHELL_COMMAND, OnProcessShellCommand)
ON_COMMAND(ID_APP_EXIT, CWinApp::OnAppExit)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_PREFERENCES, OnPreferences)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_CREATE_CAMERA, OnCreateCamera)
ON_COMMAND(ID_CREATE_SKY, OnCreateSky)
ON_COMMAND(ID_CREATE_WATER, OnCreateWater)
ON_COMMAND(ID_CREATE_CLOUDS_LAYER, OnCreateCloudsLayer)
ON_COMMAND(ID_CREATE_FLIPBOARD, OnCreateFlipboard)
ON_UPDATE_COMMAND_UI_RANGE(ID_CAMERA_RENDER_FIRST, ID_CAMERA_RENDER_LAST, OnUpdateRenderCamera)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateMRUList)
ON_COMMAND(ID_CREATE_ROAD, OnCreateRoadTemplate)
ON_UPDATE_COMMAND_UI(ID_CREATE_SKELETON_LINE, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_SKY, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_WATER, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_CAMERA, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_ROAD, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_VISTA_POINT, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_FLIPBOARD, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_CREATE_CLOUDS_LAYER, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI_RANGE(ID_CREATE_LIGHT_PARALLEL, ID_CREATE_LIGHT_SPOT, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_LOAD, OnUpdateCreateCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_SAVE, OnUpdateCreateCommands)
ON_COMMAND(ID_OBJECT_LOAD, OnObjectLoad)
ON_COMMAND(ID_SHOW_LAST_RENDERING_TIME, OnShowLastRenderingTime)
ON_COMMAND(ID_VIEW_LAST_RENDERED_PICTURE, OnViewLastrenderedpicture)
ON_UPDATE_COMMAND_UI(ID_VIEW_LAST_RENDERED_PICTURE, OnUpdateViewLastrenderedpicture)
ON_COMMAND(ID_TOOLS_CLIPFORGE, OnToolsClipforge)
ON_COMMAND(ID_WINDOW_VIEW_PICTURE, OnWindowViewPicture)
ON_UPDATE_COMMAND_UI(ID_WINDOW_VIEW_PICTURE, OnUpdateModificationCommands)
ON_COMMAND(ID_WINDOW_VIEW_PANORAMA, OnWindowViewpanorama)
ON_COMMAND_RANGE(ID_HELP_MOVIE_SHORTCUTS, ID_HELP_MOVIE_FEATURES, OnHelpMovie)
ON_COMMAND(ID_HELP_GETTING_STARTED, OnHelpGettingstarted)
ON_COMMAND(ID_HELP_NEW_FEATURES, OnHelpNewfeaturestutorial)
ON_COMMAND(ID_OBJECT_SAVE, OnObjectSave)
ON_COMMAND_RANGE(G3D_MenuBasedClass::kCreatorsFirstId,
                 G3D_MenuBasedClass::kCreatorsFirstId + G3D_MenuBasedClass::kFamilySize - 1,
                 OnCreateObject)
ON_COMMAND_RANGE(G3D_MenuBasedClass::kImportersFirstId,
                 G3D_MenuBasedClass::kImportersFirstId + G3D_MenuBasedClass::kFamilySize - 1,
                 OnFileImport)
ON_COMMAND_RANGE(G3D_MenuBasedClass::kExportersFirstId,
                 G3D_MenuBasedClass::kExportersFirstId + G3D_MenuBasedClass::kFamilySize - 1,
                 OnFileExport)
ON_COMMAND(ID_CREATE_LIGHT_PARALLEL, OnCreateLightParallel)
ON_COMMAND(ID_CREATE_LIGHT_POINT, OnCreateLightPoint)
ON_COMMAND(ID_CREATE_LIGHT_SPOT, OnCreateLightSpot)
ON_COMMAND(ID_VIEWPORT_UNDO, OnViewportUndo)
ON_UPDATE_COMMAND_UI(ID_VIEWPORT_UNDO, OnUpdateViewportUndo)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateModificationCommands)
ON_COMMAND(ID_TOOLS_FLUSH_UNDO, OnToolsFlushUndo)
ON_UPDATE_COMMAND_UI(ID_TOOLS_FLUSH_UNDO, OnUpdateToolsFlushUndo)
ON_UPDATE_COMMAND_UI_RANGE(G3D_MenuBasedClass::kCreatorsFirstId,
                           G3D_MenuBasedClass::kCreatorsFirstId + G3D_MenuBasedClass::kFamilySize -
                               1,
                           OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI_RANGE(G3D_MenuBasedClass::kImportersFirstId,
                           G3D_MenuBasedClass::kImportersFirstId + G3D_MenuBasedClass::kFamilySize -
                               1,
                           OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI_RANGE(G3D_MenuBasedClass::kExportersFirstId,
                           G3D_MenuBasedClass::kExportersFirstId + G3D_MenuBasedClass::kFamilySize -
                               1,
                           OnUpdateModificationCommands)
END_MESSAGE_MAP()

namespace
{
// ExitInstance reads this last; 0 means that no status was set. Being atomic, it can be set from
// one thread and read from another without a lock.
std::atomic<int> gExitStatus{0};
/// How long the splash stays once the start-up is done.
constexpr UINT kSplashMilliseconds = 3000;
// Both managers are owned here: made in StartContextManagers, deleted in ExitInstance or, failing
// that, in the destructor. The pointers are set to null after each delete, so the second place
// finds nothing to do.
ContextManager* gContextManager = nullptr;
CurveEditorContextManager* gCurveEditorManager = nullptr;

bool AskForMissingFile(GFile& file);

/// Whether the scene's cameras may write their pictures of a frame.
bool CamerasMayWrite(long frame)
{
    // The flag is a local that starts true on every call, so nothing is carried over from the
    // check of one frame to the next.
    bool ask = true;
    return Camera::CheckAllFileNames(frame, ask);
}

/// The answers given for an absent user go to the log (with -uselog); the
/// failure they answer has its one line on stderr.
void LogUnattendedAnswer(LPCSTR line)
{
    // The line is passed as an argument of "%s", not as the format, so a percent sign in a path or
    // message is printed as it is.
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("%s", line);
}
} // namespace

// Shortens a path for a dialog title by dropping folders from the right, while the file name stays
// whole. With limit 20, "/data/maps/north/hill.tif" (25 characters) loses "/north" and "/maps" and
// becomes "/data/.../hill.tif" (18). The result can still exceed the limit when the name alone is
// long, and only '/' counts as a separator.
GString CMrv20App::ShortPath(const GString& full, size_t limit)
{
    if (full.length() <= limit)
        return full;
    std::string text = full.c_str();
    const size_t slash = text.rfind('/');
    std::string folder = slash == std::string::npos ? "" : text.substr(0, slash);
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // The 5 stands for the characters of "/..." and the '/' before the name. In the example the
    // sums are 16+8+5=29, 10+8+5=23 and 5+8+5=18, where the loop stops. A folder with no slash
    // left after its start becomes empty, which ends the loop too.
    while (!folder.empty() && folder.size() + name.size() + 5 > limit)
    {
        const size_t cut = folder.rfind('/');
        folder = cut == std::string::npos ? "" : folder.substr(0, cut);
    }
    return (folder.empty() ? "..." : folder + "/...") + ("/" + name);
}

namespace
{

bool AskForMissingFile(GFile& file)
{
    // With nobody to answer, a dialog would hold the run up for ever, so the file is simply given
    // as not found.
    if (MrvIsUnattended())
        return false;
    const GString title = GString::Format(GString(g_hAppModule, IDS_CANT_OPEN_SELECT_NEW).c_str(),
                                          CMrv20App::ShortPath(file, 40).c_str());
    // The dialog works on a copy: after a cancel the caller's file is unchanged, and it is
    // replaced only together with a true result.
    GFile chosen = file;
    if (MsgBox::FileBox(file.get_name().c_str(), title.c_str(), chosen, false) != 1)
        return false;
    file = chosen;
    return true;
}

} // namespace

CMrv20App::CMrv20App()
{
    // The manager must be of this class before a template is added, since InitInstance casts
    // m_pDocManager to it without a check.
    m_pDocManager = new CMRVDocManager;
}

CMrv20App::~CMrv20App()
{
    // Does the work only when ExitInstance has not. The curve editor's manager goes first, the
    // reverse of the order in which the two are made.
    delete gCurveEditorManager;
    gCurveEditorManager = nullptr;
    delete gContextManager;
    gContextManager = nullptr;
}

// ---------------------------------------------------------------- start-up

GString CMrv20App::ProgramFolder()
{
    // The buffer is zeroed so that a failing call leaves an empty path and not random characters.
    char path[260] = {0};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return GFile(path).get_directory();
}

// An empty string means that no mrv.ini lies beside the program; both callers test for it.
GString CMrv20App::ProgramInitializationFile()
{
    GFile beside(ProgramFolder().c_str(), "mrv.ini");
    return beside.exists() ? GString(beside.c_str()) : GString();
}

// A mrv.ini in the current folder wins over the one beside the program. With neither, the bare
// name is returned although no such file was found, so a caller gets a usable name in every case.
GString CMrv20App::ChooseInitializationFile()
{
    GFile here("mrv.ini");
    if (here.exists())
    {
        here.expand();
        return here;
    }
    GString beside = ProgramInitializationFile();
    return beside.isEmpty() ? GString("mrv.ini") : beside;
}

namespace
{
/// Pictures larger than the settings allow are not read (0: the default
/// budget); a setting below 0 is said and the default taken.
void ApplyPixelBudget()
{
    GString budgetRefused;
    // A missing entry reads as 0 and so gets the default budget as well. The refusal text stays
    // empty unless the setting was turned down, which is why its length decides on the report.
    AbstractImageReaderWriter::SetPixelBudget(AbstractImageReaderWriter::BudgetOfSetting(
        int(RegistryManager::get().GetProfileInt(AbstractImageReaderWriter::kBudgetSection,
                                                 AbstractImageReaderWriter::kBudgetEntry, 0)),
        &budgetRefused));
    if (budgetRefused.length())
        Console::Report("%s", budgetRefused.c_str());
}

/// The initialisation file and the scene's defaults.
void SetSceneDefaults()
{
    WorldViewPort::SetBuffered(WorldViewPort::BT_PixelMap);
    GInitializationFile::SetFile(CMrv20App::ChooseInitializationFile().c_str());
    G3D_Object::WhatAutomaticRedraw(RendererType::Wireframe);
    ViewPortSettings::UseDepthBufferingIfBackgroundMapIsZBuffer(true);
    ViewPortSettings::UseLandingFor(&NewSkyWithClouds::gMetaClass_, false);
    // The water class is looked up by name, so this code needs no header of it, and the setting is
    // skipped when no such class is registered.
    if (const GMetaClass* water = GMetaClass::FindByName("WaterSurface"))
        ViewPortSettings::UseLandingFor(water, false);
}

/// The context managers, the selector and the windows of the containers
/// that other parts make (the painter).
void StartContextManagers()
{
    // The scene's context manager is the system's action manager.
    if (!gContextManager)
        gContextManager = new ContextManager;
    // The editors' own managers come after the main one: the curve
    // editor's is built here; the painter's, a plain object of its own, is
    // readied with the painter's window.
    if (!gCurveEditorManager)
        gCurveEditorManager = new CurveEditorContextManager;
    StartupPreference::ApplyStylePaths();
    gContextManager->Init();
    ObjectSelector::Get()->Init();
    // A container for which no maker has been installed is passed over.
    for (int i = 0; i < CMainFrame::ContainerCount; ++i)
        if (ContainerWindowMaker* maker =
                CMainFrame::ContainerWindows::Get(CMainFrame::Container(i)))
            maker->init();
}
} // namespace

// The order of the steps matters: the registry key and command line come before whatever depends
// on them, the plug-ins before the lists and menus built from their classes, and the main window
// before the scene. In MFC a FALSE from here leads to ExitInstance, so a status set just before it
// becomes the program's.
BOOL CMrv20App::InitInstance()
{
    // Settings such as the recent files and the pixel budget are read under this key further down,
    // so it is set before them.
    RegistryManager::get().Initialize("Velmark", "Morvane 4");
    SetRegistryKey(RegistryManager::get().GetRegistryKey().c_str());
    GWinApp::InitInstance();
    EnableShellOpen();
    m_ddeWindow.CreateHidden();
    ParseCommandLine(m_commandLine);
    ApplyJobSettings();
    // A status query is answered before the display is started, so it works on a machine without
    // one and makes no window.
    if (m_commandLine.m_nJobStatus)
    {
        SetExitStatus(PrintJobStatus(m_commandLine.m_strFileName));
        return FALSE;
    }

    // A job runs with no user; so does a program without a display, which
    // has nothing to do but a job.
    const bool job = m_commandLine.m_nJob != 0;
    const bool jobFile = job && !m_commandLine.m_strFileName.IsEmpty();
    const bool display = MrvStartPresenter() != FALSE;
    // Set before anything below can open a dialog. A job counts as unattended even on a machine
    // with a display; without a display the start goes on only if there is a job file, and
    // otherwise ends with status 2.
    if (job || !display)
        MrvSetUnattended(TRUE);
    MrvSetUnattendedLog(&LogUnattendedAnswer);
    if (!display && !jobFile)
    {
        Console::Report("usage: morvane -job FILE   (without a display only a job can run)");
        SetExitStatus(2);
        return FALSE;
    }

    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("\n\n\n");
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("MRV started");

    // From here the program counts as started by its user: the flag is cleared for the later
    // steps, and the release of its last OLE object doesn't by itself end it.
    if (m_commandLine.m_bRunEmbedded)
    {
        m_commandLine.m_bRunEmbedded = FALSE;
        AfxOleSetUserCtrl(TRUE);
    }
    LoadStdProfileSettings(4);
    ApplyPixelBudget();
    ReadNamesTables();
    // Both hooks must be in place before the first project or job is read, which happens after the
    // posted command at the end of the start-up.
    GObjectFilePlacement::SetAskUserForFileNameFunction(&AskForMissingFile);
    JobFile::SetCameraCheck(&CamerasMayWrite);

    SetSceneDefaults();
    RedirectionPreference().load();
    StartupPreference::setup_user_interface_style();
    // Never in an unattended run, nor for a program a test drives.
    if (!m_commandLine.m_bRunEmbedded && !m_commandLine.m_bRunAutomated &&
        m_commandLine.m_bShowSplash && s_splashAllowed && !MrvIsUnattended() && !MrvIsHeadless())
    {
        m_splash = std::make_unique<GFlashPlayer>();
        m_splash->ShowSplash(false);
    }

    for (const char* mask : {"*.mxi", "*.mxm", "*.abe"})
        load_external_modules(mask, "MXMS");
    // Works on the classes registered by now, so it has to follow the loading of the modules; a
    // module loaded later would not appear in the lists or menus.
    collect_external_classes();

    m_preferences.collect();
    m_preferences.load();
    if (m_splash && m_splash->GetSafeHwnd())
    {
        m_splash->StartKillTimer(kSplashMilliseconds);
        // Until this is set, neither a key or click nor a message box closes the splash;
        // PreTranslateMessage and DoCaptionedMessageBox both test it.
        m_splashTimer = true;
    }
    CAnimatedPreviewPlayer::SetMovieViewer(&CMrv20App::doViewPicture);

    StartContextManagers();

    auto* scenes = new CSceneTemplate(IDR_MRVTYPE, RUNTIME_CLASS(CMRVScene),
                                      RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
    AddDocTemplate(scenes);
    AddDocTemplate(new CSceneTemplate(IDR_MRVTYPE, RUNTIME_CLASS(CMRVScene),
                                      RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort),
                                      IDS_OLD_SCENE_FILES));
    // create_scene takes the front template of the list, so the present scene type is moved ahead
    // of the one for old files and of templates added earlier.
    static_cast<CMRVDocManager*>(m_pDocManager)->MoveToHead(scenes);

    auto* frame = new CMainFrame;
    if (!frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE))
    {
        // The frame has deleted itself.
        Console::Report("The main window can't be made");
        SetExitStatus(2);
        return FALSE;
    }
    // Set only after the frame has loaded, since a failed frame is already deleted and the pointer
    // would dangle.
    m_pMainWnd = frame;
    // Without a display the frame is never shown: the tool-bar manager's
    // bars, which only a person uses, are not made.
    frame->CreateToolBars(display);
    frame->CreatePropertiesBar();
    frame->CreateTrackBar();
    frame->CreateContainers();
    frame->CreateMaterialEditor();
    // The windows of each document type (scenes, a plug-in's sources) show
    // their template's own menu: its action items are bound as the frame's
    // are, and each menu gets its own entries of the plug-ins, once.
    std::set<HMENU> menus{frame->m_hMenuDefault};
    // The set keeps each menu handle once, so a menu shared by several templates, or with the
    // frame, doesn't get the plug-ins' entries twice.
    for (CDocTemplate* kind : m_pDocManager->m_templateList)
        if (auto* multi = dynamic_cast<CMultiDocTemplate*>(kind); multi && multi->m_hMenuShared)
        {
            GEnhancedMenu::MapMenuCommands(CMenu::FromHandle(multi->m_hMenuShared));
            menus.insert(multi->m_hMenuShared);
        }
    for (HMENU menu : menus)
        add_external_menus(menu);
    // Needs the frame and its bars, and must come before the posted command is handled: a job is
    // started through the scene made here.
    create_scene();

    if (m_commandLine.m_bRunAutomated)
    {
        frame->ShowWindow(SW_HIDE);
        return TRUE;
    }
    // Without a display the frame stays hidden: nobody sees it, and a
    // hidden frame's bars, status line and command states are not updated
    // while a job renders.
    if (display)
        frame->LoadWindowState();
    // With FALSE, MFC registers the file types without the shell's print commands.
    RegisterShellFileTypes(FALSE);
    frame->DragAcceptFiles(TRUE);
    // Posted and not called, so that the command line is acted on after this function has returned
    // and messages are being handled.
    frame->PostMessage(WM_COMMAND, ID_PROCESS_SHELL_COMMAND, 0);
    if (display)
        frame->ShowWindow(SW_SHOWNA);
    return TRUE;
}

void CMrv20App::create_scene()
{
    if (m_pDocManager->m_templateList.empty())
        return;
    auto* scenes = dynamic_cast<CSceneTemplate*>(m_pDocManager->m_templateList.front());
    if (!scenes)
        return;
    // The scene opens in the scene window; later frames of the scene are
    // view frames of the template.
    CRuntimeClass* frameClass = scenes->SetFrameClass(RUNTIME_CLASS(GSplitterFrame));
    // A null name makes a new, untitled document.
    scenes->OpenDocumentFile(nullptr, TRUE);
    scenes->SetFrameClass(frameClass);
    if (auto* frame = CMainFrame::Get())
        frame->SerializeSplitterFrame(false);
}

namespace
{
/// One object of every class derived from `base` that casts to T and
/// passes `keep`; the others are destroyed again.
template <class T> std::vector<T*> BuildAll(const GMetaClass& base, bool (*keep)(T&))
{
    // The caller owns the objects returned. They have to be given back through their own meta
    // class, as release_external_classes does.
    std::vector<T*> kept;
    GClassDictionary classes;
    base.getDerivedClasses(classes, true);
    for (int i = 0; i < classes.getCount(); ++i)
    {
        const GMetaClass* meta = classes.at(i);
        GRTTIObject* object = nullptr;
        try
        {
            object = meta->buildObject();
        }
        catch (const std::exception& e)
        {
            // A class whose constructor throws is reported and left out, so one bad plug-in class
            // doesn't keep the others from the menus.
            Console::Report("Class %s can't be built: %s", meta->getName(), e.what());
            continue;
        }
        T* typed = g_cast<T>(object);
        // Needs both the cast and the filter to succeed. An object that fails either goes back to
        // the meta class that built it, and a null object drops through both branches.
        if (typed && keep(*typed))
        {
            kept.push_back(typed);
            MRV_LOG("%s %s", base.getName(), meta->getName());
        }
        else if (object)
            meta->destroyObject(object);
    }
    return kept;
}
} // namespace

void CMrv20App::collect_external_classes()
{
    // Hidden creators are built, asked for their type and destroyed again, so they take up no
    // position. The positions matter: a menu command finds its object by index, and the lists must
    // keep their order once the menus are filled.
    m_creators = BuildAll<G3D_Creator>(G3D_Creator::gMetaClass_, [](G3D_Creator& c)
                                       { return c.getObjectType() != G3D_Creator::HiddenCreator; });
    m_importers =
        BuildAll<G3D_Importer>(G3D_Importer::gMetaClass_, [](G3D_Importer&) { return true; });
    m_exporters =
        BuildAll<G3D_Exporter>(G3D_Exporter::gMetaClass_, [](G3D_Exporter&) { return true; });
}

namespace
{
template <class T> std::vector<G3D_MenuBasedClass*> Entries(const std::vector<T*>& list)
{
    // A vector of derived pointers doesn't convert to one of base pointers, so it is copied
    // element by element with the order kept.
    return std::vector<G3D_MenuBasedClass*>(list.begin(), list.end());
}
} // namespace

// The first ids given here are the ones the handlers subtract again, so the two sides have to
// agree: id kCreatorsFirstId + 2 runs the third creator.
void CMrv20App::add_external_menus(HMENU menu)
{
    G3D_MenuBasedClass::FillMenu(menu, Entries(m_creators), G3D_MenuBasedClass::kCreatorsFirstId);
    G3D_MenuBasedClass::FillMenu(menu, Entries(m_exporters), G3D_MenuBasedClass::kExportersFirstId);
    G3D_MenuBasedClass::FillMenu(menu, Entries(m_importers), G3D_MenuBasedClass::kImportersFirstId);
}

void CMrv20App::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

// Goes through a command object, which is handed over to its own Do and not kept here. The message
// map binds this function, not onFileNew, whose name differs only in case and which calls MFC's
// handler directly.
void CMrv20App::OnFileNew()
{
    (new NewSceneCommand)->Do();
}

void CMrv20App::OnFileOpen()
{
    (new LoadSceneCommand)->Do();
}

void CMrv20App::onFileNew()
{
    CWinApp::OnFileNew();
}

void CMrv20App::onFileOpen()
{
    CWinApp::OnFileOpen();
}

void CMrv20App::OnCreateObject(UINT id)
{
    // The id range is wider than the list may be: with 3 creators, id first + 5 gives index 5 and
    // nothing happens. Import and export work in the same way.
    const size_t i = id - G3D_MenuBasedClass::kCreatorsFirstId;
    if (i < m_creators.size())
        m_creators[i]->create_it();
}

void CMrv20App::OnFileImport(UINT id)
{
    const size_t i = id - G3D_MenuBasedClass::kImportersFirstId;
    if (i < m_importers.size())
        m_importers[i]->import_it();
}

void CMrv20App::OnFileExport(UINT id)
{
    const size_t i = id - G3D_MenuBasedClass::kExportersFirstId;
    if (i < m_exporters.size())
        m_exporters[i]->export_it();
}

void CMrv20App::OnUpdateModificationCommands(CCmdUI* cmd)
{
    // The scene must not change, nor be written, while a rendering is reading it.
    cmd->Enable(!ViewPortSettings::RenderingRunning());
}

// Has to run before the plug-ins unload, as the destroying code may lie in them. The lists are
// emptied afterwards, so a second call does nothing and creators() holds no dead pointers.
void CMrv20App::release_external_classes()
{
    for (G3D_Creator* c : m_creators)
        c->getMetaClass()->destroyObject(c);
    for (G3D_Importer* i : m_importers)
        i->getMetaClass()->destroyObject(i);
    for (G3D_Exporter* e : m_exporters)
        e->getMetaClass()->destroyObject(e);
    m_creators.clear();
    m_importers.clear();
    m_exporters.clear();
}

void CMrv20App::load_external_modules(const char* mask, const char* subfolder)
{
    // Code comes from the program's folders and the redirections of the
    // program folder's own mrv.ini, never from one in the current folder.
    RedirectionFile* current = fpbase::GetRedirectionFile();
    // The present redirections are copied and put back after the modules are loaded, so other file
    // look-ups go on as before. Null stands for no redirections, both here and for a program
    // folder without a mrv.ini.
    RedirectionFile* saved = current ? new RedirectionFile(*current) : nullptr;
    const GString own = ProgramInitializationFile();
    fpbase::SetRedirectionFile(own.isEmpty() ? nullptr : new RedirectionFile(own.c_str()));
    GWinApp::load_external_modules(mask, subfolder);
    fpbase::SetRedirectionFile(saved);
    const GLibraryList& modules = external_modules();
    for (long i = 0; i < modules.getCount(); ++i)
        NamesMapper::InitializeFromMXM(HINSTANCE(modules.at(i)->getHandle()), 64500u);
}

BOOL CMrv20App::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE &&
        ViewPortSettings::RenderingRunning())
    {
        // Escape is taken before any window or accelerator sees it, and TRUE keeps it from being
        // dispatched. When nothing is being rendered it goes the usual way.
        WorldViewPort::CancelRendering();
        return TRUE;
    }
    // The base class handles the message first and its answer is returned unchanged, so the key or
    // click that closes the splash still has its normal effect.
    const BOOL handled = GWinApp::PreTranslateMessage(msg);
    if (m_splashTimer && m_splash && m_splash->GetSafeHwnd() &&
        GFlashPlayer::ClosesSplash(msg->message))
        m_splash->DestroyWindow();
    return handled;
}

int CMrv20App::DoCaptionedMessageBox(LPCSTR prompt, LPCSTR caption, UINT type, UINT promptId)
{
    if (m_splashTimer && m_splash && m_splash->GetSafeHwnd())
        m_splash->DestroyWindow();
    return GWinApp::DoCaptionedMessageBox(prompt, caption, type, promptId);
}

// The scene gets the commands that the application has no handler for, even when the active window
// shows another document or none.
BOOL CMrv20App::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (GWinApp::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CMRVScene* scene = Scene();
    return scene && scene->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---------------------------------------------------------------- shell command

void CMrv20App::OnProcessShellCommand()
{
    // The hidden window made at the start is no longer needed once the command line is acted on.
    if (m_ddeWindow.GetSafeHwnd())
        m_ddeWindow.PostMessage(WM_CLOSE, 0, 0);
    ProcessShellCommand(m_commandLine);
}

BOOL CMrv20App::ProcessShellCommand(CCommandLineInfo& info)
{
    // The job fields exist only in the program's own command line class, so any other object is
    // treated as having no job.
    auto* own = dynamic_cast<CMRVCommandLineInfo*>(&info);
    if (own && own->m_nJob)
    {
        // A job without a file name does nothing here and still counts as handled. The argument
        // true lets the program close itself when the job ends.
        if (!info.m_strFileName.IsEmpty())
            if (CMRVScene* scene = Scene())
                scene->executeJobFile(info.m_strFileName, true);
        return TRUE;
    }
    if (info.m_nShellCommand != CCommandLineInfo::FileNew)
        return GWinApp::ProcessShellCommand(info);
    // Replaces MFC's new document, because create_scene has already made an empty scene.
    ToDoInStartUp();
    if (!m_pMainWnd)
    {
        m_nCmdShow = SW_SHOWNORMAL;
        return FALSE;
    }
    // Not posted when the last project is to be loaded, as a project brings its own window layout.
    // A template alone doesn't hold it back.
    if (!StartUpChoices::LoadLastProject())
        m_pMainWnd->PostMessage(WM_MRV_APPLY_LAYOUT, 0, 0);
    m_nCmdShow = SW_SHOWNORMAL;
    return TRUE;
}

void CMrv20App::OnPreferences()
{
    m_preferences.show_dialog();
}

void CMrv20App::ToDoInStartUp()
{
    // A named template wins over the last project when both are chosen; with an empty template
    // name the last project gets its turn.
    if (StartUpChoices::LoadTemplate() && !StartUpChoices::TemplateName().IsEmpty())
    {
        GFile name{LPCSTR(StartUpChoices::TemplateName())};
        name.redirect();
        OpenDocumentFile(name.c_str());
    }
    else if (StartUpChoices::LoadLastProject() && m_pRecentFileList &&
             m_pRecentFileList->GetSize() > 0)
        OnOpenRecentFile(ID_FILE_MRU_FILE1);
}

// ---------------------------------------------------------------- exit

int CMrv20App::ExitInstance()
{
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("MRV about to close, CMrv20App::ExitInstance()");
    // The callbacks run while the creators, managers and documents still exist, so they may use
    // them.
    EvokeCallback(app_exiting, this);
    if (m_splash && m_splash->GetSafeHwnd())
        m_splash->DestroyWindow();
    if (m_ddeWindow.GetSafeHwnd())
        m_ddeWindow.DestroyWindow();
    release_external_classes();
    delete gCurveEditorManager;
    gCurveEditorManager = nullptr;
    delete gContextManager;
    gContextManager = nullptr;
    WorldViewPort::RemoveLastRenderedPicture();
    delete m_pDocManager;
    // Set to null because MFC's application destructor deletes the manager too.
    m_pDocManager = nullptr;
    GInitializationFile::SetFile(nullptr);
    fpbase::SetRedirectionFile(nullptr);
    // The scene tree's items go before the plug-ins unload: a plug-in's
    // item class (an area line's, say) lives in its code.
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->Reset();
    const int result = GWinApp::ExitInstance();
    if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
        CLog::output("MRV closed");
    // The hook is taken away before the log closes, so no later answer is sent to a closed log.
    MrvSetUnattendedLog(nullptr);
    CLog::close();
    // A status set during the run wins over MFC's result: 2 with a result of 0 returns 2, while 0
    // with a result of 5 returns 5.
    const int status = GetExitStatus();
    return status != 0 ? status : result;
}

// ---------------------------------------------------------------- helpers

CMRVScene* CMrv20App::Scene()
{
    // Null when there is no scene or it is of another class, so callers have to test the result.
    return dynamic_cast<CMRVScene*>(G3D_Object::Scene());
}

namespace
{
CDocument* FindProject()
{
    return CMrv20App::Scene();
}

const std::vector<G3D_Creator*>* FindCreators()
{
    auto* app = dynamic_cast<CMrv20App*>(AfxGetApp());
    // Null when the running application is of another class; the list itself stays owned by the
    // application.
    return app ? &app->creators() : nullptr;
}

/// The main frame acts on the application's scene document, and the
/// creation bar shows the application's creators.
[[maybe_unused]] const bool gFrameHooksSet =
    (CMainFrame::ProjectFinderHook::Install(&FindProject),
     GCreationToolBarLoader::CreatorsFinderHook::Install(&FindCreators), true);
} // namespace

void CMrv20App::SetExitStatus(int status)
{
    gExitStatus = status;
}

int CMrv20App::GetExitStatus()
{
    return gExitStatus;
}

G_IMPLEMENT_CLASS_CALLBACKS(CMrv20App)
