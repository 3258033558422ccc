// A small application on the framework: shows its main window, says
// "READY" on stdout, and closes the window when a line "close" arrives on
// stdin (read by a worker thread of the framework); a line "ask" makes that
// worker ask a question, answered "No" and reported with the thread that
// showed it. "picker FILE" opens the class picker over the main window; once
// it is shown and presented the composed screen goes to FILE and "PICKER x y
// w h" (the dialog's rectangle) to stdout; "cancel" ends the picker, which
// answers "PICKED result count". "image FILE FOLDER" does the same with the
// image file dialog showing the preview of a picture it writes into FOLDER,
// answering "PICKED result width". "colors FILE" shows a frame with a docked
// tool bar filled by its loader and opens the colour picker, answering
// "PICKED result buttons".
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "gui/RegistryManager.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/pickers/GColorPicker.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "gui/toolbars/GToolBar.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "platform/dlgs.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
GRTTIObject* Build()
{
    return new GRTTIObject;
}

// Classes to pick from, with their user names and categories.
const type_info kPineType("AppPine"), kOakType("AppOak"), kLilyType("AppLily"),
    kGhostType("AppGhost");
const GMetaClass kPine(nullptr, kPineType, "AppPine", &Build, nullptr, &GRTTIObject::gMetaClass_);
const GMetaClass kOak(nullptr, kOakType, "AppOak", &Build, nullptr, &GRTTIObject::gMetaClass_);
const GMetaClass kLily(nullptr, kLilyType, "AppLily", &Build, nullptr, &GRTTIObject::gMetaClass_);
const GMetaClass kGhost(nullptr, kGhostType, "AppGhost", &Build, nullptr,
                        &GRTTIObject::gMetaClass_);

DWORD gMainThread = 0;
std::string gCaptureFile, gImageFolder;
std::atomic<HWND> gPicker{nullptr};

constexpr UINT kOpenPicker = WM_APP + 1;
constexpr UINT kOpenImage = WM_APP + 2;
constexpr UINT kOpenColors = WM_APP + 3;

/// The image file dialog with the first picture of its folder selected.
class PreviewDialog : public GImageFileDialog
{
public:
    using GImageFileDialog::GImageFileDialog;

protected:
    void OnInitDone() override
    {
        HWND list = ::GetDlgItem(::GetDlgItem(::GetParent(m_hWnd), lst2), 1);
        int last = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) - 1;
        LVITEMA state{};
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(last), LPARAM(&state));
    }
};

