// The one filter of cell picks in the plant editor: only cells of chosen
// classes, of chosen materials, within a range of depths in the tree; how
// far a pick expands and whether a rubber band takes several cells. Its
// node sits under every plant (the plant's node makes it by class name);
// "Disable" runs the plant editor's "ToggleCellSelectionFilterCommand"
// when that plug-in is loaded.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "base/TGVector.h"
#include "scene3d/module/Forward.h"

class CellsSelectionFilter
{
public:
    /// The expansion of a pick: the cell alone, its branch, its sub-tree.
    enum Expansion
    {
        ExpandToCell = 0,
        ExpandToBranch = 1,
        ExpandToSubTree = 2,
    };
    static constexpr int kStartMaxDepth = 1000;

    /// The filter of the program.
    static CellsSelectionFilter* Get();

    /// True while the type filter is off or the cell's class is selected.
    bool filter_by_type(Cell* cell) const;
    /// True while the material filter is off or the cell's material is
    /// selected.
    bool filter_by_material(Cell* cell) const;
    /// True while the depth filter is off or the depth lies within the
    /// limits, both included.
    bool filter_by_depth(Cell* cell, int depth) const;

    bool type_filter_on = false;
    TGVector<int> selected_types;
    GClassDictionary classes;
    bool material_filter_on = false;
    TGVector<int> selected_materials;
    bool depth_filter_on = false;
    int min_depth = 0;
    int max_depth = kStartMaxDepth;
    int expand_mode = ExpandToCell;
    bool allow_multiple_selection = true;
    bool enabled = true;
};

/// The filter's node under a plant (dialog 14673, menu 14701).
class CellsSelectionFilterHandler : public GEditorHandler
{
public:
    /// The first one made fills the filter's classes.
    CellsSelectionFilterHandler();

    PEPage* get_editor(CWnd* parent) override;
    unsigned get_menu_idr() override;
    /// The page's choices into the filter; 0 when a value is refused.
    int get_data(PEPage& page) override;
    /// The filter into the page, the materials of the plant.
    void set_data(PEPage& page) override;
    /// Keeps only a plant.
    void set_object(GObject* object) override;
    /// 0 runs the plug-in's toggle command when there is one; 1 while the
    /// filter is disabled, else 0.
    int turn_off(int mode) override;

    G_DECLARE_META()
};
