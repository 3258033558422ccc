// The shell's pieces inside the test program: the command line's own
// flags, the generated menu ranges, shortened paths, the main window's
// stream in the registry and the project document's layout block.
#include "app/AppResource.h"
#include "app/frame/MainFrame.h"
#include "app/frame/WindowState.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/CMrv20App.h"
#include "app/shell/ShellCommand.h"
#include "base/CLog.h"
#include "base/CRC.h"
#include "base/GCollection.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "platform/menus.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxids.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/tests/GivenKeys.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
void Parse(CMRVCommandLineInfo& info, const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i)
    {
        const bool flag = words[i][0] == '-';
        info.ParseParam(words[i].c_str() + (flag ? 1 : 0), flag, i + 1 == words.size());
    }
}
} // namespace

TEST(CommandLine, JobAndUseLogFlags)
{
    const bool logWas = CLog::getEnabled();
    CLog::setEnabled(false);
    const struct
    {
        std::vector<std::string> words;
        int job;
        bool log;
        const char* file;
        int status = 0;
    } cases[] = {
        {{"-job", "a.job"}, 1, false, "a.job"},
        {{"-JOB", "b.job", "-UseLog"}, 1, true, "b.job"},
        {{"-job"}, 1, false, ""},
        {{"scene.mrv"}, 0, false, "scene.mrv"},
        {{"-jobs", "x"}, 0, false, "x"}, // only the whole word
        {{"-JobStatus", "c.job"}, 0, false, "c.job", 1},
    };
    for (const auto& c : cases)
    {
        CLog::setEnabled(false);
        CMRVCommandLineInfo info;
        Parse(info, c.words);
        EXPECT_EQ(info.m_nJob, c.job) << c.words[0];
        EXPECT_EQ(info.m_nJobStatus, c.status) << c.words[0];
        EXPECT_EQ(CLog::getEnabled(), c.log) << c.words[0];
        EXPECT_STREQ(LPCSTR(info.m_strFileName), c.file) << c.words[0];
    }
    CLog::setEnabled(logWas);
}

TEST(MainFrame, GeneratedRangesShareTheirFirstIdentifier)
{
    const struct
    {
        UINT id, first;
    } cases[] = {{37144, 37144}, {37175, 37144}, {37176, 37176}, {37143, 37143},
                 {37430, 37399}, {37686, 37655}, {37942, 37911}, {38458, 38427},
                 {38974, 38943}, {38975, 38975}, {57600, 57600}};
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::CollapseRange(c.id), c.first) << c.id;
}

TEST(MissingFile, PathsAreShortenedToFortyCharacters)
{
    const struct
    {
        const char* full;
        const char* shown;
    } cases[] = {
        {"/data/short.mrv", "/data/short.mrv"},
        {"/home/ann/projects/valley/textures/rock.jpg", "/home/ann/projects/valley/.../rock.jpg"},
        {"/a-very-long-folder-name-that-never-fits/x.jpg", ".../x.jpg"},
        {"no-folder-but-a-name-longer-than-forty-characters.jpg",
         ".../no-folder-but-a-name-longer-than-forty-characters.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CMrv20App::ShortPath(c.full, 40).c_str(), c.shown) << c.full;
}

// The main window's stream: version 8, "LMRV", its CRC-32 beside it; a
// stream of another screen or with a broken check changes nothing.
TEST(WindowState, StreamBeginsWithVersionAndMagicAndCarriesItsCRC)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, 30, 40, 500, 300, nullptr,
                                nullptr));
    RegistryManager::get().Initialize("Velmark", "MorvaneShellTest");
    WindowState::Save(window);
    unsigned char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(RegistryManager::get().GetProfileBinary("Layout", "Stream", data, size));
    std::unique_ptr<unsigned char[]> owned(data);
    ASSERT_GE(size, 5u + 12u + 6u + 5u * 40u);
    EXPECT_EQ(data[0], 8);
    EXPECT_EQ(std::memcmp(data + 1, "LMRV", 4), 0);
    EXPECT_EQ(RegistryManager::get().GetProfileInt("Layout", "StreamCRC", 0),
              g_mem_CRC32(data, size, 0));
    std::string bytes(reinterpret_cast<const char*>(data), size);

    // Read back: the window goes where the stream says.
    ::MoveWindow(window.GetSafeHwnd(), 0, 0, 100, 100, FALSE);
    EXPECT_TRUE(WindowState::Deserialize(window, bytes));
    RECT r{};
    ::GetWindowRect(window.GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 500);

    // Another screen width, another version, another magic: ignored.
    std::string otherScreen = bytes, otherVersion = bytes, otherMagic = bytes;
    otherScreen[5] = char(otherScreen[5] + 1);
    otherVersion[0] = 7;
    otherMagic[1] = 'X';
    for (const std::string& b : {otherScreen, otherVersion, otherMagic})
    {
        ::MoveWindow(window.GetSafeHwnd(), 0, 0, 100, 100, FALSE);
        EXPECT_FALSE(WindowState::Deserialize(window, b));
        ::GetWindowRect(window.GetSafeHwnd(), &r);
        EXPECT_EQ(r.right - r.left, 100);
    }
    // A wrong check value: the load finds the value but applies nothing.
    RegistryManager::get().WriteProfileInt("Layout", "StreamCRC", 12345);
    ::MoveWindow(window.GetSafeHwnd(), 0, 0, 100, 100, FALSE);
    EXPECT_TRUE(WindowState::Load(window));
    ::GetWindowRect(window.GetSafeHwnd(), &r);
    EXPECT_EQ(r.right - r.left, 100);
    RegistryManager::get().WriteProfileString("Layout", nullptr, nullptr);
    EXPECT_FALSE(WindowState::Load(window));
    window.DestroyWindow();
}

