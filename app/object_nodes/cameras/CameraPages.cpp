/*
 * Builds the pages on which a camera's rendering, output, composer input, position and projection
 * are edited. The rendering and projection pages are driven by a field table, while the other
 * pages bind their controls by hand in the first data exchange. Values pass between controls and
 * page members through UpdateData, and steps that can be undone are collected in command objects
 * and handed over with Do. The position and projection pages also register for projector callbacks
 * and refill themselves through their handler, with the shared `updating` flag stopping a refill
 * from starting another.
 */
#include "app/object_nodes/cameras/CameraPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/GeneralCommand.h"
#include "app/commands/LightCommands.h"
#include "app/controls/ControlCommands.h"
#include "app/editor/GEditorHandler.h"
#include "app/preferences/UnitsPreference.h"
#include "app/rendering/CameraCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "platform/kernel.h"
#include "platform/mfc/afxdlg.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/selection/ObjectSelector.h"

#include <memory>
#include <numbers>

const double kCameraDegreesPerRadian = 180.0 / std::numbers::pi;
// The inverse of the factor above: 180 degrees times this is pi, about 3.14159.
const double kCameraRadiansPerDegree = std::numbers::pi * (1.0 / 180.0);

namespace
{
// Used by the projection table on the way to the page, so a stored 0.7854 shows as about 45.
double CameraPageRadiansToDegrees(double v)
{
    return v * kCameraDegreesPerRadian;
}

// The way back from the page: 90 typed is stored as about 1.5708. The table pairs both functions
// in one field, so they must stay inverse to each other.
double CameraPageDegreesToRadians(double v)
{
    return v * kCameraRadiansPerDegree;
}

/// The render types in the order of Camera's numbers.
constexpr const char* kCameraRenderTypeNames[] = {"Skeleton",      "Wireframe", "Smooth OpenGL",
                                                  "Draft Preview", "Preview",   "Production"};

constexpr double kMostSplitParts = 10000, kLeastPictureSide = 40, kMostPictureSide = 32768;
constexpr double kMostFactor = 8, kLeastPixelAspect = 0.001, kMostPixelAspect = 1000;
// These limits are in degrees, as the user sees them, though the values are stored in radians. At
// most 179 for the field of view keeps its half angle at 89.5, short of 90, where the tangent has
// no finite value.
constexpr double kLeastFov = 1, kMostFov = 179, kMostRoll = 180;
constexpr double kLeastHeight = 0.001, kMostHeight = 10000000;

// The one enable rule ties the factor to the antialias check: the factor can be edited while that
// box is checked. It carries OnFill, the kind that DoDataExchange applies after filling the page.
// The combo box has no entries here; OnInitDialog adds them.
const PageTable kCameraRenderingTable{
    "CCRenderDialog",
    IDD_CAMERA_RENDERING,
    {{PageField::Number, IDC_CR_SPLIT_Y, 1, kMostSplitParts},
     {PageField::Number, IDC_CR_SPLIT_X, 1, kMostSplitParts},
     {PageField::Number, IDC_CR_WIDTH, kLeastPictureSide, kMostPictureSide},
     {PageField::Number, IDC_CR_HEIGHT, kLeastPictureSide, kMostPictureSide},
     {PageField::Number, IDC_CR_FACTOR, 1, kMostFactor},
     {PageField::Number, IDC_CR_PIXEL_ASPECT, kLeastPixelAspect, kMostPixelAspect},
     {PageField::Check, IDC_CR_ANTIALIAS},
     {PageField::Check, IDC_CR_FIELDS},
     {PageField::Check, IDC_CR_ALPHA},
     {PageField::Combo, IDC_CR_TYPE}},
    {{IDC_CR_FACTOR, IDC_CR_ANTIALIAS, PageEnableRule::WhenChecked, PageEnableRule::OnFill}}};

// The field of view and the roll carry the two angle converters; the height has none and goes
// through as it is. The empty last list means that no control's state depends on another through
// the table.
const PageTable kCameraProjectionTable{
    "ACViewportDialog",
    IDD_CAMERA_PROJECTION,
    {{PageField::Check, IDC_CV_SHOW_CONE},
     {PageField::Radio, IDC_CV_ON_REQUEST},
     {PageField::Number, IDC_CV_FOV, kLeastFov, kMostFov, &CameraPageRadiansToDegrees,
      &CameraPageDegreesToRadians},
     {PageField::Number, IDC_CV_HEIGHT, kLeastHeight, kMostHeight},
     {PageField::Number, IDC_CV_ROLL, -kMostRoll, kMostRoll, &CameraPageRadiansToDegrees,
      &CameraPageDegreesToRadians}},
    {}};

// Reads what the control shows at this moment, which can differ from the page's member until
// UpdateData(TRUE) has run.
CString WindowTextOf(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}
} // namespace

