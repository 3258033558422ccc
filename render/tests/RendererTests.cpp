/*
 * Checks GRenderer mainly through what arrives at its output: a test sets up a view, draws, and
 * compares the records of a RecordingSink with pixels, depths and opacities worked out by hand.
 * Local storage is followed through a log of item events, and ownership through flags set in
 * destructors. Slot numbers, the field order and the adaptive level of detail are static state
 * shared by all renderers, so the tests that change them expect a known start and put it back.
 * Sinks and evaluators that a renderer does not own are detached before they go out of scope.
 */
#include "render/tests/fixtures/RenderFixtures.h"

#include "render/ABE.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/GRendererABufferInputOutput.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"

#include "math/GBox.h"
#include "math/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>

using namespace rendertest;

namespace
{
typedef std::set<std::pair<long, long>> Pixels;

// --- local storage fixtures ----------------------------------------------------------------

std::vector<std::string>* gLog = nullptr;

// Does nothing while no LogScope is alive, so items may be made and destroyed outside one.
void Note(const std::string& s)
{
    if (gLog)
        gLog->push_back(s);
}

// Reports each step of its life under its name, which lets a test check the order of attach,
// detach and delete across several items.
class NamedItem : public GRendererLocalStorageItem
{
public:
    explicit NamedItem(std::string n) : name(std::move(n)) {}
    ~NamedItem() override { Note("delete " + name); }
    void attached_to_renderer(GRenderer&) override { Note("attach " + name); }
    void detached_from_renderer(GRenderer&) override { Note("detach " + name); }
    std::string name;
};

// Constructing one takes a slot in the static registry and destroying it gives the slot up. The
// renderer calls initial to fill the slot, and the item made there carries the index's name.
class NamedIndex : public GRenderer::LocalStorageIndex
{
public:
    explicit NamedIndex(std::string n) : name(std::move(n)) {}
    GRendererLocalStorageItem* initial(GRenderer&) const override
    {
        Note("initial " + name);
        return new NamedItem(name);
    }
    std::string name;
};

// Points gLog at its own member for as long as it lives. The destructor sets null rather than an
// earlier value, so scopes must not be nested. Declare it before the indices and renderers it
// watches, so that it outlives them.
class LogScope
{
public:
    LogScope() { gLog = &log; }
    ~LogScope() { gLog = nullptr; }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping empties the log, so the next expectation sees only the events after this call.
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

// Sets the static field order for one scope. The destructor restores the saved value even when a
// failed assertion leaves the test early, so later tests are not affected.
class FieldOrderScope
{
public:
    explicit FieldOrderScope(GFieldRenderingInfo::Order o)
        : m_saved(GFieldRenderingInfo::getFieldOrder())
    {
        GFieldRenderingInfo::setFieldOrder(o);
    }
    ~FieldOrderScope() { GFieldRenderingInfo::setFieldOrder(m_saved); }

private:
    GFieldRenderingInfo::Order m_saved;
};

std::set<long> Rows(const std::vector<long>& v)
{
    return std::set<long>(v.begin(), v.end());
}
} // namespace

// --- camera of the fixtures ------------------------------------------------------------------

TEST(RendererFixture, LocalPointsLandOnTheirPixels)
{
    TestRenderer r(20, 10);
    const Vector2D p = r.getPoint(Vector3D(3.5, 2.25, 5));
    EXPECT_NEAR(p.x, 3.5, 1e-9);
    EXPECT_NEAR(p.y, 2.25, 1e-9);
    // Depth is the local z unchanged, since the view looks along z and its plane lies at 0.
    EXPECT_NEAR(r.getDepth(Vector3D(3.5, 2.25, 5)), 5.0, 1e-9);
    EXPECT_TRUE(r.clipping_volume().contains(Vector3D(3, 3, 5)));
    EXPECT_FALSE(r.clipping_volume().contains(Vector3D(-3, 3, 5)));
    EXPECT_EQ(r.raster_width(), 20);
    EXPECT_EQ(r.raster_height(), 10);
}

// --- local storage -----------------------------------------------------------------------

TEST(RendererLocalStorage, SlotsAreReusedAndItemsMadeLastIndexFirst)
{
    // The slot numbers below hold only if no index from elsewhere is alive, so the test stops here
    // otherwise.
    ASSERT_EQ(GRenderer::LocalStorageIndex::SlotCount(), 0);
    LogScope scope;
    auto a = std::make_unique<NamedIndex>("A");
    auto b = std::make_unique<NamedIndex>("B");
    auto c = std::make_unique<NamedIndex>("C");
    EXPECT_EQ(a->slot(), 0);
    EXPECT_EQ(b->slot(), 1);
    EXPECT_EQ(c->slot(), 2);

    {
        TestRenderer r(4, 4);
        // Slot 2 is filled first and slot 0 last, and each item is attached before the next one is
        // made.
        EXPECT_EQ(scope.take(), (std::vector<std::string>{"initial C", "attach C", "initial B",
                                                          "attach B", "initial A", "attach A"}));
        EXPECT_EQ(r.get_local_count(), 3u);
        EXPECT_EQ(static_cast<NamedItem*>(a->get(r))->name, "A");
        EXPECT_EQ(static_cast<NamedItem*>(r.lsGet(*c))->name, "C");

        // Replacing an item detaches and deletes the old one first.
        b->set(r, new NamedItem("B2"));
        EXPECT_EQ(scope.take(), (std::vector<std::string>{"detach B", "delete B", "attach B2"}));
        // Setting the item a slot already holds changes nothing.
        r.lsSet(*b, r.lsGet(*b));
        EXPECT_TRUE(scope.take().empty());
        // A slot set to null stays empty: initial is not called again, which is why A is missing
        // from the events at the renderer's end.
        r.lsSet(*a, nullptr);
        EXPECT_EQ(scope.take(), (std::vector<std::string>{"detach A", "delete A"}));
        EXPECT_EQ(a->get(r), nullptr);
    }
    // The renderer lets its items go in slot order.
    EXPECT_EQ(scope.take(),
              (std::vector<std::string>{"detach B2", "delete B2", "detach C", "delete C"}));

    // A released slot is reused; releasing the last one lowers the count.
    b.reset();
    // Slot 1 lies below the top slot 2, so it turns into a free slot that D picks up next.
    EXPECT_EQ(GRenderer::LocalStorageIndex::FreeSlotCount(), 1);
    auto d = std::make_unique<NamedIndex>("D");
    EXPECT_EQ(d->slot(), 1);
    EXPECT_EQ(GRenderer::LocalStorageIndex::FreeSlotCount(), 0);
    // C holds the top slot, so the count falls from 3 to 2 and no free slot is left behind; E then
    // gets slot 2 as a new one.
    c.reset();
    EXPECT_EQ(GRenderer::LocalStorageIndex::SlotCount(), 2);
    EXPECT_EQ(GRenderer::LocalStorageIndex::FreeSlotCount(), 0);
    auto e = std::make_unique<NamedIndex>("E");
    EXPECT_EQ(e->slot(), 2);

    // Released below the top, then everything: the registry goes.
    a.reset();
    // A, D and E hold slots 0, 1 and 2 here. Releasing A leaves a gap, and only when E, the last
    // holder, goes does the count fall to 0, so F starts again from slot 0.
    EXPECT_EQ(GRenderer::LocalStorageIndex::FreeSlotCount(), 1);
    d.reset();
    e.reset();
    EXPECT_EQ(GRenderer::LocalStorageIndex::SlotCount(), 0);
    auto f = std::make_unique<NamedIndex>("F");
    EXPECT_EQ(f->slot(), 0);
}

TEST(RendererLocalStorage, CopiesShareTheSlotAndLateIndicesGrowTheTable)
{
    ASSERT_EQ(GRenderer::LocalStorageIndex::SlotCount(), 0);
    LogScope scope;
    auto a = std::make_unique<NamedIndex>("A");
    // Copying an index shares its slot instead of taking another, so the count stays at 1.
    auto copy = std::make_unique<NamedIndex>(*a);
    EXPECT_EQ(copy->slot(), a->slot());
    EXPECT_EQ(GRenderer::LocalStorageIndex::SlotCount(), 1);
    {
        // The slot starts with the item of the index that made it, once.
        TestRenderer r(4, 4);
        EXPECT_EQ(scope.take(), (std::vector<std::string>{"initial A", "attach A"}));
        EXPECT_EQ(copy->get(r), a->get(r));

        // An index made after the renderer: empty, and a set grows the table.
        NamedIndex late("L");
        // The renderer's table has one entry and this index has slot 1, so the read lies past the
        // end and must answer null.
        EXPECT_EQ(late.get(r), nullptr);
        late.set(r, new NamedItem("L"));
        EXPECT_EQ(r.get_local_count(), 2u);
        EXPECT_EQ(static_cast<NamedItem*>(late.get(r))->name, "L");
    }
    // Drops the events of the renderer's end. The late index was declared after the renderer and
    // so went first; its item was still in the table at that point.
    scope.take();
    // The slot stays taken while a copy holds it.
    a.reset();
    EXPECT_EQ(GRenderer::LocalStorageIndex::SlotCount(), 1);
    // Slot 0 is still held by the copy and slot 1 was given back by the late index, so this one
    // gets 1.
    NamedIndex other("O");
    EXPECT_EQ(other.slot(), 1);
    copy.reset();
}

// --- interruption ------------------------------------------------------------------------

TEST(RendererInterruption, FlagAndFunction)
{
    TestRenderer r(4, 4);
    EXPECT_FALSE(r.interrupted());
    r.interrupt_rendering(true);
    EXPECT_TRUE(r.interrupted());
    r.interrupt_rendering(false);
    EXPECT_FALSE(r.interrupted());

    struct Poll
    {
        int calls = 0;
        bool answer = false;
    } poll;
    // The lambda captures nothing, so it converts to a plain function pointer; its state travels
    // through the data pointer, and poll must stay alive while the function can be called.
    r.setInterruptFunc(
        [](GRenderer&, void* data)
        {
            Poll* p = static_cast<Poll*>(data);
            ++p->calls;
            return p->answer;
        },
        &poll);
    EXPECT_FALSE(r.interrupted());
    EXPECT_EQ(poll.calls, 1);
    poll.answer = true;
    EXPECT_TRUE(r.interrupted());
    poll.answer = false;
    // Once reported, the function is not asked again until the flag clears.
    EXPECT_TRUE(r.interrupted());
    EXPECT_TRUE(r.interrupted());
    // Of the four checks so far only the first two asked the function; the second got true, and
    // the next two were answered from the flag.
    EXPECT_EQ(poll.calls, 2);
    r.interrupt_rendering(false);
    EXPECT_FALSE(r.interrupted());
    EXPECT_EQ(poll.calls, 3);
}

TEST(RendererInterruption, AnotherThreadStopsTheDrawingLoop)
{
    TestRenderer r(4, 4);
    // The lambda holds a reference to the renderer, so the thread must be joined before the
    // renderer is destroyed.
    std::thread stopper([&r] { r.interrupt_rendering(true); });
    long polls = 0;
    // Ends only when the other thread's write becomes visible here; if it never did, the test
    // would hang rather than fail.
    while (!r.interrupted())
        ++polls;
    stopper.join();
    EXPECT_TRUE(r.interrupted());
}

// --- output, evaluator, origins ------------------------------------------------------------

namespace
{
// Reports its own destruction through the pointer, so the flag has to outlive the sink.
class DyingSink : public RecordingSink
{
public:
    explicit DyingSink(bool* gone) : m_gone(gone) {}
    ~DyingSink() override { *m_gone = true; }

private:
    bool* m_gone;
};

class DyingEvaluator : public ConstantEvaluator
{
public:
    explicit DyingEvaluator(bool* gone) : m_gone(gone) {}
    ~DyingEvaluator() override { *m_gone = true; }

private:
    bool* m_gone;
};
} // namespace

TEST(RendererOutput, OwnedPartsAreDeletedWhenReplacedOrWithTheRenderer)
{
    bool sinkGone = false, evalGone = false, keptGone = false;
    // Declared after its flag and outside the renderer's block, so it is destroyed after the
    // renderer but before the flag it writes to.
    DyingSink kept(&keptGone);
    {
        GRenderer r;
        r.setIO(new DyingSink(&sinkGone), true);
        r.setEvaluator(new DyingEvaluator(&evalGone), true);
        r.setIO(&kept, false);
        // The owned sink goes during setIO itself, not only when the renderer ends.
        EXPECT_TRUE(sinkGone);
        EXPECT_EQ(r.getIO(), &kept);
        r.setEvaluator(nullptr, false);
        EXPECT_TRUE(evalGone);
    }
    // The renderer has ended by now, and kept, passed with false, must still be alive.
    EXPECT_FALSE(keptGone);
}

TEST(RendererOutput, OriginsAndFieldReachTheSink)
{
    GRenderer r;
    ProjectorInfo strip = PixelAlignedView(10, 10);
    strip.setResolutionOrigin(GPoint(100, 0));
    r.setProjectorInfo(strip);
    RecordingSink sink;
    // Set before the sink is attached, so the expectations below show that setIO hands the current
    // origin and field to a new sink.
    r.set_field_info(GFieldRenderingInfo(GFieldRenderingInfo::SecondField, 2));
    r.setIO(&sink, false);
    EXPECT_EQ(sink.get_origin(), GPoint(100, 0));
    EXPECT_EQ(sink.get_field_info(), GFieldRenderingInfo(GFieldRenderingInfo::SecondField, 2));

    ProjectorInfo full = PixelAlignedView(400, 300);
    full.setResolutionOrigin(GPoint(7, 3));
    r.set_full_projector_info(full, GRenderer::FullViewport);
    EXPECT_EQ(r.get_origin_in_full_viewport(GRenderer::FullViewport), GPoint(100, 0));
    // The full view's own origin is added to the renderer's: 100 + 7 and 0 + 3. The sink keeps the
    // origin within the full view port, without that second step.
    EXPECT_EQ(r.get_origin_in_full_viewport(GRenderer::PictureViewport), GPoint(107, 3));
    EXPECT_EQ(sink.get_origin(), GPoint(100, 0));

    // A change of the view resets the full view port to the renderer's own.
    strip.setResolutionOrigin(GPoint(50, 0));
    strip.setResolution(GPoint(12, 10));
    r.setProjectorInfo(strip);
    EXPECT_EQ(sink.get_origin(), GPoint(50, 0));
    // The 400 x 300 full view set earlier is gone, replaced by the renderer's own 12 x 10.
    EXPECT_EQ(r.get_full_projector_info(GRenderer::FullViewport).getResolution(), GPoint(12, 10));
    // The sink was declared after the renderer and is destroyed first, so it is detached to leave
    // no pointer to a dead object.
    r.setIO(nullptr, false);
}

TEST(RendererOutput, ClearFillsDepthsBeforeColours)
{
    TestRenderer r(4, 4);
    r.clear(RGB_Color(1, 2, 3));
    ASSERT_EQ(r.sink().records.size(), 2u);
    EXPECT_EQ(r.sink().records[0].kind, SinkRecord::ClearDepth);
    EXPECT_EQ(r.sink().records[0].depth, 3.4028235e38f);
    EXPECT_EQ(r.sink().records[1].kind, SinkRecord::ClearColor);
    EXPECT_EQ(r.sink().records[1].rgb, RGB_Color(1, 2, 3));
}

TEST(RendererOutput, WithoutOutputNothingIsWrittenAndReadsAreEmpty)
{
    // No setIO call follows, so the writes and reads below run with a null output.
    GRenderer r;
    r.setProjectorInfo(PixelAlignedView(8, 8));
    r.putPixel(1, 1, 1.0f, RGB_Color(1, 1, 1));
    r.putLine(0, 0, 1.0f, 5, 5, 1.0f, RGB_Color(1, 1, 1));
    r.putAALine(0.5f, 0.5f, 1, 6.5f, 6.5f, 1, 2, 2, GFColor(1, 1, 1), 1);
    r.clear(RGB_Color());
    EXPECT_EQ(r.getOldDepth(1, 1), 3.4028235e38f);
    EXPECT_EQ(r.getOldColor(1, 1), RGB_Color());
}

// --- field mask ----------------------------------------------------------------------------

namespace
{
struct FieldCase
{
    GFieldRenderingInfo::Field field;
    unsigned rows;
    GFieldRenderingInfo::Order order;
    std::vector<long> expected; // the drawn rows among 0 ... 11
};

// Rows are grouped into stripes of the given height, and the stripe number y / rows is even or
// odd. With 3 rows and OddFirst, row 7 is in stripe 2, which is even and so belongs to the second
// field. BothFields takes every row, whatever the order and height.
const FieldCase kFieldCases[] = {
    {GFieldRenderingInfo::FirstField, 2, GFieldRenderingInfo::EvenFirst, {0, 1, 4, 5, 8, 9}},
    {GFieldRenderingInfo::FirstField, 2, GFieldRenderingInfo::OddFirst, {2, 3, 6, 7, 10, 11}},
    {GFieldRenderingInfo::SecondField, 2, GFieldRenderingInfo::EvenFirst, {2, 3, 6, 7, 10, 11}},
    {GFieldRenderingInfo::FirstField, 1, GFieldRenderingInfo::EvenFirst, {0, 2, 4, 6, 8, 10}},
    {GFieldRenderingInfo::SecondField, 1, GFieldRenderingInfo::EvenFirst, {1, 3, 5, 7, 9, 11}},
    {GFieldRenderingInfo::SecondField, 3, GFieldRenderingInfo::OddFirst, {0, 1, 2, 6, 7, 8}},
    {GFieldRenderingInfo::BothFields,
     2,
     GFieldRenderingInfo::OddFirst,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
};
} // namespace

TEST(RendererFieldMask, PixelsLinesAndAntiAliasedLinesKeepToTheField)
{
    for (const FieldCase& fc : kFieldCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "field " << fc.field << " rows " << fc.rows << " order " << fc.order);
        FieldOrderScope order(fc.order);
        const std::set<long> expected = Rows(fc.expected);
        TestRenderer r(12, 12);
        r.set_field_info(GFieldRenderingInfo(fc.field, fc.rows));
        std::set<long> inField;
        for (long y = 0; y < 12; ++y)
            if (r.get_field_info().row_in_field(y))
                inField.insert(y);
        // The mask itself is checked first, so a failure further down points to a drawing call and
        // not to the row test.
        EXPECT_EQ(inField, expected);

        // Raster pixels and colours.
        for (long y = 0; y < 12; ++y)
        {
            r.putPixel(3, y, 1.0f, RGB_Color(9, 9, 9));
            r.putColor(4, y, RGB_Color(9, 9, 9));
        }
        EXPECT_EQ(r.sink().rows(SinkRecord::Pixel), expected);
        EXPECT_EQ(r.sink().rows(SinkRecord::Color), expected);
        r.sink().forget();

        // Samples: rows outside the field are dropped before shading.
        ConstantEvaluator eval(GFColor(1, 0, 0));
        r.setEvaluator(&eval, false);
        for (long y = 0; y < 12; ++y)
        {
            SurfaceLocalParameters s;
            // Half a pixel into the row, so that rounding in the projection cannot move the sample
            // to a neighbouring row.
            s.position = Vector3D(5.5, y + 0.5, 2.0);
            r.putPixel(s, true);
        }
        EXPECT_EQ(r.sink().rows(SinkRecord::Point), expected);
        // A field of six rows costs six evaluator calls, not twelve; masking after shading would
        // write the same points but fail here.
        EXPECT_EQ(eval.calls, int(expected.size()));
        // The evaluator belongs to this pass of the loop and is destroyed before the renderer, so
        // the pointer is taken back.
        r.setEvaluator(nullptr, false);
        r.sink().forget();

        // A vertical line through the base sink's walk.
        r.putLine(6, 0, 1.0f, 6, 11, 1.0f, RGB_Color(9, 9, 9));
        // Both end rows are drawn here, 0 and 11, whereas the anti-aliased walk below leaves out
        // the last.
        EXPECT_EQ(r.sink().rows(SinkRecord::Pixel), expected);
        r.sink().forget();

        // Anti-aliased lines: a vertical line walks rows 0 ... 10.
        std::set<long> walked;
        for (long y : expected)
            if (y <= 10)
                walked.insert(y);
        r.putAALine(6.5f, 0.5f, 1.0f, 6.5f, 11.5f, 1.0f, 2.0f, 2.0f, GFColor(1, 1, 1), 1.0f);
        EXPECT_EQ(r.sink().rows(SinkRecord::FloatPixel), walked);
        r.sink().forget();
        r.putAALine2(6.5f, 0.5f, 1.0f, 6.5f, 11.5f, 1.0f, 2.0f, 2.0f, GFColor(1, 1, 1), 1.0f,
                     nullptr, 7);
        EXPECT_EQ(r.sink().rows(SinkRecord::FloatPixel), walked);
        r.sink().forget();
        // A horizontal one only appears on drawn rows.
        r.putAALine(0.5f, 5.5f, 1.0f, 11.5f, 5.5f, 1.0f, 6.0f, 6.0f, GFColor(1, 1, 1), 1.0f);
        // The half-width is 0.75 * 6 = 4.5. Rows 1 and 10 lie exactly 4.5 away, where the coverage
        // is 0, and are not written.
        std::set<long> near; // half-width 4.5 about 5.5: rows 2 ... 9
        for (long y : expected)
            if (y >= 2 && y <= 9)
                near.insert(y);
        EXPECT_EQ(r.sink().rows(SinkRecord::FloatPixel), near);
    }
}

// --- anti-aliased lines --------------------------------------------------------------------

TEST(RendererAALine, CoverageFallsWithTheSquareOfTheDistance)
{
    TestRenderer r(20, 12);
    // A horizontal line on the pixel corners of row 5, width 2: half-width
    // 1.5, so rows 4 and 6 (distance 1) get 1 - (1 / 1.5)^2.
    r.putAALine(2.0f, 5.0f, 1.0f, 8.0f, 5.0f, 7.0f, 2.0f, 2.0f, GFColor(0, 1, 0), 0.8f);
    const auto written = r.sink().of(SinkRecord::FloatPixel);
    Pixels expected;
    // The column of the far end, 8, is left out, so segments that continue from there don't draw
    // it twice.
    for (long x = 2; x <= 7; ++x)
        for (long y = 4; y <= 6; ++y)
            expected.insert({x, y});
    EXPECT_EQ(r.sink().pixels(SinkRecord::FloatPixel), expected);
    for (const SinkRecord& w : written)
    {
        // Rows 4 and 6 get 1 - 1 / 2.25 = 0.556, which times the line's opacity 0.8 gives 0.444.
        // Rows 3 and 7, at distance 2, are beyond the half-width.
        const double coverage = w.y == 5 ? 1.0 : 1.0 - 1.0 / 2.25;
        EXPECT_NEAR(w.opacity, 0.8 * coverage, 1e-6) << w.x << "," << w.y;
        EXPECT_NEAR(w.depth, 1.0 + (w.x - 2.0), 1e-5); // depth 1 ... 7 over 6 pixels
        EXPECT_EQ(w.color, GFColor(0, 1, 0));
    }
}

TEST(RendererAALine, ThinLinesAreDrawnAtTheThresholdAndFainter)
{
    TestRenderer r(20, 12);
    // Width 0.5: half-width 0.375 is normalised to 1, opacity times 0.375.
    r.putAALine(2.0f, 5.5f, 1.0f, 9.0f, 5.5f, 1.0f, 0.5f, 0.5f, GFColor(1, 1, 1), 1.0f);
    for (const SinkRecord& w : r.sink().of(SinkRecord::FloatPixel))
    {
        // Rows 5 and 6 both lie 0.5 from the line: 0.375 * (1 - 0.25) = 0.281. Rows 4 and 7, at
        // distance 1.5, are outside the normalised half-width of 1.
        const double d = std::fabs(w.y - 5.5);
        EXPECT_NEAR(w.opacity, 0.375 * (1.0 - d * d), 1e-5);
    }
    EXPECT_EQ(r.sink().rows(SinkRecord::FloatPixel), (std::set<long>{5, 6}));

    // Both ends in one pixel: nothing.
    r.sink().forget();
    // Both ends fall into pixel (3, 3), so there is no step to walk, even with a width of 4.
    r.putAALine(3.1f, 3.1f, 1.0f, 3.9f, 3.8f, 1.0f, 4.0f, 4.0f, GFColor(1, 1, 1), 1.0f);
    EXPECT_TRUE(r.sink().records.empty());
}

TEST(RendererAALine, PolylineSegmentsHaveASolidCoreAndSoftRim)
{
    TestRenderer r(20, 12);
    // Width 4: half-width 2; rows 5 and 6 (distance 0.5) solid, rows 4 and 7
    // (distance 1.5) in the rim: 1 - 0.5^2.
    r.putAALine2(2.0f, 5.5f, 1.0f, 8.0f, 5.5f, 1.0f, 4.0f, 4.0f, GFColor(1, 1, 1), 1.0f, nullptr,
                 42);
    for (const SinkRecord& w : r.sink().of(SinkRecord::FloatPixel))
    {
        // The rim is the outermost pixel of the half-width, from distance 1 to 2, and falls as 1 -
        // (d - 1)^2; d = 1.5 gives 0.75. Rows 3 and 8, at 2.5, are not reached.
        const double d = std::fabs(w.y - 5.5);
        EXPECT_NEAR(w.opacity, d < 1.0 ? 1.0 : 0.75, 1e-6) << w.x << "," << w.y;
    }
    EXPECT_EQ(r.sink().rows(SinkRecord::FloatPixel), (std::set<long>{4, 5, 6, 7}));

    // A segment inside one pixel leaves the history as it was.
    GRenderer::SLineHist hist;
    // Values that this segment would not produce by itself, so any update of the history would
    // show.
    hist.count = 3;
    hist.reach = 9;
    r.sink().forget();
    r.putAALine2(4.2f, 4.2f, 1.0f, 4.7f, 4.9f, 1.0f, 4.0f, 4.0f, GFColor(1, 1, 1), 1.0f, &hist, 1);
    EXPECT_TRUE(r.sink().records.empty());
    EXPECT_EQ(hist.count, 3);
    EXPECT_EQ(hist.reach, 9);
}

TEST(RendererAALine, PolylineCornersAreFilledOnlyThroughTheHistory)
{
    // Right along row 5, then down column 10, width 4 (half-width 2, reach
    // 3 for both). The corner square lies behind the second segment's start
    // (rows 2 ... 4) and beyond the first one's end (columns 10 ... 12);
    // there the larger of the two distances decides.
    auto draw = [](bool withHistory)
    {
        // A new renderer for each run keeps the pixels of the two variants apart.
        TestRenderer r(20, 16);
        GRenderer::SLineHist hist;
        GRenderer::SLineHist* h = withHistory ? &hist : nullptr;
        r.putAALine2(2.0f, 5.0f, 1.0f, 10.0f, 5.0f, 1.0f, 4.0f, 4.0f, GFColor(1, 1, 1), 1.0f, h, 5);
        if (withHistory)
        {
            // Only EXPECT is used in this lambda: a fatal assertion needs a function returning
            // void, and this one returns the pixels.
            EXPECT_EQ(hist.count, 1);
            EXPECT_EQ(hist.x_major, 1);
            EXPECT_EQ(hist.x_step, 1);
            EXPECT_EQ(hist.reach, 3);
            // The signed distance of a horizontal line depends on the row alone: nothing changes
            // per column, and one row down changes it by -1.
            EXPECT_NEAR(hist.distance_per_x, 0.0, 1e-9);
            EXPECT_NEAR(hist.distance_per_y, -1.0, 1e-9);
        }
        r.putAALine2(10.0f, 5.0f, 1.0f, 10.0f, 12.0f, 1.0f, 4.0f, 4.0f, GFColor(1, 1, 1), 1.0f, h,
                     5);
        if (withHistory)
        {
            // Both calls got the same history object, so the second segment adds to the first and
            // the recorded direction is now its own.
            EXPECT_EQ(hist.count, 2);
            EXPECT_EQ(hist.x_major, 0);
            EXPECT_NEAR(hist.distance_per_x, 1.0, 1e-9);
        }
        return r.sink().pixels(SinkRecord::FloatPixel);
    };
    const Pixels plain = draw(false), joined = draw(true);
    Pixels added;
    for (const auto& p : joined)
        if (!plain.count(p))
            added.insert(p);
    // Take the larger of the distances to row 5 and to column 10. Pixels (10, 4) and (11, 4) get
    // 1, well inside the half-width 2. Pixel (12, 4) gets 2 from the column and (10, 3) gets 2
    // from the row, where the rim has reached 0.
    EXPECT_EQ(added, (Pixels{{10, 4}, {11, 4}}));
    // The history may add pixels to the corner but must not take one away.
    for (const auto& p : plain)
        EXPECT_TRUE(joined.count(p));
}

TEST(RendererAALine, NeverWritesOutsideTheRasterOrNegligibleCoverage)
{
    // A fixed seed makes the generator deliver the same sequence in every run, so a failing line
    // can be reproduced.
    std::mt19937 rng(11);
    // The coordinates reach at least 15 beyond the 20 x 15 raster on every side, so many lines
    // cross its edge or miss it altogether.
    std::uniform_real_distribution<float> coord(-15.0f, 35.0f), width(0.05f, 9.0f),
        opacity(0.01f, 1.0f);
    TestRenderer r(20, 15);
    // Each call: every pixel inside the raster, with a coverage above 0.001
    // of the line's opacity (thin lines are drawn at the threshold width
    // with their opacity lowered by the width).
    auto check = [&](float op, float halfWidth)
    {
        // Width 0.05 in putAALine gives a half-width of 0.0375, so the line can have at most
        // 0.0375 of its opacity; from a half-width of 1 upwards the full opacity is the bound.
        const float effective = op * std::min(1.0f, halfWidth);
        for (const SinkRecord& w : r.sink().records)
        {
            ASSERT_EQ(w.kind, SinkRecord::FloatPixel);
            ASSERT_TRUE(w.x >= 0 && w.x < 20 && w.y >= 0 && w.y < 15) << w.x << "," << w.y;
            // The factors 0.999 here and 1.0001 below leave room for float rounding.
            ASSERT_GT(w.opacity, 0.001f * effective * 0.999f);
            ASSERT_LE(w.opacity, effective * 1.0001f);
        }
        r.sink().forget();
    };
    for (int i = 0; i < 400; ++i)
    {
        const float op = opacity(rng);
        float x = coord(rng), y = coord(rng);
        if (i % 2)
        {
            const float w1 = width(rng), w2 = width(rng);
            // The far end's y drawn before its x: arguments have no order.
            const auto y1 = coord(rng), x1 = coord(rng);
            r.putAALine(x, y, 1.0f, x1, y1, 3.0f, w1, w2, GFColor(1, 1, 1), op);
            // The width may change along the line, so the wider end sets the upper bound. This
            // call takes 0.75 of the width as its half-width; the polyline form below takes 0.5.
            check(op, 0.75f * std::max(w1, w2));
            continue;
        }
        GRenderer::SLineHist hist;
        for (int k = 0; k < 4; ++k)
        {
            const float nx = coord(rng), ny = coord(rng), w1 = width(rng), w2 = width(rng);
            // The four segments share one history and one number, and each starts where the last
            // ended, so the joins at their corners are checked as well.
            r.putAALine2(x, y, 1.0f, nx, ny, 2.0f, w1, w2, GFColor(1, 1, 1), op, &hist, i);
            check(op, 0.5f * std::max(w1, w2));
            x = nx;
            y = ny;
        }
    }
}

TEST(RendererAALine, LocalPointsAreClippedAndTheWidthFollows)
{
    TestRenderer r(20, 10);
    // From x = -10 to x = 30 at row 5.5; the view keeps x 0 ... 20, so the
    // start width moves a quarter of the way: 0.75 * 1 + 0.25 * 9 = 3.
    r.putAALine(Vector3D(-10, 5.5, 2), Vector3D(30, 5.5, 2), 1.0f, 9.0f, GFColor(1, 1, 1), 1.0f);
    long minX = 100, maxX = -100;
    for (const SinkRecord& w : r.sink().of(SinkRecord::FloatPixel))
    {
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
    }
    EXPECT_EQ(minX, 0);
    // The clipped line ends at x = 20 and the column of its end is not drawn, which leaves 19 as
    // the last.
    EXPECT_EQ(maxX, 19);
    // Near x = 0 the half-width is 0.75 * 3 = 2.25: row 3 (distance 2.5)
    // stays dark, row 4 (1.5) is lit.
    const Pixels lit = r.sink().pixels(SinkRecord::FloatPixel);
    EXPECT_TRUE(lit.count({0, 4}));
    EXPECT_FALSE(lit.count({0, 3}));
    // Both widths move from the unclipped ones: the end's to
    // 0.75 * 9 + 0.25 * 1 = 7. The clipped line draws as the 2-D line
    // between the clip points with those widths.
    const auto clipped = r.sink().of(SinkRecord::FloatPixel);
    r.sink().forget();
    r.putAALine(0.0f, 5.5f, 2.0f, 20.0f, 5.5f, 2.0f, 3.0f, 7.0f, GFColor(1, 1, 1), 1.0f);
    const auto plain = r.sink().of(SinkRecord::FloatPixel);
    // The loop pairs the records by index, so the sizes must agree first; it also requires both
    // lines to be walked in the same order.
    ASSERT_EQ(clipped.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        EXPECT_EQ(clipped[i].x, plain[i].x);
        EXPECT_EQ(clipped[i].y, plain[i].y);
        EXPECT_NEAR(clipped[i].opacity, plain[i].opacity, 1e-5) << plain[i].x << "," << plain[i].y;
    }

    r.sink().forget();
    // Both ends lie left of x = 0, so nothing remains after clipping.
    r.putAALine(Vector3D(-10, 5.5, 2), Vector3D(-5, 5.5, 2), 1.0f, 9.0f, GFColor(1, 1, 1), 1.0f);
    EXPECT_TRUE(r.sink().records.empty());
}

// --- lines, shapes, polygons --------------------------------------------------------------

TEST(RendererShapes, LinesFromLocalPointsAreClippedToTheView)
{
    TestRenderer r(20, 10);
    r.putLine(Vector3D(-10, 5, 1), Vector3D(30, 5, 4), RGB_Color(1, 2, 3));
    auto lines = r.sink().of(SinkRecord::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The x range is compared through min and max, so either end of the record may be the left
    // one.
    EXPECT_EQ(std::min(lines[0].x, lines[0].x2), 0);
    EXPECT_GE(std::max(lines[0].x, lines[0].x2), 19);
    EXPECT_NEAR(lines[0].depth, 1.75, 1e-5); // a quarter of the way
    r.sink().forget();

    r.use_3D_clipping(false);
    // With clipping off, the projected ends go to the sink as they are, outside the raster on both
    // sides. The fourth component of the colour is dropped on the way.
    r.putLine(Vector3D(-10, 5, 1), Vector3D(30, 5, 4), RGBA_Color(1, 2, 3, 4));
    lines = r.sink().of(SinkRecord::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, -10);
    EXPECT_EQ(lines[0].x2, 30);
    EXPECT_EQ(lines[0].rgb, RGB_Color(1, 2, 3));
    r.sink().forget();

    r.use_3D_clipping(true);
    r.putLine(Vector3D(-10, 5, 1), Vector3D(-2, 5, 4), RGB_Color(1, 2, 3));
    r.putPixel(Vector3D(-2, 5, 1), RGB_Color(1, 2, 3));
    EXPECT_TRUE(r.sink().records.empty());
    // The position is cut down to its pixel: (2.7, 5.2) becomes (2, 5), while the depth 1.5 is
    // kept exactly.
    r.putPixel(Vector3D(2.7, 5.2, 1.5), RGB_Color(1, 2, 3));
    ASSERT_EQ(r.sink().records.size(), 1u);
    EXPECT_EQ(r.sink().records[0].x, 2);
    EXPECT_EQ(r.sink().records[0].y, 5);
    EXPECT_EQ(r.sink().records[0].depth, 1.5f);
}

TEST(RendererShapes, BoxesTrianglesAndLetters)
{
    typedef std::tuple<long, long, long, long> Seg;
    auto segments = [](const RecordingSink& sink)
    {
        // A multiset makes the comparison independent of drawing order but still counts repeated
        // segments. The direction of a segment matters, because its ends are stored in the order
        // drawn.
        std::multiset<Seg> out;
        for (const SinkRecord& l : sink.of(SinkRecord::Line))
            out.insert(std::make_tuple(l.x, l.y, l.x2, l.y2));
        return out;
    };
    TestRenderer r(40, 40);
    // One corner and three edge vectors: the box spans x 2 to 8, y 2 to 6 and z 5 to 8.
    r.putBox(GBox(Vector3D(2, 2, 5), Vector3D(6, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 3)),
             RGB_Color(9, 9, 9));
    auto lines = r.sink().of(SinkRecord::Line);
    ASSERT_EQ(lines.size(), 12u);
    // The first face at depth 5, the opposite one at 8, then the four joins.
    const long face[5][2] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}, {2, 2}};
    // Records 0 to 3 are the near face, 4 to 7 the far one and 8 to 11 the joins, so one index
    // serves the three groups.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Seg(lines[i].x, lines[i].y, lines[i].x2, lines[i].y2),
                  Seg(face[i][0], face[i][1], face[i + 1][0], face[i + 1][1]));
        EXPECT_EQ(lines[i].depth, 5.0f);
        EXPECT_EQ(lines[i + 4].depth, 8.0f);
        EXPECT_EQ(lines[i + 8].depth, 5.0f);
        EXPECT_EQ(lines[i + 8].depth2, 8.0f);
    }
    r.sink().forget();
    r.putBox(GBox(Vector3D(2, 2, 5), Vector3D(6, 0, 0), Vector3D(0, 4, 0), Vector3D(0, 0, 3)));
    r.putTriangle(Vector3D(1, 1, 1), Vector3D(5, 1, 1), Vector3D(1, 5, 1));
    EXPECT_TRUE(r.sink().records.empty()); // colourless forms draw nothing here

    r.putTriangle(Vector3D(1, 1, 1), Vector3D(5, 1, 1), Vector3D(1, 5, 1), RGB_Color(9, 9, 9));
    EXPECT_EQ(segments(r.sink()), (std::multiset<Seg>{{1, 1, 5, 1}, {5, 1, 1, 5}, {1, 5, 1, 1}}));
    r.sink().forget();

    // The rectangle starts at (10, 20) and is 5 x 7 pixels, so its last column is 10 + 5 - 1 = 14
    // and its last row 20 + 7 - 1 = 26; the two strokes join opposite corners.
    r.putXchar(GRect(10, 20, 5, 7), 2.0f, RGB_Color(1, 1, 1));
    EXPECT_EQ(segments(r.sink()), (std::multiset<Seg>{{10, 20, 14, 26}, {14, 20, 10, 26}}));
    r.sink().forget();
    // The three strokes meet in the middle pixel, (10 + 14) / 2 = 12 and (20 + 26) / 2 = 23.
    r.putYchar(GRect(10, 20, 5, 7), 2.0f, RGB_Color(1, 1, 1));
    EXPECT_EQ(segments(r.sink()),
              (std::multiset<Seg>{{10, 20, 12, 23}, {14, 20, 12, 23}, {12, 26, 12, 23}}));
    r.sink().forget();
    // Both bars stop one pixel short of the corner where the diagonal begins or ends: the upper at
    // 13 instead of 14, the lower at 11 instead of 10.
    r.putZchar(GRect(10, 20, 5, 7), 2.0f, RGB_Color(1, 1, 1));
    EXPECT_EQ(segments(r.sink()),
              (std::multiset<Seg>{{10, 20, 13, 20}, {14, 20, 10, 26}, {11, 26, 14, 26}}));
}

