// The preview window: its view port's buffer and anti-aliasing by the
// default render type (pixels of a slanted edge tell), the objects it owns,
// the animated player with and without a movie (read back by ffprobe), a
// window closed during a run, and the representation pictures grabbed from
// a finished preview only.
#include "app/editor/tests/PreviewTestScene.h"

#include "app/animation/CAnimationPlayer.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/editor/PreviewViewPort.h"

#include "base/FileSystem.h"
#include "gui/dialogs/GPreference.h"
#include "image/PixelMap.h"
#include "platform/messages.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace previewtest;

namespace
{
// Created through its runtime class by the document template, as the editor's scene documents are.
class PreviewScene : public CScene
{
    DECLARE_DYNCREATE(PreviewScene)
};
IMPLEMENT_DYNCREATE(PreviewScene, COleServerDoc)

/// Runs this thread's messages until `done` or `ms` milliseconds passed.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 60000)
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 milliseconds.
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // The condition is tested after the queue is emptied and before the time limit, so
        // something reached at the last moment still counts as success.
        if (done())
            return true;
        if (GetTickCount() - start > ms)
            return false;
        // Waits for a message, but for 20 milliseconds at most, because a condition set by another
        // thread may come without any message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

using ObjectHolder = std::unique_ptr<G3D_Object, GStreamableDestroyer>;

// The movie viewer is a plain function without a context argument, so the paths it receives are
// kept in a global list, which the fixture empties before each test.
std::vector<std::string> gShownMovies;
void NoteMovie(const char* path)
{
    gShownMovies.emplace_back(path);
}

/// An application with a main window and a scene document, in which the
/// handlers' preview window opens; movies go to a scratch folder.
struct PreviewFixture : ::testing::Test
{
    PreviewFixture() : app("PreviewTest")
    {
        main = new CMDIFrameWnd;
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 500));
        app.m_pMainWnd = main;
        tmpl = new CSceneTemplate(0x7500, RUNTIME_CLASS(PreviewScene), RUNTIME_CLASS(GProjection),
                                  RUNTIME_CLASS(WorldViewPort));
        app.AddDocTemplate(tmpl);
        doc = dynamic_cast<PreviewScene*>(tmpl->CreateNewDocument());
        // The document must survive the closing of its windows, since the fixture deletes it
        // itself at the end.
        if (doc)
            doc->m_bAutoDelete = FALSE;
        G3D_Object::WhatAutomaticRedraw(RendererType::Wireframe);
        // The text is copied at once, because the pointer from getenv may not hold after the
        // variable is changed. An unset variable is remembered as an empty string and is removed
        // again at the end.
        oldTemp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        SetEnvironmentVariableA("TMPDIR", scratch.path().c_str());
        gShownMovies.clear();
        CAnimatedPreviewPlayer::SetMovieViewer(&NoteMovie);
    }
    ~PreviewFixture() override
    {
        // The player is dropped before its window closes, and the window before the settings are
        // put back. The document's windows go before the main frame, and the template forgets the
        // document before it is deleted.
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        ClosePreview();
        CAnimatedPreviewPlayer::SetMovieViewer(nullptr);
        SetEnvironmentVariableA("TMPDIR", oldTemp.empty() ? nullptr : oldTemp.c_str());
        PreviewViewPort::SetDefaultRenderType(defaultType);
        G3D_Object::WhatAutomaticRedraw(automatic);
        if (doc)
            doc->closeAllWindows();
        // No longer the main window, it leaves the thread no quit message.
        app.m_pMainWnd = nullptr;
        main->DestroyWindow();
        if (tmpl && doc)
            tmpl->RemoveDocument(doc);
        delete doc;
    }

    /// A new preview window for the render type, aimed pixel by pixel.
    PreviewViewPort* Open(int renderType)
    {
        // GetPreviewWnd(1) returns a window that is already open, so the old one has to go and the
        // type has to be set first. Otherwise the test would get a port made for the previous
        // type.
        ClosePreview();
        PreviewViewPort::SetDefaultRenderType(renderType);
        GProjection* window = GEditorHandler::GetPreviewWnd(1);
        if (!window)
            return nullptr;
        auto* port = dynamic_cast<PreviewViewPort*>(window->get_viewport());
        if (port)
            port->setProjectorInfo(
                rendertest::PixelAlignedView(port->get_resolution().x, port->get_resolution().y));
        return port;
    }
    static void ClosePreview()
    {
        // With 0 the call only looks for a window and makes none, so closing twice does no harm.
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
    /// Shows the object alone in the port.
    static void Show(PreviewViewPort& port, G3D_Object* object)
    {
        // The new list replaces the port's former one, and objects marked for the preview that
        // were in the old list are destroyed by that.
        G3D_ObjectListToRender list;
        list.insert(object);
        port.set_rendering_list(list);
    }
    /// Renders the port's list on this thread.
    static void Render(PreviewViewPort& port)
    {
        // Background rendering is switched off so that the picture is complete when this returns
        // and its pixels can be read.
        port.background_rendering(false);
        port.draw_list(port.rendering_list(), true);
        port.wait_rendering();
    }
    std::string Movie() const { return scratch.path() + "/preview.avi"; }

    CWinApp app;
    CMDIFrameWnd* main = nullptr;
    CSceneTemplate* tmpl = nullptr;
    PreviewScene* doc = nullptr;
    mrvtest::ScratchFolder scratch;
    std::string oldTemp;
    // Both initialisers run before the constructor's body, so they hold the settings from before
    // the fixture changed them.
    const int defaultType = PreviewViewPort::GetDefaultRenderType();
    const RendererType automatic = G3D_Object::WhatAutomaticRedraw();
};

