// The trajectory editor: a trajectory line stands for the keys of an
// animated object's location track, edits of the line go back into the
// keys as one undo step each, the "Trajectory Editor" action shows and
// hides the lines and keeps them in step with the scene, vertex proxies
// stand for animated nodes, and the key contexts add, move and delete keys
// driven by mouse input in the headless top view (0.1 units a pixel,
// looking down from z = 100).
#include "plugins/Spinecraft/BrokenLineVertexProxy.h"
#include "plugins/Spinecraft/SpinecraftModule.h"
#include "plugins/Spinecraft/TrackSkeleton.h"
#include "plugins/Spinecraft/TrajectoryContexts.h"
#include "plugins/Spinecraft/TrajectoryEditor.h"
#include "plugins/Spinecraft/TrajectoryPage.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/animation/AnimationCommands.h"
#include "app/commands/EnhancedMenu.h"
#include "app/editor/GEditorHandler.h"
#include "app/frame/ActionToolBar.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/tests/ManipulationFixture.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using manipulationtest::ExpectNear;

using Keys = std::vector<std::pair<long, Vector3D>>;

/// The scene's movie runs from frame 0 to 100.
struct Trajectories : manipulationtest::Tool
{
    Trajectories()
    {
        // Tests below compare step counts and undo their edits, so the buffer must have room for
        // more than the few steps one test makes.
        UndoBuffer::SetUndoBufferSize(25);
        NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
        // The frame range decides how finely a path is drawn: 0 to 100 gives 100 segments. Without
        // a movie controller the range is simply not set.
        if (MovieController* movie = MovieController::Get())
            movie->setFrameRange(0, 100, false);
    }

    /// A cube whose location track holds the keys, at its frame-0 place.
    G3D_Object* Animated(const Keys& keys, bool hermite = false, G3D_Object* into = nullptr)
    {
        G3D_Object* box = Add(Vector3D(0, 0, 0), into);
        GVector3DAnimationTrack& track = box->get_position_track();
        // Linear keys make places between keys easy to work out by hand; the Hermite kind is for
        // tests that need tension, continuity and bias.
        if (hermite)
            track.set_interpolator(new GHermitSplineVector3DInterpolator);
        else
            track.set_interpolator(new GLinearVector3DInterpolator);
        for (const auto& [frame, value] : keys)
            track.insert(new GVector3DAnimatableParameter(frame, value));
        // Evaluated after the last key is in, so the cube leaves the origin where Add put it and
        // stands at its first key.
        track.go_to_frame(0, GAnimationTrack::first_field);
        return box;
    }
    /// Chooses "Trajectory Editor" with the objects selected.
    void Toggle(std::initializer_list<G3D_Object*> objects)
    {
        // The action works on the selection, so this comes first. Selected objects gain the lines
        // they lack; a selected trajectory line is removed instead.
        Select(objects);
        UseTool("TrackSpinecraftContext");
    }
    TrackSkeleton* Shown(G3D_Object* object)
    {
        // Null when the object has no line, which several tests use to check that one is gone.
        return TrackSpinecraftContext::get_track_skeleton(object);
    }
    // Vertices are stored in the line's own space; make_global brings them into world space, where
    // they can be compared with the object's places.
    static std::vector<Vector3D> WorldNodes(TrackSkeleton& line)
    {
        std::vector<Vector3D> out;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            out.push_back(line.make_global() * line.get_vertex(i));
        return out;
    }
    // Key values in the space of the object's parent, not in world space. The cast holds because
    // location tracks here are filled with GVector3DAnimatableParameter keys only.
    static std::vector<Vector3D> Values(G3D_Object& object)
    {
        std::vector<Vector3D> out;
        GVector3DAnimationTrack& track = object.get_position_track();
        for (long i = 0; i < track.getCount(); ++i)
            out.push_back(static_cast<GVector3DAnimatableParameter*>(track.key_at(i))->value);
        return out;
    }
    static std::vector<long> Frames(G3D_Object& object)
    {
        std::vector<long> out;
        for (long i = 0; i < object.get_position_track().getCount(); ++i)
            out.push_back(object.get_position_track().key_at(i)->frame);
        return out;
    }
    // Compares two lists point by point. The size check ends this helper before an index could run
    // past the shorter list, but the calling test carries on.
    static void ExpectAllNear(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b,
                              double eps = 1e-9)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "key " << i);
            ExpectNear(a[i], b[i], eps);
        }
    }
};

/// The lines and points drawn.
class Recorder : public GRenderer
{
public:
    // Colour is dropped, so tests compare the geometry and the order of calls only.
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color&) override
    {
        lines.emplace_back(a, b);
    }
    void putPixel(const Vector3D& p, const RGB_Color&) override { points.push_back(p); }
    void putPolygon(GRenderablePolygon&, bool, bool) override {}
    std::vector<std::pair<Vector3D, Vector3D>> lines;
    std::vector<Vector3D> points;
};

