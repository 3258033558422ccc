// Lines on meshes: vertices from the (s, t) polygon, re-projection after
// new coordinates, seam unwrapping, seeded subdivision and its removal,
// snapping to mesh vertices, labels, records and the insert checker.
#include "plugins/Meshpatch/tests/MeshpatchMeshes.h"

#include "plugins/mappers/MappingModifier.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Math.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/lines/GPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using meshpatchtest::LineOn;
using meshpatchtest::Mesh;

namespace
{
void ExpectClose(const Vector3D& a, const Vector3D& b, double eps = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

std::vector<Vector2D> Points(BrokenLineOnMesh& line)
{
    return line.area_points();
}

/// fractal written out: per edge from the last, the shorter way across a
/// seam, one draw of the seeded generator, reflection on open meshes.
std::vector<Vector2D> TranscribedFractal(std::vector<Vector2D> p, double amplitude, bool closed,
                                         bool* reflected)
{
    // This has to be the seed fractal uses: with another seed, or one more draw per edge, the
    // expected points would no longer match.
    Math::SetRand(15021991);
    const int n = int(p.size());
    // Going from the last edge down means an insertion at j + 1 only shifts points that are
    // already done, so p[j] and p[j + 1] are still original points. The last edge closes the
    // polygon back to point 0. n stays the starting count although p grows.
    for (int j = n - 1; j >= 0; --j)
    {
        Vector2D a = p[size_t(j)];
        const Vector2D b = p[size_t(j == n - 1 ? 0 : j + 1)];
        double du = a.x - b.x, dv = a.y - b.y;
        // From 0.9 to 0.1 du is 0.8, more than half the way round, so a.x becomes -0.1 and du
        // -0.2; the midpoint then falls on 0 instead of 0.5. a.x is changed first because its sign
        // test needs the old du. a is a copy, so the stored point keeps its value.
        if (closed && std::fabs(du) > 0.5)
            a.x += du > 0 ? -1 : 1, du += du > 0 ? -1 : 1;
        if (closed && std::fabs(dv) > 0.5)
            a.y += dv > 0 ? -1 : 1, dv += dv > 0 ? -1 : 1;
        const double w = 2 * Math::Rand() - 1;
        // (dv, -du) is at right angles to the edge and as long as it, so the midpoint moves
        // sideways by w * amplitude edge lengths. For a = (1, 0.9), b = (0, 0.2), amplitude 1 and
        // w = 0.5 the middle (0.5, 0.55) moves to (0.85, 0.05).
        Vector2D c((a.x + b.x) / 2 + w * amplitude * dv, (a.y + b.y) / 2 - w * amplitude * du);
        // An open mesh has nothing beyond 0 and 1, so a coordinate that leaves is mirrored back:
        // -0.1 gives 0.1 and 1.3 gives 0.7. On a closed mesh it may stay outside, as a wrapped
        // copy.
        if (!closed)
            for (double* x : {&c.x, &c.y})
                if (*x < 0 || *x > 1)
                {
                    *x = *x < 0 ? -*x : 2 - *x;
                    *reflected = true;
                }
        p.insert(p.begin() + j + 1, c);
    }
    return p;
}
} // namespace

TEST(LinesOnMeshes, VerticesFollowThePolygonAndItsWrappedCopies)
{
    Mesh cylinder;
    meshpatchtest::FillCylinder(cylinder);
    BrokenLineOnMesh* line = LineOn(cylinder, {Vector2D(0.9, 0.3), Vector2D(1.2, 0.4),
                                               Vector2D(1.1, 0.7), Vector2D(0.95, 0.6)});
    ASSERT_EQ(line->points_number(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const Vector2D st = line->polygon()->get_point_data(i);
        // The surface is looked up with s inside 0 to 1, so 1.2 is read at 0.2, while the vertex
        // itself keeps the unwrapped 1.2.
        const float s = float(st.x > 1 ? st.x - 1 : st.x);
        Vector3D expected, normal;
        cylinder.get_pos_and_norm(s, float(st.y), expected, normal, false);
        ExpectClose(line->point(i)->get_vertex(), expected);
        EXPECT_FLOAT_EQ(line->point(i)->s, float(st.x));
    }
    EXPECT_FLOAT_EQ(line->point(1)->s, 1.2f);

    // Unwrapping makes s continuous from the first point on.
    line->set_area_points({Vector2D(0.9, 0.5), Vector2D(0.05, 0.5), Vector2D(0.1, 0.6)});
    line->rebuild_from_area();
    // 0.9 to 0.05 is a step of -0.85, longer than half a turn, so the second point becomes 1.05.
    // The third has to follow the moved point, to 1.1, or a new jump would open between them.
    line->fix_wrapping();
    const std::vector<Vector2D> unwrapped = Points(*line);
    EXPECT_NEAR(unwrapped[0].x, 0.9, 1e-6);
    EXPECT_NEAR(unwrapped[1].x, 1.05, 1e-6);
    EXPECT_NEAR(unwrapped[2].x, 1.1, 1e-6);
    EXPECT_NEAR(line->point(2)->s, 1.1, 1e-6);
}

TEST(LinesOnMeshes, NewCoordinatesKeepTheLineInSpaceAndAMissKeepsItsVertex)
{
    Mesh sheet;
    meshpatchtest::FillSheet(sheet);
    BrokenLineOnMesh* line = LineOn(sheet, meshpatchtest::Square(0.2, 0.6));
    // A vertex off the sheet: its ray misses.
    line->point(3)->set_vertex(Vector3D(5, 5, 0));
    std::vector<Vector3D> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(line->point(i)->get_vertex());
    // New coordinates: s mirrored, as a mapping command writes them.
    for (long v = 0; v < sheet.get_vertices_count(); ++v)
    {
        float s = 0, t = 0;
        sheet.get_parametric_coordinates(v, s, t);
        sheet.set_parametric_coordinates(v, 1 - s, t);
    }
    MappingModifier modifier;
    modifier.set_owner(&sheet);
    MappingModifier::EvokeCallback(MappingModifier::CoordinatesReplaced, &modifier);
    const std::vector<Vector2D> after = Points(*line);
    for (int i = 0; i < 3; ++i)
    {
        // On this sheet x and y equal s and t, so a corner at x = 0.2 keeps its place in space
        // while its s becomes 0.8. The vertex's own s has to follow the polygon.
        ExpectClose(line->point(i)->get_vertex(), before[size_t(i)]);
        EXPECT_NEAR(after[size_t(i)].x, 1 - before[size_t(i)].x, 1e-5) << i;
        EXPECT_NEAR(after[size_t(i)].y, before[size_t(i)].y, 1e-5) << i;
        EXPECT_FLOAT_EQ(line->point(i)->s, float(after[size_t(i)].x));
    }
    // The ray of vertex 3 misses the sheet, so its polygon point keeps the old 0.2 rather than the
    // mirrored 0.8.
    EXPECT_NEAR(after[3].x, 0.2, 1e-6);
    EXPECT_NEAR(after[3].y, 0.6, 1e-6);
    modifier.set_owner(nullptr);
}

TEST(LinesOnMeshes, FractalIsSeededReflectsOnOpenMeshesAndCrossesSeamsTheShortWay)
{
    Mesh sheet;
    meshpatchtest::FillSheet(sheet);
    // Points on s = 0 and s = 1 together with amplitude 1 push some midpoint off the sheet. The
    // reflected flag then proves that the mirroring was exercised rather than skipped.
    const std::vector<Vector2D> border = {Vector2D(0, 0.2), Vector2D(0, 0.8), Vector2D(0.05, 0.5),
                                          Vector2D(0.95, 0.1), Vector2D(1, 0.9)};
    BrokenLineOnMesh* line = LineOn(sheet, border);
    line->set_amplitude(1.0);
    bool reflected = false;
    const std::vector<Vector2D> expected = TranscribedFractal(border, 1.0, false, &reflected);
    EXPECT_TRUE(reflected);
    line->fractal();
    const std::vector<Vector2D> once = Points(*line);
    ASSERT_EQ(once.size(), expected.size());
    for (size_t i = 0; i < once.size(); ++i)
    {
        EXPECT_NEAR(once[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(once[i].y, expected[i].y, 1e-12) << i;
    }
    EXPECT_EQ(line->points_number(), int(once.size()));
    // The same polygon gives the same points again.
    BrokenLineOnMesh* again = LineOn(sheet, border);
    again->set_amplitude(1.0);
    // With the generator put in another state, equal results show that fractal seeds it itself.
    // The comparison needs no tolerance since the arithmetic is the same.
    Math::SetRand(7);
    again->fractal();
    const std::vector<Vector2D> twice = Points(*again);
    ASSERT_EQ(twice.size(), once.size());
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_TRUE(twice[i].x == once[i].x && twice[i].y == once[i].y) << i;

    // Across the seam of a cylinder the midpoint lies at the seam.
    Mesh cylinder;
    meshpatchtest::FillCylinder(cylinder);
    BrokenLineOnMesh* ring = LineOn(
        cylinder, {Vector2D(0.9, 0.5), Vector2D(0.1, 0.5), Vector2D(0.1, 0.7), Vector2D(0.9, 0.7)});
    // Amplitude 0 takes out the sideways shift and leaves plain midpoints. The first edge goes
    // from 0.9 to 0.1, so its new point, at index 1, belongs at the seam and not at s = 0.5 on the
    // far side.
    ring->set_amplitude(0);
    ring->fractal();
    ASSERT_EQ(ring->points_number(), 8);
    Vector3D seam, normal;
    cylinder.get_pos_and_norm(0, 0.5f, seam, normal, false);
    ExpectClose(ring->point(1)->get_vertex(), seam, 1e-5);
}

TEST(LinesOnMeshes, FractalAsksAbove128PointsAndUnfractalHalvesThem)
{
    Mesh sheet;
    meshpatchtest::FillSheet(sheet);
    auto circle = [](int n)
    {
        std::vector<Vector2D> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(0.5 + 0.3 * std::cos(2 * meshpatchtest::kPi * i / n),
                           0.5 + 0.3 * std::sin(2 * meshpatchtest::kPi * i / n));
        return p;
    };
    {
        mrvtest::MessageBoxAnswer no(IDNO);
        // 65 points would become 130, above 128, so the question comes up with that number and No
        // leaves the polygon alone. 64 become exactly 128, which is still done without asking, so
        // the box count stays 1.
        BrokenLineOnMesh* asked = LineOn(sheet, circle(65));
        asked->fractal();
        ASSERT_EQ(no.count(), 1u);
        EXPECT_NE(no.texts()[0].find("130"), std::string::npos);
        EXPECT_EQ(asked->polygon()->count(), 65);
        BrokenLineOnMesh* quiet = LineOn(sheet, circle(64));
        quiet->fractal();
        EXPECT_EQ(no.count(), 1u);
        EXPECT_EQ(quiet->polygon()->count(), 128);
    }
    // From n points: the count left and the original indices that stay.
    struct Case
    {
        int n;
        std::vector<int> kept;
    };
    // The rows fit removing every second point from the last one down and stopping at three: 8
    // loses 7, 5, 3 and 1; 5 loses 4 and 2; 4 loses 3 alone, as a second removal would leave 2
    // points; 3 loses none.
    const Case cases[] = {{8, {0, 2, 4, 6}}, {5, {0, 1, 3}}, {4, {0, 1, 2}}, {3, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        const std::vector<Vector2D> points = circle(c.n);
        BrokenLineOnMesh* line = LineOn(sheet, points);
        line->unfractal();
        const std::vector<Vector2D> left = Points(*line);
        ASSERT_EQ(left.size(), c.kept.size()) << c.n;
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_EQ(left[i].x, points[size_t(c.kept[i])].x) << c.n;
        EXPECT_EQ(line->points_number(), int(left.size()));
    }
}

// Past the largest polygon a line keeps, the step is refused in a box that
// tells the limit as a number and asks nothing.
TEST(LinesOnMeshes, FractalPastTheLargestPolygonTellsTheLimitInAnOkBox)
{
    Mesh sheet;
    meshpatchtest::FillSheet(sheet);
    // The smallest count whose double passes an odd limit. For a limit of 32767 it is 16384, which
    // would double to 32768, one too many.
    constexpr int kHalf = (BrokenLineOnMesh::kMaxPoints + 1) / 2;
    std::vector<Vector2D> points;
    for (int i = 0; i < kHalf; ++i)
        points.emplace_back(0.5 + 0.3 * std::cos(2 * meshpatchtest::kPi * i / kHalf),
                            0.5 + 0.3 * std::sin(2 * meshpatchtest::kPi * i / kHalf));
    // Yes is the answer that would let a question go ahead, so an unchanged count shows a refusal
    // and not a declined offer. One box in all also means that the question for more than 128
    // points is not asked as well.
    mrvtest::MessageBoxAnswer yes(IDYES);
    BrokenLineOnMesh* line = LineOn(sheet, points);
    line->fractal();
    ASSERT_EQ(yes.count(), 1u);
    const std::string text = yes.texts()[0];
    EXPECT_NE(text.find("32767"), std::string::npos) << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    EXPECT_EQ(yes.boxes()[0].type & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_EQ(line->polygon()->count(), kHalf);
}

TEST(LinesOnMeshes, ASnapOnATorusEndsOnMeshVertices)
{
    Mesh torus;
    meshpatchtest::FillTorus(torus);
    // 10000 vertices fit a grid of 100 by 100, which the factor 100 in the checks further down
    // relies on.
    ASSERT_EQ(torus.get_vertices_count(), 10000);
    BrokenLineOnMesh* line = LineOn(torus, {Vector2D(0.12, 0.1), Vector2D(0.43, 0.22),
                                            Vector2D(0.3, 0.61), Vector2D(0.07, 0.4)});
    line->snap_to_mesh_points();
    const std::vector<Vector2D> snapped = Points(*line);
    ASSERT_GT(snapped.size(), 4u);
    EXPECT_EQ(line->points_number(), int(snapped.size()));
    for (const Vector2D& p : snapped)
    {
        // Every point is a grid vertex (seam copies included).
        const double i = p.x * 100, j = p.y * 100;
        EXPECT_NEAR(i, std::round(i), 1e-3) << p.x;
        EXPECT_NEAR(j, std::round(j), 1e-3) << p.y;
    }
}

TEST(LinesOnMeshes, LabelsRecordsAndTheInsertChecker)
{
    Mesh sheet;
    meshpatchtest::FillSheet(sheet);
    BrokenLineOnMesh* line = LineOn(sheet, meshpatchtest::Square(0.1, 0.4));
    line->set_label("Meadow (full)");
    EXPECT_STREQ(line->get_area()->get_own_name().c_str(), "Meadow");
    // The ending is taken off only when it is exactly "(full)"; a label that merely resembles it
    // is kept whole.
    line->set_label("Meadow (fully)");
    EXPECT_STREQ(line->get_area()->get_own_name().c_str(), "Meadow (fully)");

    // Versions 0 and 1 of the line: the line part, the mesh, the area, the
    // behaviour and, from version 1, the amplitude.
    for (int version : {0, 1})
    {
        ProjectableBrokenLine3D part;
        Area area(new Polyangle(RGB_Color(255, 255, 255), 0));
        ompstream os;
        os.writeByte(uint8_t(version));
        part.write(os);
        os.writePointer(nullptr);
        os.writeStreamablePointer(&area, true);
        os.writePointer(nullptr);
        // A version 0 record ends before the amplitude, so the line read from it has to come out
        // with 0.15.
        if (version == 1)
            os << 0.4;
        BrokenLineOnMesh read;
        impstream is(os.buffer(), os.length());
        read.read(is);
        EXPECT_DOUBLE_EQ(read.get_amplitude(), version == 0 ? 0.15 : 0.4);
        ASSERT_NE(read.get_area(), nullptr);
        EXPECT_EQ(read.get_area()->get_area_boundary(), &read);
    }
    // A stored amplitude outside the page's range is refused, the line kept.
    for (double amplitude : {std::nan(""), HUGE_VAL, -0.25, 1.5})
    {
        SCOPED_TRACE(amplitude);
        ProjectableBrokenLine3D part;
        ompstream os;
        os.writeByte(1);
        part.write(os);
        for (int k = 0; k < 3; ++k)
            os.writePointer(nullptr);
        os << amplitude;
        BrokenLineOnMesh read;
        // 0.25 is neither the default nor one of the bad values, so it would reveal both a value
        // stored before the check and a reset to 0.15. NaN fails every ordered comparison, so a
        // check for below 0 or above 1 alone would let it pass.
        read.set_amplitude(0.25);
        impstream is(os.buffer(), os.length());
        EXPECT_THROW(read.read(is), InvalidPStream_Exception);
        EXPECT_DOUBLE_EQ(read.get_amplitude(), 0.25);
    }
    // Version 2 through the whole mesh: s and t come back from the polygon.
    line->set_amplitude(0.5);
    line->set_label("Area 1");
    const std::string record = scenetest::WriteRecord(sheet);
    auto* copy = scenetest::ReadRecord<Emulated3DSMesh>(record);
    ASSERT_NE(copy, nullptr);
    BrokenLineOnMesh* readLine = nullptr;
    for (long i = 0; i < copy->getCount(); ++i)
        if (auto* l = g_cast<BrokenLineOnMesh>(copy->at(i));
            l && l->get_area() && l->get_area()->get_own_name() == "Area 1")
            readLine = l;
    ASSERT_NE(readLine, nullptr);
    EXPECT_DOUBLE_EQ(readLine->get_amplitude(), 0.5);
    ASSERT_EQ(readLine->points_number(), 4);
    EXPECT_FLOAT_EQ(readLine->point(2)->s, 0.4f);
    EXPECT_FLOAT_EQ(readLine->point(2)->t, 0.4f);
    GStreamable::destroy(copy);

    // A line goes under its own mesh only.
    Mesh other;
    meshpatchtest::FillSheet(other, 3);
    auto* stray = new BrokenLineOnMesh;
    stray->set_mesh(&sheet);
    // The refused insert leaves stray with the caller, so the same object can go under its own
    // mesh next.
    EXPECT_FALSE(other.insert(stray));
    EXPECT_TRUE(sheet.insert(stray));
}

TEST(LinesOnMeshes, AnOldLineReadsOnlyWhereItsRecordReadsBack)
{
    // A version 1 line after the mesh the program writes: its mesh, its
    // area (none, the mesh's or one of its own) and its behaviour (the
    // mesh's or none). Read, the line is saved inside its mesh and read again.
    enum AreaKind
    {
        NoArea,
        MeshArea,
        OwnArea,
    };
    struct Case
    {
        AreaKind area;
        bool behaviour;
        bool reads;
    };
    // A line without an area never reads. The mesh's area reads only together with the mesh's
    // behaviour, while a line's own area reads with or without it.
    const Case cases[] = {
        {NoArea, true, false},    {NoArea, false, false}, {MeshArea, true, true},
        {MeshArea, false, false}, {OwnArea, true, true},  {OwnArea, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "area " << c.area << ", behaviour " << c.behaviour);
        std::string bytes;
        {
            Mesh sheet;
            meshpatchtest::FillSheet(sheet, 3);
            MeshAreaBehaviour* behaviour = Meshpatch::AreaBehaviourOf(&sheet);
            Area* meshArea = Meshpatch::MakeArea(false);
            behaviour->get_areas()->insert_area(meshArea);
            Area ownArea(new Polyangle(RGB_Color(255, 255, 255), 0));
            ProjectableBrokenLine3D part;
            // The lambda runs when old is written, after the sheet, so its pointers to the sheet,
            // the mesh's area and the behaviour name objects already in the stream.
            scenetest::FixtureRecord old("BrokenLineOnMesh",
                                         [&](opstream& os)
                                         {
                                             os.writeByte(1);
                                             part.write(os);
                                             os.writePointer(&sheet);
                                             if (c.area == OwnArea)
                                                 os.writeStreamablePointer(&ownArea, true);
                                             else
                                                 os.writePointer(c.area == MeshArea ? meshArea
                                                                                    : nullptr);
                                             os.writePointer(c.behaviour ? behaviour : nullptr);
                                             os << 0.4;
                                         });
            ompstream os;
            os.writeStreamablePointer(&sheet, true);
            os.writeStreamablePointer(&old, true);
            // Copied out because the stream's buffer ends with the block; the reading below then
            // works with the source mesh already gone.
            bytes.assign(os.buffer(), size_t(os.length()));
        }
        impstream is(bytes.data(), long(bytes.size()));
        auto* mesh = g_cast<Emulated3DSMesh>(is.readPointer());
        ASSERT_NE(mesh, nullptr);
        if (!c.reads)
        {
            EXPECT_THROW(is.readPointer(), InvalidPStream_Exception);
            // The mesh was read before the line failed, and still has to be destroyed here.
            GStreamable::destroy(mesh);
            continue;
        }
        auto* line = g_cast<BrokenLineOnMesh>(is.readPointer());
        ASSERT_NE(line, nullptr);
        AreaCollection* areas = Meshpatch::AreaBehaviourOf(mesh)->get_areas();
        // The line gives its area back to the collection that holds it.
        EXPECT_EQ(areas->indexOf(line->get_area()) >= 0, c.behaviour);
        EXPECT_EQ(line->get_behaviour(), c.behaviour ? Meshpatch::AreaBehaviourOf(mesh) : nullptr);
        // Accepted because the line's mesh is this one. From here the mesh holds the line, so
        // destroying the mesh at the end covers both.
        ASSERT_TRUE(mesh->insert(line));
        auto* again = scenetest::ReadRecord<Emulated3DSMesh>(scenetest::WriteRecord(*mesh));
        ASSERT_NE(again, nullptr);
        bool found = false;
        for (long i = 0; i < again->getCount(); ++i)
            if (auto* l = g_cast<BrokenLineOnMesh>(again->at(i)))
                found = l->get_area() && l->get_amplitude() == 0.4;
        EXPECT_TRUE(found);
        GStreamable::destroy(again);
        GStreamable::destroy(mesh);
    }
}