/// The colours of a picture other than its corner's (the background).
std::set<uint32_t> ObjectColours(const PixelMap& picture)
{
    // The corner is taken as background, so an object must not reach it. Each other colour is
    // packed into one number, for example red 255, green 128, blue 0 into 0xFF8000, and the set
    // counts equal ones once.
    const RGB_Color corner = picture.get_pixel(0, 0);
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            if (!(c == corner))
                colours.insert(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
        }
    return colours;
}
} // namespace

TEST_F(PreviewFixture, TheDefaultRenderTypeChoosesBufferAndAntiAliasing)
{
    ASSERT_TRUE(doc);
    struct Case
    {
        int renderType;
        RendererType renderer;
        bool aBuffer, antiAliasing;
    } cases[] = {
        {PreviewViewPort::DraftPreview, RendererType::SoftwareVertex, false, false},
        {PreviewViewPort::Preview, RendererType::SoftwarePixel, true, false},
        {PreviewViewPort::Production, RendererType::SoftwarePixel, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderType);
        PreviewViewPort* port = Open(c.renderType);
        ASSERT_NE(port, nullptr);
        EXPECT_FALSE(port->pass_events_to_objects());
        EXPECT_TRUE(port->draw_background_color());
        EXPECT_EQ(port->get_renderer_type(), c.renderer);
        EXPECT_EQ(port->UseAntiAliasing(), c.antiAliasing);
        // The three normals are the same, so the lighting is even over the whole triangle and any
        // extra colour can only come from its edges.
        Show(*port, MakeFlatTriangle(35, GFColor(0.2f, 0.8f, 0.4f)));
        Render(*port);
        EXPECT_EQ(port->get_a_buffer() != nullptr, c.aBuffer);
        const PixelMap* picture = port->get_picture(false);
        ASSERT_NE(picture, nullptr);
        // One flat colour has hard edges; anti-aliasing mixes it into the
        // background along the slanted edges.
        const size_t colours = ObjectColours(*picture).size();
        if (c.antiAliasing)
            EXPECT_GT(colours, 5u);
        else
            EXPECT_EQ(colours, 1u);
    }
    // The chosen type is kept for the next run of the program.
    long stored = -1;
    // The last case was Production, so that is the value expected. The -1 set beforehand would
    // remain if nothing had been stored.
    GPreference::ReadPrefLong(GPreference::AdvancedUserTopic, "PreviewRenderingType", stored);
    EXPECT_EQ(stored, PreviewViewPort::Production);
}

