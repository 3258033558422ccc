// The link's mental ray volume shaders, run by the stand-in renderer's
// harness on a 64 x 48 picture: a wall at camera depth -50 coloured
// ((column mod 8) / 8, (raster row mod 8) / 8, 1/4) per pixel and grey in
// raster rows 0 to 3, nothing to hit in the top eight raster rows, and with
// --pane a pane at depth -20 of colour (3/4, 3/4, 1/4) and alpha 1/2 over
// the left half. Pixel (x, y) has its centre at raster (x, y), y up, so the
// coverage shader's rows are the buffer's 48 - y (raster rows 0 and 1 both
// land in row 47, and row 0 gets none), the depth shader's 47 - y.
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace comm;

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 48;

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// A hand-over block: the buffer, the render parameters, the focal factor,
/// the camera, and for render type 1 the client's own sets.
Bytes HandOverBlock(const CStreamable& buffer, const CClientRenderParams& params,
                    const std::vector<CShadowProjParamSet>& clientSets = {})
{
    CMessageArchive archive;
    uniMatrix3D camera;
    camera.SetIdentity();
    archive.WriteObject(buffer).WriteObject(params).WriteDouble(1.3).WriteObject(camera);
    if (params.renderType == kRenderWithShadowMaps)
    {
        archive.WriteInt32(std::int32_t(clientSets.size()));
        for (const CShadowProjParamSet& set : clientSets)
            archive.WriteObject(set);
    }
    std::unique_ptr<std::uint8_t[]> block = archive.TakeBlock();
    return Bytes(block.get(), block.get() + BlockSize(block.get()));
}

/// The wall's colour at a pixel, as the harness makes it.
double WallRed(int column)
{
    return float(column % 8) / 8.0f;
}
double WallGreen(int rasterRow)
{
    return float(rasterRow % 8) / 8.0f;
}

std::uint32_t Word(double r, double g, double b, double fourth)
{
    const auto c = [](double v) { return unsigned(255.0 * v); };
    return MakeColourWord(c(r), c(g), c(b), c(fourth));
}

/// One run of the harness: what it said (standard output, then standard
/// error) and what the shader left.
struct HarnessRun
{
    bool ran = false;
    DWORD exitCode = 1;
    std::string said;
    Bytes left;
    Bytes picture;
};

class Harness
{
public:
    Harness() { EXPECT_FALSE(m_scratch.path().empty()); }

    std::string File(const std::string& name) const { return m_scratch.file(name); }

    HarnessRun operator()(std::vector<std::string> args)
    {
        const std::string left = File("left.bin"), picture = File("picture.ppm");
        std::string line = mrvtest::QuoteArgument(MRV_STANDIN_HARNESS);
        args.insert(args.end(),
                    {"--temp-folder", m_scratch.path(), "--output", left, "--picture", picture});
        for (const std::string& a : args)
            line += " " + mrvtest::QuoteArgument(a);
        std::remove(left.c_str());
        HarnessRun run;
        const std::string errors = File("errors.txt");
        run.ran = mrvtest::RunProgram(line, &run.said, &run.exitCode, errors);
        const Bytes told = ReadBytes(errors);
        run.said.append(told.begin(), told.end());
        EXPECT_TRUE(run.ran && run.exitCode == 0) << line << "\n" << run.said;
        run.left = ReadBytes(left);
        run.picture = ReadBytes(picture);
        return run;
    }

    /// A run of a shader with the driver's module, a hand-over block and
    /// more options.
    HarnessRun Shade(const char* shader, const Bytes& block, std::vector<std::string> more = {})
    {
        WriteBytes(File("block.bin"), block);
        std::vector<std::string> args = {"--shader",         shader,    "--driver",
                                         MRV_STANDIN_DRIVER, "--block", File("block.bin")};
        args.insert(args.end(), more.begin(), more.end());
        return (*this)(args);
    }

private:
    mrvtest::ScratchFolder m_scratch{"mrv-mentalray-"};
};

template <class Buffer> Buffer BufferLeft(const HarnessRun& run)
{
    Buffer buffer;
    CMessageArchive archive(run.left.data(), run.left.size());
    archive.ReadObject(buffer);
    return buffer;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

/// A projection set that shadows every point with a map of one depth: its
/// projection puts every point at the map's middle at depth 0.
CShadowProjParamSet ShadowingEverything(bool axesExchanged)
{
    CShadowProjParamSet set;
    set.projection[3][0] = 0.5;
    // The application's sets reach the shaders with their axes 1 and 2
    // exchanged, so their map's v is sent as column 1.
    set.projection[3][axesExchanged ? 1 : 2] = 0.5;
    set.projection[3][3] = 1.0;
    set.map = CShadowBuffer(1, 1);
    set.map.At(0, 0) = 10.0f;
    set.depthOffset = 1.0;
    return set;
}
} // namespace

