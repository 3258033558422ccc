// Clipforge as a person uses it: the program on an X screen of its own, its
// buttons pressed as the dialog gives them, the file dialogs and fields
// typed into and the list clicked with xdotool, its state read from what it
// says, the movies read back with ffprobe.
#include "platform/program/DisplayStage.h"
#include "tools/clipforge/tests/MovieProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace mrvtest;

// One answer to "state", taken apart by Ask. It is a snapshot: the tests ask again after each
// action rather than keep an old one.
struct State
{
    // The numbers start at -1 so that a value the state line did not give cannot pass for a real
    // 0.
    int items = -1, busy = -1, runs = -1, ending = -1, frames = -1;
    int mode = -1, width = -1, height = -1, rate = -1, itemHeight = 0;
    std::string selected, buttons, names, caption, title, tip, avi;
    RECT frame{};
    /// The controls of the active dialog on the screen.
    std::map<int, RECT> rects;

    // The point to click for a control. An id that the last answer did not report makes rects.at
    // throw, which fails the test instead of clicking somewhere else.
    POINT centre(int id) const
    {
        const RECT& r = rects.at(id);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

/// "Compress", "Play", "Up", "Down", "Move items...", "Reverse order" and
/// "Delete files" as the state line gives them.
enum Button
{
    // The values are positions in State::buttons, so the order must match the state line. In
    // "0011101" Up, Down, Move and Delete are on, Compress, Play and Reverse off.
    Compress,
    Play,
    Up,
    Down,
    Move,
    Reverse,
    Delete
};

class ClipforgeDisplay : public ::testing::Test
{
protected:
    // Without a display or a tool the test is skipped, but under continuous integration the same
    // lack is also a failure, so that it cannot go unnoticed there. Skipping here keeps the test
    // body from running.
    void SetUp() override
    {
        if (!stage.skip.empty())
        {
            EXPECT_FALSE(InContinuousIntegration()) << stage.skip;
            GTEST_SKIP() << stage.skip;
        }
    }

    /// shot0001.bmp ... by ImageMagick, 32 x 24 each, of colours of their own.
    void Shots(int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "shot%04d.bmp", i);
            // Shot 1 is rgb(25,90,225) and shot 10 is rgb(250,90,0). An eleventh would leave the
            // range 0 to 255, so ten is the largest useful count.
            const std::string colour =
                "rgb(" + std::to_string(25 * i) + ",90," + std::to_string(250 - 25 * i) + ")";
            EXPECT_TRUE(RunCommand(QuoteArgument(FindTool("convert")) + " -size 32x24 " +
                                   QuoteArgument("gradient:" + colour + "-white") +
                                   " -type TrueColor " +
                                   QuoteArgument("BMP3:" + stage.file(name))));
        }
    }

    // Starts the program and waits for its first SHOWN. A failure is only recorded, since a fatal
    // assertion cannot be used in a function that returns a value; the caller gets the app in
    // either case.
    std::unique_ptr<ScriptedApp> Start()
    {
        auto app = std::make_unique<ScriptedApp>(
            stage.x(), std::vector<std::string>{InProgramFolder("clipforge")},
            stage.env({"MRV_SCRIPTED=1"}));
        EXPECT_TRUE(app->waitFor("SHOWN\n")) << app->said();
        return app;
    }

