// Tracks in persistent streams: the record, a long looping track read back
// exactly, and damaged or hostile records refused.
#include "animation/tests/AnimTestSupport.h"

#include "base/GException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace animtest;

/// An interpolator of no value family the tracks know.
class ForeignInterpolator : public GAnimationInterpolator
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(ForeignInterpolator, GAnimationInterpolator, nullptr)

class ForeignImplication : public GAnimationImplication
{
public:
    G_DECLARE_META()
};
G_IMPLEMENT_META(ForeignImplication, GAnimationImplication, nullptr)

/// Writes itself as a loop interpolator whose inner interpolator is the
/// object `next` (itself when null): a record no loop could have written.
class CyclicLoopWriter : public GDoubleInterpolator
{
public:
    explicit CyclicLoopWriter(GStreamable* n = nullptr) : next(n) {}
    bool interpolate(double, GDoubleTrackBase&, int, GDoubleAnimatableParameter&) override
    {
        return false;
    }
    const GMetaClass* getMetaClass() const override
    {
        return &GDoubleLoopInterpolator::gMetaClass_;
    }
    void write(opstream& os) override
    {
        os.writeByte(0);
        os.writeStreamablePointer(next ? next : this, false);
    }
    GStreamable* next;
};

namespace
{
std::string TrackBytes(const GAnimationTrack& track)
{
    return Written([&](opstream& os) { os << track; });
}

void ReadTrack(GAnimationTrack& track, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    is >> track;
}

void ExpectSameKeys(GDoubleAnimationTrack& a, GDoubleAnimationTrack& b)
{
    ASSERT_EQ(a.getCount(), b.getCount());
    for (long i = 0; i < a.getCount(); ++i)
    {
        const GDoubleAnimatableParameter& x = *a.at(i);
        const GDoubleAnimatableParameter& y = *b.at(i);
        ASSERT_EQ(x.frame, y.frame);
        ASSERT_EQ(x.value, y.value);
        ASSERT_EQ(x.ease_to, y.ease_to);
        ASSERT_EQ(x.ease_from, y.ease_from);
        ASSERT_EQ(x.tension, y.tension);
        ASSERT_EQ(x.continuity, y.continuity);
        ASSERT_EQ(x.bias, y.bias);
    }
}
} // namespace

TEST(TrackStream, RecordLayout)
{
    GDoubleAnimationTrack track;
    AddKeys(track, {{0, 1.0}, {10, 2.0}});
    std::string bytes = TrackBytes(track);
    // Track and typed-track versions, the sorted collection (version,
    // duplicates, collection version, count, growth step) and two keys.
    const char head[] = "\0\0\1\0\1\2\0\0\0\4\0\0\0";
    ASSERT_GT(bytes.size(), 13u + 2 * 54);
    EXPECT_EQ(bytes.substr(0, 13), std::string(head, 13));
    EXPECT_EQ(bytes.substr(13, 6), std::string("\0\0\0\0\0\0", 6));
    EXPECT_EQ(bytes.substr(13 + 54, 6), std::string("\0\0\x0A\0\0\0", 6));
    EXPECT_NE(bytes.find("GLinearDoubleInterpolator"), std::string::npos);
    EXPECT_NE(bytes.find("GLinearDoubleImplication"), std::string::npos);

    // Null strategies are kept null.
    GDoubleAnimationTrack bare;
    bare.set_interpolator(nullptr);
    bare.set_implication(nullptr);
    GDoubleAnimationTrack back;
    ReadTrack(back, TrackBytes(bare));
    EXPECT_EQ(back.get_interpolator(), nullptr);
    EXPECT_EQ(back.get_implication(), nullptr);
}

TEST(TrackStream, ThousandKeysUnderALoopComeBackExactly)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    GDoubleAnimationTrack track;
    track.set_interpolator(new GDoubleLoopInterpolator(new GHermitSplineDoubleInterpolator));
    long frame = -300;
    for (int i = 0; i < 1000; ++i)
    {
        auto* key = new GDoubleAnimatableParameter(frame, unit(random) * 200 - 100);
        key->ease_to = unit(random) * 0.3;
        key->ease_from = unit(random) * 0.3;
        key->tension = unit(random) * 2 - 1;
        key->continuity = unit(random) * 2 - 1;
        key->bias = unit(random) * 2 - 1;
        track.insert_key(key);
        frame += 1 + long(random() % 7);
    }
    ASSERT_EQ(track.getCount(), 1000);

    GDoubleAnimationTrack back;
    ReadTrack(back, TrackBytes(track));
    ExpectSameKeys(track, back);
    auto* loop = g_cast<GDoubleLoopInterpolator>(back.get_interpolator());
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(g_cast<GHermitSplineDoubleInterpolator>(loop->get_interpolator()), nullptr);
    EXPECT_NE(g_cast<GLinearDoubleImplication>(back.get_implication()), nullptr);

    std::uniform_int_distribution<long> frames(-50000, 50000);
    int different = 0;
    for (int i = 0; i < 5000; ++i)
    {
        long f = frames(random);
        auto field = (i & 1) ? GAnimationTrack::second_field : GAnimationTrack::first_field;
        double a = ValueAt(track, f, field);
        double b = ValueAt(back, f, field);
        ASSERT_FALSE(std::isnan(a));
        if (std::memcmp(&a, &b, sizeof a) != 0)
            ++different;
    }
    EXPECT_EQ(different, 0);
    // The loop really repeats: one period later gives the same value.
    long period = track.at(999)->frame - track.at(0)->frame + 1;
    EXPECT_EQ(ValueAt(back, 123, GAnimationTrack::second_field),
              ValueAt(back, 123 + 3 * period, GAnimationTrack::second_field));
}

