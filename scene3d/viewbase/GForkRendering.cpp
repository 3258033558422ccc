/*
 * Draws one picture as strips of columns, each by its own renderer, shared out over several
 * threads. run() numbers the rendering, builds the renderers and enters main_function, whose
 * thread is itself one of the workers. Workers take strips by advancing m_nextStrip through
 * m_order. Another rendering can be given to lead: the same workers draw its strips first while
 * this one prepares, and m_stateLock with m_stateChanged guards the opening of the own strips and
 * the lead's end. Figures of finished runs are kept under gStripTimesLock. OnePathCriticalSection,
 * at the end, lets one path through per drawing of a viewport.
 */
#include "scene3d/viewbase/GForkRendering.h"

#include "math/PictureRaster.h"

#include "base/ScopeExit.h"
#include "gui/application/GWinApp.h"
#include "image/GTools.h"
#include "platform/sysinfo.h"
#include "render/GRenderer.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

int GForkRendering::m_CPUNumber = 0;

GForkRendering::GForkRendering() : m_renderers(10, 10, true) {}

GForkRendering::~GForkRendering() = default;

int GForkRendering::get_rendering_threads_count() const
{
    // A nonzero m_CPUNumber replaces the system's count for every rendering, as the field is
    // static.
    if (m_CPUNumber != 0)
        return m_CPUNumber;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? int(info.dwNumberOfProcessors) : 1;
}

int GForkRendering::get_strips_count() const
{
    return get_rendering_threads_count();
}

// More strips than threads even out unequal work, but narrow strips are avoided. With 8 threads,
// 1920 columns give min(32, 60) = 32 strips, 640 give 20, and 100 give min(32, 3) = 3, raised to 8
// so that each thread can have one.
int GForkRendering::BalancedStripsCount(int threads, int columns)
{
    constexpr int kStripsPerThread = 4;
    constexpr int kNarrowestStrip = 32;
    if (threads <= 1)
        return 1;
    return std::max(threads, std::min(kStripsPerThread * threads, columns / kNarrowestStrip));
}

void GForkRendering::set_interrupt_function(GRenderer&) {}

bool GForkRendering::prepare()
{
    return true;
}

void GForkRendering::prepare_main_thread() {}

// Counterpart of prepare_main_thread, skipped when the preparation was refused or a strip of the
// rendering's own threw on the main thread; finalize_main_thread runs in those cases too. For a
// leading rendering both may run on a worker, the one that ended the last strip.
void GForkRendering::relax_main_thread() {}

void GForkRendering::finalize_main_thread()
{
    m_renderers.free_all();
}

void GForkRendering::set_projector_info(const ProjectorInfo& info)
{
    m_view.view = info;
    // Until a whole picture is set on its own, the view is taken as the whole, so the two stay
    // equal.
    if (!(m_flags & InitialSet))
        m_view.whole = info;
}

void GForkRendering::set_initial_projector_info(const ProjectorInfo& info)
{
    m_view.whole = info;
    m_flags |= InitialSet;
}

void GForkRendering::set_view(const ViewRequest& request)
{
    m_view = request;
    m_flags |= InitialSet | FieldSet;
}

void GForkRendering::set_window(int x, int y, int width, int height)
{
    // One size of 0 or less clears all four values, so a test of m_window[2] alone tells later
    // whether a window is set.
    const bool whole = width <= 0 || height <= 0;
    m_window[0] = whole ? 0 : x;
    m_window[1] = whole ? 0 : y;
    m_window[2] = whole ? 0 : width;
    m_window[3] = whole ? 0 : height;
}

int GForkRendering::strip_columns() const
{
    return m_window[2] > 0 ? m_window[2] : int(m_view.view.getXResolution());
}

void GForkRendering::StripOf(int columns, int n, int i, int& start, int& width)
{
    PictureRaster::StripColumns(columns, n, i, start, width);
}

