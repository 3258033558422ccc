/*
 * Builds the palette dialog and turns clicks into contexts or commands. The table kButtons
 * supplies the icons in create_window, the tips in OnInitDialog and the dispatch in OnCommand and
 * press. Context entries go to the ContextManager by name; most others are built by class name and
 * run through Execute. The close box just hides the window, so the object and its check box state
 * survive, while destroying the window ends the object too. Hiding on request is done by idle,
 * which runs while the idler is registered.
 */
#include "plugins/Cellsmith/PlantEditorToolPalette.h"

#include "plugins/Cellsmith/CellCommandFrame.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/PlantEditorContext.h"
#include "plugins/Cellsmith/TreeCommands.h"

#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/mfc/afxcmn.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/viewports/WorldViewPort.h"

namespace
{
constexpr int kMaterialButton = 1021;
constexpr int kPasteButton = 1013;

WorldViewPort* FirstWorldViewPort()
{
    WorldViewPort_Iterator views;
    return views.viewport();
}

void Execute(const char* class_name)
{
    GRTTIObject* built = GMetaClass::BuildByName(class_name);
    auto* command = built ? g_cast<GeneralCommand>(built) : nullptr;
    // An unknown name builds nothing and is ignored. An object that is no GeneralCommand goes back
    // to its own metaclass to be destroyed, matching the way it was built.
    if (!command)
    {
        if (built)
            built->getMetaClass()->destroyObject(built);
        return;
    }
    command->Do();
}
} // namespace

// Order is free, as entries are found by id. For the material and paste buttons press() chooses
// the work itself, so their action strings here decide just the icon. kButtonCount must grow with
// the table.
const PlantEditorToolPalette::Button PlantEditorToolPalette::kButtons[kButtonCount] = {
    {1008, "New plant", "PlantCreatorContext", true},
    {1010, "Info", "GetPlantInfoCommand", false},
    {1025, "Add branch", "AddBranchContext", true},
    {1026, "Add flipboard", "AddBillboardContext", true},
    {1029, "Add airbrush", "AddAirbrushContext", true},
    {1011, "Select", "SelectCellsContext", true},
    {1020, "Delete", "DeleteCellsCommand", false},
    {1014, "Cut", "CutCellsCommand", false},
    {1012, "Copy", "CopyCellsCommand", false},
    {kPasteButton, "Paste", "PasteCellsCommand", false},
    {1016, "Shift", "ShiftCellsContext", true},
    {1018, "Scale", "ScaleCellsContext", true},
    {1019, "Rotate", "RotateCellsContext", true},
    {1017, "Bend", "BendCellsContext", true},
    {kMaterialButton, "Change material", "ChangeCellMaterialCommand", false},
    {1028, "Add leaves", "InsertLeavesCommand", false},
    {1023, "Add pine needles", "InsertPineNeedlesCommand", false},
    {1027, "Add fir needles", "InsertFirNeedlesCommand", false},
};
static_assert(sizeof(PlantEditorToolPalette::kButtons) / sizeof(PlantEditorToolPalette::Button) ==
              PlantEditorToolPalette::kButtonCount);

PlantEditorToolPalette::PlantEditorToolPalette()
    : GDialog(g_hCellsmithModule, IDD_TOOL_PALETTE, nullptr), GIdler(false)
{
}

PlantEditorToolPalette::~PlantEditorToolPalette()
{
    Cellsmith::forget_tool_palette(this);
}

bool PlantEditorToolPalette::create_window(CWnd* parent)
{
    // Create runs OnInitDialog before it returns, so the tool tips are set up before the icons.
    if (!Create(g_hCellsmithModule, IDD_TOOL_PALETTE, parent))
        return false;
    ContextManager* manager = ContextManager::Get();
    for (const Button& button : kButtons)
    {
        AbstractAction* action = manager ? manager->get_action(GString(button.action)) : nullptr;
        HICON icon = action
                         ? action->ai_icon(Cellsmith::kIconWidth, Cellsmith::kIconHeight, 0, false)
                         : nullptr;
        // Without a manager, an action or an icon, the button stays as the dialog template made
        // it, and creation still succeeds.
        if (HWND control = icon ? ::GetDlgItem(GetSafeHwnd(), button.id) : nullptr)
            ::SendMessageA(control, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon));
    }
    return true;
}

