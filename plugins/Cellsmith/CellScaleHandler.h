// The node of a cell scale deformer in the property editor: a page on
// dialog 101 with the cell filter by material and kind, the three factors
// bound to their tracks and "uniform scale". Its caption, menu, curves,
// switch and update checks are those of the cell oscillations' node.
#pragma once

#include "app/controls/TablePages.h"
#include "app/object_nodes/nature/OscillationHandlers.h"

class CellScaleDeformer;

MRV_DECLARE_TABLE_PAGE(CellScalePage)

class CellScaleHandler : public CellOscillationsHandler
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// 0 when a factor is refused: the deformer keeps its values.
    int get_data(PEPage& page) override;
    /// Cell scale deformers only.
    void set_object(GObject* object) override;
    /// "any material", then the materials of the plant or tree contents
    /// above, the deformer's selected.
    void fill_material_list(PEPage& page);

    /// The kinds the pages offer: every cell class but the bases, filled
    /// by the first handler made while it is empty; it goes with the module.
    static GClassDictionary& Kinds();

    G_DECLARE_META()

protected:
    const GClassDictionary& cell_kinds() const override;
    unsigned kind_control() const override;
    unsigned material_control() const override;

private:
    CellScaleDeformer* deformer() const;
};
