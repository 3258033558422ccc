/*
 * Gives rivers their item in the scene tree and ties the river's call-backs to it: attach
 * registers them once the base has attached, and detach removes them once the base has detached.
 * When the base fails, the call-backs stay as they were.
 */
#include "plugins/Vevuz/RiverSelectorItem.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

G_IMPLEMENT_META(RiverSelectorItem, RenderableMeshSelectorItem, &g_hVevuzModule)

namespace
{
// Constructing this static object pairs the two classes during initialisation; nothing else here
// refers to it.
const ObjectSelectorItemRegistrator gRiverItems(RiverSelectorItem::gMetaClass_,
                                                RiverSurface::gMetaClass_);
} // namespace

RiverSelectorItem::RiverSelectorItem() = default;

RiverSelectorItem::~RiverSelectorItem() = default;

RGB_Color RiverSelectorItem::get_default_color()
{
    return RGB_Color(100, 100, 255);
}

bool RiverSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableWaterObjects::gMetaClass_;
}

bool RiverSelectorItem::attach()
{
    if (!RenderableMeshSelectorItem::attach())
        return false;
    auto* river = g_cast<RiverSurface>(get_object());
    if (!river)
        return false;
    river->attach_river_callbacks(true);
    return true;
}

bool RiverSelectorItem::detach()
{
    if (!RenderableMeshSelectorItem::detach())
        return false;
    auto* river = g_cast<RiverSurface>(get_object());
    if (!river)
        return false;
    river->attach_river_callbacks(false);
    return true;
}
