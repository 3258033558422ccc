// The working arrays of the ripples laid into a river's mesh for one
// rebuild: a random amplitude and phase for every grid point (from the
// value noise and the river's seed), the flow speed and the speed-profile
// factor of every column, and the heights the stream computes.
#pragma once

#include "math/FMatrix.h"
#include "math/SimpleSpline.h"

#include <vector>

class RiverInternalArrays
{
public:
    /// Fills the arrays of an nx x ny grid; the profile may be null (no
    /// flow, no ripples).
    RiverInternalArrays(int nx, int ny, long seed, double amplitude, double max_speed,
                        const SimpleSpline* profile);

    /// The profile's value at x; 0 without a profile or outside [0, 1].
    static double ProfileValue(const SimpleSpline* profile, double x);

    int columns;
    int rows;
    /// One column's ripple profile along the channel, rebuilt per column.
    SimpleSpline column_spline;
    /// Indexed [column][row].
    FMatrix heights;
    FMatrix amplitudes;
    FMatrix phases;
    std::vector<double> speeds;
    /// One entry per column and, last, their mean (1 when it vanishes).
    std::vector<double> profile;
};
