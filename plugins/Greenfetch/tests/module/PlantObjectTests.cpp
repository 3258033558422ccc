// The imported plant object: its material shaders, drawing in software
// and in boxes, builds that fail, its record in a project, and a job whose
// plant passes its time limit.
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"

#include "app/shell/CMRVScene.h"
#include "app/shell/tests/JobRun.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/extrude/ExtrudeShader.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A renderer that keeps the polygons and lines it gets.
class PlantRecorder : public rendertest::TestRenderer
{
public:
    PlantRecorder() : rendertest::TestRenderer(64, 64) {}
    void putLine(const Vector3D& a, const Vector3D& b) override { lines.push_back({a, b}); }
    void putBox(const GBox&) override { ++boxes; }
    // Copies each corner by value, so the tests can look at the polygon after the drawing call
    // that made it has returned.
    void putPolygon(GRenderablePolygon& poly, bool, bool) override
    {
        std::vector<SurfaceLocalParameters> corners;
        for (long k = 0; k < poly.getCount(); ++k)
            corners.push_back(*poly.at(k));
        polygons.push_back(corners);
    }
    std::vector<std::pair<Vector3D, Vector3D>> lines;
    std::vector<std::vector<SurfaceLocalParameters>> polygons;
    int boxes = 0;
};

// The normal is fixed along the engine's y, so positions and texture coordinates are all that
// differ between corners.
PlantVertex Corner(float x, float y, float z, float u, float v)
{
    PlantVertex p;
    p.x = x, p.y = y, p.z = z;
    p.nx = 0, p.ny = 1, p.nz = 0;
    p.u = u, p.v = v;
    return p;
}

// A quad of two triangles in the engine's x-z plane (the scene's x-y
// plane), its normals along the engine's y (the scene's z), so that the
// test camera, looking along the scene's +z, sees its back.
PlantGeom* Quad(bool twoSided, const PlantMaterial& material = PlantMaterial())
{
    // In the scene's axes the corners become (1, 1), (9, 1), (9, 9) and (1, 9) at height 0,
    // because the engine's z is negated into the scene's y.
    auto* g = new PlantGeom();
    g->vertices = {Corner(1, 0, -1, 0, 0), Corner(9, 0, -1, 1, 0), Corner(9, 0, -9, 1, 1),
                   Corner(1, 0, -9, 0, 1)};
    PlantObj obj;
    // Both triangles share the diagonal from corner 0 to corner 2 and keep the same winding, so
    // culling treats them alike.
    obj.indices = {0, 1, 2, 0, 2, 3};
    obj.twoSided = twoSided;
    g->objs.push_back(obj);
    g->materials.push_back(material);
    return g;
}

// A plant object on a hand-made geometry, without the engine's plant.
std::unique_ptr<PyPlantObject> PlantOn(PlantGeom* g)
{
    auto plant = std::make_unique<PyPlantObject>();
    plant->set_geometry(g);
    return plant;
}

// Null for a shader that is not a texture shader, so callers assert the result before they read
// its scales.
MappingParameters* MappingOf(Shader* s)
{
    auto* t = g_cast<TextureShader>(s);
    return t ? t->get_mapping() : nullptr;
}

// Returns the first child that casts to the type, in child order. A derived class matches too, so
// asking for a general texture shader can give an opacity shader.
template <class T> T* ChildOf(Shader& shader)
{
    for (long i = 0; i < shader.getCount(); ++i)
        if (auto* s = g_cast<T>(shader.at(i)))
            return s;
    return nullptr;
}

std::string Script(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads a script into the engine, trusts it unless told not to, and keeps the engine's plant
// in a new object that is built on first use.
std::unique_ptr<PyPlantObject> PlantOfScript(const std::string& script, bool trusted = true)
{
    IPlantEngine* engine = thePlantEngine();
    engine->clear();
    engine->setScript(script.data(), unsigned(script.size()));
    // Trust belongs to the text and is kept outside the object. The flag set at the end belongs to
    // the object alone, and it is set even when the text is left untrusted.
    if (trusted)
        ScriptConsent::TrustShipped(GString(script));
    char* block = nullptr;
    unsigned length = 0;
    // The engine makes the block and its length, and the object takes them below. From then on the
    // object no longer depends on what the engine holds.
    EXPECT_TRUE(engine->saveToMemory(block, length, -1));
    auto plant = std::make_unique<PyPlantObject>();
    plant->set_plant_data(block, int32_t(length));
    plant->set_script_allowed(true);
    return plant;
}
} // namespace

