// The scenario driver: the real program on a fresh copy of the demo project,
// on an X screen of its own, used only as a person uses it: xdotool moves,
// clicks and keys (the keyboard focus given to the program's window as a
// window manager would), and the X screen taken to see what it shows. The
// program's "views" answer (app/program/ScriptedMorvane.cpp) only says
// where things lie. Every wait is on a condition with a bound.
#pragma once

#include "app/shell/tests/ViewsAnswer.h"
#include "platform/program/DisplayStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mrvtest
{
/// The items of a menu of the menu bar line ("[&Render: ...]"), empty when
/// it is not there.
inline std::string MenuOf(const std::string& bar, const std::string& title)
{
    const size_t at = bar.find("[" + title + ": ");
    if (at == std::string::npos)
        return std::string();
    int depth = 0;
    for (size_t i = at; i < bar.size(); ++i)
    {
        depth += bar[i] == '[' ? 1 : bar[i] == ']' ? -1 : 0;
        if (depth == 0)
            return bar.substr(at, i + 1 - at);
    }
    return std::string();
}

/// The channels of a pixel of the X screen.
inline int Red(uint32_t p)
{
    return int(p >> 16 & 0xFF);
}
inline int Green(uint32_t p)
{
    return int(p >> 8 & 0xFF);
}
inline int Blue(uint32_t p)
{
    return int(p & 0xFF);
}

/// The share of a rectangle's pixels that `is` holds for.
inline double PixelShare(const XwdImage& screen, const RECT& r,
                         const std::function<bool(uint32_t)>& is)
{
    long n = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x, ++all)
            n += is(screen.At(x, y));
    return all ? double(n) / double(all) : 0.0;
}

inline bool Grassy(uint32_t p)
{
    return Green(p) > Red(p) + 20 && Green(p) > Blue(p) + 20;
}
inline bool Reddish(uint32_t p)
{
    return Red(p) > Green(p) + 50 && Red(p) > Blue(p) + 50;
}
inline bool Whitish(uint32_t p)
{
    return Red(p) > 200 && Green(p) > 200 && Blue(p) > 200;
}
inline bool Tinted(uint32_t p)
{
    return std::max({Red(p), Green(p), Blue(p)}) - std::min({Red(p), Green(p), Blue(p)}) > 40;
}

/// Nearly every pixel of the rectangle is as it was.
inline bool Unchanged(const XwdImage& now, const XwdImage& before, const RECT& r)
{
    const PixelMatch m = CompareScreens(now, before, {r});
    return m.total > 0 && double(m.same) >= 0.999 * double(m.total);
}

/// A small window manager on the stage's screen, up once it has made its
/// own window; it ends with the test.
class Openbox
{
public:
    explicit Openbox(const DisplayStage& stage)
    {
        const std::string tool = FindTool("openbox");
        if (tool.empty())
            return;
        m_process = Spawn({tool, "--sm-disable"}, stage.x().env, stage.x().devnull,
                          stage.x().devnull, stage.x().devnull);
        up = m_process && WaitUntil(
                              [&] {
                                  return RunXdotool(stage.x(), {"search", "--class", "Openbox"});
                              });
    }
    ~Openbox() { Stop(m_process); }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;
    bool up = false;

private:
    HANDLE m_process = nullptr;
};

/// The screen of the runs on a desktop: wider and lower than the
/// program's default.
constexpr const char* kDesktopScreen = "1600x1000x24";

class MorvaneScenario
{
public:
    /// On an X screen of the size ("WxHxD"); `prepare` readies the stage
    /// (its registry file, say) before the program starts.
    explicit MorvaneScenario(const char* screen = kDisplayScreen,
                             const std::function<void(const DisplayStage&)>& prepare = {})
        : m_stage({.screen = screen, .tools = {"xwd", "xdotool"}, .prefix = "mrv-scenario-"})
    {
        if (!m_stage.skip.empty())
            return;
        if (prepare)
            prepare(m_stage);
        project = m_stage.file("project/demo.mrv");
        DWORD code = 1;
        if (!RunProgram(QuoteArgument(MRV_MORVANE_DEMO) + " " +
                            QuoteArgument(m_stage.file("project")),
                        nullptr, &code) ||
            code != 0)
            return;
        m_app.emplace(m_stage.x(), std::vector<std::string>{MRV_MORVANE, project},
                      m_stage.env({"MRV_SCRIPTED=1"}));
        started = m_app->started() && m_app->waitFor("SHOWN\n") &&
                  ParseAnnouncedView(m_app->said(), &client) && readViews();
    }

