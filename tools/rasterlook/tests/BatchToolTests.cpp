// The batch tools' runs, unattended: the motion blur of a numbered sequence
// and the mip maps of one image, their files read back with ImageMagick and
// compared pixel by pixel with values worked out here.
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/program/TestSupport.h"
#include "tools/rasterlook/batch/MipMaps.h"
#include "tools/rasterlook/batch/MotionBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using mrvtest::FindTool;
using mrvtest::QuoteArgument;

// Returns false instead of skipping, so the test body makes the skip itself. Under continuous
// integration a missing convert is also recorded as a failure; on a person's machine it only leads
// to the skip.
bool NeedConvert()
{
    if (mrvtest::HaveTool("convert"))
        return true;
    EXPECT_FALSE(mrvtest::InContinuousIntegration()) << "ImageMagick's convert is missing";
    return false;
}

// `picture` goes into the command as ImageMagick's own image source, such as "xc:rgb(20,180,40)"
// or "gradient:red-blue". The ASSERT leaves this function alone, so a caller carries on after a
// failure here.
void MakePicture(const std::string& path, const std::string& picture, const char* size = "8x6")
{
    // TrueColor keeps a picture of a single colour from being written with a palette, and the
    // BMP3: prefix fixes the format whatever the file is called.
    const std::string command = QuoteArgument(FindTool("convert")) + " -size " + size + " " +
                                picture + " -type TrueColor " + QuoteArgument("BMP3:" + path);
    ASSERT_TRUE(mrvtest::RunCommand(command)) << command;
}

/// What ImageMagick reads of a picture: its bytes in `map` order ("rgb",
/// "rgba") at 8 bits.
std::vector<unsigned char> Pixels(const std::string& path, const char* map = "rgb")
{
    std::string out;
    // Written to "-" in a raw format there is no header, so the length is width x height x
    // channels: 8 x 6 in "rgb" is 144 bytes. After a failed command the result may be short, which
    // is why callers check the size before they index.
    EXPECT_TRUE(mrvtest::RunCommand(QuoteArgument(FindTool("convert")) + " " + QuoteArgument(path) +
                                        " -depth 8 " + map + ":-",
                                    &out))
        << path;
    return std::vector<unsigned char>(out.begin(), out.end());
}

// Plain ints of one type, so that a pointer to member can choose the channel in the blend test.
struct Colour
{
    int r, g, b;
};
// Neighbouring colours differ in all three channels, so a blend that starts one frame early or
// late gives other values.
constexpr Colour kFrames[] = {{200, 10, 30}, {20, 180, 40}, {60, 70, 250},
                              {250, 250, 0}, {0, 90, 120},  {130, 30, 210}};

// Frames writes the input and fills the job, Run carries it out, and a test may change the job in
// between.
class MotionBlurRun : public ::testing::Test
{
protected:
    /// in0001.bmp ... of the colours; the location on the first.
    void Frames(int count, int oddOne = -1)
    {
        // Files are numbered from 1 but `i` and `oddOne` count from 0: an `oddOne` of 1 makes
        // in0002.bmp the 9 x 6 picture.
        for (int i = 0; i < count; ++i)
        {
            const Colour& c = kFrames[i % 6];
            char name[32];
            std::snprintf(name, sizeof name, "in%04d.bmp", i + 1);
            MakePicture(folder->file(name),
                        "xc:rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                            std::to_string(c.b) + ")",
                        i == oddOne ? "9x6" : "8x6");
        }
        // Comes after the loop because the sequence is looked up from its first file, and the
        // files have to be there by then.
        ASSERT_TRUE(
            PixelMapTools::GetSequence(folder->file("in0001.bmp").c_str(), job.input, false));
        job.count = count;
        // Only the pattern of the names: the run puts the frame number in, so the first file is
        // out0000.bmp.
        job.output = GFile(folder->file("out.bmp").c_str());
        // The divisor of the blend: the weights 0.5, 1 and 0.5 add up to 2.
        job.weightSum = 2;
        // The size of the ordinary frames; a frame of 9 x 6 does not fit it.
        job.width = 8;
        job.height = 6;
        // Pixel sizes of 1 leave the picture unsoftened, so the blend alone decides the values.
        job.pixelSizeX = job.pixelSizeY = 1;
    }
    /// Runs the job; the notifications said.
    std::vector<std::pair<int, bool>> Run()
    {
        std::vector<std::pair<int, bool>> said;
        // The callback holds `said` by reference and so must not be called after Run has returned.
        MotionBlur::Run(
            job, [&](int read, bool ended) { said.emplace_back(read, ended); }, false);
        return said;
    }
    // A file without bytes counts as not there.
    bool Exists(const char* name) { return !mrvtest::ReadBytes(folder->file(name)).empty(); }

    // Held by pointer so that the table of cases can put a new folder in its place for each run.
    std::unique_ptr<mrvtest::ScratchFolder> folder =
        std::make_unique<mrvtest::ScratchFolder>("mrv_motion_blur");
    MotionBlurJob job;
};
} // namespace

