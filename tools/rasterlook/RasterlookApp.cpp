#include "tools/rasterlook/RasterlookApp.h"

#include "base/FileFind.h"
#include "gui/GStandardDialog.h"
#include "gui/RegistryManager.h"
#include "image/ImageReaderWriter.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/windows_ui.h"
#include "tools/rasterlook/MainFrame.h"
#include "tools/rasterlook/RasterlookDoc.h"
#include "tools/rasterlook/RasterlookResource.h"
#include "tools/rasterlook/RasterlookView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

BEGIN_MESSAGE_MAP(CRasterlookApp, GWinApp)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_HELP, OnRasterlookHelp)
ON_COMMAND(ID_HELP_USING, CWinApp::OnHelpUsing)
ON_COMMAND(ID_VIEW_NEXT, OnNext)
ON_COMMAND(ID_VIEW_PREVIOUS, OnPrevious)
ON_UPDATE_COMMAND_UI(ID_VIEW_NEXT, OnUpdateNext)
ON_UPDATE_COMMAND_UI(ID_VIEW_PREVIOUS, OnUpdatePrevious)
END_MESSAGE_MAP()

namespace
{
constexpr const char* kHelpFile = "mv4.chm";
constexpr int kNoDisplay = 2;

/// The application starts the viewer with "1" before the file: the file is
/// what is opened.
class ViewerCommandLine : public CCommandLineInfo
{
public:
    void ParseParam(LPCSTR param, BOOL flag, BOOL last) override
    {
        const bool first = m_first;
        m_first = false;
        if (first && !flag && !last && std::strcmp(param, kStartedByApplication) == 0)
            return;
        CCommandLineInfo::ParseParam(param, flag, last);
    }

private:
    static constexpr const char* kStartedByApplication = "1";
    bool m_first = true;
};

bool IsImageFile(const GFile& file)
{
    return std::unique_ptr<AbstractImageReaderWriter>(AbstractImageReaderWriter::GetWriter(file)) !=
           nullptr;
}
} // namespace

BOOL CRasterlookApp::InitInstance()
{
    RegistryManager::get().Initialize("Velmark", "Rasterlook");
    SetRegistryKey(RegistryManager::get().GetRegistryKey().c_str());
    GWinApp::InitInstance();
    if (!MrvStartPresenter())
    {
        std::fprintf(stderr, "rasterlook: no display to show the image on\n");
        m_exitStatus = kNoDisplay;
        return FALSE;
    }
    LoadStdProfileSettings(4);
    load_external_modules("*.mxi", "MXMS");
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CRasterlookDoc),
                                          RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CRasterlookView)));
    m_helpPath = GFile(m_pszHelpFilePath ? m_pszHelpFilePath : "").replace_name(kHelpFile);
    m_pszHelpFilePath = m_helpPath.c_str();

    ViewerCommandLine commandLine;
    ParseCommandLine(commandLine);
    if (!ProcessShellCommand(commandLine))
        return FALSE;
    if (m_pMainWnd)
        m_pMainWnd->DragAcceptFiles(TRUE);
    return TRUE;
}

int CRasterlookApp::ExitInstance()
{
    const int result = GWinApp::ExitInstance();
    return m_exitStatus != 0 ? m_exitStatus : result;
}

GFile CRasterlookApp::current_path() const
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    return doc ? GFile(LPCSTR(doc->GetPathName())) : GFile();
}

GFile CRasterlookApp::Neighbour(const GFile& current, bool forward)
{
    if (current.isEmpty())
        return GFile();
    std::vector<GString> names;
    FileFind find(GFile(current.get_directory().c_str(), "*.*").c_str(), FileFind::Files, true);
    for (GString name; find.next(name);)
        names.push_back(name);
    std::sort(names.begin(), names.end(),
              [](const GString& a, const GString& b) { return a.compare(b) < 0; });
    const auto at =
        std::find_if(names.begin(), names.end(),
                     [&](const GString& name) { return GFile(name).compare(current) == 0; });
    if (at == names.end())
        return GFile();
    if (forward)
    {
        for (auto it = at + 1; it != names.end(); ++it)
            if (IsImageFile(GFile(*it)))
                return GFile(*it);
    }
    else
        for (auto it = at; it != names.begin();)
            if (IsImageFile(GFile(*--it)))
                return GFile(*it);
    return GFile();
}

void CRasterlookApp::OnFileOpen()
{
    GFile file;
    if (GStandardDialog::SelectPixelMapFile(nullptr, file, true))
        OpenDocumentFile(file.c_str());
}

void CRasterlookApp::OnAppAbout()
{
    CDialog(IDD_ABOUTBOX, m_pMainWnd).DoModal();
}

void CRasterlookApp::OnRasterlookHelp()
{
    WinHelp(IDH_RASTERLOOK, HELP_CONTEXT);
}

void CRasterlookApp::OnNext()
{
    if (const GFile next = Neighbour(current_path(), true); !next.isEmpty())
        OpenDocumentFile(next.c_str());
}

void CRasterlookApp::OnPrevious()
{
    if (const GFile previous = Neighbour(current_path(), false); !previous.isEmpty())
        OpenDocumentFile(previous.c_str());
}

void CRasterlookApp::OnUpdateNext(CCmdUI* cmdUI)
{
    cmdUI->Enable(!Neighbour(current_path(), true).isEmpty());
}

void CRasterlookApp::OnUpdatePrevious(CCmdUI* cmdUI)
{
    cmdUI->Enable(!Neighbour(current_path(), false).isEmpty());
}
