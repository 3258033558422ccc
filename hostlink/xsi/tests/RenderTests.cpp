// Depth and coverage renders through XSI's default pass, against the
// stand-in XSI, which runs the link's own volume shaders on the stand-in
// mental ray driver: the pass options, the frames, the hand-over block,
// the merge of coverage fragments, the clean-up and damaged answers.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/xsi/SharedMemoryBlock.h"
#include "hostlink/xsi/XsiLink.h"
#include "platform/standalone/PrivateFiles.h"
#include "platform/standalone/SharedMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace
{
constexpr const char* kPresetFolder = "/Data/DSPresets/Shaders/Volume/";
// Both names must match those the link uses for its hand-over blocks, or ReadBlock finds no
// mapping.
constexpr const char* kDepthMapping = "CommZBufferMemoryMappedFileName";
constexpr const char* kCoverageMapping = "CommABufferMemoryMappedFileName";
// The sides differ, so exchanged width and height would show. The ratio 16 to 12 also enters the
// focal factor checked below.
constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 12;
/// The ground lies this far below the camera.
constexpr double kGroundDistance = 10.0;

/// What the block in the mapping held when the pass rendered.
struct SeenBlock
{
    comm::CClientRenderParams params;
    double focal = 0;
    comm::uniMatrix3D matrix;
    // Filled just for renders with shadow maps, the one type whose block ends in a count. Empty
    // therefore differs from a count of 0.
    std::optional<std::int32_t> sets;
    // These come from the pass options and the temporary camera, not from the block.
    double cameraXRes = 0, cameraYRes = 0, cameraFov = 0;
};

/// XSI with the link's shader presets in its folder (unless told not
/// to), a ground mesh below the origin, and a user's default pass that
/// renders frames 1 to 100 at 640 x 480 with sampling levels -1 and 2.
class RenderedXsi
{
public:
    /// With `linked`, XsiLink is installed and loaded as XSI loads it.
    explicit RenderedXsi(bool presets = true, bool linked = false)
        : loaded(linked ? std::make_unique<xsitest::LoadedXsi>() : nullptr),
          own(linked ? nullptr : std::make_unique<xsisim::Host>()),
          host(loaded ? loaded->host : *own)
    {
        // Temporary files of the link land in a folder of this object, so tests do not meet each
        // other's files. The destructor removes the variable again.
        setenv("TMPDIR", temp.path().c_str(), 1);
        host.SetInstallationFolder(install.path());
        host.SetRenderer(MRV_STANDIN_DRIVER);
        if (presets)
        {
            std::filesystem::create_directories(install.path() + kPresetFolder);
            std::ofstream(install.path() + kPresetFolder + "LinkZVolumeShader.Preset")
                << "LinkZVolumeShader " << MRV_DEPTH_SHADER << "\n";
            std::ofstream(install.path() + kPresetFolder + "LinkAVolumeShader.Preset")
                << "LinkAVolumeShader " << MRV_COVERAGE_SHADER << "\n";
        }
        // XSI's y is up: the ground lies across x and z.
        const double s = 100.0, y = -kGroundDistance;
        xsitest::Mesh(host, L"Ground", {{-s, y, -s}, {s, y, -s}, {s, y, s}, {-s, y, s}},
                      {4, 0, 1, 2, 3});
        auto& options = host.PassOptions();
        options[L"StartFrame"] = XSI::CValue(1.0);
        options[L"EndFrame"] = XSI::CValue(100.0);
        options[L"CameraXRes"] = XSI::CValue(640.0);
        options[L"CameraYRes"] = XSI::CValue(480.0);
        options[L"MinSamplingLevel"] = XSI::CValue(-1.0);
        options[L"MaxSamplingLevel"] = XSI::CValue(2.0);
        options[L"PictureRatio"] = XSI::CValue(1.5);
        // Copied after the options are set, as the state to compare with later. A test that
        // changes an option must change this copy too.
        before = options;
        host.SetCurrentPass(L"Passes.Other_Pass");
        // The hook runs before the render command itself. At that moment the block is written, the
        // camera exists and the pass options are changed, which is what ReadBlock looks at.
        host.beforeCommand = [this](const std::string& name)
        {
            if (name == "SIRenderPass" && onRender)
                onRender();
        };
    }
    ~RenderedXsi() { unsetenv("TMPDIR"); }

    /// The block of the mapping at the render, and the pass's options then.
    SeenBlock ReadBlock(const char* mapping, bool coverage)
    {
        SeenBlock seen;
        mrv::SharedMemoryView view;
        // EXPECT does not leave the function, so a mapping that failed to open needs the early
        // return. The caller then gets a block of defaults.
        EXPECT_TRUE(view.Open(mapping, false));
        if (!view.IsOpen())
            return seen;
        comm::CMessageArchive block(view.Data(), view.Size());
        comm::CZBuffer depth;
        comm::CABuffer fragments;
        // The archive is read in the order it was written: the buffer, the request, the focal
        // factor, the matrix and, for one render type, the number of shadow sets. A wrong buffer
        // type here would shift the rest.
        if (coverage)
            block.ReadObject(fragments);
        else
            block.ReadObject(depth);
        block.ReadObject(seen.params).ReadDouble(seen.focal).ReadObject(seen.matrix);
        if (seen.params.renderType == comm::kRenderWithShadowMaps)
            seen.sets = block.ReadInt32();
        auto& options = host.PassOptions();
        seen.cameraXRes = options[L"CameraXRes"].AsDouble();
        seen.cameraYRes = options[L"CameraYRes"].AsDouble();
        if (xsisim::Item* camera = host.Find(L"CommCamera"))
            seen.cameraFov = xsisim::ParameterValueAt(camera->Parameter(L"fov"), 1.0);
        return seen;
    }

    /// The scene and the pass are as the user left them.
    void ExpectLeftAsItWas()
    {
        EXPECT_EQ(host.Find(L"CommCamera"), nullptr);
        EXPECT_TRUE(host.VolumeShaders().empty());
        for (const auto& [option, value] : before)
            EXPECT_EQ(host.PassOptions()[option], value)
                << std::string(option.begin(), option.end());
        // The constructor made another pass current, so this holds once the link has switched to
        // the default pass, even when the request fails later.
        EXPECT_EQ(host.CurrentPass(), std::wstring(xsisim::kDefaultPass));
    }

    // The order of these members matters. Both folders come before the host and outlive it, and
    // the reference is bound last of the three because it refers to what `loaded` or `own` holds.
    mrvtest::ScratchFolder install{"xsi-install-"};
    mrvtest::ScratchFolder temp{"xsi-temp-"};
    std::unique_ptr<xsitest::LoadedXsi> loaded;
    std::unique_ptr<xsisim::Host> own;
    xsisim::Host& host;
    std::map<std::wstring, XSI::CValue> before;
    std::function<void()> onRender;
};

/// A camera at the origin looking down at the ground.
comm::CClientRenderParams Request(std::int32_t type, std::int32_t first, std::int32_t last)
{
    comm::CClientRenderParams params;
    params.renderType = type;
    params.firstFrame = first;
    params.lastFrame = last;
    // The identity puts the camera at the origin looking along the link's negative z, which is
    // straight down in XSI. The ground at y -10 thus has depth -10.
    comm::uniMatrix3D identity;
    identity.SetIdentity();
    params.viewport.SetParam("XRes", comm::MultiValue::OfInt(kWidth));
    params.viewport.SetParam("YRes", comm::MultiValue::OfInt(kHeight));
    params.viewport.SetParam("XShadowRes", comm::MultiValue::OfInt(8));
    params.viewport.SetParam("YShadowRes", comm::MultiValue::OfInt(8));
    comm::SceneObjectParam fov(true); // keyed, as the application's viewport is
    // One key at frame 0 holds for the later frames too, so frame 1 reads 1.0 radian.
    fov.Values()[0] = comm::MultiValue::OfNumber(comm::MultiValue::Double, 1.0);
    params.viewport.SetParam("FOV", fov);
    params.viewport.SetParam("Hither",
                             comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 0.1));
    params.viewport.SetParam("Yon",
                             comm::MultiValue::OfNumber(comm::MultiValue::Dimension, 1000.0));
    params.viewport.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(identity));
    return params;
}

