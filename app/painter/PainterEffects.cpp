/*
 * Filters a greyscale map in place, each filter returning at once on a null map and taking its
 * strength or window size from the amount. A result that depends on neighbours must not read cells
 * the same pass has already overwritten, so those filters first put what they need elsewhere: both
 * sharpening filters copy the map, the blur builds a summed-area table, and the median bins a
 * copy. Noise reads only the cell it changes and works on the map directly. No filter keeps
 * anything between two calls.
 */
#include "app/painter/PainterEffects.h"

#include "app/AppModule.h"
#include "math/Random.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <algorithm>
#include <array>
#include <vector>

G_IMPLEMENT_ABSTRACT_META(AbstractPainterEffect, GObject, &g_hAppModule)
G_IMPLEMENT_META(SharpenPainterEffect, AbstractPainterEffect, &g_hAppModule)
G_IMPLEMENT_META(BlurPainterEffect, AbstractPainterEffect, &g_hAppModule)
G_IMPLEMENT_META(NoisePainterEffect, AbstractPainterEffect, &g_hAppModule)
G_IMPLEMENT_META(UnsharpMaskPainterEffect, AbstractPainterEffect, &g_hAppModule)
G_IMPLEMENT_META(MedianFilterPainterEffect, AbstractPainterEffect, &g_hAppModule)

AbstractPainterEffect::~AbstractPainterEffect() = default;

void AbstractPainterEffect::applyEffect(GreyscaleMap*, float) {}

namespace
{
/// The square correlation of `copy` with a (2k + 1)² kernel into `map`:
/// neighbours outside the map are left out and the divisor stays the sum
/// of all weights.
void CorrelateEffectKernel(GreyscaleMap& map, const GreyscaleMap& copy,
                           const std::vector<double>& kernel, int k)
{
    // The caller passes side × side weights row by row, with a sum other than 0, and a copy
    // separate from the map but of its size. With k = 1 the side is 3 and kernel[4] is the centre.
    const long rows = map.getRows(), cols = map.getCols(), side = 2 * k + 1;
    double total = 0;
    for (double w : kernel)
        total += w;
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < cols; ++c)
        {
            double sum = 0;
            for (long i = 0; i < side; ++i)
            {
                const long rr = r - k + i;
                if (rr < 0 || rr >= rows)
                    continue;
                const float* source = copy[rr];
                for (long j = 0; j < side; ++j)
                {
                    const long cc = c - k + j;
                    if (cc >= 0 && cc < cols)
                        sum += kernel[size_t(i * side + j)] * source[cc];
                }
            }
            map[r][c] = float(sum / total);
        }
}

/// The number of histogram bins of the median.
constexpr int kMedianBins = 256;
} // namespace

void SharpenPainterEffect::applyEffect(GreyscaleMap* map, float amount)
{
    if (!map)
        return;
    const GreyscaleMap copy(*map);
    // At amount 0.5 the eight neighbours weigh -0.625 each and the centre 6, together 6 - 5 = 1,
    // so an even inner area keeps its value. At amount 0 only the centre's 1 remains.
    std::vector<double> kernel(9, -1.25 * double(amount));
    kernel[4] = 10.0 * double(amount) + 1.0;
    CorrelateEffectKernel(*map, copy, kernel, 1);
}

void BlurPainterEffect::applyEffect(GreyscaleMap* map, float amount)
{
    if (!map)
        return;
    const long rows = map->getRows(), cols = map->getCols();
    // Two rows and two columns at least give every window below a height and width of 1 or more,
    // so the divisor cannot be 0.
    if (rows < 2 || cols < 2)
        return;
    // The integer division comes first: a 100 × 60 map gives 60 / 8 = 7, and amount 0.5 makes that
    // long(4.5) = 4.
    const long radius = std::max(1L, long(double(std::min(rows, cols) / 8) * amount + 1));
    // Summed-area table in double: S[r][c] sums rows 0..r, columns 0..c.
    std::vector<double> table(size_t(rows * cols));
    for (long r = 0; r < rows; ++r)
    {
        const float* source = (*map)[r];
        double* out = &table[size_t(r * cols)];
        const double* above = r > 0 ? &table[size_t((r - 1) * cols)] : nullptr;
        double line = 0;
        for (long c = 0; c < cols; ++c)
        {
            line += source[c];
            out[c] = line + (above ? above[c] : 0.0);
        }
    }
    // The window's columns: cut at the borders, whole between them.
    std::vector<long> lefts(static_cast<size_t>(cols)), rights(static_cast<size_t>(cols));
    for (long c = 0; c < cols; ++c)
    {
        lefts[size_t(c)] = std::max(c - radius, 0L);
        rights[size_t(c)] = std::min(c + radius, cols - 1);
    }
    for (long r = 0; r < rows; ++r)
    {
        const long top = std::max(r - radius, 0L), bottom = std::min(r + radius, rows - 1);
        const double* __restrict t = &table[size_t(top * cols)];
        const double* __restrict b = &table[size_t(bottom * cols)];
        const double height = double(bottom - top);
        float* __restrict out = (*map)[r];
        for (long c = 0; c < cols; ++c)
        {
            const long left = lefts[size_t(c)], right = rights[size_t(c)];
            // The four corners leave the sum over rows top + 1..bottom and columns left +
            // 1..right. With radius 1 at an inner cell (5, 5) they lie at 4 and 6, so the sum
            // covers rows and columns 5 and 6 and is divided by 2 · 2.
            const double sum = t[left] + b[right] - b[left] - t[right];
            out[c] = float(sum / (height * double(right - left)));
        }
    }
}

