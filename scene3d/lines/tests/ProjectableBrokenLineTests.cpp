/*
 * Checks a broken line that influences terrain: how fractal and unfractal change its vertices, how
 * its records and those of its modificator are read back, and how lands are excluded by label.
 * Small helpers fill a line with known points and turn it into a byte string and back, so that a
 * record can be compared, damaged or put together field by field. Lines and terrains meet through
 * the scene given to G3D_Object::SetScene, so tests that bind lands set it first and clear it
 * before the scene is emptied or destroyed. Lands are bound on reading, and again when
 * project_read is evoked.
 */
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include "base/pstream.h"
#include "math/Math.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scenetest;

namespace
{
using ProjectableBrokenLineLine = Tree<ProjectableBrokenLine3D>;

using Questions = mrvtest::MessageBoxAnswer;

// Appends (i, 7i mod 5, i mod 3): (0, 0, 0), (1, 2, 1), (2, 4, 2), (3, 1, 0) and so on. x grows
// with i, so no two vertices are equal and a misplaced one shows in a comparison.
// OlderRecordsAreRead relies on vertex 2 being (2, 4, 2).
void ProjectableBrokenLineFill(Abstract_BrokenLine3D& line, int count)
{
    for (int i = 0; i < count; ++i)
        line.insert_last(Vector3D(i, (i * 7) % 5, i % 3));
}

// Copies the vertices by value, so the result still holds the old points after the line has been
// edited.
std::vector<Vector3D> ProjectableBrokenLineVertices(Abstract_BrokenLine3D& line)
{
    std::vector<Vector3D> out;
    for (unsigned short i = 0; i < line.points_number(); ++i)
        out.push_back(line.get_vertex(i));
    return out;
}

// The length is passed along because a record is binary: a zero byte inside it would end a C
// string early.
std::string ProjectableBrokenLineBytes(ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}

std::string Write(ProjectableBrokenLine3D& line)
{
    ompstream os;
    line.write(os);
    return ProjectableBrokenLineBytes(os);
}

// The stream gets a pointer into the caller's string, so the string has to live until the read
// returns. A temporary passed as the argument does.
void ProjectableBrokenLineRead(ProjectableBrokenLine3D& line, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    line.read(is);
}

struct ProjectableLineScene : ::testing::Test
{
    // The scene member is already built when this body runs, and the destructor's body runs before
    // members are destroyed, so the pointer set here is cleared while the scene still exists.
    ProjectableLineScene() { G3D_Object::SetScene(&scene); }
    ~ProjectableLineScene() override { G3D_Object::SetScene(nullptr); }
    Tree<G3D_Scene> scene;
};
} // namespace

