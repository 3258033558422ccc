// The project's windows block: view-port frames of the scene document are
// written with their camera, state and placement, and made again on reading.
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "base/pstream.h"
#include "gui/GMfcHelpers.h"
#include "gui/dialogs/GMenu.h"
#include "gui/pickers/GStandardDialog.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs while the program's globals are initialized, ahead of the windows that the fixture creates
// in each test.
const bool kViewPortWindowsHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();

// The document template creates its document through a runtime class, so the scene needs a
// dynamically creatable class of its own here.
class SceneDoc : public CScene
{
    DECLARE_DYNCREATE(SceneDoc)
};
IMPLEMENT_DYNCREATE(SceneDoc, COleServerDoc)

struct ViewPortWindowsRecord
{
    // The camera and the state are kept as the raw bytes their streams write. Comparing two
    // records therefore compares what a project file would hold, with no tolerance for rounding.
    std::string info, state;
    bool operator==(const ViewPortWindowsRecord&) const = default;
};

// Gathers one record per view port in the order of the document's views. Tests compare records by
// index, so they rely on that order being the same after a project is loaded again.
std::vector<ViewPortWindowsRecord> Records(CScene& doc)
{
    std::vector<ViewPortWindowsRecord> out;
    for (CView* v : doc.Views())
        if (auto* port = dynamic_cast<WorldViewPort*>(v))
        {
            ompstream a, b;
            a << port->getProjectorInfo();
            port->save_state(b);
            out.push_back({std::string(a.buffer(), size_t(a.length())),
                           std::string(b.buffer(), size_t(b.length()))});
        }
    return out;
}

// Sets up an application with a main frame, a scene template and one empty document. The main
// window has to be in place before a test opens frames: without it the project's windows cannot be
// made, as one of the tests shows.
struct WindowsFixture : ::testing::Test
{
    WindowsFixture() : app("WindowsBlockTest")
    {
        main = new CMDIFrameWnd;
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
        app.m_pMainWnd = main;
        // The template ties the three classes together: SceneDoc as the document, GProjection as
        // the frame and WorldViewPort as the view inside it.
        tmpl = new CSceneTemplate(0x7300, RUNTIME_CLASS(SceneDoc), RUNTIME_CLASS(GProjection),
                                  RUNTIME_CLASS(WorldViewPort));
        app.AddDocTemplate(tmpl);
        doc = dynamic_cast<SceneDoc*>(tmpl->CreateNewDocument());
        // MFC deletes an auto-delete document when its last view goes. The tests close all windows
        // and then load into the same document, so the fixture keeps it and deletes it itself.
        if (doc)
            doc->m_bAutoDelete = FALSE; // it outlives its last window here
    }
    ~WindowsFixture() override
    {
        // The order matters: the windows go while their document still exists, then the main
        // frame, then the template lets go of the document, and only then is it deleted.
        if (doc)
            doc->closeAllWindows();
        main->DestroyWindow();
        if (tmpl && doc)
            tmpl->RemoveDocument(doc);
        delete doc;
    }
    // Opens a frame whose camera is that of a temporary view port of the wanted type. The
    // temporary one never gets a window; it just supplies the camera parameters. The frame belongs
    // to the window system, and a test either destroys it or leaves it to the fixture's
    // closeAllWindows.
    GProjection* Open(int type, SIZE size)
    {
        WorldViewPort camera(type == WorldViewPort::WVP_Perspective);
        camera.set_type(type);
        return GProjection::CreateFrameWindow(nullptr, size, camera.getCameraInfo(), false, nullptr,
                                              false);
    }
    CWinApp app;
    CMDIFrameWnd* main = nullptr;
    CSceneTemplate* tmpl = nullptr;
    SceneDoc* doc = nullptr;
};

TEST_F(WindowsFixture, ThreeViewPortFramesComeBackWithTheirCamerasAndStates)
{
    ASSERT_TRUE(doc);
    GProjection* top = Open(WorldViewPort::WVP_Top, SIZE{320, 240});
    GProjection* front = Open(WorldViewPort::WVP_Front, SIZE{200, 150});
    GProjection* persp = Open(WorldViewPort::WVP_Perspective, SIZE{256, 192});
    ASSERT_TRUE(top && front && persp);
    ASSERT_TRUE(front->get_viewport());
    // These two changes give the ports states that differ from each other and from the defaults,
    // so a state that was lost or given to the wrong frame would show.
    front->get_viewport()->disable_viewport(true);
    persp->get_viewport()->draw_grid(false);
    EXPECT_EQ(top->get_viewport()->get_resolution(), GPoint(320, 240));
    EXPECT_EQ(persp->get_viewport()->get_type(), WorldViewPort::WVP_Perspective);

    // A frame with a title of its own stays out of the file.
    GProjection* preview = Open(WorldViewPort::WVP_Left, SIZE{64, 64});
    ASSERT_TRUE(preview);
    preview->SetExplicitTitle("Preview");
    // Taken while the preview is still open. It was opened last and so is the fourth record, which
    // leaves the first three in line with the records read back.
    const std::vector<ViewPortWindowsRecord> before = Records(*doc);
    ASSERT_EQ(before.size(), 4u);
    preview->DestroyWindow();

    const std::string bytes = scenetest::SaveProject(*doc);
    // All windows are closed before loading, so the records found afterwards must come from the
    // file.
    doc->closeAllWindows();
    EXPECT_TRUE(Records(*doc).empty());
    ASSERT_TRUE(scenetest::LoadProject(*doc, bytes));
    const std::vector<ViewPortWindowsRecord> after = Records(*doc);
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    // Version 1, then disabled, axes, grid and map: the front view has all four set, while the
    // perspective view is enabled and lacks just its grid.
    EXPECT_EQ(after[1].state, std::string({1, 1, 1, 1, 1}));
    EXPECT_EQ(after[2].state, std::string({1, 0, 1, 0, 1}));
    // And the same bytes once more.
    EXPECT_EQ(scenetest::SaveProject(*doc), bytes);
}