// The n strips fall into parts of q = ceil(n / w), and within a part the widths shrink, so the
// strips handed out last are the narrow ones and the threads finish close together. For n = 8, w =
// 2 the weights are 4 3 2 1 4 3 2 1, in all 20; 200 columns give widths 40 30 20 10 40 30 20 10.
void GForkRendering::HandedStripOf(int columns, int n, int workers, int i, int& start, int& width)
{
    const int w = std::clamp(workers, 1, std::max(n, 1));
    if (w <= 1)
    {
        StripOf(columns, n, i, start, width);
        return;
    }
    const long long q = (n + w - 1) / w;
    // The weights of the strips before strip k: strip k weighs its part's
    // rounds left, itself included.
    auto weightsBefore = [q](long long k)
    {
        const long long parts = k / q, rest = k % q;
        return parts * q * (q + 1) / 2 + rest * q - rest * (rest - 1) / 2;
    };
    // Never 0 here: w above 1 needs n of at least 2.
    const long long total = weightsBefore(n);
    const long long X = columns;
    start = int(X * weightsBefore(i) / total);
    // The end is computed just as the next strip's start is, so rounding leaves no gap or overlap,
    // and the last strip ends at columns.
    width = int(X * weightsBefore(i + 1) / total) - start;
}

// Takes the first strip of every part, then the second of every part, and so on, which puts the
// widest of HandedStripOf first. For n = 7 and 3 workers q is 3 and the order is 0 3 6 1 4 2 5;
// the short last part just drops out of the later rounds.
std::vector<int> GForkRendering::HandOutOrder(int n, int workers)
{
    std::vector<int> order;
    if (n <= 0)
        return order;
    const int w = std::clamp(workers, 1, n);
    const int q = (n + w - 1) / w;
    order.reserve(size_t(n));
    for (int round = 0; round < q; ++round)
        for (int i = round; i < n; i += q)
            order.push_back(i);
    return order;
}

ProjectorInfo GForkRendering::StripInfo(const ProjectorInfo& whole, int start, int width)
{
    return PictureRaster::StripView(whole, start, width);
}

void GForkRendering::build_renderers()
{
    const int n = std::max(get_strips_count(), get_rendering_threads_count());
    m_count = n > 0 ? n : 1;
    m_renderers.free_all();
    // As many threads as the run hands the strips to.
    const int workers = separate_rendering_threads()
                            ? std::min(m_count, std::max(1, get_rendering_threads_count()))
                            : 1;
    // The worker count used here must match the one begin_strips gives to HandOutOrder; otherwise
    // q differs and wide strips could come late in the order.
    for (int i = 0; i < m_count; ++i)
    {
        int start, width;
        HandedStripOf(strip_columns(), m_count, workers, i, start, width);
        GRenderer* r = create_renderer();
        if (!r)
            continue;
        // Within a window the strip's start counts from the window's left edge, hence the added
        // m_window[0].
        r->setProjectorInfo(m_window[2] > 0
                                ? PictureRaster::WindowView(m_view.view, m_window[0] + start,
                                                            m_window[1], width, m_window[3])
                                : StripInfo(m_view.view, start, width));
        r->set_full_projector_info(m_view.whole, GRenderer::PictureViewport);
        r->set_full_projector_info(m_view.view, GRenderer::FullViewport);
        if (m_flags & FieldSet)
            r->set_field_info(m_view.field);
        set_interrupt_function(*r);
        m_renderers.insert(r);
    }
}

namespace
{
std::atomic<unsigned> gLastForkRenderingNumber{0};
thread_local unsigned tForkRenderingDrawn = 0;
} // namespace

// Numbers the rendering and builds its strips without starting it. A leading rendering needs this
// call from its owner, since main_function builds nothing for it.
void GForkRendering::build_to_lead()
{
    // Never 0, which stands for a drawing outside any rendering.
    do
        m_number = ++gLastForkRenderingNumber;
    while (m_number == 0);
    build_renderers();
}

void GForkRendering::run()
{
    build_to_lead();
    if (separate_main_thread())
    {
        auto* thread = new GWinThread(&MainThreadFunction, this, CREATE_SUSPENDED);
        if (thread->m_hThread)
        {
            // The thread is created suspended so that this flag is set before it can end. Once it
            // is resumed the rendering may delete itself at any moment, so no member may be
            // touched after that.
            thread->m_bAutoDelete = TRUE;
            thread->ResumeThread();
            return;
        }
        delete thread;
    }
    MainThreadFunction(this);
}

unsigned GForkRendering::MainThreadFunction(void* fork)
{
    static_cast<GForkRendering*>(fork)->main_function();
    return 0;
}

