/*
 * Moves the unit settings held by GSUSInfo between the registry, a property page and an import
 * scale dialog. At load the stored values go straight into GSUSInfo. A change on the page travels
 * through a GSUSCommand, which remembers the settings before and after so that it can be undone.
 * The conversion dialog keeps its own pair of values, IORatio and IOUnit, in the same registry
 * section and writes them as soon as it is accepted. The helpers at the top are shared by the page
 * and the dialog, and they tie a list row to its unit through the row's item data.
 */
#include "app/preferences/UnitsPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/ViewPortCommands.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PropertiesEditor.h"
#include "platform/windows_ui.h"

#include <stdexcept>

namespace
{
// Shared by the preference and the conversion dialog, so key names must not clash between the two.
const char* const kUnitsSection = "SUnits";
/// Ratios are stored as whole ten-thousandths.
constexpr double kUnitsRatioStep = 10000.0;
/// The ratios the page accepts.
constexpr double kUnitsMinRatio = 0.01, kUnitsMaxRatio = 1000.0;
/// The view kinds by radio button, in the order of GSUSInfo::View.
constexpr int kUnitsViewButtons[] = {IDC_UNITS_METRIC, IDC_UNITS_CUSTOM, IDC_UNITS_US,
                                     IDC_UNITS_GENERIC};

// The cast drops whatever lies beyond the fourth decimal: 2.54321 becomes 25432 and is read back
// as 2.5432. The largest ratio the page accepts, 1000, is stored as 10000000, which fits a 32-bit
// long.
long UnitsStoredRatio(double ratio)
{
    return long(ratio * kUnitsRatioStep);
}

double UnitsReadRatio(long stored)
{
    return double(stored) / kUnitsRatioStep;
}

/// Fills list `id` of the dialog with the offered units (of `flags` when
/// not 0), each row carrying its unit, and selects the row of `chosen`
/// (the first row when it is not there).
void UnitsFillList(HWND dialog, int id, unsigned flags, SUSUnit::Unit chosen)
{
    // A missing list is treated as a failure to build the dialog and ends in an exception, not in
    // an empty list.
    HWND list = ::GetDlgItem(dialog, id);
    if (!list)
        throw std::runtime_error("Error creating dialog");
    ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
    LRESULT selected = 0;
    for (int i = 0; i < GSUSInfo::getCount(); ++i)
    {
        const SUSUnit& unit = GSUSInfo::at(i);
        // With flags of 0 the offered units all pass. Otherwise a unit needs at least one of the
        // given bits.
        if (!unit.offered || (flags && !(unit.flags & flags)))
            continue;
        // The row number comes from the list itself, because skipped units make it differ from i.
        // The unit id goes in as item data, which is what UnitsSelected reads back.
        const LRESULT row = ::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(unit.name));
        if (row < 0 || ::SendMessageA(list, CB_SETITEMDATA, WPARAM(row), LPARAM(unit.id)) == CB_ERR)
            throw std::runtime_error("Error creating dialog");
        if (unit.id == chosen)
            selected = row;
    }
    ::SendMessageA(list, CB_SETCURSEL, WPARAM(selected), 0);
}

/// The unit of the selected row of list `id`, `current` without one.
SUSUnit::Unit UnitsSelected(HWND dialog, int id, SUSUnit::Unit current)
{
    // CB_ERR means that no row is selected. The caller's value is then returned, so an empty
    // choice leaves the setting as it was.
    const LRESULT row = ::SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (row == CB_ERR)
        return current;
    return SUSUnit::Unit(::SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, WPARAM(row), 0));
}
} // namespace

// ---- the command
// ----------------------------------------------------------------------------------

GSUSCommand::GSUSCommand()
{
    // Undo starts switched off and is turned on by SetInfo or SetViewInfo when they find a
    // difference. A command filled with the settings already in force therefore leaves it off.
    set_mask(PropertiesPage);
    SetEnableUndo(false);
}

GSUSCommand::~GSUSCommand() = default;

// The old value is taken from GSUSInfo at this moment, so this has to run before the command is
// executed. Called later, it would record the new settings as the old ones and find no change.
void GSUSCommand::SetInfo(const GSUSInfo::SUSInfo& info)
{
    m_newInfo = info;
    m_oldInfo = GSUSInfo::GetInfo();
    if (m_newInfo != m_oldInfo)
    {
        SetEnableUndo(true);
        m_infoChanged = true;
    }
}

