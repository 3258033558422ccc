// Rasterlook as a person uses it: the program started on an X screen of its
// own with an image on its command line, its commands given as the menu
// gives them, its state read from what it says, the screen taken by xwd and
// compared with the image pixel by pixel.
#include "base/GObjectPlace.h"
#include "image/PixelMapTools.h"
#include "platform/program/DisplayStage.h"
#include "render/Z_Buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace mrvtest;

// Everything starts at -1, so a field that the answer did not fill fails a comparison with 0 as
// well as one with 1.
struct State
{
    int width = -1, height = -1, zbuffer = -1, depthView = -1, scrollX = -1, scrollY = -1;
    int copy = -1, next = -1, previous = -1, clipboard = -1, popups = -1;
    RECT frame{};
    std::string title, path;
};

// The stage supplies the X screen and the folder of the test's files; Start runs the program on
// it, and Ask reads back what the program says of itself.
class RasterlookDisplay : public ::testing::Test
{
protected:
    // The stage is a member and so already built here; a text in `skip` is its reason for not
    // being usable. Under continuous integration that reason is recorded as a failure too.
    void SetUp() override
    {
        if (!stage.skip.empty())
        {
            EXPECT_FALSE(InContinuousIntegration()) << stage.skip;
            MRV_SKIP_UNLESS_CI(stage.skip);
        }
    }

    /// A colour test picture by ImageMagick: a gradient with marks.
    std::string Picture(const std::string& name, int width = 180, int height = 120)
    {
        const std::string path = stage.file(name);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // The marks are not symmetrical, so a picture shifted, mirrored or with swapped channels
        // does not compare equal. In a picture of 40 x 30 the circle falls outside and only part
        // of the rectangle is left.
        EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " -size " + size +
                               " gradient:red-blue -fill yellow -draw " +
                               QuoteArgument("rectangle 10,10 60,40") + " -fill lime -draw " +
                               QuoteArgument("circle 120,80 140,90") + " -type TrueColor " +
                               QuoteArgument("BMP3:" + path)));
        return path;
    }

    // Returns without waiting for the window: tests wait for "SHOWN" before they ask for the state
    // or take the screen.
    std::unique_ptr<ScriptedApp> Start(const std::vector<std::string>& args = {})
    {
        // The arguments follow the program's path in the order given, which matters where "1"
        // stands before the file name.
        std::vector<std::string> command{InProgramFolder("rasterlook")};
        command.insert(command.end(), args.begin(), args.end());
        return std::make_unique<ScriptedApp>(stage.x(), command, stage.env({"MRV_SCRIPTED=1"}));
    }

    // Sends the "state" command and takes the answer apart. The numbers are separated by blanks;
    // the title and the path, which may contain blanks themselves, come last as one piece of text.
    static State Ask(ScriptedApp& app)
    {
        State s;
        const std::string line = app.ask("state", "STATE ");
        char path[1024] = {};
        // Read as long to agree with %ld and converted to LONG afterwards, as the two need not be
        // the same type.
        long l = 0, t = 0, r = 0, b = 0;
        // Reading stops at the first item that does not fit, and the later ones keep their -1. The
        // limit of 1023 leaves room for the closing zero in `path`.
        std::sscanf(line.c_str(),
                    "STATE image %d %d zbuffer %d depthview %d scroll %d %d copy %d next %d "
                    "previous %d clipboard %d popups %d frame %ld %ld %ld %ld title %1023[^\n]",
                    &s.width, &s.height, &s.zbuffer, &s.depthView, &s.scrollX, &s.scrollY, &s.copy,
                    &s.next, &s.previous, &s.clipboard, &s.popups, &l, &t, &r, &b, path);
        s.frame = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
        const std::string rest = path;
        // Splits at the last " path ", so a title that contains these words stays whole: "a.bmp -
        // Rasterlook path /x/a.bmp" gives the title "a.bmp - Rasterlook" and, six characters on,
        // the path "/x/a.bmp".
        const size_t at = rest.rfind(" path ");
        // Without a " path " the position is the largest size_t, and the limit then takes the
        // whole text as the title.
        s.title = rest.substr(0, std::min(at, rest.size()));
        s.path = at == std::string::npos ? std::string() : rest.substr(at + 6);
        // An answer is followed by another "SHOWN"; waiting for it here lets a test go straight on
        // to take the screen.
        app.waitFor("SHOWN\n");
        return s;
    }

    /// The view's rectangle once the program has shown it again.
    static RECT ViewAfter(ScriptedApp& app, const std::string& command)
    {
        app.say(command);
        State s = Ask(app);
        (void)s;
        RECT view{};
        ParseAnnouncedView(app.said().substr(app.said().rfind("READY")), &view);
        return view;
    }

    // Names the tools that the whole fixture needs; tests that press keys look for xdotool
    // themselves.
    DisplayStage stage{{.tools = {"xwd", "convert"}, .prefix = "mrv-rasterlook-"}};
};