TEST_F(PreviewFixture, APreviewWindowClosedByTheUserIsMadeAgainOnlyOnRequest)
{
    ASSERT_TRUE(doc);
    GProjection* first = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GEditorHandler::GetPreviewWnd(1), first);
    EXPECT_EQ(GEditorHandler::GetPreviewWnd(0), first);
    first->DestroyWindow();
    EXPECT_EQ(GEditorHandler::GetPreviewWnd(0), nullptr);
    EXPECT_NE(GEditorHandler::GetPreviewWnd(1), nullptr);
}

TEST_F(PreviewFixture, ANewRenderingListCondemnsOnlyTheObjectsMadeForThePreview)
{
    PreviewViewPort* port = Open(PreviewViewPort::Production);
    ASSERT_NE(port, nullptr);
    // The pointer becomes null when its object is destroyed, which lets the test watch an object
    // the port deletes. Only objects marked with isForPreview are the port's to delete; the scene
    // object stays with its holder.
    TGPointer<G3D_Object> sample = MakeSphere(20, GFColor(1, 0, 0));
    sample->isForPreview(1);
    ObjectHolder sceneObject(MakeSphere(10, GFColor(0, 1, 0)));
    G3D_ObjectListToRender list;
    list.insert(sample.get());
    list.insert(sceneObject.get());
    port->set_rendering_list(list);

    ObjectHolder next(MakeSphere(30, GFColor(0, 0, 1)));
    Show(*port, next.get());
    EXPECT_EQ(sample.get(), nullptr);
    EXPECT_TRUE(port->preview_objects_exist());

    // An object of the list that goes stops the drawing instead of the
    // drawing reaching for it.
    next.reset();
    // The port notices that an object in its list is gone. Render then has to return with no
    // rendering left running.
    EXPECT_FALSE(port->preview_objects_exist());
    Render(*port);
    EXPECT_FALSE(port->rendering_running());

    // Closing the window takes the preview objects with it.
    TGPointer<G3D_Object> last = MakeSphere(15, GFColor(1, 1, 0));
    last->isForPreview(1);
    Show(*port, last.get());
    ClosePreview();
    EXPECT_EQ(last.get(), nullptr);
}

namespace
{
/// Runs an animated preview until `frames` frames were shown, then stops it.
struct PreviewRun
{
    // No played frame gives this value, so finding the frame number here later shows that the
    // player really wrote the parameter.
    double value = -100;
    CAnimatedPreviewPlayer* player = nullptr;

    bool Play(GProjection* window, int frames)
    {
        player = new CAnimatedPreviewPlayer(&value, window);
        player->start();
        // Frames count from 0, so waiting for 4 frames means waiting until frame() is at least 3.
        // More may have been played by the time the caller stops the run.
        return PumpUntil([&] { return player->frame() >= frames - 1; });
    }
};
} // namespace

TEST_F(PreviewFixture, SmoothOpenGLPlaysWithoutAMovie)
{
    PreviewViewPort* port = Open(PreviewViewPort::SmoothOpenGL);
    ASSERT_NE(port, nullptr);
    Show(*port, MakeSphere(30, GFColor(0.9f, 0.6f, 0.2f)));
    PreviewRun run;
    ASSERT_TRUE(run.Play(GEditorHandler::GetPreviewWnd(0), 4));
    EXPECT_FALSE(run.player->recording());
    // The player still exists after the run is stopped, and the checks below read its last frame
    // from it.
    CAnimationPlayer::StopRun();
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_GE(run.player->frame(), 3);
    // The parameter follows the frames (no controller: scale 1, shift 0).
    EXPECT_EQ(run.value, double(run.player->frame()));
    EXPECT_FALSE(FileSystem::Exists(Movie().c_str()));
    EXPECT_TRUE(gShownMovies.empty());
}

