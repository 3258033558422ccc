// The cells of a plant: their geometry along branches, deformers, pooled
// memory and the records of every stored version.
#include "scene3d/vegetation/Cell.h"

#include "base/FixedAlloc.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/tests/CellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace scenetest;
using namespace celltest;

namespace
{
// A cell kind with data of its own (so of another size than a joint).
class WideCell : public Cell
{
public:
    double extra[4] = {};
    G_DECLARE_META()
};

// Doubles the X axis of every cell and counts the branches it was given.
class StretchDeformer : public CellDeformer
{
public:
    // Works on the current axes, so two of these in a row multiply by four: a length of 1 becomes
    // 2, then 4.
    void apply(CellData& d) override { d.axes.x = d.axes.x * 2; }
    // Counts calls, not cells: bending a suite is a separate call from bending one of its cells.
    void apply(CellSuite*) override { ++suites; }
    int suites = 0;
    G_DECLARE_META()
};

// The caller owns the suite that comes back. The stream is used up within the call, so the bytes
// need to live no longer than that.
OwnedSuite Read(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return OwnedSuite(is.readOwnedPointer<CellSuite>());
}

// Links every cell to the data of the one before it (the first to itself).
void Chain(CellSuite& suite)
{
    // Starts at 1, so the first cell keeps the previous link it was built with. The links are raw
    // pointers into the neighbours' data and hold just as long as those cells live.
    for (long i = 1; i < suite.getCount(); ++i)
        suite.at(i)->data.previous = &suite.at(i - 1)->data;
}

// The data of a stored cell with its version byte, when the tree has one.
std::string CellRecord(int treeVersion, int cellVersion, const std::string& branch = {})
{
    // This is shared state and it stays set after the return: the reader that follows needs the
    // same tree version to know whether a version byte comes first. Read a record before making
    // one of another version.
    CellTree::saved_version = uint8_t(treeVersion);
    // The lambda captures by reference and runs when the record is written, which has to happen
    // before this function returns.
    FixtureRecord record("Cell",
                         [&](opstream& os)
                         {
                             // Trees before 5 store no such byte. For them the cellVersion
                             // argument merely selects the fields written below.
                             if (treeVersion >= 5)
                                 os.writeByte(uint8_t(cellVersion));
                             // Cell versions 0 to 2 begin with the fields of a plain renderable
                             // object.
                             if (cellVersion < 3)
                             {
                                 RenderableObject old;
                                 old.write(os);
                             }
                             os << Vector3D(1, 2, 3) << Vector3D(4, 5, 6);
                             // One set of axes, X, Y and Z, is stored. The reader fills both the
                             // rest axes and the current axes from it.
                             os << Vector3D(2, 0, 0) << Vector3D(0, 3, 0) << Vector3D(0, 0, 4);
                             os.writeDWord(9);
                             // A branch passed in is already a finished record, so its bytes go in
                             // raw where the pointer would stand. Without one a null pointer holds
                             // the place, as the field itself is never left out.
                             if (branch.empty())
                                 os.writeStreamablePointer(nullptr, true);
                             else
                                 os.writeBytes(branch.data(), branch.size());
                             // The box ends the record from cell version 2 on. Version 1 stops
                             // after the branch.
                             if (cellVersion >= 2)
                                 os << GBox(GBasicBox(Vector3D(-1, -1, -1), Vector3D(1, 1, 1)));
                         });
    return WriteRecord(record);
}

class CellRecords : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so an old version set by one test does not change how the
    // next one reads.
    void TearDown() override { CellTree::saved_version = CellTree::version; }
};
} // namespace

G_IMPLEMENT_META(WideCell, Cell, &g_h3DModule)
G3D_IMPLEMENT_ANIMATABLE_META(StretchDeformer, CellDeformer, &::GDefaultBuilder<StretchDeformer>)

TEST_F(CellRecords, AGreatPlantIsWrittenReadAndWrittenAgainByteForByte)
{
    // Side branches draw on the same total as the trunk. Five trunk cells bring a branch of 84:
    // its 12 cells carry two branches of 36, each being 12 cells with two last branches of 12. So
    // 89 cells go by for every five of the trunk.
    OwnedSuite plant = GrownSuite(10000);
    ASSERT_EQ(CountCells(*plant), 10000);
    const std::string bytes = WriteRecord(*plant);
    OwnedSuite back = Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(CountCells(*back), 10000);
    // Comparing the second writing checks the stored fields of all cells and branches at once,
    // without naming them here.
    EXPECT_EQ(WriteRecord(*back), bytes);
    // Read cells have no previous cell and point back to themselves.
    Cell* first = back->at(0);
    EXPECT_EQ(first->getPrevious(), first);
    EXPECT_EQ(first->data.cell, first);
    // Index 4 is the first trunk cell with a branch. The trunk is of plain cells and the branch of
    // step cells, so the class of each entry has to survive the stream.
    EXPECT_EQ(*back->at(4)->branch->at(0)->getMetaClass(), StepCell::gMetaClass_);
}

