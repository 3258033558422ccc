// The property editor on a spot light with a shadow map, its parameters
// node current, in a window of its own. Once the X screen shows it, it
// answers "READY", then "NODE text" for each child of the light's node in
// order, "SHOWN id" for each of the falloff and hotspot edits and the
// "Targeted" check that is visible, "TARGETED text", "WINDOW l t r b" and
// "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/object_nodes/lights/LightHandlers.h"

#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <cmath>
#include <cstdio>

namespace
{
class LightEditorApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        for (unsigned id :
             {unsigned(IDS_NAMES_TABLE_OBJECT_PAGES), unsigned(IDS_NAMES_TABLE_LIGHT_PAGES)})
        {
            GString names;
            if (names.loadString(g_hAppModule, id))
                NamesMapper::Initialize(CString(names.c_str()));
        }
        m_light.set_label("Spot01");
        m_light.setFalloff(M_PI / 4);
        m_light.setHotspot(M_PI / 6);
        if (!m_stage.Show(*this, &m_light, 40, 40, 320, 560) || !m_stage.ChooseRootChild(0))
            return FALSE;
        m_page = m_stage.editor.get_current_page();
        return m_page ? TRUE : FALSE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintRootNodes();
            for (unsigned id : {unsigned(IDC_LIGHT_FALLOFF), unsigned(IDC_LIGHT_HOTSPOT),
                                unsigned(IDC_LIGHT_TARGETED)})
                if (CWnd* control = m_page->GetDlgItem(int(id));
                    control && (control->GetStyle() & WS_VISIBLE))
                    std::printf("SHOWN %u\n", id);
            CString targeted;
            m_page->GetDlgItem(IDC_LIGHT_TARGETED)->GetWindowText(targeted);
            std::printf("TARGETED %s\n", (const char*)targeted);
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    UniformLightSource3D m_light{UniformLightSource3D::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                 RGB_Color(255, 255, 255), 1.0};
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

LightEditorApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
