// The commands that change the scene's tree: an insertion keeps the world
// placement at every key and goes back exactly; a deletion takes sub-trees
// and dependents, owns them while it is in effect and frees each once when
// it is dropped; a creation owns its object while undone; a duplication
// makes labelled copies in one step; a rename always makes a step.
#include "app/commands/TreeCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/SelectorItems.h"

#include "animation/GMatrix3DAnimation.h"
#include "base/GObject.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// Counts the objects of its class alive.
class SceneCmdCounted : public G3D_Group
{
public:
    // Both constructors raise the count because the destructor lowers it for copies too; without
    // the one in the copy constructor, a copied object would take live one below the true number
    // when it goes.
    SceneCmdCounted() { ++live; }
    SceneCmdCounted(const SceneCmdCounted& other) : G3D_Group(other) { ++live; }
    ~SceneCmdCounted() override { --live; }
    // Shared by the whole test program and not reset between tests, so a test reads it into before
    // first and compares differences, not absolute numbers.
    static int live;
    G_DECLARE_META()
};
int SceneCmdCounted::live = 0;

/// An object whose item names another object as its dependent.
class SceneCmdAnchor : public SceneCmdCounted
{
public:
    // A plain pointer that the anchor neither owns nor frees. The partner gets its owner from the
    // tree like other objects.
    SceneCmdCounted* partner = nullptr;
    G_DECLARE_META()
};

class SceneCmdAnchorItem : public G3DObjectSelectorItem
{
public:
    // Returns true only when it has put something in the list. An anchor without a partner, or an
    // object of another class, for which g_cast gives null, leaves the list as it was.
    bool get_dependent_objects(G3D_Object_List& list) override
    {
        auto* anchor = g_cast<SceneCmdAnchor>(g3D_Object());
        if (!anchor || !anchor->partner)
            return false;
        list.insert(anchor->partner);
        return true;
    }
    G_DECLARE_META()
};

/// An object whose item refuses deletion and duplication.
class SceneCmdFixed : public G3D_Object
{
    G_DECLARE_META()
};

class SceneCmdFixedItem : public G3DObjectSelectorItem
{
public:
    // Both refusals are constant, so one such object anywhere below a selected object is enough to
    // test that a whole command is refused.
    bool isEnableDelete() override { return false; }
    bool isEnableDuplicate() override { return false; }
    G_DECLARE_META()
};

/// A creation command of its own, for the lookup by class.
class SceneCmdCreateAnchor : public CreateObjectCommand
{
    G_DECLARE_META()
};

/// An object of a class without a creation command.
class SceneCmdLonely : public G3D_Object
{
    G_DECLARE_META()
};
} // namespace

// The second argument names the base class. The lookup of creation commands depends on this chain:
// SceneCmdAnchor leads to SceneCmdCounted, then to G3D_Group.
G_IMPLEMENT_META(SceneCmdCounted, G3D_Group, nullptr)
G_IMPLEMENT_META(SceneCmdAnchor, SceneCmdCounted, nullptr)
G_IMPLEMENT_META(SceneCmdAnchorItem, G3DObjectSelectorItem, nullptr)
G_IMPLEMENT_META(SceneCmdCreateAnchor, CreateObjectCommand, nullptr)
G_IMPLEMENT_META(SceneCmdLonely, G3D_Object, nullptr)
G_IMPLEMENT_META(SceneCmdFixed, G3D_Object, nullptr)
G_IMPLEMENT_META(SceneCmdFixedItem, G3DObjectSelectorItem, nullptr)

namespace
{
// Compares all 16 elements and gives the largest absolute difference, so one bound such as 1e-9
// covers turn, scale and shift together.
double MaxDifference(const Matrix3D& a, const Matrix3D& b)
{
    double most = 0;
    for (int i = 0; i < 16; ++i)
        most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}

struct SceneCommands : SceneFixture
{
    // The limit is static and outlives a fixture. One test lowers it to 2, so it is set on the way
    // in and again on the way out, and no test inherits another's limit.
    SceneCommands() { UndoBuffer::SetUndoBufferSize(25); }
    ~SceneCommands() override { UndoBuffer::SetUndoBufferSize(25); }

