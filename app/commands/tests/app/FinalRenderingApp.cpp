// The demo project (the file named on the command line) in the main
// window with the Render Options dialog open: it answers "OPTIONS", then
// "VIEW l t r b" (the dialog on the screen), "CHECK ..." lines (each control
// of the template at its place, and the enabling of the chosen renderer)
// and "SHOWN". "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/rendering/RenderOptionsDialog.h"
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/app/SceneProgram.h"

#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

namespace
{
const char* gProject = nullptr;

/// Each control of the template at its place, in dialog units, and the
/// enabling of the software settings.
void Report(CDialog& d)
{
    const struct
    {
        int id;
        RECT units; ///< x, y, width, height
    } controls[] = {
        {IDC_RO_ALL, {21, 25, 29, 8}},
        {IDC_RO_FROM, {92, 18, 40, 12}},
        {IDC_RO_CAMERA, {161, 52, 107, 44}},
        {IDC_RO_WIDTH, {134, 106, 36, 12}},
        {IDC_RO_FILES, {91, 202, 137, 29}},
        {IDC_RO_FILTERS, {173, 258, 96, 39}},
        {IDOK, {193, 7, 81, 14}},
        {IDC_RO_RENDERERS, {13, 87, 76, 37}},
    };
    POINT origin{0, 0};
    ::ClientToScreen(d.GetSafeHwnd(), &origin);
    int placed = 0;
    for (const auto& c : controls)
    {
        RECT want{c.units.left, c.units.top, c.units.left + c.units.right,
                  c.units.top + c.units.bottom};
        d.MapDialogRect(&want);
        RECT got{};
        if (CWnd* w = d.GetDlgItem(c.id))
            ::GetWindowRect(w->GetSafeHwnd(), &got);
        // A combo box's height is that of its list, not its place.
        placed += got.left - origin.x == want.left && got.top - origin.y == want.top &&
                  got.right - got.left == want.right - want.left;
    }
    std::printf("CHECK placed %d of %d\n", placed, int(std::size(controls)));
    auto on = [&](int id) { return d.GetDlgItem(id)->IsWindowEnabled() ? 1 : 0; };
    std::printf("CHECK enabled split %d threads %d fields %d filters %d pyramidal %d to %d\n",
                on(IDC_RO_SPLIT_X), on(IDC_RO_THREADS), on(IDC_RO_FIELDS), on(IDC_RO_FILTERS),
                on(IDC_RO_PYRAMIDAL), on(IDC_RO_TO));
    std::fflush(stdout);
}

class FinalRenderingApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() ||
            !mrvtest::OpenProjectScene(*this, "Final rendering", CRect(0, 0, 1000, 700), 0x7900,
                                       gProject))
            return FALSE;
        CWnd* main = m_pMainWnd;
        m_dialog = std::make_unique<GRenderOptionsDlg>();
        if (!m_dialog->Create(g_hAppModule, unsigned(IDD_RENDER_OPTIONS), main))
            return FALSE;
        m_dialog->SetWindowPos(nullptr, 20, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override { return m_dialog && m_dialog->IsWindowVisible(); }
    /// "OPTIONS" where the others say READY, then where the dialog lies and
    /// what it shows.
    void announce() override
    {
        mrvtest::PresentBeforeAnswering();
        std::printf("OPTIONS\n");
        RECT r{};
        ::GetWindowRect(m_dialog->GetSafeHwnd(), &r);
        std::printf("VIEW %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom));
        Report(*m_dialog);
        std::printf("SHOWN\n");
        std::fflush(stdout);
    }

    int ExitInstance() override
    {
        // The dialog goes while the window layer is still there.
        if (m_dialog && m_dialog->GetSafeHwnd())
            m_dialog->DestroyWindow();
        m_dialog.reset();
        return ScriptedWinApp::ExitInstance();
    }

private:
    std::unique_ptr<GRenderOptionsDlg> m_dialog;
};

FinalRenderingApp theApp;
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    gProject = argc > 1 ? argv[1] : nullptr;
    return AfxWinMain(argc, argv);
}
