// The variation channels with a given seed: level 0 and disabled channels,
// means of crossbreeding, mutation ranges, pairing of copied values; the
// nodes' placeholder channel and an unknown camera.
#include "app/editor/GEditorHandler.h"
#include "app/materials/Variator.h"

#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "math/ViewportRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
/// A handler node whose channels are made by the test.
class TestVariatorNode : public GEditorHandler, public VariatorNode
{
public:
    // When left empty, collect_channels() adds nothing, which is how the placeholder test gets a
    // node without channels.
    std::function<void(TGCollection<VariatorChannelInfo>&, VariatorNode*)> make;

    void collect_channels(TGCollection<VariatorChannelInfo>& list) override
    {
        if (make)
            make(list, this);
    }
};

// The caller owns the result. Red climbs by 10 per colour and the position by 0.1, so Gradient(3,
// 10) has reds 10, 20 and 30 at 0, 0.1 and 0.2; green and blue are the same throughout.
OrderedColorCollection* Gradient(int colors, unsigned char base)
{
    auto* gradient = new OrderedColorCollection;
    for (int i = 0; i < colors; ++i)
        gradient->insert(new OrderedColor(
            RGB_Color(static_cast<unsigned char>(base + 10 * i), 100, 200), 0.1 * i));
    return gradient;
}

/// One channel of each kind, parent slot 0 set apart from the target 5.
struct ChannelKind
{
    const char* kind;
    std::function<VariatorChannelInfo*()> make;
    // Compares two slots of one channel; the channel must be of the kind that make() returns,
    // since the casts inside are unchecked.
    std::function<bool(VariatorChannelInfo*, int, int)> same;
};

// Each make() returns a new channel that the caller must own, so a test can change one without
// touching the next. Slots 0 and 5 start out different, so finding them equal later proves that a
// copy took place.
std::vector<ChannelKind> ChannelKinds()
{
    return {
        {"float",
         []
         {
             auto* c = new ValueVariatorChannelInfo<float>(nullptr, "f");
             c->values[0] = 0.25f;
             c->values[5] = 0.75f;
             c->minimum = 0;
             c->maximum = 1;
             return c;
         },
         [](VariatorChannelInfo* c, int a, int b)
         {
             auto* f = static_cast<ValueVariatorChannelInfo<float>*>(c);
             return f->values[a] == f->values[b];
         }},
        {"seed",
         []
         {
             auto* c = new SeedVariatorChannelInfo(nullptr, "s");
             c->values[0] = 11;
             c->values[5] = 99;
             return c;
         },
         [](VariatorChannelInfo* c, int a, int b)
         {
             auto* s = static_cast<SeedVariatorChannelInfo*>(c);
             return s->values[a] == s->values[b];
         }},
        {"gradient",
         []
         {
             auto* c = new OrderedColorCollectionVariatorChannel(nullptr, "g");
             // Both gradients are freed when the lambda returns, while the slots are compared
             // later, so the slots need contents of their own.
             std::unique_ptr<OrderedColorCollection> parent(Gradient(3, 10));
             std::unique_ptr<OrderedColorCollection> target(Gradient(2, 90));
             c->set_ptr(parent.get());
             OrderedColorCollection* slot5 = c->gradient(5);
             slot5->copy(*target);
             // The channel must let go of the parent before it is freed. Slot 0 is filled
             // afterwards by hand, so that it holds the parent's colours without being bound to
             // it.
             c->set_ptr(nullptr);
             c->gradient(0)->copy(*parent);
             return c;
         },
         [](VariatorChannelInfo* c, int a, int b)
         {
             auto* g = static_cast<OrderedColorCollectionVariatorChannel*>(c);
             return *g->gradient(a) == *g->gradient(b);
         }},
    };
}

// Each test has to bring this back to where it began; the first test reads it as 1 for its
// original and 2 while one copy lives.
int gVariatorLiveTexts = 0;

/// A persistent object that counts its live copies.
class VariatorTestText : public GText
{
public:
    explicit VariatorTestText(const char* text = "") : GText(text) { ++gVariatorLiveTexts; }
    ~VariatorTestText() override { --gVariatorLiveTexts; }
    // The copy goes through the text constructor so that it is counted. An implicit copy would
    // skip the increment, yet its destructor would still decrement.
    GStreamable* clone(bool) const override { return new VariatorTestText(getText().c_str()); }
    G_DECLARE_META()
};

