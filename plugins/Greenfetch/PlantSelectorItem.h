// The item of an imported plant in the scene tree: selecting the plant puts
// its plant into the one engine, so that the plant pages edit it.
#pragma once

#include "app/viewports/SelectorItems.h"

class PyPlantSelectorItem : public G3DObjectSelectorItem
{
public:
    PyPlantSelectorItem();
    ~PyPlantSelectorItem() override;

    /// Red 100, green 100, blue 255.
    RGB_Color get_default_color() override;
    /// Selecting loads the plant into the engine; deselecting leaves it.
    void set_selection(bool selected) override;
    /// Only the geometry group.
    bool accept_selectable_group(const GMetaClass* group) override;

    G_DECLARE_META()

protected:
    bool attach() override;
    bool detach() override;
};