    // The new object belongs to its parent, or to the scene when none is given. The returned
    // pointer is only for looking and holds as long as the tree, or a command that took the object
    // over, keeps it.
    template <class T = SceneCmdCounted> T* Add(G3D_Object* parent = nullptr)
    {
        auto* o = new T;
        if (parent)
            parent->insert(o);
        else
            doc->insert(o);
        return o;
    }
    // The cast gives null for an item of another kind, and callers use the result unchecked, so
    // pass only objects whose item is a G3DObjectSelectorItem.
    G3DObjectSelectorItem* Item(G3D_Object* o)
    {
        return g_cast<G3DObjectSelectorItem>(CreateObjectSelectorItemFor(static_cast<GObject*>(o)));
    }
    // Changes the selector directly and not through a command, so it adds no undo step and the
    // tests can count the steps of the command under test alone.
    void Select(std::initializer_list<G3D_Object*> objects)
    {
        SelectorItemList list;
        for (G3D_Object* o : objects)
            list.insert(Item(o));
        selector.new_selection(list);
    }
    std::vector<G3D_Object*> Selected()
    {
        G3D_Object_List list;
        selector.get_selected_G3D_Object_List(list, false);
        std::vector<G3D_Object*> out;
        for (long i = 0; i < list.getCount(); ++i)
            out.push_back(list.at(i));
        return out;
    }
    // Orders by address, which means nothing in itself but gives two lists of the same objects the
    // same order. Used where the set of selected objects matters and not the selector's order.
    static std::vector<G3D_Object*> Sorted(std::vector<G3D_Object*> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }
    // Direct children only, in tree order. Comparing two such lists therefore checks the positions
    // as well as the members; an object deeper down does not appear.
    static std::vector<G3D_Object*> Children(G3D_Object* o)
    {
        std::vector<G3D_Object*> out;
        for (long i = 0; i < o->getCount(); ++i)
            out.push_back(o->at(i));
        return out;
    }
    G3D_Object* Scene() { return G3D_Object::Scene(); }
    /// Pushes every command out of the buffer and destroys them.
    void DropAll()
    {
        // The flush comes first, so that whatever the dropped commands leave to suspended
        // destruction is really gone before a test reads live or asks a pointer whether it has
        // expired.
        undo.flush();
        SuspendedDestruction::DestroyAll();
    }
};

// Gives one matrix for each frame in the order asked, so entry i of a list taken before a command
// can be compared with entry i of one taken after it.
std::vector<Matrix3D> WorldAt(G3D_Object* o, std::initializer_list<long> frames)
{
    std::vector<Matrix3D> out;
    for (long f : frames)
        out.push_back(G3DTools::MakeGlobalForFrame(o, f));
    return out;
}
} // namespace

// ---------------------------------------------------------------- insertion

