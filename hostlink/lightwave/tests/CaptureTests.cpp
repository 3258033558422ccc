// The capture servers, the application's shadows in LightWave's renders,
// the framing of shadow lights and the camera-view mask, in this program's
// own copy of the module's code.
#include "hostlink/lightwave/tests/LightWaveTestSupport.h"

#include "hostlink/lightwave/Rendering.h"
#include "hostlink/lightwave/SceneChanges.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace lwtest;

// A pixel sample as LightWave hands it to the pixel filter.
float g_sample[5] = {};
// The filter's answer lands here through SetRGBA, apart from g_sample, so that a test can compare
// what went in with what came out.
float g_output[4] = {};
int g_casts = 0;
// Decides which rays hit. RayCast calls it without a null check, so it must be set before a sample
// can cast a ray.
bool (*g_hits)(const double d[3]) = nullptr;

// A colour request reads from g_sample by its distance from kLWBufferRed, so a request for red
// with a count of 4 yields red, green, blue and alpha. Depth sits apart in g_sample[4].
void GetVal(int type, int count, float* values)
{
    for (int i = 0; i < count; ++i)
        values[i] = type == kLWBufferDepth ? g_sample[4] : g_sample[type - kLWBufferRed + i];
}
void SetRGBA(const float rgba[4])
{
    std::copy(rgba, rgba + 4, g_output);
}
// The count tells the tests how much tracing a sample caused. A hit is any positive length and a
// miss is -1; the origin is ignored, so g_hits judges by direction alone.
double RayCast(const double[3], const double d[3])
{
    ++g_casts;
    return g_hits(d) ? 1.0 : -1.0;
}
bool Everything(const double[3])
{
    return true;
}
/// Only the top-left sub-sample of pixel (0, 0) of a 2 x 2 frame.
bool TopLeftCorner(const double d[3])
{
    // Dividing by d[2] makes the answer independent of the ray's length. With zoom 1 the frame
    // spans -1 to 1, so a ray through (-0.95, 0.9) hits while one through (-0.5, 0.5), the middle
    // of pixel (0, 0), misses.
    return d[0] / d[2] < -0.9 && d[1] / d[2] > 0.85;
}

/// The capture of a 2 x 2 frame through a camera at the origin looking
/// along +z, its state cleared afterwards.
class LightWaveCapture : public ::testing::Test
{
protected:
    // Sets the camera but no render parameters or result buffers, which is the state without a
    // link rendering. A test that wants fragments calls Coverage() first.
    LightWaveCapture()
    {
        lwlink::SampleCache& s = lwlink::Samples();
        s.width = s.height = 2;
        s.pixelAspect = s.zoom = 1;
        s.position = {0, 0, 0};
        s.forward = {0, 0, 1};
        s.right = {1, 0, 0};
        s.up = {0, 1, 0};
        // One entry for each of the four pixels, zeroed so that no mask cached by an earlier test
        // is taken for this one's.
        s.pixels.assign(4, {0, 0});
        g_casts = 0;
        g_hits = Everything;
    }
    ~LightWaveCapture() override { lwlink::AbandonRender(); }

    // Puts the capture into coverage mode. coverageFrame is a plain pointer into coverageResult,
    // so the two have to be set and dropped together.
    void Coverage()
    {
        lwlink::CaptureState& c = lwlink::Capture();
        c.params = std::make_unique<comm::CClientRenderParams>();
        c.coverageResult = std::make_unique<comm::CABuffer>(2, 2, 0);
        c.coverageFrame = &c.coverageResult->AddFrame();
    }
    // Runs one pixel sample through the capture. The position is in pixels, so (1.5, 0.5) is the
    // middle of pixel (1, 0).
    void Sample(double x, double y, std::array<float, 4> rgba, float depth)
    {
        std::copy(rgba.begin(), rgba.end(), g_sample);
        g_sample[4] = depth;
        // The colours used are never negative, so a filter that forgets to write its output fails
        // the comparison below.
        std::fill(g_output, g_output + 4, -1.0f);
        const LWPixelAccess access{x, y, GetVal, SetRGBA, RayCast};
        lwlink::CaptureSample(access);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g_output[i], rgba[size_t(i)]); // every sample passes unchanged
    }
    const comm::CABufferPixel& Pixel(int x, int y) const
    {
        return lwlink::Capture().coverageFrame->At(x, y);
    }
};

