/*
 * Opens the one document of a single-document application and runs its status bar. The template
 * remembers its document in m_pOnlyDoc, which AddDocument sets and RemoveDocument clears, and
 * OpenDocumentFile loads new content into that document, building a document and frame when there
 * are none. The status bar keeps its state in m_panes, which SetIndicators must fill before text
 * can be set; GetItemRect derives the layout from it for painting and invalidating. A timer polls
 * the lock keys and repaints the bar when one has changed.
 */
#include "platform/mfc/afxsdi.h"

#include "platform/mfc/afxids.h"
#include "platform/mfc/afximpl.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass,
                                       CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate() = default;

void CSingleDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    // Removing some other document must not make the template forget the one it reuses.
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

// A null path asks for a new, untitled document. An existing document is reused, and if
// SaveModified refuses, the call returns null before anything has changed.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    const bool created = doc == nullptr;
    if (doc)
    {
        if (!doc->SaveModified())
            return nullptr;
        // Takes the first view that has a parent frame; a document without one gets a new frame
        // below.
        for (CView* view : doc->Views())
            if ((frame = view->GetParentFrame()) != nullptr)
                break;
    }
    else if (!(doc = CreateNewDocument()))
        return nullptr;
    if (!frame)
    {
        BOOL autoDelete = doc->m_bAutoDelete;
        // If the frame fails and its views go with it, an auto-deleting document could delete
        // itself, and the delete below would hit it a second time.
        doc->m_bAutoDelete = FALSE; // not while the frame may fail
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame)
        {
            if (created)
                delete doc;
            return nullptr;
        }
    }
    if (!path)
    {
        CString title;
        if (!GetDocString(title, docName))
            title = "Untitled";
        doc->SetTitle(title);
        if (!doc->OnNewDocument())
        {
            // The window is destroyed only for a document made by this call; a reused document
            // keeps its frame open.
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    }
    else
    {
        // The document can still be modified here if the user chose not to save. The flag is put
        // back when loading fails, so those changes are not forgotten.
        const BOOL wasModified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path))
        {
            if (created)
                frame->DestroyWindow();
            else
                doc->SetModifiedFlag(wasModified);
            return nullptr;
        }
        // Set after a successful load, so a failed open leaves the previous path in place.
        doc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    // The first frame opened becomes the main window; later calls leave it alone.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// ---- CStatusBar ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
END_MESSAGE_MAP()

namespace
{
/// How often the keyboard indicators look at their keys.
constexpr UINT kIndicatorTimer = 0xE001, kIndicatorPeriodMs = 250;
constexpr int kPaneGap = 2, kPanePadding = 8, kStatusHeight = 20;
} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // The CBRS_ bits share the style word with the window styles. They are kept here and masked
    // out of the style given to the window.
    m_dwStyle = style & CBRS_ALL;
    if (parent && parent->IsFrameWnd())
        m_pDockSite = static_cast<CFrameWnd*>(parent);
    DWORD window = (style & ~DWORD(CBRS_ALL)) | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CreateEx(0, nullptr, "Status", window, CRect(0, 0, 100, kStatusHeight), parent, id))
        return FALSE;
    // The bar is added only if it is not in the frame's list yet, so it never appears there twice.
    if (m_pDockSite &&
        std::find(m_pDockSite->m_listControlBars.begin(), m_pDockSite->m_listControlBars.end(),
                  this) == m_pDockSite->m_listControlBars.end())
        m_pDockSite->m_listControlBars.push_back(this);
    return TRUE;
}

int CStatusBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    SetTimer(kIndicatorTimer, kIndicatorPeriodMs, nullptr);
    return 0;
}

void CStatusBar::OnDestroy()
{
    KillTimer(kIndicatorTimer);
    CControlBar::OnDestroy();
}

