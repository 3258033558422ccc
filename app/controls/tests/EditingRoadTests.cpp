// The editing road, driven by messages: a page control's edit becomes one
// undoable command that writes the page into the object, keys the changed
// tracks in animation mode and, on undo, brings back the object, node and
// page where the change was made. Numeric entries are checked against the
// standard prompts and the light yellow of an unapplied entry is read back
// from the field's pixels. The editor builds its tree once per burst of
// requests, and its extensions turn frame, selection, save and camera
// events into page updates and applies.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/controls/ControlCommands.h"
#include "app/controls/PageControls.h"
#include "app/controls/TablePages.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/data/EditorTests.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/MovieController.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "gui/responders/GResponder.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/menus.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/document/CScene.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// ---- the edited object, its page and its handler ------------------------------------------

/// Values of every control kind, three of them animatable.
class FieldsBox : public GObject, public GAnimatableObject
{
public:
    // The tests compare against these starting values: undoing the first change of a field must
    // give 1, 2 or 3 again, and the other controls go back to the defaults below.
    double value[3] = {1.0, 2.0, 3.0};
    int check = 0;
    unsigned radio = 1;
    RGB_Color colour{10, 20, 30};
    int combo = 0;
    int slider = 0;
    CString path = "old.png";
    bool off = false;
    bool tracked = true; ///< the page binds the tracks
    BitSet checks;
    BitSet listed; ///< the list box's selection
    // Keys live in the tracks and are separate from value[], so a test can tell an edit that
    // changed the number from one that also set a key at a frame.
    GDoubleAnimationTrack track[3] = {GDoubleAnimationTrack(*this), GDoubleAnimationTrack(*this),
                                      GDoubleAnimationTrack(*this)};
    G_DECLARE_META()
};
G_IMPLEMENT_META(FieldsBox, GObject, nullptr)

namespace
{
constexpr int kCheckListItems = 40; // beyond the 32 bits of one word
// Upper limit of the third number field. An entry of 1e3 is above it and must be refused with a
// prompt that names 100.
constexpr double kMaxDepth = 100.0;
} // namespace

class FieldsPage : public PEPage
{
    DECLARE_DYNAMIC(FieldsPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit FieldsPage(CWnd* parent) : PEPage(IDD_TEST_FIELDS, parent) {}
    // Runs for every exchange in either direction. Binding, limits and list items belong to the
    // first run alone, recognised by number[0] having no window yet; without that test each later
    // exchange would add the list items again.
    void DoDataExchange(CDataExchange* dx) override
    {
        PEPage::DoDataExchange(dx);
        if (!number[0].m_hWnd)
        {
            DDX_Control(dx, IDC_FIELD_NUMBER1, number[0]);
            DDX_Control(dx, IDC_FIELD_NUMBER2, number[1]);
            DDX_Control(dx, IDC_FIELD_NUMBER3, number[2]);
            DDX_Control(dx, IDC_FIELD_CHECK, check);
            DDX_Control(dx, IDC_FIELD_RADIO1, radio[0]);
            DDX_Control(dx, IDC_FIELD_RADIO2, radio[1]);
            DDX_Control(dx, IDC_FIELD_RADIO3, radio[2]);
            DDX_Control(dx, IDC_FIELD_COLOR, colour);
            DDX_Control(dx, IDC_FIELD_COMBO, combo);
            DDX_Control(dx, IDC_FIELD_SLIDER, slider);
            DDX_Control(dx, IDC_FIELD_LIST, list);
            DDX_Control(dx, IDC_FIELD_CHECKLIST, checks);
            DDX_Control(dx, IDC_FIELD_PATH, path);
            number[2].set_max(kMaxDepth);
            for (const char* item : {"one", "two", "three"})
                combo.AddString(item);
            for (int i = 0; i < kCheckListItems; ++i)
                checks.AddString("item");
            for (const char* item : {"red", "green", "blue", "grey"})
                list.AddString(item);
            slider.SetRange(0, 50);
        }
        // The three ids must be consecutive, since the loop computes them: i = 2 gives
        // IDC_FIELD_NUMBER1 + 2, which has to be the id of the third field.
        for (int i = 0; i < 3; ++i)
            DDX_Double(dx, IDC_FIELD_NUMBER1 + i, v[i]);
    }
    GNumEditCtrl number[3];
    GCheckBoxCtrl check;
    GRadioButtonCtrl radio[3];
    GColorButtonCtrl colour;
    GComboBoxCtrl combo;
    GSliderCtrl slider;
    GListBoxCtrl list;
    CCheckListBox checks;
    GEditCtrl path;
    GDouble v[3];
};

IMPLEMENT_DYNAMIC(FieldsPage, PEPage)
MRV_EMPTY_MESSAGE_MAP(FieldsPage, PEPage)

/// Its menu offers Copy and Paste, so Copy is enabled.
class FieldsHandler : public CopyPasteHandler
{
public:
    // Makes the page as a child of the editor's window. If the dialog cannot be created the page
    // object is deleted and null is returned, so the caller gets either a page with a window or
    // nothing.
    PEPage* get_editor(CWnd* parent) override
    {
        auto* page = new FieldsPage(parent);
        if (!page->Create(unsigned(IDD_TEST_FIELDS), parent))
        {
            delete page;
            return nullptr;
        }
        return page;
    }
    // UpdateData(TRUE) comes before the first write to the box. If a field's entry is refused, the
    // method returns 0 with the box untouched; this is why "abc" in the third field leaves
    // value[2] at 3.0 and no other value half applied.
    int get_data(PEPage& base) override
    {
        auto& page = static_cast<FieldsPage&>(base);
        auto* box = g_cast<FieldsBox>(get_object());
        if (!box || !page.UpdateData(TRUE))
            return 0;
        for (int i = 0; i < 3; ++i)
            box->value[i] = page.v[i].get();
        box->check = page.check.GetCheck();
        // The first button answers for its whole group. The state has one bit for each button, so
        // the first reads 1 and the third 4, which is also how the box stores it.
        box->radio = page.radio[0].get_state();
        box->colour = page.colour.get_color();
        box->combo = page.combo.GetCurSel();
        box->slider = page.slider.GetPos();
        box->checks = CCheckListBoxCommand::ChecksOf(page.checks);
        box->listed = page.list.selection();
        page.path.GetWindowText(box->path);
        ++gets;
        return 1;
    }
    // The numbers travel in two steps: first into v[], then UpdateData(FALSE) writes v[] into the
    // fields. Calling it before the loop would show the previous numbers. The other controls set
    // here are written directly.
    void set_data(PEPage& base) override
    {
        auto& page = static_cast<FieldsPage&>(base);
        auto* box = g_cast<FieldsBox>(get_object());
        if (!box)
            return;
        for (int i = 0; i < 3; ++i)
            page.v[i] = box->value[i];
        page.UpdateData(FALSE);
        page.check.SetCheck(box->check);
        page.radio[0].set_state(box->radio);
        page.colour.set_color(box->colour);
        page.combo.SetCurSel(box->combo);
        page.slider.SetPos(box->slider);
        page.path.SetWindowText(box->path);
    }
    // Pairs each number field with the track of the same index; these pairs tell the editor which
    // tracks an edit may key. With a missing box or tracked set to false the loop ends before its
    // first pass, and the page has no tracks to paste into.
    void map_controls_to_tracks(PEPage& base) override
    {
        auto& page = static_cast<FieldsPage&>(base);
        auto* box = g_cast<FieldsBox>(get_object());
        for (int i = 0; box && box->tracked && i < 3; ++i)
            page.wnd_track_pair(page.number[i], box->track[i]);
    }
    static int gets;
    G_DECLARE_META()
};
int FieldsHandler::gets = 0;
G_IMPLEMENT_META(FieldsHandler, GEditorHandler, nullptr)

/// A node that switches its object on and off.
class SwitchHandler : public GEditorHandler
{
public:
    // Mode 1 only asks; any other mode flips the switch first. The result describes the state
    // afterwards: 1 for off, 0 for on, 2 when there is no box to switch. For a box that is on,
    // mode 0 sets off to true and returns 1.
    int turn_off(int mode) override
    {
        auto* box = g_cast<FieldsBox>(get_object());
        if (!box)
            return 2;
        if (mode != 1)
            box->off = !box->off;
        return box->off ? 1 : 0;
    }
    /// Takes drops of anything.
    GEditorHandler* candrop(DraggedObjectsIterator&) override { return this; }
    // Notes the mover's number, or 0 without a mover, and the undo buffer that is current during
    // the drop. Both go into statics because the group's node creates its own SwitchHandler
    // objects, so a test has none at hand when it sets up the drop.
    int catchdrop(const GMover* mover) override
    {
        drops.push_back(mover ? mover->get_data() : 0);
        dropBuffer = UndoBuffer::Get();
        return 1;
    }
    static std::vector<unsigned long> drops;
    static UndoBuffer* dropBuffer;
    G_DECLARE_META()
};
G_IMPLEMENT_META(SwitchHandler, GEditorHandler, nullptr)
std::vector<unsigned long> SwitchHandler::drops;
UndoBuffer* SwitchHandler::dropBuffer = nullptr;

/// A group: its root node has a fields node and a switch node below it.
class FieldsGroup : public GObject
{
public:
    FieldsBox inner;
    G_DECLARE_META()
};
G_IMPLEMENT_META(FieldsGroup, GObject, nullptr)

class GroupHandler : public GEditorHandler
{
    DECLARE_MESSAGE_MAP()
public:
    // Reached through the message map below. It counts requests and deletes nothing, so a test can
    // check that the command came to the parent node.
    void OnDeleteChild() { ++deleteRequests; }
    void load_toolbar(GToolBarLoader&) override { ++toolbarLoads; }
    static int deleteRequests;
    static int toolbarLoads;
    // Both children edit the same inner box, one by its values and one by its switch. Their order
    // matters: the tests take the first tree item as the fields node and the next one as the
    // switch node. Without a group the children are still made, with a null object.
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        auto* group = g_cast<FieldsGroup>(get_object());
        auto* fields = new FieldsHandler;
        fields->set_object(group ? &group->inner : nullptr);
        children.insert(fields);
        auto* toggle = new SwitchHandler;
        toggle->set_object(group ? &group->inner : nullptr);
        children.insert(toggle);
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(GroupHandler, GEditorHandler, nullptr)
int GroupHandler::deleteRequests = 0;
int GroupHandler::toolbarLoads = 0;
BEGIN_MESSAGE_MAP(GroupHandler, GEditorHandler)
ON_COMMAND(ID_PE_DELETE_CHILD, OnDeleteChild)
END_MESSAGE_MAP()

namespace
{
// These links let set_new_object find a handler by the class of the object it is given: a
// FieldsBox gets a FieldsHandler, a FieldsGroup a GroupHandler.
GEditorRegistrator gFieldsRegistration(&FieldsHandler::gMetaClass_, &FieldsBox::gMetaClass_);
GEditorRegistrator gGroupRegistration(&GroupHandler::gMetaClass_, &FieldsGroup::gMetaClass_);

// Handles messages until the queue is empty and then returns. Rebuilds and page updates that were
// posted happen here, so a test compares the counters before and after this call.
void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

std::string StringOf(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::string((const char*)text);
}

/// The window that holds the editor.
struct HostWindow : CWnd
{
    // The host is visible because tests read painted pixels back from the screen and move the real
    // keyboard focus between its children.
    HostWindow()
    {
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 480, 640, nullptr,
                             nullptr));
    }
    ~HostWindow() override { DestroyWindow(); }
};

/// An editor on its own window showing box A, with an undo buffer of the
/// test and the test's movie controller.
struct EditingRoad : ::testing::Test
{
    /// The prompts the code shows, answered with OK.
    mrvtest::MessageBoxAnswer prompts;

