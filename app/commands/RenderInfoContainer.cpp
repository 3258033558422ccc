/*
 * Shows the progress of a final rendering in a child window: frame, view port, current task, times
 * and memory. Static call-backs gather the figures, write them into the dialog's members under one
 * lock and send a message; the handlers copy the members under the same lock and then fill the
 * controls. An atomic flag lets the call-backs return early while no window is up, and a current
 * pointer guarded by the lock leads them to the dialog. Opening sets the pointer, builds the
 * windows and only then raises the flag; closing clears both before the window is destroyed.
 */
#include "app/commands/RenderInfoContainer.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/Locks.h"
#include "image/GTools.h"
#include "platform/sysinfo.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/viewbase/RenderingProgress.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace
{
/// Where the window opens, and what it adds to the dialog's size.
constexpr int kLeft = 485, kTop = 0, kExtraWidth = 10, kExtraHeight = 30;
constexpr DWORD kWindowStyle = 0x40C00000; // child with a caption
constexpr UINT kSecondsPeriod = 1000;
constexpr UINT kCancelPeriod = 150;
// Milliseconds a progress report waits for the GUI thread before the rendering goes on without it.
constexpr UINT kSendBound = 500;
// The task bar ends at 99 because a report of 100 is not drawn: it clears the bar and the text.
constexpr int kTaskRange = 99;
constexpr size_t kLongProjectName = 30;
constexpr size_t kProjectTail = 25;
constexpr double kBytesPerMegabyte = 1e6;

// Atomic because the call-backs test it before they take the lock.
std::atomic<bool> gActive{false};
RenderInfoContainer* gCurrent = nullptr; // under the progress lock

GMutex& ProgressLock()
{
    // Allocated once and not deleted, so a call-back that comes late in the program's shutdown
    // still finds a valid lock.
    static GMutex* const lock = new GMutex;
    return *lock;
}

/// The lock, held for a scope.
struct Held
{
    Held() { ProgressLock().lock(); }
    ~Held() { ProgressLock().unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// Call with the lock held, as it reads gCurrent. Null when there is no container or its dialog has
// no window yet.
HWND DialogWindow()
{
    return gCurrent ? gCurrent->dialog().GetSafeHwnd() : nullptr;
}

GString Number(long n)
{
    GString text;
    text.format("%ld", n);
    return text;
}

GString MemoryText(SIZE_T total, SIZE_T available)
{
    GString text;
    // The amount in use. The min keeps the unsigned subtraction from wrapping if more is reported
    // available than in total. 8,000,000 bytes with 3,000,000 available give "5.0 Mb".
    text.format("%3.1f Mb", double(total - std::min(total, available)) / kBytesPerMegabyte);
    return text;
}
} // namespace

// ---------------------------------------------------------------- the bars

BEGIN_MESSAGE_MAP(RenderInfoProgressBar, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

void RenderInfoProgressBar::SetRange(int low, int high)
{
    m_low = low;
    // A high end below the low one is raised to it, because std::clamp in SetPos needs low <=
    // high. The old position is then clamped into the new range.
    m_high = std::max(high, low);
    SetPos(m_pos);
}

void RenderInfoProgressBar::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_low, m_high);
    // Before the control is bound to a window only the value is stored; the first paint then uses
    // it.
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void RenderInfoProgressBar::OnPaint()
{
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    const int span = m_high - m_low;
    // A range of 0 to 10 at position 3 in a bar 200 wide fills 200 * 3 / 10 = 60. An empty range
    // draws no bar, which also avoids dividing by zero.
    const int w = span > 0 ? int(long(r.right - r.left) * (m_pos - m_low) / span) : 0;
    if (w > 0)
        dc.FillSolidRect(r.left, r.top, w, r.bottom - r.top, RGB(0, 0, 128));
    dc.Draw3dRect(&r, RGB(128, 128, 128), RGB(255, 255, 255));
}

// ---------------------------------------------------------------- call-backs

/// The call-backs of the window; each checks that a window listens.
struct RenderInfoCallbacks
{
    static void FrameChanged(GCallBackReason, void* info, void*)
    {
        if (!gActive)
            return;
        auto* change = static_cast<MovieController::Reason_BaseInfo*>(info);
        // Held across both the lookup and the post: close() clears gCurrent under this lock before
        // it destroys the window, so a handle found here is still valid when the message is
        // posted.
        Held held;
        if (HWND w = DialogWindow(); w && change)
            ::PostMessageA(w, CRenderingInfoDialog::kNextFrameMessage, WPARAM(change->new_frame),
                           0);
    }

    static void PartBegins(GCallBackReason, void* info, void*)
    {
        if (!gActive)
            return;
        // The camera is needed for everything below, so a report without one is dropped before the
        // lock is taken.
        auto* part = static_cast<Camera::PartInfo*>(info);
        if (!part || !part->camera)
            return;
        Camera& c = *part->camera;
        Held held;
        if (!gCurrent)
            return;
        CRenderingInfoDialog& d = gCurrent->dialog();
        d.m_part_x = int(part->part_x);
        d.m_part_y = int(part->part_y);
        d.m_split_x = int(c.get_viewport_parts_by_x());
        d.m_split_y = int(c.get_viewport_parts_by_y());
        // A camera without a label gives null, which must not reach the string.
        d.m_viewport = c.get_label() ? c.get_label() : "";
        static const unsigned types[] = {IDS_RI_SKELETON, IDS_RI_WIREFRAME, IDS_RI_FLAT};
        // Types 0, 1 and 2 index the table; any other value, negative ones included, shows as
        // Phong, so the index stays in range.
        const int t = c.get_viewport_rendering_type();
        d.m_render_type = GString(g_hAppModule, t >= 0 && t < 3 ? types[t] : IDS_RI_PHONG);
        unsigned long w = 0, h = 0;
        c.get_viewport_resolution(&w, &h);
        d.m_width = Number(long(w));
        d.m_height = Number(long(h));
        d.m_fields = c.get_field_rendering();
        d.m_render_fields = GString(g_hAppModule, d.m_fields ? IDS_RI_YES : IDS_RI_NO);
        // Rebuilt for each part, so formats of the camera before do not linger in the list.
        d.m_outputs.clear();
        const CameraOutputFormatList& formats = c.output_formats();
        for (long i = 0; i < formats.getCount(); ++i)
            d.m_outputs.push_back(formats.item(i)->get_filename().c_str());
        d.m_aspect.format("%.2f", c.get_pixel_aspect_ratio());
        d.m_antialiasing = c.get_anti_alias() ? Number(c.get_anti_alias_resize())
                                              : GString(g_hAppModule, IDS_RI_NO);
        // Until a first view is counted there is no finished recording to time, and the question
        // marks stay.
        if (d.m_done != 0 && c.GetWVP(0))
            d.m_last_frame_time =
                CRenderingInfoDialog::TimeText(long(GRecorder::LastRecordingTime()));
        // The part travels with its message: parts begun before the window
        // got to the first are each counted once.
        if (HWND wnd = d.GetSafeHwnd())
            ::PostMessageA(wnd, CRenderingInfoDialog::kViewPortInfoMessage,
                           MAKEWPARAM(WORD(d.m_part_x), WORD(d.m_part_y)),
                           MAKELPARAM(WORD(d.m_split_x), WORD(d.m_split_y)));
    }

    /// View-port reason 3 and projector reasons 3 and 4.
    static void Ends(GCallBackReason reason, void*, void* all)
    {
        if (!gActive)
            return;
        Held held;
        // Goes to the container, not the dialog. The registered data pointer becomes the flag:
        // non-null asks to close at once, null to close only when all frames are done.
        if (gCurrent && gCurrent->GetSafeHwnd())
            ::PostMessageA(gCurrent->GetSafeHwnd(), CRenderingInfoDialog::kCloseMessage,
                           WPARAM(all != nullptr), 0);
        (void)reason;
    }

    static void Progress(GCallBackReason, void* info, void*)
    {
        if (!gActive)
            return;
        auto* report = static_cast<RenderingProgress::Info*>(info);
        HWND target = nullptr;
        {
            Held held;
            // The flag is tested again because the window may have closed while this thread waited
            // for the lock.
            if (!gActive || !gCurrent || !report)
                return;
            CRenderingInfoDialog& d = gCurrent->dialog();
            d.m_task_text = report->text ? report->text : "";
            d.m_progress = report->percent;
            target = d.GetSafeHwnd();
        }
        // No blocking send while the lock is held: the GUI thread may be
        // waiting for it.
        if (target)
        {
            // The wait is bounded, so a busy GUI thread delays the rendering by at most about half
            // a second per report. The text and percentage stay in the dialog either way.
            DWORD_PTR result = 0;
            ::SendMessageTimeoutA(target, CRenderingInfoDialog::kUpdateCurrentMessage, 0, 0,
                                  SMTO_NORMAL, kSendBound, &result);
        }
    }
};

namespace
{
/// Data pointers that tell the end call-back whether to close at once.
char gAll = 1;
} // namespace

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CRenderingInfoDialog, GDialog)
ON_BN_CLICKED(IDC_RI_CANCEL, OnRicancel)
ON_WM_TIMER()
ON_MESSAGE(CRenderingInfoDialog::kNextFrameMessage, OnRINextFrame)
ON_MESSAGE(CRenderingInfoDialog::kViewPortInfoMessage, OnRIViewPortInfo)
ON_MESSAGE(CRenderingInfoDialog::kUpdateCurrentMessage, OnRIUpdateCurrent)
END_MESSAGE_MAP()

CRenderingInfoDialog::CRenderingInfoDialog(CWnd* parent)
    : GDialog(g_hAppModule, unsigned(IDD_RENDERING_INFO), parent)
{
    m_last_frame_time = "??:??:??";
    // Registered for the dialog's whole life. Reports that arrive before the window is up are
    // turned away by the active flag.
    MovieController::RegisterCallback(MovieController::frame_changed,
                                      &RenderInfoCallbacks::FrameChanged, nullptr);
    Projector_Manager::RegisterCallback(Projector_Manager::part_begins,
                                        &RenderInfoCallbacks::PartBegins, nullptr);
    RenderingProgress::RegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                        &RenderInfoCallbacks::Progress, nullptr);
}

