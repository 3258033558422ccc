// The track editor's entries of a particle object's pages: in order, each
// with its label and track, and a divider that holds entered values to
// its range (an unbounded one keeps a large negative value).
#pragma once

#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace particletest
{
/// The largest float: the range of an unbounded track.
constexpr double kLargestFloat = 3.4028234663852886e38;

struct TrackEntry
{
    const char* label;
    GAnimationTrack* track;
    double lo, hi;
};

inline void ExpectTrackEntries(TrackServiceCollection& tracks,
                               const std::vector<TrackEntry>& expected)
{
    ASSERT_EQ(size_t(tracks.getCount()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        TrackServiceItem* item = tracks.at(long(i));
        const TrackEntry& e = expected[i];
        SCOPED_TRACE(e.label);
        EXPECT_EQ(std::string(item->get_name().c_str()), e.label);
        EXPECT_EQ(item->get_track(), e.track);
        TrackDivider* divider = item->get_divider();
        ASSERT_NE(divider, nullptr);
        item->get_track()->set_key_from_object(0);
        if (e.hi >= kLargestFloat)
        {
            divider->set_value(item->get_track(), 0, -1e30);
            EXPECT_NEAR(divider->get_value(item->get_track(), 0), -1e30, 1e24);
            continue;
        }
        divider->set_value(item->get_track(), 0, e.hi * 10);
        EXPECT_NEAR(divider->get_value(item->get_track(), 0), e.hi, 1e-6);
        divider->set_value(item->get_track(), 0, e.lo - 1);
        EXPECT_NEAR(divider->get_value(item->get_track(), 0), e.lo, 1e-6);
    }
}
} // namespace particletest