TEST(ProjectableBrokenLine, FractalAsksBeyond128VerticesAndUnfractalUndoesIt)
{
    Math::SetRand(3);
    {
        // Message boxes are answered with No and counted. 64 open vertices have 63 segments, each
        // gaining a midpoint: 64 + 63 = 127, and no question is asked.
        Questions q(IDNO);
        ProjectableBrokenLineLine line;
        ProjectableBrokenLineFill(line, 64);
        line.fractal();
        EXPECT_EQ(q.count(), 0u);
        EXPECT_EQ(line.points_number(), 127);
    }
    {
        Questions q(IDNO);
        ProjectableBrokenLineLine line;
        // One vertex more brings the question. Its text names 130, twice the 65 vertices, although
        // an open line would end up with 129. The answer No must leave the vertices untouched.
        ProjectableBrokenLineFill(line, 65);
        const std::vector<Vector3D> before = ProjectableBrokenLineVertices(line);
        line.fractal();
        ASSERT_EQ(q.count(), 1u);
        EXPECT_NE(q.texts()[0].find("130"), std::string::npos) << q.texts()[0];
        EXPECT_EQ(ProjectableBrokenLineVertices(line), before);
    }
    struct Case
    {
        unsigned char closed;
        int count;
        int after;
    };
    // A closed line also splits the segment from its last vertex to its first: 3 points have 3
    // segments and give 6. An open line of 5 has 4 segments and gives 9, and one of 2 gives 3.
    for (const Case c : {Case{1, 3, 6}, Case{0, 5, 9}, Case{0, 2, 3}})
    {
        ProjectableBrokenLineLine line(c.closed);
        ProjectableBrokenLineFill(line, c.count);
        const std::vector<Vector3D> before = ProjectableBrokenLineVertices(line);
        line.fractal();
        EXPECT_EQ(line.points_number(), c.after);
        // Old vertices keep their places among the new ones.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(line.get_vertex(static_cast<unsigned short>(2 * i)), before[size_t(i)]);
        // Dropping the vertices at odd places removes just the inserted ones, since old vertex i
        // sits at 2i.
        line.unfractal();
        EXPECT_EQ(ProjectableBrokenLineVertices(line), before);
    }
    // A segment of no length is not split, so the count stays 2. Unfractal then keeps both points
    // rather than leaving a line of one vertex.
    ProjectableBrokenLineLine coincident;
    coincident.insert_last(Vector3D(1, 1, 1));
    coincident.insert_last(Vector3D(1, 1, 1));
    coincident.fractal();
    EXPECT_EQ(coincident.points_number(), 2);
    coincident.unfractal();
    EXPECT_EQ(coincident.points_number(), 2);

    ProjectableBrokenLineLine open;
    ProjectableBrokenLineFill(open, 5);
    const std::vector<Vector3D> v = ProjectableBrokenLineVertices(open);
    // Unfractal does not depend on an earlier fractal: on five original points it drops numbers 1
    // and 3 all the same.
    open.unfractal();
    EXPECT_EQ(ProjectableBrokenLineVertices(open), (std::vector<Vector3D>{v[0], v[2], v[4]}));
}

TEST(ProjectableBrokenLine, CarriesAModificatorAndIsLeftOutOfShadowMasks)
{
    ProjectableBrokenLineLine line(0, RGB_Color(1, 2, 3), RGB_Color(4, 5, 6), 1, 0);
    LandscapeModificator* m = LandscapeModificator::has_me(&line);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(line.influenceOnLandscape(), 0);
    // The line's setter has to reach the modificator it carries; both must report the same
    // influence.
    line.influenceOnLandscape(1);
    EXPECT_EQ(m->influenceOnLandscape(), 1);
    ProjectableBrokenLineFill(line, 4);
    line.set_closed(1);
    // Closing adds the segment back to the first vertex, so 4 points have 4 segments instead of 3.
    // The modificator sees this without being told.
    EXPECT_EQ(m->getSegmentsCount(), 4);
    EXPECT_TRUE(ShadowMaskCommon::IsTypeExcluded(*line.getMetaClass()));
    // The terrain type is the counterexample: it shows that the exclusion goes by type and does
    // not cover everything.
    EXPECT_FALSE(ShadowMaskCommon::IsTypeExcluded(*ZMatrix(2, 0, 0, 1, 1).getMetaClass()));
}