TEST(XsiLinkRender, DepthRenderShowsTheGroundAndLeavesThePassAsItWas)
{
    RenderedXsi xsi;
    XsiLink link;
    comm::CZBuffer buffer(kWidth, kHeight, 1);
    ASSERT_TRUE(link.OnRenderZBuffer(Request(0, 1, 1), buffer));
    EXPECT_EQ(xsi.host.RenderedFrames(), std::vector<double>{1.0});
    // The centre ray meets the ground straight below the camera.
    EXPECT_NEAR(buffer[0].At(kWidth / 2, kHeight / 2).depth, -kGroundDistance, 0.5);
    xsi.ExpectLeftAsItWas();
}

TEST(XsiLinkRender, CoverageRenderMergesTheGroundsFragments)
{
    RenderedXsi xsi;
    XsiLink link;
    // The buffer starts with no frame, unlike the depth buffers, and the render has to add the one
    // that is checked.
    comm::CABuffer buffer(kWidth, kHeight, 0);
    ASSERT_TRUE(link.OnRenderABuffer(Request(0, 1, 1), buffer));
    ASSERT_EQ(buffer.FrameCount(), 1);
    const comm::CABufferPixel& centre = buffer[0].At(kWidth / 2, kHeight / 2);
    ASSERT_FALSE(centre.Empty());
    EXPECT_NEAR(centre.Front().depth, -kGroundDistance, 0.5);
    // The coverage answer comes through a file. It must be gone afterwards, or a later request
    // could read an old answer.
    EXPECT_FALSE(std::filesystem::exists(mrv::PrivateTemporaryFolder() + "XsiABuffer"));
    xsi.ExpectLeftAsItWas();
}