    /// Why the scenario cannot run here; empty when it can.
    const std::string& skip() const { return m_stage.skip; }
    /// The program runs on the demo project and said where its parts lie.
    bool started = false;
    std::string project;

    ScriptedApp& app() { return *m_app; }
    /// The end of what the program said, for a failure's message, without
    /// the lines of buttons and menus.
    std::string lastSaid(size_t count = 4000)
    {
        std::string kept;
        const std::string all = m_app->said();
        for (size_t at = 0; at < all.size();)
        {
            const size_t end = std::min(all.find('\n', at), all.size());
            const std::string line = all.substr(at, end + 1 - at);
            if (line.rfind("BUTTON ", 0) != 0 && line.rfind("MENUBAR ", 0) != 0)
                kept += line;
            at = end + 1;
        }
        return kept.substr(kept.size() > count ? kept.size() - count : 0);
    }
    const DisplayStage& stage() const { return m_stage; }

    /// The main window, the view ports by view type and the action buttons
    /// by class, as the program last said.
    RECT frame{};
    /// The main window's client, below its menu bar.
    RECT client{};
    std::map<std::string, RECT> ports;
    std::map<std::string, RECT> buttons;
    std::string menuBar;
    int objects = -1;
    /// A button of the animator bar, as the program last said.
    struct AnimatorButton
    {
        RECT rect{};
        bool enabled = false;
        bool checked = false;
    };
    /// The animator bar's buttons by command.
    std::map<int, AnimatorButton> animator;
    /// The current frame.
    long frameNow = -1;
    /// The labels of the selected objects.
    std::vector<std::string> selected;
    /// The object of the label is among the selected, as the program last
    /// said.
    bool isSelected(const std::string& label) const
    {
        return std::find(selected.begin(), selected.end(), label) != selected.end();
    }
    /// Where the cameras' eyes and a point of each terrain lie, by view
    /// type and label.
    std::map<std::pair<std::string, std::string>, POINT> at;
    /// The world box (low x, y, z, high x, y, z) of each mesh of the
    /// scene's top that came from another program, by label.
    std::map<std::string, std::array<double, 6>> bounds;
    /// The status line of prompts and what it says.
    RECT prompt{};
    std::string promptText;
    /// What the status line's message says.
    std::string info;
    /// Whether each action button is enabled, by class.
    std::map<std::string, bool> buttonEnabled;

