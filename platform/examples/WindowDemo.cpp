// A small program of the window layer and the framework: an MDI frame with
// a menu bar, a docked tool bar showing the tip of a button, a status strip
// with a track bar, one document window split into three panes (a tree
// beside a list over a scene), and a modeless dialog from a resource
// template, shown through the presenter.
//
//   mrv_window_demo [capture.bgra]
//
// Once everything is painted and presented it rests the mouse on a tool-bar
// button until its tip shows (only when a capture file is named), writes
// the composed virtual screen to the file (width and height as two 32-bit
// numbers, then the pixels as 32-bit BGRX rows from the top), prints "READY
// x y w h" with the dialog's screen rectangle, the tip's ("tx ty tw th"),
// the scene pane's and the track bar's, and runs until its standard input
// closes. With MRV_CAPTURE set the platform writes the screen as a BMP when
// the program first waits. Exit code 2 when no display could be opened.
#include "platform/examples/DemoCapture.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows.h"

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace
{
constexpr int kDialog = 100, kMenu = 101, kName = 1000, kKind = 1001, kList = 1002;

constexpr int kTools = 102;
constexpr int kExit = 57665;

/// The tool bar names its buttons in their tips.
class CDemoToolBar : public CToolBar
{
    DECLARE_MESSAGE_MAP()
public:
    BOOL OnTipText(UINT, NMHDR* hdr, LRESULT* result)
    {
        auto* tt = reinterpret_cast<TOOLTIPTEXTA*>(hdr);
        const char* text = "";
        switch (hdr->idFrom)
        {
        case 57600:
            text = "New scene";
            break;
        case 57601:
            text = "Open a scene";
            break;
        case 57603:
            text = "Save the scene";
            break;
        default:
            text = "Plant a tree";
            break;
        }
        std::snprintf(tt->szText, sizeof tt->szText, "%s", text);
        *result = 0;
        return TRUE;
    }
};

BEGIN_MESSAGE_MAP(CDemoToolBar, CToolBar)
ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnTipText)
END_MESSAGE_MAP()

/// The frame's bottom strip: the status line (the frame's message bar)
/// and a track bar for the animation frame.
class CDemoStatusBar : public CControlBar
{
public:
    CStatusBarCtrl status;
    CSliderCtrl slider;

    BOOL Create(CFrameWnd* frame)
    {
        m_dwStyle = CBRS_BOTTOM;
        if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                      CRect(0, 0, 0, 0), frame, AFX_IDW_CONTROLBAR_FIRST + 0x20))
            return FALSE;
        status.Create(WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                      CRect(0, 0, 10, 10), this, AFX_IDW_STATUS_BAR);
        int parts[2] = {260, -1};
        status.SetParts(2, parts);
        status.SetText("Frame 12 of 24", 1, 0);
        slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM,
                      CRect(0, 0, 10, 10), this, 1);
        slider.SetRange(0, 24);
        slider.SetTicFreq(4);
        slider.SetPos(12);
        return TRUE;
    }
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(32767, 28); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE && status.m_hWnd)
        {
            int w = LOWORD(lParam), h = HIWORD(lParam);
            status.MoveWindow(0, 2, w - 190, h - 2);
            slider.MoveWindow(w - 186, 0, 182, h);
        }
        return CControlBar::WindowProc(message, wParam, lParam);
    }
};

/// A pane holding one control that fills it.
template <class Control> class CControlPane : public CWnd
{
public:
    Control control;

protected:
    virtual void Fill() = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE && control.m_hWnd)
            control.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_CREATE && r != -1)
            Fill();
        return r;
    }
};

