// Tree contents: which plants they accept, the materials and densities
// they lend their sample plants while a rendering lasts and give back
// exactly, the deformers copied into the samples and the boxes kept per
// place, threads drawing one garden of trees, and the records of every
// version.
#include "scene3d/vegetation/TreeContents.h"

#include "base/GException.h"
#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace scenetest;

/// Doubles every cell's length, as wind would bend it.
class TreeStretchDeformer : public CellDeformer
{
public:
    // Only the x axis is changed, the one along which StumpTree lays the stump's length; the
    // thickness in y and z stays. An axis of (0, 0, 1) becomes (0, 0, 2), so a stump of length 3
    // reaches 6.
    void apply(CellData& d) override { d.axes.x = d.axes.x * 2; }
    G_DECLARE_META()
};
// The builder lets a stream reader make the deformer again, which the record test needs for the
// current record and for those of versions 3 and 4.
G3D_IMPLEMENT_ANIMATABLE_META(TreeStretchDeformer, CellDeformer,
                              &::GDefaultBuilder<TreeStretchDeformer>)

namespace
{
using PlantPtr = std::unique_ptr<Plant, GStreamableDestroyer>;

// The new table belongs to the caller: StumpTree hands it on to its plant, the record test keeps
// it in a unique_ptr. The materials stand in the order of the labels.
MaterialsTable* TreeMaterials(std::initializer_list<const char*> labels)
{
    auto* table = new MaterialsTable;
    for (const char* label : labels)
        table->insert(new Shader(Shader::MaterialShader, label));
    return table;
}

/// An upright stump 3 high with its materials.
PlantPtr StumpTree(std::initializer_list<const char*> labels)
{
    PlantPtr plant(new Plant);
    CellData d;
    // The x axis carries the length and points up; y and z at 0.4 give the thickness. The rest
    // axes are set to the same values, so the stump starts out unbent.
    d.axes.x = Vector3D(0, 0, 1);
    d.axes.y = Vector3D(0.4, 0, 0);
    d.axes.z = Vector3D(0, 0.4, 0);
    d.rest_axes = d.axes;
    plant->root = new CellSuite;
    plant->root->insert(new StumpCell(d, 3.0f, 1.0f));
    // With no labels the plant gets no table from here, which is the case the acceptance test
    // expects to be refused.
    if (labels.size() > 0)
        plant->set_materials(TreeMaterials(labels));
    // The two densities differ from each other and from 1.0, so a lending that mixes them up or a
    // give-back that resets them to a default shows in the tests.
    plant->foliage_density = 0.9;
    plant->foliage_shadow_density = 0.8;
    // The cell was put straight into the root, so the box is marked for rebuilding before
    // TreeSet::add asks for it.
    plant->need_rebuild_box(true);
    return plant;
}

// A null table gives an empty list, because the loop condition tests the pointer before it asks
// for the count.
std::vector<std::string> Labels(const MaterialsTable* table)
{
    std::vector<std::string> out;
    for (long i = 0; table && i < table->getCount(); ++i)
        out.push_back(table->at(i)->get_label().c_str());
    return out;
}

/// The seeding step is the contents' own; the tests call it.
class SeedableTreeContents : public TreeContents
{
public:
    using TreeContents::makeSeedlingGenerator;
};

/// A tree contents over sample objects stored in files and loaded.
struct TreeSet
{
    // The sample is written to a file of its own, so the caller's object may die afterwards. Place
    // and box are inserted together and thus share an index, and register_samples runs last, when
    // both are there. Nothing here calls check_object, so a test can also add an object that is
    // not a plant.
    void add(G3D_Object& sample)
    {
        const std::string path = folder.file("tree" + std::to_string(count++) + ".obj");
        EXPECT_TRUE(GObjectPlace(path.c_str(), 1).put(&sample));
        set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
        set.get_boxes()->insert(new GBox(sample.bounding_box()));
        set.register_samples(true);
    }
    GObjectPlace& place(int i) { return *set.get_locations()->at(i); }
    // The sample comes from the shared cache, not from the object given to add. The tests rely on
    // getting the same plant at each call: they change it or compare its tables through repeated
    // calls.
    Plant* loaded(int i) { return g_cast<Plant>(ObjectSeedling::Cache.get(place(i), &set, true)); }

    // Members are destroyed in reverse order, so the contents go before the folder that holds the
    // sample files.
    mrvtest::ScratchFolder folder;
    int count = 0;
    SeedableTreeContents set;
};
} // namespace