// Windows that cannot be made (no main window) are read all the same, their
// states skipped without a view port, and the project reads on to its end:
// loaded again where they can be made, it saves the same bytes.
TEST_F(WindowsFixture, WindowsThatCannotBeMadeAreSkippedAndTheFileReadsBackAsWritten)
{
    ASSERT_TRUE(doc);
    GProjection* top = Open(WorldViewPort::WVP_Top, SIZE{160, 120});
    GProjection* persp = Open(WorldViewPort::WVP_Perspective, SIZE{200, 150});
    ASSERT_TRUE(top && persp);
    // Each port gets a state other than the default, so the second load has something to restore
    // that newly made ports would not have by themselves.
    top->get_viewport()->disable_viewport(true);
    persp->get_viewport()->draw_axes(false);
    const std::vector<ViewPortWindowsRecord> before = Records(*doc);
    const std::string bytes = scenetest::SaveProject(*doc);
    doc->closeAllWindows();

    // The main window is taken away for this one load and put back before the result is asserted,
    // so that a failure still leaves the application as the fixture's teardown expects it.
    app.m_pMainWnd = nullptr;
    const bool skipped = scenetest::LoadProject(*doc, bytes);
    app.m_pMainWnd = main;
    ASSERT_TRUE(skipped);
    EXPECT_TRUE(Records(*doc).empty());

    ASSERT_TRUE(scenetest::LoadProject(*doc, bytes));
    EXPECT_EQ(Records(*doc), before);
    EXPECT_EQ(scenetest::SaveProject(*doc), bytes);
}

TEST_F(WindowsFixture, AnOldWindowsBlockResetsTheState)
{
    ASSERT_TRUE(doc);
    const std::string empty = scenetest::SaveProject(*doc);
    // Without windows the block is the marker, version 2 and a zero count.
    ASSERT_EQ(empty.substr(empty.size() - 9), std::string("\xFF\xFF\xFF\xFF\x02\0\0\0\0", 9));
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{160, 120});
    ASSERT_TRUE(frame);
    ompstream block;
    // The old layout starts with the window count, where the newer one has its marker of four 0xFF
    // bytes. Camera and placement follow for each window, with no state between or after them.
    block << uint32_t(1) << frame->get_viewport()->getProjectorInfo();
    GMfcSaveWindowPlacement(block, frame->GetSafeHwnd());
    frame->DestroyWindow();
    // The last 9 bytes, 4 of marker, 1 of version and 4 of count, are cut off and the old block
    // takes their place at the end of the project.
    const std::string old =
        empty.substr(0, empty.size() - 9) + std::string(block.buffer(), size_t(block.length()));

    // The grid's default is off during the load. The expected bytes 1, 0, 1, 0, 1 then show that
    // the port was reset to the defaults of that moment: enabled, axes on, grid off, map on.
    ViewPortSettings::DrawGrid(false);
    const bool ok = scenetest::LoadProject(*doc, old);
    ViewPortSettings::DrawGrid(true);
    ASSERT_TRUE(ok);
    const std::vector<ViewPortWindowsRecord> after = Records(*doc);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].state, std::string({1, 0, 1, 0, 1}));
}

TEST_F(WindowsFixture, NewContentsShowTheViewPortsAsLinesUnlessARenderingRuns)
{
    ASSERT_TRUE(doc);
    GProjection* top = Open(WorldViewPort::WVP_Top, SIZE{160, 120});
    GProjection* front = Open(WorldViewPort::WVP_Front, SIZE{160, 120});
    ASSERT_TRUE(top && front);
    WorldViewPort* a = top->get_viewport();
    WorldViewPort* b = front->get_viewport();
    const struct
    {
        bool running;      // a sequential rendering is held
        bool background;   // the second view port renders in the background
        RendererType a, b; // renderer types afterwards
    } cases[] = {{false, false, RendererType::Skeleton, RendererType::Skeleton},
                 {false, true, RendererType::Skeleton, RendererType::SoftwareVertex},
                 {true, false, RendererType::SoftwareVertex, RendererType::SoftwareVertex}};
    for (const auto& c : cases)
    {
        for (WorldViewPort* port : {a, b})
        {
            // Both ports start each case with a software type and no pending redraw, because the
            // case before may have switched them to lines. A pending redraw seen afterwards must
            // then come from DeleteContents.
            port->set_renderer_type(RendererType::SoftwareVertex);
            port->need_redraw_scene(false);
        }
        b->background_rendering(c.background);
        // The flag is class-wide, so it is raised for the single call under test and lowered
        // before anything is checked.
        ViewPortSettings::SequentialRendering(c.running);
        doc->DeleteContents();
        ViewPortSettings::SequentialRendering(false);
        b->background_rendering(false);
        EXPECT_EQ(a->get_renderer_type(), c.a) << c.running << c.background;
        EXPECT_EQ(b->get_renderer_type(), c.b) << c.running << c.background;
        // The pending redraw goes with the switch to lines. In the second case the first port
        // becomes Skeleton and needs its scene drawn, while the one rendering in the background
        // keeps SoftwareVertex and is not marked.
        EXPECT_EQ(a->need_redraw_scene(), c.a == RendererType::Skeleton);
        EXPECT_EQ(b->need_redraw_scene(), c.b == RendererType::Skeleton);
    }
}

TEST_F(WindowsFixture, AWindowCountBeyondTheDataIsRefused)
{
    ASSERT_TRUE(doc);
    std::string bytes = scenetest::SaveProject(*doc);
    // The count is the last 4 bytes of a project without windows, lowest byte first, so 0x40 makes
    // it 64 while the data ends right behind it.
    bytes.replace(bytes.size() - 4, 4, std::string("\x40\0\0\0", 4)); // 64 windows, no data
    // Opened after the project was saved, so this window is not in the bytes. It stands for the
    // contents that a refused load has to leave alone.
    Open(WorldViewPort::WVP_Top, SIZE{100, 80});
    {
        // Answers OK to a message box that the refused load brings up, and does so just within
        // this scope.
        mrvtest::MessageBoxAnswer ok(IDOK);
        EXPECT_FALSE(scenetest::LoadProject(*doc, bytes));
    }
    EXPECT_EQ(Records(*doc).size(), 1u); // the scene and its window stay
}
} // namespace

namespace
{
// A plain function, since the caption menu's hook is installed as a function pointer. The second
// camera looks from the left, which lets the test recognise by the view type that its entry was
// the one chosen.
std::vector<CaptionCamera> TwoCameras()
{
    WorldViewPort a(true), b(false);
    b.set_type(WorldViewPort::WVP_Left);
    return {{GString("Camera01"), a.getProjectorInfo()}, {GString("Tower"), b.getProjectorInfo()}};
}

TEST_F(WindowsFixture, CaptionMenuListsTheViewsAndCamerasFrom35102)
{
    ASSERT_TRUE(doc);
    // Whether a frame gets a caption is a class-wide setting that applies when the frame is
    // created, so it is on for this one frame and off again at once.
    GChildFrame::SetCreateWithCaption(1);
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{160, 120});
    GChildFrame::SetCreateWithCaption(0);
    ASSERT_TRUE(frame && frame->get_viewport());
    CString text;
    frame->GetCaptionText(text);
    EXPECT_STREQ(text, "Top");