void NoisePainterEffect::applyEffect(GreyscaleMap* map, float amount)
{
    if (!map)
        return;
    // The number and order of draws are part of the result: the same map and amount give the same
    // noise only while both stay as they are.
    RangeRandom random(Random_Long::MagicNumber, 0.0, 1.0);
    auto draw = [&random]
    {
        random.do_next();
        return random.current();
    };
    const double highest = map->getMaxColor();
    for (long r = 0; r < map->getRows(); ++r)
    {
        float* row = (*map)[r];
        for (long c = 0; c < map->getCols(); ++c)
        {
            // This value is dropped, but it moves the generator on. A cell uses three draws when
            // raised or left alone and four when lowered.
            draw();
            const double v = row[c];
            // With evenly spread draws a fifth of the cells rise and 0.8 · 0.4 = 32 % fall. A
            // value of 50 under a maximum of 100, at amount 0.5 and a draw of 0.4, rises to 60.
            if (draw() > 0.8)
                row[c] = float(v + draw() * amount * (highest - v));
            else if (draw() > 0.6)
                row[c] = float(v - draw() * amount * v);
        }
    }
}

void UnsharpMaskPainterEffect::applyEffect(GreyscaleMap* map, float amount)
{
    if (!map || map->getRows() < 3 || map->getCols() < 3)
        return;
    const GreyscaleMap copy(*map);
    const float lowest = map->getMinColor(), highest = map->getMaxColor();
    for (long r = 1; r + 1 < map->getRows(); ++r)
    {
        const float *up = copy[r - 1], *centre = copy[r], *down = copy[r + 1];
        float* out = (*map)[r];
        for (long c = 1; c + 1 < map->getCols(); ++c)
        {
            // Zero on even ground; a centre of 10 among neighbours of 8 gives 40 - 32 = 8, which
            // amount 0.5 turns into 14 before the clamp.
            const double laplace =
                4.0 * centre[c] - up[c] - down[c] - centre[c - 1] - double(centre[c + 1]);
            const double v = double(out[c]) + double(amount) * laplace;
            out[c] = float(std::clamp(v, double(lowest), double(highest)));
        }
    }
}

void MedianFilterPainterEffect::applyEffect(GreyscaleMap* map, float amount)
{
    if (!map)
        return;
    const long rows = map->getRows(), cols = map->getCols();
    const double lowest = map->getMinColor();
    // The factor is 1 / 256 and has to change together with kMedianBins.
    const double bin = (double(map->getMaxColor()) - lowest) * 0.00390625;
    // Written as !(bin > 0) so that a NaN width is turned away too.
    if (rows < 1 || cols < 1 || !(bin > 0))
        return;
    const long radius = long(double(amount) * double(std::min(rows, cols) / 16) + 1);
    const GreyscaleMap copy(*map);
    // The bins of the copy's values, computed once.
    std::vector<uint8_t> bins(size_t(rows * cols));
    // The top of the range divides to 256 and is clamped to 255, the last bin and the largest
    // number a uint8_t holds.
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < cols; ++c)
            bins[size_t(r * cols + c)] = uint8_t(
                std::clamp(long((double(copy[r][c]) - lowest) / bin), 0L, long(kMedianBins - 1)));
    using Histogram = std::array<int32_t, kMedianBins>;
    // rowHistogram holds the current row's window at column 0 and only moves down; working is a
    // copy of it that slides right, so each row starts from an untouched column 0.
    Histogram rowHistogram{}, working{};
    int32_t rowCount = 0;
    const long firstColumns = std::min(radius, cols - 1);
    auto addRow = [&](long r, int sign)
    {
        const uint8_t* line = &bins[size_t(r * cols)];
        for (long c = 0; c <= firstColumns; ++c)
            rowHistogram[line[c]] += sign;
        rowCount += sign * int32_t(firstColumns + 1);
    };
    // Only rows 0..radius - 1 go in here, because the main loop adds row r + radius itself. With
    // radius 2, row 2 enters at r = 0; at r = 3 row 5 enters and row 0 leaves.
    for (long r = 0; r < std::min(radius, rows); ++r)
        addRow(r, 1);
    for (long r = 0; r < rows; ++r)
    {
        if (r + radius < rows)
            addRow(r + radius, 1);
        if (r - radius - 1 >= 0)
            addRow(r - radius - 1, -1);
        working = rowHistogram;
        int32_t count = rowCount;
        const long top = std::max(0L, r - radius), bottom = std::min(rows - 1, r + radius);
        float* out = (*map)[r];
        for (long c = 0; c < cols; ++c)
        {
            // At a corner with radius 1 the window holds 4 values, so half is 2 and the bin of the
            // second lowest is taken.
            const int32_t half = count / 2;
            int32_t sum = 0;
            for (int k = 0; k < kMedianBins; ++k)
            {
                sum += working[size_t(k)];
                if (sum >= half)
                {
                    out[c] = float(k * bin + lowest);
                    break;
                }
            }
            // The window moves to column c + 1 only after the result for c is written. Near a
            // border just one column may enter or leave, so count has to follow the window's real
            // size.
            if (c + radius + 1 < cols)
            {
                for (long i = top; i <= bottom; ++i)
                    ++working[bins[size_t(i * cols + c + radius + 1)]];
                count += int32_t(bottom - top + 1);
            }
            if (c - radius >= 0)
            {
                for (long i = top; i <= bottom; ++i)
                    --working[bins[size_t(i * cols + c - radius)]];
                count -= int32_t(bottom - top + 1);
            }
        }
    }
}