// ---- rendering ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCRenderDialog, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(CCRenderDialog, TablePEPage)

CCRenderDialog::CCRenderDialog(CWnd* parent) : TablePEPage(Table(), parent) {}

PageTable& CCRenderDialog::Table()
{
    // A single copy made on the first call and shared by the registrator and each page of this
    // class, so a change made through the returned reference reaches them all.
    static PageTable table = kCameraRenderingTable;
    return table;
}

// The caller gets a page whose window exists, or null. When the window cannot be created the page
// object is deleted here, so nothing is left for the caller to free.
PEPage* CCRenderDialog::Make(CWnd* parent)
{
    auto* page = new CCRenderDialog(parent);
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

BOOL CCRenderDialog::OnInitDialog()
{
    // The entries go in before the base class sets the page up, so that a selection made there
    // finds its row. An entry's index is the camera's number for the type, from 0 for "Skeleton"
    // to 5 for "Production", so the combo box must keep the order of insertion.
    if (CWnd* list = GetDlgItem(IDC_CR_TYPE))
        for (const char* name : kCameraRenderTypeNames)
            list->SendMessage(CB_ADDSTRING, 0, LPARAM(name));
    return TablePEPage::OnInitDialog();
}

void CCRenderDialog::DoDataExchange(CDataExchange* dx)
{
    TablePEPage::DoDataExchange(dx);
    // Applied after the base has written the check boxes, because the factor's state is taken from
    // the antialias check. When the page is being read the states are left alone.
    if (!dx->m_bSaveAndValidate)
        apply_enable_rules(PageEnableRule::OnFill);
}

// Runs at program start. It has to stay below kCameraRenderingTable in this file: objects at
// namespace scope are initialised from top to bottom, and Table() copies that constant on this
// first call.
static const PageTableRegistrator gCameraRenderingTable(CCRenderDialog::Table(),
                                                        &CCRenderDialog::Make);

// ---- output ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCPEOutputDialog, PEPage)

BEGIN_MESSAGE_MAP(CCPEOutputDialog, PEPage)
ON_BN_CLICKED(IDC_CO_BROWSE, OnBitmapBrowse)
ON_BN_CLICKED(IDC_CO_OPTIONS, OnImageOptionsCall)
ON_LBN_SELCHANGE(IDC_CO_FORMATS, OnSelChangeFormats)
ON_CONTROL(CLBN_CHKCHANGE, IDC_CO_FORMATS, OnChkChangeFormats)
ON_LBN_SETFOCUS(IDC_CO_FORMATS, OnSetfocusFormats)
ON_LBN_KILLFOCUS(IDC_CO_FORMATS, OnKillfocusFormats)
END_MESSAGE_MAP()

CCPEOutputDialog::CCPEOutputDialog(CWnd* parent) : PEPage(IDD_CAMERA_OUTPUT, parent) {}

CCPEOutputDialog::~CCPEOutputDialog()
{
    // An open list command is not recorded.
    delete m_pending;
}

BOOL CCPEOutputDialog::OnInitDialog()
{
    const BOOL result = PEPage::OnInitDialog();
    // m_list must be attached to its window before it is filled below.
    if (!m_bound)
        UpdateData(FALSE); // binds the controls
    ImageReaderWriterList writers;
    AbstractImageReaderWriter::GetAllInfo(writers, AbstractImageReaderWriter::CanWrite, 0);
    // List and formats are emptied and refilled together, because row i of the list box, item i of
    // m_formats and bit i of m_checked all mean the same format. The other methods index all three
    // with one number, so the list box must not sort its rows.
    m_formats.free_all();
    m_list.ResetContent();
    for (long i = 0; i < writers.getCount(); ++i)
    {
        AbstractImageReaderWriter* writer = writers.at(i);
        ImageFileFilter filter;
        writer->file_name_filter(filter);
        m_list.AddString(filter.get_display_string().c_str());
        m_formats.insert(new CameraOutputFormat(writer));
    }
    writers.remove_all(); // the formats own the writers now
    m_checked.resize(m_formats.getCount());
    put_to_dialog();
    return result;
}

void CCPEOutputDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // A control may be attached to its window object once; the flag keeps later exchanges from
    // attaching it again.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_CO_FRAME_EXT, m_frameAsExt);
        DDX_Control(dx, IDC_CO_REPLACE, m_replace);
        DDX_Control(dx, IDC_CO_BROWSE, m_browse);
        DDX_Control(dx, IDC_CO_FORMATS, m_list);
        DDX_Control(dx, IDC_CO_PATH, m_path);
        DDX_Control(dx, IDC_CO_OPTIONS, m_options);
        m_bound = true;
    }
    DDX_Check(dx, IDC_CO_REPLACE, replace);
    DDX_Check(dx, IDC_CO_FRAME_EXT, frame_as_ext);
    if (dx->m_bSaveAndValidate)
    {
        // Read into a local just for the length check. A path that is too long ends the exchange
        // with an exception, so get_from_dialog is not reached and the formats keep their old
        // names.
        CString typed;
        DDX_Text(dx, IDC_CO_PATH, typed);
        DDV_MaxChars(dx, typed, kCameraPathLimit);
        get_from_dialog();
    }
    else
        put_to_dialog();
}