    // The movie controller and the undo buffer are made current before the editor is created and
    // used. With true as its last argument, set_new_object has the tree and page ready on return;
    // with false, the rebuild waits for the message queue, so Page() could not be used at once.
    EditingRoad()
    {
        MovieController::Set(&controller);
        UndoBuffer::Set(&undo);
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        CRect room;
        host.GetClientRect(&room);
        editor.SetWindowPos(nullptr, 0, 0, room.Width(), room.Height(), SWP_NOZORDER);
        editor.ShowWindow(SW_SHOW);
        editor.set_new_object(&a, false, true);
    }
    // The editor's window closes while the undo buffer and movie controller are still current. The
    // recorded commands are then flushed, and the global pointers are cleared last, before the
    // members they point to are destroyed.
    ~EditingRoad() override
    {
        PropertiesEditor::ClearClipboard();
        editor.DestroyWindow();
        undo.flush();
        UndoBuffer::Set(nullptr);
        MovieController::Set(nullptr);
        PEPage::SetCurrentTrack(nullptr, false);
    }
    // Looks the current page up anew on each call. Undo may bring back another object or node and
    // with it another page, so tests call this again after an undo or a new object and do not hold
    // on to an older reference.
    FieldsPage& Page()
    {
        auto* page = dynamic_cast<FieldsPage*>(editor.get_current_page());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    void Focus(CWnd& control)
    {
        ::SetFocus(control.m_hWnd);
        ASSERT_EQ(::GetFocus(), control.m_hWnd);
    }
    /// Types the text into the field (a key press, then the text).
    void Type(CWnd& field, const char* text)
    {
        Focus(field);
        // The key message is sent straight to the field and does not pass TranslateMessage, so no
        // character is typed by it. It marks the start of an edit by hand; the text itself comes
        // from SetWindowText.
        field.SendMessage(WM_KEYDOWN, 'X', 0);
        field.SetWindowText(text);
    }
    // get_current() is the index of the last command in effect and -1 when there is none, so
    // adding one gives a count. Undone commands that can still be redone are not counted: after
    // one edit and its undo this is 0.
    int UndoEntries() const { return undo.get_current() + 1; }
    /// The field's background, read in its client area far from the text.
    COLORREF Background(CWnd& field)
    {
        // Invalidate and UpdateWindow paint the field right now. Without them GetPixel could still
        // read the colour from before the entry changed its state.
        field.Invalidate();
        field.UpdateWindow();
        CRect r;
        field.GetClientRect(&r);
        HDC dc = ::GetDC(field.m_hWnd);
        const COLORREF c = ::GetPixel(dc, r.right - 3, r.bottom / 2);
        ::ReleaseDC(field.m_hWnd, dc);
        return c;
    }

    // Members are destroyed from the bottom up, so the editor goes before the boxes it shows, and
    // these before the host, the undo buffer and the movie controller. Keep the editor last when
    // adding members.
    MovieController controller;
    UndoBuffer undo;
    HostWindow host;
    FieldsBox a, b;
    PropertiesEditor editor;
};
} // namespace

// ---- numeric fields --------------------------------------------------------------------------

TEST_F(EditingRoad, ATypedNumberIsOneUndoStepAndUndoBringsTheFieldBackWithoutANewStep)
{
    FieldsPage& page = Page();
    Type(page.number[0], "12.5");
    EXPECT_TRUE(page.number[0].is_modified());
    EXPECT_EQ(Background(page.number[0]),
              RGB(kUnappliedEntryColor.red, kUnappliedEntryColor.green, kUnappliedEntryColor.blue));
    // Losing the focus is what commits the entry: the command runs, the object gets 12.5, and the
    // field is no longer marked as modified.
    Focus(page.number[1]); // Tab
    EXPECT_FALSE(page.number[0].is_modified());
    EXPECT_DOUBLE_EQ(a.value[0], 12.5);
    EXPECT_EQ(UndoEntries(), 1);

    Focus(page.number[2]); // Tab again without typing
    EXPECT_EQ(UndoEntries(), 1);

    // Undo also puts the focus back into the field it restored. That field shows 1 again without
    // having been typed in, so leaving it must not count as an edit; a new command would show up
    // as an entry here.
    undo.Undo();
    EXPECT_DOUBLE_EQ(a.value[0], 1.0);
    EXPECT_EQ(::GetFocus(), Page().number[0].m_hWnd);
    EXPECT_DOUBLE_EQ(GNumEdit::get_double(Page().number[0]), 1.0);
    Focus(Page().number[1]); // leaving the field runs nothing
    EXPECT_EQ(UndoEntries(), 0);
    EXPECT_TRUE(undo.canRedo());
    EXPECT_DOUBLE_EQ(a.value[0], 1.0);
}

TEST_F(EditingRoad, HoldingTheSpinChangesTheObjectAtEveryStepAndLeavesOneStep)
{
    GNumEditCtrl& field = Page().number[1];
    Focus(field);
    // The button messages bracket the whole hold. Each step in between reaches the object at once,
    // while the undo buffer receives a single entry that goes from the last value back to 2.0, not
    // one step at a time.
    field.SendMessage(WM_MV_WM_LBUTTONDOWN, 0, 0);
    std::vector<double> seen;
    for (int step = 0; step < 4; ++step)
    {
        field.step_by(1);
        seen.push_back(b.value[1] + a.value[1]); // b is untouched: a alone moves
    }
    field.SendMessage(WM_MV_WM_LBUTTONUP, 0, 0);
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_GT(a.value[1], 2.0);
    EXPECT_EQ(UndoEntries(), 1);
    undo.Undo();
    EXPECT_DOUBLE_EQ(a.value[1], 2.0);
}

TEST_F(EditingRoad, EntriesAreCheckedWithTheStandardPrompts)
{
    const COLORREF yellow =
        RGB(kUnappliedEntryColor.red, kUnappliedEntryColor.green, kUnappliedEntryColor.blue);
    struct Case
    {
        const char* text;
        UINT prompt; ///< 0: accepted
        double value;
    } cases[] = {
        {"abc", 61713, 0}, {"", 61713, 0}, {"1e3", 61715, 0}, {"0", 0, 0.0},     {"-0", 0, 0.0},
        {".0", 0, 0.0},    {"+0", 0, 0.0}, {"-0.0", 0, 0.0},  {" 7.5 ", 0, 7.5}, {"99", 0, 99.0},
    };
    // Each pass begins from the same state. The focus first goes to another field so that the
    // previous entry is finished, then the object is set to 3.0 and shown, and the prompts and
    // undo entries left by that are dropped. Setting the value before the focus change would let a
    // late commit overwrite it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Focus(Page().number[0]); // each entry is an edit of its own
        a.value[2] = 3.0;
        editor.updatePage();
        prompts.clear();
        undo.flush();
        GNumEditCtrl& field = Page().number[2];
        Type(field, c.text);
        // This message asks the field to commit while it keeps the focus, so the prompt comes from
        // the entry itself and not from a focus change.
        field.SendMessage(GNumEditUpdateMessage(), 0, 0);
        if (c.prompt)
        {
            const std::vector<std::string> shown = prompts.texts();
            ASSERT_EQ(shown.size(), 1u);
            // The plain prompt is compared in full. The one for a number out of range has the
            // limit put into its text, so it is only searched for 100.
            if (c.prompt == 61713)
                EXPECT_EQ(shown[0], StringOf(61713));
            else
                EXPECT_NE(shown[0].find("100"), std::string::npos) << shown[0];
            // A refused entry stays in the field, still yellow and marked as modified, so the user
            // can correct it. The object and the undo buffer see nothing of it.
            EXPECT_EQ(UndoEntries(), 0);
            EXPECT_DOUBLE_EQ(a.value[2], 3.0);
            EXPECT_TRUE(field.is_modified());
            EXPECT_EQ(Background(field), yellow);
            field.SetWindowText("3"); // corrected, so the next case starts clean
            field.SendMessage(GNumEditUpdateMessage(), 0, 0);
        }
        else
        {
            EXPECT_EQ(prompts.count(), 0u);
            EXPECT_DOUBLE_EQ(a.value[2], c.value);
            // An entry equal to the current value would record nothing. The accepted numbers here
            // are 0, 7.5 and 99, all different from 3, so each makes one step.
            EXPECT_EQ(UndoEntries(), c.value == 3.0 ? 0 : 1);
            EXPECT_FALSE(field.is_modified());
            EXPECT_NE(Background(field), yellow);
        }
    }
}

