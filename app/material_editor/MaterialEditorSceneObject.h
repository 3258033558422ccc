// A material editor document standing in the scene: its selector item
// allows no axis to the move, scale and rotate tools, and its creation
// command inserts a new, empty document, which draws nothing.
#pragma once

#include "app/viewports/CreationCommands.h"
#include "app/viewports/SelectorItems.h"

class MEObjectSelectorItem : public G3DObjectSelectorItem
{
public:
    MEObjectSelectorItem() = default;
    MEObjectSelectorItem(const MEObjectSelectorItem& other) = default;
    MEObjectSelectorItem& operator=(const MEObjectSelectorItem& other) = default;
    ~MEObjectSelectorItem() override = default;

    short getShiftRestrictions() override { return 0; }
    short getScaleRestrictions() override { return 0; }
    short getRotateRestrictions() override { return 0; }

    G_DECLARE_META()
};

class CreateMEObjectCommand : public CreateObjectCommand
{
public:
    CreateMEObjectCommand();
    ~CreateMEObjectCommand() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool create_object() override;
};
