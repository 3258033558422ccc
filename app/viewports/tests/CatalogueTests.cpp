// The catalogue of the scene and view-port actions: every class is found
// by name and built by default, and answers the texts, help id, mask and
// undo switch menus, tool bars and shortcuts read from it.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ActionCategories.h"
#include "app/commands/GeneralCommand.h"
#include "app/commands/UndoCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/SceneCommands.h"

#include "gui/NamesMapper.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/meshes/forests/Forester.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using commandtest::SceneFixture;

namespace
{
// Each test gets a fresh fixture, so the process-wide names table and selection flag are set up
// before the test body and put back after it. gtest destroys the fixture even when an ASSERT ends
// the body early, so the restoring belongs in the destructor and not at the end of a test.
struct Catalogue : SceneFixture
{
    // Copied while members are initialised, which comes before the constructor body resets the
    // table; taken any later, it would hold the test's own names.
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    Catalogue()
    {
        ObjectSelector::FastSelection = false;
        // Clearing comes first, so that names left by an earlier test cannot answer for ones the
        // two loads below fail to supply.
        NamesMapper::Reset();
        NamesMapper::Initialize(CString(ActionCategoriesText()));
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE);
    }
    ~Catalogue() override
    {
        // Runs before the members are destroyed, so both saved values are still alive here.
        NamesMapper::Restore(namesBefore);
        ObjectSelector::FastSelection = fast;
    }
    // Declared below the constructor but still initialised before its body, so it holds the flag's
    // value from before it is set to false.
    const bool fast = ObjectSelector::FastSelection;
};

// Deletes through the base pointer, whatever class was built by name. unique_ptr does not call it
// for an empty pointer.
struct Destroy
{
    void operator()(AbstractAction* action) const { delete action; }
};

// Builds an action the way a caller that knows only its class name would. An unknown name finds no
// metaclass, so nothing is built and a null goes into the cast; tests therefore assert on the
// result before using it. The caller owns the action.
std::unique_ptr<AbstractAction, Destroy> Build(const char* name)
{
    const GMetaClass* meta = GMetaClass::FindByName(name);
    GRTTIObject* built = meta ? meta->buildObject() : nullptr;
    return std::unique_ptr<AbstractAction, Destroy>(g_cast<AbstractAction>(built));
}

// Zero could not serve as the marker, because it is a real mask in rows such as UndoWVPCommand; no
// command row has a negative one.
constexpr int kNotACommand = -1;
} // namespace

