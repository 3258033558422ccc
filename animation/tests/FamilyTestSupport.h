// Helpers for the tests of the value families.
#pragma once

#include "animation/tests/AnimTestSupport.h"

#include <cmath>
#include <string>

namespace animtest
{
inline std::string TrackBytesOf(const GAnimationTrack& track)
{
    return Written([&](opstream& os) { os << track; });
}

inline void ReadTrackBytes(GAnimationTrack& track, const std::string& bytes)
{
    impstream is(bytes.data(), long(bytes.size()));
    is >> track;
}

/// Writes with a function and reads the bytes back with another.
template <class W, class R> void RoundTrip(W write, R read)
{
    std::string bytes = Written(write);
    impstream is(bytes.data(), long(bytes.size()));
    read(is);
}

inline impstream* NewReader(const std::string& bytes)
{
    return new impstream(bytes.data(), long(bytes.size()));
}
} // namespace animtest
