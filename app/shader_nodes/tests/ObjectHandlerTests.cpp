// The object handler bases: the names proposed for copies, Duplicate driven
// through its input box, Rotate leaving one manipulator, Delete answered No
// and Yes, and the child nodes each base gives its object.
#include "app/commands/tests/CommandTestScene.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/ColorPages.h"
#include "app/viewports/EditColorHandler.h"
#include "app/viewports/ManipulatorHandlers.h"

#include "gui/GuiResource.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/shaders/StockShaders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A scene object class of the tests, and one that takes a test modifier.
class ObjHandlerPlain : public G3D_Object
{
    G_DECLARE_META()
};
class ObjHandlerModifiable : public RenderableObject
{
    G_DECLARE_META()
};
class ObjHandlerModifier : public ExternalObjectModifier
{
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(ObjHandlerPlain, G3D_Object, nullptr)
G_IMPLEMENT_META(ObjHandlerModifiable, RenderableObject, nullptr)
G_IMPLEMENT_META(ObjHandlerModifier, ExternalObjectModifier, nullptr)

namespace
{
// This pairs the test modifier with ObjHandlerModifiable alone. The node test relies on it: it
// expects a modifiers node under that class and none under ObjHandlerPlain.
const GModifierRegistrator gObjHandlerModifier(&ObjHandlerModifier::gMetaClass_,
                                               &ObjHandlerModifiable::gMetaClass_, false);

/// The scene of a command-test application with objects labelled as asked.
struct ObjectCommands : SceneFixture
{
    // The callback in boxes reads this through the captured fixture when a message box opens, so a
    // test may change it between two commands. It starts as No, so a delete prompt that a test did
    // not expect destroys nothing.
    int answer = IDNO;
    mrvtest::MessageBoxAnswer boxes{[this](const mrvtest::MessageBoxSeen&) { return answer; }};

