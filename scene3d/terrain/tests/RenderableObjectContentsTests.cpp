// Renderable-object contents: the common material made from the first
// sample, lent to every loaded sample while a rendering lasts and taken
// back exactly, the drop rules, the generators and the records.
#include "scene3d/terrain/RenderableObjectContents.h"

#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/GTriMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
// Builds a square with one corner at the origin from four points, without repeating the first to
// close it. The result is allocated with new and handed to the collection it is inserted in.
Area* SquareArea(double side)
{
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (Vector2D p : {Vector2D(0, 0), Vector2D(side, 0), Vector2D(side, side), Vector2D(0, side)})
        region->add_point_data(p);
    return new Area(region);
}

// The three looks a sample can have, which the set treats differently: a sample with no shader or
// a plain one is lent the common material, while one with painted areas keeps its shader and is
// lent the areas.
enum class Wears
{
    Nothing,
    Shader,
    PaintedAreas,
};

/// A renderable sample: without a shader, with one labelled shader, or
/// with a mesh shader over `areas` painted areas.
GTriMesh* Sample(Wears wears, const char* label, int areas = 0)
{
    auto* mesh = new GTriMesh;
    // One triangle standing in a 1 x 1 x 2 box.
    mesh->SetVertexCount(3);
    mesh->AllocateVertices();
    // The vertices come out as (0, 0, 0), (1, 1, 0) and (0, 1, 2), so the box has volume although
    // the mesh is one flat triangle.
    for (int i : {0, 1, 2})
        mesh->SetVertex(i, Vector3D(i == 1, i >= 1, 2.0 * (i == 2)));
    mesh->SetFacesCount(1);
    mesh->AllocateFaces();
    mesh->SetFace(0, 0, 1, 2);
    if (wears == Wears::Shader)
    {
        // The nested shader gives the copy test a second level to look at: a shallow copy would
        // share "inner" with the sample.
        auto* root = new Shader(Shader::MaterialShader, label);
        root->insert(new Shader(Shader::MaterialShader, "inner"));
        mesh->new_shaders(root, true);
    }
    else if (wears == Wears::PaintedAreas)
    {
        auto* collection = new AreaCollection;
        // Sides grow as 0.1, 0.2, 0.3, so no two areas of a sample are alike.
        for (int i = 0; i < areas; ++i)
            collection->insert(SquareArea(0.1 * (i + 1)));
        mesh->attach_behaviour(new AreaEditBehaviour(collection, 1));
        mesh->attach_shader(new MeshShader(label));
    }
    return mesh;
}

/// A renderable-object contents over samples stored in files and loaded.
struct SampleSet
{
    // Takes ownership of the sample, writes it to a file of its own and destroys it on return.
    // What the tests see later is the object loaded from that file, not the one passed in.
    void add(GTriMesh* sample)
    {
        std::unique_ptr<GTriMesh, GStreamableDestroyer> kept(sample);
        const std::string path = folder.file("sample" + std::to_string(count++) + ".obj");
        EXPECT_TRUE(GObjectPlace(path.c_str(), 1).put(sample));
        set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
        // Locations and boxes are filled side by side, one box to a location, before the samples
        // are registered.
        set.get_boxes()->insert(
            new GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)));
        set.register_samples(true);
    }
    // Fetches sample i through the shared cache. The tests compare pointers taken by separate
    // calls, so they count on the cache returning the same object until it is freed. The caller
    // doesn't own the result.
    RenderableObject* loaded(int i)
    {
        return g_cast<RenderableObject>(
            ObjectSeedling::Cache.get(*set.get_locations()->at(i), &set, true));
    }
    // Gives null for a sample without an area behaviour. While the common materials are lent, the
    // result is the lent collection and not the sample's own.
    AreaCollection* areasOf(int i)
    {
        AreaEditBehaviour* b = AreaEditBehaviour::Of(loaded(i));
        return b ? b->get_areas() : nullptr;
    }

    // Members are destroyed in reverse order, so the set goes before the folder that holds its
    // sample files.
    mrvtest::ScratchFolder folder;
    int count = 0;
    RenderableObjectContents set;
};
} // namespace

