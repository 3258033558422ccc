// Values of the water's records held to the ranges of their pages: a
// number that is none refuses the record with the stream exception.
#pragma once

#include "base/pstream.h"

#include <algorithm>
#include <cstdint>

/// A double times factor (a length's input scale), held to [least, greatest].
inline double ReadValueWithin(ipstream& is, double factor, double least, double greatest)
{
    double x = 0;
    is >> x;
    is.checkFinite({x});
    x *= factor;
    is.checkFinite({x});
    return std::clamp(x, least, greatest);
}

/// A dword held to [least, greatest].
inline int32_t ReadCountWithin(ipstream& is, int32_t least, int32_t greatest)
{
    return std::clamp(int32_t(is.readDWord()), least, greatest);
}
