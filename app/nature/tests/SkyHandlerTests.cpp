// The sky and a cloud layer in a property editor of the command-test
// scene: their trees, the sky gradient page's depth and horizon, the
// gradient written back only when the view changed, the switches, the
// drift and star conversions, and the drift preview: the layer or sky
// alone in the preview window, the noise on its own clock while it plays,
// and a sky deleted mid-preview stopping the player first.
#include "app/nature/CloudHandlers.h"
#include "app/nature/GradientHandler.h"
#include "app/nature/NoisePages.h"
#include "app/object_nodes/SkyHandlers.h"

#include "app/AppResource.h"
#include "app/controls/ArrowEdit.h"
#include "app/editor/PreviewViewPort.h"
#include "app/nature/CGradientEditor.h"
#include "app/object_nodes/SkyGradientEditor.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "image/ColorCollections.h"
#include "image/PixelMap.h"
#include "platform/program/MessagePump.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/shaders/CloudsNoise.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/viewports/GProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Drives the property editor over a sky, or a lone cloud layer, and compares what the pages show
// with what the object stores. The fixture owns both objects. A test shows a node, types or drags
// on its page, then steps to another node and back so that the page is built again from the
// object. Edits are counted in undo steps. The preview tests send the preview command and pump
// messages until rendering ends or a frame has played, and teardown ends the player and the window
// before the objects go.
constexpr double kSkyTestPi = 3.14159265358979323846;

// Lists the direct children in their order, by class name. A node without a collection gives an
// empty list, and grandchildren are not visited.
std::vector<std::string> SkyChildClasses(GEditorHandler& node)
{
    std::vector<std::string> names;
    if (GEditorHandlerCollection* children = node.get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            names.emplace_back(children->at(i)->getMetaClass()->getName());
    return names;
}

struct SkyPages : editorpages::EditorPages
{
    SkyPages() : sky(new NewSkyWithClouds(1000.0f, 90.0f)) {}
    // The order matters: the player may still be moving the clouds and the window's rendering list
    // may still hold the sky or the layer, so both end before the editor lets go and the objects
    // are destroyed. Either pointer can be null here: layer in the tests that make none, sky after
    // the test that deletes it.
    ~SkyPages() override
    {
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
        editor.set_new_object(nullptr, false, true);
        GStreamable::destroy(sky);
        GStreamable::destroy(layer);
    }
    // Needs a gradient page to be current. The cloud colours' page and the sky's own gradient page
    // both pass the cast, so the drag helpers work on either.
    CGradientView& View()
    {
        auto* page = dynamic_cast<CGradientEditor*>(Page());
        EXPECT_NE(page, nullptr);
        return page->gradient_view();
    }
    /// A drag with the mouse across the view between two columns.
    void Drag(int fromX, int toX, int y = 5)
    {
        // The messages are sent, not posted, so the whole edit is done when this returns. The
        // default row 5 lies on the colour band; a row from StripY() lies on the strip of key
        // markers.
        CGradientView& view = View();
        view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, y));
        view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, y));
        view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(toX, y));
    }
    // A row three pixels above the lower edge, where keys are picked up and moved instead of
    // painted: a view 40 pixels high gives 37.
    int StripY()
    {
        CRect r;
        View().GetClientRect(&r);
        return r.bottom - 3;
    }
    int ViewWidth()
    {
        CRect r;
        View().GetClientRect(&r);
        return r.Width();
    }

    NewSkyWithClouds* sky;
    // Stays null until a test makes a layer; from then on the fixture destroys it.
    Clouds* layer = nullptr;
};
} // namespace