    // The scene holds the object after the insert; callers get a borrowed pointer and must not
    // delete it.
    G3D_Object* Add(const char* label)
    {
        auto* object = new ObjHandlerPlain;
        object->set_label(label);
        G3D_Object::Scene()->insert(object);
        return object;
    }
    // Walks the scene and gives a snapshot. A command may replace the manipulators, so ask again
    // after each one instead of keeping the pointers.
    std::vector<Manipulator*> Manipulators()
    {
        std::vector<Manipulator*> found;
        for (GResponder_Traverser walk(G3D_Object::Scene(), true); walk(); ++walk)
            if (auto* m = dynamic_cast<Manipulator*>(walk.object()))
                found.push_back(m);
        return found;
    }
    // The undo list answers with the index of its latest step, which is -1 while nothing is
    // recorded; adding one gives the number of steps, 0 on a fresh scene.
    int Steps() const { return undo.get_current() + 1; }
};

/// The classes of a handler's child nodes, in order.
std::vector<const GMetaClass*> ChildClasses(GEditorHandler& handler, GObject& object)
{
    // The object comes first because the nodes filled in depend on it. The nodes are freed before
    // returning, so only their metaclass pointers are kept, which are static and outlive them. A
    // handler without a node collection gives an empty vector.
    handler.set_object(&object);
    handler.fill_subnodes();
    std::vector<const GMetaClass*> classes;
    if (GEditorHandlerCollection* children = handler.get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            classes.push_back(children->at(i)->getMetaClass());
    handler.free_subnodes();
    return classes;
}
} // namespace

// The digits at the end are raised as text and keep their width, so 07 becomes 08; a carry out of
// the first digit adds a place, so 99 becomes 100. A label without digits at its end gets a 1.
// While a candidate is taken the count goes on: Tree07 gives Tree08, and if that is taken, Tree09.
TEST(CopyNames, TheTrailingDigitsCountUpAsText)
{
    struct Case
    {
        const char* label;
        std::set<std::string> taken;
        std::string proposal;
    } cases[] = {
        {"Tree", {}, "Tree1"},
        {"Tree07", {}, "Tree08"},
        {"Tree07", {"Tree08"}, "Tree09"},
        {"Tree10", {}, "Tree11"},
        {"Tree0", {}, "Tree1"},
        {"Tree007", {}, "Tree008"},
        {"Tree09", {}, "Tree10"},
        {"99", {}, "100"},
        {"50%", {}, "50%1"},
        {"%s%n", {"%s%n1"}, "%s%n2"},
        {nullptr, {}, "1"},
        {"", {"1", "2"}, "3"},
        // Far past any machine number: the carry runs through every digit.
        {"x99999999999999999999999", {}, "x100000000000000000000000"},
    };
    for (const Case& c : cases)
    {
        // The second argument answers whether a candidate is in use; true sends the search to the
        // next number.
        GString proposal = ProposedCopyName(c.label, [&](const char* candidate)
                                            { return c.taken.count(candidate) != 0; });
        EXPECT_EQ(std::string(proposal.c_str()), c.proposal) << (c.label ? c.label : "(none)");
    }
    // A label longer than any fixed buffer keeps its whole base.
    const std::string longBase(600, 'a');
    // A null test for taken names counts as none taken, so the first candidate, ending in 42, is
    // the answer.
    EXPECT_EQ(std::string(ProposedCopyName((longBase + "41").c_str(), nullptr).c_str()),
              longBase + "42");
}

TEST_F(ObjectCommands, DuplicateProposesAFreeNameAndPutsTheNamedCopyBesideTheObject)
{
    G3D_Object* tree = Add("Tree07");
    Add("Tree08");
    ManipulatableColorObjectHandler handler;
    handler.set_object(tree);
    // Counted after both trees are in, so that the difference below is due to Duplicate alone.
    const long before = G3D_Object::Scene()->getCount();
    std::string proposed;
    // The first function acts inside the box once it is open; the second runs the command that
    // opens it. The result tells whether a box appeared at all.
    auto typed = mrvtest::ActInDialog(
        [&](HWND box)
        {
            char text[64] = {};
            GetDlgItemText(box, IDC_GV_INPUT_TEXT, text, sizeof text);
            proposed = text;
            SetDlgItemText(box, IDC_GV_INPUT_TEXT, "Copy of tree");
            // Posted and not sent: the message waits in the queue, so this function returns before
            // the box handles OK and closes.
            PostMessage(box, WM_COMMAND, IDOK, 0);
        },
        [&]
        {
            handler.On3DOCopy();
            return true;
        });
    ASSERT_TRUE(typed.opened);
    // Tree07 counts up to Tree08, which the second object already has, so the box offers the
    // number after it.
    EXPECT_EQ(proposed, "Tree09");
    // The copy and the manipulator that moves it.
    const long afterCopy = G3D_Object::Scene()->getCount();
    EXPECT_EQ(afterCopy, before + 2);
    // Looked up by the typed text, which shows that the user's name wins over the proposal.
    auto* copy = dynamic_cast<G3D_Object*>(G3D_Object::Scene()->find_sub_object("Copy of tree"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, tree);
    EXPECT_EQ(copy->get_owner(), tree->get_owner());
    EXPECT_EQ(copy->getMetaClass(), tree->getMetaClass());
    // The copy is being moved; the duplicate is no undo step.
    std::vector<Manipulator*> shown = Manipulators();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->get_object(), copy);
    EXPECT_EQ(Steps(), 0);

    // Cancelled, nothing is made.
    auto cancelled =
        mrvtest::ActInDialog([](HWND box) { PostMessage(box, WM_COMMAND, IDCANCEL, 0); },
                             [&]
                             {
                                 handler.On3DOCopy();
                                 return true;
                             });
    EXPECT_TRUE(cancelled.opened);
    EXPECT_EQ(G3D_Object::Scene()->getCount(), afterCopy);

    // Without a parent there is no box.
    ObjHandlerPlain loose;
    loose.set_label("Loose");
    handler.set_object(&loose);
    // OK is ready as the answer, so a box that did open would be accepted and would show up in the
    // checks below.
    auto none = mrvtest::ActInDialog([](HWND box) { PostMessage(box, WM_COMMAND, IDOK, 0); },
                                     [&]
                                     {
                                         handler.On3DOCopy();
                                         return true;
                                     });
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(loose.get_owner(), nullptr);
}

TEST_F(ObjectCommands, RotateLeavesOneManipulatorOnTheObjectInRotateRegime)
{
    G3D_Object* first = Add("First");
    G3D_Object* second = Add("Second");
    ManipulatableColorObjectHandler handler;
    handler.set_object(first);
    handler.On3DOMove();
    ASSERT_EQ(Manipulators().size(), 1u);
    EXPECT_EQ(Manipulators()[0]->get_object(), first);

    // The same handler is turned to another object while the manipulator of the first is still in
    // the scene. Rotate has to remove that one, or two would be found.
    handler.set_object(second);
    handler.On3DORotate();
    std::vector<Manipulator*> shown = Manipulators();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->get_object(), second);
    EXPECT_EQ(shown[0]->get_regime(), Manipulator::RotateRegime);
    // The manipulator is inserted under the owner of its object, beside it and not below it.
    EXPECT_EQ(shown[0]->get_owner(), second->get_owner());
}

TEST_F(ObjectCommands, DeleteAnsweredNoKeepsTheObjectAndYesDeletesItInOneStep)
{
    G3D_Object* doomed = Add("Doomed");
    ManipulatableColorObjectHandler handler;
    handler.set_object(doomed);

    answer = IDNO;
    handler.On3DODelete();
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"Are you sure you want to delete:\nDoomed ?"});
    EXPECT_EQ(doomed->get_owner(), G3D_Object::Scene());
    EXPECT_EQ(Steps(), 0);

    answer = IDYES;
    handler.On3DODelete();
    // The pointer is still read after the deletion. That works because the undo step keeps the
    // object alive, and Undo puts back this same object, not a copy.
    EXPECT_EQ(doomed->get_owner(), nullptr);
    EXPECT_EQ(Steps(), 1);
    undo.Undo();
    EXPECT_EQ(doomed->get_owner(), G3D_Object::Scene());
}

