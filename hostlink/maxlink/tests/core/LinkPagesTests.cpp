// The property pages of the 3ds Max link driven by control messages: the
// interface object's page and nodes as the connection changes, the
// preferences with the hidden default animation type, and the offer list
// of 3ds Max meshes with its insertion as one undo step.
#include "hostlink/maxlink/MaxInterfaceObject.h"
#include "hostlink/maxlink/MaxLinkCreation.h"
#include "hostlink/maxlink/MaxLinkPages.h"
#include "hostlink/maxlink/MaxLinkResource.h"
#include "hostlink/maxlink/MaxManipulationHandlers.h"
#include "hostlink/maxlink/MaxObjects.h"
#include "hostlink/maxlink/MrvMaxInterface.h"
#include "hostlink/maxlink/MrvMaxModule.h"
#include "hostlink/maxlink/tests/MeshesHost.h"
#include "hostlink/maxlink/tests/core/MaxTestSupport.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/viewports/SceneCommands.h"
#include "gui/GIdler.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace
{
using maxtest::MeshesHost;

// Starts with an interface object in the document and no connection, so each test chooses when to
// connect. Pages are worked through their handlers: set_data fills the controls, clicks and list
// changes play the user, and get_data accepts.
struct LinkPages : commandtest::SceneFixture
{
    LinkPages()
    {
        EXPECT_TRUE(MrvMaxModule::StartModule(GetModuleHandleA(nullptr)));
        link = MrvMaxInterface::GetInterface();
        face = new MRV_MAX::MaxInterfaceObject();
        // The document holds the interface object, so unlike a free-standing one it is not
        // destroyed by this fixture.
        doc->insert(face);
        // Link and settings are both told: the link's object decides which interface object is the
        // active one, and the settings' object is the one new mirrored objects are put under.
        link->SetLinkObject(face);
        MaxLinkSettings::SetCurrentInterfaceObject(face);
    }
    ~LinkPages() override
    {
        if (page)
            page->DestroyWindow();
        delete page;
        MaxLinkSettings::SetCurrentInterfaceObject(nullptr);
        // The host goes before the module stops; left to the member's own destruction it would go
        // afterwards.
        host.reset();
        MrvMaxModule::StopModule();
    }
    void Show(GEditorHandler& handler)
    {
        // Puts the interface object into whatever handler is passed, so this helper does not suit
        // handlers of other objects, such as a mesh's location page.
        handler.set_object(face);
        page = handler.get_editor(main);
        ASSERT_NE(page, nullptr);
        handler.set_data(*page);
    }
    void Click(int id)
    {
        SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     LPARAM(page->GetDlgItem(id)->GetSafeHwnd()));
    }
    // Fits pages with an offer list; on a page of another class the reference cast throws.
    CListBox& Offers() { return *dynamic_cast<MaxLinkPage&>(*page).offer_list(); }
    // The lines come in the order of the list box, unlike Mirrored, which sorts its names.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (int i = 0; i < Offers().GetCount(); ++i)
        {
            CString text;
            Offers().GetText(i, text);
            lines.emplace_back(LPCSTR(text));
        }
        return lines;
    }
    // Asks the interface object instead of the scene, so a mesh that left its list is missing here
    // even if it still exists somewhere. Sorting makes the result independent of the order in
    // which meshes were made or restored.
    std::vector<std::string> Mirrored()
    {
        std::vector<MaxObject*> owned;
        face->collect_objects_of_kind(owned, MaxObject::kMesh, true);
        std::vector<std::string> names;
        for (MaxObject* o : owned)
            names.push_back(o->max_name());
        std::sort(names.begin(), names.end());
        return names;
    }

    // As a member it is in place before the constructor's body runs, so boxes are answered during
    // setup as well as in the tests.
    mrvtest::MessageBoxAnswer boxes;
    MrvMaxInterface* link = nullptr;
    MRV_MAX::MaxInterfaceObject* face = nullptr;
    std::unique_ptr<mixtest::LinkThread<MeshesHost>> host;
    PEPage* page = nullptr;
};

