// Runs with no user: the answers the modal loops give in the user's place.
#include "platform/display.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
std::atomic<bool> gUnattended{false};
std::atomic<MrvUnattendedLog> gLog{nullptr};
} // namespace

void MrvSetUnattended(BOOL unattended)
{
    gUnattended = unattended != 0;
}

BOOL MrvIsUnattended()
{
    return gUnattended ? TRUE : FALSE;
}

BOOL MrvHasDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ? TRUE : FALSE;
}

void MrvSetUnattendedLog(MrvUnattendedLog log)
{
    gLog = log;
}

void MrvUnattendedAnswer(LPCSTR caption, LPCSTR text, LPCSTR answer)
{
    std::string line = "unattended: \"";
    line += caption ? caption : "";
    line += "\" \"";
    line += text ? text : "";
    line += "\" -> ";
    line += answer ? answer : "";
    if (MrvUnattendedLog log = gLog)
        log(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}
