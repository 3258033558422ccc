// Clipforge's list and its compression run, unattended: the movies read
// back with ffprobe and decoded by ffmpeg, frame by frame against the
// images ImageMagick made.
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/program/TestSupport.h"
#include "tools/clipforge/tests/MovieProbe.h"
#include "tools/clipforge/work/ClipCompression.h"
#include "tools/clipforge/work/ClipList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using mrvtest::FindTool;
using mrvtest::QuoteArgument;

// Whether the outside tools are there, stopping at the first that is missing. It cannot skip the
// test itself, since a skip only leaves the function it stands in, so each test acts on the
// result.
bool NeedTools()
{
    for (const char* tool : {"convert", "ffprobe", "ffmpeg"})
        if (!mrvtest::HaveTool(tool))
        {
            EXPECT_FALSE(mrvtest::InContinuousIntegration()) << tool << " is missing";
            return false;
        }
    return true;
}

// The file names in list order, without folders, so that an order can be compared at a glance.
std::vector<std::string> Names(const ClipList& list)
{
    std::vector<std::string> names;
    for (const GFile& item : list.items())
        names.push_back(item.get_name().c_str());
    return names;
}

// The calls given to a run write into this fixture: what it said and its progress are collected
// here, and `skip` is its answer about unreadable images.
class Clipforge : public ::testing::Test
{
protected:
    /// shot0001.bmp ... of colours of their own, `size` each ("WxH").
    std::vector<GFile> Shots(int count, const std::string& size = "16x12", int odd = -1)
    {
        std::vector<GFile> files;
        for (int i = 1; i <= count; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "shot%04d.bmp", i);
            const std::string path = folder.file(name);
            // Shot 10 is rgb(200,50,88): 600 is brought back into range by the modulo. Red and
            // green have no such guard and hold up to 12 shots.
            const std::string colour = "rgb(" + std::to_string(20 * i) + "," +
                                       std::to_string(250 - 20 * i) + "," +
                                       std::to_string((60 * i) % 256) + ")";
            // The image numbered `odd` gets another size. Numbers start at 1, so the default -1
            // matches none.
            EXPECT_TRUE(mrvtest::RunCommand(QuoteArgument(FindTool("convert")) + " -size " +
                                            (i == odd ? "24x20" : size) + " " +
                                            QuoteArgument("gradient:" + colour + "-white") +
                                            " -type TrueColor " + QuoteArgument("BMP3:" + path)));
            files.emplace_back(path.c_str());
        }
        return files;
    }
    // The answers of a user who is not there. The functions hold `this`, so they must not be used
    // after the fixture is gone, and `skip` is read when the run asks, not when the calls are
    // made.
    ClipCompression::Calls Unattended()
    {
        ClipCompression::Calls calls;
        calls.load = [](const GFile& item) { return PixelMapTools::LoadFromFile(item.c_str()); };
        calls.skipUnreadable = [this](const GFile&) { return skip; };
        calls.replace = [](const GFile&) { return true; };
        calls.say = [this](const std::string& text) { said.push_back(text); };
        calls.progress = [this](int item, int count) { progress.push_back(item * 100 / count); };
        return calls;
    }

    mrvtest::ScratchFolder folder{"mrv_clipforge"};
    bool skip = true;
    std::vector<std::string> said;
    std::vector<int> progress;
};
} // namespace