// A straight run of 20 units in 100 frames, 0.2 a frame, so x = 0 is reached at frame 50.
const Keys kStraight = {{0, Vector3D(-10, 0, 0)}, {100, Vector3D(10, 0, 0)}};
// The middle key lifts the path off the axis, and the mean of the three, (0, 5/3, 0), therefore
// coincides with none of them.
const Keys kThree = {{0, Vector3D(-10, 0, 0)}, {50, Vector3D(0, 5, 0)}, {100, Vector3D(10, 0, 0)}};
} // namespace

// --- the trajectory line -------------------------------------------------------------------------

TEST_F(Trajectories, KeysAreNodesWhereTheObjectStandsAndMovingTheLineMovesEveryKey)
{
    // The parent stands off the origin so that key values and world places differ: key (-10, 0, 0)
    // must appear as node (-9, 1, 0).
    G3D_Object* parent = Add(Vector3D(1, 1, 0));
    G3D_Object* box = Animated(kThree, false, parent);
    Toggle({box});
    EXPECT_STREQ(Current(), "SelectionContext") << "the action never stays current";
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->get_label(), "Pivot Track for ") << "the cube has no label";
    EXPECT_TRUE(IsSelected(line)) << "the insert selects the new line";
    ExpectAllNear(WorldNodes(*line), {{-9, 1, 0}, {1, 6, 0}, {11, 1, 0}});
    // Frame 25 is half-way between the first two keys, (-5, 2.5, 0) in the parent's space, and the
    // parent's shift of (1, 1, 0) gives (-4, 3.5, 0).
    ExpectNear(line->get_world_pos(25), Vector3D(-4, 3.5, 0));
    // The mean of the world nodes: (-9 + 1 + 11) / 3 = 1 and (1 + 6 + 1) / 3 = 8/3.
    ExpectNear(line->get_center(), Vector3D(1, 8.0 / 3, 0));

    // Ten units along x: every key in the parent's space, and the object at
    // the current frame at once.
    line->add_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    ExpectAllNear(Values(*box), {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}});
    // The movie is at frame 0, whose key went from x = -10 to 0, so the object must have followed
    // without a change of frame.
    ExpectNear(box->get_loc_matr().get_shift(), Vector3D(0, 0, 0));
    EXPECT_EQ(Frames(*box), (std::vector<long>{0, 50, 100}));

    // The centre of one node is that node, of none the zero vector.
    TrackSkeleton lone(nullptr);
    // A line made for no object is still usable as a plain list of nodes, which allows the counts
    // zero and one to be tried directly.
    ExpectNear(lone.get_center(), Vector3D(0, 0, 0));
    lone.insert_last(Vector3D(3, 4, 5));
    ExpectNear(lone.get_center(), Vector3D(3, 4, 5));
}

TEST_F(Trajectories, ThePathIsDrawnFrameByFrameOverTheMovieAndAProjectHoldsNoLine)
{
    G3D_Object* box = Animated(kThree);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    Recorder drawn;
    selector.set_draw_mode(ObjectSelector::ContextDrawNormal); // the layer of the selection
    line->draw(drawn, RendererType::Wireframe);
    // The selector is shared by the whole fixture, so the mode goes back before anything else
    // draws.
    selector.set_draw_mode(ObjectSelector::DrawNormal);
    // Frames 0 to 100 are 101 places and thus 100 segments, although the line has only three
    // nodes.
    ASSERT_EQ(drawn.lines.size(), 100u) << "one segment a frame of the movie";
    ExpectNear(drawn.lines.front().first, Vector3D(-10, 0, 0));
    ExpectNear(drawn.lines.back().second, Vector3D(10, 0, 0));
    ExpectNear(drawn.points.back(), Vector3D(10, 0, 0)); // the last key's point

    mrvtest::ScratchFolder folder;
    const std::string path = folder.path() + "/trajectory.mrv";
    ASSERT_TRUE(doc->DoSave(path.c_str(), TRUE));
    const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
    const std::string name = "TrackSkeleton";
    // std::search answers the end of the bytes when the class name does not occur, so equality
    // means that the file mentions no trajectory line.
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), name.begin(), name.end()), bytes.end());
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    for (Scene_Iterator it(true); it(); ++it)
        EXPECT_EQ(g_cast<TrackSkeleton>(it.object()), nullptr);
}

// Takes the movie controller away while a line exists. Rebuilding then has no frames to go by and
// must leave the nodes alone, and writing the line back must leave the keys alone.
TEST_F(Trajectories, WithoutAMovieTheLineKeepsItsNodesAndReadsNoFrame)
{
    G3D_Object* box = Animated(kThree);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    // Read while the movie is still there, as the reference for the exact comparison after
    // create_vertices.
    const std::vector<Vector3D> nodes = WorldNodes(*line);
    MovieController* movie = MovieController::Get();
    // The controller is global and has to be put back at the end. Only non-fatal EXPECT checks
    // stand in between, so a failing one cannot skip that.
    MovieController::Set(nullptr);
    line->create_vertices();
    EXPECT_FALSE(line->has_frames());
    EXPECT_EQ(WorldNodes(*line), nodes);
    line->correct_track();
    ExpectAllNear(Values(*box), {{-10, 0, 0}, {0, 5, 0}, {10, 0, 0}});
    MovieController::Set(movie);
}