// Carries the camera's chosen formats over to the page's full list. A format found in the camera's
// list is checked and takes over the camera's settings; one not found is unchecked but keeps the
// settings it had on the page.
void CCPEOutputDialog::set_formats(const CameraOutputFormatList& camera)
{
    m_checked.resize(m_formats.getCount());
    for (long i = 0; i < m_formats.getCount(); ++i)
    {
        CameraOutputFormat* mine = m_formats.item(i);
        const CameraOutputFormat* found = nullptr;
        for (long k = 0; !found && k < camera.getCount(); ++k)
        {
            const CameraOutputFormat* theirs = camera.item(k);
            // The page made its own writer objects, so comparing pointers would find nothing; two
            // formats match when their writers are of the same class. A format without a writer
            // matches none, and of several matches the first is taken.
            if (theirs->get_writer() && mine->get_writer() &&
                theirs->get_writer()->getMetaClass() == mine->get_writer()->getMetaClass())
                found = theirs;
        }
        m_checked.set(i, found != nullptr);
        if (found)
            *mine = *found;
    }
    put_to_dialog();
}

// Takes in the page's latest state, then replaces the contents of `out` with new copies of the
// checked formats, in list order. With rows 0 and 2 checked, `out` holds two formats. Without a
// window the last stored checks are used.
void CCPEOutputDialog::get_formats(CameraOutputFormatList& out)
{
    get_from_dialog();
    out.free_all();
    for (long i = 0; i < m_formats.getCount(); ++i)
        if (m_checked.test(i))
            out.insert(new CameraOutputFormat(*m_formats.item(i)));
}