TEST_F(SceneCommands, InsertingUnderATurnedGroupKeepsTheWorldPlacementAtEveryKey)
{
    auto* group = Add();
    // A quarter turn about z with a shift. Under such a parent, local keys carried over unchanged
    // would give another world placement, so the test fails unless the keys are converted.
    group->set_loc_matr(Matrix3D::shift(Vector3D(5, 5, 0)) *
                        Matrix3D::rot(Vector3D(0, 0, 1), M_PI / 2));
    auto* sibling = Add();
    auto* object = Add();
    object->set_center(Vector3D(0, 0, 0));
    // Frame 0 gets a turn of 0.1 about x and the position (1, 2, 3), frame 10 a turn of 1.1 and
    // (11, 2, 3). The f + 1 keeps the first turn from being the identity.
    for (long f : {0L, 10L})
    {
        object->get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(
            f, Matrix3D::rot(Vector3D(1, 0, 0), 0.1 * double(f + 1))));
        object->get_position_track().insert_key(
            new GVector3DAnimatableParameter(f, Vector3D(1.0 + double(f), 2, 3)));
    }
    // Brings the object's current state in line with its keys before now is read, since the
    // current placement is checked apart from the keyed ones.
    object->go_to_frame(0, GAnimationTrack::first_field);
    const std::vector<Matrix3D> before = WorldAt(object, {0, 10});
    const Matrix3D now = object->make_global();
    const long index = Scene()->index_of(object);

    // Made with new because a successful Do leaves the command in the undo buffer, which decides
    // how long it lives. The test must not delete it.
    auto* insert = new InsertCommand(object, group, 0);
    ASSERT_TRUE(insert->Do());
    ASSERT_EQ(object->get_owner(), group);
    const std::vector<Matrix3D> after = WorldAt(object, {0, 10});
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_LT(MaxDifference(after[i], before[i]), 1e-9) << i;
    EXPECT_LT(MaxDifference(object->make_global(), now), 1e-9);
    // Converting to the group's space brings in a shift as well as a turn. The shift has to end up
    // in the position keys; left in a rotation key it would count beside them, so each rotation
    // key must show a zero shift.
    auto& rotation = object->get_rot_scale_track();
    for (long k = 0; k < rotation.getCount(); ++k)
        EXPECT_EQ(rotation.at(k)->value.get_shift(), Vector3D(0, 0, 0)) << k;

    undo.Undo();
    EXPECT_EQ(object->get_owner(), Scene());
    // The object has siblings in the scene, so the index shows that it returned to its old place
    // and not merely to its old parent.
    EXPECT_EQ(Scene()->index_of(object), index);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_LT(MaxDifference(WorldAt(object, {0, 10})[i], before[i]), 1e-9) << i;
    undo.Redo();
    EXPECT_EQ(object->get_owner(), group);
    EXPECT_EQ(group->index_of(object), 0);
    EXPECT_LT(MaxDifference(object->make_global(), now), 1e-9);
    (void)sibling;
}