// Walks a table with one row per class. A new action class is covered by adding a row; the loop
// needs no change unless the class is neither a command nor a context.
TEST_F(Catalogue, EveryClassAnswersItsRow)
{
    const struct
    {
        const char* name;
        // Only the direct base at index 0 is compared, so DeleteSelectedCommand names
        // DeleteCommand and not SelectionCommand further up.
        const char* base;
        // One text serves all four getters, so a class whose tool tip differs from its menu item
        // does not fit this table. Several rows, such as DropSelectionCommand, expect the class
        // name itself.
        const char* text; ///< tool tip, menu item, status bar and description
        const char* category;
        // A derived class may answer differently from its base: DeleteCommand gives 10031,
        // DeleteSelectedCommand 37064.
        unsigned long help;
        // Signed so that the marker -1 fits beside the masks; the comparison below casts it back
        // to unsigned.
        long mask; ///< kNotACommand for a context
        // Not read for a context row, since the loop moves on before the undo check.
        bool undo;
        // Whether an icon list is returned at all; its contents are not examined.
        bool icons;
    } rows[] = {
        {"SelectionContext", "BaseViewportContext", "Select Object", "Selection", 40102,
         kNotACommand, false, true},
        {"ViewportCommand", "GeneralCommand", "ViewportCommand", "", 40105, 0x3E, true, true},
        {"LookAtSceneCommand", "ViewportCommand", "Zoom Extents", "Viewports", 35068, 0x3E, true,
         true},
        {"LookAtSelectedCommand", "ViewportCommand", "Zoom Extents Selected", "Viewports", 35069,
         0x3E, true, true},
        {"LookAtSceneAllCommand", "GeneralCommand", "Zoom Extents All", "Viewports", 35111, 0x3D,
         false, true},
        {"LookAtSelectedAllCommand", "GeneralCommand", "Zoom Extents All Selected", "Viewports",
         35110, 0x3D, false, true},
        {"SelectionCommand", "GeneralCommand", "Select Object", "", 10031, 0x303D, true, true},
        {"DropSelectionCommand", "SelectionCommand", "DropSelectionCommand", "", 10031, 0x303D,
         true, true},
        {"CheckAndSelectSceneCommand", "GeneralCommand", "CheckAndSelectSceneCommand", "", 10031,
         0x3D, false, true},
        {"InsertCommand", "GeneralCommand", "InsertCommand", "", 10031, 0x2303D, true, true},
        {"DeleteCommand", "SelectionCommand", "Delete", "", 10031, 0x2303D, true, true},
        {"DeleteSelectedCommand", "DeleteCommand", "Delete Object", "Selection", 37064, 0x2303D,
         true, true},
        {"CreateObjectCommand", "GeneralCommand", "Create Object", "", 10031, 0x1002303D, true,
         true},
        {"InsertObjectInSceneCommand", "CreateObjectCommand", "InsertObjectInSceneCommand", "",
         10031, 0x1002303D, true, true},
        {"DuplicateCommand", "SelectionCommand", "DuplicateCommand", "", 37069, 0x1002303D, true,
         true},
        {"DuplicateSelectedCommand", "DuplicateCommand", "Duplicate Object", "Selection", 37069,
         0x1002303D, true, true},
        {"RenameCommand", "GeneralCommand", "RenameCommand", "", 10031, 0x23000, true, true},
        {"GeneralPEPageCommand", "GeneralCommand", "GeneralPEPageCommand", "", 10031, 0x28, true,
         true},
        {"CopyPastePEPageCommand", "GeneralPEPageCommand", "", "", 10031, 0x28, true, false},
        {"TurnoffHandlerCommand", "GeneralControlCommand", "", "", 10031, 0, true, true},
        {"UndoWVPCommand", "UndoCommand", "Viewport Undo", "Viewports", 40106, 0, false, true},
        {"RedoWVPCommand", "RedoCommand", "Viewport Redo", "Viewports", 40107, 0, false, true},
        {"InsShadMapCommand", "GeneralCommand", "Insert Shadow", "", 10031, 0x23000, true, true},
        {"DelShadMapCommand", "GeneralCommand", "Delete Shadow", "", 10031, 0x23000, true, true},
        {"RefreshViewportCommand", "GeneralCommand", "Refresh Viewport", "Viewports", 35055, 0x3E,
         false, true},
        {"RefreshAllViewportsCommand", "GeneralCommand", "Refresh All", "Viewports", 35042, 0x3D,
         false, true},
        {"EnableAreaObjectsCommand", "GeneralCommand", "Show Area Objects", "Areas", 40127, 0x3D,
         false, true},
        {"ViewportLoadPictureCommand", "GeneralCommand", "Load Picture...", "Viewports", 35058,
         0x3E, false, true},
        {"SetAsWVPCommand", "GeneralCommand", "SetAsWVPCommand", "", 40116, 0x403E, false, true},
        {"SetAsFrontWVPCommand", "SetAsWVPCommand", "Viewport Front", "Viewports", 40121, 0x403E,
         false, true},
        {"SetAsBackWVPCommand", "SetAsWVPCommand", "Viewport Back", "Viewports", 40122, 0x403E,
         false, true},
        {"SetAsLeftWVPCommand", "SetAsWVPCommand", "Viewport Left", "Viewports", 40119, 0x403E,
         false, true},
        {"SetAsRightWVPCommand", "SetAsWVPCommand", "Viewport Right", "Viewports", 40120, 0x403E,
         false, true},
        {"SetAsTopWVPCommand", "SetAsWVPCommand", "Viewport Top", "Viewports", 40117, 0x403E, false,
         true},
        {"SetAsBottomWVPCommand", "SetAsWVPCommand", "Viewport Bottom", "Viewports", 40118, 0x403E,
         false, true},
        {"SetAsPerspectiveWVPCommand", "SetAsWVPCommand", "Viewport Perspective", "Viewports",
         40123, 0x403E, false, true},
        {"AttachWVPToObjectCommand", "GeneralCommand", "AttachWVPToObjectCommand", "", 40124,
         0x403E, false, true},
        {"DisableWVPCommand", "GeneralCommand", "Disable Viewport", "Viewports", 40126, 0, false,
         true},
        {"SwitchLightTypeCommand", "GeneralCommand", "SwitchLightTypeCommand", "", 10031, 0x23000,
         true, true},
        {"SwitchTargetingCommand", "GeneralCommand", "SwitchTargetingCommand", "", 10031, 0x23030,
         true, true},
        {"ToggleSelectionLockCommand", "GeneralCommand", "Lock Selection", "Selection", 40081, 0,
         false, true},
        {"HWRebuildGlobalTextureCommand", "GeneralCommand", "Render OpenGL Texture", "", 40093,
         0x3E, false, true},
        {"StepForwardCommand", "GeneralCommand", "Incremental Design Step Forward", "Main", 37038,
         0x4000, false, true},
        {"StepBackwardCommand", "GeneralCommand", "Incremental Design Step Backward", "Main", 37039,
         0x4000, false, true},
        {"NewSceneCommand", "AppCommand", "Create new project", "Main", 40082, 0x20000, false,
         true},
        {"LoadSceneCommand", "AppCommand", "Open an existing project", "Main", 40083, 0x20000,
         false, true},
        {"SaveSceneCommand", "AppCommand", "Save the current project", "Main", 40084, 0, false,
         true},
        {"ContextHelpCommand", "AppCommand", "Help", "Help", 10031, 0, false, true},
        {"PEPageHelpCommand", "AppCommand", "Property Page Help", "Help", 10031, 0, false, true},
        {"ActivateODBCommand", "ToolWindowCommand", "Library Window", "Windows", 40085, 0, false,
         true},
        {"ShowAnimBarCommand", "ToolWindowCommand", "Animation Bar", "Windows", 40086, 0, false,
         true},
        {"ShowTrackEditorCommand", "ToolWindowCommand", "Track Editor", "Windows", 40087, 0, false,
         true},
        {"ShowPropertyEditorCommand", "ToolWindowCommand", "Properties Editor", "Windows", 40088, 0,
         false, true},
        {"ShowCreationBarCommand", "ToolWindowCommand", "Creation Toolbar", "Windows", 40089, 0,
         false, true},
        {"ActivateLandscapePainterCommand", "ToolWindowCommand", "Landscape Painter", "Windows",
         40090, 0, false, true},
        {"ActivateMaterialEditorCommand", "ToolWindowCommand", "Material Editor", "Windows", 40091,
         0, false, true},
        {"ActivateCurveEditorCommand", "ToolWindowCommand", "Curve Editor", "Windows", 40092, 0,
         false, true},
        {"AddRemoveFilterCommand", "AddRemovePropertyCommand", "AddRemoveFilterCommand", "", 10031,
         0x33000, true, true},
        {"AddRemoveBehaviourCommand", "AddRemovePropertyCommand", "AddRemoveBehaviourCommand", "",
         10031, 0x3303D, true, true},
        {"AddRemoveObjectPlaceCommand", "AddRemovePropertyCommand", "AddRemoveObjectPlaceCommand",
         "", 10031, 0x10000000, true, true},
        {"SetShadersCollectionCommand", "GeneralCommand", "SetShadersCollectionCommand", "", 10031,
         0x33000, true, true},
    };
    for (const auto& row : rows)
    {
        // Every row fails at the same source lines, so the class name in the trace is what tells
        // them apart.
        SCOPED_TRACE(row.name);
        auto action = Build(row.name);
        // An ASSERT leaves the whole test, not just this row: one class that cannot be built hides
        // the results of the rows after it, while a failed EXPECT lets the loop go on.
        ASSERT_TRUE(action);
        const GMetaClass* meta = action->getMetaClass();
        ASSERT_NE(meta->getBase(0), nullptr);
        EXPECT_STREQ(meta->getBase(0)->getName(), row.base);
        // The list compiles only while the four getters share one signature. The call needs the
        // raw pointer, as unique_ptr has no ->* operator, and the inner parentheses, as a call
        // binds tighter than ->*.
        for (auto member : {&AbstractAction::ai_tooltip, &AbstractAction::ai_menuitem,
                            &AbstractAction::ai_statusbar, &AbstractAction::ai_description})
            EXPECT_STREQ((action.get()->*member)(nullptr, true), row.text);
        EXPECT_STREQ(action->ai_category(nullptr, true), row.category);
        EXPECT_EQ(action->GetHelpID(), row.help);
        EXPECT_EQ(action->ai_icon_list() != nullptr, row.icons);
        auto* command = g_cast<AbstractCommand>(action.get());
        // For SelectionContext the mask is -1: the cast to a command must give null and the cast
        // to a context must not. The row ends there, because the checks below dereference the
        // command.
        if (row.mask == kNotACommand)
        {
            EXPECT_EQ(command, nullptr);
            EXPECT_NE(g_cast<AbstractContext>(action.get()), nullptr);
            continue;
        }
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->get_mask(), (unsigned long)row.mask);
        EXPECT_EQ(command->isEnableUndo(), row.undo);
    }
}

