// The wind in trees: its derived numbers, which joints bend, the rest pose
// it returns to, and its record.
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// A chain of joints standing up the engine's y, one unit each, with one
// vertex at the end of each, bound to it; joint i has level levels[i].
PlantGeom* Chain(const std::vector<int>& levels)
{
    auto* g = new PlantGeom();
    for (size_t i = 0; i < levels.size(); ++i)
    {
        PlantJoint joint;
        // The first joint gets parent -1, which marks the root; every later one hangs on the joint
        // before it.
        joint.parent = int32_t(i) - 1;
        // The offset is relative to the parent. Joint 3 thus stands at height 3, and its vertex,
        // at i + 1, sits at height 4, the end of its segment.
        joint.local = PlantMatrix::translation(Vec3f(0, i ? 1.0f : 0.0f, 0));
        joint.segment = Vec3f(0, 1, 0);
        joint.level = levels[i];
        g->joints.push_back(joint);
        PlantVertex v;
        v.y = float(i + 1);
        v.joint = int32_t(i);
        v.weight = 1;
        g->vertices.push_back(v);
    }
    // This runs after the loop because it needs the complete chain.
    g->updateJoints(true);
    PlantObj obj;
    // All three corners are the same vertex, so the triangle has no area; it merely gives the
    // geometry an object.
    obj.indices = {0, 0, 0};
    g->objs.push_back(obj);
    g->materials.emplace_back();
    return g;
}

// The plant comes back as the owner, and wind is a plain pointer to the modifier attached to it.
// The pointer must not be used after the plant is gone, and the tests do not delete it.
std::unique_ptr<PyPlantObject> WindyPlant(const std::vector<int>& levels, PyPlantWind*& wind)
{
    auto plant = std::make_unique<PyPlantObject>();
    plant->set_geometry(Chain(levels));
    wind = new PyPlantWind();
    wind->set_strength(1);
    plant->attach_modifier(wind);
    return plant;
}

// Every joint adds 16 floats in joint order, so the matrix of joint j starts at index 16 * j.
// JointMoved relies on that layout.
std::vector<float> Locals(PlantGeom& g)
{
    std::vector<float> out;
    for (const PlantJoint& joint : g.joints)
        out.insert(out.end(), joint.local.elements(), joint.local.elements() + 16);
    return out;
}

std::vector<float> Positions(PlantGeom& g)
{
    std::vector<float> out;
    for (const PlantVertex& v : g.vertices)
        out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

// The comparison is exact on purpose: a joint that the wind leaves alone must keep its matrix bit
// for bit. The rest values must come from Locals, taken before the wind is applied.
bool JointMoved(PlantGeom& g, const std::vector<float>& rest, int joint)
{
    const float* now = g.joints[size_t(joint)].local.elements();
    for (int k = 0; k < 16; ++k)
        if (now[k] != rest[size_t(joint * 16 + k)])
            return true;
    return false;
}
} // namespace

TEST(PlantWind, AmplitudesFollowTheStrength)
{
    PyPlantWind wind;
    EXPECT_NEAR(wind.amplitude_unit(), 0.036, 1e-12);
    // The waves grow in equal steps: 0.036 for the first, 0.072 for the second and so on.
    for (int k = 0; k < PyPlantWind::kWaves; ++k)
        EXPECT_NEAR(wind.amplitudes()[k], (k + 1) * 0.036, 1e-12);
    // The unit is not proportional to the strength: it is 0 at 0, 0.1 at 1 and 0 again at 2.
    const struct
    {
        double strength, unit;
    } cases[] = {{1, 0.1}, {0, 0}, {2, 0}};
    for (const auto& c : cases)
    {
        wind.set_strength(c.strength);
        EXPECT_NEAR(wind.amplitude_unit(), c.unit, 1e-12) << c.strength;
    }
    EXPECT_EQ(wind.direction(), Vector3D(0, 1, 0));
}

