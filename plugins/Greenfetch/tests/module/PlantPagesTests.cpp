// The pages of imported plants in a property editor, driven by messages:
// which pages a plant shows, the property list's rows, clicks, keys,
// divider and undo, the variation page's writes, "Build Plant" on the
// plant the page shows and behind the consent question, the wind page's
// units and the information dialog.
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/GreenfetchResource.h"
#include "plugins/Greenfetch/PlantContents.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantEngine/PlantParam.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "plugins/Greenfetch/PlantPages.h"
#include "plugins/Greenfetch/PlantWind.h"

#include "animation/MovieController.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "app/object_nodes/nature/ObjectListHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "platform/program/MessagePump.h"
#include "plugins/Scatterer/ScattererPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
// A path that cannot be opened gives an empty string, with no failure raised here; the trouble
// then shows up later, as a plant without the expected content.
std::string PlantTextOf(const char* file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The fixture plant with the numbers of the pages.
std::string PagedScript()
{
    // The two texts become one script, so the second runs after the first and can build on what it
    // defined. Swapping them would change the plant.
    return PlantTextOf(GREENFETCH_TEST_DATA "/FixturePlant.py") +
           PlantTextOf(GREENFETCH_TEST_DATA "/PagedPlant.py");
}

/// A plant object of the script, trusted unless told otherwise.
std::unique_ptr<PyPlantObject> PagedPlant(const std::string& script, bool trusted = true)
{
    // The plant is made in two stages: the shared engine turns the script into a data block, then
    // a new object receives that block. The object comes back unbuilt, so a test that needs
    // geometry calls build_plant() itself.
    IPlantEngine* engine = thePlantEngine();
    char* block = nullptr;
    unsigned length = 0;
    {
        // The engine is one object shared by all plants, so it is used only within this scope.
        // clear() comes first to keep an earlier plant's state out of the saved block.
        greenfetch::EngineUse use;
        engine->clear();
        engine->setScript(script.data(), unsigned(script.size()));
        EXPECT_TRUE(engine->saveToMemory(block, length, -1));
        // The script was loaded directly and not by a plant object, so no plant is left recorded
        // as the engine's holder.
        greenfetch::EngineUse::SetHolder(nullptr);
    }
    // Trust is given to the exact script text, while set_script_allowed() below sets a flag on
    // this one object. An untrusted plant gets neither.
    if (trusted)
        ScriptConsent::TrustShipped(GString(script));
    auto plant = std::make_unique<PyPlantObject>();
    plant->set_plant_data(block, int32_t(length));
    plant->set_script_allowed(trusted);
    return plant;
}

/// The engine's value of the named top-level number of the plant.
float EngineNumber(PyPlantObject& plant, const char* name)
{
    // The plant is put into the engine before reading, because another plant may have used it
    // last. Only direct children of the root are searched, so a number inside a group is not
    // found.
    greenfetch::EngineUse use;
    plant.use_engine();
    auto* root = dynamic_cast<IPlantParamDir*>(thePlantEngine()->getParams());
    for (int i = 0; root && i < root->count(); ++i)
        if (root->child(i) && root->child(i)->getName() == name)
            if (auto* number = dynamic_cast<IPlantParamNum*>(root->child(i)))
                return number->getValue();
    // NAN equals nothing, not even itself, so a misspelt or missing name makes the caller's float
    // comparison fail instead of matching by chance.
    return NAN;
}

// The consent question's answers while it lives.
struct PlantQuestions
{
    // The question is answered by a static function that has no object to reach, so the count and
    // the answer are static too. A test can change run between two clicks.
    static inline int asked = 0;
    static inline bool run = false;
    static bool Answer(const GString&, const GString&, const GString&)
    {
        ++asked;
        return run;
    }
    // The question in force before this object; the initializer stores it while installing Answer,
    // and the destructor puts it back, so the replacement ends with the scope.
    ScriptConsent::Question before;
    explicit PlantQuestions(bool answer) : before(ScriptConsent::SetQuestion(&Answer))
    {
        RegistryManager::get().Initialize("Velmark", "GreenfetchTests");
        // The null entry and null value stand for the whole section, so that consents stored by an
        // earlier run cannot answer in place of the question.
        RegistryManager::get().WriteProfileString(ScriptConsent::kSection, nullptr, nullptr);
        // The statics outlive each instance, so both are set again here; otherwise a count from an
        // earlier test would carry over.
        asked = 0;
        run = answer;
    }
    ~PlantQuestions() { ScriptConsent::SetQuestion(before); }
};

// Fixture for the page tests: it loads the module's name table, opens the parameter list and plays
// mouse and keyboard input into it. The input is sent rather than posted, so its effects can be
// checked as soon as a helper returns.
struct PlantPages : editorpages::EditorPages
{
    PlantPages()
    {
        // The reset comes first so that names are looked up in this module's table and not in
        // leftovers of another test.
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hGreenfetchModule, IDS_PLANT_NAMES_TABLE);
    }
    ~PlantPages() override
    {
        // The window goes first, while the name table its pages may still consult is loaded. This
        // body runs before the base class destructor.
        editor.DestroyWindow();
        NamesMapper::Reset();
    }
    /// The parameter page's list on the plant.
    PlantParamListCtrl* ShowList(PyPlantObject& plant)
    {
        // Returns null if the page does not open or is of another type. The list belongs to the
        // page, so the pointer must be fetched again after anything that may rebuild the page,
        // such as an edit, an undo or a redo.
        if (!Show(plant, PyPlantParamHandler::gMetaClass_))
            return nullptr;
        auto* page = dynamic_cast<PlantParamPage*>(Page());
        if (!page)
            return nullptr;
        // Runs a pending paint now, so that the list has been drawn before a test sends it input.
        page->list().UpdateWindow();
        return &page->list();
    }
    /// A click at the client point of the list.
    static void ClickList(PropertyListCtrl& list, int x, int y)
    {
        // Both positions are client coordinates. The button flag is present only in the first
        // message, since wParam tells which buttons are down and none is after the release.
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    /// A click on the value cell of the row.
    static void ClickValue(PropertyListCtrl& list, int row)
    {
        // The point lies 20 pixels right of the divider and 5 below the row's top edge: row 2 is
        // hit at y = 2 * kRowHeight + 5. This counts rows from the top of the window, so it fits a
        // list that is not scrolled.
        ClickList(list, list.divider() + 20, row * PropertyListCtrl::kRowHeight + 5);
    }
    /// A key going down in the window as the message loop hands it over.
    static void Key(CWnd& window, UINT key)
    {
        MSG msg{};
        msg.hwnd = window.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        // Parents get the key first through their PreTranslateMessage, as they would in the real
        // loop; the null stop window lets the walk go all the way up. Only a key that nobody
        // consumed reaches the window itself.
        if (!CWnd::WalkPreTranslateTree(nullptr, &msg))
            window.SendMessage(WM_KEYDOWN, key, 0);
    }
    /// Types the text into the open editor and ends the edit with the key.
    static void Type(PropertyListCtrl& list, const char* text, UINT key)
    {
        // A failed assertion here leaves only this helper, not the calling test, which carries on
        // with its next line.
        ASSERT_NE(list.editor(), nullptr);
        list.editor()->SetWindowText(text);
        // The key may close the editor, so nothing touches it afterwards.
        Key(*list.editor(), key);
    }
};
} // namespace