TEST_F(Clipforge, OneNumberedFileBringsItsSequenceAndTheSelectionMovesAsItSays)
{
    if (!NeedTools())
        MRV_SKIP_UNLESS_CI("ImageMagick or ffmpeg is missing");
    const std::vector<GFile> shots = Shots(10);
    ClipList list;
    // shots[6] is shot0007.bmp, as the vector counts from 0. The result lists the positions of the
    // added items, so its size is the number of new ones.
    EXPECT_EQ(list.add({shots[6]}).size(), 10u);
    EXPECT_EQ(Names(list).front(), "shot0001.bmp");
    EXPECT_EQ(Names(list).back(), "shot0010.bmp");
    // Again: nothing new.
    EXPECT_TRUE(list.add({shots[6]}).empty());
    EXPECT_EQ(list.count(), 10);

    ClipList two;
    // Two files given together are taken as they are; only a single numbered file brings its
    // sequence.
    EXPECT_EQ(two.add({shots[2], shots[4]}), (std::vector<int>{0, 1}));
    EXPECT_EQ(Names(two), (std::vector<std::string>{"shot0003.bmp", "shot0005.bmp"}));

    // {2, 5} up: {1, 4}; the first item cannot go up.
    EXPECT_EQ(list.move({2, 5}, -1), (std::vector<int>{1, 4}));
    EXPECT_EQ(Names(list)[1], "shot0003.bmp");
    EXPECT_EQ(Names(list)[4], "shot0006.bmp");
    // Item 0 has no room, and the unchanged result shows that item 3 stays as well: a selection
    // moves as a whole or not at all.
    EXPECT_EQ(list.move({0, 3}, -1), (std::vector<int>{0, 3}));
    EXPECT_EQ(Names(list)[0], "shot0001.bmp");

    ClipList five;
    five.add({shots[0], shots[1], shots[2], shots[3], shots[4]});
    // The moved items keep their order among themselves, and the others close up behind them.
    EXPECT_EQ(five.move_to({2, 3}, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(Names(five), (std::vector<std::string>{"shot0003.bmp", "shot0004.bmp", "shot0001.bmp",
                                                     "shot0002.bmp", "shot0005.bmp"}));
    // Only the chosen places are reversed. Places 0, 2 and 4 hold shots 3, 1 and 5 and then 5, 1
    // and 3; places 1 and 3 keep theirs.
    five.reverse({0, 2, 4});
    EXPECT_EQ(Names(five)[0], "shot0005.bmp");
    EXPECT_EQ(Names(five)[4], "shot0003.bmp");
    five.remove({1, 3});
    EXPECT_EQ(five.count(), 3);

    ClipList three;
    // a.bmp is never created: the list works on names and does not need the file to exist.
    three.add({GFile(folder.file("a.bmp").c_str()), shots[0], shots[1]});
    EXPECT_EQ(three.caption(0), "Frame 0/3 : a.bmp");
    // One past the last item still gives a caption, with an empty name; a negative index gives
    // none at all.
    EXPECT_EQ(three.caption(3), "Frame 3/3 : ");
    EXPECT_EQ(three.caption(-1), "");
}

TEST_F(Clipforge, TenImagesMakeARawMovieOfTenFramesAtFifteenPerSecond)
{
    if (!NeedTools())
        MRV_SKIP_UNLESS_CI("ImageMagick or ffmpeg is missing");
    const std::vector<GFile> shots = Shots(10);
    const std::string avi = folder.file("movie.avi");
    int written = 0;
    EXPECT_EQ(ClipCompression::Run(shots, ResizeSettings(), GAVICompressionOptions(),
                                   GFile(avi.c_str()), Unattended(), &written),
              ClipCompression::Ending::Complete);
    EXPECT_EQ(written, 10);
    EXPECT_EQ(ProbeMovie(avi, "codec_name,width,height,r_frame_rate,nb_read_frames"),
              "rawvideo,16,12,15/1,10");
    // Progress is told before each item, so the values run 0, 10 and so on to 90, and 100 is not
    // among them.
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress[5], 50);

    // The frames as ffmpeg decodes them are the images.
    std::string frames;
    // Raw bgr24 on standard output is three bytes a pixel, blue first, with no header and no
    // padding between rows or frames.
    ASSERT_TRUE(mrvtest::RunCommand(QuoteArgument(FindTool("ffmpeg")) + " -v error -i " +
                                        QuoteArgument(avi) + " -f rawvideo -pix_fmt bgr24 -",
                                    &frames));
    // 5760 bytes. This must be fatal, since the loop below reads through a pointer without
    // checking bounds.
    ASSERT_EQ(frames.size(), size_t(10 * 16 * 12 * 3));
    for (int f = 0; f < 10; ++f)
    {
        std::unique_ptr<PixelMap> image(PixelMapTools::LoadFromFile(shots[size_t(f)].c_str()));
        ASSERT_TRUE(image);
        int different = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Frame 2, row 1, column 3 begins at (2 * 192 + 16 + 3) * 3 = 1209.
                const auto* p = reinterpret_cast<const unsigned char*>(frames.data()) +
                                (size_t(f) * 12 * 16 + size_t(y) * 16 + size_t(x)) * 3;
                const RGB_Color c = image->get_pixel(x, y);
                // The comparison adds 0 or 1, so this counts differing pixels, not channels.
                different += p[0] != c.blue || p[1] != c.green || p[2] != c.red;
            }
        EXPECT_EQ(different, 0) << "frame " << f;
    }
}

