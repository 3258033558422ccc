// Editor handlers: registration by class (the nearest bound class decides,
// also across a plug-in loaded and unloaded), handlers made by class name,
// redirected handlers, child lists, command routing to the parent, node
// captions, menus and the list of visited places.
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/editor/tests/modules/EditorPlugin.h"

#include "gui/GMfcHelpers.h"
#include "platform/mfc/afxwin.h"
#include "platform/module.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// ---- object classes and the handlers bound to them ---------------------------------------

class EditorTestBase : public GObject
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestBase, GObject, nullptr)

/// Has no binding of its own; the tests' plug-in binds one.
class EditorTestDerived : public EditorTestBase
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestDerived, EditorTestBase, nullptr)

class EditorTestUnbound : public GObject
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestUnbound, GObject, nullptr)

/// An object whose handler edits the next object of the chain instead.
class EditorTestLink : public GObject
{
public:
    GObject* next = nullptr;
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestLink, GObject, nullptr)

namespace
{
int gLiveHandlers = 0;
int gLiveObjects = 0;
} // namespace

/// A registered class that is no handler, counting its live objects.
class EditorTestNoHandler : public GObject
{
public:
    EditorTestNoHandler() { ++gLiveObjects; }
    ~EditorTestNoHandler() override { --gLiveObjects; }
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestNoHandler, GObject, nullptr)

/// Counts the live handlers of the tests.
class EditorTestCounted : public GEditorHandler
{
public:
    EditorTestCounted() { ++gLiveHandlers; }
    ~EditorTestCounted() override { --gLiveHandlers; }
};

class EditorTestBaseHandler : public EditorTestCounted
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestBaseHandler, GEditorHandler, nullptr)

class EditorTestLinkHandler : public EditorTestCounted
{
public:
    void set_object(GObject* object) override
    {
        auto* link = g_cast<EditorTestLink>(object);
        GEditorHandler::set_object(link && link->next ? link->next : object);
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(EditorTestLinkHandler, GEditorHandler, nullptr)

namespace
{
GEditorRegistrator gBaseRegistration(&EditorTestBaseHandler::gMetaClass_,
                                     &EditorTestBase::gMetaClass_);
GEditorRegistrator gLinkRegistration(&EditorTestLinkHandler::gMetaClass_,
                                     &EditorTestLink::gMetaClass_);

template <class T> std::unique_ptr<GEditorHandler> Handler(T* handler)
{
    return std::unique_ptr<GEditorHandler>(handler);
}

const char* ClassOf(const GEditorHandler* handler)
{
    return handler ? handler->getMetaClass()->getName() : "(none)";
}
} // namespace

TEST(EditorRegistration, TheNearestBoundClassDecidesAlsoWhileAPlugInIsLoaded)
{
    const GMetaClass* base = &EditorTestBase::gMetaClass_;
    const GMetaClass* derived = &EditorTestDerived::gMetaClass_;
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(base), &EditorTestBaseHandler::gMetaClass_);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(derived), &EditorTestBaseHandler::gMetaClass_);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(&EditorTestUnbound::gMetaClass_), nullptr);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(nullptr), nullptr);

    EditorTestDerived object;
    EditorTestUnbound unbound;
    EXPECT_EQ(GEditorHandler::CreateEditorHandlerFor(&unbound), nullptr);
    EXPECT_EQ(GEditorHandler::CreateEditorHandlerFor(static_cast<const GObject*>(nullptr)),
              nullptr);

    HMODULE plugin = LoadLibraryA(MRV_EDITOR_TEST_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    {
        const GMetaClass* nearer = GMetaClass::FindByName("EditorTestPluginHandler");
        ASSERT_NE(nearer, nullptr);
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(derived), nearer);
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(base), &EditorTestBaseHandler::gMetaClass_);
        auto handler = Handler(GEditorHandler::CreateEditorHandlerFor(&object));
        ASSERT_TRUE(handler);
        EXPECT_STREQ(ClassOf(handler.get()), "EditorTestPluginHandler");
        EXPECT_EQ(handler->get_object(), &object);
        // Its menu comes from the plug-in's own resources.
        EXPECT_TRUE(handler->can_copy());
    }
    ASSERT_TRUE(FreeLibrary(plugin));

    EXPECT_EQ(GMetaClass::FindByName("EditorTestPluginHandler"), nullptr);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(derived), &EditorTestBaseHandler::gMetaClass_);
    auto handler = Handler(GEditorHandler::CreateEditorHandlerFor(&object));
    EXPECT_STREQ(ClassOf(handler.get()), "EditorTestBaseHandler");
}

