// "Create Area" driven by scripted mouse and key events in the headless top
// view of the manipulation fixture, over a sheet 20 units wide whose (s, t)
// span the unit square: five clicks and the right button make one undo
// step, meshes that cannot carry areas say why and hand over to selection,
// and the keys edit the line and the pen depth.
#include "plugins/Meshpatch/AreaCreationContext.h"
#include "plugins/Meshpatch/AreaEditingContexts.h"
#include "plugins/Meshpatch/MeshpatchModule.h"

#include "plugins/Meshpatch/tests/MeshpatchMeshes.h"

#include "app/viewports/tests/ManipulationFixture.h"
#include "gui/NamesMapper.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <string>

using namespace manipulationtest;

namespace
{
/// Closes the right-button menu once it is open.
void CALLBACK CloseOpenMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    MrvInjectKey(VK_ESCAPE, TRUE);
    MrvInjectKey(VK_ESCAPE, FALSE);
}

struct Creation : Tool
{
    Creation() { UndoBuffer::SetUndoBufferSize(25); }
    mrvtest::MessageBoxAnswer boxes;
    meshpatchtest::Mesh* Sheet(double sMax = 1)
    {
        auto* mesh = new meshpatchtest::Mesh;
        meshpatchtest::FillGrid(*mesh, 5, 5, false, false,
                                [](double s, double t)
                                { return Vector3D(s * 20 - 10, t * 20 - 10, 0); });
        for (long v = 0; v < mesh->get_vertices_count(); ++v)
        {
            float s = 0, t = 0;
            mesh->get_parametric_coordinates(v, s, t);
            mesh->set_parametric_coordinates(v, float(s * sMax), t);
        }
        doc->insert(mesh);
        return mesh;
    }
    AreaCreationContext* Context()
    {
        return g_cast<AreaCreationContext>(ContextManager::GetCurrentContext());
    }
    std::vector<BrokenLineOnMesh*> Lines(G3D_Object& mesh)
    {
        std::vector<BrokenLineOnMesh*> out;
        for (long i = 0; i < mesh.getCount(); ++i)
            if (auto* line = g_cast<BrokenLineOnMesh>(mesh.at(i)))
                out.push_back(line);
        return out;
    }
    GPoint On(double x, double y) const { return Pixel(Vector3D(x, y, 0)); }
};
} // namespace

TEST_F(Creation, FiveClicksAndTheRightButtonMakeOneStep)
{
    meshpatchtest::Mesh* mesh = Sheet();
    Select({mesh});
    UseTool("AreaCreationContext");
    ASSERT_NE(Context(), nullptr);
    // A click off the sheet adds nothing.
    Click(On(15, 0));
    EXPECT_FALSE(Context()->last_pick_hit());
    for (const auto& [x, y] :
         {std::pair{-5.0, -5.0}, {5.0, -5.0}, {6.0, 4.0}, {0.0, 6.0}, {-6.0, 3.0}})
        Click(On(x, y));
    BrokenLineOnMesh* drawn = Context()->get_current_line();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->points_number(), 5);
    contexts.onRButtonDown(MK_RBUTTON, On(0, 0), port);
    ASSERT_EQ(Lines(*mesh).size(), 1u);
    BrokenLineOnMesh* line = Lines(*mesh)[0];
    EXPECT_EQ(line, drawn);
    EXPECT_STREQ(line->get_area()->get_own_name().c_str(), "Area 2");
    EXPECT_EQ(mesh->areas()->getCount(), 1);
    EXPECT_TRUE(IsSelected(line));
    ASSERT_EQ(line->points_number(), 5);
    const Vector2D first = line->area_points()[0];
    EXPECT_NEAR(first.x, 0.25, 0.01);
    EXPECT_NEAR(first.y, 0.25, 0.01);
    // The vertices lie on the sheet under the clicks, in the mesh's frame.
    ExpectNear(line->make_global_vector(1), Vector3D(5, -5, 0), 0.2);
    undo.Undo();
    EXPECT_TRUE(Lines(*mesh).empty());
    undo.Redo();
    EXPECT_EQ(Lines(*mesh).size(), 1u);
}

