// View targets and the companions of cameras: picking, hiding and deleting
// with the manager, the bounding box of a free target, the behaviour that
// keeps a target from being picked in its camera's own window, and records.
#include "scene3d/tests/SceneTestSupport.h"

#include "base/pstream.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

using namespace scenetest;

// Offsets are counted in pixels from where the target's point projects. The diagonal case (1, 1)
// is about 1.41 pixels away and still hits, while (2, 0) and (0, -2), exactly 2 away, miss.
TEST(ViewTarget, PickedWithinLessThanTwoPixels)
{
    ViewTarget target(Vector3D(0, 0, 10), nullptr);
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(100, 80));
    // The target's origin is turned into global coordinates by hand, before the view is given the
    // target's own matrix for the call of in().
    const GPoint p = view.Point(target.make_global() * Vector3D(0, 0, 0));
    view.setLocalCSMatrix(target.make_global());
    struct Case
    {
        int dx, dy;
        bool hit;
    };
    const Case cases[] = {{0, 0, true}, {1, 0, true}, {1, 1, true}, {2, 0, false}, {0, -2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(target.in(view, GPoint(p.x + c.dx, p.y + c.dy)), c.hit) << c.dx << "," << c.dy;
}

TEST(ViewTarget, FreeTargetBoxLiesBelowItsPoint)
{
    ViewTarget target(Vector3D(2, 3, 4), nullptr);
    const GBasicBox b = target.bounding_box().bounds();
    EXPECT_NEAR(b.origin().x, 1.5, 1e-12);
    EXPECT_NEAR(b.opposite().x, 2.5, 1e-12);
    EXPECT_NEAR(b.origin().z, 3.0, 1e-12);
    EXPECT_NEAR(b.opposite().z, 4.0, 1e-12);
}

TEST(ViewTarget, HidingAndDeletingGoWithTheManager)
{
    Tree<G3D_Group> scene;
    // The scene is exposed before the insertion, so the camera takes over the state on entering;
    // the target's behaviour checked below depends on it.
    scene.set_state(GResponder::sfExposed, true);
    auto* camera = new Camera;
    scene.insert(camera);
    EXPECT_TRUE(camera->get_state(GResponder::sfExposed));
    ViewTarget* target = camera->target();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->manager(), camera);
    // The pointer taken above is used again after this switch off and on, so the same target
    // object has to survive it and end up owned by the scene itself, beside its camera.
    camera->set_targeted(false);
    camera->set_targeted(true);
    EXPECT_EQ(target->get_owner(), &scene);
    // The camera in the scene gives its target the behaviour that is never stored.
    ASSERT_NE(target->get_behaviours(), nullptr);
    EXPECT_FALSE(target->get_behaviours()->shouldWrite());

    target->hide();
    EXPECT_FALSE(camera->is_shown());
    target->show();
    EXPECT_TRUE(camera->is_shown());

    // Moving the target turns the camera's up vector with it.
    camera->SetRoll(0);
    // The target now lies straight below the camera, so with no roll the up vector must run along
    // y. The absolute value accepts either sign.
    target->set_target(camera->get_center() + Vector3D(0, 0, -50));
    EXPECT_NEAR(std::fabs(camera->get_up() & Vector3D(0, 1, 0)), 1.0, 1e-9);

    // Deleting the free-standing target deletes its camera.
    GPointer watch(camera);
    // The target leaves the scene before it is destroyed, so the scene keeps no pointer to it.
    // From here on the camera may be looked at only through the watch, which turns false once it
    // is gone.
    scene.remove(target);
    target->shut_down();
    GStreamable::destroy(target);
    EXPECT_FALSE(watch);
}

TEST(CameraPath, RecordAndQuery)
{
    // The three values are exact in binary, so they can be compared for equality after the round
    // trip; the height also differs from the default of 10.
    CameraPath_Info2 a(0.25f, 3.5f, 0.75f);
    ompstream os;
    os << a;
    impstream is(os.buffer(), os.length());
    CameraPath_Info2 b;
    is >> b;
    EXPECT_EQ(is.bytesLeft(), 0);
    EXPECT_EQ(b.roll, 0.25f);
    EXPECT_EQ(b.height, 3.5f);
    EXPECT_EQ(b.view_angle, 0.75f);
    EXPECT_EQ(CameraPath_Info2().height, 10.0f);

    Camera camera;
    GEvent query;
    query.what = 1024;
    query.command = 1112;
    camera.handle_event(query);
    // The answer comes back through the event's pointer and is owned here; the cast is unchecked,
    // so the camera must have put exactly this type there.
    std::unique_ptr<CameraPath_Info2> answer(static_cast<CameraPath_Info2*>(query.pointer()));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->view_angle, camera.get_raster_angle());
}