TEST(PlantObject, MaterialShadersFollowTheTexturesOfTheMaterial)
{
    // The strings are the textures given to the material, and the four flags tell which kinds of
    // child shader must come out of them.
    struct Case
    {
        const char* what;
        std::string color, alpha, blend;
        bool constant, texture, opacity, compound;
    };
    // A blend texture changes the structure: colour, blend and alpha then go into one compound
    // material, and no texture or opacity shader remains beside it.
    const Case cases[] = {
        {"plain colour", "", "", "", true, false, false, false},
        {"colour texture", "bark.png", "", "", false, true, false, false},
        {"colour and alpha", "leaf.png", "leafa.png", "", false, true, true, false},
        {"colour, blend and alpha", "a.png", "sel.png", "b.png", false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlantMaterial m;
        m.name = "Bark";
        // The channels are scaled by 255, cut to whole numbers and capped: 1 gives 255, 0.5 gives
        // 127 and 2 gives 255.
        m.r = 1, m.g = 0.5f, m.b = 2;
        m.colorTexture = c.color, m.alphaTexture = c.alpha, m.blendTexture = c.blend;
        Shader shader(Shader::MaterialShader);
        PyPlantObject::make_plant_material(m, shader);
        EXPECT_STREQ(shader.get_label().c_str(), "Bark");
        EXPECT_NE(ChildOf<PhongPhotometricShader>(shader), nullptr);
        auto* constant = ChildOf<ConstantColorShader>(shader);
        ASSERT_EQ(constant != nullptr, c.constant);
        if (constant)
            EXPECT_EQ(constant->get_color(), RGB_Color(255, 127, 255));
        auto* opacity = ChildOf<PictureOpacityShader>(shader);
        EXPECT_EQ(opacity != nullptr, c.opacity);
        AdvancedTextureShader* texture = nullptr;
        // Searched by hand, because an opacity shader is also an advanced texture shader and the
        // general search could return it in place of the colour texture.
        for (long i = 0; i < shader.getCount(); ++i)
        {
            auto* t = g_cast<AdvancedTextureShader>(shader.at(i));
            if (t && !g_cast<PictureOpacityShader>(t))
                texture = t;
        }
        EXPECT_EQ(texture != nullptr, c.texture);
        auto* compound = ChildOf<CompoundMaterial>(shader);
        ASSERT_EQ(compound != nullptr, c.compound);
        if (compound)
        {
            ASSERT_TRUE(compound->get_selector() && compound->get_component_a() &&
                        compound->get_component_b());
            EXPECT_STREQ(compound->get_component_a()->get_label().c_str(), "Component A");
            EXPECT_STREQ(compound->get_component_b()->get_label().c_str(), "Component B");
            EXPECT_STREQ(compound->get_selector()->get_label().c_str(), "Selector");
            MappingParameters* selector = MappingOf(compound->get_selector()->at(0));
            ASSERT_NE(selector, nullptr);
            EXPECT_FLOAT_EQ(selector->get_x_scale(), 1.0f);
            // The selector maps with a negative y scale, unlike the colour texture of the next
            // test, whose y scale stays positive.
            EXPECT_FLOAT_EQ(selector->get_y_scale(), -1.0f);
        }
    }
}

// The mapping takes the reciprocal of the material's scale, so 4 becomes 0.25. A scale of 0 has no
// reciprocal and gives 1, while the shift passes through unchanged.
TEST(PlantObject, TextureScalesInvertAndAZeroScaleMapsWithFactorOne)
{
    PlantMaterial m;
    m.colorTexture = "bark.png";
    m.scale_u = 0;
    m.scale_v = 4;
    m.shift_u = 0.25f;
    Shader shader(Shader::MaterialShader);
    PyPlantObject::make_plant_material(m, shader);
    MappingParameters* mapping = MappingOf(ChildOf<AdvancedTextureShader>(shader));
    ASSERT_NE(mapping, nullptr);
    EXPECT_FLOAT_EQ(mapping->get_x_scale(), 1.0f);
    EXPECT_FLOAT_EQ(mapping->get_y_scale(), 0.25f);
    EXPECT_FLOAT_EQ(mapping->get_x_shift(), 0.25f);
}

TEST(PlantObject, UnnamedMaterialsAreNumberedAndEngineAxesTurnIntoSceneAxes)
{
    auto* g = Quad(false);
    // Changed before the geometry is given to the plant, because the plant makes its materials
    // from the geometry at that moment.
    g->materials.resize(4);
    g->materials[2].name = "Leaf";
    g->objs[0].material = 3;
    PlantObj second;
    second.material = 2;
    g->objs.push_back(second);
    auto plant = PlantOn(g);
    // The table follows the objects and not the geometry's own list: four materials are there, two
    // objects use 3 and 2, and two entries come out in that order.
    ASSERT_EQ(plant->materials()->getCount(), 2);
    // The number in the label is the index of the material in the geometry, here 3, and not the
    // entry's place in the table.
    EXPECT_STREQ(plant->materials()->at(0)->get_label().c_str(), "Plant Material 3");
    EXPECT_STREQ(plant->materials()->at(1)->get_label().c_str(), "Leaf");

    const Vector3D up = PyPlantObject::engine_to_scene(0, 1, 0);
    EXPECT_EQ(up, Vector3D(0, 0, 1));
    // The turn takes (x, y, z) to (x, -z, y), so (1, 2, 3) gives (1, -3, 2) and the engine's y
    // axis points up along the scene's z.
    EXPECT_EQ(PyPlantObject::engine_to_scene(1, 2, 3), Vector3D(1, -3, 2));
}

TEST(PlantObject, BackFacesAreCulledUnlessTwoSidedOrDisplaced)
{
    struct Case
    {
        const char* what;
        bool twoSided;
        bool displaced;
        size_t polygons;
    };
    // The camera sees the quad from behind, so a one-sided plant loses both triangles. Two-sided
    // or displaced, it keeps both, even though the displaced case is still marked one-sided.
    const Case cases[] = {
        {"one-sided from behind", false, false, 0},
        {"two-sided", true, false, 2},
        {"displaced", false, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlantMaterial m;
        if (c.displaced)
            m.dispTexture = "height.png";
        auto plant = PlantOn(Quad(c.twoSided, m));
        PlantRecorder renderer;
        plant->draw(renderer, RendererType::SoftwarePixel);
        EXPECT_EQ(renderer.polygons.size(), c.polygons);
    }
}

TEST(PlantObject, SoftwareTrianglesKeepTheirWindingAndTangents)
{
    auto* g = Quad(true);
    // The second triangle's coordinates are all equal.
    g->vertices.push_back(Corner(1, 0, -1, 0.5f, 0.5f));
    g->vertices.push_back(Corner(9, 0, -1, 0.5f, 0.5f));
    g->vertices.push_back(Corner(9, 0, -9, 0.5f, 0.5f));
    g->objs[0].indices = {0, 1, 2, 4, 5, 6};
    auto plant = PlantOn(g);
    PlantRecorder renderer;
    plant->draw(renderer, RendererType::SoftwarePixel);
    ASSERT_EQ(renderer.polygons.size(), 2u);
    const auto& first = renderer.polygons[0];
    // The first corner is (1, 0, -1) in the engine and (1, 1, 0) in the scene. The corners are
    // compared in their order, since a swapped pair would turn the triangle round.
    EXPECT_EQ(first[0].position, Vector3D(1, 1, 0));
    EXPECT_EQ(first[1].position, Vector3D(9, 1, 0));
    EXPECT_EQ(first[2].position, Vector3D(9, 9, 0));
    EXPECT_EQ(first[0].normal, Vector3D(0, 0, 1));
    // u runs along x over 8 units.
    EXPECT_EQ(first[0].dPdu, Vector3D(8, 0, 0));
    // With equal coordinates at all corners there is no direction in which u or v grows, so both
    // tangents must be zero vectors and not the result of a division by zero.
    for (const SurfaceLocalParameters& s : renderer.polygons[1])
    {
        EXPECT_EQ(s.dPdu, Vector3D());
        EXPECT_EQ(s.dPdv, Vector3D());
    }
}

TEST(PlantObject, LineModesDrawTheTrianglesAndTheJoints)
{
    auto* g = Quad(false);
    PlantJoint joint;
    joint.position = {0, 0, 0};
    joint.endPoint = {0, 2, 0};
    g->joints.push_back(joint);
    auto plant = PlantOn(g);
    PlantRecorder wires;
    plant->draw(wires, RendererType::Wireframe);
    // Two triangles of three edges give six lines, the shared diagonal drawn once for each. The
    // joint adds none, and the back faces are not left out in this mode.
    EXPECT_EQ(wires.lines.size(), 6u);
    PlantRecorder skeleton;
    plant->draw(skeleton, RendererType::Skeleton);
    // This mode draws the joint alone, as one line from its position to its end point. The end at
    // (0, 2, 0) arrives as (0, 0, 2) in the scene.
    ASSERT_EQ(skeleton.lines.size(), 1u);
    EXPECT_EQ(skeleton.lines[0].second, Vector3D(0, 0, 2));
}

TEST(PlantObject, AFlatPlantHasAnEmptyBox)
{
    auto plant = PlantOn(Quad(false));
    // All corners lie at the same height, so the box has no extent along the scene's z, which is
    // enough for it to count as empty.
    EXPECT_TRUE(plant->bounding_box().bounds().isEmpty());
    auto* g = Quad(false);
    // One corner raised by 2 along the engine's y gives the box a height from 0 to 2 in the scene,
    // and it is no longer empty.
    g->vertices[0].y = 2;
    auto solid = PlantOn(g);
    const GBox box = solid->bounding_box();
    ASSERT_FALSE(box.bounds().isEmpty());
}

TEST(PlantObject, AScriptThatRaisesInsideItsModelLeavesTheObjectInvalid)
{
    const std::string script = "class M(PE.Group):\n"
                               "    def __call__(self):\n"
                               "        raise ValueError('broken on purpose')\n"
                               "model = M()\n";
    auto plant = PlantOfScript(script);
    PlantRecorder renderer;
    // Nothing has built the plant yet: the first draw does it, and the failure has to end in an
    // invalid object and not in an error out of the draw.
    plant->draw(renderer, RendererType::SoftwarePixel);
    EXPECT_FALSE(plant->is_valid());
    EXPECT_EQ(plant->geometry(), nullptr);
    EXPECT_TRUE(plant->bounding_box().bounds().isEmpty());
    EXPECT_TRUE(renderer.polygons.empty());
}

TEST(PlantObject, AnUntrustedScriptIsNeitherCompiledNorBuilt)
{
    auto plant = PlantOfScript(Script(GREENFETCH_TEST_DATA "/FixturePlant.py") + "\n# untrusted\n");
    // Another text than the one trusted.
    plant->set_script_allowed(false);
    // The object's own flag is now off, and drawing goes by it: the plant is not built, however
    // its text came to be known.
    PlantRecorder renderer;
    plant->draw(renderer, RendererType::SoftwarePixel);
    EXPECT_EQ(plant->geometry(), nullptr);
    EXPECT_TRUE(renderer.polygons.empty());
    // In place of the plant one box is drawn, so the object can still be seen in the scene.
    EXPECT_EQ(renderer.boxes, 1);
}

TEST(PlantObject, AProjectKeepsThePlantAndItsMaterialEdits)
{
    auto plant = PlantOfScript(Script(GREENFETCH_TEST_DATA "/FixturePlant.py"));
    plant->build_plant();
    ASSERT_TRUE(plant->is_valid());
    ASSERT_NE(plant->geometry(), nullptr);
    const int triangles = plant->triangle_count();
    EXPECT_GT(triangles, 0);
    // The build announces itself in the information line, and the text is still there to be read
    // once the build is over.
    EXPECT_NE(MsgBox::GetStatusInfo(MsgBox::InformationLine).str().find("Building Imported Plant"),
              std::string::npos);
    // The object's materials, made as an import makes them, then edited.
    for (int i = 0; i < plant->geometry()->getObjCount(); ++i)
    {
        auto* shader = new Shader(Shader::MaterialShader);
        PyPlantObject::make_plant_material(
            *plant->geometry()->getMaterial(plant->geometry()->getObj(i)->getMaterial()), *shader);
        plant->materials()->insert(shader);
    }
    // A label that the script cannot produce, so finding it after reading proves that the table
    // was stored and not made again.
    plant->materials()->at(0)->set_label("Edited");
    PlantRecorder before;
    plant->draw(before, RendererType::SoftwarePixel);

    ompstream out;
    out.writeStreamablePointer(plant.get(), false);
    impstream in(out.buffer(), out.length());
    std::unique_ptr<PyPlantObject> read(in.readPointer<PyPlantObject>());
    ASSERT_NE(read, nullptr);
    // The geometry is not there after reading. The first draw below builds it again from the
    // stored block.
    EXPECT_EQ(read->geometry(), nullptr);
    EXPECT_TRUE(read->script_allowed());
    EXPECT_STREQ(read->materials()->at(0)->get_label().c_str(), "Edited");
    PlantRecorder after;
    read->draw(after, RendererType::SoftwarePixel);
    EXPECT_EQ(read->triangle_count(), triangles);
    // Asserted before the loop, which uses the same index in both lists.
    ASSERT_EQ(after.polygons.size(), before.polygons.size());
    for (size_t i = 0; i < after.polygons.size(); ++i)
        EXPECT_EQ(after.polygons[i][0].position, before.polygons[i][0].position);
}

TEST(PlantObject, ADamagedBlockLeavesTheObjectInvalid)
{
    auto plant = std::make_unique<PyPlantObject>();
    // Eight bytes that hold no readable plant, passed with their full length. The object takes the
    // block over, so the test does not free it.
    char* block = new char[8]{'P', 'C', 'O', 'B', 3, 0, 0, 0};
    plant->set_plant_data(block, 8);
    plant->build_plant();
    EXPECT_FALSE(plant->is_valid());
    EXPECT_TRUE(plant->bounding_box().bounds().isEmpty());
}

namespace
{
// The questions asked while it lives, answered by `run`.
struct ProjectQuestions
{
    // Shared between instances, because the handler is a plain function. One instance at a time
    // may live, and each starts the list again.
    static inline std::vector<std::string> asked;
    static inline bool run = false;
    static bool Answer(const GString& object, const GString&, const GString&)
    {
        asked.push_back(object.str());
        return run;
    }
    // Runs before the constructor's body, so the handler is already in place when the settings are
    // cleared.
    ScriptConsent::Question before = ScriptConsent::SetQuestion(&Answer);
    explicit ProjectQuestions(bool answer)
    {
        asked.clear();
        run = answer;
        RegistryManager::get().Initialize("Velmark", "GreenfetchTests");
        // A null entry and a null value clear the whole section, so approvals left by other tests
        // cannot answer for this one. The registry must be initialized first.
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
    }
    ~ProjectQuestions()
    {
        ScriptConsent::SetQuestion(before);
        // One of the tests allows scripts in jobs. Taking that back here keeps the permission from
        // reaching the tests that follow.
        ScriptConsent::SetAllowInJobs(false);
    }
};

// A project of two plants read back: one trusted, one of a script never
// seen, and a plant of geometry alone.
struct PlantProject
{
    PlantProject()
    {
        const std::string base = Script(GREENFETCH_TEST_DATA "/FixturePlant.py");
        trusted = Read(PlantOfScript(base), "Trusted");
        // The address goes into a comment line of the script, which makes its text differ from the
        // trusted one without changing the plant. The last argument keeps it from being trusted.
        auto untrustedPlant = PlantOfScript(base + "\n# from elsewhere " +
                                                std::to_string(reinterpret_cast<uintptr_t>(this)),
                                            false);
        untrusted = Read(std::move(untrustedPlant), "Stranger");
        geometryOnly = new PyPlantObject();
        geometryOnly->set_label("Mesh");
        // Inserted silently, because the ordinary insertion asks about an untrusted plant, and the
        // tests need a project about which nothing has been asked yet.
        for (PyPlantObject* plant : {trusted, untrusted, geometryOnly})
            scene.silent_insert(plant, false);
    }
    // A group leaves its children when it goes: the plants are freed here,
    // wherever a test moved them.
    ~PlantProject()
    {
        for (PyPlantObject* plant : {trusted, untrusted, geometryOnly})
            if (plant)
                GStreamable::destroy(plant);
    }
    // Written and read as a project stores it, without the trust of the
    // text's maker.
    PyPlantObject* Read(std::unique_ptr<PyPlantObject> plant, const char* label)
    {
        plant->set_label(label);
        ompstream out;
        out.writeStreamablePointer(plant.get(), false);
        impstream in(out.buffer(), out.length());
        return in.readPointer<PyPlantObject>();
    }
    G3D_Group scene;
    PyPlantObject* trusted = nullptr;
    PyPlantObject* untrusted = nullptr;
    PyPlantObject* geometryOnly = nullptr;
};
} // namespace

TEST(PlantConsent, AProjectAsksOnceForItsUntrustedPlantsWhichThenDrawTheirBoxes)
{
    ProjectQuestions questions(false);
    PlantProject project;
    // Given after the questions object has cleared the stored approvals, or it would be lost with
    // them.
    ScriptConsent::Trust(project.trusted->carrier_text());
    // Turned on beforehand, so that the flag found off below was taken away by the refusal and was
    // not merely never set.
    project.untrusted->set_script_allowed(true);
    EXPECT_FALSE(ScriptConsent::ApproveProject(ScriptConsent::CarriersIn(&project.scene)));
    // Three plants are in the scene and one question is asked: the trusted plant needs none, and
    // the plant without a script has nothing to ask about.
    ASSERT_EQ(ProjectQuestions::asked.size(), 1u);
    EXPECT_EQ(ProjectQuestions::asked[0], "Stranger");
    EXPECT_TRUE(project.trusted->script_allowed());
    EXPECT_FALSE(project.untrusted->script_allowed());
    PlantRecorder renderer;
    project.untrusted->draw(renderer, RendererType::SoftwarePixel);
    EXPECT_EQ(project.untrusted->geometry(), nullptr);
    EXPECT_EQ(renderer.boxes, 1);
    // The same renderer goes on, and the refusal of one plant does not keep its neighbour from
    // being built.
    project.trusted->draw(renderer, RendererType::SoftwarePixel);
    EXPECT_NE(project.trusted->geometry(), nullptr);
}

TEST(PlantConsent, AJobRefusesUntrustedPlantsUnlessAllowedInJobs)
{
    ProjectQuestions questions(false);
    PlantProject project;
    ScriptConsent::Trust(project.trusted->carrier_text());
    GString line;
    EXPECT_FALSE(ScriptConsent::ApproveForJob(ScriptConsent::CarriersIn(&project.scene),
                                              "garden.mrv", line));
    EXPECT_NE(line.str().find("garden.mrv"), std::string::npos);
    EXPECT_NE(line.str().find("Stranger"), std::string::npos);
    // The line names only the plant that is refused, so the trusted plant and the one without a
    // script must not appear in it.
    EXPECT_EQ(line.str().find("Trusted"), std::string::npos);
    EXPECT_EQ(line.str().find("Mesh"), std::string::npos);
    EXPECT_FALSE(project.untrusted->script_allowed());
    // The same project passes once scripts are allowed in jobs. The plant is still named in the
    // line, so the permission does not hide what runs.
    ScriptConsent::SetAllowInJobs(true);
    EXPECT_TRUE(ScriptConsent::ApproveForJob(ScriptConsent::CarriersIn(&project.scene),
                                             "garden.mrv", line));
    EXPECT_NE(line.str().find("Stranger"), std::string::npos);
    EXPECT_TRUE(project.untrusted->script_allowed());
    project.untrusted->build_plant();
    EXPECT_TRUE(project.untrusted->is_valid());
    // A job decides by trust and by the setting alone. The handler stays unused in both rounds,
    // since nobody may be there to answer.
    EXPECT_TRUE(ProjectQuestions::asked.empty());
}

namespace
{
std::vector<std::string> gProgressTexts;
void KeepProgress(GCallBackReason, void* info, void*)
{
    // The information can be missing, and so can its text, so both are checked before the text is
    // copied.
    if (auto* i = static_cast<RenderingProgress::Info*>(info); i && i->text)
        gProgressTexts.push_back(i->text);
}

// A two-sided strip of n triangles.
PlantGeom* Strip(int n)
{
    auto* g = new PlantGeom();
    PlantObj obj;
    // Neighbouring triangles of a strip wind in opposite directions. Two-sided, none is culled, so
    // the number of polygons drawn equals n.
    obj.twoSided = 1;
    // Each triangle shares two vertices with the one before, so n triangles need n + 2 vertices:
    // for n = 2 there are four, used as 0 1 2 and 1 2 3. The height alternates between 0 and 1,
    // which keeps three in a row from lying on one line.
    for (int i = 0; i < n + 2; ++i)
        g->vertices.push_back(Corner(float(i), float(i % 2), -1, 0, 0));
    for (int i = 0; i < n; ++i)
        obj.indices.insert(obj.indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
    g->objs.push_back(obj);
    g->materials.emplace_back();
    return g;
}
} // namespace

TEST(PlantObject, OnlyPlantsOfMoreThanAHundredTrianglesShowTheirProgress)
{
    const unsigned period = RenderingProgress::GetTimePeriodToTest();
    // With a period of 0 no text is held back because the last one was too recent, so the result
    // does not depend on the machine's speed. The old period is put back at the end.
    RenderingProgress::SetTimePeriodToTest(0);
    RenderingProgress::RegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                        &KeepProgress, nullptr);
    // The first count lies exactly on the bound and must stay silent, while the second lies well
    // above it.
    for (int triangles : {100, 2500})
    {
        SCOPED_TRACE(triangles);
        gProgressTexts.clear();
        auto plant = PlantOn(Strip(triangles));
        PlantRecorder renderer;
        plant->draw(renderer, RendererType::SoftwarePixel);
        EXPECT_EQ(renderer.polygons.size(), size_t(triangles));
        bool shown = false;
        for (const std::string& text : gProgressTexts)
            shown = shown || text.find("Rendering Imported Plant") != std::string::npos;
        EXPECT_EQ(shown, triangles > 100);
    }
    // Removed with the same function and data it was registered with, so later tests no longer add
    // to the list.
    RenderingProgress::UnRegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                          &KeepProgress, nullptr);
    RenderingProgress::SetTimePeriodToTest(period);
}

TEST(PlantConsent, AnUntrustedPlantPutIntoTheSceneAsksThen)
{
    for (const bool run : {false, true})
    {
        SCOPED_TRACE(run);
        // Made anew in each round, which clears the approvals and the list, so the round that
        // approves starts under the same conditions as the one that refuses.
        ProjectQuestions questions(run);
        PlantProject project;
        G3D_Group scene;
        // Taken out of the project's group first, so that the plant is never a child of two
        // groups. The silent call asks nothing, which leaves the insertion below as the only
        // source of the question.
        project.scene.silent_remove(project.untrusted, false);
        scene.insert_before(project.untrusted, nullptr);
        EXPECT_EQ(ProjectQuestions::asked, std::vector<std::string>{"Stranger"});
        EXPECT_EQ(project.untrusted->script_allowed(), run);
        // A plant of geometry alone asks nothing.
        project.scene.silent_remove(project.geometryOnly, false);
        scene.insert_before(project.geometryOnly, nullptr);
        // Still the one question from above: the second insertion added none.
        EXPECT_EQ(ProjectQuestions::asked.size(), 1u);
    }
}

// A script stops at its limits whatever it runs: byte codes, and one long
// call into Python's built-ins (a sleep, a huge power) while it compiles or
// while its model builds, which only the end of the scripts' own process
// stops. The engine goes on with the next plant.
TEST(PlantObject, AScriptPastTheLimitsOfTheSettingsIsInterruptedAndThePlantStaysUnbuilt)
{
    RegistryManager& settings = RegistryManager::get();
    const char* const time = "The plant script ran past its time limit of 1 s";
    // Each case names the setting to lower, its value, a script that passes it and the exact
    // message the engine must give.
    const struct
    {
        const char* entry;
        int value;
        const char* script;
        const char* limit;
    } cases[] = {
        {"PlantScriptSeconds", 1, "while True:\n    pass\n", time},
        {"PlantScriptSeconds", 1, "import time\ntime.sleep(3600)\n", time},
        {"PlantScriptSeconds", 1, "power = 3 ** (10 ** 10)\n", time},
        {"PlantScriptSeconds", 1,
         "class M(PE.Group):\n    def __call__(self):\n        import time\n"
         "        time.sleep(3600)\nmodel = M()\n",
         time},
        {"PlantScriptMegabytes", 32, "block = bytearray(64 * 1024 * 1024)\n",
         "The plant script passed its memory limit of 32 MiB"},
    };
    // Far below an hour's sleep, far above a limit of a second on a loaded
    // machine.
    constexpr auto kBound = std::chrono::seconds(60);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        settings.WriteProfileInt("Scripts", c.entry, c.value);
        // Trusted by the helper, so the script is allowed to start and the limit is what stops it.
        std::unique_ptr<PyPlantObject> plant = PlantOfScript(c.script);
        const auto began = std::chrono::steady_clock::now();
        plant->build_plant();
        EXPECT_LT(std::chrono::steady_clock::now() - began, kBound);
        EXPECT_EQ(plant->geometry(), nullptr) << c.entry;
        EXPECT_FALSE(plant->is_valid()) << c.entry;
        EXPECT_EQ(thePlantEngine()->getError()->engineMessage, c.limit);
        // Both limits go back to their defaults after each case, so the limit of one second does
        // not reach the memory case or the plant built last. The shift by 20 turns bytes into MiB.
        settings.WriteProfileInt("Scripts", "PlantScriptSeconds",
                                 int(IPlantEngine::kDefaultSeconds));
        settings.WriteProfileInt("Scripts", "PlantScriptMegabytes",
                                 int(IPlantEngine::kDefaultBytes >> 20));
    }
    // A good plant after the interrupted ones shows that the engine still works when a script had
    // to be stopped.
    std::unique_ptr<PyPlantObject> next =
        PlantOfScript(Script(GREENFETCH_TEST_DATA "/FixturePlant.py"));
    next->build_plant();
    EXPECT_TRUE(next->is_valid());
    EXPECT_NE(next->geometry(), nullptr);
}

