/*
 * Keeps an ordered list of images in m_list, mirrors it in a list box, previews the anchor item
 * and turns the list into an AVI on a worker thread. The list commands change m_list first, then
 * rebuild the box from it and set the buttons again. The worker reaches the dialog through
 * messages: the start and end of a run are posted, while previews and questions are sent, so that
 * it waits for them. Its frames come from m_previewPlace, which the preview handler fills, so an
 * item has to be previewed before it is loaded. A non-null m_worker marks a run from OnCompress
 * until OnRunEnded.
 */
#include "tools/clipforge/ClipforgeDialog.h"

#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/application/GWinApp.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/GNumEdit.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/commctrl.h"
#include "platform/mfc/afxids.h"
#include "platform/shellapi.h"
#include "platform/vfw.h"
#include "tools/clipforge/ClipforgeOptionsDialog.h"
#include "tools/clipforge/ClipforgeResource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

BEGIN_MESSAGE_MAP(ClipforgeDialog, GDialog)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_ADD_FILES, OnAddFiles)
ON_BN_CLICKED(IDC_DELETE_FILES, OnDeleteFiles)
ON_BN_CLICKED(IDC_UP, OnUp)
ON_BN_CLICKED(IDC_DOWN, OnDown)
ON_BN_CLICKED(IDC_MOVE_ITEMS, OnMoveItems)
ON_BN_CLICKED(IDC_REVERSE, OnReverse)
ON_BN_CLICKED(IDC_PLAY, OnPlay)
ON_BN_CLICKED(IDC_COMPRESS, OnCompress)
ON_BN_CLICKED(IDC_OPTIONS, OnOptions)
ON_LBN_SELCHANGE(IDC_IMAGE_LIST, OnSelectionChange)
ON_EN_CHANGE(IDC_AVI_FILE, OnAviChange)
ON_WM_DROPFILES()
ON_WM_PAINT()
ON_COMMAND(ID_HELP, OnHelpCommand)
ON_MESSAGE(WM_CLIP_PREVIEW, OnPreview)
ON_MESSAGE(WM_CLIP_RUN_BEGINS, OnRunBegins)
ON_MESSAGE(WM_CLIP_RUN_ENDED, OnRunEnded)
ON_MESSAGE(WM_CLIP_ASK, OnAsk)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

namespace
{
constexpr const char* kSection = "Options";
constexpr const char* kOptionsValue = "COMPVARS_new";
// Read only when the newer value is absent; set_settings writes the newer one alone.
constexpr const char* kOldOptionsValue = "COMPVARS";
constexpr const char* kResizeValue = "Resize";
/// The name buffer of "Add files...".
constexpr unsigned long kNameBuffer = 64512;
// The buffer in OnDropFiles is one byte longer than this and starts zeroed, so a path cut at the
// limit still ends in a zero.
constexpr UINT kDroppedPath = 260;
/// The preview request comes from the worker (sent, not posted).
constexpr LPARAM kFromWorker = 1;
/// The tools of the list's items: this id and up.
constexpr UINT_PTR kItemToolBase = 0x8000;

/// Controls that a run must not change.
constexpr int kIdleControls[] = {IDC_OPTIONS,   IDC_UP,           IDC_DOWN,     IDC_MOVE_ITEMS,
                                 IDC_REVERSE,   IDC_DELETE_FILES, IDC_AVI_FILE, IDC_BROWSE,
                                 IDC_ADD_FILES, IDC_IMAGE_LIST,   IDC_PLAY};

CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

std::string WithPath(UINT id, const char* path)
{
    CString text;
    AfxFormatString1(text, id, path);
    return LPCSTR(text);
}

/// A worker's question: its text, the box's flags and the answer.
struct Question
{
    // The object lives on the worker's stack. That works because the worker stays blocked in
    // SendMessage until OnAsk has written the answer into it.
    std::string text;
    unsigned long flags = 0;
    unsigned long answer = 0;
};

/// "Move items": the first selected item's new position.
class MoveItemsDialog : public GDialog
{
public:
    // The target goes both ways: it comes in as the present position and after OK holds the typed
    // one.
    MoveItemsDialog(CWnd* parent, int target, int last)
        : GDialog(IDD_MOVE_ITEMS, parent), m_target(target), m_last(last)
    {
    }
    int m_target;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // The control is attached before its text is exchanged, and the range check directly
        // follows the exchange it belongs to, because a DDV routine reports on the field exchanged
        // last.
        DDX_Control(dx, IDC_MOVE_TARGET, m_edit);
        DDX_Text(dx, IDC_MOVE_TARGET, m_target);
        DDV_MinMaxInt(dx, m_target, 0, m_last);
    }
    BOOL OnInitDialog() override
    {
        // The limits are set before the base class makes the first data exchange, so they already
        // hold when the number is shown.
        m_edit.floating_number(FALSE);
        m_edit.set_min(0);
        m_edit.set_max(m_last);
        return GDialog::OnInitDialog();
    }

private:
    GNumEdit m_edit;
    int m_last;
};
} // namespace

