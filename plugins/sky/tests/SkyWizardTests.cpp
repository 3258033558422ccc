// The sky variation wizard: the channels the star field's and the cloud
// layers' pages offer, with their names and bounds, mutations that keep to
// them, a sky of pictures only offering its background, and the command
// that makes a sky first in an empty scene.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyVariator.h"
#include "plugins/sky/SkyVariatorCommand.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/material_editor/VariationsWizard.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks which channels a sky's layers offer, that a thousand mutations keep them within their
// bounds, and that the command opens a wizard on a sky. The fixture sets only the random seed and
// inserts no sky, so the command's test can begin with an empty scene. The other tests call
// NewSky(), insert their layers and only then call VariatorOf(), which collects the channels of
// the layers present at that moment.
struct SkyWizard : commandtest::SceneFixture
{
    SkyWizard() { VariatorChannelInfo::SetSeed(4711); }
    ~SkyWizard() override
    {
        // Undoes the constructor's seed, which is shared by all channels and not tied to this
        // fixture.
        VariatorChannelInfo::ClearSeed();
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
    // The sky is inserted still without layers; callers add them through the returned pointer,
    // which they must not delete.
    CompoundSky* NewSky()
    {
        auto* sky = new CompoundSky;
        G3D_Object::Scene()->insert(sky);
        return sky;
    }
    // Takes the sky as an argument and uses nothing of the fixture. The nodes have to be collected
    // before their channels, and those before the flat list that the tests walk through.
    static std::unique_ptr<SkyVariator> VariatorOf(CompoundSky& sky)
    {
        CompoundSkyHandler handler;
        handler.set_object(&sky);
        auto variator = std::make_unique<SkyVariator>(&handler);
        variator->collect_nodes();
        for (long i = 0; i < variator->nodes().getCount(); ++i)
            variator->nodes().at(i)->collect_channels_with_subnodes();
        variator->collect_channels(variator->channels());
        return variator;
    }
};

/// The bounds of a value channel in its value's own space, whatever its
/// type; false for another kind of channel and for a seed, which any value
/// is.
bool ChannelBounds(VariatorChannelInfo* c, std::pair<double, double>& b, double& value, int slot)
{
    // Seeds leave first: any number is a valid seed, so there is no range to hold it to.
    if (dynamic_cast<SeedVariatorChannelInfo*>(c))
        return false;
    // Each cast matches one value type only, and all three widen to double so that callers compare
    // in one type.
    if (auto* d = dynamic_cast<ValueVariatorChannelInfo<double>*>(c))
        return b = d->bounds(), value = d->values[slot], true;
    if (auto* f = dynamic_cast<ValueVariatorChannelInfo<float>*>(c))
        return b = f->bounds(), value = f->values[slot], true;
    if (auto* i = dynamic_cast<ValueVariatorChannelInfo<int32_t>*>(c))
        return b = i->bounds(), value = i->values[slot], true;
    // Reached by channels that hold something other than a single number; the outputs are left
    // unset.
    return false;
}
} // namespace

TEST_F(SkyWizard, TheStarsAndCloudsOfferTheirChannelsWithinTheirBoundsThroughAThousandMutations)
{
    CompoundSky* sky = NewSky();
    sky->insert(new RandomStars);
    sky->insert(new AltostratusClouds);
    std::unique_ptr<SkyVariator> variator = VariatorOf(*sky);
    // Lets the table below find channels by name whatever their order; the pointers belong to the
    // variator.
    std::map<std::string, VariatorChannelInfo*> byName;
    for (long i = 0; i < variator->channels().getCount(); ++i)
        byName[variator->channels().at(i)->name.c_str()] = variator->channels().at(i);

    const struct
    {
        const char* name;
        // Given in the value's own units, so limits held as exponents are written out: a height
        // from 10^2.5 to 10^3.5 is about 316 to 3162.
        double low, high;
    } expected[] = {
        {" N clusters", 10, 500},
        {" stars per cell", 0, 10},
        {" star size", 0.001, 0.01},
        {" stars opacity", 0, 3},
        {" scale X", 0.01 / 10000, 3.0 / 10000},
        {" angle", -M_PI, M_PI},
        {" height", std::pow(10.0, 2.5), std::pow(10.0, 3.5)},
        {" Planet radius", 1e6, 1e7},
        // Bounds of a root are bounds of the root.
        {" Ambient Brightness", 0, 2.5 * 2.5},
        {" Bumping amplitude", 0, 4 * 4 * 4},
        {" coverage", 0, 1},
        {" obertones weight", 0, 1 - 1e-10},
        {" distance", 100, 1e8},
        {" obertones", 0.5, 16},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        // Stops here if the name is missing, since `[]` on the map would then insert a null
        // channel.
        ASSERT_EQ(byName.count(e.name), 1u);
        std::pair<double, double> b;
        double value = 0;
        ASSERT_TRUE(ChannelBounds(byName[e.name], b, value, VariatorChannelInfo::kCurrentSlot));
        // Relative for large limits and absolute for small ones: a distance of 1e8 may be off by
        // 0.1, a star size of 0.01 by 1e-9.
        EXPECT_NEAR(b.first, e.low, 1e-9 * std::max(1.0, std::abs(e.low)));
        EXPECT_NEAR(b.second, e.high, 1e-9 * std::max(1.0, std::abs(e.high)));
    }
    for (const char* seed : {" random seed"})
        EXPECT_EQ(byName.count(seed), 1u) << seed;

    for (int run = 0; run < 1000; ++run)
    {
        // Even runs go from slot 0 to 1 and odd runs back, so the values wander on from run to run
        // instead of restarting.
        const int from = run % 2, to = 1 - from;
        variator->run_mutation(from, to);
        for (long i = 0; i < variator->channels().getCount(); ++i)
        {
            std::pair<double, double> b;
            double value = 0;
            VariatorChannelInfo* c = variator->channels().at(i);
            if (ChannelBounds(c, b, value, to))
            {
                // Expectations rather than assertions, so a failure names its channel and run and
                // the rest are still checked.
                EXPECT_GE(value, b.first) << c->name.c_str() << " run " << run;
                EXPECT_LE(value, b.second) << c->name.c_str() << " run " << run;
            }
        }
    }
}

