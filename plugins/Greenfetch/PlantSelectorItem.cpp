/*
 * Ties a scene tree item to an imported plant: attaching succeeds only for a PyPlantObject,
 * picking is limited to the SelectableGeometry group, and a selection makes the plant load its
 * data.
 */
#include "plugins/Greenfetch/PlantSelectorItem.h"

#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "scene3d/selection/SelectionFilters.h"

G_IMPLEMENT_META(PyPlantSelectorItem, G3DObjectSelectorItem, &g_hGreenfetchModule)

namespace
{
constexpr RGB_Color kPlantItemColor(100, 100, 255);
} // namespace

PyPlantSelectorItem::PyPlantSelectorItem() = default;

PyPlantSelectorItem::~PyPlantSelectorItem() = default;

RGB_Color PyPlantSelectorItem::get_default_color()
{
    return kPlantItemColor;
}

void PyPlantSelectorItem::set_selection(bool selected)
{
    // The base class handles the new state first; a deselection ends there and loads nothing.
    G3DObjectSelectorItem::set_selection(selected);
    if (selected)
        if (auto* plant = g_cast<PyPlantObject>(get_object()))
            plant->load_plant_data();
}

bool PyPlantSelectorItem::accept_selectable_group(const GMetaClass* group)
{
    return group == &SelectableGeometry::gMetaClass_;
}

bool PyPlantSelectorItem::attach()
{
    // The base attaches first, then an object of another class turns the result to false.
    return G3DObjectSelectorItem::attach() && g_cast<PyPlantObject>(get_object()) != nullptr;
}

bool PyPlantSelectorItem::detach()
{
    return G3DObjectSelectorItem::detach() && g_cast<PyPlantObject>(get_object()) != nullptr;
}
