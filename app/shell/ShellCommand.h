// What the application does with its command line, the hidden window that
// answers the shell's DDE conversation while the program starts, and the
// document manager whose file dialogs start in the last project folder.
#pragma once

#include "platform/mfc/afxcmdline.h"
#include "platform/mfc/afxdoc.h"
#include "platform/mfc/afxwin.h"

/// The command line with the application's own flags: "job" (the file
/// name is a job to render), "jobstatus" (the file name is a job whose
/// frames are listed) and "uselog" (the log is switched on).
class CMRVCommandLineInfo : public CCommandLineInfo
{
public:
    void ParseParam(LPCSTR param, BOOL flag, BOOL last) override;

    int m_nJob = 0;
    int m_nJobStatus = 0;
};

/// The hidden top-level window "MV DDE Server".
class CDDEServerWnd : public CWnd
{
public:
    /// Hidden, 1 x 1 at 0,0, of a window class of its own.
    BOOL CreateHidden();

    LRESULT OnDDEInitiate(WPARAM client, LPARAM atoms);
    LRESULT OnDDEExecute(WPARAM client, LPARAM command);
    LRESULT OnDDETerminate(WPARAM client, LPARAM parameter);

    /// Nothing sets it: execute strings are acknowledged and dropped.
    bool m_acceptCommands = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CMRVDocManager : public CDocManager
{
public:
    /// The dialog starts in the registry's "Project directory" (section
    /// "Advanced"), else in the redirected folder of the pattern; the
    /// folder the user ended in is written back, and the current directory
    /// is restored.
    BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                          CDocTemplate* docTemplate) override;
    /// Puts the template first (it must be one of the manager's).
    void MoveToHead(CDocTemplate* docTemplate);
};
