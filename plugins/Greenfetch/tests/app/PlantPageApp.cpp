// The property editor on an imported plant in a window of its own, showing
// the page named by the argument: "parameters" (page 221 with the in-place
// editor open on the second row's value), "wind" (page 222 of the plant's
// wind) or "variations" (page 223, with the information dialog beside the
// window). Once the X screen shows it, it answers "READY", "PAGE id",
// "ROWS n" and "EDITOR 0|1" for the parameter page, "WINDOW l t r b" (the
// window and the dialog together) and "SHOWN"; "close" ends the program.
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/GreenfetchResource.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantPages.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "app/editor/tests/app/EditorStage.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "gui/application/ScriptConsent.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// main overwrites this with its first argument before the framework starts, and InitInstance reads
// it. Any word other than "wind" and "variations" ends at the parameter page.
std::string gPlantPageShown = "parameters";

// Takes the file in one go through its stream buffer. A file that cannot be opened gives an empty
// string and no message.
std::string PlantAppText(const char* file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes through the walk over the handlers as its void pointer: wanted is the input, found the
// result, which stays null when no handler matches.
struct PlantPageSearch
{
    const GMetaClass* wanted = nullptr;
    GEditorHandler* found = nullptr;
};

// Meta classes are compared by address, so a handler whose class merely derives from the wanted
// one does not match. A match is stored and answered with false, everything else with true.
bool FindPlantPageNode(GEditorHandler& handler, void* data)
{
    auto* search = static_cast<PlantPageSearch*>(data);
    if (handler.getMetaClass() != search->wanted)
        return true;
    search->found = &handler;
    return false;
}

class PlantPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        NamesMapper::InitializeFromMXM(g_hGreenfetchModule, IDS_PLANT_NAMES_TABLE);
        // The files are joined with nothing between them, so the first must end with a line break
        // for the second to begin on a line of its own. The joined text is both what gets trusted
        // and what setScript receives.
        const std::string script = PlantAppText(GREENFETCH_TEST_DATA "/FixturePlant.py") +
                                   PlantAppText(GREENFETCH_TEST_DATA "/PagedPlant.py");
        ScriptConsent::TrustShipped(GString(script));
        char* block = nullptr;
        unsigned length = 0;
        {
            // The engine is held only inside this block; block and length are declared outside it
            // because the plant takes them afterwards.
            greenfetch::EngineUse use;
            IPlantEngine* engine = thePlantEngine();
            engine->clear();
            engine->setScript(script.data(), unsigned(script.size()));
            if (!engine->saveToMemory(block, length, -1))
                return FALSE;
            greenfetch::EngineUse::SetHolder(nullptr);
        }
        m_plant = new PyPlantObject;
        m_plant->set_label("Fir01");
        // The bytes saved by the engine go to the plant here and are not freed in this function.
        m_plant->set_plant_data(block, int32_t(length));
        m_plant->build_plant();
        if (!m_plant->geometry())
            return FALSE;
        m_wind = new PyPlantWind;
        m_plant->attach_modifier(m_wind);

        const bool wind = gPlantPageShown == "wind";
        const GMetaClass* wanted = wind ? &PyPlantWindHandler::gMetaClass_
                                   : gPlantPageShown == "variations"
                                       ? &PyPlantVariationHandler::gMetaClass_
                                       : &PyPlantParamHandler::gMetaClass_;
        // The two pointers have different types, so one is cast to the base class to give the
        // conditional expression a common type.
        if (!m_stage.Show(*this, wind ? static_cast<GObject*>(m_wind) : m_plant, 40, 20, 320, 640))
            return FALSE;
        PlantPageSearch search{wanted, nullptr};
        m_stage.editor.traverse_handlers_tree(&FindPlantPageNode, &search);
        if (!search.found)
            return FALSE;
        m_stage.editor.make_current(search.found);
        m_page = m_stage.editor.get_current_page();
        if (!m_page)
            return FALSE;
        // The cast doubles as the test for the parameter page; the other two pages skip the click.
        if (auto* parameters = dynamic_cast<PlantParamPage*>(m_page))
            open_editor(parameters->list());
        if (gPlantPageShown == "variations")
        {
            CRect window;
            m_stage.window.GetWindowRect(&window);
            m_info.take_counts(m_plant);
            if (!m_info.Create(g_hGreenfetchModule, IDD_PLANT_INFORMATION, &m_stage.window))
                return FALSE;
            // The dialog goes 10 pixels right of the window with the tops level: a right edge at
            // 360 puts it at 370. The flags make the call ignore the zero size and the null
            // window.
            m_info.SetWindowPos(nullptr, window.right + 10, window.top, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER);
            m_info.ShowWindow(SW_SHOW);
        }
        return TRUE;
    }

    int ExitInstance() override
    {
        // The dialog has a window only for "variations". Both windows go before the plant they
        // show, and the wind is not destroyed separately, since it was attached to the plant.
        if (m_info.m_hWnd)
            m_info.DestroyWindow();
        m_stage.editor.DestroyWindow();
        GStreamable::destroy(m_plant);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        // Until the answer is given the base class gets 0, so each of those rounds counts for it
        // as the first idle round.
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            // Set before anything is printed, so later idle rounds do not repeat the answer.
            m_ready = true;
            m_stage.BeginAnswer();
            // The template name is a resource number carried in a pointer, so the pointer's value
            // itself is printed, such as 221.
            std::printf("PAGE %u\n",
                        unsigned(reinterpret_cast<uintptr_t>(m_page->GetTemplateName())));
            if (auto* parameters = dynamic_cast<PlantParamPage*>(m_page))
                std::printf("ROWS %d\nEDITOR %d\n", parameters->list().GetCount(),
                            parameters->list().editor_visible() ? 1 : 0);
            if (m_info.m_hWnd)
            {
                // The window's rectangle is reported with the dialog's.
                CRect window, info;
                m_stage.window.GetWindowRect(&window);
                m_info.GetWindowRect(&info);
                // The union spans the gap too: 40 to 360 joined with 370 to 600 gives 40 to 600.
                window.UnionRect(&window, &info);
                std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(window.left), long(window.top),
                            long(window.right), long(window.bottom));
                std::fflush(stdout);
            }
            else
                m_stage.EndAnswer();
        }
        return more;
    }

private:
    /// A click on the value cell of the second row.
    static void open_editor(PropertyListCtrl& list)
    {
        list.UpdateWindow();
        // One row height skips the first row and half of another reaches the middle of the second:
        // with rows of 18 pixels, y is 18 + 9 = 27. SendMessage returns after the list has handled
        // each message.
        const LPARAM at = MAKELPARAM(list.divider() + 20, PropertyListCtrl::kRowHeight +
                                                              PropertyListCtrl::kRowHeight / 2);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list.SendMessage(WM_LBUTTONUP, 0, at);
    }

    PyPlantObject* m_plant = nullptr;
    PyPlantWind* m_wind = nullptr;
    PlantInfoDialog m_info;
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

// The framework finds its application through this global object, so it must be constructed before
// main calls AfxWinMain.
PlantPageApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gPlantPageShown = argv[1];
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
