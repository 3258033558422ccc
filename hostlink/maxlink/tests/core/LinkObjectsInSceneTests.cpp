// The 3ds Max link's objects in a scene: one interface object with its
// composition filter, created, replaced, deleted and restored by undo; the
// mirrored objects made by their commands under it; and edits of mirrored
// objects pushed to a host end of the link in animation mode only.
#include "hostlink/maxlink/MaxComFilter.h"
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkCreation.h"
#include "hostlink/maxlink/MaxLinkItems.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "animation/MovieController.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/SceneCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace
{
/// A host end that records the objects sent to it.
class EditedHost : public mix::MRV_Interface
{
public:
    int OnSetObjectAnim(mix::FileMapStream& s) override
    {
        mix::MIX_ObjectEntry entry;
        // An entry that cannot be read or has no name leaves the last name as it was, but the
        // object is counted all the same.
        if (entry.ExtractFrom(s) && entry.m_Name)
            last = entry.m_Name.get();
        // Raised after the name is stored, so a thread that has seen the new count can read the
        // name that belongs to it.
        ++received;
        return 0;
    }
    std::atomic<int> received{0};
    std::string last;
};

// Tests change the scene through the same commands a user would run, then count what is there. The
// scene is searched afresh for each check, as replacement, deletion and undo change which objects
// it holds.
struct LinkObjectsInScene : commandtest::SceneFixture
{
    LinkObjectsInScene()
    {
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        // Fetched once the module has been started, and used by the tests to ask which interface
        // object the link has.
        link = MrvMaxInterface::GetInterface();
    }
    ~LinkObjectsInScene() override
    {
        // Reset by hand because members are destroyed after the destructor's body, which would end
        // the link's thread only after the module had stopped.
        host.reset();
        MrvMaxModule::StopModule();
    }
    /// The scene's interface objects and composition filters.
    std::vector<MRV_MAX::MaxInterfaceObject*> faces() const
    {
        std::vector<MRV_MAX::MaxInterfaceObject*> found;
        for (Scene_Iterator it(true); it(); ++it)
            if (auto* f = g_cast<MRV_MAX::MaxInterfaceObject>(it.object()))
                found.push_back(f);
        return found;
    }
    // Filters are kept in the scene's own filter list and not among its objects, so the search in
    // faces does not find them. Each match adds 1 and any other filter 0.
    int filters() const
    {
        int n = 0;
        GRenderingFilterList& list = G3D_Object::Scene()->get_filters();
        for (long i = 0; i < list.getCount(); ++i)
            n += dynamic_cast<MaxComFilter*>(list.at(i)) != nullptr;
        return n;
    }
    MRV_MAX::MaxInterfaceObject* create_interface()
    {
        (new CreateMaxInterfaceObjectCommand)->Do();
        // Returns the last interface object found, not necessarily a new one: when a second
        // creation is answered with No, this is the first object again.
        return faces().empty() ? nullptr : faces().back();
    }
    // Runs a creation command and then finds its object by the 3ds Max name, as the command's
    // result is not taken from the command. With two objects of one name the first met would be
    // returned, so the tests use a different name for each; null means that none was made.
    template <class Command> G3D_Object* mirror(const char* name)
    {
        auto* command = new Command;
        command->set_max_name(name);
        command->Do();
        for (Scene_Iterator it(true); it(); ++it)
            if (auto* part = g_cast<MaxObject>(it.object()); part && part->max_name() == name)
                return it.object();
        return nullptr;
    }
    // Goes through the delete command instead of destroying the object, so that undo can bring it
    // back.
    void remove(G3D_Object* object)
    {
        auto* deletion = new DeleteCommand;
        deletion->Set(object, SelectionCommand::KeepSelection);
        deletion->Do();
    }
    bool duplicable(G3D_Object* object)
    {
        ObjectSelectorItem* item = CreateObjectSelectorItemFor(object);
        auto* g3d = dynamic_cast<G3DObjectSelectorItem*>(item);
        // Any item that is not a 3D object's item counts as duplicable, so a false result also
        // proves that the object got an item of that kind.
        return !g3d || g3d->isEnableDuplicate();
    }

    MrvMaxInterface* link = nullptr;
    // Empty until a test connects, so tests without a host run as if 3ds Max were absent.
    std::unique_ptr<mixtest::LinkThread<EditedHost>> host;
};

// The first half answers No to the replacement question and the second half Yes. In both cases one
// interface object and one filter must remain, and the link must point to the one that stayed.
TEST_F(LinkObjectsInScene, OneInterfaceObjectWithOneFilterThroughCreationReplacementDeletionAndUndo)
{
    MRV_MAX::MaxInterfaceObject* first = nullptr;
    {
        mrvtest::MessageBoxAnswer boxes(IDNO);
        first = create_interface();
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->get_label(), "Lodestar 3DS MAX Liaison");
        EXPECT_EQ(link->GetLinkObject(), first);
        EXPECT_EQ(filters(), 1);
        // A second asks; No keeps the first alone.
        create_interface();
        ASSERT_EQ(boxes.texts().size(), 1u);
        EXPECT_NE(boxes.texts()[0].find("already exists"), std::string::npos);
        EXPECT_EQ(faces(), std::vector<MRV_MAX::MaxInterfaceObject*>{first});
        EXPECT_EQ(filters(), 1);
    }
    // The command's texts and icon as the creation menu shows them.
    CreateMaxInterfaceObjectCommand shown;
    EXPECT_STREQ(shown.ai_menuitem(nullptr, false), "Lodestar 3DS MAX");
    EXPECT_EQ(shown.GetHelpID(), 40001u);
    EXPECT_NE(shown.ai_icon_list(), nullptr);
    GString menu;
    MaxInterfaceCreator().menu_name(menu);
    EXPECT_STREQ(menu.c_str(), "Communication Object");
    // From here the question is answered with Yes: the new object takes the place of the first,
    // both in the scene and in the link, and the filter count stays at 1.
    mrvtest::MessageBoxAnswer yes(IDYES);
    MRV_MAX::MaxInterfaceObject* second = create_interface();
    ASSERT_EQ(faces().size(), 1u);
    EXPECT_NE(second, first);
    EXPECT_EQ(link->GetLinkObject(), second);
    EXPECT_EQ(filters(), 1);
    EXPECT_NE(dynamic_cast<MaxInterfaceObjectSelectorItem*>(CreateObjectSelectorItemFor(second)),
              nullptr);
    // A copy would be a second interface object in the scene, made without the question asked on
    // creation.
    EXPECT_FALSE(duplicable(second));
    // Deleted, the filter goes with it; undone, both come back as one step.
    remove(second);
    EXPECT_TRUE(faces().empty());
    EXPECT_EQ(filters(), 0);
    undo.Undo();
    EXPECT_EQ(faces().size(), 1u);
    EXPECT_EQ(filters(), 1);
}