TEST(VolumeShaders, EachLibraryExportsItsFiveEntryPointsAndNothingElse)
{
    for (const std::string name : {"LinkAVolumeShader", "LinkZVolumeShader"})
    {
        const std::string library = name[4] == 'A' ? MRV_COVERAGE_SHADER : MRV_DEPTH_SHADER;
        std::string symbols;
        ASSERT_TRUE(mrvtest::RunCommand("nm -D --defined-only " + library, &symbols));
        std::vector<std::string> names;
        for (std::size_t at = 0; at < symbols.size();)
        {
            const std::size_t end = symbols.find('\n', at);
            const std::string line = symbols.substr(at, end - at);
            const std::size_t blank = line.rfind(' ');
            if (blank != std::string::npos && line.find(" A ") == std::string::npos)
                names.push_back(line.substr(blank + 1));
            at = end == std::string::npos ? symbols.size() : end + 1;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{name, name + "_exit", name + "_init",
                                                   name + "_version", "miSetModuleHandle"}))
            << symbols;
    }
}

TEST(CoverageShader, FragmentsBetweenTheRaysStartAndItsHitAreCompositedInFront)
{
    CABuffer application(kWidth, kHeight, 1);
    CABufferPixel& p = application[0].At(10, 20); // raster row 28
    p.Append({MakeColourWord(200, 100, 50, 128), -5.0f, -1});
    p.Append({MakeColourWord(40, 80, 160, 64), -20.0f, -1});
    p.Append({MakeColourWord(255, 255, 255, 0), -20.0f, -1}); // as deep as the one before
    p.Append({MakeColourWord(0, 255, 0, 0), -60.0f, -1});     // behind the wall
    Harness harness;
    const HarnessRun run = harness.Shade(MRV_COVERAGE_SHADER, HandOverBlock(application, {}));
    EXPECT_NE(run.said.find("shader version 1"), std::string::npos);
    const CABuffer output = BufferLeft<CABuffer>(run);
    ASSERT_EQ(output.FrameCount(), 1);

    double r = 0, g = 0, b = 0, t = 1;
    r += t * 200 / 255.0;
    g += t * 100 / 255.0;
    b += t * 50 / 255.0;
    t *= 128 / 255.0;
    r += t * 40 / 255.0;
    g += t * 80 / 255.0;
    b += t * 160 / 255.0;
    t *= 64 / 255.0;
    const CABufferPixel& composited = output[0].At(10, 20);
    ASSERT_EQ(composited.Size(), 1u);
    EXPECT_EQ(composited[0].colour,
              Word(r + t * WallRed(10), g + t * WallGreen(28), b + t * 0.25, 0.0));
    EXPECT_EQ(composited[0].depth, -50.0f);
    EXPECT_EQ(composited[0].tag, -1);

    // A pixel without fragments keeps the wall's own colour, opaque.
    const CABufferPixel& plain = output[0].At(30, 20);
    ASSERT_EQ(plain.Size(), 1u);
    EXPECT_EQ(plain[0].colour, Word(WallRed(30), WallGreen(28), 0.25, 0.0));
}

TEST(CoverageShader, OnlyTheFirstEyeSampleAndTheTransparentRaysBeforeItAreRecorded)
{
    Harness harness;
    const Bytes block = HandOverBlock(CABuffer(kWidth, kHeight, 1), {});
    const HarnessRun once = harness.Shade(MRV_COVERAGE_SHADER, block, {"--pane"});
    const HarnessRun more =
        harness.Shade(MRV_COVERAGE_SHADER, block, {"--pane", "--samples", "3", "--reflections"});
    EXPECT_EQ(more.left, once.left);

    const CABuffer output = BufferLeft<CABuffer>(once);
    EXPECT_EQ(once.said.find("XsiABuffer: " + std::to_string(once.left.size()) + " bytes") !=
                  std::string::npos,
              true);
    EXPECT_EQ(BlockSize(once.left.data()), once.left.size()); // its length word and 4 bytes
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const CABufferPixel& pixel = output[0].At(x, y);
            if (y == 0)
            {
                ASSERT_TRUE(pixel.Empty());
                continue;
            }
            const int rasterRow = y == kHeight - 1 ? 0 : kHeight - y;
            const bool sky = rasterRow >= 40;
            // Behind the pane: its own fragment at -20, then the transparent
            // ray's at the wall (or at no depth in the sky).
            ASSERT_EQ(pixel.Size(), x < kWidth / 2 ? 2u : 1u) << x << ", " << y;
            EXPECT_EQ(pixel.Back().depth, sky ? -1.0e30f : -50.0f) << x << ", " << y;
            if (x < kWidth / 2)
            {
                EXPECT_EQ(pixel.Front().depth, -20.0f);
            }
            else if (!sky && rasterRow >= 4)
            {
                // Raster y 0 is the bottom row.
                EXPECT_EQ(GreenOf(pixel.Front().colour), unsigned(255.0 * WallGreen(rasterRow)))
                    << y;
            }
        }
    EXPECT_EQ(output[0].At(kWidth - 1, kHeight - 1).Front().colour, Word(0.5, 0.5, 0.5, 0.0));
}

