// The application object of a stand-alone program beside the application
// (the image viewer, the panorama viewer): the start they share and their
// exit status.
#pragma once

#include "base/GFile.h"
#include "gui/application/GWinApp.h"

class CFrameWnd;
class CStatusBar;
class CToolBar;

class GStandAloneApp : public GWinApp
{
public:
    /// The exit status of a start without a display, which has no user.
    static constexpr int kNoDisplay = 2;

    /// The framework's exit, or kNoDisplay when there was no display.
    int ExitInstance() override;

    /// What the main frame of such a program makes once the framework's
    /// OnCreate made it: the tool bar of resource `toolBarId` along its
    /// top, the status bar with the keyboard indicators along its bottom,
    /// and dropped files taken. False when a bar could not be made.
    static bool CreateFrameBars(CFrameWnd& frame, CToolBar& tools, CStatusBar& status,
                                UINT toolBarId);

protected:
    /// The start every such program shares: its settings under "Velmark",
    /// `program`; the display; the recent files; the picture codecs; the
    /// help file "mv4.chm" of the program folder. False, with "`command`:
    /// no display to show `what` on" on standard error, without a display.
    bool StartStandAlone(const char* program, const char* command, const char* what);
    /// Opens what the command line names (or a new document) and lets the
    /// main window take dropped files; false when that failed.
    bool OpenFromCommandLine(CCommandLineInfo& commandLine);

private:
    int m_exitStatus = 0;
    GFile m_helpPath;
};
