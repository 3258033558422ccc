// The mappers and extrude plug-ins as the application loads them: their
// classes and the offer of the modifier come with them and go when they
// are unloaded.
#include "app/commands/GeneralCommand.h"
#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"
#include "scene3d/ExternalObjectModifier.h"

#include <gtest/gtest.h>

namespace
{
// Walks the chain of registered modifiers and compares class names, since the class itself lives
// in a plug-in this program is not linked against.
bool MappingModifierOffered()
{
    for (const GModifierRegistrator* r = GModifierRegistrator::First(); r; r = r->next())
        if (std::string(r->modifier_class()->getName()) == "MappingModifier")
            return true;
    return false;
}
} // namespace

TEST(MapperPlugins, LoadWithTheirClassesAndTakeThemAwayWhenUnloaded)
{
    const char* const classes[] = {
        "PlanarMappingShader", "UVModifierShader", "UVModifierShaderHandler", "PlanarMapHandler",
        "MappingModifier",     "ExtrudeShader",    "ExtrudeShaderHandler"};
    // The application's libraries are loaded before any plug-in.
    ASSERT_EQ(GMetaClass::FindByName("GeneralCommand"), &GeneralCommand::gMetaClass_);
    // None of the names may be known yet, or finding them after the load would not show that the
    // plug-ins brought them.
    for (const char* name : classes)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
    HMODULE mappers = LoadLibraryA(mrvtest::InProgramFolder("mappers.mxm").c_str());
    ASSERT_NE(mappers, nullptr) << MrvGetLoadError();
    HMODULE extrude = LoadLibraryA(mrvtest::InProgramFolder("extrude.mxm").c_str());
    ASSERT_NE(extrude, nullptr) << MrvGetLoadError();
    for (const char* name : classes)
        EXPECT_NE(GMetaClass::FindByName(name), nullptr) << name;
    EXPECT_TRUE(MappingModifierOffered());
    // The page for a shader is found through the registered classes, so the handler must have come
    // with the shader.
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName("UVModifierShader")),
              GMetaClass::FindByName("UVModifierShaderHandler"));
    GRTTIObject* shader = GMetaClass::BuildByName("ExtrudeShader");
    ASSERT_NE(shader, nullptr);
    // The object goes before its library does: its destructor and virtual table lie in the
    // plug-in's code, which FreeLibrary may unmap.
    shader->getMetaClass()->destroyObject(shader);
    FreeLibrary(extrude);
    FreeLibrary(mappers);
    // A class still found here would point into unloaded memory.
    for (const char* name : classes)
        EXPECT_EQ(GMetaClass::FindByName(name), nullptr) << name;
    EXPECT_FALSE(MappingModifierOffered());
}