TEST(ObjectNodes, EachBaseGivesItsChildNodesInItsOrder)
{
    const GMetaClass* colour = &GObjectColorHandler::gMetaClass_;
    const GMetaClass* manipulator = &ManipulatorHandler::gMetaClass_;
    const GMetaClass* modifiers = &ExternalModifiersHandler::gMetaClass_;
    const GMetaClass* material = &ConstantColorEditorHandler::gMetaClass_;

    ObjHandlerPlain plain;
    ObjHandlerModifiable modifiable;
    // The material node expected further down stands for this constant colour shader.
    modifiable.new_shaders(new ConstantColorShader(RGB_Color(10, 20, 30)), true);

    ManipulatableColorObjectHandler colourHandler;
    // The vectors are compared element by element, so a change in the order of the nodes fails as
    // well as a missing one.
    EXPECT_EQ(ChildClasses(colourHandler, plain),
              (std::vector<const GMetaClass*>{colour, manipulator}));
    EXPECT_EQ(ChildClasses(colourHandler, modifiable),
              (std::vector<const GMetaClass*>{colour, manipulator, modifiers}));

    ModifyObjectHandler modifyHandler;
    EXPECT_EQ(ChildClasses(modifyHandler, plain), std::vector<const GMetaClass*>{});
    EXPECT_EQ(ChildClasses(modifyHandler, modifiable), std::vector<const GMetaClass*>{modifiers});

    RenderableObjectEditorHandler renderable;
    // Same object as for the colour handler, but this base has no colour node and adds the
    // material after the modifiers.
    EXPECT_EQ(ChildClasses(renderable, modifiable),
              (std::vector<const GMetaClass*>{manipulator, modifiers, material}));
    RenderableColorObjectHandler renderableColour;
    EXPECT_EQ(ChildClasses(renderableColour, modifiable),
              (std::vector<const GMetaClass*>{colour, manipulator, modifiers, material}));

    // The registered bases: every object, and every renderable one.
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(&ObjHandlerPlain::gMetaClass_),
              &ManipulatableColorObjectHandler::gMetaClass_);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(&RenderableObject::gMetaClass_),
              &RenderableObjectEditorHandler::gMetaClass_);

    // A manipulatable handler keeps its object when given none or another
    // kind; the modify base lets it go.
    ConstantColorShader shader(RGB_Color(1, 2, 3));
    // The plain object is set first so that the two calls after it have something to replace; both
    // must leave it in place.
    colourHandler.set_object(&plain);
    colourHandler.set_object(&shader);
    colourHandler.set_object(nullptr);
    EXPECT_EQ(colourHandler.get_object(), &plain);
    modifyHandler.set_object(&plain);
    modifyHandler.set_object(&shader);
    EXPECT_EQ(modifyHandler.get_object(), nullptr);
}