void CCPEOutputDialog::put_to_dialog()
{
    if (!m_list.GetSafeHwnd())
        return;
    // A row past the end of the bit set counts as unchecked: with 3 bits and 5 rows, rows 3 and 4
    // are cleared.
    for (int i = 0; i < m_list.GetCount(); ++i)
        m_list.SetCheck(i, i < m_checked.size() && m_checked.test(i) ? BST_CHECKED : BST_UNCHECKED);
    // With no current format the path field and the options button stay as they were;
    // update_controls_state then decides whether they can be used.
    if (m_current >= 0 && m_current < m_formats.getCount())
    {
        const CameraOutputFormat& format = *m_formats.item(m_current);
        m_path.SetWindowText(format.get_filename().c_str());
        AbstractImageReaderWriter* writer = format.get_writer();
        // Visibility depends on whether the writer offers options, while being enabled depends on
        // the row's check, so the button can be visible but grey.
        m_options.ShowWindow(writer && writer->present_option_dialog() ? SW_SHOW : SW_HIDE);
    }
    update_controls_state();
}

void CCPEOutputDialog::get_from_dialog()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_checked.resize(m_formats.getCount());
    for (int i = 0; i < m_list.GetCount() && i < m_formats.getCount(); ++i)
        m_checked.set(i, m_list.GetCheck(i) == BST_CHECKED);
    // The text belongs to m_current, the row shown until now, and must be stored before m_current
    // moves on. If row 1 is shown and the user clicks row 3, the text goes to format 1 and
    // m_current becomes 3. An empty field is not stored, so the format keeps its former file name.
    const CString text = WindowTextOf(m_path);
    if (!text.IsEmpty() && m_current >= 0 && m_current < m_formats.getCount())
        m_formats.item(m_current)->set_filename(GFile((const char*)text), true);
    // The path shown follows the list's selection (undo sets it back).
    const int selected = m_list.GetCurSel();
    // With nothing selected GetCurSel gives -1, and the row shown before stays current.
    if (selected >= 0 && selected < m_formats.getCount())
        m_current = selected;
}

void CCPEOutputDialog::update_controls_state()
{
    // Without a window or a selection this is -1 and the three controls are disabled. The check is
    // read from the list box itself, so a click counts before m_checked has been updated.
    const int selected = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    const bool on = selected >= 0 && m_list.GetCheck(selected) == BST_CHECKED;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_browse, &m_path, &m_options})
        if (control->GetSafeHwnd())
            control->EnableWindow(on);
}

BitSet CCPEOutputDialog::list_checks()
{
    return CCheckListBoxCommand::ChecksOf(m_list);
}

// Opens a step by recording the checks and selection as they are now; execute_command later
// compares against them. A step still open is dropped, not run.
void CCPEOutputDialog::create_command()
{
    delete m_pending;
    m_pending = new CCheckListBoxCommand(list_checks(), m_list.GetCurSel());
    m_pending->make_undo_data(&m_list);
    m_pending->set_control_id(IDC_CO_FORMATS);
}

void CCPEOutputDialog::execute_command()
{
    // The member is cleared before anything else happens, so a call back into the page while the
    // command runs finds no open step and cannot run or delete this one twice.
    CCheckListBoxCommand* command = m_pending;
    m_pending = nullptr;
    if (!command)
        return;
    const BitSet now = list_checks();
    const int selected = m_list.GetCurSel();
    // If checks and selection are both back where they started, the command is thrown away and no
    // empty undo step appears.
    if (now == command->get_prev_state() && selected == command->get_prev_sel())
    {
        delete command;
        return;
    }
    command->set_curr_state(now);
    command->set_curr_sel(selected);
    command->Do();
}

// The order matters. The old row's path is saved while m_current still names that row, then the
// new row is shown. The open step is closed with the new selection, and another is opened that
// starts from it, so moving through the list gives one undo step for each selection change.
void CCPEOutputDialog::OnSelChangeFormats()
{
    get_from_dialog();
    m_current = m_list.GetCurSel();
    put_to_dialog();
    execute_command();
    create_command();
}