TEST(RendererShapes, WirePolygonsShadeEveryVertexAndDrawTranslucentEdgesAsRGBA)
{
    // Gives vertices left of x = 5 an opacity a hair above 1 and the others 0.5, so one polygon
    // covers both ways of colouring an edge, and notes the order of the calls.
    class OpacityByVertex : public GRendererEvaluator
    {
    public:
        void calculate_color(SurfaceLocalParameters& s, GRenderer&) override
        {
            order.push_back(long(s.position.x));
            s.output.color = GFColor(1.0f, 0.5f, 0.0f);
            s.output.opacity = s.position.x < 5 ? 1.0000005f : 0.5f;
        }
        std::vector<long> order;
    } eval;
    TestRenderer r(20, 20);
    r.setEvaluator(&eval, false);
    GRenderablePolygon poly(3);
    poly.at(0)->position = Vector3D(2, 2, 1);
    poly.at(1)->position = Vector3D(10, 2, 1);
    poly.at(2)->position = Vector3D(2, 10, 1);
    r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
    EXPECT_EQ(eval.order, (std::vector<long>{2, 10, 2})); // last vertex first
    const auto lines = r.sink().of(SinkRecord::Line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rgb, RGB_Color(255, 128, 0)); // opacity ~1: the colour itself
    // An edge takes the colour of the vertex it starts from. This one starts at x = 10 with
    // opacity 0.5: 255 * 0.5 = 127.5 is rounded to 128, and 255 * 0.5 * 0.5 = 63.75 to 64.
    EXPECT_EQ(lines[1].rgb, RGB_Color(128, 64, 0));  // 0.5: the colour times the opacity
    EXPECT_EQ(lines[2].rgb, RGB_Color(255, 128, 0));
    EXPECT_EQ(std::make_tuple(lines[1].x, lines[1].y, lines[1].x2, lines[1].y2),
              std::make_tuple(10L, 2L, 2L, 10L));
    r.setEvaluator(nullptr, false);
}

