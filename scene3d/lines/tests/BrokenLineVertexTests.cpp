// Animated vertices of lines: the movie controller, keys and records.
#include "scene3d/lines/BrokenLineVertex.h"

#include "animation/MovieController.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scenetest;

namespace
{
// The controller in force is a static pointer, so each test installs its own and starts without
// objects, keys or a frame left by another. TearDown puts the earlier pointer back before the
// fixture, and the controller inside it, is destroyed.
class VertexAnimation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = MovieController::Get();
        MovieController::Set(&controller);
    }
    void TearDown() override { MovieController::Set(saved); }
    // Looks the vertex up by identity. The comparison is made on the base pointer, as the list
    // holds base pointers and a base part need not lie at the address of the whole object.
    bool Held(BrokenLineVertex& v)
    {
        const auto& list = controller.getObjectsList();
        for (long i = 0; i < list.getCount(); ++i)
            if (list.at(i) == static_cast<GAnimatableObject*>(&v))
                return true;
        return false;
    }
    MovieController controller;
    MovieController* saved = nullptr;
};

// A vertex whose record is in the first layout (version 0).
class OldVertex : public BrokenLineVertex
{
public:
    // Built not animated, so a flag found true after reading comes from the reader and not from
    // this object.
    OldVertex() : BrokenLineVertex(false) {}
    void write(opstream& os) override
    {
        os.writeByte(0);
        os << Vector3D(1, 2, 3);
        os << track();
    }
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(OldVertex, BrokenLineVertex, &::GDefaultBuilder<OldVertex>)

TEST_F(VertexAnimation, AnimatedVerticesFollowTheControllerAndKeys)
{
    BrokenLineVertex still(false), moving(true);
    EXPECT_FALSE(Held(still));
    EXPECT_TRUE(Held(moving));
    EXPECT_EQ(moving.get_vertex(), Vector3D(0, 0, 0));

    controller.setAnimate(true);
    // The frame is chosen before the edits because set_vertex puts its key at the current frame.
    controller.setCurrentFrame(10, GAnimationTrack::first_field, true);
    moving.set_vertex(Vector3D(10, 0, 0));
    still.set_vertex(Vector3D(5, 5, 5));
    EXPECT_EQ(moving.track().getCount(), 2); // the old value at 0, the new at 10
    EXPECT_EQ(still.track().getCount(), 0);
    // Frame 5 is half way between the keys at 0 and 10, so x is 0 + (10 - 0) * 5 / 10 = 5.
    controller.setCurrentFrame(5, GAnimationTrack::first_field, true);
    EXPECT_EQ(moving.get_vertex(), Vector3D(5, 0, 0));

    // A vertex that stops being animated keeps its place.
    moving.animate(false, false);
    EXPECT_FALSE(Held(moving));
    moving.track().go_to_frame(10, GAnimationTrack::first_field);
    EXPECT_EQ(moving.get_vertex(), Vector3D(5, 0, 0));
    moving.set_vertex_special(Vector3D(1, 1, 1));
    EXPECT_EQ(moving.get_vertex(), Vector3D(5, 0, 0));
    // Animating again puts the vertex back on the controller's list with an empty track; the keys
    // at 0 and 10 do not return.
    moving.animate(true, true);
    EXPECT_TRUE(Held(moving));
    EXPECT_EQ(moving.track().getCount(), 0);
    controller.setAnimate(false);
}

TEST_F(VertexAnimation, RecordsOfBothVersions)
{
    BrokenLineVertex v(true);
    v.set_vertex_direct(Vector3D(0.5, -2, 3));
    // The position was set directly and these keys are inserted by hand, so the two keys counted
    // after reading are exactly these.
    v.track().insert_key(new GVector3DAnimatableParameter(0, Vector3D(0.5, -2, 3)));
    v.track().insert_key(new GVector3DAnimatableParameter(4, Vector3D(1, 1, 1)));
    const std::string bytes = WriteRecord(v);
    std::unique_ptr<BrokenLineVertex> back(ReadRecord<BrokenLineVertex>(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_vertex(), Vector3D(0.5, -2, 3));
    EXPECT_EQ(back->track().getCount(), 2);
    EXPECT_TRUE(back->is_animate());
    EXPECT_TRUE(Held(*back));
    // Writing the copy again compares the whole record, including the keys' frames and values,
    // which no check above looks at.
    EXPECT_EQ(WriteRecord(*back), bytes);

    BrokenLineVertex off(false);
    std::unique_ptr<BrokenLineVertex> offBack(ReadRecord<BrokenLineVertex>(WriteRecord(off)));
    ASSERT_TRUE(offBack);
    EXPECT_FALSE(offBack->is_animate());
    EXPECT_FALSE(Held(*offBack));

    // Version 0 has no flag: animated.
    OldVertex old;
    std::unique_ptr<BrokenLineVertex> oldBack(ReadRecord<BrokenLineVertex>(WriteRecord(old)));
    ASSERT_TRUE(oldBack);
    EXPECT_EQ(oldBack->get_vertex(), Vector3D(1, 2, 3));
    EXPECT_TRUE(oldBack->is_animate());
}