TEST(EditorRegistration, AGoingBindingLeavesOneThatReplacedIt)
{
    const GMetaClass* unbound = &EditorTestUnbound::gMetaClass_;
    auto first = std::make_unique<GEditorRegistrator>(&EditorTestBaseHandler::gMetaClass_, unbound);
    auto second =
        std::make_unique<GEditorRegistrator>(&EditorTestLinkHandler::gMetaClass_, unbound);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(unbound), &EditorTestLinkHandler::gMetaClass_);
    first.reset();
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(unbound), &EditorTestLinkHandler::gMetaClass_);
    second.reset();
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(unbound), nullptr);
    // Null classes bind nothing.
    GEditorRegistrator none(nullptr, unbound);
    GEditorRegistrator nothing(&EditorTestBaseHandler::gMetaClass_, nullptr);
    EXPECT_EQ(GEditorHandler::SelectEditorClassFor(unbound), nullptr);
}

TEST(EditorRedirection, TheHandlerOfTheObjectRedirectedToTakesOverUpToSixteenTimes)
{
    const int before = gLiveHandlers;
    // A link that redirects to an object of another class.
    EditorTestBase target;
    EditorTestLink link;
    link.next = &target;
    {
        auto handler = Handler(GEditorHandler::CreateEditorHandlerFor(&link));
        EXPECT_STREQ(ClassOf(handler.get()), "EditorTestBaseHandler");
        EXPECT_EQ(handler ? handler->get_object() : nullptr, &target);
        EXPECT_EQ(gLiveHandlers, before + 1);
    }

    // Chains of links ending on a plain base object: redirections counted.
    for (int redirections : {1, 15, 16, 17, 40})
    {
        std::vector<std::unique_ptr<EditorTestLink>> chain(static_cast<size_t>(redirections));
        for (auto& l : chain)
            l = std::make_unique<EditorTestLink>();
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            chain[i]->next = chain[i + 1].get();
        chain.back()->next = &target;
        auto handler = Handler(GEditorHandler::CreateEditorHandlerFor(chain.front().get()));
        if (redirections <= GEditorHandler::kMaxRedirections)
            EXPECT_EQ(handler ? handler->get_object() : nullptr, &target) << redirections;
        else
            EXPECT_EQ(handler, nullptr) << redirections;
        handler.reset();
        EXPECT_EQ(gLiveHandlers, before) << redirections;
    }

    // A loop ends with nothing, and every handler made is gone.
    EditorTestLink a, b;
    a.next = &b;
    b.next = &a;
    EXPECT_EQ(GEditorHandler::CreateEditorHandlerFor(&a), nullptr);
    EXPECT_EQ(gLiveHandlers, before);
}

TEST(EditorByName, ANameBuildsItsHandlerAndANameOfAnotherKindBuildsNothingThatStays)
{
    const int handlers = gLiveHandlers;
    const int objects = gLiveObjects;
    EditorTestBase object;
    const struct
    {
        const char* name;
        const char* built;
    } cases[] = {{"EditorTestBaseHandler", "EditorTestBaseHandler"},
                 {"EditorTestNoHandler", "(none)"},
                 {"NoSuchClassAnywhere", "(none)"}};
    for (const auto& c : cases)
    {
        auto handler = Handler(GEditorHandler::CreateByClassName(c.name, &object));
        EXPECT_STREQ(ClassOf(handler.get()), c.built) << c.name;
        if (handler)
            EXPECT_EQ(handler->get_object(), &object);
        EXPECT_EQ(gLiveObjects, objects) << c.name;
    }
    EXPECT_EQ(GEditorHandler::BuildHandler(&EditorTestNoHandler::gMetaClass_), nullptr);
    EXPECT_EQ(gLiveObjects, objects);
    EXPECT_EQ(gLiveHandlers, handlers);
}

// ---- children -------------------------------------------------------------------------------

namespace
{
/// Adds the children it is given (null entries too), then forgets them.
class ParentHandler : public EditorTestCounted
{
public:
    std::vector<GEditorHandler*> toAdd;
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        for (GEditorHandler* c : toAdd)
            children.insert(c);
        toAdd.clear();
    }
};
} // namespace