void CCPEOutputDialog::OnChkChangeFormats()
{
    // The open list command takes the change when the list loses the
    // focus, so a check taken back before that is no step.
    update_controls_state();
}

// Gaining the focus opens a step and losing it closes that step. Check clicks made in between on
// the same row are therefore undone together.
void CCPEOutputDialog::OnSetfocusFormats()
{
    create_command();
}

void CCPEOutputDialog::OnKillfocusFormats()
{
    execute_command();
}

void CCPEOutputDialog::OnImageOptionsCall()
{
    // Acts on the row shown; with no current row or no writer the click does nothing.
    if (m_current >= 0 && m_current < m_formats.getCount())
        if (AbstractImageReaderWriter* writer = m_formats.item(m_current)->get_writer())
            writer->show_option_dialog();
}

void CCPEOutputDialog::OnBitmapBrowse()
{
    if (m_current < 0 || m_current >= m_formats.getCount())
        return;
    CString title;
    title.LoadString(IDS_RO_SELECT_BITMAP_PATH);
    GString filter;
    if (AbstractImageReaderWriter* writer = m_formats.item(m_current)->get_writer())
    {
        ImageFileFilter f;
        writer->file_name_filter(f);
        filter = f;
    }
    // Added even when there is no writer, in which case the filter is this bar alone.
    filter += "|";
    // Held by a smart pointer so that cancelling the file dialog frees it. After a choice it is
    // released and run, and the new path reaches the field through the command instead of being
    // written here.
    auto command = std::make_unique<CStringCommand>();
    command->make_undo_data(&m_path);
    command->set_control_id(IDC_CO_PATH);
    const CString before = WindowTextOf(m_path);
    command->set_prev_str(before);
    GFile file((const char*)before);
    constexpr unsigned long kFileChosen = 1;
    if (MsgBox::FileBox(filter.c_str(), (const char*)title, file, 1) != kFileChosen)
        return;
    command->set_curr_str(CString(file.c_str()));
    command.release()->Do();
}

// ---- image composer -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCZBufferComposDialog, PEPage)

BEGIN_MESSAGE_MAP(CCZBufferComposDialog, PEPage)
ON_BN_CLICKED(IDC_CZ_BROWSE, OnInputZbufferBrowse)
ON_BN_CLICKED(IDC_CZ_NONE, OnInputZbuffer)
ON_BN_CLICKED(IDC_CZ_STATIC, OnInputZbuffer)
ON_BN_CLICKED(IDC_CZ_SERIES, OnInputZbuffer)
END_MESSAGE_MAP()

CCZBufferComposDialog::CCZBufferComposDialog(GEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_CAMERA_COMPOSER, parent), m_handler(handler)
{
    set_handler(handler);
}

CCZBufferComposDialog::~CCZBufferComposDialog() = default;

void CCZBufferComposDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        DDX_Control(dx, IDC_CZ_NONE, m_none);
        DDX_Control(dx, IDC_CZ_STATIC, m_static);
        DDX_Control(dx, IDC_CZ_SERIES, m_series);
        DDX_Control(dx, IDC_CZ_BROWSE, m_browse);
        DDX_Control(dx, IDC_CZ_PATH, m_path);
        m_bound = true;
    }
    DDX_Text(dx, IDC_CZ_PATH, path);
    DDV_MaxChars(dx, path, kCameraPathLimit);
    // input_kind is the position of the checked button in the group that starts at IDC_CZ_NONE: 0
    // for that button, and -1 when none is checked. The buttons' tab order in the dialog therefore
    // fixes the stored numbers.
    DDX_Radio(dx, IDC_CZ_NONE, input_kind);
    // Done after the radio buttons are set, because the state is read from the first of them.
    if (!dx->m_bSaveAndValidate)
        update_controls_state();
}