TEST(PlantWind, ACycleOfFiftyFramesRepeatsTheSlowestWaveEveryFiftyOneThirtieths)
{
    PyPlantWind wind;
    EXPECT_NEAR(wind.omega(), std::numbers::pi, 1e-12);
    wind.set_cycle(true, true);
    wind.set_cycle_period(50, true);
    // A period of 50 counts as 51 steps of 1/30, 1.7 in all. The slowest wave makes one full turn
    // in that time, so its frequency is 2 pi / 1.7, about 3.70.
    EXPECT_NEAR(wind.frequencies()[0] * 51.0 / 30.0, 2 * std::numbers::pi, 1e-12);
    // The fifth wave runs at five times the first and makes five whole turns in the same time, so
    // it too ends where it began.
    EXPECT_NEAR(wind.frequencies()[4], 5 * wind.frequencies()[0], 1e-12);
}

TEST(PlantWind, SmallPlantsBendTheirFirstJointAndLargeOnesDoNot)
{
    // The two counts lie on either side of the limit: with 9 joints the first one bends, with 10
    // it stays still. Joint 1 bends in both cases, which shows that the wind did act.
    for (int joints : {9, 10})
    {
        SCOPED_TRACE(joints);
        PyPlantWind* wind = nullptr;
        auto plant = WindyPlant(std::vector<int>(size_t(joints), 0), wind);
        const std::vector<float> rest = Locals(*plant->geometry());
        EXPECT_EQ(wind->apply(), 1);
        EXPECT_EQ(JointMoved(*plant->geometry(), rest, 0), joints < 10);
        EXPECT_TRUE(JointMoved(*plant->geometry(), rest, 1));
    }
}