TEST(EditorChildren, NullEntriesAreDroppedAndChildrenWithoutObjectEditTheParents)
{
    const int before = gLiveHandlers;
    EditorTestBase edited, own;
    {
        ParentHandler parent;
        parent.set_object(&edited);
        auto* plain = new EditorTestCounted;
        auto* owning = new EditorTestCounted;
        owning->set_object(&own);
        parent.toAdd = {nullptr, plain, nullptr, owning, nullptr};
        parent.fill_subnodes();
        GEditorHandlerCollection* children = parent.get_subnodes();
        ASSERT_NE(children, nullptr);
        ASSERT_EQ(children->getCount(), 2);
        EXPECT_EQ(children->at(0), plain);
        EXPECT_EQ(children->at(1), owning);
        EXPECT_EQ(plain->get_object(), &edited);
        EXPECT_EQ(owning->get_object(), &own);
        EXPECT_EQ(plain->get_parent(), &parent);
        EXPECT_TRUE(owning->is_subobject(parent));
        EXPECT_FALSE(parent.is_subobject(*owning));

        // The depth-first walk goes from the last child to the first.
        std::vector<GEditorHandler*> visited;
        auto record = [](GEditorHandler& h, void* seen)
        {
            static_cast<std::vector<GEditorHandler*>*>(seen)->push_back(&h);
            return true;
        };
        EXPECT_EQ(parent.traverse_handlers_tree(record, &visited), nullptr);
        EXPECT_EQ(visited, (std::vector<GEditorHandler*>{&parent, owning, plain}));

        // Only null entries: no child list; the old children are gone.
        parent.toAdd = {nullptr, nullptr};
        parent.fill_subnodes();
        EXPECT_EQ(parent.get_subnodes(), nullptr);
        EXPECT_EQ(gLiveHandlers, before + 1);
        // Nothing at all: no list either.
        parent.fill_subnodes();
        EXPECT_EQ(parent.get_subnodes(), nullptr);

        parent.toAdd = {new EditorTestCounted};
        parent.fill_subnodes();
        EXPECT_EQ(gLiveHandlers, before + 2);
    }
    // The parent takes its children with it.
    EXPECT_EQ(gLiveHandlers, before);
}

// ---- commands -------------------------------------------------------------------------------

namespace
{
/// Handles "delete a child" and "copy" and records them.
class DeletingParent : public EditorTestCounted
{
    DECLARE_MESSAGE_MAP()
public:
    void OnDeleteChild() { deletes.push_back(ID_PE_DELETE_CHILD); }
    void OnCopy() { deletes.push_back(ID_PE_COPY); }
    std::vector<unsigned> deletes;
};
BEGIN_MESSAGE_MAP(DeletingParent, GEditorHandler)
ON_COMMAND(ID_PE_DELETE_CHILD, OnDeleteChild)
ON_COMMAND(ID_PE_COPY, OnCopy)
END_MESSAGE_MAP()

BOOL Command(GEditorHandler& h, UINT id)
{
    return h.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}
} // namespace

TEST(EditorCommands, DeleteReachesTheParentAsDeleteChildWhichGoesNoFurther)
{
    DeletingParent top;
    EditorTestCounted middle, child;
    child.set_parent(&middle);
    middle.set_parent(&top);

    // "Delete property" from the child: the middle handler does not handle
    // "delete a child", which therefore never reaches the top.
    EXPECT_FALSE(Command(child, ID_PE_DELETE));
    EXPECT_TRUE(top.deletes.empty());
    // From the middle handler: the top gets it as "delete a child".
    EXPECT_TRUE(Command(middle, ID_PE_DELETE));
    EXPECT_EQ(top.deletes, std::vector<unsigned>{ID_PE_DELETE_CHILD});
    // A "delete a child" that the handler does not handle stops there.
    top.deletes.clear();
    EXPECT_FALSE(Command(middle, ID_PE_DELETE_CHILD));
    EXPECT_TRUE(top.deletes.empty());
    // Other commands climb the tree unchanged.
    EXPECT_TRUE(Command(child, ID_PE_COPY));
    EXPECT_EQ(top.deletes, std::vector<unsigned>{ID_PE_COPY});
    EXPECT_FALSE(Command(top, ID_PE_PASTE));
}

namespace
{
class SwitchableHandler : public GEditorHandler
{
public:
    int state = 2;
    int turn_off(int) override { return state; }
};
} // namespace