TEST_F(LightWaveCapture, WithoutALinkRenderingSamplesPassAndNoRayIsCast)
{
    Sample(0.5, 0.5, {0.2f, 0.4f, 0.6f, 1}, 3);
    EXPECT_EQ(g_casts, 0);
    Coverage();
    // The buffers are ready now, so it is the huge depth alone that keeps this sample from being
    // traced and stored.
    Sample(0.5, 0.5, {0.2f, 0.4f, 0.6f, 1}, 2e14f); // the background
    EXPECT_EQ(g_casts, 0);
    EXPECT_TRUE(Pixel(0, 0).Empty());
}

// The mask has 32 bits, one for each sub-sample. When the four corner rays agree on a hit, four
// casts are enough for a full mask; when they differ, the sub-samples have to be traced.
TEST_F(LightWaveCapture, ThePixelsMaskComesFromItsCornersOrAllItsSubSamples)
{
    Coverage();
    Sample(1.5, 0.5, {1, 0, 0, 1}, 3);
    EXPECT_EQ(g_casts, 4);
    ASSERT_EQ(Pixel(1, 0).Size(), 1u);
    // A tag of -1 has all 32 bits set, which is the full mask.
    EXPECT_EQ(Pixel(1, 0)[0].tag, -1);
    // Depths are stored negated: a sample 3 away becomes -3, and the greater value is the nearer
    // one.
    EXPECT_NEAR(Pixel(1, 0)[0].depth, -3.0f, 1e-6);
    g_hits = TopLeftCorner;
    g_casts = 0;
    Sample(0.5, 0.5, {1, 0, 0, 1}, 3);
    // The expected count is 32 in all, not 36: the corners cost nothing on top of the sub-samples.
    EXPECT_EQ(g_casts, 32);
    ASSERT_EQ(Pixel(0, 0).Size(), 1u);
    // The one sub-sample that hits is the top bit. The tag is compared as unsigned because that
    // bit makes the signed value negative.
    EXPECT_EQ(std::uint32_t(Pixel(0, 0)[0].tag), 0x80000000u);
    // Another place in the same pixel (0, 0). The count stays at 32, so the mask comes from the
    // cache and no ray is cast again.
    Sample(0.6, 0.6, {1, 0, 0, 1}, 3); // the cached mask
    EXPECT_EQ(g_casts, 32);
}

TEST_F(LightWaveCapture, SamplesOfOneMaskAverageAndAnOpaqueFullFragmentHidesThoseBehind)
{
    Coverage();
    g_hits = TopLeftCorner;
    // The half steps keep float rounding away from a byte boundary. Reds of 100.5 and 200.5
    // average to 150.5, which is cut to 150; averaging the cut values 100 and 200 gives 150 as
    // well.
    Sample(0.2, 0.2, {100.5f / 255, 0, 0, 1}, 3);
    Sample(0.7, 0.7, {200.5f / 255, 0, 0, 1}, 3);
    ASSERT_EQ(Pixel(0, 0).Size(), 1u);
    EXPECT_EQ(comm::RedOf(Pixel(0, 0)[0].colour), 150u);

    g_hits = Everything;
    // Pixel (1, 1) has not been sampled yet, so no mask from TopLeftCorner is cached for it and
    // the new g_hits takes effect.
    comm::CABufferPixel& behind = lwlink::Capture().coverageFrame->At(1, 1);
    behind.Append({comm::MakeColourWord(0, 255, 0, 0), -5.0f, 0x0F});
    behind.Append({comm::MakeColourWord(0, 0, 255, 0), -6.0f, 0x0F});
    // At depth 4 this sample lies in front of the fragments at 5 and 6. It covers the whole pixel
    // at full alpha, so both must vanish and leave one fragment.
    Sample(1.5, 1.5, {1, 1, 1, 1}, 4);
    ASSERT_EQ(Pixel(1, 1).Size(), 1u);
    EXPECT_NEAR(Pixel(1, 1)[0].depth, -4.0f, 1e-6);
    EXPECT_EQ(Pixel(1, 1)[0].tag, -1);
}