namespace
{
std::mutex gStripTimesLock;
std::vector<double> gStripTimes;
double gStripsSpan = 0;
double gStripsSpans = 0;
constexpr size_t kKeptRuns = 256;
std::vector<GForkRendering::RunFigures> gRuns;
} // namespace

std::vector<GForkRendering::RunFigures> GForkRendering::TakeRuns()
{
    std::lock_guard<std::mutex> lock(gStripTimesLock);
    std::vector<RunFigures> runs;
    runs.swap(gRuns);
    return runs;
}

std::vector<double> GForkRendering::LastStripSeconds()
{
    std::lock_guard<std::mutex> lock(gStripTimesLock);
    return gStripTimes;
}

double GForkRendering::LastStripsSpan()
{
    std::lock_guard<std::mutex> lock(gStripTimesLock);
    return gStripsSpan;
}

double GForkRendering::StripsSpans()
{
    std::lock_guard<std::mutex> lock(gStripTimesLock);
    return gStripsSpans;
}

unsigned GForkRendering::CurrentRendering()
{
    return tForkRenderingDrawn;
}

void GForkRendering::draw_strip(int i)
{
    const auto start = std::chrono::steady_clock::now();
    // The outer number is put back even when render_strip throws, so a rendering drawn inside
    // another one leaves CurrentRendering() right for the rest of the outer strip.
    const unsigned outer = tForkRenderingDrawn;
    tForkRenderingDrawn = m_number;
    GScopeExit back([outer] { tForkRenderingDrawn = outer; });
    if (GRenderer* r = m_renderers.at(i))
        render_strip(*r);
    // No lock is needed: begin_strips sized the vector beforehand, and each strip writes its own
    // element.
    m_stripSeconds[size_t(i)] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

unsigned GForkRendering::ThreadFunction(void* fork)
{
    auto* f = static_cast<GForkRendering*>(fork);
    if (f->m_lead)
        f->m_lead->draw_leading_strips();
    // The leading strips may be finished before this rendering is prepared, so the thread waits
    // here until main_function opens the own strips.
    f->wait_own_strips();
    const int n = int(f->m_order.size());
    const double start = MrvThreadProcessorSeconds();
    // Strips are not dealt out beforehand: a thread that got quick ones simply comes back for
    // more.
    for (int k = f->m_nextStrip++; k < n; k = f->m_nextStrip++)
        f->draw_strip(f->m_order[size_t(k)]);
    // Measured from after the wait, so the figure leaves out the time spent on the leading
    // rendering.
    const double used = MrvThreadProcessorSeconds() - start;
    std::lock_guard<std::mutex> lock(f->m_processorLock);
    f->m_processor += used;
    return 0;
}

namespace
{
/// Waits for every thread, in groups the wait call accepts.
void WaitAll(const std::vector<HANDLE>& handles)
{
    constexpr size_t group = 64;
    for (size_t at = 0; at < handles.size(); at += group)
        GTools::WaitForMultipleObjectsWithInterupt(DWORD(std::min(group, handles.size() - at)),
                                                   handles.data() + at, TRUE);
}

double SecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void GForkRendering::lead_with(std::unique_ptr<GForkRendering> lead)
{
    m_lead = std::move(lead);
}

void GForkRendering::leading_ended() {}

void GForkRendering::wait_ended() const
{
    if (ended())
        return;
    std::unique_lock<std::mutex> lock(m_stateLock);
    m_stateChanged.wait(lock, [this] { return ended(); });
}

bool GForkRendering::begin_strips(int workers)
{
    if (!prepare())
        return false;
    // The strips are those built for this run.
    const int n = int(m_renderers.getCount());
    m_stripSeconds.assign(size_t(n), 0.0);
    m_nextStrip = 0;
    m_processor = 0;
    // The strip count is what m_renderers really holds, which is less than m_count when
    // create_renderer gave none for some strip.
    m_order = HandOutOrder(n, std::min(n, workers));
    return true;
}

void GForkRendering::note_run(double start, int threads)
{
    std::lock_guard<std::mutex> lock(gStripTimesLock);
    gStripTimes = m_stripSeconds;
    gStripsSpan = SecondsNow() - start;
    gStripsSpans += gStripsSpan;
    RunFigures run;
    // The dynamic type's name, so runs of different derived renderings can be told apart.
    run.kind = typeid(*this).name();
    run.threads = threads;
    run.strips = int(m_stripSeconds.size());
    run.span = gStripsSpan;
    run.processor = m_processor;
    for (double s : m_stripSeconds)
    {
        run.sum += s;
        run.longest = std::max(run.longest, s);
    }
    // The oldest run goes first, which bounds the list when nobody calls TakeRuns.
    if (gRuns.size() >= kKeptRuns)
        gRuns.erase(gRuns.begin());
    gRuns.push_back(run);
}

void GForkRendering::begin_leading(int workers)
{
    m_leadBegun = true;
    m_leadThreads = std::max(1, workers);
    const int threads = std::max(1, get_rendering_threads_count());
    m_leadRefused = !begin_strips(separate_rendering_threads() ? threads : 1);
    // A refused lead has no strips, so it ends a few lines below and its waiters are released
    // instead of waiting for strips nobody draws.
    if (m_leadRefused)
    {
        m_order.clear();
        m_stripSeconds.clear();
    }
    else
        prepare_main_thread();
    m_stripsEnded = 0;
    m_leadStart = SecondsNow();
    if (m_order.empty())
        end_leading();
}

void GForkRendering::draw_leading_strips()
{
    const int n = int(m_order.size());
    // With no strips begin_leading has already ended the lead.
    if (n == 0)
        return;
    const double start = MrvThreadProcessorSeconds();
    int ended = 0;
    for (int k = m_nextStrip++; k < n; k = m_nextStrip++)
    {
        try
        {
            draw_strip(m_order[size_t(k)]);
        }
        catch (...)
        {
            // The strips this thread ended before count too, or the lead
            // would never end and its waiters would wait for ever.
            if ((m_stripsEnded += ended + 1) == n)
                end_leading();
            throw;
        }
        ++ended;
    }
    {
        // The time is added before the strips are counted as ended, so whichever thread ends the
        // lead finds the full sum. The lock must be released by then, because end_leading takes it
        // again.
        std::lock_guard<std::mutex> lock(m_processorLock);
        m_processor += MrvThreadProcessorSeconds() - start;
    }
    // Exactly one thread reaches n: with 5 strips drawn 3 and 2, the sums are 3 and then 5. A
    // thread that drew none must not test the sum, or it could see 5 again and end the lead twice.
    if (ended > 0 && (m_stripsEnded += ended) == n)
        end_leading();
}

void GForkRendering::end_leading()
{
    {
        std::lock_guard<std::mutex> lock(m_processorLock);
        note_run(m_leadStart, m_leadThreads);
    }
    // Set up before the calls below so that waiters are woken even if one of them throws. The
    // store is made under m_stateLock, so wait_ended cannot miss it between its test and its
    // sleep.
    GScopeExit signal(
        [this]
        {
            {
                std::lock_guard<std::mutex> lock(m_stateLock);
                m_ended.store(true, std::memory_order_release);
            }
            m_stateChanged.notify_all();
        });
    if (!m_leadRefused)
        relax_main_thread();
    finalize_main_thread();
    leading_ended();
}

void GForkRendering::open_own_strips(bool none)
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Only the first opening counts. The closing call with none set therefore does not take
        // strips away from workers already drawing them.
        if (m_ownOpen)
            return;
        // Moves the counter past the last strip, so the woken workers find nothing to draw and
        // end.
        if (none)
            m_nextStrip = int(m_order.size());
        m_ownOpen = true;
    }
    m_stateChanged.notify_all();
}