// ---- the road back --------------------------------------------------------------------------

TEST_F(EditingRoad, UndoOfAnEditOnAnotherObjectShowsThatObjectAgain)
{
    Type(Page().number[0], "42");
    Focus(Page().number[1]);
    ASSERT_DOUBLE_EQ(a.value[0], 42.0);

    editor.set_new_object(&b, false, true);
    ASSERT_EQ(editor.get_current_object(), &b);
    // The editor shows b at this moment, but the command belongs to a. The editor has to go back
    // to a before the page is written, or the old number would land in the wrong box; the object
    // of the handler is checked as well as that of the editor.
    undo.Undo();
    EXPECT_EQ(editor.get_current_object(), &a);
    ASSERT_NE(editor.get_current_handler(), nullptr);
    EXPECT_EQ(editor.get_current_handler()->get_object(), &a);
    EXPECT_DOUBLE_EQ(a.value[0], 1.0);
    EXPECT_DOUBLE_EQ(GNumEdit::get_double(Page().number[0]), 1.0);
    EXPECT_DOUBLE_EQ(b.value[0], 1.0);
}

TEST_F(EditingRoad, UndoAfterTheObjectIsGoneFailsAndLeavesTheEditorAsItIs)
{
    auto* gone = new FieldsBox;
    editor.set_new_object(gone, false, true);
    Type(Page().number[0], "5");
    Focus(Page().number[1]);
    ASSERT_EQ(UndoEntries(), 1);
    // The editor moves to b before the box is deleted, so it no longer shows an object that is
    // gone. The command stays in the buffer, and its undo has to notice that its object no longer
    // exists and leave b alone.
    editor.set_new_object(&b, false, true);
    delete gone;
    undo.Undo();
    EXPECT_EQ(editor.get_current_object(), &b);
    EXPECT_DOUBLE_EQ(b.value[0], 1.0);
}

TEST_F(EditingRoad, InAnimationModeExactlyTheChangedTracksAreKeyed)
{
    // Animation mode and frame 10 are set before the edits, so the keys are expected at 10. Each
    // commit keys just the track whose field changed: the first commit leaves track 1 alone, and
    // track 2 gets no key at all.
    controller.setAnimate(true);
    controller.setCurrentFrame(10, GAnimationTrack::first_field);
    Type(Page().number[0], "11");
    Type(Page().number[1], "12"); // the focus move commits the first field
    Focus(Page().number[2]);      // and this the second; the third is left
    EXPECT_NE(a.track[0].get_key(10), nullptr);
    EXPECT_NE(a.track[1].get_key(10), nullptr);
    EXPECT_EQ(a.track[2].get_key(10), nullptr);
    EXPECT_EQ(UndoEntries(), 2);
    // Two commits made two commands, so it takes two undos. Each must remove the key it added as
    // well as restore the number.
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(a.track[0].get_key(10), nullptr);
    EXPECT_EQ(a.track[1].get_key(10), nullptr);
}

// ---- buttons, lists and colours -------------------------------------------------------------

TEST_F(EditingRoad, ButtonsRecordTheirStatesAndUndoGivesThemBack)
{
    FieldsPage& page = Page();
    // Radio: the checked button makes no command; first to third is 1 -> 4.
    Focus(page.radio[0]);
    page.radio[0].SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(UndoEntries(), 0);
    Focus(page.radio[2]);
    page.radio[2].SendMessage(BM_CLICK, 0, 0);
    ASSERT_EQ(UndoEntries(), 1);
    // Entry 0 is the first command in the buffer. The click on the button already checked made
    // none, so this is the change from the first to the third button, with 1 as the state before
    // it.
    auto* radio = dynamic_cast<GRadioButtonCommand*>(undo.get_command(0));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->get_prev_state(), 1u);
    EXPECT_EQ(a.radio, 4u);

    // A three-state box comes back mixed.
    a.check = BST_INDETERMINATE;
    // The box was changed directly, so the page has to be refreshed before the click. Otherwise
    // the command would record the old state of the check box, and undo could not bring the mixed
    // state back.
    editor.updatePage();
    Focus(Page().check);
    Page().check.SendMessage(BM_CLICK, 0, 0);
    ASSERT_EQ(UndoEntries(), 2);
    EXPECT_NE(a.check, BST_INDETERMINATE);
    undo.Undo();
    EXPECT_EQ(a.check, BST_INDETERMINATE);
    EXPECT_EQ(Page().check.GetCheck(), BST_INDETERMINATE);
    undo.Undo();
    EXPECT_EQ(a.radio, 1u);

    // The same colour again makes no command; another one is one step.
    undo.flush();
    Page().colour.change_color(a.colour);
    EXPECT_EQ(UndoEntries(), 0);
    Page().colour.change_color(RGB_Color(200, 100, 50));
    EXPECT_EQ(UndoEntries(), 1);
    EXPECT_EQ(a.colour, RGB_Color(200, 100, 50));
    undo.Undo();
    EXPECT_EQ(a.colour, RGB_Color(10, 20, 30));
}