TEST_F(Trajectories, LinesAreNeverWrittenAndOfferTheKeyToolsButNoDuplicate)
{
    G3D_Object* box = Animated(kThree);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->shouldWrite());
    EXPECT_TRUE(line->auxiliary());

    auto* item = dynamic_cast<TrajectorySelectorItem*>(CreateObjectSelectorItemFor(line));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnableDuplicate());
    EXPECT_EQ(item->get_default_color(), RGB_Color(80, 255, 55));
    GEnhancedMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // An entry from elsewhere shows that the key tools are appended below it and do not replace
    // what the menu held.
    menu.AppendMenu(MF_STRING, 1000, "Other");
    ASSERT_TRUE(item->modify_menu(&menu));
    std::vector<std::string> texts;
    for (int i = 0; i < int(menu.GetMenuItemCount()); ++i)
    {
        CString text;
        menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
        texts.push_back(std::string(text));
    }
    // The empty texts are separators: one sets the tools off from the earlier entries, the other
    // divides moving keys from adding and deleting them.
    EXPECT_EQ(texts, (std::vector<std::string>{"Other", "", "Move key(s)", "", "Add key(s)",
                                               "Delete keys(s)"}));
}

TEST_F(Trajectories, DestroyingAProxysLineTakesTheProxyAndAnObjectsLineLeavesTheObject)
{
    G3D_Object* box = Animated(kThree);
    // Made directly and never inserted into the scene, so deleting it tests the line's own
    // destructor and no command or undo step takes part.
    auto* line = new TrackSkeleton(box);
    delete line;
    EXPECT_EQ(box->get_owner(), G3D_Object::Scene());
    EXPECT_FALSE(box->isCondemned());

    auto* skeleton = new ProjectableBrokenLine3D(0);
    skeleton->insert_last(Vector3D(0, 0, 0));
    doc->insert(skeleton);
    // A weak pointer, because the proxy may be gone after the next delete and a plain pointer
    // could not be asked about it.
    const TGPointer<BrokenLineVertexProxy> proxy(
        new BrokenLineVertexProxy(skeleton, skeleton->at(0)));
    delete new TrackSkeleton(proxy.get());
    // Either outcome will do: the proxy is already destroyed, or it is condemned and waits for its
    // destruction.
    EXPECT_TRUE(!proxy.get() || proxy->isCondemned());
}

// --- the trajectory editor -----------------------------------------------------------------------

TEST_F(Trajectories, TheActionAddsMissingLinesAndRemovesALineSelectingItsObjectInOneStep)
{
    // Three kinds of object: one that already has a line when the second call comes, one with keys
    // but no line, and one without keys.
    G3D_Object* shown = Animated(kThree);
    G3D_Object* other = Animated(kStraight);
    G3D_Object* still = Add(Vector3D(5, 5, 0));
    Toggle({shown});
    TrackSkeleton* first = Shown(shown);
    ASSERT_NE(first, nullptr);
    Toggle({shown, other, still});
    EXPECT_EQ(Shown(shown), first) << "kept";
    ASSERT_NE(Shown(other), nullptr);
    EXPECT_EQ(Shown(still), nullptr) << "no keys, no line";

    // Read after the lines were added, so that the difference below counts the removal alone.
    const int steps = undo.get_current();
    TrackSkeleton* line = Shown(other);
    Toggle({line});
    EXPECT_EQ(Shown(other), nullptr);
    EXPECT_TRUE(IsSelected(other));
    EXPECT_EQ(Selected(), 1);
    // Removing the line and selecting its object are two changes, yet one Undo has to take both
    // back.
    EXPECT_EQ(undo.get_current(), steps + 1);
    undo.Undo();
    EXPECT_NE(Shown(other), nullptr);
}

TEST_F(Trajectories, LinesFollowTheirObjectsOutOfTheSceneBackAndToTheirEnd)
{
    G3D_Object* box = Animated(kThree);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    // A key inserted elsewhere rebuilds the line.
    ASSERT_TRUE((new SetKeyCommand(&box->get_position_track(),
                                   new GVector3DAnimatableParameter(75, Vector3D(5, -5, 0))))
                    ->Do());
    // Frame 75 lies between the keys at 50 and 100, so the new key becomes node 2 and the old last
    // node moves to index 3.
    ASSERT_EQ(line->points_number(), 4);
    ExpectNear(WorldNodes(*line)[2], Vector3D(5, -5, 0));

    Select({box});
    ASSERT_TRUE((new DeleteSelectedCommand)->Do());
    EXPECT_FALSE(line->get_state(1)) << "hidden with its object";
    undo.Undo();
    EXPECT_TRUE(line->get_state(1)) << "shown again";
    // The line is expected to go with the object on the next line, so it is watched through a weak
    // pointer and not through the plain one.
    const TGPointer<TrackSkeleton> watched(line);
    box->shut_down();
    EXPECT_TRUE(watched.get() == nullptr || watched->isCondemned());
    EXPECT_EQ(Shown(box), nullptr);
}

// --- vertex proxies ------------------------------------------------------------------------------

