/*
 * Keeps one picture location and mirrors it in the dialog's controls. What the user picks, drops,
 * scrolls to or removes goes to change_location, which records the old and new location in a
 * command; the command then calls the page's set_map_location, lets the handler read the page and
 * refreshes it once more. set_map_location and set_filename called directly leave no undo step.
 * update_dialog copies the location into the value fields and DoDataExchange moves those to the
 * controls, ending in update_controls_state. Drags between pages carry a copy of the location,
 * which OnDrop feeds into the same path.
 */
#include "app/pages/ImageLocationPage.h"

#include "animation/PixelMapLocationAnimation.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "gui/GLongTask.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "platform/mfc/afxwin.h"

#include <filesystem>
#include <string>
#include <system_error>

IMPLEMENT_DYNAMIC(ImageLocationPEPage, PEPage)
G_IMPLEMENT_RTTI(ImageLocationPEPage, PEPage)

BEGIN_MESSAGE_MAP(ImageLocationPEPage, PEPage)
ON_BN_CLICKED(IDC_IMAGE_FILE, OnCallFileDlg)
ON_WM_HSCROLL()
ON_WM_DROPFILES()
ON_STN_CLICKED(IDC_IMAGE_VIEW, OnMapClicked)
ON_BN_CLICKED(IDC_IMAGE_REMOVE, OnRemoveMap)
ON_BN_CLICKED(IDC_IMAGE_SAVE, OnSaveMap)
ON_BN_CLICKED(IDC_IMAGE_RELOAD, OnReloadMap)
END_MESSAGE_MAP()

namespace
{
/// How far a page step of the frame scroll bar goes.
constexpr long kImageFramePage = 10;

/// The frame controls, shown only for a sequence of two or more frames.
constexpr unsigned kImageFrameControls[] = {IDC_IMAGE_COUNT, IDC_IMAGE_INDEX, IDC_IMAGE_SCROLL,
                                            IDC_IMAGE_LOOP};

// A failed load leaves the new string empty, so callers get an empty text and no error.
CString ImagePageString(unsigned id)
{
    CString text;
    text.LoadString(id);
    return text;
}

/// The target of a symbolic link, else the path as it is.
std::string ImageLinkTarget(const char* path)
{
    // The error_code overloads keep the file system calls from throwing. If the check fails the
    // path counts as no link, and a link whose target is gone comes back unresolved.
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    // canonical follows a whole chain of links and gives an absolute path; a path that is no link
    // keeps its form, relative or not.
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? std::string(path) : target.string();
}
} // namespace

ImageLocationPEPage::ImageLocationPEPage(CWnd* parent) : PEPage(IDD_IMAGE_LOCATION, parent) {}

ImageLocationPEPage::~ImageLocationPEPage()
{
    // The view shows a frame of the location, which goes with the page.
    m_view.set_map(nullptr, false);
    // The members are destroyed before the base class, while the dialog window may still exist.
    // Unsubclassing gives each handle back first, as a CWnd destroyed with a live handle would
    // destroy the control itself. A page whose controls were never bound has null handles here and
    // skips them.
    for (CWnd* control :
         {static_cast<CWnd*>(&m_view), static_cast<CWnd*>(&m_frames),
          static_cast<CWnd*>(&m_nameEdit), static_cast<CWnd*>(&m_loopBox),
          static_cast<CWnd*>(&m_useAlphaBox), static_cast<CWnd*>(&m_invertAlphaBox)})
        if (control->m_hWnd)
            control->UnsubclassWindow();
}