    // Asks for the state and parses the answer in two parts: the STATE line itself, then the RECT,
    // ITEM and FRAME lines that follow it up to SHOWN.
    static State Ask(ScriptedApp& app)
    {
        State s;
        const std::string line = app.ask("state", "STATE ");
        // Each width in the format below is one less than its buffer here, which leaves room for
        // the closing zero. Change them together.
        char selected[512] = {}, buttons[16] = {}, names[4096] = {};
        // Parsing stops at the first mismatch and leaves the later fields at their defaults. %s
        // ends at a blank, so the selection and the names must come without blanks, as comma lists
        // do.
        std::sscanf(
            line.c_str(),
            "STATE items %d selected %511s busy %d buttons %15s runs %d ending %d frames %d "
            "resize %d %d %d rate %d names %4095s",
            &s.items, selected, &s.busy, buttons, &s.runs, &s.ending, &s.frames, &s.mode, &s.width,
            &s.height, &s.rate, names);
        s.selected = selected;
        s.buttons = buttons;
        s.names = names;
        // These texts may hold blanks, as "Frame 2/10 : shot0003.bmp" does, so they are cut out
        // between their markers. The 11, 9, 7 and 7 below are the lengths of the markers.
        const size_t caption = line.find(" | caption ");
        const size_t title = line.find(" | title ");
        const size_t tip = line.find(" | tip ");
        const size_t avi = line.find(" | avi ");
        if (caption != std::string::npos && title != std::string::npos &&
            tip != std::string::npos && avi != std::string::npos)
        {
            s.caption = line.substr(caption + 11, title - caption - 11);
            s.title = line.substr(title + 9, tip - title - 9);
            s.tip = line.substr(tip + 7, avi - tip - 7);
            s.avi = line.substr(avi + 7);
        }
        // The rectangles come after the state line and end with SHOWN, so the output is read only
        // after waiting for that.
        app.waitFor("SHOWN\n");
        const std::string said = app.said();
        // The output keeps all earlier answers too, and an equal state line may stand in it
        // several times. The search from the end finds the latest one.
        std::istringstream lines(said.substr(said.rfind(line)));
        for (std::string l; std::getline(lines, l) && l != "SHOWN";)
        {
            int id = 0;
            long a = 0, b = 0, c = 0, d = 0;
            if (std::sscanf(l.c_str(), "RECT %d %ld %ld %ld %ld", &id, &a, &b, &c, &d) == 5)
                s.rects[id] = RECT{LONG(a), LONG(b), LONG(c), LONG(d)};
            std::sscanf(l.c_str(), "ITEM %d", &s.itemHeight);
            if (std::sscanf(l.c_str(), "FRAME %ld %ld %ld %ld", &a, &b, &c, &d) == 4)
                s.frame = RECT{LONG(a), LONG(b), LONG(c), LONG(d)};
        }
        return s;
    }

    /// Gives the command and waits until the dialog it opens is shown.
    static bool Opened(ScriptedApp& app, const std::string& command)
    {
        // Only output after this point counts, otherwise the DIALOG line of an earlier dialog
        // would end the wait at once.
        const size_t before = app.said().size();
        app.say(command);
        return WaitUntil([&] { return app.said().find("DIALOG ", before) != std::string::npos; }) &&
               app.waitFor("SHOWN\n");
    }

    /// The centre of line `index` of the image list.
    static POINT Line(const State& s, int index)
    {
        const RECT& list = s.rects.at(1000);
        return POINT{(list.left + list.right) / 2,
                     list.top + 2 + s.itemHeight * index + s.itemHeight / 2};
    }