TEST(TreeContents, AcceptsPlantsWithMaterialsAsTheFirstSampleDecides)
{
    const int kRefuse = IDCANCEL, kAdd = IDOK;
    // Each case gives the labels of two plants, the answer to any message box, whether the second
    // plant is taken, and the text expected. A null text marks the cases that end in acceptance.
    const struct
    {
        std::initializer_list<const char*> first, second;
        int answer;
        bool accepted;
        const char* said;
    } cases[] = {
        {{}, {}, kAdd, false, "Can not place object without materials!"},
        {{"bark", "leaf"},
         {"bark"},
         kAdd,
         false,
         "Can not place object with\ndifferent number of materials!"},
        {{"bark", "leaf"},
         {"bark", "needle"},
         kRefuse,
         false,
         "New object has different material names!\nVery likely it will be shaded "
         "improperly.\nYou are advised to create separate\ncontents for this object.\n\nAdd "
         "anyway?"},
        {{"bark", "leaf"}, {"bark", "needle"}, kAdd, true, nullptr},
        {{"bark", "leaf"}, {"bark", "leaf"}, kRefuse, true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.said ? c.said : "accepted");
        mrvtest::MessageBoxAnswer boxes(c.answer);
        TreeSet t;
        PlantPtr first = StumpTree(c.first);
        const bool firstTaken = t.set.check_object(GObjectPlace("first.obj", 1), first.get());
        // A plant without materials is refused even though the box is answered with OK, and it
        // leaves the contents without a table. There is then nothing to check a second plant
        // against.
        if (c.first.size() == 0)
        {
            EXPECT_FALSE(firstTaken);
            EXPECT_EQ(t.set.getMaterialsTable(), nullptr);
            ASSERT_EQ(boxes.texts(), std::vector<std::string>{c.said});
            continue;
        }
        // The first plant's table is copied.
        ASSERT_TRUE(firstTaken);
        EXPECT_EQ(Labels(t.set.getMaterialsTable()), Labels(first->get_materials()));
        EXPECT_NE(t.set.getMaterialsTable(), first->get_materials());
        // The first plant joins the set before the second is checked, so the second check meets
        // contents that already hold a sample.
        t.add(*first);
        PlantPtr second = StumpTree(c.second);
        EXPECT_EQ(t.set.check_object(GObjectPlace("second.obj", 1), second.get()), c.accepted);
        // An accepted pair may still have raised a question: "leaf" against "needle" asks once and
        // is taken on OK, while "leaf" against "leaf" asks nothing and is taken although the
        // answer was set to Cancel. Both accepted cases have two labels, so index 1 exists.
        if (c.said)
            EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.said});
        else
            EXPECT_EQ(boxes.count(),
                      std::string(c.first.begin()[1]) == c.second.begin()[1] ? 0u : 1u);
    }
}

TEST(TreeContents, LendsMaterialsAndDensitiesFromTheShadedTypesAndGivesThemBackExactly)
{
    TreeSet t;
    for (int i = 0; i < 2; ++i)
    {
        PlantPtr plant = StumpTree({"bark", "leaf"});
        t.add(*plant);
    }
    t.set.create_common_items();
    // These values differ from the plants' own 0.9 and 0.8, so each comparison below tells a lent
    // density from a kept one.
    t.set.foliage_density = 0.3;
    t.set.foliage_shadow_density = 0.6;
    // Records and table pointers are taken before the first lending; they are the state every
    // later give-back is measured against.
    std::vector<std::string> dumps;
    std::vector<MaterialsTable*> own;
    for (int i = 0; i < 2; ++i)
    {
        dumps.push_back(WriteRecord(*t.loaded(i)));
        own.push_back(t.loaded(i)->get_materials());
    }
    rendertest::TestRenderer r(16, 16);
    // Six rounds run on the same set, so anything a round fails to give back also spoils the
    // rounds after it.
    for (const bool boards : {false, true})
        for (RendererType type :
             {RendererType::Wireframe, RendererType::OpenGL, RendererType::SoftwareVertex})
        {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", boards " << boards);
            t.set.set_use_flipboards(boards);
            t.set.set_common_materials(r, type);
            // Wireframe lends nothing: the plants keep their own table and densities, and no
            // flipboards are made even when they are switched on.
            const bool lent = type != RendererType::Wireframe;
            for (int i = 0; i < 2; ++i)
            {
                Plant* p = t.loaded(i);
                EXPECT_EQ(p->get_materials(), lent ? t.set.getMaterialsTable() : own[size_t(i)]);
                EXPECT_EQ(p->foliage_density, lent ? 0.3 : 0.9);
                EXPECT_EQ(p->foliage_shadow_density, lent ? 0.6 : 0.8);
                // What a plant writes stays its own while it is lent.
                EXPECT_EQ(WriteRecord(*p).size(), dumps[size_t(i)].size());
            }
            // One flipboard is expected for each of the two plants. They are cleared at the end of
            // the round, so the next count starts from none.
            EXPECT_EQ(t.set.flip_board_count(), lent && boards ? 2 : 0);
            t.set.set_old_materials();
            t.set.clear_flip_boards();
            for (int i = 0; i < 2; ++i)
            {
                // The pointer is compared, not the labels: the plant must have its very own table
                // back, not an equal copy. The record then has to match byte for byte, where
                // during the lending only its size was compared.
                EXPECT_EQ(t.loaded(i)->get_materials(), own[size_t(i)]);
                EXPECT_EQ(WriteRecord(*t.loaded(i)), dumps[size_t(i)]);
            }
        }
}