// The layout block of a project saved without a main window: version 4, a
// size of 0 x 0, the windows, no terrain, no splitter; read back whole.
TEST(ProjectLayout, BlockWithoutAMainWindowReadsBack)
{
    CMRVScene doc;
    ompstream os;
    doc.save_desktop(os);
    const std::string bytes(os.buffer(), size_t(os.length()));
    CMRVScene other;
    impstream is(bytes.data(), long(bytes.size()));
    EXPECT_TRUE(other.loadProjectFromStream(is));
    double x = 0, y = 0;
    EXPECT_FALSE(CMRVScene::ScalingFactors(x, y));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
}

// Placements of a project saved at 1000 x 800 are halved at 500 x 400;
// those of a project saved without a main window (0 x 0) are kept, and so
// is an axis read without one.
TEST(ProjectLayout, PlacementsScaleWithTheMainWindowsClient)
{
    const struct
    {
        SIZE stored, current;
        RECT expected;
    } cases[] = {
        {{1000, 800}, {500, 400}, {50, 40, 250, 200}},
        {{1000, 800}, {1000, 800}, {100, 80, 500, 400}},
        {{0, 0}, {500, 400}, {100, 80, 500, 400}},
        {{1000, 800}, {0, 0}, {100, 80, 500, 400}},
        {{1000, 0}, {250, 400}, {25, 80, 125, 400}},
        {{300, 300}, {1000, 1000}, {333, 266, 1666, 1333}}, // truncated
    };
    for (const auto& c : cases)
    {
        CMRVScene::BeginScaling(c.stored, c.current);
        WINDOWPLACEMENT p{};
        p.rcNormalPosition = RECT{100, 80, 500, 400};
        CMRVScene::ScaleWindowPlacement(p);
        CMRVScene::EndScaling();
        EXPECT_EQ(p.rcNormalPosition.left, c.expected.left) << c.stored.cx << " " << c.current.cx;
        EXPECT_EQ(p.rcNormalPosition.top, c.expected.top) << c.stored.cy << " " << c.current.cy;
        EXPECT_EQ(p.rcNormalPosition.right, c.expected.right);
        EXPECT_EQ(p.rcNormalPosition.bottom, c.expected.bottom);
    }
    // Off after the read: nothing changes.
    WINDOWPLACEMENT p{};
    p.rcNormalPosition = RECT{100, 80, 500, 400};
    CMRVScene::ScaleWindowPlacement(p);
    EXPECT_EQ(p.rcNormalPosition.right, 500);
}