BOOL PlantEditorToolPalette::OnInitDialog()
{
    GDialog::OnInitDialog();
    auto control = std::make_unique<CToolTipCtrl>();
    // The control is kept in tips only if its window could be made; otherwise tips stays null and
    // the palette works without tool tips.
    if (control->Create(this))
    {
        for (const Button& button : kButtons)
            if (CWnd* item = GetDlgItem(button.id))
                control->AddTool(item, button.tip);
        control->Activate(TRUE);
        tips = std::move(control);
    }
    return TRUE;
}

void PlantEditorToolPalette::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // DDX_Check wants an int reference, so the int32_t member passes through a local. Copying back
    // changes the member when reading from the check box and leaves it as it was when writing to
    // it.
    int checked = fork_on_paste;
    DDX_Check(dx, kForkOnPaste, checked);
    fork_on_paste = checked;
}

BOOL PlantEditorToolPalette::PreTranslateMessage(MSG* msg)
{
    // The tool tip control must see mouse messages before they are dispatched. tips is null before
    // OnInitDialog and after WM_DESTROY.
    if (tips)
        tips->RelayEvent(msg);
    return GDialog::PreTranslateMessage(msg);
}

// The first entry with this id decides; an id outside the table does nothing.
void PlantEditorToolPalette::press(int id)
{
    ContextManager* manager = ContextManager::Get();
    for (const Button& button : kButtons)
    {
        if (button.id != id)
            continue;
        if (button.is_context)
        {
            if (manager)
                manager->activate_context(GString(button.action), true);
        }
        else if (id == kMaterialButton)
            Cellsmith::change_material();
        else if (id == kPasteButton)
        {
            // "Fork on paste" is read at each press.
            UpdateData(TRUE);
            // The UpdateData call goes through DoDataExchange, so a box ticked since the last
            // press already counts here.
            Execute(fork_on_paste ? "ForkPasteCellsCommand" : "PasteCellsCommand");
        }
        else
            Execute(button.action);
        return;
    }
}

BOOL PlantEditorToolPalette::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the control id and the high word the notification: 0x000003F0 splits into
    // 1008 and 0, which is BN_CLICKED, and presses "New plant". The check box is left to the
    // dialog's default handling.
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id != kForkOnPaste)
        for (const Button& button : kButtons)
            if (button.id == id)
            {
                press(id);
                return TRUE;
            }
    return GDialog::OnCommand(wParam, lParam);
}

LRESULT PlantEditorToolPalette::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
    {
        // Returning 0 without calling GDialog keeps the window alive, so a later show reuses it.
        ShowWindow(SW_HIDE);
        if (ContextManager* manager = ContextManager::Get())
        {
            manager->activate_context(GString("SelectionContext"), true);
            manager->ContextRedrawAll(true);
        }
        return 0;
    }
    if (message == WM_KEYDOWN)
        if (ContextManager* manager = ContextManager::Get())
        {
            // For WM_KEYDOWN the low word of lParam is the repeat count and the high word the
            // flags. The palette has no view of its own, so the first world view port stands in.
            manager->onKeyDown(unsigned(wParam), LOWORD(lParam), HIWORD(lParam),
                               FirstWorldViewPort());
            return 0;
        }
    if (message == WM_DESTROY)
    {
        // The tool tip control goes while its parent window still exists, and the record is
        // cleared before PostNcDestroy deletes this object.
        tips.reset();
        Cellsmith::forget_tool_palette(this);
    }
    return GDialog::WindowProc(message, wParam, lParam);
}

void PlantEditorToolPalette::idle()
{
    // Registered only while hide-when-idle is set.
    ShowWindow(SW_HIDE);
    // Ends the idle registration, so one request hides the window once.
    allow_idle(false);
}

namespace Cellsmith
{
PlantEditorToolPalette* make_tool_palette()
{
    WorldViewPort* parent = FirstWorldViewPort();
    // Nothing is recorded in this case, so the next demand tries again.
    if (!parent)
        return nullptr;
    auto* palette = new PlantEditorToolPalette;
    if (!palette->create_window(parent))
    {
        delete palette;
        return nullptr;
    }
    return palette;
}
} // namespace Cellsmith
