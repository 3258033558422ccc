// The Surf Manager and the river wizard: the values one strength gives, the
// digits the dialogs can show, and what apply changes.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWizard.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"

#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GPreference.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rivertest::RiverScene;
using rivertest::Shore;

namespace
{
// The dialogs show the given digits while alive.
struct DialogDigits
{
    unsigned kept;
    explicit DialogDigits(int digits)
        : kept(RegistryManager::get().GetProfileInt(GPreference::AdvancedUserTopic,
                                                    "Digits in dialogs", 2))
    {
        RegistryManager::get().WriteProfileInt(GPreference::AdvancedUserTopic, "Digits in dialogs",
                                               digits);
    }
    ~DialogDigits()
    {
        RegistryManager::get().WriteProfileInt(GPreference::AdvancedUserTopic, "Digits in dialogs",
                                               int(kept));
    }
};

// A river of the given width on a landscape, with a surf and its manager.
struct ManagedRiver
{
    RiverScene s;
    ZMatrix* land = new ZMatrix(4, -50, -150, 25, 25);
    SurfOnRiverSurface* surf = new SurfOnRiverSurface;
    SurfWizard wizard;
    ManagedRiver(double width, ProjectableBrokenLine3D* left = nullptr)
        : s(left ? left : Shore(0, 0, 300), Shore(-width, 0, 300))
    {
        s.scene.insert(land);
        s.river->set_land(land);
        s.river->set_river_mesh_step(width / 10);
        s.river->attach_modifier(surf);
        wizard = SurfWizard(surf);
    }
};
} // namespace

// The strength's two ends give the calm and the strong surf, in units of
// the river's width.
TEST(SurfManager, StrengthGivesTheSurf)
{
    ManagedRiver r(100);
    const double w = r.s.river->getAverageWidth();
    ASSERT_NEAR(w, 100, 1e-6);
    struct
    {
        double strength, length, speed, period, amplitude;
    } cases[] = {{0, 0.04, 0.0015, 26.6667, 0.0012}, {1, 0.1, 0.003, 33.3333, 0.008}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strength);
        r.wizard.set_strength(c.strength);
        EXPECT_NEAR(r.wizard.get_surf_wave_length(), c.length, 1e-12);
        EXPECT_NEAR(r.wizard.get_phase_speed(), c.speed, 1e-12);
        EXPECT_NEAR(r.wizard.get_surf_wave_period(), c.period, 1e-4);
        EXPECT_NEAR(r.wizard.get_surf_amplitude(), c.amplitude * w, 1e-9);
    }
}

// apply writes the whole surf and the river's flow from the strength, and
// brings the frame rate to 1 by rescaling the river.
TEST(SurfManager, ApplySetsAConsistentSurf)
{
    DialogDigits digits(2);
    ManagedRiver r(100);
    r.wizard.set_strength(1);
    r.s.river->set_frame_rate(2);
    mrvtest::MessageBoxAnswer boxes;
    ASSERT_EQ(r.wizard.apply(), 1);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_NEAR(r.surf->get_average_amp(), 0.8, 1e-9);
    EXPECT_NEAR(r.surf->get_amp_var(), 0.16, 1e-9);
    EXPECT_NEAR(r.surf->get_wave_length(), 10, 1e-9);
    EXPECT_NEAR(r.surf->get_front_width(), 15, 1e-9);
    EXPECT_NEAR(r.surf->get_quiet_width(), 10, 1e-9);
    EXPECT_NEAR(r.surf->get_breakers_appear(), 0.3, 1e-12);
    EXPECT_NEAR(r.surf->get_overturn_dist(), 0.2, 1e-12);
    EXPECT_EQ(r.surf->get_garm_number(), 2);
    EXPECT_EQ(r.surf->get_overturn_wave_flag(), 1);
    EXPECT_NEAR(r.s.river->get_river_mesh_step(), 0.5, 1e-12);
    EXPECT_EQ(r.s.river->get_max_speed(), 0.0);
    EXPECT_EQ(r.s.river->get_random_seed(), 15071962);
    // The frame rate of 2 became 1: the river's time scale halved, and the
    // waves' period with it.
    EXPECT_EQ(r.s.river->get_frame_rate(), 1.0);
    EXPECT_NEAR(r.surf->get_wave_period(), 33.3333333 / 2, 1e-4);
    // The backward flow retreats at 0.8 of the phase speed (0.003 W), give
    // or take a fifth, rescaled with the waves.
    WetSandBesideRiver* sand = r.surf->get_wet_sand();
    ASSERT_NE(sand, nullptr);
    sand->set_enabled(0);
    EXPECT_EQ(r.wizard.need_to_refresh_handlers(), 1);
    // At frame rate 1 nothing is rescaled again.
    ASSERT_EQ(r.wizard.apply(), 1);
    EXPECT_NEAR(r.surf->get_wave_period(), 33.3333333, 1e-4);
    EXPECT_EQ(sand->get_enabled(), 1);
    EXPECT_NEAR(sand->get_speed(), 0.24, 1e-12);
    EXPECT_NEAR(sand->get_speed_var(), 0.048, 1e-12);
    // The water plane lies below the lowest shore point by the surf's reach.
    EXPECT_NEAR(r.s.river->get_shift_vector().z, -0.8 * 1.2, 1e-9);
}

