// The sky's variations: typed channels that keep to their bounds whatever
// the level and power, crossbreeding as averages, the variator's nodes over
// the sky's layers, its slots and drops, and a variant's picture rendered
// from a clone of the sky without leaving a light behind.
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/SkyEditorHandlers.h"
#include "plugins/sky/SkyLayerPages.h"
#include "plugins/sky/SkyVariator.h"
#include "plugins/sky/SunDiskWithHalo.h"

#include "app/commands/tests/CommandTestScene.h"
#include "image/PixelMap.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct SkyVariations : commandtest::SceneFixture
{
    SkyVariations()
    {
        sky = new CompoundSky;
        G3D_Object::Scene()->insert(sky);
        VariatorChannelInfo::SetSeed(1234);
    }
    ~SkyVariations() override
    {
        VariatorChannelInfo::ClearSeed();
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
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
    CompoundSky* sky = nullptr;
};
} // namespace

TEST_F(SkyVariations, MutationsKeepEveryChannelWithinItsBounds)
{
    struct Case
    {
        const char* what;
        float level;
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
        AddDoubleVariationChannel(list, nullptr, "r", &root, 0.0, 0.5, c.power,
                                  &SquareRootTransform::f);
        auto* n = static_cast<IntVariatorChannel*>(list.at(0));
        auto* r = static_cast<DoubleVariatorChannel*>(list.at(1));
        for (int run = 0; run < 10000; ++run)
        {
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
            ASSERT_LE(r->values[to], 0.25 + 1e-12);
        }
    }
}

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
    n->select_variant(5);
    EXPECT_EQ(whole, 1);
}

TEST_F(SkyVariations, TheVariatorHoldsTheNodesOfTheSkyAndOfItsVariedLayers)
{
    sky->insert(new RampLayer);
    sky->insert(new BitmapSkyLayer);
    sky->insert(new SunDiskWithHalo);
    std::unique_ptr<SkyVariator> variator = Variator();
    ASSERT_NE(variator->sky(), nullptr);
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
    EXPECT_EQ(channels.front(), " Background :Red");
    EXPECT_NE(std::find(channels.begin(), channels.end(), " sunset altitude"), channels.end());
    EXPECT_NE(std::find(channels.begin(), channels.end(), "spikes number"), channels.end());
    EXPECT_NE(std::find(channels.begin(), channels.end(), " color gradient"), channels.end());
}

TEST_F(SkyVariations, SlotsAndDropsKeepToTheCells)
{
    sky->m_background = GFColor(0.5f, 0.5f, 0.5f);
    std::unique_ptr<SkyVariator> variator = Variator();
    auto* red = static_cast<ValueVariatorChannelInfo<float>*>(variator->channels().at(0));
    red->values[3] = 0.9f;
    variator->set_as_current(9);
    EXPECT_FLOAT_EQ(red->values[9], 0.5f);
    variator->set_as_current(3);
    EXPECT_FLOAT_EQ(red->values[9], 0.9f);
    EXPECT_FALSE(variator->OnDrop(nullptr, 1, 10));
    EXPECT_FALSE(variator->OnDrop(nullptr, 2, 3));
    EXPECT_EQ(variator->OnDragOver(nullptr, 0, 3), 0u);
    std::unique_ptr<GStreamable> dragged(variator->get_draggable(3));
    auto* clone = g_cast<CompoundSky>(dragged.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->m_background.red, 0.9f);
    EXPECT_FLOAT_EQ(sky->m_background.red, 0.5f);
}

TEST_F(SkyVariations, APictureOfAVariantLeavesNoLightInTheScene)
{
    sky->insert(new RampLayer);
    const size_t lights = LightSource::gList.size();
    const GFColor ambient = LightSource::Ambient();
    std::unique_ptr<SkyVariator> variator = Variator();
    variator->set_picture_size(24, 16);
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    window->ShowWindow(SW_SHOW);
    EXPECT_EQ(variator->get_picture(10, 0, 0, false), nullptr);
    std::unique_ptr<PixelMap> picture(variator->get_picture(9, 0, 0, false));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(LightSource::gList.size(), lights);
    EXPECT_FLOAT_EQ(LightSource::Ambient().red, ambient.red);
    EXPECT_EQ(variator->get_picture(9, 0, 1, false), nullptr);
}