/// The pixels of the screen in `view` equal the picture at the top left.
void ExpectShown(const XwdImage& screen, const RECT& view, const PixelMap& picture)
{
    // Counts the differences and checks once, so a shifted picture gives one failure with a number
    // instead of thousands.
    int different = 0;
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            // Red goes into the highest of the three bytes, as in the screen's pixels: yellow
            // (255, 255, 0) is 0xFFFF00. The mask below drops the fourth byte, which is no part of
            // the colour.
            const uint32_t want = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
            different += (screen.At(view.left + x, view.top + y) & 0xFFFFFF) != want;
        }
    EXPECT_EQ(different, 0);
}
} // namespace

TEST_F(RasterlookDisplay, AnImageIsShownOneToOneAtTheTopLeftAndCopiedAsItIs)
{
    const std::string a = Picture("a.bmp");
    auto app = Start({a});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    // Kept for later: its frame is what the screenshot is cropped to.
    State state = Ask(*app);
    EXPECT_EQ(state.width, 180);
    // The scrolled area is exactly the picture, 180 x 120, with no margin.
    EXPECT_EQ(state.scrollX, 180);
    EXPECT_EQ(state.scrollY, 120);
    EXPECT_EQ(state.copy, 1);
    EXPECT_EQ(state.zbuffer, 0);

    RECT view{};
    // The view may have been announced more than once; the last "READY" has the rectangle that
    // holds now.
    ASSERT_TRUE(ParseAnnouncedView(app->said().substr(app->said().rfind("READY")), &view));
    // The right and bottom edges lie just outside the view, so a plain difference is its size.
    EXPECT_EQ(view.right - view.left, 180);
    EXPECT_EQ(view.bottom - view.top, 120);
    XwdImage screen;
    const std::string dump = stage.file("rasterlook.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    // Read from the file again, independently of the program, and freed by the unique_ptr.
    std::unique_ptr<PixelMap> picture(PixelMapTools::LoadFromFile(a.c_str()));
    ASSERT_TRUE(picture);
    ExpectShown(screen, view, *picture);
    EXPECT_TRUE(KeepScreenshot(dump, "rasterlook-image.png", CropOf(state.frame)));

    // Edit Copy: a 24-bit bitmap equal to the image.
    app->say("command 57634");
    // Asks again until the state reports it, because the copy need not be done by the first
    // answer.
    ASSERT_TRUE(WaitUntil([&] { return Ask(*app).clipboard == 1; })) << app->said();
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, StartedByTheApplicationItOpensTheFileAfterTheOne)
{
    const std::string a = Picture("a.bmp", 40, 30);
    // The "1" ahead of the file is what sets this start apart from a person's, which has the file
    // alone.
    auto app = Start({"1", a});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    const State state = Ask(*app);
    EXPECT_EQ(state.path, a);
    EXPECT_EQ(state.width, 40);
    EXPECT_EQ(state.title, "a.bmp - Rasterlook");
    // Closed before the registry file is read, so that whatever the program writes on its way out
    // is included.
    EXPECT_EQ(app->close(), 0u);
    // The application's picture (a file of its own, gone once it is done)
    // is kept out of the recent files; a picture opened by a person is not.
    const auto recent = [&](const std::string& path)
    {
        const std::vector<unsigned char> bytes = ReadBytes(stage.file("registry"));
        return std::string(bytes.begin(), bytes.end()).find(path) != std::string::npos;
    };
    // Proves something only together with the last check: that one shows that a path which was
    // recorded is found by this search.
    EXPECT_FALSE(recent(a));
    const std::string b = Picture("b.bmp", 40, 30);
    app = Start({b});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    EXPECT_EQ(app->close(), 0u);
    EXPECT_TRUE(recent(b));
}

TEST_F(RasterlookDisplay, WithoutAnImageTheViewIsAnEmptyAreaAndCopyIsOff)
{
    auto app = Start();
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    const State state = Ask(*app);
    EXPECT_EQ(state.width, 0);
    // Without an image the area has a fixed size of 300 x 100, and the view is just as large.
    EXPECT_EQ(state.scrollX, 300);
    EXPECT_EQ(state.scrollY, 100);
    EXPECT_EQ(state.copy, 0);
    EXPECT_EQ(state.zbuffer, 0);
    RECT view{};
    ASSERT_TRUE(ParseAnnouncedView(app->said().substr(app->said().rfind("READY")), &view));
    EXPECT_EQ(view.right - view.left, 300);
    EXPECT_EQ(view.bottom - view.top, 100);
    XwdImage screen;
    ASSERT_TRUE(TakeXScreen(stage.x(), stage.file("empty.xwd"), &screen));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // A COLORREF has red in its lowest byte, the screen in the third, so the channels have to be
    // put together again in the other order.
    const uint32_t rgb =
        uint32_t(GetRValue(window)) << 16 | uint32_t(GetGValue(window)) << 8 | GetBValue(window);
    // All 30000 pixels have to be the window colour, so a stray mark anywhere in the view is
    // noticed.
    EXPECT_EQ(CountColour(screen, view, rgb), 300 * 100);
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, ADepthBufferShowsItsDepthsAsGreyBands)
{
    // Depths along the top row: none, exactly 1e20, 0.4, 128, 10.3 and a
    // gradient below.
    Z_Buffer depths(64, 32);
    // The depth grows by 1 to the right and by a quarter downwards, so neighbouring pixels get
    // different greys and swapped axes would show.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            depths.SetDepth(x, y, float(x) + float(y) / 4);
    // Replaces the first six depths of the top row with the limits: just above 1e20, exactly on
    // it, below the first step, a full cycle of greys, an ordinary value, and one beyond 1e6.
    const float row[] = {1e21f, 1e20f, 0.4f, 128.0f, 10.3f, 2e6f};
    for (int x = 0; x < 6; ++x)
        depths.SetDepth(x, 0, row[x]);
    const std::string path = stage.file("depths.zbuf");
    ASSERT_TRUE(GObjectPlace(path.c_str(), 1).put(&depths));

    auto app = Start({path});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    State state = Ask(*app);
    ASSERT_EQ(state.zbuffer, 1) << app->said();
    // A depth buffer opens as a picture first; the grey bands appear on command only.
    EXPECT_EQ(state.depthView, 0);

    app->say("command 32771");
    // Stores each answer in `state`, so that the frame used for the screenshot below belongs to
    // the depth view.
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).depthView == 1; }));
    RECT view{};
    // Read again after the switch rather than before, so that the pixels are looked up where the
    // view is now.
    ASSERT_TRUE(ParseAnnouncedView(app->said().substr(app->said().rfind("READY")), &view));
    XwdImage screen;
    const std::string dump = stage.file("depths.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    const auto at = [&](int x, int y) { return screen.At(view.left + x, view.top + y) & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0x004080u) << "no surface";
    EXPECT_EQ(at(1, 0), 0x000000u) << "exactly 1e20 is a surface, far away";
    EXPECT_EQ(at(2, 0), 0xFFFFFFu) << "0.4";
    // 2 x 128 is 256, whose low eight bits are 0: the cycle starts again at white.
    EXPECT_EQ(at(3, 0), 0xFFFFFFu) << "128: a whole band on";
    // 2 x 10.3 is 20.6, cut to 20; 255 - 20 is 235, or 0xEB.
    EXPECT_EQ(at(4, 0), 0xEBEBEBu) << "10.3: 255 - 20";
    EXPECT_EQ(at(5, 0), 0x000000u) << "beyond 1e6";
    // Below: 255 - (2 (x + y / 4) mod 256).
    for (const POINT p : {POINT{10, 8}, POINT{63, 31}, POINT{33, 5}})
    {
        // At (10, 8) the depth is 12, so the grey is 255 - 24 = 231. At (63, 31) it is 70.75;
        // doubled and cut that is 141, and the grey is 114.
        const int grey = 255 - (int(2 * (float(p.x) + float(p.y) / 4)) & 255);
        // The factor repeats the grey in all three channels: 231 becomes 0xE7E7E7.
        EXPECT_EQ(at(p.x, p.y), uint32_t(grey * 0x010101)) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(KeepScreenshot(dump, "rasterlook-zdepth.png", CropOf(state.frame)));

    // Off again: the picture.
    app->say("command 32771");
    // The same command switches back, so it is a toggle and sending it twice restores the picture.
    ASSERT_TRUE(WaitUntil([&] { return Ask(*app).depthView == 0; }));
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, NextAndPreviousFollowNameOrderAndStopAtTheEnds)
{
    // Made out of order, so that the order of creation cannot pass for the order of names. The
    // letter sets the width, a 40, b 41 and c 42, which tells the pictures apart by size as well
    // as by path.
    for (const char* name : {"b.bmp", "a.bmp", "c.bmp"})
        Picture(name, 40 + name[0] - 'a', 30);
    // Both names sort after c.bmp. If files of other kinds were counted, "next" would still be
    // possible at c.bmp.
    WriteText(stage.file("notes.txt"), "not a picture");
    WriteText(stage.file("d.unknown"), "not a picture either");
    auto app = Start({stage.file("b.bmp")});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    State state = Ask(*app);
    EXPECT_EQ(state.next, 1);
    EXPECT_EQ(state.previous, 1);

    const struct
    {
        unsigned command;
        const char* opened;
        // `next` and `previous` tell whether the command is available after the step: 0 and 1 at
        // the last picture, 1 and 0 at the first.
        int width, next, previous;
    } steps[] = {
        {32772, "c.bmp", 42, 0, 1}, {32772, "c.bmp", 42, 0, 1}, // the last: nothing happens
        {32773, "b.bmp", 41, 1, 1}, {32773, "a.bmp", 40, 1, 0},
        {32773, "a.bmp", 40, 1, 0}, // the first
    };
    for (const auto& step : steps)
    {
        app->say("command " + std::to_string(step.command));
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                // Keeps the answer that matched, so the checks after the wait look at the same
                // moment.
                state = Ask(*app);
                return state.path == stage.file(step.opened);
            }))
            << state.path << " instead of " << step.opened;
        EXPECT_EQ(state.width, step.width) << step.opened;
        EXPECT_EQ(state.next, step.next) << step.opened;
        EXPECT_EQ(state.previous, step.previous) << step.opened;
    }
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, GenerateMipmapsShowsItsDialogWithTheSizesAndTheKeyNote)
{
    // Only this test's Escape needs xdotool, so it is looked for here and not by the stage.
    if (!HaveTool("xdotool"))
    {
        EXPECT_FALSE(InContinuousIntegration()) << "xdotool is not installed";
        MRV_SKIP_UNLESS_CI("xdotool is not installed");
    }
    auto app = Start({Picture("a.bmp")});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    app->say("command 32777");
    ASSERT_TRUE(app->waitFor("DIALOG ")) << app->said();
    // The texts are complete once the dialog is shown; reading what was said before that could
    // miss some.
    ASSERT_TRUE(app->waitFor("SHOWN\n"));
    const std::string said = app->said();
    for (const char* text :
         {"TEXT 1058 transfer key color (transparent color) to alpha channel\n",
          "TEXT 1073 Un-premultiplied image will have no dark borders. Solid black will be used "
          "where alpha = 0;\n",
          "TEXT 1063 128\n", "TEXT 1070 4\n", "TEXT 1071 512\n"})
        EXPECT_NE(said.find(text), std::string::npos) << text;
    RECT dialog{};
    // Takes the last "DIALOG", the one just opened.
    ASSERT_TRUE(ParseSaidRect(said.substr(said.rfind("DIALOG ")), "DIALOG", &dialog));
    XwdImage screen;
    const std::string dump = stage.file("mipmaps.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    EXPECT_TRUE(KeepScreenshot(dump, "rasterlook-mipmaps.png", CropOf(dialog)));
    // Escape cancels: the view is announced again with nothing written.
    ASSERT_TRUE(PressKeys(stage.x(), {"Escape"}));
    // An answer with the width still 180 shows that the program is responding again and has kept
    // its image.
    ASSERT_TRUE(WaitUntil([&] { return Ask(*app).width == 180; }));
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, SaveAsAJpegWritesAFileImageMagickReadsAtTheImagesSize)
{
    if (!HaveTool("xdotool") || !HaveTool("identify"))
    {
        EXPECT_FALSE(InContinuousIntegration()) << "xdotool or identify is not installed";
        MRV_SKIP_UNLESS_CI("xdotool or identify is not installed");
    }
    // The codec is a file beside the program. Without it there is no JPEG to save, so the test is
    // left out before the program starts.
    if (ReadBytes(InProgramFolder("Jpegcodec.mxi")).empty())
        MRV_SKIP_UNLESS_CI("no JPEG codec in the program folder");
    auto app = Start({Picture("a.bmp")});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    // File Save As: the file dialog, its name typed as a person types it.
    app->say("command 57604");
    ASSERT_TRUE(app->waitFor("DIALOG ")) << app->said();
    ASSERT_TRUE(app->waitFor("SHOWN\n"));
    const std::string target = stage.file("saved.jpg");
    ASSERT_TRUE(PressKeys(stage.x(), TypedName(target)));
    // The codec's options are asked at the first file: their defaults.
    const size_t fileDialog = app->said().rfind("DIALOG ");
    ASSERT_TRUE(WaitUntil([&] { return app->said().rfind("DIALOG ") > fileDialog; }))
        << app->said();
    ASSERT_TRUE(app->waitFor("SHOWN\n"));
    // Accepts the options as they stand.
    ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
    // Waits for a file that can be read at the right size, not merely for one that exists, as it
    // may still be in the middle of being written.
    ASSERT_TRUE(WaitUntil([&] { return IdentifyPicture(target) == "180 120"; }))
        << IdentifyPicture(target);
    // After the save the program regards the new file as its open one.
    EXPECT_EQ(Ask(*app).path, target);
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, SavePartWritesTheImageIntoARectangleOfAFile)
{
    if (!HaveTool("xdotool") || !HaveTool("identify") || !HaveTool("compare"))
    {
        EXPECT_FALSE(InContinuousIntegration()) << "xdotool or ImageMagick is not installed";
        MRV_SKIP_UNLESS_CI("xdotool or ImageMagick is not installed");
    }
    const std::string a = Picture("a.bmp");
    // White all over and larger than the part to be written, so pixels that should have been left
    // alone can be told from written ones.
    ASSERT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " -size 400x300 xc:white " +
                           "-type TrueColor " + QuoteArgument("BMP3:" + stage.file("old.bmp"))));
    auto app = Start({a});
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    const struct
    {
        const char* target;
        // Null also chooses the way through the loop: the message is expected and no file is
        // looked at.
        const char* size; // of the file afterwards; null: the message
    } cases[] = {
        {"big.bmp", "360 240"}, // a new file: twice the image's size
        {"old.bmp", "400 300"}, // an existing one keeps its size and other pixels
        {"part.tga", nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.target);
        // The same texts come up in each round. Searching from this mark on keeps an answer of an
        // earlier round from being taken for the new one.
        size_t before = app->said().size();
        app->say("command 57611");
        ASSERT_TRUE(
            WaitUntil([&] { return app->said().find("DIALOG ", before) != std::string::npos; }));
        ASSERT_TRUE(app->waitFor("SHOWN\n"));
        // The mark is moved before the keys are pressed; moved afterwards, it could pass over the
        // answer.
        before = app->said().size();
        ASSERT_TRUE(PressKeys(stage.x(), TypedName(stage.file(test.target))));
        // Only old.bmp exists beforehand, so only there does the question come up; waiting for it
        // in the other cases would never end well.
        if (std::string(test.target) == "old.bmp")
        {
            // The file dialog asks before a file is written over: Yes.
            ASSERT_TRUE(WaitUntil(
                [&] { return app->said().find("already exists", before) != std::string::npos; }));
            ASSERT_TRUE(app->waitFor("SHOWN\n"));
            before = app->said().size();
            ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
        }
        // "Select part", with twice the image's size.
        ASSERT_TRUE(
            WaitUntil([&] { return app->said().find("TEXT 1004", before) != std::string::npos; }))
            << app->said().substr(before);
        ASSERT_TRUE(app->waitFor("SHOWN\n"));
        // Twice 180 and twice 120, the size proposed for the whole file.
        EXPECT_NE(app->said().find("TEXT 1003 360\n", before), std::string::npos);
        EXPECT_NE(app->said().find("TEXT 1004 240\n", before), std::string::npos);
        before = app->said().size();
        ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
        if (!test.size)
        {
            ASSERT_TRUE(WaitUntil(
                [&] { return app->said().find("DIALOG ", before) != std::string::npos; }));
            ASSERT_TRUE(app->waitFor("SHOWN\n"));
            EXPECT_NE(app->said().find("Can't write parts of image of given extension", before),
                      std::string::npos)
                << app->said().substr(before);
            // Closes the message, so that the program is free again for the close at the end.
            ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
            continue;
        }
        const std::string file = stage.file(test.target);
        // The file is written after the key press, so its size is asked for until it is right.
        ASSERT_TRUE(WaitUntil([&] { return IdentifyPicture(file) == test.size; }))
            << IdentifyPicture(file);
        // The top-left quarter is the image.
        std::string metric;
        DWORD code = 0;
        // Cuts out the 180 x 120 pixels at the origin; +repage forgets the old canvas, so that the
        // piece compares as a picture of its own.
        ASSERT_TRUE(RunProgram(QuoteArgument(FindTool("convert")) + " " + QuoteArgument(file) +
                                   " -crop 180x120+0+0 +repage " +
                                   QuoteArgument(stage.file("crop.bmp")),
                               nullptr, &code));
        // The AE metric is the number of pixels that differ, so "0" means an exact copy. "null:"
        // throws the difference picture away.
        ASSERT_TRUE(RunProgram(QuoteArgument(FindTool("compare")) + " -metric AE " +
                                   QuoteArgument(stage.file("crop.bmp")) + " " + QuoteArgument(a) +
                                   " null:",
                               &metric, &code, stage.file("compare.txt")));
        EXPECT_EQ(ReadText(stage.file("compare.txt")), "0");
        // (300, 200) lies outside the 180 x 120 written at the corner, so it must still have the
        // white of the old file.
        if (std::string(test.target) == "old.bmp")
            EXPECT_EQ(IdentifyPicture(file, "%[pixel:p{300,200}]"), "srgb(255,255,255)");
    }
    EXPECT_EQ(app->close(), 0u);
}

