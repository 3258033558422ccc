// The wind manager: the wizard's kinds of wind, a trunk calibrated so that
// replaying its steps swings the tip by the set share of the trunk, a trunk
// that does not move, the overall controls laid over the oscillations
// without changing them (a strength of 0 included), and the record.
#include "scene3d/vegetation/WindManager.h"

#include "base/pstream.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kManagedStumps = 5;
constexpr float kManagedStumpLength = 1.5f;

// A plant whose trunk of stumps (or of plain line cells) grows upwards,
// with a leaf at its top, and whose one deformer is the manager.
struct ManagedPlant
{
    explicit ManagedPlant(bool lines = false)
    {
        plant.root = new CellSuite;
        for (int i = 0; i < kManagedStumps; ++i)
        {
            CellData d;
            d.axes.x = Vector3D(0, 0, 1);
            d.axes.y = Vector3D(0.2 - 0.03 * i, 0, 0);
            d.axes.z = Vector3D(0, 0.2 - 0.03 * i, 0);
            d.rest_axes = d.axes;
            Cell* cell = lines ? static_cast<Cell*>(new LineCell(d, kManagedStumpLength, 1))
                               : new StumpCell(d, kManagedStumpLength, 1);
            plant.root->insert(cell);
        }
        plant.deformers = std::make_unique<CellDeformers>();
        manager = new WindManager;
        plant.deformers->insert(manager);
        plant.updateBox();
        straightTip = tip();
    }
    Vector3D tip() const { return plant.root->at(kManagedStumps - 1)->data.apex; }
    // The largest swing of the tip over the calibration's steps.
    double replay()
    {
        manager->use_local_time(1);
        double largest = 0;
        for (int i = 0; i < WindManager::CalibrationSteps; ++i)
        {
            manager->local_time = i;
            plant.updateBox();
            largest = std::max(largest, (tip() - straightTip).length());
        }
        manager->use_local_time(0);
        return largest;
    }
    Plant plant;
    WindManager* manager;
    Vector3D straightTip;
};

// A side branch of `count` stumps growing along `direction`.
CellSuite* ManagedBranch(const Vector3D& direction, int count)
{
    auto* branch = new CellSuite;
    for (int i = 0; i < count; ++i)
    {
        CellData d;
        d.axes.x = direction.normalized();
        d.axes.y = Vector3D(0.05, 0, 0);
        d.axes.z = d.axes.x * d.axes.y;
        d.rest_axes = d.axes;
        branch->insert(new StumpCell(d, 1.0f, 1));
    }
    return branch;
}

std::string ManagedBytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(WindManagers, TheWizardBuildsTheKindOfWindAskedFor)
{
    struct Case
    {
        long type;
        unsigned char result;
        long oscillations;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{5, 0, 0}, Case{1, 1, 1}, Case{4, 1, 1}})
    {
        SCOPED_TRACE(c.type);
        ManagedPlant p;
        p.manager->oscillations.insert(new CellOscillations);
        EXPECT_EQ(p.manager->build_animation(&p.plant, c.type), c.result);
        EXPECT_EQ(p.manager->wind_type, c.type);
        ASSERT_EQ(p.manager->oscillations.getCount(), c.oscillations);
        if (c.oscillations)
            EXPECT_NE(g_cast<TrunkOscillations>(p.manager->oscillations.at(0)), nullptr);
        // The plant keeps its trunk.
        EXPECT_EQ(p.plant.root->getCount(), kManagedStumps);
        EXPECT_EQ(p.manager->m_use_local_time, 0);
    }
}

TEST(WindManagers, ACalibratedTrunkSwingsItsTipByTheSetShareOfItsLength)
{
    struct Case
    {
        long type;
        double share;
    };
    const double length = kManagedStumps * kManagedStumpLength;
    for (const Case& c : {Case{1, 0.15}, Case{2, 0.0375}})
    {
        SCOPED_TRACE(c.type);
        ManagedPlant p;
        ASSERT_EQ(p.manager->build_animation(&p.plant, c.type), 1);
        ASSERT_EQ(p.manager->oscillations.getCount(), 1);
        EXPECT_NEAR(p.replay(), c.share * length, 0.01 * c.share * length);
    }
    // A trunk the wind cannot bend keeps no deformer.
    ManagedPlant lines(true);
    EXPECT_EQ(lines.manager->build_trunk_oscillations(&lines.plant, false), 1);
    EXPECT_EQ(lines.manager->oscillations.getCount(), 0);
}