TEST_F(SkyPages, TheSkysTreeHoldsItsPartsAndTheCloudsTheirNoiseAndColours)
{
    ASSERT_NE(Show(*sky, GSkyEditorHandler::gMetaClass_), nullptr);
    GEditorHandler* root = editor.get_root_handler();
    std::vector<std::string> first = SkyChildClasses(*root);
    // Only the first four children are compared, so further ones may follow. With fewer than four,
    // resize adds empty names and the comparison fails without reading past the end.
    first.resize(4);
    EXPECT_EQ(first, (std::vector<std::string>{"GSkyHandler", "GCloudsHandler", "GStarsHandler",
                                               "GCloudsBlowingHandler"}));
    GEditorHandler* clouds = Node(GCloudsHandler::gMetaClass_);
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(SkyChildClasses(*clouds),
              (std::vector<std::string>{"Noise2DParametresHandler", "GGradientHandler"}));
    // Addresses are compared, so the node must edit the sky's own noise and not a copy. The cast
    // gives both sides the same base type.
    EXPECT_EQ(clouds->get_subnodes()->at(0)->get_object(),
              static_cast<GObject*>(sky->get_cloud_noise()));
    EXPECT_EQ(clouds->get_subnodes()->at(1)->get_object(), sky->get_cloud_color());
    EXPECT_EQ(Node(GCloudsBlowingHandler::gMetaClass_)->get_object(), &sky->get_clouds());

    // The editor moves from the sky to a second root object while the sky stays alive in the
    // fixture. A lone layer has its own handler class but the same two children as the clouds of a
    // sky.
    layer = new Clouds;
    Show(*layer, GCloudsEditorHandler::gMetaClass_);
    EXPECT_EQ(SkyChildClasses(*editor.get_root_handler())[0], "GCloudsLayerHandler");
    GEditorHandler* layerNode = Node(GCloudsLayerHandler::gMetaClass_);
    ASSERT_NE(layerNode, nullptr);
    EXPECT_EQ(SkyChildClasses(*layerNode),
              (std::vector<std::string>{"Noise2DParametresHandler", "GGradientHandler"}));
}

