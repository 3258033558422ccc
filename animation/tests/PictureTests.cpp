// Picture tracks: frames counted between keys on one and on two sequences,
// looping, the implication and the stream.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/PixelMapLocationAnimation.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"

#include <gtest/gtest.h>

#include <vector>

using namespace animtest;

namespace
{
/// A sequence of n one-pixel images whose red is the frame number plus
/// `base`; the images are kept so that frames can be told apart.
PixelMapSequence* Sequence(int n, int base, std::vector<const PixelMap*>* images = nullptr)
{
    TGCollection<MemoryPMSequence::Item> items;
    for (int i = 0; i < n; ++i)
    {
        auto* m = new PixelMap(1, 1, AbstractImage::RGB, nullptr);
        m->set_pixel(0, 0, RGB_Color(static_cast<unsigned char>(base + i), 0, 0));
        if (images)
            images->push_back(m);
        items.insert(new MemoryPMSequence::Item(m, true));
    }
    return new MemoryPMSequence(items);
}

/// An object with a picture property animated by a picture track.
class PictureObject : public GAnimatableObject
{
public:
    class Track : public PixelMapLocationAnimationTrack
    {
    public:
        explicit Track(PictureObject& o) : PixelMapLocationAnimationTrack(o), m_owner(o) {}
        const char* getTrackNameForTypeInfo_() const override { return "PictureObject_track"; }
        bool is_enabled() const override { return m_owner.enabled; }
        void apply_to_object(const PixelMapLocationAnimatableParameter& key) override
        {
            m_owner.picture = key.value;
            ++m_owner.applied;
        }
        void read_from_object(PixelMapLocationAnimatableParameter& key) override
        {
            key.value = m_owner.picture;
        }

    private:
        PictureObject& m_owner;
    };

    PictureObject() : track(*this) {}
    PixelMapLocation picture;
    bool enabled = true;
    int applied = 0;
    Track track;
};

PixelMapLocation At(PixelMapSequence* s, long index)
{
    PixelMapLocation l(s);
    l.set_index(index);
    return l;
}

void AddKey(PixelMapLocationAnimationTrack& track, long frame, const PixelMapLocation& l)
{
    track.insert_key(new PixelMapLocationAnimatableParameter(frame, l));
}

/// The sequence and index shown at a frame.
std::pair<PixelMapSequence*, long>
Shown(PixelMapLocationAnimationTrack& track, long frame,
      GAnimationTrack::Field field = GAnimationTrack::first_field)
{
    PixelMapLocationAnimatableParameter out;
    EXPECT_TRUE(track.get_parameter_for_frame(frame, out, field)) << frame;
    EXPECT_EQ(out.frame, frame);
    return {out.value.get_sequence(), out.value.get_index()};
}
} // namespace

TEST(PictureTrack, FramesCountFromKeyToKey)
{
    PixelMapLocationAnimationTrack track;
    EXPECT_FALSE(track.looping());
    PixelMapLocation s = At(Sequence(10, 0), 0);
    PixelMapSequence* seq = s.get_sequence();
    AddKey(track, 0, At(seq, 2));
    AddKey(track, 4, At(seq, 6));
    for (long frame = 0; frame <= 4; ++frame)
        EXPECT_EQ(Shown(track, frame), std::make_pair(seq, frame + 2)) << frame;
    // The second field rounds half a frame on; outside the keys they hold.
    EXPECT_EQ(Shown(track, 1, GAnimationTrack::second_field), std::make_pair(seq, 4L));
    EXPECT_EQ(Shown(track, -3), std::make_pair(seq, 2L));
    EXPECT_EQ(Shown(track, 9), std::make_pair(seq, 6L));
    // A last key without a picture, or beyond its sequence, holds as it is:
    // the first key's sequence does not follow it.
    AddKey(track, 6, PixelMapLocation());
    EXPECT_EQ(Shown(track, 6, GAnimationTrack::second_field),
              std::make_pair(static_cast<PixelMapSequence*>(nullptr), 0L));
    track.at(2)->value = At(seq, 12);
    EXPECT_EQ(Shown(track, 8), std::make_pair(seq, 12L));

    // The result pins its frame in the sequence.
    PixelMapLocationAnimatableParameter out;
    ASSERT_TRUE(track.get_parameter_for_frame(3, out, GAnimationTrack::first_field));
    ASSERT_NE(out.value.get_map(), nullptr);
    EXPECT_EQ(out.value.get_map()->get_pixel(0, 0).red, 5);
}

TEST(PictureTrack, ASecondSequencesFramesFollowTheFirst)
{
    std::vector<const PixelMap*> first, second;
    PixelMapLocation s1 = At(Sequence(10, 0, &first), 0);
    PixelMapLocation s2 = At(Sequence(5, 100, &second), 0);
    PixelMapLocationAnimationTrack track;
    AddKey(track, 0, At(s1.get_sequence(), 8));
    AddKey(track, 4, At(s2.get_sequence(), 1));
    const std::pair<PixelMapSequence*, long> expected[] = {{s1.get_sequence(), 8},
                                                           {s1.get_sequence(), 9},
                                                           {s2.get_sequence(), 0},
                                                           {s2.get_sequence(), 0},
                                                           {s2.get_sequence(), 1}};
    for (long frame = 0; frame <= 4; ++frame)
        EXPECT_EQ(Shown(track, frame), expected[frame]) << frame;
    PixelMapLocationAnimatableParameter out;
    ASSERT_TRUE(track.get_parameter_for_frame(2, out, GAnimationTrack::first_field));
    EXPECT_EQ(out.value.get_map(), second[0]);
}