TEST(WindManagers, TheControlsLieOverTheOscillationsWithoutChangingThem)
{
    ManagedPlant p;
    ASSERT_EQ(p.manager->build_animation(&p.plant, 1), 1);
    auto* leaves = new CellOscillations;
    leaves->cell_class = "StumpCell";
    leaves->bias = 0.4;
    p.manager->oscillations.insert(leaves);
    std::string before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = ManagedBytes(*p.manager->oscillations.at(i));
    struct Case
    {
        double amplitude, volatility, azimuth;
    };
    for (const Case& c : {Case{3, 2, 45}, Case{0, 0, 90}, Case{0, 1, 0}})
    {
        SCOPED_TRACE(c.amplitude);
        p.manager->amplitude = c.amplitude;
        p.manager->volatility = c.volatility;
        p.manager->azimuth = c.azimuth;
        for (int frame = 0; frame < 10; ++frame)
        {
            p.plant.updateBox();
            for (long i = 0; i < p.plant.root->getCount(); ++i)
            {
                const CellData& d = p.plant.root->at(i)->data;
                ASSERT_TRUE(std::isfinite(d.apex.x) && std::isfinite(d.apex.y) &&
                            std::isfinite(d.apex.z));
            }
        }
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(ManagedBytes(*p.manager->oscillations.at(i)), before[i]) << i;
    }
    // The manager's record comes back whole.
    const std::string bytes = ManagedBytes(*p.manager);
    impstream is(bytes.data(), long(bytes.size()));
    WindManager read;
    read.read(is);
    EXPECT_EQ(ManagedBytes(read), bytes);
    EXPECT_EQ(read.oscillations.getCount(), 2);
    EXPECT_EQ(read.wind_type, 1);
}

TEST(WindManagers, OldRecordsHaveNoWindTypeAndStrangeOnesAreRefused)
{
    WindManager manager;
    manager.wind_type = 3;
    manager.to_roots = 1;
    std::string bytes = ManagedBytes(manager);
    // Version 0 ends after the oscillations.
    bytes[0] = 0;
    bytes.resize(bytes.size() - 5);
    impstream old(bytes.data(), long(bytes.size()));
    WindManager read;
    read.wind_type = 2;
    read.to_roots = 1;
    read.read(old);
    EXPECT_EQ(read.wind_type, 0);
    EXPECT_EQ(read.to_roots, 0);
    EXPECT_EQ(old.bytesLeft(), 0);

    // A record whose one entry is a plant, not an oscillation.
    WindManager empty;
    const std::string emptyBytes = ManagedBytes(empty);
    ompstream other;
    Plant plant;
    other.writeStreamablePointer(&plant, true);
    // The count (0) stands before the wind type and the roots flag.
    const size_t countAt = emptyBytes.size() - 9;
    const std::string refused = emptyBytes.substr(0, countAt) + std::string("\x01\0\0\0", 4) +
                                std::string(other.buffer(), size_t(other.length())) +
                                emptyBytes.substr(countAt + 4);
    impstream is(refused.data(), long(refused.size()));
    WindManager r;
    EXPECT_ANY_THROW(r.read(is));
}

TEST(WindManagers, TheMainBranchIsTheLargestAboveTheRootAndSwingsByItsShare)
{
    struct Case
    {
        const char* what;
        bool roots;
        int main; // the carrying stump of the branch chosen, -1 none
    };
    for (const Case& c : {Case{"above the root", false, 3}, Case{"with the roots", true, 1}})
    {
        SCOPED_TRACE(c.what);
        ManagedPlant p;
        // A long branch hanging down from the second stump, a shorter one
        // rising from the fourth.
        p.plant.root->at(1)->branch = ManagedBranch(Vector3D(1, 0, -3), 6);
        p.plant.root->at(3)->branch = ManagedBranch(Vector3D(0, 1, 1), 3);
        p.manager->to_roots = c.roots;
        p.plant.updateBox();
        const auto sorted = WindManager::sorted_branches(p.plant.root);
        ASSERT_EQ(sorted.size(), 3u);
        EXPECT_EQ(p.manager->main_branch(sorted), p.plant.root->at(c.main)->branch);
        EXPECT_EQ(p.manager->main_branch({sorted[0]}), nullptr);
    }

    // Wind in trees: the trunk's deformer, then the main branch's, whose own
    // swing over the trunk's motion reaches 15 % of the branch.
    ManagedPlant p;
    CellSuite* side = ManagedBranch(Vector3D(0, 1, 1), 4);
    p.plant.root->at(2)->branch = side;
    p.plant.updateBox();
    ASSERT_EQ(p.manager->build_animation(&p.plant, 1), 1);
    ASSERT_EQ(p.manager->oscillations.getCount(), 2);
    auto* own = g_cast<TrunkOscillations>(p.manager->oscillations.at(1));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->start_depth, 1);
    EXPECT_EQ(own->end_depth, 1);
    p.manager->use_local_time(1);
    std::vector<Vector3D> without;
    own->switch_on(0);
    for (int i = 0; i < WindManager::CalibrationSteps; ++i)
    {
        p.manager->local_time = i;
        p.plant.updateBox();
        without.push_back(side->at(side->getCount() - 1)->data.apex);
    }
    own->switch_on(1);
    double largest = 0;
    for (int i = 0; i < WindManager::CalibrationSteps; ++i)
    {
        p.manager->local_time = i;
        p.plant.updateBox();
        largest = std::max(
            largest, (side->at(side->getCount() - 1)->data.apex - without[size_t(i)]).length());
    }
    const double share = 0.15 * side->get_length();
    EXPECT_NEAR(largest, share, 0.01 * share);
}