TEST(EditorCaption, TheOnOffSuffixFollowsOnlyTheAnswersZeroAndOne)
{
    struct Case
    {
        int state;
        const char* caption;
        const char* shown;
    } cases[] = {
        {0, "Fog", "Fog  :ON"},
        {1, "Fog", "Fog  :OFF"},
        {-2, "Fog", "Fog"},
        {2, "Fog", "Fog"},
        {5, "Fog", "Fog"},
        {-1, "Fog", "Fog"},
        {0, "50%d %s", "50%d %s  :ON"}, // the caption is never read as a format
    };
    for (const Case& c : cases)
    {
        SwitchableHandler handler;
        handler.state = c.state;
        CString caption = c.caption;
        handler.modify_caption(caption);
        EXPECT_STREQ(caption, c.shown) << c.state;
    }
}

TEST(EditorCaption, ACaptionNamesTheObjectOrItsClass)
{
    GEditorHandler handler;
    EXPECT_STREQ(handler.get_caption(), "");
    EditorTestBase object;
    handler.set_object(&object);
    // An object that is no scene object reads as the words of its class.
    EXPECT_STREQ(handler.get_caption(), "Editor Test Base");
    // A scene object by its label, else by its class as words.
    std::unique_ptr<G3D_Object, GStreamableDestroyer> unnamed{new G3D_Object};
    handler.set_object(unnamed.get());
    EXPECT_STREQ(handler.get_caption(), "Object");
    unnamed->set_label("Oak");
    EXPECT_STREQ(handler.get_caption(), "Oak");
    handler.set_object(&object);
    // The node text is the class's display name, else its name as words.
    EXPECT_STREQ(handler.get_node_text(), "Editor");
}

TEST(EditorCaption, AClassWithoutDisplayNameReadsAsWords)
{
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {{"GObjectColorHandler", "Object Color"},
                 {"PlacingConditionsEditorHandler", "Placing Conditions"},
                 {"ODBMediatorIconHandler", "ODB Mediator Icon"},
                 {"Noise2DParametresHandler", "Noise2D Parametres"},
                 {"G3D_Object", "Object"},
                 {"Handler", "Handler"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GEditorHandler::ReadableClassName(c.name), c.shown) << c.name;
}

TEST(EditorMenu, MenusComeFromTheHandlersModuleElseTheDefault)
{
    struct MissingMenuHandler : GEditorHandler
    {
        unsigned get_menu_idr() override { return 31999; }
    };
    GEditorHandler plain;
    CopyPasteHandler copyPaste;
    MissingMenuHandler missing;
    struct Case
    {
        const char* what;
        GEditorHandler& handler;
        bool copies;
        unsigned item;
    } cases[] = {
        {"default", plain, false, ID_PE_NOTHING},
        {"copy and paste", copyPaste, true, ID_PE_PASTE},
        {"missing menu", missing, false, ID_PE_NOTHING},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.handler.can_copy(), c.copies);
        CMenu menu;
        c.handler.load_menu(menu);
        ASSERT_TRUE(menu.GetSafeHmenu());
        EXPECT_NE(GMfcFindSubMenu(menu.GetSafeHmenu(), c.item), nullptr);
        // Loading again replaces the menu.
        c.handler.load_menu(menu);
        EXPECT_NE(GMfcFindSubMenu(menu.GetSafeHmenu(), c.item), nullptr);
    }
}

TEST(EditorVisitedPlaces, RecordingAPlaceAgainKeepsOneRecordTheNewest)
{
    EditorTestBase first, second;
    auto gone = std::make_unique<EditorTestBase>();
    GEditorHandler a, b, c;
    a.set_object(&first);
    b.set_object(&second);
    c.set_object(gone.get());
    EXPECT_EQ(a.get_visited_place_index(), -1);

    c.set_last_visited_place();
    a.set_last_visited_place();
    b.set_last_visited_place();
    const long count = GEditorHandler::VisitedPlacesCount();
    EXPECT_LT(a.get_visited_place_index(), b.get_visited_place_index());

    a.set_last_visited_place();
    EXPECT_EQ(GEditorHandler::VisitedPlacesCount(), count);
    EXPECT_EQ(a.get_visited_place_index(), count - 1);
    EXPECT_EQ(b.get_visited_place_index(), count - 2);

    // A place whose object is gone goes at the next recording.
    gone.reset();
    b.set_last_visited_place();
    EXPECT_EQ(GEditorHandler::VisitedPlacesCount(), count - 1);
    EXPECT_EQ(b.get_visited_place_index(), count - 2);

    // By object: the class bound to its class, which a bound handler finds.
    GEditorHandler::SetLastVisitedPlace(second);
    auto bound = Handler(GEditorHandler::CreateEditorHandlerFor(&second));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->get_visited_place_index(), GEditorHandler::VisitedPlacesCount() - 1);
    // Without object a handler has no place.
    GEditorHandler none;
    EXPECT_EQ(none.get_visited_place_index(), -1);
}

