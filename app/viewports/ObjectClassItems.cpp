/*
 * Gives each kind of scene object its behaviour as a selectable item: colours, cursor, selection
 * group, extra menu, and the moves, scalings and rotations it allows. Static registrators pair the
 * item classes with the scene classes. Several items override attach and detach as a matched pair:
 * detach stores the state it is about to destroy in the item, and attach puts it back, so both
 * must run on the same item. Cameras, lights and their view targets also pass selection to each
 * other, and renderable items tell shaders when their object comes or goes.
 */
#include "app/viewports/ObjectClassItems.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/EnhancedMenu.h"
#include "gui/dialogs/GMenu.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/Colors.h"
#include "math/Math.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <vector>

G_IMPLEMENT_META(RenderableObjectSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(RenderableMeshSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(PlantSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(ZMatrixSelectorItem, RenderableMeshSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(WaterSurfaceSelectorItem, RenderableMeshSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(G3DObjectNoDrawSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(G3DSceneSelectorItem, G3DObjectNoDrawSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(G3DObjectMRSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(ProjectableBrokenLine3DSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(CameraSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(LightSource3DSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(UniformLightSelectorItem, LightSource3DSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(ViewTargetSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(VistaPointSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(ODB_MediatorSelectorItem, ObjectSelectorItem, &g_hAppModule)

namespace
{
// These objects register their pairs during static initialisation, with the item class first and
// the scene class second. An item class without an entry here, such as LightSource3DSelectorItem,
// serves as a base for others.
const ObjectSelectorItemRegistrator gRenderables(RenderableObjectSelectorItem::gMetaClass_,
                                                 RenderableObject::gMetaClass_);
const ObjectSelectorItemRegistrator gMeshes(RenderableMeshSelectorItem::gMetaClass_,
                                            RenderableMesh::gMetaClass_);
const ObjectSelectorItemRegistrator gPlants(PlantSelectorItem::gMetaClass_, Plant::gMetaClass_);
const ObjectSelectorItemRegistrator gTerrains(ZMatrixSelectorItem::gMetaClass_,
                                              ZMatrix::gMetaClass_);
const ObjectSelectorItemRegistrator gScenes(G3DSceneSelectorItem::gMetaClass_,
                                            G3D_Scene::gMetaClass_);
const ObjectSelectorItemRegistrator gSkies(G3DObjectMRSelectorItem::gMetaClass_,
                                           NewSkyWithClouds::gMetaClass_);
const ObjectSelectorItemRegistrator gLines(ProjectableBrokenLine3DSelectorItem::gMetaClass_,
                                           ProjectableBrokenLine3D::gMetaClass_);
const ObjectSelectorItemRegistrator gCameras(CameraSelectorItem::gMetaClass_, Camera::gMetaClass_);
const ObjectSelectorItemRegistrator gLights(UniformLightSelectorItem::gMetaClass_,
                                            UniformLightSource3D::gMetaClass_);
const ObjectSelectorItemRegistrator gTargets(ViewTargetSelectorItem::gMetaClass_,
                                             ViewTarget::gMetaClass_);
const ObjectSelectorItemRegistrator gVistaPoints(VistaPointSelectorItem::gMetaClass_,
                                                 TessinVistaPoint::gMetaClass_);
const ObjectSelectorItemRegistrator gLibraryObjects(ODB_MediatorSelectorItem::gMetaClass_,
                                                    ODB_Mediator::gMetaClass_);
const ObjectSelectorItemRegistrator gWaterSurfaces(WaterSurfaceSelectorItem::gMetaClass_,
                                                   WaterSurface::gMetaClass_);

// The named colours of the parts of a camera and a vista point.
constexpr long kNormal = 0, kSelected = 100;

/// Tells the shaders, in order, of an attach (true) or a detach (false)
/// until one answers true; when one did, the shadow maps that do not
/// leave the object out are made again before they are used.
void NotifyShaders(const std::vector<Shader*>& shaders, G3D_Object* object, bool attached)
{
    bool told = false;
    for (Shader* shader : shaders)
        if (shader && shader->notifyShadik(attached))
        {
            // The first shader to answer true settles the matter, and the ones after it are not
            // told.
            told = true;
            break;
        }
    // If no shader reacted, the shadow maps stay as they are.
    if (!told)
        return;
    for (int i = 0; i < ShadingLight::getCount(); ++i)
    {
        ShadowsCollection& masks = LightSource::at(i)->get_shadows();
        for (long m = 0; m < masks.getCount(); ++m)
        {
            ShadowMaskCommon* mask = masks.at(m);
            // A nonzero value means the map is already marked for generation, so it needs no
            // second request.
            if (!mask || mask->getGenerateMap() != 0)
                continue;
            G3D_Object_List excluded;
            mask->getExcludedObjects(excluded);
            // A map that leaves this object out does not change when the object comes or goes.
            if (excluded.contains(object))
                continue;
            // Marking the map and resetting it puts the work off until the map is next needed;
            // nothing is drawn here.
            mask->setGenerateMap(1);
            mask->reset();
        }
    }
}

std::vector<Shader*> ShadersOf(RenderableObject* object)
{
    std::vector<Shader*> out;
    // Lists the direct children of the object's root shader, without the root itself. A null
    // object or a missing root gives an empty list. Null children may be in it, as NotifyShaders
    // skips them.
    if (Shader* root = object ? object->get_shaders() : nullptr)
        for (long i = 0; i < root->getCount(); ++i)
            out.push_back(root->at(i));
    return out;
}

// Walks from areas to contents to texture contents and collects their materials. Contents of other
// kinds and empty entries are passed over. A material used by two areas is listed twice, and so
// may be asked twice if it answers false.
std::vector<Shader*> MaterialsOf(RenderableMesh* mesh)
{
    std::vector<Shader*> out;
    AreaCollection* areas = mesh ? mesh->get_areas_list() : nullptr;
    if (!areas)
        return out;
    for (long a = 0; a < areas->getCount(); ++a)
    {
        ContentsList* contents = areas->at(a) ? areas->at(a)->get_contents_list() : nullptr;
        if (!contents)
            continue;
        for (long c = 0; c < contents->getCount(); ++c)
            if (auto* texture = g_cast<TextureContents>(contents->at(c)))
                if (Shader* material = texture->get_material())
                    out.push_back(material);
    }
    return out;
}

std::vector<Shader*> MaterialsOf(Plant* plant)
{
    std::vector<Shader*> out;
    // The table supplies just the count; the materials themselves are read through the plant, and
    // null ones are dropped.
    if (MaterialsTable* table = plant ? plant->get_materials() : nullptr)
        for (long i = 0; i < table->getCount(); ++i)
            if (Shader* material = plant->getMaterial(i))
                out.push_back(material);
    return out;
}

/// Gives the item of `other` the selection state when it differs.
void SelectAlong(GObject* other, bool selected)
{
    if (!other)
        return;
    // The comparison ends what would otherwise be an endless exchange. Selecting a camera selects
    // its target, whose item then turns back to the camera, finds it already selected and stops.
    // For this to work, each set_selection must call its base class before it calls SelectAlong.
    if (ObjectSelectorItem* item = CreateObjectSelectorItemFor(other))
        if (item->isSelected() != selected)
            item->set_selection(selected);
}
} // namespace

// ---------------------------------------------------------------- shaders told

RenderableObjectSelectorItem::RenderableObjectSelectorItem() = default;

RenderableObjectSelectorItem::~RenderableObjectSelectorItem() = default;

bool RenderableObjectSelectorItem::attach()
{
    // The object is attached first and the shaders hear of it afterwards; detach runs the two
    // steps in the opposite order. The shaders are told whatever the base class returns, and that
    // result is passed on.
    const bool r = G3DObjectSelectorItem::attach();
    if (auto* object = g_cast<RenderableObject>(get_object()))
        NotifyShaders(ShadersOf(object), object, true);
    return r;
}

bool RenderableObjectSelectorItem::detach()
{
    if (auto* object = g_cast<RenderableObject>(get_object()))
        NotifyShaders(ShadersOf(object), object, false);
    return G3DObjectSelectorItem::detach();
}

RenderableMeshSelectorItem::RenderableMeshSelectorItem() = default;

RenderableMeshSelectorItem::~RenderableMeshSelectorItem() = default;

// Works like the renderable item, but the shaders told are the materials of the mesh's areas.
// Terrain and water items derive from this class.
bool RenderableMeshSelectorItem::attach()
{
    const bool r = G3DObjectSelectorItem::attach();
    if (auto* mesh = g_cast<RenderableMesh>(get_object()))
        NotifyShaders(MaterialsOf(mesh), mesh, true);
    return r;
}

bool RenderableMeshSelectorItem::detach()
{
    if (auto* mesh = g_cast<RenderableMesh>(get_object()))
        NotifyShaders(MaterialsOf(mesh), mesh, false);
    return G3DObjectSelectorItem::detach();
}

PlantSelectorItem::PlantSelectorItem() = default;

PlantSelectorItem::~PlantSelectorItem() = default;

// The same sequence again, with the shaders taken from the plant's table of materials.
bool PlantSelectorItem::attach()
{
    const bool r = G3DObjectSelectorItem::attach();
    if (auto* plant = g_cast<Plant>(get_object()))
        NotifyShaders(MaterialsOf(plant), plant, true);
    return r;
}

bool PlantSelectorItem::detach()
{
    if (auto* plant = g_cast<Plant>(get_object()))
        NotifyShaders(MaterialsOf(plant), plant, false);
    return G3DObjectSelectorItem::detach();
}

ZMatrixSelectorItem::ZMatrixSelectorItem() = default;

ZMatrixSelectorItem::~ZMatrixSelectorItem() = default;

bool ZMatrixSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    // Compares the class itself, so a group derived from SelectableGeometry is not accepted. The
    // other items test their groups in the same way.
    return group == &SelectableGeometry::gMetaClass_;
}

bool ZMatrixSelectorItem::modify_menu(GEnhancedMenu* menu)
{
    // The inherited entries go in first. The result depends on the landscape popup alone.
    RenderableMeshSelectorItem::modify_menu(menu);
    return GEnhancedMenu::AppendFirstPopup(menu, g_hAppModule, IDR_LANDSCAPE_MENU,
                                           IDS_MENU_NAMES_LANDSCAPE);
}

WaterSurfaceSelectorItem::WaterSurfaceSelectorItem() = default;

WaterSurfaceSelectorItem::~WaterSurfaceSelectorItem() = default;

RGB_Color WaterSurfaceSelectorItem::get_default_color()
{
    return RGB_Color(100, 100, 255);
}

bool WaterSurfaceSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableWaterObjects::gMetaClass_;
}

// ---------------------------------------------------------------- scene, sky

G3DObjectNoDrawSelectorItem::G3DObjectNoDrawSelectorItem() = default;

G3DObjectNoDrawSelectorItem::~G3DObjectNoDrawSelectorItem() = default;

G3DSceneSelectorItem::G3DSceneSelectorItem()
{
    // Empty masks leave no axis for moving, scaling or rotating, so the scene as a whole cannot be
    // manipulated.
    shift_restrictions = scale_restrictions = rotate_restrictions = 0;
}

G3DSceneSelectorItem::~G3DSceneSelectorItem() = default;

void G3DSceneSelectorItem::set_selection(bool selected)
{
    // Calls the root item class directly and so leaves out whatever G3DObjectSelectorItem adds to
    // a selection.
    ObjectSelectorItem::set_selection(selected);
}

G3DObjectMRSelectorItem::G3DObjectMRSelectorItem()
{
    // Like the scene, the sky can be selected but not moved, scaled or rotated.
    shift_restrictions = scale_restrictions = rotate_restrictions = 0;
}

G3DObjectMRSelectorItem::~G3DObjectMRSelectorItem() = default;

// ---------------------------------------------------------------- broken lines

ProjectableBrokenLine3DSelectorItem::ProjectableBrokenLine3DSelectorItem() = default;

ProjectableBrokenLine3DSelectorItem::~ProjectableBrokenLine3DSelectorItem() = default;

unsigned char ProjectableBrokenLine3DSelectorItem::HueFor(long lines)
{
    constexpr long kSeedStep = 150299, kSeedBase = 250200;
    // The count of lines picks the seed: 0 lines give 250200, and 2 lines give 2 * 150299 + 250200
    // = 550798. Equal counts therefore give equal hues.
    constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
    // The first draw of the recurrence after the seed, as Math::Rand gives it.
    const long state = Math::RandomStep(lines * kSeedStep + kSeedBase);
    // Scales a state below 2 to the power 31 into the range from 0 up to 1, then to a hue. A state
    // of 1073741824 gives 0.5 * 255 = 127.5, cut to 127. The highest possible hue is 254.
    return (unsigned char)(int(double(state) * kTwoToMinus31 * 255.0));
}

RGB_Color ProjectableBrokenLine3DSelectorItem::get_default_color()
{
    long lines = 0;
    // Counts the broken lines in the scene at the time of the call, so the default colour changes
    // as lines are added. Half saturation at full value keeps the colours light whatever the hue.
    for (Scene_Iterator it(true); it(); ++it)
        if (g_cast<ProjectableBrokenLine3D>(it.object()))
            ++lines;
    constexpr unsigned char kSaturation = 128, kValue = 255;
    return RGB_Color(HSV_Color(HueFor(lines), kSaturation, kValue));
}

bool ProjectableBrokenLine3DSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableSkeletons::gMetaClass_;
}

bool ProjectableBrokenLine3DSelectorItem::modify_menu(GEnhancedMenu* menu)
{
    G3DObjectSelectorItem::modify_menu(menu);
    return GEnhancedMenu::AppendFirstPopup(menu, g_hAppModule, IDR_SKELETON_LINE_MENU,
                                           IDS_MENU_NAMES_SKELETON_LINE);
}

// ---------------------------------------------------------------- cameras

CameraSelectorItem::CameraSelectorItem()
{
    // Only scaling and rotation are closed off; the shift mask stays as the base class set it.
    scale_restrictions = rotate_restrictions = 0;
}

// The state saved by detach is copied too, so a copy of a detached item can still restore the
// camera's view.
CameraSelectorItem::CameraSelectorItem(const CameraSelectorItem& other)
    : G3DObjectSelectorItem(other), frame_was_open(other.frame_was_open),
      detached_view_port(other.detached_view_port)
{
}

CameraSelectorItem& CameraSelectorItem::operator=(const CameraSelectorItem& other)
{
    G3DObjectSelectorItem::operator=(other);
    frame_was_open = other.frame_was_open;
    detached_view_port = other.detached_view_port;
    return *this;
}

CameraSelectorItem::~CameraSelectorItem() = default;

const GCursor* CameraSelectorItem::get_sel_cursor()
{
    static const GCursor cursor("IDC_CAMERA_CURSOR");
    return &cursor;
}

// Part 0 is blue and takes a fresh colour code, while parts 1 and 2 are grey and carry the
// selector's void colour, so they have no code of their own. Named colours are looked up by part
// number, plus 100 for the selected state: part 2 uses 2 and 102. An ObjectSelector must exist,
// since it is used without a check.
void CameraSelectorItem::init_colors()
{
    ObjectSelector* selector = ObjectSelector::Get();
    const RGB_Color grey(192, 192, 192);
    RGB_Color selected = get_named_color(kSelected, selector->get_default_sel_color());
    add_color_attr(ColorAttr(0, get_named_color(kNormal, RGB_Color(0, 0, 255)),
                             selector->get_next_color_code(), selected));
    for (unsigned char kind : {1, 2})
    {
        // Each part falls back on the selected colour of the part before it, so naming one for
        // part 0 alone colours all three.
        selected = get_named_color(kSelected + kind, selected);
        add_color_attr(ColorAttr(kind, get_named_color(kNormal + kind, grey),
                                 selector->get_void_color(), selected));
    }
}

void CameraSelectorItem::set_selection(bool selected)
{
    // The camera's own state must change before the target is told; see SelectAlong.
    G3DObjectSelectorItem::set_selection(selected);
    if (auto* camera = g_cast<Camera>(get_object()))
        SelectAlong(camera->target(), selected);
}

void CameraSelectorItem::double_clicked()
{
    if (auto* camera = g_cast<Camera>(get_object()))
        camera->OpenViewportFrame();
}

bool CameraSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableCameras::gMetaClass_;
}

Vector3D CameraSelectorItem::get_pivot_point()
{
    auto* camera = g_cast<Camera>(get_object());
    return camera ? camera->make_local() * camera->get_center() : Vector3D(0, 0, 0);
}

bool CameraSelectorItem::get_dependent_objects(G3D_Object_List& list)
{
    auto* camera = g_cast<Camera>(get_real_object());
    // Reports the target as an object that goes with the camera. Without a target the list is left
    // untouched and the answer is false.
    ViewTarget* target = camera ? camera->target() : nullptr;
    if (!target)
        return false;
    list.insert(target);
    return true;
}

bool CameraSelectorItem::detach()
{
    // The camera is fetched before the base class detaches, so the steps below do not depend on
    // what the item returns afterwards.
    auto* camera = g_cast<Camera>(get_object());
    if (!G3DObjectSelectorItem::detach() || !camera)
        return false;
    // Both values must be read before the next calls, which take the view port away and close the
    // frame.
    detached_view_port = camera->GetWVP(1);
    frame_was_open = camera->GetViewportFrame() != nullptr;
    camera->AttachWVP(nullptr);
    if (frame_was_open)
        camera->CloseViewportFrame();
    return true;
}

bool CameraSelectorItem::attach()
{
    if (!G3DObjectSelectorItem::attach())
        return false;
    auto* camera = g_cast<Camera>(get_object());
    if (!camera)
        return false;
    // The view port goes back before the frame is reopened, the reverse of the order in detach. A
    // frame that was closed at detach stays closed.
    camera->AttachWVP(detached_view_port.get());
    if (frame_was_open)
        camera->OpenViewportFrame();
    return true;
}

// ---------------------------------------------------------------- lights

LightSource3DSelectorItem::LightSource3DSelectorItem()
{
    // Lights can be moved but start with no scaling or rotation. UniformLightSelectorItem may open
    // up scaling again.
    scale_restrictions = rotate_restrictions = 0;
}

LightSource3DSelectorItem::~LightSource3DSelectorItem() = default;

const GCursor* LightSource3DSelectorItem::get_sel_cursor()
{
    static const GCursor cursor("IDC_LIGHTSOURCE");
    return &cursor;
}

RGB_Color LightSource3DSelectorItem::get_default_color()
{
    return RGB_Color(255, 255, 0);
}

bool LightSource3DSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableLights::gMetaClass_;
}

Vector3D LightSource3DSelectorItem::get_pivot_point()
{
    auto* light = g_cast<UniformLightSource3D>(get_object());
    // The pivot is the light's position in the world, taken from the shift of its global matrix.
    // An object of another class gives the origin.
    return light ? light->make_global().get_shift() : Vector3D(0, 0, 0);
}

bool LightSource3DSelectorItem::detach()
{
    G3D_Object* object = g3D_Object();
    if (!G3DObjectSelectorItem::detach())
        return false;
    if (auto* light = dynamic_cast<LightSource*>(object))
    {
        // Must be read before the light is switched off, or attach would leave every light dark.
        was_on = light->isOn();
        light->powerOn(false);
        ShadowsCollection& masks = light->get_shadows();
        // A shadow map that still holds a view port lets go of it, so it does not keep one while
        // its light is out of the scene. Masks that are not shadow maps are skipped.
        for (long m = 0; m < masks.getCount(); ++m)
            if (auto* map = dynamic_cast<ShadowMap*>(masks.at(m)); map && map->GetWVP())
                map->AttachWVP(nullptr);
    }
    return true;
}

bool LightSource3DSelectorItem::attach()
{
    if (!G3DObjectSelectorItem::attach())
        return false;
    // A light that was off when it was detached comes back off.
    if (auto* light = dynamic_cast<LightSource*>(g3D_Object()))
        light->powerOn(was_on);
    return true;
}

UniformLightSelectorItem::UniformLightSelectorItem()
{
    apply_restrictions();
}

UniformLightSelectorItem::~UniformLightSelectorItem() = default;

void UniformLightSelectorItem::set_object(GObject* object)
{
    ObjectSelectorItem::set_object(object);
    // The mask depends on the type of the light, so it is worked out again each time the item gets
    // another object.
    apply_restrictions();
}

void UniformLightSelectorItem::apply_restrictions()
{
    // Fixed when the light is set: a later change of type keeps the mask.
    if (auto* light = g_cast<UniformLightSource3D>(get_real_object()))
        scale_restrictions =
            light->getLightType() == UniformLightSource3D::Volumetric ? UniformOnly : 0;
}

void UniformLightSelectorItem::set_selection(bool selected)
{
    // As with cameras, the light changes its own state before passing the selection to its target.
    G3DObjectSelectorItem::set_selection(selected);
    if (auto* light = g_cast<UniformLightSource3D>(get_object()))
        SelectAlong(light->target(), selected);
}

bool UniformLightSelectorItem::get_dependent_objects(G3D_Object_List& list)
{
    // Follows the camera's rule: the target is inserted if there is one, and the answer says
    // whether that happened.
    auto* light = g_cast<UniformLightSource3D>(get_real_object());
    ViewTarget* target = light ? light->target() : nullptr;
    if (!target)
        return false;
    list.insert(target);
    return true;
}

// ---------------------------------------------------------------- view targets

ViewTargetSelectorItem::ViewTargetSelectorItem()
{
    scale_restrictions = rotate_restrictions = 0;
}

ViewTargetSelectorItem::~ViewTargetSelectorItem() = default;

const GCursor* ViewTargetSelectorItem::get_sel_cursor()
{
    static const GCursor cursor("IDC_STD_TARGET");
    return &cursor;
}

RGB_Color ViewTargetSelectorItem::get_default_color()
{
    return RGB_Color(255, 0, 0);
}

void ViewTargetSelectorItem::set_selection(bool selected)
{
    // This is the other half of the link: picking the target also selects the camera or light that
    // it belongs to.
    G3DObjectSelectorItem::set_selection(selected);
    if (auto* target = g_cast<ViewTarget>(get_object()))
        SelectAlong(target->manager(), selected);
}

bool ViewTargetSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    // A target has no group of its own and joins that of its manager. With the camera group
    // active, a camera's target can be picked and a light's cannot. A manager of another class
    // gives false.
    auto* target = g_cast<ViewTarget>(get_object());
    Projector_Manager* manager = target ? target->manager() : nullptr;
    if (g_cast<Camera>(manager))
        return group == &SelectableCameras::gMetaClass_;
    if (g_cast<UniformLightSource3D>(manager))
        return group == &SelectableLights::gMetaClass_;
    return false;
}

bool ViewTargetSelectorItem::get_dependent_objects(G3D_Object_List& list)
{
    // Cameras and lights name their target, and the target names them in turn, so code that
    // follows dependents from object to object must remember which ones it has visited.
    auto* target = g_cast<ViewTarget>(get_real_object());
    Projector_Manager* manager = target ? target->manager() : nullptr;
    if (!manager)
        return false;
    list.insert(manager);
    return true;
}

// ---------------------------------------------------------------- vista points

VistaPointSelectorItem::VistaPointSelectorItem()
{
    scale_restrictions = 0;
    // A vista point can be turned about z alone, and cannot be scaled.
    rotate_restrictions = AxisZ;
}

VistaPointSelectorItem::~VistaPointSelectorItem() = default;

void VistaPointSelectorItem::init_colors()
{
    // The base class must run first, because the code of part 0 is read from the front of the
    // colour list below, and that list must not be empty.
    G3DObjectSelectorItem::init_colors();
    // Part 1 uses named colours 1 and 101. Its selected colour falls back on the normal one, so
    // without a named colour it looks the same when selected.
    const RGB_Color normal = get_named_color(kNormal + 1, RGB_Color(128, 0, 128));
    // Picking either part picks the vista point.
    add_color_attr(
        ColorAttr(1, normal, color_attrs().front().code, get_named_color(kSelected + 1, normal)));
}

// ---------------------------------------------------------------- library objects

ODB_MediatorSelectorItem::ODB_MediatorSelectorItem() = default;

ODB_MediatorSelectorItem::~ODB_MediatorSelectorItem() = default;
