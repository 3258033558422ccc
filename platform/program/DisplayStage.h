// What a display test sets up before it starts its program: the tools it
// needs, an X screen of its own and a scratch folder where the program keeps
// its temporary files and its registry; and the taking of the X screen once
// the program has shown what it drew.
//
// Every display test sets up its stage (`mrvtest::DisplayStage` in
// `platform/program/DisplayStage.h`: the tools it needs, a scratch folder for the program's
// temporary files and registry, and an Xvfb server, `mrvtest::XServer`, which lets the server pick
// a free display and name it with `-displayfd`), takes the screen once its program has said "SHOWN"
// (`TakeWhenShown`; a test that only starts, shows and closes its program does it all through
// `ShowAndClose`, whose `ShownRun` holds the screen and the program's report, `ReportLines`: the
// lines it said after "READY" and before "SHOWN", read by name) and drives the program with
// `mrvtest::ScriptedApp`: the program's standard input takes commands, its output and error come
// back as lines, and every wait is on a condition with a bound that only a broken program reaches.
//
// A program answers only after its presenter has shown what it drew (`PresentBeforeAnswering`;
// `MRV_CAPTURE` writes its picture after the same flush and says so on standard error), so one
// screenshot (`TakeXScreen`) after the answer is compared with the composed screen
// (`ReadComposedScreen`, `ReadCaptureBmp`, `CompareScreens`); no test sleeps or retries until the
// screens agree.
//
// Nor does a test sleep and then assert that another thread has not run: the thread opens a `Latch`
// just before it would block, the test waits for that with a bound and then asserts, which a loaded
// machine cannot outrun (a blocked thread cannot have got further); what a test waits for comes
// with a bound (`WaitUntil`, `PumpUntil`). The tool-tip tests pass with every core of the machine
// busy.
#pragma once