// The finished frame as LightWave hands it to the image filter.
struct FrameLines
{
    std::vector<float> red, green, blue, alpha, depth;
};
// Points at a local of the test below, so it is valid only while that test runs.
FrameLines* g_lines = nullptr;
// Returns the start of row y in the plane asked for. Rows are two pixels wide, so row 1 starts at
// index 2, and the planes stand in the order of the channel constants from kLWBufferRed.
const float* GetLine(int type, int y)
{
    std::vector<float>* planes[] = {&g_lines->red, &g_lines->green, &g_lines->blue,
                                    &g_lines->alpha};
    const size_t at = size_t(y) * 2;
    return type == kLWBufferDepth ? &g_lines->depth[at] : &(*planes[type - kLWBufferRed])[at];
}
// What the filter writes back to the image is dropped; the test looks at the depth frame instead.
void SetRGB(int, int, const float[3]) {}
void SetAlpha(int, int, float) {}

// The image lies at depth 5 everywhere, and one element of the buffer is preset at depth 1.
// Merging has to keep that nearer element and fill a pixel that holds nothing nearer from the
// image.
TEST_F(LightWaveCapture, InDepthModeANearerElementThatIsFullyOpaqueKeepsItsColour)
{
    FrameLines lines{std::vector<float>(4, 1.0f), std::vector<float>(4, 0.5f),
                     std::vector<float>(4, 0.0f), std::vector<float>(4, 1.0f),
                     std::vector<float>(4, 5.0f)};
    g_lines = &lines;
    lwlink::CaptureState& c = lwlink::Capture();
    c.params = std::make_unique<comm::CClientRenderParams>();
    c.depthResult = std::make_unique<comm::CZBuffer>(2, 2, 1);
    c.depthFrame = &(*c.depthResult)[0];
    c.finished = true; // no end of the rendering here
    c.depthFrame->At(0, 0) = {comm::MakeColourWord(10, 20, 30, 255), -1.0f};
    const LWImageFilterAccess access{2, 2, 1, 0.0, GetLine, SetRGB, SetAlpha, nullptr};
    lwlink::CaptureFrame(access);
    const comm::ZBufferElement near = c.depthFrame->At(0, 0);
    // Alpha is the low byte of the colour word. It is masked off here, so the test holds only red,
    // green and blue to their old values.
    EXPECT_EQ(near.colour & 0xFFFFFF00u, comm::MakeColourWord(10, 20, 30, 0));
    EXPECT_EQ(near.depth, -1.0f);
    const comm::ZBufferElement far = c.depthFrame->At(1, 1);
    // A green of 0.5 gives 127.5, which is cut to 127, not rounded to 128.
    EXPECT_EQ(far.colour, comm::MakeColourWord(255, 127, 0, 255));
    EXPECT_EQ(far.depth, -5.0f);
}

/// A window titled "Render Status" that keeps the messages it got.
class StatusWindow
{
public:
    StatusWindow()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "LWTestStatus";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "LWTestStatus", "Render Status", WS_OVERLAPPED, 0, 0, 10, 10,
                                 nullptr, nullptr, nullptr, nullptr);
    }
    ~StatusWindow() { DestroyWindow(window); }
    HWND window = nullptr;
    // Static because the window procedure is a plain callback without an object. The messages
    // outlive a window, so a test clears the list before each pass.
    static std::vector<std::pair<UINT, WPARAM>> seen;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Creating a window sends it several other messages; recording these would upset the exact
        // comparison in the test.
        if (message == WM_KEYDOWN || message == WM_SHOWWINDOW)
            seen.emplace_back(message, wParam);
        // Recorded messages go on to the default procedure too. It also answers the creation
        // messages, without which CreateWindowExA would return no window.
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};
std::vector<std::pair<UINT, WPARAM>> StatusWindow::seen;