CRenderingInfoDialog::~CRenderingInfoDialog()
{
    // Reason, function and data pointer repeat those of the registration, since together they name
    // the entry to remove.
    MovieController::UnRegisterCallback(MovieController::frame_changed,
                                        &RenderInfoCallbacks::FrameChanged, nullptr);
    Projector_Manager::UnRegisterCallback(Projector_Manager::part_begins,
                                          &RenderInfoCallbacks::PartBegins, nullptr);
    RenderingProgress::UnRegisterCallback(RenderingProgress::Reason_RenderingInformationRefresh,
                                          &RenderInfoCallbacks::Progress, nullptr);
    gActive = false;
    RenderingProgress::isFinalRendering = false;
}

bool CRenderingInfoDialog::isOn()
{
    return gActive;
}

BOOL CRenderingInfoDialog::OnInitDialog()
{
    // The base runs first, so the controls exist before the two bars are bound to them.
    GDialog::OnInitDialog();
    m_total.SubclassDlgItem(IDC_RI_TOTAL_PROGRESS, this);
    m_task.SubclassDlgItem(IDC_RI_TASK_PROGRESS, this);
    set_text(IDC_RI_TIME, "??:??:??");
    set_text(IDC_RI_TIME_REMAINING, "??:??:??");
    set_text(IDC_RI_LAST_FRAME_TIME, "??:??:??");
    return TRUE;
}

