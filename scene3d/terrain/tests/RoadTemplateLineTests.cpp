// Road template lines: their trade-off weight, putting them on the
// surfaces, the lands their roads align with and their records.
#include "scene3d/terrain/RoadTemplateLine.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A grid over [0, 40] x [0, 40] carrying the plane z = c + g x.
ProjectableMesh* TemplateLinePlane(double c, double g, const char* label)
{
    auto* m = new ProjectableMesh(41, 41, 0.0f, 0.0f, 1.0f, 1.0f);
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
            m->set(i, j, float(c + g * m->get_x(static_cast<unsigned short>(i))));
    m->set_label(label);
    return m;
}

std::string TemplateLineRecord(RoadTemplateLine& line)
{
    ompstream os;
    line.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

TEST(RoadTemplateLineSettings, LambdaIsKeptBetweenAHundredthAndOne)
{
    const std::pair<double, double> cases[] = {{0, 0.01}, {2, 1.0}, {0.3, 0.3}, {NAN, 0.01}};
    scenetest::Tree<RoadTemplateLine> line;
    for (const auto& [given, kept] : cases)
    {
        line.set_lambda(given);
        EXPECT_EQ(line.get_lambda(), kept) << given;
    }
}

// A line put on the surfaces takes their heights; one that shapes the land
// stays where it is.
TEST(RoadTemplateLineSurfaces, OnlyALineThatLeavesTheLandIsSnapped)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scene.insert(TemplateLinePlane(3, 0.25, "Slope"));
    for (const int influence : {1, 0})
    {
        scenetest::Tree<RoadTemplateLine> line;
        line.insert_last(Vector3D(4, 5, 50));
        line.insert_last(Vector3D(20, 30, -7));
        ASSERT_FALSE(line.get_projector().is_trivial());
        line.influenceOnLandscape(influence);
        line.snap_to_surfaces();
        for (unsigned short i = 0; i < 2; ++i)
        {
            const Vector3D v = line.get_vertex(i);
            const double ground = 3 + 0.25 * v.x, given = i == 0 ? 50 : -7;
            EXPECT_NEAR(v.z, influence ? given : ground, 1e-4) << influence << " vertex " << i;
        }
    }
    G3D_Object::SetScene(nullptr);
}

// The lands to align with come back in their order, and the record reads
// back as it was written.
TEST(RoadTemplateLineRecords, LandsKeepTheirOrderThroughASaveAndALoad)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    const char* labels[] = {"First", "Second", "Third"};
    SurfaceDetector::MeshList lands;
    for (const char* label : labels)
    {
        ProjectableMesh* mesh = TemplateLinePlane(1, 0, label);
        scene.insert(mesh);
        lands.emplace_back(mesh);
    }
    scenetest::Tree<RoadTemplateLine> line;
    line.insert_last(Vector3D(1, 1, 1));
    line.insert_last(Vector3D(9, 1, 1));
    line.set_lambda(0.7);
    // Replacing the list takes the entries from the last to the first.
    line.set_lands_to_align_with(SurfaceDetector::MeshList(lands.rbegin(), lands.rend()));
    ASSERT_EQ(line.get_lands_to_align_with().size(), 3u);
    EXPECT_EQ(line.get_lands_to_align_with()[0].get(), lands[0].get());

    const std::string record = TemplateLineRecord(line);
    scenetest::Tree<RoadTemplateLine> copy;
    {
        impstream is(record.data(), long(record.size()));
        copy.read(is);
    }
    ASSERT_EQ(copy.get_lands_to_align_with().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(copy.get_lands_to_align_with()[i]->get_label(), labels[i]) << i;
    EXPECT_EQ(copy.get_lambda(), 0.7);
    EXPECT_EQ(copy.points_number(), 2);
    std::vector<ProjectableMesh*> read;
    for (const auto& land : copy.get_lands_to_align_with())
        read.push_back(land.get());
    const std::string again = TemplateLineRecord(copy);
    EXPECT_EQ(again.size(), record.size());
    for (ProjectableMesh* mesh : read)
    {
        mesh->shut_down();
        delete mesh;
    }
    G3D_Object::SetScene(nullptr);
}

TEST(RoadTemplateLineRecords, CutAndLaterRecordsAreRefused)
{
    scenetest::Tree<RoadTemplateLine> line;
    line.insert_last(Vector3D(0, 0, 0));
    line.insert_last(Vector3D(5, 0, 0));
    const std::string whole = TemplateLineRecord(line);
    for (size_t cut = 1; cut < whole.size(); cut += 5)
    {
        scenetest::Tree<RoadTemplateLine> copy;
        impstream is(whole.data(), long(cut));
        EXPECT_THROW(copy.read(is), InvalidPStream_Exception) << "cut at " << cut;
    }
    std::string later = whole;
    later[0] = char(RoadTemplateLine::kVersion + 1);
    scenetest::Tree<RoadTemplateLine> copy;
    impstream is(later.data(), long(later.size()));
    EXPECT_THROW(copy.read(is), InvalidPStream_Exception);
}

// A road built on a line hears of its changes through the class call-backs.
TEST(RoadTemplateLineCallbacks, ChangesAreTold)
{
    scenetest::Tree<RoadTemplateLine> line;
    static RoadTemplateLine* told = nullptr;
    GCallBackFunction hear = [](GCallBackReason, void* info, void*)
    { told = static_cast<RoadTemplateLine*>(info); };
    ASSERT_TRUE(RoadTemplateLine::RegisterCallback(RoadTemplateLine::kChanged, hear, nullptr));
    line.insert_last(Vector3D(0, 0, 0));
    line.object_modified();
    EXPECT_EQ(told, &line);
    EXPECT_EQ(RoadTemplateLine::UnRegisterCallback(RoadTemplateLine::kChanged, hear, nullptr), 1);
}
