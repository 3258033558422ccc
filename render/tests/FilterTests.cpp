/*
 * Checks how rendering filters are ordered, skipped, streamed and tied to the atmosphere, using a
 * filter subclass that logs its passes instead of drawing. A test fills a list, runs its passes
 * and compares the log with the expected sequence; Order gives the same view of a list's stored
 * order. Atmosphere calls are diverted by AtmosphereScope into the global gAtmosphere, so fake
 * element pointers can stand for real ones. Both logs are global, so a test empties them before
 * the calls it measures, and the scope object must outlive the filters that hold an element. The
 * last test covers the lazily computed height of a filter sample.
 */
#include "render/tests/fixtures/RenderFixtures.h"

#include "render/GRenderingFilter.h"
#include "render/Z_Buffer.h"

#include "base/GException.h"
#include "base/pstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace rendertest;

namespace
{
// Log shared by all NotingFilter objects. Tests clear it just before the passes they check,
// otherwise entries from earlier passes would be compared too.
std::vector<std::string> gRan;

/// A filter that notes every pass it runs, by name.
class NotingFilter : public GRenderingFilter
{
public:
    NotingFilter() = default;
    NotingFilter(const char* name, PriorityClass c, long priority, bool atmosphere = false)
        : GRenderingFilter(c), name(name), atmosphere(atmosphere)
    {
        set_priority(priority);
    }
    void preprocess(GRenderer&, bool) override { gRan.push_back("pre " + name); }
    void postprocess(Z_Buffer&, GRenderer&) override { gRan.push_back("zr " + name); }
    void postprocess(Z_Buffer&, const RFilterInfo&) override { gRan.push_back("zi " + name); }
    void postprocess(GRenderer&, bool) override { gRan.push_back("post " + name); }
    bool UseAtStage(RFTypes stage) const override
    {
        // An atmosphere filter accepts only the A-buffer stage, the opposite of the base class,
        // which accepts post-processing and refuses the A-buffer stage.
        return atmosphere ? stage == InABufferStage : GRenderingFilter::UseAtStage(stage);
    }
    void write(opstream& os) override
    {
        // The base part goes first, then name, then flag. read() takes them in the same order, so
        // a change on one side needs the same change on the other.
        GRenderingFilter::write(os);
        os.writeString(name.c_str());
        os << atmosphere;
    }
    void read(ipstream& is) override
    {
        GRenderingFilter::read(is);
        GString text;
        is.readString(text);
        name = text.c_str();
        is >> atmosphere;
    }
    // The filter owns the element from here on: its destructor hands it to the destroy operation.
    void giveShadik(ABF* s) { set_shadik(s); }

    std::string name;
    bool atmosphere = false;

    G_DECLARE_META()
};

G_IMPLEMENT_META(NotingFilter, GRenderingFilter, nullptr)

/// A list's filters in order, as "class:priority:name".
std::vector<std::string> Order(const GRenderingFilterList& list)
{
    std::vector<std::string> out;
    for (long i = 0; i < list.getCount(); ++i)
    {
        // The cast is unchecked and the result is dereferenced, so the list may hold only non-null
        // NotingFilter items.
        const auto* f = static_cast<const NotingFilter*>(list.at(i));
        // The priority is printed as stored, not as used for sorting: 5000 appears as 5000
        // although it sorts as 4096.
        out.push_back(std::to_string(f->get_priority_class()) + ":" +
                      std::to_string(f->get_priority()) + ":" + f->name);
    }
    return out;
}

// The atmosphere as the test sees it: which elements are in its list, and
// their disabled flags.
struct FakeAtmosphere
{
    std::vector<ABF*> filters;
    std::vector<std::pair<ABF*, bool>> disabled;
    std::vector<ABF*> destroyed;
} gAtmosphere;

// Makes a distinct fake address, for example 0x1000 for 1. It points at no object, so it may only
// be stored and compared, which is all the recording operations do.
ABF* Element(int n)
{
    return reinterpret_cast<ABF*>(uintptr_t(0x1000 * n));
}

// Swaps the global atmosphere operations for recording ones and puts the saved ones back on
// destruction. Declare it before any filter holding an Element: locals die in reverse order, so
// the filter's destructor still reaches the recorder and not the real operations with a fake
// pointer.
class AtmosphereScope
{
public:
    AtmosphereScope() : m_saved(GRenderingFilter::GetShadikOperations())
    {
        gAtmosphere = FakeAtmosphere();
        GRenderingFilter::ShadikOperations ops;
        ops.insert = [](ABF* s) { gAtmosphere.filters.push_back(s); };
        ops.remove = [](ABF* s)
        {
            auto& f = gAtmosphere.filters;
            // Erases all copies of the pointer, so a double insertion has to be caught by looking
            // at the list before the removal.
            f.erase(std::remove(f.begin(), f.end(), s), f.end());
        };
        // Appends rather than overwrites, so the order of calls can be checked and back() is the
        // latest state.
        ops.disable = [](ABF* s, bool d) { gAtmosphere.disabled.push_back({s, d}); };
        ops.destroy = [](ABF* s) { gAtmosphere.destroyed.push_back(s); };
        GRenderingFilter::SetShadikOperations(ops);
    }
    ~AtmosphereScope() { GRenderingFilter::SetShadikOperations(m_saved); }

private:
    GRenderingFilter::ShadikOperations m_saved;
};

/// A depth buffer that answers as an A-buffer.
class ABufferLike : public Z_Buffer
{
public:
    int get_buffer_format() const override { return 5; }
};

class ABufferSink : public RecordingSink
{
public:
    bool HasABuffer() override { return true; }
};

// The filters go in as last, first, normal class, so a list that merely kept insertion order would
// not pass for a sorted one.
std::unique_ptr<GRenderingFilterList> ThreeClasses()
{
    auto list = std::make_unique<GRenderingFilterList>();
    list->insert(new NotingFilter("late", GRenderingFilter::LastClass, 1));
    list->insert(new NotingFilter("first", GRenderingFilter::FirstClass, 7));
    list->insert(new NotingFilter("normal", GRenderingFilter::NormalClass, 3));
    return list;
}
} // namespace

