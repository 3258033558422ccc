// The water wizards as a user drives them: the start dialog's buttons with
// scripted answers, the river wizard's frame and pages through their
// buttons and sliders released at the end of a scroll, and the values the
// wizard shows and writes.
#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SeaBedModifier.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WaterWizard.h"
#include "plugins/Vevuz/WaterWizardDialogs.h"

#include "RiverTestScene.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"
#include "plugins/Patterna/SharpRipples.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using rivertest::Shore;

namespace
{
constexpr int kYesAnswer = 6, kNoAnswer = 7;

std::string Text(unsigned id)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    return text.c_str();
}

std::string TextOf(CWnd* window, int id = 0)
{
    CString text;
    if (!window)
        return "";
    if (id)
        window->GetDlgItemText(id, text);
    else
        window->GetWindowText(text);
    return static_cast<const char*>(text);
}

bool Enabled(CWnd* window, int id)
{
    CWnd* item = window ? window->GetDlgItem(id) : nullptr;
    return item && item->IsWindowEnabled();
}

void Click(CWnd* window, int id)
{
    ASSERT_TRUE(window && window->GetDlgItem(id)) << id;
    window->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        LPARAM(window->GetDlgItem(id)->GetSafeHwnd()));
}

int Position(CWnd* page, int id)
{
    return int(page->SendDlgItemMessage(id, TBM_GETPOS, 0, 0));
}

/// The thumb dragged through `path` and let go at its last position.
void Drag(CWnd* page, int id, std::vector<int> path, UINT message = WM_VSCROLL)
{
    CWnd* slider = page ? page->GetDlgItem(id) : nullptr;
    ASSERT_TRUE(slider) << id;
    for (int pos : path)
    {
        page->SendDlgItemMessage(id, TBM_SETPOS, TRUE, pos);
        page->SendMessage(message, MAKEWPARAM(TB_THUMBTRACK, pos), LPARAM(slider->GetSafeHwnd()));
    }
    page->SendMessage(message, MAKEWPARAM(TB_ENDTRACK, 0), LPARAM(slider->GetSafeHwnd()));
}

template <class T> std::vector<T*> InScene()
{
    std::vector<T*> out;
    for (Scene_Iterator it; it(); ++it)
        if (auto* object = g_cast<T>(it.object()))
            out.push_back(object);
    return out;
}

// A document of the fixture's application with the view-port tools, every
// message box answered by `answer` (Yes unless a test says otherwise) and
// recorded; the wizards are ended when a test leaves them running.
struct WaterWizards : commandtest::SceneFixture
{
    WaterWizards()
    {
        UndoBuffer::SetUndoBufferSize(25);
        contexts.Init();
    }
    ~WaterWizards() override
    {
        for (GeneralWaterWizard* w : Wizards())
            if (w->get_water())
                w->finish();
        GIdler::CallAllIdleFunctions();
        for (GeneralWaterWizard* w : Wizards())
            w->set_water(nullptr);
    }
    static std::vector<GeneralWaterWizard*> Wizards()
    {
        return {&StartWaterWizardCommand::get_river_wizard(),
                &StartWaterWizardCommand::get_lake_wizard(),
                &StartWaterWizardCommand::get_sea_wizard()};
    }
    WaterCreationWizardDialog* StartDialog()
    {
        EXPECT_TRUE(AbstractCommand::Run(new StartWaterWizardCommand));
        return WaterCreationWizardDialog::Current();
    }
    template <class T> T* Insert(T* object)
    {
        doc->insert(object);
        return object;
    }
    /// A river with straight shores (left at y = 0, right at y = -100) and
    /// the water material a new river has.
    RiverSurface* River()
    {
        auto* river = Insert(new RiverSurface);
        ProjectableBrokenLine3D* left = Insert(Shore(0, 0, 300));
        ProjectableBrokenLine3D* right = Insert(Shore(-100, 0, 300));
        river->set_left_shore(left);
        river->set_right_shore(right);
        river->AssignSplines(0);
        river->AssignSplines(1);
        Shader* material = rivertest::WaterMaterialOf(*river);
        material->insert(new WaterPhotometryShader);
        return river;
    }
    /// The river wizard running on the river, picked.
    RiverCreationWizard& Run(RiverSurface* river)
    {
        RiverCreationWizard& w = StartWaterWizardCommand::get_river_wizard();
        w.set_water(river);
        w.initialize();
        GIdler::CallAllIdleFunctions();
        return w;
    }
    WaterWizardFrame* Frame() { return StartWaterWizardCommand::get_river_wizard().get_frame(); }
    CWnd* Page() { return StartWaterWizardCommand::get_river_wizard().get_page(); }