/// The scene's tree.
class CTreePane : public CControlPane<CTreeCtrl>
{
    DECLARE_DYNCREATE(CTreePane)
protected:
    void Fill() override
    {
        CTreeCtrl& tree = control;
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS,
                    CRect(0, 0, 10, 10), this, 1);
        HTREEITEM scene = tree.InsertItem("Scene");
        tree.InsertItem("Terrain", scene);
        HTREEITEM trees = tree.InsertItem("Trees", scene);
        HTREEITEM pine = tree.InsertItem("Scots pine", trees);
        tree.InsertItem("Birch", trees);
        tree.InsertItem("Lights", scene);
        HTREEITEM library = tree.InsertItem("Library");
        tree.InsertItem("Materials", library);
        tree.Expand(scene, TVE_EXPAND);
        tree.Expand(trees, TVE_EXPAND);
        tree.SelectItem(pine);
    }
};
IMPLEMENT_DYNCREATE(CTreePane, CWnd)

/// The plants of the scene.
class CListPane : public CControlPane<CListCtrl>
{
    DECLARE_DYNCREATE(CListPane)
protected:
    void Fill() override
    {
        CListCtrl& list = control;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 10, 10),
                    this, 2);
        list.InsertColumn(0, "Plant", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Kind", LVCFMT_LEFT, 90);
        list.InsertColumn(2, "Height", LVCFMT_RIGHT, 60);
        const char* rows[][3] = {{"Scots pine", "Conifer", "21 m"},
                                 {"Birch", "Broadleaf", "14 m"},
                                 {"Juniper", "Conifer", "3 m"},
                                 {"Heather", "Shrub", "0.4 m"}};
        for (int i = 0; i < 4; ++i)
        {
            list.InsertItem(i, rows[i][0]);
            list.SetItemText(i, 1, rows[i][1]);
            list.SetItemText(i, 2, rows[i][2]);
        }
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
};
IMPLEMENT_DYNCREATE(CListPane, CWnd)

constexpr COLORREF kSky = RGB(120, 170, 230), kGround = RGB(60, 140, 50);

/// A view port: sky over the ground with a tree.
class CScenePane : public CWnd
{
    DECLARE_DYNCREATE(CScenePane)
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND)
            return TRUE;
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        CRect r;
        GetClientRect(&r);
        int horizon = r.Height() * 3 / 5;
        CDC* cdc = CDC::FromHandle(dc);
        cdc->FillSolidRect(0, 0, r.Width(), horizon, kSky);
        cdc->FillSolidRect(0, horizon, r.Width(), r.Height() - horizon, kGround);
        int x = r.Width() / 3;
        cdc->FillSolidRect(x - 3, horizon - 30, 6, 34, RGB(110, 70, 30));
        cdc->FillSolidRect(x - 16, horizon - 60, 32, 36, RGB(30, 90, 40));
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
};
IMPLEMENT_DYNCREATE(CScenePane, CWnd)

/// The document window: the tree beside the list over the scene (a
/// splitter in the right pane of another).
class CDemoChild : public CMDIChildWnd
{
public:
    CSplitterWnd outer, inner;

    bool Split()
    {
        if (!outer.CreateStatic(this, 1, 2) ||
            !outer.CreateView(0, 0, RUNTIME_CLASS(CTreePane), CSize(170, 0), nullptr) ||
            !inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE,
                                UINT(outer.IdFromRowCol(0, 1))) ||
            !inner.CreateView(0, 0, RUNTIME_CLASS(CListPane), CSize(0, 100), nullptr) ||
            !inner.CreateView(1, 0, RUNTIME_CLASS(CScenePane), CSize(0, 0), nullptr))
            return false;
        RecalcLayout();
        return true;
    }
};

class CDemoFrame : public CMDIFrameWnd
{
protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kExit)
        {
            DestroyWindow();
            return TRUE;
        }
        return CMDIFrameWnd::OnCommand(wParam, lParam);
    }
    void PostNcDestroy() override
    {
        PostQuitMessage(0);
        CMDIFrameWnd::PostNcDestroy();
    }
};

INT_PTR CALLBACK DialogProc(HWND dlg, UINT m, WPARAM wp, LPARAM)
{
    if (m == WM_INITDIALOG)
    {
        SetDlgItemText(dlg, kName, "Scots pine");
        SendDlgItemMessage(dlg, kKind, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dlg, kList, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL))
    {
        DestroyWindow(dlg);
        return TRUE;
    }
    return FALSE;
}

