// Wind in plants: which branches a trunk deformer bends and how far (the
// stumps turned onto the wind field's slope, computed here from a field of
// the same seed), which cells a cell deformer turns and by how much in a
// steady wind, and the deformers' records.
#include "scene3d/vegetation/OscillationsDeformer.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/shaders/Ripples.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int kWindStumps = 4;
constexpr float kWindStumpLength = 2.0f;

// A plant whose root branch is a trunk of four stumps growing along `up`.
struct WindPlant
{
    explicit WindPlant(const Vector3D& up = Vector3D(0, 0, 1))
    {
        // All stumps start out straight and alike, with no origin set; the walk places them one
        // after another.
        plant.root = new CellSuite;
        for (int i = 0; i < kWindStumps; ++i)
        {
            CellData d;
            d.axes.x = up;
            d.axes.y = Vector3D(0.2, 0, 0);
            // The cross product of up and the y axis, (0, 0.2, 0) for an upright trunk. An up
            // along x would make it zero.
            d.axes.z = up * Vector3D(0.2, 0, 0);
            d.rest_axes = d.axes;
            plant.root->insert(new StumpCell(d, kWindStumpLength, 1));
        }
        // Needed before walk(), which inserts into what get_deformers() returns.
        plant.deformers = std::make_unique<CellDeformers>();
    }
    // The trunk walked as a box computation walks it, bent by the deformer.
    void walk(CellDeformer* deformer)
    {
        // The deformer must be set up fully before this, since updateBox() applies it. The tests
        // go on reading their pointer to it afterwards, while the plant holds it.
        plant.get_deformers()->insert(deformer);
        plant.updateBox();
    }
    // The cast holds because the constructor puts nothing but StumpCells into the root; i runs
    // from 0 to 3.
    StumpCell* stump(int i) const { return static_cast<StumpCell*>(plant.root->at(i)); }
    Plant plant;
};

TrunkOscillations* Trunk(double time)
{
    // A local time replaces the running clock, so a test can compute the same moment itself. The
    // caller passes the result on to walk().
    auto* trunk = new TrunkOscillations;
    trunk->use_local_time = 1;
    trunk->local_time = time;
    trunk->amplitude = 2.0;
    return trunk;
}