    int answer = kYesAnswer;
    mrvtest::MessageBoxAnswer boxes{[this](const mrvtest::MessageBoxSeen&) { return answer; }};
};
} // namespace

// The start dialog opens centred on the main frame; a busy wizard only closes it; with
// a river in the scene the ocean wizard asks string 61: Yes starts the
// water pick, No makes a new sea of mesh step 2 with mesh perturbations.
TEST_F(WaterWizards, TheStartDialogStartsAWizardOrThePickAndThenCloses)
{
    WaterCreationWizardDialog* dialog = StartDialog();
    ASSERT_TRUE(dialog);
    CRect rect, frame;
    dialog->GetWindowRect(&rect);
    AfxGetMainWnd()->GetWindowRect(&frame);
    EXPECT_LE(std::abs(rect.CenterPoint().x - frame.CenterPoint().x), 1);
    EXPECT_LE(std::abs(rect.CenterPoint().y - frame.CenterPoint().y), 1);

    LakeCreationWizard& lake = StartWaterWizardCommand::get_lake_wizard();
    auto* busy = Insert(new WaterSurface("Lake", 2, 100));
    lake.set_water(busy);
    Click(dialog, WaterCreationWizardDialog::IDC_START_LAKE);
    EXPECT_TRUE(dialog->closing());
    EXPECT_EQ(InScene<WaterSurface>().size(), 1u);
    EXPECT_EQ(boxes.count(), 0u);
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(WaterCreationWizardDialog::Current(), nullptr);
    lake.set_water(nullptr);

    RiverSurface* river = River();
    SeaCreationWizard& sea = StartWaterWizardCommand::get_sea_wizard();
    Click(StartDialog(), WaterCreationWizardDialog::IDC_START_OCEAN);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{Text(61)});
    auto* pick = dynamic_cast<WaterSelectionContext*>(ContextManager::GetCurrentContext());
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->wizard, &sea);
    EXPECT_TRUE(pick->want_river);
    EXPECT_EQ(sea.get_water(), nullptr);
    GIdler::CallAllIdleFunctions();

    answer = kNoAnswer;
    Click(StartDialog(), WaterCreationWizardDialog::IDC_START_OCEAN);
    auto* made = g_cast<RiverSurface>(sea.get_water());
    ASSERT_TRUE(made);
    EXPECT_NE(made, river);
    EXPECT_EQ(made->get_river_mesh_step(), 2);
    EXPECT_EQ(made->get_perturbations_type(), 0);
    EXPECT_EQ(made->get_shift_vector().z, -5);
    EXPECT_TRUE(sea.get_created_anew());
}

// From an empty scene the river wizard makes a river at z -10 and shows
// the landscape step, whose "Back" reads "Exit"; "Exit" on the river it
// made, with one shore only, deletes the river.
TEST_F(WaterWizards, TheRiverWizardInAnEmptySceneMakesARiverAndExitDeletesItIncomplete)
{
    Click(StartDialog(), WaterCreationWizardDialog::IDC_START_RIVER);
    RiverCreationWizard& w = StartWaterWizardCommand::get_river_wizard();
    auto* river = g_cast<RiverSurface>(w.get_water());
    ASSERT_TRUE(river);
    EXPECT_EQ(river->get_shift_vector().z, -10);
    EXPECT_TRUE(w.get_created_anew());
    EXPECT_EQ(boxes.count(), 0u);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(TextOf(Frame()), Text(46));
    EXPECT_EQ(TextOf(Frame(), WaterWizardFrame::IDC_BACK), Text(57));
    EXPECT_TRUE(dynamic_cast<RiverLandscapePage*>(Page()));
    GIdler::CallAllIdleFunctions();
    EXPECT_FALSE(Enabled(Frame(), WaterWizardFrame::IDC_NEXT)) << "no landscape";

    river->set_left_shore(Insert(Shore(0, 0, 300)));
    Click(Frame(), WaterWizardFrame::IDC_BACK);
    EXPECT_EQ(w.get_water(), nullptr);
    EXPECT_TRUE(InScene<RiverSurface>().empty());
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(Frame(), nullptr);
}