// --- samples -----------------------------------------------------------------------------

TEST(RendererSamples, ShadedSamplesReachTheOutput)
{
    TestRenderer r(20, 20);
    LambertEvaluator lambert(GFColor(1.0f, 0.5f, 0.25f), Vector3D(0, 0, -1), 0.2f);
    r.setEvaluator(&lambert, false);

    SurfaceLocalParameters s;
    s.position = Vector3D(4.5, 6.5, 3.0);
    // The length of 2 also shows that the evaluator normalises; without that the factor would be
    // 0.2 + 0.8 * 2 = 1.8.
    s.normal = Vector3D(0, 0, -2); // facing the light: full light
    r.putPixel(s, true);
    s.position = Vector3D(7.5, 6.5, 3.0);
    s.normal = Vector3D(0, 1, -1); // 45 degrees: 0.2 + 0.8 cos 45
    r.putPixel(s, true);
    s.position = Vector3D(-4.5, 6.5, 3.0); // outside the view
    r.putPixel(s, true);
    // Three samples were passed, but the one outside the view is dropped before it is shaded.
    EXPECT_EQ(lambert.calls, 2);
    const auto points = r.sink().of(SinkRecord::Point);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 4);
    EXPECT_EQ(points[0].y, 6);
    EXPECT_FLOAT_EQ(points[0].depth, 3.0f);
    EXPECT_NEAR(points[0].color.red, 1.0, 1e-6);
    EXPECT_NEAR(points[0].color.green, 0.5, 1e-6);
    const double k = 0.2 + 0.8 * std::sqrt(0.5);
    EXPECT_NEAR(points[1].color.red, k, 1e-6);
    EXPECT_NEAR(points[1].color.blue, 0.25 * k, 1e-6);

    // Without projection the sample's own pixel is used.
    r.sink().forget();
    // The position is still the one outside the view, so the record below can come only from these
    // pixel coordinates.
    s.output.x = 15;
    s.output.y = 16;
    r.putPixel(s, false);
    ASSERT_EQ(r.sink().records.size(), 1u);
    EXPECT_EQ(r.sink().records[0].x, 15);
    r.setEvaluator(nullptr, false);
}