// One handler is asked before and after connecting, without being given its object again, so page
// number and nodes have to be worked out anew at each call.
TEST_F(LinkPages, TheInterfaceObjectsPageAndNodesFollowTheConnection)
{
    MaxInterfaceObjectHandler handler;
    handler.set_object(face);
    EXPECT_EQ(handler.page_id(), unsigned(IDD_MAX_NOT_CONNECTED));
    EXPECT_STREQ(LPCSTR(handler.get_caption()), "!!!No connection!!!");
    GEditorHandlerCollection none(true);
    handler.collect_subnodes(none);
    EXPECT_EQ(none.getCount(), 0);
    host = maxtest::ConnectedHost<MeshesHost>();
    EXPECT_EQ(handler.page_id(), unsigned(IDD_MAX_CONNECTED));
    GEditorHandlerCollection nodes(true);
    handler.collect_subnodes(nodes);
    ASSERT_EQ(nodes.getCount(), 3);
    EXPECT_STREQ(LPCSTR(nodes.at(0)->get_caption()), "General Preferences");
    EXPECT_STREQ(LPCSTR(nodes.at(1)->get_caption()), "MAX Objects");
    EXPECT_STREQ(LPCSTR(nodes.at(2)->get_caption()), "Lights Export");
    // Another interface object than the active one shows page 105.
    auto* other = new MRV_MAX::MaxInterfaceObject();
    MaxInterfaceObjectHandler second;
    // This object was never given to the link, so although the link is connected it gets the page
    // for a second object.
    second.set_object(other);
    EXPECT_EQ(second.page_id(), unsigned(IDD_MAX_SECOND_OBJECT));
    GStreamable::Destroy(other);
}

/// The nodes of an editor's tree.
long NodesOf(PropertiesEditor& editor)
{
    long n = 0;
    // The callback adds 1 through the pointer passed along, and the comma expression then returns
    // true so that the walk goes on.
    editor.traverse_handlers_tree(
        [](GEditorHandler&, void* count) { return ++*static_cast<long*>(count), true; }, &n);
    return n;
}

TEST_F(LinkPages, ConnectingWhileTheInterfaceObjectIsEditedRebuildsItsPageAndNodes)
{
    PropertiesEditor editor;
    // Makes this editor the current one and keeps the former, which is put back at the end because
    // this one is a local object.
    PropertiesEditor* before = PropertiesEditor::set_editor(&editor);
    ASSERT_TRUE(editor.CreateEditorWindow(main));
    editor.set_new_object(face, false, true);
    ASSERT_NE(editor.get_current_page(), nullptr);
    EXPECT_EQ(editor.get_current_page()->GetTemplateName(), MAKEINTRESOURCE(IDD_MAX_NOT_CONNECTED));
    // The count without a connection is the base, so the test need not know how many nodes the
    // editor shows for other reasons.
    const long alone = NodesOf(editor);
    host = maxtest::ConnectedHost<MeshesHost>();
    host->Run([](MeshesHost& h) { h.SendOK(); });
    // The connection is told on this thread, and the pages follow at idle
    // time, the object not selected again: the preferences, the 3ds Max
    // objects with their four lists and the light export.
    ASSERT_TRUE(mrvtest::PumpMessagesUntil(
        [&]
        {
            // The rebuild waits for idle time, so the idle functions are run in each round along
            // with the messages. With 1 node at the start, the wait would end at 1 + 3 + 4 = 8.
            GIdler::CallAllIdleFunctions();
            return NodesOf(editor) == alone + 3 + 4;
        }));
    EXPECT_EQ(editor.get_current_object(), face);
    // Fetched after the rebuild, since the nodes have been made anew and one remembered from
    // before might be gone.
    auto* root = dynamic_cast<MaxInterfaceObjectHandler*>(editor.get_root_handler());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->page_id(), unsigned(IDD_MAX_CONNECTED));
    // Selects the interface object's own node, so that the template compared below is that of its
    // page and not of some other node's.
    editor.make_current(root);
    ASSERT_NE(editor.get_current_page(), nullptr);
    EXPECT_EQ(editor.get_current_page()->GetTemplateName(), MAKEINTRESOURCE(IDD_MAX_CONNECTED));
    PropertiesEditor::set_editor(before);
}