TEST_F(CellRecords, EveryStoredVersionIsRead)
{
    struct Case
    {
        int tree, cell;
        bool box;
    };
    // Each pair is a tree version and a cell version, with whether a box is stored. 6/3 and 7/3
    // have the same cell fields and differ in the tree version alone.
    for (const Case& c : {Case{4, 0, false}, Case{5, 1, false}, Case{5, 2, true}, Case{6, 3, true},
                          Case{7, 3, true}})
    {
        // Also sets the tree version for the read below, so writing and reading stay paired within
        // one turn of the loop.
        const std::string bytes = CellRecord(c.tree, c.cell);
        impstream is(bytes.data(), long(bytes.size()));
        std::unique_ptr<Cell, GStreamableDestroyer> cell(is.readOwnedPointer<Cell>());
        ASSERT_TRUE(cell) << c.tree << "/" << c.cell;
        EXPECT_EQ(cell->data.origin, Vector3D(1, 2, 3));
        EXPECT_EQ(cell->data.apex, Vector3D(4, 5, 6));
        EXPECT_EQ(cell->data.rest_axes.y, Vector3D(0, 3, 0));
        EXPECT_EQ(cell->data.axes.z, Vector3D(0, 0, 4));
        EXPECT_FLOAT_EQ(cell->data.scaleZ(), 4.0f);
        EXPECT_EQ(cell->data.material, 9);
        EXPECT_EQ(cell->data.cell, cell.get());
        EXPECT_EQ(cell->branch, nullptr);
        const GBasicBox empty;
        // Records 4/0 and 5/1 hold no box. The expected corner is then taken from a default box,
        // so that no value for it is assumed here.
        const Vector3D want = c.box ? Vector3D(-1, -1, -1) : GBox(empty).getOrigin();
        EXPECT_EQ(cell->box.getOrigin(), want) << c.tree << "/" << c.cell;
    }
}

TEST_F(CellRecords, BadRecordsAreRefusedWithTheStreamError)
{
    CellDeformer stranger;
    const std::string foreign = WriteRecord(stranger);
    // Written by hand because CellRecord has fixed coordinates. The order is that of cell version
    // 3: version byte, origin, apex, three axes, material, branch, box. Just the X of the origin
    // is no number.
    const std::string nan = []
    {
        FixtureRecord record("Cell",
                             [](opstream& os)
                             {
                                 os.writeByte(3);
                                 os << Vector3D(std::nan(""), 0, 0) << Vector3D() << Vector3D()
                                    << Vector3D() << Vector3D();
                                 os.writeDWord(0);
                                 os.writeStreamablePointer(nullptr, true);
                                 os << GBox();
                             });
        return WriteRecord(record);
    }();
    // The entries are built in order and the last CellRecord call leaves the tree version at 7, so
    // the leading byte of the hand-written record is read as a cell version as well.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a later cell version", CellRecord(7, 4)},
        {"a branch of another class", CellRecord(7, 3, foreign)},
        {"a coordinate that is no number", nan},
    };
    for (const auto& c : cases)
    {
        impstream is(c.bytes.data(), long(c.bytes.size()));
        // If the read wrongly succeeds, the delete frees the cell. If it throws, the delete is not
        // reached.
        EXPECT_THROW(delete is.readOwnedPointer<Cell>(), InvalidPStream_Exception) << c.what;
    }
    // A branch whose entry is no cell.
    FixtureRecord strangers("CellSuite",
                            [&](opstream& os)
                            {
                                // The record is named CellSuite but its body is that of a plain
                                // collection holding a deformer. The outer class fits, so the
                                // refusal has to come from the entry.
                                GCollection plain(1, 1, false);
                                plain.insert(&stranger);
                                plain.write(os);
                            });
    EXPECT_THROW(Read(WriteRecord(strangers)), InvalidPStream_Exception);
}

