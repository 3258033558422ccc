// The caption of a pane's view port in the scene window: its text and
// colour follow what the view port shows and whether it is disabled, its
// menu offers the views, the scene's cameras and the shadow maps no view
// shows, a chosen entry runs the view-port command on this view port, and
// double clicks enable, duplicate or show the view alone; nothing of it
// while the view port is locked.
#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/frame/LayoutStruct.h"
#include "app/frame/MainFrame.h"
#include "app/frame/SplitterFrame.h"
#include "app/viewports/SplitterViewPort.h"
#include "platform/mfc/afximpl.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CSceneTemplate.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/module/Scene3DResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
void PumpThroughApp()
{
    MSG m;
    // PM_NOREMOVE only looks: the message stays queued for AfxPumpMessage to take and dispatch.
    // Since it is called only while a message waits, it does not block, and the loop ends once the
    // queue is empty.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage(&m);
}

/// Ctrl held while it lives (the key state follows once its message is
/// taken).
struct CtrlHeld
{
    CtrlHeld()
    {
        MrvInjectKey(VK_CONTROL, TRUE);
        PumpThroughApp();
    }
    // The release is pumped too, so code after the scope sees the key up. Give the object a scope
    // of its own: if it lived on, the next plain double click or menu would still count as one
    // with Ctrl.
    ~CtrlHeld()
    {
        MrvInjectKey(VK_CONTROL, FALSE);
        PumpThroughApp();
    }
};

/// The entries of a menu in order; a separator reads "-".
std::vector<std::string> Entries(CMenu& menu)
{
    std::vector<std::string> entries;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
    {
        CString text;
        menu.GetMenuString(i, text, MF_BYPOSITION);
        // The separator is known by its command ID 0, not by its text, so a command with ID 0
        // would read as "-" too.
        entries.push_back(menu.GetMenuItemID(int(i)) == 0 ? "-" : std::string(text));
    }
    return entries;
}

// Counts by walking the iterator. The caller compares a count from before with one from after, so
// the number of view ports already there does not matter.
int ViewPortCount()
{
    int n = 0;
    for (WorldViewPort_Iterator it(true); it(); ++it)
        ++n;
    return n;
}

// Both are points for ProcessLButtonDblClk: it handles the first and returns nonzero, and returns
// 0 for the second, which misses the caption.
const CPoint kInCaption(5, 5), kBelowCaption(60, 80);

/// The main window with the scene window in four panes; the first shows
/// the top view, and the scene has two cameras.
struct Panes : SceneFixture
{
    Panes()
    {
        frame = new CMainFrame;
        EXPECT_TRUE(frame->LoadFrameAndMenu(IDR_MAINFRAME, IDR_MRVTYPE));
        frame->MoveWindow(0, 0, 640, 480);
        frame->ShowWindow(SW_SHOW);
        // Set before CreateNewFrame: with no parent frame given, MFC makes a new MDI child under
        // the application's main window.
        app.m_pMainWnd = frame;
        // The scene window's class for this one frame, as the application
        // opens it.
        CRuntimeClass* frames = tmpl->SetFrameClass(RUNTIME_CLASS(GSplitterFrame));
        scene = dynamic_cast<GSplitterFrame*>(tmpl->CreateNewFrame(doc, nullptr));
        tmpl->SetFrameClass(frames);
        // If no frame of this class came back, scene and port stay null, and the ASSERT_NE that
        // opens each test stops it before port is used.
        if (scene)
        {
            tmpl->InitialUpdateFrame(scene, doc, TRUE);
            scene->AttachLayout(LayoutStruct::kQuad);
            port = scene->getViewPort(0);
        }
        // The order of insertion is the order in the menu: Cam A becomes entry FirstCamera and Cam
        // B FirstCamera + 1. Their centres differ, (100, -300, 50) and (200, -300, 50).
        for (int i = 0; i < 2; ++i)
        {
            cameras[i] = new Camera;
            cameras[i]->set_label(i == 0 ? "Cam A" : "Cam B");
            cameras[i]->set_center(Vector3D(100.0 * (i + 1), -300, 50));
            doc->insert(cameras[i]);
        }
        PumpThroughApp();
    }
    ~Panes() override
    {
        undo.flush();
        // Destroying the main window takes the scene window and its view ports with it, and an MFC
        // frame deletes itself at its end. So frame is not deleted here, and neither scene nor
        // port may be used afterwards.
        frame->DestroyWindow();
        PumpThroughApp();
        app.m_pMainWnd = main;
    }
    std::string Caption()
    {
        CString text;
        port->GetCaptionText(text);
        return std::string(text);
    }
    CMainFrame* frame = nullptr;
    GSplitterFrame* scene = nullptr;
    SplitterViewPort* port = nullptr;
    Camera* cameras[2] = {};
};
} // namespace