TEST_F(SkyWizard, ASkyOfPicturesOffersItsBackgroundAloneAndTheButtonOpensTheWizard)
{
    CompoundSky* sky = NewSky();
    sky->insert(new BitmapSkyLayer);
    std::unique_ptr<SkyVariator> variator = VariatorOf(*sky);
    // Guards the loop below, which would pass on an empty list.
    ASSERT_GT(variator->channels().getCount(), 0);
    for (long i = 0; i < variator->channels().getCount(); ++i)
        EXPECT_EQ(std::string(variator->channels().at(i)->name.c_str()).rfind(" Background ", 0),
                  0u)
            << variator->channels().at(i)->name.c_str();

    VariationsWizard* wizard = StartSkyVariatorCommand::OpenWizard(*sky);
    ASSERT_NE(wizard, nullptr);
    auto* varied = dynamic_cast<SkyVariator*>(wizard->variator());
    ASSERT_NE(varied, nullptr);
    // The wizard varies a duplicate of the sky.
    ASSERT_NE(varied->sky(), nullptr);
    // Asserted before `at(0)` is read; the duplicate carries the one picture layer along.
    ASSERT_EQ(varied->sky()->getCount(), 1);
    EXPECT_NE(g_cast<BitmapSkyLayer>(varied->sky()->at(0)), nullptr);
    // The wizard is its own window and is closed by hand; the pointer is not used after this.
    wizard->DestroyWindow();
}

TEST_F(SkyWizard, InAnEmptySceneTheCommandMakesASkyInOneStepAndOpensTheWizardOnIt)
{
    ASSERT_EQ(StartSkyVariatorCommand::FirstSky(), nullptr);
    // The base for counting steps: making the sky may add exactly one, and the second run none.
    const int steps = undo.get_current();
    StartSkyVariatorCommand command;
    EXPECT_EQ(command.GetHelpID(), 121u);
    ASSERT_TRUE(command.activate());
    CompoundSky* sky = StartSkyVariatorCommand::FirstSky();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(undo.get_current(), steps + 1);
    // Finding the window by its title also shows that activate() has left the wizard open on
    // return.
    HWND window = ::FindWindowA(nullptr, "Variations Wizard");
    ASSERT_NE(window, nullptr);
    // Null unless a window object is permanently attached to the handle, so the assertion below
    // also covers a foreign window of that title.
    auto* wizard = dynamic_cast<VariationsWizard*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(wizard, nullptr);
    auto* varied = dynamic_cast<SkyVariator*>(wizard->variator());
    ASSERT_NE(varied, nullptr);
    ASSERT_NE(varied->sky(), nullptr);
    // Compared with the scene's sky instead of a fixed number, so the test holds whatever layers
    // the command puts in.
    EXPECT_EQ(varied->sky()->getCount(), sky->getCount());
    wizard->DestroyWindow();

    // A second run finds that sky and makes none.
    ASSERT_TRUE(command.activate());
    EXPECT_EQ(undo.get_current(), steps + 1);
    // Only cleans up: whether the second run opened a wizard is not checked.
    if (HWND again = ::FindWindowA(nullptr, "Variations Wizard"))
        CWnd::FromHandlePermanent(again)->DestroyWindow();
    // Takes back the sky's creation, which the second run did not bury under another step.
    undo.Undo();
    EXPECT_EQ(StartSkyVariatorCommand::FirstSky(), nullptr);
}