ImageLocationPEPage* ImageLocationPEPage::Make(CWnd* parent)
{
    auto* page = new ImageLocationPEPage(parent);
    if (!page->Create(IDD_IMAGE_LOCATION, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// The fields are filled even before the dialog exists, since update_dialog stops only after
// setting count, index and name.
void ImageLocationPEPage::set_map_location(const PixelMapLocation& location)
{
    m_location = location;
    update_dialog();
}

void ImageLocationPEPage::set_filename(const char* name)
{
    PixelMapLocation location;
    // A null or empty name skips the sequence, so the default location replaces the old one and
    // clears the page.
    if (name && *name)
        location.set_sequence(new DiskPMSequence(GObjectPlace(name, 1)));
    set_map_location(location);
}

GString ImageLocationPEPage::get_filename() const
{
    TGVector<GFile> files;
    m_location.collect_all_files(files);
    return files.getCount() > 0 ? GString(files[0].c_str()) : GString();
}

// Sets the field alone; the check box follows at the next UpdateData(FALSE).
void ImageLocationPEPage::from_track_to_dialog(PixelMapLocationAnimationTrack& track)
{
    m_loop = dynamic_cast<GLoopPixelMapLocationInterpolator*>(track.get_interpolator()) ? 1 : 0;
}

// Goes by m_loop, not the check box, so UpdateData(TRUE) must have run after the user's last
// click. The track gets a new interpolator even when the kind stays the same.
void ImageLocationPEPage::from_dialog_to_track(PixelMapLocationAnimationTrack& track)
{
    if (m_loop)
        track.set_interpolator(new GLoopPixelMapLocationInterpolator);
    else
        track.set_interpolator(new GLinearPixelMapLocationInterpolator);
}

GObjectPlace ImageLocationPEPage::current_map_place() const
{
    // A movie or a picture in memory is no disk sequence, so the cast gives null and the place
    // stays empty.
    auto* disk = g_cast<DiskPMSequence>(m_location.get_sequence());
    if (!disk)
        return GObjectPlace();
    TGVector<GObjectPlace> places;
    disk->get_sequence(places);
    const long index = m_location.get_index();
    return index >= 0 && index < places.getCount() ? places[index] : GObjectPlace();
}

void ImageLocationPEPage::update_dialog()
{
    m_count = m_location.get_map_count();
    m_index = m_location.get_index();
    GString name = m_location.get_name(nullptr);
    m_name = name.c_str();
    // Without a window the fields above are still right, and the first exchange will show them.
    if (!GetSafeHwnd())
        return;
    if (m_frames.GetSafeHwnd())
    {
        // Positions are frame indices from 0, so five frames give the range 0 to 4, and a single
        // frame or none gives 0 to 0. The range is set without a redraw because the position
        // follows at once.
        m_frames.SetScrollRange(0, m_count > 1 ? int(m_count - 1) : 0, FALSE);
        m_frames.SetScrollPos(int(m_index));
    }
    m_view.set_map(const_cast<PixelMap*>(m_location.get_map()), false);
    m_view.Invalidate();
    // This runs DoDataExchange towards the controls, which also calls update_controls_state; no
    // separate call is needed.
    UpdateData(FALSE);
}

void ImageLocationPEPage::update_controls_state()
{
    if (!GetSafeHwnd())
        return;
    const bool frames = m_location.get_map_count() >= 2;
    for (unsigned id : kImageFrameControls)
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(frames ? SW_SHOW : SW_HIDE);
    const bool any = m_location.get_map_count() >= 1;
    for (unsigned id : {unsigned(IDC_IMAGE_REMOVE), unsigned(IDC_IMAGE_SAVE)})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(any);
    if (CWnd* reload = GetDlgItem(IDC_IMAGE_RELOAD))
        reload->EnableWindow(any && current_map_place().exists());
    // The alpha checks follow the current frame's format, so a step to another frame can enable or
    // disable them.
    const PixelMap* picture = m_location.get_map();
    const bool alpha = picture && picture->get_format() == AbstractImage::RGBAlpha;
    for (unsigned id : {unsigned(IDC_IMAGE_USE_ALPHA), unsigned(IDC_IMAGE_INVERT_ALPHA)})
        if (CWnd* control = GetDlgItem(int(id)))
        {
            control->ShowWindow(m_showAlpha ? SW_SHOW : SW_HIDE);
            control->EnableWindow(m_showAlpha && alpha);
        }
}

BOOL ImageLocationPEPage::OnInitDialog()
{
    // The drop target is registered only after the base call, when the dialog window exists; the
    // constructor would be too early.
    const BOOL result = PEPage::OnInitDialog();
    Register(this);
    return result;
}

void ImageLocationPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Controls are bound once, in the first exchange of either direction, and before the DDX calls
    // below use them.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_IMAGE_VIEW, m_view);
        DDX_Control(dx, IDC_IMAGE_SCROLL, m_frames);
        DDX_Control(dx, IDC_IMAGE_NAME, m_nameEdit);
        DDX_Control(dx, IDC_IMAGE_LOOP, m_loopBox);
        DDX_Control(dx, IDC_IMAGE_USE_ALPHA, m_useAlphaBox);
        DDX_Control(dx, IDC_IMAGE_INVERT_ALPHA, m_invertAlphaBox);
        m_view.set_draw_type(GPixelMapView::Proportional);
        m_bound = true;
    }
    DDX_Text(dx, IDC_IMAGE_NAME, m_name);
    DDX_Check(dx, IDC_IMAGE_LOOP, m_loop);
    DDX_Check(dx, IDC_IMAGE_USE_ALPHA, m_useAlpha);
    DDX_Check(dx, IDC_IMAGE_INVERT_ALPHA, m_invertAlpha);
    if (dx->m_bSaveAndValidate)
        return;
    // The frame edits only show the location's numbers.
    DDX_Text(dx, IDC_IMAGE_INDEX, m_index);
    DDX_Text(dx, IDC_IMAGE_COUNT, m_count);
    update_controls_state();
}

bool ImageLocationPEPage::change_location(const PixelMapLocation& location, int index)
{
    auto* command = new ImageLocationPEPageCommand;
    // The picture view stands for the page in the command whichever control began the change. The
    // old location and index are recorded before Do, because running the command overwrites
    // m_location.
    command->make_undo_data(&m_view);
    command->set_control_id(IDC_IMAGE_VIEW);
    command->set_prev_map_location(m_location);
    command->set_prev_pos(int(m_location.get_index()));
    command->set_curr_map_location(location);
    command->set_curr_pos(index);
    return command->Do();
}

bool ImageLocationPEPage::change_frame(long index)
{
    const long count = m_location.get_map_count();
    if (count <= 0)
        return false;
    // Out-of-range steps stop at the ends. With 8 frames, a page step right from frame 3 asks for
    // 13 and gets 7; one left asks for -7 and gets 0.
    index = index < 0 ? 0 : (index > count - 1 ? count - 1 : index);
    // A scroll at either end, or a scroll code that moves nothing, thus leaves no empty undo step.
    if (index == m_location.get_index())
        return false;
    // Old and new location are the same here; the recorded indices alone tell the two states
    // apart.
    return change_location(m_location, int(index));
}

void ImageLocationPEPage::OnCallFileDlg()
{
    // The dialog works on a copy, so cancelling leaves the page's location untouched.
    PixelMapLocation chosen(m_location);
    if (!GStandardDialog::SelectPixelMapSequence(ImagePageString(IDS_IMAGE_NEW_FILE), chosen))
        return;
    auto* disk = g_cast<DiskPMSequence>(chosen.get_sequence());
    if (disk && disk->getCount() > 1)
    {
        CWnd* main = AfxGetMainWnd();
        const int answer = ::MessageBoxA(main ? main->m_hWnd : m_hWnd,
                                         ImagePageString(IDS_IMAGE_SEQUENCE_QUESTION),
                                         AfxGetAppName(), MB_ICONWARNING | MB_YESNO);
        // Any answer but Yes reduces the sequence to the chosen file. With index 2 of five files,
        // only places[2] goes into the new sequence, and the index becomes 0 because that is now
        // its sole frame. An index outside the list leaves the location empty.
        if (answer != IDYES)
        {
            TGVector<GObjectPlace> places;
            disk->get_sequence(places);
            const long index = chosen.get_index();
            PixelMapLocation single;
            if (index >= 0 && index < places.getCount())
                single.set_sequence(new DiskPMSequence(places[index]));
            chosen = single;
            chosen.set_index(0);
        }
    }
    change_location(chosen, -1);
}

void ImageLocationPEPage::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Scroll messages from other bars belong to the base class.
    if (!bar || !m_frames.GetSafeHwnd() || bar->m_hWnd != m_frames.m_hWnd)
    {
        PEPage::OnHScroll(code, pos, bar);
        return;
    }
    long index = m_location.get_index();
    switch (code)
    {
    case SB_LINELEFT:
        --index;
        break;
    case SB_LINERIGHT:
        ++index;
        break;
    case SB_PAGELEFT:
        index -= kImageFramePage;
        break;
    case SB_PAGERIGHT:
        index += kImageFramePage;
        break;
    // The thumb counts on release only. Tracking messages fall to the default, so a drag of the
    // thumb makes one undo step instead of one for each position passed.
    case SB_THUMBPOSITION:
        index = long(pos);
        break;
    default:
        break;
    }
    change_frame(index);
}