TEST(CoverageShader, ApplicationShadowsDarkenWhatTheClientsDoNot)
{
    Harness harness;
    const CABuffer empty(kWidth, kHeight, 1);
    CClientRenderParams lit;
    const CABuffer plain =
        BufferLeft<CABuffer>(harness.Shade(MRV_COVERAGE_SHADER, HandOverBlock(empty, lit)));
    CClientRenderParams shadowed;
    shadowed.renderType = kRenderWithShadowMaps;
    shadowed.shadowInfos.resize(1);
    shadowed.shadowInfos[0].sets = {ShadowingEverything(true)};
    const CABuffer darker =
        BufferLeft<CABuffer>(harness.Shade(MRV_COVERAGE_SHADER, HandOverBlock(empty, shadowed)));
    const CABuffer clientShadowed = BufferLeft<CABuffer>(harness.Shade(
        MRV_COVERAGE_SHADER, HandOverBlock(empty, shadowed, {ShadowingEverything(false)})));

    const int x = 13, y = 30, rasterRow = kHeight - y;
    EXPECT_EQ(darker[0].At(x, y)[0].colour,
              Word(0.5 * WallRed(x), 0.5 * WallGreen(rasterRow), 0.5 * 0.25, 0.0));
    EXPECT_EQ(plain[0].At(x, y)[0].colour, Word(WallRed(x), WallGreen(rasterRow), 0.25, 0.0));
    EXPECT_TRUE(clientShadowed[0].Pixels() == plain[0].Pixels());
}

TEST(CoverageShader, ABlockThatRunsPastTheMappingIsRefusedAndNothingIsWritten)
{
    Harness harness;
    const Bytes block = HandOverBlock(CABuffer(kWidth, kHeight, 1), {});
    const HarnessRun refused = harness.Shade(MRV_COVERAGE_SHADER, block,
                                             {"--mapping-size", std::to_string(block.size() - 1)});
    EXPECT_NE(refused.said.find("XsiABuffer: none"), std::string::npos) << refused.said;
    EXPECT_TRUE(refused.left.empty());
    // The samples were left alone: the renderer's own picture.
    const HarnessRun own = harness({"--kind", "coverage"});
    EXPECT_EQ(refused.picture, own.picture);
    std::string described;
    ASSERT_TRUE(mrvtest::RunCommand("pnmfile " + harness.File("picture.ppm"), &described));
    EXPECT_NE(described.find("64 by 48"), std::string::npos) << described;
}

TEST(CoverageShader, AnUnboundRendererFunctionIsToldOnceAndTheSamplesChangeNothing)
{
    Harness harness;
    const Bytes block = HandOverBlock(CABuffer(kWidth, kHeight, 1), {});
    const HarnessRun own = harness({"--kind", "coverage"});

    const HarnessRun unbound =
        harness.Shade(MRV_COVERAGE_SHADER, block, {"--module-handle", "none"});
    EXPECT_EQ(Count(unbound.said, "DYNLOAD: dl_handle null\n"), 3u) << unbound.said;
    EXPECT_EQ(unbound.picture, own.picture);
    const CABuffer output = BufferLeft<CABuffer>(unbound);
    for (const CABufferPixel& pixel : output[0].Pixels())
        ASSERT_TRUE(pixel.Empty());

    // A module without the functions: each is named once, with the handle.
    const HarnessRun missing =
        harness.Shade(MRV_COVERAGE_SHADER, block, {"--module-handle", "self"});
    for (const char* name : {"mi_point_to_world", "mi_point_to_camera", "mi_point_to_raster"})
        EXPECT_EQ(Count(missing.said, std::string("dlsym failed on \"") + name + "\" (handle: 0x"),
                  1u)
            << missing.said;
    EXPECT_EQ(missing.picture, own.picture);
}

