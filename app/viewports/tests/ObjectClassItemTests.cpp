// The items of object classes in the scene of the manipulation fixture: a
// camera or light and its target are selected and deleted together; a
// deleted camera lets its view port and window go and undo brings back
// what there was; a deleted light goes off and lets its shadow maps' view
// ports go, and undo restores its switch but not the view ports;
// shaders hear of attach and detach up to the first that takes it, and
// shadow maps are made again; broken lines take the colour of their count
// without touching the thread's generator; restrictions follow the kind.
#include "app/viewports/ObjectClassItems.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include "image/Colors.h"
#include "math/Math.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/vegetation/Plant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
/// A shader that notes each notification and takes it when told to.
class NotedShader : public Shader
{
public:
    NotedShader(unsigned short type, std::vector<const Shader*>& told, bool takes)
        : Shader(type), told(told), takes(takes)
    {
    }
    bool notifyShadik(bool flag) override
    {
        told.push_back(this);
        last = flag;
        return takes;
    }
    std::vector<const Shader*>& told;
    bool takes;
    bool last = false;
};

struct ClassItems : Tool
{
    G3DObjectSelectorItem* Item(G3D_Object* o)
    {
        return g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(o));
    }
    bool DeleteSelected()
    {
        auto* del = new DeleteSelectedCommand;
        return del->Do();
    }
    bool InScene(G3D_Object* o) { return G3D_Object::Scene()->contains(o); }
    bool Deep(G3D_Object* o)
    {
        for (Scene_Iterator it(true); it(); ++it)
            if (it.object() == o)
                return true;
        return false;
    }
};
} // namespace

TEST_F(ClassItems, ACameraOrLightAndItsTargetAreSelectedAndDeletedTogether)
{
    auto* camera = new Camera(Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 0, 0.9f, 0.1f, 64, 48);
    doc->insert(camera);
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, false);
    doc->insert(light);
    for (Projector_Manager* owner :
         {static_cast<Projector_Manager*>(camera), static_cast<Projector_Manager*>(light)})
    {
        ViewTarget* target = owner->target();
        ASSERT_NE(target, nullptr);
        for (G3D_Object* picked :
             {static_cast<G3D_Object*>(owner), static_cast<G3D_Object*>(target)})
        {
            Select({picked});
            EXPECT_TRUE(IsSelected(owner) && IsSelected(target));
            ASSERT_TRUE(DeleteSelected());
            EXPECT_FALSE(Deep(owner));
            EXPECT_FALSE(Item(owner)->isAttached() || Item(target)->isAttached());
            undo.Undo();
            EXPECT_TRUE(Deep(owner));
            EXPECT_TRUE(Item(owner)->isAttached() && Item(target)->isAttached());
            EXPECT_EQ(owner->target(), target);
        }
    }
    // A target belongs to the selection group of what it serves.
    EXPECT_TRUE(Item(camera->target())->accept_selectable_group(&SelectableCameras::gMetaClass_));
    EXPECT_TRUE(Item(light->target())->accept_selectable_group(&SelectableLights::gMetaClass_));
    EXPECT_FALSE(Item(light->target())->accept_selectable_group(&SelectableCameras::gMetaClass_));
}

TEST_F(ClassItems, UndoingACamerasDeletionBringsBackItsViewPortAndWindowIfItHadThem)
{
    ASSERT_NE(port, nullptr);
    auto* shown = new Camera(Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 0, 0.9f, 0.1f, 64, 48);
    auto* plain = new Camera(Vector3D(20, -20, 10), Vector3D(2, 2, 2), 0, 0.9f, 0.1f, 64, 48);
    doc->insert(shown);
    doc->insert(plain);
    shown->AttachWVP(port);
    ASSERT_TRUE(shown->OpenViewportFrame());
    ASSERT_NE(shown->GetViewportFrame(), nullptr);

    Select({shown, plain});
    ASSERT_TRUE(DeleteSelected());
    EXPECT_EQ(shown->GetWVP(1), nullptr);
    EXPECT_EQ(shown->GetViewportFrame(), nullptr);
    undo.Undo();
    EXPECT_EQ(shown->GetWVP(1), port);
    EXPECT_NE(shown->GetViewportFrame(), nullptr);
    EXPECT_EQ(plain->GetWVP(1), nullptr);
    EXPECT_EQ(plain->GetViewportFrame(), nullptr);
    shown->AttachWVP(nullptr);
    shown->CloseViewportFrame();
}

