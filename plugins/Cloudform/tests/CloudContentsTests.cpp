// Cloud contents: what they accept, the seeds and speeds of their seeded
// clouds over rebuilds, the drop of a cloud and its undo (contents left
// without a prototype draw nothing), and their records.
#include "plugins/Cloudform/CloudContents.h"
#include "plugins/Cloudform/G3DCloud.h"
#include "plugins/Scatterer/tests/ScattererTestSupport.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/areas/Area.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace scatterertest;
using namespace scenetest;

namespace
{
/// The speed and seed of every seeded cloud of the present garden.
std::vector<std::pair<double, double>> SeededClouds(const CloudContents& c)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < c.get_seedlings_count(); ++i)
    {
        // Seedlings of another class are skipped, so the list can be shorter than the seedling
        // count. Two empty lists compare equal, so a caller has to check the size before a
        // comparison means anything.
        const auto* s = dynamic_cast<const CloudSeedling*>(&c.get_seedling(i));
        if (s)
            out.emplace_back(s->velocity(), s->seed());
    }
    return out;
}

/// Cloud contents along a line of nodes over a flat grid.
struct CloudArrayStage
{
    std::unique_ptr<ProjectableMesh> mesh = FlatGrid();
    Area area{RegionOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
    // Five nodes along a diagonal; the rebuild test needs at least three seeded clouds from them.
    GOwned<ProjectableBrokenLine3D> line =
        LineThrough({{10, 10, 0}, {25, 20, 0}, {40, 35, 0}, {55, 50, 0}, {70, 80, 0}});
    // Declared last and so destroyed first, while the mesh, the area and the line it works with
    // still exist.
    CloudsArrayContents clouds;

    CloudArrayStage()
    {
        clouds.add_line(line.get());
        clouds.set_area(&area);
    }
    // A destructor's body runs before the members are destroyed, so the contents let go of the
    // area while both are still whole.
    ~CloudArrayStage() { clouds.set_area(nullptr); }
};
} // namespace

// The question is put to the metaclasses, so no contents or dropped object has to be constructed.
// Each of the three contents classes is asked about the same three candidates, nine answers in
// all.
TEST(CloudContents, AcceptCloudsAndRefuseMeshesAndOtherObjects)
{
    for (const GMetaClass* contents :
         {&CloudContents::gMetaClass_, &CloudsArrayContents::gMetaClass_,
          &CloudsClustersContents::gMetaClass_})
        for (const auto& [dropped, accepted] : {std::pair{&G3DCloud::gMetaClass_, true},
                                                {&ProjectableMesh::gMetaClass_, false},
                                                {&RenderableObject::gMetaClass_, false}})
            EXPECT_EQ(Contents::CanContentsAcceptObject(contents, dropped, true), accepted)
                << contents->getName() << " " << dropped->getName();
}

TEST(CloudContents, EveryRebuildGivesTheSameSeedsAndSpeedsWithinTheBounds)
{
    // An ordinary range, a range of one value and a reversed one. The limits may come in either
    // order: 9 to 3 must still give speeds between 3 and 9.
    const struct
    {
        double least, most;
    } bounds[] = {{2, 8}, {6, 6}, {9, 3}};
    for (const auto& b : bounds)
    {
        SCOPED_TRACE(::testing::Message() << b.least << " to " << b.most);
        CloudArrayStage stage;
        stage.clouds.m_min_velocity = b.least;
        stage.clouds.m_max_velocity = b.most;
        ASSERT_TRUE(stage.clouds.build_garden(stage.mesh.get()));
        const auto first = SeededClouds(stage.clouds);
        // An empty garden would pass every check below.
        ASSERT_GE(first.size(), 3u);
        // Builds again over the same contents without clearing them. The garden has to be
        // replaced, not added to, and each seedling must get its old speed and seed in the same
        // place of the list, since the pairs are compared exactly and in order.
        ASSERT_TRUE(stage.clouds.build_garden(stage.mesh.get()));
        EXPECT_EQ(SeededClouds(stage.clouds), first);
        std::set<double> seeds;
        for (const auto& [velocity, seed] : first)
        {
            // Sorting the two limits handles the reversed case; with 6 and 6 both checks together
            // demand exactly 6.
            EXPECT_GE(velocity, std::min(b.least, b.most));
            EXPECT_LE(velocity, std::max(b.least, b.most));
            EXPECT_GE(seed, 1);
            EXPECT_LE(seed, 1e9);
            seeds.insert(seed);
        }
        // The set drops duplicates, so the sizes agree only if every seed is different.
        EXPECT_EQ(seeds.size(), first.size()) << "no two seeded clouds alike";
    }
}