// Parameter and variation pages depend on geometry, while the materials page is there either way.
// The same plant is shown before and after its build to see the difference.
TEST_F(PlantPages, AnUnbuiltPlantShowsTheBasePagesAndItsMaterialsThenTheBuiltOneItsOwn)
{
    auto plant = PagedPlant(PagedScript());
    GEditorHandler* root = Show(*plant, PyPlantEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root->get_node_text()), "Imported Plant");
    EXPECT_EQ(Node(PyPlantParamHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Node(PyPlantVariationHandler::gMetaClass_), nullptr);
    EXPECT_NE(Node(MaterialsTableEditorHandler::gMetaClass_), nullptr);

    plant->build_plant();
    ASSERT_NE(plant->geometry(), nullptr);
    // The editor lets go of the plant first, so the next Show() lists its pages afresh instead of
    // keeping the list made before the build.
    editor.set_new_object(nullptr, false, true);
    root = Show(*plant, PyPlantEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    GEditorHandlerCollection* children = root->get_subnodes();
    ASSERT_NE(children, nullptr);
    const long n = children->getCount();
    // The three pages are counted from the end because base pages stand before them; with fewer
    // than three children, n - 3 would be negative.
    ASSERT_GE(n, 3);
    EXPECT_EQ(children->at(n - 3)->getMetaClass(), &PyPlantParamHandler::gMetaClass_);
    EXPECT_EQ(children->at(n - 2)->getMetaClass(), &PyPlantVariationHandler::gMetaClass_);
    EXPECT_EQ(children->at(n - 1)->getMetaClass(), &MaterialsTableEditorHandler::gMetaClass_);
    EXPECT_EQ(std::string(children->at(n - 3)->get_node_text()), "Plant Parameters");
}

// The expected rows fix the order as well as the label, range and value, so a number that should
// stay hidden shows up as a wrong count or a shifted row.
TEST_F(PlantPages, TheListShowsThePublicNumbersOfGroupsWithoutAColour)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    PlantParamListCtrl* list = ShowList(*plant);
    ASSERT_NE(list, nullptr);
    const struct
    {
        const char* label;
        double minimum, maximum, value;
    } rows[] = {{"Height", 1, 5, 3},
                {"whorls", 0, 100, 3},
                {"Thickness", 0, 100, 0.5},
                {"rough", 0, 100, 2}};
    ASSERT_EQ(list->row_count(), int(std::size(rows)));
    // The control's own rows and the items of the underlying list box are counted separately and
    // must agree.
    ASSERT_EQ(list->GetCount(), int(std::size(rows)));
    for (int i = 0; i < list->row_count(); ++i)
    {
        const PropertyListItem* row = list->item(i);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->label, rows[i].label);
        EXPECT_EQ(row->minimum, rows[i].minimum) << rows[i].label;
        EXPECT_EQ(row->maximum, rows[i].maximum) << rows[i].label;
        EXPECT_DOUBLE_EQ(row->value, rows[i].value) << rows[i].label;
    }
    // Without a group at the root nothing is shown and nothing applied.
    list->fill(nullptr);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_FALSE(list->apply(nullptr));
}