TEST_F(ClassItems, ADeletedLightGoesOffAndUndoSwitchesItBackAsItWas)
{
    ASSERT_NE(port, nullptr);
    for (bool on : {false, true})
    {
        auto* light = new UniformLightSource3D(UniformLightSource3D::Point, false);
        doc->insert(light);
        light->powerOn(on);
        // The view port looks through a shadow map of the light.
        auto* map = new ShadowMap(light, true);
        light->get_shadows().insert(map);
        map->AttachWVP(port);
        Select({light});
        ASSERT_TRUE(DeleteSelected());
        EXPECT_FALSE(light->isOn()) << on;
        EXPECT_EQ(map->GetWVP(), nullptr);
        undo.Undo();
        EXPECT_EQ(light->isOn(), on);
        // The view port keeps its own view.
        EXPECT_EQ(map->GetWVP(), nullptr);
    }
}

TEST_F(ClassItems, ShadersHearOfDetachAndAttachUpToTheFirstThatTakesItAndMapsAreMadeAgain)
{
    // A light that is on, with one map due to be made again and one to keep.
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, false);
    doc->insert(light);
    light->powerOn(true);
    auto* keep = new ShadowMap(light, true);
    auto* redo = new ShadowMap(light, true);
    light->get_shadows().insert(keep);
    light->get_shadows().insert(redo);

    std::vector<const Shader*> told;
    auto* object = new RenderableObject;
    // Shaders of one type replace each other: three types.
    object->attach(new NotedShader(Shader::PreProcessShader, told, false));
    object->attach(new NotedShader(Shader::MappingShader, told, true));
    object->attach(new NotedShader(Shader::PostProcessShader, told, false));
    ASSERT_EQ(object->get_shaders()->getCount(), 3);
    doc->insert(object);
    // The shaders in the object's order, up to the first that takes it.
    std::vector<const Shader*> expected;
    for (long i = 0; i < object->get_shaders()->getCount(); ++i)
    {
        auto* s = static_cast<NotedShader*>(object->get_shaders()->at(i));
        expected.push_back(s);
        if (s->takes)
            break;
    }
    G3D_Object_List excluded;
    excluded.insert(object);
    keep->setExcludedObjects(excluded);
    for (ShadowMap* map : {keep, redo})
        map->setGenerateMap(0);

    // As a deletion and its undo do, without a redraw that would make the
    // map at once.
    G3DObjectSelectorItem* item = Item(object);
    ASSERT_TRUE(item->Detach());
    EXPECT_EQ(told, expected);
    EXPECT_FALSE(static_cast<const NotedShader*>(told.back())->last);
    EXPECT_EQ(keep->getGenerateMap(), 0);
    EXPECT_EQ(redo->getGenerateMap(), 1);
    told.clear();
    redo->setGenerateMap(0);
    ASSERT_TRUE(item->Attach());
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(static_cast<const NotedShader*>(told.back())->last);
    EXPECT_EQ(redo->getGenerateMap(), 1);
}

TEST_F(ClassItems, APlantsMaterialsHearOfDetachAndAttachInTableOrder)
{
    // Outlives the plant, which the document destroys.
    static std::vector<const Shader*> told;
    told.clear();
    auto* table = new MaterialsTable;
    auto* first = new NotedShader(Shader::MaterialShader, told, false);
    auto* taker = new NotedShader(Shader::MaterialShader, told, true);
    table->insert(first);
    table->insert(nullptr);
    table->insert(taker);
    table->insert(new NotedShader(Shader::MaterialShader, told, false));
    auto* plant = new Plant;
    plant->set_materials(table);
    doc->insert(plant);
    G3DObjectSelectorItem* item = Item(plant);
    ASSERT_TRUE(g_cast<PlantSelectorItem>(item));
    ASSERT_TRUE(item->Detach());
    EXPECT_EQ(told, (std::vector<const Shader*>{first, taker}));
    EXPECT_FALSE(taker->last);
    told.clear();
    ASSERT_TRUE(item->Attach());
    EXPECT_EQ(told, (std::vector<const Shader*>{first, taker}));
    EXPECT_TRUE(taker->last);
}

TEST_F(ClassItems, ABrokenLineTakesTheColourOfItsCountAndLeavesTheThreadsGeneratorAlone)
{
    doc->insert(new ProjectableBrokenLine3D);
    auto* second = new ProjectableBrokenLine3D;
    doc->insert(second);
    // The colour drawn right after seeding with 2 × 150299 + 250200.
    Math::SetRand(2 * 150299 + 250200);
    const auto hue = (unsigned char)(int(Math::Rand() * 255.0));
    const RGB_Color expected = HSV_Color(hue, 128, 255);
    Math::SetRand(12345);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(second);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->get_default_color() == expected);
    EXPECT_EQ(Math::LRand(), Math::RandomStep(12345));
    EXPECT_TRUE(item->accept_selectable_group(&SelectableSkeletons::gMetaClass_));
}

