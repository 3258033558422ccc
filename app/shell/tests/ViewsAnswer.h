// Where the scripted program's parts lie, as the lines of its "views"
// answer say (app/program/ScriptedMorvane.cpp): the main window, the view
// ports by view type and the action buttons by class.
#pragma once

#include "platform/windef.h"

#include <cstdio>
#include <map>
#include <string>

namespace mrvtest
{
/// A "FRAME", "PORT" or "BUTTON" line read into its place; false for
/// another line.
inline bool ReadViewsLine(const std::string& line, RECT* frame, std::map<std::string, RECT>* ports,
                          std::map<std::string, RECT>* buttons)
{
    long l = 0, t = 0, r = 0, b = 0;
    char name[128] = {};
    if (std::sscanf(line.c_str(), "FRAME %ld %ld %ld %ld", &l, &t, &r, &b) == 4)
        *frame = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    else if (std::sscanf(line.c_str(), "PORT %ld %ld %ld %ld %127s", &l, &t, &r, &b, name) == 5)
        (*ports)[name] = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    else if (std::sscanf(line.c_str(), "BUTTON %ld %ld %ld %ld %127s", &l, &t, &r, &b, name) == 5)
        (*buttons)[name] = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    else
        return false;
    return true;
}
/// An "ITEM l t r b <text>" line of the "items" answer read into its place
/// and text; false for another line.
inline bool ReadItemLine(const std::string& line, RECT* place, std::string* text)
{
    long l = 0, t = 0, r = 0, b = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "ITEM %ld %ld %ld %ld %n", &l, &t, &r, &b, &used) != 4 ||
        used <= 0)
        return false;
    *place = RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    *text = line.substr(size_t(used));
    return true;
}
} // namespace mrvtest