// One row goes through every way an edit can end: cancelled, unchanged, refused and accepted. Only
// the accepted one may add an undo step.
TEST_F(PlantPages, AValueCellOpensTheEditorAndEachFinishedEditIsOneUndoStep)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    PlantParamListCtrl* list = ShowList(*plant);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->divider(), 0);
    EXPECT_FALSE(Enabled(IDC_PLANT_BUILD));

    // Half the divider position lies in the name column and y = 5 in the first row, so this click
    // differs from the next one only by its column.
    ClickList(*list, list->divider() / 2, 5);
    EXPECT_FALSE(list->editor_visible()) << "a name cell";
    ClickValue(*list, 0);
    ASSERT_TRUE(list->editor_visible()) << "a value cell";
    // Taken with the editor already open, so the comparisons below count what ending an edit adds.
    const int steps = Steps();

    Type(*list, "4.5", VK_ESCAPE);
    EXPECT_FALSE(list->editor_visible());
    EXPECT_EQ(list->item(0)->value, 3);
    EXPECT_EQ(Steps(), steps);

    ClickValue(*list, 0);
    Type(*list, "3", VK_RETURN);
    EXPECT_EQ(Steps(), steps) << "the value it had";

    ClickValue(*list, 0);
    // The row allows 1 to 5, so 7 brings one prompt and leaves the editor open with the old value
    // behind it. That is why the next Type() needs no new click.
    Type(*list, "7", VK_RETURN);
    EXPECT_EQ(Prompts(), 1) << "outside [1, 5]";
    EXPECT_TRUE(list->editor_visible());
    EXPECT_EQ(list->item(0)->value, 3);
    Type(*list, "4.5", VK_RETURN);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(list->editor_visible());

    // The page may be rebuilt by now: the rows are filled again.
    list = dynamic_cast<PlantParamListCtrl*>(Control(IDC_PLANT_PARAM_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(0)->value, 4.5);
    // The row and the engine are checked separately: a list that changed only its own display
    // would pass the line above and fail here.
    EXPECT_FLOAT_EQ(EngineNumber(*plant, "height"), 4.5f);
    EXPECT_TRUE(plant->needs_build());
    EXPECT_TRUE(Enabled(IDC_PLANT_BUILD));

    // Undo may rebuild the page as well, so the list is looked up again before its row is read,
    // and once more after the redo.
    undo.Undo();
    list = dynamic_cast<PlantParamListCtrl*>(Control(IDC_PLANT_PARAM_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(0)->value, 3);
    EXPECT_FLOAT_EQ(EngineNumber(*plant, "height"), 3.0f);
    undo.Redo();
    list = dynamic_cast<PlantParamListCtrl*>(Control(IDC_PLANT_PARAM_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(0)->value, 4.5);
    EXPECT_FLOAT_EQ(EngineNumber(*plant, "height"), 4.5f);
}

// Whether the build button is armed depends on the size of the change. From 3, the text 3.001 is a
// step of one thousandth and does not count; 3.0021 is 0.0021 away from 3 and 0.0011 away from
// 3.001, so it counts whether or not the first edit was kept.
TEST_F(PlantPages, OnlyAnEditOfMoreThanAThousandthArmsBuildPlant)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    const struct
    {
        const char* typed;
        bool armed;
    } edits[] = {{"3.001", false}, {"3.0021", true}};
    for (const auto& edit : edits)
    {
        // Cleared before the page is shown, so that an armed button can only come from the edit
        // that follows.
        plant->set_needs_build(false);
        PlantParamListCtrl* list = ShowList(*plant);
        ASSERT_NE(list, nullptr);
        ClickValue(*list, 0);
        Type(*list, edit.typed, VK_RETURN);
        EXPECT_EQ(plant->needs_build(), edit.armed) << edit.typed;
        EXPECT_EQ(Enabled(IDC_PLANT_BUILD), edit.armed) << edit.typed;
    }
    // The plant keeps waiting for its build when it is shown again.
    editor.set_new_object(nullptr, false, true);
    ASSERT_NE(ShowList(*plant), nullptr);
    EXPECT_TRUE(Enabled(IDC_PLANT_BUILD));
}

TEST_F(PlantPages, TheListKeepsItsSelectionFromTheKeysAndItsDividerInsideTheWindow)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    PlantParamListCtrl* list = ShowList(*plant);
    ASSERT_NE(list, nullptr);
    // Row 1 has neighbours on both sides, so each of the four keys would have somewhere to move
    // the selection.
    list->SetCurSel(1);
    for (UINT key : {VK_DOWN, VK_UP, VK_NEXT, VK_HOME})
    {
        list->SendMessage(WM_KEYDOWN, key, 0);
        EXPECT_EQ(list->GetCurSel(), 1) << key;
    }

    CRect window;
    list->GetWindowRect(&window);
    const int divider = list->divider();
    // Pressing exactly on the divider starts a drag, and the list captures the mouse for as long
    // as it lasts.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(divider, 5));
    EXPECT_EQ(CWnd::GetCapture(), list);
    ::SetCursorPos(window.left - 50, window.top + 5);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The cursor was sent 50 pixels left of the window but stops kDividerMargin inside it: during
    // a drag it is confined, which keeps the divider within the window.
    EXPECT_EQ(cursor.x, window.left + PropertyListCtrl::kDividerMargin);
    CPoint at(cursor);
    // GetCursorPos works in screen coordinates and mouse messages in client coordinates, so the
    // point is converted before it is sent.
    list->ScreenToClient(&at);
    list->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(list->divider(), at.x);
    EXPECT_NE(CWnd::GetCapture(), list);
    ::SetCursorPos(window.left - 50, window.top + 5);
    ::GetCursorPos(&cursor);
    // After the release the same move is no longer held back. The check needs at least 50 pixels
    // of screen to the left of the window.
    EXPECT_EQ(cursor.x, window.left - 50) << "freed";
}

