// The module as the application sees it: its meta-classes under their
// registered names, its string table, and the names and library categories
// it gives the whole application.
#include "plugins/Patterna/PatternaModule.h"

#include "app/editor/GEditorHandler.h"
#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <string>

// Looks everything up by registered name, without the plug-in's C++ types: meta-classes through
// GMetaClass::FindByName, strings through LoadStringA on g_hPatternaModule, and editors, user
// names and categories through the registries that take those meta-classes. The registered names
// are therefore the keys that tie the tables of the four tests together, and renaming a class
// means changing it in several of them. The last test also fills the NamesMapper from the module's
// strings, so it resets that shared table before and after its work.
TEST(PatternaModule, RegistersItsClassesUnderTheirNames)
{
    struct Row
    {
        // The key for FindByName. It can differ from the C++ type: "Patterna0::RGBPhotometry"
        // finds the meta-class whose type record says PhongRGBPhotometryShader.
        const char* registered;
        const char* type_record;
        // The direct base by the name its own meta-class gives, so LocationIndicator must name
        // ExposureIndicator here and not Shader, which is one step further up.
        const char* base;
    };
    // The module's class table, in its order.
    const Row rows[] = {
        {"MaterialsComposition", "CompoundMaterial", "Shader"},
        {"CompoundMaterialHandler", "CompoundMaterialHandler", "ShaderEditorHandler"},
        {"ExposureShader", "ExposureShader", "FogShader"},
        {"ExposureShaderHandler", "ExposureShaderHandler", "FogEditorHandler"},
        {"ExposureIndicatorHandler", "ExposureIndicatorHandler", "ShaderEditorHandler"},
        {"LocationIndicatorHandler", "LocationIndicatorHandler", "ExposureIndicatorHandler"},
        {"ExposureIndicator", "ExposureIndicator", "Shader"},
        {"LocationIndicator", "LocationIndicator", "ExposureIndicator"},
        {"Patterna0::RGBPhotometry", "PhongRGBPhotometryShader", "PhongPhotometricShader"},
        {"Patterna0::SimplifiedLambertPhotometry", "SimplifiedLambertPhotometry",
         "PhongPhotometricShader"},
        {"Patterna0::PlanarCracksTexture", "PlanarCracksTexture", "Shader"},
        {"Patterna0::Fractalizer3D", "Fractalizer3D", "GObject"},
        {"PlanarCracksHandler", "PlanarCracksHandler", "ShaderEditorHandler"},
        {"RGBPhongHandler", "RGBPhongHandler", "ShaderEditorHandler"},
        {"SimpleLambertHandler", "SimpleLambertHandler", "ShaderEditorHandler"},
        {"SharpRipplesHandler", "SharpRipplesHandler", "AdjustWaterShadersPreviewHandler"},
        {"CausticsHandler", "CausticsHandler", "AdjustWaterShadersPreviewHandler"},
        {"CausticsDepthHandler", "CausticsDepthHandler", "GEditorHandler"},
        {"SharpRipplesFunction", "SharpRipplesFunction", "GObject"},
        {"SharpRipplesShader", "SharpRipplesShader", "Shader"},
        {"CausticsShader", "CausticsShader", "FogShader"},
        {"Remap S to Object Length", "StrechSCoordinateShader", "Shader"},
        {"Remap S to Length", "StrechSCoordinateHandler", "ShaderEditorHandler"},
    };
    // Each row is looked up by its name, so the order of the rows has no effect on the result.
    for (const Row& row : rows)
    {
        const GMetaClass* meta = GMetaClass::FindByName(row.registered);
        // A missing class ends the test here, because the lines below dereference the pointer; the
        // streamed name tells which row failed.
        ASSERT_NE(meta, nullptr) << row.registered;
        EXPECT_STREQ(meta->getTypeInfo().name(), row.type_record);
        ASSERT_NE(meta->getBase(), nullptr);
        EXPECT_STREQ(meta->getBase()->getName(), row.base) << row.registered;
        // The name must lead to this module's class and not to one that another module registered.
        EXPECT_EQ(meta->getModule(), g_hPatternaModule);
    }
}

TEST(PatternaModule, BindsTheEditorsOfItsShaders)
{
    // Handler first, edited class second, while the look-up below runs the other way, from the
    // class to its handler.
    const std::pair<const char*, const char*> bindings[] = {
        {"CompoundMaterialHandler", "MaterialsComposition"},
        {"ExposureShaderHandler", "ExposureShader"},
        {"ExposureIndicatorHandler", "ExposureIndicator"},
        {"LocationIndicatorHandler", "LocationIndicator"},
        {"PlanarCracksHandler", "Patterna0::PlanarCracksTexture"},
        {"RGBPhongHandler", "Patterna0::RGBPhotometry"},
        {"SimpleLambertHandler", "Patterna0::SimplifiedLambertPhotometry"},
        {"SharpRipplesHandler", "SharpRipplesShader"},
        {"CausticsHandler", "CausticsShader"},
        {"Remap S to Length", "Remap S to Object Length"},
    };
    // Meta-classes are compared by address. That the names resolve at all is shown by the class
    // table in the test above, which lists every name used here.
    for (const auto& [handler, object] : bindings)
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName(object)),
                  GMetaClass::FindByName(handler))
            << object;
    // The depth page is only a child of the caustics' node, and the
    // function and the fractalizer have no editor of their own.
    for (const char* name :
         {"CausticsDepthHandler", "SharpRipplesFunction", "Patterna0::Fractalizer3D"})
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(GMetaClass::FindByName(name)), nullptr)
            << name;
}

