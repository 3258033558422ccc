// The undoable commands on skeleton lines, run through Do and the undo
// buffer in a scene document: what each leaves in the line, what undo and
// redo bring back, and which commands are refused and so never kept.
#include "plugins/Spinecraft/SkeletonCommands.h"
#include "plugins/Spinecraft/SkeletonNodePositions.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "base/GString.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Points = std::vector<Vector3D>;

struct SkeletonCommands : commandtest::SceneFixture
{
    // The buffer size is static state shared by every fixture, so it is set again for each test.
    SkeletonCommands() { UndoBuffer::SetUndoBufferSize(25); }

    /// A skeleton line of the scene through the points.
    ProjectableBrokenLine3D* Line(const Points& points, bool closed = false)
    {
        auto* line = new ProjectableBrokenLine3D(closed ? 1 : 0);
        for (const Vector3D& p : points)
            line->insert_last(p);
        line->update_internal_data();
        doc->insert(line);
        return line;
    }
    // Reads the line's own coordinates, which its placement matrix does not touch: the turned and
    // scaled line further down still compares equal to the points it was built from.
    static Points Vertices(ProjectableBrokenLine3D& line)
    {
        Points out;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            out.push_back(line.get_vertex(i));
        return out;
    }
    void Select(std::initializer_list<G3D_Object*> objects)
    {
        SelectorItemList chosen;
        for (G3D_Object* o : objects)
            chosen.insert(CreateObjectSelectorItemFor(o));
        selector.new_selection(chosen);
    }
};

// Five points along x, 0 ... 4.
Points Row(int n)
{
    // Point i lies at x = i, so a vertex shows its original index wherever it ends up, and Row(2)
    // is also what remains of Row(5) when it is cut before vertex 2.
    Points out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(i, 0, 0);
    return out;
}
} // namespace

// A segment above 0 names the vertex to insert before, so segment 2 puts p between x = 1 and x =
// 2. With segment 0 the end vertex decides: 0 prepends, the last index (3 of four vertices)
// appends, and an inner index or -1 is refused.
TEST_F(SkeletonCommands, AddingInsertsBeforeAVertexOrExtendsAnEndAndRefusesAnInnerEnd)
{
    const Vector3D p(7, 7, 7);
    const struct
    {
        int segment, end_vertex;
        bool kept;
        Points after;
    } cases[] = {
        {2, -1, true, {{0, 0, 0}, {1, 0, 0}, p, {2, 0, 0}, {3, 0, 0}}},
        {0, 0, true, {p, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {0, 3, true, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, p}},
        {0, 1, false, Row(4)},
        {0, -1, false, Row(4)},
        {9, -1, false, Row(4)}, // no vertex 9 to insert before
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "segment " << c.segment << ", end " << c.end_vertex);
        // The previous case may have left a kept command in the buffer, and canUndo would then
        // report true for a refused one.
        undo.flush();
        ProjectableBrokenLine3D* line = Line(Row(4));
        // Do both runs the command and, when it succeeds, records it for undo; nothing else here
        // hands it to the buffer.
        EXPECT_EQ((new AddNodeSkeletonCommand(line, c.segment, c.end_vertex, p))->Do(), c.kept);
        EXPECT_EQ(Vertices(*line), c.after);
        EXPECT_EQ(undo.canUndo(), c.kept);
        if (!c.kept)
            continue;
        undo.Undo();
        EXPECT_EQ(Vertices(*line), Row(4));
        undo.Redo();
        EXPECT_EQ(Vertices(*line), c.after);
    }
}

