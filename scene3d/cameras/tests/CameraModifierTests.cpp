// Camera modifiers: the collision detector lifts a camera that is too low
// over its surfaces, with its target and by the frame's diagonal more, takes
// a lift back before it lifts again, and stays off once switched off; the
// along-road animator follows the nearest road and keeps its settings, also
// those of old roads.
#include "scene3d/cameras/CameraModifiers.h"

#include "animation/MovieController.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/water/SurfaceDetector.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
/// A level ground at z = 2 over [0, 40] x [0, 40], a camera over it
/// looking along y, and a collision detector of that ground on it.
struct CollisionScene
{
    explicit CollisionScene(double heightAboveGround)
    {
        G3D_Object::SetScene(&scene);
        MovieController::Set(&controller);
        ground = new ProjectableMesh(41, 41, 0.0f, 0.0f, 1.0f, 1.0f);
        for (int i = 0; i < 41; ++i)
            for (int j = 0; j < 41; ++j)
                ground->set(i, j, 2.0f);
        scene.insert(ground);
        camera = new Camera(Vector3D(20, 10, 2 + heightAboveGround),
                            Vector3D(20, 30, 2 + heightAboveGround), 0, 0.9f, 0.1f, 64, 48);
        scene.insert(camera);
        detector = new CameraCollisionDetector;
        detector->get_detector().copy_from(SurfaceDetector::MeshList{TGPointer(ground)});
        camera->attach_modifier(detector);
    }
    ~CollisionScene()
    {
        if (ViewTarget* target = camera->target())
        {
            camera->forget_target();
            target->set_manager(nullptr);
            GStreamable::destroy(target);
        }
        MovieController::Set(nullptr);
        G3D_Object::SetScene(nullptr);
    }
    /// The diagonal of the camera's frame, the extra lift.
    double diagonal() const
    {
        const double h = camera->get_height(), w = h / camera->get_aspect_ratio();
        return std::hypot(h, w);
    }

    scenetest::Tree<G3D_Scene> scene;
    MovieController controller;
    ProjectableMesh* ground = nullptr;
    Camera* camera = nullptr;
    CameraCollisionDetector* detector = nullptr;
};

std::string ModifierBody(ExternalObjectModifier& m)
{
    ompstream os;
    m.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

/// What a version-5 road record links to and how it moved its camera.
struct OldRoadLinks
{
    bool reverse = false;
    bool ownCamera = false;
    GStreamable* camera = nullptr;
    GStreamable* vista = nullptr;
};

/// `ahead` written first, then a version-5 road record naming it: the
/// layout of that version, field by field.
std::string VersionFiveRoad(GStreamable* ahead, const OldRoadLinks& links)
{
    ompstream os;
    os.writeStreamablePointer(ahead, false);
    os.writeByte(5);
    scenetest::Tree<Plant> plant;
    plant.write(os);
    os << 0.3 << 2.0 << 6.0; // height above surface, width, speed limit
    os.writeStreamablePointer(nullptr, false);
    os.writeStreamablePointer(nullptr, false);
    os.writeByte(1); // second flag
    os.writeByte(0); // align to surface
    ProjectorOnMultipleMeshes(false).write(os);
    os.writeByte(0);  // snap template
    os.writeDWord(7); // frames per point
    os.writeByte(links.reverse ? 1 : 0);
    os.writeByte(links.ownCamera ? 1 : 0);
    os.writeStreamablePointer(links.camera, false);
    os.writeStreamablePointer(links.vista, false);
    os.writeDWord(4);          // look ahead
    os << 12.5 << 2.5 << 0.25; // reach, height, tilt
    os.writeByte(0);           // use vista points
    os.writeDWord(3);          // point step
    os.writeByte(0);           // third flag
    return std::string(os.buffer(), size_t(os.length()));
}
} // namespace

// A camera 5 above the ground with 10 asked is lifted by 5 and the
// diagonal, its target with it; 20 above stays; under the ground it rises
// by the depth and the height.
TEST(CameraCollisionDetector, LiftsACameraThatIsTooLow)
{
    const struct
    {
        double above, lift;
    } cases[] = {{5, 5}, {20, 0}, {-3, 13}, {10.0 - 1e-9, 1e-9}};
    for (const auto& c : cases)
    {
        CollisionScene s(c.above);
        s.detector->set_HeightAboveSurface(10);
        s.detector->setOldJump(7);
        const Vector3D eye = s.camera->get_center(), target = s.camera->get_target();
        const double lift = c.lift > 0 ? c.lift + s.diagonal() : 0;
        EXPECT_EQ(s.detector->apply(), lift > 0 ? 1 : 0) << c.above;
        EXPECT_NEAR(s.camera->get_center().z, eye.z + lift, 1e-6) << c.above;
        EXPECT_NEAR(s.camera->get_target().z, target.z + lift - (lift > 0 ? 7 : 0), 1e-6)
            << c.above;
        EXPECT_NEAR(s.detector->getOldJump(), lift, 1e-6) << c.above;
        EXPECT_EQ(s.camera->get_center().x, eye.x);
    }
}

