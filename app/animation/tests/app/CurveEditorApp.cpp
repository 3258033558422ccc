// The curve editor in a frame window on a screen of its own: an object
// whose position track has keys at 0, 30 and 60 on a film 0 to 49 at frame
// 20, its X, Y and Z channels marked in the tree, statistics on and the key
// at 30 of X selected. Once shown it says how many buttons and pictures the
// tool bar has ("BUTTONS", "PICTURES"), whether "Select key" is checked
// ("SELECT"), the listed channels ("LISTED"), where the curves area lies
// ("AREA": left top right bottom on the screen), then "READY", "VIEW ..."
// and "SHOWN"; "close" ends the program.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/animation/CurveEditorContexts.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/GEditorHandler.h"
#include "app/keyframes/GCurveEditorTree.h"
#include "gui/application/GWinApp.h"
#include "gui/tests/app/ScriptedWinApp.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxframe.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"

#include <cstdio>

/// The object's position as its X, Y and Z channels.
class CurveAppPositionHandler : public GEditorHandler
{
public:
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override
    {
        // The scene is an object too; only the ball is animated.
        auto* object = g_cast<G3D_Object>(get_object());
        if (!object || object == G3D_Object::Scene())
            return;
        const char* names[] = {"X", "Y", "Z"};
        const RGB_Color colours[] = {GCurveEditor::getRColor(), GCurveEditor::getGColor(),
                                     GCurveEditor::getBColor()};
        for (int c = 0; c < 3; ++c)
            tracks->append(new TrackServiceItem(&object->get_position_track(),
                                                new RangedVectorTrackDivider(c), names[c],
                                                colours[c]));
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(CurveAppPositionHandler, GEditorHandler, nullptr)

namespace
{
GEditorRegistrator gCurveAppRegistration(&CurveAppPositionHandler::gMetaClass_,
                                         &G3D_Object::gMetaClass_);

class CurveEditorApp : public mrvtest::ScriptedWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hAppModule)
            return FALSE;
        MovieController::Set(&m_controller);
        m_controller.setFrameRange(0, 49, false);
        m_controller.setCurrentFrame(20, GAnimationTrack::first_field);
        G3D_Object::SetScene(m_scene);
        m_object = new G3D_Object;
        m_object->set_label("Ball");
        m_scene->insert(m_object);
        GAnimationTrack& track = m_object->get_position_track();
        track.insert_key(new GVector3DAnimatableParameter(0, Vector3D(0, 20, -40)));
        track.insert_key(new GVector3DAnimatableParameter(30, Vector3D(60, -10, 10)));
        track.insert_key(new GVector3DAnimatableParameter(60, Vector3D(-20, 50, 70)));
        m_main.collect_actions();
        m_curves.Init();
        GCurveEditor::Init();

        auto* main = new CFrameWnd;
        if (!main->Create(nullptr, "Curve Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          CRect(0, 0, 720, 480)))
            return FALSE;
        m_pMainWnd = main;
        GCurveEditor& editor = GCurveEditor::getEditor();
        if (!editor.Create(nullptr, "Curve Editor", WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 440),
                           main, 1))
            return FALSE;
        editor.ShowWindow(SW_SHOW);
        GCurveEditorSceneTree& tree = editor.getTree()->getSceneTree();
        tree.updateObjectTree();
        tree.expand_all();
        tree.traverse_tree(
            [](GTreeCtrl& t, HTREEITEM item, void*)
            {
                auto* node = static_cast<GCurveEditorSceneTree&>(t).nodeOf(item);
                // The object's channels, not the scene's colours.
                const GString text(LPCSTR(t.GetItemText(item)));
                if (node && node->kind == GCurveEditorSceneTree::CENode::Track &&
                    (text == GString("X") || text == GString("Y") || text == GString("Z")))
                    t.mark_item(item, true);
                return true;
            },
            nullptr);
        tree.listMarkedTracks();
        editor.getCurvesArea()->setPosition(CRect(-20, 90, 80, -60));
        editor.setShowStatistic(true);
        for (long i = 0; i < editor.getTrackServices()->getCount(); ++i)
            if (editor.getTrackServices()->at(i)->get_name() == GString("X"))
                editor.setSelectedService(editor.getTrackServices()->at(i));
        editor.setSelectedFrame(30);
        editor.updateControlsAndDialogs();
        new GWinThread(&mrvtest::CloseOnCommand, main->m_hWnd);
        return TRUE;
    }

    bool shown() override
    {
        GCurveEditor& editor = GCurveEditor::getEditor();
        if (!editor.m_hWnd || !editor.IsWindowVisible() || !editor.getCurvesArea())
            return false;
        CWnd* bar = editor.GetDlgItem(GCurveEditor::kToolBarId);
        if (bar && bar->SendMessage(TB_ISBUTTONCHECKED, m_curves.get_id("SelectKeyContext")))
            return true;
        askAgain(); // the bar shows the tool's check at a later idle
        return false;
    }
    void announce() override
    {
        GCurveEditor& editor = GCurveEditor::getEditor();
        CWnd* bar = editor.GetDlgItem(GCurveEditor::kToolBarId);
        const unsigned select = m_curves.get_id("SelectKeyContext");
        auto pictures = HIMAGELIST(bar->SendMessage(TB_GETIMAGELIST));
        std::printf("BUTTONS %d\nPICTURES %d\nSELECT %d\n", int(bar->SendMessage(TB_BUTTONCOUNT)),
                    pictures ? ImageList_GetImageCount(pictures) : 0,
                    int(bar->SendMessage(TB_ISBUTTONCHECKED, select)));
        std::printf("LISTED");
        for (long i = 0; i < editor.getTrackServices()->getCount(); ++i)
            std::printf(" %s", editor.getTrackServices()->at(i)->get_name().c_str());
        std::printf("\n");
        RECT r{};
        ::GetWindowRect(editor.getCurvesArea()->m_hWnd, &r);
        std::printf("AREA %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom));
        mrvtest::AnnounceView(m_pMainWnd->m_hWnd);
    }

    int ExitInstance() override
    {
        GCurveEditor& editor = GCurveEditor::getEditor();
        if (editor.m_hWnd)
            editor.DestroyWindow();
        G3D_Object::SetScene(nullptr);
        GStreamable::destroy(m_scene);
        MovieController::Set(nullptr);
        return ScriptedWinApp::ExitInstance();
    }

private:
    MovieController m_controller;
    G3D_Scene* m_scene = new G3D_Scene;
    G3D_Object* m_object = nullptr;
    ContextManager m_main;
    CurveEditorContextManager m_curves;
};

CurveEditorApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
