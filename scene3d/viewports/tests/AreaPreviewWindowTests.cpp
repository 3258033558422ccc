// The preview window of an area: a frame of its own scene document that
// shows the mesh's wire frame blue where the contents applies and dark red
// elsewhere, brought back while it lives, made anew once it is gone, and
// closed with its behaviour.
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaPreviewer.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/shaders/tests/ShadedSheets.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/Headless.h"

#include "render/OpenGLRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class PreviewSceneDoc : public CScene
{
    DECLARE_DYNCREATE(PreviewSceneDoc)
};
IMPLEMENT_DYNCREATE(PreviewSceneDoc, COleServerDoc)

Polyangle* Band(double u0, double u1)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& v :
         {Vector2D(u0, -0.1), Vector2D(u1, -0.1), Vector2D(u1, 1.1), Vector2D(u0, 1.1)})
        p->add_point_data(v);
    return p;
}

/// The picture the view port's OpenGL renderer shows (its first layer, a
/// bottom-up 24-bit picture).
PixelMap Shown(const OpenGLRenderer& gl)
{
    const GLDIBLayer* l = gl.getLayer(0);
    PixelMap out(l ? l->getWidth() : 0, l ? l->getHeight() : 0, AbstractImage::RGB);
    if (!l)
        return out;
    const int stride = ((l->getWidth() * 24 + 31) / 32) * 4;
    for (int y = 0; y < l->getHeight(); ++y)
        for (int x = 0; x < l->getWidth(); ++x)
        {
            const unsigned char* p =
                l->getBits() + size_t(l->getHeight() - 1 - y) * size_t(stride) + 3 * size_t(x);
            out.set_pixel(x, y, RGB_Color(p[2], p[1], p[0]));
        }
    return out;
}

struct AreaPreviewWindow : ::testing::Test
{
    AreaPreviewWindow() : app("AreaPreviewTest")
    {
        main = new CMDIFrameWnd;
        main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
        app.m_pMainWnd = main;
        tmpl = new CSceneTemplate(0x7310, RUNTIME_CLASS(PreviewSceneDoc),
                                  RUNTIME_CLASS(GProjection), RUNTIME_CLASS(WorldViewPort));
        app.AddDocTemplate(tmpl);
        // A flat 17 x 17 mesh, 128 units wide about the origin, with a
        // texture contents over the band u < 0.5.
        mesh = new BilinearMesh(17, 17);
        for (unsigned short i = 0; i < 17; ++i)
            for (unsigned short j = 0; j < 17; ++j)
                mesh->set_vertex(i, j, Vector3D(8.0 * i - 64, 8.0 * j - 64, 0));
        behaviour = new MeshAreaBehaviour;
        mesh->attach_behaviour(behaviour);
        contents = new TextureContents("left");
        behaviour->get_areas()->insert_area(new Area(contents, Band(-0.1, 0.5)));
        region = behaviour->get_areas()->region_at(0);
    }
    ~AreaPreviewWindow() override
    {
        if (mesh)
        {
            mesh->shut_down();
            delete mesh;
        }
        main->DestroyWindow();
    }
    CWinApp app;
    CMDIFrameWnd* main = nullptr;
    CSceneTemplate* tmpl = nullptr;
    BilinearMesh* mesh = nullptr;
    MeshAreaBehaviour* behaviour = nullptr;
    TextureContents* contents = nullptr;
    Polyangle* region = nullptr;
};
} // namespace