// Adds nothing to the base but a meta class of its own, which the registrator below can bind to
// the text class.
class VariatorTestTextHandler : public GEditorHandler
{
public:
    G_DECLARE_META()
};

// The seed is shared static state: setting it before each test makes the random draws repeatable,
// and clearing it afterwards keeps it from reaching tests outside this fixture.
class VariatorTest : public ::testing::Test
{
protected:
    void SetUp() override { VariatorChannelInfo::SetSeed(1234); }
    void TearDown() override { VariatorChannelInfo::ClearSeed(); }
};
} // namespace

G_IMPLEMENT_META(VariatorTestText, GText, nullptr)
G_IMPLEMENT_META(VariatorTestTextHandler, GEditorHandler, nullptr)

namespace
{
// Binds handler to text class during static initialisation; CreateEditorHandlerFor() in the first
// test relies on it. It stands below the two meta classes because objects in one source file are
// initialised in the order of their definitions.
GEditorRegistrator gVariatorTextBinding(&VariatorTestTextHandler::gMetaClass_,
                                        &VariatorTestText::gMetaClass_);
} // namespace

// Follows ownership through the live count: 1 with the original, 2 while the variator holds its
// copy, 1 after it ends, 2 again for the second variator's copy, and 1 once the test destroys that
// copy itself.
TEST_F(VariatorTest, WorksOnACopyAndFreesItUnlessTaken)
{
    VariatorTestText original("bark");
    std::unique_ptr<GEditorHandler> handler(GEditorHandler::CreateEditorHandlerFor(&original));
    ASSERT_TRUE(handler);
    {
        Variator variator(handler.get());
        ASSERT_TRUE(variator.handler());
        auto* copy = g_cast<VariatorTestText>(variator.handler()->get_object());
        ASSERT_TRUE(copy);
        EXPECT_NE(&original, copy);
        EXPECT_STREQ("bark", copy->getText().c_str());
        EXPECT_EQ(2, gVariatorLiveTexts);
    }
    EXPECT_EQ(1, gVariatorLiveTexts) << "the copy is freed with the variator";

    Variator base;
    std::unique_ptr<Variator> made(base.make_new_for(&original));
    ASSERT_TRUE(made);
    // From here the test owns the handler, so resetting the variator must leave both the handler
    // and its object alive.
    std::unique_ptr<GEditorHandler> taken(made->take_handler());
    made.reset();
    ASSERT_TRUE(taken);
    EXPECT_EQ(2, gVariatorLiveTexts) << "a taken copy outlives the variator";
    // The object is fetched while the handler still exists, as it is reached only through it.
    // Ending the handler does not free the object, so the test has to destroy it.
    GObject* copy = taken->get_object();
    taken.reset();
    GStreamable::destroy(g_cast<GStreamable>(copy));
    EXPECT_EQ(1, gVariatorLiveTexts);
}

TEST_F(VariatorTest, LevelZeroAndDisabledChannelsFollowTheParentOrKeepTheTarget)
{
    for (const ChannelKind& kind : ChannelKinds())
    {
        SCOPED_TRACE(kind.kind);
        std::unique_ptr<VariatorChannelInfo> still(kind.make());
        still->level = 0;
        // Slot 5 held another value than slot 0 beforehand, so equality afterwards can only come
        // from the copy.
        still->run_mutation(0, 5);
        EXPECT_TRUE(kind.same(still.get(), 0, 5)) << "level 0 copies the parent";

        std::unique_ptr<VariatorChannelInfo> off(kind.make());
        off->enabled = false;
        int parents[] = {0, 5};
        off->crossbreed(parents, 2, 3);
        // Slot 4 was never written, so it shows what slot 3 held at first. Had the seeds 11 and 99
        // been averaged, slot 3 would hold 55 instead.
        EXPECT_TRUE(kind.same(off.get(), 3, 4)) << "crossbreeding keeps the target";
        // A disabled channel treats the two operations differently: crossbreeding leaves the
        // target slot alone, while mutation still passes the parent on.
        off->run_mutation(0, 5);
        EXPECT_TRUE(kind.same(off.get(), 0, 5)) << "mutation copies the parent";

        std::unique_ptr<VariatorChannelInfo> live(kind.make());
        live->level = 1;
        live->run_mutation(0, 5);
        // Only the float and the seed are required to move. The fixed seed gives the same draw on
        // every run, so this cannot fail now and then by chance.
        if (std::string(kind.kind) != "gradient")
            EXPECT_FALSE(kind.same(live.get(), 0, 5)) << "level 1 moves the value";
    }
}