void ImageLocationPEPage::OnDropFiles(HDROP files)
{
    // With a null buffer the call returns the length without the terminator, hence the extra
    // character: a path of 12 needs 13.
    const UINT length = ::DragQueryFileA(files, 0, nullptr, 0);
    std::string path(length + 1, '\0');
    const bool any = length > 0 && ::DragQueryFileA(files, 0, path.data(), UINT(path.size())) > 0;
    ::DragFinish(files);
    // The path is a copy by now, so it outlives the drop handle released above.
    if (any)
        drop_file(path.c_str());
}

void ImageLocationPEPage::drop_file(const char* path)
{
    if (!path || !*path)
        return;
    // Reads the check boxes into their fields first; the refresh after the change writes those
    // fields back and would otherwise undo clicks not yet read.
    UpdateData(TRUE);
    PixelMapLocation dropped;
    if (!PixelMapTools::GetSequence(ImageLinkTarget(path).c_str(), dropped, false))
        return;
    // As a chosen file: one step, so that undo brings the old picture back.
    change_location(dropped, -1);
}

void ImageLocationPEPage::OnMapClicked()
{
    if (!m_location.get_map())
        return;
    // The result of the drag is not used, so even a move leaves this page's picture in place.
    GMover mover(this);
    mover.add_dragged_object(new PixelMapLocationDraggedObject(m_location));
    mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
}

