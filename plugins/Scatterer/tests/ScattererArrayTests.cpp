// Object arrays along skeleton lines: where and in which order seedlings
// are planted, what the boundary option and the node height do, when a
// build does not start, and the placement record.
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Scatterer/Scatterer.h"
#include "plugins/Scatterer/tests/ScattererTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/RenderableMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace scatterertest;

namespace
{
/// A mesh that is not projectable.
class LooseMesh : public RenderableMesh
{
};

/// Lines handed to a grass array, the area over the unit square and the
/// garden it plants into.
struct ArrayStage
{
    // The constructor reads mesh and takes the address of array, so both must stay declared above
    // garden: members are initialized in the order of their declaration, not of this list.
    ArrayStage() : area(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}})), garden(mesh.get(), &array) {}
    // Calls the placement part's own four-argument build by its qualified name, so that a test
    // picks the garden, the mesh and the generator itself. Where true is expected the tests pass a
    // bare new, since a started build takes the generator over.
    bool build(RenderableMesh* on, SeedlingGenerator* generator)
    {
        return array.Scatterer::build_garden(&garden, on, &area, generator);
    }
    std::vector<Vector2D> points() const
    {
        std::vector<Vector2D> got;
        for (int i = 0; i < garden.get_seedlings_count(); ++i)
            got.push_back(garden.get_seedling(i).getPoint());
        return got;
    }

    std::unique_ptr<ProjectableMesh> mesh = FlatGrid();
    GrassArrayInArea array;
    Area area;
    Garden garden;
};
} // namespace

TEST(ScattererArray, PlantsEveryNodeOfTheLinesFromTheLastNodeOfTheLastLine)
{
    ArrayStage s;
    // Node coordinates are a hundred times the expected points: x 10 on the flat grid becomes 0.1.
    // The lines differ in length and in y, so a swapped order of lines would show.
    auto five = LineThrough({{10, 10, 1}, {20, 10, 2}, {30, 10, 3}, {40, 10, 4}, {50, 10, 5}});
    auto seven = LineThrough({{10, 50, 0},
                              {20, 50, 0},
                              {30, 50, 0},
                              {40, 50, 0},
                              {50, 50, 0},
                              {60, 50, 0},
                              {70, 50, 0}});
    s.array.add_line(five.get());
    s.array.add_line(seven.get());
    int steps = 0;
    ASSERT_TRUE(s.build(s.mesh.get(), new CountingGenerator(false, &steps)));
    const std::vector<Vector2D> got = s.points();
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(steps, 12);
    std::vector<Vector2D> want;
    // Counts down through the longer line first: k = 6 gives (0.7, 0.5) as the first point and k =
    // 0 gives (0.1, 0.5). The second loop goes on from (0.5, 0.1) to (0.1, 0.1), the twelfth.
    for (int k = 6; k >= 0; --k)
        want.push_back(Vector2D(0.1 * (k + 1), 0.5));
    for (int k = 4; k >= 0; --k)
        want.push_back(Vector2D(0.1 * (k + 1), 0.1));
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
        EXPECT_EQ(s.garden.get_seedling(int(i)).get_index(), int(i));
    }
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine), GString(""));
}

TEST(ScattererArray, ANodeOutsideTheAreaMakesNoSeedlingAndDrawsNothing)
{
    ArrayStage s;
    // The left half only.
    Area half(RegionOf({{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}}));
    // The nodes fall at (0.1, 0.1), (0.8, 0.1) and (0.2, 0.3). The middle one lies beyond x = 0.5
    // and drops out; the others come last first, so x 0.2 is expected before 0.1.
    auto line = LineThrough({{10, 10, 0}, {80, 10, 0}, {20, 30, 0}});
    s.array.add_line(line.get());
    int steps = 0;
    ASSERT_TRUE(s.array.Scatterer::build_garden(&s.garden, s.mesh.get(), &half,
                                                new CountingGenerator(false, &steps)));
    // Two steps for three nodes: the area test has to come before the generator is asked, or a
    // rejected node would shift what the later ones draw.
    EXPECT_EQ(steps, 2);
    const std::vector<Vector2D> got = s.points();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].x, 0.2, 1e-6);
    EXPECT_NEAR(got[1].x, 0.1, 1e-6);
}