TEST_F(EditingRoad, ListsOnlyRecordMouseChangesAndRefuseAMissingItem)
{
    FieldsPage& page = Page();
    // The keyboard alone makes no command in a combo box.
    page.combo.SetCurSel(2);
    page.combo.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(UndoEntries(), 0);

    auto* command = new GComboBoxCommand;
    command->make_undo_data(&page.combo);
    command->set_control_id(IDC_FIELD_COMBO);
    // The combo box has three items, 0 to 2, so going back to item 7 is impossible. Undo has to
    // report false and leave the object at 1, not apply a page with nothing selected.
    command->set_prev_sel(7); // no such item
    command->set_curr_sel(1);
    ASSERT_TRUE(command->Do());
    EXPECT_EQ(a.combo, 1);
    EXPECT_FALSE(command->Undo());
    EXPECT_EQ(a.combo, 1);
}

TEST_F(EditingRoad, TextAndCheckListCommandsApplyTheWholePage)
{
    FieldsPage& page = Page();
    // A command built by hand needs its control, its control id and both values before Do() is
    // called. Do() also enters it in the undo buffer, which is why undo.Undo() can take it back
    // below.
    auto* path = new CStringCommand;
    path->make_undo_data(&page.path);
    path->set_control_id(IDC_FIELD_PATH);
    CString before;
    page.path.GetWindowText(before);
    path->set_prev_str(before);
    path->set_curr_str("chosen.png"); // as a file dialog would
    ASSERT_TRUE(path->Do());
    EXPECT_STREQ((const char*)a.path, "chosen.png");
    undo.Undo();
    EXPECT_STREQ((const char*)a.path, "old.png");
    CString shown;
    Page().path.GetWindowText(shown);
    EXPECT_STREQ((const char*)shown, "old.png");

    // Every item of a long list, item 32 and beyond included, comes back.
    BitSet before_checks(kCheckListItems), after_checks(kCheckListItems);
    // The two patterns differ on both sides of bit 32. Item 32 is clear before (32 % 3 is 2) and
    // set after; item 33 is set before and clear after (33 % 5 is 3). A set cut off at one 32-bit
    // word would lose both changes.
    for (int i = 0; i < kCheckListItems; ++i)
    {
        before_checks.set(i, i % 3 == 0);
        after_checks.set(i, i % 5 == 1 || i == 32 || i == 39);
    }
    // The -1 means that no item was selected before the command; undo must bring back this empty
    // selection together with the checks.
    auto* checks = new CCheckListBoxCommand(before_checks, -1);
    checks->make_undo_data(&Page().checks);
    checks->set_control_id(IDC_FIELD_CHECKLIST);
    checks->set_curr_state(after_checks);
    checks->set_curr_sel(33);
    ASSERT_TRUE(checks->Do());
    EXPECT_EQ(a.checks, after_checks);
    EXPECT_EQ(Page().checks.GetCurSel(), 33);
    undo.Undo();
    EXPECT_EQ(a.checks, before_checks);
    EXPECT_EQ(Page().checks.GetCurSel(), -1);
}

// ---- the editor ------------------------------------------------------------------------------

TEST_F(EditingRoad, RequestsInOneTurnRebuildAndUpdateOnce)
{
    Pump();
    const long rebuilds = editor.rebuild_count();
    // The five requests ask for b, a, b, a, b. They all wait in the queue, and the single rebuild
    // that follows shows the last one, so the result is b and not the first object asked for.
    for (int i = 0; i < 5; ++i)
        editor.set_new_object(i % 2 ? &a : &b, false, false);
    Pump();
    EXPECT_EQ(editor.rebuild_count(), rebuilds + 1);
    EXPECT_EQ(editor.get_current_object(), &b);

    const long updates = editor.page_update_count();
    // The same rule holds for page updates: three posted requests in one turn give one update.
    for (int i = 0; i < 3; ++i)
        editor.PostMessage(PropertiesEditor::kUpdatePageMessage, 0, 0);
    Pump();
    EXPECT_EQ(editor.page_update_count(), updates + 1);
}

TEST_F(EditingRoad, ARootWithChildrenIsNoItemAndTurningANodeOffIsOneStep)
{
    FieldsGroup group;
    editor.set_new_object(&group, false, true);
    CTreeCtrl& tree = editor.handler_tree();
    ASSERT_NE(editor.get_root_handler(), nullptr);
    // The root is still a handler that commands can reach, but as it has children it gets no line
    // in the tree. The tree's two items are therefore the fields node and the switch node at top
    // level.
    EXPECT_EQ(editor.get_root_handler()->get_tree_item(), nullptr);
    HTREEITEM first = tree.GetNextItem(nullptr, TVGN_ROOT);
    ASSERT_NE(first, nullptr);
    HTREEITEM second = tree.GetNextItem(first, TVGN_NEXT);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tree.GetNextItem(second, TVGN_NEXT), nullptr);
    EXPECT_EQ(tree.GetCount(), 2u);

    // Each tree item carries a pointer to its handler as item data; this is how the tests get from
    // a line in the tree to the node behind it.
    auto* toggle = reinterpret_cast<GEditorHandler*>(tree.GetItemData(second));
    ASSERT_NE(toggle, nullptr);
    editor.make_current(toggle);
    ASSERT_EQ(editor.get_current_handler(), toggle);
    undo.flush();
    editor.SendMessage(WM_COMMAND, ID_PE_TURN_OFF, 0);
    EXPECT_TRUE(group.inner.off);
    EXPECT_EQ(UndoEntries(), 1);
    const std::string off((const char*)tree.GetItemText(second));
    // The state is appended to the label, so the end is cut out by its length: 5 characters for "
    // :OFF" and 4 for " :ON" further down.
    EXPECT_EQ(off.substr(off.size() - 5), " :OFF");
    undo.Undo();
    EXPECT_FALSE(group.inner.off);
    const std::string on((const char*)tree.GetItemText(second));
    EXPECT_EQ(on.substr(on.size() - 4), " :ON");

    // After a rebuild the node visited last is selected again.
    editor.set_new_object(&a, false, true);
    editor.set_new_object(&group, false, true);
    // The group's handlers were made anew by the rebuild, so the old pointer cannot be compared.
    // The class of the current handler shows that the switch node was chosen again, where a fresh
    // tree would offer the fields node first.
    ASSERT_NE(editor.get_current_handler(), nullptr);
    EXPECT_EQ(editor.get_current_handler()->getMetaClass(), &SwitchHandler::gMetaClass_);
    EXPECT_EQ(tree.GetItemData(tree.GetSelectedItem()), DWORD_PTR(editor.get_current_handler()));
}

// ---- extensions -------------------------------------------------------------------------------

namespace
{
// Compares class names as text, so it can also look for an extension whose class is defined in a
// plug-in and is not known to this program when it is built.
bool HasExtensionNamed(const PropertiesEditor& editor, const char* name)
{
    for (const auto& extension : editor.extensions())
        if (std::string(extension->getMetaClass()->getName()) == name)
            return true;
    return false;
}
} // namespace

