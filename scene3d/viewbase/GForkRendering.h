// One rendering of one picture on several threads. The picture is cut into
// vertical strips of columns, one renderer per strip whose projector sees
// only that strip; the strips are drawn at once on threads of their own
// (each thread takes the next strip not yet drawn until none is left, the
// strips handed out in rounds spread over the picture), or
// one after another. A subclass decides how many strips there are, what
// renderer a strip gets, what it draws and what happens before and after.
//
// OnePathCriticalSection lets exactly one thread of a view-port rendering do
// a guarded piece of work; the others wait until it is done and skip it.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/Locks.h"
#include "math/ViewportRecords.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/ViewRequest.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GRenderer;

class GForkRendering
{
public:
    /// The number of rendering threads wanted; 0: one per processor.
    static int m_CPUNumber;

    GForkRendering();
    GForkRendering(const GForkRendering&) = delete;
    GForkRendering& operator=(const GForkRendering&) = delete;
    virtual ~GForkRendering();

    /// m_CPUNumber, or the processors of the process when it is 0.
    virtual int get_rendering_threads_count() const;
    /// How many strips the picture is cut into (no fewer than threads
    /// draw them); one per thread here.
    virtual int get_strips_count() const;
    /// A few strips a thread, 32 columns or wider on average, so that threads
    /// whose strips are quick take more of them; one for one thread.
    static int BalancedStripsCount(int threads, int columns);
    /// A renderer for one strip with its output attached (owned by the
    /// rendering afterwards).
    virtual GRenderer* create_renderer() = 0;
    /// Installs the renderer's interruption test (nothing here).
    virtual void set_interrupt_function(GRenderer& renderer);
    /// On the main rendering thread; false refuses the run.
    virtual bool prepare();
    virtual void prepare_main_thread();
    /// After all strips, unless an exception left the run.
    virtual void relax_main_thread();
    /// Deletes the renderers; subclasses call it first.
    virtual void finalize_main_thread();
    /// Draws the picture's part of one strip (on the strip's thread).
    virtual void render_strip(GRenderer& renderer) = 0;

    /// Also the initial information, unless that was set on its own.
    void set_projector_info(const ProjectorInfo& info);
    void set_initial_projector_info(const ProjectorInfo& info);
    const ProjectorInfo& get_projector_info() const { return m_view.view; }
    const ProjectorInfo& get_initial_projector_info() const { return m_view.whole; }
    /// The request of a view: its view becomes the projector information,
    /// its whole picture the initial one, and every strip's renderer draws
    /// the request's field.
    void set_view(const ViewRequest& request);
    const ViewRequest& get_view() const { return m_view; }
    /// Draws only the columns [x, x + width) and rows [y, y + height) of
    /// the view, the strips cut over the window's columns; the whole view
    /// again when width or height is 0.
    void set_window(int x, int y, int width, int height);
    /// The columns the strips are cut over: the window's, else the view's.
    int strip_columns() const;
    const TGCollection<GRenderer>& get_renderers() const { return m_renderers; }

    void separate_main_thread(bool on) { setFlag(SeparateMain, on); }
    bool separate_main_thread() const { return m_flags & SeparateMain; }
    void separate_rendering_threads(bool on) { setFlag(SeparateStrips, on); }
    bool separate_rendering_threads() const { return m_flags & SeparateStrips; }
    /// Deletes itself when the run is over.
    void auto_delete(bool on) { setFlag(AutoDelete, on); }
    bool auto_delete() const { return m_flags & AutoDelete; }

    /// Builds the strip renderers here, then renders on a main rendering
    /// thread of its own (returns at once) or on this thread.
    void run();

    /// A rendering whose strips this run's threads draw before their own,
    /// given in `prepare` (after `build_to_lead`) and owned here from then.
    /// Every strip of it is handed out before any of this run's, so a strip
    /// of this run that waits for it (`wait_ended`) waits only on strips
    /// being drawn. It is prepared on this run's thread before this run's
    /// `prepare_main_thread`, and the thread that ends its last strip ends
    /// it (`relax_main_thread`, `finalize_main_thread`, `leading_ended`)
    /// while the others go on with this run's strips.
    void lead_with(std::unique_ptr<GForkRendering> lead);
    GForkRendering* lead() const { return m_lead.get(); }
    /// Numbers the rendering and builds its renderers, as `run` does, for
    /// a rendering that is to lead another.
    void build_to_lead();
    /// Whether a rendering that leads another has ended, and the wait for it.
    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    void wait_ended() const;
    /// Called last when a leading rendering ends, on the thread that ends it.
    virtual void leading_ended();

