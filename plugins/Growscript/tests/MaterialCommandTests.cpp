// Materials of plants and renderable objects, colours of constant-colour
// shaders and lights, and the pictures and mappings of texture shaders.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"

#include "image/PixelMap.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/vegetation/Plant.h"

#include <string>

namespace
{
// Gives scripts three objects to work on, found by label: a plant with two constant-colour
// materials, a plant with an empty table, and a mesh with no shader. Values runs a script on them
// and returns the numbers it wrote, while the tests compare the C++ objects directly for what the
// script changed. ScriptTextures adds a texture shader to the mesh.
class ScriptMaterials : public scripttest::ScriptScene
{
protected:
    ScriptMaterials()
    {
        plant = new Plant;
        plant->set_label("plant");
        Shader* shaders[] = {new ConstantColorShader(RGB_Color(10, 20, 30), "first"),
                             new ConstantColorShader(RGB_Color(40, 50, 60), "second")};
        plant->set_materials(new MaterialsTable(2, shaders));
        G3D_Object::Scene()->insert(plant);
        bare = new Plant;
        bare->set_label("bare");
        // The table is there but empty, which is the case where SET_MATERIAL falls back to the
        // object's own shader.
        bare->set_materials(new MaterialsTable);
        G3D_Object::Scene()->insert(bare);
        mesh = new BilinearMesh(2, 2);
        mesh->set_label("mesh");
        G3D_Object::Scene()->insert(mesh);
    }
    /// The written line of the values after `setup`, each "%f" or "%d".
    std::string Values(const std::string& setup, const std::string& values,
                       const std::string& one = "%d")
    {
        // Only commas outside parentheses separate values: "a, GET_MATERIAL(p, 1)" needs two
        // formats, not three.
        std::string format = one;
        int depth = 0;
        for (char c : values)
        {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == ',' && depth == 0)
                format += " " + one;
        }
        // The three handles are taken in this order right after the output file's 2, so p, e and m
        // are 3, 4 and 5 and the next new handle is 6. The numbers expected in the tests depend on
        // it.
        const scripttest::ScriptResult run = RunWriting(
            "VAR p = HANDLE(\"plant\"); VAR e = HANDLE(\"bare\"); VAR m = HANDLE(\"mesh\"); " +
            setup + " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        while (!written.empty() && written.back() == '\n')
            written.pop_back();
        return written;
    }
    // Looks the material up anew on each call, because SET_MATERIAL replaces the shader in a slot
    // and a pointer kept from before may be dead.
    Shader* Material(long n) const { return plant->get_materials()->at(n); }