// The steps build on each other: a refused drop, an accepted one, its undo, and at the end a redo
// that needs the state the undo left behind.
TEST(CloudContents, ADropMakesACopyThePrototypeAndItsUndoLeavesNoneThatDrawsNothing)
{
    CloudArrayStage stage;
    G3DCloud dropped;
    // Unlike the default of 7 clusters, so that the copy can be told from the prototype that was
    // there before.
    dropped.m_clusters = 3;
    dropped.m_velocity = 7;
    {
        // A mesh is refused and changes nothing.
        DropCloudsCommand refused;
        refused.set_object(static_cast<CloudContents*>(&stage.clouds));
        refused.set_property(stage.mesh.get());
        EXPECT_FALSE(refused.execute_command());
        // The default prototype is still in place, so the refusal has to come before anything is
        // replaced.
        ASSERT_NE(stage.clouds.prototype(), nullptr);
        EXPECT_EQ(stage.clouds.prototype()->m_clusters, 7u);
    }
    // Held by pointer so that the command can be destroyed before the last check, while the
    // dropped cloud is still alive.
    auto drop = std::make_unique<DropCloudsCommand>();
    drop->set_object(static_cast<CloudContents*>(&stage.clouds));
    drop->set_property(&dropped);
    ASSERT_TRUE(drop->execute_command());
    ASSERT_NE(stage.clouds.prototype(), nullptr);
    EXPECT_NE(stage.clouds.prototype(), &dropped) << "the scene keeps its cloud";
    EXPECT_EQ(stage.clouds.prototype()->m_clusters, 3u);
    // Both limits take the speed of the dropped cloud, so the range shrinks to the single value 7.
    EXPECT_EQ(stage.clouds.m_min_velocity, 7);
    EXPECT_EQ(stage.clouds.m_max_velocity, 7);
    EXPECT_EQ(stage.clouds.get_boxes()->getCount(), 1);

    ASSERT_TRUE(drop->Undo());
    // The undo does not bring back the default prototype from before the drop. Callers of
    // prototype() therefore have to expect null.
    EXPECT_EQ(stage.clouds.prototype(), nullptr);
    EXPECT_EQ(stage.clouds.get_boxes()->getCount(), 0);
    EXPECT_FALSE(stage.clouds.build_garden(stage.mesh.get()));
    // The garden of before the undo draws nothing now, in every type.
    CloudArrayStage seeded;
    // Built before the drop, so seedlings already exist when the undo takes the prototype away
    // from them.
    ASSERT_TRUE(seeded.clouds.build_garden(seeded.mesh.get()));
    DropCloudsCommand undone;
    undone.set_object(static_cast<CloudContents*>(&seeded.clouds));
    undone.set_property(&dropped);
    ASSERT_TRUE(undone.execute_command());
    ASSERT_TRUE(undone.Undo());
    for (const RendererType type :
         {RendererType::BoundingBoxes, RendererType::Wireframe, RendererType::SoftwarePixel})
    {
        // A new renderer for each type, so a failure is reported under the type that drew
        // something.
        rendertest::TestRenderer r(64, 64);
        for (int i = 0; i < seeded.clouds.get_seedlings_count(); ++i)
            const_cast<Seedling&>(seeded.clouds.get_seedling(i)).draw(r, type);
        EXPECT_TRUE(r.sink().records.empty());
    }
    // Written without a prototype, read back with a default one.
    std::unique_ptr<CloudContents, GStreamableDestroyer> back(
        ReadRecord<CloudContents>(WriteRecord(stage.clouds)));
    // The contents are still in the undone state here. The record holds no prototype, and reading
    // fills the gap with a default one, so a round trip does not keep the null.
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->prototype(), nullptr);

    ASSERT_TRUE(drop->Redo());
    ASSERT_NE(stage.clouds.prototype(), nullptr);
    EXPECT_EQ(stage.clouds.prototype()->m_clusters, 3u);
    // Destroying the command must leave the dropped cloud alone: it lives on this test's stack and
    // is read once more below.
    drop.reset();
    EXPECT_EQ(dropped.m_clusters, 3u) << "the command let the scene's cloud be";
}

