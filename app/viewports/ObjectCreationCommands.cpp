/*
 * Commands that put new or copied objects into a scene: cameras, lights, view targets, roads, flip
 * boards, vista points and lakes. A create_object() builds the object and leaves it in the
 * `object` member; a duplicate_object() lets the base class put the copy there and then completes
 * it. Objects with a target are handled as a pair: whichever half a command starts from, it hands
 * the finished other half to DoCreate() of a further command under the same parent. Roads and
 * lakes come from makers that can be replaced at run time, while other objects are built by class
 * name, so that their libraries need not be linked here.
 */
#include "app/viewports/ObjectCreationCommands.h"

#include "app/AppResource.h"
#include "app/external/MenuBasedClasses.h"
#include "base/CLog.h"
#include "base/GCollection.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"

APP_ACTION_IMPLEMENT(CreateViewTargetCommand, CreateObjectCommand)
APP_ACTION_IMPLEMENT(CreateProjectorManagerCommand, CreateObjectCommand)
APP_ACTION_IMPLEMENT_RESOURCE(CreateCameraCommand, CreateProjectorManagerCommand, IDS_CREATE_CAMERA,
                              IDB_CREATE_CAMERA, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateCameraCommand, 37013)
APP_ACTION_IMPLEMENT_RESOURCE(CreatePointLightCommand, CreateObjectCommand, IDS_CREATE_POINT_LIGHT,
                              IDB_CREATE_POINT_LIGHT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreatePointLightCommand, 37141)
APP_ACTION_IMPLEMENT_RESOURCE(CreateParallelLightCommand, CreateObjectCommand,
                              IDS_CREATE_PARALLEL_LIGHT, IDB_CREATE_PARALLEL_LIGHT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateParallelLightCommand, 37140)
APP_ACTION_IMPLEMENT_RESOURCE(CreateSpotLightCommand, CreateProjectorManagerCommand,
                              IDS_CREATE_SPOT_LIGHT, IDB_CREATE_SPOT_LIGHT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateSpotLightCommand, 37142)

namespace
{
const CreateCommandRegistrator gTargetCreation(&CreateViewTargetCommand::gMetaClass_,
                                               &ViewTarget::gMetaClass_);
const CreateCommandRegistrator gCameraCreation(&CreateCameraCommand::gMetaClass_,
                                               &Camera::gMetaClass_);
// One command stands for the whole light class, whatever the type. The point and parallel commands
// are not registered here, so the code of the spot command that duplicates or labels a light has
// to go by the light's own type.
const CreateCommandRegistrator gLightCreation(&CreateSpotLightCommand::gMetaClass_,
                                              &UniformLightSource3D::gMetaClass_);

/// Runs a new target command on the target under the parent; the command
/// is the running one's child now, or gone.
bool InsertTarget(ViewTarget* target, G3D_Object* parent)
{
    // A null target ends here before a command is made. The false goes up through the calling
    // create or duplicate method, so a manager that should have a target does not succeed without
    // one.
    if (!target)
        return false;
    return (new CreateViewTargetCommand)->DoCreate(target, parent);
}

/// The light gets the stem and the first free number; false for no stem.
bool LabelFromStem(G3D_Object& light, unsigned stem)
{
    // Stem 0 is what StemOf() gives for a type it does not know. The label is then left as it was,
    // and the caller decides whether that counts as failure.
    if (!stem)
        return false;
    GString base;
    base.loadString(g_hAppModule, stem);
    G3D_Creator::SetUniqueLabel(light, base.c_str());
    return true;
}
} // namespace

// ---------------------------------------------------------------- CreateViewTargetCommand

CreateViewTargetCommand::CreateViewTargetCommand() = default;
CreateViewTargetCommand::~CreateViewTargetCommand() = default;

