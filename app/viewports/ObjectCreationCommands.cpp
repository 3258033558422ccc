#include "app/viewports/ObjectCreationCommands.h"

#include "app/AppResource.h"
#include "app/external/MenuBasedClasses.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/projection/ViewTarget.h"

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
const CreateCommandRegistrator gLightCreation(&CreateSpotLightCommand::gMetaClass_,
                                              &UniformLightSource3D::gMetaClass_);

/// Runs a new target command on the target under the parent; the command
/// is the running one's child now, or gone.
bool InsertTarget(ViewTarget* target, G3D_Object* parent)
{
    if (!target)
        return false;
    return (new CreateViewTargetCommand)->DoCreate(target, parent);
}

/// The light gets the stem and the first free number; false for no stem.
bool LabelFromStem(G3D_Object& light, unsigned stem)
{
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
    const unsigned stem = light ? CreateSpotLightCommand::StemOf(light->getLightType()) : 0;
    if (!stem || !LabelFromStem(*manager, stem))
        G3D_Creator::SetUniqueLabel(*manager, nullptr);
    CreateObjectCommand* create = CreateCommand::GetCreateCommandFor(manager);
    if (!create)
    {
        // The copied manager goes; the copied target stays this command's.
        copy->set_manager(nullptr);
        manager->forget_target();
        GStreamable::destroy(manager);
        return false;
    }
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
    if (!manager->get_targeted())
        return true;
    return InsertTarget(manager->target(), parent);
}

// ---------------------------------------------------------------- CreateCameraCommand

CreateCameraCommand::CreateCameraCommand() = default;
CreateCameraCommand::~CreateCameraCommand() = default;

bool CreateCameraCommand::create_object()
{
    object = new Camera;
    return CreateProjectorManagerCommand::create_object();
}

// ---------------------------------------------------------------- lights

CreateSpotLightCommand::CreateSpotLightCommand() = default;
CreateSpotLightCommand::~CreateSpotLightCommand() = default;

unsigned CreateSpotLightCommand::StemOf(long light_type)
{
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
    auto* light = g_cast<UniformLightSource3D>(object);
    return light && LabelFromStem(*light, StemOf(light->getLightType()));
}

CreatePointLightCommand::CreatePointLightCommand() = default;
CreatePointLightCommand::~CreatePointLightCommand() = default;

bool CreatePointLightCommand::create_object()
{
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
    const GMetaClass* meta = GMetaClass::FindByName(class_name);
    if (!meta)
        return nullptr;
    GRTTIObject* built = meta->buildObject();
    auto* object = g_cast<G3D_Object>(built);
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
const CreateCommandRegistrator gFlipBoardCreation(&CreateFlipBoardCommand::gMetaClass_,
                                                  GMetaClass::FindByName("FlipBoard"));
const CreateCommandRegistrator gVistaCreation(&CreateTessinVistaPointCommand::gMetaClass_,
                                              GMetaClass::FindByName("TessinVistaPoint"));

CreateRoadCommand::RoadMaker& InstalledRoadMaker()
{
    static CreateRoadCommand::RoadMaker maker = nullptr;
    return maker;
}
} // namespace

CreateRoadCommand::CreateRoadCommand() = default;
CreateRoadCommand::~CreateRoadCommand() = default;

CreateRoadCommand::RoadMaker CreateRoadCommand::SetRoadMaker(RoadMaker maker)
{
    RoadMaker before = InstalledRoadMaker();
    InstalledRoadMaker() = maker;
    return before;
}

bool CreateRoadCommand::create_object()
{
    GObject* line = road_template.get();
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