// Works like SetInfo for the display settings and has its own flag, so that either kind can change
// without the other.
void GSUSCommand::SetViewInfo(const GSUSInfo::SUSViewInfo& info)
{
    m_newView = info;
    m_oldView = GSUSInfo::GetViewInfo();
    if (m_newView != m_oldView)
    {
        SetEnableUndo(true);
        m_viewChanged = true;
    }
}

// Writes back just the kinds that differed. If only the system unit changed, undoing leaves the
// view settings alone, even when something else has altered them since.
void GSUSCommand::Apply(const GSUSInfo::SUSInfo& info, const GSUSInfo::SUSViewInfo& view) const
{
    if (m_infoChanged)
        GSUSInfo::SetInfo(info.unit, info.ratio, info.convert);
    if (m_viewChanged)
        GSUSInfo::SetViewInfo(view.view, view.metric, view.british, view.britishRatio,
                              view.fractional, view.custom, view.customRatio);
}

bool GSUSCommand::execute_command()
{
    Apply(m_newInfo, m_newView);
    return true;
}

// The old values are back in GSUSInfo before the base class does its part of the undo. Redo works
// the other way round.
bool GSUSCommand::Undo()
{
    Apply(m_oldInfo, m_oldView);
    return GeneralCommand::Undo();
}

bool GSUSCommand::Redo()
{
    // The base class goes first and its result is kept, but the new settings are applied whatever
    // that result is.
    const bool done = GeneralCommand::Redo();
    Apply(m_newInfo, m_newView);
    return done;
}

G_IMPLEMENT_META(GSUSCommand, GeneralCommand, &g_hAppModule)

// ---- the page
// -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CUnitsPage, CPropertyPage)

CUnitsPage::CUnitsPage() : CPropertyPage(IDD_PREF_UNITS) {}

// Runs in both directions. The flag passes through the integer m_convert because DDX_Check works
// on an int: on the way to the screen it is copied out and back unchanged, on the way in the check
// box replaces it. The range checks directly follow the field they belong to, since a failed check
// returns the focus to the control exchanged last.
void CUnitsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    m_convert = m_info.convert ? 1 : 0;
    DDX_Check(dx, IDC_UNITS_CONVERT, m_convert);
    m_info.convert = m_convert != 0;
    DDX_Text(dx, IDC_UNITS_RATIO, m_info.ratio);
    DDV_MinMaxDouble(dx, m_info.ratio, kUnitsMinRatio, kUnitsMaxRatio);
    DDX_Text(dx, IDC_UNITS_CUSTOM_RATIO, m_view.customRatio);
    DDV_MinMaxDouble(dx, m_view.customRatio, kUnitsMinRatio, kUnitsMaxRatio);
}

// The base class call comes first and fills the fields handled by DoDataExchange. The lists and
// radio buttons are not part of that exchange and are set up here from m_info and m_view.
BOOL CUnitsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    UnitsFillList(m_hWnd, IDC_UNITS_SYSTEM, 0, m_info.unit);
    UnitsFillList(m_hWnd, IDC_UNITS_US_LIST, SUSUnit::US, m_view.british);
    UnitsFillList(m_hWnd, IDC_UNITS_METRIC_LIST, SUSUnit::Metric, m_view.metric);
    UnitsFillList(m_hWnd, IDC_UNITS_CUSTOM_LIST, 0, m_view.custom);
    ShowView(m_view.view);
    if (CWnd* hidden = GetDlgItem(IDC_UNITS_HIDDEN_LIST))
    {
        hidden->ShowWindow(SW_HIDE);
        hidden->EnableWindow(FALSE);
    }
    return TRUE;
}

// The number serves both as the view kind and as the index into kUnitsViewButtons, so the two
// orders must agree. A number outside the range falls back to the generic view, for instance when
// a stored setting is out of range.
void CUnitsPage::ShowView(int view)
{
    if (view < GSUSInfo::ViewMetric || view > GSUSInfo::ViewGeneric)
        view = GSUSInfo::ViewGeneric;
    m_view.view = GSUSInfo::View(view);
    for (int i = 0; i < 4; ++i)
        CheckDlgButton(kUnitsViewButtons[i], i == view ? BST_CHECKED : BST_UNCHECKED);
    const struct
    {
        // Pairs a control with the one view that uses it. The custom view enables two controls,
        // its list and its ratio. The generic view appears in no row, so it disables all four.
        int id, view;
    } controls[] = {{IDC_UNITS_METRIC_LIST, GSUSInfo::ViewMetric},
                    {IDC_UNITS_CUSTOM_LIST, GSUSInfo::ViewCustom},
                    {IDC_UNITS_CUSTOM_RATIO, GSUSInfo::ViewCustom},
                    {IDC_UNITS_US_LIST, GSUSInfo::ViewUS}};
    for (const auto& c : controls)
        if (CWnd* control = GetDlgItem(c.id))
            control->EnableWindow(c.view == view);
}

