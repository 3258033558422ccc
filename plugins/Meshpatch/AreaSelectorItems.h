// The selector items of lines on meshes: selecting one opens the mesh's
// area editor on its area, deleting or restoring one takes its area out of
// the mesh's list and back, and area lines belong to the areas selection
// group with the node tools of menu 108 in their menu.
#pragma once

#include "app/viewports/ObjectClassItems.h"

class AbstractLineOnMeshSelectorItem : public ProjectableBrokenLine3DSelectorItem
{
public:
    AbstractLineOnMeshSelectorItem();
    ~AbstractLineOnMeshSelectorItem() override;

    /// Cyan.
    RGB_Color get_default_color() override;
    /// Selecting a line whose mesh is not selected shows its area in the
    /// mesh's area editor.
    void set_selection(bool selected) override;

    G_DECLARE_META()

protected:
    /// The area joins its behaviour's list once.
    bool attach() override;
    /// The area leaves its behaviour's list.
    bool detach() override;
};

class LineOnMeshSelectorItem : public AbstractLineOnMeshSelectorItem
{
public:
    LineOnMeshSelectorItem();
    ~LineOnMeshSelectorItem() override;

    /// The areas group only.
    bool accept_selectable_group(const GMetaClass* group) override;
    /// The object's items, then the first pop-up of menu 108.
    bool modify_menu(GEnhancedMenu* menu) override;

    G_DECLARE_META()
};