TEST(TreeContents, ThePreviewGetsDisplayListsOfTheLentPlants)
{
    TreeSet t;
    PlantPtr plant = StumpTree({"bark"});
    t.add(*plant);
    t.set.create_common_items();
    OpenGLRenderer gl(100.0, RGB_Color(0, 0, 0));
    gl.setProjectorInfo(rendertest::PixelAlignedView(16, 16));
    gl.SetWindow(nullptr);
    gl.pre_render(0);
    // The preview's lending builds the list with the lent materials.
    // Lists are kept from one drawing to the next.
    gl.need_recalculate_list(false);
    t.set.set_common_materials(gl, RendererType::OpenGL);
    // False means the lending itself has already built the list, since the test draws nothing in
    // between.
    EXPECT_FALSE(t.loaded(0)->gl_need_rebuild_list(gl));
    t.set.set_old_materials();
    // A software rendering's lending builds none.
    t.set.set_common_materials(gl, RendererType::SoftwareVertex);
    // The list from the OpenGL lending no longer counts here: the materials were given back and
    // then lent again for a software drawing, which leaves the list to be rebuilt.
    EXPECT_TRUE(t.loaded(0)->gl_need_rebuild_list(gl));
    t.set.set_old_materials();
    gl.post_render();
    gl.FinishDrawing(nullptr);
}

TEST(TreeContents, SamplesThatCannotShareTheMaterialsAreReportedAndKeepTheirOwn)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    TreeSet t;
    PlantPtr plant = StumpTree({"bark", "leaf"});
    t.add(*plant);
    t.set.create_common_items();
    // A box is no plant; it gets in because add stores a sample without asking check_object.
    Box3D box(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1),
              RGB_Color(1, 2, 3));
    t.add(box);
    // The first sample has lost a material since it was accepted.
    t.loaded(0)->set_materials(TreeMaterials({"bark"}));
    // The pointer is read after the table was replaced, so the check below proves that a refused
    // plant keeps the one-material table and is not given the two-material one of the contents.
    MaterialsTable* own = t.loaded(0)->get_materials();
    rendertest::TestRenderer r(16, 16);
    t.set.set_common_materials(r, RendererType::SoftwarePixel);
    EXPECT_EQ(t.loaded(0)->get_materials(), own);
    // One message is expected for each sample, in the order of the places, each beginning with the
    // text of its place. The first failure does not stop the second sample from being examined.
    const std::vector<std::string> expected = {
        t.place(0).get_string().c_str() +
            std::string(" - and contents has different\nnumber of materials.\nCan not draw "
                        "properly."),
        t.place(1).get_string().c_str() +
            std::string(" - is not a Plant object! \nCan not draw properly.")};
    EXPECT_EQ(boxes.texts(), expected);
    t.set.set_old_materials();
}

