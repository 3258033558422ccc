// The link server's log, "<program>_mrv_socket.log" beside the
// application's own log; at most 100,000 bytes are kept before the module
// loads, the rest goes to ".bak". Lines are written under the named mutex
// "EventsLogMutex". No line holds what a peer sent.
#pragma once

#include <cstdint>
#include <string>

namespace hostlink
{
constexpr std::uintmax_t kLargestKeptLog = 100000;

class CServerLog
{
public:
    /// The log of the program file, in the folder of the application's log.
    static std::string DefaultPath();
    /// Moves a log larger than kLargestKeptLog to its ".bak" name.
    static void Rotate(const std::string& path);

    /// Opens the mutex and takes the path.
    static void Open(const std::string& path);
    static void Close();
    static std::string Path();
    /// Appends a line with the time.
    static void Write(const std::string& line);
};
} // namespace hostlink