// A camera that its keys put back low is lifted again; the target, which no
// keys hold, takes the last lift back first and so is lifted once.
TEST(CameraCollisionDetector, ATargetWithoutKeysIsLiftedOnce)
{
    CollisionScene s(5);
    const double lift = 5 + s.diagonal();
    const Vector3D eye = s.camera->get_center(), target = s.camera->get_target();
    for (int round = 0; round < 3; ++round)
    {
        s.camera->set_center(eye);
        EXPECT_EQ(s.detector->apply(), 1);
        EXPECT_NEAR(s.camera->get_center().z, eye.z + lift, 1e-6) << round;
        EXPECT_NEAR(s.camera->get_target().z, target.z + lift, 1e-6) << round;
    }
}

// Switched off, the detector lowers the target by its last lift, leaves the
// camera, and moves nothing more at the clock's changes; switched on again
// the clock lifts it.
TEST(CameraCollisionDetector, SwitchedOffStaysOff)
{
    CollisionScene s(5);
    const double lift = 5 + s.diagonal();
    const Vector3D target = s.camera->get_target();
    ASSERT_EQ(s.detector->apply(), 1);
    ASSERT_NEAR(s.camera->get_target().z, target.z + lift, 1e-6);
    const Vector3D lifted = s.camera->get_center();
    s.detector->setEnable(0);
    EXPECT_NEAR(s.camera->get_target().z, target.z, 1e-6);
    EXPECT_EQ(s.camera->get_center(), lifted);
    const Vector3D low(20, 10, 3);
    s.camera->set_center(low);
    s.controller.setCurrentFrame(4, GAnimationTrack::Field(0), false);
    EXPECT_EQ(s.detector->apply(), 0);
    EXPECT_EQ(s.camera->get_center(), low);
    s.detector->setEnable(1);
    s.controller.setCurrentFrame(5, GAnimationTrack::Field(0), false);
    EXPECT_NEAR(s.camera->get_center().z, 3 + 9 + s.diagonal(), 1e-6);
}

TEST(CameraCollisionDetector, RecordsKeepTheHeightAndRefuseBadOnes)
{
    CollisionScene s(5);
    s.detector->set_HeightAboveSurface(12.5);
    const std::string body = ModifierBody(*s.detector);
    CameraCollisionDetector back;
    {
        impstream is(body.data(), long(body.size()));
        back.read(is);
    }
    EXPECT_EQ(back.get_HeightAboveSurface(), 12.5);
    ASSERT_EQ(back.get_detector().get_meshes().size(), 1u);
    for (size_t n = 0; n + 1 < body.size(); n += 3)
    {
        CameraCollisionDetector cut;
        impstream is(body.data(), long(n));
        EXPECT_THROW(cut.read(is), InvalidPStream_Exception) << n;
    }
}

// Attached in a scene without roads the animator follows none; with two
// roads, the nearer; detached, none.
TEST(CameraAlongRoadAnimator, FollowsTheNearestRoad)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    scenetest::Tree<G3D_Object> camera;
    camera.set_loc_matr(Matrix3D::shift(Vector3D(0, 9, 0)));
    {
        CameraAlongRoadAnimator animator;
        animator.attach_to_object(&camera, 1);
        EXPECT_EQ(animator.get_road(), nullptr);
    }
    Road* roads[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        auto* line = new RoadTemplateLine();
        line->insert_last(Vector3D(-10, 20.0 * k, 0));
        line->insert_last(Vector3D(10, 20.0 * k, 0));
        scene.insert(line);
        roads[k] = new Road(line);
        line->insert(roads[k]);
        roads[k]->build();
    }
    CameraAlongRoadAnimator animator;
    animator.attach_to_object(&camera, 1);
    EXPECT_EQ(animator.get_road(), roads[0]);
    camera.set_loc_matr(Matrix3D::shift(Vector3D(0, 12, 0)));
    animator.attach_to_object(&camera, 1);
    EXPECT_EQ(animator.get_road(), roads[1]);
    animator.attach_to_object(&camera, 0);
    EXPECT_EQ(animator.get_road(), nullptr);
    G3D_Object::SetScene(nullptr);
}

// Version 1 keeps every setting; version 0 has no side offset, which keeps
// its default.
TEST(CameraAlongRoadAnimator, RecordsOfBothVersions)
{
    CameraAlongRoadAnimator a;
    a.m_first_frame = 4;
    a.m_point_step = 3;
    a.m_frames_per_point = 12;
    a.m_reverse = true;
    a.m_look_ahead = 7;
    a.m_height = 2.5;
    a.m_use_vista_points = false;
    a.m_tilt = 0.2;
    a.m_reach = 30;
    a.m_side_offset = 0.75;
    std::string body = ModifierBody(a);
    CameraAlongRoadAnimator back;
    {
        impstream is(body.data(), long(body.size()));
        back.read(is);
    }
    EXPECT_EQ(ModifierBody(back), body);
    EXPECT_EQ(back.m_side_offset, 0.75);
    // Version 0: the same without the trailing offset.
    body[0] = 0;
    body.resize(body.size() - sizeof(double));
    CameraAlongRoadAnimator old;
    old.m_side_offset = 5;
    impstream is(body.data(), long(body.size()));
    old.read(is);
    EXPECT_EQ(old.m_side_offset, 0.0);
    EXPECT_EQ(old.m_reach, 30);
    EXPECT_EQ(old.m_look_ahead, 7);
    std::string later = ModifierBody(a);
    later[0] = char(CameraAlongRoadAnimator::kVersion + 1);
    CameraAlongRoadAnimator refused;
    impstream again(later.data(), long(later.size()));
    EXPECT_THROW(refused.read(again), InvalidPStream_Exception);
}