bool WindFinite(const Vector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

TEST(TrunkOscillations, BranchesOfTheChosenDepthsAboveTheRootAreBent)
{
    struct Case
    {
        const char* what;
        bool on;
        int start, end;
        bool hanging, roots;
        bool bent;
    };
    // The trunk is the root branch and has depth 0. Both ends of the depth range count: 0 to 0
    // bends it, 1 to 2 passes it by.
    const Case cases[] = {
        {"a trunk", true, 0, 1000, false, false, true},
        {"switched off", false, 0, 1000, false, false, false},
        {"deeper than bent", true, 1, 2, false, false, false},
        {"of exactly that depth", true, 0, 0, false, false, true},
        {"hanging below the root", true, 0, 1000, true, false, false},
        {"hanging, with the roots", true, 0, 1000, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WindPlant w(c.hanging ? Vector3D(0, 0, -1) : Vector3D(0, 0, 1));
        TrunkOscillations* trunk = Trunk(3.7);
        trunk->switch_on(c.on);
        trunk->set_start_depth(c.start);
        trunk->set_end_depth(c.end);
        trunk->apply_to_roots(c.roots);
        w.walk(trunk);
        const Vector3D tip = w.stump(kWindStumps - 1)->data.apex;
        // The length is 8 for an upright trunk and -8 for a hanging one; the sign drops out below.
        // Bending keeps each stump's length but shortens the straight line from foot to tip, so a
        // bent trunk gets a tolerance of 0.5 and an unbent one must match to rounding.
        const double straight = kWindStumps * kWindStumpLength * (c.hanging ? -1 : 1);
        // How far the tip stands from the vertical through the foot; an unbent trunk leaves it at
        // zero.
        const double swing = std::hypot(tip.x, tip.y);
        EXPECT_EQ(swing > 1e-6, c.bent) << swing;
        EXPECT_NEAR(tip.length(), std::fabs(straight), c.bent ? 0.5 : 1e-9);
    }
}

TEST(TrunkOscillations, StumpsTurnOntoTheFieldsSlopeByTheirShareOfTheBranch)
{
    WindPlant w;
    TrunkOscillations* trunk = Trunk(5.25);
    w.walk(trunk);
    // The field of the same seed, sampled where the trunk stands.
    Ripples field(trunk->n_sources, trunk->length, trunk->velocity, trunk->seed);
    const Vector3D foot = w.plant.location(), start = w.stump(0)->data.origin;
    // One sample at the foot serves the whole branch: the stumps differ only in their share u, not
    // in where they stand in the field.
    const Vector2D q(foot.x + start.x, foot.y + start.y);
    const double t = 5.25;
    const Vector2D g1 = field.gradient_at(q, t);
    // The second swing reads the same field at twice the time, scaled by weight1.
    const Vector2D g2 = field.gradient_at(q, 2 * t) * trunk->weight1;
    // With both slopes near zero the expected direction would be straight up, and a deformer that
    // did nothing would pass.
    ASSERT_GT(Vector2D::norm(g1) + Vector2D::norm(g2), 1e-3);
    const double total = kWindStumps * kWindStumpLength;
    for (int i = 0; i < kWindStumps; ++i)
    {
        SCOPED_TRACE(i);
        // The share of the branch up to the stump's far end: 0.25, 0.5, 0.75 and 1.
        const double u = (i + 1) * kWindStumpLength / total;
        // The first part grows steadily, from 0.0625 to 1. The second changes sign on the way: u
        // sin(4u) is about 0.21 at the lowest stump and -0.76 at the top, so the tip can lean
        // against the middle.
        const Vector2D f = g1 * (u * u) + g2 * (u * std::sin(4 * u));
        // The 2.0 is the amplitude set in Trunk(). Normalizing keeps the axis at length 1, so the
        // wind turns a stump without stretching it.
        const Vector3D expected = (Vector3D(0, 0, 1) + Vector3D(f.x, f.y, 0) * 2.0).normalized();
        const Vector3D x = w.stump(i)->data.axes.x;
        EXPECT_NEAR(x.length(), 1.0, 1e-9);
        EXPECT_NEAR((x - expected).length(), 0.0, 1e-9);
        // Each stump starts where the one before ends.
        if (i > 0)
            EXPECT_NEAR((w.stump(i)->data.origin - w.stump(i - 1)->data.apex).length(), 0, 1e-9);
    }
}

TEST(CellOscillations, OnlyCellsOfTheClassAndMaterialTurnTowardsTheSteadyWind)
{
    struct Case
    {
        const char* what;
        const char* cellClass;
        int32_t material;
        bool leaf;
        int32_t cellMaterial;
        bool turned;
    };
    // A material of -1 accepts any cell of the class; otherwise class and material must both
    // match.
    const Case cases[] = {
        {"a leaf", "HermitLeaf", -1, true, 1, true},
        {"a stump among leaf wind", "HermitLeaf", -1, false, 1, false},
        {"a leaf of another material", "HermitLeaf", 2, true, 1, false},
        {"a leaf of the material", "HermitLeaf", 1, true, 1, true},
        {"a stump", "StumpCell", -1, false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Plant plant;
        CellData d;
        d.axes.x = Vector3D(0, 0, 2);
        d.origin = Vector3D(0, 0, 1);
        d.rest_axes = d.axes;
        d.material = c.cellMaterial;
        Cell* cell = c.leaf ? static_cast<Cell*>(new HermitLeaf(d)) : new StumpCell(d, 1, 1);
        // No suite places this cell, so its tree, its back pointer and its apex are filled in by
        // hand. The apex at z = 3 is the origin at 1 plus the axis of 2.
        cell->data.tree = &plant;
        cell->data.cell = cell;
        cell->data.apex = Vector3D(0, 0, 3);
        CellOscillations wind;
        wind.cell_class = c.cellClass;
        wind.cell_material = c.material;
        // Only the steady wind: no gusts, bias 0.5 towards +y.
        wind.amplitude = 0;
        wind.bias = 0.5;
        wind.set_azimuth(90);
        // Comes after the wind's settings and before apply().
        wind.prepare(&plant);
        wind.apply(cell->data);
        const Vector3D x = cell->data.axes.x;
        ASSERT_TRUE(WindFinite(x));
        // The wind stands square to the cell: the turn is θ s / (θ + s).
        const double theta = std::numbers::pi / 2, s = 0.5;
        // With s = 0.5 a turned cell leans by about 0.379, which gives x.y near 0.74 and x.z near
        // 1.86. The formula stays below θ however large s grows, so a cell never turns past the
        // wind. A cell left alone keeps (0, 0, 2).
        const double angle = c.turned ? theta * s / (theta + s) : 0.0;
        EXPECT_NEAR(x.x, 0, 1e-12);
        EXPECT_NEAR(x.y, 2 * std::sin(angle), 1e-12);
        EXPECT_NEAR(x.z, 2 * std::cos(angle), 1e-12);
        // The cell was never put into the plant, so it has to be freed here.
        Cell::Kill(cell);
    }
}

TEST(OscillationRecords, DeformersComeBackAsWrittenAndOldBlocksKeepTheRootsAlone)
{
    TrunkOscillations trunk;
    trunk.bias = 0.3;
    trunk.amplitude = 0.07;
    trunk.set_n_sources(7);
    trunk.set_length(1.5);
    trunk.set_velocity(0.2);
    trunk.set_seed(99);
    trunk.set_time_scale(2);
    trunk.set_azimuth(45);
    trunk.apply_to_roots(true);
    trunk.switch_on(0);
    trunk.set_weight1(0.4);
    trunk.set_start_depth(2);
    trunk.set_end_depth(3);
    CellOscillations cells;
    cells.cell_class = "TapeCell";
    cells.cell_material = 4;
    ompstream os;
    os.writeStreamablePointer(&trunk, true);
    os.writeStreamablePointer(&cells, true);
    impstream is(os.buffer(), os.length());
    // Objects come back in the order they were written. g_cast yields null for a wrong class,
    // which the ASSERT catches before anything is read through the pointers.
    GOwned<TrunkOscillations> trunk2(g_cast<TrunkOscillations>(is.readPointer()));
    GOwned<CellOscillations> cells2(g_cast<CellOscillations>(is.readPointer()));
    ASSERT_TRUE(trunk2 && cells2);
    EXPECT_EQ(trunk2->bias, 0.3);
    EXPECT_EQ(trunk2->amplitude, 0.07);
    EXPECT_EQ(trunk2->n_sources, 7);
    EXPECT_EQ(trunk2->length, 1.5);
    EXPECT_EQ(trunk2->velocity, 0.2);
    EXPECT_EQ(trunk2->seed, 99);
    EXPECT_EQ(trunk2->time_scale, 2.0);
    EXPECT_EQ(trunk2->azimuth, 45.0);
    EXPECT_TRUE(trunk2->apply_to_roots());
    EXPECT_FALSE(trunk2->is_on());
    EXPECT_EQ(trunk2->weight1, 0.4);
    EXPECT_EQ(trunk2->start_depth, 2);
    EXPECT_EQ(trunk2->end_depth, 3);
    EXPECT_STREQ(cells2->cell_class.c_str(), "TapeCell");
    EXPECT_EQ(cells2->cell_material, 4);

    // A field of a billion sources would take gigabytes: refused.
    for (long sources : {-1L, 1000000000L})
    {
        // Setter and write() take the count as it is, so the refusal has to come from read().
        TrunkOscillations huge;
        huge.set_n_sources(sources);
        ompstream hugeOut;
        huge.write(hugeOut);
        impstream hugeIn(hugeOut.buffer(), hugeOut.length());
        TrunkOscillations refused;
        EXPECT_THROW(refused.read(hugeIn), InvalidPStream_Exception) << sources;
    }

    // A block of version 0 ends before the roots flag.
    OscillationsDeformer plain;
    plain.apply_to_roots(true);
    ompstream one;
    plain.write(one);
    // Copied by length, since the block contains zero bytes. The first byte is the version and the
    // last the roots flag; changing one and dropping the other turns the block into a version 0
    // record.
    std::string bytes(one.buffer(), size_t(one.length()));
    bytes[0] = 0;
    bytes.pop_back();
    bytes += "\x01"; // what follows the block is not read
    impstream old(bytes.data(), long(bytes.size()));
    OscillationsDeformer read;
    // Set beforehand, so a false afterwards can only come from read() clearing it.
    read.apply_to_roots(true);
    read.read(old);
    EXPECT_FALSE(read.apply_to_roots());
    // The one byte left is the \x01 added above: a reader that took it for the flag would leave
    // none.
    EXPECT_EQ(old.bytesLeft(), 1);

    // A block cut short is refused with the stream error.
    impstream cut(bytes.data(), 12);
    // Twelve bytes cannot hold even the version and two doubles, which take 17.
    OscillationsDeformer refused;
    EXPECT_ANY_THROW(refused.read(cut));
}
