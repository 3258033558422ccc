// The shadow-map and light commands: who owns a shadow map before, during
// and after an insertion or a deletion (a map dropped with its command is
// destroyed, which the weak pointers here and the sanitizer build see), the
// shadows of each light type kept across a switch and its undo and redo,
// and the targeting switch.
#include "app/commands/LightCommands.h"

#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using LightHolder = std::unique_ptr<UniformLightSource3D, GStreamableDestroyer>;
using Watch = TGPointer<ShadowMaskCommon>;

/// An undo buffer of its own and a spot light.
struct LightCommands : ::testing::Test
{
    LightCommands()
        : light(new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                         Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0))
    {
        // The buffer installed earlier is kept and put back by the destructor, so a test's
        // commands land in `undo` and a later test finds the earlier state.
        before = UndoBuffer::Set(&undo);
        ObjectSelector::Install(&selector);
    }
    ~LightCommands() override
    {
        // Flushing comes first: commands left by a test may still refer to the light, and the
        // members, the light among them, are destroyed only after this body has run.
        undo.flush();
        UndoBuffer::Set(before);
        ObjectSelector::Install(nullptr);
    }
    ShadowsCollection& shadows() { return light->get_shadows(); }
    // A snapshot in collection order, so comparing two of them checks both which shadows are held
    // and their places. The pointers own nothing and may outlive their shadows.
    std::vector<ShadowMaskCommon*> Held()
    {
        std::vector<ShadowMaskCommon*> held;
        for (long i = 0; i < shadows().getCount(); ++i)
            held.push_back(shadows().at(i));
        return held;
    }
    // An empty list counts as not alive; otherwise a test that had collected no shadows would pass
    // without checking anything.
    static bool Alive(const std::vector<Watch>& watches)
    {
        for (const Watch& w : watches)
            if (!w)
                return false;
        return !watches.empty();
    }
    // Keeps the order of the watches, so the result can be compared directly with Held().
    static std::vector<ShadowMaskCommon*> Of(const std::vector<Watch>& watches)
    {
        std::vector<ShadowMaskCommon*> held;
        for (const Watch& w : watches)
            held.push_back(w.get());
        return held;
    }
    std::vector<Watch> Watches()
    {
        std::vector<Watch> watches;
        for (ShadowMaskCommon* m : Held())
            watches.emplace_back(m);
        return watches;
    }
    // Null is answered with false before the search is asked. The index it fills in is not needed
    // here.
    bool Holds(const ShadowMaskCommon* mask)
    {
        long index = 0;
        return mask && shadows().search(mask, index);
    }
    /// The one shadow the light holds beyond `had`.
    ShadowMaskCommon* Added(const std::vector<ShadowMaskCommon*>& had)
    {
        // Looks through the whole collection instead of taking the last entry, so it does not
        // depend on where a command inserts. Null when nothing was added.
        for (ShadowMaskCommon* m : Held())
            if (std::find(had.begin(), had.end(), m) == had.end())
                return m;
        return nullptr;
    }
    // Adds straight to the light, without a command, so the undo buffer knows nothing of this map.
    // The last entry is taken as the new one, and the light owns it.
    ShadowMaskCommon* AddMap()
    {
        light->addShadowMap(true);
        return shadows().at(shadows().getCount() - 1);
    }

    // Members are destroyed in reverse order: the light goes first, while the selector and the
    // buffer, by then flushed, still exist.
    UndoBuffer undo;
    UndoBuffer* before = nullptr;
    ObjectSelector selector;
    LightHolder light;
};

TEST_F(LightCommands, AnInsertedMapBelongsToTheLightOnlyWhileTheInsertionIsInEffect)
{
    // This count hides the fixture's `before`, the saved undo buffer, within the test.
    const long before = shadows().getCount();
    const std::vector<ShadowMaskCommon*> had = Held();
    auto* command = new InsShadMapCommand;
    command->set_params(nullptr, light.get(), true);
    // From here on the command is not the test's to delete: after a successful Do() the undo
    // buffer holds it until a flush.
    ASSERT_TRUE(command->Do());
    ASSERT_EQ(shadows().getCount(), before + 1);
    const Watch map(Added(had));
    ASSERT_NE(dynamic_cast<ShadowMap*>(map.get()), nullptr);

    undo.Undo();
    EXPECT_FALSE(Holds(map.get()));
    EXPECT_EQ(shadows().getCount(), before);
    ASSERT_TRUE(map) << "the undone command keeps the map";
    undo.Redo();
    EXPECT_TRUE(Holds(map.get()));

    // Dropped while done: the light keeps its map.
    undo.flush();
    ASSERT_TRUE(map);
    EXPECT_TRUE(Holds(map.get()));

    // Dropped while undone: the map dies with the command.
    const std::vector<ShadowMaskCommon*> held = Held();
    // The snapshot above already contains the first map, so Added() can only find the one this
    // second insertion brings.
    auto* second = new InsShadMapCommand;
    second->set_params(nullptr, light.get(), false);
    ASSERT_TRUE(second->Do());
    const Watch other(Added(held));
    ASSERT_TRUE(other);
    undo.Undo();
    ASSERT_TRUE(other);
    undo.flush();
    EXPECT_FALSE(other);
    EXPECT_EQ(Held(), held);
}