TEST_F(ClassItems, AWaterSurfaceIsAWaterObjectOfItsOwnColour)
{
    auto* water = new WaterSurface("lake", 2, 8);
    doc->insert(water);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(water);
    ASSERT_NE(g_cast<WaterSurfaceSelectorItem>(item), nullptr);
    EXPECT_TRUE(item->get_default_color() == RGB_Color(100, 100, 255));
    EXPECT_TRUE(item->accept_selectable_group(&SelectableWaterObjects::gMetaClass_));
    EXPECT_FALSE(item->accept_selectable_group(&SelectableCameras::gMetaClass_));
}

TEST_F(ClassItems, EachKindMayBeMovedScaledAndTurnedAlongItsOwnAxes)
{
    auto* volume = new UniformLightSource3D(UniformLightSource3D::Volumetric, false);
    auto* spot = new UniformLightSource3D(UniformLightSource3D::Spot, false);
    auto* camera = new Camera(Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 0, 0.9f, 0.1f, 64, 48);
    auto* sky = new NewSkyWithClouds;
    auto* vista = new TessinVistaPoint;
    for (G3D_Object* o : std::initializer_list<G3D_Object*>{volume, spot, camera, sky, vista})
        doc->insert(o);
    const struct
    {
        G3DObjectSelectorItem* item;
        short shift, scale, rotate;
    } cases[] = {
        {Item(volume), 7, 8, 0}, {Item(spot), 7, 0, 0},
        {Item(camera), 7, 0, 0}, {Item(camera->target()), 7, 0, 0},
        {Item(sky), 0, 0, 0},    {Item(G3D_Object::Scene()), 0, 0, 0},
        {Item(vista), 7, 0, 4},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.item, nullptr);
        EXPECT_EQ(c.item->getShiftRestrictions(), c.shift) << c.item->getMetaClass()->getName();
        EXPECT_EQ(c.item->getScaleRestrictions(), c.scale) << c.item->getMetaClass()->getName();
        EXPECT_EQ(c.item->getRotateRestrictions(), c.rotate) << c.item->getMetaClass()->getName();
    }
    // The scene cannot be deleted, and selecting it selects none of its
    // objects.
    G3DObjectSelectorItem* scene = Item(G3D_Object::Scene());
    EXPECT_FALSE(scene->isEnableDelete() || scene->isEnableDuplicate() || scene->isVisible());
    scene->set_selection(true);
    EXPECT_FALSE(IsSelected(camera));
    scene->set_selection(false);
    // A vista point's item is the vista points' own; its second part is
    // picked as the first.
    auto* item = dynamic_cast<VistaPointSelectorItem*>(Item(vista));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->color_attrs().size(), 2u);
    EXPECT_TRUE(item->color_attrs()[1].code == item->color_attrs()[0].code);
    EXPECT_TRUE(item->color_attrs()[1].normal == RGB_Color(128, 0, 128));
}

// A vista point opens the view port of its active sector over the main
// window: a frame of the picture's size titled with the sector, looking
// along the sector from its window.
TEST_F(ClassItems, AVistaPointOpensTheViewOfItsActiveSector)
{
    auto* vista = new TessinVistaPoint;
    vista->set_picture_height(150);
    vista->set_sector_width(200);
    vista->set_active_sector(2);
    vista->update_parameters();
    doc->insert(vista);
    WorldViewPort* port = vista->open_viewport();
    ASSERT_NE(port, nullptr);
    CFrameWnd* sector = port->GetParentFrame();
    ASSERT_NE(sector, nullptr);
    EXPECT_NE(sector, static_cast<CFrameWnd*>(frame));
    const CameraParameters_Info view = port->getCameraInfo();
    EXPECT_LT((view.normal - Vector3D(0, 1, 0)).length(), 1e-5);
    EXPECT_LT((view.position - Vector3D(0, vista->get_focal_distance(), 0)).length(), 1e-5);
    EXPECT_EQ(port->get_resolution().x, 200);
    EXPECT_EQ(port->get_resolution().y, 150);
    char title[64] = {};
    ::GetWindowTextA(sector->GetSafeHwnd(), title, sizeof title);
    EXPECT_NE(std::string(title).find(" 3 of 8 "), std::string::npos) << title;
    sector->DestroyWindow();
    // Without an active sector there is nothing to open.
    vista->set_active_sector(vista->get_sector_count());
    EXPECT_EQ(vista->open_viewport(), nullptr);
}