TEST_F(LinkPages, ThePreferencesCarryTheDefaultMeshAnimationTypeInTheirHiddenButtons)
{
    MRVRenderingHandler handler;
    // Set before the page is shown, because filling the page is what carries the default into the
    // buttons.
    MaxLinkSettings::SetDefaultMeshAnimationType(MRV_MAX::MeshFromMAX::kBoundingBox);
    Show(handler);
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_MAX_BOUNDING_BOX));
    EXPECT_TRUE(page->IsDlgButtonChecked(IDC_MAX_RENDER_IN_MAX));
    page->CheckRadioButton(IDC_MAX_BOUNDING_BOX, IDC_MAX_STATIC_MESH, IDC_MAX_STATIC_MESH);
    page->CheckDlgButton(IDC_MAX_RENDER_IN_MAX, 0);
    // Changing the check mark from code does not notify the page as a user's click does, so the
    // notification is sent separately.
    Click(IDC_MAX_RENDER_IN_MAX);
    // The default type and the rendering permission are checked after this call, which takes the
    // changed buttons over into them.
    ASSERT_TRUE(handler.get_data(*page));
    EXPECT_EQ(MaxLinkSettings::DefaultMeshAnimationType(), MRV_MAX::MeshFromMAX::kStaticMesh);
    EXPECT_FALSE(face->render_in_max_allowed());
}

