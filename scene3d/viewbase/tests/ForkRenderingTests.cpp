// Rendering one picture in vertical strips on several threads, and the gate
// through which one thread of a rendering does a piece of work once.
#include "scene3d/tests/RenderTestScene.h"

#include "platform/program/TestSupport.h"
#include "platform/sysinfo.h"
#include "render/GRendererInputOutput.h"
#include "render/Z_Buffer.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace scenetest;

namespace
{
constexpr int W = 97, H = 61;

/// Strips of filled polygon renderers writing into one depth buffer.
class TriangleFork : public GForkRendering
{
public:
    TriangleFork(Z_Buffer& z, const TriangleObject& object, int threads)
        : m_z(z), m_object(object), m_threads(threads)
    {
        set_projector_info(rendertest::PixelAlignedView(z.get_width(), z.get_height()));
    }
    ~TriangleFork() override
    {
        if (destroyed)
            *destroyed = true;
    }
    int get_rendering_threads_count() const override { return m_threads; }
    GRenderer* create_renderer() override
    {
        auto* r = new GFilledPolygonRenderer;
        r->set_renderer_type(GFilledPolygonRenderer::PerPixel);
        r->setIO(new GRendererZBufferInputOutput(m_z), true);
        return r;
    }
    bool prepare() override { return allow; }
    void finalize_main_thread() override
    {
        ++finalized;
        GForkRendering::finalize_main_thread();
    }
    void render_strip(GRenderer& r) override
    {
        ++strips;
        m_object.DrawInto(r);
    }

    bool allow = true;
    std::atomic<int> strips{0};
    int finalized = 0;
    bool* destroyed = nullptr;

private:
    Z_Buffer& m_z;
    const TriangleObject& m_object;
    int m_threads;
};

/// Pixels (colour bytes) and depths that differ.
long Differences(const Z_Buffer& a, const Z_Buffer& b)
{
    long n = 0;
    for (int x = 0; x < a.get_width(); ++x)
        for (int y = 0; y < a.get_height(); ++y)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y)) || a.GetDepth(x, y) != b.GetDepth(x, y))
                ++n;
    return n;
}

Z_Buffer Reference(const TriangleObject& object)
{
    Z_Buffer z(W, H);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setProjectorInfo(rendertest::PixelAlignedView(W, H));
    r.setIO(new GRendererZBufferInputOutput(z), true);
    object.DrawInto(r);
    return z;
}
} // namespace