TEST_F(Panes, TheCaptionShowsWhatTheViewPortLooksThroughAndWhetherItIsDisabled)
{
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->get_type(), WorldViewPort::WVP_Top);
    const struct
    {
        const char* what;
        bool disabled;
        Camera* through;
        const char* caption;
        COLORREF colour;
    } states[] = {
        {"top", false, nullptr, "Top", 0xF5F5F5},
        {"disabled top", true, nullptr, "Top / Disabled", 0xC8C8C8},
        {"through a camera", false, cameras[0], "Cam A", 0xF5F5F5},
        // The view keeps the camera's perspective.
        {"detached again", false, nullptr, "Perspective", 0xF5F5F5},
    };
    // The rows run on one view port and build on each other. The first and last both attach
    // nullptr without disabling, yet the first reads "Top" and the last "Perspective", because the
    // row between went through a camera. Reordering them changes the expected captions.
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.what);
        port->disable_viewport(state.disabled);
        port->AttachToObject(state.through);
        EXPECT_EQ(Caption(), state.caption);
        CString window;
        port->GetWindowText(window);
        EXPECT_EQ(std::string(window), state.caption);
        EXPECT_EQ(port->GetCaptionColor(), state.colour);
    }
    EXPECT_EQ(cameras[0]->GetWVP(1), nullptr);
}

TEST_F(Panes, TheMenuOfADisabledViewEndsAtSaveAndAnEnabledOneOffersViewsAndCameras)
{
    ASSERT_NE(port, nullptr);
    const std::vector<std::string> common = {"Maximize",       "Disabled",  "Duplicate",    "-",
                                             "Show Axes",      "Show Grid", "Customize...", "-",
                                             "Save Picture..."};
    port->disable_viewport(true);
    {
        CMenu menu;
        ASSERT_TRUE(port->BuildCaptionMenu(menu));
        EXPECT_EQ(Entries(menu), common);
        EXPECT_EQ(port->camera_count(), 0);
        EXPECT_EQ(port->shadow_map_count(), 0);
    }
    port->disable_viewport(false);
    std::vector<std::string> views = common;
    // A separator and the seven standard views follow the common part. The cameras come straight
    // after "Perspective" with no separator of their own.
    for (const char* view : {"-", "Top", "Bottom", "Front", "Back", "Left", "Right", "Perspective"})
        views.push_back(view);
    for (bool ctrl : {false, true})
    {
        SCOPED_TRACE(ctrl);
        // Holds Ctrl in the second pass only. It is declared before the menu, so the key is down
        // while the menu is built and up again when the pass ends.
        std::unique_ptr<CtrlHeld> held(ctrl ? new CtrlHeld : nullptr);
        CMenu menu;
        ASSERT_TRUE(port->BuildCaptionMenu(menu));
        std::vector<std::string> expected = views;
        expected.push_back(ctrl ? "  as Cam A" : "Cam A");
        expected.push_back(ctrl ? "  as Cam B" : "Cam B");
        EXPECT_EQ(Entries(menu), expected);
        EXPECT_EQ(port->camera_count(), 2);
        EXPECT_EQ(port->attach_mode(), !ctrl);
    }
    // Locked: no menu and no command.
    port->lock_viewport(true);
    CMenu none;
    EXPECT_FALSE(port->BuildCaptionMenu(none));
    EXPECT_EQ(port->CallCaptionPopUpMenu(CPoint(10, 10)), 0);
    EXPECT_FALSE(port->OnCaptionPopUpMenuCmd(ID_WVP_VIEW_BOTTOM));
    EXPECT_EQ(port->get_type(), WorldViewPort::WVP_Top);
    port->lock_viewport(false);
}

TEST_F(Panes, ChoosingACameraAttachesOrWithCtrlCopiesItsViewAndAGoneCameraDoesNothing)
{
    ASSERT_NE(port, nullptr);
    WorldViewPort* other = scene->getViewPort(1);
    // The commands act on the pane whose caption was used, not on the
    // active one.
    if (CFrameWnd* parent = other->GetParentFrame())
        parent->SetActiveView(other);
    {
        CMenu menu;
        ASSERT_TRUE(port->BuildCaptionMenu(menu));
    }
    // The menu is already gone: the view port resolves the number itself. FirstCamera + 1 means
    // index 1, so cameras[1], "Cam B".
    EXPECT_TRUE(port->OnCaptionPopUpMenuCmd(SplitterViewPort::FirstCamera + 1));
    EXPECT_EQ(port->get_owner(), cameras[1]);
    EXPECT_EQ(other->get_owner(), nullptr);
    EXPECT_EQ(Caption(), "Cam B");
    // The step goes to the view port's own undo buffer, whose current index runs 0, 1, 2 over the
    // three commands that succeed. The document's buffer stays at -1.
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);
    // A standard view from the menu detaches it again.
    EXPECT_TRUE(port->OnCaptionPopUpMenuCmd(ID_WVP_VIEW_FRONT));
    EXPECT_EQ(port->get_owner(), nullptr);
    EXPECT_EQ(Caption(), "Front");
    EXPECT_EQ(port->undo_buffer().get_current(), 1);

    {
        // Ctrl counts when the menu is built, not when an entry is chosen: the key is up again
        // before the command below runs, and the view is still copied rather than attached.
        CtrlHeld ctrl;
        CMenu menu;
        ASSERT_TRUE(port->BuildCaptionMenu(menu));
    }
    EXPECT_TRUE(port->OnCaptionPopUpMenuCmd(SplitterViewPort::FirstCamera));
    EXPECT_EQ(port->get_owner(), nullptr);
    const CameraParameters_Info view(cameras[0]->GetParameters(0, 0));
    EXPECT_EQ(port->getCameraInfo().normal, view.normal);
    EXPECT_EQ(port->undo_buffer().get_current(), 2);

    // The list got shorter since the menu was built.
    GStreamable::destroy(cameras[1]);
    cameras[1] = nullptr;
    // The menu is not rebuilt here, so the number was valid when offered. With its camera gone the
    // command must return false and add no undo step.
    EXPECT_FALSE(port->OnCaptionPopUpMenuCmd(SplitterViewPort::FirstCamera + 1));
    EXPECT_EQ(port->undo_buffer().get_current(), 2);
    // Beyond the menu.
    EXPECT_FALSE(port->OnCaptionPopUpMenuCmd(SplitterViewPort::FirstCamera + 2));
    EXPECT_FALSE(port->OnCaptionPopUpMenuCmd(ID_WVP_VIEW_TOP - 1));
}

