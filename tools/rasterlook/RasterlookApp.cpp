/*
 * Sets up the single-document viewer, opens what the command line names and steps through the
 * images in the open document's folder. Next and Previous, and the handlers that enable them, all
 * ask Neighbour, starting from the path of the active document, so no list or position is kept
 * between calls. A file passed in by the application is remembered while the command line is
 * parsed, and AddToRecentFileList later compares paths with it.
 */
#include "tools/rasterlook/RasterlookApp.h"

#include "base/FileFind.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxids.h"
#include "platform/windows_ui.h"
#include "tools/rasterlook/MainFrame.h"
#include "tools/rasterlook/RasterlookDoc.h"
#include "tools/rasterlook/RasterlookResource.h"
#include "tools/rasterlook/RasterlookView.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

BEGIN_MESSAGE_MAP(CRasterlookApp, GStandAloneApp)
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
/// The application starts the viewer with "1" before the file: the file is
/// what is opened.
/// The file it names then is the application's own (its last rendering,
/// which it removes again): `shown` keeps its name.
class ViewerCommandLine : public CCommandLineInfo
{
public:
    explicit ViewerCommandLine(GFile& shown) : m_shown(shown) {}
    void ParseParam(LPCSTR param, BOOL flag, BOOL last) override
    {
        const bool first = m_first;
        m_first = false;
        // "1" is the marker only as the first parameter with another after it. Given alone, it is
        // taken as the name of a file to open.
        if (first && !flag && !last && std::strcmp(param, kStartedByApplication) == 0)
        {
            m_byApplication = true;
            // The marker isn't passed on, since the base class would take it for the file name.
            return;
        }
        if (m_byApplication && !flag)
            m_shown = GFile(param);
        CCommandLineInfo::ParseParam(param, flag, last);
    }

private:
    static constexpr const char* kStartedByApplication = "1";
    GFile& m_shown;
    bool m_first = true;
    bool m_byApplication = false;
};

bool IsImageFile(const GFile& file)
{
    // A file counts as an image when a codec is found for it. The codec is owned here and freed at
    // once.
    return std::unique_ptr<AbstractImageReaderWriter>(AbstractImageReaderWriter::GetWriter(file)) !=
           nullptr;
}
} // namespace

BOOL CRasterlookApp::InitInstance()
{
    if (!StartStandAlone("Rasterlook", "rasterlook", "the image"))
        return FALSE;
    // The framework takes over the template and deletes it. It must be added before a document can
    // be opened.
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CRasterlookDoc),
                                          RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CRasterlookView)));

    ViewerCommandLine commandLine(m_shownForApplication);
    return OpenFromCommandLine(commandLine);
}

void CRasterlookApp::AddToRecentFileList(LPCSTR pathName)
{
    // The application's picture is shown but kept out of the recent files.
    if (pathName && !m_shownForApplication.isEmpty() && m_shownForApplication.equals_to(pathName))
        return;
    GStandAloneApp::AddToRecentFileList(pathName);
}

GFile CRasterlookApp::current_path() const
{
    // Without a main window or document the path is empty, and Neighbour then finds nothing.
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
    // The order in which a folder lists its files isn't guaranteed, so "next" needs a sort of its
    // own.
    std::sort(names.begin(), names.end(),
              [](const GString& a, const GString& b) { return a.compare(b) < 0; });
    const auto at =
        std::find_if(names.begin(), names.end(),
                     [&](const GString& name) { return GFile(name).compare(current) == 0; });
    // The current file may have been deleted or renamed since it was opened; then it has no
    // neighbours.
    if (at == names.end())
        return GFile();
    if (forward)
    {
        // Files without a codec are skipped and the ends don't wrap round. With a.bmp, b.txt and
        // c.bmp, Next from a.bmp gives c.bmp, and Next from c.bmp gives nothing.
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
    // Lists the folder anew at each update, so the command follows files that come and go.
    cmdUI->Enable(!Neighbour(current_path(), true).isEmpty());
}

void CRasterlookApp::OnUpdatePrevious(CCmdUI* cmdUI)
{
    cmdUI->Enable(!Neighbour(current_path(), false).isEmpty());
}