TEST(RenderingFilterList, RunsByPriorityClassThenPriority)
{
    auto list = ThreeClasses();
    EXPECT_EQ(Order(*list), (std::vector<std::string>{"0:7:first", "1:3:normal", "2:1:late"}));

    // Priorities above 4096 sort as 4096; equal keys keep their insertion
    // order, and none is refused.
    list->insert(new NotingFilter("big", GRenderingFilter::NormalClass, 5000));
    // "big" is clamped to 4096 and so ties with "cap"; it stays ahead because it was inserted
    // earlier.
    list->insert(new NotingFilter("cap", GRenderingFilter::NormalClass, 4096));
    list->insert(new NotingFilter("low", GRenderingFilter::NormalClass, 2));
    list->insert(new NotingFilter("twin", GRenderingFilter::NormalClass, 3));
    EXPECT_EQ(Order(*list),
              (std::vector<std::string>{"0:7:first", "1:2:low", "1:3:normal", "1:3:twin",
                                        "1:5000:big", "1:4096:cap", "2:1:late"}));
    // The keys fit class * 4096 + min(priority, 4096): "big" gives 4096 + 4096 = 8192 and "late"
    // gives 2 * 4096 + 1 = 8193. Without the clamp, 5000 would give 9096 and push a normal filter
    // behind the last class.
    EXPECT_EQ(GRenderingFilterList::SortKey(list->at(4)), 8192);
    EXPECT_EQ(GRenderingFilterList::SortKey(list->at(6)), 8193);

    gRan.clear();
    TestRenderer r(4, 4);
    list->preprocess(r, true);
    EXPECT_EQ(gRan, (std::vector<std::string>{"pre first", "pre low", "pre normal", "pre twin",
                                              "pre big", "pre cap", "pre late"}));

    // An insertion at an index keeps the index given.
    list->at_insert(0, new NotingFilter("front", GRenderingFilter::LastClass, 9));
    EXPECT_EQ(Order(*list)[0], "2:9:front");
}

TEST(RenderingFilterList, CanInsertTakesTheNextPriorityOfItsClass)
{
    GRenderingFilterList list;
    NotingFilter fresh("fresh", GRenderingFilter::NormalClass, 0);
    // can_insert does more than answer: it also sets the filter's priority to one above the
    // highest of its class in the list. With an empty list that is 1.
    EXPECT_TRUE(fresh.can_insert(&list));
    EXPECT_EQ(fresh.get_priority(), 1);
    list.insert(new NotingFilter("a", GRenderingFilter::NormalClass, 2));
    list.insert(new NotingFilter("b", GRenderingFilter::NormalClass, 5));
    list.insert(new NotingFilter("c", GRenderingFilter::FirstClass, 40));
    EXPECT_TRUE(fresh.can_insert(&list));
    // The highest normal priority is 5, hence 6. The 40 of "c" belongs to another class and does
    // not count.
    EXPECT_EQ(fresh.get_priority(), 6);
    NotingFilter last("last", GRenderingFilter::LastClass, 0);
    last.can_insert(&list);
    EXPECT_EQ(last.get_priority(), 1);
    EXPECT_EQ(GRenderingFilter().get_priority_class(), GRenderingFilter::NormalClass);
}

