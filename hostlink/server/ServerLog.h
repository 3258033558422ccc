// The link server's log, "<program>_mrv_socket.log" in the user's own state
// folder (platform/settings.h), which nobody else can read or write; at
// most 100,000 bytes are kept before the module loads, the rest goes to
// ".bak". It is opened without following a link at its name, and lines are
// written under the named mutex "EventsLogMutex". No line holds what a peer
// sent.
#pragma once

#include <cstdint>
#include <string>

namespace hostlink
{
constexpr std::uintmax_t kLargestKeptLog = 100000;

class CServerLog
{
public:
    /// The log of the program file, in the user's state folder; empty when
    /// the user has none (nothing is logged then).
    static std::string DefaultPath();
    /// Moves a log larger than kLargestKeptLog to its ".bak" name; a link
    /// at either name is left as it is and nothing is moved.
    static void Rotate(const std::string& path);

    /// Opens the mutex and takes the path.
    static void Open(const std::string& path);
    static void Close();
    static std::string Path();
    /// Appends a line with the time; a link at the log's name takes none.
    static void Write(const std::string& line);
};
} // namespace hostlink