TEST_F(EditingRoad, EveryEditorMadeAfterAPlugInLoadedHasItsExtension)
{
    for (const char* kind :
         {"Object3D_PE_Extension", "MovieController_PE_Extension", "Viewport_PE_Extension",
          "SceneSave_PE_Extension", "Camera_PE_Extension"})
        EXPECT_TRUE(HasExtensionNamed(editor, kind)) << kind;
    EXPECT_FALSE(HasExtensionNamed(editor, "EditorTestPluginExtension"));
    HMODULE plugin = LoadLibraryA(MRV_EDITOR_TEST_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    {
        // The later editor lives in a block of its own so that it is destroyed before FreeLibrary.
        // Its extension comes from the plug-in, and the code for destroying it must still be
        // loaded.
        PropertiesEditor later;
        EXPECT_TRUE(HasExtensionNamed(later, "EditorTestPluginExtension"));
        for (const auto& extension : later.extensions())
            EXPECT_EQ(extension->get_editor(), &later);
    }
    EXPECT_FALSE(HasExtensionNamed(editor, "EditorTestPluginExtension"));
    ASSERT_TRUE(FreeLibrary(plugin));
}

TEST_F(EditingRoad, TwoEditorsRefreshWhenTheFrameMovesAndEventsApplyFirst)
{
    PropertiesEditor second;
    ASSERT_TRUE(second.CreateEditorWindow(&host));
    second.set_new_object(&b, false, true);
    Pump();
    const long first = editor.page_update_count();
    const long other = second.page_update_count();
    // The frame change reaches both editors, although they show different boxes. Each one posts
    // its update, so the counters stand still until the queue is pumped and then rise by one.
    ASSERT_TRUE(controller.setCurrentFrame(7, GAnimationTrack::first_field));
    EXPECT_EQ(editor.page_update_count(), first); // posted, not inside the call-back
    Pump();
    EXPECT_EQ(editor.page_update_count(), first + 1);
    EXPECT_EQ(second.page_update_count(), other + 1);

    // A queued page update runs before a project is saved or a camera
    // renders; one apply per message turn.
    struct Event
    {
        const char* name;
        void (*raise)();
    } events[] = {
        {"save", [] { CScene::EvokeCallback(CScene::project_saving, nullptr); }},
        {"camera",
         [] { Projector_Manager::EvokeCallback(Projector_Manager::outputs_checking, nullptr); }},
    };
    for (const Event& event : events)
    {
        SCOPED_TRACE(event.name);
        Pump();
        const long before = editor.page_update_count();
        // Counted through for one event: the request is queued, the event applies it at once (+1),
        // a second request in the same turn is left alone by the second event (still +1), and
        // Pump() then runs it (+2). The Pump() at the top of the pass starts a new turn for the
        // next event.
        editor.updateByCommand(0x4000, nullptr);
        event.raise();
        EXPECT_EQ(editor.page_update_count(), before + 1);
        editor.updateByCommand(0x4000, nullptr);
        event.raise(); // applied already in this turn
        EXPECT_EQ(editor.page_update_count(), before + 1);
        Pump();
        EXPECT_EQ(editor.page_update_count(), before + 2);
    }
    second.DestroyWindow();
}

TEST_F(EditingRoad, ASelectionChangeRebuildsAfterItsMessage)
{
    const long rebuilds = editor.rebuild_count();
    // The call-back itself must not rebuild, since the selection is still being changed while it
    // runs. The rebuild is posted and counted after Pump().
    ObjectSelector::EvokeCallback(ObjectSelector::Reason_FocusChanged, nullptr);
    EXPECT_EQ(editor.rebuild_count(), rebuilds);
    Pump();
    EXPECT_EQ(editor.rebuild_count(), rebuilds + 1);
}

// ---- clipboard, restore, tree keys and caption -------------------------------------------------

namespace
{
void Esc(PEPage& page)
{
    // Hands the key straight to the page's PreTranslateMessage without the message queue, so the
    // effect is complete when this returns and the keyboard focus plays no part.
    MSG msg{};
    msg.hwnd = page.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    page.PreTranslateMessage(&msg);
}
} // namespace

TEST_F(EditingRoad, CopyAndPasteMoveValuesAndKeysBetweenPagesOfOneKind)
{
    // The copied page differs from a fresh box in two ways that can be told apart: value[0] is 5
    // and track 0 has a key at frame 20. Plain paste must bring the first one, paste with tracks
    // both.
    a.value[0] = 5.0;
    a.track[0].insert_key(new GDoubleAnimatableParameter(20, 5.0));
    editor.updatePage();
    editor.SendMessage(WM_COMMAND, ID_PE_COPY, 0);

    FieldsBox untracked;
    untracked.tracked = false;
    editor.set_new_object(&untracked, false, true);
    // The two questions are separate. A page of the same kind can take the values, but the keys
    // also need tracks bound to its controls, and this box binds none.
    EXPECT_TRUE(editor.CanPastePage());
    EXPECT_FALSE(editor.CanPasteTracks()); // the page binds no copied track type

    FieldsGroup group; // its switch node has a page of another kind
    editor.set_new_object(&group, false, true);
    editor.make_current(reinterpret_cast<GEditorHandler*>(
        editor.handler_tree().GetItemData(editor.handler_tree().GetNextItem(
            editor.handler_tree().GetNextItem(nullptr, TVGN_ROOT), TVGN_NEXT))));
    EXPECT_FALSE(editor.CanPastePage());

    editor.set_new_object(&b, false, true);
    ASSERT_TRUE(editor.CanPasteTracks());
    undo.flush();
    // Values and keys arrive in one command, so one undo removes both: value[0] goes from 5 back
    // to 1 and the key at frame 20 disappears.
    editor.SendMessage(WM_COMMAND, ID_PE_PASTE_WITH_TRACKS, 0);
    EXPECT_DOUBLE_EQ(b.value[0], 5.0);
    EXPECT_DOUBLE_EQ(b.value[1], 2.0);
    EXPECT_NE(b.track[0].get_key(20), nullptr);
    EXPECT_EQ(UndoEntries(), 1);
    undo.Undo();
    EXPECT_DOUBLE_EQ(b.value[0], 1.0);
    EXPECT_EQ(b.track[0].get_key(20), nullptr);
    // A plain paste again, after the undo: the clipboard was made afresh.
    editor.SendMessage(WM_COMMAND, ID_PE_PASTE, 0);
    EXPECT_DOUBLE_EQ(b.value[0], 5.0);
    EXPECT_EQ(b.track[0].get_key(20), nullptr);
}

TEST_F(EditingRoad, EscAfterACopyRestoresValuesAndKeysOnceThenOnlyRefreshes)
{
    a.track[1].insert_key(new GDoubleAnimatableParameter(3, 2.0));
    // Copy also keeps the node's state for Esc: here value[1] at 2 and one key at frame 3. The
    // edit to 8 and the key at frame 30 come afterwards, so Esc has to take them back and keep the
    // key at 3.
    editor.SendMessage(WM_COMMAND, ID_PE_COPY, 0);
    Type(Page().number[1], "8");
    Focus(Page().number[0]);
    a.track[1].insert_key(new GDoubleAnimatableParameter(30, 8.0));
    ASSERT_DOUBLE_EQ(a.value[1], 8.0);

    Esc(Page());
    EXPECT_DOUBLE_EQ(a.value[1], 2.0);
    EXPECT_NE(a.track[1].get_key(3), nullptr);
    EXPECT_EQ(a.track[1].get_key(30), nullptr);

    // The first Esc used up the kept state. The second one has nothing to restore and reads the
    // object into the page, so 6 stays; restoring again would overwrite it with 2.
    a.value[1] = 6.0; // changed elsewhere: a second Esc only shows it
    Esc(Page());
    EXPECT_DOUBLE_EQ(a.value[1], 6.0);
    EXPECT_DOUBLE_EQ(GNumEdit::get_double(Page().number[1]), 6.0);

    // Restore data stay with their node.
    editor.SendMessage(WM_COMMAND, ID_PE_COPY, 0);
    // The copy was made on a's node. On b's page Esc must not find that state, or it would write
    // a's numbers into b; b keeps its 4.
    editor.set_new_object(&b, false, true);
    b.value[1] = 4.0;
    editor.updatePage();
    Esc(Page());
    EXPECT_DOUBLE_EQ(b.value[1], 4.0);
}

TEST_F(EditingRoad, DeleteInTheTreeReachesTheParentAndTheCaptionFollowsTheSelection)
{
    FieldsGroup group;
    editor.set_new_object(&group, false, true);
    CTreeCtrl& tree = editor.handler_tree();
    HTREEITEM fields = tree.GetNextItem(nullptr, TVGN_ROOT);
    editor.make_current(reinterpret_cast<GEditorHandler*>(tree.GetItemData(fields)));
    // The counter is static and shared by all GroupHandler objects, so it is set to zero first.
    // The key is pressed on the fields node, but the command is handled by the group above it.
    GroupHandler::deleteRequests = 0;
    tree.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(GroupHandler::deleteRequests, 1);

    // A press of the right button on a label selects that node, and opens
    // its menu, which Escape closes.
    HTREEITEM second = tree.GetNextItem(fields, TVGN_NEXT);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(second, &label, TRUE));
    ::SetTimer(nullptr, 0, 0,
               [](HWND, UINT, UINT_PTR id, DWORD)
               {
                   ::KillTimer(nullptr, id);
                   // Runs inside the menu's own message loop, while the SendMessage below is still
                   // waiting for the menu to close. The timer has to be set beforehand, as nothing
                   // after that call runs until Escape has ended the menu.
                   MrvInjectKey(VK_ESCAPE, TRUE);
                   MrvInjectKey(VK_ESCAPE, FALSE);
               });
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(label.left + 2, label.top + 2));
    EXPECT_EQ(DWORD_PTR(editor.get_current_handler()), tree.GetItemData(second));

    // Lets the test choose how many objects count as selected without putting any into a scene. It
    // is a local variable, so it is uninstalled at the end of the test, before it goes out of
    // scope.
    struct CountingSelector : ObjectSelector
    {
        long selected = 0;
        long count_selected(bool) override { return selected; }
    } selector;
    ObjectSelector::Install(&selector);

    // The command tool bar: the root's actions while a selected object is
    // visible, else the default content.
    GToolBarCtrl commands;
    ASSERT_TRUE(commands.Create(&host, CRect(0, 600, 400, 630), 1));
    editor.set_command_toolbar(commands);
    // The counter tells where the buttons came from. With one selected object the root handler is
    // asked to load the bar (1); with none the count stays at 1, so the default content was used.
    GroupHandler::toolbarLoads = 0;
    selector.selected = 1;
    editor.update_command_toolbar();
    EXPECT_EQ(GroupHandler::toolbarLoads, 1);
    selector.selected = 0;
    editor.update_command_toolbar();
    EXPECT_EQ(GroupHandler::toolbarLoads, 1); // the default content instead
    editor.set_command_toolbar(nullptr);
    struct Case
    {
        long selected;
        const char* caption;
    } cases[] = {
        {1, "Object: Box01"}, {2, "Multiple objects selected "}, {0, "No object selected"}};
    for (const Case& c : cases)
    {
        // The same name is passed every time, and the count alone decides the caption: the name
        // for one object, a fixed text for several or none.
        selector.selected = c.selected;
        editor.set_caption("Box01");
        CString shown;
        editor.GetDlgItem(IDC_PE_CAPTION)->GetWindowText(shown);
        EXPECT_STREQ((const char*)shown, c.caption);
    }
    ObjectSelector::Install(nullptr);
}