TEST_F(ProjectableLineScene, RecordsRoundTripAndExcludedLandsAreBoundByLabel)
{
    auto* land = new ZMatrix(3, 0, 0, 1, 1);
    land->set_label("Hills");
    auto* other = new ZMatrix(3, 0, 0, 1, 1);
    other->set_label("Plain");
    scene.insert(land);
    scene.insert(other);

    ProjectableBrokenLineLine line(1);
    ProjectableBrokenLineFill(line, 4);
    line.set_shift_z(0.75);
    line.set_enable_soft_manipulation(true);
    line.set_effect_on_adjacent(0.25);
    G3D_Object_List lands;
    lands.insert(land);
    lands.insert(&line); // not a land: kept as an empty entry
    line.set_excluded_lands(lands);
    EXPECT_TRUE(line.land_is_excluded(land));
    EXPECT_FALSE(line.land_is_excluded(other));
    EXPECT_TRUE(LandscapeModificator::has_me(&line)->land_is_excluded(land));

    const std::string bytes = Write(line);
    ProjectableBrokenLineLine back(GStreamable::streamableInit);
    ProjectableBrokenLineRead(back, bytes);
    // Writing the copy again compares every stored field at once, including those without a check
    // of their own below.
    EXPECT_EQ(Write(back), bytes);
    EXPECT_EQ(ProjectableBrokenLineVertices(back), ProjectableBrokenLineVertices(line));
    EXPECT_EQ(back.get_closed(), 1);
    EXPECT_DOUBLE_EQ(back.get_shift_z(), 0.75);
    EXPECT_TRUE(back.get_enable_soft_manipulation());
    EXPECT_TRUE(back.land_is_excluded(land));
    EXPECT_NE(LandscapeModificator::has_me(&back), nullptr);

    // Read before its land exists, bound when the scene has loaded.
    land->set_label("Renamed");
    // While the land is called Renamed, no object answers to the stored label Hills, so the line
    // keeps the name without a land. Giving the label back does not bind it by itself; the
    // callback has to come.
    ProjectableBrokenLineLine late(GStreamable::streamableInit);
    ProjectableBrokenLineRead(late, bytes);
    EXPECT_FALSE(late.land_is_excluded(land));
    land->set_label("Hills");
    // A command done on an object is no project read: the line waits.
    G3D_Object* edited = land;
    G3D_Object::EvokeCallback(G3D_Object::command_done, &edited);
    EXPECT_FALSE(late.land_is_excluded(land));
    G3D_Object::EvokeCallback(G3D_Object::project_read, nullptr);
    EXPECT_TRUE(late.land_is_excluded(land));

    // Counts beyond the data are refused.
    line.set_excluded_lands(G3D_Object_List());
    std::string damaged = Write(line);
    damaged.replace(damaged.size() - 4, 4, "\xff\xff\xff\x7f");
    ProjectableBrokenLineLine bad(GStreamable::streamableInit);
    EXPECT_ANY_THROW(ProjectableBrokenLineRead(bad, damaged));
}

TEST(ProjectableBrokenLine, OlderRecordsAreRead)
{
    // Each pass writes a record of version v by hand, in the order the reader expects, with the
    // fields that version had. A field written in the wrong place would shift everything after it.
    for (int v = 0; v <= 9; ++v)
    {
        ompstream os;
        os.writeByte(uint8_t(v));
        if (v < 4)
        {
            // Below version 4 the base part comes from a plain line's own write.
            Tree<BrokenLine3D> plain;
            ProjectableBrokenLineFill(plain, 3);
            plain.set_label("SceletonLine12");
            plain.write(os);
        }
        else
        {
            ProjectableBrokenLineLine source;
            ProjectableBrokenLineFill(source, 3);
            source.set_label("SceletonLine12");
            // The qualified call writes the base part alone; a virtual call would write the whole
            // current record, with its own version byte, in the middle of this one.
            source.BrokenLine3D::write(os);
        }
        const double shift[3] = {1.5, 2.5, 3.5};
        // This byte belongs to version 1 alone, and the four bytes after the shifts to version 2
        // alone; later versions have neither.
        if (v == 1)
            os.writeByte(0);
        os << shift[0] << shift[1] << shift[2];
        if (v == 2)
            os.writeByte(0).writeByte(1).writeByte(2).writeByte(3);
        if (v >= 5)
        {
            os.writeDWord(1);
            GDoubleAnimationTrack track;
            os << track;
        }
        if (v >= 7)
            os.writeByte(0);
        if (v >= 8)
        {
            os.writeDWord(1);
            os << 0.125;
        }
        if (v >= 9)
        {
            // One excluded land is named, but the test has no terrain of that label. The name must
            // survive unbound, which is why the list of names is checked below and not a land.
            os.writeDWord(1);
            os << GString("Nowhere");
        }
        ProjectableBrokenLineLine line(GStreamable::streamableInit);
        SCOPED_TRACE(v);
        ASSERT_NO_THROW(ProjectableBrokenLineRead(line, ProjectableBrokenLineBytes(os)));
        // Reading corrects the old spelling at the start of the label and keeps the number, in
        // each version from 0 to 9.
        EXPECT_STREQ(line.get_label(), "SkeletonLine12");
        EXPECT_EQ(line.points_number(), 3);
        EXPECT_EQ(line.get_vertex(2), Vector3D(2, 4, 2));
        EXPECT_DOUBLE_EQ(line.get_shift_y(), 2.5);
        // Before version 7 there is no byte for this, and point animation counts as on; the zero
        // written from version 7 turns it off.
        EXPECT_EQ(line.animate_points(), v < 7);
        EXPECT_EQ(line.get_enable_soft_manipulation(), v >= 8);
        EXPECT_EQ(line.get_excluded_land_names().size(), v >= 9 ? 1u : 0u);
        EXPECT_NE(LandscapeModificator::has_me(&line), nullptr);
    }
}