void ImageLocationPEPage::OnRemoveMap()
{
    change_location(PixelMapLocation(), -1);
}

void ImageLocationPEPage::OnSaveMap()
{
    GFile file;
    // Only the current frame is handed over, not the whole sequence, and the page does not change.
    GStandardDialog::SavePixelMap(nullptr, m_location.get_map(), file);
}

void ImageLocationPEPage::OnReloadMap()
{
    UpdateData(TRUE);
    GObjectPlace place = current_map_place();
    if (!place.exists())
        return;
    // The cache is emptied before update_dialog fetches the picture again. The location stays the
    // same, so no undo step is made.
    place.empty_cache(true);
    update_dialog();
}

DROPEFFECT ImageLocationPEPage::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT ImageLocationPEPage::OnDragOver(COleDataObject* data, DWORD, CPoint)
{
    GMover* mover = GMover::GetMover(data);
    // A drag without a GMover, or one this page began, is refused here and again in OnDrop.
    if (!mover || mover->get_sender() == this)
        return DROPEFFECT_NONE;
    for (DraggedObjectsIterator it(data); it; ++it)
        if (it.isKindOf(&PixelMapLocation::gMetaClass_))
            return DROPEFFECT_COPY;
    return DROPEFFECT_NONE;
}

BOOL ImageLocationPEPage::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    GMover* mover = GMover::GetMover(data);
    if (!mover || mover->get_sender() == this)
        return FALSE;
    GWaitCursor wait;
    for (DraggedObjectsIterator it(data); it; ++it)
        if (auto* location =
                g_cast<PixelMapLocation>(it.get(&PixelMapLocation::gMetaClass_, false)))
        {
            // The first location found wins and the rest are ignored. The command stores its own
            // copy, so the dragged object need not outlive the drop.
            change_location(*location, -1);
            break;
        }
    return TRUE;
}

// ---- ImageLocationPEPageCommand ----------------------------------------------------------------

