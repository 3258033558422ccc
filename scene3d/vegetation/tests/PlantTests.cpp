// Plants with their materials: records of every stored version, the
// densities and their tracks, X-plants, the rendering-queue kind, the
// materials' preparation and the OpenGL textures on Mesa.
#include "scene3d/vegetation/Plant.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "platform/opengl.h"
#include "platform/program/MessageBoxAnswer.h"
#include "render/OpenGLRenderer.h"
#include "render/RenderingQueue.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/tests/CellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace scenetest;

// A cell kind derived from the one that makes an X-plant, which does not
// count.
class LongJumpCell : public JumpCell
{
public:
    // A metaclass of its own lets the X-plant cases build this kind through buildObject, and lets
    // the plant tell it from a plain JumpCell although it derives from one.
    G_DECLARE_META()
};
G_IMPLEMENT_META(LongJumpCell, JumpCell, &g_h3DModule)

namespace
{
using PlantPtr = std::unique_ptr<::Plant, GStreamableDestroyer>;

// The plant goes to the caller as an owned pointer. Exceptions of the stream are not caught here,
// which the tests of bad records rely on.
PlantPtr ReadPlant(const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    return PlantPtr(is.readOwnedPointer<::Plant>());
}

// The table comes back as a bare pointer, so the caller has to hand it to a plant or hold it in a
// smart pointer, as StoredPlant does.
MaterialsTable* Materials(std::initializer_list<const char*> labels)
{
    auto* table = new MaterialsTable;
    for (const char* label : labels)
        table->insert(new Shader(Shader::MaterialShader, label));
    return table;
}

// A plant without a table gives an empty list, while a null entry in a table gives an empty string
// and so looks the same as a material with an empty label.
std::vector<std::string> Labels(const ::Plant& plant)
{
    std::vector<std::string> out;
    if (MaterialsTable* t = plant.get_materials())
        for (long i = 0; i < t->getCount(); ++i)
            out.push_back(t->at(i) ? t->at(i)->get_label().c_str() : "");
    return out;
}

// A plant record whose tree block has the version given (no paging, no
// cells; up to 5 with the materials inside), then, from tree version 6, a
// plant block of the plant version given.
std::string StoredPlant(int treeVersion, int plantVersion)
{
    // The body is written field by field in the order a plant reads it, so a field moved or left
    // out here shifts everything behind it.
    FixtureRecord record("Plant",
                         [&](opstream& os)
                         {
                             RenderableObject plain;
                             plain.RenderableObject::write(os);
                             os.writeByte(uint8_t(treeVersion));
                             os.writeByte(0).writeByte(0).writeByte(0);
                             os << Vector3D(4, 5, 6);
                             os.writeStreamablePointer(nullptr, true);
                             CellData().save(os);
                             std::unique_ptr<MaterialsTable> table(Materials({"bark", "leaf"}));
                             // The materials are stored in one place per record: inside the tree
                             // block up to version 5, or in the plant block from version 6. The
                             // same two labels are therefore expected for every version.
                             if (treeVersion <= 5)
                                 table->saveAsArray(os);
                             os << GBox(GBasicBox(Vector3D(-1, -2, -3), Vector3D(1, 2, 3)));
                             // The offset moves the root point away from the box's lower corner:
                             // (-1, -2, -3) + (7, 8, 9) = (6, 6, 6). Without it, in the records of
                             // older trees, the corner itself is expected.
                             if (treeVersion >= 5)
                                 os << Vector3D(7, 8, 9);
                             if (treeVersion >= 7)
                                 CellDeformers().save(os);
                             // Older records end with the tree block, so the plant version passed
                             // for them is not used; the cases give 0 there.
                             if (treeVersion < 6)
                                 return;
                             // A version above 3 still gets the whole version 3 layout behind it,
                             // so a record of version 4 differs from a good one in this byte alone
                             // and is refused for its number, not for missing data.
                             os.writeByte(uint8_t(plantVersion));
                             os.writeStreamablePointer(table.get(), true);
                             if (plantVersion >= 3)
                             {
                                 ::Plant tracks;
                                 // The shadow density and its track come before the plain density
                                 // and its track. The two values differ, 0.25 and 0.75, so a
                                 // reader that swapped them would fail the version cases.
                                 os << 0.25 << tracks.shadow_density_track() << 0.75
                                    << tracks.density_track();
                             }
                         });
    std::string bytes = WriteRecord(record);
    // The saved version is a static shared by every tree. It is put back before the bytes are
    // returned, so that the reading that follows starts from the current version.
    CellTree::saved_version = CellTree::version;
    return bytes;
}

class PlantRecords : public ::testing::Test
{
protected:
    // TearDown also runs when a fatal assertion has ended the test early, so a version left behind
    // by a failed record cannot reach the next test.
    void TearDown() override
    {
        CellTree::saved_version = CellTree::version;
        ::Plant::saved_version = ::Plant::version;
    }
    // Message boxes are answered with OK for as long as the fixture lives, and their texts are
    // kept. The tests use them to check that a reading stayed quiet or complained exactly once.
    mrvtest::MessageBoxAnswer boxes{IDOK};
};
} // namespace