TEST_F(Creation, KeysAndMeshesThatCannotCarryAreas)
{
    // Coordinates beyond the square: message 6, then selection.
    meshpatchtest::Mesh* wide = Sheet(1.2);
    Select({wide});
    UseTool("AreaCreationContext");
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.texts()[0].find("improper parametric coordinates"), std::string::npos);
    EXPECT_STREQ(ContextManager::GetCurrentContext()->getMetaClass()->getName(),
                 "SelectionContext");
    // No coordinates at all: message 7.
    auto* bare = new meshpatchtest::Mesh;
    meshpatchtest::FillSheet(*bare, 3);
    for (long v = 0; v < bare->get_vertices_count(); ++v)
        bare->set_parametric_coordinates(v, 0, 0);
    doc->insert(bare);
    Select({bare});
    UseTool("AreaCreationContext");
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_NE(boxes.texts()[1].find("has not parametric coordinates"), std::string::npos);
    EXPECT_STREQ(ContextManager::GetCurrentContext()->getMetaClass()->getName(),
                 "SelectionContext");

    meshpatchtest::Mesh* mesh = Sheet();
    Select({mesh});
    UseTool("AreaCreationContext");
    ASSERT_NE(Context(), nullptr);
    // The right button on an empty line creates nothing (and opens the
    // view port's menu, closed here).
    Click(On(-5, -5));
    Key(8);
    ASSERT_NE(Context()->get_current_line(), nullptr);
    EXPECT_EQ(Context()->get_current_line()->area_points().size(), 0u);
    ::SetTimer(nullptr, 0, 0, &CloseOpenMenu);
    contexts.onRButtonDown(MK_RBUTTON, On(0, 0), port);
    EXPECT_TRUE(Lines(*mesh).empty());
    EXPECT_EQ(mesh->areas()->getCount(), 0);
    Click(On(-5, -5));
    Click(On(5, -5));
    Key(8);
    BrokenLineOnMesh* line = Context()->get_current_line();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points_number(), 1);
    EXPECT_EQ(line->area_points().size(), 1u);
    for (int i = 0; i < 12; ++i)
        Key('Z');
    EXPECT_DOUBLE_EQ(Context()->get_pen_depth(), 1000);
    Key('X');
    EXPECT_DOUBLE_EQ(Context()->get_pen_depth(), 0);
    for (int i = 0; i < 12; ++i)
        Key('C');
    EXPECT_DOUBLE_EQ(Context()->get_pen_depth(), -1000);
}

TEST_F(Creation, NodesAreAddedAtThePickAndNodesAtOnePlaceAllGo)
{
    meshpatchtest::Mesh* mesh = Sheet();
    Select({mesh});
    UseTool("AreaCreationContext");
    // The third and fourth nodes at one place.
    for (const auto& [x, y] :
         {std::pair{-5.0, -5.0}, {5.0, -5.0}, {5.0, 5.0}, {5.0, 5.0}, {-5.0, 5.0}})
        Click(On(x, y));
    contexts.onRButtonDown(MK_RBUTTON, On(0, 0), port);
    ASSERT_EQ(Lines(*mesh).size(), 1u);
    BrokenLineOnMesh* line = Lines(*mesh)[0];
    ASSERT_EQ(line->points_number(), 5);

    UseTool("AddNodeToAreaContext");
    ASSERT_NE(g_cast<AddNodeToAreaContext>(ContextManager::GetCurrentContext()), nullptr);
    // From the bottom edge to a point below it on the sheet.
    Drag(On(0, -5), On(1, -7));
    ASSERT_EQ(line->points_number(), 6);
    const Vector2D added = line->area_points()[1];
    EXPECT_NEAR(added.x, 0.55, 0.01);
    EXPECT_NEAR(added.y, 0.15, 0.01);
    ExpectNear(line->make_global_vector(1), Vector3D(1, -7, 0), 0.2);

    UseTool("DeleteAreaNodesContext");
    ASSERT_NE(g_cast<DeleteAreaNodesContext>(ContextManager::GetCurrentContext()), nullptr);
    Drag(On(4, 4), On(6, 6));
    EXPECT_EQ(line->points_number(), 4);
    EXPECT_EQ(line->area_points().size(), 4u);
    undo.Undo();
    EXPECT_EQ(line->points_number(), 6);
}