TEST(XsiLinkRender, TheApplicationsShadowsDarkenXsisPictureAtTheirWorldPoints)
{
    RenderedXsi xsi;
    XsiLink link;
    // One map of the application's over the ground where XSI's z lies
    // between 0 and 8 (the link's y between -8 and 0, the map's u from -1
    // to 1), in front of all of it; sent with the axes 1 and 2 exchanged,
    // as the application's sets are. In the camera's space the ground lies
    // at the link's y 10, which the map does not cover.
    comm::CShadowProjParamSet set;
    // With the axes exchanged, u is 0.25 times the link's y plus 1: y -8 gives -1 and y 0 gives 1.
    // The camera-space value 10 gives 3.5, outside the map, so points taken in the wrong space
    // would stay unshadowed.
    set.projection[2][0] = 0.25;
    set.projection[3][0] = 1.0;
    set.projection[3][1] = 0.5;
    set.projection[3][3] = 1.0;
    set.map = comm::CShadowBuffer(1, 1);
    set.map.At(0, 0) = 10.0f;
    set.depthOffset = 1.0;
    comm::CClientRenderParams shadowed = Request(comm::kRenderWithShadowMaps, 1, 1);
    shadowed.shadowInfos.resize(1);
    shadowed.shadowInfos[0].name = "[mv4] Sun";
    shadowed.shadowInfos[0].sets = {set};
    comm::CZBuffer plain(kWidth, kHeight, 1), darker(kWidth, kHeight, 1);
    // Both pictures use the same render type, so they differ by nothing but the shadow map.
    ASSERT_TRUE(link.OnRenderZBuffer(Request(comm::kRenderWithShadowMaps, 1, 1), plain));
    ASSERT_TRUE(link.OnRenderZBuffer(shadowed, darker));
    int halved = 0, kept = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
        {
            const std::uint32_t own = plain[0].At(x, y).colour, dark = darker[0].At(x, y).colour;
            // A red value of 0 or 1 could not be seen to halve within the tolerance of 1, so the
            // picture must be brighter than that everywhere.
            ASSERT_GT(comm::RedOf(own), 1u) << x << ", " << y; // the ground everywhere
            if (dark == own)
                ++kept;
            else
            {
                EXPECT_NEAR(comm::RedOf(dark), comm::RedOf(own) / 2.0, 1.0) << x << ", " << y;
                ++halved;
            }
        }
    // The half of the ground the map covers, one side of the picture.
    EXPECT_GT(halved, kWidth * kHeight / 4);
    EXPECT_GT(kept, kWidth * kHeight / 4);
    xsi.ExpectLeftAsItWas();
}

TEST(XsiLinkRender, MissingPresetIsLoggedOnceAndThePassStillRestored)
{
    RenderedXsi xsi(false);
    XsiLink link;
    comm::CZBuffer buffer(kWidth, kHeight, 1);
    // The request still succeeds without its shader. The missing preset shows up as one line in
    // the log.
    EXPECT_TRUE(link.OnRenderZBuffer(Request(0, 1, 1), buffer));
    const std::string line = "Shader not found:" + xsi.install.path() +
                             "\\Data\\DSPresets\\Shaders\\Volume\\" + "LinkZVolumeShader.Preset";
    EXPECT_EQ(xsi.host.CountLogged(line), 1);
    xsi.ExpectLeftAsItWas();
}

TEST(XsiLinkRender, OnlyFramesInsideThePassRangeRender)
{
    const struct
    {
        std::int32_t first, last;
        double start;
        // The requested range is cut to that of the pass: 1 to 3 with a pass starting at 2 renders
        // 2 and 3. The reversed range 5 to 3 renders nothing and still counts as a success.
        std::vector<double> rendered;
    } cases[] = {{5, 3, 1.0, {}}, {1, 3, 2.0, {2.0, 3.0}}};
    for (const auto& c : cases)
    {
        RenderedXsi xsi;
        xsi.host.PassOptions()[L"StartFrame"] = XSI::CValue(c.start);
        // The copy follows the option, or the final comparison would report the test's own change.
        xsi.before[L"StartFrame"] = XSI::CValue(c.start);
        XsiLink link;
        comm::CZBuffer buffer(kWidth, kHeight, 1);
        EXPECT_TRUE(link.OnRenderZBuffer(Request(0, c.first, c.last), buffer));
        EXPECT_EQ(xsi.host.RenderedFrames(), c.rendered) << c.first << "-" << c.last;
        // The shader is applied once for the request, not once for a frame: the count is 1 for two
        // frames and also for none.
        const auto applied = std::count_if(xsi.host.Commands().begin(), xsi.host.Commands().end(),
                                           [](const xsisim::Command& command)
                                           { return command.name == "SIApplyShaderToCnxPoint"; });
        EXPECT_EQ(applied, 1);
        xsi.ExpectLeftAsItWas();
    }
}

