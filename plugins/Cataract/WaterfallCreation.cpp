/*
 * Puts waterfalls and their direction arrows into the scene by mouse and gives both their
 * behaviour under the selector. The creator makes no object itself: it activates the creation
 * context, which allocates the waterfall and later swaps it for a group of create commands
 * covering the waterfall and its arrows. The selector items supply colours and scaling limits, and
 * the waterfall's item also switches the object's callbacks on while it is attached. Colours,
 * context and scene are reached through global accessors that may give null, and each use here
 * allows for that.
 */
#include "plugins/Cataract/WaterfallCreation.h"

#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/CataractResource.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"

#include "app/commands/ActionFrame.h"
#include "app/commands/GeneralCommand.h"
#include "app/viewports/CreationCommands.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

namespace
{
/// Icons of the creation context are 20 x 20.
constexpr int kWaterfallIconSize = 20;
/// The named colours of an item: normal and selected.
constexpr long kWaterfallNormalIndex = 0;
constexpr long kWaterfallSelectedIndex = 100;
/// The restriction word of a waterfall's scaling: its Y axis alone.
constexpr short kWaterfallScaleAxes = G3DObjectSelectorItem::AxisY;
const RGB_Color kWaterfallNormal(255, 160, 128), kWaterfallSelected(255, 192, 160);

// Gives the caller's default when there is no selector to ask.
RGB_Color WaterfallNamedColor(const char* name, long index, const RGB_Color& dflt)
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector ? selector->get_named_color(name, index, dflt) : dflt;
}
} // namespace

// --- the arrow's item ----------------------------------------------------------------------

DirArrowSelectorItem::DirArrowSelectorItem()
{
    // Neither word has an axis bit set, whereas the waterfall's item sets AxisY for scaling.
    scale_restrictions = 0;
    rotate_restrictions = 0;
}

DirArrowSelectorItem::~DirArrowSelectorItem() = default;

void DirArrowSelectorItem::init_colors()
{
    // Anything but an arrow, or a missing selector, gets the base's colours. An arrow's two
    // colours share one name and differ by index: 0 is normal, 100 is selected, each with the
    // arrow's own colour as default.
    auto* arrow = g_cast<DirArrow>(get_real_object());
    if (!arrow || !ObjectSelector::Get())
        return G3DObjectSelectorItem::init_colors();
    const char* name = arrow->get_color_name().c_str();
    add_color_attr(
        ColorAttr(0, WaterfallNamedColor(name, kWaterfallNormalIndex, arrow->get_normal_color()),
                  ObjectSelector::Get()->get_next_color_code(),
                  WaterfallNamedColor(name, kWaterfallSelectedIndex, arrow->get_selected_color())));
}

bool DirArrowSelectorItem::attach()
{
    // The base attaches first, so the type test sees the object it has taken; the result is true
    // only for a DirArrow.
    return G3DObjectSelectorItem::attach() && g_cast<DirArrow>(get_object());
}

bool DirArrowSelectorItem::detach()
{
    return G3DObjectSelectorItem::detach() && g_cast<DirArrow>(get_real_object());
}

// --- the waterfall's item -----------------------------------------------------------------

Waterfall2SelectorItem::Waterfall2SelectorItem()
{
    scale_restrictions = kWaterfallScaleAxes;
}

Waterfall2SelectorItem::~Waterfall2SelectorItem() = default;

void Waterfall2SelectorItem::init_colors()
{
    // Without a selector there is no colour code to be had, so no attribute is added.
    if (!ObjectSelector::Get())
        return;
    add_color_attr(ColorAttr(0, get_named_color(kWaterfallNormalIndex, kWaterfallNormal),
                             ObjectSelector::Get()->get_next_color_code(),
                             get_named_color(kWaterfallSelectedIndex, kWaterfallSelected)));
}

bool Waterfall2SelectorItem::accept_selectable_group(const GMetaClass* group)
{
    // Compares addresses, so only this very group matches, not one derived from it.
    return group == &SelectableWaterObjects::gMetaClass_;
}