namespace
{
// Adds skeleton lines with an animated vertex, for which a BrokenLineVertexProxy stands in as the
// animated object, since a vertex itself is no scene object.
struct Proxies : Trajectories
{
    /// A line of three vertices whose vertex 1 is animated by three keys.
    ProjectableBrokenLine3D* AnimatedLine()
    {
        auto* line = new ProjectableBrokenLine3D(0);
        for (double x : {-6.0, 0.0, 6.0})
            line->insert_last(Vector3D(x, 0, 0));
        // Follows the last vertex and comes before the insert, so the scene receives a line whose
        // derived data match its three vertices.
        line->update_internal_data();
        doc->insert(line);
        BrokenLineVertex* node = line->at(1);
        node->animate(true, false);
        // The Hermite kind is chosen so that the mirror test can tell whether a proxy takes over
        // the interpolator along with the keys.
        node->track().set_interpolator(new GHermitSplineVector3DInterpolator);
        for (const auto& [frame, value] : kThree)
            node->track().insert(new GVector3DAnimatableParameter(frame, value));
        return line;
    }
    // This declaration hides the base fixture's function of the same name, so tests on Proxies
    // pass a track and not an object.
    static std::vector<Vector3D> Values(GVector3DAnimationTrack& track)
    {
        std::vector<Vector3D> out;
        for (long i = 0; i < track.getCount(); ++i)
            out.push_back(static_cast<GVector3DAnimatableParameter*>(track.key_at(i))->value);
        return out;
    }
};
} // namespace

TEST_F(Proxies, AProxyMirrorsItsVertexsTrackAndRebuildsItsLineOnChangesOfItsOwnLine)
{
    ProjectableBrokenLine3D* line = AnimatedLine();
    ProjectableBrokenLine3D* other = AnimatedLine();
    // Its node chosen in the node-moving context, then the action.
    Select({line});
    // The order matters. The node is picked in the node-moving context, and the pick has to
    // outlast the change to SelectionContext for the action to find it.
    UseTool("MoveNodesSkeletonEditorContext");
    Click(Pixel(line->get_vertex(1)));
    UseTool("SelectionContext");
    Toggle({line});
    ASSERT_EQ(line->getCount(), 1) << "the proxy hangs below its line";
    // The call is qualified because the broken line's own at() answers vertices; the base class's
    // at() answers child objects.
    auto* proxy = dynamic_cast<BrokenLineVertexProxy*>(line->G3D_Object::at(0));
    ASSERT_NE(proxy, nullptr);
    TrackSkeleton* shown = Shown(proxy);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Shown(line), nullptr) << "the node's trajectory instead of the line's";
    EXPECT_STREQ(proxy->get_label(), "Skeleton Vertex");
    GVector3DAnimationTrack& mirrored = proxy->get_position_track();
    GVector3DAnimationTrack& original = line->at(1)->track();
    // Compared exactly: the proxy copies the key values, and no conversion that could round them
    // is accepted.
    EXPECT_EQ(Values(mirrored), Values(original));
    EXPECT_NE(dynamic_cast<GHermitSplineVector3DInterpolator*>(mirrored.get_interpolator()),
              nullptr);

    // Key edits on the proxy reach the vertex at once; emptying does not.
    ASSERT_TRUE(
        (new SetKeyCommand(&mirrored, new GVector3DAnimatableParameter(25, Vector3D(1, 2, 3))))
            ->Do());
    EXPECT_EQ(Values(original), Values(mirrored));
    EXPECT_EQ(original.getCount(), 4);
    // A direct call on the track, without a command. The vertex must follow this route too, so its
    // key 1 goes from frame 25 to 30.
    mirrored.move_key(25, 30);
    EXPECT_EQ(original.key_at(1)->frame, 30);
    ASSERT_EQ(shown->points_number(), 4) << "the proxy's keys are the line's nodes";

    // Its line changed (a vertex, the closed flag, a command on it): the
    // trajectory is rebuilt; another line's change leaves it alone.
    G3D_Object* commanded = line;
    // Three separate ways in which a line reports a change. The last raises command_done by hand
    // and passes the address of a G3D_Object pointer, which is why commanded is declared with that
    // type.
    const std::function<void()> changes[] = {
        [&] { line->set_vertex(Vector3D(-7, 0, 0), 0); },
        [&] { line->set_closed(1); },
        [&] { G3D_Object::EvokeCallback(G3D_Object::command_done, &commanded); },
    };
    for (const auto& change : changes)
    {
        // Makes the trajectory stale on purpose, three nodes against four keys. A rebuild shows as
        // the count returning to 4, and the changes to the other line must leave it at 3.
        shown->delete_vertex(0);
        other->set_closed(1);
        other->set_vertex(Vector3D(-7, 1, 0), 0);
        EXPECT_EQ(shown->points_number(), 3);
        change();
        EXPECT_EQ(shown->points_number(), 4);
    }

    // The notice is raised by hand after the keys are freed, so the proxy does hear of a change
    // and finds its track empty. The vertex must keep its four keys all the same.
    mirrored.free_all();
    GAnimationTrack::Reason_BaseInfo emptied{&mirrored, nullptr};
    GAnimationTrack::EvokeCallback(GAnimationTrack::track_changed, &emptied);
    EXPECT_EQ(original.getCount(), 4) << "emptying is not copied";
}

