// The property editor on a plant and, beside it, the plant-editor page that
// a handler made by class name builds for the plant. Once the X screen shows
// both, it answers "READY", "NODE text" for each child of the plant's node
// in order, "CONTROLS radios buttons checks" (the page's shown controls of
// each kind), "PAGE l t r b" (the page's window), "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/PlantHandlers.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/SamplePlants.h"

#include <cstdio>
#include <memory>

namespace
{
class PlantEditorPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_OBJECT_PAGES});
        m_plant.reset(SamplePlants::Build(0));
        if (!m_plant || !m_stage.Show(*this, m_plant.get(), 40, 40, 320, 560))
            return FALSE;
        if (!m_host.CreateEx(0, nullptr, "Plant Editor", WS_POPUP | WS_BORDER | WS_VISIBLE, 370, 40,
                             290, 330, m_stage.window.m_hWnd, nullptr))
            return FALSE;
        m_handler.reset(GEditorHandler::CreateByClassName("PlantEditorHandler", m_plant.get()));
        m_page = m_handler ? m_handler->get_editor(&m_host) : nullptr;
        if (!m_page)
            return FALSE;
        m_page->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_page->ShowWindow(SW_SHOW);
        return TRUE;
    }

    int ExitInstance() override
    {
        if (m_page)
            m_page->DestroyWindow();
        delete m_page;
        m_page = nullptr;
        m_host.DestroyWindow();
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintRootNodes();
            const int radios[] = {IDC_PLANT_SINGLE_CELL, IDC_PLANT_BRANCH, IDC_PLANT_SUB_TREE};
            const int buttons[] = {IDC_PLANT_MANIPULATE, IDC_PLANT_CUT,   IDC_PLANT_COPY,
                                   IDC_PLANT_DELETE,     IDC_PLANT_PASTE, IDC_PLANT_INSERT};
            int shownRadios = 0, shownButtons = 0;
            for (int id : radios)
                shownRadios += ::IsWindowVisible(::GetDlgItem(m_page->m_hWnd, id)) ? 1 : 0;
            for (int id : buttons)
                shownButtons += ::IsWindowVisible(::GetDlgItem(m_page->m_hWnd, id)) ? 1 : 0;
            const int checks =
                ::IsWindowVisible(::GetDlgItem(m_page->m_hWnd, IDC_PLANT_FORK)) ? 1 : 0;
            std::printf("CONTROLS %d %d %d\n", shownRadios, shownButtons, checks);
            CRect page;
            m_host.GetWindowRect(&page);
            std::printf("PAGE %ld %ld %ld %ld\n", long(page.left), long(page.top), long(page.right),
                        long(page.bottom));
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    std::unique_ptr<Plant, GStreamableDestroyer> m_plant;
    mrvtest::EditorStage m_stage;
    CWnd m_host;
    std::unique_ptr<GEditorHandler> m_handler;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

PlantEditorPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