// Rebuilds all panes, so earlier texts are lost. A null id array makes every pane a separator, and
// a negative count leaves none.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.assign(size_t(std::max(count, 0)), Pane{});
    HDC dc = ::GetDC(m_hWnd);
    // The same font as in OnPaint, so the measured widths fit the drawn labels.
    HGDIOBJ old = dc ? ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT)) : nullptr;
    for (int i = 0; i < count; ++i)
    {
        Pane& pane = m_panes[size_t(i)];
        pane.id = ids ? ids[i] : ID_SEPARATOR;
        if (pane.id != ID_SEPARATOR)
        {
            CString label;
            label.LoadString(pane.id);
            SIZE extent{0, 0};
            if (dc)
                ::GetTextExtentPoint32A(dc, label, label.GetLength(), &extent);
            // A label 28 pixels wide gives a pane of 36. Separators keep the default width of
            // Pane.
            pane.width = int(extent.cx) + kPanePadding;
        }
    }
    if (dc)
    {
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    // Only a separator in first place shows the idle message; other separators start empty.
    if (!m_panes.empty() && m_panes.front().id == ID_SEPARATOR)
        m_panes.front().text.LoadString(AFX_IDS_IDLEMESSAGE);
    Invalidate();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].id : 0;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update)
{
    if (index < 0 || size_t(index) >= m_panes.size())
        return FALSE;
    m_panes[size_t(index)].text = text ? text : "";
    if (update && m_hWnd)
    {
        RECT r;
        GetItemRect(index, &r);
        InvalidateRect(&r);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && size_t(index) < m_panes.size() ? m_panes[size_t(index)].text : CString();
}

// Widths are laid out from the right edge. In a client area 300 wide, panes of 40 and 30 after the
// first one lie at 226..266 and 268..298, and the first takes 2..224. An unknown index gives an
// empty rectangle.
void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    RECT client{0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    // The fixed panes from the right, the first taking what is left.
    int right = int(client.right) - kPaneGap;
    *rect = RECT{0, 0, 0, 0};
    for (int i = int(m_panes.size()) - 1; i >= 0; --i)
    {
        const int left = i == 0 ? kPaneGap : right - m_panes[size_t(i)].width;
        if (i == index)
        {
            *rect = RECT{LONG(left), LONG(kPaneGap), LONG(std::max(left, right)),
                         LONG(client.bottom - kPaneGap)};
            return;
        }
        right = left - kPaneGap;
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(32767, kStatusHeight);
}

CString CStatusBar::IndicatorText(const Pane& pane) const
{
    const int key = pane.id == ID_INDICATOR_CAPS   ? VK_CAPITAL
                    : pane.id == ID_INDICATOR_NUM  ? VK_NUMLOCK
                    : pane.id == ID_INDICATOR_SCRL ? VK_SCROLL
                                                   : 0;
    // Panes other than the three lock keys show their stored text. A lock key pane ignores its
    // text and shows its label or nothing.
    if (!key)
        return pane.text;
    CString label;
    // The low bit of GetKeyState is the toggle state, not whether the key is held down.
    if (::GetKeyState(key) & 1)
        label.LoadString(pane.id);
    return label;
}

void CStatusBar::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < m_panes.size(); ++i)
    {
        RECT r;
        GetItemRect(int(i), &r);
        ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        RECT text = r;
        ::InflateRect(&text, -kPaneGap, 0);
        const CString shown = IndicatorText(m_panes[i]);
        ::DrawTextA(dc, shown, shown.GetLength(), &text,
                    DT_SINGLELINE | DT_VCENTER | (i == 0 ? DT_LEFT : DT_CENTER));
    }
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
}

void CStatusBar::OnTimer(UINT_PTR id)
{
    if (id != kIndicatorTimer)
        return;
    // Repaints an indicator whose key has changed since it was drawn.
    const SHORT keys =
        SHORT((::GetKeyState(VK_CAPITAL) & 1) | (::GetKeyState(VK_NUMLOCK) & 1) << 1 |
              (::GetKeyState(VK_SCROLL) & 1) << 2);
    // Each key has its own bit: Caps Lock and Scroll Lock on without Num Lock give 1 + 4 = 5.
    if (keys != m_keys)
    {
        m_keys = keys;
        Invalidate();
    }
}

// Setting the window text changes the first pane, and fails while there are no panes.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM text)
{
    if (m_panes.empty())
        return FALSE;
    SetPaneText(0, reinterpret_cast<LPCSTR>(text));
    return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM size, LPARAM text)
{
    const CString pane = GetPaneText(0);
    auto* out = reinterpret_cast<char*>(text);
    if (!out || size == 0)
        return 0;
    // The size includes the terminator: "Ready" with a size of 5 copies "Read" and returns 4.
    const size_t n = std::min(size_t(pane.GetLength()), size_t(size) - 1);
    std::memcpy(out, LPCSTR(pane), n);
    out[n] = '\0';
    return LRESULT(n);
}