    // Clicks a line of the list, with Ctrl held if asked. The key is released in the same xdotool
    // call, so that it does not stay down for later input.
    bool ClickLine(const State& s, int index, bool control = false)
    {
        const POINT at = Line(s, index);
        std::vector<std::string> args{"mousemove", std::to_string(at.x), std::to_string(at.y)};
        if (control)
            args.insert(args.end(), {"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
        else
            args.insert(args.end(), {"click", "1"});
        return RunXdotool(stage.x(), args);
    }

    /// Types `text` into the field after clicking it.
    bool Type(const State& s, int id, const std::string& text)
    {
        // In the file dialogs the keys of TypedName also confirm the name. Here the last key is
        // dropped, so that the dialog stays open for the next field.
        std::vector<std::string> keys = TypedName(text);
        keys.pop_back();
        return Click(stage.x(), s.centre(id)) && PressKeys(stage.x(), keys);
    }

    // A member of the fixture, and googletest makes a new fixture for each test, so no test sees
    // the files or settings of another.
    DisplayStage stage{
        {.tools = {"xwd", "convert", "xdotool", "ffprobe"}, .prefix = "mrv-clipforge-"}};
};
} // namespace

TEST_F(ClipforgeDisplay, OneFileOfASequenceBringsItAllAndTheButtonsFollowTheSelection)
{
    Shots(10);
    auto app = Start();
    State state = Ask(*app);
    EXPECT_EQ(state.items, 0);
    EXPECT_EQ(state.buttons, "0000000") << "nothing to compress, move or delete";
    EXPECT_EQ(state.rate, 15);

    // "Add files..." with shot0007.bmp, twice: the ten files in order, once.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(Opened(*app, "command 3")) << app->said();
        ASSERT_TRUE(PressKeys(stage.x(), TypedName(stage.file("shot0007.bmp"))));
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                // In the second round the count is 10 from the start and would prove nothing. The
                // first add leaves a selection and the second, adding nothing, leaves none, so the
                // change to "-" shows that the second one was handled.
                state = Ask(*app);
                return state.items == 10 &&
                       (round == 0 ? state.selected != "-" : state.selected == "-");
            }))
            << app->said().substr(app->said().size() - 400);
        EXPECT_EQ(state.items, 10);
    }
    EXPECT_EQ(state.names, "shot0001.bmp,shot0002.bmp,shot0003.bmp,shot0004.bmp,shot0005.bmp,"
                           "shot0006.bmp,shot0007.bmp,shot0008.bmp,shot0009.bmp,shot0010.bmp");

    // Picking line 2: Up moves it to 1.
    ASSERT_TRUE(ClickLine(state, 2));
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).selected == "2"; })) << state.selected;
    EXPECT_EQ(state.caption, "Frame 2/10 : shot0003.bmp");
    // Compress and Play stay off while no movie is named, and Reverse while only one line is
    // selected.
    EXPECT_EQ(state.buttons, "0011101");
    app->say("command 5");
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).selected == "1"; })) << state.selected;
    // Three names of 12 characters and two commas make 38: only the picked file and its neighbour
    // have changed places.
    EXPECT_EQ(state.names.substr(0, 38), "shot0001.bmp,shot0003.bmp,shot0002.bmp");

    // The first line alone: Up is off.
    ASSERT_TRUE(ClickLine(state, 0));
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).selected == "0"; }));
    EXPECT_EQ(state.buttons[Up], '0');
    EXPECT_EQ(state.buttons[Down], '1');
    EXPECT_EQ(state.caption, "Frame 0/10 : shot0001.bmp");

    // "Browse..." names the movie: Compress and Play come on.
    const std::string avi = stage.file("movie.avi");
    ASSERT_TRUE(Opened(*app, "command 1005"));
    ASSERT_TRUE(PressKeys(stage.x(), TypedName(avi)));
    // Both come on with the name alone, before any movie has been written.
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).buttons.substr(0, 2) == "11"; }))
        << state.buttons;
    XwdImage screen;
    const std::string dump = stage.file("clipforge.xwd");
    ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
    EXPECT_TRUE(KeepScreenshot(dump, "clipforge.png", CropOf(state.frame)));

    // Resting over line 4, the tip is that item's full path.
    const POINT line = Line(state, 4);
    ASSERT_TRUE(
        RunXdotool(stage.x(), {"mousemove", std::to_string(line.x), std::to_string(line.y)}));
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).tip == stage.file("shot0005.bmp"); }))
        << state.tip;

    // Compress: the run ends with its message, ten frames of the first size.
    app->say("command 1002");
    // The run goes on after the command is given, so the test polls until the count of finished
    // runs rises.
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).runs == 1; })) << app->said();
    // The number follows the order of ClipCompression::Ending: 0 is Complete, and 2, in the
    // missing folder test, is CannotOpen.
    EXPECT_EQ(state.ending, 0);
    EXPECT_EQ(state.frames, 10);
    EXPECT_EQ(state.busy, 0);
    EXPECT_EQ(state.title, "Clipforge");
    EXPECT_EQ(ProbeMovie(avi, "codec_name,width,height,r_frame_rate,nb_read_frames"),
              "rawvideo,32,24,15/1,10");
    EXPECT_EQ(app->close(), 0u) << app->said();
}

