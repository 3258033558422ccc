// The plant the plant editor's tests edit, in the headless top view of the
// manipulation fixture (400 x 300 pixels, 0.1 units a pixel, looking down
// from z = 100): a trunk of stump cells along x, a branching node carrying
// a side branch that begins with a zero-length jump cell and grows along y,
// and the trunk going on. Cells are named by their material number.
//
//   trunk:  S0 (0..2)  S1 (2..4)  N  S2 (4..6)  S3 (6..8)
//   N's branch:  J (at 4, 0)  B0 (y 0..2)  B1 (y 2..4)
#pragma once

#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/SelectCellsContext.h"

#include "app/nature/editors/CellsSelectionFilter.h"
#include "app/viewports/tests/ManipulationFixture.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace cellsmithtest
{
using namespace manipulationtest;

enum Name
{
    S0 = 10,
    S1 = 11,
    N = 12,
    S2 = 13,
    S3 = 14,
    J = 20,
    B0 = 21,
    B1 = 22,
};

/// A stump of length 2 along the direction, half a unit thick.
inline Cell* Stump(int name, const Vector3D& along)
{
    CellData d;
    d.axes.x = along;
    d.axes.y = Vector3D(0, 0, 0.25);
    d.axes.z = along * Vector3D(0, 0, 0.25);
    d.rest_axes = d.axes;
    d.material = name;
    return new StumpCell(d, 2.0f, 1.0f);
}

inline Cell* Named(int name, Cell* cell)
{
    cell->data.material = name;
    return cell;
}

/// The filter as the program starts, put back when done.
struct FilterAtStart
{
    FilterAtStart() { Reset(); }
    ~FilterAtStart() { Reset(); }
    static void Reset()
    {
        CellsSelectionFilter& f = *CellsSelectionFilter::Get();
        f.type_filter_on = f.material_filter_on = f.depth_filter_on = false;
        f.selected_materials.clear();
        f.expand_mode = CellsSelectionFilter::ExpandToCell;
        f.allow_multiple_selection = true;
        f.enabled = true;
    }
};

struct PlantEditing : Tool
{
    PlantEditing()
    {
        UndoBuffer::SetUndoBufferSize(25);
        plant = MakePlant();
        doc->insert(plant);
    }

    static Plant* MakePlant()
    {
        auto* p = new Plant;
        auto* side = new CellSuite;
        side->insert(Named(J, new JumpCell(CellData(), 0.0f)));
        side->insert(Stump(B0, Vector3D(0, 1, 0)));
        side->insert(Stump(B1, Vector3D(0, 1, 0)));
        auto* node = Named(N, new Cell(CellData()));
        node->branch = side;
        p->root = new CellSuite;
        for (Cell* c : {Stump(S0, Vector3D(1, 0, 0)), Stump(S1, Vector3D(1, 0, 0)), node,
                        Stump(S2, Vector3D(1, 0, 0)), Stump(S3, Vector3D(1, 0, 0))})
            p->root->insert(c);
        Walk(*p);
        return p;
    }
    /// Every cell where the plant's walk puts it.
    static void Walk(Plant& p)
    {
        p.need_rebuild_box(true);
        p.updateBox();
    }

    SelectCellsContext& Cells()
    {
        SelectCellsContext* c = Cellsmith::selection_context();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    /// The plant selected and the cell selection current.
    void Edit()
    {
        Select({plant});
        UseTool("SelectCellsContext");
    }
    Cell* Find(int name, CellSuite* suite = nullptr) const
    {
        suite = suite ? suite : plant->root;
        for (long i = 0; i < suite->getCount(); ++i)
        {
            Cell* c = suite->at(i);
            if (c->data.material == name)
                return c;
            if (c->branch)
                if (Cell* below = Find(name, c->branch))
                    return below;
        }
        return nullptr;
    }
    /// The names of the selected cells in record order.
    std::vector<int> Chosen()
    {
        std::vector<int> out;
        for (int32_t i : Cells().get_selected())
            out.push_back(Cells().get_records()[size_t(i)].cell->data.material);
        return out;
    }
    /// The names of a suite's cells in order.
    static std::vector<int> Names(const CellSuite* suite)
    {
        std::vector<int> out;
        for (long i = 0; suite && i < suite->getCount(); ++i)
            out.push_back(suite->at(i)->data.material);
        return out;
    }
    /// The pixel of a point of the plant (which stands at the origin).
    GPoint At(double x, double y) const { return Pixel(Vector3D(x, y, 0)); }
    GPoint Middle(int name)
    {
        const Cell* c = Find(name);
        return Pixel((c->data.origin + c->data.apex) / 2.0);
    }
    void Undo() { undo.Undo(); }
    void Redo() { undo.Redo(); }

    FilterAtStart filter;
    Plant* plant = nullptr;
};
} // namespace cellsmithtest