TEST(RenderableObjectContents, TheCommonMaterialFollowsTheFirstSample)
{
    {
        SCOPED_TRACE("no shader: an empty material");
        SampleSet s;
        s.add(Sample(Wears::Nothing, ""));
        s.set.create_common_items();
        ASSERT_NE(s.set.get_common_material(), nullptr);
        EXPECT_EQ(s.set.get_common_material()->getCount(), 0);
        // The common mesh wears the common material itself, not a copy, so the two pointers must
        // agree even when the material is empty.
        EXPECT_EQ(s.set.get_common_mesh()->get_shaders(), s.set.get_common_material());
    }
    {
        SCOPED_TRACE("a shader: a deep copy of it");
        SampleSet s;
        s.add(Sample(Wears::Shader, "bark"));
        s.set.create_common_items();
        Shader* common = s.set.get_common_material();
        ASSERT_NE(common, nullptr);
        // Different pointers at the root and at the child, with equal label and count, are what
        // tells a deep copy from a shared shader.
        EXPECT_NE(common, s.loaded(0)->get_shaders());
        EXPECT_STREQ(common->get_label().c_str(), "bark");
        ASSERT_EQ(common->getCount(), 1);
        EXPECT_NE(common->at(0), s.loaded(0)->get_shaders()->at(0));
        EXPECT_EQ(s.set.get_common_areas(), nullptr);
    }
    {
        SCOPED_TRACE("painted areas: a copy of them around a mesh shader of our own");
        SampleSet s;
        s.add(Sample(Wears::PaintedAreas, "painted", 3));
        s.set.create_common_items();
        AreaCollection* areas = s.set.get_common_areas();
        ASSERT_NE(areas, nullptr);
        // The set must have a collection apart from the sample's, and the common mesh's behaviour
        // must refer to that same collection, so that both views of the common areas agree.
        EXPECT_NE(areas, s.areasOf(0));
        EXPECT_EQ(areas->getCount(), 3);
        EXPECT_EQ(AreaEditBehaviour::Of(s.set.get_common_mesh())->get_areas(), areas);
        Shader* common = s.set.get_common_material();
        ASSERT_EQ(common->getCount(), 1);
        auto* meshShader = g_cast<MeshShader>(common->at(0));
        ASSERT_NE(meshShader, nullptr);
        // A mesh shader is tied to one object. The one in the common material has to point at the
        // common mesh; tied to the sample it would depend on an object the cache may free.
        EXPECT_EQ(meshShader->get_attached_object(), s.set.get_common_mesh());
        // Made again, the areas are copied anew and the old ones go.
        s.set.create_common_items();
        // Still 3 and not 6: the second call replaces the areas instead of adding to them.
        EXPECT_EQ(s.set.get_common_areas()->getCount(), 3);
    }
}

