// The cell scale deformer on single cells: which cells it scales and by
// what, and its stream read back.
#include "plugins/Cellsmith/CellScaleDeformer.h"

#include "base/pstream.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/// A cell's data with unit axes, after the deformer.
Vector3D Scaled(CellScaleDeformer& deformer, Cell& cell)
{
    // The axes are set afresh on each call and the deformer works on a copy, so one cell can be
    // measured repeatedly without the factors piling up. The result holds lengths: a unit axis
    // scaled by 3 reads as 3.
    cell.data.axes.x = Vector3D(1, 0, 0);
    cell.data.axes.y = Vector3D(0, 1, 0);
    cell.data.axes.z = Vector3D(0, 0, 1);
    CellData data(cell.data);
    data.cell = &cell;
    deformer.apply(data);
    return Vector3D(data.axes.x.length(), data.axes.y.length(), data.axes.z.length());
}
} // namespace

TEST(CellScale, ChosenCellsAreScaledByTheirFactors)
{
    CellData d;
    d.material = 0;
    StumpCell stump(d, 1.0f, 1.0f);
    LineCell line(d, 1.0f, 1.0f);
    FuzzyCell derived(d);
    CellData other(d);
    other.material = 1;
    StumpCell stump1(other, 1.0f, 1.0f);
    CellScaleDeformer fresh;
    EXPECT_EQ(Scaled(fresh, stump), Vector3D(1, 1, 1));

    CellScaleDeformer deformer;
    deformer.m_x = 2, deformer.m_y = 3, deformer.m_z = 4;
    // Neither class nor material has been set yet, so this and the next check also pin the
    // defaults: stump cells, whatever their material.
    EXPECT_EQ(Scaled(deformer, stump), Vector3D(2, 3, 4));
    EXPECT_EQ(Scaled(deformer, stump1), Vector3D(2, 3, 4)) << "any material";
    EXPECT_EQ(Scaled(deformer, line), Vector3D(1, 1, 1)) << "another class";
    EXPECT_EQ(Scaled(deformer, derived), Vector3D(1, 1, 1)) << "a class derived from the chosen";
    deformer.m_uniform = true;
    // With uniform on, m_x scales the first two axes and m_y the third, so 2, 3, 4 gives 2, 2, 3
    // and the 4 does not show.
    EXPECT_EQ(Scaled(deformer, stump), Vector3D(2, 2, 3));
    deformer.cell_material = 0;
    EXPECT_EQ(Scaled(deformer, stump), Vector3D(2, 2, 3));
    EXPECT_EQ(Scaled(deformer, stump1), Vector3D(1, 1, 1));
    deformer.cell_class = "LineCell";
    EXPECT_EQ(Scaled(deformer, line), Vector3D(2, 2, 3));
    deformer.switch_on(0);
    // The line cell still matches by class and material here; the switch alone stops the scaling.
    EXPECT_EQ(Scaled(deformer, line), Vector3D(1, 1, 1));
}

TEST(CellScale, AWrittenDeformerReadsBackWhole)
{
    CellScaleDeformer written;
    written.switch_on(0);
    written.cell_class = "LineCell";
    written.cell_material = 3;
    written.m_uniform = true;
    written.m_x = 2, written.m_y = 3, written.m_z = 4;
    // Keys go on x and z but not on y, so reading the y track in place of either neighbour would
    // upset the counts 1, 0, 1 checked below.
    written.x_track().set_key_from_object(0);
    written.z_track().set_key_from_object(10);
    iopstream stream(new GMemoryIO);
    written.write(stream);
    // Writing and reading share one stream, so it goes back to the start before the second
    // deformer reads.
    stream.seekg(0);
    CellScaleDeformer read;
    read.read(stream);
    EXPECT_FALSE(read.is_on());
    EXPECT_EQ(read.cell_class, GString("LineCell"));
    EXPECT_EQ(read.cell_material, 3);
    EXPECT_TRUE(read.m_uniform);
    EXPECT_EQ(Vector3D(read.m_x, read.m_y, read.m_z), Vector3D(2, 3, 4));
    EXPECT_EQ(read.x_track().getCount(), 1);
    EXPECT_EQ(read.y_track().getCount(), 0);
    EXPECT_EQ(read.z_track().getCount(), 1);
}
