// Mesh modifiers of a terrain: their order, how the post-process pass
// groups them, the heights and detail patches a refined group leaves, the
// grid points of an area, smoothing along an area's outline, the record,
// and the triangles a mesh gives its landscape modificator.
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include "base/pstream.h"
#include "math/FMatrix.h"
#include "math/Matrix3D.h"
#include "math/Vector2D.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The outline is not deleted by the tests: each one is passed straight to the constructor of a new
// Area.
Polyangle* Outline(std::initializer_list<Vector2D> points)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v : points)
        p->add_point_data(v);
    return p;
}

// The corners run counter-clockwise from the lower left, and the last edge back to the first is
// implied.
Polyangle* Box(double x0, double y0, double x1, double y1)
{
    return Outline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

/// Crossing-number test of a chart point against a polygon, in doubles.
bool Inside(const std::vector<Vector2D>& poly, double x, double y)
{
    bool in = false;
    // j trails i and starts at the last vertex, so the closing edge is counted too. Comparing both
    // ends with the same strict sign counts a vertex level with the point once, and skips
    // horizontal edges, which would divide by zero. An empty polygon never enters the loop and
    // gives false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

std::vector<Vector2D> Vertices(const Polyangle& p)
{
    std::vector<Vector2D> v;
    for (int i = 0; i < p.count(); ++i)
        v.push_back(p.get_point_data(i));
    return v;
}

// Areas go through GStreamable::destroy instead of a plain delete. The unique_ptr calls this only
// for a pointer that is not null.
struct MeshModifierBehaviourAreaDeleter
{
    void operator()(Area* a) const { GStreamable::destroy(a); }
};
using MeshModifierBehaviourAreaPtr = std::unique_ptr<Area, MeshModifierBehaviourAreaDeleter>;

/// Adds `step` to every node of the working matrix whose chart point lies
/// in the area (everywhere without one), then smooths when asked.
class StepModifier : public MeshModifierBehaviour
{
public:
    explicit StepModifier(float step, bool smooth = false) : m_step(step), m_smooth(smooth) {}
    void apply() override
    {
        // Counted before the guard, so the tests see a call even when no matrix or mesh was set.
        ++applied;
        ProjectableMesh* mesh = get_mesh();
        if (m_matrix && mesh)
        {
            // The rows and columns of the working matrix are spread evenly over the nodes of
            // m_rect. A finer matrix only has smaller steps between the same ends, so the code
            // need not know the factor. It needs at least two rows and two columns, because the
            // step divides by R - 1 and C - 1.
            const int R = int(m_matrix->getRows()), C = int(m_matrix->getCols());
            const double xa = mesh->get_x(static_cast<unsigned short>(m_rect.x));
            // The rectangle counts nodes, not cells, so its last node is x + w - 1.
            const double xb = mesh->get_x(static_cast<unsigned short>(m_rect.x + m_rect.w - 1));
            const double ya = mesh->get_y(static_cast<unsigned short>(m_rect.y));
            const double yb = mesh->get_y(static_cast<unsigned short>(m_rect.y + m_rect.h - 1));
            const std::vector<Vector2D> region =
                get_area() ? Vertices(*get_area()->get_region()) : std::vector<Vector2D>();
            for (int r = 0; r < R; ++r)
                for (int c = 0; c < C; ++c)
                {
                    double u, v;
                    chart_of(*mesh, xa + (xb - xa) * r / (R - 1), ya + (yb - ya) * c / (C - 1), u,
                             v);
                    // The region is tested in chart units, which is why each place goes through
                    // chart_of first. A region without points counts as everywhere.
                    if (region.empty() || Inside(region, u, v))
                        (*m_matrix)[r][c] += m_step;
                }
            // Smoothing averages neighbouring nodes, so it has to wait until the whole matrix has
            // been raised.
            if (m_smooth)
                smooth_along_boundary();
        }
        // The base class call comes last and clears the changed flag; without it the skin would be
        // rebuilt at each check.
        MeshModifierBehaviour::apply();
    }
    int applied = 0;

private:
    float m_step;
    bool m_smooth;
};

// Holds a terrain for one test. With the default power of 4 it has 17 x 17 nodes, or 16 cells a
// side, so a node's chart coordinate is its index / 16.
struct MeshModifierBehaviourTerrain
{
    explicit MeshModifierBehaviourTerrain(unsigned short power = 4, float x0 = 0, float y0 = 0,
                                          float d = 1)
        : z(new ZMatrix(power, x0, y0, d, d))
    {
    }
    // Attached modifiers are left to the terrain and are not deleted by the tests. shut_down has
    // to come before delete.
    ~MeshModifierBehaviourTerrain()
    {
        z->shut_down();
        delete z;
    }
    // The returned pointer is borrowed for setting and counting, and is good only while the
    // terrain lives. The area stays with the caller.
    StepModifier* add(float step, unsigned short factor, Area* area)
    {
        auto* m = new StepModifier(step);
        m->set_mesh_factor(factor);
        m->set_area(area);
        z->attach_behaviour(m);
        return m;
    }
    ZMatrix* z;
};

} // namespace

TEST(MeshModifierBehaviour, HigherPriorityFirstThenCreationOrder)
{
    // The order of declaration is the order of creation, which settles the tie between a and c at
    // priority 1. They are inserted as c, a, b, so a list that merely kept the order of insertion
    // would fail.
    MeshModifierBehaviour a, b, c;
    a.set_priority(1);
    b.set_priority(2);
    c.set_priority(1);
    TGSortedVector<TMeshModifierBehaviour> order;
    order.insert(&c);
    order.insert(&a);
    order.insert(&b);
    ASSERT_EQ(order.getCount(), 3);
    EXPECT_EQ(order[0].get(), &b);
    EXPECT_EQ(order[1].get(), &a);
    EXPECT_EQ(order[2].get(), &c);
}

// Regions: A and B overlap, C lies apart from both; the two bars cross
// like a plus sign without a corner of one inside the other.
TEST(MeshModifierGroupList, GroupsByOverlappingAreas)
{
    // The values from A on are indices into the array of areas below and must keep its order; None
    // is tested before indexing.
    enum Region
    {
        None = -1,
        A,
        B,
        C,
        Across,
        Upright
    };
    struct Made
    {
        unsigned short factor;
        int region;
        bool enabled = true;
        int mode = MeshModifierBehaviour::PostProcess;
    };
    struct Group
    {
        unsigned short factor;
        long members;
    };
    struct Case
    {
        const char* name;
        std::vector<Made> modifiers;
        std::vector<Group> groups; // in the order of the list
    };
    // The expected factor of a group is the highest among its members. In the fourth case the
    // modifier without an area has factor 1 and does not draw in the one over A: factors 0 and 1
    // share a group of their own, whatever their areas. The crossing bars meet only at their edges
    // around the centre, so testing corners alone would miss them.
    const Case cases[] = {
        {"overlapping factors 2 and 4 run at 4", {{2, A}, {4, B}}, {{4, 2}}},
        {"disjoint areas, last group first", {{2, A}, {4, C}}, {{4, 1}, {2, 1}}},
        {"a missing area joins and draws in the rest", {{2, A}, {4, C}, {2, None}}, {{4, 3}}},
        {"disabled and pre-process stay out, low factors share the terrain",
         {{2, A},
          {4, B, false},
          {4, B, true, MeshModifierBehaviour::PreProcess},
          {1, None},
          {0, C}},
         {{1, 2}, {2, 1}}},
        {"crossing bars form one group", {{2, Across}, {2, Upright}}, {{2, 2}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        MeshModifierBehaviourTerrain t;
        // Declared after the terrain, so the areas are destroyed first, while modifiers still
        // refer to them. That works because a modifier drops an area that goes away.
        MeshModifierBehaviourAreaPtr areas[] = {
            MeshModifierBehaviourAreaPtr(new Area(Box(0.1, 0.1, 0.5, 0.5))),
            MeshModifierBehaviourAreaPtr(new Area(Box(0.3, 0.3, 0.7, 0.7))),
            MeshModifierBehaviourAreaPtr(new Area(Box(0.75, 0.75, 0.95, 0.95))),
            MeshModifierBehaviourAreaPtr(new Area(Box(0.1, 0.45, 0.9, 0.55))),
            MeshModifierBehaviourAreaPtr(new Area(Box(0.45, 0.1, 0.55, 0.9)))};
        std::vector<StepModifier*> made;
        for (const Made& s : k.modifiers)
        {
            // A step of 0 leaves the heights alone, since only grouping and the count of calls
            // matter here.
            StepModifier* m =
                t.add(0, s.factor, s.region == None ? nullptr : areas[s.region].get());
            m->set_enabled(s.enabled);
            m->set_mode(s.mode);
            made.push_back(m);
        }
        MeshModifierGroupList list(t.z);
        list.collect();
        // Stops the test on a wrong number of groups, which would make the indexing below run past
        // the end.
        ASSERT_EQ(list.groups().size(), k.groups.size());
        for (size_t g = 0; g < k.groups.size(); ++g)
        {
            EXPECT_EQ(list.groups()[g]->mesh_factor(), k.groups[g].factor) << "group " << g;
            EXPECT_EQ(list.groups()[g]->modifiers().getCount(), k.groups[g].members)
                << "group " << g;
        }
        // After the pass every member reports its group's factor; the
        // modifiers left out were not applied.
        list.build_and_apply();
        // The group's factor replaces the modifier's own: in the first case the one made with
        // factor 2 reports 4 afterwards.
        for (size_t g = 0; g < k.groups.size(); ++g)
            for (long i = 0; i < list.groups()[g]->modifiers().getCount(); ++i)
                EXPECT_EQ(list.groups()[g]->modifiers()[i]->get_mesh_factor(), k.groups[g].factor);
        for (size_t i = 0; i < made.size(); ++i)
        {
            const bool inPass =
                k.modifiers[i].enabled && k.modifiers[i].mode == MeshModifierBehaviour::PostProcess;
            EXPECT_EQ(made[i]->applied, inPass ? 1 : 0) << "modifier " << i;
        }
    }
}

// The inner square touches no edge of the outer one, so the overlap has to be found by
// containment, and it is asked both ways round because either may be the container. A null area
// overlaps everything, whereas an area without points overlaps nothing.
TEST(MeshModifierGroupList, OverlapOfRegions)
{
    MeshModifierBehaviourAreaPtr square(new Area(Box(0.2, 0.2, 0.6, 0.6)));
    MeshModifierBehaviourAreaPtr inner(new Area(Box(0.3, 0.3, 0.4, 0.4)));
    MeshModifierBehaviourAreaPtr apart(new Area(Box(0.7, 0.7, 0.9, 0.9)));
    MeshModifierBehaviourAreaPtr empty(new Area(new Polyangle(RGB_Color(0, 0, 0), 0)));
    EXPECT_TRUE(MeshModifierGroupList::areas_overlap(square.get(), inner.get()));
    EXPECT_TRUE(MeshModifierGroupList::areas_overlap(inner.get(), square.get()));
    EXPECT_TRUE(MeshModifierGroupList::areas_overlap(nullptr, apart.get()));
    EXPECT_FALSE(MeshModifierGroupList::areas_overlap(square.get(), apart.get()));
    EXPECT_FALSE(MeshModifierGroupList::areas_overlap(square.get(), empty.get()));
}

// A modifier that adds 1 inside its area at factor 2 on a terrain with a
// modifier shader: the heights change inside only, and every grid point the
// area marks holds one detail patch.
TEST(MeshModifierGroupList, RefinedModifierRaisesItsAreaAndLeavesPatches)
{
    // The reference terrain gets the same shaders but no modifier, so any difference in height
    // comes from the modifier alone.
    MeshModifierBehaviourTerrain t, reference;
    auto* material = new Shader(0);
    t.z->new_shaders(material, true);
    t.z->attach(new MeshModifierShader);
    reference.z->new_shaders(new Shader(0), true);
    reference.z->attach(new MeshModifierShader);
    // Chart corners off the grid (steps of 1/16): nodes 4 to 11 lie inside.
    MeshModifierBehaviourAreaPtr area(new Area(Box(0.22, 0.22, 0.71, 0.71)));
    StepModifier* m = t.add(1, 2, area.get());
    t.z->rebuild_skin();
    reference.z->rebuild_skin();
    EXPECT_FALSE(m->get_changed());
    const int n = t.z->get_nu();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // The sides at 0.22 and 0.71 fall at 3.52 and 11.36 in node units, so no node lies on
            // the outline and rounding cannot decide the result.
            const bool inside = i >= 4 && i <= 11 && j >= 4 && j <= 11;
            EXPECT_FLOAT_EQ(t.z->get_z(i, j), reference.z->get_z(i, j) + (inside ? 1 : 0))
                << i << ", " << j;
        }
    MeshModifierShader* shader = MeshModifierShader::Of(t.z);
    ASSERT_NE(shader, nullptr);
    // A cell of the group's box (nodes 3 to 11) is patched when one of its
    // corners lies inside.
    int marked = 0;
    for (int i = 0; i < n - 1; ++i)
        for (int j = 0; j < n - 1; ++j)
        {
            // Cell i spans nodes i and i + 1, so cell 3 counts through its corner at node 4. Cell
            // 11 also has a corner inside, at node 11, but it lies beyond the group's box. That
            // leaves 8 x 8 = 64 cells.
            const bool cornerIn = i >= 3 && i <= 10 && j >= 3 && j <= 10;
            marked += cornerIn;
            EXPECT_EQ(shader->get_fmatrix(i, j) != nullptr, cornerIn) << i << ", " << j;
        }
    // Catches patches kept twice or left over, which the lookup cell by cell would not show.
    EXPECT_EQ(shader->patch_count(), marked);
    // The patch of an inner cell starts at its raised corner.
    ASSERT_NE(shader->get_fmatrix(6, 6), nullptr);
    EXPECT_FLOAT_EQ((*shader->get_fmatrix(6, 6))[0][0], reference.z->get_z(6, 6) + 1);

    // A change of the modifier rebuilds the skin at the next check.
    m->set_priority(5);
    t.z->update_skin();
    EXPECT_EQ(m->applied, 2);
    // Nothing has changed since the last check, so the second one must not apply the modifier
    // again.
    t.z->update_skin();
    EXPECT_EQ(m->applied, 2);
}

TEST(MeshModifierBehaviour, PointsOfTheAreaAgreeWithBruteForce)
{
    // A terrain away from the origin with cells of 3 units.
    MeshModifierBehaviourTerrain t(4, 10, -7, 3);
    // Given in chart units, so the terrain's origin and cell size must drop out of the result.
    const std::vector<Vector2D> triangle = {{0.13, 0.21}, {0.87, 0.33}, {0.41, 0.91}};
    MeshModifierBehaviourAreaPtr area(new Area(Outline({triangle[0], triangle[1], triangle[2]})));
    StepModifier* m = t.add(0, 1, area.get());
    // Nodes 2 to 13 along x and 1 to 14 along y. A bit stands for the cell that starts at its
    // node, so the last cells are 12 and 13, which is the x + w - 2 and y + h - 2 of the check
    // below.
    const GRect rect(2, 1, 12, 14);
    m->set_initial_values(nullptr, 1, rect);
    BitMatrix bits(17, 17);
    m->points_belong_to_area(bits);
    int set = 0;
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
        {
            bool expected = false;
            if (i >= rect.x && i <= rect.x + rect.w - 2 && j >= rect.y && j <= rect.y + rect.h - 2)
                for (int di = 0; di <= 1; ++di)
                    for (int dj = 0; dj <= 1; ++dj)
                        expected |= Inside(triangle, (i + di) / 16.0, (j + dj) / 16.0);
            EXPECT_EQ(bits.get_bit(i, j) != 0, expected) << i << ", " << j;
            set += expected;
        }
    // Guards against a test that agrees only because both sides found nothing.
    EXPECT_GT(set, 20);
}

// The band that is smoothed is measured in chart units: on a terrain of
// 160 x 160 units it is still about one and a half cells wide.
TEST(MeshModifierBehaviour, SmoothingKeepsToABandAlongTheOutline)
{
    MeshModifierBehaviourTerrain t(4, 0, 0, 10), reference(4, 0, 0, 10);
    MeshModifierBehaviourAreaPtr area(new Area(Box(0.22, 0.22, 0.71, 0.71)));
    // Built by hand because add() makes modifiers that do not smooth.
    auto* m = new StepModifier(8, true);
    m->set_area(area.get());
    t.z->attach_behaviour(m);
    t.z->rebuild_skin();
    reference.z->rebuild_skin();
    // Subtracting the reference leaves just the modifier's share, whatever height the terrain has
    // by itself.
    auto raised = [&](int i, int j) { return t.z->get_z(i, j) - reference.z->get_z(i, j); };
    // Outside nothing moves, deep inside (more than 1.5 cells from the
    // outline) the step stays whole, on the inner rim it is averaged.
    EXPECT_FLOAT_EQ(raised(1, 1), 0);
    EXPECT_FLOAT_EQ(raised(14, 8), 0);
    // Node 7 lies 3.48 cells from the nearest side, well clear of the band. Node 4 is only 0.48
    // cells inside, so it is averaged.
    EXPECT_FLOAT_EQ(raised(7, 7), 8);
    EXPECT_FLOAT_EQ(raised(8, 8), 8);
    // Node (4, 8) has three of its nine neighbours outside.
    EXPECT_NEAR(raised(4, 8), 8 * 6 / 9.0, 1e-4);
    // Node (4, 4), a corner, has five outside.
    EXPECT_NEAR(raised(4, 4), 8 * 4 / 9.0, 1e-4);
}

TEST(MeshModifierBehaviour, RecordRoundTripsAndOlderVersionsTakeDefaults)
{
    MeshModifierBehaviourTerrain t;
    MeshModifierBehaviourAreaPtr area(new Area(Box(0.2, 0.2, 0.6, 0.6)));
    auto* m = new MeshModifierBehaviour;
    // Each setting gets a distinctive value, so that a field lost or swapped in the record shows
    // up.
    m->set_mode(MeshModifierBehaviour::PreProcess);
    m->set_priority(2.5);
    m->set_mesh_factor(3);
    m->set_area(area.get());
    t.z->attach_behaviour(m);

    ompstream os;
    // The area is written and read ahead of the modifier, and the modifier's link must then lead
    // to that same object, not to a second copy.
    os.writeStreamablePointer(area.get(), false);
    os.writeStreamablePointer(m, false);
    impstream in(os.buffer(), os.length());
    MeshModifierBehaviourAreaPtr areaBack(in.readPointer<Area>());
    std::unique_ptr<MeshModifierBehaviour> back(in.readPointer<MeshModifierBehaviour>());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->get_mode(), MeshModifierBehaviour::PreProcess);
    EXPECT_EQ(back->get_priority(), 2.5);
    EXPECT_EQ(back->get_mesh_factor(), 3);
    EXPECT_EQ(back->get_area(), areaBack.get());
    ompstream first, again;
    m->write(first);
    // Both modifiers must refer to the same area before their records are compared byte for byte.
    back->set_area(area.get());
    back->write(again);
    // The strings are built with explicit lengths because a binary record may hold zero bytes.
    EXPECT_EQ(std::string(first.buffer(), size_t(first.length())),
              std::string(again.buffer(), size_t(again.length())));

    // Version 1: behaviour, mode 0, enabled 0, priority 4, changed 0.
    ompstream old;
    old.writeByte(1);
    // The qualified call writes only the GBehaviour part, so the fields that follow can be laid
    // down by hand in the old order.
    MeshModifierBehaviour().GBehaviour::write(old);
    old.writeDWord(0);
    old.writeDWord(0);
    old << 4.0;
    old.writeDWord(0);
    impstream oldIn(old.buffer(), old.length());
    MeshModifierBehaviour read;
    // The area and factor are set beforehand to show that reading resets what version 1 does not
    // hold: the area to null and the factor to 1.
    read.set_area(area.get());
    read.set_mesh_factor(7);
    read.read(oldIn);
    EXPECT_EQ(read.get_mode(), 0);
    EXPECT_FALSE(read.get_enabled());
    EXPECT_EQ(read.get_priority(), 4.0);
    EXPECT_EQ(read.get_area(), nullptr);
    EXPECT_EQ(read.get_mesh_factor(), 1);

    ompstream future;
    // An unknown version must be refused before any field is touched, so the priority read earlier
    // is still 4 afterwards.
    future.writeByte(4);
    impstream futureIn(future.buffer(), future.length());
    EXPECT_THROW(read.read(futureIn), InvalidPStream_Exception);
    EXPECT_EQ(read.get_priority(), 4.0);
}

TEST(MeshModifierBehaviour, ChangesOfTheAreaMarkTheModifierChanged)
{
    MeshModifierBehaviourAreaPtr area(new Area(Box(0.2, 0.2, 0.6, 0.6)));
    // This area has the same outline as the first, so the modifier can tell the two apart only by
    // identity.
    MeshModifierBehaviourAreaPtr other(new Area(Box(0.2, 0.2, 0.6, 0.6)));
    MeshModifierBehaviour m;
    m.set_area(area.get());
    // Applying lowers the changed flag, giving the callbacks below a clean start.
    m.apply();
    Area::EvokeCallback(Area::ReasonRegionChanged, other.get());
    EXPECT_FALSE(m.get_changed());
    Area::EvokeCallback(Area::ReasonRegionChanged, area.get());
    EXPECT_TRUE(m.get_changed());
    m.apply();
    m.set_mesh_factor(1);
    EXPECT_FALSE(m.get_changed());
    // Destroying the area must reach the modifier, which would otherwise keep a dangling pointer.
    area.reset();
    EXPECT_EQ(m.get_area(), nullptr);
}

TEST(MeshLandModificator, SegmentsAreTheEdgesOfTheMeshTriangles)
{
    auto* mesh = new BilinearMesh(2, 2);
    // The four heights differ, so each corner can be recognised and a segment with a wrong or
    // swapped end cannot pass.
    mesh->set_vertex(0, 0, Vector3D(0, 0, 1));
    mesh->set_vertex(1, 0, Vector3D(4, 0, 2));
    mesh->set_vertex(1, 1, Vector3D(4, 4, 3));
    mesh->set_vertex(0, 1, Vector3D(0, 4, 4));
    // Needed before the counts are compared, since they rest on the collected triangles.
    mesh->collect_triangles();
    auto* modificator = new MeshLandModificator;
    mesh->attach_behaviour(modificator);
    ASSERT_EQ(modificator->getTrianglesCount(), mesh->triangles());
    // Each triangle contributes all three of its edges, so an edge shared by two triangles appears
    // twice.
    ASSERT_EQ(modificator->getSegmentsCount(), 3 * mesh->triangles());
    for (int k = 0; k < modificator->getSegmentsCount(); ++k)
    {
        Vector3D a, b;
        modificator->getSegment(k, a, b);
        // Segment k belongs to triangle k / 3 and starts at its corner k % 3. For k = 5 that is
        // triangle 1, from corner 2 back to corner 0.
        EXPECT_EQ(a, mesh->vector(static_cast<unsigned short>(k / 3),
                                  static_cast<unsigned short>(k % 3)));
        EXPECT_EQ(b, mesh->vector(static_cast<unsigned short>(k / 3),
                                  static_cast<unsigned short>((k + 1) % 3)));
    }

    MeshModifierBehaviourTerrain t;
    auto* elsewhere = new MeshLandModificator;
    t.z->attach_behaviour(elsewhere);
    EXPECT_EQ(elsewhere->getSegmentsCount(), 0);
    // The sevens are markers: with no triangles to offer, the calls must return without writing to
    // their outputs.
    Vector3D a(7, 7, 7), b(7, 7, 7), c(7, 7, 7);
    elsewhere->getTriangle(0, a, b, c);
    elsewhere->getSegment(0, a, b);
    EXPECT_EQ(a, Vector3D(7, 7, 7));
    EXPECT_EQ(c, Vector3D(7, 7, 7));
    mesh->shut_down();
    delete mesh;
}

TEST(MeshLandModificator, FacesOfA3DSMeshShapeTheGrid)
{
    // Two faces at height 3: the right triangle (0,0)-(8,0)-(0,8) and a
    // face naming a vertex the mesh lacks, which shapes nothing.
    auto* mesh = new Emulated3DSMesh;
    mesh->set_vertex_count(3);
    mesh->ivector(0) = Vector3D(0, 0, 3);
    mesh->ivector(1) = Vector3D(8, 0, 3);
    mesh->ivector(2) = Vector3D(0, 8, 3);
    mesh->set_face_count(2);
    // The second face names vertex 7 of a mesh that has only vertices 0 to 2.
    const long faces[2][3] = {{0, 1, 2}, {0, 1, 7}};
    for (long f = 0; f < 2; ++f)
        for (short k = 0; k < 3; ++k)
            mesh->ivertex(f, k, faces[f][k]);
    auto* modificator = new MeshLandModificator;
    mesh->attach_behaviour(modificator);

    // The broken face still counts, so face and segment indices stay in step with the mesh.
    ASSERT_EQ(modificator->getTrianglesCount(), 2);
    ASSERT_EQ(modificator->getSegmentsCount(), 6);
    const Vector3D corners[3] = {mesh->ivector(0), mesh->ivector(1), mesh->ivector(2)};
    for (int k = 0; k < 3; ++k)
    {
        Vector3D a, b;
        modificator->getSegment(k, a, b);
        EXPECT_EQ(a, corners[k]) << k;
        EXPECT_EQ(b, corners[(k + 1) % 3]) << k;
    }
    Vector3D a(7, 7, 7), b(7, 7, 7), c(7, 7, 7);
    modificator->getTriangle(1, a, b, c);
    EXPECT_EQ(c, Vector3D(7, 7, 7)) << "the broken face leaves its outputs alone";

    // Eleven nodes a side cover 0 to 10 at a step of 1, matching the range and step passed to
    // projected().
    BitMatrix bits(11, 11);
    FMatrix heights(11, 11);
    heights.fill(0);
    modificator->projected(Matrix3D(), Vector2D(0, 0), Vector2D(10, 10), Vector2D(1, 1), &bits,
                           &heights);
    int covered = 0;
    for (int u = 0; u < 11; ++u)
        for (int v = 0; v < 11; ++v)
        {
            // The long side of the face runs along u + v = 8. The nodes with u + v = 9 are allowed
            // for rounding; farther out, none may be set.
            if (u + v > 9)
                EXPECT_FALSE(bits.get_bit(u, v)) << u << "," << v << " lies off the face";
            if (!bits.get_bit(u, v))
                continue;
            ++covered;
            // The face is level, so wherever a node is covered its height must be 3, with no slope
            // to allow for.
            EXPECT_FLOAT_EQ(heights.at(u, v), 3.0f) << u << "," << v;
        }
    // The face holds the 45 nodes with u + v <= 8; its edges may round.
    EXPECT_GE(covered, 40);
    // The 45 nodes of the face plus the 10 with u + v = 9 make 55, the most that rounding may
    // cover.
    EXPECT_LE(covered, 55);
    mesh->shut_down();
    delete mesh;
}