TEST(Camera, LabelsLocksAndRegistry)
{
    // The next number of one name, whatever its digits (Camera399, Camera400).
    Camera a, b;
    const std::string la = a.get_label(), lb = b.get_label();
    // Finds where the trailing digits begin: for "Camera399" the last other character is at 5, so
    // the number starts at 6. A label without digits gives its own size and stops at the
    // assertion, before std::stoi could throw on an empty string.
    const size_t na = la.find_last_not_of("0123456789") + 1;
    const size_t nb = lb.find_last_not_of("0123456789") + 1;
    ASSERT_LT(na, la.size()) << la;
    ASSERT_LT(nb, lb.size()) << lb;
    EXPECT_EQ(la.substr(0, na), lb.substr(0, nb));
    EXPECT_EQ(std::stoi(lb.substr(nb)), std::stoi(la.substr(na)) + 1);
    a.ToggleLocked();
    EXPECT_EQ(a.get_regime(), 4473u);
    GEvent down;
    EXPECT_EQ(a.start_drag3D(down), nullptr);
    a.ToggleLocked();
    EXPECT_NE(a.get_regime(), 4473u);

    GCollection list(10, 10, false);
    Camera::GetCameraList(list);
    // Counts are compared with this one because other cameras may be listed already. The same list
    // is passed each time, so a call must refill it: if it appended, the count could not fall back
    // to this value at the end.
    const long before = list.getCount();
    a.set_state(0x800, true);
    Camera::GetCameraList(list);
    EXPECT_EQ(list.getCount(), before + 1);
    a.set_state(0x800, false);
    Camera::GetCameraList(list);
    EXPECT_EQ(list.getCount(), before);
}

TEST(ViewTarget, RecordsLeaveTheBehaviourOutAndKeepTheManager)
{
    Tree<G3D_Group> scene;
    scene.set_state(GResponder::sfExposed, true);
    auto* camera = new Camera;
    camera->set_label("CamR");
    camera->SetFOV(0.5f);
    scene.insert(camera);
    // The behaviour has to exist when the scene is written, or its absence from the bytes would
    // prove nothing.
    ASSERT_NE(camera->target()->get_behaviours(), nullptr);
    const std::string bytes = WriteRecord(scene);
    EXPECT_EQ(bytes.find("TargetBehaviour"), std::string::npos);

    G3D_Group* back = ReadRecord<G3D_Group>(bytes);
    ASSERT_NE(back, nullptr);
    Camera* read = g_cast<Camera>(back->at(0));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->target(), nullptr);
    EXPECT_EQ(read->target()->manager(), read);
    EXPECT_STREQ(read->get_label(), "CamR");
    EXPECT_FLOAT_EQ(read->get_raster_angle(), 0.5f);
    // A group just read is not exposed, so the target has no behaviour until the state set on the
    // next line creates it anew.
    EXPECT_EQ(read->target()->get_behaviours(), nullptr);
    back->set_state(GResponder::sfExposed, true);
    EXPECT_NE(read->target()->get_behaviours(), nullptr);
    back->shut_down();
    GStreamable::destroy(back);
}

// A record whose target names a manager that does not name it back (a
// damaged record, where the manager is the object reading the target)
// gives the target no manager, so that deleting the target leaves that
// object alone.
TEST(ViewTarget, ATargetWhoseManagerDoesNotNameItIsReadWithoutOne)
{
    Tree<G3D_Group> scene;
    auto* camera = new Camera;
    camera->set_label("Cam");
    ViewTarget* own = camera->target();
    ASSERT_NE(own, nullptr);
    // The link is cut on both sides before the target is destroyed: the camera would otherwise
    // keep a dangling pointer, and the target would take its manager with it.
    camera->forget_target();
    own->set_manager(nullptr);
    GStreamable::destroy(own);
    auto* stray = new ViewTarget(Vector3D(1, 2, 3), nullptr);
    // Only one direction is set: the target names the camera, but the camera's own target stays
    // null.
    stray->set_manager(camera);
    scene.insert(camera);
    scene.insert(stray);
    const std::string bytes = WriteRecord(scene);
    // Undone once the bytes are made, so that the stray target does not delete the camera when the
    // scene is torn down.
    stray->set_manager(nullptr);

    G3D_Group* back = ReadRecord<G3D_Group>(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getCount(), 2);
    Camera* read = nullptr;
    ViewTarget* target = nullptr;
    for (long i = 0; i < back->getCount(); ++i)
    {
        read = read ? read : g_cast<Camera>(back->at(i));
        target = target ? target : g_cast<ViewTarget>(back->at(i));
    }
    ASSERT_NE(read, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(read->target(), nullptr);
    EXPECT_EQ(target->manager(), nullptr);
    back->remove(target);
    target->shut_down();
    GStreamable::destroy(target);
    // Of two objects one was removed, so one must remain; a target that had kept its manager would
    // have deleted the camera too, leaving none.
    ASSERT_EQ(back->getCount(), 1) << "the camera went with a target it does not have";
    EXPECT_EQ(back->at(0), read);
    back->shut_down();
    GStreamable::destroy(back);
}
