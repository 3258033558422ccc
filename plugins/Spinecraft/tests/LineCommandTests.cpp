// The commands on whole skeleton lines: closing, one random subdivision and
// its removal, with the lines taken from the selection or given, undo that
// puts the recorded vertices back, and redo that repeats the subdivision.
#include "plugins/Spinecraft/SkeletonCommands.h"

#include "app/commands/tests/CommandTestScene.h"
#include "math/Math.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
// The metadata macro takes the address of a module handle; the handle itself can stay null here.
HINSTANCE gLineCommandTestModule = nullptr;
} // namespace

// A context that edits nodes, as the move-nodes context does.
class NodeHoldingContext : public AbstractContext, public SkeletonNodeSelection
{
public:
    void clear_selected_nodes() override { ++cleared; }
    // Counts the call and still passes it on, so that the context really becomes the current one.
    void make_current() override
    {
        ++made_current;
        AbstractContext::make_current();
    }
    int cleared = 0;
    int made_current = 0;
    G_DECLARE_META()
};
G_IMPLEMENT_META(NodeHoldingContext, AbstractContext, &gLineCommandTestModule)

namespace
{
using Points = std::vector<Vector3D>;

struct LineCommands : commandtest::SceneFixture
{
    // Undo and redo in these tests go through this buffer, so it must hold every step of a test;
    // the longest one runs four commands.
    LineCommands() { UndoBuffer::SetUndoBufferSize(25); }

    template <class L> L* Line(const Points& points, bool closed = false)
    {
        auto* line = new L;
        line->set_closed(closed ? 1 : 0);
        for (const Vector3D& p : points)
            line->insert_last(p);
        line->update_internal_data();
        doc->insert(line);
        return line;
    }
    ProjectableBrokenLine3D* Skeleton(const Points& points, bool closed = false)
    {
        return Line<ProjectableBrokenLine3D>(points, closed);
    }
    // Returns copies, so a result taken before a command can be compared with the line after it.
    static Points Vertices(Abstract_BrokenLine3D& line)
    {
        Points out;
        for (unsigned short i = 0; i < line.points_number(); ++i)
            out.push_back(line.get_vertex(i));
        return out;
    }
    void Select(std::initializer_list<G3D_Object*> objects)
    {
        // The items are inserted in argument order, which the test on recorded lines relies on
        // when it checks records by index.
        SelectorItemList chosen;
        for (G3D_Object* o : objects)
            chosen.insert(CreateObjectSelectorItemFor(o));
        selector.new_selection(chosen);
    }
    /// A command of that class built by name, as the tool bar builds it.
    static AbstractCommand* ByName(const char* name)
    {
        // Null when the name builds nothing or the built object is not a command.
        GRTTIObject* built = GMetaClass::BuildByName(name);
        return built ? g_cast<AbstractCommand>(built) : nullptr;
    }
};

const Points kTriangle = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};

bool BitIdentical(const Points& a, const Points& b)
{
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 are equal as numbers but
    // differ here. The sizes are compared first, so memcmp does not read past the shorter list.
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3D)) == 0;
}
} // namespace

TEST_F(LineCommands, OneSubdivisionAndItsRemovalGiveTheLineBack)
{
    // Each segment gains one midpoint. The open triangle has 2 segments, giving 3 + 2 = 5
    // vertices; closing adds a third segment, giving 3 + 3 = 6. The old vertices then stand at
    // indices 0, 2 and 4.
    const struct
    {
        bool closed;
        size_t subdivided;
    } cases[] = {{false, 5}, {true, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.closed ? "closed" : "open");
        ProjectableBrokenLine3D* line = Skeleton(kTriangle, c.closed);
        ASSERT_TRUE((new FractalSkeletonCommand(line))->Do());
        const Points subdivided = Vertices(*line);
        ASSERT_EQ(subdivided.size(), c.subdivided);
        for (size_t i = 0; i < kTriangle.size(); ++i)
            EXPECT_EQ(subdivided[2 * i], kTriangle[i]) << "old vertex " << i << " moved";
        ASSERT_TRUE((new UnFractalSkeletonCommand(line))->Do());
        EXPECT_EQ(Vertices(*line), kTriangle);
        // The first undo takes back the removal and the second the subdivision, so the midpoints
        // must return exactly before they vanish.
        undo.Undo();
        EXPECT_TRUE(BitIdentical(Vertices(*line), subdivided)) << "undo of the removal";
        undo.Undo();
        EXPECT_EQ(Vertices(*line), kTriangle);
    }
}

TEST_F(LineCommands, RedoRepeatsTheSubdivisionBitForBit)
{
    ProjectableBrokenLine3D* line = Skeleton(kTriangle);
    // Non-zero shifts let the midpoints leave the straight segment; without them a redo could
    // match without repeating any random displacement.
    line->set_shift_x(0.3);
    line->set_shift_y(0.3);
    line->set_shift_z(0.3);
    ASSERT_TRUE((new FractalSkeletonCommand(line))->Do());
    const Points first = Vertices(*line);
    undo.Undo();
    EXPECT_EQ(Vertices(*line), kTriangle);
    // Moves the random generator to another state, so a redo that simply drew new numbers would
    // give different midpoints.
    Math::SetRand(99); // whatever the generator did meanwhile
    Math::LRand();
    undo.Redo();
    EXPECT_TRUE(BitIdentical(Vertices(*line), first));
    // The undisplaced midpoint would be (5, 0, 0); equality here would mean the comparison above
    // had proved nothing about randomness.
    EXPECT_NE(first[1], (kTriangle[0] + kTriangle[1]) * 0.5) << "the midpoint was displaced";
}

