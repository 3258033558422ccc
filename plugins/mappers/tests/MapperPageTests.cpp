// The pages of the mapping shaders and the UV modifier shader driven by
// messages: values in and out, the direction normalised on apply and a
// zero one refused, the edits bound to the tracks, the UV page's enabling
// rules, the captured view forgotten after a hand edit of the frame but
// not when the page is filled, and "Set UV Mapping" and "Get Mapping View"
// on a mesh found through a line on it and the first view port.
#include "plugins/mappers/MapperPages.h"
#include "plugins/mappers/MappingShaders.h"
#include "plugins/mappers/UVModifierShader.h"
#include "plugins/testsupport/PageStage.h"

#include "plugins/mappers/tests/MapperMeshes.h"

#include "app/commands/tests/CommandTestScene.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using commandtest::SceneFixture;

namespace
{
struct MapperPageStage : pagetest::PageStage
{
    MapperPageStage() : PageStage(420, 420) {}
    void Check(int id, bool on)
    {
        page->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED);
        Click(id);
    }
    bool Enabled(int id) { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
};

void ExpectNearVector(const Vector3D& a, const Vector3D& b, double eps)
{
    EXPECT_NEAR(a.x, b.x, eps) << a << " against " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " against " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " against " << b;
}

/// A view as a capture would keep it, told apart by its width.
ProjectorInfo CapturedView(double width)
{
    return ProjectorInfo(
        GViewportInfo(GViewportPlaneInfo(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(0, 1, 0)),
                      GViewportWindowInfo(Vector2D(0, 0), Vector2D(width, 1)), 0, 1.0f));
}
} // namespace

TEST_F(MapperPageStage, TheMappingPageNormalisesTheDirectionAndBindsTheTracks)
{
    PlanarMappingShader shader;
    shader.set_shift(Vector3D(1, 2, 3));
    PlanarMapHandler handler;
    ASSERT_NE(Open(handler, &shader), nullptr);
    EXPECT_EQ(page->IsDlgButtonChecked(1000), BST_CHECKED);
    EXPECT_DOUBLE_EQ(Shown(1004), 1);
    EXPECT_DOUBLE_EQ(Shown(1006), 2);

    Check(1001, true);
    page->CheckDlgButton(1000, BST_UNCHECKED);
    Type(1002, "1");
    Type(1003, "0");
    Type(1004, "1");
    Type(1007, "-4.5");
    ASSERT_EQ(handler.get_data(*page), 1);
    EXPECT_EQ(shader.get_center_mode(), MappingShader::BoxCenter);
    ExpectNearVector(shader.get_zdir(), Vector3D(1, 0, 1) / std::sqrt(2.0), 1e-12);
    ExpectNearVector(shader.get_shift(), Vector3D(1, 2, -4.5), 0);

    // Out of range and zero directions are refused and change nothing.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    for (const char* z : {"1.5", "0"})
    {
        SCOPED_TRACE(z);
        handler.set_data(*page);
        Type(1002, "0");
        Type(1003, "0");
        Type(1004, z);
        EXPECT_EQ(handler.get_data(*page), 0);
        ExpectNearVector(shader.get_zdir(), Vector3D(1, 0, 1) / std::sqrt(2.0), 1e-12);
    }
    ASSERT_FALSE(boxes.texts().empty());
    EXPECT_NE(boxes.texts().back().find("Zero direction"), std::string::npos);

    handler.map_controls_to_tracks(*page);
    int toDirection = 0, toShift = 0;
    for (int id = 1002; id <= 1007; ++id)
    {
        GAnimationTrack* track = page->get_active_track(page->GetDlgItem(id));
        toDirection += track == &shader.zdir_track();
        toShift += track == &shader.shift_track();
    }
    EXPECT_EQ(toDirection, 3);
    EXPECT_EQ(toShift, 3);
    // Another class's object is no mapping shader's: nothing is read.
    UVModifierShader other;
    handler.set_object(&other);
    EXPECT_EQ(handler.get_data(*page), 0);
}

