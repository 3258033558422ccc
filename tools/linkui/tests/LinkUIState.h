// What LinkUI's display tests read of it: its state, as it says it (started
// by the test) or writes it to the file MRV_LINKUI_STATE names (started by
// another program), parsed (tools/linkui/ScriptedLinkUI.cpp).
#pragma once

#include "platform/program/DisplayStage.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace linkuitest
{
struct State
{
    bool window = false; // the main window, not the log-in
    std::string clients, shown, selected, buttons, status, names, active;
    int objects = -1, busy = -1, rendering = -1, renders = -1, focus = 0;
    int pictureWidth = 0, pictureHeight = 0;
    int raised = -1; // how often another LinkUI brought the window up
    RECT frame{};
    std::map<int, RECT> rects;
    std::map<int, std::string> texts;
    /// The lines of the two lists by list id and place.
    std::map<std::pair<int, int>, RECT> rows;

    static POINT Middle(const RECT& r)
    {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    bool has(int id) const { return rects.count(id) != 0; }
    POINT centre(int id) const { return Middle(rects.at(id)); }
    /// The place of a name among the listed objects; -1 when none.
    int object(const std::string& name) const
    {
        std::istringstream in(names);
        int i = 0;
        for (std::string n; std::getline(in, n, '|'); ++i)
            if (n == name)
                return i;
        return -1;
    }
    /// The place of a UID among the clients; -1 when none.
    int client(const std::string& uid) const
    {
        std::istringstream in(clients);
        int i = 0;
        for (std::string n; std::getline(in, n, ','); ++i)
            if (n == uid)
                return i;
        return -1;
    }
};

/// Between a pair of " | " marks after `mark`.
inline std::string Part(const std::string& line, const std::string& mark)
{
    const std::size_t at = line.find(" | " + mark + " ");
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + mark.size() + 4;
    const std::size_t end = line.find(" | ", from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

inline State ParseState(const std::string& text)
{
    State s;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
    {
        char clients[512] = {}, shown[64] = {}, selected[256] = {}, buttons[16] = {};
        long a = 0, b = 0, c = 0, d = 0;
        int id = 0, i = 0, used = 0;
        if (l.rfind("STATE window ", 0) == 0)
        {
            s.window = true;
            std::sscanf(l.c_str(),
                        "STATE window clients %511s shown %63s objects %d selected %255s busy %d "
                        "rendering %d renders %d buttons %15s focus %d picture %d %d raised %d",
                        clients, shown, &s.objects, selected, &s.busy, &s.rendering, &s.renders,
                        buttons, &s.focus, &s.pictureWidth, &s.pictureHeight, &s.raised);
            s.clients = clients;
            s.shown = shown;
            s.selected = selected;
            s.buttons = buttons;
            s.status = Part(l, "status");
            s.names = Part(l, "names");
        }
        else if (std::sscanf(l.c_str(), "STATE login focus %d", &s.focus) == 1)
            s.window = false;
        else if (l.rfind("ACTIVE ", 0) == 0)
            s.active = l.substr(7);
        else if (std::sscanf(l.c_str(), "RECT %d %ld %ld %ld %ld", &id, &a, &b, &c, &d) == 5)
            s.rects[id] = RECT{LONG(a), LONG(b), LONG(c), LONG(d)};
        else if (std::sscanf(l.c_str(), "TEXT %d %n", &id, &used) == 1 && used > 0)
            s.texts[id] = l.substr(size_t(used));
        else if (std::sscanf(l.c_str(), "ROW %d %d %ld %ld %ld %ld", &id, &i, &a, &b, &c, &d) == 6)
            s.rows[{id, i}] = RECT{LONG(a), LONG(b), LONG(c), LONG(d)};
        else if (std::sscanf(l.c_str(), "FRAME %ld %ld %ld %ld", &a, &b, &c, &d) == 4)
            s.frame = RECT{LONG(a), LONG(b), LONG(c), LONG(d)};
    }
    return s;
}
} // namespace linkuitest
