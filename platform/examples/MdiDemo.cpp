// A small program of the application framework: an MDI frame with two
// document windows made through a document template, tiled side by side,
// the left one without a caption.
//
//   mrv_mdi_demo [capture.bgra]
//
// Once everything is painted and presented it writes the composed virtual
// screen to the file (as mrv_window_demo does), prints "READY" and the
// screen rectangles of the caption-less and the captioned child
// ("x y w h x y w h"), and runs until its standard input closes. Exit code
// 2 when no display could be opened.
#include "platform/examples/DemoCapture.h"
#include "platform/mfc/afxwin.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace
{
constexpr UINT IDR_DEMODOC = 200;

class CDemoDoc : public CDocument
{
    DECLARE_DYNCREATE(CDemoDoc)
};
IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)

/// Fills its window with the colour of its document's number.
class CDemoView : public CView
{
    DECLARE_DYNCREATE(CDemoView)
public:
    void OnDraw(CDC* dc) override
    {
        static const COLORREF colours[] = {RGB(200, 40, 40), RGB(40, 120, 200)};
        CRect r;
        GetClientRect(&r);
        CString title = GetDocument() ? GetDocument()->GetTitle() : CString();
        COLORREF c = colours[title.Right(1) == "2" ? 1 : 0];
        CBrush brush(c);
        dc->FillRect(&r, &brush);
    }
};
IMPLEMENT_DYNCREATE(CDemoView, CView)

class CDemoChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CDemoChild)
};
IMPLEMENT_DYNCREATE(CDemoChild, CMDIChildWnd)

void PumpFor(DWORD ms)
{
    DWORD end = GetTickCount() + ms;
    while (int(end - GetTickCount()) > 0)
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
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
    CWinApp app("MdiDemo");
    auto* main = new CMDIFrameWnd;
    if (!main->Create(nullptr, "Morvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      CRect(40, 40, 680, 520)))
        return 3;
    app.m_pMainWnd = main;
    app.AddDocTemplate(new CMultiDocTemplate(IDR_DEMODOC, RUNTIME_CLASS(CDemoDoc),
                                             RUNTIME_CLASS(CDemoChild), RUNTIME_CLASS(CDemoView)));
    app.OpenDocumentFile(nullptr);
    CMDIChildWnd* plain = main->MDIGetActive();
    app.OpenDocumentFile(nullptr);
    CMDIChildWnd* captioned = main->MDIGetActive();
    if (!plain || !captioned || plain == captioned)
        return 3;
    plain->ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    // Side by side: the active (captioned) one is first, on the left.
    main->MDITile(MDITILE_VERTICAL);
    main->SetActiveWindow();
    PumpFor(300);
    MrvFlushPresenter(5000);
    PumpFor(200);
    MrvFlushPresenter(5000);
    if (argc > 1 && !WriteCapture(argv[1]))
        return 3;
    CRect a, b;
    plain->GetWindowRect(&a);
    captioned->GetWindowRect(&b);
    std::printf("READY %ld %ld %ld %ld %ld %ld %ld %ld\n", long(a.left), long(a.top),
                long(a.Width()), long(a.Height()), long(b.left), long(b.top), long(b.Width()),
                long(b.Height()));
    std::fflush(stdout);
    // Runs until the standard input closes (or the frame is closed).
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
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        {
            if (m.message == WM_QUIT)
                quit = true;
            if (!app.PreTranslateMessage(&m))
            {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
        if (quit)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (IsWindow(main->GetSafeHwnd()))
        main->DestroyWindow();
    app.m_pMainWnd = nullptr;
    return 0;
}