// Ends a rendering with one result and then with two. The start-up code has to fire once per
// result, while the status window gets its pair of messages once in either case.
TEST(LightWaveEndOfRendering, EachResultFiresTheStartUpCodeAndRenderStatusGetsEscape)
{
    lwsim::Layout layout;
    LocalLightWave lightwave;
    lightwave.layout = &layout;
    StatusWindow status;
    for (bool both : {false, true})
    {
        StatusWindow::seen.clear();
        lwlink::CaptureState& c = lwlink::Capture();
        c.params = std::make_unique<comm::CClientRenderParams>();
        c.depthResult = std::make_unique<comm::CZBuffer>(2, 2, 1);
        if (both)
            c.coverageResult = std::make_unique<comm::CABuffer>(2, 2, 1);
        // The counter runs on across passes and tests, so the expectation is relative to its
        // present value.
        const int before = lwlink::StartupFirings();
        lwlink::EndLinkRendering();
        EXPECT_TRUE(c.finished);
        EXPECT_FALSE(c.params);
        const int wanted = before + (both ? 2 : 1);
        // The firings arrive while Layout serves, not within EndLinkRendering, so the test waits
        // for them up to a bound. The next check then rules out one too many.
        EXPECT_TRUE(layout.Serve(kBound, [&] { return lwlink::StartupFirings() >= wanted; }));
        EXPECT_EQ(lwlink::StartupFirings(), wanted);
        // The order matters: the window is shown before the key reaches it. The low byte of
        // 0x1001B is 0x1B, the code of the Escape key.
        EXPECT_EQ(StatusWindow::seen, (std::vector<std::pair<UINT, WPARAM>>{
                                          {WM_SHOWWINDOW, 1}, {WM_KEYDOWN, 0x1001B}}));
    }
    lwlink::StopRenderWatch();
}

TEST(LightWaveShadowGeometry, TheShadowViewMapsTheCentreAheadToTheBuffersCentre)
{
    const lwlink::FrameAxes frame{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    // At a full angle of 90 degrees the edge of the buffer lies 45 degrees off the axis. The point
    // (10, 0, 10) therefore lands on the right edge, 100, and (0, 10, 10) on the top edge, 0.
    const double z = -lwlink::ZoomForAngle(1.0, 3.141592653589793 / 2);
    const lwlink::Matrix4 m = lwlink::ShadowViewMatrix(frame, z, 100, 100, 1.0);
    const struct
    {
        std::array<double, 3> point;
        double x, y;
    } cases[] = {{{0, 0, 10}, 50, 50}, {{10, 0, 10}, 100, 50}, {{0, 10, 10}, 50, 0}};
    for (const auto& c : cases)
    {
        double q[4] = {};
        // The point is a row vector with a fourth component of 1, so row 3 of the matrix is the
        // translation. Dividing by q[3] afterwards gives buffer coordinates.
        for (size_t j = 0; j < 4; ++j)
            q[j] = c.point[0] * m[0][j] + c.point[1] * m[1][j] + c.point[2] * m[2][j] + m[3][j];
        EXPECT_NEAR(q[0] / q[3], c.x, 1e-9);
        EXPECT_NEAR(q[1] / q[3], c.y, 1e-9);
    }
    // The link swaps the second and third axes, in rows and columns alike: element [1][2] comes
    // from [2][1], and [0][1] from [0][2].
    const comm::uniMatrix3D link = lwlink::ToLinkProjection(m);
    EXPECT_EQ(link[1][2], m[2][1]);
    EXPECT_EQ(link[0][1], m[0][2]);
    EXPECT_EQ(link[3][3], m[3][3]);
}

TEST(LightWaveShadowGeometry, TheFilterCountsTexelsInsideTheBufferBeyondTheDepth)
{
    comm::CShadowBuffer buffer(4, 4);
    for (float beyond : {10.0f, 1.0f})
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                buffer.At(x, y) = beyond;
        // The point is 5 deep. Texels holding 10 lie beyond it and all count, giving 1; texels
        // holding 1 lie before it and give 0.
        const double expected = beyond > 5 ? 1.0 : 0.0;
        EXPECT_EQ(lwlink::FilteredShadow(buffer, 1.5, 1.5, 5, 0, 0), expected);
        // At the corner only the texels inside count in the total.
        EXPECT_EQ(lwlink::FilteredShadow(buffer, 0.2, 0.2, 5, 0, 0), expected);
    }
    // The buffer still holds 1 from the last pass, so a depth of 0 would count if x = 4.5 were
    // inside the four texels. Outside the buffer the result is 0.
    EXPECT_EQ(lwlink::FilteredShadow(buffer, 4.5, 1, 0, 0, 0), 0.0);
    EXPECT_EQ(lwlink::FilteredShadow(buffer, 1, 1, 3e10, 0, 0), 0.0);
}

