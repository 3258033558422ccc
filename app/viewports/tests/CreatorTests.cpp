// The application's creators as the application collects them (every class
// derived from G3D_Creator, built once, the hidden ones left out): their
// Create-menu entries from 37144 with the lights in "Light Source", the
// order of the creation tool bar, what choosing an entry starts, and the
// texts, help ids and categories of the creation actions.
#include "app/viewports/Creators.h"
#include "platform/program/MenuItems.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/tests/CommandTestScene.h"

#include "base/GRTTIObject.h"
#include "gui/NamesMapper.h"
#include "platform/menus.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
// Fixture that owns one built creator for each class the collection accepts, on top of the command
// scene. It swaps the process-wide name tables for freshly loaded ones while a test runs and puts
// the earlier tables back afterwards.
struct Creators : SceneFixture
{
    // Taken by a member initializer, so the copy is made before the constructor body resets the
    // tables.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    Creators()
    {
        // The reset comes first so that no name left by an earlier test can answer here. Collect()
        // runs last, when the names and the contexts that a creator may ask for are in place.
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
        contexts.Init();
        Collect();
    }
    // Can be called again: it destroys the creators held so far and builds a new set, so pointers
    // obtained earlier from Find() are dead afterwards.
    void Collect()
    {
        for (G3D_Creator* c : collected)
            c->getMetaClass()->destroyObject(c);
        collected.clear();
        GClassDictionary classes;
        G3D_Creator::gMetaClass_.getDerivedClasses(classes, true);
        for (int i = 0; i < classes.getCount(); ++i)
        {
            // A class may build nothing, which leaves both pointers null and is passed over. An
            // object that is hidden or not a creator is destroyed at once, so the list holds, and
            // owns, just the visible creators.
            GRTTIObject* built = classes.at(i)->buildObject();
            auto* creator = g_cast<G3D_Creator>(built);
            if (creator && creator->getObjectType() != G3D_Creator::HiddenCreator)
                collected.push_back(creator);
            else if (built)
                built->getMetaClass()->destroyObject(built);
        }
    }
    ~Creators() override
    {
        // Each object goes back through the meta class of its own type, the counterpart of the
        // buildObject() call that made it.
        for (G3D_Creator* c : collected)
            c->getMetaClass()->destroyObject(c);
        NamesMapper::Restore(namesBefore);
    }
    // Linear search by exact action name; null when no visible creator has it, so the tests assert
    // the result before using it. The creator still belongs to the fixture.
    G3D_Creator* Find(const char* action)
    {
        for (G3D_Creator* c : collected)
            if (std::string(c->get_action()) == action)
                return c;
        return nullptr;
    }
    std::vector<G3D_Creator*> collected;
};
} // namespace

TEST_F(Creators, TheCreateMenuCountsFrom37144WithTheLightsInTheirPopup)
{
    HMENU bar = ::CreateMenu();
    // Once appended to the bar as a pop-up, this menu belongs to it, and destroying the bar
    // destroys both.
    HMENU create = ::CreatePopupMenu();
    ::AppendMenuA(create, MF_STRING, G3D_MenuBasedClass::kCreatorsFirstId, "External creators");
    ::AppendMenuA(bar, MF_POPUP, UINT_PTR(create), "&Create");
    // The placeholder entry has the same first id and is absent from the expected text. Pop-ups
    // use up no id: Camera takes 37144, the three lights 37145 to 37147, and Lake, inside another
    // pop-up, goes on with 37148.
    G3D_MenuBasedClass::FillMenu(
        bar, std::vector<G3D_MenuBasedClass*>(collected.begin(), collected.end()),
        G3D_MenuBasedClass::kCreatorsFirstId);
    EXPECT_EQ(mrvtest::MenuItems(bar),
              "[&Create: 37144:Camera [Light Source: 37145:Point Light 37146:Parallel "
              "Light 37147:Spot Light] [&Water Objects: 37148:Lake] 37149:Flipboard "
              "37150:Vista Point]");
    ::DestroyMenu(bar);
}

TEST_F(Creators, TheCreationBarGroupsByKindAndOrdersByActionName)
{
    // The creation bar's rule: by object type, then by action name in
    // byte order, a separator between two types.
    auto bar = [this]
    {
        // Sorts a copy, so the collected order that the menu is filled from stays as it was.
        std::vector<G3D_Creator*> sorted = collected;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](G3D_Creator* a, G3D_Creator* b)
                         {
                             // The type decides first, and names are compared only within one
                             // type. Among the lights, "CreateParallel..." precedes
                             // "CreatePoint..." because 'a' is below 'o'.
                             if (a->getObjectType() != b->getObjectType())
                                 return a->getObjectType() < b->getObjectType();
                             return std::strcmp(a->get_action(), b->get_action()) < 0;
                         });
        std::string line;
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            // The test on i keeps the first entry from looking at a predecessor that does not
            // exist. Where the last light meets the camera, the line reads "CreateSpotLightContext
            // | CreateCameraContext".
            if (i > 0 && sorted[i]->getObjectType() != sorted[i - 1]->getObjectType())
                line += " |";
            line += std::string(i ? " " : "") + sorted[i]->get_action();
        }
        return line;
    };
    // The vista point's button sorts in among the views.
    EXPECT_EQ(bar(), "CreateParallelLightContext CreatePointLightContext "
                     "CreateSpotLightContext | CreateCameraContext "
                     "CreateTessinVistaPointCommand | CreateLakeCommand | "
                     "CreateFlipBoardContext");
    {
        ASSERT_NE(Find("CreateLakeCommand"), nullptr);
        GString name;
        Find("CreateLakeCommand")->menu_name(name);
        EXPECT_STREQ(name.c_str(), "Lake");
        EXPECT_STREQ(Find("CreateLakeCommand")->popup_name, "&Water Objects");
        // Choosing the lake inserts one at once, as one step.
        const long before = G3D_Object::Scene()->getCount();
        Find("CreateLakeCommand")->create_it();
        EXPECT_EQ(G3D_Object::Scene()->getCount(), before + 1);
        EXPECT_EQ(undo.getCount(), 1);
        // So does the vista point, a vista point of its class.
        ASSERT_NE(Find("CreateTessinVistaPointCommand"), nullptr);
        // The counts go on from the lake: the scene is compared with the number before both
        // insertions, and the undo list now holds two steps.
        Find("CreateTessinVistaPointCommand")->create_it();
        ASSERT_EQ(G3D_Object::Scene()->getCount(), before + 2);
        EXPECT_EQ(undo.getCount(), 2);
        // Counted over the whole scene by type, so the check does not depend on where the
        // insertion put the object.
        int vistaPoints = 0;
        for (long i = 0; i < G3D_Object::Scene()->getCount(); ++i)
            vistaPoints += g_cast<TessinVistaPoint>(
                               static_cast<GObject*>(G3D_Object::Scene()->at(i))) != nullptr;
        EXPECT_EQ(vistaPoints, 1);
        for (G3D_Creator* c : collected)
            c->getMetaClass()->destroyObject(c);
        // Emptied right after the creators are destroyed; otherwise Collect() or the destructor
        // would destroy the same pointers a second time.
        collected.clear();
    }
    Collect();
}

