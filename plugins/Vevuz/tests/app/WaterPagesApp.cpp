// The property editor on the water's modifiers in a scene of its own: a
// river with a boat's wake, a set of circular waves and a sea surf, a raft
// floating on it and a foam shader. "show N" on the standard input makes
// page N current (0 the wake, 1 the floating raft, 2 the foam, 3 "External
// Perturbations", 4 "Surf on Sea", 5 "Breakers"); once the X screen shows
// it, the program answers "READY", "NODE depth text" for the tree, "EDIT
// id text" for the page's controls, "EDITRECT id l t r b" for its edits on
// the screen, "WINDOW l t r b" and "SHOWN". "close" ends the program.
#include "plugins/Vevuz/AddRemPerturbationCommand.h"
#include "plugins/Vevuz/FoamPages.h"
#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/ModifierPages.h"
#include "plugins/Vevuz/PerturbationPages.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/SurfPages.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "plugins/Vevuz/tests/app/RiverPageScene.h"

#include "app/AppModule.h"
#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
// A 4 x 2 x 1 box keyed to go downstream from (x, y).
class Floater : public RenderableObject
{
public:
    Floater(const char* label, double x, double y)
    {
        set_label(label);
        set_center(Vector3D(0, 0, 0));
        for (long f : {0L, 100L})
        {
            get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(f, Matrix3D()));
            get_position_track().insert_key(
                new GVector3DAnimatableParameter(f, Vector3D(x + 2.0 * f, y, 0)));
        }
        set_loc_matr(get_loc_matr_for_frame(0));
    }
    GBox bounding_box() override
    {
        return GBox(Vector3D(-2, -1, 0), Vector3D(4, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 1));
    }
};

std::atomic<int> gRequested{-1};

unsigned ReadRequests(void* main_window)
{
    HWND main = static_cast<HWND>(main_window);
    return mrvtest::ReadCommands(main,
                                 [main](const std::string& line)
                                 {
                                     int page = -1;
                                     if (std::sscanf(line.c_str(), "show %d", &page) != 1)
                                         return;
                                     // The keys typed before the request are taken before
                                     // the page it asks for replaces the one they went to.
                                     MrvFlushPresenter(mrvtest::kPresentBoundMs);
                                     gRequested = page;
                                     ::PostMessageA(main, WM_NULL, 0, 0);
                                 });
}

class WaterPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        riverpageapp::OpenScene(m_scene);
        build_scene();
        if (!m_stage.window.CreateEx(0, nullptr, "Properties", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                     8, 340, 756, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = &m_stage.window;
        if (!m_stage.editor.CreateEditorWindow(&m_stage.window))
            return FALSE;
        CRect client;
        m_stage.window.GetClientRect(&client);
        m_stage.editor.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER);
        m_stage.editor.ShowWindow(SW_SHOW);
        m_stage.editor.set_new_object(m_river, false, true);
        new GWinThread(&ReadRequests, m_stage.window.m_hWnd);
        return TRUE;
    }

    int ExitInstance() override
    {
        m_stage.editor.DestroyWindow();
        G3D_Object::SetScene(nullptr);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(count);
        // Input that came in meanwhile goes first: a request is read only
        // with none waiting, and comes after the input made before it.
        if ((GetQueueStatus(QS_INPUT | QS_POSTMESSAGE) & 0xFFFF) != 0)
            return TRUE;
        const int wanted = gRequested.exchange(-1);
        if (wanted >= 0 && wanted < int(std::size(m_pages)))
            show(m_pages[wanted]);
        return more;
    }

private:
    struct Shown
    {
        GObject* object;
        const GMetaClass* handler;
    };

    void build_scene()
    {
        m_river = new RiverSurface;
        m_scene.insert(m_river);
        ProjectableBrokenLine3D* left = riverpageapp::Shore(0, "Left bank");
        ProjectableBrokenLine3D* right = riverpageapp::Shore(-100, "Right bank");
        m_scene.insert(left);
        m_scene.insert(right);
        m_river->set_left_shore(left);
        m_river->set_right_shore(right);
        m_river->AssignSplines(0);
        m_river->AssignSplines(1);
        m_river->PrepareRiverMesh(RendererType::SoftwarePixel);
        auto* boat = new Floater("Boat", 20, -30);
        m_scene.insert(boat);
        auto* wake = new WakeTraceOnRiver;
        wake->set_boat(boat);
        m_river->attach_modifier(wake);
        auto* raft = new Floater("Raft", 40, -60);
        m_scene.insert(raft);
        auto* swimming = new SwimmingObject;
        raft->attach_modifier(swimming);
        auto* rings = new CircularWavesOnRiver;
        auto* add = new AddRemPerturbationCommand(true);
        add->SetEnableUndo(false);
        add->set_object(m_river);
        add->set_property(rings);
        add->Do();
        auto* sea = new SurfOnSea;
        m_river->attach_modifier(sea);
        m_pages[0] = {wake, &WakeTraceOnRiverHandler::gMetaClass_};
        m_pages[1] = {swimming, &SwimmingObjectHandler::gMetaClass_};
        m_pages[2] = {&m_foam, &FoamShaderHandler::gMetaClass_};
        m_pages[3] = {m_river, &ExternalPerturbationsHandler::gMetaClass_};
        m_pages[4] = {sea, &SurfOnSeaHandler::gMetaClass_};
        m_pages[5] = {sea, &WaterDroppletsHandler::gMetaClass_};
    }

    void show(const Shown& page)
    {
        m_stage.editor.set_new_object(page.object, false, true);
        if (!m_stage.ChooseNode(page.handler->getName()))
            return;
        GEditorHandler* root = m_stage.editor.get_root_handler();
        riverpageapp::ExpandAll(m_stage, root);
        m_stage.BeginAnswer();
        m_stage.PrintNodes(root);
        m_stage.PrintPageTexts();
        CWnd* shown = m_stage.editor.get_current_page();
        for (CWnd* child = shown ? shown->GetWindow(GW_CHILD) : nullptr; child;
             child = child->GetWindow(GW_HWNDNEXT))
        {
            char name[32] = {};
            GetClassNameA(child->m_hWnd, name, int(sizeof name));
            if (std::strcmp(name, "Edit") != 0 || child->GetDlgCtrlID() <= 0)
                continue;
            CRect r;
            child->GetWindowRect(&r);
            std::printf("EDITRECT %d %ld %ld %ld %ld\n", child->GetDlgCtrlID(), long(r.left),
                        long(r.top), long(r.right), long(r.bottom));
        }
        m_stage.EndAnswer();
    }

    G3D_Scene m_scene;
    FoamShader m_foam;
    RiverSurface* m_river = nullptr;
    Shown m_pages[6] = {};
    mrvtest::EditorStage m_stage;
};

WaterPagesApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
