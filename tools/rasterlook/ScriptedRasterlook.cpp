// With MRV_SCRIPTED in its environment a display test drives the program
// (platform/program/ScriptedProgram.h). Its state line:
//   "STATE image <w> <h> zbuffer <0|1> depthview <0|1> scroll <w> <h>
//    copy <0|1> next <0|1> previous <0|1> clipboard <0|1> popups <n>
//    frame <l> <t> <r> <b> title <caption> path <path>"
// (copy: Copy is enabled; clipboard: the clipboard holds a 24-bit bitmap
// equal to the image; popups: the dialogs and boxes shown) and
// its announcements name the view.
#include "platform/program/ScriptedProgram.h"
#include "tools/rasterlook/MainFrame.h"
#include "tools/rasterlook/RasterlookApp.h"
#include "tools/rasterlook/RasterlookDoc.h"
#include "tools/rasterlook/RasterlookView.h"

#include <cstring>

namespace
{
CRasterlookView* View()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame ? frame->view() : nullptr;
}

/// The clipboard's bitmap is the image, row by row, in 24 bits.
bool ClipboardHoldsImage(const PixelMap* image)
{
    if (!image || !::OpenClipboard(nullptr))
        return false;
    bool equal = false;
    if (auto bitmap = HBITMAP(::GetClipboardData(CF_BITMAP)))
    {
        DIBSECTION ds{};
        if (::GetObjectA(bitmap, sizeof ds, &ds) && ds.dsBm.bmBits && ds.dsBm.bmBitsPixel == 24 &&
            ds.dsBm.bmWidth == image->get_width() && ds.dsBm.bmHeight == image->get_height())
        {
            equal = true;
            const auto* bits = static_cast<const unsigned char*>(ds.dsBm.bmBits);
            for (int y = 0; y < image->get_height() && equal; ++y)
                for (int x = 0; x < image->get_width() && equal; ++x)
                {
                    // Bottom-up rows.
                    const unsigned char* p =
                        bits + long(image->get_height() - 1 - y) * ds.dsBm.bmWidthBytes + 3 * x;
                    const RGB_Color c = image->get_pixel(x, y);
                    equal = p[0] == c.blue && p[1] == c.green && p[2] == c.red;
                }
        }
    }
    ::CloseClipboard();
    return equal;
}

/// The dialogs and boxes the program shows (tips and menus are not).
int Popups()
{
    int count = 0;
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    {
        char name[64] = {};
        ::GetClassNameA(w, name, int(sizeof name));
        count += ::IsWindowVisible(w) && std::strcmp(name, "#32770") == 0 &&
                 ::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId();
    }
    return count;
}

void SayState()
{
    CRasterlookView* view = View();
    CRasterlookDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
    {
        std::printf("STATE none\n");
        return;
    }
    const PixelMap* image = doc->image();
    const GFile path{LPCSTR(doc->GetPathName())};
    const CSize scroll = view->GetTotalSize();
    RECT frame{};
    ::GetWindowRect(AfxGetMainWnd()->m_hWnd, &frame);
    char caption[512] = {};
    ::GetWindowTextA(AfxGetMainWnd()->m_hWnd, caption, int(sizeof caption));
    std::printf(
        "STATE image %d %d zbuffer %d depthview %d scroll %d %d copy %d next %d previous %d "
        "clipboard %d popups %d frame %ld %ld %ld %ld title %s path %s\n",
        image ? image->get_width() : 0, image ? image->get_height() : 0, doc->has_depths() ? 1 : 0,
        doc->depth_view() ? 1 : 0, int(scroll.cx), int(scroll.cy), image ? 1 : 0,
        CRasterlookApp::Neighbour(path, true).isEmpty() ? 0 : 1,
        CRasterlookApp::Neighbour(path, false).isEmpty() ? 0 : 1,
        ClipboardHoldsImage(image) ? 1 : 0, Popups(), long(frame.left), long(frame.top),
        long(frame.right), long(frame.bottom), caption, path.c_str());
}

struct Scripted
{
    Scripted()
    {
        mrvtest::ScriptedProgram::Start(&SayState,
                                        []
                                        {
                                            CRasterlookView* view = View();
                                            return view ? view->m_hWnd : HWND(nullptr);
                                        });
    }
} gScripted;
} // namespace