// Catches clicks on the four view buttons and records the view at once through ShowView. Other
// commands go on to the base class.
BOOL CUnitsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED)
        for (int i = 0; i < 4; ++i)
            if (int(LOWORD(wParam)) == kUnitsViewButtons[i])
            {
                ShowView(i);
                return TRUE;
            }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// The list choices reach m_info and m_view only here, so this must run before data_from_page reads
// them. Editors that are null or have no root handler are skipped.
void CUnitsPage::OnOK()
{
    CPropertyPage::OnOK();
    m_info.unit = UnitsSelected(m_hWnd, IDC_UNITS_SYSTEM, m_info.unit);
    m_view.custom = UnitsSelected(m_hWnd, IDC_UNITS_CUSTOM_LIST, m_view.custom);
    m_view.metric = UnitsSelected(m_hWnd, IDC_UNITS_METRIC_LIST, m_view.metric);
    m_view.british = UnitsSelected(m_hWnd, IDC_UNITS_US_LIST, m_view.british);
    // Shown values take the new units.
    for (PropertiesEditor* editor : PropertiesEditor::GetAll())
        if (GEditorHandler* handler = editor ? editor->get_root_handler() : nullptr)
            handler->delayed_refresh_subtree();
}

// ---- the conversion dialog
// -----------------------------------------------------------------------

GSUSImportExportDialog::GSUSImportExportDialog(CWnd* parent) : CDialog(IDD_UNITS_CONVERSION, parent)
{
}

void GSUSImportExportDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_UNITS_RATIO, m_ratio);
}

BOOL GSUSImportExportDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    UnitsFillList(m_hWnd, IDC_UNITS_SYSTEM, 0, m_unit);
    return TRUE;
}

// The unit is read from the list before the base class ends the dialog.
void GSUSImportExportDialog::OnOK()
{
    m_unit = UnitsSelected(m_hWnd, IDC_UNITS_SYSTEM, m_unit);
    CDialog::OnOK();
}

// Starts from the defaults in GSUSInfo, reads the registry over them and stores the result as the
// new defaults before asking. On cancel the scale argument is left untouched, while the defaults
// just read stay in force.
bool GSUSImportExportDialog::GetImportScale(double& scale)
{
    long ratio = UnitsStoredRatio(GSUSInfo::DefaultImportRatio());
    long unit = long(GSUSInfo::DefaultImportUnits());
    GPreference::ReadPrefLong(kUnitsSection, "IORatio", ratio);
    GPreference::ReadPrefLong(kUnitsSection, "IOUnit", unit);
    GSUSInfo::DefaultImportUnits(SUSUnit::Unit(unit));
    GSUSInfo::DefaultImportRatio(UnitsReadRatio(ratio));

    GSUSImportExportDialog dialog(AfxGetMainWnd());
    dialog.m_unit = GSUSInfo::DefaultImportUnits();
    dialog.m_ratio = GSUSInfo::DefaultImportRatio();
    if (dialog.DoModal() != IDOK)
        return false;
    // Both defaults have to be set before ImportScale is called, as it takes no arguments and
    // works from them.
    GSUSInfo::DefaultImportUnits(dialog.m_unit);
    GSUSInfo::DefaultImportRatio(dialog.m_ratio);
    scale = GSUSInfo::ImportScale();
    // This scale uses the ratio as typed, but the registry gets the cut value. After typing
    // 2.54321 the stored entry is 25432.
    GPreference::WritePrefLong(kUnitsSection, "IORatio", UnitsStoredRatio(dialog.m_ratio));
    GPreference::WritePrefLong(kUnitsSection, "IOUnit", long(dialog.m_unit));
    return true;
}

namespace
{
/// A background picture of a reader that honours the import scale asks
/// for it.
struct PictureScaleAtLoad
{
    // A static object installs the dialog as the callback at program start and clears the pointer
    // at exit, so the viewport command needs no knowledge of this dialog.
    PictureScaleAtLoad()
    {
        ViewportLoadPictureCommand::AskImportScale = &GSUSImportExportDialog::GetImportScale;
    }
    ~PictureScaleAtLoad() { ViewportLoadPictureCommand::AskImportScale = nullptr; }
} gPictureScaleAtLoad;
} // namespace

