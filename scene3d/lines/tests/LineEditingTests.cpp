// Line editing: the class-wide regime, the cursors that add and move
// points with their rubber-band neighbours, cutting, copying and the next
// free label.
#include "scene3d/lines/BrokenLine3D.h"

#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/editing/PointCursor.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{
std::vector<Vector3D> LineVertexList(Abstract_BrokenLine3D& line)
{
    std::vector<Vector3D> out;
    for (unsigned short i = 0; i < line.points_number(); ++i)
        out.push_back(line.get_vertex(i));
    return out;
}

// Vertex k of the test lines is at (k, 0, 0), so an anchor names its vertex.
void FillNumberedLine(BrokenLine3D& line, int n)
{
    for (int k = 0; k < n; ++k)
        line.insert_last(Vector3D(k, 0, 0));
}

std::vector<double> AnchorVertices(G3D_Object* cursor)
{
    std::vector<double> out;
    auto* pulled = g_cast<PulledLines>(cursor);
    if (pulled && pulled->anchors())
        for (long i = 0; i < pulled->anchors()->getCount(); ++i)
            out.push_back(pulled->anchors()->at(i)->x);
    return out;
}

// The regime of all lines is class-wide: each test starts from 0.
class LineEditing : public ::testing::Test
{
protected:
    void SetUp() override { Abstract_BrokenLine3D::LineRegime = 0; }
    void TearDown() override { Abstract_BrokenLine3D::LineRegime = 0; }
};
} // namespace

TEST_F(LineEditing, LinesShareOneRegimeThatShowsTheirMarkers)
{
    Tree<BrokenLine3D> a, b;
    FillNumberedLine(a, 3);
    FillNumberedLine(b, 3);
    ASSERT_TRUE(a.change_regime(5024));
    EXPECT_EQ(b.get_regime(), 5024u);
    EXPECT_EQ(a.get_drawPoints(), 1);
    // A regime in which points are not edited hides the markers again.
    ASSERT_TRUE(b.change_regime(7));
    EXPECT_EQ(a.get_regime(), 7u);
    EXPECT_EQ(b.get_drawPoints(), 0);

    // Changing the regime takes the cursor away.
    a.change_regime(5025);
    G3D_Object* cursor = a.cursor_definition(1, 1, 1);
    ASSERT_TRUE(cursor);
    GOwned<G3D_Object> owned(cursor);
    EXPECT_FALSE(cursor->shouldWrite()) << "cursors are not written";
}

TEST_F(LineEditing, ShowingAnEmptyLineAddsNoVertex)
{
    // An empty line of a project is shown when the project is read.
    Tree<BrokenLine3D> line;
    Abstract_BrokenLine3D::CreationPoint = Vector3D(3, 4, 5);
    Abstract_BrokenLine3D::CreatingLine = 1;
    Abstract_BrokenLine3D::StartCreationOnActivate = 1;
    line.set_state(0x1000, 1);
    EXPECT_EQ(line.points_number(), 0);
    Abstract_BrokenLine3D::CreatingLine = 0;
    Abstract_BrokenLine3D::CreationPoint = Vector3D(0, 0, 0);
}

TEST_F(LineEditing, CursorsArePulledByTheRightNeighbours)
{
    struct Case
    {
        int count;
        bool closed;
        unsigned short a;
        unsigned char adding;
        unsigned short b;
        std::vector<double> anchors;
    };
    const Case cases[] = {
        {4, false, 3, 1, 4, {3}},    // appending after the last vertex
        {4, false, 3, 1, 0, {0}},    // prepending before vertex 0
        {4, false, 3, 1, 2, {1, 2}}, // next to the last vertex
        {4, false, 1, 1, 0, {0}},    // before vertex 0 from segment 1
        {4, false, 1, 1, 1, {0, 1}}, // on segment 1
        {4, true, 4, 1, 4, {3, 0}},  // on the closing segment
        {4, false, 2, 1, 2, {1, 2}}, // on an inner segment
        {4, false, 1, 0, 0, {1}},    // moving vertex 0 of an open line
        {4, true, 1, 0, 0, {3, 1}},  // moving vertex 0 of a closed line
        {4, false, 1, 0, 3, {0}},    // moving the last vertex from segment 1
        {4, false, 1, 0, 2, {0, 2}},
        {4, false, 3, 0, 3, {2}}, // moving the last vertex of an open line
        {4, true, 3, 0, 3, {2, 0}},
        {4, false, 2, 0, 2, {1, 3}}, // moving an inner vertex
    };
    for (const Case& c : cases)
    {
        Tree<BrokenLine3D> line;
        FillNumberedLine(line, c.count);
        line.set_closed(c.closed);
        GOwned<G3D_Object> cursor(line.cursor_definition(c.a, c.adding, c.b));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(AnchorVertices(cursor.get()), c.anchors)
            << "a " << c.a << " adding " << int(c.adding) << " b " << c.b << " closed " << c.closed;
    }
}