TEST_F(Proxies, AnUnlinkedProxyOrOneWhoseVertexWentIgnoresEveryNotice)
{
    ProjectableBrokenLine3D* line = AnimatedLine();
    // Built without a line or vertex, a proxy has nothing to mirror and belongs to no owner.
    BrokenLineVertexProxy built;
    EXPECT_FALSE(built.is_mirroring());
    EXPECT_EQ(built.get_owner(), nullptr);

    auto* proxy = new BrokenLineVertexProxy(line, line->at(1));
    ASSERT_TRUE(proxy->is_mirroring());
    // The node goes with a node edit: the proxy touches no freed record.
    line->delete_vertex(1);
    // The proxy must forget its vertex at the deletion itself, before any further notice reaches
    // it.
    EXPECT_EQ(proxy->get_vertex(), nullptr);
    ASSERT_TRUE((new SetKeyCommand(&proxy->get_position_track(),
                                   new GVector3DAnimatableParameter(5, Vector3D(1, 1, 1))))
                    ->Do());
    // The key edit was the first notice after the vertex went, and it is the point where the proxy
    // gives up listening. The change of the line that follows must not start it again.
    EXPECT_FALSE(proxy->is_mirroring()) << "it stopped listening";
    line->set_closed(1);
    EXPECT_FALSE(proxy->is_mirroring());
}

// --- the key contexts ----------------------------------------------------------------------------

TEST_F(Trajectories, AClickHalfwayAlongThePathAddsAKeyAndAClickOnAKeyNothing)
{
    G3D_Object* box = Animated(kStraight);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    // No selection is needed here, as inserting the trajectory line has already selected it.
    UseTool("AddKeyToTrajectoryContext");
    ASSERT_STREQ(Current(), "AddKeyToTrajectoryContext");
    auto* adder = dynamic_cast<AddKeyToTrajectoryContext*>(ContextManager::GetCurrentContext());
    // Pending over the first span: its rubber band is drawn.
    Draw();
    Press(Pixel(Vector3D(0, 0, 0)));
    Move(Pixel(Vector3D(0, 2, 0)));
    // While the button is down the context remembers the span that was hit: key 0 before it and
    // node 1 at its end.
    EXPECT_EQ(adder->get_previous_key(), 0);
    EXPECT_EQ(adder->get_segment(), 1);
    Recorder drawn;
    selector.set_draw_mode(ObjectSelector::ContextDrawNormal);
    adder->do_draw(drawn, RendererType::Wireframe);
    selector.set_draw_mode(ObjectSelector::DrawNormal);
    ASSERT_GE(drawn.lines.size(), 2u);
    // The rubber band is drawn after the path, so it is the last two segments: from each
    // neighbouring key to the mouse.
    const auto band = std::vector(drawn.lines.end() - 2, drawn.lines.end());
    ExpectNear(band[0].first, Vector3D(-10, 0, 0));
    ExpectNear(band[1].first, Vector3D(10, 0, 0));
    ExpectNear(band[0].second, Vector3D(0, 2, 0), manipulationtest::kPixel);
    Release(Pixel(Vector3D(0, 2, 0)));
    ASSERT_EQ(line->points_number(), 3);
    const std::vector<long> frames = Frames(*box);
    // The path covers 0.2 units a frame and a pixel is 0.1 units, so a pixel of error is half a
    // frame; 1.5 frames leaves room for rounding.
    EXPECT_NEAR(double(frames[1]), 50, 1.5);
    // The press chose the frame, but the value comes from where the button was released, two units
    // above the path.
    ExpectNear(Values(*box)[1], Vector3D(0, 2, 0), manipulationtest::kPixel);
    // Minus one means that no key is pending, so a later draw shows no rubber band.
    EXPECT_EQ(adder->get_previous_key(), -1);

    // On the node of key 0 no earlier path point lies: nothing is added.
    UseTool("AddKeyToTrajectoryContext");
    Drag(Pixel(Vector3D(-10, 0, 0)), Pixel(Vector3D(-10, 3, 0)));
    EXPECT_EQ(line->points_number(), 3);
    // A single Undo brings back the first state, which also shows that the drag on key 0 left no
    // step behind.
    undo.Undo();
    EXPECT_EQ(Frames(*box), (std::vector<long>{0, 100}));
    EXPECT_EQ(line->points_number(), 2);
}

