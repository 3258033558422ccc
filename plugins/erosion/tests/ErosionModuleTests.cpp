// The module's class table: both modifiers are the module's, and its name
// table gives the modifier and its pages their display names.
#include "plugins/erosion/ErosionModule.h"

#include "gui/NamesMapper.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <gtest/gtest.h>

#include <utility>

TEST(ErosionModule, BothModifiersAreTheModulesAndTheModelIsNamed)
{
    for (const char* name : {"ErosionByParticle", "LandscapeErosion"})
    {
        const GMetaClass* meta = GMetaClass::FindByName(name);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_TRUE(meta->isKindOf(MeshModifierBehaviour::gMetaClass_)) << name;
        EXPECT_EQ(meta->getModule(), g_hErosionModule) << name;
    }
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hErosionModule, 64500);
    for (const auto& [name, shown] :
         {std::pair{"ErosionByParticle", "Landscape Erosion Model"},
          std::pair{"ErosionEditorHandler", "Landscape Erosion Model"},
          std::pair{"ErosionAddParametersHandler", "Additional Controls"}})
        EXPECT_STREQ(NamesMapper::user_name_for(GMetaClass::FindByName(name)), shown) << name;
    NamesMapper::Reset();
}