TEST_F(MotionBlurRun, OutputFrameKBlendsFramesKToKPlusTwoByTheDefaultWeights)
{
    if (!NeedConvert())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    // Six frames and a window of three: outputs 0 to 2 are expected and a fourth is not. Output 0
    // in red is (0.5 x 200 + 20 + 0.5 x 60) / 2 = 75.
    Frames(6);
    const auto said = Run();
    EXPECT_EQ(job.ending, MotionBlurJob::Ending::Complete);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), std::make_pair(6, true));
    for (int k = 0; k < 3; ++k)
    {
        // Takes the channel as a pointer to member, so one formula serves red, green and blue.
        const auto channel = [&](int Colour::*c)
        {
            const float sum = 0.5f * (kFrames[k].*c / 255.0f) + kFrames[k + 1].*c / 255.0f +
                              0.5f * (kFrames[k + 2].*c / 255.0f);
            // Adding 0.5 before the cut to int rounds to the nearest value, and the limit of 1
            // keeps the result within a byte.
            return int(std::min(sum / 2, 1.0f) * 255 + 0.5f);
        };
        char name[32];
        std::snprintf(name, sizeof name, "out%04d.bmp", k);
        const std::vector<unsigned char> pixels = Pixels(folder->file(name));
        // Has to stop the test on a wrong size, since the loop reads three bytes at a time without
        // a check of its own.
        ASSERT_EQ(pixels.size(), 8u * 6 * 3) << name;
        for (size_t i = 0; i < pixels.size(); i += 3)
        {
            // One step of tolerance for rounding: red of output 1 is (10 + 60 + 125) / 2 = 97.5,
            // which may land on either side.
            ASSERT_NEAR(pixels[i], channel(&Colour::r), 1) << name;
            ASSERT_NEAR(pixels[i + 1], channel(&Colour::g), 1) << name;
            ASSERT_NEAR(pixels[i + 2], channel(&Colour::b), 1) << name;
        }
    }
    EXPECT_FALSE(Exists("out0003.bmp"));
}

TEST_F(MotionBlurRun, ARunEndsWithItsReasonAndWritesOnlyWhatItShould)
{
    if (!NeedConvert())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const struct
    {
        const char* what;
        // `frames` is the number of files made, `count` the total the job asks for; the cases with
        // 0 and 99 set them apart.
        int frames, count, oddOne;
        bool stop;
        const char* output;
        MotionBlurJob::Ending ending;
        int written;
        const char* told; // what the user is told, in part; empty: nothing
    } cases[] = {
        {"three frames: the window is as long as the input", 3, 3, -1, false, "out.bmp",
         MotionBlurJob::Ending::TooFewFrames, 0, "too few frames for the frame weights (3 used)"},
        {"a total of 0 is taken as 1", 6, 0, -1, false, "out.bmp",
         MotionBlurJob::Ending::TooFewFrames, 0, "(1 used)"},
        {"a total above the sequence is taken as its length", 6, 99, -1, false, "out.bmp",
         MotionBlurJob::Ending::Complete, 3, ""},
        {"frame 2 of another size", 6, 6, 1, false, "out.bmp", MotionBlurJob::Ending::SizesDiffer,
         0, "Input frame 1 differs in size"},
        {"stopped: after the frame in hand", 6, 6, -1, true, "out.bmp",
         MotionBlurJob::Ending::Stopped, 1, ""},
        {"a folder that is not there", 6, 6, -1, false, "missing/out.bmp",
         MotionBlurJob::Ending::SaveFailed, 0, "missing/out0000.bmp"},
    };
    for (const auto& test : cases)
    {
        // A folder of its own for each case, so that the count of written files below does not
        // include those of the case before.
        folder = std::make_unique<mrvtest::ScratchFolder>("mrv_motion_blur");
        // The job is the fixture's and lives through the whole table, so what one run left in it
        // has to be reset before the next.
        job.mismatch = -1;
        // Set before the run starts, and still one file is expected: the request takes effect
        // after a frame, not before it.
        job.stop = test.stop;
        Frames(test.frames, test.oddOne);
        // Must follow Frames, which sets the count and the output name itself and would overwrite
        // these.
        job.count = test.count;
        job.output = GFile(folder->file(test.output).c_str());
        const auto said = Run();
        EXPECT_EQ(job.ending, test.ending) << test.what;
        const std::string told = job.ending_text().c_str();
        if (*test.told)
            EXPECT_NE(told.find(test.told), std::string::npos) << told;
        else
            EXPECT_EQ(told, "") << test.what;
        // The end is always said, once, last.
        ASSERT_FALSE(said.empty()) << test.what;
        EXPECT_TRUE(said.back().second) << test.what;
        int written = 0;
        // Looks for one name more than a complete run of six frames writes, so a surplus file
        // shows as 4 instead of 3.
        for (const char* name : {"out0000.bmp", "out0001.bmp", "out0002.bmp", "out0003.bmp"})
            written += Exists(name);
        EXPECT_EQ(written, test.written) << test.what;
        // `mismatch` counts from 0, like `oddOne` and the number in the message: 1 stands for
        // in0002.bmp.
        if (test.ending == MotionBlurJob::Ending::SizesDiffer)
            EXPECT_EQ(job.mismatch, test.oddOne) << test.what;
        if (test.ending == MotionBlurJob::Ending::SaveFailed)
            EXPECT_EQ(std::string(job.failedFile.c_str()), folder->file("missing/out0000.bmp"));
    }
}