TEST(RenderableObjectContents, SamplesWearTheCommonMaterialWhileARenderingLasts)
{
    SampleSet s;
    s.add(Sample(Wears::Shader, "first"));
    s.add(Sample(Wears::Nothing, ""));
    s.add(Sample(Wears::PaintedAreas, "painted", 2));
    s.set.create_common_items();
    // The samples' own pointers and records are taken before anything is lent. The pointers later
    // show that the very same objects came back, the records that their contents didn't change.
    Shader* own0 = s.loaded(0)->get_shaders();
    AreaCollection* ownAreas = s.areasOf(2);
    Shader* own2 = s.loaded(2)->get_shaders();
    const std::string before = WriteRecord(*s.loaded(0));
    const std::string paintedBefore = WriteRecord(*s.loaded(2));
    rendertest::TestRenderer r(16, 16);

    // The second pass lends again to samples that have just been given back, so anything left over
    // from the first would show.
    for (RendererType type : {RendererType::Wireframe, RendererType::SoftwareVertex})
    {
        SCOPED_TRACE(int(type));
        s.set.set_common_materials(r, type);
        Shader* common = s.set.get_common_material();
        EXPECT_EQ(s.loaded(0)->get_shaders(), common);
        // This sample has no shader of its own, so it is the case where giving back must restore
        // null.
        EXPECT_EQ(s.loaded(1)->get_shaders(), common);
        // A sample with painted areas keeps its shader and wears the areas.
        EXPECT_EQ(s.loaded(2)->get_shaders(), own2);
        // The lent collection is the one held by the common mesh's behaviour, whatever the kind of
        // the first sample.
        EXPECT_EQ(s.areasOf(2), AreaEditBehaviour::Of(s.set.get_common_mesh())->get_areas());
        EXPECT_NE(s.areasOf(2), ownAreas);
        // While lent, the sample still writes its own areas.
        EXPECT_EQ(WriteRecord(*s.loaded(2)), paintedBefore);
        // A sample counts as accounted from set_common_materials until set_old_materials, whether
        // it was lent a material or areas.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(s.set.accounted(s.loaded(i)));
        s.set.set_old_materials();
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(s.set.accounted(s.loaded(i)));
        // Everything is compared with what was saved before the loop: shader and areas by
        // identity, the whole sample by its bytes.
        EXPECT_EQ(s.loaded(0)->get_shaders(), own0);
        EXPECT_EQ(s.loaded(1)->get_shaders(), nullptr);
        EXPECT_EQ(s.areasOf(2), ownAreas);
        EXPECT_EQ(WriteRecord(*s.loaded(0)), before);
        EXPECT_EQ(WriteRecord(*s.loaded(2)), paintedBefore);
    }
}

TEST(RenderableObjectContents, ASampleThatGoesWhileLentLeavesTheCommonMaterialWhole)
{
    SampleSet s;
    s.add(Sample(Wears::Shader, "first"));
    s.add(Sample(Wears::PaintedAreas, "painted", 1));
    s.set.create_common_items();
    rendertest::TestRenderer r(16, 16);
    s.set.set_common_materials(r, RendererType::SoftwarePixel);
    // The cache lets both samples go while they wear ours.
    ObjectSeedling::Cache.free_object_at(*s.set.get_locations()->at(0), &s.set);
    // One sample of each kind is freed, since one holds the common material and the other the
    // common areas. Neither may take with it what it was lent.
    ObjectSeedling::Cache.free_object_at(*s.set.get_locations()->at(1), &s.set);
    // Giving back now runs with both borrowers gone and has to cope with that.
    s.set.set_old_materials();
    Shader* common = s.set.get_common_material();
    ASSERT_NE(common, nullptr);
    // The label is read through the pointer, so the material must still be alive and be the one
    // made from the first sample.
    EXPECT_STREQ(common->get_label().c_str(), "first");
    EXPECT_EQ(s.set.get_common_mesh()->get_shaders(), common);
    // The first sample has no painted areas, so there were no common areas to begin with and the
    // loss of the painted sample must not leave any.
    EXPECT_EQ(s.set.get_common_areas(), nullptr);
}

TEST(RenderableObjectContents, AnotherKindOfSampleIsReportedAndKeepsItsLook)
{
    // Stands in for the user: it answers the message box with OK and keeps the text for the checks
    // below.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    SampleSet s;
    s.add(Sample(Wears::Shader, "first"));
    s.set.create_common_items();
    // A box was placed into the set by hand.
    Box3D box(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1),
              RGB_Color(1, 2, 3));
    // The box is stored by hand because add() takes a GTriMesh. The common items were made before
    // it came, so they still follow the mesh.
    const std::string path = s.folder.file("box.obj");
    ASSERT_TRUE(GObjectPlace(path.c_str(), 1).put(&box));
    s.set.get_locations()->insert(new GObjectPlace(path.c_str(), 1));
    s.set.register_samples(true);
    rendertest::TestRenderer r(16, 16);
    s.set.set_common_materials(r, RendererType::SoftwarePixel);
    // The count comes first and is an assertion, since texts()[0] needs at least one message.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0], path + " - is not a renderable object! \nCan not draw properly.");
    // One unsuitable object must not stop the lending: the mesh beside it still gets the common
    // material.
    EXPECT_TRUE(s.set.accounted(s.loaded(0)));
    s.set.set_old_materials();
}