bool CreateViewTargetCommand::duplicate_object()
{
    // Kept before the base call, because that call replaces `object` with the copy. The original
    // is needed further down to tell a copied manager from the original's own.
    G3D_Object* original = object;
    if (!CreateObjectCommand::duplicate_object())
        return false;
    auto* copy = g_cast<ViewTarget>(object);
    if (!copy)
        return false;
    Projector_Manager* manager = copy->manager();
    if (!manager)
        return true; // a target of no manager goes alone
    // The copy of the target carries a copy of its manager; one that still
    // stands in the scene is never inserted a second time.
    auto* original_target = g_cast<ViewTarget>(original);
    if (manager->get_owner() || (original_target && manager == original_target->manager()))
        return false;
    // The new manager is labelled as a new object of its kind.
    auto* light = g_cast<UniformLightSource3D>(manager);
    // Stem 0 covers both a manager that is no uniform light, such as a camera, and a light of
    // unknown type. The test below then skips LabelFromStem() and passes a null base name instead.
    // A parallel light, for example, gets IDS_PARALLEL_LIGHT_STEM and never reaches the null case.
    const unsigned stem = light ? CreateSpotLightCommand::StemOf(light->getLightType()) : 0;
    if (!stem || !LabelFromStem(*manager, stem))
        G3D_Creator::SetUniqueLabel(*manager, nullptr);
    CreateObjectCommand* create = CreateCommand::GetCreateCommandFor(manager);
    if (!create)
    {
        // The copied manager goes; the copied target stays this command's.
        copy->set_manager(nullptr);
        // Both links of the pair are cut before the manager is destroyed, the target's to the
        // manager and the manager's to the target. A manager still linked would take the target
        // with it, and this command would be left holding a dangling `object`.
        manager->forget_target();
        GStreamable::destroy(manager);
        return false;
    }
    // On success two objects have been added by one duplication: the target by this command and
    // its manager by the further one.
    if (create->DoCreate(manager, parent))
        return true;
    // The manager's command destroyed the manager and with it the target.
    object = nullptr;
    return false;
}

// ---------------------------------------------------------------- CreateProjectorManagerCommand

CreateProjectorManagerCommand::CreateProjectorManagerCommand() = default;
CreateProjectorManagerCommand::~CreateProjectorManagerCommand() = default;

bool CreateProjectorManagerCommand::create_object()
{
    // Derived commands must store the new manager in `object` before they call this. An object of
    // another class, or a manager without a target, gives false.
    auto* manager = g_cast<Projector_Manager>(object);
    return manager && InsertTarget(manager->target(), parent);
}

bool CreateProjectorManagerCommand::duplicate_object()
{
    if (!CreateObjectCommand::duplicate_object())
        return false;
    auto* manager = g_cast<Projector_Manager>(object);
    if (!manager || !manager->target())
        return false;
    // A manager can own a target that is not in use. Its copy then stands alone and the
    // duplication still succeeds; only a targeted one has its target inserted by a command of its
    // own.
    if (!manager->get_targeted())
        return true;
    return InsertTarget(manager->target(), parent);
}

// ---------------------------------------------------------------- CreateCameraCommand

CreateCameraCommand::CreateCameraCommand() = default;
CreateCameraCommand::~CreateCameraCommand() = default;

bool CreateCameraCommand::create_object()
{
    // Set before the base call, which reads the camera from `object` to find the target to insert.
    object = new Camera;
    return CreateProjectorManagerCommand::create_object();
}

// ---------------------------------------------------------------- lights

CreateSpotLightCommand::CreateSpotLightCommand() = default;
CreateSpotLightCommand::~CreateSpotLightCommand() = default;

unsigned CreateSpotLightCommand::StemOf(long light_type)
{
    // The three known types have a stem each; any other value gives 0, which callers read as "no
    // stem". A new light type needs a case here, or duplicating such a light returns false.
    switch (light_type)
    {
    case UniformLightSource3D::Point:
        return IDS_POINT_LIGHT_STEM;
    case UniformLightSource3D::Parallel:
        return IDS_PARALLEL_LIGHT_STEM;
    case UniformLightSource3D::Spot:
        return IDS_SPOT_LIGHT_STEM;
    default:
        return 0;
    }
}