// `morvane -job` on a project of a trusted plant whose script passes the
// time limit of the settings: the frame fails, free again and without a
// picture, and the job ends with status 1 in one line that names the
// frame, the plant and the limit.
TEST(PlantJob, APlantPastItsTimeLimitFailsItsFrame)
{
    namespace fs = std::filesystem;
    mrvtest::ScratchFolder folder("mrv-plant-job-");
    // The program, its module, the script process and the engine's files are laid out together in
    // a folder of the test's own, so the job runs on these copies.
    const std::string bin = folder.file("bin"), shots = folder.file("shots");
    fs::create_directories(bin);
    fs::create_directories(shots);
    fs::copy_file(MRV_MORVANE, bin + "/morvane");
    fs::permissions(bin + "/morvane", fs::perms::owner_all);
    fs::copy_file(MRV_GREENFETCH_MODULE, bin + "/Greenfetch.mxm");
    fs::copy_file(MRV_BIN_DIR "/plantscripts", bin + "/plantscripts");
    fs::permissions(bin + "/plantscripts", fs::perms::owner_all);
    fs::copy(GREENFETCH_ENGINE_FOLDER, bin + "/Greenfetch", fs::copy_options::recursive);
    const std::string script = "while True:\n    pass\n";
    {
        CMRVScene scene;
        std::unique_ptr<PyPlantObject> plant = PlantOfScript(script);
        plant->set_label("Endless");
        // The scene takes the plant over, so the pointer gives it up and does not free it a second
        // time.
        scene.insert(plant.release());
        scene.insert(jobtest::BmpCamera(shots, Vector3D(-20, -20, 10), Vector3D(0, 0, 0), 32, 24));
        // The scene and this stream both end with the block, so the project file is complete
        // before the other process opens it.
        ofpstream os(folder.file("plant.mrv").c_str(), IO_Write | IO_Create);
        scene.save_desktop(os);
    }
    // The job runs in its own process and does not see the trust given in this one. The hash of
    // the text in its registry file is what lets the script start, and the limit of one second is
    // set beside it.
    jobtest::WriteSettings(folder.file("registry"), "Scripts",
                           "\"Trusted\"=sz:\"" + ScriptConsent::Hash(GString(script.c_str())) +
                               "\"\n\"PlantScriptSeconds\"=dword:00000001\n");
    // The job names the project and then lists frame 1, with nothing after the tab because nobody
    // has taken it yet.
    const std::string job = folder.file("plant.job"), frames = "\"plant.mrv\"\n1\t\n";
    mrvtest::WriteText(job, frames);
    const jobtest::Run run =
        jobtest::RunJob(bin + "/morvane", job, folder.path(), folder.file("registry"), MRV_BIN_DIR);
    const std::string& said = run.err;
    EXPECT_EQ(run.code, 1u) << said;
    EXPECT_NE(said.find("frame 1 was not rendered; it is free again. The plant Endless did not "
                        "grow: The plant script ran past its time limit of 1 s\n"),
              std::string::npos)
        << said;
    // A single line end means that the failure is told once, with no second message from the
    // module or the script process.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The frame is free again, its failure counted with its reason.
    EXPECT_EQ(mrvtest::ReadText(job),
              "\"plant.mrv\"\n;frames 1\n1\t\n;failed 1 1 The plant Endless "
              "did not grow: The plant script ran past its time limit of "
              "1 s\n");
    // The camera writes its pictures here, so an empty folder shows that the failed frame left no
    // file, not even an unfinished one.
    EXPECT_TRUE(fs::is_empty(shots));
}