TEST_F(LightCommands, ADeletedShadowComesBackOnUndoAndDiesWithTheDoneDeletion)
{
    // Two maps, so that the deleted one is not last. With n shadows at the start, they sit at n
    // and n + 1; the undo must put the first back at n, and appending it behind the second would
    // fail the comparison with `all`.
    const Watch first(AddMap());
    const Watch second(AddMap());
    const std::vector<ShadowMaskCommon*> all = Held();
    auto* command = new DelShadMapCommand;
    command->set_params(&shadows(), first.get());
    ASSERT_TRUE(command->Do());
    EXPECT_FALSE(Holds(first.get()));
    EXPECT_EQ(shadows().getCount(), long(all.size()) - 1);
    ASSERT_TRUE(first);

    undo.Undo();
    EXPECT_EQ(Held(), all) << "the same shadow, in its place";
    undo.Redo();
    EXPECT_FALSE(Holds(first.get()));

    undo.flush();
    EXPECT_FALSE(first) << "the deletion in effect owned the shadow";
    EXPECT_TRUE(second);
    EXPECT_TRUE(Holds(second.get()));
}

TEST_F(LightCommands, DeletingAShadowTheCollectionDoesNotHoldFailsAndKeepsIt)
{
    UniformLightSource3D other(UniformLightSource3D::Spot, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                               RGB_Color(255, 255, 255), 1.0);
    other.addShadowMap(true);
    const Watch foreign(other.get_shadows().at(other.get_shadows().getCount() - 1));
    const Watch own(AddMap());
    const std::vector<ShadowMaskCommon*> held = Held();
    const long others = other.get_shadows().getCount();

    // Each case spoils one input: a live shadow held by a different collection, a null shadow, and
    // a null collection with a valid shadow.
    const struct
    {
        const char* what;
        ShadowsCollection* collection;
        ShadowMaskCommon* shadow;
    } cases[] = {
        {"another light's shadow", &shadows(), foreign.get()},
        {"no shadow", &shadows(), nullptr},
        {"no collection", nullptr, own.get()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* command = new DelShadMapCommand;
        command->set_params(c.collection, c.shadow);
        // Undo and Redo are tried on a command that was never done, and must come before Do(),
        // since its failure destroys the command.
        EXPECT_FALSE(command->Undo());
        EXPECT_FALSE(command->Redo());
        EXPECT_FALSE(command->Do()); // a failed command discards itself
        // The discarded command must not take the shadow it was given with it, as it would if it
        // claimed ownership before the removal succeeded.
        EXPECT_TRUE(foreign);
        EXPECT_TRUE(own);
        EXPECT_EQ(Held(), held);
        EXPECT_EQ(other.get_shadows().getCount(), others);
    }
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(LightCommands, EachLightTypeGetsItsOwnShadowsBackAcrossUndoAndRedo)
{
    AddMap();
    const std::vector<Watch> spot = Watches();
    auto* command = new SwitchLightTypeCommand;
    command->Set(light.get(), UniformLightSource3D::Point);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(light->getLightType(), UniformLightSource3D::Point);
    ASSERT_TRUE(Alive(spot)) << "the spot light's shadows are parked";
    for (const Watch& w : spot)
        EXPECT_FALSE(Holds(w.get()));

    // The point light gets a map of its own beside those it made.
    AddMap();
    // Taken after the direct AddMap(), so the undo has to park what the light holds at that
    // moment, including a map the command did not see during Do().
    const std::vector<Watch> point = Watches();

    // The second round shows that the two sets are exchanged whole each time, with nothing lost or
    // doubled after a full cycle.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        undo.Undo();
        EXPECT_EQ(light->getLightType(), UniformLightSource3D::Spot);
        EXPECT_EQ(Held(), Of(spot));
        ASSERT_TRUE(Alive(point));
        undo.Redo();
        EXPECT_EQ(light->getLightType(), UniformLightSource3D::Point);
        EXPECT_EQ(Held(), Of(point));
        ASSERT_TRUE(Alive(spot));
    }

    // The parked shadows die with the command.
    undo.flush();
    for (const Watch& w : spot)
        EXPECT_FALSE(w);
    EXPECT_TRUE(Alive(point));
}

TEST_F(LightCommands, CommandsWithoutTheirLightFailAndChangeNothing)
{
    // As with the deletion, Undo and Redo are called before Do(), because the failed Do() ends the
    // command's life.
    auto* type = new SwitchLightTypeCommand;
    type->Set(nullptr, UniformLightSource3D::Point);
    EXPECT_FALSE(type->Undo());
    EXPECT_FALSE(type->Redo());
    EXPECT_FALSE(type->Do());
    auto* targeting = new SwitchTargetingCommand;
    targeting->Set(nullptr, false);
    EXPECT_FALSE(targeting->Undo());
    EXPECT_FALSE(targeting->Redo());
    EXPECT_FALSE(targeting->Do());
    auto* insert = new InsShadMapCommand;
    insert->set_params(nullptr, nullptr, true);
    EXPECT_FALSE(insert->Do());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(LightCommands, TargetingIsSwitchedAndGivenBackByUndo)
{
    for (const bool wanted : {false, true})
    {
        SCOPED_TRACE(wanted);
        // Starts from the opposite value, so a command that did nothing would be noticed. For
        // wanted = false the flag runs true, false after Do, true after Undo, false after Redo.
        light->set_targeted(!wanted);
        auto* command = new SwitchTargetingCommand;
        command->Set(light.get(), wanted);
        ASSERT_TRUE(command->Do());
        EXPECT_EQ(light->get_targeted(), wanted);
        undo.Undo();
        EXPECT_EQ(light->get_targeted(), !wanted);
        undo.Redo();
        EXPECT_EQ(light->get_targeted(), wanted);
        // Empties the buffer before the next round sets the flag directly, which no undo step
        // records.
        undo.flush();
    }
}
} // namespace
