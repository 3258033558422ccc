// The "External Modifiers" node and a modifier's node, with a test modifier
// class registered for a test object: switching all modifiers and one, the
// class picker's additions as undo steps, and a deletion undone.
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/object_nodes/ObjectHandlers.h"

#include "app/AppResource.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/tests/ClassPickerUser.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/DialogUser.h"
#include "platform/windows_ui.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/UndoBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs the modifier list node and the single modifier nodes through a real property editor, with
// two modifier classes and one handler class made up for a test object. Static registrators
// announce these classes before any test runs. The fixture then shows the object, makes a node
// current with ShowNode and sends it menu commands; results are read from the object's modifiers,
// the tree labels and the undo buffer. The fixture's buffer is the global one while a test runs,
// and Steps counts what was recorded in it.
class ExtModObject : public G3D_Object
{
    G_DECLARE_META()
};
class ExtModAlpha : public ExternalObjectModifier
{
    G_DECLARE_META()
};
// A second class, so that the picker has more than one to offer and the order of additions can be
// checked.
class ExtModBeta : public ExternalObjectModifier
{
    G_DECLARE_META()
};
class ExtModHandler : public AbstractExtModifierHandler
{
public:
    // Anything that is not an external modifier is stored as null, which leaves the node without
    // an object.
    void set_object(GObject* object) override
    {
        GEditorHandler::set_object(g_cast<ExternalObjectModifier>(object) ? object : nullptr);
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(ExtModObject, G3D_Object, nullptr)
G_IMPLEMENT_META(ExtModAlpha, ExternalObjectModifier, nullptr)
G_IMPLEMENT_META(ExtModBeta, ExternalObjectModifier, nullptr)
G_IMPLEMENT_META(ExtModHandler, AbstractExtModifierHandler, nullptr)

namespace
{
// Built during static initialisation, after the meta-class definitions above, since statics of one
// file are constructed in the order they are written. Both modifier classes are bound to the test
// object's class.
const GModifierRegistrator gExtModAlphaOn(&ExtModAlpha::gMetaClass_, &ExtModObject::gMetaClass_,
                                          true);
const GModifierRegistrator gExtModBetaOn(&ExtModBeta::gMetaClass_, &ExtModObject::gMetaClass_,
                                         true);
// One handler class serves both modifier classes, so a node's class alone does not say which
// modifier it shows; ShowNode therefore takes an object as well.
const GEditorRegistrator gExtModAlphaEditor(&ExtModHandler::gMetaClass_, &ExtModAlpha::gMetaClass_);
const GEditorRegistrator gExtModBetaEditor(&ExtModHandler::gMetaClass_, &ExtModBeta::gMetaClass_);

// A visible popup window that serves as the editor's parent.
struct ExtModHost : CWnd
{
    ExtModHost()
    {
        // EXPECT and not ASSERT, because the fatal macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 480, 420, nullptr,
                             nullptr));
    }
    ~ExtModHost() override { DestroyWindow(); }
};

/// A property editor with an undo buffer of its own on a test object with
/// modifiers switched as given.
class ExternalModifiers : public ::testing::Test
{
protected:
    ExternalModifiers()
    {
        // Gives the two classes the display names under which the picker test ticks them.
        NamesMapper::Initialize(CString("ExtModAlpha=(Alpha) ExtModBeta=(Beta)"));
        // Commands record themselves in the global buffer, so this one is installed before a test
        // can run any.
        UndoBuffer::Set(&undo);
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        editor.ShowWindow(SW_SHOW);
    }
    ~ExternalModifiers() override
    {
        // The order matters: the window closes first, the recorded commands are dropped while the
        // modifiers they refer to and the object still exist, and the global pointer is cleared
        // before the buffer itself is destroyed.
        editor.DestroyWindow();
        undo.flush();
        UndoBuffer::Set(nullptr);
    }
    void Attach(std::vector<int> enabled)
    {
        for (int on : enabled)
        {
            auto* modifier = new ExtModAlpha;
            // Each entry stands for one modifier, 1 for on and 0 for off, in the order they are
            // attached.
            modifier->setEnable(on);
            object.attach_modifier(modifier);
        }
    }
    std::vector<int> Enabled()
    {
        std::vector<int> flags;
        for (long i = 0; i < object.get_modifiers().getCount(); ++i)
            flags.push_back(object.get_modifiers().at(i)->isEnable());
        return flags;
    }
    std::vector<ExternalObjectModifier*> Modifiers()
    {
        std::vector<ExternalObjectModifier*> list;
        for (long i = 0; i < object.get_modifiers().getCount(); ++i)
            list.push_back(object.get_modifiers().at(i));
        return list;
    }
    /// The object shown, and the handler of the first node of `cls` made current.
    GEditorHandler* ShowNode(const GMetaClass& cls, GObject* of = nullptr)
    {
        // Set again on each call, so the search below runs on a tree that matches the object's
        // present modifiers.
        editor.set_new_object(&object, false, true);
        // The callback captures nothing, so the class and the object looked for travel through the
        // untyped data pointer.
        struct Wanted
        {
            const GMetaClass* cls;
            GObject* of;
        } wanted{&cls, of};
        GEditorHandler* found = editor.traverse_handlers_tree(
            [](GEditorHandler& h, void* data)
            {
                auto* w = static_cast<Wanted*>(data);
                // Returning true goes on with the traversal and false stops it at this handler.
                // The class must match exactly, a derived handler does not count; a null object
                // accepts any node of the class.
                return !(h.getMetaClass() == w->cls && (!w->of || h.get_object() == w->of));
            },
            &wanted);
        if (found)
            editor.make_current(found);
        return found;
    }
    /// The objects of the modifier nodes under the list node, in order.
    std::vector<GObject*> TreeModifiers()
    {
        std::vector<GObject*> shown;
        GEditorHandler* list = ShowNode(ExternalModifiersHandler::gMetaClass_);
        // If the list node is not found or has no children, the result is an empty vector.
        if (list && list->get_subnodes())
            for (long i = 0; i < list->get_subnodes()->getCount(); ++i)
                shown.push_back(list->get_subnodes()->at(i)->get_object());
        return shown;
    }
    // SendMessage returns after the command has been handled, so results can be checked on the
    // next line.
    void Command(unsigned id) { editor.SendMessage(WM_COMMAND, id, 0); }
    std::string Label(GEditorHandler* handler)
    {
        return std::string(
            (const char*)editor.handler_tree().GetItemText(handler->get_tree_item()));
    }
    // The buffer reports the index of the last step done, so one recorded step is index 0 and
    // gives 1 here.
    int Steps() const { return undo.get_current() + 1; }

