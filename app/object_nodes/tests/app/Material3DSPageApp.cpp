// The property editor on a 3DS-style mesh whose material is an emulated 3DS
// material of one entry, with the entry's record selected and opened, in a
// window of its own. Once the X screen shows it, it answers "READY", then
// "SLOT text" for each child of the record's node, "CURRENT text" for the
// selected node, "CONTROL id text visible" for the record page's
// shininess, transparency and shading and the colour buttons, "WINDOW l t
// r b" and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/materials/Material3DSHandlers.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"

#include <cstdio>

namespace
{
constexpr unsigned kRecordControls[] = {IDC_M3DS_SHININESS, IDC_M3DS_TRANSPARENCY,
                                        IDC_M3DS_SHADING,   IDC_M3DS_AMBIENT,
                                        IDC_M3DS_DIFFUSE,   IDC_M3DS_SPECULAR};

class Material3DSPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        for (unsigned id = IDS_NAMES_TABLE; id <= IDS_NAMES_TABLE_NATURE; ++id)
        {
            GString names;
            if (names.loadString(g_hAppModule, id))
                NamesMapper::Initialize(CString(names.c_str()));
        }
        MatEntry record;
        record.m_name = "Brick";
        record.m_shininess = 40;
        record.m_transparency = 25;
        record.m_ambient = GFColor(0.3f, 0.1f, 0.1f);
        record.m_diffuse = GFColor(0.8f, 0.3f, 0.2f);
        record.m_specular = GFColor(1.0f, 1.0f, 0.9f);
        m_mesh->set_label("Wall");
        m_mesh->attach_shader(new EmulatedMaterial3DS(record, "Bricks"));
        m_scene.insert(m_mesh);
        if (!m_stage.Show(*this, m_mesh, 40, 40, 340, 600))
            return FALSE;
        m_record = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*) { return !h.isKindOf("MatEntryHandler"); }, nullptr);
        if (!m_record)
            return FALSE;
        m_stage.editor.make_current(m_record);
        m_record->expand(true);
        return m_stage.editor.get_current_page() ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_record)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            CTreeCtrl& tree = m_stage.editor.handler_tree();
            if (GEditorHandlerCollection* children = m_record->get_subnodes())
                for (long i = 0; i < children->getCount(); ++i)
                    std::printf("SLOT %s\n",
                                (const char*)tree.GetItemText(children->at(i)->get_tree_item()));
            if (GEditorHandler* current = m_stage.editor.get_current_handler())
                std::printf("CURRENT %s\n",
                            (const char*)tree.GetItemText(current->get_tree_item()));
            PEPage* page = m_stage.editor.get_current_page();
            for (unsigned id : kRecordControls)
                if (CWnd* control = page->GetDlgItem(int(id)))
                {
                    CString text;
                    control->GetWindowText(text);
                    std::printf("CONTROL %u %s|%d\n", id, (const char*)text,
                                (control->GetStyle() & WS_VISIBLE) ? 1 : 0);
                }
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    G3D_Scene m_scene;
    Emulated3DSMesh* m_mesh = new Emulated3DSMesh;
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_record = nullptr;
    bool m_ready = false;
};

Material3DSPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
