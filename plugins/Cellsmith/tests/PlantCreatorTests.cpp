// Drawing a new plant in the headless top view by scripted clicks, drags
// and keys: the finished trunk in the scene in one undo step, a trunk
// without segments discarded, view navigation with Alt, the creator's menu
// and its labels, and no plant left behind when the context is left.
#include "plugins/Cellsmith/tests/CellsmithFixture.h"

#include "plugins/Cellsmith/PlantCreator.h"
#include "plugins/Cellsmith/PlantSkeletonExporter.h"

#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/program/MenuItems.h"
#include "scene3d/meshes/MaterialsTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cellsmithtest;

namespace
{
/// The texts of the menu while it is open; it is then closed.
std::vector<std::string> gMenuTexts;
void CALLBACK NoteOpenMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (HMENU open = MrvActiveMenu())
        for (int i = 0; i < ::GetMenuItemCount(open); ++i)
        {
            char text[128] = {};
            ::GetMenuStringA(open, UINT(i), text, int(sizeof text), MF_BYPOSITION);
            if (text[0])
                gMenuTexts.push_back(text);
        }
    MrvInjectKey(VK_ESCAPE, TRUE);
    MrvInjectKey(VK_ESCAPE, FALSE);
}

struct Creating : PlantEditing
{
    Creating()
    {
        undo.flush();
        UseTool("PlantCreatorContext");
    }
    PlantCreatorContext* Context() const
    {
        return dynamic_cast<PlantCreatorContext*>(ContextManager::GetCurrentContext());
    }
    /// The pixel of a point of the ground, far from the test plant.
    GPoint On(double x, double y) const { return Pixel(Vector3D(x, y, 0)); }
    void RightClick(GPoint p) { contexts.onRButtonDown(MK_RBUTTON, p, port); }
};
} // namespace

TEST_F(Creating, ClicksAndARightClickPutATaperedPlantIntoTheSceneInOneUndoStep)
{
    ASSERT_NE(Context(), nullptr);
    const Vector3D base(-10, -5, 0), points[] = {{-10, 1, 0}, {-7, 4, 0}};
    Click(On(base.x, base.y));
    Plant* drawn = Context()->get_plant();
    ASSERT_NE(drawn, nullptr);
    const std::string label = drawn->get_label();
    ASSERT_EQ(label.rfind("Plant_", 0), 0u) << label;
    for (const Vector3D& p : points)
        Click(On(p.x, p.y));
    EXPECT_EQ(undo.getCount(), 0) << "nothing is stored while drawing";
    RightClick(On(0, 0));

    Plant* made = Cellsmith::selected_plant();
    ASSERT_EQ(made, drawn);
    EXPECT_EQ(Context(), nullptr);
    EXPECT_STREQ(Current(), "PlantEditorContext");
    EXPECT_EQ(Cellsmith::tool_palette_state(), Cellsmith::PaletteState::Shown);
    EXPECT_EQ(Cellsmith::tool_palette_place().x, 150);
    EXPECT_EQ(Cellsmith::tool_palette_place().y, 150);
    EXPECT_EQ(undo.getCount(), 1);
    ExpectNear(made->make_global().get_shift(), base, 1e-9);
    ExpectNear(made->location(), base, 1e-9);
    ASSERT_EQ(made->root->getCount(), 2);
    ASSERT_EQ(made->get_materials()->getCount(), 1);
    EXPECT_STREQ(made->get_materials()->at(0)->get_label().c_str(), "Trunk: default");
    // The cells stand where they were drawn, tapered from 2 % of the trunk.
    const double length = (points[0] - base).length() + (points[1] - points[0]).length();
    const Vector3D* from = &base;
    for (long i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const Cell& cell = *made->root->at(i);
        EXPECT_EQ(cell.getMetaClass()->getName(), std::string("StumpCell"));
        EXPECT_EQ(cell.data.material, 0);
        ExpectNear(made->make_global() * cell.data.origin, *from, 1e-9);
        ExpectNear(made->make_global() * cell.data.apex, points[i], 1e-9);
        from = &points[i];
    }
    EXPECT_NEAR(made->root->at(0)->data.axes.y.length(), 0.75 * 0.02 * length, 1e-6);
    EXPECT_LT(made->root->at(1)->data.axes.y.length(), 1e-9);
    undo.Undo();
    EXPECT_FALSE(doc->contains(made));

    // The next plant counts on.
    UseTool("PlantCreatorContext");
    Click(On(5, 5));
    ASSERT_NE(Context()->get_plant(), nullptr);
    EXPECT_EQ(std::string(Context()->get_plant()->get_label()),
              "Plant_" + std::to_string(std::stoi(label.substr(6)) + 1));
}