    /// Asks the program again where its parts lie.
    bool readViews()
    {
        m_app->say("views");
        ports.clear();
        buttons.clear();
        buttonEnabled.clear();
        animator.clear();
        selected.clear();
        at.clear();
        bounds.clear();
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "VIEWS";
             line = m_app->waitForLine(""))
        {
            long l = 0, t = 0, r = 0, b = 0;
            int kept = 0;
            char view[32] = {};
            if (ReadViewsLine(line, &frame, &ports, &buttons))
                continue;
            if (int used = 0; std::sscanf(line.c_str(), "PROMPT %ld %ld %ld %ld %n", &l, &t, &r, &b,
                                          &used) == 4 &&
                              used > 0)
            {
                prompt = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
                promptText = line.substr(size_t(used));
            }
            else if (int id = 0, enabled = 0, checked = 0;
                     std::sscanf(line.c_str(), "ANIMATOR %ld %ld %ld %ld %d %d %d", &l, &t, &r, &b,
                                 &id, &enabled, &checked) == 7)
                animator[id] = {RECT{LONG(l), LONG(t), LONG(r), LONG(b)}, enabled != 0,
                                checked != 0};
            else if (std::sscanf(line.c_str(), "OBJECTS %d", &objects) == 1 ||
                     std::sscanf(line.c_str(), "TIME %ld", &frameNow) == 1)
                continue;
            else if (line.rfind("MENUBAR ", 0) == 0)
                menuBar = line.substr(8);
            else if (line.rfind("INFO ", 0) == 0)
                info = line.substr(5);
            else if (char action[96] = {};
                     std::sscanf(line.c_str(), "STATE %95s %d", action, &kept) == 2)
                buttonEnabled[action] = kept != 0;
            else if (line.rfind("SELECTED ", 0) == 0)
                selected.push_back(line.substr(9));
            else if (int kept = 0;
                     std::sscanf(line.c_str(), "AT %ld %ld %31s %n", &l, &t, view, &kept) == 3 &&
                     kept > 0)
                at[{view, line.substr(size_t(kept))}] = POINT{LONG(l), LONG(t)};
            else if (line.rfind("BOUNDS ", 0) == 0)
            {
                std::array<double, 6> box{};
                int used = 0;
                if (std::sscanf(line.c_str(), "BOUNDS %lf %lf %lf %lf %lf %lf %n", &box[0], &box[1],
                                &box[2], &box[3], &box[4], &box[5], &used) == 6 &&
                    used > 0)
                    bounds[line.substr(size_t(used))] = box;
            }
        }
        return !ports.empty() && !buttons.empty();
    }

    static POINT Middle(const RECT& r)
    {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    /// A click of the first button at a point of the screen.
    bool click(POINT at) { return Click(m_stage.x(), at); }
    /// A click of the right button there.
    bool rightClick(POINT at)
    {
        return RunXdotool(m_stage.x(),
                          {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "3"});
    }
    /// The pointer moved to a point of the screen, no button pressed.
    bool hover(POINT at)
    {
        return RunXdotool(m_stage.x(), {"mousemove", std::to_string(at.x), std::to_string(at.y)});
    }
    /// A drag of the first button, with moves on the way.
    bool drag(POINT from, POINT to) { return Drag(m_stage.x(), from, to); }
    /// A drag of the right button, with moves on the way.
    bool rightDrag(POINT from, POINT to)
    {
        constexpr int kSteps = 8;
        std::vector<std::string> args{"mousemove", std::to_string(from.x), std::to_string(from.y),
                                      "mousedown", "3"};
        for (int i = 1; i <= kSteps; ++i)
            args.insert(args.end(),
                        {"mousemove", std::to_string(from.x + (to.x - from.x) * i / kSteps),
                         std::to_string(from.y + (to.y - from.y) * i / kSteps)});
        args.insert(args.end(), {"mouseup", "3"});
        return RunXdotool(m_stage.x(), args);
    }
    /// A click on the first menu of the menu bar, at its left end.
    bool openFirstMenu() { return click(POINT{client.left + 16, client.top - 10}); }
    /// A click on the action button of the class.
    bool press(const std::string& action)
    {
        auto found = buttons.find(action);
        return found != buttons.end() && click(Middle(found->second));
    }
    /// A click on the animator bar's button of the command once the bar
    /// shows it enabled.
    bool pressAnimator(int command)
    {
        if (!WaitUntil(
                [&]
                { return readViews() && animator.count(command) && animator[command].enabled; }))
            return false;
        return click(Middle(animator[command].rect));
    }
    /// The X window of the program's main window (the one under its
    /// frame's middle), empty when it cannot be told.
    const std::string& window()
    {
        if (m_window.empty())
        {
            const POINT middle = Middle(frame);
            std::string said;
            if (!RunTool({FindTool("xdotool"), "mousemove", std::to_string(middle.x),
                          std::to_string(middle.y), "getmouselocation", "--shell"},
                         &said))
                return m_window;
            const size_t at = said.find("WINDOW=");
            if (at != std::string::npos)
                m_window = said.substr(at + 7, said.find('\n', at) - at - 7);
        }
        return m_window;
    }
    /// The X window that has the keyboard focus, empty when none.
    std::string focused()
    {
        std::string said;
        if (!RunTool({FindTool("xdotool"), "getwindowfocus"}, &said))
            return std::string();
        while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
            said.pop_back();
        return said;
    }
    /// The name of the X window that has the keyboard focus, empty when
    /// none.
    std::string focusedName()
    {
        std::string said;
        if (!RunTool({FindTool("xdotool"), "getwindowfocus", "getwindowname"}, &said))
            return std::string();
        while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
            said.pop_back();
        return said;
    }
    /// The X windows of a program (its class, as SDL names it after the
    /// program: "morvane", "rasterlook") whose name is `name`; none when
    /// none is.
    std::vector<std::string> windowsNamed(const std::string& program, const std::string& name)
    {
        std::string said;
        std::vector<std::string> found;
        if (!RunTool({FindTool("xdotool"), "search", "--class", "^" + program + "$"}, &said))
            return found;
        for (size_t at = 0; at < said.size();)
        {
            const size_t end = std::min(said.find('\n', at), said.size());
            const std::string window = said.substr(at, end - at);
            std::string named;
            if (!window.empty() &&
                RunTool({FindTool("xdotool"), "getwindowname", window}, &named) &&
                named == name + "\n")
                found.push_back(window);
            at = end + 1;
        }
        return found;
    }
    /// Where an X window lies on the screen; nullopt when it cannot be
    /// told.
    std::optional<RECT> placeOf(const std::string& window)
    {
        std::string said;
        if (!RunTool({FindTool("xdotool"), "getwindowgeometry", "--shell", window}, &said))
            return std::nullopt;
        long x = 0, y = 0, w = 0, h = 0;
        const auto value = [&](const char* name, long* into)
        {
            const size_t at = said.find(name);
            return at != std::string::npos &&
                   std::sscanf(said.c_str() + at + std::strlen(name), "%ld", into) == 1;
        };
        if (!value("X=", &x) || !value("Y=", &y) || !value("WIDTH=", &w) || !value("HEIGHT=", &h))
            return std::nullopt;
        return RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
    }
    /// Keys as xdotool names them ("ctrl+z", "alt+f x"), typed with the
    /// keyboard focus on the program's main window.
    bool keys(const std::string& names)
    {
        if (window().empty())
            return false;
        return RunTool({FindTool("xdotool"), "windowfocus", m_window}) && keysWhereFocused(names);
    }
    /// The keys typed into the window that has the keyboard (on a desktop,
    /// the one its window manager gave it to).
    bool keysWhereFocused(const std::string& names)
    {
        std::vector<std::string> args{FindTool("xdotool"), "key", "--delay", "50"};
        size_t start = 0;
        while (start < names.size())
        {
            const size_t end = std::min(names.find(' ', start), names.size());
            args.push_back(names.substr(start, end - start));
            start = end + 1;
        }
        return RunTool(args);
    }

    /// Once a dialog is up (one that a key or a click opened) and shown,
    /// where it lies on the screen; nullopt when none came.
    /// The middle of the shown tree or list item of the text, as the
    /// program says ("items").
    std::optional<POINT> item(const std::string& text)
    {
        const std::optional<RECT> place = itemPlace(text);
        if (!place)
            return std::nullopt;
        return POINT{(place->left + place->right) / 2, (place->top + place->bottom) / 2};
    }
    /// Where the shown tree or list item of the text lies (its label).
    std::optional<RECT> itemPlace(const std::string& text)
    {
        m_app->say("items");
        std::optional<RECT> found;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "ITEMS";
             line = m_app->waitForLine(""))
        {
            RECT place{};
            std::string said;
            if (ReadItemLine(line, &place, &said) && said == text && !found)
                found = place;
        }
        return found;
    }
    /// A shown edit or combo box: where it lies, its control id and its
    /// text.
    struct Field
    {
        RECT rect{};
        int id = 0;
        std::string text;
    };
    /// The shown edit and combo boxes, as the program says ("items").
    std::vector<Field> shownFields()
    {
        m_app->say("items");
        std::vector<Field> found;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "ITEMS";
             line = m_app->waitForLine(""))
        {
            long l = 0, t = 0, r = 0, b = 0;
            int id = 0, used = 0;
            if (std::sscanf(line.c_str(), "FIELD %ld %ld %ld %ld %d %n", &l, &t, &r, &b, &id,
                            &used) == 5 &&
                used > 0)
                found.push_back(
                    Field{RECT{LONG(l), LONG(t), LONG(r), LONG(b)}, id, line.substr(size_t(used))});
        }
        return found;
    }
    /// The texts of the shown edit and combo boxes.
    std::vector<std::string> fields()
    {
        std::vector<std::string> texts;
        for (const Field& shown : shownFields())
            texts.push_back(shown.text);
        return texts;
    }
    /// The shown edit or combo box of the control id; nullopt when none
    /// shows.
    std::optional<Field> field(int id)
    {
        for (Field& shown : shownFields())
            if (shown.id == id)
                return shown;
        return std::nullopt;
    }
    /// The open pop-up menus, as the program says ("items").
    std::vector<RECT> popups()
    {
        m_app->say("items");
        std::vector<RECT> found;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "ITEMS";
             line = m_app->waitForLine(""))
        {
            long l = 0, t = 0, r = 0, b = 0;
            if (std::sscanf(line.c_str(), "POPUP %ld %ld %ld %ld", &l, &t, &r, &b) == 4)
                found.push_back(RECT{LONG(l), LONG(t), LONG(r), LONG(b)});
        }
        return found;
    }
    /// The command sent to the main window, where the dialog it opened lies
    /// once it is up and shown; nullopt when none came.
    std::optional<RECT> commandDialog(unsigned id)
    {
        m_app->say("command " + std::to_string(id) + " dialog");
        const std::string line = m_app->waitForLine("DIALOG ");
        long l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(line.c_str(), "DIALOG %ld %ld %ld %ld", &l, &t, &r, &b) != 4 ||
            !m_app->waitFor("SHOWN\n"))
            return std::nullopt;
        return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    }
    std::optional<RECT> dialog()
    {
        m_app->say("dialog");
        const std::string line = m_app->waitForLine("DIALOG ");
        long l = 0, t = 0, r = 0, b = 0;
        if (std::sscanf(line.c_str(), "DIALOG %ld %ld %ld %ld", &l, &t, &r, &b) != 4)
            return std::nullopt;
        // Its client follows, as "VIEW l t r b".
        long cl = 0, ct = 0, cr = 0, cb = 0;
        if (std::sscanf(m_app->waitForLine("VIEW ").c_str(), "VIEW %ld %ld %ld %ld", &cl, &ct, &cr,
                        &cb) == 4)
            dialogClient = RECT{LONG(cl), LONG(ct), LONG(cr), LONG(cb)};
        if (!m_app->waitFor("SHOWN\n"))
            return std::nullopt;
        return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    }
    /// The client of the dialog dialog() answered last, on the screen.
    RECT dialogClient{};
    /// The texts of the controls of the dialog last answered, each as
    /// "TEXT <id> <text>" on a line of its own.
    std::string texts()
    {
        m_app->say("texts");
        std::string all;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "TEXTS";
             line = m_app->waitForLine(""))
            all += line + "\n";
        return all;
    }

    /// A shown button of the main window (a page's push button or group
    /// box, say), as the program last said.
    struct Control
    {
        RECT rect{};
        int id = 0;
        bool enabled = false;
    };
    /// The shown buttons of the main window and of the dialog last
    /// answered, by their texts.
    std::map<std::string, Control> controls()
    {
        m_app->say("controls");
        std::map<std::string, Control> all;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "CONTROLS";
             line = m_app->waitForLine(""))
        {
            long l = 0, t = 0, r = 0, b = 0;
            int id = 0, enabled = 0, used = 0;
            if (std::sscanf(line.c_str(), "CONTROL %ld %ld %ld %ld %d %d %n", &l, &t, &r, &b, &id,
                            &enabled, &used) == 6 &&
                used > 0)
                all[line.substr(size_t(used))] =
                    Control{RECT{LONG(l), LONG(t), LONG(r), LONG(b)}, id, enabled != 0};
        }
        return all;
    }

    /// Text typed as it stands, into the window with the keyboard focus.
    bool type(const std::string& text)
    {
        return RunTool({FindTool("xdotool"), "type", "--delay", "20", text});
    }

    /// Takes the X screen until `seen` holds, within the bound; the last
    /// take is in `screen`.
    bool waitForScreen(const std::function<bool(const XwdImage&)>& seen)
    {
        return WaitUntil([&] { return TakeXScreen(m_stage.x(), dump(), &screen) && seen(screen); });
    }
    /// Takes the X screen until the rectangle differs from `before` in at
    /// least `share` of its pixels.
    bool waitForChange(const XwdImage& before, const RECT& area, double share = 0.001)
    {
        return waitForScreen(
            [&](const XwdImage& now)
            {
                const PixelMatch m = CompareScreens(now, before, {area});
                return m.total > 0 && double(m.total - m.same) >= share * double(m.total);
            });
    }
    /// Takes the X screen until the rectangle shows nearly the same in two
    /// takes in a row: what it shows has settled.
    bool waitForStill(const RECT& area)
    {
        if (!take())
            return false;
        XwdImage last = screen;
        return waitForScreen(
            [&](const XwdImage& now)
            {
                const PixelMatch m = CompareScreens(now, last, {area});
                last = now;
                return m.total > 0 && double(m.same) >= 0.999 * double(m.total);
            });
    }
    bool take() { return TakeXScreen(m_stage.x(), dump(), &screen); }
    /// Keeps the last take as build/screenshots/scenario-<name>.png.
    void keep(const std::string& name) { KeepScreenshot(dump(), "scenario-" + name + ".png"); }
    /// Keeps a rectangle of the last take as build/screenshots/<file>.
    bool keepArea(const std::string& file, const RECT& area)
    {
        return KeepScreenshot(dump(), file, CropOf(area));
    }

    /// The texts of the shown controls that do not fit them, as the program
    /// says ("cut").
    std::vector<std::string> cuts()
    {
        m_app->say("cut");
        std::vector<std::string> found;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "CUTS";
             line = m_app->waitForLine(""))
            if (int used = 0;
                std::sscanf(line.c_str(), "CUT %*d %*d %*d %*d %n", &used) == 0 && used > 0)
                found.push_back(line.substr(size_t(used)));
        return found;
    }
    /// The shown tree and list items, a dropped list's too: where each lies
    /// and its text.
    std::vector<std::pair<RECT, std::string>> shownItems()
    {
        m_app->say("items");
        std::vector<std::pair<RECT, std::string>> found;
        for (std::string line = m_app->waitForLine(""); !line.empty() && line != "ITEMS";
             line = m_app->waitForLine(""))
        {
            RECT place{};
            std::string said;
            if (ReadItemLine(line, &place, &said))
                found.emplace_back(place, said);
        }
        return found;
    }
    /// The texts of the shown tree and list items.
    std::vector<std::string> itemTexts()
    {
        std::vector<std::string> found;
        for (const auto& [place, text] : shownItems())
            found.push_back(text);
        return found;
    }
    /// Turns of the mouse wheel over a point: down (towards the person)
    /// for a positive count.
    bool wheel(POINT at, int turns)
    {
        std::vector<std::string> args{"mousemove", std::to_string(at.x), std::to_string(at.y)};
        for (int i = 0; i < std::abs(turns); ++i)
            args.insert(args.end(), {"click", turns > 0 ? "5" : "4"});
        return RunXdotool(m_stage.x(), args);
    }

    XwdImage screen;
    /// What the last tool that failed was asked and said.
    std::string failed;

