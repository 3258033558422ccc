// The imported plants module as the application loads it: its classes, the
// offer of the wind, the scene-tree item, the importers, the display names
// and library category of its classes, and all of it gone after unloading.
#include "app/external/MenuBasedClasses.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Compares names rather than class pointers, so it can also be asked while the module is not
// loaded.
bool WindOffered()
{
    for (const GModifierRegistrator* r = GModifierRegistrator::First(); r; r = r->next())
        if (std::string(r->modifier_class()->getName()) == "PyPlantWind")
            return true;
    return false;
}

// Builds the importer just to ask for its menu text. An unknown name, or a class that is not an
// importer, gives an empty string, which fails the comparison in the test.
std::string MenuOf(const char* importer)
{
    GRTTIObject* built = GMetaClass::BuildByName(importer);
    auto* menu = g_cast<G3D_Importer>(built);
    GString name;
    if (menu)
        menu->menu_name(name);
    // Freed through the pointer that was built, not the cast one, so an object that is no importer
    // is released as well.
    if (built)
        built->getMetaClass()->destroyObject(built);
    return name.str();
}
} // namespace

TEST(GreenfetchModule, LoadsWithItsClassesAndTakesThemAwayWhenUnloaded)
{
    const char* const classes[] = {
        "PyPlantObject",   "PyGreenfetcher",       "PyPlantLibraryImporter",
        "PyPlantContents", "PyPlantArrayContents", "PyPlantClusterContents",
        "PyPlantWind",     "PyPlantSelectorItem"};
    // The classes must be absent first; otherwise finding them after the load would not show that
    // the module brought them.
    for (const char* name : classes)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
    HMODULE module = LoadLibraryA(mrvtest::InProgramFolder("Greenfetch.mxm").c_str());
    ASSERT_NE(module, nullptr) << MrvGetLoadError();
    for (const char* name : classes)
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;
    EXPECT_TRUE(WindOffered());
    const GMetaClass* plant = GMetaClass::FindByName("PyPlantObject");
    EXPECT_EQ(SelectObjectSelectorItemFor(plant), GMetaClass::FindByName("PyPlantSelectorItem"));
    EXPECT_EQ(MenuOf("PyGreenfetcher"), "QXT File into Scene...");
    EXPECT_EQ(MenuOf("PyPlantLibraryImporter"), "QXT Files into Library...");

    // The names come from the module's own resources, so this needs the module still loaded.
    NamesMapper::InitializeFromMXM(module, 64500u);
    EXPECT_STREQ(
        static_cast<const char*>(NamesMapper::user_name_for(GMetaClass::FindByName("PyPlantWind"))),
        "Wind in Trees");
    for (const char* contents :
         {"PyPlantContents", "PyPlantArrayContents", "PyPlantClusterContents"})
        EXPECT_STREQ(static_cast<const char*>(
                         NamesMapper::category_name_for(GMetaClass::FindByName(contents))),
                     "Imported Plants")
            << contents;

    // Class pointers fetched above belong to the module and are not used past this call; the
    // checks below look everything up by name again.
    FreeLibrary(module);
    for (const char* name : classes)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
    EXPECT_FALSE(WindOffered());
}