TEST_F(PlantRecords, APlantIsWrittenReadAndWrittenAgainByteForByte)
{
    PlantPtr plant(new ::Plant);
    // The suite passes to the plant here: release() gives up the smart pointer's hold, and the
    // plant frees the cells.
    plant->root = celltest::GrownSuite(10000).release();
    plant->deformers->insert(new CellDeformer);
    plant->deformers->insert(new CellDeformer);
    // The empty label in the middle shows that such a material keeps its place instead of being
    // dropped or closing the gap.
    plant->set_materials(Materials({"bark", "", "leaf"}));
    // These fractions are exact in binary, so they can be compared with plain equality after the
    // round trip.
    plant->foliage_density = 0.25;
    plant->foliage_shadow_density = 0.5;
    // Each track gets one key, at its own frame and with a value unlike the stored fields. Going
    // to frame 10 must turn 0.25 into 0.125, and frame 20 must turn the shadow density from 0.5
    // into 0.375.
    plant->density_track().insert_key(new GDoubleAnimatableParameter(10, 0.125));
    plant->shadow_density_track().insert_key(new GDoubleAnimatableParameter(20, 0.375));
    // A plant read has its box computed: so has the one written.
    plant->bounding_box();
    const std::string bytes = WriteRecord(*plant);

    PlantPtr back = ReadPlant(bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->root);
    EXPECT_EQ(celltest::CountCells(*back->root), 10000);
    EXPECT_EQ(back->get_deformers()->getCount(), 2);
    EXPECT_EQ(Labels(*back), (std::vector<std::string>{"bark", "", "leaf"}));
    EXPECT_EQ(back->foliage_density, 0.25);
    EXPECT_EQ(back->foliage_shadow_density, 0.5);
    // Writing the plant that was read compares every stored byte at once, including fields the
    // single checks above do not name. It has to come before go_to_frame, which changes the
    // densities.
    EXPECT_EQ(WriteRecord(*back), bytes);
    EXPECT_EQ(CellTree::saved_version, CellTree::version);

    // The tracks drive their own fields.
    back->go_to_frame(10, GAnimationTrack::first_field);
    EXPECT_DOUBLE_EQ(back->foliage_density, 0.125);
    back->go_to_frame(20, GAnimationTrack::first_field);
    EXPECT_DOUBLE_EQ(back->foliage_shadow_density, 0.375);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PlantRecords, EveryStoredVersionGivesItsMaterialsAndDensities)
{
    const struct
    {
        int tree, plant;
        // A density of 1 is expected wherever the record stores none, which is every case except
        // plant version 3.
        double density, shadow;
    } cases[] = {
        {2, 0, 1, 1}, {5, 0, 1, 1}, {6, 2, 1, 1}, {7, 2, 1, 1}, {7, 3, 0.75, 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tree " << c.tree << " plant " << c.plant);
        PlantPtr plant = ReadPlant(StoredPlant(c.tree, c.plant));
        ASSERT_TRUE(plant);
        // Old trees hand the materials of their block to the plant.
        EXPECT_EQ(Labels(*plant), (std::vector<std::string>{"bark", "leaf"}));
        EXPECT_EQ(plant->foliage_density, c.density);
        EXPECT_EQ(plant->foliage_shadow_density, c.shadow);
        // The root point is where the stored box and offset put it.
        EXPECT_EQ(plant->get_root_point(), c.tree >= 5 ? Vector3D(6, 6, 6) : Vector3D(-1, -2, -3));
        EXPECT_EQ(CellTree::saved_version, CellTree::version);
    }
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PlantRecords, BadRecordsAreRefusedWithTheStreamError)
{
    const std::string later = StoredPlant(7, 4);
    EXPECT_THROW(ReadPlant(later), OldVersionOfClass_Exception);
    const std::string good = StoredPlant(7, 3);
    // The record runs out before its last fields are complete. Which exception reports this is
    // left open; what matters is that no plant comes back.
    EXPECT_THROW(ReadPlant(good.substr(0, good.size() - 12)), std::exception);
    // A plant block naming something else than a table of materials.
    FixtureRecord stranger("Plant",
                           [](opstream& os)
                           {
                               // The qualified write puts down a tree block alone, without a plant
                               // block, so that the lines after it can supply one with a valid
                               // version and an object of the wrong class.
                               CellTree tree;
                               tree.CellTree::write(os);
                               os.writeByte(3);
                               CellDeformer deformer;
                               os.writeStreamablePointer(&deformer, true);
                           });
    EXPECT_THROW(ReadPlant(WriteRecord(stranger)), InvalidPStream_Exception);
}

TEST_F(PlantRecords, APlantWhoseSwapFileIsGoneSaysSoOnceAndIsSavedAsItWasRead)
{
    // The folder does not exist, so opening the swap file fails on whichever machine runs the
    // test.
    const std::string gone = "/nonexistent-folder/plant.swp";
    FixtureRecord record("Plant",
                         [&](opstream& os)
                         {
                             RenderableObject plain;
                             plain.RenderableObject::write(os);
                             // Paged out to a file of that name.
                             os.writeByte(7).writeByte(1).writeByte(0).writeByte(1);
                             os << GString(gone.c_str());
                             os << GBox(GBasicBox(Vector3D(), Vector3D(1, 1, 1))) << Vector3D();
                             CellDeformers().save(os);
                             os.writeByte(3);
                             std::unique_ptr<MaterialsTable> table(Materials({"bark"}));
                             os.writeStreamablePointer(table.get(), true);
                             ::Plant tracks;
                             os << 0.5 << tracks.shadow_density_track() << 0.5
                                << tracks.density_track();
                         });
    const std::string bytes = WriteRecord(record);
    CellTree::saved_version = CellTree::version;
    PlantPtr plant = ReadPlant(bytes);
    ASSERT_TRUE(plant);
    // Two drawings of different types both need the missing cells, yet a single message may
    // appear: the failure has to be remembered after the first attempt.
    rendertest::TestRenderer renderer(8, 8);
    for (RendererType type : {RendererType::SoftwarePixel, RendererType::Wireframe})
        plant->draw(renderer, type);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Object data corrupted.\nFile:" + gone);
    EXPECT_TRUE(plant->isValid());
    EXPECT_EQ(Labels(*plant), std::vector<std::string>{"bark"});
    // Saving must give back the reference to the swap file. Writing the plant as one without cells
    // instead would lose that reference and change the bytes.
    EXPECT_EQ(WriteRecord(*plant), bytes);
}

TEST_F(PlantRecords, AJumpCellBelowARootCellMakesAnXPlantWithBoxFilteredMasks)
{
    // The places a jump cell can stand in: in the branch of a root cell, one branch further down,
    // among the root cells themselves, or not at all. The first is the one that makes an X-plant.
    enum Where
    {
        RootBranch,
        Deeper,
        OnTheRoot,
        Nowhere,
    };
    const struct
    {
        Where where;
        const GMetaClass* kind;
        bool x;
    } cases[] = {
        {RootBranch, &JumpCell::gMetaClass_, true},
        {RootBranch, &LongJumpCell::gMetaClass_, false},
        {Deeper, &JumpCell::gMetaClass_, false},
        {OnTheRoot, &JumpCell::gMetaClass_, false},
        {Nowhere, nullptr, false},
    };
    for (const auto& c : cases)
    {
        // The distance from the start of the array is the index of the case, which names it in a
        // failure message.
        SCOPED_TRACE(int(&c - cases));
        PlantPtr plant(new ::Plant);
        plant->root = new CellSuite;
        plant->root->insert(celltest::MakeCell(Vector3D(1, 0, 0)));
        auto* branch = new CellSuite;
        branch->insert(celltest::MakeCell(Vector3D(0, 1, 0)));
        plant->root->at(0)->branch = branch;
        auto* deeper = new CellSuite;
        branch->at(0)->branch = deeper;
        // The cell is built through its metaclass so that one loop serves both kinds. The last
        // case has no kind and gets a null pointer, which none of the insertions below touches.
        Cell* jump = c.kind ? static_cast<Cell*>(c.kind->buildObject()) : nullptr;
        if (c.where == RootBranch)
            branch->insert(jump);
        else if (c.where == Deeper)
            deeper->insert(jump);
        else if (c.where == OnTheRoot)
            plant->root->insert(jump);
        EXPECT_EQ(plant->is_x_plant(), c.x);

        auto* material = new Shader(Shader::MaterialShader, "needles");
        auto* masked = new AdvancedMaskedTextureShader();
        // The masks start out pyramidal in every case, so box filtering found after the round trip
        // can only come from the plant being an X-plant.
        masked->set_filtering_method(TextureShader::Pyramidal);
        material->insert(masked);
        auto* table = new MaterialsTable;
        table->insert(material);
        plant->set_materials(table);
        PlantPtr back = ReadPlant(WriteRecord(*plant));
        ASSERT_TRUE(back);
        auto* read = g_cast<AdvancedMaskedTextureShader>(back->getMaterial(0)->at(0));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->get_filtering_method(),
                  c.x ? unsigned(TextureShader::BoxFiltered) : unsigned(TextureShader::Pyramidal));
    }
}