TEST_F(Clipforge, FramesTakeTheGivenSizeOrTheFirstImagesAndRunsEndWithTheirReason)
{
    if (!NeedTools())
        MRV_SKIP_UNLESS_CI("ImageMagick or ffmpeg is missing");
    // The second image is 24x20, between two of 16x12. The runs below reuse one path, which works
    // because the unattended calls allow replacing.
    const std::vector<GFile> shots = Shots(3, "16x12", 2);
    const std::string avi = folder.file("sized.avi");
    ResizeSettings fast;
    fast.mode = ResizeSettings::FastResize;
    fast.width = 320;
    fast.height = 240;
    EXPECT_EQ(ClipCompression::Run({shots[0], shots[1]}, fast, GAVICompressionOptions(),
                                   GFile(avi.c_str()), Unattended()),
              ClipCompression::Ending::Complete);
    EXPECT_EQ(ProbeMovie(avi, "width,height,nb_read_frames"), "320,240,2");

    // Mode 0 with the second image larger: every frame of the first's size.
    EXPECT_EQ(ClipCompression::Run(shots, ResizeSettings(), GAVICompressionOptions(),
                                   GFile(avi.c_str()), Unattended()),
              ClipCompression::Ending::Complete);
    EXPECT_EQ(ProbeMovie(avi, "width,height,nb_read_frames"), "16,12,3");

    // An item that is not an image: skipped on Yes, the end on No.
    const GFile missing(folder.file("gone.bmp").c_str());
    int written = 0;
    skip = true;
    EXPECT_EQ(ClipCompression::Run({shots[0], missing, shots[1]}, ResizeSettings(),
                                   GAVICompressionOptions(), GFile(avi.c_str()), Unattended(),
                                   &written),
              ClipCompression::Ending::Complete);
    // A skipped item is not counted as a frame.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(ProbeMovie(avi, "nb_read_frames"), "2");
    skip = false;
    EXPECT_EQ(ClipCompression::Run({shots[0], missing, shots[1]}, ResizeSettings(),
                                   GAVICompressionOptions(), GFile(avi.c_str()), Unattended(),
                                   &written),
              ClipCompression::Ending::UnreadableImage);
    // The first image was written before the missing one ended the run, and the count is given for
    // a failed run too.
    EXPECT_EQ(written, 1);

    // A folder that is not there: message 10010.
    const std::string nowhere = folder.file("no/movie.avi");
    EXPECT_EQ(ClipCompression::Run(shots, ResizeSettings(), GAVICompressionOptions(),
                                   GFile(nowhere.c_str()), Unattended()),
              ClipCompression::Ending::CannotOpen);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Can't open AVI file:\n" + nowhere);
}

TEST(ClipforgeSettings, TheResizeValueKeepsModeWidthAndHeightInNineBytes)
{
    ResizeSettings settings;
    settings.mode = ResizeSettings::SmoothResize;
    settings.width = 320;
    settings.height = 70000;
    const std::vector<unsigned char> bytes = settings.stored();
    // Low byte first: 320 is 0x140, stored as 64, 1, 0, 0, and 70000 is 0x11170, stored as 0x70,
    // 0x11, 1, 0. The height is above 65535 so that the third byte is tested too.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{2, 64, 1, 0, 0, 0x70, 0x11, 1, 0}));
    ResizeSettings back;
    ASSERT_TRUE(back.restore(bytes.data(), bytes.size()));
    EXPECT_EQ(back.mode, 2);
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 70000);
    // Too short or of an unknown mode: refused, unchanged.
    const unsigned char bad[9] = {7, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_FALSE(back.restore(bad, sizeof bad));
    EXPECT_FALSE(back.restore(bytes.data(), 8));
    EXPECT_EQ(back.width, 320);
}