void CCZBufferComposDialog::update_controls_state()
{
    // Asks the button and not input_kind, which is still old when a click has just arrived. Before
    // the controls are bound the result is off.
    const bool on = m_none.GetSafeHwnd() && m_none.GetCheck() != BST_CHECKED;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_path, &m_browse})
        if (control->GetSafeHwnd())
            control->EnableWindow(on);
}

void CCZBufferComposDialog::OnInputZbuffer()
{
    update_controls_state();
}

void CCZBufferComposDialog::OnInputZbufferBrowse()
{
    // Brings the typed path into `path`, which serves below as the value to undo to and as the
    // dialog's starting file. If the page's data is refused, browsing stops here.
    if (!UpdateData(TRUE))
        return;
    // Path and scale go into one compound command so that one undo takes back both. Until the end
    // both parts are held by smart pointers, and a cancelled file choice frees them.
    auto step = std::make_unique<GeneralCommand>();
    auto text = std::make_unique<CStringCommand>();
    text->make_undo_data(&m_path);
    text->set_control_id(IDC_CZ_PATH);
    text->set_prev_str(path);
    CString title;
    title.LoadString(IDS_RO_SELECT_BITMAP_PATH);
    GFile file((const char*)path);
    if (!GStandardDialog::SelectPixelMapFile((const char*)title, file, true))
        return;
    Camera* camera = m_handler ? g_cast<Camera>(m_handler->get_object()) : nullptr;
    if (camera)
    {
        ifpstream stream;
        std::unique_ptr<AbstractImageReaderWriter> reader;
        // The file is opened just to find a reader for it and ask whether that format can be
        // scaled. If it cannot be opened or no reader is found, the path is still set, without a
        // scale command.
        if (stream.open(file.c_str(), IO_Read | IO_MustExist))
            reader.reset(AbstractImageReaderWriter::GetReader(stream));
        if (reader && (reader->can_do() & AbstractImageReaderWriter::CanScale))
        {
            double scale = 1.0;
            // Cancelling the scale question does not cancel the file: the scale is put back to 1,
            // whatever the dialog left in it, and the command is still added.
            if (!GSUSImportExportDialog::GetImportScale(scale))
                scale = 1.0;
            auto* scaling = new CameraInputBitmapScaleCommand;
            scaling->set_scale(camera, scale);
            step->insert(scaling);
        }
    }
    text->set_curr_str(CString(file.c_str()));
    step->insert(text.release());
    step.release()->Do();
}

// ---- pages that follow their camera ---------------------------------------------------------

void CameraFollowingPage::watch(Camera* camera)
{
    m_watched = camera;
}

Camera* CameraFollowingPage::watched() const
{
    return g_cast<Camera>(m_watched.get());
}

// Refills the page from the object. Callbacks arrive for projectors in general, so one that is not
// the handler's own object is ignored, as is a call made while a refill is already running.
void CameraFollowingPage::update_fields(Projector_Manager* object)
{
    PEPage& self = page();
    GEditorHandler* handler = self.get_handler();
    if (updating || !handler || !object ||
        g_cast<Projector_Manager>(handler->get_object()) != object)
        return;
    updating = true;
    // The controls are read first so that a member which set_data does not touch holds what is on
    // screen. Otherwise the write below would put an older value over something just typed.
    self.UpdateData(TRUE);
    handler->set_data(self);
    self.UpdateData(FALSE);
    updating = false;
}

void CameraFollowingPage::OnProjectorChanged(GCallBackReason reason, void* info, void* data)
{
    // A part's start carries no manager.
    if (reason == GCallBackReason(Projector_Manager::part_begins))
        return;
    static_cast<CameraFollowingPage*>(data)->refresh_from(static_cast<Projector_Manager*>(info));
}

// A matrix change is reported for 3D objects of other kinds too; for those the cast gives null and
// refresh_from returns.
void CameraFollowingPage::OnObjectMoved(GCallBackReason, void* info, void* data)
{
    static_cast<CameraFollowingPage*>(data)->refresh_from(
        g_cast<Projector_Manager>(static_cast<G3D_Object*>(info)));
}

