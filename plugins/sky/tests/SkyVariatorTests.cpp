// The sky's variations: typed channels that keep to their bounds whatever
// the level and power, crossbreeding as averages, the variator's nodes over
// the sky's layers, its slots and drops, a variant's picture rendered from a
// clone of the sky without leaving a light behind, the channels of the star
// field and the clouds with their bounds, and the wizard's command, which
// makes a sky first in an empty scene.
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyLayerPages.h"
#include "plugins/sky/SkyVariator.h"
#include "plugins/sky/SkyVariatorCommand.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/materials/VariationsWizard.h"
#include "image/PixelMap.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Moves channel values between numbered slots by mutation, crossbreeding and selection, and
// compares the outcome with the channels' bounds, with the sky and with a rendered picture.
// SkyVariations puts one sky into the scene and fixes the random seed; Variator() then returns a
// variator whose node and channel lists are already filled. That variator works on its own copy of
// the sky, so a test inserts layers and sets the background before calling Variator().
// EmptySkyScene starts without a sky, for the command that has to make one.
struct SkyVariations : commandtest::SceneFixture
{
    SkyVariations()
    {
        sky = new CompoundSky;
        G3D_Object::Scene()->insert(sky);
        // A fixed seed makes the mutations draw the same numbers each time, so a failure reported
        // for some run can be repeated.
        VariatorChannelInfo::SetSeed(1234);
    }
    ~SkyVariations() override
    {
        // The seed is static state of the channel class and would otherwise carry over into the
        // next test.
        VariatorChannelInfo::ClearSeed();
        // A preview window opened by a test is not closed by the test itself. There may be none,
        // hence the null check.
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
    // Fills the variator in three steps that build on each other: the nodes, the channels of each
    // node, and last the one flat list that the tests index. The handler is a local and ends with
    // this call.
    std::unique_ptr<SkyVariator> Variator()
    {
        CompoundSkyHandler handler;
        handler.set_object(sky);
        auto variator = std::make_unique<SkyVariator>(&handler);
        variator->collect_nodes();
        for (long i = 0; i < variator->nodes().getCount(); ++i)
            variator->nodes().at(i)->collect_channels_with_subnodes();
        variator->collect_channels(variator->channels());
        return variator;
    }
    // Plain pointer to the sky inserted into the scene; the fixture does not delete it.
    CompoundSky* sky = nullptr;
};

/// A scene without a sky.
struct EmptySkyScene : commandtest::SceneFixture
{
    // Unlike SkyVariations there is no seed to clear, since this fixture sets none.
    ~EmptySkyScene() override
    {
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
};

/// The bounds of a value channel in its value's own space, whatever its
/// type; false for another kind of channel and for a seed, which any value
/// is.
bool ChannelBounds(VariatorChannelInfo* c, std::pair<double, double>& b, double& value, int slot)
{
    // Asked before the value types, so that a seed is turned away even if its channel also matches
    // one of the casts below.
    if (dynamic_cast<SeedVariatorChannelInfo*>(c))
        return false;
    // The comma expression fills both outputs and then yields true. The same form serves the float
    // and int32_t cases, whose values a double holds exactly.
    if (auto* d = dynamic_cast<ValueVariatorChannelInfo<double>*>(c))
        return b = d->bounds(), value = d->values[slot], true;
    if (auto* f = dynamic_cast<ValueVariatorChannelInfo<float>*>(c))
        return b = f->bounds(), value = f->values[slot], true;
    if (auto* i = dynamic_cast<ValueVariatorChannelInfo<int32_t>*>(c))
        return b = i->bounds(), value = i->values[slot], true;
    // Here, as for a seed, `b` and `value` stay as the caller set them, so they mean something
    // only after a true result.
    return false;
}
} // namespace

// Lets slots 0 and 1 take turns as source and target, so that each mutation starts from the
// previous result and an error that builds up over 10000 runs would show.
TEST_F(SkyVariations, MutationsKeepEveryChannelWithinItsBounds)
{
    struct Case
    {
        const char* what;
        float level;
        // Goes into the channels when they are added, which is why each case builds its own list;
        // the level is set again before each mutation.
        double power;
    } const cases[] = {{"level 1, power 1", 1.0f, 1.0},
                       {"level 0.3", 0.3f, 1.0},
                       {"a level and power that overshoot", 3.0f, 0.25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int32_t whole = 5;
        double root = 0.3;
        TGCollection<VariatorChannelInfo> list;
        AddSkyVariationChannel<IntVariatorChannel>(list, nullptr, "n", &whole, 0, 10, c.power);
        // The limits 0 and 0.5 apply to the square root, so the value itself may reach 0.5 * 0.5 =
        // 0.25. The variable starts at 0.3, already above that.
        AddDoubleVariationChannel(list, nullptr, "r", &root, 0.0, 0.5, c.power,
                                  &SquareRootTransform::f);
        auto* n = static_cast<IntVariatorChannel*>(list.at(0));
        auto* r = static_cast<DoubleVariatorChannel*>(list.at(1));
        for (int run = 0; run < 10000; ++run)
        {
            // Run 0 mutates slot 0 into slot 1, run 1 slot 1 into slot 0, and so on.
            const int from = run % 2, to = 1 - from;
            for (long i = 0; i < list.getCount(); ++i)
            {
                list.at(i)->level = c.level;
                list.at(i)->run_mutation(from, to);
            }
            ASSERT_GE(n->values[to], 0);
            ASSERT_LE(n->values[to], 10);
            // Bounds of the root: the value stays within 0 and 0.25.
            ASSERT_GE(r->values[to], 0.0);
            // The small allowance covers rounding when a root is turned back into its value.
            ASSERT_LE(r->values[to], 0.25 + 1e-12);
        }
    }
}

// Parents 1 and 2 average to 1.5: the double keeps 1.5, the whole number drops the fraction and
// keeps 1.
TEST_F(SkyVariations, CrossbreedingAveragesTheParentsAndAWholeNumberTruncates)
{
    int32_t whole = 0;
    double value = 0;
    TGCollection<VariatorChannelInfo> list;
    AddSkyVariationChannel<IntVariatorChannel>(list, nullptr, "n", &whole, 0, 10, 1.0);
    AddDoubleVariationChannel(list, nullptr, "d", &value, 0.0, 10.0, 1.0);
    auto* n = static_cast<IntVariatorChannel*>(list.at(0));
    auto* d = static_cast<DoubleVariatorChannel*>(list.at(1));
    n->values[1] = 1;
    n->values[2] = 2;
    d->values[1] = 1;
    d->values[2] = 2;
    int parents[] = {1, 2};
    n->crossbreed(parents, 2, 5);
    d->crossbreed(parents, 2, 5);
    EXPECT_EQ(n->values[5], 1);
    EXPECT_DOUBLE_EQ(d->values[5], 1.5);
    // Selecting writes the slot back into the variable the channel was added with, so `whole` goes
    // from 0 to 1.
    n->select_variant(5);
    EXPECT_EQ(whole, 1);
}

// The sky's node comes first and the varied layers follow in the reverse of their insertion here:
// the sun went in last and is listed before the ramp.
TEST_F(SkyVariations, TheVariatorHoldsTheNodesOfTheSkyAndOfItsVariedLayers)
{
    sky->insert(new RampLayer);
    sky->insert(new BitmapSkyLayer);
    sky->insert(new SunDiskWithHalo);
    std::unique_ptr<SkyVariator> variator = Variator();
    ASSERT_NE(variator->sky(), nullptr);
    // The variator holds a sky of its own, so trying variants does not touch the one in the scene.
    EXPECT_NE(variator->sky(), sky);
    std::vector<std::string> nodes;
    for (long i = 0; i < variator->nodes().getCount(); ++i)
        nodes.emplace_back(variator->nodes().at(i)->get_handler()->getMetaClass()->getName());
    // The picture layer is not varied.
    EXPECT_EQ(nodes, (std::vector<std::string>{"CompoundSkyHandler", "DiskWithHaloLayerHandler",
                                               "RampLayerHandler"}));
    std::vector<std::string> channels;
    for (long i = 0; i < variator->channels().getCount(); ++i)
        channels.emplace_back(variator->channels().at(i)->name.c_str());
    ASSERT_FALSE(channels.empty());
    // Names are compared exactly, and the leading blank is part of most of them; "spikes number"
    // has none.
    EXPECT_EQ(channels.front(), " Background :Red");
    EXPECT_NE(std::find(channels.begin(), channels.end(), " sunset altitude"), channels.end());
    EXPECT_NE(std::find(channels.begin(), channels.end(), "spikes number"), channels.end());
    EXPECT_NE(std::find(channels.begin(), channels.end(), " color gradient"), channels.end());
}

TEST_F(SkyVariations, SlotsAndDropsKeepToTheCells)
{
    // Set before the variator is made, because the variator takes its copy of the background then.
    sky->m_background = GFColor(0.5f, 0.5f, 0.5f);
    std::unique_ptr<SkyVariator> variator = Variator();
    auto* red = static_cast<ValueVariatorChannelInfo<float>*>(variator->channels().at(0));
    red->values[3] = 0.9f;
    // Slot 9 holds the current state. Making it current itself leaves its 0.5 alone, while making
    // slot 3 current copies 0.9 into it.
    variator->set_as_current(9);
    EXPECT_FLOAT_EQ(red->values[9], 0.5f);
    variator->set_as_current(3);
    EXPECT_FLOAT_EQ(red->values[9], 0.9f);
    // Both drops bring no data object and are refused; the 0 from the drag-over is the "no drop"
    // effect of OLE.
    EXPECT_FALSE(variator->OnDrop(nullptr, 1, 10));
    EXPECT_FALSE(variator->OnDrop(nullptr, 2, 3));
    EXPECT_EQ(variator->OnDragOver(nullptr, 0, 3), 0u);
    // The caller owns the dragged object. It is a sky carrying the values of slot 3, so its red is
    // 0.9 while the scene's sky keeps 0.5.
    std::unique_ptr<GStreamable> dragged(variator->get_draggable(3));
    auto* clone = g_cast<CompoundSky>(dragged.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->m_background.red, 0.9f);
    EXPECT_FLOAT_EQ(sky->m_background.red, 0.5f);
}

TEST_F(SkyVariations, APictureOfAVariantLeavesNoLightInTheScene)
{
    sky->insert(new RampLayer);
    // The light list and the ambient colour are global, so they are noted before the variator
    // exists and compared after the rendering.
    const size_t lights = LightSource::gList.size();
    const GFColor ambient = LightSource::Ambient();
    std::unique_ptr<SkyVariator> variator = Variator();
    variator->set_picture_size(24, 16);
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_SHOW);
    // Slot 10 lies beyond the current slot 9 and gives no picture.
    EXPECT_EQ(variator->get_picture(10, 0, 0, false), nullptr);
    // The returned picture belongs to the caller.
    std::unique_ptr<PixelMap> picture(variator->get_picture(9, 0, 0, false));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(LightSource::gList.size(), lights);
    EXPECT_FLOAT_EQ(LightSource::Ambient().red, ambient.red);
    // The same slot yields null once the third argument is 1 instead of 0.
    EXPECT_EQ(variator->get_picture(9, 0, 1, false), nullptr);
}

TEST_F(SkyVariations, TheStarsAndCloudsOfferTheirChannelsWithinTheirBoundsThroughAThousandMutations)
{
    sky->insert(new RandomStars);
    sky->insert(new AltostratusClouds);
    std::unique_ptr<SkyVariator> variator = Variator();
    // Points into the variator's channels, so the map is usable only while the variator lives. Of
    // channels sharing a name, the last one stays.
    std::map<std::string, VariatorChannelInfo*> byName;
    for (long i = 0; i < variator->channels().getCount(); ++i)
        byName[variator->channels().at(i)->name.c_str()] = variator->channels().at(i);

    const struct
    {
        const char* name;
        // Limits of the value, not of its transformed form: a root up to 2.5 gives a brightness up
        // to 6.25, and a cube root up to 4 an amplitude up to 64.
        double low, high;
    } expected[] = {
        {" N clusters", 10, 500},
        {" stars per cell", 0, 10},
        {" star size", 0.001, 0.01},
        {" stars opacity", 0, 3},
        {" scale X", 0.01 / 10000, 3.0 / 10000},
        {" angle", -std::numbers::pi, std::numbers::pi},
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
        // Must come before the lookup by `[]`, which would add a null entry for a missing name.
        ASSERT_EQ(byName.count(e.name), 1u);
        std::pair<double, double> b;
        double value = 0;
        ASSERT_TRUE(ChannelBounds(byName[e.name], b, value, VariatorChannelInfo::kCurrentSlot));
        // The tolerance grows with the limit: 1e-9 for limits up to 1, but 0.01 for the planet
        // radius of 1e7.
        EXPECT_NEAR(b.first, e.low, 1e-9 * std::max(1.0, std::abs(e.low)));
        EXPECT_NEAR(b.second, e.high, 1e-9 * std::max(1.0, std::abs(e.high)));
    }
    for (const char* seed : {" random seed"})
        EXPECT_EQ(byName.count(seed), 1u) << seed;

    for (int run = 0; run < 1000; ++run)
    {
        const int from = run % 2, to = 1 - from;
        variator->run_mutation(from, to);
        for (long i = 0; i < variator->channels().getCount(); ++i)
        {
            std::pair<double, double> b;
            double value = 0;
            VariatorChannelInfo* c = variator->channels().at(i);
            // Seeds and channels that are not plain values are skipped.
            if (ChannelBounds(c, b, value, to))
            {
                EXPECT_GE(value, b.first) << c->name.c_str() << " run " << run;
                EXPECT_LE(value, b.second) << c->name.c_str() << " run " << run;
            }
        }
    }
}

TEST_F(SkyVariations, ASkyOfPicturesOffersItsBackgroundAloneAndTheWizardVariesADuplicateOfTheSky)
{
    sky->insert(new BitmapSkyLayer);
    std::unique_ptr<SkyVariator> variator = Variator();
    // Without a channel the loop below would check nothing and still pass.
    ASSERT_GT(variator->channels().getCount(), 0);
    // `rfind` with position 0 can match only at the start, so a result of 0 means that the name
    // begins with the prefix.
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
    ASSERT_EQ(varied->sky()->getCount(), 1);
    EXPECT_NE(g_cast<BitmapSkyLayer>(varied->sky()->at(0)), nullptr);
    wizard->DestroyWindow();
}

TEST_F(EmptySkyScene, InAnEmptySceneTheCommandMakesASkyInOneStepAndOpensTheWizardOnIt)
{
    ASSERT_EQ(StartSkyVariatorCommand::FirstSky(), nullptr);
    const int steps = undo.get_current();
    StartSkyVariatorCommand command;
    EXPECT_EQ(command.GetHelpID(), 121u);
    ASSERT_TRUE(command.activate());
    CompoundSky* sky = StartSkyVariatorCommand::FirstSky();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(undo.get_current(), steps + 1);
    // The command returns only success or failure, so the wizard is looked up by its window title.
    HWND window = ::FindWindowA(nullptr, "Variations Wizard");
    ASSERT_NE(window, nullptr);
    // Gives only a window object already attached to the handle, never a temporary wrapper, so the
    // cast sees the real wizard.
    auto* wizard = dynamic_cast<VariationsWizard*>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(wizard, nullptr);
    auto* varied = dynamic_cast<SkyVariator*>(wizard->variator());
    ASSERT_NE(varied, nullptr);
    ASSERT_NE(varied->sky(), nullptr);
    EXPECT_EQ(varied->sky()->getCount(), sky->getCount());
    // Closed before the second run, so that the lookup by title there cannot find this window
    // again.
    wizard->DestroyWindow();

    // A second run finds that sky and makes none.
    ASSERT_TRUE(command.activate());
    EXPECT_EQ(undo.get_current(), steps + 1);
    if (HWND again = ::FindWindowA(nullptr, "Variations Wizard"))
        CWnd::FromHandlePermanent(again)->DestroyWindow();
    // Creating the sky was a single step, so a single undo leaves the scene without one.
    undo.Undo();
    EXPECT_EQ(StartSkyVariatorCommand::FirstSky(), nullptr);
}
