// Making rainbows from the creation menu: the entry "Rainbow" in "&Sky",
// the numbered labels of new rainbows, one undo step each, and the
// command's help id from the module's special build.
#include "plugins/rainbow/RainbowCreation.h"
#include "plugins/rainbow/RainbowModule.h"
#include "plugins/rainbow/ZivaBow.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/menus.h"
#include "platform/program/MenuItems.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
// Lets each test compare the whole set of rainbows in the scene with a list of expected labels.
struct RainbowScene : SceneFixture
{
    // Walks the scene's objects and keeps the labels of those that `g_cast` recognises as a
    // ZivaBow; other objects give null and are passed over.
    std::vector<std::string> Rainbows()
    {
        std::vector<std::string> labels;
        for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
            if (g_cast<ZivaBow>(it.object()))
                labels.push_back(it.object()->get_label());
        // Sorted so that the comparisons do not depend on the order in which the scene is
        // traversed.
        std::sort(labels.begin(), labels.end());
        return labels;
    }
};
} // namespace

TEST_F(RainbowScene, TwoCreationsAreNumberedAndUndoneOneByOne)
{
    ZivaBowCreator creator;
    // Steps are counted from here, so the test does not rely on the undo list being empty at the
    // start.
    const int before = undo.get_current();
    creator.create_it();
    creator.create_it();
    EXPECT_EQ(undo.get_current(), before + 2);
    EXPECT_EQ(Rainbows(), (std::vector<std::string>{"ZivaBow_0", "ZivaBow_1"}));
    // The latest creation is undone first: ZivaBow_1 goes and ZivaBow_0 stays.
    undo.Undo();
    EXPECT_EQ(Rainbows(), (std::vector<std::string>{"ZivaBow_0"}));
    undo.Undo();
    EXPECT_TRUE(Rainbows().empty());
    // Redo brings back the first creation under its old label, not under a fresh number.
    undo.Redo();
    EXPECT_EQ(Rainbows(), (std::vector<std::string>{"ZivaBow_0"}));
}

TEST_F(RainbowScene, ListedAsRainbowUnderSkyWithTheModulesHelpId)
{
    ZivaBowCreator creator;
    HMENU bar = ::CreateMenu();
    HMENU create = ::CreatePopupMenu();
    ::AppendMenuA(create, MF_STRING, G3D_MenuBasedClass::kCreatorsFirstId, "External creators");
    ::AppendMenuA(bar, MF_POPUP, UINT_PTR(create), "&Create");
    // The "External creators" entry carries the first creator id; in the expected text it is gone
    // and the "&Sky" submenu stands in its place.
    G3D_MenuBasedClass::FillMenu(bar, {&creator}, G3D_MenuBasedClass::kCreatorsFirstId);
    EXPECT_EQ(mrvtest::MenuItems(bar), "[&Create: [&Sky: 37144:Rainbow]]");
    ::DestroyMenu(bar);
    // Help number 40001 with the special build 14 in the bits from 20 on.
    EXPECT_EQ(creator.GetHelpID(), 40001ul | (14ul << 20));
}

TEST(RainbowModule, BuildsRainbowsByNameAndNamesItsClassesForTheUser)
{
    GRTTIObject* built = GMetaClass::BuildByName("ZivaBow_");
    ASSERT_NE(g_cast<ZivaBow>(built), nullptr);
    EXPECT_STREQ(built->getMetaClass()->getName(), "ZivaBow_");
    built->getMetaClass()->destroyObject(built);

    // The mapper's names are shared by the whole process, so they are cleared before loading the
    // module's and again at the end.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hRainbowModule, 64500);
    struct Case
    {
        const GMetaClass& meta;
        const char* shown;
    } const cases[] = {
        {CreateZivaBowCommand::gMetaClass_, "Create Rainbow"},
        // No display name: new rainbows are labelled by the class name.
        {ZivaBow::gMetaClass_, "ZivaBow_"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(static_cast<const char*>(NamesMapper::user_name_for(c.meta)), c.shown);
    NamesMapper::Reset();
}
