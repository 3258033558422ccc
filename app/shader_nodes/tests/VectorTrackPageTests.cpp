// The node of a trajectory edit: its page shows and edits one key of the
// edited path and writes only what was changed, a key number typed and
// left makes that key current, a linear path greys the TCB edits, the
// object commands are greyed, and Accept gives the object the edited path
// while Cancel keeps its old one; either way the object is selected and
// the path is gone.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/VTEHandler.h"

#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "platform/mfc/afxwin.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
struct StateUI : CCmdUI
{
    explicit StateUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    int enabled = -1;
};

int KeysMovedCount = 0;
void CountKeysMoved(GCallBackReason, void*, void*)
{
    ++KeysMovedCount;
}

/// An object whose path runs through three keys, at frames 0, 10 and 20,
/// and a trajectory edit of it with its node and page.
struct TrajectoryEdit : commandtest::SceneFixture
{
    TrajectoryEdit()
    {
        object->set_label("boat");
        doc->insert(object);
        GVector3DAnimationTrack& path = object->get_position_track();
        path.insert(new GVector3DAnimatableParameter(0, Vector3D(0, 0, 0)));
        path.insert(new GVector3DAnimatableParameter(10, Vector3D(1.23456789, 2, 0)));
        path.insert(new GVector3DAnimatableParameter(20, Vector3D(4, 0, 0)));
        VectorTrackEditor::RegisterCallback(VectorTrackEditor::KeysMoved, &CountKeysMoved, nullptr);
        KeysMovedCount = 0;
        EXPECT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                  nullptr, nullptr));
    }
    ~TrajectoryEdit() override
    {
        VectorTrackEditor::UnRegisterCallback(VectorTrackEditor::KeysMoved, &CountKeysMoved,
                                              nullptr);
        if (page)
            page->DestroyWindow();
        delete page;
        delete handler;
        host.DestroyWindow();
    }
    void Begin()
    {
        editor = new VectorTrackEditor(object, &object->get_position_track(), false);
        doc->insert(editor);
        editor->set_current_key(1);
        handler = new VTEHandler;
        handler->set_object(editor);
        page = static_cast<VectorTrackPage*>(handler->get_editor(&host));
        ASSERT_NE(page, nullptr);
        page->ShowWindow(SW_SHOW);
        handler->set_data(*page);
    }
    GVector3DAnimatableParameter& Key(int i)
    {
        return *static_cast<GVector3DAnimatableParameter*>(editor->get_edit_track().key_at(i));
    }
    std::string Text(int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return std::string(text);
    }
    int Enabled(UINT id)
    {
        StateUI ui(id);
        handler->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    }
    bool Selected(G3D_Object* o) { return CreateObjectSelectorItemFor(o)->isSelected(); }

    G3D_Object* object = new G3D_Object;
    VectorTrackEditor* editor = nullptr;
    VTEHandler* handler = nullptr;
    VectorTrackPage* page = nullptr;
    CWnd host;
};
} // namespace

TEST_F(TrajectoryEdit, ChangingOnlyTheTensionWritesOnlyTheTension)
{
    Begin();
    EXPECT_EQ(Text(IDC_VT_KEY), "1");
    EXPECT_EQ(Text(IDC_VT_FRAME), "10");
    page->SetDlgItemText(IDC_VT_TENSION, "0.5");
    ASSERT_EQ(handler->get_data(*page), 1);
    EXPECT_EQ(Key(1).tension, 0.5);
    EXPECT_EQ(Key(1).value.x, 1.23456789); // exactly, whatever the edit shows
    EXPECT_EQ(Key(1).value.y, 2);
    EXPECT_EQ(KeysMovedCount, 1);
}

TEST_F(TrajectoryEdit, AKeyNumberTypedAndLeftMakesThatKeyCurrent)
{
    Begin();
    // Left unchanged: nothing is applied.
    page->m_keyEdit.SetFocus();
    page->m_xEdit.SetFocus();
    page->idle();
    EXPECT_EQ(KeysMovedCount, 0);
    page->m_keyEdit.SetFocus();
    page->SetDlgItemText(IDC_VT_KEY, "2");
    page->m_xEdit.SetFocus();
    page->idle();
    EXPECT_EQ(editor->get_current_key(), 2);
    editor->idle(); // the view refreshed: the page follows the current key
    EXPECT_EQ(Text(IDC_VT_FRAME), "20");
    EXPECT_EQ(Text(IDC_VT_X), "4");
    // A key beyond the track changes nothing.
    page->SetDlgItemText(IDC_VT_KEY, "7");
    handler->get_data(*page);
    EXPECT_EQ(editor->get_current_key(), 2);
}