TEST(DepthShader, EyeSamplesBlendIntoTheBufferByDepth)
{
    CZBuffer application(kWidth, kHeight, 1);
    // Buffer row 10 is raster row 37 here (one below the coverage shader's).
    application[0].At(20, 10) = {MakeColourWord(100, 150, 200, 255), -10.0f}; // opaque, nearer
    Harness harness;
    const Bytes block = HandOverBlock(application, {});
    const HarnessRun run = harness.Shade(MRV_DEPTH_SHADER, block, {"--pane"});
    const CZBuffer output = BufferLeft<CZBuffer>(run);
    ASSERT_EQ(output.FrameCount(), 1);

    // An element with nothing in it takes the nearer, opaque sample.
    const ZBufferElement& taken = output[0].At(40, 10);
    EXPECT_EQ(taken.colour, MakeColourWord(unsigned(255.0 * WallRed(40)),
                                           unsigned(255.0 * WallGreen(37)), 63, 255));
    EXPECT_EQ(taken.depth, -50.0f);
    // A sample behind an opaque element changes nothing but its opacity.
    EXPECT_EQ(output[0].At(20, 10), application[0].At(20, 10));
    // A sample that hit nothing writes nothing.
    EXPECT_EQ(output[0].At(40, 2), ZBufferElement());

    // Transparent rays change nothing.
    const HarnessRun eyeOnly =
        harness.Shade(MRV_DEPTH_SHADER, block, {"--pane", "--eye-volume-only"});
    EXPECT_EQ(eyeOnly.left, run.left);
    EXPECT_NE(run.left, block); // written back
}

TEST(DepthShader, TheRenderersOwnPictureIsTheSameWithAndWithoutTheShader)
{
    Harness harness;
    const Bytes block = HandOverBlock(CZBuffer(kWidth, kHeight, 1), {});
    const std::vector<std::string> scene = {"--pane", "--reflections", "--samples", "2"};
    std::vector<std::string> own = {"--kind", "depth"};
    own.insert(own.end(), scene.begin(), scene.end());
    const HarnessRun without = harness(own);
    const HarnessRun with = harness.Shade(MRV_DEPTH_SHADER, block, scene);
    ASSERT_FALSE(without.picture.empty());
    EXPECT_EQ(with.picture, without.picture);
}

TEST(DepthShader, ABufferThatNoLongerFitsTheMappingIsNotWrittenBack)
{
    Harness harness;
    const Bytes block = HandOverBlock(CZBuffer(kWidth, kHeight, 1), {});
    const std::size_t cut = 4096;
    const HarnessRun run =
        harness.Shade(MRV_DEPTH_SHADER, block, {"--shrink-mapping-to", std::to_string(cut)});
    ASSERT_EQ(run.left.size(), cut); // the start of the block, as the client put it
    EXPECT_TRUE(std::equal(run.left.begin(), run.left.end(), block.begin()));
}

// Several threads sample one pixel at once (the harness hands out the
// passes of the samples over a row one after another), so the pixels
// served and the buffers that samples share are reached from all of them.
TEST(VolumeShaderThreads, EightThreadsLeaveWhatOneLeaves)
{
    Harness harness;
    const struct
    {
        const char* shader;
        Bytes block;
    } shaders[] = {
        {MRV_COVERAGE_SHADER, HandOverBlock(CABuffer(kWidth, kHeight, 1), {})},
        {MRV_DEPTH_SHADER, HandOverBlock(CZBuffer(kWidth, kHeight, 1), {})},
    };
    for (const auto& s : shaders)
    {
        SCOPED_TRACE(s.shader);
        const HarnessRun one = harness.Shade(s.shader, s.block, {"--samples", "2"});
        const HarnessRun eight =
            harness.Shade(s.shader, s.block, {"--samples", "2", "--threads", "8", "--reflections"});
        ASSERT_FALSE(one.left.empty());
        EXPECT_EQ(eight.left, one.left);
    }

    // Behind the pane, transparent rays of one pixel's samples on several
    // threads may all come before its first eye sample is done; each pixel
    // still has its one eye fragment.
    const HarnessRun pane =
        harness.Shade(MRV_COVERAGE_SHADER, shaders[0].block,
                      {"--pane", "--samples", "3", "--threads", "8", "--reflections"});
    const CABuffer output = BufferLeft<CABuffer>(pane);
    for (int y = 1; y < kHeight; ++y)
        for (int x = 0; x < kWidth / 2; ++x)
        {
            const CABufferPixel& pixel = output[0].At(x, y);
            EXPECT_GE(pixel.Size(), 2u);
            EXPECT_EQ(std::count_if(pixel.begin(), pixel.end(),
                                    [](const CABufferElement& e) { return e.depth == -20.0f; }),
                      1);
        }
}