    // Members are destroyed from the bottom up, so the object goes before the editor and the undo
    // buffer; that is why the destructor closes the window and empties the buffer beforehand.
    ExtModHost host;
    UndoBuffer undo;
    PropertiesEditor editor;
    ExtModObject object;
};
} // namespace

TEST_F(ExternalModifiers, DisableAllSwitchesEveryModifierByTheStateOfAll)
{
    struct Case
    {
        // turn_off(1) only asks and turn_off(0) switches. Asking gives 2 when all modifiers are
        // off and -1 otherwise, also for an empty list. With {1, 0, 0} one is on, so asking gives
        // -1, the switch turns all off and returns 2, and asking again gives 2. From {0, 0, 0} the
        // same call turns all on, and asking then gives -1.
        std::vector<int> before;
        int asked;
        std::vector<int> after;
        int switched;
        int askedAfter;
    } cases[] = {
        {{}, -1, {}, -1, -1},
        {{1, 0, 0}, -1, {0, 0, 0}, 2, 2},
        {{0, 0, 0}, 2, {1, 1, 1}, 2, -1},
        {{1, 1}, -1, {0, 0}, 2, 2},
    };
    for (const Case& c : cases)
    {
        // The object is shared by all the cases, so the modifiers of the previous one are removed
        // first.
        object.get_modifiers().free_all();
        Attach(c.before);
        ExternalModifiersHandler handler;
        handler.set_object(&object);
        EXPECT_EQ(handler.turn_off(1), c.asked) << c.before.size();
        EXPECT_EQ(handler.turn_off(0), c.switched) << c.before.size();
        EXPECT_EQ(Enabled(), c.after) << c.before.size();
        EXPECT_EQ(handler.turn_off(1), c.askedAfter) << c.before.size();
    }
    // Without a scene object the node has no state to switch.
    ExternalModifiersHandler empty;
    // A node without an object answers 0, which differs from the -1 of an object with no
    // modifiers.
    EXPECT_EQ(empty.turn_off(0), 0);
    ExtModHandler single;
    EXPECT_EQ(single.turn_off(0), 1);
}