namespace
{
// A material that notes when it is prepared and relaxed, by its label.
class NotedMaterial : public Shader
{
public:
    // The log is borrowed and has to outlive the material. The tests declare it before the plant,
    // so it is destroyed after it.
    NotedMaterial(const char* label, std::vector<std::string>* log, bool translucent = false)
        : Shader(MaterialShader, label), m_log(log), m_translucent(translucent)
    {
    }
    // The override notes the call and does none of the usual preparation, so the materials need no
    // textures or light to be tested.
    void prepare_to_draw_with_globals(G3D_Object*, GRenderer&) override
    {
        m_log->push_back(std::string("prepare ") + get_label().c_str());
    }
    void relax_after_draw_with_globals(G3D_Object*, GRenderer&) override
    {
        m_log->push_back(std::string("relax ") + get_label().c_str());
    }
    bool isTranslucent() override { return m_translucent; }

private:
    std::vector<std::string>* m_log;
    bool m_translucent;
};
} // namespace

TEST(PlantRendering, TheQueueKindFollowsTheTranslucencyOfShaderAndMaterials)
{
    std::vector<std::string> log;
    const struct
    {
        bool ownTranslucent;
        std::vector<bool> materials;
        // One translucent shader is enough to change the kind from 2 to 3, whether it is the
        // plant's own or stands first or last among the materials.
        int kind;
    } cases[] = {
        {false, {}, 2},
        {false, {false, false}, 2},
        {false, {true, false}, 3},
        {false, {false, true}, 3},
        {true, {false}, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(&c - cases));
        PlantPtr plant(new ::Plant);
        if (c.ownTranslucent)
            plant->attach(new NotedMaterial("own", &log, true));
        // An empty list leaves the plant with no table at all, which is a different case from a
        // table without translucent materials.
        if (!c.materials.empty())
        {
            auto* table = new MaterialsTable;
            for (bool t : c.materials)
                table->insert(new NotedMaterial("m", &log, t));
            plant->set_materials(table);
        }
        rendertest::TestRenderer renderer(8, 8);
        RenderingQueue queue(renderer);
        plant->collect_objects_for_draw(queue, renderer, RendererType::SoftwarePixel, 0);
        ASSERT_EQ(queue.getCount(), 1);
        EXPECT_EQ(queue.at(0)->get_type(), c.kind);
    }
}

