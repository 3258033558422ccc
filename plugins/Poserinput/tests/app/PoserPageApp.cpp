// The property editor on a Poser mesh in a window of its own, its node
// "Poser Animation" current: the track loops and interpolates by spline.
// Once the X screen shows it, it answers "READY", then "NODE text" (the
// current node), "CHOSEN text" (the interpolator shown), "LOOP n",
// "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PEPage.h"
#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/windows_ui.h"
#include "plugins/Poserinput/PoserMesh.h"
#include "plugins/Poserinput/PoserModule.h"
#include "plugins/Poserinput/PoserPages.h"
#include "plugins/Poserinput/PoserResource.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>

namespace
{
/// One object is selected: the caption names it.
struct OneSelected : ObjectSelector
{
    long count_selected(bool) override { return 1; }
};

class PoserPageApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        for (unsigned id : {unsigned(IDS_NAMES_TABLE), unsigned(IDS_NAMES_TABLE_LAYOUTS),
                            unsigned(IDS_NAMES_TABLE_OBJECT_PAGES)})
        {
            GString names;
            if (names.loadString(g_hAppModule, id))
                NamesMapper::Initialize(CString(names.c_str()));
        }
        NamesMapper::InitializeFromMXM(g_hPoserinputModule, IDS_POSER_NAMES);
        ObjectSelector::Install(&m_selector);
        make_mesh();
        // "Poser Animation" comes first.
        return m_stage.Show(*this, &m_mesh, 40, 40, 300, 560) && m_stage.ChooseRootChild(0) &&
               g_cast<PoserAnimationHandler>(m_stage.editor.get_current_handler());
    }

    bool shown() override { return m_stage.editor.get_current_page() != nullptr; }

    void announce() override
    {
        PEPage* page = m_stage.editor.get_current_page();
        CString chosen;
        page->GetDlgItemText(IDC_POSER_INTERPOLATOR, chosen);
        m_stage.BeginAnswer();
        std::printf("NODE %s\nCHOSEN %s\nLOOP %u\n",
                    (const char*)m_stage.editor.get_current_handler()->get_node_text(),
                    (const char*)chosen, page->IsDlgButtonChecked(IDC_POSER_LOOP));
        m_stage.EndAnswer();
    }

    int ExitInstance() override
    {
        ObjectSelector::Install(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    /// A triangle with keys at frames 0 and 10, looping by spline.
    void make_mesh()
    {
        m_mesh.set_label("walk0001.obj");
        m_mesh.set_vertex_count(3);
        m_mesh.set_face_count(1);
        for (short k = 0; k < 3; ++k)
            m_mesh.ivertex(0, k, k);
        m_mesh.ivector(1) = Vector3D(1, 0, 0);
        m_mesh.ivector(2) = Vector3D(0, 1, 0);
        for (long frame : {0L, 10L})
            m_mesh.track().set_key_from_object(frame);
        m_mesh.track().set_interpolator(new GIOLoopInterpolator(new PoserSplineInterpolator));
    }

    OneSelected m_selector;
    Poser::PoserMesh m_mesh;
    mrvtest::EditorStage m_stage;
};

PoserPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