    Plant* plant = nullptr;
    Plant* bare = nullptr;
    BilinearMesh* mesh = nullptr;
};

TEST_F(ScriptMaterials, SetRgbHoldsEachFractionToAByte)
{
    const struct
    {
        const char* r;
        int red;
    } cases[] = {{"0.5", 127}, {"1.5", 255}, {"-3", 0}, {"1", 255}};
    for (const auto& c : cases)
    {
        // The "0" is only there because Values has to write something; the script is run for what
        // it does to the material.
        Values(std::string("SET_RGB id = GET_MATERIAL(p, 0), r = ") + c.r + ", g = 0.2, b = 1;",
               "0");
        const RGB_Color colour = static_cast<ConstantColorShader*>(Material(0))->get_color();
        EXPECT_EQ(int(colour.red), c.red) << c.r;
        EXPECT_EQ(int(colour.green), 51) << c.r;
        EXPECT_EQ(int(colour.blue), 255) << c.r;
    }
    // A light takes it too; another object nothing.
    Values("VAR l = NEW(\"Light\", 0); SET_RGB id = l, r = 1, g = 0.5; SET_RGB id = m, r = 1;",
           "0");
    UniformLightSource3D* light = nullptr;
    for (long i = 0; i < G3D_Object::Scene()->getCount() && !light; ++i)
        light = g_cast<UniformLightSource3D>(G3D_Object::Scene()->at(i));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(int(light->getLightColor().red), 255);
    EXPECT_EQ(int(light->getLightColor().green), 127);
    // The script gave no b for the light, and a fraction left out counts as 0.
    EXPECT_EQ(int(light->getLightColor().blue), 0);
}

TEST_F(ScriptMaterials, MaterialsAreCountedAndNamedByHandle)
{
    // The mesh has no shader yet and counts 0, like the empty table; -1 is kept for a handle that
    // names no object.
    EXPECT_EQ(Values("", "NMATERIALS(p), NMATERIALS(e), NMATERIALS(m), NMATERIALS(0)"), "2 0 0 -1");
    // One handle for one material; none beyond the table or without a shader.
    EXPECT_EQ(Values("VAR a = GET_MATERIAL(p, 1);",
                     "a, GET_MATERIAL(p, 1), GET_MATERIAL(p, 0), GET_MATERIAL(p, 2),"
                     " GET_MATERIAL(p, -1), GET_MATERIAL(m, 0), GET_MATERIAL(99, 0)"),
              "6 6 7 -1 -1 -1 -1");
}

TEST_F(ScriptMaterials, SetMaterialPutsACopyIntoATableSlotOrAsTheShader)
{
    Shader* first = Material(0);
    // GPointer turns null when its shader is destroyed, so the test can see the former material
    // go. For slot 0 a plain pointer is enough, since that shader must stay the same one.
    GPointer former(Material(1));
    // A copy of the plant's own material 1 into slot 1: the former goes.
    Values("VAR old = GET_MATERIAL(p, 1); SET_MATERIAL id = p, material = old, n = 1;", "0");
    EXPECT_EQ(former.get(), nullptr);
    // The material passed in is the very shader being replaced, so the copy has to be made before
    // the former is released. The label shows that it was.
    ASSERT_NE(Material(1), nullptr);
    EXPECT_STREQ(Material(1)->get_label(), "second");
    EXPECT_EQ(Material(0), first);

    // n at the count (not 0) changes nothing.
    Values("SET_MATERIAL id = p, material = GET_MATERIAL(p, 0), n = 2;", "0");
    // The table has slots 0 and 1, so n = 2 neither adds a slot nor falls back to the plant's own
    // shader, as the next check shows.
    EXPECT_EQ(plant->get_materials()->getCount(), 2);
    EXPECT_EQ(plant->get_shaders(), nullptr);

    // An empty table and n 0: the copy becomes the plant's shader; so for
    // a mesh.
    EXPECT_EQ(Values("SET_MATERIAL id = e, material = GET_MATERIAL(p, 0);"
                     " SET_MATERIAL id = m, material = GET_MATERIAL(p, 1);",
                     "NMATERIALS(e), NMATERIALS(m), GET_MATERIAL(m, 0)"),
              "0 1 8");
    // The plant still counts 0 materials, because its count comes from the table alone, while the
    // mesh counts its shader as one. The pointer must differ from `first`, since the shader is a
    // copy.
    ASSERT_NE(bare->get_shaders(), nullptr);
    EXPECT_NE(bare->get_shaders(), first);
    EXPECT_STREQ(bare->get_shaders()->get_label(), "first");
    ASSERT_NE(mesh->get_shaders(), nullptr);
    EXPECT_STREQ(mesh->get_shaders()->get_label(), "second");

    // Not a shader: nothing.
    Values("SET_MATERIAL id = m, material = p;", "0");
    // The plant's handle is no material, so the shader set before stays.
    EXPECT_STREQ(mesh->get_shaders()->get_label(), "second");
}

using ScriptedObjectsDressed = scripttest::ScriptedObjects;

// Puts a texture shader on the mesh, where scripts reach it as GET_MATERIAL(m, 0). The base
// constructor has already made the mesh by then. The tests keep `texture` to compare the shader's
// own state with what the scripts read.
class ScriptTextures : public ScriptMaterials
{
protected:
    ScriptTextures()
    {
        texture = new AdvancedTextureShader;
        mesh->new_shaders(texture, true);
    }
    AdvancedTextureShader* texture = nullptr;
};

TEST_F(ScriptTextures, TheMappingIsWrittenAndReadBack)
{
    // The order of these 13 fields is the order of the numbers expected below. mirrorY is not set
    // by the script and reads 0; the last number is `valid`.
    const std::string all = "GET_TEXTURE_MAPPING.scaleX, GET_TEXTURE_MAPPING.scaleY,"
                            " GET_TEXTURE_MAPPING.siftX, GET_TEXTURE_MAPPING.siftY,"
                            " GET_TEXTURE_MAPPING.angle, GET_TEXTURE_MAPPING.softX,"
                            " GET_TEXTURE_MAPPING.softY, GET_TEXTURE_MAPPING.mirrorX,"
                            " GET_TEXTURE_MAPPING.mirrorY, GET_TEXTURE_MAPPING.supersampling,"
                            " GET_TEXTURE_MAPPING.maxSamples, GET_TEXTURE_MAPPING.cubic,"
                            " GET_TEXTURE_MAPPING.valid";
    EXPECT_EQ(Values("VAR t = GET_MATERIAL(m, 0);"
                     " SET_TEXTURE_MAPPING id = t, scaleX = 2, scaleY = 3, siftX = 0.25,"
                     " siftY = 0.5, angle = 0.75, softX = 0.125, softY = 0.375, mirrorX = 1,"
                     " supersampling = 50, maxSamples = 8, cubic = 1;"
                     " GET_TEXTURE_MAPPING id = t;",
                     all, "%f"),
              "2.000000 3.000000 0.250000 0.500000 0.750000 0.125000 0.375000 1.000000"
              " 0.000000 50.000000 8.000000 1.000000 1.000000");
    // Scripts give supersampling in percent and the shader holds a fraction: 50 is stored as 0.5
    // and read back as 50.
    EXPECT_DOUBLE_EQ(texture->get_supersampling(), 0.5);
    ASSERT_NE(g_cast<AdvancedMappingParameters>(texture->get_mapping()), nullptr);
    EXPECT_TRUE(g_cast<AdvancedMappingParameters>(texture->get_mapping())->cubic_mapping_enabled());

    // A handle that is no texture shader: "valid" 0, the rest as it was.
    EXPECT_EQ(Values("GET_TEXTURE_MAPPING id = GET_MATERIAL(m, 0);"
                     " GET_TEXTURE_MAPPING id = GET_MATERIAL(p, 0), scaleX = 7;",
                     "GET_TEXTURE_MAPPING.valid, GET_TEXTURE_MAPPING.scaleX"),
              "0 7");
    Values("SET_TEXTURE_MAPPING id = GET_MATERIAL(p, 0), scaleX = 9;", "0");
    // The scale is still the 2 set by the first script: the 9 was aimed at a constant-colour
    // shader, which has no mapping to change.
    EXPECT_EQ(texture->get_mapping()->get_x_scale(), 2);

    // In default mapping the stored shifts and angle read 0.
    texture->get_mapping()->set_default_mapping(true);
    EXPECT_EQ(Values("GET_TEXTURE_MAPPING id = GET_MATERIAL(m, 0);",
                     "GET_TEXTURE_MAPPING.siftX, GET_TEXTURE_MAPPING.siftY,"
                     " GET_TEXTURE_MAPPING.angle, GET_TEXTURE_MAPPING.valid"),
              "0 0 0 1");
}

TEST_F(ScriptTextures, SetTextureLoadsThePictureOfAFileThatExists)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::string convert = mrvtest::QuoteArgument(mrvtest::FindTool("convert"));
    // The size of 7 by 5 is unusual enough to show that the map came from this file.
    ASSERT_TRUE(mrvtest::RunCommand(convert + " -size 7x5 gradient:red-navy -type TrueColor " +
                                    mrvtest::QuoteArgument(File("tex.bmp"))));
    // The missing file is tried first, while the shader has no map yet; after a successful load a
    // null map could no longer show that nothing was loaded.
    Values("SET_TEXTURE id = GET_MATERIAL(m, 0), file = \"" + File("missing.bmp") + "\";", "0");
    EXPECT_EQ(texture->get_map(), nullptr);
    Values("SET_TEXTURE id = GET_MATERIAL(m, 0), file = \"" + File("tex.bmp") + "\";", "0");
    const PixelMap* picture = texture->get_map();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->get_width(), 7);
    EXPECT_EQ(picture->get_height(), 5);
}