TEST(ProjectableBrokenLine, ExcludedLandsAreReboundByLabelAfterAProjectLoads)
{
    Questions answers(IDOK);
    CScene doc;
    G3D_Object::SetScene(&doc);
    // The line comes first in the file: its land is read after it.
    auto* line = new ProjectableBrokenLine3D(0);
    ProjectableBrokenLineFill(*line, 3);
    doc.insert(line);
    auto* kept = new ZMatrix(3, 0, 0, 1, 1);
    kept->set_label("Kept");
    doc.insert(kept);
    auto* hills = new ZMatrix(3, 0, 0, 1, 1);
    hills->set_label("Hills");
    doc.insert(hills);
    G3D_Object_List lands;
    lands.insert(hills);
    line->set_excluded_lands(lands);

    mrvtest::ScratchFolder folder;
    const std::string path = folder.file("lands.mrv");
    ASSERT_TRUE(doc.DoSave(path.c_str(), TRUE));
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ProjectableBrokenLine3D* back = nullptr;
    ZMatrix *backHills = nullptr, *backKept = nullptr;
    for (long i = 0; i < doc.getCount(); ++i)
    {
        G3D_Object* o = g_cast<G3D_Object>(doc.at(i));
        if (auto* l = g_cast<ProjectableBrokenLine3D>(o))
            back = l;
        else if (auto* z = g_cast<ZMatrix>(o))
            (std::string(z->get_label()) == "Hills" ? backHills : backKept) = z;
    }
    ASSERT_TRUE(back && backHills && backKept);
    EXPECT_TRUE(back->land_is_excluded(backHills));
    EXPECT_FALSE(back->land_is_excluded(backKept));
    // A terrain that no longer carries the label is dropped.
    backHills->set_label("Moved");
    // Matches the stored names against the present labels again. Nothing is called Hills now, so
    // the binding made at load has to go.
    back->restore_land_ptrs();
    EXPECT_FALSE(back->land_is_excluded(backHills));
    G3D_Object::SetScene(nullptr);
    doc.destroy_all();
}