TEST_F(EditingRoad, ThePageToolbarFollowsTheHandlersAndTheLayoutKeepsItsOrder)
{
    GToolBarCtrl* bar = editor.page_toolbar();
    ASSERT_NE(bar, nullptr);
    // Separators count as buttons too: seven commands plus three separators between the four
    // groups make 10.
    EXPECT_EQ(bar->GetButtonCount(), 10); // seven buttons in four groups
    // The buttons' update at idle commits no typed entry.
    Type(Page().number[0], "7");
    // Updating the buttons asks whether each command is possible. That question must not apply the
    // page, or a half-typed 7 would reach the object and add an undo step while the user is still
    // typing.
    bar->UpdateButtons(TRUE);
    EXPECT_TRUE(Page().number[0].is_modified());
    EXPECT_EQ(UndoEntries(), 0);
    EXPECT_DOUBLE_EQ(a.value[0], 1.0);
    EXPECT_TRUE(bar->IsButtonEnabled(ID_PE_COPY));   // the node's menu offers Copy
    EXPECT_FALSE(bar->IsButtonEnabled(ID_PE_PASTE)); // nothing copied yet
    editor.SendMessage(WM_COMMAND, ID_PE_COPY, 0);
    bar->UpdateButtons(TRUE);
    EXPECT_TRUE(bar->IsButtonEnabled(ID_PE_PASTE));

    auto placeOf = [&](CWnd& w)
    {
        // Window rectangles are in screen coordinates; they are turned into the editor's own so
        // that the caption's top can be compared with 0 and the parts with each other.
        CRect r;
        w.GetWindowRect(&r);
        editor.ScreenToClient(&r);
        return r;
    };
    CWnd& caption = *editor.GetDlgItem(IDC_PE_CAPTION);
    // At 700 pixels each part has room. At 120 there is too little, and the tree is the part that
    // gives way: its height becomes 0 and the bar moves up to 2 pixels below the caption, with the
    // order from top to bottom unchanged.
    for (int height : {700, 120})
    {
        SCOPED_TRACE(height);
        editor.SetWindowPos(nullptr, 0, 0, 300, height, SWP_NOZORDER | SWP_NOMOVE);
        const CRect c = placeOf(caption), t = placeOf(editor.handler_tree()), b = placeOf(*bar),
                    p = placeOf(*editor.get_current_page());
        EXPECT_EQ(c.top, 0);
        EXPECT_LE(c.bottom, t.top);
        EXPECT_LE(t.bottom, b.top);
        EXPECT_LE(b.bottom, p.top);
        if (height == 700)
        {
            EXPECT_GT(t.Height(), 0);
            EXPECT_EQ(b.bottom, p.top); // the bar sits right on the page area
        }
        else
        {
            EXPECT_EQ(t.Height(), 0);
            EXPECT_EQ(b.top, c.bottom + 2);
        }
    }
}

TEST_F(EditingRoad, ACommitRequestDuringTheFieldsPromptOpensNoSecondPrompt)
{
    // Static, so that the lambda below can use it without a capture. It is assigned separately
    // because a static's initialiser runs only once, while the field belongs to the page of this
    // run.
    static GNumEditCtrl* field = nullptr;
    field = &Page().number[2];
    const mrvtest::MessageBoxAnswer committing(
        [](const mrvtest::MessageBoxSeen&)
        {
            // The field still holds "abc" while its prompt is open, so this second commit would be
            // refused as well. It must return without a prompt of its own; otherwise each prompt
            // would open another.
            field->SendMessage(GNumEditUpdateMessage(), 0, 0); // a commit while it is open
            return IDOK;
        });
    Type(*field, "abc");
    field->SendMessage(GNumEditUpdateMessage(), 0, 0);
    EXPECT_EQ(committing.count(), 1u);
    EXPECT_EQ(UndoEntries(), 0);
}