TEST(PlantRendering, MaterialsArePreparedAndRelaxedLastFirstForAShadingRenderer)
{
    std::vector<std::string> log;
    PlantPtr plant(new ::Plant);
    auto* table = new MaterialsTable;
    table->insert(new NotedMaterial("a", &log));
    table->insert(new NotedMaterial("b", &log));
    plant->set_materials(table);

    // This renderer has no evaluator, so nothing is shaded and the materials must be left alone.
    rendertest::TestRenderer quick(8, 8);
    plant->begin_render(quick, 1);
    plant->end_render(quick);
    EXPECT_TRUE(log.empty());

    rendertest::TestRenderer shading(8, 8);
    ShaderRendererEvaluator evaluator(nullptr, true);
    shading.setEvaluator(&evaluator, false);
    plant->begin_render(shading, 1);
    plant->end_render(shading);
    // The evaluator is declared after the renderer and so is destroyed before it. Detaching it
    // keeps the renderer from holding a pointer to a dead object.
    shading.setEvaluator(nullptr, false);
    // Both passes run from the last material to the first. Relaxing does not mirror the
    // preparation: b comes before a each time.
    EXPECT_EQ(log, (std::vector<std::string>{"prepare b", "prepare a", "relax b", "relax a"}));
}

namespace
{
constexpr int kPlantW = 16, kPlantH = 16;

// The preview renderer of a 16 x 16 view with its context current.
class PlantPreview : public ::testing::Test
{
protected:
    PlantPreview()
    {
        gl.setProjectorInfo(rendertest::PixelAlignedView(kPlantW, kPlantH));
        gl.SetWindow(nullptr);
        gl.pre_render(1);
    }
    // This runs after the test body, so plants held by the body are destroyed while the context is
    // still current and can release their textures.
    ~PlantPreview() override
    {
        gl.post_render();
        gl.FinishDrawing(nullptr);
    }