TEST_F(ExternalModifiers, DisableAllFromTheMenuIsOneStepAndItsUndoSwitchesAllOn)
{
    Attach({1, 0, 0});
    ASSERT_NE(ShowNode(ExternalModifiersHandler::gMetaClass_), nullptr);
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(Steps(), 1);
    undo.Undo();
    // Undo switches the whole list by its common state and keeps no separate flags: after {0, 0,
    // 0} it gives {1, 1, 1}, not the {1, 0, 0} from before the command.
    EXPECT_EQ(Enabled(), (std::vector<int>{1, 1, 1}));
    undo.Redo();
    EXPECT_EQ(Enabled(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ExternalModifiers, AModifierNodeSwitchesItsModifierAndMarksItsLabel)
{
    Attach({1});
    ExternalObjectModifier* modifier = Modifiers()[0];
    GEditorHandler* node = ShowNode(ExtModHandler::gMetaClass_, modifier);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_menu_idr(), unsigned(IDR_PE_FOG_MENU));
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(modifier->isEnable(), 0);
    // The current handler is fetched again after the command and the earlier pointer is not
    // reused.
    node = editor.get_current_handler();
    ASSERT_NE(node, nullptr);
    const std::string off = Label(node);
    // The mark is the last five characters of the label, " :OFF"; the " :ON" below takes four.
    EXPECT_EQ(off.substr(off.size() - 5), " :OFF") << off;
    Command(ID_PE_TURN_OFF);
    EXPECT_EQ(modifier->isEnable(), 1);
    const std::string on = Label(editor.get_current_handler());
    EXPECT_EQ(on.substr(on.size() - 4), " :ON") << on;
    // The mark is replaced and not appended, so no trace of the former one may stay in the label.
    EXPECT_EQ(on.find(":OFF"), std::string::npos) << on;
    EXPECT_EQ(Steps(), 2);
    // Takes back only the second of the two switches, so the modifier is off again.
    undo.Undo();
    EXPECT_EQ(modifier->isEnable(), 0);
}

TEST_F(ExternalModifiers, AddingTwoTickedClassesMakesTwoStepsAndShowsTheFirst)
{
    ASSERT_NE(ShowNode(ExternalModifiersHandler::gMetaClass_), nullptr);
    // The picker runs inside the command, which returns only after the box has closed; the first
    // function therefore works in the box while the second waits for its command to finish.
    auto run = mrvtest::ActInDialog(
        [](HWND box) {
            mrvtest::TickClassesAndConfirm(box, {"Alpha", "Beta"});
        },
        [&]
        {
            Command(ID_PE_ADD);
            return true;
        });
    ASSERT_TRUE(run.opened);
    // In the order of the offered classes.
    GClassDictionary offered;
    // The expected order is asked from the same lookup by class and not written down, so the test
    // does not depend on the order of registration.
    ASSERT_TRUE(ExternalObjectModifier::SelectModifiersListFor(object.getMetaClass(), offered));
    ASSERT_EQ(offered.getCount(), 2);
    std::vector<ExternalObjectModifier*> added = Modifiers();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->getMetaClass(), offered.at(0));
    EXPECT_EQ(added[1]->getMetaClass(), offered.at(1));
    EXPECT_EQ(added[0]->get_owner(), &object);
    EXPECT_EQ(Steps(), 2);
    // The rebuilt tree opens on the first new modifier.
    editor.set_new_object(&object, false, true);
    ASSERT_NE(editor.get_current_handler(), nullptr);
    EXPECT_EQ(editor.get_current_handler()->get_object(), added[0]);
    undo.Undo();
    // One undo removes just the second modifier, since each class was a step of its own; the first
    // is still the same instance.
    EXPECT_EQ(Modifiers(), std::vector<ExternalObjectModifier*>{added[0]});

    // Cancelled, nothing is added.
    auto cancelled =
        mrvtest::ActInDialog([](HWND box) { PostMessage(box, WM_COMMAND, IDCANCEL, 0); },
                             [&]
                             {
                                 ShowNode(ExternalModifiersHandler::gMetaClass_);
                                 Command(ID_PE_ADD);
                                 return true;
                             });
    EXPECT_TRUE(cancelled.opened);
    EXPECT_EQ(Modifiers().size(), 1u);
    // The one step left is the addition not undone above; a cancelled picker records nothing.
    EXPECT_EQ(Steps(), 1);
}

TEST_F(ExternalModifiers, DeletingTheFirstOfThreeAndUndoingPutsItLast)
{
    Attach({1, 1, 1});
    const std::vector<ExternalObjectModifier*> before = Modifiers();
    ASSERT_EQ(TreeModifiers(), (std::vector<GObject*>{before[0], before[1], before[2]}));
    // "Delete" acts on the current node, so the first modifier's node has to be made current
    // before the command.
    ASSERT_NE(ShowNode(ExtModHandler::gMetaClass_, before[0]), nullptr);
    Command(ID_PE_DELETE);
    EXPECT_EQ(Modifiers(), (std::vector<ExternalObjectModifier*>{before[1], before[2]}));
    EXPECT_EQ(Steps(), 1);
    undo.Undo();
    // The modifier is attached again at the end and not at its old place: [0, 1, 2] becomes [1, 2]
    // and then [1, 2, 0]. The tree shows the same order.
    EXPECT_EQ(Modifiers(), (std::vector<ExternalObjectModifier*>{before[1], before[2], before[0]}));
    EXPECT_EQ(TreeModifiers(), (std::vector<GObject*>{before[1], before[2], before[0]}));

    // "Delete" on the list node itself takes nothing.
    ShowNode(ExternalModifiersHandler::gMetaClass_);
    Command(ID_PE_DELETE);
    EXPECT_EQ(Modifiers().size(), 3u);
}
