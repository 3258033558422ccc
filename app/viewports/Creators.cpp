/*
 * Says for each creation entry which button group it belongs to and what happens when it is
 * picked. The string from get_action is the link to the work: tool entries activate the context of
 * that name, which builds its object later at the mouse press, while the lake and vista-point
 * entries build the command class of that name and run it at once. The object list handed to
 * create_objects is left untouched on either path.
 */
#include "app/viewports/Creators.h"

#include "app/AppModule.h"
#include "app/viewports/CreationCommands.h"
#include "base/GString.h"
#include "scene3d/actions/ContextManager.h"

G_IMPLEMENT_META(CameraCreator, G3D_Creator, &g_hAppModule)
G_IMPLEMENT_META(PointLightCreator, G3D_Creator, &g_hAppModule)
G_IMPLEMENT_META(ParallelLightCreator, G3D_Creator, &g_hAppModule)
G_IMPLEMENT_META(SpotLightCreator, G3D_Creator, &g_hAppModule)
G_IMPLEMENT_META(LakeCreator, G3D_Creator, &g_hAppModule)
G_IMPLEMENT_META(FlipBoardCreator, G3D_Creator, &g_hAppModule)
G_IMPLEMENT_META(TessinVistaPointCreator, G3D_Creator, &g_hAppModule)

namespace
{
/// The kinds by which the creation bar groups its buttons.
enum CreatedKind : int
{
    // The camera and the vista point share ViewKind, and the three lights share LightKind.
    LightKind = 1,
    ViewKind = 2,
    WaterKind = 5,
    BoardKind = 6,
};

// The light creators use one constant, so their pop-up texts cannot drift apart. The ampersand in
// the water text marks its access key in Windows menus.
const char* const kLightPopup = "Light Source";
const char* const kWaterPopup = "&Water Objects";

/// The kind, or hidden when the class of the objects is not there.
int KindIfPresent(int kind, const char* object_class)
{
    // The class is looked up on each call, so the answer follows what is registered at that
    // moment.
    return GMetaClass::FindByName(object_class) ? kind : G3D_Creator::HiddenCreator;
}

void ActivateTool(const char* name)
{
    // Without a context manager the pick has no effect.
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(name), true);
}

// Builds the command by class name, so this code needs no link to its type. An unknown name gives
// a null meta and nothing happens.
void RunCommand(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(name);
    GRTTIObject* built = meta ? meta->buildObject() : nullptr;
    auto* command = g_cast<CreateObjectCommand>(built);
    // Once Do has run the command is not touched again here. An object of some other class is
    // never run and goes back to the meta class that built it.
    if (command)
        command->Do();
    else if (built)
        meta->destroyObject(built);
}
} // namespace

CameraCreator::CameraCreator() = default;
int CameraCreator::getObjectType() const
{
    return ViewKind;
}
void CameraCreator::create_objects(G3D_Object_List&)
{
    ActivateTool(get_action());
}

PointLightCreator::PointLightCreator()
{
    popup_name = kLightPopup;
}
int PointLightCreator::getObjectType() const
{
    return LightKind;
}
void PointLightCreator::create_objects(G3D_Object_List&)
{
    ActivateTool(get_action());
}

ParallelLightCreator::ParallelLightCreator()
{
    popup_name = kLightPopup;
}
int ParallelLightCreator::getObjectType() const
{
    return LightKind;
}
void ParallelLightCreator::create_objects(G3D_Object_List&)
{
    ActivateTool(get_action());
}

SpotLightCreator::SpotLightCreator()
{
    popup_name = kLightPopup;
}
int SpotLightCreator::getObjectType() const
{
    return LightKind;
}
void SpotLightCreator::create_objects(G3D_Object_List&)
{
    ActivateTool(get_action());
}

LakeCreator::LakeCreator()
{
    popup_name = kWaterPopup;
}
int LakeCreator::getObjectType() const
{
    return KindIfPresent(WaterKind, "WaterSurface");
}
void LakeCreator::create_objects(G3D_Object_List&)
{
    RunCommand(get_action());
}

FlipBoardCreator::FlipBoardCreator() = default;
int FlipBoardCreator::getObjectType() const
{
    return KindIfPresent(BoardKind, "FlipBoard");
}
void FlipBoardCreator::create_objects(G3D_Object_List&)
{
    ActivateTool(get_action());
}

TessinVistaPointCreator::TessinVistaPointCreator() = default;
int TessinVistaPointCreator::getObjectType() const
{
    return KindIfPresent(ViewKind, "TessinVistaPoint");
}
void TessinVistaPointCreator::create_objects(G3D_Object_List&)
{
    RunCommand(get_action());
}
