// The single-document side of the framework: the template of a program that
// shows one document at a time in its main frame, and the frame's status
// bar. Programs that need them include this beside afxwin.h and afxext.h.
#pragma once

#include "platform/mfc/afxext.h"
#include "platform/mfc/afxwin.h"

#include <vector>

/// The template of a program with one document at a time, shown in the main
/// frame: the first opening makes the document and the frame (which becomes
/// the main window); later ones reuse both, after the document's
/// SaveModified; a failed open leaves the document and its path as its
/// OnOpenDocument left them.
class CSingleDocTemplate : public CDocTemplate
{
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                       CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    /// Null path: a new document titled by the template's document name (or
    /// "Untitled"), not numbered.
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;

    CDocument* m_pOnlyDoc = nullptr;
};

/// The frame's status line along its bottom: panes for the ids of
/// SetIndicators, the first one (ID_SEPARATOR) stretched for the message
/// ("Ready" while idle, AFX_IDS_IDLEMESSAGE), the others as wide as their
/// string resource ("CAP", "NUM", "SCRL"), which the keyboard indicators
/// show while their key is locked.
class CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
    DECLARE_MESSAGE_MAP()
public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void GetItemRect(int index, LPRECT rect) const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

protected:
    void OnPaint();
    LRESULT OnSetText(WPARAM, LPARAM text);
    LRESULT OnGetText(WPARAM size, LPARAM text);
    void OnTimer(UINT_PTR id);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();

private:
    struct Pane
    {
        UINT id = 0;
        CString text;
        int width = 0;
    };
    /// The text a keyboard indicator shows now (empty while its key is off).
    CString IndicatorText(const Pane& pane) const;
    std::vector<Pane> m_panes;
    /// The locked keys as last drawn (caps, num, scroll in bits 0 to 2).
    SHORT m_keys = -1;
};
