/*
 * Puts a default cloud into the scene from the creation menus. The creator names the command as
 * its action and, when asked to create objects, runs that command itself; the command makes and
 * labels the cloud in create_object and leaves it in its object member for the base class. Help,
 * icon and texts come from the module's resources.
 */
#include "plugins/Cloudform/CloudCreation.h"

#include "plugins/Cloudform/CloudformModule.h"
#include "plugins/Cloudform/CloudformResource.h"
#include "plugins/Cloudform/G3DCloud.h"

#include "app/commands/ActionFrame.h"
#include "gui/GHelp.h"
#include "scene3d/actions/ActionIconList.h"

G_IMPLEMENT_META(Create3DCloudCommand, CreateObjectCommand, &g_hCloudformModule)
G_IMPLEMENT_META(G3DCloudCreator, G3D_Creator, &g_hCloudformModule)

namespace
{
/// The command's icons are 20 x 20.
constexpr int kCloudIconSize = 20;

const GHelpObject gCreateCloudHelp(&g_hCloudformModule, IDH_CLOUDFORM_CREATE_CLOUD);
} // namespace

Create3DCloudCommand::Create3DCloudCommand() = default;

Create3DCloudCommand::~Create3DCloudCommand() = default;

unsigned long Create3DCloudCommand::GetHelpID() const
{
    return gCreateCloudHelp.GetHelpID();
}

ActionIconList* Create3DCloudCommand::ai_icon_list()
{
    // Both statics outlast the call, so the pointer to the built-in icon stays valid. The icon is
    // built on the first call and takes the module handle as it is then.
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(kCloudIconSize, kCloudIconSize, g_hCloudformModule,
                                    IDB_CLOUDFORM_CREATE_CLOUD);
    return ActionIconListStore(*this, Create3DCloudCommand::gMetaClass_, icon_list, &builtin);
}

// One string resource serves as tooltip, menu item, status bar text and description, so changing
// it changes all four.
APP_ACTION_RESOURCE_TEXT_(Create3DCloudCommand, ai_tooltip, tooltip, IDS_CLOUDFORM_3D_CLOUD)
APP_ACTION_RESOURCE_TEXT_(Create3DCloudCommand, ai_menuitem, menuitem, IDS_CLOUDFORM_3D_CLOUD)
APP_ACTION_RESOURCE_TEXT_(Create3DCloudCommand, ai_statusbar, statusbar, IDS_CLOUDFORM_3D_CLOUD)
APP_ACTION_RESOURCE_TEXT_(Create3DCloudCommand, ai_description, description, IDS_CLOUDFORM_3D_CLOUD)
ACTION_IMPLEMENT_TEXT_(Create3DCloudCommand, ai_category, category)

bool Create3DCloudCommand::create_object()
{
    auto* cloud = new G3DCloud;
    // Labelled before it is handed over, so the cloud already has its unique name when it leaves
    // this method.
    G3D_Creator::SetUniqueLabel(*cloud, nullptr);
    object = cloud;
    return true;
}

G3DCloudCreator::G3DCloudCreator()
{
    popup_name = kPopup;
}

G3DCloudCreator::~G3DCloudCreator() = default;

// The list parameter is left unnamed because the cloud reaches the scene through the command;
// callers must not look for it in the list.
void G3DCloudCreator::create_objects(G3D_Object_List&)
{
    auto* command = new Create3DCloudCommand;
    command->DoCreate(nullptr, nullptr);
}