TEST_F(Creating, TrunksWithoutSegmentsDragsAndAltHaveTheirOwnEnds)
{
    const long children = doc->getCount();
    // A right click after the first click discards the plant.
    Click(On(-10, -5));
    TGPointer<Plant> drawn = Context()->get_plant();
    ASSERT_NE(drawn.get(), nullptr);
    RightClick(On(0, 0));
    EXPECT_TRUE(!drawn.get() || drawn->isCondemned());
    EXPECT_EQ(undo.getCount(), 0);
    EXPECT_EQ(doc->getCount(), children);
    EXPECT_STREQ(Current(), "SelectionContext");

    // A drag lays a segment at every move; a move that goes nowhere adds
    // nothing.
    UseTool("PlantCreatorContext");
    Draw();
    Press(On(-10, -5));
    Move(On(-10, -2));
    Move(On(-10, 1));
    Move(On(-10, 1));
    Release(On(-10, 1));
    ASSERT_NE(Context()->get_plant(), nullptr);
    EXPECT_EQ(Context()->get_plant()->root->getCount(), 2);
    // Leaving the context while drawing leaves no plant behind.
    drawn = Context()->get_plant();
    UseTool("SelectionContext");
    EXPECT_TRUE(!drawn.get() || drawn->isCondemned());

    // With Alt held the button navigates the view and places no point.
    UseTool("PlantCreatorContext");
    {
        Held alt({VK_MENU});
        Click(On(-10, -5));
    }
    EXPECT_EQ(Context()->get_plant(), nullptr);
    // The key L switches to placing on the plane across the view.
    EXPECT_TRUE(Context()->get_placement().on_surfaces);
    Key('L');
    EXPECT_FALSE(Context()->get_placement().on_surfaces);
}

TEST_F(Creating, TheCreatorStartsTheContextWhoseMenuFollowsTheFilterSwitch)
{
    UseTool("SelectionContext");
    GRTTIObject* built = GMetaClass::BuildByName("PlantCreator");
    auto* creator = built ? g_cast<G3D_Creator>(built) : nullptr;
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator->getObjectType(), 4);
    GString name;
    creator->menu_name(name);
    EXPECT_STREQ(name.c_str(), "Plant");
    EXPECT_EQ(creator->GetHelpID(), 40001u);
    // "Plant" in the creation menu, "Plant Skeleton..." in File > Export.
    PSXPlantsExporter exporter;
    HMENU bar = ::CreateMenu();
    for (const auto& [title, first] : {std::pair{"&Create", G3D_MenuBasedClass::kCreatorsFirstId},
                                       std::pair{"&Export", G3D_MenuBasedClass::kExportersFirstId}})
    {
        HMENU popup = ::CreatePopupMenu();
        ::AppendMenuA(popup, MF_STRING, first, "External");
        ::AppendMenuA(bar, MF_POPUP, UINT_PTR(popup), title);
    }
    G3D_MenuBasedClass::FillMenu(bar, {creator}, G3D_MenuBasedClass::kCreatorsFirstId);
    G3D_MenuBasedClass::FillMenu(bar, {&exporter}, G3D_MenuBasedClass::kExportersFirstId);
    EXPECT_EQ(mrvtest::MenuItems(bar),
              "[&Create: " + std::to_string(G3D_MenuBasedClass::kCreatorsFirstId) +
                  ":Plant] [&Export: " + std::to_string(G3D_MenuBasedClass::kExportersFirstId) +
                  ":Plant Skeleton...]");
    ::DestroyMenu(bar);
    const long children = doc->getCount();
    creator->create_it();
    EXPECT_STREQ(Current(), "PlantCreatorContext");
    EXPECT_EQ(doc->getCount(), children);
    creator->getMetaClass()->destroyObject(creator);

    const struct
    {
        bool filter;
        const char* select;
    } cases[] = {{false, "Select: filter OFF"}, {true, "Select nodes: filter ON"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.select);
        CellsSelectionFilter::Get()->enabled = c.filter;
        gMenuTexts.clear();
        ::SetTimer(nullptr, 0, 0, &NoteOpenMenu);
        Context()->set_viewport(port);
        Context()->run_right_button_menu(GPoint(10, 10));
        EXPECT_EQ(gMenuTexts,
                  (std::vector<std::string>{"Add branch", "Add billboard", c.select, "New plant",
                                            "Plant info...", "Done with the plant"}));
    }
}