TEST_F(PlantPages, TheVariationPageWritesAllThreeValuesOnlyWhenOneChanged)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    ASSERT_NE(Show(*plant, PyPlantVariationHandler::gMetaClass_), nullptr);
    int generation = 0, variation = 0;
    float range = 0;
    // Loads this plant into the shared engine and refreshes the three captured variables; they
    // stay as they were until it is called again.
    auto engineValues = [&]
    {
        greenfetch::EngineUse use;
        plant->use_engine();
        generation = thePlantEngine()->getGenerationSeed();
        variation = thePlantEngine()->getVariationSeed();
        range = thePlantEngine()->getVariationRange();
    };
    engineValues();
    const std::string same = Text(IDC_VARIATION_RANGE);
    // The address of the data block serves as a marker: entering the text already shown must leave
    // the same block in place, while a real change must give the plant another one.
    const char* block = plant->plant_data();
    EXPECT_TRUE(Enter(IDC_VARIATION_RANGE, same.c_str()));
    EXPECT_FALSE(plant->needs_build());
    EXPECT_FALSE(Enabled(IDC_VARIATION_BUILD));
    EXPECT_EQ(plant->plant_data(), block) << "the plant untouched";

    EXPECT_TRUE(Enter(IDC_VARIATION_RANGE, "0.25"));
    // The old seeds are saved before the refresh overwrites them. All three values are written
    // together, so a change of the range must hand both seeds back unaltered.
    const int g0 = generation, v0 = variation;
    engineValues();
    EXPECT_EQ(generation, g0);
    EXPECT_EQ(variation, v0);
    EXPECT_FLOAT_EQ(range, 0.25f);
    EXPECT_TRUE(plant->needs_build());
    EXPECT_NE(plant->plant_data(), block) << "the change is the plant's at once";
    EXPECT_TRUE(Enabled(IDC_VARIATION_BUILD));

    const struct
    {
        unsigned id;
        const char* text;
    } refused[] = {{IDC_VARIATION_SEED, "32001"}, {IDC_VARIATION_RANGE, "1.5"}};
    // Each entry is beyond its field's limit. Entering it must fail, and the engine must still
    // hold the earlier seed and the range of 0.25.
    for (const auto& r : refused)
    {
        EXPECT_FALSE(Enter(r.id, r.text)) << r.text;
        engineValues();
        EXPECT_EQ(variation, v0) << r.text;
        EXPECT_FLOAT_EQ(range, 0.25f) << r.text;
    }
}

