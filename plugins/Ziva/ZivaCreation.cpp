/*
 * Brings a rain into the scene and ties its call-backs to its scene-tree item. The creator merely
 * activates the context by name; the context's create_object makes the rain and keeps it in
 * object, from where create_object_command takes it and passes it with its two arrows to a single
 * command. Once the item is attached the rain's call-backs are on, and detaching turns them off.
 */
#include "plugins/Ziva/ZivaCreation.h"

#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaModule.h"
#include "plugins/Ziva/ZivaResource.h"

#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterfallCreation.h"

#include "app/commands/ActionFrame.h"
#include "app/commands/GeneralCommand.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

namespace
{
/// Icons of the creation context are 20 x 20.
constexpr int kRainIconSize = 20;
/// The named colours of the item: normal and selected.
constexpr long kRainNormalIndex = 0;
constexpr long kRainSelectedIndex = 100;
/// The restriction word of a rain's scaling.
constexpr short kRainScaleAxes = 3;
const RGB_Color kRainNormal(255, 160, 128), kRainSelected(255, 240, 192);
} // namespace

// --- the rain's item --------------------------------------------------------------------

ZivaSelectorItem::ZivaSelectorItem()
{
    scale_restrictions = kRainScaleAxes;
}

ZivaSelectorItem::~ZivaSelectorItem() = default;

void ZivaSelectorItem::init_colors()
{
    // Without a selector there is nobody to hand out a colour code, so the item gets no colours.
    // An item whose real object is not a rain keeps the base's colours.
    if (!ObjectSelector::Get())
        return;
    if (!g_cast<Ziva>(get_real_object()))
        return RenderableObjectSelectorItem::init_colors();
    add_color_attr(ColorAttr(0, get_named_color(kRainNormalIndex, kRainNormal),
                             ObjectSelector::Get()->get_next_color_code(),
                             get_named_color(kRainSelectedIndex, kRainSelected)));
}

bool ZivaSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    // Compares the meta class itself, so a class derived from SelectableGeometry is not accepted.
    return group == &SelectableGeometry::gMetaClass_;
}

bool ZivaSelectorItem::attach()
{
    // The base goes first: if it refuses, the call-backs stay as they were and the failure is
    // passed on.
    if (!RenderableObjectSelectorItem::attach())
        return false;
    if (auto* z = g_cast<Ziva>(get_object()))
        z->attach_callbacks(true);
    return true;
}

bool ZivaSelectorItem::detach()
{
    if (!RenderableObjectSelectorItem::detach())
        return false;
    if (auto* z = g_cast<Ziva>(get_real_object()))
        z->attach_callbacks(false);
    return true;
}

// --- the creation context and its creator -------------------------------------------

CreateZivaContext::CreateZivaContext() = default;

CreateZivaContext::~CreateZivaContext() = default;

unsigned long CreateZivaContext::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreateZivaContext::ai_icon_list()
{
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(kRainIconSize, kRainIconSize, IDB_ZIVA_CREATE_RAIN);
    return ActionIconListStore(*this, CreateZivaContext::gMetaClass_, icon_list, &builtin);
}

APP_ACTION_RESOURCE_TEXT_(CreateZivaContext, ai_tooltip, tooltip, IDS_ZIVA_RAIN)
APP_ACTION_RESOURCE_TEXT_(CreateZivaContext, ai_menuitem, menuitem, IDS_ZIVA_RAIN)
APP_ACTION_RESOURCE_TEXT_(CreateZivaContext, ai_statusbar, statusbar, IDS_ZIVA_RAIN)
APP_ACTION_RESOURCE_TEXT_(CreateZivaContext, ai_description, description, IDS_ZIVA_RAIN)
ACTION_IMPLEMENT_TEXT_(CreateZivaContext, ai_category, category)

void CreateZivaContext::create_object(const Vector3D& position)
{
    auto* rain = new Ziva;
    // Made editable before the base places it, so the object that create_object() works on is
    // already the finished one.
    AreaEditBehaviour::convert_into_areaeditable(rain);
    object = rain;
    CreateObjectContext::create_object(position);
}

void CreateZivaContext::create_object_command()
{
    // With no living rain in object, the commit does nothing.
    auto* z = g_cast<Ziva>(living_object());
    if (!z)
        return;
    GeneralCommand* group = MakeArrowedCreation(*z, z->getGravObj(), z->getWindObj());
    // The context lets go of the rain before the step runs; from here on it is reached through the
    // command.
    object = nullptr;
    group->Do();
}

ZivaCreator::ZivaCreator()
{
    popup_name = "&Sky";
}

ZivaCreator::~ZivaCreator() = default;

void ZivaCreator::create_objects(G3D_Object_List&)
{
    // The list passed in stays empty, since the rain is born later in the context; without a
    // manager nothing happens.
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(get_action()), true);
}