TEST(RendererSamples, PixelFootprintInTextureSpace)
{
    // The worked camera of the math library: eye (0, 0, 1), view plane z = 0,
    // window 4 x 2 on 200 x 100 pixels (0.02 per pixel). On the plane z = -1,
    // twice as far from the eye, a pixel spans 0.04.
    GRenderer r;
    GViewportInfo v(GViewportPlaneInfo(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                    GViewportWindowInfo(Vector2D(-2, -1), Vector2D(4, 2)), 1, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    r.setProjectorInfo(ProjectorInfo(v, GPoint(200, 100)));

    SurfaceLocalParameters s;
    s.output.x = 100;
    s.output.y = 50;
    s.position = Vector3D(0, 0, -1);
    s.normal = Vector3D(0, 0, 1);
    s.dPdu = Vector3D(2, 0, 0);   // u grows half as fast as x
    s.dPdv = Vector3D(0, 0.5, 0); // v twice as fast as y
    // Start values that no expected result has, so an output left alone can be told from one
    // computed as 0.
    Vector2D perX(-7, -7), perY(-7, -7);
    r.getPixelInverseImageAt(s, perX, perY);
    // A pixel spans 0.04 on the sample's plane. One unit of u covers 2 in x, giving 0.04 / 2 =
    // 0.02; one unit of v covers 0.5 in y, giving 0.04 / 0.5 = 0.08.
    EXPECT_NEAR(perX.x, 0.02, 1e-7);
    EXPECT_NEAR(perX.y, 0.0, 1e-7);
    EXPECT_NEAR(perY.x, 0.0, 1e-7);
    EXPECT_NEAR(perY.y, -0.08, 1e-7); // pixel rows grow downwards

    // Parallel or zero tangents leave the outputs as they were.
    s.dPdv = Vector3D(4, 0, 0);
    perX = perY = Vector2D(-7, -7);
    r.getPixelInverseImageAt(s, perX, perY);
    EXPECT_EQ(perX, Vector2D(-7, -7));
    EXPECT_EQ(perY, Vector2D(-7, -7));
    s.dPdu = s.dPdv = Vector3D();
    r.getPixelInverseImageAt(s, perX, perY);
    EXPECT_EQ(perX, Vector2D(-7, -7));
}

// A sample seen through the centre of its pixel (where the rasteriser puts
// it) has the footprint of one whole pixel step, in a perspective view and
// in a parallel one, whose rays all run along the view direction.
TEST(RendererSamples, PixelFootprintFromThePixelCentre)
{
    struct Case
    {
        const char* name;
        bool perspective;
        Vector2D perX, perY;
    };
    // In the parallel view a pixel spans one unit at any depth, so the steps are 1 / 2 = 0.5 and 1
    // / 0.5 = 2. The second is positive there because rows grow with local y, unlike in the
    // perspective view.
    for (const Case& c : {Case{"perspective", true, Vector2D(0.02, 0), Vector2D(0, -0.08)},
                          Case{"parallel", false, Vector2D(0.5, 0), Vector2D(0, 2)}})
    {
        SCOPED_TRACE(c.name);
        GRenderer r;
        if (c.perspective)
        {
            GViewportInfo v(GViewportPlaneInfo(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                            GViewportWindowInfo(Vector2D(-2, -1), Vector2D(4, 2)), 1, 0.0f);
            v.setEyePosition(Vector3D(0, 0, 1));
            r.setProjectorInfo(ProjectorInfo(v, GPoint(200, 100)));
        }
        else
            r.setProjectorInfo(PixelAlignedView(200, 100)); // one unit a pixel
        // The plane z = -1 (perspective) or z = 5 (parallel), met by the ray
        // through the centre of pixel (100, 50).
        const double z = c.perspective ? -1.0 : 5.0;
        // Two opposite corners of the pixel, averaged.
        const Vector3D centre = (r.pixelToLocal(100, 50) + r.pixelToLocal(101, 51)) * 0.5;
        const Vector3D toEye = r.fromLocalPointToEye(centre);
        SurfaceLocalParameters s;
        s.output.x = 100;
        s.output.y = 50;
        // Moves along the ray until z is reached. In the perspective case the centre lies at z = 0
        // and the eye at 1, so the factor is negative and the point ends up behind the view plane.
        // The ray must not run parallel to the plane, or toEye.z would be 0.
        s.position = centre + toEye * ((z - centre.z) / toEye.z);
        s.normal = Vector3D(0, 0, 1);
        s.dPdu = Vector3D(2, 0, 0);
        s.dPdv = Vector3D(0, 0.5, 0);
        Vector2D perX(-7, -7), perY(-7, -7);
        r.getPixelInverseImageAt(s, perX, perY);
        EXPECT_NEAR(perX.x, c.perX.x, 1e-7);
        EXPECT_NEAR(perX.y, c.perX.y, 1e-7);
        EXPECT_NEAR(perY.x, c.perY.x, 1e-7);
        EXPECT_NEAR(perY.y, c.perY.y, 1e-7);
    }
}

TEST(RendererSamples, LocalSystemParityAndAdaptiveLOD)
{
    GRenderer r;
    EXPECT_FALSE(r.GetLocalCSMatrixParity());
    // Mirroring one axis makes the determinant negative, which sets the parity; the uniform scale
    // by 2 that follows has determinant 8 and clears it.
    r.setLocalCSMatrix(Matrix3D::scale(1, 1, -1));
    EXPECT_TRUE(r.GetLocalCSMatrixParity());
    r.setLocalCSMatrix(Matrix3D::scale(2, 2, 2));
    EXPECT_FALSE(r.GetLocalCSMatrixParity());

    EXPECT_EQ(GRenderer::GetAdaptiveLOD(), 0);
    GRenderer::SetAdaptiveLOD(2);
    EXPECT_EQ(GRenderer::GetAdaptiveLOD(), 2);
    // The level is static and would carry over into other tests, so it goes back to the 0 expected
    // above.
    GRenderer::SetAdaptiveLOD(0);

    // Type identities.
    EXPECT_EQ(r.cast_to_(GRenderer::gTypeInfo_), &r);
    // The cast answers with the address of the base part, which is compared as a Projector
    // pointer.
    EXPECT_EQ(r.cast_to_(Projector::gTypeInfo_), static_cast<Projector*>(&r));
    ConstantEvaluator e;
    EXPECT_EQ(e.cast_to_(GRendererEvaluator::gTypeInfo_), &e);
    EXPECT_EQ(e.get_surface_ID(), 1);
    EXPECT_STREQ(GRendererLocalStorageItem::gTypeInfo_.name(), "GRendererLocalStorageItem");
}

// A sample carrying an A-buffer element on a row outside the field being
// drawn is not stored, and its element goes back to the pool it came from;
// one on a row of the field is stored.
TEST(GRendererTest, AnElementOutsideTheFieldGoesBackToItsPool)
{
    // Declared before the renderer, whose owned output works on this buffer, so the buffer is
    // destroyed last.
    A_Buffer buffer(8, 8);
    buffer.ClearBuffer(RGB_Color(0, 0, 0));
    buffer.initCaches(); // its elements come from pools
    FixedAlloc::PoolManagerRegistry* pools = buffer.getPMR();
    ASSERT_NE(pools, nullptr);
    const FixedAlloc::PoolManager* pool = pools->getPoolManager(sizeof(ABV_C));
    ASSERT_NE(pool, nullptr);
    GRenderer r;
    r.setProjectorInfo(PixelAlignedView(8, 8));
    r.setIO(new GRendererABufferInputOutput(buffer), true);
    // With stripes of one row, the loop's row 1 falls outside this field and row 2 inside it.
    r.set_field_info(GFieldRenderingInfo(GFieldRenderingInfo::FirstField, 1));
    const size_t before = pool->getUsedCount();
    for (long row : {1L, 2L})
    {
        SurfaceOutputParameters s;
        s.x = 3;
        s.y = row;
        s.depth = s.min_depth = s.max_depth = 5.0f;
        s.opacity = 0.5f;
        s.color = GFColor(0, 0, 1);
        s.mask = ~0ul;
        s.element = ABV_C::create(pools, 5.0f, 5.0f, 0.5f, s.color, 1, s.mask, 1.0f, 5.0f);
        // This also checks the round before: the count is back at one above the start only if the
        // element of row 1 was returned by putPoint.
        ASSERT_EQ(pool->getUsedCount(), before + 1) << row;
        r.putPoint(s);
    }
    // The element of row 2 is still in use, because the buffer has stored it.
    EXPECT_EQ(pool->getUsedCount(), before + 1);
    buffer.flushCaches(0, 7);
    EXPECT_EQ(A_Buffer::getCount(buffer.getPixelInfo(3, 1)), 0);
    EXPECT_EQ(A_Buffer::getCount(buffer.getPixelInfo(3, 2)), 1);
}
