/*
 * Makes a view whose own window is an edit control, then reads, writes and searches the text held
 * there. PreCreateWindow picks the window class, and OnCreate lends the view's handle to m_edit,
 * so the calls made through m_edit need a created window. No second copy of the text is kept:
 * saving and searching fetch it afresh from the window.
 */
#include "platform/mfc/afxeditview.h"

#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <cctype>
#include <string>

IMPLEMENT_DYNCREATE(CEditView, CView)

BEGIN_MESSAGE_MAP(CEditView, CView)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace
{
std::string EditViewText(const CWnd& wnd)
{
    CString text;
    wnd.GetWindowText(text);
    return text.str();
}

char EditViewFolded(char c, bool matchCase)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // be.
    return matchCase ? c : char(std::tolower(static_cast<unsigned char>(c)));
}

/// The first index at or after `from` (or the last at or before it) where
/// `what` stands in `text`; npos when there is none.
size_t EditViewSearch(const std::string& text, const std::string& what, size_t from, bool down,
                      bool matchCase)
{
    // Also keeps the unsigned subtraction below from wrapping.
    if (what.empty() || what.size() > text.size())
        return std::string::npos;
    const size_t last = text.size() - what.size();
    auto at = [&](size_t i)
    {
        for (size_t k = 0; k < what.size(); ++k)
            if (EditViewFolded(text[i + k], matchCase) != EditViewFolded(what[k], matchCase))
                return false;
        return true;
    };
    if (down)
    {
        for (size_t i = from; i <= last; ++i)
            if (at(i))
                return i;
        return std::string::npos;
    }
    // Counts down to and including 0 without the unsigned index passing below it; a `from` beyond
    // the last possible start is pulled back to it.
    for (size_t i = std::min(from, last) + 1; i-- > 0;)
        if (at(i))
            return i;
    return std::string::npos;
}
} // namespace

CEditView::CEditView() = default;

CEditView::~CEditView()
{
    // The handle is only borrowed, so m_edit must not still hold it when its own destructor runs.
    m_edit.m_hWnd = nullptr;
}

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.lpszClass = WC_EDIT;
    // ES_NOHIDESEL keeps a match selected by FindText visible while another window has the focus.
    cs.style |= ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
    return CView::PreCreateWindow(cs);
}

int CEditView::OnCreate(LPCREATESTRUCT cs)
{
    if (CView::OnCreate(cs) == -1)
        return -1;
    // The control speaks to the view's own window; a text has no limit
    // but the control's largest.
    m_edit.m_hWnd = m_hWnd;
    m_edit.LimitText(0);
    return 0;
}

void CEditView::OnPaint()
{
    // The control paints itself.
    Default();
}

void CEditView::OnNcDestroy()
{
    // Cleared before the base call, which may delete the view through PostNcDestroy.
    m_edit.m_hWnd = nullptr;
    CView::OnNcDestroy();
}

void CEditView::SerializeRaw(CArchive& ar)
{
    if (ar.IsStoring())
    {
        const std::string text = EditViewText(*this);
        ar.Write(text.data(), UINT(text.size()));
        return;
    }
    std::string text;
    char buffer[4096];
    // No length is stored with the text, so reading takes everything up to the end of the archive.
    for (UINT n = ar.Read(buffer, sizeof buffer); n > 0; n = ar.Read(buffer, sizeof buffer))
        text.append(buffer, n);
    SetWindowText(text.c_str());
    m_edit.SetModify(FALSE);
}

BOOL CEditView::FindText(LPCSTR what, BOOL next, BOOL matchCase)
{
    const std::string text = EditViewText(*this);
    const std::string wanted = what ? what : "";
    int start = 0, end = 0;
    m_edit.GetSel(start, end);
    const bool exact = matchCase != FALSE;
    size_t found = std::string::npos;
    if (next)
    {
        found = EditViewSearch(text, wanted, size_t(std::max(start, end)), true, exact);
        if (found == std::string::npos)
            found = EditViewSearch(text, wanted, 0, true, exact);
    }
    else
    {
        // With "abc" selected at 3 in "abcabc", the search starts at 2 and finds 0; from there low
        // is 0, and the wrapped search finds 3.
        const int low = std::min(start, end);
        if (low > 0)
            found = EditViewSearch(text, wanted, size_t(low - 1), false, exact);
        if (found == std::string::npos)
            found = EditViewSearch(text, wanted, text.size(), false, exact);
    }
    if (found == std::string::npos)
        return FALSE;
    m_edit.SetSel(int(found), int(found + wanted.size()));
    return TRUE;
}

int CEditView::CharFromPoint(CPoint point) const
{
    return m_edit.CharFromPos(point);
}