TEST_F(MapperPageStage, TheUVPageFollowsItsChecksAndForgetsTheViewOnlyOnAHandEdit)
{
    UVModifierShader shader;
    shader.set_projector_info(CapturedView(3));
    UVModifierShaderHandler handler;
    ASSERT_NE(Open(handler, &shader), nullptr);
    // Filling the page is no edit: the view stays.
    ASSERT_NE(shader.get_projector_info(), nullptr);

    const int buttons[] = {1019, 1033, 1020, 1021, 1024, 1025, 1032};
    const int edits[] = {1026, 1027, 1028, 1029, 1030, 1031};
    struct Case
    {
        bool own, from_view;
    } const cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.own) + " " + std::to_string(c.from_view));
        Check(1023, c.own);
        Check(1024, c.from_view);
        for (int id : buttons)
            EXPECT_EQ(Enabled(id), !c.own) << id;
        for (int id : edits)
            EXPECT_EQ(Enabled(id), !c.own && !c.from_view) << id;
    }

    // The radio group gives the type; the direction is normalised.
    page->CheckDlgButton(1019, BST_UNCHECKED);
    page->CheckDlgButton(1020, BST_CHECKED);
    Type(1029, "5");
    Type(1026, "0");
    Type(1027, "0.5");
    Type(1028, "0");
    ASSERT_EQ(handler.get_data(*page), 1);
    EXPECT_EQ(shader.get_mapping_type(), UVModifierShader::Cylinder);
    EXPECT_FALSE(shader.get_use_st_coord());
    EXPECT_FALSE(shader.get_use_curr_viewport());
    ExpectNearVector(shader.get_z_dir(), Vector3D(0, 1, 0), 1e-15);
    ExpectNearVector(shader.get_center(), Vector3D(5, 0, 0), 0);

    // Another class's object is not taken.
    PlanarMappingShader planar;
    handler.set_object(&planar);
    EXPECT_EQ(handler.get_object(), &shader);

    // Each of the six edits, changed by hand, deletes the captured view.
    for (int id : edits)
    {
        SCOPED_TRACE(id);
        shader.set_projector_info(CapturedView(3));
        handler.set_data(*page);
        ASSERT_NE(shader.get_projector_info(), nullptr);
        Type(id, "0.25");
        EXPECT_EQ(shader.get_projector_info(), nullptr);
    }
}

TEST_F(MapperPageStage, SetUVMappingTakesTheFirstViewPortAndGetMappingViewOpensOne)
{
    ASSERT_NE(SceneFixture::Open(WorldViewPort::WVP_Perspective), nullptr);
    WorldViewPort* port = WorldViewPort::GetFirst();
    ASSERT_NE(port, nullptr);
    auto* mesh = new Emulated3DSMesh;
    mapperstest::FillBox(*mesh, Vector3D(1, 2, 3), Vector3D(4, 2, 1));
    mesh->set_loc_matr(Matrix3D::shift(Vector3D(10, -5, 2)) *
                       Matrix3D::rot(Vector3D(0.3, 0.4, 0.5).normalized(), 0.7));
    doc->insert(mesh);
    AbstractLineOnMesh line;
    line.set_mesh(mesh);
    GEditorHandler lineHandler;
    lineHandler.set_object(&line);
    GEditorHandler between;
    between.set_parent(&lineHandler);

    UVModifierShader shader;
    UVModifierShaderHandler handler;
    handler.set_parent(&between);
    ASSERT_NE(Open(handler, &shader), nullptr);
    EXPECT_EQ(handler.find_mesh(), mesh);
    // With the frame's edits enabled, refilling them after the capture is
    // no hand edit: the captured view stays.
    Check(1023, false);
    Check(1024, false);
    Click(1025);

    // The projection looks along the view, its centre on the view's axis
    // at the point nearest the box centre.
    const Matrix3D global = mesh->make_global();
    const Vector3D n = port->getWorldNormal();
    ExpectNearVector(global & shader.get_z_dir(), -n.normalized(), 1e-9);
    const Vector3D onAxis = global * shader.get_center() - port->getWorldCenter();
    EXPECT_NEAR((onAxis * n).length(), 0, 1e-9);
    const Vector3D b = mesh->bounding_box().getCenter();
    EXPECT_NEAR((b - shader.get_center()) & shader.get_z_dir(), 0, 1e-9);
    const ProjectorInfo& view = port->getProjectorInfo();
    EXPECT_DOUBLE_EQ(shader.get_vp_width(), view.getWidth());
    EXPECT_DOUBLE_EQ(shader.get_vp_height(), view.getHeight());
    ExpectNearVector(shader.get_vp_x_ort(), n * port->getWorldUp(), 0);
    ExpectNearVector(shader.get_vp_y_ort(), port->getWorldUp(), 0);
    ASSERT_NE(shader.get_projector_info(), nullptr);
    EXPECT_EQ(shader.get_projector_info()->getPlaneNormal(), view.getPlaneNormal());
    // The page shows what was set.
    EXPECT_NEAR(Shown(1029), shader.get_center().x, 1e-4);

    // "Get Mapping View" opens a view port on the captured view.
    shader.delete_projector_info();
    WorldViewPort* opened = handler.get_mapping_view();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened, port);
    EXPECT_EQ(opened->get_resolution().x, 200);
    EXPECT_EQ(opened->get_resolution().y, 200);
    ExpectNearVector(opened->getWorldNormal(), -(global & shader.get_z_dir()).normalized(), 1e-9);

    // Without a line above, both buttons do nothing.
    UVModifierShader alone;
    UVModifierShaderHandler lonely;
    ASSERT_NE(Open(lonely, &alone), nullptr);
    Check(1023, false);
    EXPECT_FALSE(lonely.set_uv_mapping(*page));
    EXPECT_EQ(lonely.get_mapping_view(), nullptr);
    EXPECT_EQ(alone.get_projector_info(), nullptr);
    line.set_mesh(nullptr);
}