TEST_F(EditingRoad, MouseEditsOfListsAndSlidersAreOneStepEach)
{
    FieldsPage& page = Page();
    struct Case
    {
        const char* name;
        // An edit is split into its start, the change and its end, so the object can be checked
        // between them. The change is made by a call to the control, which records nothing by
        // itself; the messages around it turn it into a command.
        std::function<void(FieldsPage&)> begin, change, end;
        std::function<bool(const FieldsBox&)> changed;
    } cases[] = {
        {"slider", [](FieldsPage& p) { p.slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0); },
         [](FieldsPage& p) { p.slider.SetPos(30); },
         [](FieldsPage& p) { p.slider.SendMessage(WM_LBUTTONUP, 0, 0); },
         [](const FieldsBox& box) { return box.slider == 30; }},
        {"list", [](FieldsPage& p) { p.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0); },
         [](FieldsPage& p) { p.list.SetSel(2, TRUE); },
         [](FieldsPage& p) { p.list.SendMessage(WM_LBUTTONUP, 0, 0); },
         [](const FieldsBox& box) { return box.listed.test(2); }},
        {"combo",
         [](FieldsPage& p) {
             // For the combo box, opening and closing its list mark the edit. Windows sends both
             // notifications to the parent as WM_COMMAND, so they are sent to the page and not to
             // the control.
             p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIELD_COMBO, CBN_DROPDOWN),
                           LPARAM(p.combo.m_hWnd));
         },
         [](FieldsPage& p) { p.combo.SetCurSel(2); },
         [](FieldsPage& p) {
             p.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FIELD_COMBO, CBN_CLOSEUP),
                           LPARAM(p.combo.m_hWnd));
         },
         [](const FieldsBox& box) { return box.combo == 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        undo.flush();
        c.begin(page);
        c.change(page);
        EXPECT_FALSE(c.changed(a)); // nothing before the edit ends
        c.end(page);
        EXPECT_TRUE(c.changed(a));
        EXPECT_EQ(UndoEntries(), 1);
        undo.Undo();
        EXPECT_FALSE(c.changed(a));
        // The same change without the mouse makes no command.
        c.change(page);
        EXPECT_EQ(UndoEntries(), 0);
        // The change just made was not recorded, so page and object differ now. Writing the object
        // back into the page keeps this from entering the next case's edit.
        editor.updatePage();
    }
}

TEST_F(EditingRoad, ATextEntryIsOneStepAtFocusLossAndAtEnter)
{
    GEditCtrl& path = Page().path;
    const COLORREF yellow =
        RGB(kUnappliedEntryColor.red, kUnappliedEntryColor.green, kUnappliedEntryColor.blue);
    Type(path, "first.png");
    EXPECT_TRUE(path.is_modified());
    EXPECT_EQ(Background(path), yellow);
    MSG enter{};
    enter.hwnd = path.m_hWnd;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    // Enter is handled before the message is dispatched, so the test calls PreTranslateMessage
    // itself. The focus stays in the field, and a new key press can begin a second edit with its
    // own undo step.
    path.PreTranslateMessage(&enter); // Enter ends the edit and starts the next
    EXPECT_STREQ((const char*)a.path, "first.png");
    EXPECT_EQ(UndoEntries(), 1);
    EXPECT_FALSE(path.is_modified());
    EXPECT_NE(Background(path), yellow);
    path.SendMessage(WM_KEYDOWN, 'X', 0);
    path.SetWindowText("second.png");
    Focus(Page().number[0]); // focus lost
    EXPECT_STREQ((const char*)a.path, "second.png");
    EXPECT_EQ(UndoEntries(), 2);
    // Only the second entry is taken back, so the path is "first.png" and not "old.png", and one
    // step is left. Leaving the restored field afterwards must keep it at one.
    undo.Undo();
    EXPECT_STREQ((const char*)a.path, "first.png");
    EXPECT_EQ(::GetFocus(), Page().path.m_hWnd);
    Focus(Page().number[0]); // the undone field left untouched runs nothing
    EXPECT_EQ(UndoEntries(), 1);
}

TEST_F(EditingRoad, ACommandIsNamedAfterItsObjectWhileTheObjectIsAResponder)
{
    struct Labelled : GResponder
    {
    } labelled;
    labelled.set_label("Box01");
    FieldsHandler responderNode;
    responderNode.set_object(&labelled);
    // The table of names is shared by the whole program. It is saved here, replaced by the
    // application's names for the first command, and restored at the end so that other tests find
    // it as it was.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    NamesMapper::Reset();
    NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE); // the application's names
    GNumEditCommand named;
    named.make_undo_data(&editor, &responderNode);
    EXPECT_STREQ((const char*)named.get_name(0), "Change Properties Of Box01");
    NamesMapper::Reset();

    GNumEditCommand plain; // edits a FieldsBox, which is no responder
    plain.make_undo_data(&editor, editor.get_current_handler());
    EXPECT_STREQ((const char*)plain.get_name(0), "");

    EXPECT_EQ(PropertiesEditor::get_editor(), &editor);
    // Finds editors by the object they show. The fixture's editor shows a, so a gives exactly this
    // one and b gives an empty list.
    std::vector<PropertiesEditor*> showing = PropertiesEditor::GetFor(&a);
    ASSERT_EQ(showing.size(), 1u);
    EXPECT_EQ(showing[0], &editor);
    EXPECT_TRUE(PropertiesEditor::GetFor(&b).empty());
    NamesMapper::Restore(namesBefore);
}

namespace
{
/// An editor that notes the items of the menu open while the menu loop
/// idles, then picks its first item (or closes it).
struct MenuWatchingEditor : PropertiesEditor
{
    std::vector<UINT> items;
    bool pickFirst = false;
    int idles = 0;

protected:
    // While a menu is open its loop sends WM_ENTERIDLE to the owner again and again; the counter
    // makes sure that the first one alone is used. The items are read before the keys are
    // injected, because the keys close the menu: Down and Return pick the first item, Escape picks
    // none.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && idles++ == 0)
        {
            if (HMENU open = MrvActiveMenu())
                for (int i = 0; i < ::GetMenuItemCount(open); ++i)
                    items.push_back(::GetMenuItemID(open, i));
            for (UINT key :
                 pickFirst ? std::vector<UINT>{VK_DOWN, VK_RETURN} : std::vector<UINT>{VK_ESCAPE})
            {
                MrvInjectKey(key, TRUE);
                MrvInjectKey(key, FALSE);
            }
        }
        return PropertiesEditor::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST_F(EditingRoad, TheNodeMenuIsTheNodesOwnAndItsCommandsTakeTheEditorsRoad)
{
    // The fixture's editor cannot look into an open menu, so the test makes a second one of the
    // watching kind in the same host window.
    MenuWatchingEditor watched;
    ASSERT_TRUE(watched.CreateEditorWindow(&host));
    CRect room;
    host.GetClientRect(&room);
    watched.SetWindowPos(nullptr, 0, 0, room.Width(), room.Height(), SWP_NOZORDER);
    watched.ShowWindow(SW_SHOW);
    FieldsGroup group;
    watched.set_new_object(&group, false, true);
    CTreeCtrl& tree = watched.handler_tree();
    HTREEITEM fields = tree.GetNextItem(nullptr, TVGN_ROOT);
    HTREEITEM toggle = tree.GetNextItem(fields, TVGN_NEXT);
    CRect at;
    tree.GetWindowRect(&at);

    struct Case
    {
        HTREEITEM node;
        std::vector<UINT> items;
    } cases[] = {{fields, {ID_PE_COPY, ID_PE_PASTE}}, {toggle, {ID_PE_NOTHING}}};
    for (const Case& c : cases)
    {
        watched.make_current(reinterpret_cast<GEditorHandler*>(tree.GetItemData(c.node)));
        watched.items.clear();
        watched.idles = 0;
        // Returns when the menu has closed, so the list of items is complete on the next line.
        // Both items and idles are reset before it, as a counter above zero would leave the menu
        // without its closing key.
        tree.SendMessage(WM_CONTEXTMENU, WPARAM(tree.m_hWnd),
                         MAKELPARAM(at.left + 10, at.top + 10));
        EXPECT_EQ(watched.items, c.items);
    }

    // Copy picked from the menu reaches the editor's own command.
    watched.make_current(reinterpret_cast<GEditorHandler*>(tree.GetItemData(fields)));
    watched.idles = 0;
    watched.pickFirst = true;
    // A position of (-1, -1) is what Windows sends when the menu is opened from the keyboard, so
    // the menu has to find a place by itself. Pump() then handles what the menu left in the queue,
    // and Copy shows in CanPastePage().
    tree.SendMessage(WM_CONTEXTMENU, WPARAM(tree.m_hWnd), MAKELPARAM(-1, -1));
    Pump();
    EXPECT_TRUE(watched.CanPastePage());
    watched.DestroyWindow();
}

TEST_F(EditingRoad, KeysGoToTheShortCutsFirstExceptDeleteAndInsert)
{
    struct Shortcuts : ContextManager
    {
        std::vector<unsigned> keys;
        // Notes each key it is offered and takes K alone. This separates the two questions of the
        // table: whether a key came here at all and whether it was used up.
        bool processShortcut(unsigned key, unsigned, int context, void* data) override
        {
            EXPECT_EQ(context, 3);
            EXPECT_NE(data, nullptr);
            keys.push_back(key);
            return key == 'K';
        }
    } shortcuts;
    struct Key
    {
        UINT message, key;
        bool offered, consumed;
    } keys[] = {{WM_KEYDOWN, 'K', true, true},
                {WM_KEYDOWN, 'J', true, false},
                {WM_SYSKEYDOWN, 'K', true, true},
                {WM_KEYDOWN, VK_DELETE, false, false},
                {WM_KEYDOWN, VK_INSERT, false, false}};
    // The message is addressed to the tree, as if the tree had the focus. Delete and Insert must
    // go past the short cuts, since Delete in the tree is a command for the node. For keys that
    // were not taken the return value is left open.
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.key);
        shortcuts.keys.clear();
        MSG msg{};
        msg.hwnd = editor.handler_tree().m_hWnd;
        msg.message = k.message;
        msg.wParam = k.key;
        const BOOL taken = editor.PreTranslateMessage(&msg);
        EXPECT_EQ(shortcuts.keys.size(), k.offered ? 1u : 0u);
        if (k.consumed) // the short cut took it: nothing else sees it
            EXPECT_TRUE(taken);
    }
}