// With a landscape the run starts at the channel, "Back" reading "Exit";
// "Auto" lays a 16-point bottom line through the middle of the channel at
// depth coefficient 0.3; "Next" needs both shores and the bottom line, and
// "Clear" takes it away again; "Exit" leaves a picked river in the scene.
TEST_F(WaterWizards, TheChannelStepNeedsShoresAndABottomLineAndAPickedRiverSurvives)
{
    Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    RiverSurface* river = River();
    RiverCreationWizard& w = Run(river);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(w.get_step(), 1);
    EXPECT_EQ(TextOf(Frame()), Text(48));
    EXPECT_EQ(TextOf(Frame(), WaterWizardFrame::IDC_BACK), Text(57));
    EXPECT_FALSE(Enabled(Frame(), WaterWizardFrame::IDC_NEXT));
    EXPECT_EQ(TextOf(Page(), RiverChannelPage::IDC_LEFT_NAME),
              river->get_left_shore()->get_label());

    Click(Page(), RiverChannelPage::IDC_AUTO);
    ProjectableBrokenLine3D* line = w.get_bottom_line();
    ASSERT_TRUE(line);
    ASSERT_EQ(int(line->points_number()), 16);
    const Vector3D first = line->get_vertex(0), last = line->get_vertex(15);
    EXPECT_NEAR(first.x, 0, 1e-9);
    EXPECT_NEAR(first.y, -50, 1e-9);
    EXPECT_NEAR(last.x, 300, 1e-9);
    EXPECT_NEAR(last.y, -50, 1e-9);
    EXPECT_NEAR(w.get_line_depth(), 0.3, 1e-12);
    GIdler::CallAllIdleFunctions();
    EXPECT_TRUE(Enabled(Frame(), WaterWizardFrame::IDC_NEXT));

    Click(Page(), RiverChannelPage::IDC_CLEAR);
    GIdler::CallAllIdleFunctions();
    EXPECT_EQ(w.get_bottom_line(), nullptr);
    EXPECT_FALSE(Enabled(Frame(), WaterWizardFrame::IDC_NEXT));

    Click(Frame(), WaterWizardFrame::IDC_BACK);
    EXPECT_EQ(w.get_water(), nullptr);
    EXPECT_EQ(InScene<RiverSurface>(), std::vector<RiverSurface*>{river});
}

// Sliders act once, at the release: the channel depth at the top gives 0,
// the water level released at 75 without a landscape puts the water at
// z -100 in one undo step, and undo moves the slider back; the camera
// height at the top gives 1.
TEST_F(WaterWizards, ASliderActsOnceWhenReleasedAndUndoMovesItBack)
{
    RiverSurface* river = River();
    RiverCreationWizard& w = Run(river);
    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    ASSERT_EQ(w.get_step(), 1);
    Click(Page(), RiverChannelPage::IDC_AUTO);
    Drag(Page(), RiverChannelPage::IDC_DEPTH, {40, 20, 0});
    EXPECT_EQ(w.get_line_depth(), 0);

    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    ASSERT_EQ(w.get_step(), 3);
    EXPECT_EQ(TextOf(Frame(), WaterWizardFrame::IDC_NEXT), Text(57));
    const int steps = undo.get_current();
    Drag(Page(), WaterSurfacePage::IDC_LEVEL, {10, 50, 75});
    EXPECT_EQ(river->get_shift_vector().z, -100);
    EXPECT_EQ(undo.get_current(), steps + 1);
    EXPECT_EQ(Position(Page(), WaterSurfacePage::IDC_LEVEL), 75);
    undo.Undo();
    EXPECT_EQ(river->get_shift_vector().z, 0);
    EXPECT_EQ(Position(Page(), WaterSurfacePage::IDC_LEVEL), 50);

    Click(Frame(), WaterWizardFrame::IDC_BACK);
    ASSERT_EQ(w.get_step(), 2);
    w.set_camera(Insert(new Camera), false);
    Drag(Page(), SkyAndCameraPage::IDC_CAMERA_HEIGHT, {30, 0});
    EXPECT_NEAR(w.get_camera_height(), 1, 1e-12);
}

namespace
{
// A river wizard whose conversions the test reads.
struct OpenWizard : RiverCreationWizard
{
    using GeneralWaterWizard::coeff2depth;
    using GeneralWaterWizard::depth2coeff;
};
} // namespace