void GForkRendering::wait_own_strips()
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    m_stateChanged.wait(lock, [this] { return m_ownOpen; });
}

void GForkRendering::main_function()
{
    // The strip threads live until every strip ended.
    std::vector<std::unique_ptr<GWinThread>> threads;
    std::vector<HANDLE> handles;
    const bool selfDelete = auto_delete();
    GScopeExit finish(
        [&]()
        {
            // Workers still running (a strip failed here) end before this
            // goes; a rendering given to lead this one ends first.
            open_own_strips(true);
            // The renderers and the lead are freed below, so no worker may still be using them.
            WaitAll(handles);
            if (m_lead)
            {
                // When this rendering's own preparation was refused the lead has not begun; it is
                // then drawn here, on this thread alone. After a normal run the two calls that
                // follow find nothing left to do.
                if (!m_lead->m_leadBegun)
                    m_lead->begin_leading(1);
                m_lead->draw_leading_strips();
                m_lead->wait_ended();
            }
            finalize_main_thread();
            m_lead.reset();
            threads.clear();
            // Must stay last, as everything above uses members.
            if (selfDelete)
                delete this;
        });
    // Closed before any worker exists, so a second run does not find the strips still open from
    // the first.
    m_ownOpen = false;
    const int wanted = std::max(1, get_rendering_threads_count());
    if (!begin_strips(separate_rendering_threads() ? wanted : 1))
        return;
    const int n = int(m_order.size());
    const int workers = std::min(n, wanted);
    const bool threaded = separate_rendering_threads() && workers > 1;
    // Must come before the workers start, because they go straight to the lead's strips.
    if (m_lead)
        m_lead->begin_leading(threaded ? workers : 1);
    if (threaded)
    {
        // This thread is one of the workers; the others start on the
        // leading rendering's strips, or wait for the preparation below.
        for (int i = 1; i < workers; ++i)
        {
            auto thread = std::make_unique<GWinThread>(&ThreadFunction, this, CREATE_SUSPENDED);
            if (!thread->m_hThread)
                continue; // fewer threads take the strips
            // The thread object has to outlive its thread: WaitAll needs the handle, and the
            // vector frees the object afterwards.
            thread->m_bAutoDelete = FALSE;
            thread->ResumeThread();
            handles.push_back(thread->m_hThread);
            threads.push_back(std::move(thread));
        }
    }
    // Runs while the other workers may already be drawing leading strips; the own strips stay shut
    // until it is done.
    prepare_main_thread();
    const double stripsStart = SecondsNow();
    open_own_strips(false);
    ThreadFunction(this);
    WaitAll(handles);
    // All have ended, so the closing step has no handles left to wait for. The thread objects
    // stay, as the count in note_run needs them.
    handles.clear();
    // The lead notes its run before it signals its end, so the figures of the last run are this
    // rendering's and not the lead's.
    if (m_lead)
        m_lead->wait_ended();
    note_run(stripsStart, 1 + int(threads.size()));
    relax_main_thread();
}

