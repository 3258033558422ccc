// "Select areas to save" on a collection of three areas, run modally as the
// program's only window. Once it is shown the program says READY; "shot
// FILE" writes the composed screen to FILE and answers "SHOT x y w h" (the
// dialog) and "LIST x y w h" (its list); "close" cancels the dialog and ends the program.
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreasToSaveDlg.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Set by the reading thread before it posts kShot and used by the dialog's thread when that
// message arrives. There is room for one name only, so the next "shot" has to wait for the answer
// to the last.
std::string gCaptureFile;
// Numbers from WM_APP up are left to applications, so this one cannot be mistaken for a message of
// Windows or of a control.
constexpr UINT kShot = WM_APP + 1;
constexpr UINT_PTR kShownTimer = 1;

// Runs on a thread of its own, because waiting for a line would stop the dialog's messages. It
// reaches the window only by posting; "close" arrives as the command of the Cancel button.
unsigned ReadCommands(void* parameter)
{
    HWND dialog = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(
        dialog,
        [dialog](const std::string& line)
        {
            if (mrvtest::CommandArgument(line, "shot", gCaptureFile))
                ::PostMessageA(dialog, kShot, 0, 0);
        },
        WM_COMMAND, IDCANCEL);
}

class ShownDialog : public AreasToSaveDlg
{
public:
    using AreasToSaveDlg::AreasToSaveDlg;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = AreasToSaveDlg::OnInitDialog();
        CenterWindow();
        // The dialog is not yet visible while it is being initialised, so READY cannot be said
        // here; the timer looks again every 50 ms.
        SetTimer(kShownTimer, 50, nullptr);
        new GWinThread(&ReadCommands, m_hWnd);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kShownTimer)
        {
            if (IsWindowVisible())
            {
                // Stopping the timer first means that READY is said once. The flush is needed
                // because output to a pipe is buffered and the waiting script would not see the
                // line.
                KillTimer(kShownTimer);
                mrvtest::SayReady();
                std::fflush(stdout);
            }
            return 0;
        }
        if (message == kShot)
        {
            mrvtest::PresentBeforeAnswering();
            RECT r{}, list{};
            GetWindowRect(&r);
            m_list.GetWindowRect(&list);
            // A failed write still gets an answer, with NOFILE at the end of the line, so the
            // script is not left waiting.
            const bool written = mrvtest::WriteComposedScreen(gCaptureFile);
            std::printf("SHOT %ld %ld %ld %ld LIST %ld %ld %ld %ld%s\n", long(r.left), long(r.top),
                        long(r.right - r.left), long(r.bottom - r.top), long(list.left),
                        long(list.top), long(list.right - list.left), long(list.bottom - list.top),
                        written ? "" : " NOFILE");
            std::fflush(stdout);
            return 0;
        }
        return AreasToSaveDlg::WindowProc(message, wParam, lParam);
    }
};

Polyangle* Outline(double x0, double y0, double x1, double y1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(x0, y0), Vector2D(x1, y0), Vector2D(x1, y1), Vector2D(x0, y1)})
        p->add_point_data(v);
    return p;
}

class AreasDialogApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        AreaCollection areas;
        // Meadow and Pine forest overlap between 0.4 and 0.6 across and 0.3 and 0.5 up; Rocks
        // touches neither.
        const struct
        {
            const char* name;
            double x0, y0, x1, y1;
        } made[] = {{"Meadow", 0, 0, 0.6, 0.5},
                    {"Pine forest", 0.4, 0.3, 1, 1},
                    {"Rocks", 0.1, 0.6, 0.3, 0.9}};
        for (const auto& m : made)
        {
            auto* area = new Area(new FloraContents(m.name), Outline(m.x0, m.y0, m.x1, m.y1));
            area->set_name(m.name);
            areas.insert_area(area);
        }
        ShownDialog dialog(nullptr, &areas);
        // The dialog is a local object, so the pointer is cleared again before it goes out of
        // scope. The areas are declared before it and outlive it.
        m_pMainWnd = &dialog;
        const INT_PTR result = dialog.DoModal();
        m_pMainWnd = nullptr;
        std::printf("CLOSED %d\n", int(result));
        std::fflush(stdout);
        // FALSE ends the program without entering the main message loop; the modal dialog has
        // already run its own.
        return FALSE;
    }
};

AreasDialogApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