// Without a landscape the radius is 1000: a depth of 200 is 1; water at
// z = c reads 0 and at -c reads 1, and beyond them it stays so; values read
// beyond the range answer exactly 1 or 0, and values written are clamped.
TEST_F(WaterWizards, CoefficientsFollowTheLandRadiusAndStayInTheirRange)
{
    OpenWizard w;
    EXPECT_EQ(w.depth2coeff(200), 1);
    EXPECT_EQ(w.coeff2depth(1), 200);
    RiverSurface* river = River();
    w.set_water(river);
    const struct
    {
        double z, level;
    } levels[] = {{200, 0}, {-200, 1}, {300, 0}, {-300, 1}, {0, 0.5}};
    for (const auto& c : levels)
    {
        river->set_shift_vector(Vector3D(0, 0, c.z));
        EXPECT_EQ(w.get_height_above_surface_coeff(), c.level) << c.z;
    }
    WaterPhotometryShader* shader = w.get_water_shader();
    ASSERT_TRUE(shader);
    shader->setPhongCoeff(7);
    shader->setDepth(-20);
    EXPECT_EQ(w.get_phong_coeff(), 1);
    EXPECT_EQ(w.get_opacity_coeff(), 0);
    w.set_reflection_coeff(1.5);
    EXPECT_EQ(shader->getReflectionCoeff(), 2);
    w.set_opacity_coeff(-1);
    EXPECT_EQ(shader->getDepth(), 0);
    EXPECT_EQ(boxes.count(), 0u);
}

// An old water shader brings string 64; Yes puts a new one in its place
// with the old colours and depth, and one undo brings the old one back. A
// river never gets a ripple shader.
TEST_F(WaterWizards, AnOldWaterShaderIsReplacedAfterAQuestionInOneUndoStep)
{
    auto* river = Insert(new RiverSurface);
    Shader* material = rivertest::WaterMaterialOf(*river);
    auto* old = new WaterShader;
    old->SetWaterSurfaceColor(RGB_Color(10, 20, 30));
    old->SetWaterDeepColor(RGB_Color(40, 50, 60));
    old->SetDepth(77);
    material->insert(old);
    OpenWizard w;
    w.set_water(river);
    const int steps = undo.get_current();
    WaterPhotometryShader* fresh = w.get_water_shader();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{Text(64)});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(RGB_Color(fresh->getSurfaceColor()), RGB_Color(10, 20, 30));
    EXPECT_EQ(RGB_Color(fresh->getDeepColor()), RGB_Color(40, 50, 60));
    EXPECT_EQ(double(fresh->getDepth()), 77);
    EXPECT_EQ(undo.get_current(), steps + 1);
    EXPECT_EQ(w.get_ripples_shader(), nullptr);
    for (long i = 0; i < material->getCount(); ++i)
        EXPECT_FALSE(g_cast<SharpRipplesShader>(material->at(i))) << i;
    undo.Undo();
    bool back = false;
    for (long i = 0; i < material->getCount(); ++i)
        back = back || material->at(i) == old;
    EXPECT_TRUE(back);
}

// "Automatic" without a light shows string 59 and makes no camera; with a
// light the camera and its target come in one undo step on the shore the
// light shines from.
TEST_F(WaterWizards, TheAutomaticCameraNeedsALightAndStandsOnTheLitShore)
{
    RiverSurface* river = River();
    RiverCreationWizard& w = Run(river);
    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    Click(Page(), RiverChannelPage::IDC_AUTO);
    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    ASSERT_EQ(w.get_step(), 2);
    Click(Page(), SkyAndCameraPage::IDC_AUTOMATIC_CAMERA);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{Text(59)});
    EXPECT_TRUE(InScene<Camera>().empty());

    // The light shines from the left shore (y > 0) across the river.
    auto* sun =
        Insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(150, 1000, 500),
                                        Vector3D(150, -50, 0), RGB_Color(255, 255, 255), 1.0));
    sun->set_targeted(false);
    const int steps = undo.get_current();
    Click(Page(), SkyAndCameraPage::IDC_AUTOMATIC_CAMERA);
    ASSERT_EQ(InScene<Camera>().size(), 1u);
    Camera* camera = w.get_camera();
    ASSERT_EQ(camera, InScene<Camera>()[0]);
    EXPECT_EQ(undo.get_current(), steps + 1);
    EXPECT_EQ(camera->get_center().y, 0) << "on the left shore";
    EXPECT_NEAR(w.get_camera_height(), 0.1, 1e-9);
    undo.Undo();
    EXPECT_TRUE(InScene<Camera>().empty());
}

// A wizard that goes while its frame is up takes its windows with it, and
// a run whose water was deleted ends at the next step.
TEST_F(WaterWizards, AWizardEndsItsRunBeforeItGoesOrWhenItsWaterIsGone)
{
    RiverSurface* river = River();
    HWND frame = nullptr;
    {
        OpenWizard w;
        w.set_water(river);
        w.initialize();
        ASSERT_TRUE(w.get_frame());
        frame = w.get_frame()->GetSafeHwnd();
        EXPECT_TRUE(::IsWindow(frame));
    }
    EXPECT_FALSE(::IsWindow(frame));

    RiverCreationWizard& w = Run(river);
    ASSERT_TRUE(Frame());
    delete river;
    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    EXPECT_EQ(w.get_water(), nullptr);
    EXPECT_EQ(w.get_page(), nullptr);
}