TEST_F(VariatorTest, CrossbreedingAveragesSlotsAndTruncatesIntegers)
{
    SeedVariatorChannelInfo seeds(nullptr, "s");
    seeds.values[1] = 1;
    seeds.values[2] = 2;
    int parents[] = {1, 2};
    seeds.crossbreed(parents, 2, 3);
    // The mean of 1 and 2 is 1.5, which is cut to 1 and not rounded up to 2.
    EXPECT_EQ(1, seeds.values[3]);

    OrderedColorCollectionVariatorChannel gradients(nullptr, "g");
    // The parents differ in length: the cross has 3 colours, not the mean count of 4.
    const int counts[] = {3, 5, 4};
    for (int i = 0; i < 3; ++i)
    {
        // Slots 1 to 3 get the bases 0, 30 and 60; slot 0 stays out of the crossing.
        std::unique_ptr<OrderedColorCollection> g(
            Gradient(counts[i], static_cast<unsigned char>(30 * i)));
        gradients.gradient(i + 1)->copy(*g);
    }
    int three[] = {1, 2, 3};
    gradients.crossbreed(three, 3, 7);
    const OrderedColorCollection* cross = gradients.gradient(7);
    ASSERT_EQ(3, cross->getCount());
    // Colour i averages red 30 k + 10 i over k = 0, 1, 2.
    EXPECT_EQ(30 + 10 * 2, cross->at(2)->color.red);
    // All three parents have their third colour at 0.2, so the mean stays there; the tolerance
    // allows for floating-point rounding.
    EXPECT_NEAR(0.2, cross->at(2)->position, 1e-12);
    EXPECT_EQ(200, cross->at(0)->color.blue);
}

