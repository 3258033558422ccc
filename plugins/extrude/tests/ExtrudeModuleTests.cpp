// The extrude module: its classes, the node registered for the shader, and
// their names.
#include "plugins/extrude/ExtrudeModule.h"

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"

#include <gtest/gtest.h>

// Checks the module's registrations by class name alone, without creating a shader or a handler.
// Each pointer is asserted before it is followed, so a missing class ends the test instead of
// crashing it.
TEST(ExtrudeModule, RegistersTheShaderAndItsNames)
{
    const GMetaClass* meta = GMetaClass::FindByName("ExtrudeShader");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->getModule(), g_hExtrudeModule);
    ASSERT_NE(meta->getBase(), nullptr);
    EXPECT_STREQ(meta->getBase()->getName(), "AdvancedBumpingShader");
    const GMetaClass* handler = GMetaClass::FindByName("ExtrudeShaderHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getModule(), g_hExtrudeModule);
    ASSERT_NE(handler->getBase(), nullptr);
    EXPECT_STREQ(handler->getBase()->getName(), "ShaderPropertyEditorHandler");
    // The shader's node: the texture node, registered for the shader.
    const GMetaClass* node = GMetaClass::FindByName("ExtrudeMainHandler");
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getBase(), nullptr);
    EXPECT_STREQ(node->getBase()->getName(), "TextureEditorHandler");
    // The lookup starts from the shader's meta-class and must find the node's handler, not the
    // amplitude's, which is only a child of that node.
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(meta), node);

    // NamesMapper is used through static calls, so its names outlive the test. The reset here
    // drops earlier ones, and the one at the end leaves none to later tests.
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hExtrudeModule, 64500);
    EXPECT_EQ(NamesMapper::user_name_for(meta), "Displacement Shader");
    EXPECT_EQ(NamesMapper::user_name_for(handler), "Displacement Amplitude");
    char names[512] = {0};
    ASSERT_GT(LoadStringA(g_hExtrudeModule, 64500, names, sizeof names), 0);
    // The adjacent literals join into one string, so the order of the entries and the single
    // spaces between them count too.
    EXPECT_STREQ(names, "ExtrudeMainHandler=(Displacement Shader) "
                        "ExtrudeShaderHandler=(Displacement Amplitude) "
                        "ExtrudeShader=(Displacement Shader)");
    NamesMapper::Reset();
}