namespace
{
/// Notes the state that update handlers give a command.
struct StateUI : CCmdUI
{
    explicit StateUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    int enabled = -1, checked = -1;
};

StateUI Update(GEditorHandler& handler, UINT id)
{
    StateUI ui(id);
    handler.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui;
}
} // namespace

TEST(EditorCommands, TheSwitchAndTheModificationCommandsShowTheirStates)
{
    struct Case
    {
        int state, enabled, checked;
    } cases[] = {{-2, 0, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 1}};
    for (const Case& c : cases)
    {
        SwitchableHandler handler;
        handler.state = c.state;
        const StateUI ui = Update(handler, ID_PE_TURN_OFF);
        EXPECT_EQ(ui.enabled, c.enabled) << c.state;
        EXPECT_EQ(ui.checked, c.checked) << c.state;
    }

    // Without an editor showing a page there is nothing to copy.
    CopyPasteHandler copyPaste;
    EXPECT_EQ(Update(copyPaste, ID_PE_COPY).enabled, 0);

    // Modifications are left to the next target, and greyed while a
    // rendering runs.
    GEditorHandler handler;
    for (UINT id : {ID_PE_REPLACE, ID_PE_SHOW_PREVIEW, ID_PE_ADD, ID_PE_DELETE, ID_PE_DELETE_CHILD})
    {
        EXPECT_EQ(Update(handler, id).enabled, -1) << id;
        ViewPortSettings::SequentialRendering(true);
        EXPECT_EQ(Update(handler, id).enabled, 0) << id;
        ViewPortSettings::SequentialRendering(false);
    }
}

TEST(EditorPages, TheDefaultPageSaysThereIsNothingToEdit)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    GEditorHandler handler;
    std::unique_ptr<PEPage> page(handler.get_editor(&host));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->GetSafeHwnd());
    EXPECT_EQ(page->GetParent(), &host);
    char text[64] = {};
    HWND label = ::GetWindow(page->m_hWnd, GW_CHILD);
    ASSERT_TRUE(label);
    ::GetWindowTextA(label, text, sizeof text);
    EXPECT_STREQ(text, "No editable properties for this item");
    EXPECT_EQ(handler.get_data(*page), 1);
    page->DestroyWindow();
    host.DestroyWindow();
}

TEST(EditorPages, AHandlerFindsTheEditorWhoseTreeHoldsIt)
{
    const int before = gLiveHandlers;
    PropertiesEditor editor;
    auto* root = new ParentHandler;
    auto* child = new EditorTestCounted;
    root->toAdd = {child};
    root->fill_subnodes();
    editor.set_root_handler(root);
    auto* page = new PEPage;
    editor.set_current(root, page);
    EXPECT_EQ(child->get_property_editor(), &editor);
    EXPECT_EQ(child->get_active_editor(), page);
    EXPECT_EQ(child->get_current_handler(), root);
    EXPECT_EQ(page->get_editor(), &editor);
    EXPECT_EQ(page->get_handler(), root);
    GEditorHandler stray;
    EXPECT_EQ(stray.get_property_editor(), nullptr);
    EXPECT_EQ(stray.get_active_editor(), nullptr);

    // A delayed rebuild of an editor without a window happens at once.
    TGPointer<GEditorHandler> old = child;
    root->toAdd = {new EditorTestCounted, new EditorTestCounted};
    child->delayed_refresh_subtree();
    EXPECT_EQ(old.get(), child); // the child's own sub-tree: still none
    root->delayed_refresh_subtree();
    EXPECT_EQ(old.get(), nullptr);
    ASSERT_NE(root->get_subnodes(), nullptr);
    EXPECT_EQ(root->get_subnodes()->getCount(), 2);
    // The page outlives the handlers it no longer refers to.
    editor.set_root_handler(nullptr);
    EXPECT_EQ(gLiveHandlers, before);
    EXPECT_EQ(page->get_handler(), nullptr);
    page->idle();
}
