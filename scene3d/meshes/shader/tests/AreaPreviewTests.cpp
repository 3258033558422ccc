// Previews of areas: where a contents applies on a mesh's wire frame (a
// texture contents only where it wins among the areas), a previewer whose
// mesh is gone, the behaviour's previewer, and the records of every
// version.
#include "scene3d/meshes/shader/MeshAreaPreviewer.h"

#include "base/pstream.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/areas/TextureDomainSelector.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using scenetest::Tree;

namespace
{
/// Counts the segments it is handed by colour.
class SegmentCounter : public GRenderer
{
public:
    void putLine(long, long, float, long, long, float, const RGB_Color& c) override
    {
        if (c.red == 0 && c.green == 0 && c.blue == 255)
            ++blue;
        else if (c.red == 128 && c.green == 0 && c.blue == 0)
            ++red;
        else
            ++other;
    }
    int blue = 0, red = 0, other = 0;
};

Polyangle* Band(double u0, double u1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(u0, -0.1), Vector2D(u1, -0.1), Vector2D(u1, 1.1), Vector2D(u0, 1.1)})
        p->add_point_data(v);
    return p;
}

/// A flat 5 x 5 mesh with two texture areas: "left" over u up to 0.6 and
/// "right" from 0.4 on, which wins where both lie.
struct TwoAreas
{
    TwoAreas() : mesh(5, 5), behaviour(new MeshAreaBehaviour)
    {
        for (unsigned short i = 0; i < 5; ++i)
            for (unsigned short j = 0; j < 5; ++j)
                mesh.set_vertex(i, j, Vector3D(i, j, 0));
        mesh.attach_behaviour(behaviour);
        left = new TextureContents("left");
        right = new TextureContents("right");
        behaviour->get_areas()->insert_area(new Area(left, Band(-0.1, 0.6)));
        behaviour->get_areas()->insert_area(new Area(right, Band(0.4, 1.1)));
        lod = GRenderer::GetAdaptiveLOD();
        GRenderer::SetAdaptiveLOD(100);
    }
    ~TwoAreas() { GRenderer::SetAdaptiveLOD(lod); }
    Polyangle* left_region() { return behaviour->get_areas()->region_at(0); }
    Tree<BilinearMesh> mesh;
    MeshAreaBehaviour* behaviour;
    TextureContents* left;
    TextureContents* right;
    int lod;
};
} // namespace

// Nodes u = 0 and 0.25 lie in "left" only, u = 0.5 in both (where "right"
// wins), u = 0.75 and 1 in "right" only. The wire frame has 5 lines of
// constant i (4 segments each) and 3 of constant j (4 each); a segment
// takes the colour of its second node.
TEST(MeshAreaPreviewer, ATextureIsShownWhereItWinsAmongTheAreas)
{
    const struct
    {
        const char* name;
        bool withAreas;
        int blue;
    } cases[] = {
        // i-lines at u = 0 and 0.25 (8), and two nodes of each j-line (6).
        {"with the areas, the overlap goes to the other texture", true, 14},
        // Also the i-line at u = 0.5 (4) and one more node of each j-line.
        {"without them, the outline alone", false, 21},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        TwoAreas t;
        ASSERT_EQ(t.mesh.get_mesh_step(), 1);
        std::unique_ptr<MeshAreaPreviewer> previewer(
            k.withAreas
                ? new MeshAreaPreviewer(&t.mesh, t.behaviour->get_areas(), t.left_region(), t.left)
                : new MeshAreaPreviewer(&t.mesh, t.left_region(), t.left));
        EXPECT_EQ(previewer->point_visible(0.5f, 0.5f, Vector3D(2, 2, 0), Vector3D(0, 0, 1)),
                  !k.withAreas);
        SegmentCounter counter;
        previewer->draw(counter, RendererType::Wireframe);
        EXPECT_EQ(counter.blue, k.blue);
        EXPECT_EQ(counter.blue + counter.red, 32);
        EXPECT_EQ(counter.other, 0);
        previewer->shut_down();
    }
}