#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace mrvtest
{
/// The X screen most display tests show their program on.
constexpr const char* kDisplayScreen = "1280x1024x24";

/// What a display test needs of its stage.
struct DisplayNeeds
{
    const char* screen = kDisplayScreen;
    std::vector<const char*> tools{"xwd"};
    /// The stored demo names the JPEG writer, so it needs the codec.
    bool storedDemo = false;
    const char* prefix = "mrv-test-";
};

class DisplayStage
{
public:
    explicit DisplayStage(const DisplayNeeds& needs = {}) : m_folder(needs.prefix)
    {
        for (const char* tool : needs.tools)
            if (!HaveTool(tool))
            {
                skip = std::string(tool) + " is not installed";
                return;
            }
        if (needs.storedDemo && ReadBytes(InProgramFolder("Jpegcodec.mxi")).empty())
        {
            skip = "no JPEG codec: the stored demo names its writer";
            return;
        }
        if (m_folder.path().empty())
        {
            skip = "no scratch folder";
            return;
        }
        m_x.emplace(needs.screen);
        skip = m_x->skip;
    }

    /// Why the test cannot run here; empty when it can.
    std::string skip;

    const XServer& x() const { return *m_x; }
    const std::string& folder() const { return m_folder.path(); }
    std::string file(const std::string& name) const { return m_folder.file(name); }

    /// A program's environment on this stage: its temporary folder and its
    /// registry here, then `extra`.
    std::vector<std::string> env(std::initializer_list<std::string> extra = {}) const
    {
        std::vector<std::string> all{"TMPDIR=" + folder(), "MRV_REGISTRY_FILE=" + file("registry")};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

private:
    ScratchFolder m_folder;
    std::optional<XServer> m_x;
};

/// Waits until the program has said "SHOWN" (and, with `view`, announced
/// where its view lies), then takes the X screen into `dump`; true when all
/// went well.
inline bool TakeWhenShown(ScriptedApp& app, const DisplayStage& stage, const std::string& dump,
                          XwdImage* screen, RECT* view = nullptr)
{
    return app.waitFor("SHOWN\n") && (!view || ParseAnnouncedView(app.said(), view)) &&
           TakeXScreen(stage.x(), dump, screen);
}

/// The report a program said between its ready line and "SHOWN", line by
/// line: what it said before the ready line is not read.
class ReportLines
{
public:
    ReportLines() = default;
    explicit ReportLines(const std::string& said, const std::string& ready = "READY")
    {
        std::istringstream in(said);
        std::string line;
        bool reading = false;
        while (std::getline(in, line) && !(reading && line == "SHOWN"))
        {
            if (reading)
                m_lines.push_back(line);
            reading = reading || line == ready;
        }
        m_ready = reading;
    }

    /// Whether the ready line was said.
    bool ready() const { return m_ready; }
    const std::vector<std::string>& lines() const { return m_lines; }

    /// What follows "NAME " on every line that starts with it.
    std::vector<std::string> texts(const std::string& name) const
    {
        std::vector<std::string> found;
        const std::string head = name + " ";
        for (const std::string& line : m_lines)
            if (line.rfind(head, 0) == 0)
                found.push_back(line.substr(head.size()));
        return found;
    }
    /// What follows "NAME " on the first line that starts with it; false
    /// when none does.
    bool text(const std::string& name, std::string* rest) const
    {
        const std::vector<std::string> found = texts(name);
        if (!found.empty())
            *rest = found.front();
        return !found.empty();
    }
    /// The first line that `format` (a sscanf format) reads whole into
    /// `values`; false when none does.
    template <class... Values> bool scan(const char* format, Values*... values) const
    {
        for (const std::string& line : m_lines)
            if (std::sscanf(line.c_str(), format, values...) == int(sizeof...(Values)))
                return true;
        return false;
    }
    /// The rectangle of "NAME l t r b"; false when none was said.
    bool rect(const std::string& name, RECT* r) const
    {
        long l = 0, t = 0, rr = 0, b = 0;
        if (!scan((name + " %ld %ld %ld %ld").c_str(), &l, &t, &rr, &b))
            return false;
        *r = RECT{LONG(l), LONG(t), LONG(rr), LONG(b)};
        return true;
    }
    /// The colour (0xRRGGBB) of "NAME rrggbb"; false when none was said.
    bool colour(const std::string& name, unsigned* c) const
    {
        return scan((name + " %x").c_str(), c);
    }

private:
    std::vector<std::string> m_lines;
    bool m_ready = false;
};

/// A display test's run of a program that shows itself once and is closed.
struct ShownRun
{
    bool started = false;
    /// The program said "SHOWN" and the X screen was taken after it.
    bool taken = false;
    /// The exit code close() gave.
    DWORD exitCode = STILL_ACTIVE;
    /// Everything it said, for a failure's message.
    std::string said;
    ReportLines report;
    XwdImage screen;
    /// The view it announced with its "SHOWN", where it was asked for.
    RECT view{};
};

/// Starts `program` on the stage with its environment and `extra`, waits
/// within the bound for its "SHOWN", takes the X screen into `dump`, reads
/// its report and closes it.
inline ShownRun ShowAndClose(const DisplayStage& stage, const std::vector<std::string>& program,
                             const std::string& dump, std::initializer_list<std::string> extra = {})
{
    ShownRun run;
    ScriptedApp app(stage.x(), program, stage.env(extra));
    run.started = app.started();
    if (!run.started)
        return run;
    run.taken = TakeWhenShown(app, stage, dump, &run.screen);
    run.report = ReportLines(app.said());
    run.exitCode = app.close();
    run.said = app.said();
    return run;
}

/// Starts `program` on the stage, waits within the bound for its "SHOWN"
/// (and the view it announces with it, where `withView`), takes the X
/// screen into `dump` and closes it, all into `run`; a failure is recorded
/// where it does not start, show itself or end with 0. True when it started
/// and was shown, for the test to go on.
inline bool ShowAndCheck(const DisplayStage& stage, const std::vector<std::string>& program,
                         const std::string& dump, ShownRun* run, bool withView = true)
{
    *run = ShownRun{};
    ScriptedApp app(stage.x(), program, stage.env());
    run->started = app.started();
    EXPECT_TRUE(run->started);
    if (!run->started)
        return false;
    run->taken = TakeWhenShown(app, stage, dump, &run->screen, withView ? &run->view : nullptr);
    run->report = ReportLines(app.said());
    run->exitCode = app.close();
    run->said = app.said();
    EXPECT_EQ(run->exitCode, 0u) << run->said;
    EXPECT_TRUE(run->taken) << run->said;
    return run->taken;
}

/// Runs xdotool with the arguments on the server's screen; true when it
/// ended with status 0 within the bound. It ends with a question to the
/// server, whose answer comes only once the server has made the input
/// asked for before it: what was typed or clicked is then on its way to
/// the program when xdotool has ended. The question is about the screen,
/// not the windows: a window that the input closes may go while a walk of
/// the window tree is under way, which xdotool takes as a failure.
inline bool RunXdotool(const XServer& x, std::vector<std::string> args)
{
    args.insert(args.begin(), FindTool("xdotool"));
    args.push_back("getdisplaygeometry");
    HANDLE tool = Spawn(args, x.env, x.devnull, x.devnull);
    DWORD code = 1;
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerBound);
    if (tool && WaitForSingleObject(tool, DWORD(bound.count())) == WAIT_OBJECT_0)
        GetExitCodeProcess(tool, &code);
    Stop(tool);
    return code == 0;
}

/// Clicks the first mouse button at a point of the screen (xdotool); true
/// when the click was made within the bound.
inline bool Click(const XServer& x, POINT at)
{
    return RunXdotool(x, {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
}

/// Presses the first button at `from`, moves to `to` in `steps` even
/// steps and lets go there.
inline bool Drag(const XServer& x, POINT from, POINT to, int steps = 8)
{
    std::vector<std::string> args{"mousemove", std::to_string(from.x), std::to_string(from.y),
                                  "mousedown", "1"};
    for (int i = 1; i <= steps; ++i)
    {
        args.insert(args.end(), {"mousemove", std::to_string(from.x + (to.x - from.x) * i / steps),
                                 std::to_string(from.y + (to.y - from.y) * i / steps)});
    }
    args.insert(args.end(), {"mouseup", "1"});
    return RunXdotool(x, args);
}

/// Presses keys (xdotool's names: "Home", "space", "Right") one after the
/// other on the window that has the focus; true when they were sent within
/// the bound.
inline bool PressKeys(const XServer& x, const std::vector<std::string>& keys)
{
    std::vector<std::string> args{"key", "--delay", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    return RunXdotool(x, args);
}

/// xdotool's keys that clear the focused text field (up to 16 characters
/// before the end), type `text` and press Return.
inline std::vector<std::string> TypedName(const std::string& text)
{
    std::vector<std::string> keys{"End"};
    keys.insert(keys.end(), 16, "BackSpace");
    for (char c : text)
        keys.push_back(c == '/'   ? "slash"
                       : c == '.' ? "period"
                       : c == '-' ? "minus"
                       : c == '_' ? "underscore"
                                  : std::string(1, c));
    keys.push_back("Return");
    return keys;
}

/// A rectangle as the "WxH+X+Y" crop of KeepScreenshot.
inline std::string CropOf(const RECT& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
           std::to_string(r.left) + "+" + std::to_string(r.top);
}
} // namespace mrvtest