namespace
{
// A lake wizard whose lowest-point search the test reads.
struct OpenLakeWizard : LakeCreationWizard
{
    using LakeCreationWizard::default_target_pos;
};

std::vector<Vector3D> Vertices(G3D_Object* group, int child)
{
    std::vector<Vector3D> out;
    auto* line = g_cast<ProjectableBrokenLine3D>(group->at(child));
    for (int i = 0; line && i < line->points_number(); ++i)
        out.push_back(line->get_vertex(static_cast<unsigned short>(i)));
    return out;
}
} // namespace

// A landscape exactly 10 high counts as flat: the lake wizard starts at its
// landscape step with "Next" disabled; "Default Skeletons" twice makes two
// groups whose skeletons come out the same.
TEST_F(WaterWizards, TheLakeWizardGivesAFlatLandscapeTheSameDefaultSkeletonsEachTime)
{
    auto* land = Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    land->set_option_rebuild_skin(0);
    (*land)[3][3] = 10;
    auto* lake = Insert(new WaterSurface("Lake", 2, 100));
    // The lake's water shader and ripples come with the run's start.
    rivertest::WaterMaterialOf(*lake);
    LakeCreationWizard& w = StartWaterWizardCommand::get_lake_wizard();
    w.set_water(lake);
    w.initialize();
    GIdler::CallAllIdleFunctions();
    WaterWizardFrame* frame = w.get_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(w.get_step(), 0);
    EXPECT_FALSE(w.land_has_relief());
    EXPECT_TRUE(dynamic_cast<LakeLandscapePage*>(w.get_page()));
    EXPECT_FALSE(Enabled(frame, WaterWizardFrame::IDC_NEXT));
    EXPECT_TRUE(Enabled(w.get_page(), LakeLandscapePage::IDC_DEFAULT_SKELETONS));
    EXPECT_TRUE(w.get_ripples_shader());

    answer = kNoAnswer;
    boxes.clear();
    Click(w.get_page(), LakeLandscapePage::IDC_DEFAULT_SKELETONS);
    Click(w.get_page(), LakeLandscapePage::IDC_DEFAULT_SKELETONS);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>(2, Text(62)));
    std::vector<G3D_Object*> groups;
    for (G3D_Object* o : InScene<G3D_Object>())
        if (std::string(o->get_label()) == Text(53))
            groups.push_back(o);
    ASSERT_EQ(groups.size(), 2u);
    for (int child : {0, 1, 2})
    {
        EXPECT_FALSE(Vertices(groups[0], child).empty()) << child;
        EXPECT_EQ(Vertices(groups[0], child), Vertices(groups[1], child)) << child;
    }
}

namespace
{
/// The texts with a percentage that the status line shows while it lives.
class StatusPercentages
{
public:
    // Each report is shown while this lives: a paced display may fall
    // between reports of a short rendering.
    StatusPercentages() : m_period(RenderingProgress::GetTimePeriodToTest())
    {
        RenderingProgress::SetTimePeriodToTest(0);
        RenderingProgress::RegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                            &Shown, this);
    }
    ~StatusPercentages()
    {
        RenderingProgress::UnRegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                              &Shown, this);
        RenderingProgress::SetTimePeriodToTest(m_period);
    }
    StatusPercentages(const StatusPercentages&) = delete;
    StatusPercentages& operator=(const StatusPercentages&) = delete;

    std::vector<std::string> texts;

private:
    unsigned m_period;
    static void Shown(GCallBackReason, void* info, void* data)
    {
        const auto* shown = static_cast<RenderingProgress::Info*>(info);
        const std::string text = shown && shown->text ? shown->text : "";
        if (text.find('%') != std::string::npos || text.find("percent") != std::string::npos)
            static_cast<StatusPercentages*>(data)->texts.push_back(text);
    }
};
} // namespace

// The skin rebuild after the default skeletons shows its percentage in the
// status line.
TEST_F(WaterWizards, TheSkinRebuildShowsItsPercentage)
{
    auto* land = Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    land->set_option_rebuild_skin(1);
    auto* lake = Insert(new WaterSurface("Lake", 2, 100));
    rivertest::WaterMaterialOf(*lake);
    LakeCreationWizard& w = StartWaterWizardCommand::get_lake_wizard();
    w.set_water(lake);
    w.initialize();
    ASSERT_TRUE(dynamic_cast<LakeLandscapePage*>(w.get_page()));
    StatusPercentages shown;
    Click(w.get_page(), LakeLandscapePage::IDC_DEFAULT_SKELETONS);
    EXPECT_TRUE(w.land_has_relief()) << "the skin was not rebuilt";
    EXPECT_FALSE(shown.texts.empty()) << "no percentage in the status line";
}