    GProjection::CameraListHook::Install(&TwoCameras);
    CMenu menu;
    ASSERT_TRUE(frame->BuildCaptionMenu(menu));
    std::vector<UINT> ids;
    // A separator answers with the id 0, which is why zeros stand between the groups of expected
    // ids.
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
        ids.push_back(menu.GetMenuItemID(int(i)));
    const std::vector<UINT> expected = {ID_CAPTION_SHOW_CAPTION,
                                        ID_CAPTION_DISABLED,
                                        ID_CAPTION_DUPLICATE,
                                        0,
                                        ID_CAPTION_SHOW_AXES,
                                        ID_CAPTION_SHOW_GRID,
                                        ID_CAPTION_SHOW_BACKGROUND,
                                        ID_CAPTION_CUSTOMIZE,
                                        0,
                                        ID_CAPTION_LOAD_PICTURE,
                                        ID_CAPTION_SAVE_PICTURE,
                                        0,
                                        ID_WVP_VIEW_TOP,
                                        ID_WVP_VIEW_BOTTOM,
                                        ID_WVP_VIEW_FRONT,
                                        ID_WVP_VIEW_BACK,
                                        ID_WVP_VIEW_LEFT,
                                        ID_WVP_VIEW_RIGHT,
                                        ID_WVP_VIEW_PERSPECTIVE,
                                        ID_CAPTION_FIRST_CAMERA,
                                        ID_CAPTION_FIRST_CAMERA + 1};
    EXPECT_EQ(ids, expected);
    CString camera;
    // Camera entries are numbered from ID_CAPTION_FIRST_CAMERA in the order of the hook's list, so
    // the second one, Tower, has that id plus 1.
    menu.GetMenuString(ID_CAPTION_FIRST_CAMERA + 1, camera, MF_BYCOMMAND);
    EXPECT_STREQ(camera, "  as Tower");
    // The frame keeps the number of cameras of the menu it built last. With 2 entries, the first
    // id plus 1 is still a camera and the first id plus 2 is answered with 0 below.
    EXPECT_EQ(frame->camera_entries(), 2);
    menu.DestroyMenu();

    // The camera entry sets that camera's view; one beyond the list does nothing.
    EXPECT_EQ(frame->OnCaptionPopUpMenuCmd(ID_CAPTION_FIRST_CAMERA + 1), 1);
    // The port was a top view before, so the left view can only come from the chosen camera.
    EXPECT_EQ(frame->get_viewport()->get_type(), WorldViewPort::WVP_Left);
    EXPECT_EQ(frame->OnCaptionPopUpMenuCmd(ID_CAPTION_FIRST_CAMERA + 2), 0);
    EXPECT_EQ(frame->OnCaptionPopUpMenuCmd(ID_WVP_VIEW_BOTTOM), 1);
    EXPECT_EQ(frame->get_viewport()->get_type(), WorldViewPort::WVP_Bottom);

    // The switches toggle and redraw with mask 80.
    WorldViewPort* port = frame->get_viewport();
    const struct
    {
        UINT id;
        // Getter and setter share a name; this member pointer type picks the overload that takes
        // nothing and returns the flag.
        bool (WorldViewPort::*get)() const;
    } toggles[] = {{ID_CAPTION_SHOW_GRID, &WorldViewPort::draw_grid},
                   {ID_CAPTION_SHOW_AXES, &WorldViewPort::draw_axes},
                   {ID_CAPTION_SHOW_BACKGROUND, &WorldViewPort::draw_background_map}};
    for (const auto& t : toggles)
    {
        const bool was = (port->*t.get)();
        // Sets the last mask to 0, so that the 80 seen after the command cannot be left over from
        // the toggle before.
        port->mask_redraw(0);
        EXPECT_EQ(frame->OnCaptionPopUpMenuCmd(t.id), 1);
        EXPECT_NE((port->*t.get)(), was) << t.id;
        EXPECT_EQ(port->last_redraw_mask(), 80ul) << t.id;
    }

    // A disabled view port offers no views or cameras, and says so.
    EXPECT_EQ(frame->OnCaptionPopUpMenuCmd(ID_CAPTION_DISABLED), 1);
    CMenu small;
    ASSERT_TRUE(frame->BuildCaptionMenu(small));
    // The full menu has 21 entries. Without the last separator, the seven views and the two
    // cameras, 11 remain.
    EXPECT_EQ(small.GetMenuItemCount(), 11u);
    EXPECT_EQ(frame->camera_entries(), 0);
    small.DestroyMenu();
    frame->GetCaptionText(text);
    EXPECT_STREQ(text, "Bottom / Disabled");
    CString portText;
    // The view port's own window text has to carry the same words as the frame's caption, so both
    // are checked after the command.
    port->GetWindowText(portText);
    EXPECT_STREQ(portText, "Bottom / Disabled");
    // The hook is shared by all frames, so it is removed before other tests build their menus.
    GProjection::CameraListHook::Install(nullptr);

    // A locked view port has no menu.
    frame->get_viewport()->lock_viewport(true);
    CMenu none;
    EXPECT_FALSE(frame->BuildCaptionMenu(none));
}
} // namespace