TEST_F(Trajectories, ANewKeyLiesUnderTheMouseAtADepthBetweenItsNeighboursNearerTheCloser)
{
    // The second key lies 8 units deeper, which the top view does not show, so the depth of a new
    // key has to be derived from its neighbours.
    G3D_Object* box = Animated({{0, Vector3D(-10, 0, 0)}, {100, Vector3D(10, 0, -8)}});
    Toggle({box});
    UseTool("AddKeyToTrajectoryContext");
    // Start and end are equal, so this is a press and release in place: x = -5 is a quarter of the
    // way, near frame 25.
    Drag(Pixel(Vector3D(-5, 0, 0)), Pixel(Vector3D(-5, 0, 0)));
    ASSERT_EQ(Frames(*box).size(), 3u);
    EXPECT_NEAR(double(Frames(*box)[1]), 25, 1.5);
    const Vector3D added = Values(*box)[1];
    EXPECT_NEAR(added.x, -5, manipulationtest::kPixel);
    EXPECT_LT(added.z, -1) << "below the nearer key at 0";
    // Half-way between the depths 0 and -8 is -4. The click is nearer the first key, so the result
    // must stay above that; a quarter of the way would be -2.
    EXPECT_GT(added.z, -4) << "nearer the closer key than the half-way depth";
}

TEST_F(Trajectories, DraggingAKeyMovesTheObjectLiveAndUndoesInOneStepToKeyZero)
{
    G3D_Object* box = Animated(kThree);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    // Set away from 0 so that the check after Undo can see the current key being put back to 0.
    line->set_current_key(2);
    // The general node tool is asked for by name, but with a trajectory line selected its
    // trajectory counterpart becomes current.
    UseTool("MoveNodesSkeletonEditorContext");
    ASSERT_STREQ(Current(), "MoveTrajectoryNodesContext");
    const int steps = undo.get_current();
    Draw();
    Press(Pixel(Vector3D(-10, 0, 0)));
    Move(Pixel(Vector3D(-10, 3, 0)));
    // Checked before the button is released: the object stands at frame 0, so dragging key 0 has
    // to carry it along during the drag.
    ExpectNear(Shift(box), Vector3D(-10, 3, 0), 1e-9);
    Release(Pixel(Vector3D(-10, 3, 0)));
    ExpectAllNear(Values(*box), {{-10, 3, 0}, {0, 5, 0}, {10, 0, 0}});
    EXPECT_EQ(undo.get_current(), steps + 1);
    // The newest command sits at the index that get_current now answers, one above the count read
    // before the drag.
    EXPECT_STREQ(undo.get_command(steps + 1)->getMetaClass()->getName(), "ChangeTrajectoryCommand");
    undo.Undo();
    ExpectAllNear(Values(*box), {{-10, 0, 0}, {0, 5, 0}, {10, 0, 0}});
    ExpectNear(Shift(box), Vector3D(-10, 0, 0));
    EXPECT_EQ(line->get_current_key(), 0);
    ExpectNear(WorldNodes(*line)[0], Vector3D(-10, 0, 0));
}

TEST_F(Trajectories, DeletingTwoSelectedNodesRemovesTheirKeysInOneStep)
{
    G3D_Object* box = Animated({{0, Vector3D(-10, 0, 0)},
                                {30, Vector3D(-4, 4, 0)},
                                {60, Vector3D(4, 4, 0)},
                                {100, Vector3D(10, 0, 0)}});
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    UseTool("DeleteKeysOnTrajectoryContext");
    ASSERT_STREQ(Current(), "DeleteKeysOnTrajectoryContext");
    // The rectangle spans x from -5 to 5 and y from 2 to 6. It holds the nodes at (-4, 4) and (4,
    // 4) and misses the end nodes at y = 0; releasing the button deletes the keys.
    Drag(Pixel(Vector3D(-5, 6, 0)), Pixel(Vector3D(5, 2, 0)));
    EXPECT_EQ(Frames(*box), (std::vector<long>{0, 100}));
    EXPECT_EQ(line->points_number(), 2);
    undo.Undo();
    EXPECT_EQ(Frames(*box), (std::vector<long>{0, 30, 60, 100}));
    EXPECT_EQ(line->points_number(), 4);
}