TEST(TreeContents, SamplesTakeCopiesOfTheDeformersAndBoxesAreKeptByPlace)
{
    TreeSet t;
    PlantPtr plant = StumpTree({"bark"});
    t.add(*plant);
    t.set.get_deformers()->insert(new TreeStretchDeformer);
    // Making the generator is the step that gives the samples their deformers, so it has to follow
    // the insertion above and precede any look at the sample.
    std::unique_ptr<SeedlingGenerator> generator(t.set.makeSeedlingGenerator());
    ASSERT_NE(generator, nullptr);
    Plant* sample = t.loaded(0);
    ASSERT_EQ(sample->get_deformers()->getCount(), 1);
    EXPECT_NE(g_cast<TreeStretchDeformer>(sample->get_deformers()->at(0)), nullptr);
    // Different pointers show that the sample holds a copy, not the deformer of the contents.
    EXPECT_NE(sample->get_deformers()->at(0), t.set.get_deformers()->at(0));
    const Matrix3D kept = sample->get_loc_matr();
    const GBox undeformed = GBox(sample->undisturbed_box);

    TreeSeedling seedling(&t.set, nullptr);
    const Matrix3D here = Matrix3D::shift(Vector3D(5, 6, 0));
    const GBox a = seedling.bounding_box(sample, here);
    // The same shift with a turn about the vertical is still the same place, so the box kept for
    // the first call is returned and the count stays at 1. The shift to x = 7 below is a new place
    // and makes it 2.
    const GBox b = seedling.bounding_box(sample, here * Matrix3D::rot(Vector3D(0, 0, 1), 1.0));
    EXPECT_EQ(t.set.box_cache_count(), 1);
    EXPECT_EQ(a.getOrigin(), b.getOrigin());
    // The deformer doubled the stump of length 3.
    EXPECT_NEAR(a.getZlen(), undeformed.getZlen() + 3, 1e-9);
    seedling.bounding_box(sample, Matrix3D::shift(Vector3D(7, 6, 0)));
    EXPECT_EQ(t.set.box_cache_count(), 2);
    // The shared sample was never moved.
    EXPECT_LT(MaxDifference(sample->get_loc_matr(), kept), 1e-12);
    // A frame change with deformers forgets the boxes.
    t.set.go_to_frame(3, GAnimationTrack::Field(0));
    EXPECT_EQ(t.set.box_cache_count(), 0);
}

TEST(TreeContents, GeneratorsAndSeedlingsOfOtherContents)
{
    // The wrong contents are reported when the generator is constructed, before it is asked to
    // generate anything.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    ObjectSetContents other;
    TreeSeedlingGenerator generator(&other);
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Invalid contents type in\ntree seedling generator!"});
    TreeSeedling seedling(&other, nullptr);
    PlantPtr plant = StumpTree({"bark"});
    // A seedling over contents that are not tree contents answers with a box as empty as a default
    // one, though the plant itself has a size.
    const GBox box = seedling.bounding_box(plant.get(), Matrix3D());
    EXPECT_EQ(box.getZlen(), GBox().getZlen());
    EXPECT_FALSE(seedling.of_object_set());
    EXPECT_FALSE(Contents::CanContentsAcceptObject(&TreeContents::gMetaClass_,
                                                   &CellTree::gMetaClass_, true));
    EXPECT_TRUE(
        Contents::CanContentsAcceptObject(&TreeContents::gMetaClass_, &Plant::gMetaClass_, true));
}

TEST(TreeContents, RecordsOfEveryVersionRead)
{
    TreeSet t;
    PlantPtr plant = StumpTree({"bark", "leaf"});
    t.add(*plant);
    t.set.create_common_items();
    t.set.get_deformers()->insert(new TreeStretchDeformer);
    t.set.foliage_density = 0.25;
    t.set.foliage_shadow_density = 0.5;
    const std::string current = WriteRecord(t.set);
    {
        std::unique_ptr<TreeContents, GStreamableDestroyer> back(ReadRecord<TreeContents>(current));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Labels(back->getMaterialsTable()), Labels(t.set.getMaterialsTable()));
        EXPECT_EQ(back->get_deformers()->getCount(), 1);
        EXPECT_EQ(back->foliage_density, 0.25);
        EXPECT_EQ(back->foliage_shadow_density, 0.5);
        // Reading and writing again must give the same bytes, which also covers fields the checks
        // above do not name.
        EXPECT_EQ(WriteRecord(*back), current);
    }
    // The records differ by version: 1 has a box after the materials, 3 has the deformers there
    // instead, and 4 adds the two densities with their tracks after the deformers.
    for (int version : {1, 3, 4})
    {
        SCOPED_TRACE(version);
        FixtureRecord record(
            "TreeContents",
            [&](opstream& os)
            {
                os.writeByte(uint8_t(version));
                ObjectSetContents plain;
                // The qualified call writes the base part alone, which stands between the version
                // byte and the materials.
                plain.ObjectSetContents::write(os);
                std::unique_ptr<MaterialsTable> table(TreeMaterials({"old bark", "old leaf"}));
                table->saveAsArray(os);
                if (version == 1)
                    os << GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1));
                if (version >= 3)
                {
                    CellDeformers deformers;
                    deformers.insert(new TreeStretchDeformer);
                    deformers.save(os);
                }
                if (version >= 4)
                {
                    TreeContents tracks;
                    // The shadow density is stored before the foliage density. The values 0.125
                    // and 0.375 differ, so a reader that takes them in the other order fails
                    // below.
                    os << 0.125 << tracks.shadow_density_track();
                    os.writeDWord(0);
                    os << 0.375 << tracks.density_track();
                }
            });
        std::unique_ptr<TreeContents, GStreamableDestroyer> back(
            ReadRecord<TreeContents>(WriteRecord(record)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Labels(back->getMaterialsTable()),
                  (std::vector<std::string>{"old bark", "old leaf"}));
        EXPECT_EQ(back->get_deformers()->getCount(), version >= 3 ? 1 : 0);
        // Records older than version 4 carry no densities, and both then read as 1.0.
        EXPECT_EQ(back->foliage_shadow_density, version >= 4 ? 0.125 : 1.0);
        EXPECT_EQ(back->foliage_density, version >= 4 ? 0.375 : 1.0);
        EXPECT_EQ(back->object_accepted, 1);
    }
    // A material of another class is refused with the stream error.
    FixtureRecord damaged("TreeContents",
                          [](opstream& os)
                          {
                              // The record announces version 4 and one material, but the object
                              // that follows is a deformer.
                              os.writeByte(4);
                              ObjectSetContents plain;
                              plain.ObjectSetContents::write(os);
                              os.writeDWord(1);
                              CellDeformer stranger;
                              os.writeStreamablePointer(&stranger, true);
                          });
    const std::string bytes = WriteRecord(damaged);
    impstream is(bytes.data(), long(bytes.size()));
    // The exception is expected from readPointer; destroy would only get to free an object if the
    // reading went through.
    EXPECT_THROW(GStreamable::destroy(is.readPointer()), InvalidPStream_Exception);
}