namespace
{
TEST_F(WindowsFixture, AnOwnedViewPortShowsTheOwnersLabelAndNoViewChoices)
{
    ASSERT_TRUE(doc);
    GProjection* frame = Open(WorldViewPort::WVP_Front, SIZE{160, 120});
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort* view = frame->get_viewport();
    CString text;
    {
        // The owner lives in this inner scope alone. Its destruction at the closing brace, while
        // the view port still exists, is what the caption check after the scope depends on.
        G3D_Object camera;
        camera.set_label("Tower camera");
        view->set_owner(&camera);
        frame->GetCaptionText(text);
        EXPECT_STREQ(text, "Tower camera");
        view->disable_viewport(true);
        frame->GetCaptionText(text);
        EXPECT_STREQ(text, "Tower camera / Disabled");
        view->disable_viewport(false);

        CMenu menu;
        ASSERT_TRUE(frame->BuildCaptionMenu(menu));
        // Minimize, Maximize and Close lead the menu of a frame without caption.
        EXPECT_EQ(menu.GetMenuItemCount(), 14u);
        // An owned view port offers neither views nor cameras. Once the owner is gone, the same
        // frame's menu has more than these 14 entries.
        EXPECT_EQ(frame->camera_entries(), 0);
        // Without a background picture its entry is greyed.
        EXPECT_TRUE(menu.GetMenuState(ID_CAPTION_SHOW_BACKGROUND, MF_BYCOMMAND) & MF_GRAYED);
        menu.DestroyMenu();
    }
    // The owner is gone: the view type names the caption again.
    frame->GetCaptionText(text);
    EXPECT_STREQ(text, "Front");
    view->set_background_map(new PixelMap(4, 4));
    CMenu menu;
    ASSERT_TRUE(frame->BuildCaptionMenu(menu));
    // The entry's state is worked out while the menu is built, so a new menu is needed to see the
    // effect of the background picture.
    EXPECT_FALSE(menu.GetMenuState(ID_CAPTION_SHOW_BACKGROUND, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_GT(menu.GetMenuItemCount(), 14u);
    menu.DestroyMenu();
}

TEST_F(WindowsFixture, ResizingKeepsTheCentreAndShowsTheCompressedSize)
{
    ASSERT_TRUE(doc);
    GProjection* frame = Open(WorldViewPort::WVP_Front, SIZE{200, 160});
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort& port = *frame->get_viewport();
    EXPECT_EQ(port.GetViewTotalSize(), CSize(200, 160));
    const Vector3D centre = port.getWorldCenter();
    const double pixel = port.getProjectorInfo().getPixelWidth();
    port.pixel_compressing_ratio(2);
    // The resolution counts rendered pixels and the window shows them reduced by the ratio: 640 by
    // 480 at ratio 2 needs a window of 320 by 240. The false leaves the frame's own size out of
    // it.
    port.resize_viewport(GPoint(640, 480), false);
    EXPECT_EQ(port.get_resolution(), GPoint(640, 480));
    EXPECT_EQ(port.GetViewTotalSize(), CSize(320, 240));
    EXPECT_LT((port.getWorldCenter() - centre).length(), 1e-9);
    // Since neither the centre nor the width of a pixel changes, a larger resolution shows more of
    // the scene around the same point instead of magnifying it.
    EXPECT_NEAR(port.getProjectorInfo().getPixelWidth(), pixel, 1e-12);

    // The window follows its frame unless the resolution is locked.
    port.pixel_compressing_ratio(1);
    CRect client;
    frame->MoveWindow(0, 0, 300, 250);
    // Measured after the first move and on purpose not again after the second. With the resolution
    // locked, the port must still have the size of this earlier client area.
    port.GetClientRect(&client);
    EXPECT_EQ(port.get_resolution(), GPoint(client.Width(), client.Height()));
    port.lock_resolution(true);
    frame->MoveWindow(0, 0, 200, 150);
    EXPECT_EQ(port.get_resolution(), GPoint(client.Width(), client.Height()));
}
} // namespace

TEST_F(WindowsFixture, MaskedRedrawsReachTheViewPortsTheMaskNames)
{
    ASSERT_TRUE(doc);
    // The locked one first, so that the last opened (active) is unlocked.
    GProjection* locked = Open(WorldViewPort::WVP_Left, SIZE{64, 48});
    GProjection* frames[] = {Open(WorldViewPort::WVP_Top, SIZE{64, 48}),
                             Open(WorldViewPort::WVP_Front, SIZE{64, 48}), locked};
    WorldViewPort* ports[3];
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(frames[i] && frames[i]->get_viewport());
        ports[i] = frames[i]->get_viewport();
    }
    ports[2]->lock_viewport(true);
    ASSERT_EQ(WorldViewPort::GetFirst(), ports[1]) << "the last opened is active";
    int seen = 0;
    // The iterator visits locked view ports as well. It is the redraw requests, not the iteration,
    // that leave the locked one out.
    for (WorldViewPort_Iterator it; it(); ++it)
        ++seen;
    EXPECT_EQ(seen, 3);

    ContextManager manager;
    // The mask each of the first two view ports gets; 0 for none. The
    // second view port still needs its scene drawn and has a line or a
    // software type.
    const struct
    {
        // The requests are lambdas without captures, which convert to plain function pointers and
        // so fit in a table.
        void (*request)(ContextManager&);
        RendererType secondType;
        unsigned long first, second;
        bool secondStillNeedsScene;
    } cases[] = {
        {[](ContextManager& m) { m.MaskRedraw(2, true); }, RendererType::Skeleton, 0, 0, true},
        {[](ContextManager& m) { m.MaskRedraw(33, false); }, RendererType::SoftwarePixel, 33, 33,
         true},
        {[](ContextManager& m) { m.MaskRedraw(33, false); }, RendererType::Skeleton, 33, 0x100,
         false},
        {[](ContextManager& m) { m.ContextRedrawAll(true); }, RendererType::SoftwarePixel, 0x60,
         0x60, true},
        {[](ContextManager& m) { m.FullRedraw(false); }, RendererType::SoftwarePixel, 0, 48, true},
        {[](ContextManager& m) { m.ContextRedraw(true); }, RendererType::Skeleton, 0, 0x140, false},
        {[](ContextManager& m) { m.RedrawBackbufferAll(); }, RendererType::SoftwarePixel, 12, 12,
         true},
    };
    for (const auto& c : cases)
    {
        const int index = int(&c - cases);
        // Set anew for each case, because some requests draw the second port's pending scene and
        // thereby clear the flag. FullRedraw and ContextRedraw reach just the second port, which
        // is the active one.
        ports[0]->need_redraw_scene(false);
        ports[1]->need_redraw_scene(true);
        ports[1]->set_renderer_type(c.secondType);
        const int before[3] = {ports[0]->redraw_requests(), ports[1]->redraw_requests(),
                               ports[2]->redraw_requests()};
        // The masks alone cannot tell whether a request arrived: two cases in a row send 33 to the
        // first port. The request counter decides that, and the old mask shows that a port passed
        // over kept it.
        const unsigned long masks[2] = {ports[0]->last_redraw_mask(), ports[1]->last_redraw_mask()};
        c.request(manager);
        // With its scene pending, a Skeleton port gets 0x100 where a software port gets 33, and
        // its scene no longer counts as pending. Likewise ContextRedraw reaches it as 0x140, which
        // is 0x100 with 0x40 set too.
        const unsigned long expected[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i)
        {
            const bool reached = ports[i]->redraw_requests() != before[i];
            EXPECT_EQ(reached, expected[i] != 0) << index << " port " << i;
            EXPECT_EQ(ports[i]->last_redraw_mask(), reached ? expected[i] : masks[i])
                << index << " port " << i;
        }
        EXPECT_EQ(ports[1]->need_redraw_scene(), c.secondStillNeedsScene) << index;
        EXPECT_EQ(ports[2]->redraw_requests(), before[2]) << index << ": locked";
    }
}

// While a view port renders, a change of the objects is not drawn but
// posted: every view draws it once the rendering is over. A change of the
// selection alone or a step of a drag is left to the drawing after.
TEST_F(WindowsFixture, AChangeWhileAViewRendersIsDrawnOnceTheRenderingIsOver)
{
    ASSERT_TRUE(doc);
    GProjection* frames[] = {Open(WorldViewPort::WVP_Top, SIZE{64, 48}),
                             Open(WorldViewPort::WVP_Front, SIZE{64, 48})};
    WorldViewPort* ports[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(frames[i] && frames[i]->get_viewport());
        ports[i] = frames[i]->get_viewport();
    }
    ports[1]->set_renderer_type(RendererType::SoftwareVertex);
    ContextManager manager;
    // A class-wide flag stands in for a real rendering, so no port has to be busy while the
    // requests are made.
    ViewPortSettings::ViewPortRendering(true);
    // The last two masks are the first with one more bit each: 0xBD is 0x3D plus 0x80, and 0x7D is
    // 0x3D plus 0x40. Either bit is enough to keep the redraw from being posted.
    for (const auto& [mask, posted] : {std::pair{0x3DUL, true}, std::pair{0x100UL, true},
                                       std::pair{0xBDUL, false}, std::pair{0x7DUL, false}})
    {
        SCOPED_TRACE(mask);
        // Clears what the mask before has posted; otherwise the two cases that expect no posted
        // redraw would see the old one.
        for (WorldViewPort* port : ports)
            port->validate_scene();
        const int before[2] = {ports[0]->redraw_requests(), ports[1]->redraw_requests()};
        manager.MaskRedrawAll(mask, false);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(ports[i]->redraw_posted(), posted) << i;
            EXPECT_EQ(ports[i]->last_redraw_mask() == mask, false) << i << ": drawn at once";
            // A posted redraw counts as a request, although the mask itself is not recorded as
            // drawn. For the other masks the counter stays where it was.
            EXPECT_EQ(ports[i]->redraw_requests() > before[i], posted) << i;
        }
    }
    // The flag goes down first, then the ports are validated, so that no posted redraw is left for
    // the teardown.
    ViewPortSettings::ViewPortRendering(false);
    for (WorldViewPort* port : ports)
        port->validate_scene();
}

