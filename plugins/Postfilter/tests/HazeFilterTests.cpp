// The haze filter in both kinds of rendering, and the haze shader's element
// in and out of the atmosphere.
#include "plugins/Postfilter/HazeFilters.h"

#include "base/pstream.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/SurfaceParameters.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int kHazeW = 24, kHazeH = 16;

/// The scene's colour and depth of a pixel: depths from near the eye to
/// beyond the layer's top, in colours of every kind.
GFColor SceneColor(int x, int y)
{
    // Within 24 by 16 pixels red reaches 230 and green falls to 30, so neither leaves the byte.
    // The product x * y can: at (23, 15) it is 345, which wraps to 89.
    return GFColor(RGB_Color((unsigned char)(10 * x), (unsigned char)(255 - 15 * y),
                             (unsigned char)((x * y) % 256)));
}

float SceneDepth(int x, int y)
{
    // Runs from 4 at (0, 0) to 256 at (23, 15), which is also beyond the 200 set as the greatest
    // distance in the comparison test.
    return 4.0f + 9.0f * float(x) + 3.0f * float(y);
}

/// The haze filter's picture of the scene in a depth-buffer rendering.
std::vector<RGB_Color> DepthBufferPicture(HazeFilter& filter)
{
    rendertest::TestRenderer r(kHazeW, kHazeH, true);
    for (int y = 0; y < kHazeH; ++y)
        for (int x = 0; x < kHazeW; ++x)
        {
            r.sink().set_color(x, y, RGB_Color(SceneColor(x, y)));
            r.sink().set_depth(x, y, SceneDepth(x, y));
        }
    filter.postprocess(r, true);
    std::vector<RGB_Color> out;
    for (int y = 0; y < kHazeH; ++y)
        for (int x = 0; x < kHazeW; ++x)
            out.push_back(r.sink().get_color(x, y));
    return out;
}

/// The same scene resolved in an A-buffer with the filter's element in the
/// atmosphere, its rows shared among `threads` threads.
std::vector<RGB_Color> ABufferPicture(HazeFilter& filter, int threads)
{
    A_Buffer a(kHazeW, kHazeH);
    a.set_projector_info(rendertest::PixelAlignedView(kHazeW, kHazeH), nullptr);
    a.initCaches();
    for (int y = 0; y < kHazeH; ++y)
        for (int x = 0; x < kHazeW; ++x)
            a.PutGFPixel(x, y, SceneDepth(x, y), SceneColor(x, y), 1.0f);
    // The element enters the atmosphere before the first worker starts and leaves after the last
    // one has joined, so no Look runs while the atmosphere is being changed. Taking it out again
    // lets the caller use the same filter for the next thread count.
    filter.InsertShadik();
    std::vector<RGB_Color> out(size_t(kHazeW * kHazeH));
    // Each thread takes every threads-th row from its own first one: with 8 threads, thread 3
    // resolves rows 3 and 11. No two threads write the same element of out, so the vector needs no
    // lock.
    auto rows = [&](int first)
    {
        for (int y = first; y < kHazeH; y += threads)
            for (int x = 0; x < kHazeW; ++x)
            {
                float opacity = 0.0f;
                out[size_t(y * kHazeW + x)] =
                    RGB_Color(a.Look(a.getPixelInfo(x, y), x, y, opacity));
            }
    };
    std::vector<std::thread> workers;
    // Counting starts at 1 because the calling thread does share 0 itself; with one thread no
    // worker is started at all.
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(rows, t);
    rows(0);
    for (std::thread& w : workers)
        w.join();
    filter.RemoveShadik();
    return out;
}

// Pictures of different sizes give 256, more than two bytes can differ by, so a size mismatch
// fails whatever limit below that the caller sets.
int LargestDifference(const std::vector<RGB_Color>& a, const std::vector<RGB_Color>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max({largest, std::abs(a[i].red - b[i].red),
                            std::abs(a[i].green - b[i].green), std::abs(a[i].blue - b[i].blue)});
    return a.size() == b.size() ? largest : 256;
}

int ChangedPixels(const std::vector<RGB_Color>& picture)
{
    int changed = 0;
    // The scene's colour goes through the same conversion that filled the sink, so a pixel the
    // filter left alone compares equal.
    for (int y = 0; y < kHazeH; ++y)
        for (int x = 0; x < kHazeW; ++x)
            changed += !(picture[size_t(y * kHazeW + x)] == RGB_Color(SceneColor(x, y)));
    return changed;
}
} // namespace

TEST(HazeFilter, ABufferAndDepthBufferRenderingsAgree)
{
    ASSERT_NE(ABS_F::the_atmosfere, nullptr);
    for (bool volumetric : {true, false})
    {
        HazeFilter filter;
        filter.set_bottomHeight(0.0);
        filter.set_topHeight(150.0);
        filter.set_maxdistance(200.0);
        filter.set_volumetric(volumetric);
        filter.set_half_distance_red(60.0);
        filter.set_color(GFColor(0.7f, 0.8f, 1.0f));
        // The argument is the off state, so 0 switches the filter on.
        filter.turn_off(0);
        const std::vector<RGB_Color> depth = DepthBufferPicture(filter);
        SCOPED_TRACE(volumetric ? "volumetric" : "flat");
        // One thread resolves the rows in order and eight share them out two each; both must come
        // within two levels a channel of the depth-buffer picture.
        for (int threads : {1, 8})
            EXPECT_LE(LargestDifference(depth, ABufferPicture(filter, threads)), 2) << threads;
        // Two pictures without haze would agree as well, so more than 192 of the 384 pixels must
        // differ from the scene.
        EXPECT_GT(ChangedPixels(depth), kHazeW * kHazeH / 2) << "the haze shows";
    }
    EXPECT_TRUE(HazeFilter().UseAtStage(GRenderingFilter::InABufferStage));
    EXPECT_FALSE(HazeFilter().UseAtStage(GRenderingFilter::PostProcessStage));
    EXPECT_EQ(HazeFilter().CanUse(), 48u);
}