TEST(PlantWind, TheBranchLevelChoosesTheJointsThatBend)
{
    // Eleven joints are enough to keep the first one still, so the checks start at joint 1.
    const std::vector<int> levels = {0, 0, 1, 2, 2, 3, 5, 5, 0, 1, 2};
    struct Case
    {
        bool levelOnly;
        std::vector<bool> bends; // joints 1 to 10
    };
    // With branch level 2, the first case bends joints 3, 4 and 10, whose level is exactly 2. The
    // second also bends joints 5, 6 and 7, whose levels are 3, 5 and 5.
    const Case cases[] = {
        {true, {false, false, true, true, false, false, false, false, false, true}},
        {false, {false, false, true, true, true, true, true, false, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelOnly);
        PyPlantWind* wind = nullptr;
        // A fresh plant for each case keeps the bends of the first out of the second.
        auto plant = WindyPlant(levels, wind);
        wind->set_branch_level(2);
        wind->set_level_only(c.levelOnly);
        const std::vector<float> rest = Locals(*plant->geometry());
        wind->apply();
        for (int i = 1; i < int(levels.size()); ++i)
            EXPECT_EQ(JointMoved(*plant->geometry(), rest, i), c.bends[size_t(i - 1)]) << i;
    }
    // Levels beyond the deepest take its waves.
    PyPlantWind wind;
    PlantJoint four, five;
    four.level = 4;
    five.level = 5;
    EXPECT_DOUBLE_EQ(wind.bend_angle(five, 0.7, 1.3, false),
                     wind.bend_angle(four, 0.7, 1.3, false));
    // The joint named four now has level 3. The angles must differ here, or the equality above
    // would prove nothing.
    four.level = 3;
    EXPECT_NE(wind.bend_angle(five, 0.7, 1.3, false), wind.bend_angle(four, 0.7, 1.3, false));
}

TEST(PlantWind, OneTimeGivesOnePoseAndSwitchingOffRestoresTheRestPoseExactly)
{
    PyPlantWind* wind = nullptr;
    auto plant = WindyPlant(std::vector<int>(12, 1), wind);
    PlantGeom& g = *plant->geometry();
    const std::vector<float> restLocals = Locals(g), restPositions = Positions(g);
    wind->apply();
    const std::vector<float> once = Positions(g);
    EXPECT_NE(once, restPositions);
    // A second call at the same time must not add to the first, so the pose has to start from the
    // rest pose and not from the current one.
    wind->apply();
    EXPECT_EQ(Positions(g), once);
    wind->setEnable(0);
    // A disabled wind reports 0; the test then asks for the rest pose in a separate call.
    EXPECT_EQ(wind->apply(), 0);
    wind->restore_rest_pose();
    // Exact equality is expected, which turning the joints back by the opposite angle could miss
    // through rounding.
    EXPECT_EQ(Locals(g), restLocals);
    EXPECT_EQ(Positions(g), restPositions);
}

TEST(PlantWind, ARebuiltSkeletonIsCapturedAgain)
{
    PyPlantWind* wind = nullptr;
    auto plant = WindyPlant(std::vector<int>(12, 1), wind);
    // The plant grows three joints after the capture.
    PlantGeom& g = *plant->geometry();
    for (int i = 0; i < 3; ++i)
    {
        PlantJoint joint = g.joints.back();
        // The index is taken before the joint is added, so the new joints 12, 13 and 14 get
        // parents 11, 12 and 13.
        joint.parent = int32_t(g.joints.size()) - 1;
        g.joints.push_back(joint);
    }
    g.updateJoints(true);
    EXPECT_EQ(wind->apply(), 1);
    // The count must be 15, not the 12 joints the plant had when the wind was attached.
    EXPECT_EQ(wind->rest_joint_count(), g.joints.size());
}

TEST(PlantWind, ASecondWindIsRefusedWithAWarning)
{
    PyPlantWind* wind = nullptr;
    auto plant = WindyPlant({0, 0, 0}, wind);
    auto second = std::make_unique<PyPlantWind>();
    std::vector<std::string> boxes;
    {
        // The answer object must exist while the message box is raised, and its texts are copied
        // out before it goes out of scope.
        const mrvtest::MessageBoxAnswer answer;
        plant->attach_modifier(second.get());
        boxes = answer.texts();
    }
    // The refused wind was not taken over by the plant, so the unique_ptr still owns and frees it.
    EXPECT_EQ(plant->get_modifiers().getCount(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Wind in Trees modifier already exists on this\nobject. The "
                        "modifier cannot be attached.");
    EXPECT_EQ(plant->find_wind(), wind);
}

TEST(PlantWind, TheRecordKeepsTheSettings)
{
    PyPlantWind wind;
    wind.set_azimuth(std::numbers::pi / 2);
    wind.set_strength(0.7);
    wind.set_main_period(3, true);
    wind.set_branch_level(2);
    wind.set_level_only(true);
    wind.set_seed(7);
    wind.set_cycle(true, true);
    wind.set_cycle_period(20, true);
    ompstream out;
    out.writeStreamablePointer(&wind, false);
    impstream in(out.buffer(), out.length());
    std::unique_ptr<PyPlantWind> read(in.readPointer<PyPlantWind>());
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->azimuth(), std::numbers::pi / 2);
    // The direction follows from the azimuth: a quarter turn takes the default (0, 1, 0) to (-1,
    // 0, 0).
    EXPECT_NEAR(read->direction().x, -1, 1e-12);
    EXPECT_DOUBLE_EQ(read->strength(), 0.7);
    EXPECT_DOUBLE_EQ(read->amplitude_unit(), wind.amplitude_unit());
    // The main period still reads 3 although a cycle was switched on after it was set, so the
    // record keeps both.
    EXPECT_DOUBLE_EQ(read->main_period(), 3);
    EXPECT_EQ(read->branch_level(), 2);
    EXPECT_TRUE(read->level_only());
    EXPECT_EQ(read->seed(), 7);
    EXPECT_TRUE(read->cycle());
    EXPECT_EQ(read->cycle_period(), 20);
    // The derived value is compared with that of the wind that was written, which shows that the
    // loaded settings lead to the same motion.
    EXPECT_DOUBLE_EQ(read->omega(), wind.omega());
}