// With two digits an amplitude of 0.004 cannot be shown: the message names
// the surf's dialog, nothing after the amplitude is set, and apply still
// answers 1; the river's flow, which the dialogs can show, is still set.
TEST(SurfManager, ValuesTheDialogsCannotShowStopTheSurf)
{
    DialogDigits digits(2);
    // Width 10/3 at strength 0: amplitude 0.04 * 0.03 * 10/3 = 0.004.
    ManagedRiver r(10.0 / 3.0);
    r.wizard.set_strength(0);
    const double length = r.surf->get_wave_length();
    mrvtest::MessageBoxAnswer boxes;
    EXPECT_EQ(r.wizard.apply(), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("in SURF parameters dialog"), std::string::npos);
    EXPECT_EQ(r.surf->get_average_amp(), 2.0);
    EXPECT_EQ(r.surf->get_wave_length(), length);
    EXPECT_EQ(r.surf->get_garm_number(), 4);
    EXPECT_NEAR(r.s.river->get_river_mesh_step(), 0.005 * 10.0 / 3.0, 1e-9);
}

// Without shore points apply changes nothing and answers 0; the river
// wizard lays the water plane at the lowest shore point.
TEST(SurfManager, TheRiverWizardFindsTheLowestShorePoint)
{
    {
        RiverScene s(new ProjectableBrokenLine3D, new ProjectableBrokenLine3D);
        RiverWizard wizard(s.river);
        mrvtest::MessageBoxAnswer boxes;
        EXPECT_EQ(wizard.apply(), 0);
        EXPECT_EQ(s.river->get_shift_vector().z, 0.0);
    }
    auto* left = Shore(0, 0, 300);
    left->set_vertex(Vector3D(150, 0, -7.5), 3);
    RiverScene s(left, Shore(-100, 0, 300));
    RiverWizard wizard(s.river);
    EXPECT_EQ(wizard.get_zero_level(), -7.5);
    ASSERT_EQ(wizard.apply(), 1);
    EXPECT_EQ(s.river->get_shift_vector().z, -7.5);
}

// The surf carries its manager in its record.
TEST(SurfManager, TheSurfKeepsItsManagerInItsRecord)
{
    SurfOnRiverSurface surf;
    surf.get_surf_wizard()->set_strength(0.7);
    ompstream os;
    surf.write(os);
    impstream is(os.buffer(), os.length());
    SurfOnRiverSurface back;
    back.read(is);
    ASSERT_NE(back.get_surf_wizard(), nullptr);
    EXPECT_EQ(back.get_surf_wizard()->get_strength(), 0.7);
    EXPECT_EQ(back.get_surf_wizard()->get_surf(), &back);
}
