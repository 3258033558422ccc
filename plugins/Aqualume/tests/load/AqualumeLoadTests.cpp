// The Fresnel water plug-in loaded as the application loads it, into a
// program that holds the application library already: its shader comes
// with it, with the water-sample library it links, and goes when it is
// unloaded.
#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <gtest/gtest.h>

TEST(AqualumeModule, UnloadingRemovesEveryRegistration)
{
    ASSERT_EQ(GMetaClass::FindByName("EnvironMapShader"), &EnvironMapShader::gMetaClass_);
    HMODULE aqualume = LoadLibraryA(mrvtest::InProgramFolder("Aqualume.mxm").c_str());
    ASSERT_NE(aqualume, nullptr) << MrvGetLoadError();
    const GMetaClass* meta = GMetaClass::FindByName("WaterPhotometryShader");
    ASSERT_NE(meta, nullptr);
    // A shader built by name lives and dies while the module is loaded.
    GRTTIObject* shader = meta->buildObject();
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->cast_to_(EnvironMapShader::gTypeInfo_), nullptr);
    meta->destroyObject(shader);
    FreeLibrary(aqualume);
    for (const char* name :
         {"WaterPhotometryShader", "FrenselWaterHandler", "WaterPhotometryHandler",
          "WaterColorsHandler", "ShallowLightingHandler"})
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
}