TEST_F(Trajectories, MovingTurningAndScalingTheLineMoveTurnAndScaleTheKeysAboutTheirMean)
{
    G3D_Object* box = Animated(kThree);
    Toggle({box});
    TrackSkeleton* line = Shown(box);
    ASSERT_NE(line, nullptr);
    const Vector3D mean(0, 5.0 / 3, 0);
    enum Kind
    {
        Move,
        Turn,
        Scale
    };
    // Where a key should land. For key (10, 0, 0) the offset from the mean is (10, -5/3, 0): the
    // quarter turn gives (5/3, 35/3, 0) and doubling gives (20, -5/3, 0).
    auto moved = [&](const Vector3D& p, Kind kind)
    {
        const Vector3D d = p - mean;
        return kind == Move ? p + Vector3D(10, 0, 0)
                            : mean + (kind == Turn ? Vector3D(-d.y, d.x, 0) : d * 2.0);
    };
    // The step means something different for each tool: a distance, an angle in radians about each
    // axis, or a factor for each axis.
    const struct
    {
        const char* tool;
        Vector3D step;
        Kind kind;
    } cases[] = {
        {"MoveContext", Vector3D(10, 0, 0), Move},
        {"RotateContext", Vector3D(0, 0, std::numbers::pi / 2), Turn},
        {"ScaleContext", Vector3D(2, 2, 2), Scale},
    };
    const std::vector<Vector3D> before = Values(*box);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool);
        // The selection comes before the tool, since it is what makes the trajectory version of
        // the tool current; the check on Current() below depends on it.
        Select({line});
        UseTool(c.tool);
        auto* tool = dynamic_cast<CommonManipulatorContext*>(ContextManager::GetCurrentContext());
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(std::string(Current()).find("Trajectory") != std::string::npos) << Current();
        const int steps = undo.get_current();
        const GPoint at = Pixel(mean);
        // The manipulation is started by a direct call and not by a mouse press, so the tool has
        // to be given its view port here.
        tool->set_viewport(port);
        ASSERT_TRUE(tool->start_manipulation(at, 0));
        tool->change_loc_matr(c.step);
        std::vector<Vector3D> expected;
        for (const Vector3D& p : before)
            expected.push_back(moved(p, c.kind));
        ExpectAllNear(Values(*box), expected, 1e-9);
        tool->cancel_dragging(at);
        // Compared without tolerance. Applying the inverse step could leave rounding errors, so
        // cancelling has to restore the key values themselves.
        EXPECT_EQ(Values(*box), before) << "cancelled exactly";
        // The same step a second time, now completed, so that cancelling and finishing both start
        // from the same keys. Only the finished one may record a step.
        ASSERT_TRUE(tool->start_manipulation(at, 0));
        tool->change_loc_matr(c.step);
        tool->stop_dragging(at);
        EXPECT_EQ(undo.get_current(), steps + 1);
        undo.Undo();
        // The next row computes its expected places from the same list, so the keys must be back
        // where they were before the loop goes on.
        ExpectAllNear(Values(*box), before, 1e-9);
    }
}

// --- the trajectory page -------------------------------------------------------------------------

namespace
{
/// The page of the trajectory of a boat with keys at 0, 50 and 100, on a
/// window of its own.
struct TrajectoryPageTest : Trajectories
{
    mrvtest::MessageBoxAnswer prompts;

    // Builds boat, line, host window, handler and page in this order, each needing the one before.
    // A failed ASSERT leaves only this function. A second call needs the previous page, handler
    // and host window removed first.
    void Begin(bool hermite = false)
    {
        boat = Animated(kThree, hermite);
        boat->set_label("Boat");
        Toggle({boat});
        line = Shown(boat);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
        handler =
            dynamic_cast<TrajectoryEditorHandler*>(GEditorHandler::CreateEditorHandlerFor(line));
        ASSERT_NE(handler, nullptr);
        // The handler learns its line before it makes the page and before set_data fills the edits
        // from that line.
        handler->set_object(line);
        page = static_cast<TrajectoryPage*>(handler->get_editor(&host));
        ASSERT_NE(page, nullptr);
        page->ShowWindow(SW_SHOW);
        handler->set_data(*page);
    }
    ~TrajectoryPageTest() override
    {
        // The page's window goes before the page object, and the host, its parent, goes after
        // both. The check covers a Begin that stopped before a page existed.
        if (page)
            page->DestroyWindow();
        delete page;
        delete handler;
        host.DestroyWindow();
        // The current track is static and would otherwise still refer to this test's boat after
        // the fixture is gone.
        PEPage::SetCurrentTrack(nullptr, false);
    }
    std::string Text(int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return std::string(text);
    }
    bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    /// Types the text into the edit and applies the page.
    int Type(int id, const char* text)
    {
        page->SetDlgItemText(id, text);
        // The result tells whether the page was read: 1 when it was, even if nothing changed, and
        // 0 when an entry was refused.
        return handler->get_data(*page);
    }

    G3D_Object* boat = nullptr;
    TrackSkeleton* line = nullptr;
    TrajectoryEditorHandler* handler = nullptr;
    TrajectoryPage* page = nullptr;
    CWnd host;
};
} // namespace

TEST_F(TrajectoryPageTest, AnIndexPastTheLastKeyShowsTheLastAndTheCaptionNamesTheObject)
{
    Begin();
    EXPECT_EQ(Text(IDC_VT_KEY), "0");
    // Three keys have the indices 0 to 2. Setting the text is enough to trigger the correction;
    // the page is not applied here.
    page->SetDlgItemText(IDC_VT_KEY, "3");
    EXPECT_EQ(Text(IDC_VT_KEY), "2");
    EXPECT_EQ(Text(IDC_VT_FRAME), "100");
    EXPECT_EQ(Text(IDC_VT_X), "10");
    EXPECT_EQ(line->get_current_key(), 2);
    CString caption("Trajectory: ");
    handler->modify_caption(caption);
    // The caption handed in is replaced as a whole, not extended.
    EXPECT_STREQ(caption, "Track of Boat");
}