TEST(MotionBlur, NamesCarryTheFrameNumberAsTheirPatternSays)
{
    // Only names are formed here; no file is touched. The number is filled up to four digits, 12
    // giving 0012, and `naming` decides whether it goes before or after the extension.
    MotionBlurJob job;
    job.output = GFile("/tmp/shots/blur.tga");
    const struct
    {
        int naming;
        const char* name;
    } cases[] = {{MotionBlurJob::NameNumberExt, "/tmp/shots/blur0012.tga"},
                 {MotionBlurJob::NameDotNumberExt, "/tmp/shots/blur.0012.tga"},
                 {MotionBlurJob::NameExtDotNumber, "/tmp/shots/blur.tga.0012"}};
    for (const auto& test : cases)
    {
        job.naming = test.naming;
        EXPECT_EQ(std::string(job.output_name(12).c_str()), test.name);
    }
}

TEST(MotionBlur, PixelSizesOfOneLeaveThePictureAndTwoAverageThreeByThree)
{
    PixelMap dot(5, 5, AbstractImage::RGBAlpha), out(5, 5, AbstractImage::RGBAlpha);
    // A single white pixel in the middle shows exactly how far the softening reaches.
    dot.set_pixel(2, 2, RGB_Color(255, 255, 255));
    MotionBlur::Soften(dot, 1, 1, out);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(out.get_pixel(x, y), dot.get_pixel(x, y));
    // The second call writes into the same `out`, so values of the first must be replaced.
    MotionBlur::Soften(dot, 2, 2, out);
    // 255 / 9 inside, rounded; the border keeps its own.
    EXPECT_EQ(out.get_pixel(2, 2), RGB_Color(28, 28, 28));
    // The square around (1, 3) covers x 0 to 2 and y 2 to 4 and so has the white pixel in its
    // corner.
    EXPECT_EQ(out.get_pixel(1, 3), RGB_Color(28, 28, 28));
    EXPECT_EQ(out.get_pixel(0, 2), RGB_Color(0, 0, 0));
}

TEST(MipMaps, TheDefaultsWriteSixSquaresFrom128To4)
{
    if (!NeedConvert())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder folder("mrv_mipmaps");
    // Not square: stretched.
    MakePicture(folder.file("in.bmp"), "gradient:red-blue", "40x20");
    std::unique_ptr<PixelMap> input(PixelMapTools::LoadFromFile(folder.file("in.bmp").c_str()));
    ASSERT_TRUE(input);
    GFile failed;
    const auto written = MipMaps::Generate(*input, GFile(folder.file("tree.tga").c_str()),
                                           MipMapSettings(), false, &failed);
    // The result has one entry for each file written; a failure to write the first one leaves it
    // empty, as checked further down.
    ASSERT_EQ(written.size(), 6u);
    for (int size : {128, 64, 32, 16, 8, 4})
    {
        const std::string name = folder.file("tree_" + std::to_string(size) + ".tga");
        EXPECT_EQ(mrvtest::IdentifyPicture(name),
                  std::to_string(size) + " " + std::to_string(size));
    }
    EXPECT_TRUE(mrvtest::ReadBytes(folder.file("tree_256.tga")).empty());

    // A folder that is not there: the file is named.
    EXPECT_TRUE(MipMaps::Generate(*input, GFile(folder.file("no/tree.tga").c_str()),
                                  MipMapSettings(), false, &failed)
                    .empty());
    // The largest of the default sizes is tried first, so it is the one reported.
    EXPECT_EQ(std::string(failed.c_str()), folder.file("no/tree_128.tga"));
}