/// A picture with a gradient and a dark square, for the preview.
bool WritePicture(const std::string& path)
{
    PixelMap map(96, 64, AbstractImage::RGB, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
        {
            bool square = x > 30 && x < 60 && y > 20 && y < 44;
            map.set_pixel(x, y,
                          square ? RGB_Color(20, 40, 30)
                                 : RGB_Color(uint8_t(x * 2), 120, uint8_t(255 - y * 3)));
        }
    return AbstractImageReaderWriter::WriteFile(path.c_str(), map, false);
}

class MainWindow : public CWnd
{
public:
    void PostNcDestroy() override { delete this; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kOpenPicker)
        {
            GClassDictionary classes;
            for (const GMetaClass* meta : {&kPine, &kOak, &kLily, &kGhost})
                classes.insert(meta);
            PickClassNamesDialog picker(classes, 0, this);
            m_shown = 0;
            INT_PTR result = picker.DoModal();
            gPicker = nullptr;
            std::printf("PICKED %d %d\n", int(result), picker.m_classes.getCount());
            std::fflush(stdout);
            return 0;
        }
        if (message == kOpenImage)
        {
            WritePicture(gImageFolder + "/leaf.bmp");
            PreviewDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                                 "Pictures|*.bmp|", this);
            dialog.SetInitialDir(gImageFolder.c_str());
            m_shown = 0;
            INT_PTR result = dialog.DoModal();
            gPicker = nullptr;
            std::printf("PICKED %d %d\n", int(result), dialog.width());
            std::fflush(stdout);
            return 0;
        }
        if (message == kOpenColors)
        {
            int buttons = ShowTools();
            GColorPickerDialog picker(this);
            picker.set_color(RGB_Color(40, 160, 90));
            m_shown = 0;
            INT_PTR result = picker.DoModal();
            gPicker = nullptr;
            std::printf("PICKED %d %d\n", int(result), buttons);
            std::fflush(stdout);
            return 0;
        }
        if (message == WM_DESTROY && m_tools)
        {
            m_tools->DestroyWindow();
            m_tools = nullptr;
            delete m_bar;
            m_bar = nullptr;
        }
        if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && m_shown == 0)
        {
            // The picker is up: let the presenter catch up, then report.
            m_shown = 1;
            // The dialog's own window (a file dialog's frame, not its panel).
            gPicker = ::GetAncestor(reinterpret_cast<HWND>(lParam), GA_ROOT);
            SetTimer(1, 200, nullptr);
            return 0;
        }
        if (message == WM_TIMER && wParam == 1 && m_shown > 0)
        {
            mrvtest::PresentBeforeAnswering();
            if (++m_shown < 3)
                return 0;
            KillTimer(1);
            HWND picker = gPicker;
            RECT r{};
            ::GetWindowRect(picker, &r);
            bool written = mrvtest::WriteComposedScreen(gCaptureFile);
            std::printf("PICKER %ld %ld %ld %ld%s\n", long(r.left), long(r.top),
                        long(r.right - r.left), long(r.bottom - r.top), written ? "" : " NOFILE");
            std::fflush(stdout);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    /// A frame at (660, 40, 320 x 120) with the tool bar docked at its top;
    /// the number of the bar's buttons.
    int ShowTools()
    {
        if (!m_tools)
        {
            m_tools = new CFrameWnd;
            if (!m_tools->Create(nullptr, "Tools", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 CRect(660, 40, 980, 160)))
                return -1;
            m_tools->EnableDocking(CBRS_ALIGN_ANY);
            m_bar = new GToolBar;
            if (!m_bar->CreateEx(m_tools, TBSTYLE_FLAT,
                                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC,
                                 CRect(0, 0, 0, 0), 4000))
                return -1;
            m_bar->EnableDocking(CBRS_ALIGN_ANY);
            (*m_bar)->LoadToolBar(::GetModuleHandleA(nullptr), GString("Tools"), 300);
            m_tools->DockControlBar(m_bar);
            m_tools->RecalcLayout();
            m_tools->UpdateWindow();
        }
        return m_bar->GetToolBarCtrl().GetButtonCount();
    }

    int m_shown = -1;
    CFrameWnd* m_tools = nullptr;
    GToolBar* m_bar = nullptr;
};

unsigned ReadCommands(void* parameter)
{
    HWND main = static_cast<HWND>(parameter);
    return mrvtest::ReadCommands(
        main,
        [main](const std::string& line)
        {
            if (line == "ask")
            {
                // A question from this worker while the application is idle.
                // Answered "No" on the spot, noting the thread that showed it.
                mrvtest::MessageBoxAnswer no(IDNO);
                unsigned long answer = MsgBox::message_box("Plant the trees?", 0x0303);
                const DWORD shownOn = no.count() == 1 ? no.boxes()[0].thread : 0;
                std::printf("ANSWER %lu ON %s\n", answer,
                            shownOn == gMainThread ? "MAIN" : "ANOTHER THREAD");
                std::fflush(stdout);
            }
            else if (mrvtest::CommandArgument(line, "picker", gCaptureFile))
                ::PostMessageA(main, kOpenPicker, 0, 0);
            else if (line.rfind("image ", 0) == 0)
            {
                const std::string args = line.substr(6);
                const size_t blank = args.find(' ');
                gCaptureFile = args.substr(0, blank);
                gImageFolder = blank == std::string::npos ? "." : args.substr(blank + 1);
                ::PostMessageA(main, kOpenImage, 0, 0);
            }
            else if (mrvtest::CommandArgument(line, "colors", gCaptureFile))
                ::PostMessageA(main, kOpenColors, 0, 0);
            else if (line == "cancel")
            {
                if (HWND picker = gPicker)
                    ::PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
            }
        });
}

class TestApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        RegistryManager::get().Initialize("Velmark", "GuiTestApp");
        for (const char* entry : {"AppPine=(Pine) AppOak=(Oak) AppLily=(Lily) AppGhost=(Ghost)",
                                  "[AppPine, AppOak]:Trees;", "[AppLily]:Water Plants;",
                                  "[Water Plants]:Plants;", "[AppGhost]:HIDDEN;"})
            NamesMapper::Initialize(CString(entry));
        gMainThread = GetCurrentThreadId();
        auto* main = new MainWindow;
        if (!main->CreateEx(0, nullptr, "Test application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                            40, 320, 200, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = main;
        main->UpdateWindow();
        new GWinThread(&ReadCommands, main->m_hWnd);
        return TRUE;
    }
};

TestApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