TEST(RenderingFilterList, TurnedOffFiltersAndStagesAreSkipped)
{
    auto list = ThreeClasses();
    // Key 4096 + 4 puts "fog" between "normal" and "late", so index 1 below is still "normal".
    list->insert(new NotingFilter("fog", GRenderingFilter::NormalClass, 4, true));
    list->at(1)->turn_off(1); // "normal"
    TestRenderer r(4, 4);
    Z_Buffer z(2, 2);
    ABufferLike a;
    RFilterInfo info;

    gRan.clear();
    // Neither target is an A-buffer here, so the stage is not a bar and "fog" runs although it
    // refuses the post-processing stage. Only the turned-off "normal" is missing.
    list->preprocess(r, false);
    list->postprocess(r, false);
    list->postprocess(z, info);
    list->postprocess(z, r);
    EXPECT_EQ(gRan, (std::vector<std::string>{"pre first", "pre fog", "pre late", "post first",
                                              "post fog", "post late", "zi first", "zi fog",
                                              "zi late", "zr first", "zr fog", "zr late"}));

    // On an A-buffer only the post-processing stage runs.
    gRan.clear();
    list->postprocess(a, info);
    r.setIO(new ABufferSink, true);
    list->postprocess(r, true);
    // Unlike the two calls before it, this form does not leave "fog" out on an A-buffer; the
    // turn-off flag still counts.
    list->postprocess(a, r);
    EXPECT_EQ(gRan, (std::vector<std::string>{"zi first", "zi late", "post first", "post late",
                                              "zr first", "zr fog", "zr late"}));

    GRenderingFilter plain;
    EXPECT_TRUE(plain.UseAtStage(GRenderingFilter::PostProcessStage));
    EXPECT_FALSE(plain.UseAtStage(GRenderingFilter::InABufferStage));
    EXPECT_EQ(plain.CanUse(), 1u);
}

TEST(RenderingFilter, ShadikEntersTheAtmosphereOnceAndLeavesAtTheLastRemoval)
{
    AtmosphereScope scope;
    {
        NotingFilter f("fog", GRenderingFilter::NormalClass, 1, true);
        f.giveShadik(Element(1));
        f.InsertShadik();
        // Uses are counted: the second call raises the count to 2 without a second entry, so the
        // first removal must leave the element in place.
        f.InsertShadik();
        EXPECT_EQ(gAtmosphere.filters, (std::vector<ABF*>{Element(1)}));
        f.RemoveShadik();
        EXPECT_EQ(gAtmosphere.filters.size(), 1u);
        f.RemoveShadik();
        EXPECT_TRUE(gAtmosphere.filters.empty());
        f.RemoveShadik(); // no uses left: nothing
        EXPECT_EQ(f.get_shadik_uses(), 0);

        // Turning off disables the shadik.
        gAtmosphere.disabled.clear();
        f.turn_off(1);
        f.turn_off(0);
        EXPECT_EQ(gAtmosphere.disabled,
                  (std::vector<std::pair<ABF*, bool>>{{Element(1), true}, {Element(1), false}}));

        // A copy has no shadik.
        NotingFilter copy(f);
        EXPECT_EQ(copy.get_shadik(), nullptr);
        EXPECT_EQ(copy.get_priority(), 1);
        // Leaves one use open on purpose of the check below: the destructor itself must take the
        // element out.
        f.InsertShadik();
        EXPECT_EQ(gAtmosphere.filters.size(), 1u);
    }
    // Destruction takes it out of the atmosphere, then destroys it.
    EXPECT_TRUE(gAtmosphere.filters.empty());
    EXPECT_EQ(gAtmosphere.destroyed, (std::vector<ABF*>{Element(1)}));
}

TEST(RenderingFilterStream, FiltersAndListsComeBackInOrder)
{
    AtmosphereScope scope;
    auto list = ThreeClasses();
    list->at(2)->turn_off(1);
    ompstream os;
    os.writeStreamablePointer(list.get(), true);
    impstream is(os.buffer(), os.length());
    std::unique_ptr<GRenderingFilterList> back(is.readPointer<GRenderingFilterList>());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Order(*back), Order(*list));
    EXPECT_EQ(back->at(2)->is_turnoff(), 1);
    EXPECT_EQ(back->at(0)->is_turnoff(), 0);
    EXPECT_EQ(static_cast<NotingFilter*>(back->at(0))->name, "first");

    // The filter's own part: version 3, then the three fields.
    NotingFilter f("x", GRenderingFilter::LastClass, 77);
    f.turn_off(5);
    ompstream part;
    // The qualified call bypasses the override, so name and atmosphere flag are not written. That
    // leaves a version byte and three 4-byte fields, 1 + 3 * 4 = 13, with the low byte of the
    // fields at offsets 1, 5 and 9.
    f.GRenderingFilter::write(part);
    ASSERT_EQ(part.length(), 13);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(part.buffer());
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[5], 2);
    EXPECT_EQ(b[9], 77);
}

