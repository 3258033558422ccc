// Binding a rain or a waterfall to a river: the assign-river contexts of
// both plug-ins, driven as the pick of a view port drives them, and their
// undoable commands.
#include "plugins/Ziva/Ziva.h"
#include "plugins/Ziva/ZivaAssignRiver.h"

#include "plugins/Ziva/tests/ZivaStage.h"

#include "plugins/Cataract/RiverAssignment.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "app/viewports/tests/ManipulationFixture.h"
#include "scene3d/selection/SelectionFilters.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace manipulationtest;

namespace
{
struct RiverBinding : Tool
{
    RiverBinding() { ObjectSelector::collect_selectable_groups(); }
    /// The filters made here go with the fixture.
    ~RiverBinding() override
    {
        delete ObjectSelector::m_FilterList;
        ObjectSelector::m_FilterList = nullptr;
    }
    GSelectionFilterList& Filters() { return *ObjectSelector::m_FilterList; }
    long Active() { return Filters().GetActiveFilter(); }
    long IndexOf(const GMetaClass& group)
    {
        for (long i = 0; i < Filters().getCount(); ++i)
            if (Filters().at(i)->getMetaClass() == &group)
                return i;
        return -1;
    }
    RiverAssignContext* Enter(const char* name, G3D_Object* target)
    {
        UseTool(name);
        auto* c = dynamic_cast<RiverAssignContext*>(ContextManager::GetCurrentContext());
        if (c)
            c->target = target;
        return c;
    }
};

// Each plug-in's object, how to read its river and its pair's context.
struct BindingKind
{
    const char* context;
    std::function<G3D_Object*()> make;
    std::function<RiverSurface*(G3D_Object*)> river_of;
};

const BindingKind kBindingKinds[] = {
    {"ZivaAssignRiverContext", [] { return static_cast<G3D_Object*>(new Ziva); },
     [](G3D_Object* o) { return g_cast<Ziva>(o)->get_river(); }},
    {"WF2AssignRiverContext", [] { return static_cast<G3D_Object*>(new WaterFall2); },
     [](G3D_Object* o) { return g_cast<WaterFall2>(o)->get_river(); }},
};
} // namespace

TEST_F(RiverBinding, APickedRiverIsBoundUndoablyAndTheFilterComesBack)
{
    ASSERT_TRUE(ObjectSelector::m_FilterList);
    const long geometry = IndexOf(SelectableGeometry::gMetaClass_);
    const long water = IndexOf(SelectableWaterObjects::gMetaClass_);
    ASSERT_GE(geometry, 0);
    ASSERT_GE(water, 0);
    for (const BindingKind& kind : kBindingKinds)
    {
        SCOPED_TRACE(kind.context);
        G3D_Object* object = kind.make();
        doc->insert(object);
        auto* river = zivatest::StraightRiver().release();
        doc->insert(river);
        auto* other = new G3D_Object;
        doc->insert(other);
        Filters().SetActiveFilter(geometry);

        RiverAssignContext* c = Enter(kind.context, object);
        ASSERT_TRUE(c);
        EXPECT_STREQ(Current(), kind.context);
        EXPECT_EQ(Active(), water) << "only water objects can be picked";
        const long steps = undo.getCount();
        ObjectSelectorItem* item = CreateObjectSelectorItemFor(river);
        c->proceed_selection(item);
        EXPECT_EQ(kind.river_of(object), river);
        EXPECT_STREQ(Current(), "SelectionContext");
        EXPECT_EQ(Active(), geometry);
        EXPECT_EQ(undo.getCount(), steps + 1);
        undo.Undo();
        EXPECT_EQ(kind.river_of(object), nullptr);
        undo.Redo();
        EXPECT_EQ(kind.river_of(object), river);

        // Another object or a rubber band binds nothing and ends the context.
        c = Enter(kind.context, object);
        ASSERT_TRUE(c);
        ObjectSelectorItem* not_water = CreateObjectSelectorItemFor(other);
        c->proceed_selection(not_water);
        EXPECT_EQ(kind.river_of(object), river);
        EXPECT_STREQ(Current(), "SelectionContext");
        EXPECT_EQ(Active(), geometry);
        c = Enter(kind.context, object);
        ASSERT_TRUE(c);
        SelectorItemList band;
        c->proceed_selection(band);
        EXPECT_EQ(kind.river_of(object), river);
        EXPECT_STREQ(Current(), "SelectionContext");
        EXPECT_EQ(Active(), geometry);
        EXPECT_EQ(undo.getCount(), steps + 1);

        // Left by another tool, the water objects stay the filter.
        Enter(kind.context, object);
        UseTool("SelectionContext");
        EXPECT_EQ(Active(), water);

        // With no group active the index stored last (when the geometry
        // was active) is restored.
        Filters().SetActiveFilter(long(-1));
        ASSERT_EQ(Active(), -1);
        c = Enter(kind.context, object);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->saved_filter, unsigned(geometry));
        c->proceed_selection(band);
        EXPECT_EQ(Active(), geometry);
    }
}

TEST_F(RiverBinding, ACommandOfAGoneObjectReportsFalseAndAnUndoDeletedRiverReadsEmpty)
{
    GOwned<RiverSurface> river = zivatest::StraightRiver();
    auto* rain = new Ziva;
    doc->insert(rain);
    auto* command = new ZivaAssignRiverCommand;
    command->target = rain;
    command->new_river = river.get();
    EXPECT_EQ(command->get_mask(), RiverAssignCommand::kUpdateMask);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(rain->get_river(), river.get());
    EXPECT_TRUE(rain->getRebuild());
    // The river deleted undoably: the command's reference reads empty.
    river->enableSmartPointers(false);
    EXPECT_EQ(command->new_river.get(), nullptr);
    river->enableSmartPointers(true);
    EXPECT_EQ(command->new_river.get(), river.get());

    ZivaAssignRiverCommand orphan;
    {
        Ziva gone;
        orphan.target = &gone;
    }
    orphan.new_river = river.get();
    EXPECT_FALSE(orphan.execute_command());
    EXPECT_FALSE(orphan.Redo());

    // A context that never stored an index restores the first group.
    ZivaAssignRiverContext fresh;
    ObjectSelector::m_FilterList->SetActiveFilter(long(-1));
    fresh.save_filter();
    fresh.restore_filter();
    EXPECT_EQ(ObjectSelector::m_FilterList->GetActiveFilter(), 0);
}