TEST(TrackStream, TruncatedRecordsAreRefused)
{
    GDoubleAnimationTrack track;
    track.set_interpolator(new GDoubleLoopInterpolator(new GSplineDoubleInterpolator));
    AddKeys(track, {{0, 1.0}, {5, 2.0}, {9, 3.0}});
    std::string bytes = TrackBytes(track);
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        GDoubleAnimationTrack back;
        EXPECT_THROW(ReadTrack(back, bytes.substr(0, n)), InvalidPStream_Exception) << n;
    }
    GDoubleAnimationTrack back;
    ReadTrack(back, bytes);
    ExpectSameKeys(track, back);
}

TEST(TrackStream, DamagedKeyListsAreRefused)
{
    GDoubleAnimationTrack track;
    AddKeys(track, {{0, 1.0}, {10, 2.0}, {20, 3.0}});
    std::string good = TrackBytes(track);
    auto patch = [&](size_t at, uint32_t v)
    {
        std::string b = good;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = char(v >> (8 * i));
        return b;
    };
    const size_t count = 5, key1 = 13 + 54 + 2, key2 = 13 + 108 + 2;
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"out of order", patch(key1, uint32_t(-5))},
        {"one frame twice", patch(key2, 10)},
        {"a count beyond the data", patch(count, 0x7FFFFFFF)},
        {"a count of a few more", patch(count, 4)},
    };
    for (const Case& c : cases)
    {
        ValueObject o;
        AddKeys(o.track, {{1, 1.0}});
        EXPECT_THROW(ReadTrack(o.track, c.bytes), InvalidPStream_Exception) << c.what;
        // The track is left consistent: ordered keys that can be used.
        for (long i = 1; i < o.track.getCount(); ++i)
            EXPECT_LT(o.track.at(i - 1)->frame, o.track.at(i)->frame) << c.what;
        o.track.insert_key(new GDoubleAnimatableParameter(3, 1));
        o.go_to_frame(2, GAnimationTrack::second_field);
    }
}

TEST(TrackStream, StrategiesOfAnotherFamilyAreRefused)
{
    struct Case
    {
        const char* what;
        GAnimationInterpolator* interpolator;
        GAnimationImplication* implication;
        bool foreignInner;
    } cases[] = {
        {"foreign interpolator", new ForeignInterpolator, new GLinearDoubleImplication, false},
        {"foreign implication", new GLinearDoubleInterpolator, new ForeignImplication, false},
        {"loop around a foreign one", nullptr, nullptr, true},
    };
    for (const Case& c : cases)
    {
        GDoubleAnimationTrack track;
        AddKeys(track, {{0, 1.0}, {10, 2.0}});
        track.set_interpolator(c.interpolator);
        track.set_implication(c.implication);
        std::string bytes = TrackBytes(track);
        if (c.foreignInner)
        {
            // No loop can hold a foreign interpolator: write the record by hand.
            ForeignInterpolator inner;
            CyclicLoopWriter loop(&inner);
            bytes = Written(
                [&](opstream& os)
                {
                    os.writeByte(0);
                    os.writeByte(0);
                    static_cast<GSortedCollection&>(track).GSortedCollection::write(os);
                    os.writeStreamablePointer(&loop, false);
                    os.writeStreamablePointer(nullptr, false);
                });
        }
        GDoubleAnimationTrack back;
        GAnimationInterpolator* before = back.get_interpolator();
        EXPECT_THROW(ReadTrack(back, bytes), InvalidPStream_Exception) << c.what;
        EXPECT_EQ(back.get_interpolator(), before) << c.what;
        // Still usable.
        AddKeys(back, {{0, 0.0}, {4, 4.0}});
        EXPECT_EQ(ValueAt(back, 1), 1.0) << c.what;
    }
}

TEST(TrackStream, SharedAndCyclicStrategiesAreRefused)
{
    // A second track whose interpolator record refers to the first one's.
    GDoubleAnimationTrack first;
    AddKeys(first, {{0, 1.0}});
    std::string bytes = Written(
        [&](opstream& os)
        {
            os << first;
            os.writeByte(0);
            os.writeByte(0);
            GDoubleAnimationTrack empty;
            static_cast<GSortedCollection&>(empty).GSortedCollection::write(os);
            os.writeStreamablePointer(first.get_interpolator(), false);
            os.writeStreamablePointer(nullptr, false);
        });
    {
        impstream is(bytes.data(), long(bytes.size()));
        GDoubleAnimationTrack a, b;
        is >> a;
        EXPECT_THROW(is >> b, InvalidPStream_Exception);
        EXPECT_NE(a.get_interpolator(), b.get_interpolator());
    }

    // A loop that holds itself, and two loops that hold each other.
    CyclicLoopWriter self;
    CyclicLoopWriter x, y(&x);
    x.next = &y;
    for (CyclicLoopWriter* writer : {&self, &x})
    {
        std::string loopBytes =
            Written([&](opstream& os) { os.writeStreamablePointer(writer, false); });
        impstream is(loopBytes.data(), long(loopBytes.size()));
        EXPECT_THROW(is.readPointer<GAnimationInterpolator>(), InvalidPStream_Exception);
    }
}