TEST(CellGeometry, ResetPutsEveryBranchBackAtRestFromItsStart)
{
    Tree<CellSuite> trunk;
    for (const Vector3D& x : {Vector3D(1, 0, 0), Vector3D(0, 2, 0), Vector3D(0, 0, 3)})
        trunk.insert(MakeCell(x));
    auto* side = new CellSuite;
    side->insert(MakeCell(Vector3D(-1, 0, 0)));
    side->insert(MakeCell(Vector3D(0, -1, 0)));
    // Chained apart from the trunk: its first cell links to itself, and its start has to come from
    // the end of the trunk cell that carries it.
    Chain(*side);
    trunk.at(1)->branch = side;
    Chain(trunk);
    // Bend everything first: the reset undoes it.
    for (Cell* c : {trunk.at(0), trunk.at(1), trunk.at(2), side->at(0), side->at(1)})
        c->data.axes.x = Vector3D(9, 9, 9);

    const Vector3D start(10, 20, 30);
    // The trunk runs from (10, 20, 30) over (11, 20, 30) and (11, 22, 30) to (11, 22, 33). The
    // side branch leaves at (11, 22, 30), the end of the second cell, and goes over (10, 22, 30)
    // to (10, 21, 30).
    trunk.reset_repers(start);
    // The independent walk: each cell ends one rest X axis after it starts.
    EXPECT_EQ(trunk.at(0)->data.apex, start + Vector3D(1, 0, 0));
    EXPECT_EQ(trunk.at(1)->data.origin, start + Vector3D(1, 0, 0));
    EXPECT_EQ(trunk.at(2)->data.apex, start + Vector3D(1, 2, 3));
    EXPECT_EQ(side->at(0)->data.origin, start + Vector3D(1, 2, 0));
    EXPECT_EQ(side->at(1)->data.apex, start + Vector3D(0, 1, 0));
    EXPECT_EQ(side->parent, &trunk);
    EXPECT_EQ(trunk.at(2)->data.axes.x, Vector3D(0, 0, 3));
    // 1 + 2 + 3 along the trunk; the two cells of the side branch do not add to it.
    EXPECT_DOUBLE_EQ(trunk.get_length(), 6.0);
    EXPECT_EQ(trunk.at(1)->getPrevious(), trunk.at(0));

    // Turned a quarter about Z, the same walk with turned axes.
    const Matrix3D quarter(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // Expected points go through the same matrix, so the checks do not depend on which way the
    // quarter turns.
    const Vector3D turnedX = quarter & Vector3D(1, 0, 0);
    trunk.modify_with(Vector3D(), quarter);
    EXPECT_LT(Distance(trunk.at(0)->data.apex, turnedX), 1e-12);
    EXPECT_LT(Distance(trunk.at(2)->data.apex, quarter & Vector3D(1, 2, 3)), 1e-12);
    EXPECT_LT(Distance(side->at(0)->data.origin, quarter & Vector3D(1, 2, 0)), 1e-12);

    // Joints only pass the position on; read cells keep their origins.
    Tree<CellSuite> joints;
    for (int i = 0; i < 2; ++i)
    {
        joints.insert(MakeCell<Cell>(Vector3D(1, 0, 0)));
        joints.at(i)->data.origin = Vector3D(i, i, i);
    }
    // Not chained yet, so the second joint has no cell before it to take a position from: it stays
    // at (1, 1, 1) and its apex equals its origin, whatever its X axis. Once chained, it passes on
    // (5, 5, 5).
    joints.reset_repers(Vector3D(5, 5, 5));
    EXPECT_EQ(joints.at(1)->data.origin, Vector3D(1, 1, 1));
    EXPECT_EQ(joints.at(1)->data.apex, Vector3D(1, 1, 1));
    Chain(joints);
    joints.reset_repers(Vector3D(5, 5, 5));
    EXPECT_EQ(joints.at(1)->data.apex, Vector3D(5, 5, 5));
    Tree<CellSuite> none;
    none.reset_repers(start); // nothing to do, nothing to break
}

TEST(CellGeometry, InvertedBranchGrowsBackFromItsEnd)
{
    Tree<CellSuite> abc;
    // The count before each insert becomes the material, 0, 1 and 2, which tells the cells apart
    // after the reversal.
    for (const Vector3D& x : {Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)})
        abc.insert(MakeCell(x, int32_t(abc.getCount())));
    Chain(abc);
    abc.reset_repers(Vector3D(0, 0, 0));
    // A tree of an old version read last must not change how clones read.
    CellTree::saved_version = 4;
    OwnedSuite inverted(abc.invert_order());
    // Put back before the first ASSERT, which could leave the test early; this test has no fixture
    // to restore it.
    CellTree::saved_version = CellTree::version;
    ASSERT_EQ(inverted->getCount(), 3);
    for (long i = 0; i < 3; ++i)
    {
        const CellData& copy = inverted->at(i)->data;
        // Copy 0 stands for original 2, which ran from (1, 1, 0) to (1, 1, 1): the copy starts at
        // (1, 1, 1), ends at (1, 1, 0) and has the X axis (0, 0, -1).
        const CellData& original = abc.at(2 - i)->data;
        EXPECT_EQ(copy.material, original.material);
        EXPECT_EQ(copy.origin, original.apex);
        EXPECT_EQ(copy.apex, original.origin);
        EXPECT_EQ(copy.axes.x, -original.axes.x);
        // The links have to lead to neighbours within the inverted branch, never back into the
        // original, which may be destroyed first.
        EXPECT_EQ(copy.previous, i == 0 ? &copy : &inverted->at(i - 1)->data);
        EXPECT_EQ(copy.cell, inverted->at(i));
    }
    EXPECT_EQ(abc.at(0)->data.axes.x, Vector3D(1, 0, 0)) << "the branch itself is unchanged";
    // Walked as it stands, it ends where the original began.
    inverted->modify_with(Vector3D(1, 1, 1), Matrix3D());
    EXPECT_EQ(inverted->at(2)->data.apex, Vector3D(0, 0, 0));
}

