// The property editor on a landscape of 65 x 65 points with its "Skin" node
// selected and opened, in a window of its own. Once the X screen shows it,
// it answers "READY", then "NODE text" for each child of the landscape's
// node, "SKIN text" for each child of the skin node, "CURRENT text" for the
// selected node, "CONTROL id text enabled" for the skin page's rebuild
// options and "Make Skin  now", "WINDOW l t r b" and "SHOWN"; "close" ends
// the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/terrain/TerrainHandlers.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cstdio>

namespace
{
constexpr unsigned kSkinAppControls[] = {IDC_SKIN_NEVER, IDC_SKIN_SMART, IDC_SKIN_REQUEST,
                                         IDC_SKIN_MAKE_NOW};

class LandscapeSkinApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        // Every names table of the application, as the program reads them.
        for (unsigned id = IDS_NAMES_TABLE; id <= IDS_NAMES_TABLE_NATURE; ++id)
        {
            GString names;
            if (names.loadString(g_hAppModule, id))
                NamesMapper::Initialize(CString(names.c_str()));
        }
        m_scene.insert(m_landscape);
        if (!m_stage.Show(*this, m_landscape, 40, 40, 320, 560))
            return FALSE;
        m_skin = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !h.isKindOf("ZMatrixSkinEditorHandler"); },
            nullptr);
        if (!m_skin)
            return FALSE;
        m_stage.editor.make_current(m_skin);
        m_skin->expand(true);
        return m_stage.editor.get_current_page() ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_skin)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintRootNodes();
            CTreeCtrl& tree = m_stage.editor.handler_tree();
            if (GEditorHandlerCollection* children = m_skin->get_subnodes())
                for (long i = 0; i < children->getCount(); ++i)
                    std::printf("SKIN %s\n",
                                (const char*)tree.GetItemText(children->at(i)->get_tree_item()));
            if (GEditorHandler* current = m_stage.editor.get_current_handler())
                std::printf("CURRENT %s\n",
                            (const char*)tree.GetItemText(current->get_tree_item()));
            PEPage* page = m_stage.editor.get_current_page();
            for (unsigned id : kSkinAppControls)
                if (CWnd* control = page->GetDlgItem(int(id)))
                {
                    CString text;
                    control->GetWindowText(text);
                    std::printf("CONTROL %u %s|%d\n", id, (const char*)text,
                                control->IsWindowEnabled() ? 1 : 0);
                }
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    G3D_Scene m_scene;
    /// 2^6 + 1 points a side.
    ZMatrix* m_landscape = new ZMatrix(6, -500, -500, 1000.0f / 64, 1000.0f / 64);
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_skin = nullptr;
    bool m_ready = false;
};

LandscapeSkinApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