    // The texture's level 0, four bytes a pixel (red, green, blue, alpha).
    std::vector<unsigned char> Texels(unsigned name, int& width, int& height)
    {
        // Reading a texture leaves it bound, so a test that checks the current texture has to do
        // so before calling this.
        gl.bind_texture(name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // Four bytes a pixel match OpenGL's default row alignment, so rows follow each other
        // without padding: a 2 x 2 texture takes 16 bytes.
        std::vector<unsigned char> out(size_t(width * height * 4));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    OpenGLRenderer gl{100.0, RGB_Color(0, 0, 0)};
};

PixelMap PlantPicture(std::initializer_list<RGB_Color> texels, int width)
{
    // The number of texels has to be a multiple of the width. Four texels at width 2 make a 2 x 2
    // picture, with the third texel at column 0 of row 1.
    PixelMap map(width, int(texels.size()) / width, AbstractImage::RGB);
    int i = 0;
    for (const RGB_Color& c : texels)
    {
        map.set_pixel(i % width, i / width, c);
        ++i;
    }
    return map;
}

PixelMapLocation Holding(const PixelMap& picture)
{
    // The sequence gets a copy of its own, so a temporary picture can be passed in.
    return PixelMapLocation(new MemoryPMSequence(new PixelMap(picture), true));
}
} // namespace

TEST_F(PlantPreview, ActiveMaterialsOutsideTheTexturesBindNothing)
{
    PlantPtr plant(new ::Plant);
    auto* table = new MaterialsTable;
    table->insert(new Shader(Shader::MaterialShader, "a"));
    table->insert(new Shader(Shader::MaterialShader, "b"));
    plant->set_materials(table);
    plant->gl_init_material(gl);
    // Each material gets a name even when it has no picture, so the names keep the same indices as
    // the materials.
    ASSERT_EQ(plant->get_gl_texture_names().size(), 2u);
    const unsigned second = plant->get_gl_texture_names()[1];

    // Index 1 is valid, so with this renderer the refusal comes from its not being an OpenGL one.
    // The loop tries the indices just outside the valid range 0 to 1.
    rendertest::TestRenderer software(8, 8);
    for (int index : {-1, 2})
        EXPECT_EQ(plant->gl_set_active_material(index, gl), ::Plant::NoTexture) << index;
    EXPECT_EQ(plant->gl_set_active_material(1, software), ::Plant::NoTexture);
    EXPECT_EQ(plant->gl_set_active_material(1, gl), second);
    EXPECT_EQ(gl.get_current_texture(), long(second));
}

TEST_F(PlantPreview, EachMaterialGetsTheTextureOfItsFirstPicture)
{
    const RGB_Color red(200, 10, 20), blue(0, 0, 255), black(0, 0, 0);
    // Constant colour first, then a picture: the constant colour wins.
    auto* both = new Shader(Shader::MaterialShader, "both");
    both->setDuplicates(true);
    both->insert(new ConstantColorShader(red));
    both->insert(new TextureShader(Holding(PlantPicture({blue, blue}, 2)), nullptr));

    auto* table = new MaterialsTable;
    table->insert(both);
    // A material without shaders still gets a texture, expected to be an even grey of 128.
    table->insert(new Shader(Shader::MaterialShader, "bare"));
    auto* masked = new Shader(Shader::MaterialShader, "masked");
    masked->insert(new AdvancedMaskedTextureShader(
        Holding(PlantPicture({blue, black, red, blue}, 2)), nullptr));
    table->insert(masked);
    PlantPtr plant(new ::Plant);
    plant->set_materials(table);
    plant->gl_init_material(gl);
    const std::vector<unsigned> names = plant->get_gl_texture_names();
    ASSERT_EQ(names.size(), 3u);

    const struct
    {
        std::vector<unsigned char> rgba;
    } want[] = {
        {{200, 10, 20, 255, 200, 10, 20, 255, 200, 10, 20, 255, 200, 10, 20, 255}},
        {{128, 128, 128, 255, 128, 128, 128, 255, 128, 128, 128, 255, 128, 128, 128, 255}},
        // Black texels of a masked picture are left out (alpha 0).
        {{0, 0, 255, 255, 0, 0, 0, 0, 200, 10, 20, 255, 0, 0, 255, 255}},
    };
    for (size_t i = 0; i < names.size(); ++i)
    {
        int width = 0, height = 0;
        const std::vector<unsigned char> texels = Texels(names[i], width, height);
        EXPECT_EQ(width, 2) << i;
        EXPECT_EQ(height, 2) << i;
        // Rows as OpenGL keeps them: compare as a set of rows either way up.
        std::vector<unsigned char> flipped(texels.begin() + 8, texels.end());
        // The first 8 bytes are one row of two pixels. Moving them to the end swaps the two rows,
        // which gives the picture the other way up.
        flipped.insert(flipped.end(), texels.begin(), texels.begin() + 8);
        EXPECT_TRUE(texels == want[i].rgba || flipped == want[i].rgba)
            << i << ": " << testing::PrintToString(texels);
    }
}

TEST_F(PlantPreview, TexturesAreReleasedWithThePlantAndWhenItsMaterialsChange)
{
    PlantPtr plant(new ::Plant);
    plant->set_materials(Materials({"a"}));
    plant->gl_init_material(gl);
    const unsigned first = plant->get_gl_texture_names().at(0);
    // Without this check, the later one that the texture is gone would also pass for a name that
    // never was a texture.
    ASSERT_TRUE(gl.is_texture(first));
    plant->set_materials(Materials({"b"}));
    EXPECT_FALSE(gl.is_texture(first));
    EXPECT_TRUE(plant->get_gl_texture_names().empty());

    plant->gl_init_material(gl);
    const unsigned second = plant->get_gl_texture_names().at(0);
    ASSERT_TRUE(gl.is_texture(second));
    // The plant is destroyed here rather than at the end of the scope, so that the texture can be
    // looked up afterwards in the same context.
    plant.reset();
    EXPECT_FALSE(gl.is_texture(second));
}

namespace
{
// A step cell that counts its OpenGL drawings.
class CountedCell : public celltest::StepCell
{
public:
    void gl_draw(GRenderer&) override { ++*drawn; }
    // The counter belongs to the test and has to be set before the cell is first drawn, since
    // gl_draw writes through it unchecked.
    int* drawn = nullptr;
};
} // namespace

TEST_F(PlantPreview, AskedForFlipBoardsThePreviewStillDrawsTheCells)
{
    // The drawing settings are static and shared by all renderers, so the test keeps a copy and
    // puts it back at the end.
    const SOpenGLProperties kept = OpenGLRenderer::gl_prop;
    for (const bool boards : {false, true})
        for (const bool inScene : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "boards " << boards << " in scene " << inScene);
            OpenGLRenderer::gl_prop.draw_plant_as_flipboard = boards;
            Tree<G3D_Group> scene;
            auto* plant = new ::Plant;
            int drawn = 0;
            plant->root = new CellSuite;
            auto* cell = celltest::MakeCell<CountedCell>(Vector3D(1, 0, 0));
            cell->drawn = &drawn;
            plant->root->insert(cell);
            plant->set_loc_matr(Matrix3D::shift(Vector3D(1, 2, 3)));
            // The plant has one owner in either case: this pointer when it stands alone, or the
            // scene, which leaves the pointer null.
            PlantPtr alone(inScene ? nullptr : plant);
            if (inScene)
                scene.silent_insert(plant, false);
            // The second list is made once the plant was last drawn shaded.
            for (int list = 0; list < 2; ++list)
            {
                plant->gl_set_dirty();
                EXPECT_TRUE(plant->gl_create_list(gl, RendererType::OpenGL));
            }
            // The setting alone does not bring flip boards: the plant also has to be part of a
            // scene.
            EXPECT_EQ(plant->flip_board_mode(), boards && inScene);
            // Each list must draw the cell once, so two lists make 2, also when flip boards are
            // asked for.
            EXPECT_EQ(drawn, 2);
            EXPECT_EQ(plant->get_loc_matr() * Vector3D(), Vector3D(1, 2, 3));
        }
    OpenGLRenderer::gl_prop = kept;
}

namespace
{
// A step cell that paints a red wall across y from -1 to 1 and up to 3
// in the software drawings.
class PaintedCell : public celltest::StepCell
{
public:
    void draw(GRenderer& renderer, RendererType type) override
    {
        // The drawing types are ordered, and those before SoftwareVertex paint nothing here. Red
        // pixels in the preview therefore have to come from a picture made by a software drawing.
        if (type < RendererType::SoftwareVertex)
            return;
        const Vector3D a(0, -1, 0), b(0, 1, 0), c(0, 1, 3), d(0, -1, 3);
        // The wall is split along the diagonal from a to c, which both triangles share, with their
        // corners running the same way round.
        renderer.putTriangle(a, b, c, RGB_Color(255, 0, 0));
        renderer.putTriangle(a, c, d, RGB_Color(255, 0, 0));
    }
};
} // namespace

TEST_F(PlantPreview, AsAFlipBoardThePlantShowsItsPictureAndKeepsItsPlacement)
{
    const SOpenGLProperties kept = OpenGLRenderer::gl_prop;
    OpenGLRenderer::gl_prop.draw_plant_as_flipboard = true;
    // Without lighting the colours reach the pixels unchanged, so they can be compared with pure
    // red and pure black.
    OpenGLRenderer::gl_prop.lighting = false;
    Tree<G3D_Group> scene;
    auto* plant = new Plant;
    plant->root = new CellSuite;
    auto* cell = celltest::MakeCell<PaintedCell>(Vector3D(0.2, 0, 0));
    // The box encloses the wall across y and z and is thin along x. Moved by (1, 2, 3), the wall
    // spans y 1 to 3 and z 3 to 6.
    cell->box = GBox(GBasicBox(Vector3D(-0.1, -1, 0), Vector3D(0.1, 1, 3)));
    plant->root->insert(cell);
    const Matrix3D placed = Matrix3D::shift(Vector3D(1, 2, 3));
    plant->set_loc_matr(placed);
    scene.silent_insert(plant, false);

    // Seen from +x, up along z: the window is y -2..2 across, z 1..5 up.
    GViewportInfo side(
        GViewportPlaneInfo(Vector3D(20, 2, 3), Vector3D(-1, 0, 0), Vector3D(0, 0, 1)),
        GViewportWindowInfo(Vector2D(-2, -2), Vector2D(4, 4)), 0, 0.0f);
    side.setEyePosition(Vector3D(0, 0, 1));
    // Four units over 16 pixels give 4 pixels a unit. The wall reaches one unit to either side of
    // the view's centre, so it fills columns 4 to 11. Height z 5 is the top edge and z 3 lies 8
    // rows below it; the part of the wall above 5 is cut off.
    gl.setProjectorInfo(ProjectorInfo(side, GPoint(kPlantW, kPlantH)));
    gl.enable_lightning(false);
    gl.setColor(RGB_Color(255, 255, 255));
    for (int list = 0; list < 2; ++list)
    {
        plant->gl_set_dirty();
        plant->hw_draw(gl, RendererType::OpenGL);
    }
    ASSERT_TRUE(plant->flip_board_mode());
    FlipBoard* board = plant->get_flip_board();
    ASSERT_NE(board, nullptr);
    const PixelMap* picture = board->get_picture().get_map();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->get_width(), 256);
    EXPECT_EQ(picture->get_pixel(128, 128), RGB_Color(255, 0, 0));
    // Drawing as a board may compute with the plant's matrix, so a rounding error is allowed but
    // no real movement.
    EXPECT_LT(MaxDifference(plant->get_loc_matr(), placed), 1e-12);

    // The wall stands at y 1 to 3 (pixels 4 to 11 across) and z 3 to 6
    // (rows 0 to 7): the board shows it there and nothing beside it.
    EXPECT_EQ(gl.getOldColor(8, 4), RGB_Color(255, 0, 0));
    EXPECT_EQ(gl.getOldColor(10, 6), RGB_Color(255, 0, 0));
    // Column 1 lies left of the wall at a height the wall does cover. The next check is the
    // reverse: column 8 is within the wall's width, but row 12 is at z 2, below its foot at z 3.
    EXPECT_EQ(gl.getOldColor(1, 4), RGB_Color(0, 0, 0));
    EXPECT_EQ(gl.getOldColor(8, 12), RGB_Color(0, 0, 0));
    OpenGLRenderer::gl_prop = kept;
}