int g_volumeSamples = 0;
double g_opacity = 0;
// Counts the samples and keeps the opacity of the last one.
void AddSample(void*, const LWVolumeSample* sample)
{
    ++g_volumeSamples;
    g_opacity = sample->opacity[0];
}

TEST(LightWaveShadowVolume, OnlyRendersWithTheApplicationsShadowsAddSamples)
{
    // A point at the origin, its normal away from the light above it and
    // its direction to the mask's camera at d = -0.05 to the light.
    lwlink::NormalMask& mask = lwlink::CameraMask();
    mask = lwlink::NormalMask{};
    mask.width = mask.height = 1;
    mask.records = {{1, 0, -1, 0}};
    mask.projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The camera is 10 from the point, as 99.75 + 0.25 = 100, so the y of its direction is -0.5 /
    // 10 = -0.05.
    mask.camera = {float(10 * std::sqrt(1 - 0.0025)), -0.5f, 0};
    lwlink::HostShadowRecords() = {{0, {{{0, 10, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}}};
    // Type 1 is the one that adds samples; the other two check that the same set-up stays without
    // effect.
    for (std::int32_t type : {0, 2, 1})
    {
        lwlink::CaptureState& c = lwlink::Capture();
        c.params = std::make_unique<comm::CClientRenderParams>();
        c.params->renderType = type;
        c.params->shadowInfos.resize(1);
        // Two parameter sets, matching the two samples expected for type 1.
        c.params->shadowInfos[0].sets.resize(2);
        g_volumeSamples = 0;
        // From the origin along +y the ray leads to the recorded light at (0, 10, 0).
        LWVolumeAccess access{nullptr, kLWVolumeShadowRay, {0, 0, 0}, {0, 1, 0}, 10, AddSample};
        lwlink::ShadowRay(access);
        EXPECT_EQ(g_volumeSamples, type == 1 ? 2 : 0) << type;
        if (type == 1)
            EXPECT_EQ(g_opacity, 1.0);
        // The count is not reset before this second ray, so an unchanged 2 means that it added
        // nothing.
        access.dir[0] = 0.5; // towards no light of the link
        lwlink::ShadowRay(access);
        EXPECT_EQ(g_volumeSamples, type == 1 ? 2 : 0) << type;
    }
    // The capture, the records and the mask are shared by the whole program and would reach later
    // tests.
    lwlink::AbandonRender();
    lwlink::HostShadowRecords().clear();
    mask = lwlink::NormalMask{};
}

// A record holds the depth and then the normal. The squares overlap with the farthest drawn last,
// so the result must follow depth and not drawing order: at (4, 4) the depths 5, 3 and 7 meet and
// the normal of 3 stays.
TEST(LightWaveCameraMask, PolygonsKeepTheNearerNormalAndNothingOutsideTheirRows)
{
    using Corners = std::vector<lwlink::MaskCorner>;
    const auto square = [](float x0, float y0, float x1, float y1, float depth) {
        return Corners{{x0, y0, depth}, {x1, y0, depth}, {x1, y1, depth}, {x0, y1, depth}};
    };
    lwlink::NormalMask mask;
    lwlink::ClearMask(mask, 10, 10);
    EXPECT_TRUE(lwlink::RasterizePolygon(square(1, 1, 6, 6, 5), mask, {1, 0, 0}));
    EXPECT_TRUE(lwlink::RasterizePolygon(square(3, 3, 8, 8, 3), mask, {0, 1, 0}));
    EXPECT_TRUE(lwlink::RasterizePolygon(square(0, 0, 9, 9, 7), mask, {0, 0, 1}));
    const auto normal = [&](int x, int y)
    {
        const auto& r = mask.records[size_t(y * 10 + x)];
        return std::array<float, 3>{r[1], r[2], r[3]};
    };
    EXPECT_EQ(normal(4, 4), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(normal(2, 2), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(normal(7, 7), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(normal(0, 9), (std::array<float, 3>{0, 0, 1}));

    lwlink::NormalMask fresh;
    lwlink::ClearMask(fresh, 10, 10);
    // A square behind the viewer is accepted but must draw nothing.
    EXPECT_TRUE(lwlink::RasterizePolygon(square(1, 1, 6, 6, -0.5f), fresh, {1, 0, 0}));
    // Half a pixel wide, and the next one half a pixel high. Both are refused, and the refusal
    // must leave the mask untouched.
    EXPECT_FALSE(lwlink::RasterizePolygon(square(2, 1, 2.5f, 6, 5), fresh, {1, 0, 0}));
    EXPECT_FALSE(lwlink::RasterizePolygon(square(1, 4, 6, 4.5f, 5), fresh, {1, 0, 0}));
    for (const auto& r : fresh.records)
        EXPECT_EQ(r[0], 3.4028235e38f); // no trace
    // Reaches past the mask on all four sides, so it must be clipped and still cover all 100
    // records.
    EXPECT_TRUE(lwlink::RasterizePolygon(square(-5, -5, 15, 15, 2), fresh, {1, 0, 0}));
    for (const auto& r : fresh.records)
        EXPECT_NEAR(r[0], 2.0f, 1e-5);
}

/// Layout and this program's window, which runs the workers.
class LightWaveFraming : public ::testing::Test
{
protected:
    LightWaveFraming()
    {
        lwlink::Client().FillTypeTables();
        lightwave.layout = &layout;
    }
    // Adds a flat quad at height 0, two deep in z. Polygons name their points by id, here 1 to 4.
    // Tests that come back to an item after adding others look it up through layout.Find.
    lwsim::Item& Floor(const std::string& name, float x, float halfWidth)
    {
        lwsim::Item& item = layout.Add(kLWObject, name);
        item.points = {{1, {x - halfWidth, 0, -1}},
                       {2, {x + halfWidth, 0, -1}},
                       {3, {x + halfWidth, 0, 1}},
                       {4, {x - halfWidth, 0, 1}}};
        item.polygons = {{1, kLWFacePolygon, {1, 2, 3, 4}}};
        return item;
    }
    lwsim::Item& Sun(std::array<double, 3> position)
    {
        lwsim::Item& sun = layout.Add(kLWLight, "Sun");
        sun.lightType = kLWDistantLight;
        sun.motion.position = position;
        sun.motion.rotation = {0, 3.141592653589793 / 2, 0}; // looking down
        return sun;
    }
    std::array<float, 3> Eye(LWItemID light, comm::CShadowProjParamSet& set)
    {
        std::array<float, 3> eye{};
        EXPECT_TRUE(lwlink::FrameDistantLight(light, set, eye));
        return eye;
    }

    // Declared before lightwave, which points to it, so that it is destroyed after it.
    lwsim::Layout layout;
    LocalLightWave lightwave;
};

// Only the ground both casts and receives. The other two reach out to 60 on either side, so
// counting them would widen the extent far beyond 2 and push the eye much farther back.
TEST_F(LightWaveFraming, ADistantLightIsFramedFarBackOnWhatCastsAndReceivesShadows)
{
    Floor("Ground", 0, 1);
    Floor("Caster", 50, 10).shadowOptions = kLWCastsShadows;
    Floor("Receiver", -50, 10).shadowOptions = kLWReceivesShadows;
    const LWItemID sun = Sun({0, 10, 0}).id;
    comm::CShadowProjParamSet set;
    const std::array<float, 3> eye = Eye(sun, set);
    // About 100 times the extent of 2 above the ground's centre.
    EXPECT_NEAR(eye[0], 0.0f, 1e-3);
    // 1 / tan(0.005) is about 200. The light's own height of 10 plays no part.
    EXPECT_NEAR(eye[1], 1 / std::tan(0.005), 0.05);
    EXPECT_NEAR(eye[2], 0.0f, 1e-3);
    // The first vector in the link's axes: LightWave's y is its z.
    EXPECT_NEAR(set.first[2], eye[1] - 1 / std::tan(0.005) * 0.001 * 0.5, 0.05);

    // Towards its target instead of its range.
    lwsim::Item& aim = layout.Add(kLWObject, "Aim");
    // Without a mesh the target adds nothing to the extent being framed.
    aim.hasMesh = false;
    aim.motion.position = {10, 0, 0};
    layout.Find(sun)->target = aim.id;
    const std::array<float, 3> aimed = Eye(sun, set);
    // The way back from (10, 0, 0) through the light at (0, 10, 0) runs along (-1, 1, 0). A
    // distance of 200 on it ends near (-131, 141).
    EXPECT_LT(aimed[0], -100.0f); // back from the target, beyond the light
    EXPECT_GT(aimed[1], 100.0f);

    // Now no object does both, so there is nothing to frame and the call must report failure.
    for (lwsim::Item& item : layout.items)
        if (item.type == kLWObject)
            item.shadowOptions = kLWCastsShadows;
    std::array<float, 3> none{};
    EXPECT_FALSE(lwlink::FrameDistantLight(sun, set, none));
}

TEST_F(LightWaveFraming, ACornerWhosePointIsUnknownLeavesItsPolygonOutOfTheCameraMask)
{
    // The mask is taken through the camera of this name.
    lwsim::Item& camera = layout.Add(kLWCamera, lwlink::kCoopCamera);
    camera.motion.position = {0, 5, 0};
    camera.motion.rotation = {0, 3.141592653589793 / 2, 0}; // looking down
    camera.width = 64;
    camera.height = 48;
    // Redraws the mask and counts the pixels some polygon reached; a cleared record holds the
    // largest float as its depth, which is above 1e38.
    const auto covered = [&]
    {
        lwlink::RefreshCooperationMask(0);
        return std::count_if(lwlink::CameraMask().records.begin(),
                             lwlink::CameraMask().records.end(),
                             [](const std::array<float, 4>& r) { return r[0] < 1e38f; });
    };
    Floor("Ground", 0, 1);
    const auto ground = covered();
    EXPECT_GT(ground, 0);
    // A polygon beside it whose last corner names a point the mesh does
    // not have.
    Floor("Broken", 1.3f, 0.2f).polygons = {{1, kLWFacePolygon, {1, 2, 3, 99}}};
    // This floor runs from x = 1.1 to 1.5, clear of the ground's edge at 1, so pixels drawn for it
    // would add to the count instead of hiding among the ground's.
    EXPECT_EQ(covered(), ground);
    lwlink::CameraMask() = lwlink::NormalMask{};
}

TEST_F(LightWaveFraming, HostShadowRecordsFollowTheRequestsLightsThatLightWaveHas)
{
    Floor("Ground", 0, 1);
    lwsim::Item& key = layout.Add(kLWLight, "Key");
    key.lightType = kLWSpotLight;
    key.motion.position = {1, 2, 3};
    const LWItemID bulb = layout.Add(kLWLight, "Bulb").id;
    layout.Find(bulb)->motion.position = {0, 5, 0};
    comm::CClientRenderParams request;
    request.renderType = comm::kRenderWithShadowMaps;
    // One name without a light, one with the link's prefix before LightWave's name, and one
    // without the prefix.
    for (const char* name : {"Nobody", "[lw] Key", "Bulb"})
    {
        request.shadowInfos.emplace_back();
        request.shadowInfos.back().name = name;
    }
    // Success does not mean a record for each info: "Nobody" is passed over. infoIndex leads from
    // a record back to its place in the request, so the first record has index 1.
    EXPECT_TRUE(lwlink::SetUpHostShadows(request, 0.0));
    // A reference to the shared list, so the checks after later calls see the new contents. Each
    // call replaces the records instead of adding to them.
    const auto& records = lwlink::HostShadowRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].infoIndex, 1);
    EXPECT_EQ(records[0].light[0], (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(records[1].infoIndex, 2);
    comm::CShadowProjParamSet scratch;
    std::array<float, 3> framed{};
    // The point light is not recorded at its own place (0, 5, 0) but at the eye the framing of
    // distant lights gives it.
    ASSERT_TRUE(lwlink::FrameDistantLight(bulb, scratch, framed));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(records[1].light[0][i], double(framed[i]));
    // Nothing casts and receives shadows: the point light has no frame.
    layout.Find("Ground")->shadowOptions = kLWCastsShadows;
    EXPECT_TRUE(lwlink::SetUpHostShadows(request, 0.0));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].infoIndex, 1);
    // The narrowest cone, in Layout's radians, is still one: the spot
    // keeps its own place.
    layout.Find("Key")->coneRadius = 1e-12;
    EXPECT_TRUE(lwlink::SetUpHostShadows(request, 0.0));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].light[0], (std::array<double, 3>{1, 2, 3}));
    lwlink::HostShadowRecords().clear();
}
} // namespace
