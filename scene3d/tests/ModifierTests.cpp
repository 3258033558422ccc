// Modifiers: application at frames, ownership, registrators and records.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/GSUSInfo.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

using namespace scenetest;

TEST(Modifier, EnabledOnesApplyAndAllFollowFrames)
{
    G3D_Object o;
    auto* on = new CountingModifier;
    auto* off = new CountingModifier;
    off->setEnable(0);
    o.attach_modifier(on);
    o.attach_modifier(off);
    EXPECT_EQ(on->get_owner(), &o);
    // Each attached modifier is told the frame, also the disabled one, but only the enabled one is
    // applied.
    o.go_to_frame(12, GAnimationTrack::first_field);
    EXPECT_EQ(on->applied, 1);
    EXPECT_EQ(off->applied, 0);
    EXPECT_EQ(on->last_frame, 12);
    EXPECT_EQ(off->last_frame, 12);
    // apply_modifiers returns true only when a modifier it applied reports a change, which the
    // test steers through changes.
    on->changes = 0;
    EXPECT_FALSE(o.apply_modifiers());
    on->changes = 1;
    EXPECT_TRUE(o.apply_modifiers());
}

TEST(Modifier, DetachOnlyFromItsOwner)
{
    G3D_Object a;
    G3D_Object b;
    auto* m = new CountingModifier;
    a.attach_modifier(m);
    b.detach_modifier(m);
    EXPECT_EQ(a.get_modifiers().getCount(), 1);
    // Watches m without keeping it alive: detaching from the true owner destroys the modifier, and
    // m must not be used after that.
    GPointer alive(m);
    a.detach_modifier(m);
    EXPECT_EQ(a.get_modifiers().getCount(), 0);
    EXPECT_FALSE(alive);
}

TEST(Modifier, RecordKeepsModifiersAndOwners)
{
    G3D_Object o;
    auto* m = new CountingModifier;
    m->setEnable(0);
    o.attach_modifier(m);
    o.attach_modifier(new CountingModifier);
    std::unique_ptr<G3D_Object, void (*)(G3D_Object*)> back(
        ReadRecord(WriteRecord(o)), [](G3D_Object* p) { GStreamable::destroy(p); });
    ASSERT_TRUE(back);
    G3D_Modifiers_List& list = back->get_modifiers();
    ASSERT_EQ(list.getCount(), 2);
    // The first was disabled and the second was not, so the flags also show that the order is
    // kept.
    EXPECT_EQ(list.at(0)->isEnable(), 0);
    EXPECT_EQ(list.at(1)->isEnable(), 1);
    EXPECT_EQ(list.at(0)->get_owner(), back.get());
    EXPECT_TRUE(g_cast<CountingModifier>(list.at(0)));
}

TEST(Modifier, Version0RecordSetsTheInputScale)
{
    ompstream os;
    os.writeByte(0);
    os.writeDWord(0);
    // Moves the input scale away from 1 first, so that the value of 1 afterwards can only come
    // from the reading.
    GInputScaleScope hundredth(GSUSInfo::Scale() * 0.01);
    ASSERT_NE(GSUSInfo::InputScale(), 1.0);
    CountingModifier m;
    impstream is(os.buffer(), os.length());
    m.read(is);
    EXPECT_EQ(m.isEnable(), 0);
    EXPECT_DOUBLE_EQ(GSUSInfo::InputScale(), 1.0);
}

TEST(Modifier, RegistratorsChooseByClass)
{
    const GMetaClass& object = G3D_Object::gMetaClass_;
    const GMetaClass& group = G3D_Group::gMetaClass_;
    const GMetaClass& modifier = CountingModifier::gMetaClass_;
    GClassDictionary d;
    {
        // Without the exact flag a registration for G3D_Object also serves the derived G3D_Group,
        // and it ends with the registrator.
        GModifierRegistrator loose(&modifier, &object, false);
        EXPECT_TRUE(ExternalObjectModifier::SelectModifiersListFor(&group, d));
        EXPECT_TRUE(d.contains(&modifier));
    }
    EXPECT_FALSE(ExternalObjectModifier::SelectModifiersListFor(&group, d));
    {
        GModifierRegistrator first(&modifier, &group, true);
        GModifierRegistrator exact(&modifier, &object, true);
        // New registrators go in at the head of the chain, so the latest is first. middle takes
        // the head and leaves it again without disturbing the link behind exact.
        EXPECT_EQ(GModifierRegistrator::First(), &exact);
        EXPECT_EQ(exact.next(), &first);
        EXPECT_TRUE(ExternalObjectModifier::SelectModifiersListFor(&object, d));
        {
            GModifierRegistrator middle(&modifier, &object, false);
        }
        EXPECT_EQ(exact.next(), &first);
        // Both registrations are exact and neither is for G3D_Scene, so nothing fits, and what the
        // previous call left in d is cleared.
        ExternalObjectModifier::SelectModifiersListFor(&G3D_Scene::gMetaClass_, d);
        EXPECT_TRUE(d.isEmpty());
    }
    SuspendedDestruction::DestroyAll();
}
