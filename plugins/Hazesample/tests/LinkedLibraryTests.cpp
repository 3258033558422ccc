// A plug-in loaded by name brings the plug-in libraries it links: their
// static initialisers (left to LoadLibrary) run before its own, once.
#include "plugins/Hazesample/Hazesample.h"

#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LinkedPluginLibraries, StartWithThePluginThatBringsThem)
{
    // The colour library is not linked here: only the post filters bring it.
    const GClassID gamma(0x48756531, 0x47616D61);
    ABE_Fabric& fabric = ABE_Fabric::getFabric();
    EXPECT_EQ(fabric.find_by_classID(gamma), nullptr);
    const long prototypes = fabric.getCount();

    HMODULE module = LoadLibraryA(mrvtest::InProgramFolder("Postfilter.mxm").c_str());
    ASSERT_NE(module, nullptr) << MrvGetLoadError();
    EXPECT_NE(fabric.find_by_classID(gamma), nullptr);
    EXPECT_NE(GMetaClass::FindByName("GammaCorrectionFilter"), nullptr);
    // The haze library, linked here too, registered its prototype once.
    const long afterFirst = fabric.getCount();
    EXPECT_EQ(afterFirst, prototypes + 2);

    // Loading a linked library by mask, as the application does, runs
    // nothing twice.
    HMODULE colours = LoadLibraryA(mrvtest::InProgramFolder("Huesample.abe").c_str());
    ASSERT_NE(colours, nullptr) << MrvGetLoadError();
    EXPECT_EQ(fabric.getCount(), afterFirst);
    FreeLibrary(colours);
    FreeLibrary(module);
}