TEST_F(SkyPages, TheGradientPageShowsDepthAndHorizonAndRefusesTooDeepAGradient)
{
    ASSERT_NE(Show(*sky, GSkyHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<CSkyGradientEditor*>(Page()), nullptr);
    EXPECT_EQ(View().getMaxN(), CSkyGradientEditor::kSkyGradientStops);
    EXPECT_TRUE(Enter(IDC_SKY_HORIZON_ANGLE, "-10"));
    float horizon = 0, depth = 0;
    sky->get_sky_params(horizon, depth);
    // The page takes degrees and the sky keeps a fraction of 90: -10 becomes -0.111, and a depth
    // of 90 becomes 1.
    EXPECT_FLOAT_EQ(horizon, -10.0f / 90.0f);
    // Leaving the node and coming back rebuilds the page, so the text checked next is converted
    // from the stored fraction and is not just what was typed.
    Node(GStarsHandler::gMetaClass_);
    Node(GSkyHandler::gMetaClass_);
    EXPECT_EQ(Text(IDC_SKY_HORIZON_ANGLE), "-10");
    EXPECT_TRUE(Enter(IDC_SKY_GRADIENT_DEPTH, "90"));
    sky->get_sky_params(horizon, depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    const int prompts = editorpages::Prompts();
    // One past the limit of 90: the user gets exactly one prompt and the depth stays at 1.
    Enter(IDC_SKY_GRADIENT_DEPTH, "91");
    EXPECT_EQ(editorpages::Prompts(), prompts + 1);
    sky->get_sky_params(horizon, depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST_F(SkyPages, TheGradientIsWrittenOnlyWhenTheViewChangedAndErasingRestoresTheSkysEnds)
{
    OrderedColorCollection& colours = sky->getSkyColorCollection();
    // The end colours are copied by value now, because erasing the keys later replaces the
    // contents of this live collection.
    const RGB_Color first = colours.at(0)->color;
    const RGB_Color last = colours.at(colours.getCount() - 1)->color;
    ASSERT_NE(Show(*sky, GSkyHandler::gMetaClass_), nullptr);
    // A gradient changed elsewhere is not overwritten by a depth edit.
    colours.insert(new OrderedColor(RGB_Color(1, 2, 3), 0.3));
    // Taken after the insert, so it holds a key that the page, shown earlier, has never read. If
    // the depth edit wrote the view's gradient back, that key would be lost and the comparison
    // would fail.
    OrderedColorCollection changed(colours);
    EXPECT_TRUE(Enter(IDC_SKY_GRADIENT_DEPTH, "45"));
    EXPECT_TRUE(colours == changed);
    // Erasing every key leaves the sky's own ends, in one step.
    Node(GStarsHandler::gMetaClass_);
    // Coming back makes the view read the gradient again, now with the inserted key.
    Node(GSkyHandler::gMetaClass_);
    const int steps = Steps();
    static_cast<CGradientEditor*>(Page())->SetState(CGradientEditor::Ruber);
    // From the first column to the last, so that the eraser passes over all the keys in a single
    // press.
    Drag(0, ViewWidth() - 1);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(colours.getCount(), 2);
    EXPECT_EQ(colours.at(0)->color, first);
    EXPECT_EQ(colours.at(1)->color, last);
    // Undo gives back the keys as the view held them: on its slots.
    undo.Undo();
    ASSERT_EQ(colours.getCount(), 3);
    EXPECT_EQ(colours.at(1)->color, RGB_Color(1, 2, 3));
    // The inserted key was at 0.3, which is 14.7 of the view's 49 steps. It went to slot 15, so
    // undo gives 15/49, about 0.306, and not 0.3.
    EXPECT_EQ(colours.at(1)->position, 15.0 / 49.0);
}

TEST_F(SkyPages, ABrushDragOnTheCloudColoursIsOneStepThatUndoRestores)
{
    ASSERT_NE(Show(*sky, GGradientHandler::gMetaClass_), nullptr);
    OrderedColorCollection before(*sky->get_cloud_color());
    auto* page = dynamic_cast<CGradientEditor*>(Page());
    ASSERT_NE(page, nullptr);
    // A colour set by hand, so that the painted keys can be recognised afterwards. No tool is
    // chosen: the view paints as it is first shown.
    page->color_button().set_color(RGB_Color(10, 200, 30));
    const int steps = Steps();
    Drag(ViewWidth() / 3, ViewWidth() / 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(*sky->get_cloud_color() == before);
    bool painted = false;
    // Which slots the drag covers depends on the width of the view, so the colour is looked for in
    // all keys and not at a fixed index.
    for (long i = 0; i < sky->get_cloud_color()->getCount(); ++i)
        painted |= sky->get_cloud_color()->at(i)->color == RGB_Color(10, 200, 30);
    EXPECT_TRUE(painted);
    undo.Undo();
    EXPECT_TRUE(*sky->get_cloud_color() == before);
    // A key dropped back on its own slot makes no step.
    Drag(0, 0, StripY());
    // Undo has already taken the brush step away, so the count to match is the one from before the
    // brush drag.
    EXPECT_EQ(Steps(), steps);
}

TEST_F(SkyPages, SwitchingAsksWithOneAndTogglesWithZero)
{
    ASSERT_NE(Show(*sky, GSkyEditorHandler::gMetaClass_), nullptr);
    struct
    {
        const GMetaClass& node;
        // Reads the state from the sky at each call, so the same entry serves before and after a
        // toggle.
        std::function<bool()> on;
    } switches[] = {
        {GSkyHandler::gMetaClass_, [&] { return sky->getSkyDrawState(); }},
        {GCloudsHandler::gMetaClass_, [&] { return sky->get_draw_clouds_state(); }},
        {GStarsHandler::gMetaClass_, [&] { return sky->getStarsDrawState(); }},
        {GCloudsBlowingHandler::gMetaClass_,
         [&] { return sky->get_clouds().getBlowingEnableState(); }},
    };
    for (auto& s : switches)
    {
        SCOPED_TRACE(s.node.getName());
        GEditorHandler* node = Node(s.node);
        ASSERT_NE(node, nullptr);
        const bool was = s.on();
        // With 1 the node only answers, 0 for on and 1 for off. With 0 it toggles and answers in
        // the same way for the new state: a part that was on gives 0, then 1, and is off
        // afterwards.
        EXPECT_EQ(node->turn_off(1), was ? 0 : 1);
        EXPECT_EQ(s.on(), was);
        EXPECT_EQ(node->turn_off(0), was ? 1 : 0);
        EXPECT_EQ(s.on(), !was);
        // A second toggle puts the part back, so the next row starts from an unchanged sky.
        node->turn_off(0);
        EXPECT_EQ(s.on(), was);
    }
}

TEST_F(SkyPages, DriftAndStarsConvertBetweenPageAndObject)
{
    ASSERT_NE(Show(*sky, GCloudsBlowingHandler::gMetaClass_), nullptr);
    CloudsNoise& noise = sky->get_clouds();
    const struct
    {
        // The page shows degrees and the noise stores radians, turned by a quarter: stored is
        // shown minus 90, wrapped to a full turn. So 0 becomes -90, which wraps to 270 degrees or
        // 3*pi/2, and 270 becomes 180 degrees or pi.
        const char* shown;
        double stored;
    } azimuths[] = {{"90", 0.0}, {"0", 3 * kSkyTestPi / 2}, {"270", kSkyTestPi}};
    for (const auto& a : azimuths)
    {
        SCOPED_TRACE(a.shown);
        EXPECT_TRUE(Enter(IDC_CLOUDS_BLOWING_AZIMUTH, a.shown));
        EXPECT_NEAR(noise.getDriftAzimut(), a.stored, 1e-6);
        Node(GStarsHandler::gMetaClass_);
        Node(GCloudsBlowingHandler::gMetaClass_);
        EXPECT_NEAR(Number(IDC_CLOUDS_BLOWING_AZIMUTH), std::atof(a.shown), 1e-4);
    }
    EXPECT_TRUE(Enter(IDC_CLOUDS_BLOWING_VELOCITY, "20"));
    // The velocity is scaled by 200 between page and noise: 20 shown is 0.1 stored.
    EXPECT_NEAR(double(noise.getDriftVelocity()), 0.1, 1e-7);
    Node(GStarsHandler::gMetaClass_);
    Node(GCloudsBlowingHandler::gMetaClass_);
    EXPECT_NEAR(Number(IDC_CLOUDS_BLOWING_VELOCITY), 20.0, 1e-4);
    const double azimuth = noise.getDriftAzimut();
    // Above a full turn the entry is refused and the noise keeps the direction it had.
    EXPECT_FALSE(Enter(IDC_CLOUDS_BLOWING_AZIMUTH, "361"));
    EXPECT_EQ(noise.getDriftAzimut(), azimuth);

    Node(GStarsHandler::gMetaClass_);
    // The seed is a whole number and the fraction is cut off, not rounded: 7.9 gives 7 and not 8.
    EXPECT_TRUE(Enter(IDC_STARS_SEED, "7.9"));
    EXPECT_EQ(sky->getStarsRandomSeed(), 7);
}

namespace
{
/// Stands in for the view ports' arrow, noting what the field tells it.
struct NotedCompanion : GArrowEditCompanion
{
    void field_focused(GArrowEdit& edit) override { focused = &edit; }
    void field_committed(GArrowEdit& edit) override { committed = GNumEdit::get_double(edit); }
    void field_destroyed(GArrowEdit& edit) override { destroyed = &edit; }
    // Kept only for comparing addresses; the field may already be gone when they are checked.
    GArrowEdit* focused = nullptr;
    GArrowEdit* destroyed = nullptr;
    // A start value that differs from the 45 typed in the test, so a missing call shows.
    double committed = -1;
};
NotedCompanion gNotedCompanion;
GArrowEditCompanion* FindNotedCompanion()
{
    return &gNotedCompanion;
}
} // namespace

TEST_F(SkyPages, TheDriftAzimuthIsADirectionFieldThatTellsTheArrow)
{
    ASSERT_NE(Show(*sky, GCloudsBlowingHandler::gMetaClass_), nullptr);
    // Install returns the finder that was in place, which is put back at the end so that later
    // tests do not reach this companion.
    const GArrowEditCompanion::Finder before =
        GArrowEditCompanion::FinderHook::Install(&FindNotedCompanion);
    CWnd* item = Page()->GetDlgItem(IDC_CLOUDS_BLOWING_AZIMUTH);
    ASSERT_NE(item, nullptr);
    // The permanent lookup returns the page's own control object and not a temporary wrapper, so
    // the cast sees its real class.
    auto* field = dynamic_cast<GArrowEdit*>(CWnd::FromHandlePermanent(item->GetSafeHwnd()));
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    EXPECT_EQ(gNotedCompanion.focused, field);
    EXPECT_TRUE(Enter(IDC_CLOUDS_BLOWING_AZIMUTH, "45"));
    EXPECT_EQ(gNotedCompanion.committed, 45.0);
    // Leaving the node destroys the page and its fields, which is what the companion must hear
    // about.
    Node(GStarsHandler::gMetaClass_);
    EXPECT_EQ(gNotedCompanion.destroyed, field);
    GArrowEditCompanion::FinderHook::Install(before);
}

TEST_F(SkyPages, WithBlowingOffThePreviewIsDisabled)
{
    GEditorHandler* node = Show(*sky, GCloudsBlowingHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    sky->get_clouds().setBlowingEnableState(false);
    EXPECT_FALSE(editorpages::Probe(*node, ID_PE_SHOW_PREVIEW).enabled);
    // The command is sent although it is disabled: the handler itself must refuse it and start no
    // player.
    node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    sky->get_clouds().setBlowingEnableState(true);
    EXPECT_TRUE(editorpages::Probe(*node, ID_PE_SHOW_PREVIEW).enabled);
}

TEST_F(SkyPages, TheSkyPreviewKeepsACameraWithAViewAngle)
{
    GEditorHandler* root = Show(*sky, GSkyEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    // Asks with 1 because no preview has been shown yet; the camera has to be in place before the
    // command runs.
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    CameraParameters_Info own(Vector3D(5, 5, 5), Vector3D(0, 1, 0), Vector3D(0, 0, 1), 2.0f, 0.5f);
    port->camera(own);
    editor.make_current(root);
    root->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    const CameraParameters_Info kept = port->getCameraInfo();
    // The angle of 0.5 set above survives. Without a camera of its own the port gets pi/3, as the
    // next test shows.
    EXPECT_FLOAT_EQ(kept.angle, 0.5f);
    EXPECT_NEAR(kept.position.y, own.position.y, 1e-4);
    ASSERT_EQ(port->rendering_list().getCount(), 1);
    EXPECT_EQ(port->rendering_list().at(0), sky);
}

TEST_F(SkyPages, ThePreviewPaintsTheSkysGradient)
{
    GEditorHandler* root = Show(*sky, GSkyEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    // Without the clouds, their noise cannot be taken for a change in the gradient.
    sky->set_draw_clouds_state(false);
    root->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    WorldViewPort* port = GEditorHandler::GetPreviewWnd(0)->get_viewport();
    ASSERT_NE(port, nullptr);
    EXPECT_FLOAT_EQ(port->getCameraInfo().angle, float(kSkyTestPi / 3));
    // The render begun by the command has to end first. The list is then drawn again with
    // background rendering off and waited for, so the picture is complete when its pixels are
    // read.
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return !port->rendering_running(); }));
    port->background_rendering(false);
    port->draw_list(port->rendering_list(), true);
    port->wait_rendering();
    PixelMap* picture = port->get_picture(false);
    ASSERT_NE(picture, nullptr);
    // Looking at the horizon: the sky's horizon colour low, bluer higher up.
    const int x = picture->get_width() / 2;
    const RGB_Color low = picture->get_pixel(x, picture->get_height() - 2);
    const RGB_Color high = picture->get_pixel(x, 1);
    EXPECT_NE(low, high);
    EXPECT_NE(high, RGB_Color(0, 0, 0));
}

TEST_F(SkyPages, ADriftPreviewPlaysTheLayerAloneOnTheNoisesOwnClock)
{
    layer = new Clouds;
    GEditorHandler* node = Show(*layer, GCloudsBlowingHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    CloudsNoise& noise = layer->get_clouds();
    // With drift off the preview command would be refused and no player would start.
    noise.setBlowingEnableState(true);
    node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    auto* player = dynamic_cast<CloudsDriftPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(noise.get_use_global_time());
    WorldViewPort* port = GEditorHandler::GetPreviewWnd(0)->get_viewport();
    ASSERT_EQ(port->rendering_list().getCount(), 1);
    EXPECT_EQ(port->rendering_list().at(0), layer);
    // The player advances only while messages are handled, so the test pumps them until a first
    // frame has played.
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->frame() >= 1; }));
    CAnimationPlayer::StopRun();
    CAnimationPlayer::SetAnimationPlayer(nullptr);
    // Removing the player gives the noise back to the global time; otherwise the clouds would stay
    // on the preview's clock.
    EXPECT_TRUE(noise.get_use_global_time());
}

TEST_F(SkyPages, DeletingTheSkyMidPreviewStopsThePlayerFirst)
{
    GEditorHandler* node = Show(*sky, GCloudsBlowingHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    sky->get_clouds().setBlowingEnableState(true);
    node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
    auto* player = dynamic_cast<CloudsDriftPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
    ASSERT_NE(player, nullptr);
    WorldViewPort* port = GEditorHandler::GetPreviewWnd(0)->get_viewport();
    EXPECT_EQ(port->rendering_list().at(0), sky);
    EXPECT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->frame() >= 1; }));
    // Only the editor lets go here. The player and the window's rendering list still refer to the
    // sky, so destroying it has to stop the player. The local player pointer is not used after
    // this.
    editor.set_new_object(nullptr, false, true);
    GStreamable::destroy(sky);
    // Keeps the fixture's destructor from destroying the sky a second time.
    sky = nullptr;
    EXPECT_EQ(CAnimationPlayer::GetAnimationPlayer(), nullptr);
    EXPECT_FALSE(CAnimationPlayer::IsRunning());
}