UniformLightSource3D* CreateSpotLightCommand::MakeLight(long light_type)
{
    auto* light = new UniformLightSource3D(UniformLightSource3D::LightType(light_type), false);
    // The result is not needed: for a type without a stem the light is still returned, with the
    // label it was constructed with.
    LabelFromStem(*light, StemOf(light_type));
    return light;
}

bool CreateSpotLightCommand::create_object()
{
    object = MakeLight(UniformLightSource3D::Spot);
    return CreateProjectorManagerCommand::create_object();
}

bool CreateSpotLightCommand::duplicate_object()
{
    if (!CreateProjectorManagerCommand::duplicate_object())
        return false;
    // The copy is labelled by its own type, not as a spot light, since this command also serves
    // point and parallel lights. Duplicating a parallel light thus yields a name from the parallel
    // stem.
    auto* light = g_cast<UniformLightSource3D>(object);
    return light && LabelFromStem(*light, StemOf(light->getLightType()));
}

CreatePointLightCommand::CreatePointLightCommand() = default;
CreatePointLightCommand::~CreatePointLightCommand() = default;

bool CreatePointLightCommand::create_object()
{
    // Goes on to the plain object command and not to the projector manager's, so no target is
    // inserted for a point light. The parallel light below does the same.
    object = CreateSpotLightCommand::MakeLight(UniformLightSource3D::Point);
    return CreateObjectCommand::create_object();
}

CreateParallelLightCommand::CreateParallelLightCommand() = default;
CreateParallelLightCommand::~CreateParallelLightCommand() = default;

bool CreateParallelLightCommand::create_object()
{
    object = CreateSpotLightCommand::MakeLight(UniformLightSource3D::Parallel);
    return CreateObjectCommand::create_object();
}

// ---------------------------------------------------------------- objects built by name

APP_ACTION_IMPLEMENT(CreateRoadCommand, CreateObjectCommand)
APP_ACTION_IMPLEMENT_HELP(CreateRoadCommand, 37044)
APP_ACTION_IMPLEMENT_RESOURCE(CreateFlipBoardCommand, CreateObjectCommand, IDS_CREATE_FLIPBOARD,
                              IDB_CREATE_FLIPBOARD, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateFlipBoardCommand, 37115)
APP_ACTION_IMPLEMENT_RESOURCE(CreateTessinVistaPointCommand, CreateObjectCommand,
                              IDS_CREATE_VISTA_POINT, IDB_CREATE_VISTA_POINT, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateTessinVistaPointCommand, 37041)

G3D_Object* BuildSceneObjectByName(const char* class_name)
{
    // The lookup is made on each call, so a class registered after this library loaded is still
    // found. The result is null for an unknown name, for a class that builds nothing and for one
    // whose objects are no G3D_Object.
    const GMetaClass* meta = GMetaClass::FindByName(class_name);
    if (!meta)
        return nullptr;
    GRTTIObject* built = meta->buildObject();
    auto* object = g_cast<G3D_Object>(built);
    // An object of the wrong kind goes back to the meta class that built it, as no caller would
    // ever see it to release it.
    if (!object && built)
        meta->destroyObject(built);
    return object;
}

namespace
{
// The classes of these commands land in other libraries, which load first;
// a class not there yet is bound to none.
const CreateCommandRegistrator gRoadCreation(&CreateRoadCommand::gMetaClass_,
                                             GMetaClass::FindByName("Road"));
// The name is looked up once, while the library loads. Unlike the lookup in create_object(), it is
// not repeated, so the load order decides whether this binding has a class.
const CreateCommandRegistrator gFlipBoardCreation(&CreateFlipBoardCommand::gMetaClass_,
                                                  GMetaClass::FindByName("FlipBoard"));
const CreateCommandRegistrator gVistaCreation(&CreateTessinVistaPointCommand::gMetaClass_,
                                              GMetaClass::FindByName("TessinVistaPoint"));

// A road along a road template line, as the road library makes it.
G3D_Object* MakeRoadAlong(GObject* line)
{
    auto* way = g_cast<RoadTemplateLine>(line);
    return way ? new Road(way) : nullptr;
}

CreateRoadCommand::RoadMaker& InstalledRoadMaker()
{
    // A static inside the function is set up at its first use, so the maker is valid even when
    // another static initializer asks for it. Returning a reference lets SetRoadMaker() replace it
    // in place.
    static CreateRoadCommand::RoadMaker maker = &MakeRoadAlong;
    return maker;
}
} // namespace