ClipforgeDialog::ClipforgeDialog(CWnd* parent) : GDialog(IDD_CLIPFORGE, parent)
{
    load_settings();
}

ClipforgeDialog::~ClipforgeDialog()
{
    // Members are destroyed in reverse order, m_previewPlace before m_preview, so the view lets go
    // of its map while the place that supplied it still exists.
    m_preview.set_map(nullptr, false);
}

void ClipforgeDialog::load_settings()
{
    RegistryManager& registry = RegistryManager::get();
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (registry.GetProfileBinary(kSection, kOptionsValue, data, size) && data)
    {
        // The registry call leaves the array to its caller. Declared outside the try block, this
        // owner also outlives the stream that reads the bytes.
        std::unique_ptr<unsigned char[]> owned(data);
        try
        {
            // Read into a separate object, so a value that breaks off halfway leaves m_options as
            // it was.
            GAVICompressionOptions read;
            ipstream is(new GMemoryIO(data, long(size), IO_Read));
            is >> read;
            if (is.good())
                m_options = read;
        }
        catch (const GLibraryException&)
        {
            // A damaged value: the defaults.
        }
    }
    else if (registry.GetProfileBinary(kSection, kOldOptionsValue, data, size) && data)
    {
        std::unique_ptr<unsigned char[]> owned(data);
        // The old value is a COMPVARS record of fixed size, followed by the output format as a
        // BITMAPINFO. A shorter value is ignored.
        if (size >= COMPVARS_RECORD_SIZE)
        {
            COMPVARS vars;
            std::memset(&vars, 0, sizeof vars);
            MrvCompVarsFromRecord(data, &vars);
            m_options.set_options(vars);
            const auto* format = reinterpret_cast<const BITMAPINFO*>(data + COMPVARS_RECORD_SIZE);
            // The bytes left for the format. The header must fit before biClrUsed is read, then
            // the colours must fit too: with 16 colours that takes 40 + 16 * 4 = 104 bytes. The
            // cap of 256 keeps a damaged count from inflating the product.
            const size_t rest = size - COMPVARS_RECORD_SIZE;
            if (rest >= sizeof(BITMAPINFOHEADER) &&
                rest >= sizeof(BITMAPINFOHEADER) +
                            sizeof(RGBQUAD) * std::min<size_t>(format->bmiHeader.biClrUsed, 256))
                m_options.set_output_format(format);
        }
    }
    // Read apart from the compression options, so the resize settings come back even when those
    // are absent or damaged.
    if (registry.GetProfileBinary(kSection, kResizeValue, data, size) && data)
    {
        std::unique_ptr<unsigned char[]> owned(data);
        m_resize.restore(data, size);
    }
}