TEST_F(TrajectoryPageTest, AMovedPositionIsOneUndoStepAndAMoveWithinTheToleranceNone)
{
    Begin();
    // The first row is off by 0.000005 and must be ignored, the second by 0.0001 and must count.
    // The first leaves the value at -10, so the second starts from the same place.
    const struct
    {
        const char* x;
        int steps;
        double value;
    } cases[] = {
        {"-9.999995", 0, -10},
        {"-9.9999", 1, -9.9999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const int steps = undo.get_current();
        ASSERT_EQ(Type(IDC_VT_X, c.x), 1);
        EXPECT_EQ(undo.get_current(), steps + c.steps);
        EXPECT_DOUBLE_EQ(Values(*boat)[0].x, c.value);
        EXPECT_DOUBLE_EQ(Shift(boat).x, c.value) << "the object at the current frame";
    }
    // A key index the range check refuses reads nothing.
    page->SetDlgItemText(IDC_VT_X, "-5");
    // Both edits are filled in before the page is applied. The bad index makes get_data answer 0,
    // and the -5 typed into the x edit must not reach the key.
    page->SetDlgItemText(IDC_VT_KEY, "-1");
    EXPECT_EQ(handler->get_data(*page), 0);
    EXPECT_DOUBLE_EQ(Values(*boat)[0].x, -9.9999);
}

TEST_F(TrajectoryPageTest, TheTcbEditsFollowTheInterpolatorAndUndoShowsTheKeyThenCurrent)
{
    for (bool hermite : {false, true})
    {
        SCOPED_TRACE(hermite);
        if (hermite)
        {
            // The first round's window and objects are taken down in the destructor's order.
            // Clearing the pointers keeps the destructor from deleting them again should the next
            // Begin stop early.
            page->DestroyWindow();
            delete page;
            page = nullptr;
            delete handler;
            handler = nullptr;
            host.DestroyWindow();
        }
        Begin(hermite);
        EXPECT_EQ(Enabled(IDC_VT_TENSION), hermite);
        EXPECT_EQ(Enabled(IDC_VT_CONTINUITY), hermite);
        EXPECT_EQ(Enabled(IDC_VT_BIAS), hermite);
    }
    // The page left over from the loop is the one with the Hermite track, so its tension edit is
    // enabled.
    page->SetDlgItemText(IDC_VT_KEY, "1");
    ASSERT_EQ(Type(IDC_VT_TENSION, "0.5"), 1);
    auto* key = static_cast<GVector3DAnimatableParameter*>(boat->get_position_track().key_at(1));
    EXPECT_EQ(key->tension, 0.5);
    // Moves the current key away from the edited one, so that Undo has to choose key 1 again by
    // itself.
    line->set_current_key(0);
    handler->set_data(*page);
    undo.Undo();
    // The key is looked up again after Undo instead of relying on the earlier pointer, as undoing
    // may put other key objects into the track.
    key = static_cast<GVector3DAnimatableParameter*>(boat->get_position_track().key_at(1));
    EXPECT_EQ(key->tension, 0);
    EXPECT_EQ(line->get_current_key(), 1);
    handler->set_data(*page);
    EXPECT_EQ(Text(IDC_VT_KEY), "1");
    EXPECT_EQ(Text(IDC_VT_FRAME), "50");
}

TEST_F(TrajectoryPageTest, AKeyIndexOutsideTheKeysShowsZerosAndChangesNothing)
{
    Begin();
    // Set on the line directly, past the correction that the page applies to typed indices; the
    // boat has three keys, so 7 names none.
    line->set_current_key(7);
    handler->set_data(*page);
    EXPECT_EQ(Text(IDC_VT_X), "0");
    EXPECT_EQ(Text(IDC_VT_Y), "0");
    const int steps = undo.get_current();
    // Applying succeeds, yet the zeros shown must not be taken for a position: no step is recorded
    // and the three keys stay as they were.
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(undo.get_current(), steps);
    EXPECT_EQ(line->get_current_key(), 7);
    ExpectAllNear(Values(*boat), {{-10, 0, 0}, {0, 5, 0}, {10, 0, 0}});
}

TEST_F(TrajectoryPageTest, EachButtonOfTheTrajectoryBarMakesItsContextCurrent)
{
    Begin();
    GActionToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(&host, CRect(0, 0, 200, 30), 1000));
    handler->load_toolbar(*bar.getLoader());
    char title[64] = {};
    ::GetWindowTextA(bar.m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Trajectory");
    ASSERT_EQ(::SendMessageA(bar.m_hWnd, TB_BUTTONCOUNT, 0, 0), 3);
    const char* contexts_of_buttons[] = {"MoveTrajectoryNodesContext", "AddKeyToTrajectoryContext",
                                         "DeleteKeysOnTrajectoryContext"};
    for (int i = 0; i < 3; ++i)
    {
        TBBUTTON button{};
        ::SendMessageA(bar.m_hWnd, TB_GETBUTTON, WPARAM(i), LPARAM(&button));
        // Each round starts from SelectionContext with the line selected, so a context left
        // current by the previous button cannot make the check pass.
        Select({line});
        UseTool("SelectionContext");
        // The command id is read from the button itself, so this follows the path of a real click
        // without relying on fixed ids.
        contexts.ProcessCommand(unsigned(button.idCommand));
        EXPECT_STREQ(Current(), contexts_of_buttons[i]);
    }
    // The bar is a child of the host window, which the fixture's destructor destroys only later,
    // so the bar goes first.
    bar.DestroyWindow();
}