void CRenderingInfoDialog::set_text(int id, const char* text)
{
    // May be called without a window; the text is then simply dropped.
    if (GetSafeHwnd())
        SetDlgItemText(id, text);
}

int CRenderingInfoDialog::FramesToRender(int from, int to, int every, int mode)
{
    // Frames 0 to 10 with every third rendered: span 11, step 3, (11 + 2) / 3 = 4, that is 0, 3, 6
    // and 9. Mode 1 gives one frame whatever the range, and a range that ends before it starts
    // gives 0. The wide type keeps the span of extreme ints from overflowing.
    const long long span = mode == 1 ? 1 : std::max(0LL, (long long)to - from + 1);
    const long long step = std::max(every, 1);
    return int((span + step - 1) / step);
}

GString CRenderingInfoDialog::TimeText(long seconds)
{
    // A negative time counts as zero. 3725 seconds split into 1 hour, 2 minutes and 5 seconds.
    seconds = std::max(seconds, 0L);
    GString text;
    text.format(GString(g_hAppModule, IDS_RI_TIME_FORMAT).c_str(), seconds / 3600,
                (seconds / 60) % 60, seconds % 60);
    // Drops a single leading zero, so a format that writes "01:02:05" is shown as "1:02:05".
    if (text.c_str()[0] == '0')
        return GString(text.c_str() + 1);
    return text;
}