void ClipforgeDialog::set_settings(const GAVICompressionOptions& options,
                                   const ResizeSettings& resize)
{
    m_options = options;
    m_resize = resize;
    auto* memory = new GMemoryIO;
    {
        opstream os(memory);
        os << m_options;
        // Pushes what the stream still buffers into the memory object; without it buffer() and
        // length() could miss the end. Both are read inside the block, while the stream on that
        // memory still exists.
        os.flush();
        RegistryManager::get().WriteProfileBinary(
            kSection, kOptionsValue, reinterpret_cast<const unsigned char*>(memory->buffer()),
            unsigned(memory->length()));
    }
    const std::vector<unsigned char> stored = m_resize.stored();
    RegistryManager::get().WriteProfileBinary(kSection, kResizeValue, stored.data(),
                                              unsigned(stored.size()));
}

void ClipforgeDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_IMAGE_LIST, m_listBox);
    DDX_Control(dx, IDC_PREVIEW, m_preview);
    // m_aviPath follows the edit field only at an exchange, so handlers that need the typed path
    // call UpdateData(TRUE) first.
    DDX_Text(dx, IDC_AVI_FILE, m_aviPath);
}

BOOL ClipforgeDialog::OnInitDialog()
{
    GDialog::OnInitDialog();
    m_preview.set_draw_type(GPixelMapView::Proportional);
    // Cancel takes the place of Compress while a run goes on.
    if (CWnd* compress = GetDlgItem(IDC_COMPRESS); compress && GetDlgItem(IDCANCEL))
    {
        CRect place;
        compress->GetWindowRect(&place);
        // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its
        // parent's client coordinates.
        ScreenToClient(&place);
        GetDlgItem(IDCANCEL)->MoveWindow(&place);
    }
    if (CWnd* progress = GetDlgItem(IDC_PROGRESS))
        progress->ShowWindow(SW_HIDE);
    EnableToolTips(TRUE);
    m_icon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_CLIPFORGE));
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    DragAcceptFiles(TRUE);
    update_buttons();
    return TRUE;
}

