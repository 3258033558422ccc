// Help access. There is no WinHelp or HTML help engine here: every request
// is recorded (file, command, context) and, when the program's help folder
// holds a matching page, that page is opened with the desktop's viewer.
//
// Pages: <help folder>/<help file's name without extension>/<context>.html
// for context requests, .../index.html for contents, index and finder.
// The help folder is "help" beside the program unless set otherwise.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

#include <vector>

// WinHelp commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_CONTEXTMENU 0x000A
#define HELP_FINDER 0x000B
#define HELP_WM_HELP 0x000C
#define HELP_SETPOPUP_POS 0x000D
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203

// HTML help commands.
#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_INDEX 0x0002
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012

/// One help request as the help layer received it.
struct GHelpRequest
{
    HWND window;
    GString file;
    unsigned command;
    unsigned long data;
    bool html;
};

class GHelp
{
public:
    static void Initialize() {}
    static void Terminate() {}

    static bool UseHTML();
    static void UseHTML(bool on);
    /// The window a help request points at (null when none).
    static HWND PointedWindow();
    static void PointedWindow(HWND window);

    /// Records the request and opens its page; true when a page was opened
    /// (or, for HELP_QUIT / HH_CLOSE_ALL and the window and pop-up
    /// placements, always).
    static bool CallHelp(HWND window, const char* file, unsigned command, unsigned long data);
    /// The HTML help command of a WinHelp command, 0xFFFFFFFF when none.
    static unsigned TranslateWinHelpCmdToHTMLHelpCmd(unsigned command);

    /// The requests recorded so far, oldest first.
    static std::vector<GHelpRequest> Requests();
    static void ClearRequests();

    static GString HelpFolder();
    /// Null: "help" beside the program.
    static void SetHelpFolder(const char* folder);
    /// The page a request would open (it need not exist).
    static GString PageFor(const char* file, unsigned command, unsigned long data);

    /// Opens a page; true on success. The default starts the desktop's
    /// viewer when there is a display.
    typedef bool (*Viewer)(const char* page);
    static void SetViewer(Viewer viewer);
};

/// One help topic of one module.
class GHelpObject
{
public:
    GHelpObject() : GHelpObject(nullptr, 10031) {}
    GHelpObject(HINSTANCE* module, unsigned long id) : m_module(module), m_id(id) {}

    /// The id, with the module's special-build number in bits 20 and up
    /// when it has one.
    unsigned long GetHelpID() const;

private:
    HINSTANCE getHInst() const { return m_module ? *m_module : nullptr; }
    unsigned long helpID() const { return m_id; }
    unsigned long get_special_build() const;

    HINSTANCE* m_module;
    unsigned long m_id;
};
