// Renderings composed with the stand-in of the 3ds Max plug-in as a second
// process: an A-buffer picture whose lines it asks for, and the scene
// rendered for it through its camera into its own mapping.
#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "render/A_Buffer.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/Cube.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{
/// Records the last picture it post-processes.
class RecordingFilter : public GRenderingFilter
{
public:
    // The constructor argument LastClass is passed on to the base filter.
    RecordingFilter() : GRenderingFilter(LastClass) {}
    // Keeps a copy, so the pixels can still be compared after the buffer handed in is gone. A
    // later call replaces the earlier picture.
    void postprocess(Z_Buffer& b, const RFilterInfo&) override { picture = Z_Buffer(b); }
    using GRenderingFilter::postprocess;
    bool can_insert(const GRenderingFilterList*) override { return true; }
    Z_Buffer picture;
};

/// The module's link and the stand-in started with `arguments`, connected
/// while this thread runs the module's main-thread window.
struct StandinRendering : commandtest::SceneFixture
{
    explicit StandinRendering(const std::string& arguments)
    {
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        link = MrvMaxInterface::GetInterface();
        face = new MRV_MAX::MaxInterfaceObject();
        doc->insert(face);
        link->SetLinkObject(face);
        peer = std::thread(
            [this, arguments]
            {
                EXPECT_TRUE(mrvtest::RunProgram(
                    mrvtest::QuoteArgument(MIX_STANDIN_MAX) + " " + arguments, &output, &code));
                done = true;
            });
    }
    ~StandinRendering() override
    {
        MrvMaxModule::StopModule();
        peer.join();
        doc->remove(face);
        GStreamable::Destroy(face);
    }
    bool said(const std::string& line) const { return output.find(line + "\n") != npos; }

    static constexpr std::size_t npos = std::string::npos;
    mrvtest::MessageBoxAnswer boxes;
    MrvMaxInterface* link = nullptr;
    MRV_MAX::MaxInterfaceObject* face = nullptr;
    std::thread peer;
    std::string output;
    // Starts at a value other than 0, so a program that never ran cannot pass for one that
    // succeeded.
    DWORD code = 99;
    std::atomic<bool> done{false};
};

struct ServingStandin : StandinRendering
{
    ServingStandin() : StandinRendering("serve") {}
};

TEST_F(ServingStandin, AnABufferPictureServesTheLinesItAsksForAndTakesItsAnswer)
{
    // Connecting needs this thread's messages, hence a pumping wait instead of a plain one.
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return link->Connected(); }));
    constexpr int w = 8, h = 4;
    A_Buffer picture(w, h, AbstractImage::RGBAlpha);
    // Blue samples but in column 6, where neither side has anything.
    constexpr int kEmptyColumn = 6;
    // Depth grows with the column: column 1 lies at 6, column 2 at 7. The checks below tell the
    // two sides apart by these values.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x != kEmptyColumn)
                picture.PutPixel(x, y, 5.0f + float(x), RGB_Color(0, 0, 255));
    picture.flushCaches(0, w - 1);
    // Sizes are taken before the filter runs, because the samples it adds can change the length of
    // a line.
    const long first = picture.sizeOfHLine(0), last = picture.sizeOfHLine(h - 1);
    const long globals = picture.sizeOfSceneGlobals(A_Buffer::GlobalsAndFilters, true, true);

    GFilledPolygonRenderer renderer;
    ProjectorInfo info;
    info.setResolution(GPoint(w, h));
    renderer.setProjectorInfo(info);
    renderer.setIO(new GRendererZBufferInputOutput(picture), true);
    MaxComFilter filter;
    face->draw(renderer, RendererType::SoftwarePixel);
    filter.postprocess(renderer, true);
    filter.postprocess(picture, RFilterInfo{info, GFieldRenderingInfo()});

    // Its object at depth 1 in every second column; the others keep theirs.
    EXPECT_NEAR(picture.GetDepth(1, 2), 1.0f, 1e-3);
    EXPECT_EQ(picture.get_rgba(1, 2).red, 255);
    // 5 + 2 = 7: the picture's own sample is still the first one in an even column.
    EXPECT_NEAR(picture.GetDepth(2, 2, A_Buffer::DepthFirst), 7.0f, 1e-3);
    EXPECT_EQ(picture.GetDepth(kEmptyColumn, 2, A_Buffer::DepthFirst), A_Buffer::FarDepth);
    // The thread that asked answers depth queries as before.
    EXPECT_EQ(A_Buffer::getTellDepthMode(), A_Buffer::DepthOpaque);
    MrvMaxModule::StopModule();
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return done.load(); }));
    EXPECT_EQ(code, 0u) << output;
    EXPECT_TRUE(said("abuffer 8 4 " + std::to_string(globals + 4))) << output;
    EXPECT_TRUE(said("line 0 " + std::to_string(first))) << output;
    EXPECT_TRUE(said("line 3 " + std::to_string(last))) << output;
    // A row past the picture is not served.
    EXPECT_TRUE(said("line 4 0")) << output;
}

