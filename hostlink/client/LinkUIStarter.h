// Starts LinkUI, the link's companion program, as the clients do: by its
// path, never through the search path, with the session and the server
// host on its command line, which every user of the machine can read, and
// the password on its standard input.
#pragma once

#include <cstdint>
#include <string>

namespace hostlink
{
/// "LinkUI" in the folder, else "LinkUI.exe"; empty when neither is a
/// file.
std::string LinkUIProgram(const std::string& folder);

enum class LinkUIStart
{
    kNotStarted,
    kNotIdle, // started, and not idle for input in time
    kIdle,
};

/// Starts the program with "<session> <server host>" and writes the
/// password and a line end to its input, then waits at most `wait`
/// milliseconds for it to be idle for input.
LinkUIStart StartLinkUI(const std::string& program, const std::string& session,
                        const std::string& serverHost, const std::string& password,
                        std::uint32_t wait);
} // namespace hostlink