// The lake's camera looks at the lowest point of the landscape, the mean
// grid place (truncated) where it is reached several times.
TEST_F(WaterWizards, SeveralLowestPointsGiveTheTruncatedMeanAsTarget)
{
    auto* land = Insert(new ZMatrix(5, 0, 0, 10, 10));
    (*land)[2][3] = -5;
    (*land)[5][8] = -5;
    (*land)[6][6] = -4;
    OpenLakeWizard w;
    ASSERT_TRUE(w.check_land());
    const Vector3D target = w.default_target_pos();
    EXPECT_EQ(target.x, land->get_x(3));
    EXPECT_EQ(target.y, land->get_y(5));
}

namespace
{
// A sea wizard whose focus the test reads.
struct OpenSeaWizard : SeaCreationWizard
{
    using SeaCreationWizard::focus_pos;
    using SeaCreationWizard::get_surf;
};
} // namespace

// A new sea run shows the depth at 0.2 and "Auto Sea Bed" ticked; "Auto"
// draws a 16-point far shore, centred just below 100000 away from a
// straight near shore; the surf is added once, and its period and pitch
// sliders give 10 and 120 frames and 0 degrees.
TEST_F(WaterWizards, TheSeaWizardDrawsTheFarShoreAndSetsTheSurf)
{
    auto* land = Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    land->set_option_rebuild_skin(0);
    RiverSurface* sea = River();
    ProjectableBrokenLine3D* far_before = sea->get_right_shore();
    sea->set_right_shore(nullptr);
    SeaCreationWizard& w = StartWaterWizardCommand::get_sea_wizard();
    w.set_water(sea);
    w.initialize();
    GIdler::CallAllIdleFunctions();
    ASSERT_EQ(w.get_step(), 1);
    CWnd* page = w.get_page();
    ASSERT_TRUE(dynamic_cast<SeaShoresPage*>(page));
    EXPECT_EQ(Position(page, SeaShoresPage::IDC_DEPTH), 20);
    EXPECT_TRUE(page->IsDlgButtonChecked(SeaShoresPage::IDC_AUTO_BED));
    EXPECT_FALSE(Enabled(w.get_frame(), WaterWizardFrame::IDC_NEXT));

    OpenSeaWizard probe;
    probe.set_water(sea);
    Vector3D mean;
    for (int i = 0; i < 16; ++i)
    {
        int hint = 0;
        mean += sea->get_left_spline().interpolate(i / 15.0, hint);
    }
    mean = mean / 16;
    EXPECT_NEAR((probe.focus_pos() - mean).length(), 99999.99999999999, 1e-6);

    Click(page, SeaShoresPage::IDC_AUTO);
    ProjectableBrokenLine3D* far = sea->get_right_shore();
    ASSERT_TRUE(far);
    EXPECT_NE(far, far_before);
    EXPECT_EQ(int(far->points_number()), 16);
    GIdler::CallAllIdleFunctions();
    EXPECT_TRUE(Enabled(w.get_frame(), WaterWizardFrame::IDC_NEXT));

    answer = kNoAnswer;
    for (int step : {2, 3, 4})
    {
        Click(w.get_frame(), WaterWizardFrame::IDC_NEXT);
        ASSERT_EQ(w.get_step(), step);
    }
    page = w.get_page();
    ASSERT_TRUE(dynamic_cast<SurfOnSeaPage*>(page));
    Click(page, SurfOnSeaPage::IDC_ADD_SURF);
    Click(page, SurfOnSeaPage::IDC_ADD_SURF);
    int surfs = 0;
    for (RiverSurfaceModifier* m : sea->river_modifiers())
        surfs += g_cast<SurfOnSea>(m) ? 1 : 0;
    EXPECT_EQ(surfs, 1);
    SurfOnSea* surf = probe.get_surf();
    ASSERT_TRUE(surf);
    const struct
    {
        int id, pos;
        double period, angle;
    } cases[] = {{SurfOnSeaPage::IDC_PERIOD, 0, 10, -1},
                 {SurfOnSeaPage::IDC_PERIOD, 100, 120, -1},
                 {SurfOnSeaPage::IDC_PITCH, 50, -1, 0}};
    for (const auto& c : cases)
    {
        Drag(page, c.id, {c.pos}, WM_HSCROLL);
        if (c.period >= 0)
            EXPECT_NEAR(2 * M_PI / surf->angular_frequency, c.period, 1e-9) << c.pos;
        if (c.angle >= 0)
            EXPECT_NEAR(surf->azimuth, 0, 1e-12);
    }
}