TEST(XsiLinkRender, HandOverBlockCarriesTheCameraOfTheRenderType)
{
    // Type 0: the picture ratio narrows the field of view; the focal factor
    // keeps the request's. Type 2: the shadow raster, the field unchanged.
    RenderedXsi xsi;
    XsiLink link;
    std::vector<SeenBlock> seen;
    xsi.onRender = [&] { seen.push_back(xsi.ReadBlock(kDepthMapping, false)); };
    comm::CZBuffer picture(kWidth, kHeight, 1), shadow(8, 8, 1);
    ASSERT_TRUE(link.OnRenderZBuffer(Request(0, 1, 1), picture));
    ASSERT_TRUE(link.OnRenderZBuffer(Request(2, 1, 1), shadow));
    ASSERT_EQ(seen.size(), 2u);
    // Half the field is 0.5 radian. Its tangent 0.5463 divided by the ratio 1.5 gives 0.3642, so
    // the whole field shrinks from 1 to about 0.6985 radian, or 40 degrees on XSI's camera.
    const double narrowed = 2.0 * std::atan(std::tan(0.5) / 1.5);
    const auto fovOf = [](const SeenBlock& b)
    { return hostlink::ValueAtFrame(b.params.viewport.Block().Param("FOV"), 1).AsDouble(); };
    EXPECT_NEAR(fovOf(seen[0]), narrowed, 1e-12);
    EXPECT_NEAR(seen[0].cameraFov, narrowed * 180.0 / M_PI, 1e-9);
    // The focal factor uses the tangent before narrowing: 1 / (0.5463 * 16 / 12) is about 1.373.
    EXPECT_NEAR(seen[0].focal, 1.0 / (std::tan(0.5) * kWidth / kHeight), 1e-12);
    EXPECT_EQ(seen[0].cameraXRes, kWidth);
    EXPECT_EQ(seen[0].cameraYRes, kHeight);
    EXPECT_FALSE(seen[0].sets.has_value());
    EXPECT_EQ(fovOf(seen[1]), 1.0);
    EXPECT_EQ(seen[1].cameraXRes, 8);
    EXPECT_EQ(seen[1].cameraYRes, 8);
    for (const SeenBlock& b : seen)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(b.matrix[i][j], 0.0);
}

comm::CABufferElement Fragment(float depth, unsigned transparency)
{
    // A transparency of 0 is opaque. A higher value lets the fragments behind it through, as the
    // cases below show.
    return {comm::MakeColourWord(10, 20, 30, transparency), depth, -1};
}

TEST(XsiLinkRender, CoverageMergeKeepsListsNearestFirstAndStopsAtOpaque)
{
    const struct
    {
        std::vector<comm::CABufferElement> request, rendered;
        std::vector<float> depths;
    } cases[] = {
        {{Fragment(-5, 200)}, {Fragment(-2, 0)}, {-2}},
        {{Fragment(-2, 0)}, {Fragment(-7, 0)}, {-2}},
        {{Fragment(-2, 128)}, {Fragment(-7, 0)}, {-2, -7}},
        {{}, {Fragment(comm::kNoDepth, 0)}, {}},
        {{Fragment(-3, 100)}, {Fragment(comm::kNoDepth, 0)}, {-3}},
    };
    for (const auto& c : cases)
    {
        comm::CABufferFrame request(1, 1), rendered(1, 1);
        for (const auto& e : c.request)
            request.At(0, 0).Append(e);
        for (const auto& e : c.rendered)
            rendered.At(0, 0).Append(e);
        // The rendered frame is merged into the request's frame, which is the one that changes.
        MergeCoverageFrame(rendered, request);
        std::vector<float> depths;
        for (const auto& e : request.At(0, 0))
            depths.push_back(e.depth);
        EXPECT_EQ(depths, c.depths);
    }
    // Two rendered frames merged into one request frame share its lists.
    comm::CABufferFrame request(2, 1), first(2, 1), second(2, 1);
    first.At(0, 0).Append(Fragment(-4, 50));
    second.At(0, 0).Append(Fragment(-6, 0));
    second.At(1, 0).Append(Fragment(-1, 0));
    MergeCoverageFrame(first, request);
    MergeCoverageFrame(second, request);
    // The first pixel keeps -4, which is not opaque, and gains -6 behind it. The second gets its
    // one fragment from the second frame.
    EXPECT_EQ(request.At(0, 0).Size(), 2u);
    EXPECT_EQ(request.At(1, 0).Size(), 1u);
    comm::CABufferFrame small(1, 1);
    // Frames of different size have no common pixels to merge, so this throws instead of writing
    // past the smaller one.
    EXPECT_THROW(MergeCoverageFrame(first, small), comm::ESceneException);
}