/// A folder made before the stand-in starts.
struct Scratch
{
    mrvtest::ScratchFolder folder;
};

// Scratch comes first among the bases because they are built in that order: `folder` must exist
// when the argument for StandinRendering is put together.
struct AskingStandin : Scratch, StandinRendering
{
    AskingStandin()
        : StandinRendering("ask 64 48 " + mrvtest::QuoteArgument(folder.file("host.zbf")))
    {
        cube = new Cube(GBox(GBasicBox(Vector3D(-10, -10, -10), Vector3D(10, 10, 10))));
        doc->insert(cube);
        recorder = new RecordingFilter;
        G3D_Object::Scene()->get_filters().insert(recorder);
    }
    ~AskingStandin() override
    {
        GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
        // Takes the recorder out before destroying it, so the scene's list keeps no dangling
        // pointer. Counting down means a removal does not shift entries still to be visited.
        for (long i = list.getCount(); i-- > 0;)
            if (list.at(i) == recorder)
                list.at_remove(i);
        GStreamable::Destroy(recorder);
    }
    Cube* cube = nullptr;
    RecordingFilter* recorder = nullptr;
};

TEST_F(AskingStandin, ItGetsTheApplicationsDepthImageAndAMissingMappingIsRefused)
{
    MovieController::Get()->setFrameRange(0, 9, false);
    // A frame inside the range and not at its start, so that a render which failed to put the
    // current frame back would show in the check below.
    MovieController::Get()->setCurrentFrame(4, GAnimationTrack::first_field, true);
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return done.load(); }));
    EXPECT_EQ(code, 0u) << output;
    EXPECT_TRUE(said("after 0")) << output;
    EXPECT_TRUE(said("after 1")) << output;
    EXPECT_EQ(MovieController::Get()->getCurrentFrame(), 4);
    EXPECT_FALSE(link->m_ServingHostRender.load());

    std::ifstream in(folder.file("host.zbf"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Eight bytes a pixel, a float depth and four colour bytes: 64 * 48 * 8 = 24576. It is an
    // ASSERT because the loop indexes `bytes` without further checks.
    ASSERT_EQ(bytes.size(), std::size_t(64 * 48 * 8));
    const Z_Buffer& p = recorder->picture;
    ASSERT_EQ(p.get_width(), 64);
    bool surface = false;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Rows follow one another without padding: pixel (3, 2) starts at (2 * 64 + 3) * 8 =
            // 1048.
            const char* at = bytes.data() + std::size_t(y * 64 + x) * 8;
            float depth;
            std::memcpy(&depth, at, 4);
            const RGBA_Color c = p.get_rgba(x, y);
            // Compared exactly: the depths are to arrive unchanged, not merely close.
            ASSERT_EQ(depth, p.GetDepth(x, y)) << x << " " << y;
            // The mask undoes the sign of char, so a byte read as -1 compares as 255.
            ASSERT_EQ(std::vector<int>({at[4] & 255, at[5] & 255, at[6] & 255, at[7] & 255}),
                      std::vector<int>({c.red, c.green, c.blue, c.alpha}))
                << x << " " << y;
            // At least one pixel must have hit something; otherwise two empty pictures would agree
            // and the test would prove nothing.
            surface |= depth < 1.0e30f;
        }
    EXPECT_TRUE(surface);
}
} // namespace
