// Commands that leave no undo step: the selection lock switches between
// the "Locked" and "All" filters whatever filter was active, and picking
// under the lock selects nothing; the texture rebuild renders the selected
// terrains' textures in the selection's order and skips other objects.
#include "app/commands/SelectionLockCommand.h"
#include "app/commands/TerrainCommands.h"
#include "app/commands/tests/CommandTestScene.h"

#include "scene3d/G3D_Object.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <vector>

using commandtest::SceneFixture;

namespace
{
/// Runs a fresh command of the class as the action manager does.
template <class Command> bool Activate()
{
    Command prototype;
    return prototype.activate();
}

struct NoUndoCommands : SceneFixture
{
    /// The filters the selector made go with it.
    ~NoUndoCommands() override
    {
        delete ObjectSelector::m_FilterList;
        ObjectSelector::m_FilterList = nullptr;
    }
};
} // namespace

TEST_F(NoUndoCommands, TheSelectionLockAlternatesWithAllWhateverWasActive)
{
    ASSERT_EQ(ObjectSelector::m_FilterList, nullptr);
    EXPECT_FALSE(Activate<ToggleSelectionLockCommand>()) << "no filters yet";
    selector.Init();
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    ASSERT_NE(filters, nullptr);
    ASSERT_GE(filters->getCount(), 2);
    filters->insert(new SelectableAll); // a third filter, as one chosen in the control
    constexpr long kNone = 99;          // an index outside: no filter active
    const struct
    {
        long active;
    } starts[] = {{0}, {2}, {kNone}};
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.active);
        filters->SetActiveFilter(start.active);
        ASSERT_TRUE(Activate<ToggleSelectionLockCommand>());
        EXPECT_EQ(filters->GetActiveFilter(), 1);
        EXPECT_EQ(selector.getSelectionMode() & 1u, 0u) << "picking is off under the lock";
        ASSERT_TRUE(Activate<ToggleSelectionLockCommand>());
        EXPECT_EQ(filters->GetActiveFilter(), 0);
        EXPECT_EQ(selector.getSelectionMode() & 1u, 1u);
    }
    EXPECT_FALSE(undo.canUndo());
    // Under the lock no object can be picked.
    auto* object = new G3D_Object;
    doc->insert(object);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(object);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(filters->canSelect(item));
    ASSERT_TRUE(Activate<ToggleSelectionLockCommand>());
    EXPECT_FALSE(filters->canSelect(item));
    ASSERT_TRUE(Activate<ToggleSelectionLockCommand>());
}

namespace
{
/// A terrain that notes when its texture is rendered.
class NotedTerrain : public ZMatrix
{
public:
    NotedTerrain(std::vector<const ZMatrix*>& log) : ZMatrix(2, 0, 0, 1, 1), log(log) {}
    bool create_global_texture() override
    {
        log.push_back(this);
        return true;
    }
    std::vector<const ZMatrix*>& log;
};
} // namespace

TEST_F(NoUndoCommands, TheTextureRebuildRendersTheSelectedTerrainsInTheSelectionsOrder)
{
    std::vector<const ZMatrix*> log;
    auto* first = new NotedTerrain(log);
    auto* second = new NotedTerrain(log);
    auto* other = new G3D_Object;
    for (G3D_Object* o : {static_cast<G3D_Object*>(first), static_cast<G3D_Object*>(second), other})
        doc->insert(o);
    // Nothing selected: success, nothing rendered.
    ASSERT_TRUE(Activate<HWRebuildGlobalTextureCommand>());
    EXPECT_TRUE(log.empty());
    SelectorItemList chosen;
    for (G3D_Object* o : {static_cast<G3D_Object*>(second), other, static_cast<G3D_Object*>(first)})
        chosen.insert(CreateObjectSelectorItemFor(o));
    selector.new_selection(chosen);
    ASSERT_TRUE(Activate<HWRebuildGlobalTextureCommand>());
    const std::vector<const ZMatrix*> order = {second, first};
    EXPECT_EQ(log, order);
    EXPECT_FALSE(undo.canUndo());
}