    /// The order in which `workers` threads are handed `n` strips: in rounds
    /// of one strip a thread, the strips of a round as far apart as the
    /// picture allows (0, q, 2q, ... then 1, q + 1, ..., q = n / workers
    /// rounded up), so that the strips drawn at once seldom meet on the
    /// same object, which one of them at a time may draw.
    static std::vector<int> HandOutOrder(int n, int workers);
    /// The first column and the width of strip i of n over `columns`.
    static void StripOf(int columns, int n, int i, int& start, int& width);
    /// The same when `workers` threads take the strips in `HandOutOrder`: the
    /// picture's parts of q strips (one a round) are cut narrower round by
    /// round (widths as q, q - 1, ..., 1), so that the strips handed out last
    /// are the narrowest and the threads end closer together; one worker
    /// takes strips of equal widths.
    static void HandedStripOf(int columns, int n, int workers, int i, int& start, int& width);
    /// The projector information of a strip of `whole`.
    static ProjectorInfo StripInfo(const ProjectorInfo& whole, int start, int width);

    /// The seconds each strip of the last finished run took, in strip order.
    static std::vector<double> LastStripSeconds();
    /// The seconds of the last finished run from the start of its first
    /// strip to the end of its last (the rest of a run is its serial part).
    static double LastStripsSpan();
    /// The seconds of every finished run's strips, from the first strip's
    /// start to the last one's end, added up since the program started:
    /// the part of a frame that its renderings spread over their threads.
    static double StripsSpans();

    /// What one finished run spent: its class (`typeid` name), the threads
    /// that drew its strips, its strips, the seconds from its first strip's
    /// start to its last one's end, its strips' seconds added up, its
    /// longest strip, and the processor time of its threads while they drew.
    /// Threads times span less the sum is the threads' idle between strips;
    /// the sum less the processor time, their waits inside strips (for a
    /// lock, or for a processor the machine's other work holds).
    struct RunFigures
    {
        std::string kind;
        int threads = 0, strips = 0;
        double span = 0, sum = 0, longest = 0, processor = 0;
    };
    /// The runs that ended since the last call (at most the last 256), in
    /// the order they ended.
    static std::vector<RunFigures> TakeRuns();

    /// The number of the rendering whose strip the calling thread draws
    /// (each run has its own), 0 outside a strip.
    static unsigned CurrentRendering();

    static unsigned MainThreadFunction(void* fork);
    /// Draws strips until none is left; the argument is the fork.
    static unsigned ThreadFunction(void* fork);

private:
    enum : unsigned char
    {
        SeparateMain = 1,
        SeparateStrips = 2,
        AutoDelete = 4,
        InitialSet = 8,
        FieldSet = 16
    };
    void setFlag(unsigned char f, bool on) { m_flags = on ? (m_flags | f) : (m_flags & ~f); }
    void build_renderers();
    void main_function();
    /// Draws strip i and notes its time.
    void draw_strip(int i);
    /// The run's strips (`m_order`) and figures set up; false refuses it.
    bool begin_strips(int workers);
    /// Keeps the figures of a run whose strips started at `start`.
    void note_run(double start, int threads);
    /// A leading rendering: its preparation, then its strips until none is
    /// left to hand out; the thread that ends its last strip ends it.
    void begin_leading(int workers);
    void draw_leading_strips();
    void end_leading();
    /// Lets the run's own strips start; `none` hands none of them out.
    void open_own_strips(bool none);
    void wait_own_strips();

    ViewRequest m_view;
    TGCollection<GRenderer> m_renderers;
    std::vector<double> m_stripSeconds;
    std::vector<int> m_order;
    std::atomic<int> m_nextStrip{0};
    std::mutex m_processorLock;
    double m_processor = 0;
    std::unique_ptr<GForkRendering> m_lead;
    /// A leading rendering's strips ended, its threads, its strips' start.
    std::atomic<int> m_stripsEnded{0};
    int m_leadThreads = 1;
    double m_leadStart = 0;
    bool m_leadBegun = false, m_leadRefused = false;
    std::atomic<bool> m_ended{false};
    /// The run's own strips may be handed out.
    bool m_ownOpen = false;
    mutable std::mutex m_stateLock;
    mutable std::condition_variable m_stateChanged;
    unsigned char m_flags = SeparateStrips;
    int m_count = 0;
    unsigned m_number = 0;
    int m_window[4] = {0, 0, 0, 0};
};

class OnePathCriticalSection : public GCriticalSection
{
public:
    /// Re-armed by the view ports' rendering hooks 1 (rendering starts)
    /// and 2 (rendering over), on the rendering's own thread.
    OnePathCriticalSection();
    ~OnePathCriticalSection() override;

    void lock_object() override;
    void unlock_object() override;
    /// True for the one thread that is to do the work.
    bool CanIn() const;
    /// Re-arms the gate when it is idle or the port is the stored one.
    virtual void Reset(WorldViewPort* port, bool flag);

    WorldViewPort* port() const { return m_port; }
    bool flag() const { return m_flag; }

private:
    static void Callback(GCallBackReason reason, void* info, void* data);

    std::atomic<int> m_count{0};
    std::atomic<bool> m_passed{false};
    WorldViewPort* m_port = nullptr;
    bool m_flag = false;
};
