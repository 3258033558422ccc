// The module's class table: each class derives from the base the
// application finds it by, and the module's name tables
// give the modifiers their display names and hide the border behaviour.
#include "plugins/Landshaper/LandshaperModule.h"

#include "app/viewports/CreationCommands.h"
#include "gui/NamesMapper.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <gtest/gtest.h>

#include <string>

TEST(LandshaperModule, EveryClassDerivesFromItsBaseInTheModule)
{
    struct Entry
    {
        const char* name;
        const GMetaClass* base;
    } table[] = {
        {"SmoothingInAreas", &MeshModifierBehaviour::gMetaClass_},
        {"TerraceMaker", GMetaClass::FindByName("SmoothingInAreas")},
        {"AdvancedFootprints", GMetaClass::FindByName("SmoothingInAreas")},
        {"SkinInAreas", GMetaClass::FindByName("SmoothingInAreas")},
        {"BoundaryConditions", &MeshModifierBehaviour::gMetaClass_},
        {"LandscapeErosionModel", &MeshModifierBehaviour::gMetaClass_},
        {"RollingParticles", GMetaClass::FindByName("LandscapeErosionModel")},
        {"LandscapeCreator", GMetaClass::FindByName("G3D_Creator")},
        {"CreateLandscapeCommand", &CreateObjectCommand::gMetaClass_},
        {"MakeSkinCommand", &GeneralCommand::gMetaClass_},
        {"SmoothLandscapeCommand", &GeneralCommand::gMetaClass_},
        {"ClearSkinCommand", &GeneralCommand::gMetaClass_},
    };
    for (const Entry& e : table)
    {
        const GMetaClass* meta = GMetaClass::FindByName(e.name);
        ASSERT_NE(meta, nullptr) << e.name;
        ASSERT_NE(e.base, nullptr) << e.name;
        EXPECT_TRUE(meta->isKindOf(*e.base)) << e.name;
        EXPECT_EQ(meta->getModule(), g_hLandshaperModule) << e.name;
    }
}

TEST(LandshaperModule, TheNameTablesNameTheModifiersAndHideTheBorder)
{
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hLandshaperModule, 64500);
    const struct
    {
        const char* name;
        const char* shown;
    } names[] = {{"TerraceMaker", "Terraces Maker"},
                 {"SmoothingInAreas", "Smoothing in Areas"},
                 {"AdvancedFootprints", "Footprints in Area"},
                 {"SkinInAreas", "Skin in Area"},
                 {"RollingParticles", "Landscape Erosion Type II"},
                 {"MakeSkinCommand", "Make Skin"},
                 {"ClearSkinCommand", "Flatten Landscape"}};
    for (const auto& n : names)
        EXPECT_STREQ(NamesMapper::user_name_for(GMetaClass::FindByName(n.name)), n.shown) << n.name;
    EXPECT_STREQ(
        (const char*)NamesMapper::category_name_for(GMetaClass::FindByName("BoundaryConditions")),
        (const char*)NamesMapper::hiddenClassesCategory);
    NamesMapper::Reset();
}
