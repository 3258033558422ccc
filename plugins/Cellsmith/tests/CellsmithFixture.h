// The test plant (TestPlant.h) in the scene of the headless top view of the
// manipulation fixture (400 x 300 pixels, 0.1 units a pixel, looking down
// from z = 100), with the cell selection filter as the program starts.
#pragma once

#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/SelectCellsContext.h"
#include "plugins/Cellsmith/tests/TestPlant.h"

#include "app/object_nodes/nature/CellsSelectionFilter.h"
#include "app/viewports/tests/ManipulationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cellsmithtest
{
using namespace manipulationtest;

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