TEST_F(EditingRoad, AnOpenMenuShowsTheHighlightedCommandsPrompt)
{
    // Sent as Windows does when a menu item is highlighted. The end of the menu loop must clear
    // the line again, or the prompt would stay after the menu has gone.
    editor.SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_PE_PAGE_HELP, MF_STRING), 0);
    // The string up to its line end.
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::PromptLine).c_str(), "Display help for this page");
    editor.SendMessage(WM_EXITMENULOOP, TRUE, 0);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::PromptLine).c_str(), "");
}

namespace
{
/// Starts the drag of its mover from its button-down handler.
struct DragSource : CWnd
{
    GMover* mover = nullptr;
    DROPEFFECT result = 0xBAD;
    // do_dragdrop runs a loop of its own and returns after the drop, so result keeps 0xBAD for as
    // long as the drag is not finished. The test uses this value to know when to stop.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LBUTTONDOWN && mover)
        {
            result = mover->do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST_F(EditingRoad, ADropOnANodeGoesToTheHandlerItNamesUnlessItComesFromTheTree)
{
    FieldsGroup group;
    editor.set_new_object(&group, false, true);
    CTreeCtrl& tree = editor.handler_tree();
    HTREEITEM toggle = tree.GetNextItem(tree.GetNextItem(nullptr, TVGN_ROOT), TVGN_NEXT);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(toggle, &label, TRUE));
    tree.ClientToScreen(&label);
    const CPoint over = label.CenterPoint();

    DragSource source;
    ASSERT_TRUE(source.CreateEx(0, nullptr, "source", WS_POPUP | WS_VISIBLE, 600, 0, 100, 100,
                                nullptr, nullptr));
    UndoBuffer* editorBuffer = editor.getUndoBuffer();
    // Presses apart in place, so that two drags make no double click.
    auto drag = [&](GMover& mover, int press)
    {
        source.mover = &mover;
        source.result = 0xBAD;
        // All mouse messages are queued before the first one is handled. The button press starts
        // the drag, and the loop inside it takes the moves and the release from the queue;
        // injecting them afterwards would be too late, as the press does not return before the
        // drop.
        MrvInjectMouse(WM_MOUSEMOVE, 600 + press, press, 0);
        MrvInjectMouse(WM_LBUTTONDOWN, 600 + press, press, 0);
        MrvInjectMouse(WM_MOUSEMOVE, 560, 40, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, over.x - 5, over.y, MK_LBUTTON);
        MrvInjectMouse(WM_MOUSEMOVE, over.x, over.y, MK_LBUTTON);
        MrvInjectMouse(WM_LBUTTONUP, over.x, over.y, 0);
        MSG m;
        // Ends as soon as the drag has given a result, or when the queue runs empty, so a press
        // that starts no drag cannot hang the test and shows as 0xBAD.
        while (source.result == 0xBAD && ::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&m);
        return source.result;
    };

    SwitchHandler::drops.clear();
    GMover fromElsewhere(&source, 0, 42);
    fromElsewhere.add_dragged_object(new StreamableDraggedObject(nullptr));
    // The mover carries 42, and the switch node receives just that number. While it handles the
    // drop, the editor's own undo buffer is the current one. Afterwards the tree has removed the
    // highlight from its drop target.
    EXPECT_EQ(drag(fromElsewhere, 20), DROPEFFECT(DROPEFFECT_COPY));
    EXPECT_EQ(SwitchHandler::drops, std::vector<unsigned long>{42});
    EXPECT_EQ(SwitchHandler::dropBuffer, editorBuffer);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);

    // The same path and target, but the mover names the tree as its source. The drop is refused
    // with no effect, and the list of drops stays at the one entry from before.
    GMover fromTheTree(&tree, 0, 7);
    fromTheTree.add_dragged_object(new StreamableDraggedObject(nullptr));
    EXPECT_EQ(drag(fromTheTree, 70), DROPEFFECT(DROPEFFECT_NONE));
    EXPECT_EQ(SwitchHandler::drops.size(), 1u);
    source.DestroyWindow();
}

namespace
{
/// A node with a child below it.
class ParentNodeHandler : public GEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        children.insert(new SwitchHandler);
    }
};

/// A root whose two children have children of their own.
class DeepGroupHandler : public GEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        children.insert(new ParentNodeHandler);
        children.insert(new ParentNodeHandler);
    }
    G_DECLARE_META()
};
} // namespace

class DeepGroup : public GObject
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(DeepGroup, GObject, nullptr)
G_IMPLEMENT_META(DeepGroupHandler, GEditorHandler, nullptr)

namespace
{
GEditorRegistrator gDeepRegistration(&DeepGroupHandler::gMetaClass_, &DeepGroup::gMetaClass_);
}

TEST_F(EditingRoad, TheRootsChildrenAreTopLevelAndExpanded)
{
    DeepGroup deep;
    editor.set_new_object(&deep, false, true);
    CTreeCtrl& tree = editor.handler_tree();
    // The root has no item of its own, so its two children and one child below each of them make 2
    // + 2 = 4.
    EXPECT_EQ(tree.GetCount(), 4u);
    int topLevel = 0;
    for (HTREEITEM item = tree.GetNextItem(nullptr, TVGN_ROOT); item;
         item = tree.GetNextItem(item, TVGN_NEXT))
    {
        ++topLevel;
        // Both items must be open as well as have a child; an item without children could not show
        // that it was expanded.
        EXPECT_TRUE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_NE(tree.GetNextItem(item, TVGN_CHILD), nullptr);
    }
    EXPECT_EQ(topLevel, 2);
}

TEST_F(EditingRoad, AFieldThatCommitsOnEveryChangeAppliesLiveAndKeepsOneStep)
{
    GNumEditCtrl& field = Page().number[1];
    field.setMode(GNumEditCtrl::CommitOnChange | GNumEditCtrl::CommitOnFocusLost);
    Focus(field);
    // One key press opens the edit, and the three texts that follow belong to it. Each is applied
    // as soon as it is set (5, then 55, then 5.5) while the undo buffer stays empty.
    field.SendMessage(WM_KEYDOWN, '5', 0);
    for (const char* text : {"5", "55", "5.5"})
    {
        field.SetWindowText(text);
        EXPECT_DOUBLE_EQ(a.value[1], std::atof(text)) << text;
        EXPECT_EQ(UndoEntries(), 0) << text;
    }
    Focus(Page().number[0]); // the edit ends: one step from 2 to 5.5
    EXPECT_EQ(UndoEntries(), 1);
    // The single step holds the value from before the first key press, so undo gives 2 and not 55,
    // the text before the last one.
    undo.Undo();
    EXPECT_DOUBLE_EQ(a.value[1], 2.0);
}