TEST_F(LineCommands, ACoincidentSegmentGetsNoMidpoint)
{
    // The first two vertices coincide, so only the second of the two segments is split: 3 + 1 = 4
    // vertices.
    const Points doubled = {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}};
    ProjectableBrokenLine3D* line = Skeleton(doubled);
    ASSERT_TRUE((new FractalSkeletonCommand(line))->Do());
    EXPECT_EQ(line->points_number(), 4);
}

TEST_F(LineCommands, ClosingAndItsUndoKeepWhatTheLineWas)
{
    // The line that starts closed is the telling case: undo has to restore the recorded state, not
    // simply open the line.
    for (bool closed : {false, true})
    {
        auto* line = Skeleton(kTriangle, closed);
        Select({line});
        ASSERT_TRUE(ByName("CloseSkeletonCommand")->Do());
        EXPECT_TRUE(line->get_closed());
        undo.Undo();
        EXPECT_EQ(bool(line->get_closed()), closed);
        undo.Redo();
        EXPECT_TRUE(line->get_closed());
    }
}

TEST_F(LineCommands, AClosedLineThatIsGoneIsSkippedByUndo)
{
    auto* kept = Skeleton(kTriangle);
    auto* gone = new ProjectableBrokenLine3D;
    for (const Vector3D& p : kTriangle)
        gone->insert_last(p);
    doc->insert(gone);
    Select({gone, kept});
    ASSERT_TRUE(ByName("CloseSkeletonCommand")->Do());
    // The selection is emptied before the line is destroyed, so the selector holds no item for it.
    // The undo step still has its record, and must pass over it and reopen the other line.
    selector.new_selection(SelectorItemList());
    gone->get_owner()->remove(gone);
    gone->getMetaClass()->destroyObject(gone);
    undo.Undo();
    EXPECT_FALSE(kept->get_closed());
}

TEST_F(LineCommands, EachCommandRecordsOnlyTheLinesItTakesFromTheSelection)
{
    auto* plain = Line<BrokenLine3D>(kTriangle);
    auto* skeleton = Skeleton(kTriangle);
    auto* other = new G3D_Object;
    doc->insert(other);
    Select({plain, other, skeleton});
    // Closing takes both kinds of line and leaves out the plain object, hence two records out of
    // three selected objects.
    CloseSkeletonCommand close;
    ASSERT_EQ(close.get_records().getCount(), 2);
    EXPECT_EQ(close.get_records()[0].line.get(), plain);
    EXPECT_EQ(close.get_records()[1].line.get(), skeleton);
    // A null line makes the command take its lines from the selection, just like the default
    // constructor. Both record only the projectable line.
    FractalSkeletonCommand* pair[] = {new FractalSkeletonCommand,
                                      new UnFractalSkeletonCommand(nullptr)};
    for (FractalSkeletonCommand* fractal : pair)
    {
        ASSERT_EQ(fractal->get_records().getCount(), 1);
        EXPECT_EQ(fractal->get_records()[0].get_line(), skeleton);
        EXPECT_EQ(fractal->get_object(), skeleton);
        // These commands are never run, so the test destroys them itself.
        fractal->getMetaClass()->destroyObject(fractal);
    }
}

TEST_F(LineCommands, WithNothingSelectedTheCommandsSucceedAndOnlyResetTheNodeContext)
{
    auto* line = Skeleton(kTriangle);
    NodeHoldingContext nodes;
    contexts.activate_context(&nodes, false);
    ASSERT_EQ(ContextManager::GetCurrentContext(), &nodes);
    const struct
    {
        const char* name;
        int resets;
    } cases[] = {{"CloseSkeletonCommand", 0},
                 {"FractalSkeletonCommand", 1},
                 {"UnFractalSkeletonCommand", 1}};
    for (const auto& c : cases)
    {
        // The counters start afresh for each case, because activating the context or an earlier
        // command may have raised them.
        nodes.cleared = nodes.made_current = 0;
        AbstractCommand* command = ByName(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_TRUE(command->Do()) << c.name;
        EXPECT_EQ(Vertices(*line), kTriangle) << c.name;
        EXPECT_FALSE(line->get_closed()) << c.name;
        EXPECT_EQ(nodes.cleared, c.resets) << c.name;
        EXPECT_EQ(nodes.made_current, c.resets) << c.name;
    }
    // Undo of the fractal pair resets the context too.
    nodes.cleared = 0;
    // This undoes the last command of the table, the removal of a subdivision.
    undo.Undo();
    EXPECT_EQ(nodes.cleared, 1);
    // The context is a local object, so it must stop being current before the test returns and
    // destroys it.
    contexts.activate_context(nullptr, false);
}