TEST_F(TrajectoryEdit, ALinearPathGreysTheTcbEdits)
{
    const struct
    {
        bool linear;
        bool tcb;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.linear);
        if (k.linear)
        {
            page->DestroyWindow();
            delete page;
            page = nullptr;
            delete handler;
            handler = nullptr;
            GStreamable::destroy(editor);
            object->get_position_track().set_interpolator(new GLinearVector3DInterpolator);
        }
        Begin();
        for (int id : {IDC_VT_TENSION, IDC_VT_CONTINUITY, IDC_VT_BIAS})
            EXPECT_EQ(page->GetDlgItem(id)->IsWindowEnabled() != 0, k.tcb) << id;
        EXPECT_TRUE(page->GetDlgItem(IDC_VT_X)->IsWindowEnabled());
    }
}

TEST_F(TrajectoryEdit, TheObjectCommandsAreGreyedWhileThePathIsEdited)
{
    Begin();
    EXPECT_EQ(Enabled(ID_OBJECT_DUPLICATE), 0);
    EXPECT_EQ(Enabled(ID_OBJECT_DELETE), 0);
    EXPECT_EQ(Enabled(ID_OBJECT_TRAJECTORY_EDIT), 0);
    CString caption;
    handler->modify_caption(caption);
    EXPECT_EQ(std::string(caption), "Track of boat");
}

TEST_F(TrajectoryEdit, AcceptGivesTheObjectTheEditedPathAndCancelKeepsTheOldOne)
{
    for (bool accept : {true, false})
    {
        SCOPED_TRACE(accept);
        MovieController* controller = MovieController::Get();
        ASSERT_NE(controller, nullptr);
        controller->setCurrentFrame(20, GAnimationTrack::first_field);
        const double atRest = object->location().y; // the old path's y 0 at frame 20
        Begin();
        editor->set_current_key(2);
        handler->set_data(*page);
        page->SetDlgItemText(IDC_VT_Y, "3");
        ASSERT_EQ(handler->get_data(*page), 1);
        const double before =
            static_cast<GVector3DAnimatableParameter*>(object->get_position_track().key_at(2))
                ->value.y;
        const TGPointer<VectorTrackEditor> path(editor);
        if (accept)
            handler->OnAcceptEdit();
        else
            handler->OnCancelEdit();
        const double after =
            static_cast<GVector3DAnimatableParameter*>(object->get_position_track().key_at(2))
                ->value.y;
        EXPECT_EQ(after, accept ? 3.0 : before);
        EXPECT_EQ(object->location().y - atRest, accept ? 3.0 : 0.0);
        EXPECT_TRUE(Selected(object));
        EXPECT_EQ(handler->get_object(), nullptr); // the path is gone
        EXPECT_TRUE(!path.get() || !path.get()->get_owner());
        page->DestroyWindow();
        delete page;
        page = nullptr;
        delete handler;
        handler = nullptr;
        // Cancel starts from the accepted path.
        static_cast<GVector3DAnimatableParameter*>(object->get_position_track().key_at(2))
            ->value.y = 0;
    }
}

TEST_F(TrajectoryEdit, TheManipulatorDrawsThePathDimmedAndLeavesItsIntensity)
{
    Begin();
    editor->idle(); // the path as the views draw it
    struct LineGreens : GRenderer
    {
        void putLine(const Vector3D&, const Vector3D&, const RGB_Color& c) override
        {
            greens.insert(c.green);
        }
        std::set<int> greens;
    };
    // The path's segments are green by its intensity less 64.
    LineGreens plain, manipulated;
    editor->draw(plain, RendererType::Wireframe);
    EXPECT_TRUE(plain.greens.count(255 - 64));
    ObjectDraw_Manipulator manipulator(editor, false);
    manipulator.draw(manipulated, RendererType::Wireframe);
    EXPECT_TRUE(manipulated.greens.count(128 - 64));
    EXPECT_FALSE(manipulated.greens.count(255 - 64));
    EXPECT_EQ(editor->draw_intensity(), 255);
}