// Only automatic conversion brings up the dialog, and only then can the result be false. Otherwise
// the system scale is returned without a question.
bool GSUSImportExportDialog::GetImportExportRatio(double& ratio)
{
    if (GSUSInfo::Convert())
        return GetImportScale(ratio);
    ratio = GSUSInfo::Scale();
    return true;
}

// ---- the preference
// -------------------------------------------------------------------------------

void UnitsPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CUnitsPage&>(base);
    page.m_info = GSUSInfo::GetInfo();
    page.m_view = GSUSInfo::GetViewInfo();
}

// Both setters must come before Do, because they capture the old settings and decide whether undo
// is enabled. The command is created on the heap since an undo step has to outlive this call.
void UnitsPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CUnitsPage&>(base);
    auto* command = new GSUSCommand;
    command->SetInfo(page.m_info);
    command->SetViewInfo(page.m_view);
    command->Do();
}

// Units and view kinds are stored as their enumeration numbers, so renumbering those enumerations
// would change the meaning of settings already saved. The keys must match those in load.
void UnitsPreference::save()
{
    const GSUSInfo::SUSInfo info = GSUSInfo::GetInfo();
    const GSUSInfo::SUSViewInfo view = GSUSInfo::GetViewInfo();
    WritePrefLong(kUnitsSection, "Convert", info.convert ? 1 : 0);
    WritePrefLong(kUnitsSection, "Ratio", UnitsStoredRatio(info.ratio));
    WritePrefLong(kUnitsSection, "Unit", long(info.unit));
    WritePrefLong(kUnitsSection, "View", long(view.view));
    WritePrefLong(kUnitsSection, "Metric", long(view.metric));
    WritePrefLong(kUnitsSection, "British", long(view.british));
    WritePrefLong(kUnitsSection, "BritishRatioKey", UnitsStoredRatio(view.britishRatio));
    WritePrefLong(kUnitsSection, "Fractional", view.fractional ? 1 : 0);
    WritePrefLong(kUnitsSection, "Custom", long(view.custom));
    WritePrefLong(kUnitsSection, "CustomRatio", UnitsStoredRatio(view.customRatio));
}

void UnitsPreference::load()
{
    const GSUSInfo::SUSInfo info = GSUSInfo::GetInfo();
    const GSUSInfo::SUSViewInfo view = GSUSInfo::GetViewInfo();
    // The variables start from the settings in force, and these go back unchanged if a read does
    // not replace them. Ratios pass through the stored form even then and lose digits past the
    // fourth decimal.
    long convert = info.convert ? 1 : 0, ratio = UnitsStoredRatio(info.ratio),
         unit = long(info.unit), kind = long(view.view), metric = long(view.metric),
         british = long(view.british), britishRatio = UnitsStoredRatio(view.britishRatio),
         fractional = view.fractional ? 1 : 0, custom = long(view.custom),
         customRatio = UnitsStoredRatio(view.customRatio);
    ReadPrefLong(kUnitsSection, "Convert", convert);
    ReadPrefLong(kUnitsSection, "Ratio", ratio);
    ReadPrefLong(kUnitsSection, "Unit", unit);
    ReadPrefLong(kUnitsSection, "View", kind);
    ReadPrefLong(kUnitsSection, "Metric", metric);
    ReadPrefLong(kUnitsSection, "British", british);
    ReadPrefLong(kUnitsSection, "BritishRatioKey", britishRatio);
    ReadPrefLong(kUnitsSection, "Fractional", fractional);
    ReadPrefLong(kUnitsSection, "Custom", custom);
    ReadPrefLong(kUnitsSection, "CustomRatio", customRatio);
    // Set directly and not through a GSUSCommand, so loading leaves no undo step.
    GSUSInfo::SetInfo(SUSUnit::Unit(unit), UnitsReadRatio(ratio), convert != 0);
    GSUSInfo::SetViewInfo(GSUSInfo::View(kind), SUSUnit::Unit(metric), SUSUnit::Unit(british),
                          UnitsReadRatio(britishRatio), fractional != 0, SUSUnit::Unit(custom),
                          UnitsReadRatio(customRatio));
}

G_IMPLEMENT_META(UnitsPreference, GPreference, &g_hAppModule)