namespace
{
std::vector<SeaBedModifier*> SeaBedsOf(ZMatrix& land)
{
    std::vector<SeaBedModifier*> beds;
    for (GBehaviour* b = land.get_behaviours(); b; b = b->get_next())
        if (auto* bed = g_cast<SeaBedModifier>(b))
            beds.push_back(bed);
    return beds;
}
} // namespace

// "Auto Sea Bed" switches the sea bed that entering step 3 adds, or the one
// the landscape has; coming back from the surf step leaves the bed alone.
TEST_F(WaterWizards, EnteringTheSurfaceStepGivesTheSeaBedTheAutoBedSwitch)
{
    auto* land = Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    land->set_option_rebuild_skin(0);
    SeaCreationWizard& w = StartWaterWizardCommand::get_sea_wizard();
    w.set_water(River());
    w.initialize();
    GIdler::CallAllIdleFunctions();
    ASSERT_EQ(w.get_step(), 1);
    answer = kNoAnswer;
    auto go = [&](int id, int step)
    {
        Click(w.get_frame(), id);
        ASSERT_EQ(w.get_step(), step);
    };
    auto setAutoBed = [&](bool on)
    {
        CWnd* page = w.get_page();
        ASSERT_TRUE(dynamic_cast<SeaShoresPage*>(page));
        page->CheckDlgButton(SeaShoresPage::IDC_AUTO_BED, on ? BST_CHECKED : BST_UNCHECKED);
        Click(page, SeaShoresPage::IDC_AUTO_BED);
    };
    setAutoBed(false);
    go(WaterWizardFrame::IDC_NEXT, 2);
    go(WaterWizardFrame::IDC_NEXT, 3);
    ASSERT_EQ(SeaBedsOf(*land).size(), 1u);
    SeaBedModifier* bed = SeaBedsOf(*land)[0];
    EXPECT_FALSE(bed->get_enabled());

    go(WaterWizardFrame::IDC_BACK, 2);
    go(WaterWizardFrame::IDC_BACK, 1);
    setAutoBed(true);
    go(WaterWizardFrame::IDC_NEXT, 2);
    go(WaterWizardFrame::IDC_NEXT, 3);
    ASSERT_EQ(SeaBedsOf(*land).size(), 1u);
    EXPECT_EQ(SeaBedsOf(*land)[0], bed);
    EXPECT_TRUE(bed->get_enabled());

    go(WaterWizardFrame::IDC_NEXT, 4);
    w.create_sea_bed(false);
    ASSERT_TRUE(SeaBedsOf(*land).empty());
    go(WaterWizardFrame::IDC_BACK, 3);
    EXPECT_TRUE(SeaBedsOf(*land).empty());
}

namespace
{
G3D_Object* NoLake(const char*, unsigned short, float, float)
{
    return new G3D_Object;
}
} // namespace

// A page under the frame of another wizard does nothing, and a start
// whose new object is not a lake starts no wizard.
TEST_F(WaterWizards, APageOfAnotherWizardOrANewObjectOfAnotherClassDoesNothing)
{
    Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    auto* lake = Insert(new WaterSurface("Lake", 2, 100));
    rivertest::WaterMaterialOf(*lake);
    RiverSurface* river = River();
    LakeCreationWizard& w = StartWaterWizardCommand::get_lake_wizard();
    w.set_water(lake);
    w.initialize();
    ASSERT_TRUE(w.get_frame());
    auto* channel = WaterWizardPage::Make<RiverChannelPage>(w.get_frame());
    ASSERT_TRUE(channel);
    const size_t lines = InScene<ProjectableBrokenLine3D>().size();
    ProjectableBrokenLine3D* left = river->get_left_shore();
    Click(channel, RiverChannelPage::IDC_AUTO);
    Click(channel, RiverChannelPage::IDC_CLEAR);
    EXPECT_EQ(InScene<ProjectableBrokenLine3D>().size(), lines);
    EXPECT_EQ(river->get_left_shore(), left);
    channel->DestroyWindow();
    delete channel;
    w.finish();
    GIdler::CallAllIdleFunctions();

    const CreateLakeCommand::SurfaceMaker before = CreateLakeCommand::SetSurfaceMaker(&NoLake);
    answer = kNoAnswer;
    Click(StartDialog(), WaterCreationWizardDialog::IDC_START_LAKE);
    CreateLakeCommand::SetSurfaceMaker(before);
    EXPECT_EQ(w.get_water(), nullptr);
    EXPECT_EQ(w.get_frame(), nullptr);
}

