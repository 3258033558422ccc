// Picking: the ray through a pixel against meshes, the plane fallback, and
// the landing of dropped objects in a view port.
#include "scene3d/tests/SceneTestSupport.h"

#include "scene3d/SimpleObjects.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
// The square |x|, |y| <= 1 of the plane z = 0, answered analytically;
// the surface parameters are the local x and y of the hit.
class Square : public RenderableMesh
{
public:
    explicit Square(const Matrix3D& m = Matrix3D::gHI) { set_loc_matr(m); }
    bool ray_intersects_mesh(const Vector3D& o, const Vector3D& d, Vector3D& hit, float& u,
                             float& v) override
    {
        ++tests;
        if (d.z == 0)
            return false;
        const double t = -o.z / d.z;
        if (t < 0)
            return false;
        hit = o + d * t;
        if (std::fabs(hit.x) > 1 || std::fabs(hit.y) > 1)
            return false;
        u = float(hit.x);
        v = float(hit.y);
        return true;
    }
    int tests = 0;
};

// Looking along +z from the plane z = zPlane; 80 x 60 pixels, 8 units wide.
void Look(Projector& view, double zPlane, float angle = 0)
{
    view.set_resolution(GPoint(80, 60), true);
    view.setCameraInfo(CameraParameters_Info(Vector3D(0, 0, zPlane), Vector3D(0, 0, 1),
                                             Vector3D(0, 1, 0), 6.0f, angle));
}

const Vector3D kDown(0, 0, 1);
} // namespace

TEST(Picking, NearestMeshWinsAndTiesGoToTheFirst)
{
    struct Case
    {
        double z1, z2;
        int winner; // 1 or 2
    } cases[] = {{5, 3, 2}, {3, 5, 1}, {4, 4, 1}};
    for (const Case& c : cases)
    {
        Tree<G3D_Group> root;
        auto* a = new Square(Matrix3D::shift(Vector3D(0.5, 0, c.z1)));
        auto* b = new Square(Matrix3D::shift(Vector3D(-0.5, 0, c.z2)));
        auto* group = new G3D_Group;
        root.insert(a);
        root.insert(group);
        group->insert(b);
        root.insert(new Point3D(Vector3D(0, 0, 1), RGB_Color(0, 0, 0)));
        Vector3D hit(7, 7, 7);
        G3D_Object* found = GPicking::Intersection(root, Vector3D(0, 0, -10), kDown, hit);
        G3D_Object* expected = c.winner == 1 ? static_cast<G3D_Object*>(a) : b;
        if (c.z1 == c.z2)
            for (G3D_Object_Traverser it(&root, true); it(); ++it)
                if (it.object() == a || it.object() == b)
                {
                    expected = it.object();
                    break;
                }
        EXPECT_EQ(found, expected) << c.z1 << " " << c.z2;
        EXPECT_LT(Distance(hit, Vector3D(0, 0, std::min(c.z1, c.z2))), 1e-9);
        EXPECT_EQ(a->tests, 1);
        EXPECT_EQ(b->tests, 1);
    }
    // A miss leaves the hit point alone.
    Tree<G3D_Group> root;
    root.insert(new Square(Matrix3D::shift(Vector3D(5, 0, 0))));
    Vector3D hit(7, 7, 7);
    EXPECT_EQ(GPicking::Intersection(root, Vector3D(0, 0, -10), kDown, hit), nullptr);
    EXPECT_EQ(hit, Vector3D(7, 7, 7));
    // A lone mesh is its own root.
    Square lone;
    EXPECT_EQ(GPicking::Intersection(lone, Vector3D(0, 0, -10), kDown, hit), &lone);
}

TEST(Picking, NonUniformScaleAndShearAreRespected)
{
    // x stretched by 3, y squeezed, and a shear that tilts the plane: z += 0.5 x.
    // z row: 0.5 of the world x (3 units of local x), shifted by 2.
    const Matrix3D m(3, 0, 0, 0, 0, 0.5, 0, 0, 1.5, 0, 1, 2, 0, 0, 0, 1);
    Tree<G3D_Group> root;
    auto* mesh = new Square(m);
    root.insert(mesh);
    for (double x : {-2.5, 0.0, 1.0, 2.9})
    {
        Vector3D hit;
        const Vector3D origin(x, 0.2, -10);
        ASSERT_EQ(GPicking::Intersection(root, origin, Vector3D(0, 0, 4), hit), mesh) << x;
        // On the ray and on the tilted plane z = 2 + 0.5 x.
        EXPECT_NEAR(hit.x, x, 1e-9);
        EXPECT_NEAR(hit.y, 0.2, 1e-9);
        EXPECT_NEAR(hit.z, 2 + 0.5 * x, 1e-9);
    }
    Vector3D hit;
    EXPECT_EQ(GPicking::Intersection(root, Vector3D(3.2, 0, -10), kDown, hit), nullptr);
    EXPECT_EQ(GPicking::Intersection(root, Vector3D(0, 0.6, -10), kDown, hit), nullptr);
}