CreateRoadCommand::CreateRoadCommand() = default;
CreateRoadCommand::~CreateRoadCommand() = default;

CreateRoadCommand::RoadMaker CreateRoadCommand::SetRoadMaker(RoadMaker maker)
{
    // The former maker is returned so that the caller can put it back later. A null maker is
    // stored as it is and turns road making off: create_object() then returns false.
    RoadMaker before = InstalledRoadMaker();
    InstalledRoadMaker() = maker;
    return before;
}

bool CreateRoadCommand::create_object()
{
    GObject* line = road_template.get();
    // The template's class is checked here because a maker receives only a plain GObject pointer.
    // isKindOf() also lets classes derived from RoadTemplateLine through.
    const GMetaClass* template_class = GMetaClass::FindByName("RoadTemplateLine");
    // A destroyed template, or one that is no road template line, makes no
    // road.
    if (!line || !template_class || !line->isKindOf(template_class) || !InstalledRoadMaker())
        return false;
    object = InstalledRoadMaker()(line);
    return object != nullptr;
}

CreateFlipBoardCommand::CreateFlipBoardCommand() = default;
CreateFlipBoardCommand::~CreateFlipBoardCommand() = default;

bool CreateFlipBoardCommand::create_object()
{
    object = BuildSceneObjectByName("FlipBoard");
    return true;
}

CreateTessinVistaPointCommand::CreateTessinVistaPointCommand() = default;
CreateTessinVistaPointCommand::~CreateTessinVistaPointCommand() = default;

bool CreateTessinVistaPointCommand::create_object()
{
    object = BuildSceneObjectByName("TessinVistaPoint");
    return true;
}

// ---------------------------------------------------------------- CreateLakeCommand

APP_ACTION_IMPLEMENT_RESOURCE(CreateLakeCommand, CreateObjectCommand, IDS_CREATE_LAKE,
                              IDB_CREATE_LAKE, 20, 20)
APP_ACTION_IMPLEMENT_HELP(CreateLakeCommand, 37011)

namespace
{
const CreateCommandRegistrator gLakeCreation(&CreateLakeCommand::gMetaClass_,
                                             GMetaClass::FindByName("WaterSurface"));

/// The stock ripples: 19 sources, wave length 0.007, velocity 1.3,
/// magnitude 0.001.
constexpr int kRippleSources = 19;
constexpr float kRippleLength = 0.007f, kRippleVelocity = 1.3f, kRippleMagnitude = 0.001f;

G3D_Object* SurfaceByName(const char* label, unsigned short, float, float)
{
    // Of the four arguments only the label is used; power and size matter only to a maker
    // installed in its place. The lake command passes a null label, so the surface keeps the one
    // it was built with.
    G3D_Object* surface = BuildSceneObjectByName("WaterSurface");
    if (surface && label)
        surface->set_label(label);
    return surface;
}

CreateLakeCommand::SurfaceMaker& InstalledSurfaceMaker()
{
    static CreateLakeCommand::SurfaceMaker maker = &SurfaceByName;
    return maker;
}

/// A shader of the class of that name, else of the stock class; null and a
/// line in the log when neither builds one.
template <class Base> Base* ShaderByName(const char* plugin_class, const char* stock_class)
{
    // The names are tried in order and a null one is skipped. With "WaterPhotometryShader" and
    // "WaterShader" the second is built only if the first is unknown, builds nothing or builds an
    // object that is no Base. With "SharpRipplesShader" and null there is one try, and the log
    // line names that class.
    for (const char* name : {plugin_class, stock_class})
    {
        if (!name)
            continue;
        const GMetaClass* meta = GMetaClass::FindByName(name);
        GRTTIObject* built = meta ? meta->buildObject() : nullptr;
        if (auto* shader = g_cast<Base>(built))
            return shader;
        // Something was built but is of the wrong class, so it is given back before the next name
        // is tried. `meta` cannot be null here, because `built` came from it.
        if (built)
            meta->destroyObject(built);
    }
    MRV_LOG("Lake: no shader %s", stock_class ? stock_class : plugin_class);
    return nullptr;
}
} // namespace