TEST(RenderingFilterStream, OlderFilterAndListFormats)
{
    AtmosphereScope scope;
    // Version 1 holds only the turn-off flag: class and priority stay.
    NotingFilter f("x", GRenderingFilter::LastClass, 12);
    f.giveShadik(Element(2));
    const unsigned char v1[] = {1, 1, 0, 0, 0};
    impstream is(v1, sizeof v1);
    f.GRenderingFilter::read(is);
    EXPECT_EQ(f.is_turnoff(), 1);
    EXPECT_EQ(f.get_priority_class(), GRenderingFilter::LastClass);
    EXPECT_EQ(f.get_priority(), 12);
    // A filter read from a file acts in the atmosphere at once, disabled
    // as its flag says.
    EXPECT_EQ(gAtmosphere.filters, (std::vector<ABF*>{Element(2)}));
    EXPECT_EQ(gAtmosphere.disabled.back(), (std::pair<ABF*, bool>{Element(2), true}));

    // Version 2 adds the class after the flag but has no priority, so the class becomes 0 and the
    // priority stays 12.
    const unsigned char v2[] = {2, 0, 0, 0, 0, 0, 0, 0, 0};
    impstream is2(v2, sizeof v2);
    f.GRenderingFilter::read(is2);
    EXPECT_EQ(f.get_priority_class(), GRenderingFilter::FirstClass);
    EXPECT_EQ(f.get_priority(), 12);

    // The version is valid but class 9 is none of the three classes, so the read is refused. The
    // next case is refused for a version above 3.
    const unsigned char bad[] = {3, 0, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0};
    impstream is3(bad, sizeof bad);
    EXPECT_THROW(f.GRenderingFilter::read(is3), InvalidPStream_Exception);
    const unsigned char future[] = {4, 0, 0, 0, 0};
    impstream is4(future, sizeof future);
    EXPECT_THROW(f.GRenderingFilter::read(is4), InvalidPStream_Exception);

    // A list of the first format: the plain collection, kept as stored.
    GCollection plain(4, 4, false);
    // Sorting would put "b" (key 1) before "a" (key 8193). Finding "a" first after the read shows
    // that the old format is not re-sorted.
    NotingFilter a("a", GRenderingFilter::LastClass, 1), b("b", GRenderingFilter::FirstClass, 1);
    plain.insert(&a);
    plain.insert(nullptr);
    plain.insert(&b);
    ompstream os;
    // The list's version byte, 0 for the first format, comes before the collection's own data.
    os.writeByte(0);
    plain.write(os);
    GRenderingFilterList list;
    impstream is5(os.buffer(), os.length());
    list.read(is5);
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(static_cast<NotingFilter*>(list.at(0))->name, "a");
    EXPECT_EQ(list.at(1), nullptr);
    TestRenderer r(2, 2);
    gRan.clear();
    list.preprocess(r, true); // null items are passed over
    EXPECT_EQ(gRan, (std::vector<std::string>{"pre a", "pre b"}));
}

TEST(FilterSamples, HeightIsComputedOnceThroughTheProjector)
{
    Projector p;
    p.setProjectorInfo(PixelAlignedView(10, 10));
    FilterLocalParameters s;
    EXPECT_EQ(s.height, FilterLocalParameters::UnknownHeight);
    EXPECT_EQ(s.output.opacity, 0.0f);
    EXPECT_TRUE(s.output.isAbsolutelyTransparent());
    s.projector = &p;
    s.output.x = 3;
    s.output.y = 4;
    s.output.distance = 6.0f; // the pixel-aligned view looks along +z
    EXPECT_NEAR(s.getHeight(), 6.0f, 1e-5);
    // A new distance does not drop the stored height. Whoever moves the sample must set height
    // back to UnknownHeight, as done below, to get 2 instead of the old 6.
    s.output.distance = 2.0f;
    EXPECT_NEAR(s.getHeight(), 6.0f, 1e-5); // cached
    s.height = FilterLocalParameters::UnknownHeight;
    EXPECT_NEAR(s.getHeight(), 2.0f, 1e-5);

    // Copies take everything but the caller's scratch word.
    s.scratch = 99;
    s.work[2].f = 1.5f;
    FilterLocalParameters copy(s);
    EXPECT_EQ(copy.scratch, 0);
    EXPECT_EQ(copy.work[2].f, 1.5f);
    EXPECT_EQ(copy.projector, &p);
    EXPECT_EQ(copy.output.distance, 2.0f);
    FilterLocalParameters assigned;
    assigned.scratch = 5;
    // Assignment keeps the target's own scratch word, 5, while copy construction above starts it
    // at 0; neither takes the 99.
    assigned = s;
    EXPECT_EQ(assigned.scratch, 5);
    EXPECT_EQ(assigned.height, s.height);
    EXPECT_NE(GMetaClass::FindByName("FilterLocalParameters"), nullptr);
}