TEST(MipMaps, TheKeyColourBecomesTransparentAndAClearImageOpaque)
{
    if (!NeedConvert())
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder folder("mrv_mipmaps_key");
    // 4 x 4 written at 4: the pixels as they are. One pixel is the key, the
    // others one step away from it in one channel.
    PixelMap input(4, 4, AbstractImage::RGBAlpha);
    // Column 1 gets (11, 20, 30), column 2 (10, 21, 30), columns 0 and 3 (10, 20, 31): each misses
    // the key by one, so a comparison with tolerance or of fewer channels would clear too many
    // pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            input.set_pixel(x, y, RGB_Color(10 + (x == 1), 20 + (x == 2), 30 + (x != 1 && x != 2)));
    input.set_pixel(3, 2, RGB_Color(10, 20, 30));
    MipMapSettings settings;
    // Clears the defaults first; entry 7 is the size 4, so exactly one file comes out.
    settings.sizes.fill(false);
    settings.sizes[7] = true;
    settings.keyToAlpha = true;
    // Off, so that the colours reach the file unchanged and the key pixel can still be recognised
    // by its 10, 20, 30.
    settings.unpremultiply = false;
    settings.key = RGB_Color(10, 20, 30);
    GFile failed;
    PixelMap keyed(input);
    ASSERT_EQ(
        MipMaps::Generate(keyed, GFile(folder.file("k.tga").c_str()), settings, false, &failed)
            .size(),
        1u);
    // ImageMagick's alpha: 0 on the key alone.
    const std::vector<unsigned char> rgba = Pixels(folder.file("k_4.tga"), "rgba");
    ASSERT_EQ(rgba.size(), 4u * 4 * 4);
    int clear = 0, opaque = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        // Adds 1 for a pixel that matches. With 1 clear and 15 opaque all 16 are accounted for, so
        // none is half transparent.
        clear += rgba[i + 3] == 0 && rgba[i] == 10 && rgba[i + 1] == 20 && rgba[i + 2] == 30;
        opaque += rgba[i + 3] == 255;
    }
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(opaque, 15);

    // No key, an image clear everywhere (alpha 0 in its file): opaque.
    ASSERT_TRUE(mrvtest::RunCommand(QuoteArgument(FindTool("convert")) + " -size 4x4 " +
                                    QuoteArgument("xc:rgba(10,20,30,0)") + " " +
                                    QuoteArgument(folder.file("clear.tga"))));
    std::unique_ptr<PixelMap> clearImage(
        PixelMapTools::LoadFromFile(folder.file("clear.tga").c_str()));
    ASSERT_TRUE(clearImage);
    // The other settings stay as above: still the one size of 4, still without unpremultiplying.
    settings.keyToAlpha = false;
    ASSERT_EQ(MipMaps::Generate(*clearImage, GFile(folder.file("p.tga").c_str()), settings, false,
                                &failed)
                  .size(),
              1u);
    const std::vector<unsigned char> made = Pixels(folder.file("p_4.tga"), "rgba");
    ASSERT_EQ(made.size(), 4u * 4 * 4);
    for (size_t i = 3; i < made.size(); i += 4)
        EXPECT_EQ(made[i], 255);
}

TEST(MipMaps, UnpremultiplyingDividesByAlphaAndClampsAt255)
{
    // The library keeps 255 less the opacity.
    PixelMap image(3, 1, AbstractImage::RGBAlpha);
    // An opacity of 128 is stored as 127, and the stored value is unchanged afterwards.
    image.set_pixel(0, 0, RGBA_Color(100, 200, 60, 255 - 128));
    // Stored 255 is an opacity of 0, by which nothing can be divided; the colour passed to the
    // call is used instead.
    image.set_pixel(1, 0, RGBA_Color(5, 6, 7, 255));
    image.set_pixel(2, 0, RGBA_Color(40, 50, 60, 0));
    MipMaps::Unpremultiply(image, RGB_Color(0, 0, 0));
    // x 255 / 128, truncated: 199.2, 398.4 (clamped), 119.5.
    EXPECT_EQ(image.get_rgba(0, 0), RGBA_Color(199, 255, 119, 127));
    EXPECT_EQ(image.get_rgba(1, 0), RGBA_Color(0, 0, 0, 255)) << "clear: the key colour";
    EXPECT_EQ(image.get_rgba(2, 0), RGBA_Color(40, 50, 60, 0)) << "opaque: unchanged";
}
