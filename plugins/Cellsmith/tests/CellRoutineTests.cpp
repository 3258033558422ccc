// The routines on the selected cells of the test plant, as one table: each
// row selects cells, runs one routine and checks the frames and points it
// leaves.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/CellOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace cellsmithtest;

namespace
{
bool Finite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool FramesFinite(const Cell& c)
{
    const CellData& d = c.data;
    return Finite(d.origin) && Finite(d.apex) && Finite(d.axes.x) && Finite(d.axes.y) &&
           Finite(d.axes.z) && Finite(d.rest_axes.x) && Finite(d.rest_axes.y) &&
           Finite(d.rest_axes.z);
}
} // namespace

TEST_F(PlantEditing, TheRoutinesChangeTheSelectedCellsAsTheirRulesSay)
{
    using namespace Cellsmith;
    struct Row
    {
        const char* what;
        std::vector<int> chosen;
        std::function<void(CellRecords&, CellSuite*)> run;
        std::function<void(PlantEditing&)> check;
    };
    const double c = std::cos(0.5), s = std::sin(0.5);
    const Row rows[] = {
        {"rotate by (0, 0, 0.5) turns about z by 0.5",
         {S1},
         [](CellRecords& r, CellSuite* root) { rotate_cells(r, root, Vector3D(0, 0, 0.5)); },
         [c, s](PlantEditing& t)
         {
             // S1 starts at (2, 0, 0) and is 2 long along x, so the turn puts its end at (2 + 2c,
             // 2s, 0). Its second axis lies along z, the axis of the turn, and stays as it was.
             // The rest axes turn with the current ones, and the unselected S0 keeps its
             // direction.
             ExpectNear(t.Find(S1)->data.axes.x, Vector3D(c, s, 0));
             ExpectNear(t.Find(S1)->data.rest_axes.x, Vector3D(c, s, 0));
             ExpectNear(t.Find(S1)->data.axes.y, Vector3D(0, 0, 0.25));
             ExpectNear(t.Find(S1)->data.apex, Vector3D(2 + 2 * c, 2 * s, 0));
             ExpectNear(t.Find(S0)->data.axes.x, Vector3D(1, 0, 0));
         }},
        {"scale by (2, 3, 4): along the cell 4, second axis 3, third axis 2",
         {S1},
         [](CellRecords& r, CellSuite* root) { scale_cells(r, root, Vector3D(2, 3, 4)); },
         [](PlantEditing& t)
         {
             // The factors apply in reverse order: z to the first axis, y to the second, x to the
             // third. S1 starts at x = 2 with length 2, so its apex lands at 2 + 2 * 4 = 10; the
             // thickness follows as 0.25 * 3 = 0.75 and -0.25 * 2 = -0.5.
             ExpectNear(t.Find(S1)->data.axes.x, Vector3D(4, 0, 0));
             ExpectNear(t.Find(S1)->data.axes.y, Vector3D(0, 0, 0.75));
             ExpectNear(t.Find(S1)->data.axes.z, Vector3D(0, -0.5, 0));
             ExpectNear(t.Find(S1)->data.apex, Vector3D(10, 0, 0));
         }},
        {"a negative factor leaves its axis",
         {B0},
         [](CellRecords& r, CellSuite* root) { scale_cells(r, root, Vector3D(-2, 3, 1)); },
         [](PlantEditing& t)
         {
             // The -2 would fall on the third axis, which keeps its 0.25, while the 3 beside it
             // still applies: a bad factor is dropped alone and does not cancel the call.
             ExpectNear(t.Find(B0)->data.axes.z, Vector3D(0.25, 0, 0));
             ExpectNear(t.Find(B0)->data.axes.y, Vector3D(0, 0, 0.75));
         }},
        {"bending without a selected cell of any length turns nothing",
         {N, J},
         [](CellRecords& r, CellSuite* root)
         {
             BendParameters p;
             p.records = &r;
             p.suite = root;
             p.v = Vector3D(0, 3, 0);
             bend_cells(p);
         },
         [](PlantEditing& t)
         {
             for (int name : {S0, S1, S2, S3, B0, B1})
                 EXPECT_EQ(t.Find(name)->data.axes.x, t.Find(name)->data.rest_axes.x) << name;
             // The comparison above would also hold if both frames had turned together, as they do
             // under rotation, so two directions are checked against fixed vectors as well.
             ExpectNear(t.Find(S2)->data.axes.x, Vector3D(1, 0, 0));
             ExpectNear(t.Find(B1)->data.axes.x, Vector3D(0, 1, 0));
         }},
        {"shifting a zero-length jump cell writes only finite numbers",
         {J, B0},
         [](CellRecords& r, CellSuite* root) { shift_cells(r, root, Vector3D(0, 0, 1)); },
         [](PlantEditing& t)
         {
             for (int name : {J, B0, B1})
                 EXPECT_TRUE(FramesFinite(*t.Find(name))) << name;
             ExpectNear(t.Find(J)->data.axes.x, Vector3D(1, 0, 0));
             // B0 ends the run: it is pulled back by the shift.
             ExpectNear(t.Find(B0)->data.apex, Vector3D(4, 2, -1));
         }},
        {"a run from the trunk's first cell stretches it and pulls its last back",
         {S0, S1},
         [](CellRecords& r, CellSuite* root) { shift_cells(r, root, Vector3D(0, 1, 0)); },
         [](PlantEditing& t)
         {
             Walk(*t.plant);
             // S0's end moves by the shift from (2, 0, 0) to (2, 1, 0). S1 takes the unit back, so
             // its own end and the start of the unselected S2 stay at (4, 0, 0).
             ExpectNear(t.Find(S0)->data.apex, Vector3D(2, 1, 0));
             ExpectNear(t.Find(S1)->data.apex, Vector3D(4, 0, 0), 1e-6);
             ExpectNear(t.Find(S2)->data.origin, Vector3D(4, 0, 0), 1e-6);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A plant of its own for each row.
        std::unique_ptr<Plant, GStreamableDestroyer> own(MakePlant());
        // Find searches the fixture's plant when it is given no suite, so the member points at
        // this row's plant during the run and the check. It has to be put back before own frees
        // that plant at the end of the pass, or it would dangle.
        Plant* const scenePlant = plant;
        plant = own.get();
        CellRecords records;
        collect_cells(records, plant, plant->root, nullptr, -1, false);
        link_records(records);
        // The "or" keeps an earlier match: with {J, B0} chosen, J's record matches the first name
        // and must not be cleared when it is compared with B0.
        for (CellSelectionRecord& r : records)
            for (int name : row.chosen)
                r.selected = r.selected || r.cell->data.material == name;
        row.run(records, plant->root);
        row.check(*this);
        unlink_cells(plant->root);
        plant = scenePlant;
    }
}

TEST_F(PlantEditing, ThePreviousGeometricCellSkipsNodesAndClimbsToTheOwningSuite)
{
    Edit();
    struct Case
    {
        int cell, previous; // -1: none
    };
    // N stands between S1 and S2 and is passed over, so S2 gives S1. J is the first cell of the
    // side branch, so the search climbs to N's suite and goes back from there to S1. A jump cell
    // without length still counts: B0 gives J.
    for (const Case& c : {Case{S0, -1}, Case{S1, S0}, Case{S2, S1}, Case{J, S1}, Case{B0, J}})
    {
        SCOPED_TRACE(c.cell);
        const Cell* found = Cellsmith::previous_geometric_cell(Find(c.cell));
        EXPECT_EQ(found ? found->data.material : -1, c.previous);
    }
}
