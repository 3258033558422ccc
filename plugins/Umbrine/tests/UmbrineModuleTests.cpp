// The module as the application sees it: its meta-classes under their
// names and bases, and the display names its string table gives.
#include "plugins/Umbrine/UmbrineModule.h"

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"

#include <gtest/gtest.h>

TEST(UmbrineModule, RegistersItsClassesAndTheirDisplayNames)
{
    const struct
    {
        const char* name;
        const char* base;
    } rows[] = {
        {"ShadowShader", "Shader"},
        {"ShadowOpacityShader", "ConstantOpacityShader"},
        {"ShadowContents", "Contents"},
        {"GShadowShaderHandler", "ShaderEditorHandler"},
        {"ShadowOpacityHandler", "ConstantOpacityEditorHandler"},
    };
    for (const auto& row : rows)
    {
        const GMetaClass* meta = GMetaClass::FindByName(row.name);
        ASSERT_NE(meta, nullptr) << row.name;
        EXPECT_STREQ(meta->getTypeInfo().name(), row.name);
        ASSERT_NE(meta->getBase(), nullptr);
        EXPECT_STREQ(meta->getBase()->getName(), row.base);
        EXPECT_EQ(meta->getModule(), g_hUmbrineModule);
    }
    // Each shader is edited by its own handler.
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName("ShadowShader")),
              GMetaClass::FindByName("GShadowShaderHandler"));
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName("ShadowOpacityShader")),
              GMetaClass::FindByName("ShadowOpacityHandler"));
    char names[512] = {0};
    ASSERT_GT(LoadStringA(g_hUmbrineModule, 64500, names, sizeof names), 0);
    EXPECT_STREQ(names,
                 "ShadowOpacityShader=(Shadow Opacity) ShadowOpacityHandler=(Shadow Opacity)");
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hUmbrineModule, 64500);
    EXPECT_EQ(NamesMapper::user_name_for(GMetaClass::FindByName("ShadowOpacityShader")),
              "Shadow Opacity");
    // Without an entry the shader's name is its class name.
    EXPECT_EQ(NamesMapper::user_name_for(GMetaClass::FindByName("ShadowShader")), "ShadowShader");
    NamesMapper::Reset();
}