bool Waterfall2SelectorItem::attach()
{
    if (!RenderableObjectSelectorItem::attach())
        return false;
    // Callbacks go on only after the base has attached. An object that is not a waterfall still
    // counts as attached here, unlike in the arrow's item.
    if (auto* w = g_cast<WaterFall2>(get_object()))
        w->attach_callbacks(true);
    return true;
}

bool Waterfall2SelectorItem::detach()
{
    if (!RenderableObjectSelectorItem::detach())
        return false;
    // Undoes the switch made in attach, and only once the base has let go.
    if (auto* w = g_cast<WaterFall2>(get_real_object()))
        w->attach_callbacks(false);
    return true;
}

// --- the creation context and its creator ---------------------------------------------

GeneralCommand* MakeArrowedCreation(G3D_Object& object, DirArrow* grav, DirArrow* wind)
{
    // Takes the object out of the scene and clears its auxiliary mark before the commands that
    // create it are built.
    if (G3D_Scene* scene = G3D_Object::Scene())
        scene->remove(&object);
    object.auxiliary(false);
    auto* group = new GeneralCommand;
    // The casts give the list one element type. Null arrows are skipped: a waterfall with a
    // gravity arrow but no wind arrow yields two commands, the waterfall's first.
    for (G3D_Object* o : {&object, static_cast<G3D_Object*>(grav), static_cast<G3D_Object*>(wind)})
        if (o)
        {
            auto* create = new CreateObjectCommand;
            create->set_object(o);
            group->insert(create);
        }
    // The group has not been run; the caller must call Do().
    return group;
}

CreateWaterfall2Context::CreateWaterfall2Context() = default;

CreateWaterfall2Context::~CreateWaterfall2Context() = default;

unsigned long CreateWaterfall2Context::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreateWaterfall2Context::ai_icon_list()
{
    // Both statics outlive the call: the list is shared by all contexts of this class, and the
    // icon is passed by address.
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(kWaterfallIconSize, kWaterfallIconSize,
                                    IDB_CATARACT_CREATE_WATERFALL);
    return ActionIconListStore(*this, CreateWaterfall2Context::gMetaClass_, icon_list, &builtin);
}

APP_ACTION_RESOURCE_TEXT_(CreateWaterfall2Context, ai_tooltip, tooltip, IDS_CATARACT_WATERFALL)
APP_ACTION_RESOURCE_TEXT_(CreateWaterfall2Context, ai_menuitem, menuitem, IDS_CATARACT_WATERFALL)
APP_ACTION_RESOURCE_TEXT_(CreateWaterfall2Context, ai_statusbar, statusbar, IDS_CATARACT_WATERFALL)
APP_ACTION_RESOURCE_TEXT_(CreateWaterfall2Context, ai_description, description,
                          IDS_CATARACT_WATERFALL)
ACTION_IMPLEMENT_TEXT_(CreateWaterfall2Context, ai_category, category)

void CreateWaterfall2Context::create_object(const Vector3D& position)
{
    // Must be set before the base's call, which takes no object as an argument.
    object = new WaterFall2;
    CreateObjectContext::create_object(position);
}

void CreateWaterfall2Context::create_object_command()
{
    auto* w = g_cast<WaterFall2>(living_object());
    if (!w)
        return;
    // The group takes the waterfall while `object` still holds it. The context then drops its
    // pointer before the commands run, so it no longer refers to an object that now belongs to the
    // scene's commands.
    GeneralCommand* group = MakeArrowedCreation(*w, w->getGravObj(), w->getWindObj());
    object = nullptr;
    group->Do();
}

WaterFall2Creator::WaterFall2Creator()
{
    popup_name = "&Water Objects";
}

WaterFall2Creator::~WaterFall2Creator() = default;

void WaterFall2Creator::create_objects(G3D_Object_List&)
{
    // The list stays untouched, since objects come later from the context named by get_action().
    // Without a manager nothing happens.
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(get_action()), true);
}