// The host offers three meshes, Box01 to Box03. The test follows the list through mirroring,
// deletion, undo, an empty insertion and a full one, watching the list, the mirrored objects and
// the undo history together.
TEST_F(LinkPages, TheMeshOfferListLeavesOutMirroredMeshesAndInsertsTheTaggedInOneStep)
{
    host = maxtest::ConnectedHost<MeshesHost>();
    auto* mirror = new CreateMaxMeshCommand;
    mirror->set_max_name("Box02");
    // Mirrored before the page is filled, so Box02 must already be missing from the first list.
    mirror->Do();
    ASSERT_EQ(Mirrored(), std::vector<std::string>{"Box02"});
    MaxObjectListHandler handler(MaxObject::kMesh);
    EXPECT_STREQ(LPCSTR(handler.get_caption()), "MAX Meshes");
    Show(handler);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Box03", "Box01"}));

    // A mirrored mesh deleted is offered again; restored by undo, it is not.
    G3D_Object* box02 = nullptr;
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* part = g_cast<MaxObject>(it.object()); part && part->max_name() == "Box02")
            box02 = it.object();
    ASSERT_NE(box02, nullptr);
    auto* deletion = new DeleteCommand;
    deletion->Set(box02, SelectionCommand::KeepSelection);
    deletion->Do();
    // Update is clicked after the deletion and again after the undo, so that each list compared
    // was built from the current state.
    Click(IDC_MAX_UPDATE);
    // The two meshes offered before plus Box02, which no longer has a mirrored object.
    EXPECT_EQ(Lines().size(), 3u);
    undo.Undo();
    Click(IDC_MAX_UPDATE);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Box03", "Box01"}));

    // Insert with nothing tagged records no step: the undone deletion can
    // still be redone.
    ASSERT_TRUE(undo.canRedo());
    Click(IDC_MAX_UNTAG_ALL);
    Click(IDC_MAX_INSERT);
    EXPECT_EQ(Mirrored(), std::vector<std::string>{"Box02"});
    // A newly recorded step would have discarded the redo, so its survival shows that none was
    // recorded.
    EXPECT_TRUE(undo.canRedo());

    // Both tagged: one step makes both and takes them off the list.
    Click(IDC_MAX_TAG_ALL);
    Click(IDC_MAX_INSERT);
    EXPECT_EQ(Mirrored(), (std::vector<std::string>{"Box01", "Box02", "Box03"}));
    // Inserted meshes leave the list at once; Update was not clicked in between.
    EXPECT_TRUE(Lines().empty());
    undo.Undo();
    // A single undo takes back Box01 and Box03 together, while Box02 stays because it came from an
    // earlier step.
    EXPECT_EQ(Mirrored(), std::vector<std::string>{"Box02"});
}
// Goes from the mesh's handler to its manipulation branch and on to the location page, checking at
// each level which nodes are there. The page is then filled without a link and again with one.
TEST_F(LinkPages, AMirroredMeshsLocationPageSendsAnAcceptedChangeAndIsDisabledWithoutTheLink)
{
    auto* mirror = new CreateMaxMeshCommand;
    mirror->set_max_name("Box01");
    mirror->Do();
    G3D_Object* mesh = nullptr;
    // Searching by type is enough here, as the scene has a single mirrored mesh.
    for (Scene_Iterator it(true); it(); ++it)
        if (g_cast<MRV_MAX::MeshFromMAX>(it.object()))
            mesh = it.object();
    ASSERT_NE(mesh, nullptr);
    MaxMeshHandler handler;
    handler.set_object(mesh);
    GEditorHandlerCollection nodes(true);
    handler.collect_subnodes(nodes);
    MaxMeshManipulatorHandler* branch = nullptr;
    for (long i = 0; i < nodes.getCount(); ++i)
    {
        EXPECT_EQ(dynamic_cast<ExternalModifiersHandler*>(nodes.at(i)), nullptr);
        // Keeps the first match but does not leave the loop, so that the remaining nodes are still
        // checked for modifiers.
        branch = branch ? branch : dynamic_cast<MaxMeshManipulatorHandler*>(nodes.at(i));
    }
    ASSERT_NE(branch, nullptr);
    GEditorHandlerCollection pages(true);
    branch->collect_subnodes(pages);
    MaxMeshShiftHandler* location = nullptr;
    for (long i = 0; i < pages.getCount(); ++i)
    {
        // Both sides are true or both false: a shift page must be the mirrored mesh's own kind,
        // and a plain one among the nodes fails the test.
        EXPECT_EQ(dynamic_cast<ShiftHandler*>(pages.at(i)) != nullptr,
                  dynamic_cast<MaxMeshShiftHandler*>(pages.at(i)) != nullptr);
        location = location ? location : dynamic_cast<MaxMeshShiftHandler*>(pages.at(i));
    }
    ASSERT_NE(location, nullptr);
    CString caption;
    location->modify_caption(caption);
    EXPECT_NE(std::string(LPCSTR(caption)).find("Location"), std::string::npos);

    // Without 3ds Max the page comes disabled.
    page = location->get_editor(main);
    ASSERT_NE(page, nullptr);
    location->set_data(*page);
    EXPECT_FALSE(page->IsWindowEnabled());
    // With it, an accepted change reaches it.
    host = maxtest::ConnectedHost<MeshesHost>();
    host->Run([](MeshesHost& h) { h.SendOK(); });
    // The host's message arrives from another thread, so the link is waited for before the page is
    // filled again.
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return link->Connected(); }));
    // Enabled by hand first, so the check after set_data shows that filling the page with a link
    // present does not disable it again.
    page->EnableWindow(TRUE);
    location->set_data(*page);
    EXPECT_TRUE(page->IsWindowEnabled());
    EXPECT_TRUE(location->get_data(*page));
    // One accepted change makes one message; filling the page twice has sent nothing.
    EXPECT_EQ(host->link().sent.load(), 1);
}
} // namespace
