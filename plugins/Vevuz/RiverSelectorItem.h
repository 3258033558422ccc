// RiverSelectorItem: the scene-tree item of every river, one of the
// "Water Objects"; while attached it keeps its river's call-backs
// registered.
#pragma once

#include "app/viewports/ObjectClassItems.h"

class RiverSelectorItem : public RenderableMeshSelectorItem
{
public:
    RiverSelectorItem();
    ~RiverSelectorItem() override;

    RGB_Color get_default_color() override;
    bool accept_selectable_group(const GMetaClass* group) override;

    G_DECLARE_META()

protected:
    /// The base's, then the river's call-backs; false when the base fails
    /// or the item's object is no river.
    bool attach() override;
    bool detach() override;
};