TEST(MeshAreaPreviewer, APreviewerWhoseMeshIsGoneDrawsNothing)
{
    auto* mesh = new BilinearMesh(3, 3);
    for (unsigned short i = 0; i < 3; ++i)
        for (unsigned short j = 0; j < 3; ++j)
            mesh->set_vertex(i, j, Vector3D(i, j, 0));
    auto* contents = new TextureContents("c");
    std::unique_ptr<Polyangle> region(Band(0, 1));
    MeshAreaPreviewer previewer(mesh, region.get(), contents);
    EXPECT_GT(previewer.bounding_box().getXlen(), 1);
    mesh->shut_down();
    delete mesh;
    SegmentCounter counter;
    previewer.draw(counter, RendererType::Wireframe);
    EXPECT_EQ(counter.blue + counter.red + counter.other, 0);
    const GBox empty, box = previewer.bounding_box();
    EXPECT_EQ(box.getOrigin(), empty.getOrigin());
    EXPECT_EQ(box.getX(), empty.getX());
    previewer.shut_down();
    GStreamable::destroy(contents);
}

TEST(MeshAreaPreviewer, TheBehaviourKeepsAndRelinksItsPreviewer)
{
    TwoAreas t;
    AreaPreviewer* previewer = t.behaviour->prepare_previewer(t.left_region(), t.left);
    ASSERT_NE(g_cast<MeshAreaPreviewer>(previewer), nullptr);
    EXPECT_EQ(previewer->get_contents(), t.left);
    EXPECT_EQ(t.behaviour->prepare_previewer(t.left_region(), t.right), previewer);
    EXPECT_EQ(previewer->get_contents(), t.right);
    AreaEditBehaviour general;
    EXPECT_EQ(general.prepare_previewer(t.left_region(), t.left), nullptr);
}

TEST(MeshAreaPreviewer, RecordsOfEveryVersion)
{
    TwoAreas t;
    ompstream os;
    auto* previewer =
        new MeshAreaPreviewer(&t.mesh, t.behaviour->get_areas(), t.left_region(), t.left);
    // The mesh and its areas first, as a project holds them.
    os.writeStreamablePointer(&t.mesh, false);
    os.writeStreamablePointer(previewer, true);
    impstream in(os.buffer(), os.length());
    std::unique_ptr<BilinearMesh> mesh(in.readPointer<BilinearMesh>());
    auto* back = in.readPointer<MeshAreaPreviewer>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_object(), mesh.get());
    ASSERT_NE(back->get_selector(), nullptr);
    EXPECT_EQ(back->get_points().count(), 4);
    back->shut_down();
    delete back;
    mesh->shut_down();

    // Versions 2 and 3: the old point list; a selector from version 3 on.
    for (uint8_t version : {2, 3})
    {
        SCOPED_TRACE(int(version));
        ompstream old;
        // The mesh with its areas first, as a project holds it.
        old.writeStreamablePointer(&t.mesh, false);
        old.writeByte(version);
        AreaPreviewer part(G3D_Object::streamableInit);
        part.G3D_Object::write(old);
        part.shut_down();
        old.writeStreamablePointer(&t.mesh, false);
        old.writeDWord(3);
        for (const GPoint& p : {GPoint(0, 0), GPoint(5000, 0), GPoint(0, 5000)})
            p.write_old(old);
        old.writeStreamablePointer(t.left, false);
        TextureDomainSelector selector(t.behaviour->get_areas());
        if (version == 3)
            old.writeStreamablePointer(&selector, false);
        impstream oldIn(old.buffer(), old.length());
        std::unique_ptr<BilinearMesh> oldMesh(oldIn.readPointer<BilinearMesh>());
        AreaPreviewer read(G3D_Object::streamableInit);
        read.read(oldIn);
        EXPECT_EQ(read.get_object(), oldMesh.get());
        ASSERT_NE(AreaEditBehaviour::Of(oldMesh.get()), nullptr);
        EXPECT_EQ(read.get_contents(),
                  AreaEditBehaviour::Of(oldMesh.get())->get_areas()->area_at(0)->get_contents(0));
        EXPECT_EQ(read.get_selector() != nullptr, version == 3);
        ASSERT_EQ(read.get_points().count(), 3);
        PointArray points = read.get_points();
        EXPECT_EQ(points[1].x, 5000);
        EXPECT_TRUE(points.contains(GPoint(1000, 1000)));
        read.shut_down();
        oldMesh->shut_down();
    }
    previewer->shut_down();
    delete previewer;
}