TEST(ForkRendering, StripsAreAsEqualAsIntegerDivisionAllows)
{
    struct Case
    {
        int columns, threads;
        std::vector<int> starts, widths;
    };
    const Case cases[] = {
        {10, 3, {0, 3, 6}, {3, 3, 4}},
        {2, 4, {0, 0, 1, 1}, {0, 1, 0, 1}},
        {1920,
         8,
         {0, 240, 480, 720, 960, 1200, 1440, 1680},
         {240, 240, 240, 240, 240, 240, 240, 240}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.threads; ++i)
        {
            int start, width;
            GForkRendering::StripOf(c.columns, c.threads, i, start, width);
            EXPECT_EQ(start, c.starts[size_t(i)]) << c.columns << " on " << c.threads;
            EXPECT_EQ(width, c.widths[size_t(i)]) << c.columns << " on " << c.threads;
        }
}

// The threads are handed the strips in rounds whose strips lie apart, so
// that the strips drawn at once seldom wait for each other on one object;
// every strip is handed once.
TEST(ForkRendering, StripsAreHandedOutInRoundsSpreadOverThePicture)
{
    struct Case
    {
        int strips, workers;
        std::vector<int> order;
    };
    const Case cases[] = {
        {1, 1, {0}},
        {5, 1, {0, 1, 2, 3, 4}},
        {8, 2, {0, 4, 1, 5, 2, 6, 3, 7}},
        {7, 3, {0, 3, 6, 1, 4, 2, 5}},
        {3, 7, {0, 1, 2}},
        {0, 4, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GForkRendering::HandOutOrder(c.strips, c.workers), c.order)
            << c.strips << " strips, " << c.workers << " workers";
    // The demo's 28 strips on 7 threads: each round's strips 4 apart.
    const std::vector<int> order = GForkRendering::HandOutOrder(28, 7);
    ASSERT_EQ(order.size(), 28u);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 28u);
    for (size_t k = 0; k < order.size(); k += 7)
        for (size_t j = k + 1; j < k + 7; ++j)
            EXPECT_EQ(order[j] - order[j - 1], 4) << "round " << k / 7;
}

// Strips taken by several threads narrow round by round, so that the last
// handed out are the narrowest; they cover the columns once, in order, and
// one thread takes strips of equal widths.
TEST(ForkRendering, StripsHandedOutLaterAreNarrower)
{
    struct Case
    {
        int columns, strips, workers;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {1280, 16, 4, {128, 96, 64, 32, 128, 96, 64, 32, 128, 96, 64, 32, 128, 96, 64, 32}},
        {100, 7, 3, {20, 13, 7, 20, 13, 7, 20}},
        {10, 4, 1, {2, 3, 2, 3}},
        {10, 3, 5, {3, 3, 4}},
        {1, 4, 2, {0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> widths;
        int next = 0;
        for (int i = 0; i < c.strips; ++i)
        {
            int start, width;
            GForkRendering::HandedStripOf(c.columns, c.strips, c.workers, i, start, width);
            EXPECT_EQ(start, next) << c.columns << " columns, strip " << i;
            next = start + width;
            widths.push_back(width);
        }
        EXPECT_EQ(next, c.columns);
        EXPECT_EQ(widths, c.widths)
            << c.columns << " columns, " << c.strips << " strips, " << c.workers << " workers";
    }
    // The demo's 28 strips on 7 threads: each round narrower than the one
    // before, the last strips a quarter of the first round's width.
    const std::vector<int> order = GForkRendering::HandOutOrder(28, 7);
    int previous = 1280;
    for (size_t k = 0; k < order.size(); k += 7)
    {
        int start, width;
        GForkRendering::HandedStripOf(1280, 28, 7, order[k], start, width);
        EXPECT_LT(width, previous) << "round " << k / 7;
        previous = width;
    }
    EXPECT_LE(previous, 19);
}

TEST(ForkRendering, StripRenderersSeeTheirColumnsOnly)
{
    const ProjectorInfo whole = rendertest::PixelAlignedView(10, 4);
    const ProjectorInfo strip = GForkRendering::StripInfo(whole, 6, 4);
    EXPECT_EQ(strip.getResolutionOrigin(), GPoint(6, 0));
    EXPECT_EQ(strip.getResolution(), GPoint(4, 4));
    EXPECT_DOUBLE_EQ(strip.getLeft(), whole.getLeft() + 6);
    EXPECT_DOUBLE_EQ(strip.getWidth(), 4);
    EXPECT_DOUBLE_EQ(strip.getHeight(), whole.getHeight());
    EXPECT_DOUBLE_EQ(strip.getBottom(), whole.getBottom());
    // A parallel strip looks from the centre of its own window, moved back
    // along the look direction of the whole picture.
    const Vector3D d = whole.getLookDirection();
    EXPECT_DOUBLE_EQ(strip.getEyePosition().x, 6 + 2 - d.x);
    EXPECT_DOUBLE_EQ(strip.getEyePosition().y, strip.getBottom() + 2 - d.y);
    EXPECT_DOUBLE_EQ(strip.getEyePosition().z, -d.z);

    ProjectorInfo perspective = whole;
    perspective.perspective(true);
    perspective.setEyePosition(Vector3D(1, 2, -30));
    EXPECT_EQ(GForkRendering::StripInfo(perspective, 3, 3).getEyePosition(), Vector3D(1, 2, -30));
}

TEST(ForkRendering, ThreadsCountFollowsThePreference)
{
    struct Fork : GForkRendering
    {
        GRenderer* create_renderer() override { return new GRenderer; }
        void render_strip(GRenderer&) override {}
    } fork;
    const int saved = GForkRendering::m_CPUNumber;
    GForkRendering::m_CPUNumber = 3;
    EXPECT_EQ(fork.get_rendering_threads_count(), 3);
    GForkRendering::m_CPUNumber = 0;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(fork.get_rendering_threads_count(), int(info.dwNumberOfProcessors));
    GForkRendering::m_CPUNumber = saved;
}

TEST(ForkRendering, InitialInformationFollowsUntilSetOnItsOwn)
{
    struct Fork : GForkRendering
    {
        GRenderer* create_renderer() override { return new GRenderer; }
        void render_strip(GRenderer&) override {}
    } fork;
    const ProjectorInfo a = rendertest::PixelAlignedView(10, 10);
    const ProjectorInfo b = rendertest::PixelAlignedView(20, 5);
    fork.set_projector_info(a);
    EXPECT_EQ(fork.get_initial_projector_info().getResolution(), GPoint(10, 10));
    fork.set_initial_projector_info(b);
    fork.set_projector_info(a);
    EXPECT_EQ(fork.get_initial_projector_info().getResolution(), GPoint(20, 5));
    EXPECT_EQ(fork.get_projector_info().getResolution(), GPoint(10, 10));
}

// The threaded picture, the strips drawn one after another and one renderer
// over the whole picture are the same, pixel and depth, also with strips of
// width 0.
TEST(ForkRendering, ThreadedStripsEqualOneRenderer)
{
    const TriangleObject object(SeededTriangles(150, W, H, 7));
    const Z_Buffer reference = Reference(object);
    for (int threads : {1, 3, 4, 7, 130})
        for (bool separate : {true, false})
        {
            Z_Buffer z(W, H);
            TriangleFork fork(z, object, threads);
            fork.separate_rendering_threads(separate);
            fork.run();
            EXPECT_EQ(fork.strips.load(), threads);
            EXPECT_EQ(fork.finalized, 1);
            EXPECT_TRUE(fork.get_renderers().isEmpty());
            EXPECT_EQ(Differences(z, reference), 0) << threads << " threads, separate " << separate;
        }
}

// With more strips than threads, each thread takes the next strip not yet
// drawn: every strip is drawn once, by no more threads than asked, and the
// picture is that of one renderer.
TEST(ForkRendering, ThreadsTakeTheStripsInTurn)
{
    struct ManyStrips : TriangleFork
    {
        using TriangleFork::TriangleFork;
        int get_strips_count() const override { return 4 * get_rendering_threads_count(); }
        void render_strip(GRenderer& r) override
        {
            {
                std::lock_guard<std::mutex> lock(m_idsLock);
                ids.insert(std::this_thread::get_id());
            }
            TriangleFork::render_strip(r);
        }
        std::set<std::thread::id> ids;
        std::mutex m_idsLock;
    };
    const TriangleObject object(SeededTriangles(150, W, H, 9));
    const Z_Buffer reference = Reference(object);
    for (int threads : {1, 3, 5})
    {
        Z_Buffer z(W, H);
        ManyStrips fork(z, object, threads);
        fork.run();
        EXPECT_EQ(fork.strips.load(), 4 * threads);
        EXPECT_LE(int(fork.ids.size()), threads);
        EXPECT_EQ(GForkRendering::LastStripSeconds().size(), size_t(4 * threads));
        EXPECT_EQ(Differences(z, reference), 0) << threads << " threads";
    }
}

TEST(ForkRendering, RefusedPreparationDrawsNothingAndStillFinalizes)
{
    const TriangleObject object(SeededTriangles(20, W, H, 8));
    Z_Buffer z(W, H);
    const Z_Buffer empty(W, H);
    bool destroyed = false;
    auto* fork = new TriangleFork(z, object, 3);
    fork->allow = false;
    fork->destroyed = &destroyed;
    fork->auto_delete(true);
    fork->run();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Differences(z, empty), 0);
}

TEST(ForkRendering, SeparateMainThreadReturnsAtOnceAndDeletesItself)
{
    const TriangleObject object(SeededTriangles(60, W, H, 9));
    const Z_Buffer reference = Reference(object);
    Z_Buffer z(W, H);
    std::atomic<bool> destroyed{false};
    struct Fork : TriangleFork
    {
        using TriangleFork::TriangleFork;
        std::atomic<bool>* done = nullptr;
        ~Fork() override { done->store(true); }
    };
    auto* fork = new Fork(z, object, 4);
    fork->done = &destroyed;
    fork->separate_main_thread(true);
    fork->auto_delete(true);
    fork->run();
    ASSERT_TRUE(mrvtest::WaitUntil([&] { return destroyed.load(); }));
    EXPECT_EQ(Differences(z, reference), 0);
}

TEST(ForkRendering, OnePathGateLetsOneThreadDoTheWork)
{
    OnePathCriticalSection gate;
    WorldViewPort a, b;
    gate.Reset(&a, true);

    // The second comes to the gate while the first is inside: it waits
    // until the first is through, and then finds the work done.
    std::atomic<int> done{0}, skipped{0};
    mrvtest::Latch firstInside, secondComing, release;
    std::thread first(
        [&]
        {
            gate.lock_object();
            EXPECT_TRUE(gate.CanIn());
            firstInside.open();
            EXPECT_TRUE(release.wait());
            ++done;
            gate.unlock_object();
        });
    EXPECT_TRUE(firstInside.wait());
    std::thread second(
        [&]
        {
            secondComing.open();
            gate.lock_object(); // blocks until the first is through
            if (gate.CanIn())
                ++done;
            else
                ++skipped;
            gate.unlock_object();
        });
    EXPECT_TRUE(secondComing.wait());
    EXPECT_EQ(done.load(), 0);
    release.open();
    first.join();
    second.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(skipped.load(), 1);

    // Another view port cannot re-arm a passed gate; the same one can.
    gate.Reset(&b, false);
    gate.lock_object();
    EXPECT_FALSE(gate.CanIn());
    gate.unlock_object();
    gate.Reset(&a, false);
    gate.lock_object();
    EXPECT_TRUE(gate.CanIn());
    gate.unlock_object();

    // View-port call-backs re-arm it.
    ViewPortSettings::Reason_BaseInfo info{&a, nullptr, true};
    ViewPortSettings::EvokeCallback(ViewPortSettings::Reason_DrawObjects, &info);
    EXPECT_EQ(gate.port(), &a);
    EXPECT_TRUE(gate.flag());
    gate.lock_object();
    EXPECT_TRUE(gate.CanIn());
    gate.unlock_object();
}

namespace
{
/// The largest (or with `less`, the smallest) of `value` and `v`.
void KeepExtreme(std::atomic<int>& value, int v, bool less)
{
    int seen = value.load();
    while ((less ? v < seen : v > seen) && !value.compare_exchange_weak(seen, v))
    {
    }
}

/// What a leading rendering did, kept past its end (the picture it led
/// deletes it).
struct LeadRecord
{
    std::atomic<int> begun{0}, latest{-1}, started{0};
    int strips = 0;
    bool holdUntilPicture = false, heldUntilPicture = false;
    std::vector<std::string> steps;
    std::thread::id endedOn;
};

/// A rendering that leads a picture: its strips note the order they began
/// in, the last to begin holds until the picture's strips have begun (when
/// asked to), and its end keeps the order of its steps.
struct LeadFork : TriangleFork
{
    LeadFork(Z_Buffer& z, const TriangleObject& object, int threads, LeadRecord& record,
             mrvtest::Latch& pictureBegun)
        : TriangleFork(z, object, threads), m_record(record), m_pictureBegun(pictureBegun)
    {
    }
    int get_strips_count() const override { return 4 * get_rendering_threads_count(); }
    void render_strip(GRenderer& r) override
    {
        KeepExtreme(m_record.latest, m_record.begun++, false);
        if (m_record.started++ + 1 == get_strips_count() && m_record.holdUntilPicture)
            m_record.heldUntilPicture = m_pictureBegun.wait();
        TriangleFork::render_strip(r);
    }
    void relax_main_thread() override { m_record.steps.push_back("relax"); }
    void finalize_main_thread() override
    {
        m_record.steps.push_back("finalize");
        TriangleFork::finalize_main_thread();
    }
    void leading_ended() override
    {
        m_record.steps.push_back("ended");
        m_record.strips = strips.load();
        m_record.endedOn = std::this_thread::get_id();
    }

private:
    LeadRecord& m_record;
    mrvtest::Latch& m_pictureBegun;
};

/// A picture whose preparation gives it a leading rendering; its odd
/// strips wait for the lead as a look-up of its drawing would, and check
/// that its picture is whole by then.
struct LedFork : TriangleFork
{
    LedFork(Z_Buffer& z, const TriangleObject& object, Z_Buffer& leadZ,
            const TriangleObject& leadObject, int threads)
        : TriangleFork(z, object, threads), m_leadZ(leadZ), m_leadObject(leadObject)
    {
    }
    int get_strips_count() const override { return 3 * get_rendering_threads_count(); }
    bool prepare() override
    {
        auto lead = std::make_unique<LeadFork>(m_leadZ, m_leadObject, get_rendering_threads_count(),
                                               record, pictureBegun);
        leadFork = lead.get();
        lead->build_to_lead();
        lead_with(std::move(lead));
        return true;
    }
    void render_strip(GRenderer& r) override
    {
        KeepExtreme(earliest, record.begun++, true);
        pictureBegun.open();
        if (r.getProjectorInfo().getResolutionOrigin().x % 2 == 1)
        {
            leadFork->wait_ended();
            if (Differences(m_leadZ, *leadReference) != 0)
                ++sawUnfinishedLead;
        }
        TriangleFork::render_strip(r);
    }
    void relax_main_thread() override { leadEndedBeforeRelax = leadFork->ended(); }

    std::atomic<int> earliest{1 << 30}, sawUnfinishedLead{0};
    LeadRecord record;
    mrvtest::Latch pictureBegun;
    bool leadEndedBeforeRelax = false;
    LeadFork* leadFork = nullptr;
    const Z_Buffer* leadReference = nullptr;

private:
    Z_Buffer& m_leadZ;
    const TriangleObject& m_leadObject;
};
} // namespace

// A rendering given to lead a picture is drawn by the picture's threads,
// every strip of it handed out before any of the picture's; the thread that
// ends its last strip ends it (relax, finalize, then its end), and the
// picture's strips that wait for it find it whole. One thread, more strips
// than threads, and more threads than processors all end; with several
// threads the picture's strips start while the lead's last strip is drawn
// (which holds until they do).
TEST(ForkRendering, LeadingRenderingIsDrawnAheadOfThePictureByItsThreads)
{
    const TriangleObject leadObject(SeededTriangles(150, W, H, 11));
    const TriangleObject object(SeededTriangles(150, W, H, 12));
    const Z_Buffer leadReference = Reference(leadObject);
    const Z_Buffer reference = Reference(object);
    for (int threads : {1, 2, 3, 7, 24})
    {
        Z_Buffer z(W, H), leadZ(W, H);
        LedFork fork(z, object, leadZ, leadObject, threads);
        fork.leadReference = &leadReference;
        fork.record.holdUntilPicture = threads > 1;
        fork.run();
        const LeadRecord& lead = fork.record;
        EXPECT_EQ(lead.strips, 4 * threads) << threads << " threads";
        EXPECT_EQ(fork.strips.load(), 3 * threads) << threads << " threads";
        EXPECT_EQ(lead.steps, (std::vector<std::string>{"relax", "finalize", "ended"}));
        EXPECT_TRUE(fork.leadEndedBeforeRelax);
        EXPECT_EQ(fork.sawUnfinishedLead.load(), 0) << threads << " threads";
        if (threads > 1)
            EXPECT_TRUE(lead.heldUntilPicture) << threads << " threads";
        else
        {
            // One thread draws the lead first, then the picture.
            EXPECT_LT(lead.latest.load(), fork.earliest.load());
            EXPECT_EQ(lead.endedOn, std::this_thread::get_id());
        }
        EXPECT_EQ(Differences(leadZ, leadReference), 0) << threads << " threads";
        EXPECT_EQ(Differences(z, reference), 0) << threads << " threads";
    }
}

// A picture whose preparation is refused still draws and ends the
// rendering it was given to lead, on its own thread.
TEST(ForkRendering, LeadOfARefusedPictureIsStillDrawnAndEnded)
{
    struct Refused : LedFork
    {
        using LedFork::LedFork;
        bool prepare() override
        {
            LedFork::prepare();
            return false;
        }
    };
    const TriangleObject leadObject(SeededTriangles(40, W, H, 13));
    const TriangleObject object(SeededTriangles(40, W, H, 14));
    const Z_Buffer leadReference = Reference(leadObject);
    for (int threads : {1, 4})
    {
        Z_Buffer z(W, H), leadZ(W, H);
        const Z_Buffer empty(W, H);
        Refused fork(z, object, leadZ, leadObject, threads);
        fork.leadReference = &leadReference;
        fork.run();
        EXPECT_EQ(fork.record.strips, 4 * threads);
        EXPECT_EQ(fork.record.steps, (std::vector<std::string>{"relax", "finalize", "ended"}));
        EXPECT_EQ(fork.strips.load(), 0);
        EXPECT_EQ(Differences(leadZ, leadReference), 0) << threads << " threads";
        EXPECT_EQ(Differences(z, empty), 0) << threads << " threads";
    }
}

// A leading rendering whose strip fails still ends, the strips its thread
// ended before the failure counted with it: the picture's run passes the
// failure on instead of waiting for the lead for ever.
TEST(ForkRendering, ALeadWhoseStripFailsStillEndsAndItsPictureFails)
{
    struct FailingLead : TriangleFork
    {
        using TriangleFork::TriangleFork;
        int get_strips_count() const override { return 4; }
        void render_strip(GRenderer& r) override
        {
            if (++drawn == 3)
                throw std::runtime_error("a strip failed");
            TriangleFork::render_strip(r);
        }
        std::atomic<int> drawn{0};
    };
    struct Led : TriangleFork
    {
        Led(Z_Buffer& z, const TriangleObject& object, Z_Buffer& leadZ)
            : TriangleFork(z, object, 1), m_leadZ(leadZ), m_object(object)
        {
        }
        bool prepare() override
        {
            auto lead = std::make_unique<FailingLead>(m_leadZ, m_object, 1);
            lead->build_to_lead();
            lead_with(std::move(lead));
            return true;
        }
        Z_Buffer& m_leadZ;
        const TriangleObject& m_object;
    };
    // On the heap: a run that never ends is left behind with them.
    struct Run
    {
        TriangleObject object{SeededTriangles(40, W, H, 15)};
        Z_Buffer z{W, H}, leadZ{W, H};
        Led fork{z, object, leadZ};
        std::atomic<bool> ended{false}, failed{false};
    };
    auto* run = new Run;
    std::thread runner(
        [run]
        {
            try
            {
                run->fork.run();
            }
            catch (const std::runtime_error&)
            {
                run->failed = true;
            }
            run->ended = true;
        });
    if (!mrvtest::WaitUntil([run] { return run->ended.load(); }))
    {
        runner.detach();
        FAIL() << "the picture waits for ever for the lead whose strip failed";
    }
    runner.join();
    EXPECT_TRUE(run->failed);
    delete run;
}