TEST(PictureTrack, LoopingPlaysInStepWithTheKey)
{
    PixelMapLocation s = At(Sequence(4, 0), 0);
    PixelMapSequence* seq = s.get_sequence();
    PictureObject object;
    PixelMapLocationAnimationTrack& track = object.track;
    track.looping(true);
    GAnimationInterpolator* loop = track.get_interpolator();
    track.looping(true);
    EXPECT_EQ(track.get_interpolator(), loop); // replaced only once
    EXPECT_TRUE(track.looping());

    // Without keys the object's picture plays from its frame 0, even when
    // the track is disabled.
    object.picture = At(seq, 3);
    object.enabled = false;
    EXPECT_EQ(Shown(track, 6), std::make_pair(seq, 2L));
    track.go_to_frame(7, GAnimationTrack::first_field);
    EXPECT_EQ(object.applied, 1);
    EXPECT_EQ(object.picture.get_index(), 3);
    PixelMapLocationAnimationTrack empty;
    empty.looping(true);
    PixelMapLocationAnimatableParameter out;
    EXPECT_FALSE(empty.get_parameter_for_frame(0, out, GAnimationTrack::first_field));

    AddKey(track, 5, At(seq, 0));
    for (auto [frame, index] : {std::pair{5L, 0L}, {6L, 1L}, {9L, 0L}, {10L, 1L}, {4L, 0L}})
        EXPECT_EQ(Shown(track, frame), std::make_pair(seq, index)) << frame;
    // Before the key's image: a negative index, which shows nothing.
    ASSERT_TRUE(track.get_parameter_for_frame(3, out, GAnimationTrack::first_field));
    EXPECT_EQ(out.value.get_index(), -1);
    EXPECT_EQ(out.value.get_map(), nullptr);

    track.looping(false);
    EXPECT_FALSE(track.looping());
    EXPECT_EQ(Shown(track, 9), std::make_pair(seq, 0L));
    object.enabled = true;
    track.go_to_frame(9, GAnimationTrack::first_field);
    EXPECT_EQ(object.applied, 2);
    object.enabled = false;
    track.go_to_frame(9, GAnimationTrack::first_field);
    EXPECT_EQ(object.applied, 2); // not looping: a disabled track does nothing
}

TEST(PictureTrack, ImplicationMovesTheKeysOfTheSequence)
{
    PixelMapLocation s = At(Sequence(10, 0), 0);
    PixelMapLocation other = At(Sequence(3, 50), 0);
    PixelMapSequence* seq = s.get_sequence();
    auto keys = [&](PixelMapLocationAnimationTrack& track)
    {
        std::vector<long> indices;
        for (long i = 0; i < track.getCount(); ++i)
            indices.push_back(track.at(i)->value.get_index());
        return indices;
    };
    for (auto [current, want] : {std::pair{5L, std::vector<long>{2, 3, 8, 1}},
                                 std::pair{0L, std::vector<long>{0, 0, 3, 1}}})
    {
        PixelMapLocationAnimationTrack track;
        AddKey(track, 0, At(seq, 0));
        AddKey(track, 2, At(seq, 1));
        AddKey(track, 4, At(seq, 6));
        AddKey(track, 6, At(other.get_sequence(), 1));
        PixelMapLocationAnimatableParameter interpolated(0, At(seq, 3));
        PixelMapLocationAnimatableParameter now(0, At(seq, current));
        GLinearPixelMapLocationImplication().implicate(track, interpolated, now);
        EXPECT_EQ(keys(track), want) << current;
        EXPECT_EQ(track.at(3)->value.get_sequence(), other.get_sequence());
    }
}

TEST(PictureTrack, StreamKeepsKeysAndLooping)
{
    PixelMapLocation s = At(Sequence(6, 10), 0);
    PixelMapLocationAnimationTrack track;
    AddKey(track, 0, At(s.get_sequence(), 1));
    AddKey(track, 8, At(s.get_sequence(), 5));
    AddKey(track, 9, PixelMapLocation());
    track.looping(true);
    const std::string bytes = TrackBytesOf(track);

    PixelMapLocationAnimationTrack back;
    ReadTrackBytes(back, bytes);
    EXPECT_TRUE(back.looping());
    ASSERT_EQ(back.getCount(), 3);
    EXPECT_EQ(back.at(1)->frame, 8);
    EXPECT_EQ(back.at(1)->value.get_index(), 5);
    ASSERT_NE(back.at(0)->value.get_sequence(), nullptr);
    // Both keys share the sequence they were stored with.
    EXPECT_EQ(back.at(0)->value.get_sequence(), back.at(1)->value.get_sequence());
    EXPECT_EQ(back.at(0)->value.get_map_count(), 6);
    EXPECT_EQ(back.at(1)->value.get_map()->get_pixel(0, 0).red, 15);
    EXPECT_EQ(back.at(2)->value.get_sequence(), nullptr);
    EXPECT_EQ(TrackBytesOf(back), bytes);

    // Cut short anywhere: refused, nothing leaks.
    for (size_t cut = 0; cut < bytes.size(); cut += 3)
    {
        PixelMapLocationAnimationTrack part;
        EXPECT_ANY_THROW(ReadTrackBytes(part, bytes.substr(0, cut))) << cut;
    }
}
