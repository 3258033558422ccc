// Road template lines: their trade-off weight, putting them on the
// surfaces, the lands their roads align with and their records.
#include "scene3d/terrain/RoadTemplateLine.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

// A grid over [0, 40] x [0, 40] of hills and hollows.
ProjectableMesh* TemplateLineBumps()
{
    auto* m = new ProjectableMesh(41, 41, 0.0f, 0.0f, 1.0f, 1.0f);
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
            m->set(i, j, float(4 * std::sin(i * 0.4) * std::cos(j * 0.3)));
    return m;
}

/// Counts the changes told while it lives; can stop a refinement at the
/// first subdivision.
struct TemplateLineChanges
{
    TemplateLineChanges()
    {
        RoadTemplateLine::RegisterCallback(RoadTemplateLine::kChanged, &Hear, this);
    }
    ~TemplateLineChanges()
    {
        RoadTemplateLine::UnRegisterCallback(RoadTemplateLine::kChanged, &Hear, this);
        GTools::ResetInterrupt();
    }
    static void Hear(GCallBackReason, void*, void* data)
    {
        auto* self = static_cast<TemplateLineChanges*>(data);
        ++self->told;
        if (self->interrupt)
            GTools::Interrupt();
    }
    int told = 0;
    bool interrupt = false;
};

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

// A line between two vista points starts with their locations and the best
// point between them; the default refinement subdivides three times. An
// Escape before the first pass leaves the three vertices, and one after the
// first subdivision leaves that pass's five, telling nothing more.
TEST(RoadTemplateLineVistaPoints, RefinementBetweenTwoVistaPoints)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scene.insert(TemplateLinePlane(3, 0.25, "Slope"));
    auto* from = new TessinVistaPoint;
    from->set_loc_matr(Matrix3D::shift(Vector3D(5, 5, 0)));
    auto* to = new TessinVistaPoint;
    to->set_loc_matr(Matrix3D::shift(Vector3D(35, 30, 0)));
    scene.insert(from);
    scene.insert(to);
    {
        TemplateLineChanges changes;
        GTools::Interrupt();
        scenetest::Tree<RoadTemplateLine> line(from, to);
        EXPECT_EQ(line.points_number(), 3);
        EXPECT_EQ(line.get_start_vista_point(), from);
        EXPECT_EQ(line.get_end_vista_point(), to);
        EXPECT_EQ(std::string(line.get_label()), "RoadTemplate_" + std::string(from->get_label()) +
                                                     "_" + std::string(to->get_label()));
        GTools::ResetInterrupt();
        line.refine();
        EXPECT_EQ(line.points_number(), 17);
        // The ends stand on the vista points' ground, the next vertices on
        // their best sector rays.
        const Vector3D first = line.get_vertex(0), last = line.get_vertex(16);
        EXPECT_LT(scenetest::Distance(first, Vector3D(5, 5, 3 + 0.25 * 5)), 1e-4);
        EXPECT_LT(scenetest::Distance(last, Vector3D(35, 30, 3 + 0.25 * 35)), 1e-4);
        for (const auto& [vertex, vista] : {std::pair{1, from}, std::pair{15, to}})
        {
            const Vector3D v = line.get_vertex(static_cast<unsigned short>(vertex));
            const Vector3D ray = vista->snap_to_best_direction(v);
            EXPECT_LT(std::hypot(ray.x - v.x, ray.y - v.y), 1e-4) << vertex;
            EXPECT_NEAR(v.z, 3 + 0.25 * v.x, 1e-4) << vertex;
        }
    }
    {
        scenetest::Tree<RoadTemplateLine> line(from, to);
        ASSERT_EQ(line.points_number(), 17);
        TemplateLineChanges changes;
        changes.interrupt = true;
        line.refine();
        EXPECT_EQ(line.points_number(), 33);
        EXPECT_EQ(changes.told, 1);
    }
    G3D_Object::SetScene(nullptr);
}

// Optimising on hills ends with a criterion no worse than at its start,
// and the ends stay where they were.
TEST(RoadTemplateLineOptimisation, TheCriterionDoesNotGetWorse)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scene.insert(TemplateLineBumps());
    scenetest::Tree<RoadTemplateLine> line;
    line.influenceOnLandscape(0);
    for (int i = 0; i <= 8; ++i)
        line.insert_last(Vector3D(2 + 4 * i, 4 + 3 * i + (i % 2 ? 3 : -3), 0));
    const double before = line.calculate_criterion();
    const Vector3D first = line.get_vertex(0), last = line.get_vertex(8);
    TemplateLineChanges changes;
    line.optimize();
    const double after = line.calculate_criterion();
    EXPECT_LE(after, before);
    EXPECT_LT(after, before * 0.999);
    EXPECT_EQ(line.get_vertex(0), first);
    EXPECT_EQ(line.get_vertex(8), last);
    EXPECT_EQ(changes.told, 1);
    G3D_Object::SetScene(nullptr);
}

// The vista points at the ends come back through a save and a load.
TEST(RoadTemplateLineRecords, VistaPointsAtTheEndsAreKept)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    auto* from = new TessinVistaPoint;
    auto* to = new TessinVistaPoint;
    to->set_loc_matr(Matrix3D::shift(Vector3D(20, 0, 0)));
    scene.insert(from);
    scene.insert(to);
    auto* line = new RoadTemplateLine(from, to);
    scenetest::Tree<G3D_Group> group;
    scene.remove(from);
    scene.remove(to);
    group.insert(from);
    group.insert(to);
    group.insert(line);
    const std::string record = scenetest::WriteRecord(group);
    G3D_Object::SetScene(nullptr);
    std::unique_ptr<G3D_Group, void (*)(GStreamable*)> back(
        scenetest::ReadRecord<G3D_Group>(record), &GStreamable::destroy);
    ASSERT_TRUE(back);
    RoadTemplateLine* read = nullptr;
    for (GResponder_Traverser it(back.get(), true); it(); ++it)
        if (auto* l = g_cast<RoadTemplateLine>(static_cast<GObject*>(it.object())))
            read = l;
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->get_start_vista_point(), nullptr);
    ASSERT_NE(read->get_end_vista_point(), nullptr);
    EXPECT_STREQ(read->get_start_vista_point()->get_label(), from->get_label());
    EXPECT_STREQ(read->get_end_vista_point()->get_label(), to->get_label());
}