// The document follows the changes of its own objects only.
TEST(ProjectDocument, ChangesOfItsOwnObjectsMarkItModified)
{
    CMRVScene doc;
    ASSERT_EQ(G3D_Object::Scene(), &doc);
    auto* point = new Point3D(Vector3D(1, 2, 3), RGB_Color(1, 2, 3));
    doc.insert(point);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    point->set_label("moved");
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    doc.get_controller().setFrameRange(1, 90, false);
    EXPECT_TRUE(doc.IsModified());
    auto* line = new BrokenLine3D;
    line->insert_last(Vector3D(0, 0, 0));
    line->insert_last(Vector3D(5, 0, 0));
    doc.insert(line);
    doc.SetModifiedFlag(FALSE);
    line->set_vertex(Vector3D(5, 2, 0), 1); // a point of a line moves
    EXPECT_TRUE(doc.IsModified());

    // An object of no scene of this document.
    doc.SetModifiedFlag(FALSE);
    G3D_Group elsewhere;
    auto* other = new Point3D(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));
    elsewhere.insert(other);
    other->set_label("elsewhere");
    auto* otherLine = new BrokenLine3D;
    elsewhere.insert(otherLine);
    otherLine->insert_last(Vector3D(1, 1, 1));
    EXPECT_FALSE(doc.IsModified());
    elsewhere.destroy_all();
}

namespace
{
/// Every window of the program, top-level or child.
std::vector<HWND> AllWindows()
{
    std::vector<HWND> all;
    ::EnumWindows(
        [](HWND top, LPARAM list) -> BOOL
        {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(top);
            ::EnumChildWindows(
                top,
                [](HWND child, LPARAM into) -> BOOL
                {
                    reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
                    return TRUE;
                },
                list);
            return TRUE;
        },
        LPARAM(&all));
    return all;
}
} // namespace

// The main frame of the program: menus 14006 and 14007, and commands of the
// camera ranges for cameras that do not exist do nothing: with one camera
// registered, those of the second to the last camera open no window, ask
// nothing, start no rendering and leave the one camera alone.
TEST(MainFrame, LoadsItsMenusAndIgnoresCamerasThatDoNotExist)
{
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(14006, 14007));
    HMENU menu = ::GetMenu(frame->GetSafeHwnd());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(::GetMenuItemCount(menu), 9);
    char text[64] = {0};
    ::GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Wi&zards");
    EXPECT_EQ(frame->m_hMenuDefault, menu);
    const SIZE client = frame->GetClientSize();
    EXPECT_GT(client.cx, 0);
    EXPECT_GT(client.cy, 0);

    Camera camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 4), 0, 0.9f, 0.1f, 32, 24);
    Camera::restore_on_list(&camera);
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    ASSERT_EQ(cameras.getCount(), 1);
    const std::vector<HWND> windows = AllWindows();
    mrvtest::MessageBoxAnswer boxes;
    for (UINT id : {ID_CAMERA_RENDER_FIRST + 1, ID_CAMERA_RENDER_FIRST + 13, ID_CAMERA_RENDER_LAST,
                    ID_CAMERA_WINDOW_FIRST + 1, ID_CAMERA_WINDOW_FIRST + 17, ID_CAMERA_WINDOW_LAST})
    {
        ::SendMessageA(frame->GetSafeHwnd(), WM_COMMAND, id, 0);
        EXPECT_EQ(AllWindows(), windows) << id;
        EXPECT_EQ(camera.GetViewportFrame(), nullptr) << id;
        EXPECT_FALSE(camera.is_rendering()) << id;
        EXPECT_FALSE(ViewPortSettings::RenderingRunning()) << id;
    }
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(::IsWindow(frame->GetSafeHwnd()));
    frame->DestroyWindow();
}