// A version-5 road that carried a camera gives it, when the project has
// been read, an along-road animator of the stored settings, once.
TEST(CameraAlongRoadAnimator, OldRoadsHandTheirCameraSettingsOn)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    // The camera goes ahead of the road's record in the same stream, so that
    // the road's pointer names the camera read first.
    auto* written = new Camera(Vector3D(0, 0, 5), Vector3D(0, 10, 5), 0, 0.9f, 0.1f, 64, 48);
    const std::string record =
        VersionFiveRoad(written, {.reverse = true, .ownCamera = true, .camera = written});
    if (ViewTarget* target = written->target())
    {
        written->forget_target();
        target->set_manager(nullptr);
        GStreamable::destroy(target);
    }
    GStreamable::destroy(written);
    auto* road = new Road();
    Camera* camera = nullptr;
    {
        impstream is(record.data(), long(record.size()));
        camera = is.readPointer<Camera>();
        ASSERT_NE(camera, nullptr);
        scene.insert(camera);
        road->read(is);
    }
    scene.insert(road);
    for (int i = 0; i < 2; ++i)
        G3D_Object::EvokeCallback(G3D_Object::project_read, &scene);
    ASSERT_EQ(camera->get_modifiers().getCount(), 1);
    auto* animator = g_cast<CameraAlongRoadAnimator>(
        static_cast<GObject*>(static_cast<ExternalObjectModifier*>(camera->get_modifiers().at(0))));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->get_road(), road);
    EXPECT_EQ(animator->m_frames_per_point, 7);
    EXPECT_TRUE(animator->m_reverse);
    EXPECT_EQ(animator->m_look_ahead, 4);
    EXPECT_EQ(animator->m_reach, 12.5);
    EXPECT_EQ(animator->m_height, 2.5);
    EXPECT_EQ(animator->m_tilt, 0.25);
    EXPECT_FALSE(animator->m_use_vista_points);
    EXPECT_EQ(animator->m_point_step, 3);
    if (ViewTarget* target = camera->target())
    {
        camera->forget_target();
        target->set_manager(nullptr);
        GStreamable::destroy(target);
    }
    G3D_Object::SetScene(nullptr);
}

// A road between two vista points answers them at its ends and nothing
// between; without a line it has none. A road that has no camera of its own
// answers a new camera of its vista point, standing where the point stands.
TEST(RoadVistaPoints, TheEndsOfTheLineAndTheCameraOfTheVistaPoint)
{
    scenetest::Tree<G3D_Scene> scene;
    G3D_Object::SetScene(&scene);
    auto* from = new TessinVistaPoint;
    auto* to = new TessinVistaPoint;
    to->set_loc_matr(Matrix3D::shift(Vector3D(20, 0, 0)));
    scene.insert(from);
    scene.insert(to);
    auto* line = new RoadTemplateLine(from, to);
    scene.insert(line);
    auto* road = new Road(line);
    line->insert(road);
    road->build();
    EXPECT_EQ(road->get_vista_point_at(0), from);
    EXPECT_EQ(road->get_vista_point_at(-1), to);
    EXPECT_EQ(road->get_vista_point_at(1), nullptr);
    EXPECT_TRUE(road->has_vista_points());
    EXPECT_EQ(road->get_camera(), nullptr) << "its own camera, none";
    scenetest::Tree<Road> alone;
    EXPECT_FALSE(alone.has_vista_points());
    EXPECT_EQ(alone.get_vista_point_at(0), nullptr);

    // A version-5 record without an own camera, naming the vista point
    // written ahead of it in the same stream.
    to->set_loc_matr(Matrix3D::shift(Vector3D(4, 5, 6)));
    const std::string record = VersionFiveRoad(to, {.vista = to});
    scenetest::Tree<Road> read;
    TessinVistaPoint* vista = nullptr;
    {
        impstream is(record.data(), long(record.size()));
        vista = is.readPointer<TessinVistaPoint>();
        ASSERT_NE(vista, nullptr);
        read.read(is);
    }
    auto* made = g_cast<Camera>(read.get_camera());
    ASSERT_NE(made, nullptr);
    EXPECT_LT(
        scenetest::Distance(made->get_center(), vista->global_center(vista->get_active_sector())),
        1e-9);
    if (ViewTarget* target = made->target())
    {
        made->forget_target();
        target->set_manager(nullptr);
        GStreamable::destroy(target);
    }
    GStreamable::destroy(made);
    GStreamable::destroy(vista);
    G3D_Object::SetScene(nullptr);
}
