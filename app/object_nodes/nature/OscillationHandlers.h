// The nodes of a plant's oscillation deformers: a trunk oscillation sways
// whole branches between two depths (dialog 14105), a cell oscillation
// shakes the cells of one kind, optionally of one material (dialog 14106).
// Both are registered for their deformer classes, switched by "Disable",
// and make the edited plant rebuild only when a value really changes. A
// time coherence of 0 is refused: the wave speed is 15 over it.
#pragma once

#include "app/shader_nodes/TableObjectHandler.h"
#include "scene3d/module/Forward.h"

class CellOscillationsPage;
class GClassDictionary;
class TrunkOscillationsPage;

/// Every class derived from Cell but Cell, ShadedCell, RoadCell and Cell3ds,
/// in the dictionary's order: the kinds of cells a node can name.
void CollectCellKinds(GClassDictionary& kinds);

class TrunkOscillationsHandler : public TableObjectHandler<ShaderEditorHandler, TrunkOscillations>
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Amplitude", "Spectrum Decal", "Time Scale ", "Spatial Coherence".
    std::vector<PageCurve> curves() const override;
    /// 0 with a refused value or a time coherence of 0.
    int get_data(PEPage& page) override;
    /// 14138: "Disable", "Add...", "Delete", "Copy", "Paste".
    unsigned get_menu_idr() override;
    /// Unless asked with 1 the deformer is switched; 1 when it is off.
    int turn_off(int query) override;

    G_DECLARE_META()

protected:
    /// The values the page would store differ from the deformer's.
    bool parameters_changed(TrunkOscillationsPage* page, TrunkOscillations* deformer);
};

class CellOscillationsHandler : public TableObjectHandler<ShaderEditorHandler, CellOscillations>
{
public:
    CellOscillationsHandler();

    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Amplitude", "Time Scale ", "Spatial Coherence", "Bias", "Azimuth ".
    std::vector<PageCurve> curves() const override;
    /// The page with the user names of the cell kinds in its element list.
    PEPage* get_editor(CWnd* parent) override;
    /// 0 with a refused value or a time coherence of 0.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The user name of the deformer's cell kind follows the base's text.
    void modify_caption(CString& caption) override;
    unsigned get_menu_idr() override;
    int turn_off(int query) override;
    /// 0 for the view port's updates.
    int check_before_update(PE_Extension* extension) override;

    /// The deformer's kind becomes the one chosen in the element list.
    void get_name(PEPage* page);
    /// The user name of the deformer's kind; "?" when no kind matches.
    CString get_cell_user_name();
    /// "any material", then the materials of the nearest plant or tree
    /// contents above, the deformer's selected.
    void fill_materials_list(CellOscillationsPage* page);

    /// The kinds offered, filled by the first handler made.
    static const GClassDictionary& CellKinds();

    G_DECLARE_META()

protected:
    bool parameters_changed(CellOscillationsPage* page, CellOscillations* deformer);
    /// The kinds this handler's page offers, in the order of its list, and
    /// the page's combo boxes of the kind and the material.
    virtual const GClassDictionary& cell_kinds() const;
    virtual unsigned kind_control() const;
    virtual unsigned material_control() const;
    /// The position of the deformer's kind in cell_kinds(); 0 when none.
    int cell_kind_index() const;
    /// The user names of cell_kinds() into the combo box.
    void fill_cell_kinds(CWnd* list) const;
    /// fill_materials_list into that combo box.
    void fill_materials_combo(CWnd* list);
};
