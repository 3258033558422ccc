// LinkUI, the link's companion program: a person's window on one session
// of the application's link server, or without a window a script of the
// same requests.
//   LinkUI SESSION [HOST[:PORT]]       the password on standard input
//   LinkUI                             a log-in dialog asks for all three
//   LinkUI --script FILE SESSION [HOST[:PORT]]
//                                      the password on standard input, the
//                                      commands in FILE ("-": on standard
//                                      input after the password)
// Without a display LinkUI runs only a script: with a session and no
// --script, the commands that follow the password on standard input.
// The password never stands on the command line.
#pragma once

#include "gui/application/GWinApp.h"

#include <string>

/// What the command line asked for.
struct LinkUIStart
{
    std::string session;
    std::string server;
    std::string password;
    std::string script; // "-" for standard input
    bool scripted = false;
    /// The command line made no sense: its words.
    std::string error;
};

/// Reads the command line, and the password from standard input when a
/// session is named.
LinkUIStart ReadStart(int argc, char** argv);

/// Runs the script of the start over a session it opens; the status.
int RunScripted(const LinkUIStart& start);

class LinkUIApp : public GWinApp
{
public:
    BOOL InitInstance() override;
    /// 0 after the window closed; 1 when no session was opened; 2 when a
    /// window was needed and no display was there.
    int ExitInstance() override;

    static LinkUIStart& Start();

private:
    int m_exitStatus = 0;
};