// ---- OnePathCriticalSection ---------------------------------------------------------------

OnePathCriticalSection::OnePathCriticalSection()
{
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &Callback, this);
    ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &Callback, this);
}

OnePathCriticalSection::~OnePathCriticalSection()
{
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawEnded, &Callback, this);
    ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects, &Callback,
                                              this);
}

void OnePathCriticalSection::Callback(GCallBackReason reason, void* info, void* data)
{
    if (reason != ViewPortSettings::Reason_DrawObjects &&
        reason != ViewPortSettings::Reason_DrawEnded)
        return;
    auto* i = static_cast<ViewPortSettings::Reason_BaseInfo*>(info);
    if (i)
        static_cast<OnePathCriticalSection*>(data)->Reset(i->viewport, i->full);
}

// The first caller keeps the section entered until its matching unlock. Others block in enter()
// meanwhile and leave at once when they get in, finding m_passed set. A nested call (count 2) also
// gives its entry back, so only the outermost one holds it.
void OnePathCriticalSection::lock_object()
{
    enter();
    const int count = ++m_count;
    if (m_passed.load() || count > 1)
        leave();
}

void OnePathCriticalSection::unlock_object()
{
    const int count = --m_count;
    if (!m_passed.load() && count <= 0)
    {
        // Set before leave(), so a thread waiting in lock_object sees that the path has been
        // taken.
        m_passed.store(true);
        m_count.store(0);
        leave();
    }
}

bool OnePathCriticalSection::CanIn() const
{
    // True for the outermost holder before the path is passed; a nested lock, or any lock after
    // the pass, gets false.
    return !m_passed.load() && m_count.load() <= 1;
}

void OnePathCriticalSection::Reset(WorldViewPort* port, bool flag)
{
    // A different viewport can take the section over only while it is unused, neither passed nor
    // locked. Once it has passed for one viewport, only a drawing reason from that same viewport
    // opens it again.
    if ((!m_passed.load() && m_count.load() == 0) || port == m_port)
    {
        m_port = port;
        m_flag = flag;
        m_passed.store(false);
    }
}
