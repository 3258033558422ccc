// The gizmos on the test plant's cells, by scripted drags in the headless
// top view: a shift, a bend, a scale and a rotation undone and redone bit
// for bit, the gizmo at
// the mean end of the selection, and a press off the gizmo handing the
// mouse back to cell selection.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/CellManipulationContexts.h"
#include "plugins/Cellsmith/CellTransformCommands.h"

#include <gtest/gtest.h>

using namespace cellsmithtest;

namespace
{
/// Start, end and both frames of a cell, compared bit for bit.
struct Shape
{
    Vector3D origin, apex, x, y, z, rx, ry, rz;
    explicit Shape(const Cell& c)
        : origin(c.data.origin), apex(c.data.apex), x(c.data.axes.x), y(c.data.axes.y),
          z(c.data.axes.z), rx(c.data.rest_axes.x), ry(c.data.rest_axes.y), rz(c.data.rest_axes.z)
    {
    }
    bool operator==(const Shape& o) const
    {
        return origin == o.origin && apex == o.apex && x == o.x && y == o.y && z == o.z &&
               rx == o.rx && ry == o.ry && rz == o.rz;
    }
};

struct Manipulating : PlantEditing
{
    Manipulating()
    {
        undo.flush();
        Edit();
    }
    /// The cells of the names selected.
    void Choose(std::initializer_list<int> names)
    {
        Cells().get_selected().clear();
        const CellRecords& records = Cells().get_records();
        for (int name : names)
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].cell->data.material == name)
                    Cells().get_selected().push_back(int32_t(i));
        Cells().sync_flags();
    }
    std::vector<Shape> Shapes()
    {
        std::vector<Shape> out;
        for (const CellSelectionRecord& r : Cells().get_records())
            out.emplace_back(*r.cell);
        return out;
    }
    /// The pivot of the current manipulation context.
    Vector3D Pivot() const
    {
        auto* c = dynamic_cast<CommonManipulatorContext*>(ContextManager::GetCurrentContext());
        EXPECT_NE(c, nullptr);
        return c ? c->get_pivot_point() : Vector3D(1e9, 1e9, 1e9);
    }
};
} // namespace

TEST_F(Manipulating, AShiftABendAScaleAndARotationAreUndoneAndRedoneBitForBit)
{
    const std::vector<Shape> before = Shapes();
    // A turn about the view's axis comes of a drag across the view.
    const struct
    {
        const char* tool;
        double x, y;
    } drags[] = {{"ShiftCellsContext", 7, 3},
                 {"BendCellsContext", 7, 3},
                 {"ScaleCellsContext", 7, 3},
                 {"RotateCellsContext", 9, 0}};
    for (const auto& [tool, x, y] : drags)
    {
        SCOPED_TRACE(tool);
        Choose({S2, S3});
        UseTool(tool);
        // The gizmo stands at the mean end of the selected cells.
        ExpectNear(Pivot(), Vector3D(7, 0, 0));
        const int steps = undo.get_current();
        Drag(At(7, 0), At(x, y));
        EXPECT_EQ(undo.get_current(), steps + 1);
        const std::vector<Shape> dragged = Shapes();
        EXPECT_FALSE(dragged == before);
        EXPECT_STREQ(Current(), tool);
        Undo();
        EXPECT_TRUE(Shapes() == before);
        Redo();
        EXPECT_TRUE(Shapes() == dragged);
        Undo();
        EXPECT_TRUE(Shapes() == before);
    }
    // With nothing selected the gizmo stands at the mean end of all cells.
    Choose({});
    UseTool("ShiftCellsContext");
    ExpectNear(Pivot(), Cells().centre());
}

TEST_F(Manipulating, AReleaseOffTheGizmoStoresNothingAndSelectsCells)
{
    Choose({S2});
    UseTool("ShiftCellsContext");
    const std::vector<Shape> before = Shapes();
    Drag(At(1, -8), At(2, -9));
    // Cell selection may store the emptied selection, never a shift.
    EXPECT_NE(undo.get_UndoCmdName(), GString("ShiftCellsCommand"));
    EXPECT_TRUE(Shapes() == before);
    EXPECT_STREQ(Current(), "SelectCellsContext");
}

TEST_F(Manipulating, UndoingAShiftAfterAnUndoneDeletionLeavesTheTreesLinksWhole)
{
    Choose({S2});
    const Shape before(*Find(S2));
    UseTool("ShiftCellsContext");
    Drag(At(5, 0), At(5, 2));
    ASSERT_FALSE(Shape(*Find(S2)) == before);
    UseTool("SelectCellsContext");
    Choose({S1, S2});
    EXPECT_TRUE((new DeleteCellsCommand)->Do());
    Undo();
    Undo();
    EXPECT_TRUE(Shape(*Find(S2)) == before);
    // Every cell still names itself and its plant.
    Cells().set_plant(plant, false);
    for (const CellSelectionRecord& r : Cells().get_records())
    {
        EXPECT_EQ(r.cell->data.cell, r.cell.get());
        EXPECT_EQ(r.cell->data.tree, plant);
    }
    Walk(*plant);
}