TEST(XsiLinkRender, FailuresAndExceptionsLeaveXsiAsItWas)
{
    {
        RenderedXsi xsi;
        XsiLink link;
        comm::CClientRenderParams params = Request(0, 1, 1);
        // A width of 0 is a value the link can read but not render, so the request fails with
        // false. The empty block in the next case lacks the parameters themselves and throws.
        params.viewport.Block().Set("XRes", comm::MultiValue::OfInt(0));
        comm::CZBuffer buffer(kWidth, kHeight, 1);
        EXPECT_FALSE(link.OnRenderZBuffer(params, buffer));
        xsi.ExpectLeftAsItWas();
    }
    {
        RenderedXsi xsi;
        XsiLink link;
        comm::CClientRenderParams params = Request(0, 1, 1);
        params.viewport.Block() = comm::SceneObjectParamBlock();
        comm::CZBuffer buffer(kWidth, kHeight, 1);
        EXPECT_THROW(link.OnRenderZBuffer(params, buffer), comm::ESceneException);
        xsi.ExpectLeftAsItWas();
    }
    {
        // Another request holds the mapping: nothing renders.
        RenderedXsi xsi;
        XsiLink link;
        SharedMemoryBlock held;
        // The size of the held block does not matter. Its name being taken is enough to refuse the
        // request, and the camera and options must still be put back.
        ASSERT_TRUE(held.Create(kDepthMapping, 16));
        comm::CZBuffer buffer(kWidth, kHeight, 1);
        EXPECT_FALSE(link.OnRenderZBuffer(Request(0, 1, 1), buffer));
        EXPECT_TRUE(xsi.host.RenderedFrames().empty());
        xsi.ExpectLeftAsItWas();
    }
    {
        RenderedXsi xsi;
        XsiLink link;
        // The exception starts inside the render command, when the pass is already changed. The
        // link has to undo its changes and then let the exception through.
        xsi.onRender = [] { throw std::runtime_error("the render failed"); };
        comm::CABuffer buffer(kWidth, kHeight, 1);
        EXPECT_THROW(link.OnRenderABuffer(Request(0, 1, 1), buffer), std::runtime_error);
        xsi.ExpectLeftAsItWas();
    }
}

TEST(XsiLinkRender, DamagedAnswersFailTheRequest)
{
    // Without the shaders nothing overwrites what is put where the answer
    // is read.
    const auto claim = [](std::uint8_t* at, std::uint32_t bytes) { std::memcpy(at, &bytes, 4); };
    {
        RenderedXsi xsi(false);
        XsiLink link;
        xsi.onRender = [&]
        {
            mrv::SharedMemoryView view;
            ASSERT_TRUE(view.Open(kDepthMapping, true));
            // The block now claims twice the size of the mapping. Trusting the number would mean
            // reading past the end of the view, so the request must fail instead.
            claim(view.Data(), std::uint32_t(view.Size()) * 2);
        };
        comm::CZBuffer buffer(kWidth, kHeight, 1);
        EXPECT_FALSE(link.OnRenderZBuffer(Request(0, 1, 1), buffer));
        xsi.ExpectLeftAsItWas();
    }
    {
        RenderedXsi xsi(false);
        XsiLink link;
        xsi.onRender = [&]
        {
            std::uint8_t bytes[16] = {};
            // The same for the coverage file: 16 bytes that claim to be 1000.
            claim(bytes, 1000);
            ASSERT_TRUE(mrv::WritePrivateFile("XsiABuffer", bytes, sizeof bytes));
        };
        comm::CABuffer buffer(kWidth, kHeight, 1);
        EXPECT_FALSE(link.OnRenderABuffer(Request(0, 1, 1), buffer));
        xsi.ExpectLeftAsItWas();
    }
    {
        RenderedXsi xsi(false);
        XsiLink link;
        const std::string target = xsi.temp.file("elsewhere");
        xsi.onRender = [&]
        {
            comm::CMessageArchive archive;
            // This answer is a complete buffer of the right size. It is refused because the
            // expected name is a symbolic link to it and not a file.
            archive.WriteObject(comm::CABuffer(kWidth, kHeight, 1));
            const std::unique_ptr<std::uint8_t[]> block = archive.TakeBlock();
            std::ofstream(target, std::ios::binary)
                .write(reinterpret_cast<const char*>(block.get()),
                       std::streamsize(comm::BlockSize(block.get())));
            std::filesystem::create_symlink(target, mrv::PrivateTemporaryFolder() + "XsiABuffer");
        };
        comm::CABuffer buffer(kWidth, kHeight, 1);
        EXPECT_FALSE(link.OnRenderABuffer(Request(0, 1, 1), buffer));
        xsi.ExpectLeftAsItWas();
    }
}

/// A light of the request, at the translation in link axes.
comm::SceneObjectDesc RequestLight(std::int32_t type, const std::string& name,
                                   const comm::uniVector3D& at = {0, 0, 0})
{
    comm::SceneObjectDesc light(type, name);
    light.DefineObject();
    comm::uniMatrix3D m;
    m.SetIdentity();
    m.SetTranslation(at[0], at[1], at[2]);
    light.SetParam("WCSMatrix", comm::MultiValue::OfMatrix(m));
    // For a spotlight the falloff becomes the field of view of its shadow render, so 1.0 here
    // returns as 1.0 in the blocks seen below.
    light.SetParam("Falloff", comm::MultiValue::OfNumber(comm::MultiValue::Double, 1.0));
    return light;
}

comm::CClientRenderParams ShadowRequest(const comm::SceneObjectDesc& light, std::int32_t face = 0)
{
    comm::CClientRenderParams params = Request(comm::kRenderShadowMaps, 1, 1);
    // The request carries one light. The second shadow value selects the face of an omni light,
    // and the other light types are asked with 0.
    params.lights = {light};
    params.firstShadowValue = 0;
    params.secondShadowValue = face;
    return params;
}

