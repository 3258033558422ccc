// The command line as the application framework reads it: a shell command
// (new file, open, print, DDE, register), a file name and the switches for
// embedding, automation and the splash. Only "-" starts a flag: "/" starts
// a path here. Flags are compared without regard to case; unknown ones are
// ignored.
//
//     CCommandLineInfo info;
//     ParseCommandLine(info);              // in InitInstance
//     if (!ProcessShellCommand(info))
//         return FALSE;
//
// `CWinApp::ParseCommandLine` hands each word after the program name to
// `CCommandLineInfo::ParseParam` (a derived class adds its own flags there); only "-" starts a
// flag, so a word starting with "/" is a path. Flags are compared without case: "p", "pt", "dde",
// "Embedding", "Automation", "Register"/"Regserver", "Unregister"/"Unregserver"; others are
// ignored. `ProcessShellCommand` makes a new document (through `ID_FILE_NEW` routed to the
// application, else `OnFileNew`) or opens the file; printing opens the document hidden and ends the
// program (there is no printer), registering does nothing with the desktop and ends it.
#pragma once

#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxstring.h"

class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    /// One word of the command line; `flag` when it started with "-" (which
    /// is not passed), `last` for the last word.
    virtual void ParseParam(LPCSTR param, BOOL flag, BOOL last);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    enum
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(LPCSTR param);
    void ParseParamNotFlag(LPCSTR param);
    void ParseLast(BOOL last);
};

/// Whether the program may be closed by the user (FALSE while it serves an
/// embedding or automation client). Nothing else follows from it here.
void AfxOleSetUserCtrl(BOOL userControl);
BOOL AfxOleGetUserCtrl();