TEST_F(WindowsFixture, SetBufferedRebuildsTheBufferOfEveryVisibleViewPort)
{
    ASSERT_TRUE(doc);
    GProjection* shown = Open(WorldViewPort::WVP_Top, SIZE{64, 48});
    GProjection* hidden = Open(WorldViewPort::WVP_Front, SIZE{64, 48});
    ASSERT_TRUE(shown && hidden && shown->get_viewport() && hidden->get_viewport());
    hidden->ShowWindow(SW_HIDE);
    WorldViewPort* a = shown->get_viewport();
    WorldViewPort* b = hidden->get_viewport();
    // Small buffers of an unusual size are put in by hand. A rebuild replaces them, so the hidden
    // port's unchanged pointer proves that it was passed over.
    a->setBuffer(new PixelMap(4, 4));
    b->setBuffer(new PixelMap(4, 4));
    const PixelMap* kept = b->getBuffer();

    WorldViewPort::SetBuffered(WorldViewPort::BT_ZBuffer);
    EXPECT_EQ(WorldViewPort::GetBuffered(), WorldViewPort::BT_ZBuffer);
    EXPECT_EQ(a->getBufferType(), WorldViewPort::BT_ZBuffer);
    EXPECT_EQ(b->getBufferType(), WorldViewPort::BT_PixelMap);
    EXPECT_EQ(b->getBuffer(), kept);
    // The buffer kind is class-wide and frames opened later start with it, so the plain kind is
    // put back.
    WorldViewPort::SetBuffered(WorldViewPort::BT_PixelMap);
}

TEST_F(WindowsFixture, AFramesViewPortStartsWithTheSceneAndTheClassWideBuffer)
{
    ASSERT_TRUE(doc);
    // Set before the frame is opened, because a view port takes the class-wide kind when it is
    // created. Setting it back further down does not change the port that already exists.
    WorldViewPort::SetBuffered(WorldViewPort::BT_ABuffer);
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{64, 48});
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort* port = frame->get_viewport();
    EXPECT_EQ(port->getBufferType(), WorldViewPort::BT_ABuffer);
    WorldViewPort::SetBuffered(WorldViewPort::BT_PixelMap);
    G3D_ObjectListToRender list;
    port->get_rendering_list(list);
    // The document is itself a scene object and is the single entry of the list, so the port draws
    // the whole scene through it.
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.at(0), static_cast<G3D_Object*>(doc));
    EXPECT_EQ(port->getOldCPInfo().position, port->getCameraInfo().position);
    // Its window is a drop target already.
    COleDropTarget other;
    // A window can have just one registered drop target, so a second registration fails exactly
    // when the port has made its own.
    EXPECT_FALSE(other.Register(port));
}