TEST_F(RasterlookDisplay, TheMotionBlurWizardStartsARunThatStopsWhenAskedOrTellsWhyItEnded)
{
    if (!HaveTool("xdotool") || !HaveTool("identify"))
    {
        EXPECT_FALSE(InContinuousIntegration()) << "xdotool or identify is not installed";
        MRV_SKIP_UNLESS_CI("xdotool or identify is not installed");
    }
    // Sixty frames of one picture, long enough a run to be stopped, and a
    // sequence of three, too short for the default weights.
    constexpr int kFrames = 60;
    const std::string first = Picture("in0001.bmp", 640, 480);
    // "in" starts at 2 because in0001.bmp is the real picture; "few" has links only. Links to one
    // file make sixty large frames cheap to set up.
    for (const auto& [base, count] : {std::pair{"in", kFrames}, std::pair{"few", 3}})
        for (int i = base == std::string("in") ? 2 : 1; i <= count; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "%s%04d.bmp", base, i);
            std::error_code error;
            // Given an error_code the call reports a failure instead of throwing, and the
            // assertion can name the cause.
            std::filesystem::create_symlink(first, stage.file(name), error);
            ASSERT_FALSE(error) << error.message();
        }
    // Counts from 0000 up to the first number without a file: with out0000.bmp and out0001.bmp
    // there it gives 2. The comma in the condition forms the name first and then tests it.
    const auto written = [&](const char* base)
    {
        int count = 0;
        for (char name[32]; std::snprintf(name, sizeof name, "%s%04d.bmp", base, count),
                            std::filesystem::exists(stage.file(name));)
            ++count;
        return count;
    };
    auto app = Start();
    ASSERT_TRUE(app->waitFor("SHOWN\n")) << app->said();
    // Says `text` after `from` and is shown again.
    const auto saysAfter = [&](size_t from, const std::string& text)
    {
        return WaitUntil([&] { return app->said().find(text, from) != std::string::npos; }) &&
               app->waitFor("SHOWN\n");
    };
    // The wizard up to its Frame Weights page: what it said there.
    const auto toWeights = [&](const std::string& input, const std::string& output)
    {
        // Input Files: "File:" has the keyboard; the sequence is chosen and
        // its first file opened in the viewer.
        size_t from = app->said().size();
        app->say("command 32776");
        EXPECT_TRUE(saysAfter(from, "TEXT 1026 File:\n")) << app->said().substr(from);
        EXPECT_NE(app->said().find("Select the first file from the input sequence:", from),
                  std::string::npos);
        from = app->said().size();
        EXPECT_TRUE(PressKeys(stage.x(), {"space"}));
        EXPECT_TRUE(saysAfter(from, "DIALOG ")) << app->said().substr(from);
        EXPECT_TRUE(PressKeys(stage.x(), TypedName(input)));
        // The viewer opens the chosen file, so its path shows that the file dialog has been
        // accepted and the wizard can take keys again.
        EXPECT_TRUE(WaitUntil([&] { return Ask(*app).path == input; }));
        // Output Files.
        from = app->said().size();
        EXPECT_TRUE(PressKeys(stage.x(), {"alt+n"}));
        EXPECT_TRUE(saysAfter(from, "TEXT 1028 File:\n")) << app->said().substr(from);
        from = app->said().size();
        EXPECT_TRUE(PressKeys(stage.x(), {"space"}));
        EXPECT_TRUE(saysAfter(from, "DIALOG ")) << app->said().substr(from);
        EXPECT_TRUE(PressKeys(stage.x(), TypedName(output)));
        // No path changes for an output file; the number of popups falling back to one shows that
        // the file dialog is gone.
        EXPECT_TRUE(WaitUntil([&] { return Ask(*app).popups == 1; })); // the wizard alone
        from = app->said().size();
        EXPECT_TRUE(PressKeys(stage.x(), {"alt+n"}));
        EXPECT_TRUE(saysAfter(from, "TEXT 1040 1\n")) << app->said().substr(from);
        // Only what was said since the last key press, which is the text of the weights page.
        return app->said().substr(from);
    };

    std::string said = toWeights(first, stage.file("out.bmp"));
    ASSERT_FALSE(HasFailure());
    // The middle of the weights is 1, with 0.5 on both sides and 0 beyond. They span three frames,
    // as in the batch tool's own tests.
    for (const char* weight :
         {"TEXT 1031 0\n", "TEXT 1034 0.5\n", "TEXT 1035 1\n", "TEXT 1036 0.5\n", "TEXT 1039 0\n"})
        EXPECT_NE(said.find(weight), std::string::npos) << weight << said;
    RECT sheet{};
    ASSERT_TRUE(ParseSaidRect(said.substr(said.rfind("DIALOG ")), "DIALOG", &sheet));
    XwdImage screen;
    const std::string wizardDump = stage.file("wizard.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), wizardDump, &screen));
    EXPECT_TRUE(KeepScreenshot(wizardDump, "rasterlook-motion-blur-wizard.png", CropOf(sheet)));

    // Resolution and Pixel Size: the input's size, and what the run does.
    size_t from = app->said().size();
    ASSERT_TRUE(PressKeys(stage.x(), {"alt+n"}));
    ASSERT_TRUE(saysAfter(from, "TEXT 1054 ")) << app->said().substr(from);
    said = app->said().substr(from);
    // Already filled in from the input, whose frames are 640 x 480.
    EXPECT_NE(said.find("TEXT 1041 640\n"), std::string::npos) << said;
    EXPECT_NE(said.find("TEXT 1042 480\n"), std::string::npos) << said;
    EXPECT_NE(said.find("TEXT 1054 total 60 input files " + first +
                        "  output to: " + stage.file("out.bmp") +
                        "  weights: 0.00 0.00 0.00 0.50 1.00 0.50 0.00 0.00 0.00  step 1\n"),
              std::string::npos)
        << said;

    // Finish: the progress window, while frames are written.
    from = app->said().size();
    ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
    // The number 1042 belonged to the height on the page before. Numbers are used again from
    // window to window, so the search must begin after the key press.
    ASSERT_TRUE(saysAfter(from, "TEXT 1042 60\n")) << app->said().substr(from);
    said = app->said().substr(from);
    RECT progress{};
    ASSERT_TRUE(ParseSaidRect(said.substr(said.rfind("DIALOG ")), "DIALOG", &progress));
    // Two files prove that the run is under way, so the stop below interrupts it instead of
    // preventing it.
    ASSERT_TRUE(WaitUntil([&] { return written("out") >= 2; }));
    const std::string progressDump = stage.file("progress.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), progressDump, &screen));
    EXPECT_TRUE(
        KeepScreenshot(progressDump, "rasterlook-motion-blur-progress.png", CropOf(progress)));

    // Escape asks; the run waits after the frame in hand; Yes ends it there.
    from = app->said().size();
    ASSERT_TRUE(PressKeys(stage.x(), {"Escape"}));
    ASSERT_TRUE(saysAfter(from, "Stop filtering?")) << app->said().substr(from);
    // Counted only once the question is on the screen. The frame in hand may still be finished
    // after that, hence the one more allowed below.
    const int asked = written("out");
    ASSERT_TRUE(PressKeys(stage.x(), {"y"}));
    ASSERT_TRUE(WaitUntil([&] { return Ask(*app).popups == 0; })) << app->said().substr(from);
    EXPECT_LE(written("out"), asked + 1);
    // Six frames give three files in the batch tests, so sixty would give 57; fewer than that
    // shows that the run ended early.
    EXPECT_LT(written("out"), kFrames - 3);
    // The stop does not leave the first file cut short.
    EXPECT_EQ(IdentifyPicture(stage.file("out0000.bmp")), "640 480");

    // Three frames: nothing written, and the window closes with the reason.
    toWeights(stage.file("few0001.bmp"), stage.file("few.bmp"));
    ASSERT_FALSE(HasFailure());
    from = app->said().size();
    ASSERT_TRUE(PressKeys(stage.x(), {"alt+n"}));
    ASSERT_TRUE(saysAfter(from, "TEXT 1054 total 3 input files")) << app->said().substr(from);
    from = app->said().size();
    ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
    ASSERT_TRUE(saysAfter(from, "too few frames for the frame weights (3 used)"))
        << app->said().substr(from);
    // Dismisses the message with the reason; the wait after it expects no popup to be left.
    ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
    ASSERT_TRUE(WaitUntil([&] { return Ask(*app).popups == 0; })) << app->said().substr(from);
    // The run is refused before its first output, so not even few0000.bmp exists.
    EXPECT_EQ(written("few"), 0);
    EXPECT_EQ(app->close(), 0u);
}