TEST_F(PlantPages, BuildPlantBuildsThePlantThePageShowsAndKeepsItOnFailure)
{
    auto a = PagedPlant(PagedScript());
    a->build_plant();
    ASSERT_NE(a->geometry(), nullptr);
    // The count tells which plant was built: b has nine whorls and another number of triangles, so
    // a build of the wrong plant would show in a.
    const int trianglesA = a->triangle_count();
    ASSERT_NE(Show(*a, PyPlantVariationHandler::gMetaClass_), nullptr);
    EXPECT_TRUE(Enter(IDC_VARIATION_GENERATION_SEED, "7"));

    // Another plant takes the engine before the button is pressed.
    auto b =
        PagedPlant(PlantTextOf(GREENFETCH_TEST_DATA "/FixturePlant.py") + "\nmodel.whorls = 9\n");
    b->build_plant();
    ASSERT_NE(b->geometry(), nullptr);
    EXPECT_NE(b->triangle_count(), trianglesA);

    // The engine was last used for b, so the page has to bring its own plant back before building.
    // The pending seed of 7 must survive that exchange.
    Click(IDC_VARIATION_BUILD);
    EXPECT_FALSE(a->needs_build());
    EXPECT_FALSE(Enabled(IDC_VARIATION_BUILD));
    EXPECT_EQ(a->triangle_count(), trianglesA) << "a's own whorls";
    {
        greenfetch::EngineUse use;
        a->use_engine();
        EXPECT_EQ(thePlantEngine()->getGenerationSeed(), 7);
    }
    EXPECT_EQ(Prompts(), 0);

    // A script failing at its build: the box names the engine's error, the
    // geometry stays.
    auto failing = PagedPlant(PagedScript() + "\nmodel.whorls = 'many'\n");
    failing->build_plant();
    ASSERT_EQ(failing->geometry(), nullptr);
    // An unbuilt plant has no variation page of its own, so the page is opened on a and then
    // handed the failing plant.
    auto* page = dynamic_cast<PlantVariationPage*>(
        Show(*a, PyPlantVariationHandler::gMetaClass_) ? Page() : nullptr);
    ASSERT_NE(page, nullptr);
    page->set_plant(failing.get());
    // Set by hand so that the check below can tell a failed build, which leaves the flag standing,
    // from a successful one, which clears it.
    failing->set_needs_build(true);
    page->build_plant();
    EXPECT_EQ(Prompts(), 1);
    EXPECT_EQ(failing->geometry(), nullptr);
    EXPECT_TRUE(failing->needs_build());
}