TEST_F(WindowsFixture, AViewPortTakesTheControlsPlace)
{
    ASSERT_TRUE(doc);
    ASSERT_EQ(G3D_Object::Scene(), static_cast<G3D_Scene*>(doc));
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "Dialog", WS_POPUP | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr));
    // Without own the port joins the current scene's document; with own it gets a document to
    // itself.
    for (const bool own : {false, true})
    {
        CWnd control;
        ASSERT_TRUE(control.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                                   CRect(10, 20, 170, 140), &dialog, 100));
        control.Detach(); // the view port destroys it
        auto* port = new WorldViewPort(true);
        ASSERT_TRUE(port->replaceControl(100, &dialog, own));
        EXPECT_EQ(dialog.GetDlgItem(100), static_cast<CWnd*>(port));
        EXPECT_TRUE(port->is_embedded());
        EXPECT_FALSE(port->pass_events_to_objects());
        // The control's rectangle runs from 10 to 170 and from 20 to 140, so the port that takes
        // its place must be 160 by 120.
        EXPECT_EQ(port->get_resolution(), GPoint(160, 120));
        CRect r;
        port->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(10, 20, 170, 140));
        ASSERT_TRUE(port->GetDocument());
        // Either way the port has a document, and the rendering list below must name that document
        // and not always the current scene.
        EXPECT_EQ(port->GetDocument() == doc, !own);
        G3D_ObjectListToRender list;
        port->get_rendering_list(list);
        ASSERT_EQ(list.getCount(), 1);
        EXPECT_EQ(list.at(0), static_cast<G3D_Object*>(port->GetDocument()));
        // Embedded, it outlives its window.
        port->DestroyWindow();
        // Destroying the window detaches the port from its document, but the object remains, so
        // the test has to delete it.
        EXPECT_EQ(port->GetDocument(), nullptr);
        delete port;
    }
    EXPECT_FALSE(WorldViewPort().replaceControl(101, &dialog, false)); // no such control
    // The ports that had documents of their own must not have replaced the current scene on the
    // way.
    EXPECT_EQ(G3D_Object::Scene(), static_cast<G3D_Scene*>(doc));
    dialog.DestroyWindow();
}

namespace
{
// The client area leaves out borders and caption, so for a view port it can be compared directly
// with the resolution.
CSize Client(CWnd* w)
{
    CRect r;
    w->GetClientRect(&r);
    return CSize(r.Width(), r.Height());
}

// Sizes the frame by (dx, dy) the way the user does, between the messages
// that open and close a size-or-move loop.
void SizeBy(GProjection* frame, int dx, int dy)
{
    CRect r;
    frame->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while MoveWindow on a child frame expects those
    // of its parent. Without the conversion the frame would move as well as change size.
    frame->GetParent()->ScreenToClient(&r);
    frame->SendMessage(WM_ENTERSIZEMOVE);
    frame->MoveWindow(r.left, r.top, r.Width() + dx, r.Height() + dy);
    frame->SendMessage(WM_EXITSIZEMOVE);
}
} // namespace

TEST_F(WindowsFixture, SizingTheFrameResizesTheViewPortOrSnapsBack)
{
    ASSERT_TRUE(doc);
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{160, 120});
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort* port = frame->get_viewport();
    ASSERT_EQ(Client(port), CSize(160, 120));
    int answer = IDNO;
    // The answer is captured by reference, so assigning to the variable changes the reply to the
    // next question without installing a new handler.
    mrvtest::MessageBoxAnswer questions([&](const mrvtest::MessageBoxSeen&) { return answer; });

    // Free: the view port takes the new size.
    SizeBy(frame, 40, 30);
    EXPECT_EQ(port->get_resolution(), GPoint(200, 150));
    EXPECT_FALSE(port->resolution_locked());

    // Locked: a larger frame snaps back, a smaller one stays.
    port->lock_resolution(true);
    // The frame asks for 230 by 170, but the locked port holds on to 200 by 150 and the frame is
    // fitted back around it.
    SizeBy(frame, 30, 20);
    EXPECT_EQ(Client(port), CSize(200, 150));
    EXPECT_EQ(port->get_resolution(), GPoint(200, 150));
    CRect before;
    frame->GetWindowRect(&before);
    // The smaller frame keeps its size and merely shows less: the window is 10 narrower, while the
    // resolution remains 200 by 150.
    SizeBy(frame, -10, 0);
    CRect after;
    frame->GetWindowRect(&after);
    EXPECT_EQ(after.Width(), before.Width() - 10);
    EXPECT_EQ(port->get_resolution(), GPoint(200, 150));
    // Gives the 10 pixels back while the port is still locked, so that the frame fits 200 by 150
    // again before the map's cases begin.
    SizeBy(frame, 10, 0);
    port->lock_resolution(false);

    // A background map of another size: asked; no keeps map and size.
    port->set_background_map(new PixelMap(200, 150));
    questions.clear();
    answer = IDNO;
    // Adds 40 and 10 to 200 by 150, which is the 240 by 160 named in the question. The map has the
    // old size, hence the mismatch.
    SizeBy(frame, 40, 10);
    ASSERT_EQ(questions.count(), 1u);
    EXPECT_EQ(questions.texts()[0],
              "Viewport resolution (240,160)  and resolution of the background map\n(200,150) "
              "do not match. Change resolution of viewport anyway ?\n\nNote that if you answer "
              "YES the background map will be cleared.");
    EXPECT_TRUE(port->get_background_map());
    EXPECT_EQ(port->get_resolution(), GPoint(200, 150));
    EXPECT_EQ(Client(port), CSize(200, 150)); // shrunk back

    // Yes clears the map and takes the size.
    answer = IDYES;
    SizeBy(frame, 40, 10);
    // The questions were cleared before the first of the two, so this is the second one in all.
    // The frame had shrunk back, so the same step asks for 240 by 160 again.
    EXPECT_EQ(questions.count(), 2u);
    EXPECT_EQ(port->get_background_map(), nullptr);
    EXPECT_EQ(port->get_resolution(), GPoint(240, 160));
    EXPECT_EQ(Client(port), CSize(240, 160));

    // Resizing the view port with its frame fits the frame to it.
    port->resize_viewport(GPoint(180, 130), true);
    EXPECT_EQ(Client(port), CSize(180, 130));
    EXPECT_EQ(port->get_resolution(), GPoint(180, 130));
    EXPECT_FALSE(port->resolution_locked());

    // The options command is disabled while rendering.
    struct Recorder : CCmdUI
    {
        bool enabled = false;
        void Enable(BOOL on) override { enabled = on; }
    } ui;
    ui.m_nID = ID_WVP_OPTIONS;
    EXPECT_TRUE(ui.DoUpdate(frame, FALSE));
    EXPECT_TRUE(ui.enabled);
    ViewPortSettings::SequentialRendering(true);
    EXPECT_TRUE(ui.DoUpdate(frame, FALSE));
    EXPECT_FALSE(ui.enabled);
    ViewPortSettings::SequentialRendering(false);
}