TEST(PatternaModule, StringsReadBackAsGiven)
{
    // Ids 1 to 3 are the part labels and 4 to 6 the method names that the page tests expect to see
    // on the nodes and in the indicator's list, so a changed text has to be changed there too.
    const std::pair<unsigned, const char*> strings[] = {
        {1, "Selector"},
        {2, "Component A"},
        {3, "Component B"},
        {4, "Overwrite"},
        {5, "Multiply"},
        {6, "Average"},
        {7, "Sharpness"},
        {8, "Turbulence"},
        {9, "Wave Length along Wind"},
        {10, "Wave Length across Wind"},
        {11, "Wind Azimuth"},
        {12, "Wind Speed"},
        {13, "Obertones Weight"},
        {14, "Relative Wave Length"},
        {15, "Relative Speed"},
        {64502, "[CausticsShader]:Underwater Media;[ExposureShader]:Postprocess Utility "
                "Shaders;[Postprocess Utility Shaders, Underwater Media]:Global Shaders;"},
    };
    for (const auto& [id, text] : strings)
    {
        // Cleared for each string, so that nothing of the previous one can be left behind the new
        // text.
        char buffer[4096] = {0};
        // LoadStringA returns the number of characters copied and 0 for an id that does not exist.
        // It cuts a text that does not fit, which the comparison below would then report.
        ASSERT_GT(LoadStringA(g_hPatternaModule, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, text);
    }
    char names[4096] = {0};
    // The table of user names is compared in three places: its start, one join between two
    // entries, and its end.
    ASSERT_GT(LoadStringA(g_hPatternaModule, 64500, names, sizeof names), 0);
    const std::string table(names);
    // A find position of 0 means that the table begins with this entry.
    EXPECT_EQ(table.find("Patterna0::RGBPhotometry=(Phong Photometry RGB) "), 0u);
    EXPECT_NE(table.find("ExposureShaderHandler=(Film response emulation)\nRemap S to Object "
                         "Length=(Strech S to Object Size)"),
              std::string::npos);
    // The last entry is 41 characters long: 20 for the class name, 1 for the equals sign and 20
    // for the bracketed text. The comparison holds only if no newline follows it.
    EXPECT_EQ(table.substr(table.size() - 41), "CausticsDepthHandler=(Depth & Dispersion)");
    char categories[4096] = {0};
    ASSERT_GT(LoadStringA(g_hPatternaModule, 64501, categories, sizeof categories), 0);
    EXPECT_EQ(std::string(categories).find("[AdvancedBumpingShader, NoisyBumping2D"), 0u);
}

TEST(PatternaModule, NamesAndCategoriesReachTheNamesMapper)
{
    NamesMapper::Reset();
    // The call is given just the id of the names' table, 64500, yet the categories are expected
    // after it as well.
    NamesMapper::InitializeFromMXM(g_hPatternaModule, 64500);
    EXPECT_EQ(NamesMapper::user_name_for(GMetaClass::FindByName("Remap S to Object Length")),
              "Strech S to Object Size");
    struct Entry
    {
        const char* name;
        const char* user_name;
        const char* category;
    };
    const Entry entries[] = {
        {"MaterialsComposition", "Compound Material", "Advanced Materials"},
        {"Patterna0::PlanarCracksTexture", "Planar Cracks", "Bumping"},
        {"Patterna0::RGBPhotometry", "Phong Photometry RGB", "Photometry/Reflection"},
        {"Patterna0::SimplifiedLambertPhotometry", "Simplified Lambert Photometry",
         "Photometry/Reflection"},
        {"ExposureIndicator", "Exposure Indicator", "Utility"},
        {"LocationIndicator", "Location Indicator", "Utility"},
        {"ExposureShader", "Film response emulation", "Postprocess Utility Shaders"},
        {"SharpRipplesShader", "Ocean Ripples", "Bumping"},
        {"CausticsShader", "Caustics", "Underwater Media"},
        {"Remap S to Object Length", "Strech S to Object Size", "Object dependent"},
    };
    for (const Entry& e : entries)
    {
        const GMetaClass* meta = GMetaClass::FindByName(e.name);
        ASSERT_NE(meta, nullptr) << e.name;
        EXPECT_EQ(NamesMapper::user_name_for(meta), e.user_name);
        EXPECT_EQ(NamesMapper::category_name_for(meta), e.category) << e.name;
    }
    // A category can lie in a category itself, and this overload takes its plain name. String
    // 64502 puts CausticsShader into "Underwater Media" and that into "Global Shaders", so the
    // second step is asked for here.
    EXPECT_EQ(NamesMapper::category_name_for(CString("Postprocess Utility Shaders")),
              "Global Shaders");
    EXPECT_EQ(NamesMapper::category_name_for(CString("Underwater Media")), "Global Shaders");
    // A class name works as the key too, without a meta-class: WaterPhotometryShader is not among
    // this module's classes.
    EXPECT_EQ(NamesMapper::category_name_for(CString("WaterPhotometryShader")),
              "Photometry/Reflection");
    // The mapper's table is process-wide; without this the module's names would still be there for
    // the tests that follow.
    NamesMapper::Reset();
}