TEST_F(SceneCommands, AnInsertionIntoTheObjectOrItsSubTreeIsRefusedUnchanged)
{
    auto* outer = Add();
    auto* inner = Add(outer);
    // Either target would make outer its own ancestor and close the tree into a ring: the first
    // directly, the second through its child.
    for (G3D_Object* target : {static_cast<G3D_Object*>(outer), static_cast<G3D_Object*>(inner)})
    {
        auto* insert = new InsertCommand(outer, target, 0);
        EXPECT_FALSE(insert->Do());
        EXPECT_EQ(outer->get_owner(), Scene());
        EXPECT_EQ(inner->get_owner(), outer);
    }
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(SceneCommands, AnObjectOutOfTheTreeGoesInAndOutAgainWithoutAnOldParent)
{
    auto* group = Add();
    auto* loose = new SceneCmdCounted; // kept by no one but the test
    auto* insert = new InsertCommand(loose, group, 0);
    ASSERT_TRUE(insert->Do());
    EXPECT_EQ(insert->get_old_parent(), nullptr);
    EXPECT_EQ(loose->get_owner(), group);
    undo.Undo();
    // There is no earlier parent to return to, so undo leaves the object without an owner but
    // alive; the redo below inserts the same pointer again.
    EXPECT_EQ(loose->get_owner(), nullptr);
    EXPECT_EQ(group->getCount(), 0);
    undo.Redo();
    EXPECT_EQ(loose->get_owner(), group);
}

// ---------------------------------------------------------------- deletion

struct Deletion : SceneCommands
{
    // The registrators are members so that both item classes are known before the body runs and
    // stay registered for the whole test. The body then puts five objects directly in the scene,
    // with child one level down in group.
    Deletion()
        : items(SceneCmdAnchorItem::gMetaClass_, SceneCmdAnchor::gMetaClass_),
          fixedItems(SceneCmdFixedItem::gMetaClass_, SceneCmdFixed::gMetaClass_)
    {
        first = Add();
        group = Add();
        child = Add(group);
        anchor = Add<SceneCmdAnchor>();
        partner = Add();
        // The partner stands beside the anchor and not under it, so only the answer of the
        // anchor's item can draw it into a deletion.
        anchor->partner = partner;
        last = Add();
        order = Children(Scene());
    }
    /// The scene's children before the deletion, less the deleted ones.
    std::vector<G3D_Object*> Kept()
    {
        // Of the five in order, first and last remain. After a deletion is dropped, order still
        // holds the addresses of destroyed objects, so entries may be compared here but not
        // dereferenced.
        std::vector<G3D_Object*> out;
        for (G3D_Object* o : order)
            if (o == first || o == last)
                out.push_back(o);
        return out;
    }
    /// A deletion of the group and the anchor, which names the partner.
    bool Delete()
    {
        // Two selected objects stand for four deleted ones: group brings child through the tree,
        // and anchor brings partner through its item.
        Select({group, anchor});
        auto* del = new DeleteSelectedCommand;
        return del->Do();
    }
    ObjectSelectorItemRegistrator items;
    ObjectSelectorItemRegistrator fixedItems;
    std::vector<G3D_Object*> order;
    G3D_Object *first, *group, *child, *last;
    SceneCmdCounted* partner;
    SceneCmdAnchor* anchor;
};

TEST_F(Deletion, SubTreesAndDependentsLeaveAndComeBackInOrderWithTheSelection)
{
    const int before = SceneCmdCounted::live;
    ASSERT_TRUE(Delete());
    EXPECT_EQ(Children(Scene()), Kept());
    EXPECT_TRUE(Selected().empty());
    for (G3D_Object* o : std::initializer_list<G3D_Object*>{group, child, anchor, partner})
        EXPECT_FALSE(Item(o)->isAttached()) << o;
    EXPECT_EQ(SceneCmdCounted::live, before); // kept, not destroyed

    undo.Undo();
    EXPECT_EQ(Children(Scene()), order);
    EXPECT_EQ(child->get_owner(), group);
    // Only the two that had been selected are selected again; child and partner return to the tree
    // unselected.
    EXPECT_EQ(Sorted(Selected()), Sorted({group, anchor}));
    undo.Redo();
    EXPECT_EQ(Children(Scene()), Kept());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(Deletion, TheViewsRedrawTheSceneAfterADeletionAndADuplicationNotTheSelectionAlone)
{
    // With the fast selection the dropped or new selection alone would be
    // redrawn, and the views would keep the deleted objects and miss the
    // copies.
    const bool fast = ObjectSelector::FastSelection;
    ObjectSelector::FastSelection = true;
    ASSERT_TRUE(Delete());
    ASSERT_EQ(undo.getCount(), 1);
    EXPECT_EQ(undo.get_command(0)->get_mask(), DeleteCommand::kUpdateMask);
    // The deletion has emptied the selection, and a duplication needs something to copy.
    Select({first});
    auto* duplicate = new DuplicateSelectedCommand;
    ASSERT_TRUE(duplicate->Do());
    ASSERT_EQ(undo.getCount(), 2);
    // Only this one bit is tested, so the mask may ask for further updates without breaking the
    // test. The message prints the mask in hex for reading its bits.
    EXPECT_EQ(undo.get_command(1)->get_mask() & GeneralCommand::SelectionOnly, 0u)
        << std::hex << undo.get_command(1)->get_mask();
    ObjectSelector::FastSelection = fast;
}

TEST_F(Deletion, ADroppedDeletionFreesExactlyItsObjectsAndAnUndoneOneNothing)
{
    const int before = SceneCmdCounted::live;
    ASSERT_TRUE(Delete());
    // Pushed out of the buffer by newer steps.
    UndoBuffer::SetUndoBufferSize(2);
    // With the limit at 2 this step pushes the deletion out: the count of 1 that follows is the
    // rename alone.
    auto* rename = new RenameCommand(first, "first");
    ASSERT_TRUE(rename->Do());
    EXPECT_EQ(undo.getCount(), 1);
    SuspendedDestruction::DestroyAll();
    // The four are group, child, anchor and partner. child goes with group's sub-tree, so the
    // command must not free it a second time on its own.
    EXPECT_EQ(SceneCmdCounted::live, before - 4);
    EXPECT_EQ(Children(Scene()), Kept());

    // An undone deletion cut off by a new step leaves everything alive.
    UndoBuffer::SetUndoBufferSize(25);
    Select({last});
    auto* again = new DeleteSelectedCommand;
    ASSERT_TRUE(again->Do());
    undo.Undo();
    // A new step after an undo discards what could be redone, here the deletion of last. That
    // object is back in the scene's hands, so the count must stay at before - 4.
    auto* other = new RenameCommand(first, "other");
    ASSERT_TRUE(other->Do());
    DropAll();
    EXPECT_EQ(SceneCmdCounted::live, before - 4);
    EXPECT_EQ(Children(Scene()), Kept());
}

TEST_F(Deletion, AnUntargetedLightGoesWithItsTargetAndBothAreFreedOnce)
{
    auto* light = new UniformLightSource3D(UniformLightSource3D::Point, false);
    doc->insert(light);
    light->set_targeted(false);
    ViewTarget* target = light->target();
    ASSERT_NE(target, nullptr);
    // An untargeted light still has its target, but the target has no owner in the tree. Walking
    // the scene would not find it, so the deletion has to reach it through the light.
    ASSERT_EQ(target->get_owner(), nullptr);
    Select({light});
    auto* del = new DeleteSelectedCommand;
    ASSERT_TRUE(del->Do());
    EXPECT_FALSE(Scene()->contains(light));
    EXPECT_FALSE(Item(light)->isAttached());
    undo.Undo();
    EXPECT_TRUE(Scene()->contains(light));
    EXPECT_EQ(light->target(), target);
    // Undo must give the target back to the light without inserting it into the scene, where it
    // was not before.
    EXPECT_EQ(target->get_owner(), nullptr);
    undo.Redo();
    EXPECT_FALSE(Scene()->contains(light));
    // Dropped while in effect: the light and its target go, each once
    // (the sanitizer build tells a second time).
    GPointer lightAlive(light), targetAlive(target);
    // Neither object is a SceneCmdCounted, so live says nothing about them. The watching pointers
    // are made before the drop because the raw ones may not be used after it.
    DropAll();
    EXPECT_TRUE(lightAlive.expired());
    EXPECT_TRUE(targetAlive.expired());
}

TEST_F(Deletion, ARefusalAnywhereInASubTreeChangesNothing)
{
    // Sits two levels below the selected group, while first beside it could be deleted. The whole
    // selection must be checked before anything is detached, or first would already be gone when
    // the refusal comes.
    auto* fixed = Add<SceneCmdFixed>(child);
    Select({first, group});
    for (AbstractCommand* command : {static_cast<AbstractCommand*>(new DeleteSelectedCommand),
                                     static_cast<AbstractCommand*>(new DuplicateSelectedCommand)})
    {
        EXPECT_FALSE(command->Do());
        EXPECT_EQ(Children(Scene()), order);
        EXPECT_EQ(fixed->get_owner(), child);
        EXPECT_TRUE(Item(first)->isAttached());
        EXPECT_TRUE(Item(first)->isSelected());
    }
    EXPECT_EQ(undo.getCount(), 0);
    // Selected directly, it disables the actions.
    Select({fixed});
    // These two are only asked whether they are enabled and are not run, so they can live on the
    // stack. The answer follows the selection of the moment: the same deleteAction says no, yes
    // and no again.
    DeleteSelectedCommand deleteAction;
    DuplicateSelectedCommand duplicateAction;
    EXPECT_FALSE(deleteAction.isEnable());
    EXPECT_FALSE(duplicateAction.isEnable());
    Select({first});
    EXPECT_TRUE(deleteAction.isEnable());
    selector.unselect_all();
    EXPECT_FALSE(deleteAction.isEnable());
}

TEST_F(Deletion, TheSceneItselfIsNeverDeleted)
{
    Select({Scene()});
    DeleteSelectedCommand action;
    EXPECT_FALSE(action.isEnable());
    auto* del = new DeleteSelectedCommand;
    EXPECT_FALSE(del->Do());
    // Would carry out any destruction the refused command had wrongly arranged, so the checks
    // after it see the scene as it finally stands.
    DropAll();
    EXPECT_TRUE(Item(Scene())->isAttached());
    EXPECT_EQ(Children(Scene()), order);
    EXPECT_TRUE(Item(first)->isAttached());
}

TEST_F(Deletion, OnlyItemsThatAreNoSceneObjectsDeleteNothingButSucceed)
{
    ContextSelectorItem foreign;
    auto* del = new DeleteCommand;
    ObjectSelectorItem* f = &foreign;
    del->Set(f, SelectionCommand::KeepSelection);
    // Differs from a refusal: Do reports success although nothing leaves the tree. The five
    // children counted below do not include child, which is under group.
    EXPECT_TRUE(del->Do());
    EXPECT_EQ(Children(Scene()).size(), 5u);
}

// ---------------------------------------------------------------- creation

TEST_F(SceneCommands, AnUndoneCreationCutOffByANewStepDestroysItsObject)
{
    const int before = SceneCmdCounted::live;
    auto* made = new SceneCmdCounted;
    auto* create = new InsertObjectInSceneCommand(made);
    ASSERT_TRUE(create->DoCreate(nullptr, nullptr));
    EXPECT_EQ(made->get_owner(), Scene());
    EXPECT_EQ(Selected(), std::vector<G3D_Object*>{made});
    undo.Undo();
    // While undone the object has no owner in the tree and the command holds it, which is why redo
    // can bring back the same pointer and the count stays at before + 1.
    EXPECT_EQ(made->get_owner(), nullptr);
    EXPECT_TRUE(Selected().empty());
    undo.Redo();
    // The same object, selected again.
    EXPECT_EQ(made->get_owner(), Scene());
    EXPECT_EQ(Selected(), std::vector<G3D_Object*>{made});
    EXPECT_EQ(SceneCmdCounted::live, before + 1);

    undo.Undo();
    // Any new step would do here; it discards the undone creation, and with it the object that
    // only that command still held.
    auto* other = new RenameCommand(Scene(), "scene");
    ASSERT_TRUE(other->Do());
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(SceneCmdCounted::live, before);

    // One in effect is left to the scene.
    auto* kept = new SceneCmdCounted;
    auto* again = new InsertObjectInSceneCommand(kept);
    ASSERT_TRUE(again->Do());
    DropAll();
    EXPECT_EQ(kept->get_owner(), Scene());
    // The first object is already destroyed, so the one above before is kept: dropping a creation
    // in effect must not free what the scene now owns.
    EXPECT_EQ(SceneCmdCounted::live, before + 1);
}

TEST_F(SceneCommands, InsertingNoObjectDoesNothing)
{
    auto* create = new InsertObjectInSceneCommand;
    EXPECT_FALSE(create->Do());
    EXPECT_EQ(undo.getCount(), 0);
    EXPECT_TRUE(Children(Scene()).empty());
}

TEST_F(SceneCommands, TheCreationCommandOfTheNearestRegisteredClassIsFound)
{
    const CreateCommandRegistrator anchors(&SceneCmdCreateAnchor::gMetaClass_,
                                           &SceneCmdCounted::gMetaClass_);
    // SceneCmdAnchor has no registration of its own and gets that of its base SceneCmdCounted,
    // ahead of the default farther up. G3D_Group and SceneCmdLonely fall through to the default at
    // G3D_Object; GObject lies above it and finds nothing.
    const struct
    {
        const GMetaClass* object;
        const GMetaClass* command;
    } cases[] = {
        {&G3D_Object::gMetaClass_, &CreateObjectCommand::gMetaClass_},
        {&G3D_Group::gMetaClass_, &CreateObjectCommand::gMetaClass_},
        {&SceneCmdCounted::gMetaClass_, &SceneCmdCreateAnchor::gMetaClass_},
        {&SceneCmdAnchor::gMetaClass_, &SceneCmdCreateAnchor::gMetaClass_},
        {&SceneCmdLonely::gMetaClass_, &CreateObjectCommand::gMetaClass_},
        {&GObject::gMetaClass_, nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CreateCommand::SelectCreateCommandFor(c.object), c.command)
            << (c.object ? c.object->getName() : "null");
        // The caller owns the command built. For the last two cases it is null, which delete
        // accepts.
        CreateObjectCommand* built = CreateCommand::GetCreateCommandFor(c.object);
        EXPECT_EQ(built ? built->getMetaClass() : nullptr, c.command);
        delete built;
    }
}

// ---------------------------------------------------------------- duplication

TEST_F(SceneCommands, DuplicatingThreeObjectsMakesLabelledCopiesInOneStep)
{
    G3D_Object* objects[3];
    for (G3D_Object*& o : objects)
        o = Add();
    // Numbers 0 and 2 are taken and the third object is left unlabelled, so the copies must fill
    // the gap with 1 and then go on with 3 and 4.
    objects[0]->set_label("SceneCmdCounted0");
    objects[1]->set_label("SceneCmdCounted2");
    Select({objects[0], objects[1], objects[2]});
    const size_t count = Children(Scene()).size();

    auto* duplicate = new DuplicateSelectedCommand;
    ASSERT_TRUE(duplicate->Do());
    EXPECT_EQ(undo.getCount(), 1);
    std::vector<G3D_Object*> copies = Selected();
    ASSERT_EQ(copies.size(), 3u);
    std::vector<std::string> labels;
    for (G3D_Object* copy : copies)
    {
        EXPECT_EQ(copy->get_owner(), Scene());
        EXPECT_EQ(copy->getMetaClass(), &SceneCmdCounted::gMetaClass_);
        labels.push_back(copy->get_label());
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"SceneCmdCounted1", "SceneCmdCounted3",
                                                "SceneCmdCounted4"}));

    undo.Undo();
    EXPECT_EQ(Children(Scene()).size(), count);
    EXPECT_EQ(Sorted(Selected()), Sorted({objects[0], objects[1], objects[2]}));
    undo.Redo();
    // Compares pointers: redo has to put the same copies back, not make new ones.
    EXPECT_EQ(Sorted(Selected()), Sorted(copies));
    EXPECT_EQ(Children(Scene()).size(), count + 3);
}