TEST_F(PlantPages, BuildPlantOnAPlantReadUntrustedAsksFirstAndDontRunBuildsNothing)
{
    // The added last line makes this text differ from the one other tests declare trusted, so
    // their trust does not extend to it.
    auto made = PagedPlant(PagedScript() + "\n# read with a project\n", false);
    ompstream out;
    // Writing the plant to a stream and reading it back gives an object that arrives the way a
    // loaded one does, with its script not allowed.
    out.writeStreamablePointer(made.get(), false);
    impstream in(out.buffer(), out.length());
    PlantQuestions questions(false);
    std::unique_ptr<PyPlantObject> plant(in.readPointer<PyPlantObject>());
    ASSERT_NE(plant, nullptr);
    ASSERT_FALSE(plant->script_allowed());
    // The geometry of an earlier build, so that its pages show.
    plant->set_script_allowed(true);
    // Permission is lent for this one build and withdrawn afterwards. The build asks nothing: the
    // count is still only 1 after the first click below.
    plant->build_plant();
    ASSERT_NE(plant->geometry(), nullptr);
    plant->set_script_allowed(false);
    const int triangles = plant->triangle_count();

    ASSERT_NE(Show(*plant, PyPlantParamHandler::gMetaClass_), nullptr);
    plant->set_needs_build(true);
    // Shown again after the flag was set, so that the button is enabled and the click has an
    // effect.
    Show(*plant, PyPlantParamHandler::gMetaClass_);
    Click(IDC_PLANT_BUILD);
    EXPECT_EQ(PlantQuestions::asked, 1);
    EXPECT_TRUE(plant->needs_build()) << "the page as it was";
    EXPECT_TRUE(Enabled(IDC_PLANT_BUILD));
    EXPECT_FALSE(plant->script_allowed());
    EXPECT_EQ(plant->triangle_count(), triangles);

    // The earlier refusal is not remembered: the second click asks again, and this time the yes
    // both allows the script and builds the plant.
    PlantQuestions::run = true;
    Click(IDC_PLANT_BUILD);
    EXPECT_EQ(PlantQuestions::asked, 2);
    EXPECT_TRUE(plant->script_allowed());
    EXPECT_FALSE(plant->needs_build());
}