TEST_F(LinkObjectsInScene, MirroredObjectsComeUnderTheInterfaceObjectAndBackWithUndo)
{
    mrvtest::MessageBoxAnswer boxes;
    MRV_MAX::MaxInterfaceObject* face = create_interface();
    ASSERT_NE(face, nullptr);
    // The creation commands below are given a name but no owner; they put their objects under the
    // interface object set here.
    MaxLinkSettings::SetCurrentInterfaceObject(face);
    MaxLinkSettings::SetDefaultMeshAnimationType(MRV_MAX::MeshFromMAX::kBoundingBox);
    auto* mesh = dynamic_cast<MRV_MAX::MeshFromMAX*>(mirror<CreateMaxMeshCommand>("Box01"));
    ASSERT_NE(mesh, nullptr);
    // The default is put back before the mesh is checked, so the next line shows that the mesh
    // took its type when it was made and does not follow later changes of the default.
    MaxLinkSettings::SetDefaultMeshAnimationType(MRV_MAX::MeshFromMAX::kStaticMesh);
    EXPECT_EQ(mesh->animation_type(), MRV_MAX::MeshFromMAX::kBoundingBox);
    // The label carries a prefix while the 3ds Max name stays bare, which is why the helper
    // searched for Box01.
    EXPECT_STREQ(mesh->get_label(), "(MAX) Box01");
    EXPECT_EQ(mesh->get_owner(), face);
    EXPECT_EQ(mesh->owner(), face);
    // A targeted camera brings its target under the interface object.
    auto* camera = dynamic_cast<MRV_MAX::CameraFromMAX*>(mirror<CreateMaxCameraCommand>("Cam01"));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->target(), nullptr);
    EXPECT_EQ(camera->target()->get_owner(), face);
    EXPECT_FALSE(duplicable(mesh));
    EXPECT_FALSE(duplicable(camera));
    EXPECT_FALSE(duplicable(camera->target()));

    // The interface object's dependents are its mirrored objects.
    const auto dependents = [&]
    {
        ObjectSelectorItem* item = CreateObjectSelectorItemFor(face);
        G3D_Object_List list;
        dynamic_cast<G3DObjectSelectorItem&>(*item).get_dependent_objects(list);
        std::vector<G3D_Object*> objects;
        for (long i = 0; i < list.getCount(); ++i)
            objects.push_back(list.at(i));
        // Sorted by address, as is the expected list, because the order of the dependents is not
        // what is tested.
        std::sort(objects.begin(), objects.end());
        return objects;
    };
    // The camera's target is not in the list, although it too has the interface object as its
    // owner.
    std::vector<G3D_Object*> both{mesh, camera};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(dependents(), both);
    // Deleted, the mesh leaves the list; undone, it is back in it.
    remove(mesh);
    EXPECT_EQ(face->object_count(), 1);
    EXPECT_EQ(dependents(), std::vector<G3D_Object*>{camera});
    undo.Undo();
    // Back from 1 to 2: the mesh and the camera are counted, the target is not.
    EXPECT_EQ(face->object_count(), 2);
    // The old pointer is used again after the undo, so the deletion must keep the mesh itself and
    // not restore a copy.
    EXPECT_EQ(mesh->owner(), face);
    // The setting is static and would otherwise still point to this test's object when the next
    // test starts.
    MaxLinkSettings::SetCurrentInterfaceObject(nullptr);
}