// Lets a callback through when the page is visible and the call comes from the thread that owns
// its window. Filling the controls sends window messages, which from another thread would wait for
// the owner. A hidden page is skipped and keeps its old values for the time being.
void CameraFollowingPage::refresh_from(Projector_Manager* object)
{
    PEPage& shown = page();
    HWND window = shown.GetSafeHwnd();
    if (!object || !window || !shown.IsWindowVisible() ||
        GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return;
    update_fields(object);
}

// Called from idle, so it compares the camera's lock with the state last shown and touches the
// edits just when they differ. After a camera is locked, the first call disables the edits and the
// next ones return at once.
void CameraFollowingPage::follow_lock()
{
    Camera* camera = watched();
    if (!page().GetSafeHwnd() || !camera || camera->is_locked() == m_lockedShown)
        return;
    m_lockedShown = camera->is_locked();
    for (CWnd* edit : lockable_edits())
        if (edit->GetSafeHwnd())
            edit->EnableWindow(!m_lockedShown);
}

// ---- location and direction -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(ACPositionDialog, PEPage)

BEGIN_MESSAGE_MAP(ACPositionDialog, PEPage)
ON_BN_CLICKED(IDC_CP_TARGETED, OnCheckTargeted)
END_MESSAGE_MAP()

namespace
{
// The order is shared by m_edits, edit() and the value list in DoDataExchange: 0 to 2 are the
// position, 3 to 5 the target.
constexpr unsigned kCameraPositionEdits[] = {IDC_CP_POS_X,    IDC_CP_POS_Y,    IDC_CP_POS_Z,
                                             IDC_CP_TARGET_X, IDC_CP_TARGET_Y, IDC_CP_TARGET_Z};
} // namespace

ACPositionDialog::ACPositionDialog(CWnd* parent) : PEPage(IDD_CAMERA_POSITION, parent)
{
    // The pointer is cast to CameraFollowingPage* before it becomes a void pointer, because the
    // callbacks cast it back to that type; another base's address could differ. Calls that come
    // before the window exists are dropped by refresh_from.
    Projector_Manager::RegisterCallback(GAnyReason, &CameraFollowingPage::OnProjectorChanged,
                                        static_cast<CameraFollowingPage*>(this));
    G3D_Object::RegisterCallback(G3D_Object::matrix_changed, &CameraFollowingPage::OnObjectMoved,
                                 static_cast<CameraFollowingPage*>(this));
}

ACPositionDialog::~ACPositionDialog()
{
    // Function, reason and pointer must repeat those of the constructor. A registration left
    // behind would call into a destroyed page.
    Projector_Manager::UnRegisterCallback(GAnyReason, &CameraFollowingPage::OnProjectorChanged,
                                          static_cast<CameraFollowingPage*>(this));
    G3D_Object::UnRegisterCallback(G3D_Object::matrix_changed, &CameraFollowingPage::OnObjectMoved,
                                   static_cast<CameraFollowingPage*>(this));
}

// The index is not checked; it must be from 0 to 5.
CWnd& ACPositionDialog::edit(int i)
{
    return m_edits[i];
}

// The two check boxes are left out, so locking the camera does not disable them.
std::vector<CWnd*> ACPositionDialog::lockable_edits()
{
    std::vector<CWnd*> edits;
    for (GNumEditCtrl& e : m_edits)
        edits.push_back(&e);
    return edits;
}

void ACPositionDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        for (int i = 0; i < 6; ++i)
            DDX_Control(dx, int(kCameraPositionEdits[i]), m_edits[i]);
        DDX_Control(dx, IDC_CP_TARGETED, m_targeted);
        DDX_Control(dx, IDC_CP_SHOW_CONE, m_showCone);
        m_bound = true;
    }
    // Must run parallel to kCameraPositionEdits: index 4, for example, joins IDC_CP_TARGET_Y with
    // target_y.
    GDouble* values[] = {&position_x, &position_y, &position_z, &target_x, &target_y, &target_z};
    for (int i = 0; i < 6; ++i)
        DDX_Double(dx, int(kCameraPositionEdits[i]), *values[i]);
    DDX_Check(dx, IDC_CP_SHOW_CONE, show_cone);
    DDX_Check(dx, IDC_CP_TARGETED, targeted);
}

