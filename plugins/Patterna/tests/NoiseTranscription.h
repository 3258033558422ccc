// The value noise written again from its definition, step by step, with
// its own generator: what the module's noise must reproduce.
#pragma once

#include <cmath>
#include <cstdint>

namespace noisecheck
{
// Computes reference noise from two tables that the constructor fills from fixed seeds: a lattice
// of integers and 8192 values between 0 and 1. lattice_noise lets the four corners of a cell pick
// values and blends them, and two_layers averages two such calls. After construction nothing
// changes, so equal arguments give equal results.
class Transcription
{
public:
    Transcription()
    {
        // Every entry takes one draw in row order, so resizing the lattice would shift the entries
        // after it.
        uint32_t state = 9726083;
        for (auto& row : lattice)
            for (int32_t& entry : row)
                entry = int32_t(next(state) * 9990000.0 + 10000.0);
        state = 8731469;
        for (double& v : values)
            v = next(state);
    }

    struct Result
    {
        double value, gx, gy;
    };

    Result lattice_noise(double x, double y, int32_t seed, double c) const
    {
        const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
        const double fx = x - ix, fy = y - iy;
        // c blends a straight ramp into a smooth step: for fx = 0.25 it gives 0.25 at c = 0 and
        // 0.15625 at c = 1.
        const double sx = fx * ((1 - c) + c * fx * (3 - 2 * fx));
        const double sy = fy * ((1 - c) + c * fy * (3 - 2 * fy));
        double v[2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                const int64_t cx = int64_t(ix) + i, cy = int64_t(iy) + j;
                // The second remainder keeps negative cells in range: -1 becomes 126.
                const int64_t row = ((cx % 127) + 127) % 127, col = ((cy % 127) + 127) % 127;
                const uint32_t sum =
                    uint32_t(lattice[row][col]) + uint32_t(cx) * uint32_t(seed) + uint32_t(cy);
                v[i][j] = values[sum & 0x1FFF];
            }
        Result r;
        r.value = (1 - sy) * ((1 - sx) * v[0][0] + sx * v[1][0]) +
                  sy * ((1 - sx) * v[0][1] + sx * v[1][1]);
        // Not the exact derivative: the factor 4 * sx * (1 - sx) is 1 at sx = 0.5 and 0 at both
        // ends.
        r.gx = (1 - sy) * 4 * sx * (1 - sx) * (v[1][0] - v[0][0]) +
               sy * 4 * sx * (1 - sx) * (v[1][1] - v[0][1]);
        r.gy = (1 - sx) * 4 * sy * (1 - sy) * (v[0][1] - v[0][0]) +
               sx * 4 * sy * (1 - sy) * (v[1][1] - v[1][0]);
        return r;
    }

    /// Two layers; the second turned by 45 degrees and drifting by -t.
    Result two_layers(double t, double x, double y, int32_t seed, double c) const
    {
        const double k = std::sqrt(2.0) * 0.5;
        const Result a = lattice_noise(x, y + t, seed, c);
        const Result b = lattice_noise(k * x - k * y, k * (x + y) - t, seed, c);
        // The second layer's gradient is turned back into the axes of x and y before averaging.
        return {(a.value + b.value) * 0.5, (a.gx + k * (b.gx + b.gy)) * 0.5,
                (a.gy + k * (b.gy - b.gx)) * 0.5};
    }

    int32_t lattice[128][128];
    double values[8192];

private:
    static double next(uint32_t& state)
    {
        state = (state * 843314861u + 453816693u) & 0x7FFFFFFFu;
        return double(state) / 2147483648.0;
    }
};
} // namespace noisecheck