// The same edit is reported in three situations: with no link, linked with animation off, and
// linked with animation on. They give an error box, a status line and a message to the host, in
// that order.
TEST_F(LinkObjectsInScene, AnEditReachesTheHostOnlyInAnimationMode)
{
    mrvtest::MessageBoxAnswer boxes;
    MRV_MAX::MaxInterfaceObject* face = create_interface();
    MaxLinkSettings::SetCurrentInterfaceObject(face);
    G3D_Object* light = mirror<CreateMaxUniformLightCommand>("Omni01");
    ASSERT_NE(light, nullptr);
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(light);
    // The cast is to a reference, so an item of another kind throws here instead of being used as
    // a null pointer.
    auto& edited = dynamic_cast<G3DObjectSelectorItem&>(*item);
    // Without 3ds Max: the error box.
    edited.command_action_done(1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Cann't establish communication with 3DS MAX");

    host = maxtest::ConnectedHost<EditedHost>();
    MovieController* controller = MovieController::Get();
    // Set explicitly, so that the result does not depend on the state the controller was in.
    controller->setAnimate(false);
    edited.command_action_done(1);
    // The refusal is told in the status line and not in a box, and nothing reaches the host.
    EXPECT_EQ(host->link().received.load(), 0);
    EXPECT_STREQ(MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str(),
                 "Unable to update 3DS MAX objects while AutoKey is off");
    controller->setAnimate(true);
    edited.command_action_done(1);
    // The count is read before the name; being atomic, it also makes the name stored before it
    // visible to this thread.
    EXPECT_EQ(host->link().received.load(), 1);
    EXPECT_EQ(host->link().last, "Omni01");
    controller->setAnimate(false);
    // Without bit 0 the edit is not one to send.
    edited.command_action_done(2);
    EXPECT_EQ(host->link().received.load(), 1);
    MaxLinkSettings::SetCurrentInterfaceObject(nullptr);
}
} // namespace