TEST_F(AreaPreviewWindow, ShowsWhereTheContentsAppliesAndComesBack)
{
    GObject* window = behaviour->preview(region, contents);
    auto* frame = dynamic_cast<GProjection*>(window);
    ASSERT_NE(frame, nullptr);
    WorldViewPort* port = frame->get_viewport();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->get_resolution(), GPoint(321, 241));
    AreaPreviewer* previewer = behaviour->get_previewer();
    ASSERT_NE(previewer, nullptr);
    EXPECT_EQ(previewer->get_owner(), port->getRootObject()) << "the window's scene shows it";

    port->set_renderer_type(RendererType::Wireframe);
    port->draw_scene(true);
    port->wait_rendering();
    ASSERT_NE(port->opengl_renderer(), nullptr);
    const PixelMap picture = Shown(*port->opengl_renderer());
    ASSERT_EQ(picture.get_width(), 321);
    // The band u < 0.5 (the left half of the mesh, nine of its seventeen
    // columns) is blue, the rest dark red; the wire frame's lines are of
    // about equal length on both sides.
    int blue = 0, red = 0;
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
        {
            const RGB_Color c = picture.get_pixel(x, y);
            blue += c == RGB_Color(0, 0, 255);
            red += c == RGB_Color(128, 0, 0);
        }
    EXPECT_GT(blue, 500);
    EXPECT_GT(red, 500);
    EXPECT_LT(std::abs(blue - red), (blue + red) / 3);
    EXPECT_TRUE(sheets::KeepForTheEye(picture, "areas-preview"));

    // While it lives, the same window and previewer come back.
    EXPECT_EQ(behaviour->preview(region, contents), window);
    EXPECT_EQ(behaviour->get_previewer(), previewer);

    // Closed by the user, the window is gone; the next preview makes a new
    // one whose scene shows the previewer.
    frame->DestroyWindow();
    EXPECT_EQ(behaviour->get_preview_window(), nullptr);
    GObject* again = behaviour->preview(region, contents);
    auto* second = dynamic_cast<GProjection*>(again);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(behaviour->get_previewer(), nullptr);
    EXPECT_EQ(behaviour->get_previewer()->get_owner(), second->get_viewport()->getRootObject());

    // The behaviour's end closes its window.
    GPointer alive(again);
    mesh->shut_down();
    delete mesh;
    mesh = nullptr;
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(AreaPreviewWindow, TheTopViewOfAMeshFillsItsGrid)
{
    auto* doc = dynamic_cast<PreviewSceneDoc*>(tmpl->CreateNewDocument());
    ASSERT_NE(doc, nullptr);
    doc->m_bAutoDelete = FALSE;
    // A 65 x 65 terrain, one unit a cell, raised to 3 over its left half.
    auto* terrain = new ZMatrix(6, 0, 0, 1, 1);
    for (int u = 0; u < 65; ++u)
        for (int v = 0; v < 65; ++v)
            (*terrain)[u][v] = u < 32 ? 3.0f : 0.0f;
    auto* top = new MeshAreaBehaviour;
    terrain->attach_behaviour(top);
    doc->insert(terrain);

    // Seen from above, the wire frame (green) covers the picture but for
    // the view port's grid lines, wherever the terrain stands in the world.
    const RGB_Color wire(0, 128, 0);
    for (const Vector3D& place : {Vector3D(0, 0, 0), Vector3D(500, -300, 7)})
    {
        terrain->set_loc_matr(Matrix3D::shift(place));
        PixelMap* picture = top->render_mesh(AreaEditBehaviour::WireframeMap);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->get_width(), 65);
        EXPECT_EQ(picture->get_height(), 65);
        int covered = 0;
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 65; ++x)
                covered += picture->get_pixel(x, y) == wire;
        EXPECT_GT(covered, 65 * 65 * 3 / 4) << place.x;
        for (const GPoint& corner : {GPoint(1, 1), GPoint(63, 1), GPoint(1, 63), GPoint(63, 63)})
            EXPECT_TRUE(picture->get_pixel(corner.x, corner.y) == wire) << corner.x << corner.y;
        delete picture;
    }
    EXPECT_EQ(doc->Views().size(), 0u) << "the window is gone";

    // Without a projectable mesh there is no top view.
    EXPECT_EQ(behaviour->render_mesh(AreaEditBehaviour::FlatMap), nullptr);

    doc->remove(terrain);
    terrain->shut_down();
    delete terrain;
    tmpl->RemoveDocument(doc);
    delete doc;
}