GString CRenderingInfoDialog::ShortProjectName(const char* name)
{
    // Keeps the part up to the first separator and the last 25 characters, the latter cut back to
    // start at a separator. C:\Work\Scenes\Garden\Spring\Final.dat has 38 characters; its tail
    // "s\Garden\Spring\Final.dat" loses the "s", which gives C:\...\Garden\Spring\Final.dat. A
    // name without separators becomes "..." and its last 25 characters.
    const std::string whole = name ? name : "";
    if (whole.size() <= kLongProjectName)
        return GString(whole.c_str());
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    const auto first = std::find_if(whole.begin(), whole.end(), separator);
    const std::string head =
        first == whole.end() ? std::string() : std::string(whole.begin(), first + 1);
    std::string tail = whole.substr(whole.size() - kProjectTail);
    const auto cut = std::find_if(tail.begin(), tail.end(), separator);
    if (cut != tail.end())
        tail = std::string(cut, tail.end());
    return GString((head + "..." + tail).c_str());
}

void CRenderingInfoDialog::RISetFrameRange(int from, int to, int every, int mode, int cameras,
                                           const CString& project)
{
    m_every = std::max(every, 1);
    // Zero cameras means the active ones. The floor of 1 below keeps the product of frames and
    // cameras from being zero for lack of a camera.
    m_cameras = cameras ? cameras : Camera::GetActiveCamerasNumber();
    m_cameras = std::max(m_cameras, 1);
    m_frames = FramesToRender(from, to, every, mode);
    MovieController* mc = MovieController::Get();
    set_text(IDC_RI_TOTAL, Number(mc ? mc->getFrameCount() : 0).c_str());
    set_text(IDC_RI_OF, Number(m_frames).c_str());
    set_text(IDC_RI_EVERY, Number(m_every).c_str());
    m_total.SetRange(0, m_frames);
    m_task.SetRange(0, kTaskRange);
    show_statistics();
    show_memory();
    set_text(IDC_RI_PROJECT, ShortProjectName(LPCSTR(project)).c_str());
    m_done = 0;
    m_progress = 0;
    m_part_x = m_part_y = 0;
    m_split_x = m_split_y = 1;
    // A zero stamp means that no part has been timed yet, so the first part sets a start and adds
    // no duration.
    m_previous_stamp = m_last_stamp = 0;
    m_total_time = 0;
    // Zero also tells the next frame message to start the seconds timer.
    m_seconds = 0;
    m_frame_number = mc ? int(mc->getCurrentFrame()) : 0;
    for (int id : {IDC_RI_SPLIT, IDC_RI_SPLIT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
}

void CRenderingInfoDialog::show_statistics()
{
    long objects = 0;
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* o = it.object();
        // Cameras and lights have lines of their own, and auxiliary objects are not shown at all.
        if (o && !dynamic_cast<Camera*>(o) && !dynamic_cast<LightSource*>(o) && !o->auxiliary())
            ++objects;
    }
    // The figure is one less than the count, but not below 0: 5 counted objects show as 4.
    set_text(IDC_RI_OBJECTS, Number(std::max(objects - 1, 0L)).c_str());
    set_text(IDC_RI_LIGHTS, Number(ShadingLight::getCount()).c_str());
    set_text(IDC_RI_CAMERAS, Number(Camera::GetActiveCamerasNumber()).c_str());
}

void CRenderingInfoDialog::show_memory()
{
    MEMORYSTATUS status = {};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    set_text(IDC_RI_MEMORY_PHYSICAL, MemoryText(status.dwTotalPhys, status.dwAvailPhys).c_str());
    set_text(IDC_RI_MEMORY_VIRTUAL,
             MemoryText(status.dwTotalVirtual, status.dwAvailVirtual).c_str());
}

LRESULT CRenderingInfoDialog::OnRINextFrame(WPARAM frame, LPARAM)
{
    m_frame_number = int(frame);
    // The clock starts with the first frame message, not with the opening of the window.
    if (m_seconds == 0)
        SetTimer(kSecondsTimer, kSecondsPeriod, nullptr);
    GString done;
    // m_done counts finished views, one per camera and frame. With 3 cameras, 7 views make 2 whole
    // frames; the bar uses the same figure.
    done.format("%d", m_done / std::max(m_cameras, 1));
    set_text(IDC_RI_DONE, done.c_str());
    set_text(IDC_RI_FRAME, Number(m_frame_number).c_str());
    if (m_done != 0)
        m_total.SetPos(m_done / std::max(m_cameras, 1));
    show_memory();
    return 0;
}

void CRenderingInfoDialog::OnTimer(UINT_PTR id)
{
    if (id == kSecondsTimer)
    {
        // Counts timer ticks, so the time shown is only as exact as the timer messages are.
        ++m_seconds;
        set_text(IDC_RI_TIME, TimeText(m_seconds).c_str());
    }
    else if (id == kCancelTimer)
        OnRicancel();
}

LRESULT CRenderingInfoDialog::OnRIViewPortInfo(WPARAM part, LPARAM split)
{
    m_previous_stamp = m_last_stamp;
    m_last_stamp = get_rend_time();
    if (m_previous_stamp)
    {
        // The time from part to part adds up, and dividing by the finished views gives an average
        // per view, however many parts a view has. With 2 cameras, 10 frames, 5 views done and 50
        // seconds spent, the average is 10 and the 15 views left show 150 seconds. Before the
        // first view is done the average is 0.
        m_total_time += long(diff_rend_time(m_last_stamp, m_previous_stamp));
        const long average = m_done ? m_total_time / m_done : 0;
        set_text(IDC_RI_TIME_REMAINING,
                 TimeText(long(m_cameras) * m_frames - m_done > 0
                              ? (long(m_cameras) * m_frames - m_done) * average
                              : 0)
                     .c_str());
    }
    MovieController* mc = MovieController::Get();
    const bool second_field = mc && mc->getCurrentField() == GAnimationTrack::second_field;
    GString viewport, type, width, height, antialiasing, fields, aspect, last;
    std::vector<GString> outputs;
    bool rendering_fields = false;
    // The part and split come from the message, not from the members, which a later part may
    // already have overwritten.
    const int part_x = LOWORD(part), part_y = HIWORD(part);
    const int split_x = LOWORD(split), split_y = HIWORD(split);
    {
        // Copies everything in one go, so the controls are filled without the lock and the
        // rendering does not wait for them.
        Held held;
        // A view counts once, at its last part: for a 2 by 2 split that is part (1, 1). With field
        // rendering each frame passes twice, so only the second field counts.
        if (part_x + 1 == split_x && part_y + 1 == split_y && (!m_fields || second_field))
            ++m_done;
        viewport = m_viewport;
        type = m_render_type;
        width = m_width;
        height = m_height;
        antialiasing = m_antialiasing;
        fields = m_render_fields;
        aspect = m_aspect;
        last = m_last_frame_time;
        outputs = m_outputs;
        rendering_fields = m_fields;
    }
    GString frame = Number(m_frame_number);
    if (rendering_fields)
    {
        GString marked;
        marked.format(GString(g_hAppModule, second_field ? IDS_RI_ODD : IDS_RI_EVEN).c_str(),
                      frame.c_str());
        frame = marked;
    }
    set_text(IDC_RI_FRAME, frame.c_str());
    set_text(IDC_RI_VIEWPORT, viewport.c_str());
    set_text(IDC_RI_RENDER_TYPE, type.c_str());
    set_text(IDC_RI_WIDTH, width.c_str());
    set_text(IDC_RI_HEIGHT, height.c_str());
    set_text(IDC_RI_ANTIALIASING, antialiasing.c_str());
    set_text(IDC_RI_FIELDS, fields.c_str());
    set_text(IDC_RI_ASPECT, aspect.c_str());
    set_text(IDC_RI_LAST_FRAME_TIME, last.c_str());
    const bool several = split_x > 1 || split_y > 1;
    if (several)
    {
        GString part;
        part.format(GString(g_hAppModule, IDS_RI_SPLIT_PART).c_str(), part_x + 1, part_y + 1,
                    split_x, split_y);
        set_text(IDC_RI_SPLIT, part.c_str());
    }
    // The split line is of use only for a view in several parts, so it is hidden again when the
    // next camera has just one.
    for (int id : {IDC_RI_SPLIT, IDC_RI_SPLIT_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(several ? SW_SHOW : SW_HIDE);
    GString done;
    done.format("%d", m_done / std::max(m_cameras, 1));
    set_text(IDC_RI_DONE, done.c_str());
    m_total.SetPos(m_done / std::max(m_cameras, 1));
    // Emptied first, or the outputs would pile up with each part.
    SendDlgItemMessage(IDC_RI_OUTPUTS, LB_RESETCONTENT, 0, 0);
    for (const GString& o : outputs)
        SendDlgItemMessage(IDC_RI_OUTPUTS, LB_ADDSTRING, 0, LPARAM(o.c_str()));
    return 0;
}

LRESULT CRenderingInfoDialog::OnRIUpdateCurrent(WPARAM, LPARAM)
{
    GString text;
    double progress = 0;
    {
        Held held;
        text = m_task_text;
        progress = m_progress;
        // The finished task is cleared within the same lock as the copy, so a report of the next
        // task that comes in between is not wiped out.
        if (m_progress == 100)
        {
            m_task_text.clear();
            m_progress = 0;
        }
    }
    if (progress == 100)
    {
        set_text(IDC_RI_TASK, "");
        m_task.SetPos(0);
        return 0;
    }
    GString shown;
    // Kinds 1 and 2 put a prefix before the reported text; for any other the text stands alone.
    const int kind = RenderingProgress::RI_TypeOf_Rendering;
    if (kind == 1)
        shown = GString(g_hAppModule, IDS_RI_ENVIRONMENT);
    else if (kind == 2)
        shown = GString(g_hAppModule, IDS_RI_SHADOW_MAP);
    shown += text;
    set_text(IDC_RI_TASK, shown.c_str());
    m_task.SetPos(int(progress));
    return 0;
}

void CRenderingInfoDialog::OnRicancel()
{
    // Serves both the button and the timer. Stopping the timer first means that a try which
    // succeeds leaves none running, and one that does not starts it anew below.
    KillTimer(kCancelTimer);
    WorldViewPort::CancelRendering();
    GTools::InterruptedInRenderInfo = true;
    // The rendering has not taken note of the cancel yet, so the window stays and the request is
    // repeated every 150 milliseconds until it has.
    if (ViewPortSettings::RenderingRunning() && !WorldViewPort::RenderingWasCanceled())
    {
        SetTimer(kCancelTimer, kCancelPeriod, nullptr);
        return;
    }
    if (gActive)
        if (RenderInfoContainer* container = RenderInfoContainer::Get())
            container->close();
}

// ---------------------------------------------------------------- the window

IMPLEMENT_DYNCREATE(RenderInfoContainer, CMDIChildWnd)

BEGIN_MESSAGE_MAP(RenderInfoContainer, CMDIChildWnd)
ON_MESSAGE(CRenderingInfoDialog::kCloseMessage, OnCloseRIWindow)
END_MESSAGE_MAP()

RenderInfoContainer::RenderInfoContainer()
{
    // The address of gAll marks the reasons that close the window at once. frame_finished is
    // registered with null, so it closes only after the last view.
    ViewPortSettings::RegisterCallback(ViewPortSettings::Reason_RenderingCanceled,
                                       &RenderInfoCallbacks::Ends, &gAll);
    Projector_Manager::RegisterCallback(Projector_Manager::output_check_failed,
                                        &RenderInfoCallbacks::Ends, &gAll);
    Projector_Manager::RegisterCallback(Projector_Manager::frame_finished,
                                        &RenderInfoCallbacks::Ends, nullptr);
}

RenderInfoContainer::~RenderInfoContainer()
{
    ViewPortSettings::UnRegisterCallback(ViewPortSettings::Reason_RenderingCanceled,
                                         &RenderInfoCallbacks::Ends, &gAll);
    Projector_Manager::UnRegisterCallback(Projector_Manager::output_check_failed,
                                          &RenderInfoCallbacks::Ends, &gAll);
    Projector_Manager::UnRegisterCallback(Projector_Manager::frame_finished,
                                          &RenderInfoCallbacks::Ends, nullptr);
    // Taken only after the call-backs are unregistered, because Ends needs the same lock.
    Held held;
    gActive = false;
    // Another container may have become the current one, and it must keep its place.
    if (gCurrent == this)
        gCurrent = nullptr;
}

int RenderInfoContainer::CreateRenderInfo(int from, int to, int every, int mode, int cameras,
                                          CString project)
{
    {
        Held held;
        // One window at a time: a second request gets 0 and leaves the first untouched.
        if (gCurrent || gActive)
            return 0;
    }
    auto* container = new RenderInfoContainer;
    {
        Held held;
        // Set before the windows are built, so the call-backs find the container as soon as Create
        // raises the flag.
        gCurrent = container;
    }
    const int created = container->Create(from, to, every, mode, cameras, project);
    if (!created)
    {
        Held held;
        gCurrent = nullptr;
        if (!container->GetSafeHwnd())
            delete container;
    }
    return created;
}

RenderInfoContainer* RenderInfoContainer::Get()
{
    Held held;
    return gCurrent;
}

int RenderInfoContainer::Create(int from, int to, int every, int mode, int cameras,
                                const CString& project)
{
    // The window is an MDI child, so it cannot be made unless the main window is an MDI frame.
    auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!frame)
        return 0;
    const GString title(g_hAppModule, IDS_RI_TITLE);
    if (!CMDIChildWnd::Create(nullptr, title.c_str(), kWindowStyle, rectDefault, frame))
        return 0;
    if (!m_dialog.Create(g_hAppModule, unsigned(IDD_RENDERING_INFO), this))
        return 0;
    // Raised only when both windows exist; until then the call-backs return at their first test.
    gActive = true;
    RenderingProgress::isFinalRendering = true;
    // Clears the mark a cancelled earlier rendering may have left.
    GTools::InterruptedInRenderInfo = false;
    RECT r;
    // The frame takes its size from the dialog: 400 by 300 becomes 410 by 330. The dialog then
    // moves to the corner of the frame's client area.
    m_dialog.GetWindowRect(&r);
    ::SetWindowPos(GetSafeHwnd(), HWND_TOP, kLeft, kTop, r.right - r.left + kExtraWidth,
                   r.bottom - r.top + kExtraHeight, SWP_SHOWWINDOW);
    m_dialog.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    m_dialog.RISetFrameRange(from, to, every, mode, cameras, project);
    return 1;
}

void RenderInfoContainer::Modify(int frames, int done)
{
    if (!gActive)
        return;
    CRenderingInfoDialog& d = m_dialog;
    d.m_frames = frames;
    d.set_text(IDC_RI_TOTAL, Number(frames).c_str());
    d.set_text(IDC_RI_OF, Number(frames).c_str());
    d.m_total.SetRange(0, frames);
    d.m_total.SetPos(done);
    {
        Held held;
        // `done` is in whole frames while the member counts views: 4 frames with 2 cameras are 8.
        d.m_done = done * d.m_cameras;
    }
    d.show_statistics();
    // Must stay the last step, as closing can destroy this object and the dialog with it.
    if (frames == done)
        OnCloseRIWindow(1, 0);
}

LRESULT RenderInfoContainer::OnCloseRIWindow(WPARAM all, LPARAM)
{
    const CRenderingInfoDialog& d = m_dialog;
    // Unless told to close at once, waits for the full count: 10 frames with 2 cameras close at 20
    // views. With no frames or no cameras the count does not close the window.
    if (!all && !(d.m_frames != 0 && d.m_cameras != 0 && d.m_frames * d.m_cameras == d.m_done))
        return 0;
    close();
    return 0;
}

// MFC deletes a frame object when its window is destroyed, so neither this method nor its callers
// may touch a member afterwards.
void RenderInfoContainer::close()
{
    // The timers belong to the dialog's window, so they are stopped while it still exists.
    m_dialog.KillTimer(CRenderingInfoDialog::kSecondsTimer);
    m_dialog.KillTimer(CRenderingInfoDialog::kCancelTimer);
    {
        // Flag and pointer change together under the lock, so a call-back that was waiting for it
        // finds no container and leaves.
        Held held;
        gActive = false;
        RenderingProgress::isFinalRendering = false;
        if (gCurrent == this)
            gCurrent = nullptr;
    }
    // Not under the lock: the dialog's end waits for a progress call-back
    // that may be waiting for the lock.
    MDIDestroy();
}
