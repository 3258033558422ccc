// Pictures pinned: the stored demo's four frames as its job records them
// (final renderings into the A-buffer: ground, blocks, trees, lake, clouded
// sky, fog, the sun's filtered shadows) and its first frame's view through
// view ports of the software types, on one thread and on several, each
// compared with the fingerprint of its picture kept below. A change that
// moves a pixel changes a fingerprint: its new value goes into the table in
// the same commit, with the reason. MRV_PRINT_PINNED=1 prints the
// fingerprints found; a picture that differs is kept as
// build/screenshots/pinned-<name>.png.
#include "app/demo/tests/fixtures/DemoFixtures.h"

#include "image/PixelMap.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kPinnedDemoW = 320, kPinnedDemoH = 240;

/// The threads' count of renderings, put back at the end.
class PinnedThreads
{
public:
    explicit PinnedThreads(int threads) : m_before(GForkRendering::m_CPUNumber)
    {
        GForkRendering::m_CPUNumber = threads;
    }
    ~PinnedThreads() { GForkRendering::m_CPUNumber = m_before; }

private:
    int m_before;
};

/// Frames 1 to 4 of the stored demo recorded on `threads` threads.
std::vector<PixelMap> DemoFrames(int threads)
{
    demotest::DemoProject demo(MRV_STORED_DEMO);
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return {};
    // After the loading: the project's stored preferences set the count.
    const PinnedThreads count(threads);
    return demo.record_frames(1, 4);
}

/// The demo's first frame through its camera's view in a view port of the
/// software type, into a depth buffer or an A-buffer, on `threads` threads.
PixelMap DemoView(RendererType type, bool abuffer, int threads)
{
    PixelMap picture;
    demotest::DemoProject demo(MRV_STORED_DEMO);
    EXPECT_EQ(demo.failure(), "");
    if (!demo.failure().empty())
        return picture;
    const PinnedThreads count(threads);
    WorldViewPort view(true);
    view.set_resolution(GPoint(kPinnedDemoW, kPinnedDemoH), true);
    view.set_renderer_type(type);
    view.UseABuffer(abuffer);
    demo.show_in(view);
    view.background_rendering(true);
    view.draw_list(view.rendering_list(), true);
    view.wait_rendering();
    view.rendering_list().remove(&demo.document());
    if (const PixelMap* p = view.get_picture())
    {
        picture.resize_and_reformat(p->get_width(), p->get_height(), p->get_format());
        picture.copy(*p);
    }
    return picture;
}

/// The picture's fingerprint against the pinned one; the picture kept when
/// they differ.
void ExpectPinned(const PixelMap& picture, const std::string& name, uint64_t pinned)
{
    const uint64_t found = mrvtest::PictureFingerprint(picture);
    if (std::getenv("MRV_PRINT_PINNED"))
        std::printf("pinned %s 0x%016" PRIx64 "\n", name.c_str(), found);
    EXPECT_EQ(found, pinned) << name << ": 0x" << std::hex << found;
    if (found != pinned)
        mrvtest::KeepPictureScreenshot(picture, "pinned-" + name);
}
} // namespace

// The four frames on one thread have the pictures their fingerprints pin,
// and on four threads the same.
TEST(PinnedDemoPictures, TheStoredDemosFramesAsItsJobRecordsThem)
{
    const uint64_t pinned[] = {0x526a6be614a3d671ull, 0x97ad9ee388806b3full, 0x0eed8d9bc67dc244ull,
                               0x83278437b609abadull};
    const std::vector<PixelMap> one = DemoFrames(1);
    ASSERT_EQ(one.size(), 4u);
    for (size_t i = 0; i < one.size(); ++i)
    {
        ASSERT_EQ(one[i].get_width(), kPinnedDemoW);
        ASSERT_EQ(one[i].get_height(), kPinnedDemoH);
        ExpectPinned(one[i], "demo-frame-" + std::to_string(i + 1), pinned[i]);
    }
    const std::vector<PixelMap> four = DemoFrames(4);
    ASSERT_EQ(four.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i)
        EXPECT_EQ(mrvtest::DifferingPixels(four[i], one[i], 0), 0) << "frame " << i + 1;
}

// The first frame's view in each software type: every vertex shaded into a
// depth buffer, every sample into a depth buffer and into an A-buffer.
TEST(PinnedDemoPictures, TheDemoThroughViewPortsOfTheSoftwareTypes)
{
    struct Case
    {
        const char* name;
        RendererType type;
        bool abuffer;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {"demo-view-vertex", RendererType::SoftwareVertex, false, 0x6a81f145a0b5cabfull},
        {"demo-view-pixel", RendererType::SoftwarePixel, false, 0x4171d5c3982a680eull},
        {"demo-view-pixel-abuffer", RendererType::SoftwarePixel, true, 0x4171d5c3982a680eull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PixelMap one = DemoView(c.type, c.abuffer, 1);
        ASSERT_EQ(one.get_width(), kPinnedDemoW);
        ExpectPinned(one, c.name, c.fingerprint);
        EXPECT_EQ(mrvtest::DifferingPixels(DemoView(c.type, c.abuffer, 4), one, 0), 0);
    }
}
