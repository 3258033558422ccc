/*
 * Registers the link object's creator, commands, editor handler and scene-tree item with the
 * application, and makes the link object itself. The creator runs a CreateCommObjectCommand, whose
 * create_object either leaves a new CommObject in the inherited object member or shows an error
 * and answers false. CommObject::Current() is what limits creation to one link object, and the
 * state of the link server decides whether the tree item may be deleted.
 */
#include "hostlink/linkobject/LinkCreation.h"
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkPage.h"
#include "hostlink/linkobject/LinkResource.h"

#include "app/editor/GEditorHandler.h"
#include "gui/dialogs/MsgBox.h"
#include "hostlink/server/CommServerModule.h"
#include "scene3d/selection/ObjectSelector.h"

G_IMPLEMENT_META(CommObjectCreator, G3D_Creator, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommObjectCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommMeshCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommBBoxObjectCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommTargetCameraCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommFreeCameraCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommParallelLightCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommPointLightCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CreateCommSpotLightCommand, CreateObjectCommand, &g_hHostLinkObject)
G_IMPLEMENT_META(CommObjectSelectorItem, G3DObjectSelectorItem, &g_hHostLinkObject)

namespace
{
constexpr unsigned long kCreateHelp = 40001;
/// Message-box flags: caption "Error" with the error icon.
constexpr unsigned long kErrorBox = 1;
constexpr int kIconSize = 20;

// These two objects exist for their constructors, which tie the editor handler and the tree item
// to CommObject's meta class during static initialisation.
const GEditorRegistrator gCommObjectEditor(CommObjectHandler::gMetaClass_, CommObject::gMetaClass_);
const ObjectSelectorItemRegistrator gCommObjectItems(CommObjectSelectorItem::gMetaClass_,
                                                     CommObject::gMetaClass_);
} // namespace

void CommObjectCreator::create_objects(G3D_Object_List&)
{
    (new CreateCommObjectCommand)->Do();
}

void CommObjectCreator::menu_name(GString& name) const
{
    name = kMenuText;
}

// ---- the creation command -----------------------------------------------------------------

const GHelpObject CreateCommObjectCommand::m_helpObject(&g_hHostLinkObject, kCreateHelp);

unsigned long CreateCommObjectCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreateCommObjectCommand::ai_icon_list()
{
    // One pointer for all instances of the command, null until ActionIconListStore is first
    // called.
    static ActionIconList* icons = nullptr;
    static const ActionIcon builtin(kIconSize, kIconSize, IDB_COMM_CREATE);
    return ActionIconListStore(*this, gMetaClass_, icons, &builtin);
}

// Each expansion has its own stored and first, so the texts are kept apart from one another, while
// all instances of the command share them.
#define COMM_COMMAND_TEXT(Member, Kind, id)                                                        \
    const char* CreateCommObjectCommand::Member(const char* text, bool reload)                     \
    {                                                                                              \
        static GString stored;                                                                     \
        static bool first = true;                                                                  \
        return ActionTextStore(*this, gMetaClass_, ActionTextKind::Kind, stored, first, text,      \
                               reload, id);                                                        \
    }
// Four of the texts use the same string id; the category passes 0.
COMM_COMMAND_TEXT(ai_tooltip, tooltip, IDS_COMM_LABEL)
COMM_COMMAND_TEXT(ai_menuitem, menuitem, IDS_COMM_LABEL)
COMM_COMMAND_TEXT(ai_statusbar, statusbar, IDS_COMM_LABEL)
COMM_COMMAND_TEXT(ai_description, description, IDS_COMM_LABEL)
COMM_COMMAND_TEXT(ai_category, category, 0)
#undef COMM_COMMAND_TEXT

bool CreateCommObjectCommand::create_object()
{
    // Tested before anything is made, so a refused second creation leaves the existing link object
    // as it is.
    if (CommObject::Current())
    {
        GString text;
        text.loadString(g_hHostLinkObject, IDS_COMM_ALREADY_EXISTS);
        // When the string resource is missing or empty the built-in text is shown, so the box is
        // not blank.
        MsgBox::message_box(text.isEmpty() ? "Lodestar Liaison already exists" : text.c_str(),
                            kErrorBox);
        return false;
    }
    object = new CommObject;
    return true;
}

// ---- the scene-tree item ------------------------------------------------------------------

bool CommObjectSelectorItem::isEnableDelete()
{
    return !CommServerModule::ServerStarted();
}