// The served script runs while the object is drawn, with the object itself as handle 2. Reading
// works as usual: one material, handle 5 for it and -1 past the end. The commands that would
// change a material do nothing.
TEST_F(ScriptedObjectsDressed, ADrawingReadsItsObjectsMaterialsAndChangesNone)
{
    LSProceduralObject* object = AddObject();
    auto* red = new ConstantColorShader(RGB_Color(200, 0, 0), "red");
    object->add_material(red);
    // The other strips shade with the materials meanwhile.
    Serve(object, WriteLine("NMATERIALS(2)", "GET_MATERIAL(2, 0)", "GET_MATERIAL(2, 1)") +
                      "SET_RGB id = GET_MATERIAL(2, 0), g = 1;"
                      " SET_MATERIAL id = 2, material = GET_MATERIAL(2, 0);");
    // The script runs within this call, so its output and the materials can be checked only
    // afterwards.
    scripttest::DrawFilled(*object, 8, 8);
    EXPECT_EQ(Written(), scripttest::Numbers({1, 5, -1}) + "\n");
    // The same pointer shows that SET_MATERIAL put no copy in its place, and the green still at 0
    // that SET_RGB was ignored.
    EXPECT_EQ(object->material_at(0), red);
    EXPECT_EQ(red->get_color(), RGB_Color(200, 0, 0));
}
} // namespace