TEST_F(Panes, OnlyShadowMapsOfLitNonPointLightsThatNoViewShowsAreOffered)
{
    ASSERT_NE(port, nullptr);
    // Makes a light of this type, on or off, with shadows in use, and returns its shadow map. Of
    // the four calls below, the first meets every condition. The others each fail one: a point
    // light, a light switched off, and a map that pane 2 already shows.
    auto light = [&](UniformLightSource3D::LightType type, bool on)
    {
        auto* made = new UniformLightSource3D(type, false);
        doc->insert(made);
        made->powerOn(on);
        auto* map = new ShadowMap(made, true);
        map->use_shadow(1);
        made->get_shadows().insert(map);
        return map;
    };
    ShadowMap* offered = light(UniformLightSource3D::Spot, true);
    light(UniformLightSource3D::Point, true);
    light(UniformLightSource3D::Spot, false);
    ShadowMap* shown = light(UniformLightSource3D::Parallel, true);
    shown->AttachWVP(scene->getViewPort(2));
    EXPECT_EQ(SplitterViewPort::OfferedShadowMaps(), std::vector<ShadowMap*>{offered});

    CMenu menu;
    ASSERT_TRUE(port->BuildCaptionMenu(menu));
    ASSERT_EQ(port->shadow_map_count(), 1);
    EXPECT_EQ(Entries(menu).back(), std::string(offered->get_full_name().c_str()));
    // Shadow maps are numbered on from the cameras: two cameras take FirstCamera and FirstCamera +
    // 1, so the first map is FirstCamera + 2.
    EXPECT_TRUE(port->OnCaptionPopUpMenuCmd(SplitterViewPort::FirstCamera + 2));
    EXPECT_EQ(port->get_owner(), offered);
    EXPECT_EQ(Caption(), offered->get_full_name().c_str());
    shown->AttachWVP(nullptr);
    offered->AttachWVP(nullptr);
}

TEST_F(Panes, DoubleClicksOnTheCaptionEnableDuplicateOrShowTheViewAlone)
{
    ASSERT_NE(port, nullptr);
    port->disable_viewport(true);
    EXPECT_EQ(port->ProcessLButtonDblClk(0, kBelowCaption), 0);
    EXPECT_TRUE(port->viewport_disabled());
    // The double click that enables the view does only that: the scene window is still not in
    // single mode when this is asserted further down.
    EXPECT_NE(port->ProcessLButtonDblClk(0, kInCaption), 0);
    EXPECT_FALSE(port->viewport_disabled());

    const int before = ViewPortCount();
    {
        CtrlHeld ctrl;
        EXPECT_NE(port->ProcessLButtonDblClk(0, kInCaption), 0);
    }
    // Empties the queue before counting, so that a view port created through a posted message is
    // counted as well.
    PumpThroughApp();
    EXPECT_EQ(ViewPortCount(), before + 1);

    ASSERT_FALSE(scene->IsSingleMode());
    EXPECT_NE(port->ProcessLButtonDblClk(0, kInCaption), 0);
    EXPECT_TRUE(scene->IsSingleMode());
    {
        // While the view is shown alone, the first entry reads "Restore" in place of "Maximize".
        // The next double click then puts the panes back.
        CMenu menu;
        ASSERT_TRUE(port->BuildCaptionMenu(menu));
        EXPECT_EQ(Entries(menu).front(), "Restore");
    }
    EXPECT_NE(port->ProcessLButtonDblClk(0, kInCaption), 0);
    EXPECT_FALSE(scene->IsSingleMode());

    port->lock_viewport(true);
    EXPECT_EQ(port->ProcessLButtonDblClk(0, kInCaption), 0);
    EXPECT_FALSE(scene->IsSingleMode());
    port->lock_viewport(false);
}
