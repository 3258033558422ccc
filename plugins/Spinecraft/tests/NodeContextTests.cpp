// The "Move Nodes" tool: with a skeleton line selected it hands the view
// ports to the move-nodes context registered for the line's item, with
// anything else nothing changes; a registration lasts while its
// registrator lives.
#include "plugins/Spinecraft/NodeContexts.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/ObjectClassItems.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
// The move-nodes context of skeleton lines, as a plug-in registers one.
class SkeletonNodeMover : public SelectionContext
{
public:
    GString getDefaultContext() const override { return GString("MoveNodesSkeletonEditorContext"); }
    APP_ACTION_FRAME()
};
} // namespace

APP_ACTION_IMPLEMENT(SkeletonNodeMover, SelectionContext)

namespace
{
const MoveNodesSkeletonEditorContextRegistrator
    gSkeletonNodeMoves(&SkeletonNodeMover::gMetaClass_,
                       &ProjectableBrokenLine3DSelectorItem::gMetaClass_);

struct MoveNodesTool : commandtest::SceneFixture
{
    MoveNodesTool() { contexts.Init(); }

    void Select(std::initializer_list<G3D_Object*> objects)
    {
        SelectorItemList chosen;
        for (G3D_Object* o : objects)
            chosen.insert(CreateObjectSelectorItemFor(o));
        selector.new_selection(chosen);
    }
    const char* Current() const
    {
        AbstractContext* current = ContextManager::GetCurrentContext();
        return current ? current->getMetaClass()->getName() : "";
    }
    void Use(const char* name) { contexts.activate_context(GString(name), false); }
};
} // namespace

TEST_F(MoveNodesTool, SwitchesToTheContextRegisteredForTheSelectedLine)
{
    auto* line = new ProjectableBrokenLine3D;
    line->insert_last(Vector3D(0, 0, 0));
    line->insert_last(Vector3D(5, 0, 0));
    doc->insert(line);
    auto* other = new G3D_Object;
    doc->insert(other);
    const struct
    {
        G3D_Object* selected;
        const char* current;
    } cases[] = {
        {line, "SkeletonNodeMover"},
        {other, "SelectionContext"}, // nothing registered: the tool changes nothing
        {nullptr, "MoveNodesSkeletonEditorContext"},
    };
    for (const auto& c : cases)
    {
        Use("SelectionContext");
        if (c.selected)
            Select({c.selected});
        else
            selector.new_selection(SelectorItemList());
        Use("MoveNodesSkeletonEditorContext");
        EXPECT_STREQ(Current(), c.current);
    }
    // The tool's button stays down while the line's context works.
    Use("SelectionContext");
    Select({line});
    Use("MoveNodesSkeletonEditorContext");
    AbstractAction* tool =
        contexts.get_action_for_id(contexts.get_id(GString("MoveNodesSkeletonEditorContext")));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isActive());
}

TEST(MoveNodesRegistration, LastsWhileItsRegistratorLives)
{
    const GMetaClass& item = G3DObjectSelectorItem::gMetaClass_;
    EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(&item),
              nullptr);
    {
        MoveNodesSkeletonEditorContextRegistrator bound(&SkeletonNodeMover::gMetaClass_, &item);
        EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(&item),
                  &SkeletonNodeMover::gMetaClass_);
    }
    EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(&item),
              nullptr);
    EXPECT_EQ(MoveNodesSkeletonEditorContext::SelectMoveNodesSkeletonEditorContextFor(nullptr),
              nullptr);
}