TEST_F(PlantPages, TheWindPageShowsTheCycleInSecondsAndWritesAmplitudesAndDirection)
{
    PyPlantContents contents;
    PyPlantWind& wind = contents.wind();
    // Kept to show that the cycle length and the main period are separate values: entering one
    // must not alter the other.
    const double period = wind.main_period();
    wind.set_cycle(true, true);
    ASSERT_NE(Show(wind, PyPlantWindHandler::gMetaClass_), nullptr);
    EXPECT_EQ(std::string(Node(PyPlantWindHandler::gMetaClass_)->get_node_text())
                  .rfind("Wind in Trees", 0),
              0u);

    const struct
    {
        int frames;
        const char* shown;
    } cycles[] = {{30, "1"}, {45, "1.5"}};
    // Frames are entered and seconds displayed at 30 frames per second: 30 gives 1 and 45 gives
    // 1.5. In cycle mode the seconds are visible and the main period's field is hidden.
    for (const auto& c : cycles)
    {
        EXPECT_TRUE(Enter(IDC_WIND_CYCLE_PERIOD, std::to_string(c.frames).c_str()));
        EXPECT_EQ(wind.cycle_period(), c.frames);
        EXPECT_EQ(Text(IDC_WIND_CYCLE_SECONDS), c.shown);
        EXPECT_TRUE(Visible(IDC_WIND_CYCLE_SECONDS));
        EXPECT_FALSE(Visible(IDC_WIND_MAIN_PERIOD));
        EXPECT_EQ(wind.main_period(), period);
    }

    EXPECT_TRUE(Enter(IDC_WIND_STRENGTH, "1"));
    // Full strength gives a unit of 0.1, and the five amplitudes are its multiples 0.1, 0.2, 0.3,
    // 0.4 and 0.5.
    EXPECT_DOUBLE_EQ(wind.amplitude_unit(), 0.1);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(wind.amplitudes()[k], 0.1 * (k + 1), 1e-12) << k;
    EXPECT_TRUE(Enter(IDC_WIND_STRENGTH, "0"));
    EXPECT_DOUBLE_EQ(wind.amplitude_unit(), 0.0);

    EXPECT_TRUE(Enter(IDC_WIND_AZIMUTH, "90"));
    // An azimuth of 90 degrees points along negative x. The tolerance is needed because the sine
    // and cosine of a converted angle are not exact.
    EXPECT_NEAR(wind.direction().x, -1, 1e-12);
    EXPECT_NEAR(wind.direction().y, 0, 1e-12);
    EXPECT_NEAR(Number(IDC_WIND_AZIMUTH), 90, 1e-9);
    // A seed that is too large is accepted and capped at 2^31 - 1, unlike a strength above its
    // limit, which is refused below.
    EXPECT_TRUE(Enter(IDC_WIND_SEED, "10000000000"));
    EXPECT_EQ(wind.seed(), 2147483647) << "the largest seed, not an overflow";
    EXPECT_FALSE(Enter(IDC_WIND_STRENGTH, "1.5"));

    TrackServiceCollection tracks;
    Node(PyPlantWindHandler::gMetaClass_)->map_tracks_to_dividers(&tracks);
    ASSERT_EQ(tracks.getCount(), 1);
    // Compared by address: the divider must show the wind's own strength track, not a copy with
    // equal values.
    EXPECT_EQ(tracks.at(0)->get_track(), &wind.wind_strength_track());
    EXPECT_STREQ(tracks.at(0)->get_name().c_str(), "Wind Strength");
}

TEST_F(PlantPages, TheInformationDialogOfAPlantWithoutGeometryCountsNothing)
{
    auto plant = PagedPlant(PagedScript());
    PlantInfoDialog dialog;
    // The counts are taken before the window is created, so its fields can be filled from them. A
    // plant without geometry counts as zero throughout.
    dialog.take_counts(plant.get());
    ASSERT_TRUE(dialog.Create(g_hGreenfetchModule, IDD_PLANT_INFORMATION, nullptr));
    for (unsigned id : {IDC_INFO_BONES, IDC_INFO_FACES, IDC_INFO_VERTICES})
    {
        CString text;
        dialog.GetDlgItem(int(id))->GetWindowText(text);
        EXPECT_STREQ(text, "0") << id;
    }
    dialog.DestroyWindow();
    plant->build_plant();
    dialog.take_counts(plant.get());
    EXPECT_EQ(dialog.faces, plant->triangle_count());
    EXPECT_GT(dialog.faces, 0);
}