HWND gDialog = nullptr;

/// One message: the dialog's keys, else the framework's translation (the
/// tool bar's tips) and the window procedure. False on WM_QUIT.
bool PumpOne()
{
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
        return true;
    if (m.message == WM_QUIT)
    {
        PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
        return false;
    }
    if (gDialog && IsWindow(gDialog) && (m.hwnd == gDialog || IsChild(gDialog, m.hwnd)))
    {
        PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
        if (!IsDialogMessage(gDialog, &m))
        {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return true;
    }
    return AfxPumpMessage(&m) != FALSE;
}

void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while (int(end - GetTickCount()) > 0)
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
            if (!PumpOne())
                return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

HWND VisibleTip()
{
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    {
        char cls[64] = {};
        GetClassName(w, cls, sizeof cls);
        if (std::strcmp(cls, TOOLTIPS_CLASS) == 0 && IsWindowVisible(w))
            return w;
    }
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    if (!MrvStartPresenter())
    {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    HINSTANCE self = GetModuleHandle(nullptr);
    auto* frame = new CDemoFrame;
    frame->Create(nullptr, "Morvane", WS_OVERLAPPEDWINDOW, CRect(40, 40, 680, 460), nullptr,
                  MAKEINTRESOURCE(kMenu));
    CDemoToolBar bar;
    bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC);
    bar.LoadToolBar(kTools);
    bar.SetWindowText("Standard");
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar);
    CDemoStatusBar strip;
    strip.Create(frame);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    auto* child = new CDemoChild;
    CRect area;
    ::GetClientRect(frame->m_hWndMDIClient, &area);
    if (!child->Create(nullptr, "Scene", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, area,
                       frame) ||
        !child->Split())
        return 3;
    HWND main = frame->m_hWnd;
    HWND dlg = CreateDialogParam(self, MAKEINTRESOURCE(kDialog), main, DialogProc, 0);
    gDialog = dlg;
    SetWindowPos(dlg, nullptr, 720, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg, SW_SHOW);
    PumpFor(300);
    MrvFlushPresenter(5000);
    HWND tip = nullptr;
    if (argc > 1)
    {
        // Rest the mouse on the second button until its tip shows.
        CRect button;
        bar.GetItemRect(1, &button);
        CPoint hover = button.CenterPoint();
        bar.ClientToScreen(&hover);
        MrvInjectMouse(WM_MOUSEMOVE, hover.x, hover.y, 0);
        // A busy machine may take long; a broken tip would take forever.
        constexpr DWORD kTipBoundMs = 60000;
        for (const DWORD start = GetTickCount(); !tip && GetTickCount() - start < kTipBoundMs;)
        {
            PumpFor(50);
            tip = VisibleTip();
        }
    }
    PumpFor(200);
    MrvFlushPresenter(5000);
    PumpFor(200);
    MrvFlushPresenter(5000);
    if (argc > 1 && !WriteCapture(argv[1]))
        return 3;
    RECT r, t{0, 0, 0, 0};
    GetWindowRect(dlg, &r);
    if (tip)
        GetWindowRect(tip, &t);
    CRect scene, slider;
    child->inner.GetPane(1, 0)->GetWindowRect(&scene);
    strip.slider.GetWindowRect(&slider);
    std::printf("READY %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld\n",
                long(r.left), long(r.top), long(r.right - r.left), long(r.bottom - r.top),
                long(t.left), long(t.top), long(t.right - t.left), long(t.bottom - t.top),
                long(scene.left), long(scene.top), long(scene.Width()), long(scene.Height()),
                long(slider.left), long(slider.top), long(slider.Width()), long(slider.Height()));
    std::fflush(stdout);
    // Runs until the standard input closes (or the window is closed).
    for (;;)
    {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) > 0)
        {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0)
                break;
        }
        MSG m;
        bool quit = false;
        while (!quit && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
            quit = !PumpOne();
        if (quit)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (IsWindow(dlg))
        DestroyWindow(dlg);
    if (IsWindow(main))
        frame->DestroyWindow();
    return 0;
}
