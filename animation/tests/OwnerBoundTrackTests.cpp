// Tracks bound to a property of their owner: keys reach the owner through
// each kind of accessor, a track without its owner touches nothing, and the
// record is the typed track's own.
#include "animation/tests/AnimTestSupport.h"

#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace animtest;

namespace
{
/// An owner with one property for each kind of accessor.
class Owner : public GAnimatableObject
{
public:
    typedef OwnerBoundTrack<GDoubleAnimationTrack, Owner> DoubleTrack;

    Owner()
        : levelTrack(*this, "Owner_m_level_track",
                     TrackAccessors<&Owner::get_level, &Owner::set_level>()),
          gainTrack(*this, "Owner_m_gain_track", TrackAccessors<&Owner::gain, &Owner::gain>()),
          countTrack(
              *this, "Owner_m_count_track",
              [](const Owner& o, GDoubleAnimatableParameter& key) { key.value = o.count; },
              [](Owner& o, const GDoubleAnimatableParameter& key)
              { o.count = int(std::floor(key.value + 0.5)); }),
          colorTrack(*this, "Owner_m_color_track", TrackAccessors<&Owner::color, &Owner::color>())
    {
    }

    double get_level() const { return level; }
    void set_level(double v) { level = v; }

    double level = 0;
    float gain = 0;
    int count = 0;
    RGB_Color color;
    DoubleTrack levelTrack;
    DoubleTrack gainTrack;
    DoubleTrack countTrack;
    OwnerBoundTrack<GFColorAnimationTrack, Owner> colorTrack;
};

/// A double property without tracks of its own, for tracks held outside.
struct Plain : GAnimatableObject
{
    double value = 0;
};
typedef OwnerBoundTrack<GDoubleAnimationTrack, Plain> PlainTrack;
} // namespace

TEST(OwnerBoundTrack, KeysReachTheOwnerAndNewKeysTakeItsValue)
{
    struct Case
    {
        const char* accessor;
        Owner::DoubleTrack Owner::*track;
        // The owner's value, and how to set it without the track.
        double (*value)(const Owner&);
        void (*set)(Owner&, double);
        // The key at frame 4 and the owner's value there; the key that the
        // owner's value 7.3 makes.
        double key4, at4, taken;
    };
    const Case cases[] = {
        {"member functions", &Owner::levelTrack, [](const Owner& o) { return o.level; },
         [](Owner& o, double v) { o.level = v; }, 2.75, 2.75, 7.3},
        {"data member of another type", &Owner::gainTrack,
         [](const Owner& o) { return double(o.gain); },
         [](Owner& o, double v) { o.gain = float(v); }, 1.0 / 3.0, double(float(1.0 / 3.0)),
         double(float(7.3))},
        {"functions of the key", &Owner::countTrack, [](const Owner& o) { return double(o.count); },
         [](Owner& o, double v) { o.count = int(v); }, 2.5, 3, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.accessor);
        Owner o;
        Owner::DoubleTrack& track = o.*c.track;
        AddKeys(track, {{0, -1}, {4, c.key4}, {10, 9}});
        o.go_to_frame(4, GAnimationTrack::first_field);
        EXPECT_EQ(c.value(o), c.at4);
        c.set(o, 7.3);
        GAnimatableParameter* key = track.set_key_from_object(20);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(static_cast<GDoubleAnimatableParameter*>(key)->value, c.taken);
    }
}

TEST(OwnerBoundTrack, ColourFieldsPassAsBytes)
{
    Owner o;
    o.colorTrack.insert_key(new GFColorAnimatableParameter(0, GFColor(0.5f, 1.5f, -0.25f)));
    o.colorTrack.go_to_frame(0, GAnimationTrack::first_field);
    EXPECT_EQ(o.color, RGB_Color(128, 255, 0));
    o.color = RGB_Color(255, 0, 51);
    auto* key = static_cast<GFColorAnimatableParameter*>(o.colorTrack.set_key_from_object(3));
    ASSERT_NE(key, nullptr);
    EXPECT_FLOAT_EQ(key->value.red, 1.0f);
    EXPECT_FLOAT_EQ(key->value.green, 0.0f);
    EXPECT_FLOAT_EQ(key->value.blue, 0.2f);
}

TEST(OwnerBoundTrack, ATrackWithoutItsOwnerNeitherWritesNorReads)
{
    auto owner = std::make_unique<Plain>();
    PlainTrack track(*owner, "Plain_m_value_track", TrackAccessors<&Plain::value, &Plain::value>());
    AddKeys(track, {{0, 1}, {10, 11}});

    // Detached, the track leaves the owner alone.
    track.set_object(nullptr);
    track.go_to_frame(5, GAnimationTrack::first_field);
    EXPECT_EQ(owner->value, 0);
    EXPECT_EQ(track.set_key_from_object(20), nullptr);
    EXPECT_EQ(track.getCount(), 2);

    track.set_object(owner.get());
    owner->insert_track(track);
    track.go_to_frame(5, GAnimationTrack::first_field);
    EXPECT_EQ(owner->value, 6);

    // The owner dies first: the track lets it go and plays nothing into
    // the freed object.
    owner.reset();
    EXPECT_EQ(track.get_object(), nullptr);
    track.go_to_frame(7, GAnimationTrack::first_field);
    EXPECT_EQ(track.make_key_from_object(7), nullptr);
    EXPECT_EQ(track.getCount(), 2);
}

TEST(OwnerBoundTrack, RecordIsTheTypedTracksAndTheNameItsTypeRecord)
{
    Plain owner;
    PlainTrack bound(owner, "Plain_m_value_track", TrackAccessors<&Plain::value, &Plain::value>());
    GDoubleAnimationTrack plain;
    AddKeys(bound, {{0, 1}, {4, -2.5}, {9, 3}});
    AddKeys(plain, {{0, 1}, {4, -2.5}, {9, 3}});
    EXPECT_STREQ(bound.getTypeInfo_().name(), "Plain_m_value_track");
    EXPECT_EQ(bound.cast_to_(GDoubleAnimationTrack::gTypeInfo_), &bound);

    const std::string bytes = Written([&](opstream& os) { os << bound; });
    EXPECT_EQ(bytes, Written([&](opstream& os) { os << plain; }));
    Plain other;
    PlainTrack back(other, "Plain_m_value_track", TrackAccessors<&Plain::value, &Plain::value>());
    impstream is(bytes.data(), long(bytes.size()));
    is >> back;
    EXPECT_EQ(Written([&](opstream& os) { os << back; }), bytes);
}