void ClipforgeDialog::OnPaint()
{
    // Only a minimised window draws the icon itself. Default() has to come before any BeginPaint,
    // which would mark the window as painted and leave the normal painting nothing to do.
    if (!IsIconic() || !m_icon)
    {
        Default();
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The icon is centred: in a client area 36 wide, a 32-pixel icon starts at (36 - 32 + 1) / 2 =
    // 2.
    CRect client;
    GetClientRect(&client);
    ::DrawIcon(dc, (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
               (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2, m_icon);
    ::EndPaint(m_hWnd, &ps);
}

void ClipforgeDialog::OnHelpCommand()
{
    AfxGetApp()->WinHelp(IDH_CLIPFORGE, HELP_CONTEXT);
}

// Callers take front() as the lowest position and back() as the highest, so the order of the list
// has to be kept. The result is empty before the list box has a window and when GetSelCount
// reports an error as a negative count.
std::vector<int> ClipforgeDialog::selection() const
{
    const int count = m_listBox.m_hWnd ? m_listBox.GetSelCount() : 0;
    std::vector<int> selected(size_t(std::max(count, 0)));
    if (count > 0)
        m_listBox.GetSelItems(count, selected.data());
    return selected;
}

// Rebuilding the whole box keeps its positions equal to the indexes of m_list; `selected` must
// already refer to the new order. The anchor goes to the lowest selected position, since OnPreview
// shows the anchor: {4, 2, 3} gives 2. Selecting from code sends no LBN_SELCHANGE, so callers
// update the buttons, and where needed the preview, themselves.
void ClipforgeDialog::refill(const std::vector<int>& selected)
{
    m_listBox.ResetContent();
    for (const GFile& item : m_list.items())
        m_listBox.AddString(item.c_str());
    for (int position : selected)
        m_listBox.SetSel(position, TRUE);
    if (!selected.empty())
        m_listBox.SetAnchorIndex(*std::min_element(selected.begin(), selected.end()));
    m_listBox.UpdateHExtent();
}

void ClipforgeDialog::update_buttons()
{
    const std::vector<int> selected = selection();
    // The length comes from the control and not from m_aviPath, which lags behind while the user
    // types.
    const bool path =
        GetDlgItem(IDC_AVI_FILE) && GetDlgItem(IDC_AVI_FILE)->GetWindowTextLength() > 0;
    const bool any = !selected.empty();
    // With five items and {0, 1} selected, up is false because front() is 0, and down is true
    // because 1 < 4. Moving by dialog needs room on at least one side.
    const bool up = any && selected.front() > 0;
    const bool down = any && selected.back() < m_list.count() - 1;
    const std::pair<int, bool> states[] = {
        {IDC_COMPRESS, path && m_list.count() > 0},
        {IDC_PLAY, path},
        {IDC_UP, up},
        {IDC_DOWN, down},
        {IDC_MOVE_ITEMS, up || down},
        {IDC_REVERSE, selected.size() > 1},
        {IDC_DELETE_FILES, any},
    };
    for (const auto& [id, on] : states)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

void ClipforgeDialog::post_preview()
{
    // Posted, so the calling handler finishes first and several requests in a row can shrink to
    // one image load in OnPreview.
    PostMessage(WM_CLIP_PREVIEW, 0, 0);
}

void ClipforgeDialog::add(const std::vector<GFile>& files)
{
    const std::vector<int> added = m_list.add(files);
    refill(added);
    post_preview();
    update_buttons();
}

void ClipforgeDialog::OnBrowse()
{
    // Fetches the typed path so that the file dialog opens in its folder with its name; cancelling
    // leaves it unchanged.
    UpdateData(TRUE);
    GFileDialog dialog(FALSE, "avi", nullptr,
                       OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       Loaded(IDS_AVI_FILTER), this);
    const CString title = Loaded(IDS_OPEN_AVI_FILE);
    dialog.SetTitle(title);
    if (!m_aviPath.IsEmpty())
    {
        const GFile current{LPCSTR(m_aviPath)};
        dialog.SetInitialDir(current.get_directory().c_str());
        dialog.SetInitialName(current.get_name().c_str());
    }
    if (dialog.DoModal() != IDOK)
        return;
    m_aviPath = dialog.GetPathName();
    UpdateData(FALSE);
    update_buttons();
}

void ClipforgeDialog::OnAddFiles()
{
    const GString filter = GStandardDialog::ImageFilter(true, false);
    GImageFileDialog dialog(TRUE, nullptr, nullptr,
                            OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                                OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                            filter.c_str(), this);
    const CString title = Loaded(IDS_OPEN_IMAGE_FILE);
    dialog.SetTitle(title);
    // A multiple selection returns its names in one buffer, so the buffer has to hold them all
    // together.
    dialog.SetBufferSize(kNameBuffer);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<GFile> files;
    // GetNextPathName moves `at` forward and makes it null after the last name.
    for (POSITION at = dialog.GetStartPosition(); at;)
        files.emplace_back(LPCSTR(dialog.GetNextPathName(at)));
    add(files);
}

void ClipforgeDialog::OnDropFiles(HDROP drop)
{
    std::vector<GFile> files;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
    {
        char path[kDroppedPath + 1] = {};
        if (::DragQueryFileA(drop, i, path, kDroppedPath))
            files.emplace_back(path);
    }
    ::DragFinish(drop);
    // During a run the dropped files are discarded, because the worker is walking m_list; the drop
    // handle is released either way.
    if (!busy())
        add(files);
}

void ClipforgeDialog::OnDeleteFiles()
{
    m_list.remove(selection());
    // Nothing stays selected, so the preview that follows is cleared.
    refill({});
    post_preview();
    update_buttons();
}

void ClipforgeDialog::move_selection(int places)
{
    // move() returns where the items ended up, and the same items are selected again there.
    refill(m_list.move(selection(), places));
    update_buttons();
}

void ClipforgeDialog::OnUp()
{
    move_selection(-1);
}

void ClipforgeDialog::OnDown()
{
    move_selection(1);
}

void ClipforgeDialog::OnMoveItems()
{
    const std::vector<int> selected = selection();
    if (selected.empty())
        return;
    // The highest target still leaves room for the whole selection. With 10 items and {2, 3, 5}
    // selected it is 9 - (5 - 2) = 6; choosing 6 moves by 4 places and puts the last item at 9.
    MoveItemsDialog dialog(this, selected.front(),
                           m_list.count() - 1 - (selected.back() - selected.front()));
    if (dialog.DoModal() != IDOK)
        return;
    move_selection(dialog.m_target - selected.front());
}

void ClipforgeDialog::OnReverse()
{
    const std::vector<int> selected = selection();
    if (selected.size() < 2)
        return;
    m_list.reverse(selected);
    // Only the contents of these positions change places, so the same positions stay selected.
    refill(selected);
    update_buttons();
}

void ClipforgeDialog::OnPlay()
{
    UpdateData(TRUE);
    if (!m_aviPath.IsEmpty())
        ::ShellExecuteA(m_hWnd, "open", m_aviPath, nullptr, nullptr, SW_SHOWNORMAL);
}

void ClipforgeDialog::OnSelectionChange()
{
    post_preview();
    update_buttons();
}

void ClipforgeDialog::OnAviChange()
{
    update_buttons();
}

LRESULT ClipforgeDialog::OnPreview(WPARAM, LPARAM lParam)
{
    // Only the last request counts.
    MSG queued;
    // Removes the requests still waiting in the queue, as this call reads the current selection
    // anyway. The worker's requests are sent, not posted, so none of them is lost here.
    while (::PeekMessageA(&queued, m_hWnd, WM_CLIP_PREVIEW, WM_CLIP_PREVIEW, PM_REMOVE))
    {
    }
    // A list box can keep an anchor with nothing selected, so the anchor counts only while there
    // is a selection.
    const int anchor = m_listBox.GetSelCount() > 0 ? m_listBox.GetAnchorIndex() : -1;
    // The view must drop its map before m_previewPlace, where the map came from, is assigned
    // again.
    m_preview.set_map(nullptr, false);
    m_previewPlace = anchor >= 0 && anchor < m_list.count()
                         ? GObjectPlace(m_list.items()[size_t(anchor)].c_str(), 1)
                         : GObjectPlace();
    CString caption;
    if (anchor >= 0)
    {
        const GString name =
            anchor < m_list.count() ? m_list.items()[size_t(anchor)].get_name() : GString();
        caption.Format(Loaded(IDS_FRAME_CAPTION), anchor, m_list.count(), name.c_str());
    }
    SetDlgItemText(IDC_PREVIEW_FRAME, caption);
    const bool fromWorker = lParam == kFromWorker;
    HCURSOR before = fromWorker ? nullptr : ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    auto* image = dynamic_cast<PixelMap*>(m_previewPlace.get(true));
    if (!fromWorker)
        ::SetCursor(before);
    // In this mode the frame size comes from an image, so the options follow the one previewed.
    // The options dialog then shows that size.
    if (image && m_resize.mode == ResizeSettings::TakeFirstSize)
        m_options.set_source_format(image->get_handle());
    m_preview.set_map(image, false);
    if (fromWorker)
    {
        // Paints at once, before the worker's SendMessage returns; otherwise painting would wait
        // behind the messages of the following frames.
        GetDlgItem(IDC_PREVIEW_FRAME)->UpdateWindow();
        m_preview.UpdateWindow();
    }
    return 0;
}

void ClipforgeDialog::OnOptions()
{
    ClipforgeOptionsDialog dialog(this, m_options, m_resize);
    if (dialog.DoModal() == IDOK)
        set_settings(dialog.options(), dialog.resize());
}

void ClipforgeDialog::set_busy(bool on)
{
    for (int id : kIdleControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(!on);
    // Compress and Cancel share one place in the window, so exactly one of them is shown.
    GetDlgItem(IDC_COMPRESS)->ShowWindow(on ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDCANCEL)->ShowWindow(on ? SW_SHOW : SW_HIDE);
    // The loop has just enabled every idle control; this turns off again those that the selection
    // or the path does not allow, such as Up with the first item selected.
    if (!on)
        update_buttons();
}

void ClipforgeDialog::OnCompress()
{
    // UpdateData has to run before m_aviPath is tested. Refusing an empty list also keeps the
    // percentage in work() from dividing by zero.
    if (busy() || !UpdateData(TRUE) || m_aviPath.IsEmpty() || m_list.count() == 0)
        return;
    m_stop = false;
    // Started suspended so that auto-delete is off before the thread can end. Otherwise the thread
    // object could delete itself while m_worker still points to it, and OnRunEnded would use it.
    m_worker = new GWinThread(&ClipforgeDialog::Work, this, CREATE_SUSPENDED);
    m_worker->m_bAutoDelete = FALSE;
    m_worker->ResumeThread();
}

void ClipforgeDialog::OnOK()
{
    // Enter gives the default button's command; nothing closes here.
}

void ClipforgeDialog::OnCancel()
{
    if (busy())
    {
        // The box keeps handling messages, so the run may end while it is open. A late Yes then
        // stops nothing, as OnCompress clears the flag for the next run. A Yes during the run only
        // asks the worker to stop, and the window stays open.
        if (MsgBox::message_box(Loaded(IDS_INTERRUPT),
                                MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES)
            m_stop = true;
        return;
    }
    EndDialog(IDCANCEL);
}

LRESULT ClipforgeDialog::OnRunBegins(WPARAM, LPARAM)
{
    set_busy(true);
    return 0;
}

LRESULT ClipforgeDialog::OnRunEnded(WPARAM wParam, LPARAM lParam)
{
    if (m_worker)
    {
        ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
        // The wait has to come first: the thread must have finished before its object goes. The
        // worker sends nothing after it posts this message, so the wait cannot block on it.
        delete m_worker;
        m_worker = nullptr;
    }
    m_lastEnding = ClipCompression::Ending(wParam);
    m_lastFrames = int(lParam);
    ++m_runs;
    set_busy(false);
    return 0;
}

LRESULT ClipforgeDialog::OnAsk(WPARAM, LPARAM lParam)
{
    auto* question = reinterpret_cast<Question*>(lParam);
    question->answer = MsgBox::message_box(question->text.c_str(), question->flags);
    return 0;
}

INT_PTR ClipforgeDialog::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    // An item's tool id is kItemToolBase plus its position; a negative result leaves the other
    // controls to the base class.
    const INT_PTR item = GListBox::ItemToolHitTest(m_listBox, *this, point, info, kItemToolBase);
    return item >= 0 ? item : GDialog::OnToolHitTest(point, info);
}

BOOL ClipforgeDialog::OnToolTipText(UINT, NMHDR* notice, LRESULT* result)
{
    const UINT_PTR id = notice->idFrom;
    // Id 0x8003 means item 3. Ids below the base belong to other tools, and an id past the end of
    // the list gets no text.
    if (id < kItemToolBase || id - kItemToolBase >= UINT_PTR(m_list.count()))
        return FALSE;
    // Kept in a member because the tip control gets only a pointer, which must stay valid after
    // this handler returns.
    m_tip = m_list.items()[size_t(id - kItemToolBase)].c_str();
    reinterpret_cast<TOOLTIPTEXTA*>(notice)->lpszText = m_tip.data();
    *result = 0;
    return TRUE;
}

unsigned long ClipforgeDialog::ask(const std::string& text, unsigned long flags)
{
    Question question{text, flags, 0};
    // Blocks the worker until the user has answered, with the box shown by the thread that owns
    // the window.
    SendMessage(WM_CLIP_ASK, 0, LPARAM(&question));
    return question.answer;
}

unsigned ClipforgeDialog::Work(void* dialog)
{
    static_cast<ClipforgeDialog*>(dialog)->work();
    return 0;
}

// Runs on the worker thread. It reads m_list, m_resize and m_aviPath directly, relying on set_busy
// to disable the controls that change them.
void ClipforgeDialog::work()
{
    PostMessage(WM_CLIP_RUN_BEGINS, 0, 0);
    // Progress overwrites the window title, so the old one is kept here and put back after the
    // run.
    char title[1024] = {};
    ::GetWindowTextA(m_hWnd, title, int(sizeof title));
    HWND progress = ::GetDlgItem(m_hWnd, IDC_PROGRESS);
    HWND list = m_listBox.m_hWnd;
    ::ShowWindow(progress, SW_SHOWNA);
    const int count = m_list.count();
    ::SendMessageA(progress, PBM_SETRANGE32, 0, std::max(count - 1, 0));
    const GFile avi{LPCSTR(m_aviPath)};

    ClipCompression::Calls calls;
    calls.progress = [&](int item, int items)
    {
        char text[1200];
        // For item 3 of 12 the title shows 3 * 100 / 12 = 25%, and the bar stands at 2 in its
        // range of 0 to 11.
        std::snprintf(text, sizeof text, "%s %i%%", avi.get_name().c_str(), item * 100 / items);
        ::SetWindowTextA(m_hWnd, text);
        ::SendMessageA(progress, PBM_SETPOS, WPARAM(item > 0 ? item - 1 : 0), 0);
        ::SendMessageA(list, LB_SETSEL, FALSE, -1);
        ::SendMessageA(list, LB_SETSEL, TRUE, item);
        ::SendMessageA(list, LB_SETANCHORINDEX, WPARAM(item), 0);
        // Sent after the selection and anchor are set, so OnPreview has shown this very item by
        // the time the call returns.
        SendMessage(WM_CLIP_PREVIEW, 0, kFromWorker);
    };
    calls.load = [&](const GFile&) -> PixelMap*
    {
        // Takes the image of the last preview and ignores the file passed in, so progress must
        // have run for the same item. The run gets its own copy, because the next preview assigns
        // m_previewPlace again.
        auto* shown = dynamic_cast<PixelMap*>(m_previewPlace.get(true));
        return shown ? new PixelMap(*shown) : nullptr;
    };
    calls.skipUnreadable = [&](const GFile& item)
    { return ask(WithPath(IDS_CANT_LOAD_IMAGE, item.c_str()), MB_YESNO | MB_ICONSTOP) == IDYES; };
    calls.replace = [&](const GFile& path)
    { return ask(WithPath(IDS_REPLACE_AVI, path.c_str()), MB_YESNO | MB_ICONQUESTION) == IDYES; };
    calls.say = [&](const std::string& text) { ask(text, MB_OK | MB_ICONSTOP); };
    calls.stop = &m_stop;
    // The previews change the dialog's options while the run goes on.
    const GAVICompressionOptions options = m_options;
    int written = 0;
    const ClipCompression::Ending ending =
        ClipCompression::Run(m_list.items(), m_resize, options, avi, calls, &written);
    ::SendMessageA(progress, PBM_SETPOS, WPARAM(std::max(count - 1, 0)), 0);
    ::SetWindowTextA(m_hWnd, title);
    ::ShowWindow(progress, SW_HIDE);
    // This must be posted: OnRunEnded waits for this thread to end, so a sent message would leave
    // each thread waiting for the other.
    PostMessage(WM_CLIP_RUN_ENDED, WPARAM(ending), LPARAM(written));
}