/// The temporary light as XSI held it when it was deleted.
struct SeenLight
{
    std::optional<XSI::MATH::CVector3> position, rotation, target;
};

SeenLight WatchDeletion(RenderedXsi& xsi, const wchar_t* name, SeenLight& seen)
{
    // This replaces the hook of RenderedXsi, so onRender no longer runs on that host. It writes to
    // `seen` by reference, and callers read their own variable after the render.
    xsi.host.beforeCommand = [&xsi, name, &seen](const std::string& command)
    {
        xsisim::Item* light = xsi.host.Find(name);
        // The light is gone after the command, so it is read just before. Once a position is
        // stored, later deletions are ignored.
        if (command != "DeleteObj" || !light || seen.position)
            return;
        const auto channel = [&](const wchar_t* c)
        { return xsisim::ParameterValueAt(light->Channel(c), 1.0); };
        seen.position = XSI::MATH::CVector3(channel(L"posx"), channel(L"posy"), channel(L"posz"));
        seen.rotation = XSI::MATH::CVector3(channel(L"rotx"), channel(L"roty"), channel(L"rotz"));
        // Without an interest there is nothing to aim at and the target stays empty, which callers
        // must check before they use it.
        if (light->interest)
        {
            const XSI::MATH::CMatrix4 m = xsisim::GlobalTransform(*light->interest, 1.0);
            seen.target = XSI::MATH::CVector3(m.GetValue(3, 0), m.GetValue(3, 1), m.GetValue(3, 2));
        }
    };
    return seen;
}

void ExpectNear(const XSI::MATH::CVector3& v, double x, double y, double z, double tolerance)
{
    EXPECT_NEAR(v.GetX(), x, tolerance);
    EXPECT_NEAR(v.GetY(), y, tolerance);
    EXPECT_NEAR(v.GetZ(), z, tolerance);
}

TEST(XsiLinkShadow, OmniFacesPlaceTheirTemporaryLight)
{
    const struct
    {
        std::int32_t face;
        double rotation[3];
        comm::uniVector3D target;
    } cases[] = {{0, {90, 0, 0}, {1, 2, 13}}, {7, {0, 0, 0}, {1, 2, 3}}};
    for (const auto& c : cases)
    {
        RenderedXsi xsi;
        XsiLink link;
        SeenLight seen;
        WatchDeletion(xsi, L"ShadowTempLight12345", seen);
        std::vector<comm::CShadowProjParamSet> sets;
        ASSERT_TRUE(link.OnRenderShadow(
            ShadowRequest(RequestLight(comm::kOmniLight, "Lamp", {1, 2, 3}), c.face), sets));
        ASSERT_TRUE(seen.position && seen.target) << c.face;
        // The light at (1, 2, 3) in the link's axes stands at (1, 3, -2) in XSI's.
        ExpectNear(*seen.position, 1, 3, -2, 1e-9);
        ExpectNear(*seen.rotation, c.rotation[0], c.rotation[1], c.rotation[2], 1e-9);
        comm::uniVector3D target;
        ToLinkVector(*seen.target, target);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(target[k], c.target[k], 1e-9) << c.face;
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_NEAR(sets[0].depthOffset, 1.0, 1e-12);
        EXPECT_EQ(sets[0].map.Width(), 8);
        EXPECT_EQ(xsi.host.Find(L"ShadowTempLight12345"), nullptr);
        xsi.ExpectLeftAsItWas();
        // The finished sets are also kept in this shared list, which outlives the link. Without
        // clearing it they would go out with a later render with shadows.
        shadowSets.clear();
    }
}