TEST_F(WindowsFixture, PaintingTheActiveBorderMakesItsViewPortThePlaybackOne)
{
    ASSERT_TRUE(doc);
    GProjection* first = Open(WorldViewPort::WVP_Top, SIZE{64, 48});
    GProjection* second = Open(WorldViewPort::WVP_Front, SIZE{64, 48});
    // A frame without a caption is required, because the behaviour under test belongs to the
    // border that such a frame paints itself.
    ASSERT_TRUE(first && second && second->WithOutCaption());
    ASSERT_EQ(WorldViewPort::GetFirst(), second->get_viewport());
    // The first port is set by hand, so that the change made by painting the second frame can be
    // told from the starting value.
    ViewPortSettings::SetActiveWVPForPlayback(first->get_viewport());
    // A parameter of 1 asks for the whole non-client area to be painted. The message is sent, not
    // posted, so its effect is there when the call returns.
    first->SendMessage(WM_NCPAINT, 1); // not the active frame
    EXPECT_EQ(ViewPortSettings::GetActiveWVPForPlayback(), first->get_viewport());
    second->SendMessage(WM_NCPAINT, 1);
    EXPECT_EQ(ViewPortSettings::GetActiveWVPForPlayback(), second->get_viewport());
    // The class-wide pointer is cleared before the teardown destroys the port it refers to.
    ViewPortSettings::SetActiveWVPForPlayback(nullptr);
}

namespace
{
// The chooser is replaced through a function pointer, which cannot carry a capture, so the title
// it was called with is kept in a global.
std::string gChooserTitle;
bool RecordChooser(const char* title, const char*, bool, GFile&)
{
    gChooserTitle = title ? title : "";
    // Answers as if no file had been chosen, so the command ends there and no picture is written.
    return false;
}
} // namespace

TEST_F(WindowsFixture, SavePictureOfTheCaptionMenuReachesTheActiveViewPort)
{
    ASSERT_TRUE(doc);
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{64, 48});
    ASSERT_TRUE(frame && frame->get_viewport());
    ASSERT_EQ(WorldViewPort::GetFirst(), frame->get_viewport());
    auto saved = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = &RecordChooser;
    gChooserTitle.clear();
    // The command must have been handled and must have asked for a file. The chooser is put back
    // before the title is checked.
    EXPECT_EQ(frame->OnCaptionPopUpMenuCmd(ID_CAPTION_SAVE_PICTURE), 1);
    GStandardDialog::ChooseFile = saved;
    EXPECT_EQ(gChooserTitle, "Save picture as");
}

namespace
{
// Starts a drag of its mover when pressed, as a browser does.
class DragSource : public CWnd
{
public:
    GMover* mover = nullptr;
    // A value that do_dragdrop does not return. The test's message loop runs on while it stands
    // here, so it tells a drag that has not finished from one that ended without a drop.
    DROPEFFECT result = 0xBAD;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN && mover)
        {
            // Runs the whole drag inside this message and sets the result when it returns. The
            // mouse moves and the release must therefore already be queued when the button message
            // is dispatched.
            result = mover->do_dragdrop(DROPEFFECT_COPY);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Lands what is dropped on a view port in the scene.
class LandingDropContext : public AbstractDragDropContext
{
public:
    int onDragOver(void* data, unsigned, const GPoint&, GObject* target) override
    {
        // Counts every question about the target, including refused ones. A copy is offered just
        // when the target is a view port and the data holds at least one dragged object.
        ++overs;
        return dynamic_cast<WorldViewPort*>(target) &&
                       DraggedObjectsIterator(static_cast<COleDataObject*>(data))
                   ? DROPEFFECT_COPY
                   : DROPEFFECT_NONE;
    }
    int onDrop(void* data, unsigned, const GPoint& point, GObject* target) override
    {
        auto* port = dynamic_cast<WorldViewPort*>(target);
        DraggedObjectsIterator it(static_cast<COleDataObject*>(data));
        auto* object = it ? dynamic_cast<G3D_Object*>(it.get(true)) : nullptr;
        // Nothing has been inserted yet at this point, so a wrong target or data without a scene
        // object leaves the scene as it was. The answer is then 1 instead of 0.
        if (!port || !object)
            return 1;
        // The object joins the scene first, and landing then moves it to the surface under the
        // drop point.
        G3D_Object::Scene()->insert(object);
        port->landing(point, object);
        dropped = object;
        return 0;
    }
    int overs = 0;
    G3D_Object* dropped = nullptr;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(LandingDropContext, AbstractDragDropContext, &g_h3DModule)

// An object dragged from another window onto a view port reaches the drop
// context of the view port's class through the framework's drop path, and
// lands on the scene under the point of the drop.
TEST_F(WindowsFixture, ADropOnAViewPortReachesItsContextAndLandsTheObject)
{
    ASSERT_TRUE(doc);
    // Ties the drop context to the view port's class and is made ahead of the manager's Init, from
    // which the manager's contexts are then available.
    const AbstractDragDropContextRegistrator drops(LandingDropContext::gMetaClass_,
                                                   WorldViewPort::gMetaClass_);
    ContextManager manager;
    manager.Init();
    // Fetches the manager's own instance, since that is the one the drop reaches and whose
    // counters are read at the end.
    auto* context =
        g_cast<LandingDropContext>(manager.get_action_for_meta(&LandingDropContext::gMetaClass_));
    ASSERT_NE(context, nullptr);

    // A floor under a view port looking straight down on it.
    doc->insert(new Box3D(Vector3D(-500, -500, -10), Vector3D(1000, 0, 0), Vector3D(0, 1000, 0),
                          Vector3D(0, 0, 10), RGB_Color(0, 90, 0)));
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "Dialog", WS_POPUP | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr));
    CWnd control;
    ASSERT_TRUE(control.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                               CRect(0, 0, 400, 300), &dialog, 100));
    control.Detach();
    auto* port = new WorldViewPort(false);
    ASSERT_TRUE(port->replaceControl(100, &dialog, false));
    // The camera stands above the origin and looks straight down. The middle of the 400 by 300
    // view, pixel (200, 150), therefore lies over x = 0 and y = 0.
    port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                              Vector3D(0, 1, 0), 300.0f, 0.0f));

    DragSource source;
    // Placed to the right of the dialog, which ends at x = 400. The press at (520, 20) thus falls
    // on the source and the drag has to cross from one window to the other.
    ASSERT_TRUE(source.CreateEx(0, nullptr, "Source", WS_POPUP | WS_VISIBLE, 500, 0, 100, 100,
                                nullptr, nullptr));
    auto* box = new Box3D(Vector3D(0, 0, 0), Vector3D(4, 0, 0), Vector3D(0, 4, 0),
                          Vector3D(0, 0, 4), RGB_Color(200, 10, 10));
    GMover mover(&source);
    mover.add_dragged_object(new StreamableDraggedObject(box));
    source.mover = &mover;
    // The whole gesture is queued in advance. The dialog is a popup without a border at the
    // screen's origin, so the screen positions used here are also positions in the view port.
    MrvInjectMouse(WM_MOUSEMOVE, 520, 20, 0);
    MrvInjectMouse(WM_LBUTTONDOWN, 520, 20, 0);
    MrvInjectMouse(WM_MOUSEMOVE, 400, 100, MK_LBUTTON);
    MrvInjectMouse(WM_MOUSEMOVE, 210, 140, MK_LBUTTON);
    MrvInjectMouse(WM_MOUSEMOVE, 200, 150, MK_LBUTTON);
    MrvInjectMouse(WM_LBUTTONUP, 200, 150, 0);
    MSG m;
    // Stops when the drag has returned its result or when no message is left, so a drag that never
    // starts makes the checks fail instead of hanging the test.
    while (source.result == 0xBAD && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);

    EXPECT_EQ(source.result, DROPEFFECT(DROPEFFECT_COPY));
    EXPECT_GT(context->overs, 0);
    ASSERT_NE(context->dropped, nullptr);
    EXPECT_NE(context->dropped, box); // a copy was taken
    // Standing on the floor under the middle of the view.
    const GBasicBox at = context->dropped->get_deep_bounds(context->dropped->make_global());
    // The floor starts at z = -10 and is 10 high, so its top is at 0, and the bottom of the landed
    // box has to rest there. In x and y a tolerance of 2 allows for the size of a pixel and of the
    // box.
    EXPECT_NEAR(at.origin().z, 0.0, 1e-6);
    EXPECT_NEAR(at.center().x, 0.0, 2.0);
    EXPECT_NEAR(at.center().y, 0.0, 2.0);
    source.DestroyWindow();
    port->DestroyWindow();
    delete port;
    dialog.DestroyWindow();
    GStreamable::destroy(box);
}