TEST(ProjectableBrokenLine, ModificatorRecordsRoundTripAndReadOlderVersions)
{
    BrokLineLandModificator m;
    m.influenceOnLandscape(0);
    m.set_type(lmTriangles);
    m.overwrite_initial_values(true);
    m.select_maximal_height(false);
    ompstream os;
    m.write(os);
    const std::string bytes = ProjectableBrokenLineBytes(os);
    BrokLineLandModificator back;
    {
        impstream is(bytes.data(), long(bytes.size()));
        back.read(is);
    }
    ompstream again;
    back.write(again);
    // Equal bytes show that nothing is lost or added; the getters below make sure that the values
    // were not simply lost on both sides.
    EXPECT_EQ(ProjectableBrokenLineBytes(again), bytes);
    EXPECT_EQ(back.get_type(), lmTriangles);
    EXPECT_TRUE(back.overwrite_initial_values());
    EXPECT_FALSE(back.select_maximal_height());

    // Versions 1 and 2 of the base record stop after influence and type.
    for (int v = 1; v <= 4; ++v)
    {
        ompstream old;
        // The first byte is the version of the modificator's own record, the second that of the
        // base record inside it, which the loop varies.
        old.writeByte(1).writeByte(uint8_t(v));
        GBehaviour plain;
        plain.GBehaviour::write(old);
        old.writeDWord(0);
        if (v > 1)
            old.writeDWord(1);
        if (v > 2)
            old.writeDWord(1).writeDWord(0);
        const std::string o = ProjectableBrokenLineBytes(old);
        impstream is(o.data(), long(o.size()));
        BrokLineLandModificator read;
        SCOPED_TRACE(v);
        // Version 4 has the same fields as version 3, so it is the unknown number that must make
        // the read throw.
        if (v > 3)
        {
            EXPECT_ANY_THROW(read.read(is));
            continue;
        }
        read.read(is);
        EXPECT_EQ(read.influenceOnLandscape(), 0);
        EXPECT_EQ(read.get_type(), v > 1 ? lmTriangles : lmSegments);
        EXPECT_EQ(read.overwrite_initial_values(), v > 2);
        // Fields a version lacks take their defaults: type lmSegments in version 1, and in
        // versions 1 and 2 no overwriting and the maximal height selected.
        EXPECT_EQ(read.select_maximal_height(), v <= 2);
    }
}

TEST(ProjectableBrokenLine, ModificatorFollowsItsLineAndJoinsTheSceneRequest)
{
    struct Case
    {
        unsigned char closed;
        int points, segments;
    };
    // An open line has one segment fewer than points, but a single point still counts as one
    // segment. A closed line without points has none.
    for (const Case c : {Case{1, 4, 4}, Case{0, 4, 3}, Case{0, 1, 1}, Case{1, 0, 0}})
    {
        ProjectableBrokenLineLine line(c.closed);
        ProjectableBrokenLineFill(line, c.points);
        EXPECT_EQ(LandscapeModificator::has_me(&line)->getSegmentsCount(), c.segments);
    }
    ProjectableBrokenLineLine line(1);
    ProjectableBrokenLineFill(line, 3);
    LandscapeModificator* m = LandscapeModificator::has_me(&line);
    Vector3D a, b;
    // Segment 2 of a closed line of 3 is the closing one, and it is given from the first vertex to
    // the last, not in walking order.
    m->getSegment(2, a, b);
    EXPECT_EQ(a, line.get_vertex(0));
    EXPECT_EQ(b, line.get_vertex(2));

    // An edit of the line marks its modificator changed.
    m->set_changed(false);
    line.set_vertex(Vector3D(9, 9, 9), 1);
    EXPECT_TRUE(m->get_changed());

    // The scene's request gathers the modificators in force, once each.
    std::vector<PLine> lines;
    GEvent request;
    request.what = LandscapeModificator::kCollectLinesKind;
    request.command = LandscapeModificator::kCollectLinesCode;
    // The request carries the address of the vector as an integer, so the vector must outlive the
    // event's handling.
    request.data = reinterpret_cast<intptr_t>(&lines);
    m->handle_event(request);
    m->handle_event(request);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].get(), m);
    line.influenceOnLandscape(0);
    // The vector has to be emptied first: an entry left from the earlier requests would hide
    // whether the switched-off modificator adds itself.
    lines.clear();
    m->handle_event(request);
    EXPECT_TRUE(lines.empty());
}
