// The waterfall's creation in the headless top view of the manipulation
// fixture: the creator's context, one click and one undo step for the
// waterfall and its two arrows, and the scene-tree items of both.
#include "plugins/Cataract/CataractModule.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cataract/WaterfallCreation.h"

#include "app/viewports/tests/ManipulationFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace manipulationtest;

namespace
{
struct WaterfallCreating : Tool
{
    std::vector<G3D_Object*> Children()
    {
        std::vector<G3D_Object*> out;
        for (short i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            out.push_back(G3D_Object::Scene()->at(i));
        return out;
    }
    template <class T> std::vector<T*> Of()
    {
        std::vector<T*> out;
        for (G3D_Object* o : Children())
            if (T* t = g_cast<T>(o))
                out.push_back(t);
        return out;
    }
    G3DObjectSelectorItem* Item(G3D_Object* o)
    {
        return g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(o));
    }
};

void CollectModuleClasses(const GMetaClass& meta, void* data)
{
    if (meta.getModule() == g_hCataractModule)
        static_cast<std::vector<std::string>*>(data)->push_back(meta.getName());
}
} // namespace

TEST(CataractModule, RegistersItsClassesInOrder)
{
    std::vector<std::string> names;
    GMetaClass::ForEach(&CollectModuleClasses, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"DirArrow", "DirArrowSelectorItem",
                                               "Waterfall2SelectorItem", "WaterFall2",
                                               "CreateWaterfall2Context", "WaterFall2Creator"}));
}

TEST_F(WaterfallCreating, AClickPlacesAWaterfallWithBothArrowsInOneUndoStep)
{
    ASSERT_TRUE(port);
    WaterFall2Creator creator;
    G3D_Object_List none;
    creator.create_objects(none);
    ASSERT_STREQ(Current(), "CreateWaterfall2Context");
    const long steps = undo.getCount();
    Click(GPoint(kWidth / 2 + 50, kHeight / 2));
    EXPECT_EQ(undo.getCount(), steps + 1);
    ASSERT_EQ(Of<WaterFall2>().size(), 1u);
    WaterFall2* w = Of<WaterFall2>()[0];
    EXPECT_FALSE(w->auxiliary());
    const std::vector<DirArrow*> arrows = Of<DirArrow>();
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(std::set<DirArrow*>(arrows.begin(), arrows.end()),
              (std::set<DirArrow*>{w->getGravObj(), w->getWindObj()}));
    EXPECT_NEAR(w->get_shift_vector().x, 5, 1e-9);
    ExpectNear(w->getGravObj()->get_shift_vector(), w->get_shift_vector() + Vector3D(0, 0, -200));
    EXPECT_TRUE(w->callbacks_attached());

    // The items: arrows move only and stay in the scene tree; the
    // waterfall scales along Y.
    G3DObjectSelectorItem* arrow_item = Item(w->getGravObj());
    ASSERT_TRUE(g_cast<DirArrowSelectorItem>(arrow_item));
    EXPECT_FALSE(arrow_item->isEnableDelete());
    EXPECT_FALSE(arrow_item->isEnableDuplicate());
    EXPECT_EQ(arrow_item->getShiftRestrictions(), G3DObjectSelectorItem::AllAxes);
    EXPECT_EQ(arrow_item->getScaleRestrictions(), 0);
    EXPECT_EQ(arrow_item->getRotateRestrictions(), 0);
    G3DObjectSelectorItem* waterfall_item = Item(w);
    ASSERT_TRUE(g_cast<Waterfall2SelectorItem>(waterfall_item));
    EXPECT_EQ(waterfall_item->getScaleRestrictions(), G3DObjectSelectorItem::AxisY);
    EXPECT_TRUE(waterfall_item->isEnableDelete());

    undo.Undo();
    EXPECT_TRUE(Of<WaterFall2>().empty());
    EXPECT_TRUE(Of<DirArrow>().empty());
    EXPECT_FALSE(w->callbacks_attached()) << "a removed waterfall listens to nothing";
    undo.Redo();
    EXPECT_EQ(Of<WaterFall2>(), (std::vector<WaterFall2*>{w}));
    EXPECT_EQ(Of<DirArrow>().size(), 2u);
    EXPECT_TRUE(w->callbacks_attached());
}
