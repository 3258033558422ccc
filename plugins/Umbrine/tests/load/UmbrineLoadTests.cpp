// The shadow plug-in loaded as the application loads it: its classes come
// with it and go when it is unloaded.
#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

TEST(UmbrineModule, UnloadingRemovesEveryRegistration)
{
    const char* names[] = {"ShadowShader", "ShadowOpacityShader", "ShadowContents",
                           "GShadowShaderHandler", "ShadowOpacityHandler"};
    // The scene library is loaded before any plug-in, as in the application.
    ASSERT_EQ(GMetaClass::FindByName("Shader"), &Shader::gMetaClass_);
    HMODULE umbrine = LoadLibraryA(mrvtest::InProgramFolder("Umbrine.mxm").c_str());
    ASSERT_NE(umbrine, nullptr) << MrvGetLoadError();
    for (const char* name : names)
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;
    FreeLibrary(umbrine);
    for (const char* name : names)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
}