TEST_F(PreviewFixture, ProductionWritesTheMovieOfThePlayedFrames)
{
    PreviewViewPort* port = Open(PreviewViewPort::Production);
    ASSERT_NE(port, nullptr);
    Show(*port, MakeSphere(30, GFColor(0.9f, 0.6f, 0.2f)));
    // A file already in the movie's place must be overwritten. Its text could not be read as a
    // video by the probe below.
    mrvtest::WriteText(Movie(), "an old movie");
    PreviewRun run;
    ASSERT_TRUE(run.Play(GEditorHandler::GetPreviewWnd(0), 3));
    EXPECT_TRUE(run.player->recording());
    CAnimationPlayer::StopRun();
    ASSERT_FALSE(CAnimationPlayer::IsRunning());
    // The run may pass the requested three frames before it stops, so the count comes from the
    // player: a last frame of 4 means 5 frames played.
    const int played = run.player->frame() + 1;
    EXPECT_GE(played, 3);
    EXPECT_EQ(run.player->recorded_frames(), played);
    // The frame's caption shows the last frame.
    CString caption;
    GEditorHandler::GetPreviewWnd(0)->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), std::to_string(run.player->frame()));
    EXPECT_EQ(gShownMovies, std::vector<std::string>{Movie()});

    const std::string ffprobe = mrvtest::FindTool("ffprobe");
    if (ffprobe.empty())
        MRV_SKIP_UNLESS_CI("ffprobe is not installed");
    // The frames are counted by decoding the stream, not taken from the file's header. The output
    // is one line holding width, height and frame count, whatever order they are asked in.
    std::string out;
    ASSERT_TRUE(mrvtest::RunCommand(mrvtest::QuoteArgument(ffprobe) +
                                        " -v error -count_frames -select_streams v:0"
                                        " -show_entries stream=nb_read_frames,width,height"
                                        " -of csv=p=0 " +
                                        mrvtest::QuoteArgument(Movie()),
                                    &out));
    const std::string expected = std::to_string(port->get_picture(false)->get_width()) + "," +
                                 std::to_string(port->get_picture(false)->get_height()) + "," +
                                 std::to_string(played);
    // The line end is cut off before comparing. With empty output the search finds nothing, the
    // length becomes 0 and the comparison fails cleanly.
    EXPECT_EQ(out.substr(0, out.find_last_not_of("\r\n") + 1), expected);
}

TEST_F(PreviewFixture, AMovieThatCannotBeWrittenIsNotShown)
{
    PreviewViewPort* port = Open(PreviewViewPort::Production);
    ASSERT_NE(port, nullptr);
    Show(*port, MakeSphere(20, GFColor(0.9f, 0.6f, 0.2f)));
    // A folder in the movie's place, which no run may remove.
    ASSERT_TRUE(CreateDirectoryA(Movie().c_str(), nullptr));
    // A file inside keeps the folder from being removed as an empty one. The preview itself still
    // plays its two frames; only the recording comes to nothing.
    mrvtest::WriteText(Movie() + "/kept", "kept");
    PreviewRun run;
    ASSERT_TRUE(run.Play(GEditorHandler::GetPreviewWnd(0), 2));
    CAnimationPlayer::StopRun();
    EXPECT_EQ(run.player->recorded_frames(), 0);
    EXPECT_TRUE(gShownMovies.empty());
    EXPECT_TRUE(FileSystem::Exists((Movie() + "/kept").c_str()));
}