TEST(RenderableObjectContents, WithFlipBoardsEachLentSampleGetsOneBoard)
{
    SampleSet s;
    s.add(Sample(Wears::Nothing, ""));
    s.set.create_common_items();
    s.set.set_use_flipboards(1);
    rendertest::TestRenderer r(16, 16);
    // Wireframe makes no board even with flip boards switched on, while software vertex rendering
    // makes one for the single sample.
    for (auto [type, boards] :
         {std::pair{RendererType::Wireframe, 0}, std::pair{RendererType::SoftwareVertex, 1}})
    {
        s.set.set_common_materials(r, type);
        EXPECT_EQ(s.set.flip_board_count(), boards) << int(type);
        s.set.set_old_materials();
        // Boards are cleared by a call of their own once the materials are back, so the next pass
        // counts from zero.
        s.set.clear_flip_boards();
    }
}

TEST(RenderableObjectContents, DropRulesTakeRenderableObjectsButNoTerrain)
{
    const struct
    {
        const GMetaClass* dropped;
        bool accepted;
    } cases[] = {
        {&GTriMesh::gMetaClass_, true},
        {&FlipBoard::gMetaClass_, true},
        {&ProjectableMesh::gMetaClass_, false},
        {&Box3D::gMetaClass_, false},
    };
    // The rule is asked about classes, so no object has to be built. ProjectableMesh is the
    // terrain case and Box3D the one that isn't a renderable object.
    for (const auto& c : cases)
        EXPECT_EQ(Contents::CanContentsAcceptObject(&RenderableObjectContents::gMetaClass_,
                                                    c.dropped, true),
                  c.accepted)
            << c.dropped->getName();
}

TEST(RenderableObjectContents, AGeneratorForOtherContentsSaysSo)
{
    mrvtest::MessageBoxAnswer boxes(IDOK);
    ObjectSetContents other;
    // The constructor itself checks the kind of contents and reports a mismatch, but the generator
    // can still be used afterwards.
    RenderableObjectSeedlingGenerator generator(&other);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Invalid contents type in\nrenderable object seedling\ngenerator!");
    // Its seedlings are not of a renderable-object set: they draw nothing.
    std::unique_ptr<Seedling> seedling(generator.current());
    auto* typed = dynamic_cast<ObjectSeedling*>(seedling.get());
    ASSERT_NE(typed, nullptr);
    // current() hands over a seedling that the caller must delete. It is an ObjectSeedling even
    // here, and of_object_set() is what marks it as having no usable set behind it.
    EXPECT_FALSE(typed->of_object_set());
}

TEST(RenderableObjectContents, RecordsRoundTripAndTheOldestMakesTheMaterialAnew)
{
    SampleSet s;
    // Painted areas are the fullest case: the record has to carry the areas, the mesh shader and
    // the shader's tie to the common mesh.
    s.add(Sample(Wears::PaintedAreas, "painted", 2));
    s.set.create_common_items();
    const std::string bytes = WriteRecord(s.set);
    std::unique_ptr<RenderableObjectContents, GStreamableDestroyer> back(
        ReadRecord<RenderableObjectContents>(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_common_areas()->getCount(), 2);
    auto* meshShader = g_cast<MeshShader>(back->get_common_material()->at(0));
    ASSERT_NE(meshShader, nullptr);
    // After reading, the mesh shader must be tied to the common mesh of the new set, not left
    // loose.
    EXPECT_EQ(meshShader->get_attached_object(), back->get_common_mesh());
    // Writing the read set again must give the same bytes, which also covers whatever the checks
    // above don't look at.
    EXPECT_EQ(WriteRecord(*back), bytes);
    // Writing left the original's mesh shader on its mesh.
    EXPECT_EQ(g_cast<MeshShader>(s.set.get_common_material()->at(0))->get_attached_object(),
              s.set.get_common_mesh());
}