APP_ACTION_IMPLEMENT(ImageLocationPEPageCommand, GeneralControlCommand)

ImageLocationPEPageCommand::ImageLocationPEPageCommand() = default;

// Copies the two locations and their indices; the base part starts as in a new command.
ImageLocationPEPageCommand::ImageLocationPEPageCommand(const ImageLocationPEPageCommand& other)
    : GeneralControlCommand(), m_prev(other.m_prev), m_curr(other.m_curr),
      m_prevIndex(other.m_prevIndex), m_currIndex(other.m_currIndex)
{
}

ImageLocationPEPageCommand&
ImageLocationPEPageCommand::operator=(const ImageLocationPEPageCommand& other)
{
    m_prev = other.m_prev;
    m_curr = other.m_curr;
    m_prevIndex = other.m_prevIndex;
    m_currIndex = other.m_currIndex;
    return *this;
}

ImageLocationPEPageCommand::~ImageLocationPEPageCommand() = default;

// Shared by doing, undoing and redoing. With frames 1 and 4 recorded, execute and Redo show 4 and
// Undo shows 1.
bool ImageLocationPEPageCommand::set_map_location(PixelMapLocation& location, int index)
{
    if (!check_pe_conditions(true) || !handler)
        return false;
    auto* shown = dynamic_cast<ImageLocationPEPage*>(page);
    if (!shown)
        return false;
    // An index of -1, or one past the end, keeps the location's own frame. The location is the
    // command's stored copy, so a new index stays in it.
    if (index >= 0 && index < location.get_map_count() && index != location.get_index())
        location.set_index(index);
    shown->set_map_location(location);
    // The handler reads the page, so the location must already be there. If the reading fails, the
    // page keeps the new location and the step reports false.
    if (!handler->get_data(*shown))
        return false;
    // Shows the page again in case the handler's reading changed it.
    shown->update_dialog();
    return true;
}

bool ImageLocationPEPageCommand::execute_command()
{
    return set_map_location(m_curr, m_currIndex);
}

bool ImageLocationPEPageCommand::Undo()
{
    return set_map_location(m_prev, m_prevIndex);
}

bool ImageLocationPEPageCommand::Redo()
{
    return set_map_location(m_curr, m_currIndex);
}

// ---- PixelMapLocationDraggedObject -------------------------------------------------------------

const type_info PixelMapLocationDraggedObject::gTypeInfo_("PixelMapLocationDraggedObject");

PixelMapLocationDraggedObject::PixelMapLocationDraggedObject(const PixelMapLocation& location)
    : m_location(location)
{
    set_object_name(m_location.get_name(nullptr));
}

PixelMapLocationDraggedObject::PixelMapLocationDraggedObject(
    const PixelMapLocationDraggedObject& other)
    : DraggedObject(other), m_location(other.m_location), m_text(other.m_text)
{
}

PixelMapLocationDraggedObject&
PixelMapLocationDraggedObject::operator=(const PixelMapLocationDraggedObject& other)
{
    if (this != &other)
    {
        DraggedObject::operator=(other);
        m_location = other.m_location;
        m_text = other.m_text;
    }
    return *this;
}

PixelMapLocationDraggedObject::~PixelMapLocationDraggedObject() = default;

void* PixelMapLocationDraggedObject::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<PixelMapLocationDraggedObject*>(this);
    return DraggedObject::cast_to_(type);
}

// Reports the carried location's class, not the wrapper's, which is what receivers such as
// OnDragOver test for.
const GMetaClass* PixelMapLocationDraggedObject::get_object_class_id()
{
    return m_location.getMetaClass();
}

PixelMap* PixelMapLocationDraggedObject::get_icon()
{
    const PixelMap* picture = m_location.get_map();
    return picture ? new PixelMap(*picture) : nullptr;
}

// Points into this object and is valid only while it lives; copy_object gives an independent
// location instead.
GObject* PixelMapLocationDraggedObject::get_pointer()
{
    return &m_location;
}

GObject* PixelMapLocationDraggedObject::copy_object()
{
    return new PixelMapLocation(m_location);
}
