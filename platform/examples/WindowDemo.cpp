// A small program of the window layer: a frame with a menu bar, a docked
// tool bar showing the tip of a button, a tree and a list view, and a
// modeless dialog from a resource template, shown through the presenter.
//
//   mrv_window_demo [capture.bgra]
//
// Once everything is painted and presented it writes the composed virtual
// screen to the file (width and height as two 32-bit numbers, then the
// pixels as 32-bit BGRX rows from the top), prints "READY x y w h" with the
// dialog's screen rectangle followed by the tip's ("tx ty tw th"), and runs
// until its standard input closes. Exit code 2 when no display could be
// opened.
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

/// The frame's view: the scene's tree beside a list of its plants.
class CDemoView : public CWnd
{
public:
    CTreeCtrl tree;
    CListCtrl list;

    void Fill()
    {
        tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS |
                        TVS_LINESATROOT | TVS_SHOWSELALWAYS,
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

        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                    CRect(0, 0, 10, 10), this, 2);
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

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE && tree.m_hWnd)
        {
            int w = LOWORD(lParam), h = HIWORD(lParam), split = 190;
            tree.MoveWindow(0, 0, split, h);
            list.MoveWindow(split + 4, 0, w - split - 4, h);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CDemoFrame : public CFrameWnd
{
protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kExit)
        {
            DestroyWindow();
            return TRUE;
        }
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    void PostNcDestroy() override
    {
        PostQuitMessage(0);
        CFrameWnd::PostNcDestroy();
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

bool WriteCapture(const char* path)
{
    HBITMAP shot = MrvCaptureScreen();
    DIBSECTION ds{};
    GetObject(shot, sizeof ds, &ds);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    uint32_t size[2] = {uint32_t(ds.dsBm.bmWidth), uint32_t(ds.dsBm.bmHeight)};
    bool ok = std::fwrite(size, sizeof size, 1, f) == 1 &&
              std::fwrite(ds.dsBm.bmBits, size_t(ds.dsBm.bmWidthBytes), size_t(ds.dsBm.bmHeight),
                          f) == size_t(ds.dsBm.bmHeight);
    ok = std::fclose(f) == 0 && ok;
    DeleteObject(shot);
    return ok;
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
    CDemoView view;
    view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame,
                AFX_IDW_PANE_FIRST);
    view.Fill();
    CDemoToolBar bar;
    bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC);
    bar.LoadToolBar(kTools);
    bar.SetWindowText("Standard");
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    HWND main = frame->m_hWnd;
    HWND dlg = CreateDialogParam(self, MAKEINTRESOURCE(kDialog), main, DialogProc, 0);
    gDialog = dlg;
    SetWindowPos(dlg, nullptr, 720, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg, SW_SHOW);
    PumpFor(300);
    MrvFlushPresenter(5000);
    // Rest the mouse on the second button until its tip shows.
    CRect button;
    bar.GetItemRect(1, &button);
    CPoint hover = button.CenterPoint();
    bar.ClientToScreen(&hover);
    MrvInjectMouse(WM_MOUSEMOVE, hover.x, hover.y, 0);
    HWND tip = nullptr;
    for (int i = 0; i < 100 && !tip; ++i)
    {
        PumpFor(50);
        tip = VisibleTip();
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
    std::printf("READY %ld %ld %ld %ld %ld %ld %ld %ld\n", long(r.left), long(r.top),
                long(r.right - r.left), long(r.bottom - r.top), long(t.left), long(t.top),
                long(t.right - t.left), long(t.bottom - t.top));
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