namespace
{
using TreePoint = std::tuple<long, long, float>;

/// The points a software drawing of the garden puts, sorted.
std::vector<TreePoint> TreePoints(TreeContents& set, ProjectableMesh& mesh, Area& area)
{
    // Renderer, sink and evaluator are local to the call, so threads running this function share
    // only the contents, the mesh and the area. The points are read from the sink while the
    // renderer that was given it is still alive.
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(96, 96));
    auto* sink = new rendertest::RecordingSink(96, 96);
    r.setIO(sink, true);
    rendertest::ConstantEvaluator white;
    r.setEvaluator(&white, false);
    set.draw_garden(r, RendererType::SoftwarePixel, &mesh, &area);
    std::vector<TreePoint> points;
    for (const rendertest::SinkRecord& p : sink->of(rendertest::SinkRecord::Point))
        points.emplace_back(p.x, p.y, p.depth);
    // Sorting by x, y and depth makes the result independent of the order in which points were
    // put. Repeated points stay in the list, so their number counts in a comparison too.
    std::sort(points.begin(), points.end());
    return points;
}
} // namespace

TEST(GardenThreads, EightThreadsDrawAGardenOfTreesAsOneDoes)
{
    TreeSet t;
    for (int i = 0; i < 2; ++i)
    {
        PlantPtr plant = StumpTree({"bark"});
        t.add(*plant);
    }
    t.set.create_common_items();
    Objcnt_data& p = t.set.parameters();
    // Lying and lifted, the trunks show their sides to the view from above.
    p.m_min_h = 2, p.m_max_h = 6, p.m_min_z = p.m_max_z = 3;
    p.m_min_X_angle = p.m_max_X_angle = 90;
    // The corners form a triangle that covers 0.32 of the unit square, half of 0.8 times 0.8.
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (Vector2D q : {Vector2D(0.1, 0.1), Vector2D(0.9, 0.1), Vector2D(0.1, 0.9)})
        region->add_point_data(q);
    Area area(region);
    ProjectableMesh mesh(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
    t.set.set_distance(8);
    t.set.set_area(&area);
    ASSERT_TRUE(t.set.build_garden(&mesh));
    ASSERT_GT(t.set.get_seedlings_count(), 10);
    // As a rendering does: the materials are lent once before the threads.
    rendertest::TestRenderer preparing(96, 96);
    t.set.set_common_materials(preparing, RendererType::SoftwarePixel);
    const std::vector<TreePoint> one = TreePoints(t.set, mesh, area);
    // Without a lower limit, eight empty drawings would equal an empty one and the test would
    // prove nothing.
    ASSERT_GT(one.size(), 100u);
    // All eight results exist before the first thread starts and the vector is not resized
    // afterwards, so each thread can write to its own element without a lock.
    std::vector<std::vector<TreePoint>> many(8);
    std::vector<std::thread> threads;
    for (auto& result : many)
        threads.emplace_back([&, &result = result] { result = TreePoints(t.set, mesh, area); });
    // All threads are joined before the results are read and before the lent materials are given
    // back, since the drawings use the same samples.
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& result : many)
        EXPECT_TRUE(result == one);
    t.set.set_old_materials();
}