TEST(ScattererArray, BoundaryPointsAreWrappedOnceIntoTheUnitSquareAndPlantedLastToFirst)
{
    ArrayStage s;
    // One wrap takes -0.25 to 0.75 and 1.25 to 0.25, while a coordinate of exactly 1 stays 1 and
    // is not folded to 0. These fractions are exact in binary, hence the comparison without a wide
    // tolerance.
    Area wrapped(RegionOf({{-0.25, 0.5}, {1.25, 0.5}, {1, 1}}));
    s.array.setSettleInBoundaryNodes(true);
    ASSERT_TRUE(s.array.Scatterer::build_garden(&s.garden, s.mesh.get(), &wrapped,
                                                new CountingGenerator(false)));
    const std::vector<Vector2D> got = s.points();
    ASSERT_EQ(got.size(), 3u);
    const Vector2D want[] = {{1, 1}, {0.25, 0.5}, {0.75, 0.5}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << i;
    }
}

TEST(ScattererArray, NodeHeightLiftsShownObjectsFromAZeroRootAndLeavesOtherSeedlings)
{
    struct Case
    {
        const char* what;
        bool shown, useHeight;
    };
    const Case cases[] = {{"a tree with the height", true, true},
                          {"grass with the height", false, true},
                          {"a tree without it", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ArrayStage s;
        // Raise the grid so that settling gives a root height of its own.
        for (unsigned short i = 0; i < 2; ++i)
            for (unsigned short j = 0; j < 2; ++j)
                s.mesh->set(i, j, 7.0f);
        auto line = LineThrough({{30, 40, 12.5}});
        s.array.add_line(line.get());
        s.array.setUseHeight(c.useHeight);
        ASSERT_TRUE(s.build(s.mesh.get(), new CountingGenerator(c.shown)));
        ASSERT_EQ(s.garden.get_seedlings_count(), 1);
        Seedling& seedling = s.garden.get_seedling(0);
        const bool lifted = c.shown && c.useHeight;
        // A lifted object has its root at 0 and carries the 12.5 as its offset; in the other cases
        // the root settles on the grid at 7 and the node height is ignored.
        EXPECT_DOUBLE_EQ(seedling.getRoot().z, lifted ? 0.0 : 7.0);
        if (auto* shown = dynamic_cast<ObjectSeedling*>(&seedling))
            EXPECT_FLOAT_EQ(shown->data().offset, lifted ? 12.5f : 0.0f);
    }
}

TEST(ScattererArray, BuildsThatPlantNothingOrDoNotStart)
{
    // No lines and the option off: true, empty, the count shown was 0.
    {
        ArrayStage s;
        ASSERT_TRUE(s.build(s.mesh.get(), new CountingGenerator(false)));
        EXPECT_EQ(s.garden.get_seedlings_count(), 0);
        EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine), GString(""));
    }
    // The option on a mesh that is not projectable: the boundary only.
    {
        ArrayStage s;
        LooseMesh loose;
        auto line = LineThrough({{10, 10, 0}});
        s.array.add_line(line.get());
        s.array.setSettleInBoundaryNodes(true);
        ASSERT_TRUE(s.build(&loose, new CountingGenerator(false)));
        // Four are the corners of the area. A fifth seedling would mean that the line's node had
        // been planted as well.
        EXPECT_EQ(s.garden.get_seedlings_count(), 4);
    }
    // Not started: the generator stays with the caller (the sanitizer
    // sees a double delete otherwise).
    struct Case
    {
        const char* what;
        bool mesh, projectable, boundary, area, generator;
    };
    // The loose mesh of the first row was accepted above with the option on, so here the option is
    // what decides. The last two rows have a projectable mesh, which leaves the missing argument
    // as the reason for the refusal.
    const Case cases[] = {
        {"a loose mesh with the option off", true, false, false, true, true},
        {"no mesh with the option on", false, false, true, true, true},
        {"no area", true, true, false, false, true},
        {"no generator", true, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ArrayStage s;
        LooseMesh loose;
        auto line = LineThrough({{10, 10, 0}});
        s.array.add_line(line.get());
        s.array.setSettleInBoundaryNodes(c.boundary);
        auto generator = std::make_unique<CountingGenerator>(false);
        RenderableMesh* mesh = !c.mesh         ? nullptr
                               : c.projectable ? static_cast<RenderableMesh*>(s.mesh.get())
                                               : &loose;
        EXPECT_FALSE(s.array.Scatterer::build_garden(&s.garden, mesh, c.area ? &s.area : nullptr,
                                                     c.generator ? generator.get() : nullptr));
        EXPECT_EQ(s.garden.get_seedlings_count(), 0);
    }
    // A placement part that belongs to no gardener contents.
    Scatterer alone;
    auto mesh = FlatGrid();
    Area area(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    Garden garden(mesh.get(), nullptr);
    auto generator = std::make_unique<CountingGenerator>(false);
    EXPECT_FALSE(alone.build_garden(&garden, mesh.get(), &area, generator.get()));
    EXPECT_EQ(MsgBox::GetStatusInfo(MsgBox::InformationLine), GString("Building garden ..."));
}

TEST(ScattererArray, ACommandOnAChosenLineMarksTheGardenOutOfDate)
{
    GrassArrayInArea array;
    auto chosen = LineThrough({{10, 10, 0}});
    // Has the same node as the chosen line, so the array can tell them apart by identity alone.
    auto other = LineThrough({{10, 10, 0}});
    array.add_line(chosen.get());
    struct Case
    {
        const char* what;
        G3D_Object* object;
        bool dirties;
    };
    const Case cases[] = {{"another line", other.get(), false},
                          {"the chosen line", chosen.get(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clear the flag as a finished build does.
        auto mesh = FlatGrid();
        Area area(RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
        array.set_area(&area);
        ASSERT_TRUE(array.build_garden(mesh.get()));
        ASSERT_FALSE(array.get_dirty());
        G3D_Object* object = c.object;
        // Announces a finished command on the object. The callback's argument is the address of a
        // pointer to the object, hence the local variable.
        G3D_Object::EvokeCallback(G3D_Object::command_done, &object);
        EXPECT_EQ(array.get_dirty(), c.dirties);
        // The area lives for one round of the loop while the array outlives it, so the pointer is
        // taken back before the area is gone.
        array.set_area(nullptr);
    }
    // A line that is gone leaves an empty entry behind.
    chosen.reset();
    EXPECT_EQ(array.get_lines_count(), 1);
    // The entry keeps its place after the line is deleted, so the count stays 1 and get_line can
    // return null for a valid index.
    EXPECT_EQ(array.get_line(0), nullptr);
}

TEST(ScattererRecord, OlderVersionsLeaveTheOptionsTheyLackAndHostileCountsAreRefused)
{
    struct Case
    {
        const char* what;
        uint8_t version;
        bool wantHeight, wantBoundary;
    };
    // Both options start on; the stored ones are off.
    const Case cases[] = {{"version 0", 0, true, true},
                          {"version 1", 1, false, true},
                          {"version 2", 2, false, false},
                          {"a newer version, read as 2", 9, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ompstream os;
        // The record is a version byte, the number of lines, the line pointers and then the two
        // options, height before boundary. Version 0 takes neither option, version 1 the first,
        // version 2 both; the bytes after the version are the same in all rows.
        os.writeByte(c.version);
        os.writeDWord(1);
        os.writeStreamablePointer(nullptr, false);
        os.writeDWord(0);
        os.writeDWord(0);
        Scatterer read;
        read.setUseHeight(true);
        read.setSettleInBoundaryNodes(true);
        impstream is(os.buffer(), os.length());
        read.load(is);
        EXPECT_EQ(read.get_lines_count(), 1);
        EXPECT_EQ(read.isUseHeight(), c.wantHeight);
        EXPECT_EQ(read.isSettleInBoundaryNodes(), c.wantBoundary);
    }

    auto line = LineThrough({{10, 10, 0}});
    Scatterer kept;
    kept.add_line(line.get());
    ompstream os;
    os.writeByte(2);
    os.writeDWord(0xFFFFFFFFu);
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(kept.load(is), InvalidPStream_Exception);
    // A refused record must not cost the lines held before it, so the old list may not be given up
    // until the count has been accepted.
    EXPECT_EQ(kept.get_lines_count(), 1);
    EXPECT_EQ(kept.get_line(0), line.get());
}

TEST(ScattererRecord, LinesAndOptionsRoundTripAndAnEmptyEntryIsSavedAsNull)
{
    auto line = LineThrough({{10, 10, 0}, {20, 20, 0}});
    Scatterer original;
    original.add_line(line.get());
    original.add_line(nullptr);
    original.setSettleInBoundaryNodes(true);
    ompstream os;
    // The line is written first, as the scene writes its objects.
    os.writeStreamablePointer(line.get(), true);
    original.save(os);
    impstream is(os.buffer(), os.length());
    // The test owns the line read back. The array's record refers to the same stream object, which
    // is why entry 0 must equal this pointer rather than a second copy.
    GOwned<GStreamable> lineBack(is.readPointer());
    Scatterer back;
    back.load(is);
    ASSERT_EQ(back.get_lines_count(), 2);
    EXPECT_EQ(back.get_line(0), lineBack.get());
    EXPECT_EQ(back.get_line(1), nullptr);
    EXPECT_FALSE(back.isUseHeight());
    EXPECT_TRUE(back.isSettleInBoundaryNodes());
}