void ACPositionDialog::idle()
{
    PEPage::idle();
    follow_lock();
}

void ACPositionDialog::OnCheckTargeted()
{
    GEditorHandler* handler = get_handler();
    auto* projector = handler ? g_cast<Projector_Manager>(handler->get_object()) : nullptr;
    if (!projector)
        return;
    const bool on = m_targeted.GetCheck() == BST_CHECKED;
    // When the box already agrees with the projector there is nothing to switch, and no undo step
    // is made.
    if (on == projector->get_targeted())
        return;
    auto* step = new GeneralCommand;
    auto* targeting = new SwitchTargetingCommand;
    targeting->Set(projector, on);
    step->insert(targeting);
    // Selected again, so that the tree and the view ports show the change;
    // a removal that changes nothing would fail the whole step.
    G3D_Object* object = projector;
    ObjectSelector* selector = ObjectSelector::Get();
    // No selector or no item for the projector counts as not selected, and the removal is left out
    // of the step.
    ObjectSelectorItem* item = selector ? selector->get_selitem(projector) : nullptr;
    if (item && item->isSelected())
    {
        auto* drop = new SelectionCommand;
        drop->Set(object, SelectionCommand::RemoveFromSelection);
        step->insert(drop);
        object = projector;
    }
    auto* select = new SelectionCommand;
    // Added in both cases, so the projector ends up selected even if it was not before. Switching
    // and selecting are undone together.
    select->Set(object, SelectionCommand::NewSelection);
    step->insert(select);
    step->Do();
}

// ---- projection -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(ACViewportDialog, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(ACViewportDialog, TablePEPage)

ACViewportDialog::ACViewportDialog(CWnd* parent) : TablePEPage(Table(), parent)
{
    // Projector changes alone are followed here, whereas the position page also listens for matrix
    // changes.
    Projector_Manager::RegisterCallback(GAnyReason, &CameraFollowingPage::OnProjectorChanged,
                                        static_cast<CameraFollowingPage*>(this));
}

ACViewportDialog::~ACViewportDialog()
{
    // Must match the registration in the constructor, or later changes would be reported to a
    // deleted page.
    Projector_Manager::UnRegisterCallback(GAnyReason, &CameraFollowingPage::OnProjectorChanged,
                                          static_cast<CameraFollowingPage*>(this));
}

PageTable& ACViewportDialog::Table()
{
    // As on the rendering page, the constant is copied once and the copy is shared by the
    // registrator and the pages.
    static PageTable table = kCameraProjectionTable;
    return table;
}

PEPage* ACViewportDialog::Make(CWnd* parent)
{
    auto* page = new ACViewportDialog(parent);
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

std::vector<CWnd*> ACViewportDialog::lockable_edits()
{
    // Looked up by id, since the table page binds the controls. The cone check and the request
    // buttons are not listed and stay usable on a locked camera.
    return {control_of(IDC_CV_ROLL), control_of(IDC_CV_HEIGHT), control_of(IDC_CV_FOV)};
}

void ACViewportDialog::idle()
{
    TablePEPage::idle();
    follow_lock();
}

void ACViewportDialog::write_controls()
{
    // The flag keeps notifications raised by the write from starting a refill. Its former value is
    // put back, not false, so that a call made inside update_fields does not lift that method's
    // guard too early.
    const bool before = updating;
    updating = true;
    UpdateData(FALSE);
    updating = before;
}

// Has to follow kCameraProjectionTable in this file, which Table() copies during start-up.
static const PageTableRegistrator gCameraProjectionTable(ACViewportDialog::Table(),
                                                         &ACViewportDialog::Make);