private:
    std::string dump() const { return m_stage.file("screen.xwd"); }
    /// Runs a tool on the stage's display, its standard output into
    /// `output` (when given); true when it ended with status 0 within the
    /// bound.
    bool RunTool(const std::vector<std::string>& args, std::string* output = nullptr)
    {
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
            return false;
        HANDLE tool =
            Spawn(args, m_stage.x().env, m_stage.x().devnull, writeEnd, m_stage.x().devnull);
        CloseHandle(writeEnd);
        const std::string said = ReadAll(readEnd);
        CloseHandle(readEnd);
        if (output)
            *output = said;
        DWORD code = 1;
        const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerBound);
        if (tool && WaitForSingleObject(tool, DWORD(bound.count())) == WAIT_OBJECT_0)
            GetExitCodeProcess(tool, &code);
        Stop(tool);
        if (code != 0)
            failed = args[1] + " ended with " + std::to_string(code) + ": " + said;
        return code == 0;
    }

    std::string m_window;
    DisplayStage m_stage;
    std::optional<ScriptedApp> m_app;
};

/// Fails under CI, else skips, when the scenario cannot run here.
#define MRV_SCENARIO_OR_SKIP(scenario)                                                             \
    do                                                                                             \
    {                                                                                              \
        if (!(scenario).skip().empty())                                                            \
        {                                                                                          \
            if (mrvtest::InContinuousIntegration())                                                \
                FAIL() << (scenario).skip();                                                       \
            GTEST_SKIP() << (scenario).skip();                                                     \
        }                                                                                          \
    } while (false)

/// Fails under CI, else skips, when the window manager did not come up.
#define MRV_OPENBOX_OR_SKIP(wm)                                                                    \
    do                                                                                             \
    {                                                                                              \
        if (!(wm) || !(wm)->up)                                                                    \
        {                                                                                          \
            if (::mrvtest::InContinuousIntegration())                                              \
                FAIL() << "openbox did not come up";                                               \
            GTEST_SKIP() << "openbox did not come up";                                             \
        }                                                                                          \
    } while (false)

} // namespace mrvtest