TEST(Picking, PixelsFallBackToThePlaneThroughTheOrigin)
{
    Tree<G3D_Group> root;
    root.insert(new Square(Matrix3D::shift(Vector3D(0, 0, 2))));
    Projector view;
    Look(view, -10);
    const GPoint centre(40, 30);
    const Vector3D w = view.pixelToWorld(centre);
    // With objects: the mesh; without: the plane point, also over the mesh.
    EXPECT_NEAR(GPicking::intersect(centre, view, &root, true).z, 2, 1e-9);
    const Vector3D plane = GPicking::intersect(centre, view, &root, false);
    EXPECT_NEAR(plane.z, 0, 1e-9);
    EXPECT_NEAR(plane.x, w.x, 1e-9);
    // Off the mesh the plane takes the point even with objects.
    EXPECT_NEAR(GPicking::intersect(GPoint(2, 2), view, &root, true).z, 0, 1e-9);
    // A plane behind the pixel gives the pixel's own point.
    Look(view, 5);
    const Vector3D behind = GPicking::intersect(GPoint(10, 10), view, &root, true);
    EXPECT_LT(Distance(behind, view.pixelToWorld(GPoint(10, 10))), 1e-9);
    // Perspective: the plane point is on the ray through the pixel.
    Look(view, -10, 0.6f);
    const Vector3D p = GPicking::intersect(GPoint(70, 5), view, nullptr, false);
    EXPECT_NEAR(p.z, 0, 1e-9);
    const Vector3D ray = view.pixelToWorld(GPoint(70, 5)) - view.focusWorldPoint();
    EXPECT_LT((ray.normalized() * (p - view.focusWorldPoint()).normalized()).length(), 1e-9);
}

TEST(Picking, OneMeshGivesItsSurfaceParameters)
{
    Projector view;
    Look(view, -10);
    const Vector3D w = view.pixelToWorld(GPoint(50, 30));
    Square mesh(Matrix3D::shift(Vector3D(w.x + 0.5, w.y - 0.25, 3)));
    Vector3D hit;
    float u = -5, v = -5;
    ASSERT_TRUE(GPicking::intersect(GPoint(50, 30), view, &mesh, hit, u, v));
    EXPECT_LT(Distance(hit, Vector3D(w.x, w.y, 3)), 1e-9);
    EXPECT_NEAR(u, -0.5, 1e-6);
    EXPECT_NEAR(v, 0.25, 1e-6);
    Point3D point(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));
    EXPECT_FALSE(GPicking::intersect(GPoint(50, 30), view, nullptr, hit, u, v));
    double distance = 0;
    EXPECT_FALSE(GPicking::TestObject(point, Vector3D(0, 0, -1), kDown, hit, distance, u, v));
}

TEST(Landing, DroppedObjectsLandOnMeshesOrKeepTheirDepth)
{
    CScene doc;
    doc.m_bAutoDelete = FALSE;
    WorldViewPort view;
    doc.AddView(&view);
    Look(view, -10);
    doc.insert(new Square(Matrix3D::shift(Vector3D(0, 0, 4))));
    Point3D dropped(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));

    // Over the mesh.
    view.landing(GPoint(40, 30), &dropped);
    EXPECT_NEAR(dropped.location().z, 4, 1e-9);
    // Over empty sky: the object keeps its depth along the view direction.
    dropped.set_loc_matr(Matrix3D::shift(Vector3D(0, 0, 7)));
    view.landing(GPoint(5, 5), &dropped);
    EXPECT_NEAR(dropped.location().z, 7, 1e-9);
    EXPECT_LT(Distance(dropped.location(), view.pixelToWorld(GPoint(5, 5)) + Vector3D(0, 0, 17)),
              1e-9);
    // Behind the viewer: on the viewer's plane under the cursor.
    dropped.set_loc_matr(Matrix3D::shift(Vector3D(0, 0, -20)));
    view.landing(GPoint(5, 5), &dropped);
    EXPECT_LT(Distance(dropped.location(), view.pixelToWorld(GPoint(5, 5))), 1e-9);
    doc.RemoveView(&view);
}

TEST(Landing, ExcludedClassesAndTheirDescendants)
{
    EXPECT_TRUE(ViewPortSettings::CanLandingClass(&Point3D::gMetaClass_));
    ViewPortSettings::UseLandingFor(&G3D_Object::gMetaClass_, false);
    EXPECT_FALSE(ViewPortSettings::CanLandingClass(&Point3D::gMetaClass_));
    Point3D point(Vector3D(0, 0, 0), RGB_Color(0, 0, 0));
    EXPECT_FALSE(ViewPortSettings::CanLandingObject(&point));
    ViewPortSettings::UseLandingFor(&G3D_Object::gMetaClass_, true);
    EXPECT_TRUE(ViewPortSettings::CanLandingObject(&point));
    EXPECT_FALSE(ViewPortSettings::CanLandingObject(nullptr));
}

TEST(Tablet, NoTabletAnswersAsAMissingOne)
{
    WorldViewPort view;
    EXPECT_EQ(view.getTabletHandler(), 0);
    char buffer[64];
    EXPECT_EQ(view.getTabletPackets(1, buffer), 0);
    double n = 5, t = 5;
    EXPECT_FALSE(view.getCurrentTabletPressures(n, t));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(t, 0);
}