// The water step renders the preview, its percentage in the status line:
// the scene without the water becomes its background, more than one colour; "Refresh" draws the
// water alone over it, until the camera moves, after which the whole scene is drawn again.
TEST_F(WaterWizards, RefreshAfterTheCameraMovedRendersTheWholeSceneAgain)
{
    Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32))->set_option_rebuild_skin(0);
    answer = kNoAnswer; // no skin rebuild
    RiverSurface* river = River();
    Insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(150, 1000, 500),
                                    Vector3D(150, -50, 0), RGB_Color(255, 255, 255), 1.0));
    RiverCreationWizard& w = Run(river);
    Click(Page(), RiverChannelPage::IDC_AUTO);
    Click(Frame(), WaterWizardFrame::IDC_NEXT);
    Click(Page(), SkyAndCameraPage::IDC_AUTOMATIC_CAMERA);
    ASSERT_TRUE(w.get_camera());
    {
        StatusPercentages shown;
        Click(Frame(), WaterWizardFrame::IDC_NEXT);
        EXPECT_FALSE(shown.texts.empty()) << "no percentage in the status line";
    }
    ASSERT_EQ(w.get_step(), 3);
    GProjection* window = GeneralWaterWizard::get_preview_window();
    ASSERT_TRUE(window && window->get_viewport());
    WorldViewPort* port = window->get_viewport();
    const PixelMap* first = port->get_background_map();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_width(), 240);
    EXPECT_EQ(first->get_height(), 180);
    std::set<uint32_t> colours;
    for (int y = 0; y < first->get_height(); y += 4)
        for (int x = 0; x < first->get_width(); x += 4)
        {
            const RGB_Color p = first->get_pixel(x, y);
            colours.insert(uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue);
        }
    EXPECT_GT(colours.size(), 1u);

    // A partial preview renders once (the water); a full one renders the
    // scene, its mirror image and the water.
    struct Count
    {
        static void Rendered(GCallBackReason, void*, void* data) { ++*static_cast<int*>(data); }
    };
    int renderings = 0;
    ViewPortSettings::RegisterRenderingHook(GCallBackReason(ViewPortSettings::Reason_DrawEnded),
                                            &Count::Rendered, &renderings);
    Click(Frame(), WaterWizardFrame::IDC_REFRESH);
    EXPECT_EQ(renderings, 1) << "the water alone over the kept background";
    w.set_camera_height(0.5, nullptr);
    renderings = 0;
    Click(Frame(), WaterWizardFrame::IDC_REFRESH);
    EXPECT_GT(renderings, 1) << "the whole scene again";
    ViewPortSettings::UnRegisterRenderingHook(GCallBackReason(ViewPortSettings::Reason_DrawEnded),
                                              &Count::Rendered, &renderings);
}

// On the lake's surface step the top view of the water opens beside the
// preview, not over it, where both captions showed one inside the other.
TEST_F(WaterWizards, TheLakesTopViewOpensBesideThePreview)
{
    auto* land = Insert(new ZMatrix(5, -500, -500, 1000.0f / 32, 1000.0f / 32));
    land->set_option_rebuild_skin(0);
    for (int i = 0; i < 33; ++i)
        (*land)[i][i] = float(3 * i);
    land->reset_bounding_box();
    answer = kNoAnswer; // no skin rebuild
    auto* lake = Insert(new WaterSurface("Lake", 2, 100));
    rivertest::WaterMaterialOf(*lake);
    Insert(new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(150, 1000, 500),
                                    Vector3D(150, -50, 0), RGB_Color(255, 255, 255), 1.0));
    LakeCreationWizard& w = StartWaterWizardCommand::get_lake_wizard();
    w.set_water(lake);
    w.initialize();
    GIdler::CallAllIdleFunctions();
    ASSERT_EQ(w.get_step(), 1) << "the land has no relief";
    Click(w.get_page(), SkyAndCameraPage::IDC_AUTOMATIC_CAMERA);
    ASSERT_TRUE(w.get_camera());
    Click(w.get_frame(), WaterWizardFrame::IDC_NEXT);
    ASSERT_EQ(w.get_step(), 2);
    GProjection* preview = GeneralWaterWizard::get_preview_window();
    GProjection* top = w.get_top_preview_window();
    ASSERT_TRUE(preview && top);
    CRect a, b, both;
    preview->GetWindowRect(&a);
    top->GetWindowRect(&b);
    EXPECT_FALSE(both.IntersectRect(&a, &b))
        << a.left << "," << a.top << " " << b.left << "," << b.top;
}