TEST_F(ClipforgeDisplay, OptionsResizeEveryFrameAndAreThereAtTheNextStart)
{
    Shots(2);
    const std::string avi = stage.file("sized.avi");
    {
        // The block ends the first program before the second starts. Both run on the same stage,
        // which is how the second can find what the first stored.
        auto app = Start();
        ASSERT_TRUE(Opened(*app, "command 3"));
        ASSERT_TRUE(PressKeys(stage.x(), TypedName(stage.file("shot0001.bmp"))));
        State state;
        ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).items == 2; }));
        ASSERT_TRUE(Opened(*app, "command 1005"));
        ASSERT_TRUE(PressKeys(stage.x(), TypedName(avi)));
        ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).avi == avi; })) << state.avi;

        // "Options...": fast resize to 320 x 240.
        ASSERT_TRUE(Opened(*app, "command 1003"));
        EXPECT_NE(app->said().find("TEXT 1016 15\n"), std::string::npos);
        // Asked again while the options dialog is active, because the rectangles of the main
        // dialog do not hold its controls.
        state = Ask(*app);
        ASSERT_EQ(state.rects.count(1012), 1u) << app->said();
        EXPECT_TRUE(Click(stage.x(), state.centre(1012)));
        EXPECT_TRUE(Type(state, 10024, "320"));
        EXPECT_TRUE(Type(state, 10025, "240"));
        XwdImage screen;
        const std::string dump = stage.file("options.xwd");
        ASSERT_TRUE(TakeXScreen(stage.x(), dump, &screen));
        const std::string said = app->said();
        RECT options{};
        // The file dialogs have said DIALOG lines as well, so the rectangle is parsed from the
        // last one.
        ASSERT_TRUE(ParseSaidRect(said.substr(said.rfind("DIALOG ")), "DIALOG", &options));
        EXPECT_TRUE(KeepScreenshot(dump, "clipforge-options.png", CropOf(options)));
        ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
        // Mode 1 is ResizeSettings::FastResize. The sizes are checked only after the mode has
        // changed, which shows that the dialog's values were taken over.
        ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).mode == 1; })) << app->said();
        EXPECT_EQ(state.width, 320);
        EXPECT_EQ(state.height, 240);

        app->say("command 1002");
        ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).runs == 1; })) << app->said();
        EXPECT_EQ(ProbeMovie(avi, "width,height,nb_read_frames"), "320,240,2");
        EXPECT_EQ(app->close(), 0u) << app->said();
    }
    auto again = Start();
    const State state = Ask(*again);
    EXPECT_EQ(state.mode, 1);
    EXPECT_EQ(state.width, 320);
    EXPECT_EQ(state.height, 240);
    EXPECT_EQ(again->close(), 0u) << again->said();
}

TEST_F(ClipforgeDisplay, AMovieInAMissingFolderEndsTheRunWithItsMessage)
{
    Shots(2);
    auto app = Start();
    ASSERT_TRUE(Opened(*app, "command 3"));
    ASSERT_TRUE(PressKeys(stage.x(), TypedName(stage.file("shot0002.bmp"))));
    State state;
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).items == 2; }));
    // The movie's folder goes away after it was chosen.
    const std::string folder = stage.file("gone");
    // The folder must exist while the name is chosen and be gone when the run starts, so that the
    // failure comes from the run and not from the file dialog.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string nowhere = folder + "/movie.avi";
    ASSERT_TRUE(Opened(*app, "command 1005"));
    ASSERT_TRUE(PressKeys(stage.x(), TypedName(nowhere)));
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).buttons[Compress] == '1'; }))
        << state.avi;
    // This succeeds only for an empty folder, so it also shows that naming the movie did not
    // create the file.
    ASSERT_TRUE(std::filesystem::remove(folder));
    // The failed run shows its message in a dialog, hence Opened. The message has a line break
    // before the path, which the program's output gives as a blank.
    ASSERT_TRUE(Opened(*app, "command 1002"));
    EXPECT_NE(app->said().find("Can't open AVI file: " + nowhere), std::string::npos)
        << app->said();
    ASSERT_TRUE(PressKeys(stage.x(), {"Return"}));
    // The message has to be dismissed first; the run is then waited for as finished.
    ASSERT_TRUE(WaitUntil([&] { return (state = Ask(*app)).runs == 1; }));
    EXPECT_EQ(state.ending, 2) << "could not open";
    EXPECT_EQ(state.frames, 0);
    EXPECT_EQ(state.buttons[Compress], '1') << "idle again";
    EXPECT_EQ(app->close(), 0u) << app->said();
}