TEST_F(Creators, ChoosingAToolEntryMakesItsToolCurrentAndInsertsNothing)
{
    const char* tools[] = {"CreateCameraContext", "CreatePointLightContext",
                           "CreateParallelLightContext", "CreateSpotLightContext"};
    // Nothing is reset between the rounds, so an undo step left by one tool would also show up in
    // the rounds after it.
    for (const char* tool : tools)
    {
        SCOPED_TRACE(tool);
        G3D_Creator* creator = Find(tool);
        ASSERT_NE(creator, nullptr);
        const long before = G3D_Object::Scene()->getCount();
        creator->create_it();
        AbstractContext* current = ContextManager::GetCurrentContext();
        ASSERT_NE(current, nullptr);
        // A tool's creator reports the class name of its context as its action, so the string that
        // found the creator also identifies the context it made current.
        EXPECT_STREQ(current->getMetaClass()->getName(), tool);
        EXPECT_EQ(G3D_Object::Scene()->getCount(), before);
        EXPECT_EQ(undo.getCount(), 0);
    }
}

TEST_F(Creators, TheCreationActionsAnswerTheirTextsHelpAndCategory)
{
    // One row for each action class: the name it is registered under, its first direct base, and
    // the answers expected from a newly built object.
    const struct
    {
        const char* name;
        const char* base;
        const char* text; ///< tool tip, menu item, status bar and description
        const char* category;
        unsigned long help;
    } rows[] = {
        {"CreateViewTargetCommand", "CreateObjectCommand", "CreateViewTargetCommand", "", 10031},
        {"CreateProjectorManagerCommand", "CreateObjectCommand", "CreateProjectorManagerCommand",
         "", 10031},
        {"CreateCameraCommand", "CreateProjectorManagerCommand", "Camera", "", 37013},
        {"CreatePointLightCommand", "CreateObjectCommand", "Point Light", "", 37141},
        {"CreateParallelLightCommand", "CreateObjectCommand", "Parallel Light", "", 37140},
        {"CreateSpotLightCommand", "CreateProjectorManagerCommand", "Spot Light", "", 37142},
        {"CreateLakeCommand", "CreateObjectCommand", "Lake", "Creation", 37011},
        {"CreateRoadCommand", "CreateObjectCommand", "Create Road", "", 37044},
        {"CreateFlipBoardCommand", "CreateObjectCommand", "Flipboard", "", 37115},
        {"CreateTessinVistaPointCommand", "CreateObjectCommand", "Vista Point", "Creation", 37041},
        {"CreateCameraContext", "CreateProjectorManagerContext", "Camera", "Creation", 37013},
        {"CreateSpotLightContext", "CreateProjectorManagerContext", "Spot Light", "Creation",
         37142},
        {"CreateParallelLightContext", "CreateProjectorManagerContext", "Parallel Light",
         "Creation", 37140},
        {"CreatePointLightContext", "CreateObjectContext", "Point Light", "Creation", 37141},
        {"CreateFlipBoardContext", "CreateObjectContext", "Flipboard", "Creation", 37115},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const GMetaClass* meta = GMetaClass::FindByName(row.name);
        ASSERT_NE(meta, nullptr);
        GRTTIObject* built = meta->buildObject();
        auto* action = g_cast<AbstractAction>(built);
        // Fails both when the class builds nothing and when the built object is not an action.
        ASSERT_NE(action, nullptr);
        ASSERT_NE(meta->getBase(0), nullptr);
        EXPECT_STREQ(meta->getBase(0)->getName(), row.base);
        // Runs the four text getters through member pointers, since all of them must give the same
        // text; for the lake each one answers "Lake".
        for (auto member : {&AbstractAction::ai_tooltip, &AbstractAction::ai_menuitem,
                            &AbstractAction::ai_statusbar, &AbstractAction::ai_description})
            EXPECT_STREQ((action->*member)(nullptr, true), row.text);
        EXPECT_STREQ(action->ai_category(nullptr, true), row.category);
        EXPECT_EQ(action->GetHelpID(), row.help);
        EXPECT_NE(action->ai_icon_list(), nullptr);
        // Destroyed by the meta class that built it, before the next row builds its own.
        meta->destroyObject(built);
    }
}