TEST(CloudContentsRecord, EveryVersionReadsAndLaterOnesAndCutRecordsAreRefused)
{
    CloudsClustersContents original;
    // Values that differ from the defaults, such as 11 clusters instead of 7, so that a field lost
    // in the record would show.
    original.prototype()->m_clusters = 11;
    original.prototype()->m_seed = 4242;
    original.m_min_velocity = 1.5;
    original.m_max_velocity = 9.25;
    original.set_n_obj_min(3);
    const std::string bytes = WriteRecord(original);
    std::unique_ptr<CloudsClustersContents, GStreamableDestroyer> back(
        ReadRecord<CloudsClustersContents>(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->prototype()->m_clusters, 11u);
    EXPECT_EQ(back->prototype()->m_seed, 4242);
    EXPECT_EQ(back->m_min_velocity, 1.5);
    EXPECT_EQ(back->m_max_velocity, 9.25);
    EXPECT_EQ(back->get_n_obj_min(), 3);
    // Writing the copy again must give the same bytes, which also covers fields not compared by
    // name above.
    EXPECT_EQ(WriteRecord(*back), bytes);

    CloudContents model;
    model.prototype()->m_clusters = 5;
    // Writes the record by hand in the order the reader expects: the version byte, the base
    // class's part, the prototype, then from version 1 on the least and the greatest speed, here 2
    // and 3. It has to follow any change to the record's layout.
    const auto recordOf = [&](int version)
    {
        FixtureRecord fixture("CloudContents",
                              [&](opstream& os)
                              {
                                  os.writeByte(uint8_t(version));
                                  model.ObjectSetContents::write(os);
                                  os.writeStreamable(model.prototype());
                                  if (version >= 1)
                                      os << 2.0 << 3.0;
                              });
        return WriteRecord(fixture);
    };
    std::unique_ptr<CloudContents, GStreamableDestroyer> v0(ReadRecord<CloudContents>(recordOf(0)));
    ASSERT_NE(v0, nullptr);
    EXPECT_EQ(v0->prototype()->m_clusters, 5u);
    // Version 0 carries no speeds, so both limits come out as 5.
    EXPECT_EQ(v0->m_min_velocity, 5);
    EXPECT_EQ(v0->m_max_velocity, 5);
    std::unique_ptr<CloudContents, GStreamableDestroyer> v1(ReadRecord<CloudContents>(recordOf(1)));
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->m_max_velocity, 3);

    // The body is the same as that of version 1, so the version byte alone must cause the refusal.
    const std::string later = recordOf(2);
    EXPECT_THROW(ReadRecord<CloudContents>(later), InvalidPStream_Exception);
    const std::string whole = recordOf(1);
    // With the last five bytes gone the reader must throw, not return an object that is only
    // partly filled.
    EXPECT_THROW(ReadRecord<CloudContents>(whole.substr(0, whole.size() - 5)),
                 InvalidPStream_Exception);
}