TEST_F(VariatorTest, MutationsAtLevelOneStayWithinEachRange)
{
    GFColor color(0.2f, 0.9f, 0.0f);
    TGCollection<VariatorChannelInfo> list;
    // Adds three float channels, one per component, at indexes 0 to 2. The int channel inserted
    // next is therefore the fourth, and the casts to float below must stop before it.
    AddFColorVariationChannels(list, nullptr, "sky", &color, 2.0f);
    auto* wide = new ValueVariatorChannelInfo<int>(nullptr, "n");
    wide->minimum = -50;
    wide->maximum = 70;
    wide->values[0] = 3;
    list.insert(wide);
    ASSERT_EQ(4, list.getCount());
    EXPECT_STREQ("sky:Green", list.at(1)->name.c_str());
    EXPECT_STREQ("sky:Blue", list.at(2)->name.c_str());
    std::unique_ptr<OrderedColorCollectionVariatorChannel> gradient(
        new OrderedColorCollectionVariatorChannel(nullptr, "g"));
    std::unique_ptr<OrderedColorCollection> source(Gradient(4, 0));
    gradient->set_ptr(source.get());
    gradient->exponent = 2.0f;
    gradient->level = 1;

    for (int run = 0; run < 1000; ++run)
    {
        // The slots swap roles on each run: run 0 goes from 0 to 1, run 1 from 1 to 0. Each
        // mutation thus starts from the last result, and the values can wander up to their bounds
        // over 1000 runs.
        const int from = run % 2, to = 1 - from;
        for (long i = 0; i < list.getCount(); ++i)
        {
            list.at(i)->level = 1;
            list.at(i)->run_mutation(from, to);
        }
        gradient->run_mutation(from, to);
        for (int c = 0; c < 3; ++c)
        {
            const float v = static_cast<ValueVariatorChannelInfo<float>*>(list.at(c))->values[to];
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
        ASSERT_GE(wide->values[to], -50);
        ASSERT_LE(wide->values[to], 70);
        // Mutation may move colours and positions but must keep the number of colours.
        ASSERT_EQ(4, gradient->gradient(to)->getCount());
    }
    // The channels target the colour's components in red, green, blue order.
    for (int c = 0; c < 3; ++c)
        list.at(c)->select_variant(0);
    // Run 999 wrote into slot 0, and select_variant(0) stores that slot in the bound colour. Index
    // 1 is green, and a plain copy allows an exact comparison.
    EXPECT_EQ(static_cast<ValueVariatorChannelInfo<float>*>(list.at(1))->values[0], color.green);
    gradient->select_variant(1);
    // Selecting a variant writes the slot back into the gradient given to set_ptr().
    EXPECT_TRUE(*source == *gradient->gradient(1));
}

TEST_F(VariatorTest, AGivenSeedRepeatsTheVariants)
{
    auto run = []
    {
        // Seeding inside the lambda restarts the sequence on each call, in place of the fixture's
        // seed. Both calls must also draw in the same order, first the double and then the seed,
        // for the pairs to match.
        VariatorChannelInfo::SetSeed(77);
        ValueVariatorChannelInfo<double> channel(nullptr, "d");
        channel.maximum = 10;
        SeedVariatorChannelInfo seed(nullptr, "s");
        channel.run_mutation(0, 1);
        seed.run_mutation(0, 1);
        return std::make_pair(channel.values[1], seed.values[1]);
    };
    EXPECT_EQ(run(), run());
}

TEST_F(VariatorTest, ValuesAreCopiedOnlyBetweenChannelsOfOneKindAndName)
{
    ValueVariatorChannelInfo<float> target(nullptr, "a");
    ValueVariatorChannelInfo<float> sameName(nullptr, "a");
    ValueVariatorChannelInfo<float> otherName(nullptr, "b");
    SeedVariatorChannelInfo otherKind(nullptr, "a");
    OrderedColorCollectionVariatorChannel gradient(nullptr, "a");
    sameName.values[9] = 0.5f;
    otherName.values[9] = 0.7f;
    // Neither a numeric conversion nor a reinterpretation of these bits would give 0, so the check
    // below catches both ways of taking an int for a float.
    otherKind.values[9] = 1065353216; // the bits of 1.0f
    target.copy_value(2, &otherName, 9);
    target.copy_value(2, &otherKind, 9);
    target.copy_value(2, &gradient, 9);
    // This copy is allowed, but slot 12 was never set and holds 0, so the target still reads 0. It
    // shows that the given source slot is the one read.
    target.copy_value(2, &sameName, 12);
    EXPECT_EQ(0.0f, target.values[2]);
    target.copy_value(2, &sameName, 9);
    EXPECT_EQ(0.5f, target.values[2]);
}

TEST_F(VariatorTest, NodesWithoutChannelsGetAConstPlaceholder)
{
    TestVariatorNode parent;
    // With no make function the list would stay empty; the node then gets one group entry in its
    // place.
    parent.collect_channels_with_subnodes();
    ASSERT_EQ(1, parent.channels().getCount());
    EXPECT_TRUE(parent.channels().at(0)->group);
    EXPECT_TRUE(parent.channels().at(0)->name == ": const");

    TestVariatorNode seeded;
    int value = 42;
    // Binds the channel to the local value, which must outlive it: collecting reads 42 into the
    // current slot, and selecting slot 4 writes 5 back.
    seeded.make = [&value](TGCollection<VariatorChannelInfo>& list, VariatorNode* node)
    { SeedVariatorChannelInfo::Add(list, node, "seed", &value); };
    seeded.collect_channels_with_subnodes();
    ASSERT_EQ(1, seeded.channels().getCount());
    auto* seed = static_cast<SeedVariatorChannelInfo*>(seeded.channels().at(0));
    EXPECT_FALSE(seed->group);
    // The node has two base classes whose addresses can differ, so the test casts to the very base
    // that the channel stores.
    EXPECT_EQ(static_cast<VariatorNode*>(&seeded), seed->node);
    EXPECT_EQ(42, seed->values[VariatorChannelInfo::kCurrentSlot]);
    seed->values[4] = 5;
    seeded.select_variant(4);
    EXPECT_EQ(5, value);
    EXPECT_EQ(static_cast<GEditorHandler*>(&seeded), seeded.get_handler());
}

TEST_F(VariatorTest, AnUnknownCameraNameGivesFalse)
{
    CameraParameters_Info info;
    EXPECT_FALSE(Variator::get_camera_info_by_name(info, "no such camera"));
    // A variator without a handler has its default picture width but nothing to draw, so
    // get_picture() returns null, as does making a variator for no object.
    Variator variator;
    EXPECT_EQ(200, variator.picture_width());
    EXPECT_EQ(nullptr, variator.get_picture(1, 0, 0, false));
    EXPECT_EQ(nullptr, variator.make_new_for(nullptr));
}
