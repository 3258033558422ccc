// The module as the application sees it: the shader's meta-class, its
// strings and the display names its name table gives.
#include "plugins/Aqualume/AqualumeModule.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <utility>

// Starts from names and text alone: each class is looked up by its name in the meta-class
// registry, the strings are loaded from the module's resources, and a shader is built through its
// meta-class. Registration, resources and display names are thus checked without constructing the
// shader directly.
TEST(AqualumeModule, RegistersTheShaderItsEditorsAndTheirNames)
{
    const struct
    {
        const char* name;
        const char* base;
    } rows[] = {
        {"WaterPhotometryShader", "EnvironMapShader"},
        {"FrenselWaterHandler", "EnvironmentMapHandler"},
        {"WaterPhotometryHandler", "AdjustWaterShadersPreviewHandler"},
        {"WaterColorsHandler", "AdjustWaterShadersPreviewHandler"},
        {"ShallowLightingHandler", "AdjustWaterShadersPreviewHandler"},
    };
    for (const auto& row : rows)
    {
        const GMetaClass* m = GMetaClass::FindByName(row.name);
        // Asserted, not expected, because the checks below dereference the pointer.
        ASSERT_NE(m, nullptr) << row.name;
        EXPECT_STREQ(m->getTypeInfo().name(), row.name);
        ASSERT_NE(m->getBase(), nullptr);
        EXPECT_STREQ(m->getBase()->getName(), row.base);
        EXPECT_EQ(m->getModule(), g_hAqualumeModule);
    }
    const GMetaClass* meta = GMetaClass::FindByName("WaterPhotometryShader");
    EXPECT_EQ(meta, &WaterPhotometryShader::gMetaClass_);
    // The shader's editor is the Fresnel water node; the other three are
    // its children only.
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(meta),
              GMetaClass::FindByName("FrenselWaterHandler"));

    // Texts are compared exactly, so the trailing space of 70 and 71 counts; the curve captions in
    // the page tests read "Surface Color Red", with the channel after that space.
    const std::pair<unsigned, const char*> strings[] = {
        {66, "Phong Component"},
        {67, "Reflected Light Intensity"},
        {68, "Polarization"},
        {69, "Refraction Index"},
        {70, "Surface Color "},
        {71, "Deep Color "},
        {72, "Deep at"},
        {64500, "WaterPhotometryShader=(Fresnel Water) WaterPhotometryHandler=(Components Mixing) "
                "WaterColorsHandler=(Colors/Depth) FrenselWaterHandler=(Fresnel Water) "
                "ShallowLightingHandler=(Lighting at Shallows) FrenselWaterHandler=(Fresnel "
                "Water)"},
    };
    for (const auto& [id, text] : strings)
    {
        char buffer[1024] = {0};
        // LoadStringA returns the number of characters copied, and 0 when the module has no such
        // string.
        ASSERT_GT(LoadStringA(g_hAqualumeModule, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, text);
    }

    // With the module's names loaded a new shader is labelled "Fresnel
    // Water", and builds by its name with the defaults.
    NamesMapper::Reset();
    // The mapper is static state shared by the whole process, hence the reset before loading and
    // again at the end of the test.
    NamesMapper::InitializeFromMXM(g_hAqualumeModule, 64500);
    EXPECT_EQ(NamesMapper::user_name_for(meta), "Fresnel Water");
    GRTTIObject* object = meta->buildObject();
    ASSERT_NE(object, nullptr);
    auto* shader = static_cast<WaterPhotometryShader*>(object);
    EXPECT_EQ(shader->get_label(), "Fresnel Water");
    EXPECT_EQ(shader->GetType(), EnvironMapShader::PlaneMap);
    EXPECT_EQ(shader->getSnellCoeff(), 1.33);
    // The header initialises m_DeepDepth to 0.0, so the 10 read here was set while the shader was
    // being built.
    EXPECT_EQ(double(shader->getDepth()), 10.0);
    EXPECT_EQ(RGB_Color(shader->getSurfaceColor()), RGB_Color(218, 218, 218));
    // The meta-class that built the object also destroys it.
    meta->destroyObject(object);
    NamesMapper::Reset();
}