// The switch works on a static of Forester, so the test checks both the action's own check state
// and the renderer limit it leaves behind.
TEST_F(Catalogue, TheAreaObjectsSwitchTurnsOverAndIsShownAtFirst)
{
    auto areas = Build("EnableAreaObjectsCommand");
    ASSERT_TRUE(areas);
    EXPECT_TRUE(areas->getCheck());
    // Saved after the only ASSERT, so no early return can skip the line that puts it back.
    const RendererType before = Forester::MaxTypeForRendering;
    // The steps depend on their order, each starting from the state the last one left: shown at
    // first, the first activation hides and sets SoftwarePixel, the second shows again and sets
    // BoundingBoxes.
    const struct
    {
        bool shown;
        RendererType from;
    } steps[] = {{false, RendererType::SoftwarePixel}, {true, RendererType::BoundingBoxes}};
    for (const auto& step : steps)
    {
        EXPECT_TRUE(areas->activate());
        EXPECT_EQ(areas->getCheck(), step.shown);
        EXPECT_EQ(Forester::MaxTypeForRendering, step.from);
    }
    // Two activations leave the undo buffer empty, which agrees with the false undo switch in this
    // class's row above.
    EXPECT_EQ(undo.getCount(), 0);
    // Needed even though the switch is back on: the second step leaves BoundingBoxes, which need
    // not be the value found at the start.
    Forester::MaxTypeForRendering = before;
}

