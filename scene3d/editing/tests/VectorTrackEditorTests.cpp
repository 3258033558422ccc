// The vector track editor: path bounds, current keys, picking and dragging
// a key (Esc puts it back), moving the whole path with a manipulator, and
// the lazy refresh of the drawn copy.
#include "scene3d/tests/SceneTestSupport.h"

#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/editing/VectorTrackEditor.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
constexpr int W = 64, H = 48;

GEvent Press(int x, int y)
{
    GEvent e;
    e.what = GEvent::evMouseDown;
    e.mouse.x = x;
    e.mouse.y = y;
    e.mouse.buttons = 1;
    return e;
}

struct Fixture
{
    explicit Fixture(std::vector<Vector3D> keys)
    {
        SuspendedDestruction::Enable(true);
        view.setProjectorInfo(rendertest::PixelAlignedView(W, H));
        G3D_Object::PointedViewport(&view);
        track.set_interpolator(new GLinearVector3DInterpolator);
        for (size_t i = 0; i < keys.size(); ++i)
            track.insert_key(new GVector3DAnimatableParameter(long(i * 10), keys[i]));
        editor = new VectorTrackEditor(nullptr, &track, true);
        VectorTrackEditor::RegisterCallback(GAnyReason, &Note, this);
    }
    ~Fixture()
    {
        VectorTrackEditor::UnRegisterCallback(GAnyReason, &Note, this);
        G3D_Object::PointedViewport(nullptr);
        SuspendedDestruction::DestroyAll();
        SuspendedDestruction::Enable(false);
        GStreamable::destroy(editor);
    }
    static void Note(GCallBackReason reason, void*, void* data)
    {
        static_cast<Fixture*>(data)->reasons.push_back(int(reason));
    }
    Vector3D key(long i) { return editor->get_edit_track().at(i)->value; }

    Projector view;
    GVector3DAnimationTrack track;
    VectorTrackEditor* editor = nullptr;
    std::vector<int> reasons;
};
} // namespace

// A keyless track's box is a unit cube about its frame-0 point; a path in
// one horizontal plane gets height 1.
TEST(VectorTrackEditor, PathBounds)
{
    {
        Fixture f({});
        const GBox b = f.editor->bounding_box();
        EXPECT_LT(Distance(b.getCenter(), Vector3D(0, 0, 0)), 1e-12);
        EXPECT_LT(Distance(Vector3D(b.getXlen(), b.getYlen(), b.getZlen()), Vector3D(1, 1, 1)),
                  1e-12);
        EXPECT_EQ(f.editor->get_current_key(), -1);
    }
    Fixture f({Vector3D(0, 0, 5), Vector3D(10, 0, 5), Vector3D(10, 20, 5)});
    const GBox b = f.editor->bounding_box();
    EXPECT_NEAR(b.getZlen(), 1, 1e-12);
    EXPECT_NEAR(b.getOrigin().z, 4.5, 1e-12);
    EXPECT_NEAR(b.getXlen(), 10, 1e-9);
    EXPECT_NEAR(b.getYlen(), 20, 1e-9);
    // The copies interpolate as the object's track does.
    EXPECT_NE(
        dynamic_cast<GLinearVector3DInterpolator*>(f.editor->get_view_track().get_interpolator()),
        nullptr);
    EXPECT_EQ(f.editor->get_current_key(), 0);
}

TEST(VectorTrackEditor, CurrentKeyAndLazyView)
{
    Fixture f({Vector3D(0, 0, 5), Vector3D(10, 0, 5)});
    f.editor->set_current_key(2); // the number of keys: ignored
    EXPECT_EQ(f.editor->get_current_key(), 0);
    EXPECT_TRUE(f.reasons.empty());
    f.editor->set_current_key(-1);
    EXPECT_EQ(f.editor->get_current_key(), -1);
    EXPECT_EQ(f.reasons, std::vector<int>{VectorTrackEditor::CurrentKeyChanged});
    EXPECT_TRUE(f.editor->needs_update());
    // The next idle refreshes the drawn copy, which takes a current key.
    f.editor->idle();
    EXPECT_FALSE(f.editor->needs_update());
    EXPECT_EQ(f.reasons.back(), VectorTrackEditor::ViewRefreshed);
    EXPECT_EQ(f.editor->get_view_track().current_key, 0);
    // Changes of the edit track through the animation library count too.
    f.editor->get_edit_track().insert_key(new GVector3DAnimatableParameter(30, Vector3D(1, 1, 1)));
    EXPECT_TRUE(f.editor->needs_update());
    EXPECT_NE(std::find(f.reasons.begin(), f.reasons.end(), VectorTrackEditor::TrackChanged),
              f.reasons.end());
}

// Pressing a key that is not current makes it current; pressing it again
// drags it in the plane of its depth; Esc puts it back.
TEST(VectorTrackEditor, DraggingAKeyAndEscape)
{
    Fixture f({Vector3D(4, 4, 5), Vector3D(20, 10, 5)});
    GEvent first = Press(20, 10);
    f.editor->handle_event(first);
    EXPECT_EQ(first.what, GEvent::evNothing);
    EXPECT_EQ(f.editor->get_current_key(), 1);
    EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
    GEvent miss = Press(40, 40);
    f.editor->handle_event(miss);
    EXPECT_EQ(f.editor->get_current_key(), 1);

    GEvent again = Press(21, 11);
    f.editor->handle_event(again);
    G3D_Dragger* dragger = G3D_Object::GetDragger();
    ASSERT_NE(dragger, nullptr);
    GEvent move;
    move.what = GEvent::evMouseMove;
    move.mouse.x = 30;
    move.mouse.y = 15;
    dragger->handle_event(move);
    EXPECT_NEAR(f.key(1).z, 5, 1e-9);
    EXPECT_NEAR(f.key(1).x, 30, 1.0);
    EXPECT_NEAR(f.key(1).y, 15, 1.0);
    f.reasons.clear();
    GEvent esc;
    esc.what = GEvent::evKeyDown;
    esc.command = 27;
    dragger->handle_event(esc);
    EXPECT_EQ(G3D_Object::GetDragger(), nullptr);
    EXPECT_LT(Distance(f.key(1), Vector3D(20, 10, 5)), 1e-12);
    EXPECT_EQ(f.reasons, std::vector<int>{VectorTrackEditor::KeysMoved});
    EXPECT_LT(Distance(f.key(0), Vector3D(4, 4, 5)), 1e-12);
}

// A manipulator's accepted translation moves every key by it; the object's
// track changes only when the change is applied.
TEST(VectorTrackEditor, ManipulatorMovesThePath)
{
    Fixture f({Vector3D(0, 0, 5), Vector3D(10, 0, 5), Vector3D(10, 20, 5)});
    auto* m = new Manipulator(f.editor, true);
    m->add_loc_shift(Vector3D(1, 0, 0));
    m->accept();
    const Vector3D expected[] = {Vector3D(1, 0, 5), Vector3D(11, 0, 5), Vector3D(11, 20, 5)};
    for (long i = 0; i < 3; ++i)
        EXPECT_LT(Distance(f.key(i), expected[i]), 1e-12) << i;
    EXPECT_LT(Distance(f.track.at(0)->value, Vector3D(0, 0, 5)), 1e-12);
}