// The three kinds of contents share one sequence of pages ending with the wind; the array and the
// clusters put one page of their own in front of it.
TEST_F(PlantPages, ScatteredPlantsShowTheContentsPagesThenTheirWind)
{
    const std::vector<const GMetaClass*> common = {
        &SizeDensityEditorHandler::gMetaClass_,  &RotationEditorHandler::gMetaClass_,
        &DistributionEditorHandler::gMetaClass_, &PlacingConditionsEditorHandler::gMetaClass_,
        &DistribCondEditorHandler::gMetaClass_,  &CastShadowEditorHandler::gMetaClass_,
        &ObjectListEditorHandler::gMetaClass_,   &PyPlantWindHandler::gMetaClass_};
    PyPlantContents plain;
    PyPlantArrayContents array;
    PyPlantClusterContents clusters;
    const struct
    {
        const char* what;
        PyPlantContents* contents;
        const GMetaClass* handler;
        const GMetaClass* first;
    } cases[] = {
        {"plain", &plain, &PyPlantContentsHandler::gMetaClass_, nullptr},
        {"array", &array, &PyPlantArrayHandler::gMetaClass_, &ScattererHandler::gMetaClass_},
        {"clusters", &clusters, &PyPlantClusterHandler::gMetaClass_,
         &ObjectsClustersHandler::gMetaClass_}};
    for (const auto& c : cases)
    {
        GEditorHandler* root = Show(*c.contents, *c.handler);
        ASSERT_NE(root, nullptr) << c.what;
        std::vector<const GMetaClass*> expected = common;
        if (c.first)
            expected.insert(expected.begin(), c.first);
        std::vector<const GMetaClass*> shown;
        GEditorHandlerCollection* children = root->get_subnodes();
        // A root without children leaves the list empty, so the comparison reports the missing
        // pages instead of the loop failing on a null pointer.
        for (long i = 0; children && i < children->getCount(); ++i)
            shown.push_back(children->at(i)->getMetaClass());
        EXPECT_EQ(shown, expected) << c.what;
        GEditorHandler* wind = children ? children->at(children->getCount() - 1) : nullptr;
        ASSERT_NE(wind, nullptr);
        // The wind page must edit the wind held by these very contents, so the object is compared
        // by address.
        EXPECT_EQ(wind->get_object(), &c.contents->wind());
    }
}

TEST_F(PlantPages, SwitchingAPlantsWindOffPutsThePlantBackAtRest)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    ASSERT_NE(plant->geometry(), nullptr);
    auto* wind = new PyPlantWind;
    wind->set_strength(1);
    plant->attach_modifier(wind);
    // Flattens the vertices to x, y, z in turn, so that two poses can be compared number by
    // number. The result is a copy and keeps its values when the geometry moves.
    auto positions = [&]
    {
        std::vector<float> out;
        PlantGeom& g = *plant->geometry();
        for (int i = 0; i < g.getVertexCount(); ++i)
            out.insert(out.end(),
                       {g.getVertices()[i].x, g.getVertices()[i].y, g.getVertices()[i].z});
        return out;
    };
    const std::vector<float> rest = positions();
    wind->apply();
    ASSERT_NE(positions(), rest);

    GEditorHandler* node = Show(*wind, PyPlantWindHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    const std::vector<float> bent = positions();
    // The return value tells whether anything was switched: 1 the first time, 0 at the end of the
    // test, when the wind is already off.
    EXPECT_EQ(node->turn_off(0), 1);
    const std::vector<float> after = positions();
    // The loop indexes the new pose by the size of the old one, so their lengths must match first.
    ASSERT_EQ(after.size(), rest.size());
    // Back to rest within the rounding of the skin, far from the bent pose.
    double back = 0, moved = 0;
    // Keeps the largest difference of any single coordinate. The limits lie a factor of 100 apart,
    // so a plant left bent cannot pass for one at rest.
    for (size_t i = 0; i < rest.size(); ++i)
    {
        back = std::max(back, double(std::fabs(after[i] - rest[i])));
        moved = std::max(moved, double(std::fabs(bent[i] - rest[i])));
    }
    EXPECT_LT(back, 1e-5);
    EXPECT_GT(moved, 1e-3);
    EXPECT_EQ(node->turn_off(0), 0);
}

TEST_F(PlantPages, AnEditorLeftOpenGoesWithItsPage)
{
    auto plant = PagedPlant(PagedScript());
    plant->build_plant();
    PlantParamListCtrl* list = ShowList(*plant);
    ASSERT_NE(list, nullptr);
    ClickValue(*list, 0);
    ASSERT_TRUE(list->editor_visible());
    // The text is a valid height, but no key ends the edit. Showing another object must close the
    // page without a prompt, and the old list pointer must not be used after that.
    list->editor()->SetWindowText("4");
    PyPlantContents other;
    ASSERT_NE(Show(other, PyPlantContentsHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Prompts(), 0);
    // The parameter page must still open normally after having been closed with its editor up.
    ASSERT_NE(ShowList(*plant), nullptr);
}