TEST(HazeFilter, AnimatedValuesReachTheElement)
{
    HazeFilter filter;
    GAnimationTrack& track = filter.haze().m_half_distance_blue_track;
    filter.haze().set_half_distance_blue(10.0);
    // The key takes the value the object holds at that moment, so each value has to be set before
    // its key: 10 at frame 0, then 90 at frame 10.
    track.set_key_from_object(0);
    filter.haze().set_half_distance_blue(90.0);
    track.set_key_from_object(10);
    filter.haze().go_to_frame(5, GAnimationTrack::first_field);
    // The range 25 to 75 leaves room for a curve that is not linear, yet shuts out both key
    // values, so a value stuck at 10 or 90 fails.
    EXPECT_NEAR(double(filter.haze().get_half_distance_blue()), 50.0, 25.0);
    EXPECT_TRUE(filter.element()->same_parameters(filter.haze()));
}

TEST(HazeShader, ElementHazesOnlyWhileEnabledInTheScene)
{
    A_Buffer a(4, 4);
    a.set_projector_info(rendertest::PixelAlignedView(4, 4), nullptr);
    a.initCaches();
    const GFColor red(1.0f, 0.0f, 0.0f);
    a.PutGFPixel(1, 1, 60.0f, red, 1.0f);
    // Resolves the one stored sample afresh at each call. The sample never changes, so a different
    // colour can come only from what is in the atmosphere.
    auto look = [&a]
    {
        float opacity = 0.0f;
        return RGB_Color(a.Look(a.getPixelInfo(1, 1), 1, 1, opacity));
    };
    const RGB_Color clear = look();

    // An enabled shader as an undo record keeps it: read from its form.
    auto live = std::make_unique<HazeShader>();
    live->set_volumetric(false);
    live->set_maxdistance(1000.0);
    live->set_bottomHeight(0.0);
    live->set_topHeight(120.0);
    live->set_half_distance_red(20.0);
    ompstream form;
    live->write(form);
    // The live shader is gone before the record is made, so the record's values can have come only
    // from the form.
    live.reset();
    auto* record = new HazeShader;
    impstream in(form.buffer(), form.length());
    record->read(in);
    EXPECT_FALSE(record->in_atmosphere());
    EXPECT_EQ(look(), clear) << "an undo record hazes nothing";
    EXPECT_TRUE(record->haze_element().same_parameters(record->haze()));
    record->Disable(0);
    EXPECT_FALSE(record->in_atmosphere()) << "switched on outside the scene's lists";
    EXPECT_EQ(look(), clear);

    // In the scene's list it hazes; out of it, or switched off, it does not.
    Shader::InsertGlobalShader(record);
    EXPECT_TRUE(record->in_atmosphere());
    EXPECT_FALSE(look() == clear);
    record->Disable(1);
    EXPECT_EQ(look(), clear);
    // Switched on again before it is removed, so that the removal, and not the switch, is what
    // ends the haze in the checks below.
    record->Disable(0);
    Shader::RemoveGlobalShader(record);
    EXPECT_FALSE(record->in_atmosphere());
    EXPECT_EQ(look(), clear);

    // A scene's list read from a file: its shaders join when it becomes
    // the scene's, and leave when it is replaced.
    ASSERT_EQ(Shader::GetPostprocessShaders()->getCount(), 0);
    auto* list = new Shader(Shader::MaterialShader);
    list->setDuplicates(true);
    // The qualified call runs GCollection's own insertion without virtual dispatch, leaving it to
    // SetPostprocessShaders to bring the record into the atmosphere.
    list->GCollection::v_at_insert(0, record);
    Shader::SetPostprocessShaders(list);
    EXPECT_TRUE(record->in_atmosphere());
    EXPECT_FALSE(look() == clear);
    // The record is not touched from here on; that it has left is read from the picture alone.
    Shader::SetPostprocessShaders(nullptr);
    EXPECT_EQ(look(), clear);
}

TEST(HazeShader, DoitLeavesABufferSamplesToTheElement)
{
    HazeShader shader;
    shader.set_volumetric(false);
    shader.set_bottomHeight(0.0);
    shader.set_topHeight(100.0);
    SurfaceLocalParameters s;
    // The height 50 lies midway in the layer from 0 to 100, and the sample starts at full red, so
    // haze of any colour with less red must lower that channel.
    s.position = Vector3D(2, 2, 50);
    s.output.color = GFColor(1.0f, 0.0f, 0.0f);
    rendertest::TestRenderer plain(4, 4);
    EXPECT_TRUE(shader.doit(s, plain));
    EXPECT_LT(s.output.color.red, 1.0f) << "a depth-buffer sample is hazed";
}