// Follows one deletion through do, undo and redo, reading the texts at each stage to see which of
// them take on the name of the pending step.
TEST_F(Catalogue, UndoAndRedoNameTheCommandTheyWouldUndo)
{
    auto undoAction = Build("UndoCommand");
    auto redoAction = Build("RedoCommand");
    ASSERT_TRUE(undoAction && redoAction);
    // The same help ids as UndoWVPCommand and RedoWVPCommand in the table, but under the category
    // Main instead of Viewports.
    EXPECT_EQ(undoAction->GetHelpID(), 40106u);
    EXPECT_EQ(redoAction->GetHelpID(), 40107u);
    EXPECT_STREQ(undoAction->ai_category(nullptr, true), "Main");
    EXPECT_STREQ(redoAction->ai_category(nullptr, true), "Main");
    EXPECT_STREQ(undoAction->ai_menuitem(nullptr, true), "Undo");
    EXPECT_STREQ(undoAction->ai_tooltip(nullptr, true), "Undo");
    // The texts are kept for the class: read them again from this names
    // table, whatever an earlier test read them from.
    undoAction->ai_statusbar(nullptr, true);
    redoAction->ai_tooltip(nullptr, true);
    redoAction->ai_statusbar(nullptr, true);
    EXPECT_FALSE(undoAction->isEnable());

    // Made on the heap and not deleted here, because the undo buffer keeps the command after Do()
    // for the undo and redo below.
    auto* del = new DeleteCommand;
    ASSERT_TRUE(del->Do());
    // The pending step's own text follows the prefix: DeleteCommand answers "Delete", giving "Undo
    // : Delete". The menu item stays plain, and so does redo while nothing has been undone.
    EXPECT_STREQ(undoAction->ai_tooltip(nullptr, false), "Undo : Delete");
    EXPECT_STREQ(undoAction->ai_statusbar(nullptr, false), "Undo : Delete");
    EXPECT_STREQ(undoAction->ai_menuitem(nullptr, false), "Undo");
    EXPECT_STREQ(redoAction->ai_tooltip(nullptr, false), "Redo");
    ASSERT_TRUE(undoAction->isEnable());
    EXPECT_TRUE(undoAction->activate());
    // The deletion was the only step, so undoing it leaves nothing to undo and makes it the one
    // redo now names.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_STREQ(redoAction->ai_statusbar(nullptr, false), "Redo : Delete");
    EXPECT_TRUE(redoAction->activate());
    EXPECT_TRUE(undo.canUndo());
    // The buffer keeps only the deletion: undo and redo store no step.
    EXPECT_EQ(undo.getCount(), 1);
}