CreateLakeCommand::CreateLakeCommand() = default;
CreateLakeCommand::~CreateLakeCommand() = default;

CreateLakeCommand::SurfaceMaker CreateLakeCommand::SetSurfaceMaker(SurfaceMaker maker)
{
    SurfaceMaker before = InstalledSurfaceMaker();
    // Null restores the stock maker, so there is always one to call and create_object() needs no
    // check. SetRoadMaker() treats null differently.
    InstalledSurfaceMaker() = maker ? maker : &SurfaceByName;
    return before;
}

bool CreateLakeCommand::create_object()
{
    set_arrange_viewports(true);
    G3D_Object* surface = InstalledSurfaceMaker()(nullptr, kPower, kSize, 0.0f);
    // `mesh` and `surface` are the same object under two types. This is the one check that can
    // fail the command; after it, a shader that cannot be built is just left out and the lake is
    // still made.
    auto* mesh = g_cast<RenderableObject>(surface);
    if (!mesh)
    {
        MRV_LOG("Lake: no water surface WaterSurface");
        if (surface)
            GStreamable::destroy(surface);
        return false;
    }
    // The behaviour first: the area editor's shader would give a surface
    // without one a second, empty one.
    auto* behaviour = new MeshAreaBehaviour;
    surface->attach_behaviour(behaviour);
    GString text;
    text.loadString(g_hAppModule, IDS_AREA_EDITOR);
    mesh->attach_shader(new MeshShader(text.c_str()));

    text.loadString(g_hAppModule, IDS_DEFAULT_MATERIAL);
    auto* contents = new FloraContents(text.c_str());
    if (auto* photometry = ShaderByName<EnvironMapShader>("WaterPhotometryShader", "WaterShader"))
    {
        // The list is read, extended and written back, so objects the shader already excludes stay
        // excluded and the lake's own surface is added to them.
        GCollection excluded(0, 4, false);
        photometry->get_excluded_objects(&excluded);
        excluded.insert(surface);
        photometry->set_excluded_objects(&excluded);
        contents->add_shader(photometry);
    }
    // A ripples class of a plug-in that builds nothing adds no shader.
    if (GMetaClass::FindByName("SharpRipplesShader"))
    {
        if (Shader* ripples = ShaderByName<Shader>("SharpRipplesShader", nullptr))
            contents->add_shader(ripples);
    }
    else
        contents->add_shader(
            new RipplesShader(kRippleSources, kRippleLength, kRippleVelocity, kRippleMagnitude));

    // The first area covers the whole unit square. The corners run round its edge, (0,0), (0,1),
    // (1,1), (1,0), and the first is not repeated at the end. Another order, such as (0,0), (1,1),
    // (0,1), (1,0), would make the outline cross itself.
    auto* outline = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& corner : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        outline->add_point_data(corner);
    auto* area = new Area(contents, outline);
    // The area must have its name before the shore line is made, because the line takes its label
    // from it.
    text.loadString(g_hAppModule, IDS_FIRST_AREA);
    area->set_name(text.c_str());
    behaviour->get_areas()->insert_area(area);

    surface->insert(new Forester);
    // The shore line is tied to the area, the behaviour and the mesh before it is inserted, so it
    // enters the surface complete. It becomes a child of the very mesh it lies on.
    auto* shore = new AbstractLineOnMesh;
    shore->set_label(area->get_own_name().c_str());
    shore->set_area(area);
    shore->set_behaviour(behaviour);
    shore->set_mesh(mesh);
    surface->insert(shore);

    // Handed to the command only once the surface is fully built; the failure path above has
    // destroyed its surface and leaves `object` untouched.
    object = surface;
    return true;
}
