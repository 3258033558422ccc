// The coordinate remapped over a stub branch of cells of known lengths.
#include "plugins/Patterna/StrechSCoordinate.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class RemapRenderer : public GRenderer
{
};

/// A plant whose current branch is a chain of cells along x with the
/// given lengths; the cells are made by `make`.
template <class MakeCell> struct StubPlant
{
    // Both of the plant's pointers, root and current_suite, are set to this one suite, so code
    // reaching the branch either way meets the same cells.
    Plant plant;
    CellSuite* branch = new CellSuite;
    StubPlant(const std::vector<double>& lengths, MakeCell make)
    {
        // Running position along x: lengths 1, 2, 3 give cells spanning 0 to 1, 1 to 3 and 3 to 6,
        // each starting where the last one ended.
        double x = 0;
        for (const double l : lengths)
        {
            Cell* c = make();
            c->data.origin = Vector3D(x, 0, 0);
            x += l;
            c->data.apex = Vector3D(x, 0, 0);
            branch->insert(c);
        }
        plant.root = branch;
        plant.current_suite = branch;
    }
    // Runs before the plant member is destroyed, so by then only root still points at the suite.
    ~StubPlant() { plant.current_suite = nullptr; }
};

SurfaceLocalParameters Coordinates(float u, float v)
{
    SurfaceLocalParameters s;
    s.u = u;
    s.v = v;
    return s;
}
} // namespace

// The plant is prepared once and then the current cell is moved about, so doit has to look up the
// cell at each call. The expected u is the cell's start plus u times its length, over the total.
TEST(StrechSCoordinate, RunsOverTheWholeBranch)
{
    RemapRenderer r;
    StrechSCoordinateShader shader;
    EXPECT_EQ(shader.getType(), 0x3FFE);
    StubPlant stub({1, 2, 3}, [] { return static_cast<Cell*>(new LineCell); });
    shader.prepare_to_draw(&stub.plant, r);
    struct Case
    {
        long cell;
        float u, expected;
    };
    // Cell 1 starts at 1 and is 2 long, so u = 0.5 lies at 1 + 0.5 * 2 = 2 of 6. Cell 2 starts at
    // 3, so its u = 0 gives 0.5.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1.0f / 6}, Case{1, 0.5f, 2.0f / 6},
                          Case{2, 0, 0.5f}, Case{2, 1, 1}})
    {
        stub.branch->current = stub.branch->at(c.cell);
        SurfaceLocalParameters s = Coordinates(c.u, 0.25f);
        EXPECT_TRUE(shader.doit(s, r));
        EXPECT_NEAR(s.u, c.expected, 1e-7) << c.cell << " " << c.u;
        EXPECT_EQ(s.v, 0.25f);
    }
    // Between branches nothing changes.
    stub.branch->current = nullptr;
    SurfaceLocalParameters s = Coordinates(0.5f, 0.5f);
    EXPECT_FALSE(shader.doit(s, r));
    EXPECT_EQ(s.u, 0.5f);
}

// The same arithmetic as for line cells, (1 + 0.5 * 2) / 6, lands in v for stumps and in u for
// fuzzy cells. The other coordinate is compared exactly, since it must not be touched at all.
TEST(StrechSCoordinate, StumpsRemapTAndOtherCellsS)
{
    RemapRenderer r;
    StrechSCoordinateShader shader;
    StubPlant stumps({1, 2, 3}, [] { return static_cast<Cell*>(new StumpCell); });
    shader.prepare_to_draw(&stumps.plant, r);
    stumps.branch->current = stumps.branch->at(1);
    SurfaceLocalParameters s = Coordinates(0.5f, 0.5f);
    EXPECT_TRUE(shader.doit(s, r));
    EXPECT_EQ(s.u, 0.5f);
    EXPECT_NEAR(s.v, 2.0f / 6, 1e-7);

    StubPlant fuzzy({1, 2, 3}, [] { return static_cast<Cell*>(new FuzzyCell); });
    // Prepares the same shader and renderer again, so the second plant must take the place of the
    // first.
    shader.prepare_to_draw(&fuzzy.plant, r);
    fuzzy.branch->current = fuzzy.branch->at(1);
    s = Coordinates(0.5f, 0.5f);
    EXPECT_TRUE(shader.doit(s, r));
    EXPECT_NEAR(s.u, 2.0f / 6, 1e-7);
    EXPECT_EQ(s.v, 0.5f);
}

TEST(StrechSCoordinate, EdgesLeaveTheCoordinate)
{
    RemapRenderer r;
    StrechSCoordinateShader shader;
    // One cell spans the whole branch, so 0.3 * 2.5 / 2.5 is 0.3 again. Three cells of length zero
    // leave a total of zero to divide by, and u must still come back as it was.
    for (const auto& lengths : {std::vector<double>{2.5}, std::vector<double>{0, 0, 0}})
    {
        StubPlant stub(lengths, [] { return static_cast<Cell*>(new LineCell); });
        shader.prepare_to_draw(&stub.plant, r);
        stub.branch->current = stub.branch->at(0);
        SurfaceLocalParameters s = Coordinates(0.3f, 0.7f);
        shader.doit(s, r);
        EXPECT_FLOAT_EQ(s.u, 0.3f);
        EXPECT_EQ(s.v, 0.7f);
    }
    // Another object, and two renderers drawing different plants.
    StubPlant a({1, 3}, [] { return static_cast<Cell*>(new LineCell); });
    StubPlant b({3, 1}, [] { return static_cast<Cell*>(new LineCell); });
    a.branch->current = a.branch->at(1);
    b.branch->current = b.branch->at(1);
    // What is prepared belongs to a renderer: preparing b for another one must not disturb a's
    // lengths. Cell 1 starts at 1 of 4 in a and at 3 of 4 in b, and a null object makes doit
    // decline.
    RemapRenderer other, third;
    shader.prepare_to_draw(&a.plant, r);
    shader.prepare_to_draw(&b.plant, other);
    shader.prepare_to_draw(nullptr, third);
    SurfaceLocalParameters sa = Coordinates(0, 0), sb = Coordinates(0, 0), sc = Coordinates(0, 0);
    EXPECT_TRUE(shader.doit(sa, r));
    EXPECT_TRUE(shader.doit(sb, other));
    EXPECT_FALSE(shader.doit(sc, third));
    EXPECT_FLOAT_EQ(sa.u, 0.25f);
    EXPECT_FLOAT_EQ(sb.u, 0.75f);
    EXPECT_EQ(sc.u, 0.0f);

    ompstream os;
    shader.write(os);
    const auto* bytes = reinterpret_cast<const uint8_t*>(os.buffer());
    const std::vector<uint8_t> stored(bytes, bytes + os.length());
    StrechSCoordinateShader back;
    impstream is(stored.data(), long(stored.size()));
    back.read(is);
    // Reading must consume exactly what was written, or whatever follows in a stream would be
    // misread.
    EXPECT_EQ(is.tellg(), long(stored.size()));
    ompstream again;
    back.write(again);
    EXPECT_EQ(again.length(), os.length());
    EXPECT_EQ(back.getType(), 0x3FFE);
}