namespace
{
// Counts the drawings of its caption text.
class CaptionPort : public WorldViewPort
{
public:
    void DrawCaptionText(CDC* dc) override
    {
        // Counts first and then draws as usual, so the port behaves like any other view port.
        ++captions;
        WorldViewPort::DrawCaptionText(dc);
    }
    int captions = 0;
};
} // namespace

// A new selection filter redraws the view ports; the end of a rendering
// (message 1375) draws the caption again, unless the view port renders.
TEST_F(WindowsFixture, FiltersRedrawTheViewPortsAndTheEndOfARenderingTheCaption)
{
    ASSERT_TRUE(doc);
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{64, 48});
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort* port = frame->get_viewport();
    ContextManager manager;
    GSelectionFilterList filters;
    // Filter 1 is chosen and then filter 0 again, so each step is a real change and each has to
    // ask for a redraw.
    for (long index : {1L, 0L})
    {
        const int before = port->redraw_requests();
        filters.SetActiveFilter(index);
        EXPECT_GT(port->redraw_requests(), before) << index;
    }
    // Taken anew, because the filter is now chosen by its class and not by its index, and that way
    // has to redraw as well.
    const int before = port->redraw_requests();
    filters.SetActiveFilter(&SelectableCameras::gMetaClass_);
    EXPECT_GT(port->redraw_requests(), before);

    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "Dialog", WS_POPUP | WS_VISIBLE, 0, 0,
                                200, 100, nullptr, nullptr));
    CWnd control;
    ASSERT_TRUE(control.Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE,
                               CRect(0, 0, 160, 90), &dialog, 100));
    control.Detach();
    auto* captioned = new CaptionPort;
    ASSERT_TRUE(captioned->replaceControl(100, &dialog, true));
    auto Drain = []
    {
        MSG m;
        while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&m);
    };
    // Returns how many captions a single posted message has drawn. The queue is emptied before
    // counting and again after posting, so that paints still waiting are not counted.
    auto Posted = [&]
    {
        Drain(); // the first paint draws its caption too
        const int drawn = captioned->captions;
        ::PostMessageA(captioned->GetSafeHwnd(), WorldViewPort::kUpdateCaptionMessage, 0, 0);
        Drain();
        return captioned->captions - drawn;
    };
    EXPECT_EQ(Posted(), 1);
    // The same message must now draw nothing, since the port says that it is rendering. The flag
    // is lowered again before the window is destroyed.
    captioned->rendering_running(true);
    EXPECT_EQ(Posted(), 0);
    captioned->rendering_running(false);
    captioned->DestroyWindow();
    delete captioned;
    dialog.DestroyWindow();
}

// A manipulator takes a shape only while the cursor, seen through the first
// view port, lies on a ray that meets its box.
TEST_F(WindowsFixture, ManipulatorShapeOnlyOverItsBox)
{
    ASSERT_TRUE(doc);
    GProjection* frame = Open(WorldViewPort::WVP_Top, SIZE{320, 240});
    ASSERT_TRUE(frame && frame->get_viewport());
    WorldViewPort* port = frame->get_viewport();
    ASSERT_EQ(WorldViewPort::GetFirst(), port);
    // The camera is set over the origin, looking down at the box, which reaches from -5 to 5 in x
    // and y and from 0 to 10 in z.
    port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                              Vector3D(0, 1, 0), 100.0f, 0.0f));
    Box3D box(Vector3D(-5, -5, 0), Vector3D(10, 0, 0), Vector3D(0, 10, 0), Vector3D(0, 0, 10),
              RGB_Color(200, 10, 10));
    Manipulator manipulator(&box, false);
    // The pixel is computed from the middle of the box through the port's own projection, so the
    // test does not depend on the scale of the view.
    const GPoint centre = port->Point(Vector3D(0, 0, 5));
    struct Case
    {
        const char* name;
        GPoint pixel;
        bool shaped;
    };
    const Case cases[] = {
        {"over the box", centre, true},
        {"beside the box", GPoint(centre.x + 100, centre.y), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        POINT screen;
        screen.x = c.pixel.x;
        screen.y = c.pixel.y;
        ASSERT_TRUE(::ClientToScreen(port->GetSafeHwnd(), &screen));
        // The real cursor is moved because the event below carries no position: the manipulator
        // has to find the pixel from the cursor and the first view port.
        ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
        GEvent e;
        e.what = GEvent::evMouseMove;
        manipulator.mouse_shape_in(e, 12);
        // Over the box the event gets the handle of the very cursor asked for by number. Beside it
        // the cursor stays null, which means the manipulator took no shape.
        EXPECT_EQ(e.cursor,
                  c.shaped ? static_cast<void*>(HICON(*G3D_Object::GetGCursor(12))) : nullptr);
    }
}
