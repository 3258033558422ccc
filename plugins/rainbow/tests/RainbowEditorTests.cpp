// The rainbow's node in a property editor of the command-test scene: its
// pages in order, the gradient page's two buttons each one undoable step,
// and the preview of the rainbow and the scene's sky.
#include "plugins/rainbow/RainbowPages.h"
#include "plugins/rainbow/ZivaBow.h"

#include "app/AppResource.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "image/ColorCollections.h"
#include "platform/program/MessagePump.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/// The view angle the preview looks with (60 degrees).
constexpr double kRainbowPreviewAngle = 3.14159265358979323846 / 3;

// An editor stage with one rainbow of its own, which the tests show, change through the page's
// buttons and compare by its gradient's stops.
struct RainbowEditor : editorpages::EditorPages
{
    RainbowEditor() { bow.set_label("ZivaBow_0"); }
    // The bow is a member here while the editor belongs to the base, so the bow is destroyed
    // first. The preview is closed and the editor let go of the bow before that happens.
    ~RainbowEditor() override
    {
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        editor.set_new_object(nullptr, false, true);
    }
    // Class names of the root handler's direct subnodes, in their order; empty when there are
    // none.
    std::vector<std::string> Pages()
    {
        std::vector<std::string> names;
        GEditorHandlerCollection* children = editor.get_root_handler()->get_subnodes();
        for (long i = 0; children && i < children->getCount(); ++i)
            names.emplace_back(children->at(i)->getMetaClass()->getName());
        return names;
    }
    /// "r,g,b@position" of every stop.
    static std::string Stops(const OrderedColorCollection& g)
    {
        std::string s;
        for (long i = 0; i < g.getCount(); ++i)
            s += std::to_string(g.at(i)->color.red) + "," + std::to_string(g.at(i)->color.green) +
                 "," + std::to_string(g.at(i)->color.blue) + "@" +
                 std::to_string(g.at(i)->position) + " ";
        return s;
    }
    // Sends the page the message a clicked button sends its parent: id and BN_CLICKED in one
    // parameter, the button's window in the other. SendMessage returns after the page has handled
    // it, so the result can be checked at once.
    void Press(unsigned id)
    {
        PEPage* page = Page();
        ASSERT_NE(page, nullptr);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          LPARAM(page->GetDlgItem(int(id))->GetSafeHwnd()));
    }

    ZivaBow bow;
};
} // namespace

TEST_F(RainbowEditor, TheNodeListsItsParametersGradientAndBehaviour)
{
    ASSERT_NE(Show(bow, ZivaBowEditorHandler::gMetaClass_), nullptr);
    std::vector<std::string> pages = Pages();
    ASSERT_GE(pages.size(), 3u);
    // Only the last three pages are compared, whatever precedes them. The size check above must
    // stop the test first, since end() - 3 needs three elements.
    pages.erase(pages.begin(), pages.end() - 3);
    EXPECT_EQ(pages, (std::vector<std::string>{"ZivaBowHandler", "RainbowGradientHandler",
                                               "ZivaBowBehaviourHandler"}));
    GEditorHandler* gradient = Node(RainbowGradientHandler::gMetaClass_);
    ASSERT_NE(gradient, nullptr);
    // The node edits the gradient held inside the bow, not a copy, so the page's changes reach the
    // rainbow directly.
    EXPECT_EQ(gradient->get_object(), static_cast<GObject*>(&bow.gradient()));
    EXPECT_NE(dynamic_cast<RainbowGradientPage*>(Page()), nullptr);
}

TEST_F(RainbowEditor, SwapAndDefaultGradientAreUndoableSteps)
{
    ASSERT_NE(Show(bow, RainbowGradientHandler::gMetaClass_), nullptr);
    const std::string original = Stops(bow.gradient());
    // A second default rainbow, mirrored by the class itself, gives the expected stops. This holds
    // because the shown bow still has its default gradient.
    ZivaBow mirrored;
    mirrored.swap_gradient_colors();
    const int steps = Steps();
    Press(1003);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Stops(bow.gradient()), Stops(mirrored.gradient()));
    undo.Undo();
    EXPECT_EQ(Stops(bow.gradient()), original);

    // A gradient painted away, then the default again, and back.
    OrderedColorCollection two;
    two.insert(new OrderedColor(RGB_Color(1, 2, 3), 0.0));
    two.insert(new OrderedColor(RGB_Color(4, 5, 6), 1.0));
    // Written straight into the bow, past the page and its undo steps. Visiting another node and
    // coming back then opens the gradient page on the new stops.
    bow.gradient().copy(two);
    Node(ZivaBowBehaviourHandler::gMetaClass_);
    Node(RainbowGradientHandler::gMetaClass_);
    Press(1004);
    EXPECT_EQ(Stops(bow.gradient()), original);
    undo.Undo();
    // Undo must return to the two stops present just before the press, not to an earlier gradient.
    EXPECT_EQ(Stops(bow.gradient()), Stops(two));
}

TEST_F(RainbowEditor, ThePreviewShowsTheRainbowWithTheScenesSky)
{
    auto* sky = new NewSkyWithClouds(1000.0f, 90.0f);
    G3D_Object::Scene()->insert(sky);
    G3D_Object::Scene()->insert(&bow);
    GEditorHandler* node = Show(bow, ZivaBowEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(editorpages::Probe(*node, ID_MANIP_ROTATE).enabled);
    // The preview window looks in perspective, as the bow is seen.
    ASSERT_NE(GEditorHandler::GetPreviewWnd(1), nullptr);
    // The viewpoint is set before the preview command below, so that the rendering it starts
    // already uses the perspective view and angle.
    WorldViewPort* aim = GEditorHandler::GetPreviewWnd(0)->get_viewport();
    aim->set_type(WorldViewPort::WVP_Perspective);
    aim->set_raster_angle(kRainbowPreviewAngle);
    node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    // Asked for again after the command instead of reusing the earlier pointer.
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    // Guards the two indexed reads below. The bow is expected first although the sky entered the
    // scene before it.
    ASSERT_EQ(port->rendering_list().getCount(), 2);
    EXPECT_EQ(port->rendering_list().at(0), &bow);
    EXPECT_EQ(port->rendering_list().at(1), sky);
    EXPECT_EQ(port->get_renderer_type(), RendererType::SoftwarePixel);
    // Rendering goes on after the command returns, so messages are pumped until it ends; the
    // objects being drawn are taken away below.
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return !port->rendering_running(); }));

    editor.set_new_object(nullptr, false, true);
    // The scene must not keep the address of a fixture member, so the bow is taken out before the
    // fixture is destroyed.
    G3D_Object::Scene()->remove(&bow);
    GStreamable::destroy(sky);
}