TEST_F(SceneCommands, AClassWithoutACreationCommandLeavesTheSceneAsItWas)
{
    const int before = SceneCmdCounted::live;
    auto* counted = Add();
    auto* lonely = Add<SceneCmdLonely>();
    // Only the lonely class's own line has no command: take the default away.
    GMetaClass const* objectClass = &SceneCmdLonely::gMetaClass_;
    // Makes sure a default is found at first; otherwise the refusal below would prove nothing
    // about the registration that hides it.
    ASSERT_NE(CreateCommand::SelectCreateCommandFor(objectClass), nullptr);
    const size_t count = Children(Scene()).size();
    Select({counted, lonely});
    {
        // A registration of no command for the class hides the default.
        const CreateCommandRegistrator none(nullptr, objectClass);
        auto* duplicate = new DuplicateSelectedCommand;
        EXPECT_FALSE(duplicate->Do());
    }
    // A copy of counted may have been made before lonely stopped the command. Any such copy must
    // be gone after this, leaving counted itself as the one object above before.
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(Children(Scene()).size(), count);
    EXPECT_EQ(SceneCmdCounted::live, before + 1);
    EXPECT_EQ(undo.getCount(), 0);
}

// ---------------------------------------------------------------- renaming

TEST_F(SceneCommands, RenamingSetsExactlyTheStoredLabelsAlsoTheSameOne)
{
    auto* object = Add();
    object->set_label("tree");
    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {{"tree", "bush"}, {"bush", "bush"}, {"bush", ""}};
    // The cases form a chain: each ends on a redo, and the label it leaves is the next one's from,
    // so their order matters. Undo and redo add no steps, hence three steps for three cases, the
    // unchanged "bush" included.
    for (const auto& c : cases)
    {
        auto* rename = new RenameCommand(object, c.to);
        ASSERT_TRUE(rename->Do()) << c.to;
        EXPECT_STREQ(object->get_label(), c.to);
        undo.Undo();
        EXPECT_STREQ(object->get_label(), c.from) << c.to;
        undo.Redo();
        EXPECT_STREQ(object->get_label(), c.to);
    }
    EXPECT_EQ(undo.getCount(), 3);
}