TEST_F(LineEditing, CuttingOpensOrSplitsTheLine)
{
    Tree<BrokenLine3D> loop;
    FillNumberedLine(loop, 4);
    loop.set_closed(1);
    EXPECT_EQ(loop.cut_on_segment(2), nullptr);
    EXPECT_EQ(loop.get_closed(), 0);
    EXPECT_EQ(LineVertexList(loop), (std::vector<Vector3D>{Vector3D(2, 0, 0), Vector3D(3, 0, 0),
                                                           Vector3D(0, 0, 0), Vector3D(1, 0, 0)}));
    EXPECT_FLOAT_EQ(loop.get_total_lenght(), 5);

    struct Case
    {
        unsigned short segment;
        int kept, cloned;
    };
    for (const Case& c : {Case{1, 1, 4}, Case{3, 3, 2}, Case{4, 4, 1}})
    {
        Tree<BrokenLine3D> line;
        FillNumberedLine(line, 5);
        GOwned<Abstract_BrokenLine3D> rest(line.cut_on_segment(c.segment));
        ASSERT_TRUE(rest) << c.segment;
        ASSERT_EQ(line.points_number(), c.kept) << c.segment;
        ASSERT_EQ(rest->points_number(), c.cloned) << c.segment;
        EXPECT_EQ(line.get_vertex(0), Vector3D(0, 0, 0));
        EXPECT_EQ(rest->get_vertex(0), Vector3D(c.segment, 0, 0));
        EXPECT_FLOAT_EQ(rest->get_total_lenght(), float(c.cloned - 1));
    }
    Tree<BrokenLine3D> line;
    FillNumberedLine(line, 3);
    EXPECT_EQ(line.cut_on_segment(0), nullptr);
    EXPECT_EQ(line.cut_on_segment(3), nullptr);
    EXPECT_EQ(line.points_number(), 3);
}

TEST_F(LineEditing, NextFreeLabelsCountOn)
{
    struct Case
    {
        const char* label;
        const char* next;
    };
    const Case cases[] = {{"Line009", "Line010"}, {"Line9", "Line10"}, {"Line", "Line1"},
                          {"Line099", "Line100"}, {"007", "008"},      {"Line0", "Line1"}};
    for (const Case& c : cases)
    {
        Tree<G3D_Group> scene;
        auto* line = new BrokenLine3D;
        scene.insert_before(line, nullptr);
        line->set_label(c.label);
        EXPECT_STREQ(line->next_free_label().c_str(), c.next) << c.label;
    }
    // Labels the tree already holds are passed over.
    Tree<G3D_Group> scene;
    for (const char* label : {"Road1", "Road2", "Road3"})
    {
        auto* line = new BrokenLine3D;
        scene.insert_before(line, nullptr);
        line->set_label(label);
    }
    auto* first = static_cast<Abstract_BrokenLine3D*>(scene.find_sub_object("Road1"));
    EXPECT_STREQ(first->next_free_label().c_str(), "Road4");
}

TEST_F(LineEditing, CopyAsksAndPutsAShiftedCloneBeside)
{
    Tree<G3D_Group> parent;
    auto* line = new BrokenLine3D;
    parent.insert_before(line, nullptr);
    FillNumberedLine(*line, 2);
    {
        mrvtest::MessageBoxAnswer answer(IDCANCEL);
        EXPECT_FALSE(line->copy());
        EXPECT_EQ(parent.getCount(), 1);
        ASSERT_EQ(answer.texts().size(), 1u);
        EXPECT_NE(answer.texts()[0].find("copy active line"), std::string::npos);
    }
    mrvtest::MessageBoxAnswer answer(IDOK);
    ASSERT_TRUE(line->copy());
    ASSERT_EQ(parent.getCount(), 2);
    Abstract_BrokenLine3D* clone = nullptr;
    for (long i = 0; i < parent.getCount(); ++i)
        if (parent.at(i) != line)
            clone = g_cast<Abstract_BrokenLine3D>(parent.at(i));
    ASSERT_TRUE(clone);
    // Without a view port the shift is one unit along x.
    EXPECT_EQ(LineVertexList(*clone),
              (std::vector<Vector3D>{Vector3D(-1, 0, 0), Vector3D(0, 0, 0)}));
    EXPECT_EQ(LineVertexList(*line), (std::vector<Vector3D>{Vector3D(0, 0, 0), Vector3D(1, 0, 0)}));
}