TEST(CellGeometry, DeformersBendCellsOnlyWhenTheTreeHasSome)
{
    CellTree tree;
    Tree<CellSuite> suite;
    suite.insert(MakeCell(Vector3D(1, 0, 0)));
    suite.insert(MakeCell(Vector3D(0, 1, 0)));
    Chain(suite);
    suite.reset_repers(Vector3D());
    for (long i = 0; i < 2; ++i)
        suite.at(i)->data.tree = &tree;
    // A deliberately stale origin: the chain would give (1, 0, 0), so any update of the apex would
    // overwrite it and show.
    suite.at(1)->data.origin = Vector3D(7, 7, 7);

    // No deformer: not even the apex is brought up to date.
    suite.at(1)->apply_deformers();
    suite.apply_deformers();
    EXPECT_EQ(suite.at(1)->data.origin, Vector3D(7, 7, 7));

    auto* stretch = new StretchDeformer;
    tree.deformers->insert(stretch);
    tree.deformers->insert(new StretchDeformer);
    suite.apply_deformers();
    EXPECT_EQ(stretch->suites, 1);
    suite.at(1)->apply_deformers();
    // The X axis goes from 1 to 2 to 4.
    EXPECT_EQ(suite.at(1)->data.axes.x, Vector3D(0, 4, 0)) << "both deformers, in order";
    EXPECT_EQ(suite.at(1)->data.origin, Vector3D(1, 0, 0));
    // The apex is worked out after the bending: the end of the first cell, (1, 0, 0), plus the
    // bent axis (0, 4, 0).
    EXPECT_EQ(suite.at(1)->data.apex, Vector3D(1, 4, 0));

    // The deformer list is stored and read back; a stranger is refused.
    ompstream os;
    tree.deformers->save(os);
    CellDeformers back;
    impstream is(os.buffer(), os.length());
    back.load(is);
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(*back.at(1)->getMetaClass(), StretchDeformer::gMetaClass_);
    ompstream bad;
    bad.writeByte(0).writeDWord(1);
    RenderableObject stranger;
    bad.writeStreamablePointer(&stranger, true);
    impstream badIn(bad.buffer(), bad.length());
    EXPECT_THROW(back.load(badIn), InvalidPStream_Exception);
}

TEST(CellGeometry, CellsOfAClassAreFoundAtAnyDepth)
{
    Tree<CellSuite> joints;
    joints.insert(MakeCell<Cell>(Vector3D(1, 0, 0)));
    EXPECT_TRUE(joints.contains_cells_of_type(Cell::gMetaClass_));
    EXPECT_FALSE(joints.contains_cells_of_type(StepCell::gMetaClass_));
    // The same suite is asked again after gaining a branch, so the new answer can come from the
    // search below the top level alone.
    joints.at(0)->branch = new CellSuite;
    joints.at(0)->branch->insert(MakeCell(Vector3D(1, 0, 0)));
    EXPECT_TRUE(joints.contains_cells_of_type(StepCell::gMetaClass_));
    EXPECT_FALSE(joints.at(0)->branch->contains_cells_of_type(Cell::gMetaClass_))
        << "only the exact class counts";
}

TEST(CellMemory, PlainCellsComeFromTheirPoolAndKindsFromTheHeap)
{
    // Counts are compared with this start value, as cells made elsewhere may still be in use.
    const size_t before = Cell::_gMemPool.getUsedCount();
    {
        Tree<CellSuite> suite;
        for (int i = 0; i < 3; ++i)
            suite.insert(new Cell);
        suite.insert(new WideCell);
        // Four cells were inserted but three count, since the wider kind does not fit the pool's
        // cell size.
        EXPECT_EQ(Cell::_gMemPool.getUsedCount(), before + 3);
    }
    EXPECT_EQ(Cell::_gMemPool.getUsedCount(), before);

    // A cell made from another's data keeps its geometry and owns itself.
    Cell model;
    model.data.origin = Vector3D(1, 2, 3);
    model.data.material = 4;
    Cell copy(model.data);
    EXPECT_EQ(copy.data.origin, Vector3D(1, 2, 3));
    EXPECT_EQ(copy.data.material, 4);
    // The links inside the data have to be set anew for the copy; taken over as they are, they
    // would lead to the model.
    EXPECT_EQ(copy.data.cell, &copy);
    EXPECT_EQ(copy.getPrevious(), &copy);
}