TEST(WindManagers, ThePreviewPlantFollowsTheMainBranchesWithDeformersOfItsOwn)
{
    ManagedPlant p;
    CellSuite* main = ManagedBranch(Vector3D(0, 1, 1), 4);
    main->at(1)->branch = ManagedBranch(Vector3D(1, 1, 1), 3);
    p.plant.root->at(2)->branch = main;
    p.plant.root->at(3)->branch = ManagedBranch(Vector3D(-1, 0, 1), 2);
    p.plant.updateBox();
    p.manager->oscillations.insert(new TrunkOscillations);
    GOwned<CellTree> preview(p.manager->get_preview_plant_for(&p.plant));
    ASSERT_NE(preview, nullptr);
    // The trunk, the main branch and its own side branch, nothing else.
    ASSERT_EQ(preview->root->getCount(), kManagedStumps);
    long branches = 0;
    for (CellSuite* s : WindManager::sorted_branches(preview->root))
        branches += s != preview->root;
    EXPECT_EQ(branches, 2);
    ASSERT_NE(preview->root->at(2)->branch, nullptr);
    EXPECT_EQ(preview->root->at(3)->branch, nullptr);
    EXPECT_EQ(preview->root->at(2)->branch->getCount(), 4);
    EXPECT_NE(preview->root->at(2)->branch->at(1)->branch, nullptr);
    EXPECT_TRUE(preview->undisturbed_box.origin() == p.plant.undisturbed_box.origin());
    EXPECT_TRUE(preview->undisturbed_box.size() == p.plant.undisturbed_box.size());
    // Its deformers are a copy: freeing the preview leaves the plant's.
    ASSERT_NE(preview->get_deformers(), nullptr);
    EXPECT_NE(preview->get_deformers(), p.plant.get_deformers());
    EXPECT_EQ(preview->get_deformers()->getCount(), 1);
    preview.reset();
    ASSERT_EQ(p.plant.get_deformers()->getCount(), 1);
    EXPECT_EQ(p.plant.get_deformers()->at(0), p.manager);
    EXPECT_EQ(p.manager->oscillations.getCount(), 1);
    p.plant.updateBox();

    // A plant without cells has no preview.
    Plant bare;
    bare.root = new CellSuite;
    EXPECT_EQ(p.manager->get_preview_plant_for(&bare), nullptr);
}

TEST(WindManagers, TheFirstNeedleCellDecidesTheNeedlesOscillation)
{
    struct Case
    {
        unsigned char first, second;
        long needleOscillations;
    };
    // Needles along their cell move with it: none of their own.
    for (const Case& c : {Case{3, 2, 1}, Case{1, 3, 1}, Case{2, 3, 0}})
    {
        SCOPED_TRACE(int(c.first));
        ManagedPlant p;
        auto* needles = new CellSuite;
        for (unsigned char kind : {c.first, c.second})
        {
            CellData d;
            d.axes.x = Vector3D(0, 0.5, 0.5);
            d.axes.y = Vector3D(0.1, 0, 0);
            d.axes.z = Vector3D(0, 0.1, -0.1);
            d.rest_axes = d.axes;
            auto* cell = new FuzzyCell(d);
            cell->needleKind = kind;
            needles->insert(cell);
        }
        p.plant.root->at(2)->branch = needles;
        p.plant.updateBox();
        p.manager->animate_cells_in_wind(&p.plant, false);
        long found = 0;
        for (long i = 0; i < p.manager->oscillations.getCount(); ++i)
            if (auto* o = g_cast<CellOscillations>(p.manager->oscillations.at(i));
                o && std::string(o->cell_class.c_str()) == "FuzzyCell")
            {
                ++found;
                EXPECT_DOUBLE_EQ(o->bias, 0.3);
                EXPECT_DOUBLE_EQ(o->velocity, 2.5 / o->n_sources);
            }
        EXPECT_EQ(found, c.needleOscillations);
    }
}