TEST(XsiLinkShadow, SpotLightSetsAreKeptForTheNextRenderWithShadows)
{
    RenderedXsi xsi;
    XsiLink link;
    xsi.host.AddLight(xsi.host.Root(), L"LightSpot", true, L"Spot");
    std::vector<double> fovs;
    xsi.onRender = [&]
    {
        const SeenBlock seen = xsi.ReadBlock(kDepthMapping, false);
        fovs.push_back(
            hostlink::ValueAtFrame(seen.params.viewport.Block().Param("FOV"), 1).AsDouble());
    };
    shadowSets.clear();
    for (int i = 0; i < 2; ++i)
    {
        std::vector<comm::CShadowProjParamSet> sets;
        ASSERT_TRUE(
            link.OnRenderShadow(ShadowRequest(RequestLight(comm::kSpotlight, "Spot")), sets));
        ASSERT_EQ(sets.size(), 1u);
        // The offset is 1 over the tangent of half the falloff: 1 / tan(0.5) is about 1.83.
        EXPECT_NEAR(sets[0].depthOffset, 1.0 / std::tan(0.5), 1e-12);
    }
    EXPECT_EQ(fovs, (std::vector<double>{1.0, 1.0}));
    // A light it does not handle makes no set and keeps those made.
    std::vector<comm::CShadowProjParamSet> none;
    // A description that is no handled light counts as a success with an empty result, and the two
    // sets made before remain.
    EXPECT_TRUE(link.OnRenderShadow(ShadowRequest(RequestLight(comm::kCamera, "Spot")), none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(shadowSets.size(), 2u);
    // Both go with the first frame of the next render with shadows only.
    std::vector<std::int32_t> counts;
    // The -1 stands for a block without a count, so it cannot be mistaken for a count of 0.
    xsi.onRender = [&] { counts.push_back(xsi.ReadBlock(kDepthMapping, false).sets.value_or(-1)); };
    comm::CZBuffer buffer(kWidth, kHeight, 1);
    ASSERT_TRUE(link.OnRenderZBuffer(Request(comm::kRenderWithShadowMaps, 1, 2), buffer));
    ASSERT_TRUE(link.OnRenderZBuffer(Request(comm::kRenderWithShadowMaps, 1, 1), buffer));
    // Three frames render in two requests. The first frame takes both sets and empties the list,
    // so the second frame and the second request find 0.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{2, 0, 0}));
    EXPECT_TRUE(shadowSets.empty());
    xsi.ExpectLeftAsItWas();
}

TEST(XsiLinkShadow, ParallelLightsFrameTheSceneMeshes)
{
    // The parallel light is imitated by a very narrow spotlight, with half an angle of 0.005
    // radian. From this the factor g is about 200.
    const double g = 1.0 / std::tan(0.005);
    const struct
    {
        double lo[2], hi[2], offset; // the mesh's box in x and y, its object's x
        // The frame's side: the longer side of the box, 10 in these cases, with 5 percent added.
        double s;
    } cases[] = {
        {{-4, 0}, {6, 2}, 0, 10.5},
        {{0, -4}, {2, 6}, 0, 10.5},
        {{-14, 0}, {-4, 2}, 10, 10.5}, // vertices away from the object's origin
    };
    for (const auto& c : cases)
    {
        RenderedXsi xsi;
        // The ground would otherwise be part of the framed scene and make the box much larger.
        xsi.host.RemoveObject(xsi.host.Find(L"Ground"));
        xsisim::Item* box = xsitest::Mesh(xsi.host, L"Box",
                                          {{c.lo[0], c.lo[1], -3},
                                           {c.hi[0], c.lo[1], -3},
                                           {c.hi[0], c.hi[1], -1},
                                           {c.lo[0], c.hi[1], -1}},
                                          {4, 0, 1, 2, 3});
        xsitest::SetChannel(box, L"posx", c.offset);
        xsi.host.AddLight(xsi.host.Root(), L"LightInfinite", false, L"Sun");
        XsiLink link;
        SeenLight seen;
        WatchDeletion(xsi, L"AuxSpotLightForMorvane", seen);
        std::vector<comm::CShadowProjParamSet> sets;
        ASSERT_TRUE(
            link.OnRenderShadow(ShadowRequest(RequestLight(comm::kParallelLight, "Sun")), sets));
        ASSERT_EQ(sets.size(), 1u);
        ASSERT_TRUE(seen.position);
        // The distance at which the narrow cone is as wide as the frame: 200 * 10.5 / 2, about
        // 1050.
        const double r = g * c.s / 2;
        // The object's position is added to the vertices. In the third case x runs from -14 to -4
        // and the object stands at 10, so the centre is -9 + 10 = 1, as in the first case.
        const double cx = (c.lo[0] + c.hi[0]) / 2 + c.offset, cy = (c.lo[1] + c.hi[1]) / 2;
        // The distance counts from the top of the box at z -1, the side nearest to the light, and
        // the light stands over the middle of the box.
        ExpectNear(*seen.position, cx, cy, -1 + r, 1e-6);
        // The frame's origin and its x point, shifted towards the light;
        // the x point's x is half the frame itself.
        const double z = -1 - (g * 0.0005 - r);
        comm::uniVector3D origin, x;
        ToLinkVector(XSI::MATH::CVector3(cx, cy, z), origin);
        ToLinkVector(XSI::MATH::CVector3(c.s / 2, cy, z), x);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(sets[0].first[k], origin[k], 1e-6);
            EXPECT_NEAR(sets[0].third[k], x[k], 1e-6);
        }
        EXPECT_NEAR(sets[0].depthOffset, g, 1e-9);
        EXPECT_EQ(xsi.host.Find(L"AuxSpotLightForMorvane"), nullptr);
        xsi.ExpectLeftAsItWas();
        shadowSets.clear();
    }
}

TEST(XsiLinkShadow, ParallelLightWithoutMeshesMakesNoSet)
{
    RenderedXsi xsi;
    xsi.host.RemoveObject(xsi.host.Find(L"Ground"));
    xsi.host.AddLight(xsi.host.Root(), L"LightInfinite", false, L"Sun");
    XsiLink link;
    std::vector<comm::CShadowProjParamSet> sets;
    // With no mesh there is nothing to frame. The request succeeds without a set and leaves no
    // temporary light.
    EXPECT_TRUE(
        link.OnRenderShadow(ShadowRequest(RequestLight(comm::kParallelLight, "Sun")), sets));
    EXPECT_TRUE(sets.empty());
    EXPECT_EQ(xsi.host.Find(L"AuxSpotLightForMorvane"), nullptr);
}

TEST(XsiLinkShadow, TemporaryLightKeysOnlyWhatDiffersFromTheTemplate)
{
    xsisim::Host host;
    host.SetPlayControl(1, 100);
    comm::uniMatrix3D m;
    m.SetIdentity();
    m.SetTranslation(5, 6, 7);
    const comm::CSceneObjectNode node =
        ShadowLightNode("AuxSpotLightForMorvane", m, {1, 2, 3}, 0.01);
    comm::SceneObjectDesc templateLight(comm::kSpotlight, "template");
    templateLight.DefineObject();
    for (const char* name : {"WCSMatrix", "Target", "Hotspot", "Falloff"})
    {
        const comm::SceneObjectParam& param = node.desc.Block().Param(name);
        // Key 0 repeats the template's value and key 1 holds the wanted one. A single key would
        // mean that the value was taken as equal to the template's and left out.
        ASSERT_EQ(param.Values().size(), 2u) << name;
        EXPECT_EQ(param.Values().begin()->first, 0) << name;
        EXPECT_EQ(std::next(param.Values().begin())->first, 1) << name;
        EXPECT_TRUE(
            hostlink::ValuesEqual(param.Values().begin()->second,
                                  hostlink::ValueAtFrame(templateLight.Block().Param(name), 0)))
            << name;
    }
}

TEST(XsiLinkShadow, FailuresLeaveNoTemporaryLight)
{
    RenderedXsi xsi;
    XsiLink link;
    for (std::int32_t type : {comm::kOmniLight, comm::kParallelLight})
    {
        xsi.host.AddLight(xsi.host.Root(), L"LightInfinite", false, L"Sun");
        comm::CClientRenderParams params = ShadowRequest(RequestLight(type, "Sun"));
        params.viewport.Block() = comm::SceneObjectParamBlock();
        // One shadow size is given back, so the failure comes from the other parameters that are
        // missing. Both light types must then remove what they had made.
        params.viewport.SetParam("XShadowRes", comm::MultiValue::OfInt(8));
        std::vector<comm::CShadowProjParamSet> sets;
        EXPECT_THROW(link.OnRenderShadow(params, sets), comm::ESceneException);
        EXPECT_EQ(xsi.host.Find(L"ShadowTempLight12345"), nullptr);
        EXPECT_EQ(xsi.host.Find(L"AuxSpotLightForMorvane"), nullptr);
    }
    comm::CClientRenderParams huge = ShadowRequest(RequestLight(comm::kOmniLight, "Lamp"));
    // One more than the largest side is refused by an exception, and the result list stays empty.
    huge.viewport.SetParam("XShadowRes", comm::MultiValue::OfInt(kMostRasterSide + 1));
    std::vector<comm::CShadowProjParamSet> sets;
    EXPECT_THROW(link.OnRenderShadow(huge, sets), comm::ESceneException);
    EXPECT_TRUE(sets.empty());
}

TEST(XsiLinkRenderOverLink, RequestsAreAnsweredAndAFailureAnswersOne)
{
    // The second flag loads the installed module, so these requests pass through the link and its
    // window instead of calling a local XsiLink.
    RenderedXsi xsi(true, true);
    xsi.host.AddLight(xsi.host.Root(), L"LightSpot", true, L"Spot");
    xsitest::Application application;
    IDispatch* server = xsi.loaded->server();
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(xsitest::Attach(*xsi.loaded, server, application));
    comm::CClientRenderParams broken = Request(0, 1, 1);
    broken.viewport.Block() = comm::SceneObjectParamBlock();
    // The exception thrown for an empty viewport becomes the answer 1. The next request goes over
    // the same connection and must work.
    EXPECT_EQ(application.notify(xsi.host, comm::kRenderZBuffer,
                                 {broken, comm::CZBuffer(kWidth, kHeight, 1)}),
              1);
    comm::CReceivedMessages depth;
    ASSERT_EQ(application.notify(xsi.host, comm::kRenderZBuffer,
                                 {Request(0, 1, 1), comm::CZBuffer(kWidth, kHeight, 1)}, &depth),
              0);
    ASSERT_EQ(depth.size(), 1u);
    comm::CZBuffer buffer;
    depth[0]->ReadObject(buffer);
    EXPECT_NEAR(buffer[0].At(kWidth / 2, kHeight / 2).depth, -kGroundDistance, 0.5);
    comm::CReceivedMessages shadow;
    // The shadow request travels with an empty set beside it. The answer is one message holding a
    // list of sets.
    ASSERT_EQ(application.notify(xsi.host, comm::kRenderShadow,
                                 {ShadowRequest(RequestLight(comm::kSpotlight, "Spot")),
                                  comm::CShadowProjParamSet()},
                                 &shadow),
              0);
    ASSERT_EQ(shadow.size(), 1u);
    comm::CShadowSetList sets;
    shadow[0]->ReadObject(sets);
    ASSERT_EQ(sets.sets.size(), 1u);
    EXPECT_EQ(sets.sets[0].map.Width(), 8);
    xsi.ExpectLeftAsItWas();
}
} // namespace