TEST_F(PreviewFixture, MinimisingTheWindowEndsTheRunWithItsMovie)
{
    PreviewViewPort* port = Open(PreviewViewPort::Production);
    ASSERT_NE(port, nullptr);
    Show(*port, MakeSphere(20, GFColor(0.9f, 0.6f, 0.2f)));
    PreviewRun run;
    ASSERT_TRUE(run.Play(GEditorHandler::GetPreviewWnd(0), 2));
    GEditorHandler::GetPreviewWnd(0)->ShowWindow(SW_MINIMIZE);
    // StopRun is not called here. The minimising alone has to end the run, and messages are pumped
    // until it has.
    EXPECT_TRUE(PumpUntil([] { return !CAnimationPlayer::IsRunning(); }));
    EXPECT_GE(run.player->recorded_frames(), 2);
    EXPECT_EQ(gShownMovies, std::vector<std::string>{Movie()});
}

TEST_F(PreviewFixture, ClosingTheWindowDuringARunEndsItWithoutAMovie)
{
    PreviewViewPort* port = Open(PreviewViewPort::Production);
    ASSERT_NE(port, nullptr);
    Show(*port, MakeSphere(30, GFColor(0.9f, 0.6f, 0.2f)));
    PreviewRun run;
    ASSERT_TRUE(run.Play(GEditorHandler::GetPreviewWnd(0), 2));
    // Unlike minimising, closing throws the recording away. The run must be over as soon as the
    // window is destroyed, without pumping messages, and the player is not touched afterwards.
    ClosePreview();
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_FALSE(FileSystem::Exists(Movie().c_str()));
    EXPECT_TRUE(gShownMovies.empty());
}

TEST_F(PreviewFixture, OnlyAFinishedPreviewIsGrabbedAsARepresentation)
{
    PreviewViewPort* port = Open(PreviewViewPort::Production);
    ASSERT_NE(port, nullptr);
    // Marked for the preview, so the port deletes it and the test must not. It keeps a rendering
    // open for as long as the test needs, which makes the unfinished state certain instead of a
    // matter of timing.
    auto* holding = new HoldingObject;
    holding->isForPreview(1);
    Show(*port, holding);
    GEditorHandler handler;
    GText object("sample");
    handler.set_object(&object);
    EXPECT_EQ(grab_preview_representation(&object), nullptr); // never previewed

    struct Case
    {
        const char* what;
        bool cancel;
    } cases[] = {{"cancelled", true}, {"finished", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both flags are reset before each drawing. A release left over from the first round would
        // let the second finish before it could be checked.
        holding->entered = false;
        holding->released = false;
        handler.draw_preview(false);
        EXPECT_EQ(GEditorHandler::LastPreviewedObject(), &object);
        // Waits until the drawing has entered the object. Grabbing earlier would not show that a
        // running rendering is refused.
        ASSERT_TRUE(PumpUntil([&] { return holding->entered.load(); }));
        // Still rendering: nothing.
        EXPECT_EQ(grab_preview_representation(&object), nullptr);
        // The cancelling comes before the release, while the object still holds the rendering, so
        // the drawing cannot finish normally first.
        if (c.cancel)
            port->cancel_rendering(true);
        holding->released = true;
        port->wait_rendering();
        PixelMap* grabbed = grab_preview_representation(&object);
        if (c.cancel)
        {
            EXPECT_EQ(grabbed, nullptr);
            // Lifts the cancelling again, so that the next round can run to its end.
            port->cancel_rendering(false);
            continue;
        }
        ASSERT_NE(grabbed, nullptr);
        EXPECT_EQ(get_object_representation(&object), grabbed);
        const PixelMap* picture = port->get_picture(false);
        // The representation is a picture of its own with the same size and pixels, so later
        // drawings in the port do not change it.
        EXPECT_NE(grabbed, picture);
        EXPECT_EQ(grabbed->get_width(), picture->get_width());
        EXPECT_EQ(grabbed->get_pixel(5, 5), picture->get_pixel(5, 5));
    }
    // Another object than the one previewed last takes nothing.
    GText other("other");
    EXPECT_EQ(grab_preview_representation(&other), nullptr);
    // The object is local to this test, so the picture kept for it is dropped before it goes.
    set_object_representation(&object, nullptr);
}