// Closing while a rendering runs asks first (No keeps the program, Yes
// cancels the rendering and closes); the window state of a frame once shown
// is saved at close, but not while Ctrl is held, and a frame never shown
// (a job without a display) saves none.
TEST(MainFrame, ClosingAsksWhileRenderingAndSavesTheStateUnlessCtrlIsHeld)
{
    RegistryManager::get().Initialize("Velmark", "MorvaneShellTest");
    RegistryManager::get().WriteProfileString("Layout", nullptr, nullptr);
    int answer = IDNO;
    mrvtest::MessageBoxAnswer questions([&](const mrvtest::MessageBoxSeen&) { return answer; });
    auto asked = [&]
    {
        std::vector<std::string> lines;
        for (const mrvtest::MessageBoxSeen& box : questions.boxes())
            lines.push_back(box.caption + ": " + box.text);
        return lines;
    };

    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(14006, 14007));
    HWND hwnd = frame->GetSafeHwnd();
    frame->ShowWindow(SW_SHOWNA);
    ViewPortSettings::SequentialRendering(true);
    answer = IDNO;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    mrvtest::PumpPendingMessages();
    ASSERT_TRUE(::IsWindow(hwnd));
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0], "Warning: Rendering running. Rendered image will be lost. Exit?");
    unsigned char* data = nullptr;
    unsigned size = 0;
    EXPECT_FALSE(RegistryManager::get().GetProfileBinary("Layout", "Stream", data, size));
    delete[] data;
    ViewPortSettings::SequentialRendering(false);

    // Ctrl held: closed without writing the state.
    {
        scenetest::GivenKeys keys;
        ASSERT_TRUE(keys.ready());
        keys.give({VK_CONTROL}, true);
        keys.take(1);
        ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
        mrvtest::PumpPendingMessages();
        keys.give({VK_CONTROL}, false);
        keys.take(1);
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(questions.count(), 1u); // nothing renders any more
    data = nullptr;
    EXPECT_FALSE(RegistryManager::get().GetProfileBinary("Layout", "Stream", data, size));
    delete[] data;

    // Never shown: closed without writing the state.
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(14006, 14007));
    hwnd = frame->GetSafeHwnd();
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    mrvtest::PumpPendingMessages();
    EXPECT_FALSE(::IsWindow(hwnd));
    data = nullptr;
    EXPECT_FALSE(RegistryManager::get().GetProfileBinary("Layout", "Stream", data, size));
    delete[] data;

    // Without Ctrl, during a rendering answered Yes: closed, state written.
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrameAndMenu(14006, 14007));
    hwnd = frame->GetSafeHwnd();
    frame->ShowWindow(SW_SHOWNA);
    ViewPortSettings::SequentialRendering(true);
    answer = IDYES;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    mrvtest::PumpPendingMessages();
    ViewPortSettings::SequentialRendering(false);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(questions.count(), 2u);
    data = nullptr;
    EXPECT_TRUE(RegistryManager::get().GetProfileBinary("Layout", "Stream", data, size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 8);
    delete[] data;
    RegistryManager::get().WriteProfileString("Layout", nullptr, nullptr);
}

namespace
{
/// The thread's messages as the program's loop takes them: the application
/// sees each first.
void PumpAsTheLoop(CWinApp& app)
{
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!app.PreTranslateMessage(&m))
        {
            ::TranslateMessage(&m);
            ::DispatchMessageA(&m);
        }
}
} // namespace

// File > Exit and Alt+F4 close the program as the caption's close box does:
// a modified project is asked about first, and Cancel keeps the program.
TEST(MainFrame, ExitAndAltF4CloseAsTheCloseBoxDoes)
{
    int answer = IDCANCEL;
    mrvtest::MessageBoxAnswer questions([&](const mrvtest::MessageBoxSeen&) { return answer; });
    struct Way
    {
        const char* name;
        void (*close)(HWND frame);
    };
    const Way ways[] = {
        {"close box", [](HWND f) { ::PostMessageA(f, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"File Exit", [](HWND f) { ::PostMessageA(f, WM_COMMAND, ID_APP_EXIT, 0); }},
        {"Alt+F4",
         [](HWND f)
         {
             HWND focus = ::GetFocus();
             ::PostMessageA(focus ? focus : f, WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29);
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        CMrv20App app;
        auto* frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
        app.m_pMainWnd = frame;
        app.AddDocTemplate(new CSceneTemplate(IDR_MRVTYPE, RUNTIME_CLASS(CMRVScene),
                                              RUNTIME_CLASS(GProjection),
                                              RUNTIME_CLASS(WorldViewPort)));
        CDocument* doc = app.OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(TRUE);
        const HWND hwnd = frame->GetSafeHwnd();
        // The keys go to the scene's view, as they do on the screen.
        CMDIChildWnd* child = frame->MDIGetActive();
        ASSERT_NE(child, nullptr);
        ASSERT_NE(child->GetActiveView(), nullptr);
        child->GetActiveView()->SetFocus();
        PumpAsTheLoop(app);

        questions.clear();
        answer = IDCANCEL;
        way.close(hwnd);
        PumpAsTheLoop(app);
        EXPECT_TRUE(::IsWindow(hwnd));
        EXPECT_EQ(questions.count(), 1u);

        answer = IDNO;
        way.close(hwnd);
        PumpAsTheLoop(app);
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_EQ(questions.count(), 2u);
        if (::IsWindow(hwnd))
            frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        // The current scene outlives its windows; it goes with the
        // application, so that it is not the next test's scene.
        app.m_pDocManager->CloseAllDocuments();
        EXPECT_EQ(G3D_Object::Scene(), nullptr);
    }
}
