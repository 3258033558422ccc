// The property editor on a meadow in a window of its own, its blades node
// current with average height 50, lengths 30 and 10, angle 45 and width 40.
// Once the X screen shows it, it answers "READY", then "NODE text" for each
// child of the meadow's node as the tree shows it, "FIELD id text" for each
// of the blades page's six fields, "PICTURE l t r b" (the page's picture on
// the screen), "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/nature/GrassPages.h"

#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/MeadowContents.h"

#include <cstdio>

namespace
{
constexpr unsigned kGrassAppFields[] = {IDC_BLADES_AVERAGE_HEIGHT, IDC_BLADES_VARIANCE,
                                        IDC_BLADES_MAX_LENGTH,     IDC_BLADES_MIN_LENGTH,
                                        IDC_BLADES_MIN_ANGLE,      IDC_BLADES_WIDTH};

class GrassPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_NATURE});
        GrassDialogData& grass = m_meadow.get_grass();
        grass.VVelocity = 10.0f;  // average height 50
        grass.HVelocity = 200.0f; // lengths 30 and 10
        grass.HVelocitySpread = 1.0f;
        grass.deltaHVelocity = 1.0f; // 45 degrees
        grass.bladesWidth = 0.4f;
        if (!m_stage.Show(*this, &m_meadow, 40, 40, 440, 700))
            return FALSE;
        m_node = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*)
            { return h.getMetaClass() != &BladesEditorHandler::gMetaClass_; },
            nullptr);
        if (!m_node)
            return FALSE;
        m_stage.editor.make_current(m_node);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready)
            return more;
        m_ready = true;
        m_stage.BeginAnswer();
        m_stage.PrintRootNodes();
        PEPage* page = m_stage.editor.get_current_page();
        for (unsigned id : kGrassAppFields)
        {
            CString text;
            if (CWnd* field = page ? page->GetDlgItem(int(id)) : nullptr)
                field->GetWindowText(text);
            std::printf("FIELD %u %s\n", id, (const char*)text);
        }
        if (CWnd* picture = page ? page->GetDlgItem(IDC_GRASS_PICTURE) : nullptr)
        {
            CRect r;
            picture->GetWindowRect(&r);
            std::printf("PICTURE %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                        long(r.bottom));
        }
        m_stage.EndAnswer();
        return more;
    }

private:
    MeadowContents m_meadow;
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_node = nullptr;
    bool m_ready = false;
};

GrassPagesApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
