// The water wizards on the screen, one view per run, named on the command
// line: "start" the start dialog; "channel" the river wizard's channel step
// with its shores and an automatic bottom line; "lake" the lake wizard's
// landscape step on a flat landscape; "sea" the sea wizard's shores step
// with the automatic far shore; "surface" the river's water-surface step;
// "preview" the preview window of a river built from an empty scene: the
// landscape and the sky of their creators, the camera placed by "Automatic"
// under a light. It answers "READY", "VIEW l t r b" (the shown
// window) and "SHOWN"; "close" ends the program.
#include "plugins/Vevuz/CreateRiverCommand.h"
#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WaterWizard.h"
#include "plugins/Vevuz/WaterWizardDialogs.h"

#include "plugins/Aqualume/WaterPhotometryShader.h"
#include "plugins/Spinecraft/tests/app/SpinecraftViewApp.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cstring>
#include <string>

namespace
{
ProjectableBrokenLine3D* Shore(double y, const char* label)
{
    auto* line = new ProjectableBrokenLine3D;
    line->set_label(label);
    for (int i = 0; i <= 6; ++i)
        line->insert_last({-150.0 + 50.0 * i, y + 10.0 * (i % 2), 0});
    return line;
}

/// An area over the whole mesh whose material holds the Fresnel water.
void GiveWater(RenderableMesh& mesh)
{
    mesh.attach(new MeshShader("Area Editor"));
    auto* contents = new FloraContents;
    contents->add_shader(new PhongPhotometricShader(0.2f, 0.8f, 0.6f, 20.0f));
    contents->get_material()->insert(new WaterPhotometryShader);
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* behaviour = new MeshAreaBehaviour;
    mesh.attach_behaviour(behaviour);
    behaviour->get_areas()->insert_area(new Area(contents, region));
}

class WaterWizardApp : public spinecraftapp::ViewApp
{
public:
    BOOL InitInstance() override
    {
        if (!g_hVevuzModule || !OpenScene("Water wizards", 1.0))
            return FALSE;
        m_mode = m_lpCmdLine && *m_lpCmdLine ? m_lpCmdLine : "start";
        return TRUE;
    }

    void announce() override
    {
        HWND shown = build();
        if (!shown)
            shown = m_main;
        mrvtest::AnnounceView(shown);
    }

    int ExitInstance() override
    {
        for (GeneralWaterWizard* w :
             {static_cast<GeneralWaterWizard*>(&StartWaterWizardCommand::get_river_wizard()),
              static_cast<GeneralWaterWizard*>(&StartWaterWizardCommand::get_lake_wizard()),
              static_cast<GeneralWaterWizard*>(&StartWaterWizardCommand::get_sea_wizard())})
            if (w->get_water())
                w->finish();
        GIdler::CallAllIdleFunctions();
        return ViewApp::ExitInstance();
    }

private:
    template <class T> T* Insert(T* object)
    {
        G3D_Object::Scene()->insert(object);
        return object;
    }
    ZMatrix* Land()
    {
        auto* land = Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
        // The skin follows new skeletons without a question.
        land->set_option_rebuild_skin(1);
        return land;
    }
    /// A river made as the creation command makes one (its item in the
    /// scene tree, its water material), between two shores.
    RiverSurface* River(bool both = true)
    {
        auto* command = new CreateRiverCommand;
        command->set_arrange_viewports(false);
        AbstractCommand::Run(command);
        auto* river = g_cast<RiverSurface>(command->get_object());
        if (!river)
            return nullptr;
        ProjectableBrokenLine3D* left = Insert(Shore(60, "Left bank"));
        river->set_left_shore(left);
        river->AssignSplines(0);
        if (both)
        {
            ProjectableBrokenLine3D* right = Insert(Shore(-60, "Right bank"));
            river->set_right_shore(right);
            river->AssignSplines(1);
        }
        return river;
    }
    HWND FrameOf(GeneralWaterWizard& w)
    {
        GIdler::CallAllIdleFunctions();
        return w.get_frame() ? w.get_frame()->GetSafeHwnd() : nullptr;
    }

    HWND build()
    {
        RiverCreationWizard& river = StartWaterWizardCommand::get_river_wizard();
        if (m_mode == "start")
        {
            StartWaterWizardCommand start;
            start.execute_command();
            WaterCreationWizardDialog* dialog = WaterCreationWizardDialog::Current();
            return dialog ? dialog->GetSafeHwnd() : nullptr;
        }
        if (m_mode == "lake")
        {
            Land();
            auto* lake = Insert(new WaterSurface("Lake", 2, 400));
            GiveWater(*lake);
            LakeCreationWizard& w = StartWaterWizardCommand::get_lake_wizard();
            w.set_water(lake);
            w.initialize();
            return FrameOf(w);
        }
        if (m_mode == "sea")
        {
            Land();
            SeaCreationWizard& w = StartWaterWizardCommand::get_sea_wizard();
            w.set_water(River(false));
            w.initialize();
            w.automatic_far_shore();
            return FrameOf(w);
        }
        if (m_mode == "preview")
            return Preview(river);
        Land();
        river.set_water(River());
        river.initialize();
        river.auto_bottom_line();
        if (m_mode == "channel")
            return FrameOf(river);
        river.next_step();
        river.next_step();
        return FrameOf(river);
    }

    /// The river wizard's road from an empty scene: the landscape and the
    /// sky of their creators, the automatic bottom line, a light, the
    /// automatic camera, and the water step with its preview.
    HWND Preview(RiverCreationWizard& river)
    {
        river.set_water(River());
        river.initialize();
        river.create_land();
        river.next_step();
        river.auto_bottom_line();
        Insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(0, 1000, 600),
                                        Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0));
        river.next_step();
        river.create_sky();
        river.set_camera_pos();
        river.next_step();
        GProjection* preview = GeneralWaterWizard::get_preview_window();
        return preview ? preview->GetSafeHwnd() : nullptr;
    }

    std::string m_mode;
};

WaterWizardApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