// Segment n ends at vertex n. An open line keeps the vertices before n and the rest become a new
// line, so cutting five vertices at 4 leaves a piece of a single vertex. A closed line yields no
// piece but is reordered to start at n: four vertices cut at 2 read 2, 3, 0, 1, and cut at 4, the
// vertex count, they keep their order.
TEST_F(SkeletonCommands, CuttingSplitsAnOpenLineUnderItsParentAndOpensAClosedOne)
{
    auto* parent = new G3D_Object;
    doc->insert(parent);
    const struct
    {
        int count;
        bool closed;
        int segment;
        Points kept, piece; // piece empty: none comes
    } cases[] = {
        {5, false, 2, Row(2), {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {5, false, 4, Row(4), {{4, 0, 0}}},
        {4, true, 2, {{2, 0, 0}, {3, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {}},
        {4, true, 4, Row(4), {}}, // the closing segment: opened where it was
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.count << (c.closed ? " closed" : " open") << ", segment " << c.segment);
        undo.flush();
        ProjectableBrokenLine3D* line = Line(Row(c.count), c.closed);
        // Line() puts the line directly into the document; moving it under the parent lets the
        // test see that the piece joins the line's own parent.
        doc->remove(line);
        parent->insert(line);
        // Counted once the line is inside. Lines of earlier cases stay under the same parent, so
        // just the difference from this number means anything.
        const int children = parent->getCount();
        ASSERT_TRUE((new CutSkeletonCommand(line, c.segment))->Do());
        EXPECT_EQ(Vertices(*line), c.kept);
        EXPECT_FALSE(line->get_closed());
        ASSERT_EQ(parent->getCount(), children + (c.piece.empty() ? 0 : 1));
        ProjectableBrokenLine3D* piece = nullptr;
        // The piece is recognised by its vertices because its position among the parent's children
        // is not assumed.
        for (int i = 0; i < parent->getCount(); ++i)
            if (auto* other = g_cast<ProjectableBrokenLine3D>(parent->at(short(i)));
                other && other != line && other->points_number() == int(c.piece.size()) &&
                Vertices(*other) == c.piece)
                piece = other;
        EXPECT_EQ(piece != nullptr, !c.piece.empty());

        undo.Undo();
        EXPECT_EQ(Vertices(*line), Row(c.count));
        EXPECT_EQ(line->get_closed() != 0, c.closed);
        EXPECT_EQ(parent->getCount(), children);

        // The piece pointer was taken before the undo and is used again after the redo, so the
        // command has to keep that object alive while it is out of the scene.
        undo.Redo();
        EXPECT_EQ(Vertices(*line), c.kept);
        if (piece)
            EXPECT_EQ(g_cast<G3D_Object>(piece->get_owner()), parent)
                << "redo brings back the same piece";
        EXPECT_EQ(parent->getCount(), children + (c.piece.empty() ? 0 : 1));
    }
    // Nothing to cut at segment 0: not kept.
    undo.flush();
    ProjectableBrokenLine3D* line = Line(Row(3));
    EXPECT_FALSE((new CutSkeletonCommand(line, 0))->Do());
    EXPECT_EQ(Vertices(*line), Row(3));
    EXPECT_FALSE(undo.canUndo());
}

// The command receives world positions, not indices, and must find each vertex again by position.
// What it computes therefore has to agree with SkeletonNodeWorldPosition despite rounding.
TEST_F(SkeletonCommands, DeletingFindsEveryRecordedNodeOfATurnedScaledLine)
{
    // Awkward world placement, so that every product rounds.
    Points points;
    // A fixed seed gives the same forty points on every run.
    Math::SetRand(4711);
    for (int i = 0; i < 40; ++i)
    {
        // Drawn from the last coordinate to the first, one a statement.
        const double z = Math::Rand(1000.0), y = Math::Rand(1000.0), x = Math::Rand(1000.0);
        // Rand calls written as arguments could be evaluated in any order; the declaration above
        // initialises z, then y, then x.
        points.emplace_back(x, y, z);
    }
    ProjectableBrokenLine3D* line = Line(points);
    // None of these decimal factors, nor a third of a thousand, has an exact binary form, and the
    // uneven scale makes the axes round differently.
    line->set_loc_matr(Matrix3D::shift(Vector3D(0.1, -17.3, 1e3 / 3)) *
                       Matrix3D::rot(Vector3D(0.3, 1.1, -2.7), 0.7) *
                       Matrix3D::scale(1.7, 0.3, 3.1));
    // The 4 is no limit: forty positions are appended.
    TGVector<Vector3D> nodes(4);
    for (unsigned short i = 0; i < line->points_number(); ++i)
        nodes.append(SkeletonNodeWorldPosition(*line, i));
    ASSERT_TRUE((new DeleteNodesSkeletonCommand(line, nodes))->Do());
    EXPECT_EQ(line->points_number(), 0) << "a recorded node was not found again";
    // The line is empty by now, so everything restored comes from what the command saved.
    undo.Undo();
    EXPECT_EQ(Vertices(*line), points);
}

// Each recorded position uses up at most one vertex: two equal entries remove both vertices at p,
// or the single one there, with the second entry finding nothing.
TEST_F(SkeletonCommands, APositionRecordedTwiceDeletesTwoVerticesOnlyWhenTwoLieThere)
{
    const Vector3D p(1, 0, 0);
    const struct
    {
        Points before, after;
    } cases[] = {
        {{{0, 0, 0}, p, p, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
        {{{0, 0, 0}, p, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}},
        {{{0, 0, 0}, {2, 0, 0}}, {{0, 0, 0}, {2, 0, 0}}}, // matches nothing
    };
    for (const auto& c : cases)
    {
        ProjectableBrokenLine3D* line = Line(c.before);
        TGVector<Vector3D> twice(4);
        // The line has no placement of its own, so its local coordinates serve as world positions.
        twice.append(p);
        twice.append(p);
        // Do succeeds even when no vertex matches, unlike an add or a cut with nowhere to act.
        EXPECT_TRUE((new DeleteNodesSkeletonCommand(line, twice))->Do());
        EXPECT_EQ(Vertices(*line), c.after);
        undo.Undo();
        EXPECT_EQ(Vertices(*line), c.before);
    }
}

TEST_F(SkeletonCommands, CommandsWithoutALineFailAndAreNotKept)
{
    for (const char* name : {"CutSkeletonCommand", "AddNodeSkeletonCommand",
                             "DeleteNodesSkeletonCommand", "MoveNodesSkeletonCommand"})
    {
        // Building by class name supplies no arguments, so the command has no line to work on.
        GRTTIObject* built = GMetaClass::BuildByName(name);
        auto* command = built ? g_cast<AbstractCommand>(built) : nullptr;
        ASSERT_NE(command, nullptr) << name;
        EXPECT_FALSE(command->Do()) << name;
        EXPECT_FALSE(undo.canUndo()) << name;
    }
    // A line destroyed after the command was built.
    auto* line = new ProjectableBrokenLine3D;
    for (const Vector3D& p : Row(3))
        line->insert_last(p);
    TGVector<Vector3D> nodes(4);
    nodes.append(Vector3D(1, 0, 0));
    auto* command = new DeleteNodesSkeletonCommand(line, nodes);
    // The line was never put into the document. The command still refers to it and must notice
    // that it is gone.
    line->getMetaClass()->destroyObject(line);
    EXPECT_FALSE(command->Do());
    EXPECT_FALSE(undo.canUndo());
}

// The vertices are already dragged when the command is built. It is given the old positions of all
// vertices and the indices of the moved ones, so the new positions have to come from the line
// itself.
TEST_F(SkeletonCommands, MovingSetsTheMovedVerticesAndFailsWhenTheCountChanged)
{
    ProjectableBrokenLine3D* line = Line(Row(4));
    TGVector<Vector3D> before(4);
    for (const Vector3D& p : Row(4))
        before.append(p);
    TGVector<int> moved(4);
    moved.append(1);
    moved.append(3);
    line->set_vertex(Vector3D(1, 5, 0), 1);
    line->set_vertex(Vector3D(3, 5, 0), 3);
    const Points dragged = Vertices(*line);
    ASSERT_TRUE((new MoveNodesSkeletonCommand(line, before, moved))->Do());
    contexts.Init();
    // Starting from another context makes the switch caused by the undo visible.
    contexts.activate_context(GString("SelectionContext"), false);
    undo.Undo();
    EXPECT_EQ(Vertices(*line), Row(4));
    AbstractContext* current = ContextManager::GetCurrentContext();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(current->getMetaClass()->getName(), "MoveNodesSkeletonEditorContext")
        << "undoing a move makes the move-nodes tool current";
    undo.Redo();
    EXPECT_EQ(Vertices(*line), dragged);

    // Built while the line has four vertices; deleting one leaves three, which the four recorded
    // positions no longer fit.
    auto* stale = new MoveNodesSkeletonCommand(line, before, moved);
    line->delete_vertex(0);
    // The move kept earlier is still in the buffer and would make canUndo true.
    undo.flush();
    EXPECT_FALSE(stale->Do());
    EXPECT_FALSE(undo.canUndo());
}

// Undo brings back the shape seen at the current frame but not the animation: all tracks end up
// empty, including those of vertices the command did not touch.
TEST_F(SkeletonCommands, UndoLeavesTheRestoredVerticesOfAnAnimatedLineWithoutKeys)
{
    MovieController* controller = MovieController::Get();
    ASSERT_NE(controller, nullptr);
    for (const char* kind : {"add", "delete", "cut"})
    {
        SCOPED_TRACE(kind);
        const std::string what(kind);
        ProjectableBrokenLine3D* line = Line(Row(3));
        line->animate_points(true, true);
        controller->setAnimate(true);
        // The frame is set before the vertex changes, so that the change is keyed at frame 10.
        controller->setCurrentFrame(10, GAnimationTrack::first_field, true);
        line->set_vertex(Vector3D(1, 5, 0), 1);
        controller->setAnimate(false);
        // Without a key here, the empty tracks expected after the undo would prove nothing.
        ASSERT_GT(line->at(1)->track().getCount(), 0);
        const Points keyed = Vertices(*line);
        TGVector<Vector3D> nodes(4);
        nodes.append(SkeletonNodeWorldPosition(*line, 0));
        AbstractCommand* command = nullptr;
        if (what == "delete")
            command = new DeleteNodesSkeletonCommand(line, nodes);
        else if (what == "cut")
            command = new CutSkeletonCommand(line, 2);
        else
            command = new AddNodeSkeletonCommand(line, 0, 2, Vector3D(9, 9, 9));
        ASSERT_TRUE(command->Do());
        undo.Undo();
        EXPECT_EQ(Vertices(*line), keyed);
        for (unsigned short i = 0; i < line->points_number(); ++i)
            EXPECT_EQ(line->at(i)->track().getCount(), 0) << "vertex " << i;
        // The controller is shared between passes, so the next line must start from frame 0 again.
        controller->setCurrentFrame(0, GAnimationTrack::first_field, true);
    }
}
