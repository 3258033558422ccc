// The painter's effects as functions of a greyscale map and an amount,
// checked against sums and medians worked out here cell by cell, and the
// painter finding them by class.
#include "app/painter/LandscapePainter.h"
#include "app/painter/PainterEffects.h"
#include "app/painter/tests/GreyscaleMaps.h"
#include "gui/NamesMapper.h"
#include "scene3d/terrain/GreyscaleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
/// A rows × columns map of range 0..100 whose values vary without pattern.
GreyscaleMap UnevenMap(int rows, int columns)
{
    GreyscaleMap map(rows, columns, 0.0f, 100.0f);
    // The values are whole numbers from 0 to 100 and the same on each call: cell (2, 3) holds (74
    // + 273 + 78) % 101 = 425 % 101 = 21.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            map[r][c] = float((r * 37 + c * 91 + r * c * 13) % 101);
    return map;
}

TEST(PainterEffects, AtAmountZeroSharpenNoiseAndUnsharpMaskLeaveTheMap)
{
    SharpenPainterEffect sharpen;
    NoisePainterEffect noise;
    UnsharpMaskPainterEffect unsharp;
    for (AbstractPainterEffect* effect :
         std::vector<AbstractPainterEffect*>{&sharpen, &noise, &unsharp})
    {
        // Each effect gets a fresh map, so a change made by one cannot hide or cause a failure of
        // the next.
        const GreyscaleMap before = UnevenMap(9, 12);
        GreyscaleMap map = before;
        effect->applyEffect(&map, 0.0f);
        EXPECT_TRUE(paintertest::SameCells(map, before)) << effect->getMetaClass()->getName();
        EXPECT_EQ(map.getMinColor(), 0.0f);
        EXPECT_EQ(map.getMaxColor(), 100.0f);
    }
}

TEST(PainterEffects, SharpenAddsTheLaplacianAndLeavesOutNeighboursBeyondTheBorder)
{
    // The expected values are taken from this untouched copy: a sharpen that read neighbours it
    // had already rewritten would not match them. Nothing is clamped in the expectation either, so
    // results may leave 0..100.
    const GreyscaleMap before = UnevenMap(6, 7);
    GreyscaleMap map = before;
    const float amount = 0.3f;
    SharpenPainterEffect().applyEffect(&map, amount);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
        {
            // v + a (10 v − 1.25 × the neighbours inside the map).
            double neighbours = 0;
            // Inside the map eight neighbours weigh 8 × 1.25 = 10, which balances the centre. A
            // corner has only three, so there a constant v would gain 0.3 × (10 − 3.75) v = 1.875
            // v.
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    if ((i || j) && r + i >= 0 && r + i < 6 && c + j >= 0 && c + j < 7)
                        neighbours += before[r + i][c + j];
            const double v = before[r][c];
            EXPECT_NEAR(map[r][c], v + amount * (10 * v - 1.25 * neighbours), 1e-3)
                << r << ", " << c;
        }
}

TEST(PainterEffects, NoiseDrawsTheSameSequenceForMapsOfEqualSize)
{
    // Both maps start at 50, the middle of the range, so a cell has room to move either way.
    GreyscaleMap first(20, 30, 0.0f, 100.0f), second(20, 30, 0.0f, 100.0f);
    for (GreyscaleMap* map : {&first, &second})
        for (long r = 0; r < 20; ++r)
            std::fill(map->operator[](r), map->operator[](r) + 30, 50.0f);
    NoisePainterEffect noise;
    noise.applyEffect(&first, 1.0f);
    // The same effect object runs twice: a random sequence carried on from the first call, not
    // started anew, would make the maps differ.
    noise.applyEffect(&second, 1.0f);
    EXPECT_TRUE(paintertest::SameCells(first, second));
    int raised = 0, lowered = 0;
    for (long r = 0; r < 20; ++r)
        for (long c = 0; c < 30; ++c)
        {
            raised += first[r][c] > 50.0f;
            lowered += first[r][c] < 50.0f;
            EXPECT_GE(first[r][c], 0.0f);
            EXPECT_LE(first[r][c], 100.0f);
        }
    // About a fifth rise and a third fall.
    EXPECT_NEAR(raised / 600.0, 0.2, 0.06);
    // Of the 600 cells this allows about 156 to 228 lowered, and the line above about 84 to 156
    // raised; the remaining half or so keep 50.
    EXPECT_NEAR(lowered / 600.0, 0.32, 0.06);
}

TEST(PainterEffects, BlurTakesTheMeanOfTheWindowBelowAndRightOfRowAndColumnZero)
{
    const GreyscaleMap before = UnevenMap(8, 9);
    GreyscaleMap map = before;
    BlurPainterEffect().applyEffect(&map, 0.0f);
    // R = 1: rows r..r+1 and columns c..c+1 inside the map, row and column
    // 0 standing in for their neighbours 1.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 9; ++c)
        {
            // Cell (3, 4) averages four cells, rows 3..4 and columns 4..5. In the last row or
            // column the window is cut to what lies inside, and row 0 and column 0 of the source
            // are never read.
            const int top = std::max(r, 1), bottom = std::min(r + 1, 7);
            const int left = std::max(c, 1), right = std::min(c + 1, 8);
            double sum = 0;
            int n = 0;
            for (int i = top; i <= bottom; ++i)
                for (int j = left; j <= right; ++j, ++n)
                    sum += before[i][j];
            EXPECT_NEAR(map[r][c], sum / n, 1e-4) << r << ", " << c;
        }
    // The corner's window shrinks to the single cell (1, 1), so the mean is that value exactly.
    EXPECT_EQ(map[0][0], before[1][1]);
}

TEST(PainterEffects, BlurKeepsALargeConstantMapAndPassesOneRowThrough)
{
    // The cells add up to 512 × 512 × 1000 = 262,144,000, far above 2^24, up to which a float
    // holds every whole number. Sums kept in single precision could drift here, which the bound on
    // the worst cell would show.
    GreyscaleMap flat(512, 512, 0.0f, 2000.0f);
    for (long r = 0; r < 512; ++r)
        std::fill(flat[r], flat[r] + 512, 1000.0f);
    BlurPainterEffect blur;
    blur.applyEffect(&flat, 1.0f);
    float worst = 0;
    for (long r = 0; r < 512; ++r)
        for (long c = 0; c < 512; ++c)
            worst = std::max(worst, std::fabs(flat[r][c] - 1000.0f));
    EXPECT_LT(worst, 0.01f);
    // With one row, the window rule of the test above gives rows 1..0, which is empty, and a mean
    // over no cells would divide zero by zero. The map has to come through unchanged instead; one
    // column is the same case.
    for (const GreyscaleMap& thin : {UnevenMap(1, 20), UnevenMap(20, 1)})
    {
        GreyscaleMap map = thin;
        blur.applyEffect(&map, 0.5f);
        EXPECT_TRUE(paintertest::SameCells(map, thin));
    }
}

TEST(PainterEffects, UnsharpMaskClampsTheInnerValuesAndLeavesTheOuterRing)
{
    UnsharpMaskPainterEffect unsharp;
    GreyscaleMap flat(5, 5, 0.0f, 10.0f);
    for (long r = 0; r < 5; ++r)
        std::fill(flat[r], flat[r] + 5, 7.0f);
    // On a constant map 4 × 7 less four neighbours of 7 is 0, so even the full amount changes
    // nothing.
    GreyscaleMap map = flat;
    unsharp.applyEffect(&map, 1.0f);
    EXPECT_TRUE(paintertest::SameCells(map, flat));
    // A peak and a pit pushed past the range; an outer cell beyond it.
    map[2][2] = 9.0f;
    map[1][1] = 1.0f;
    map[0][3] = 12.0f;
    // The snapshot serves the ring check below. The value expected at (1, 3) also needs its
    // neighbours' old values: (1, 2) comes earlier in row order and rises to 10, and reading that
    // instead of 7 would give −1, clamped to 0, not 2.
    const GreyscaleMap before = map;
    unsharp.applyEffect(&map, 1.0f);
    // The peak becomes 9 + (36 − 28) = 17, cut to the maximum 10, and the pit 1 + (4 − 28) = −23,
    // cut to the minimum 0. Only the four side neighbours count, not the diagonal ones.
    EXPECT_EQ(map[2][2], 10.0f);
    EXPECT_EQ(map[1][1], 0.0f);
    // v + (4v − up − down − left − right), inside the range: the outer
    // 12 above pulls (1, 3) down to 2.
    EXPECT_FLOAT_EQ(map[1][3], 7.0f + (4 * 7.0f - 12.0f - 7.0f - 7.0f - 7.0f));
    for (int i = 0; i < 5; ++i)
        for (auto [r, c] : {std::pair{0, i}, std::pair{4, i}, std::pair{i, 0}, std::pair{i, 4}})
            EXPECT_EQ(map[r][c], before[r][c]) << r << ", " << c;
}

/// The median rule worked out by sorting: the bins of the window (radius
/// R, cut to the map), sorted; the first whose running count reaches n / 2.
GreyscaleMap SortedMedian(const GreyscaleMap& source, int radius)
{
    GreyscaleMap out = source;
    const double lowest = source.getMinColor();
    // For the range 0..100 a bin is 0.390625 wide: 21 falls in bin 53 and comes back as that bin's
    // lower edge, 20.703125. The maximum 100 would give bin 256 and is clamped to 255. The range
    // must not be empty, or the width is 0 and the division below fails.
    const double bin = (source.getMaxColor() - lowest) / 256.0;
    const int rows = int(source.getRows()), cols = int(source.getCols());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            std::vector<int> bins;
            for (int i = std::max(0, r - radius); i <= std::min(rows - 1, r + radius); ++i)
                for (int j = std::max(0, c - radius); j <= std::min(cols - 1, c + radius); ++j)
                    bins.push_back(std::clamp(int((source[i][j] - lowest) / bin), 0, 255));
            std::sort(bins.begin(), bins.end());
            // Nine values give half = 4 and so index 3, the fourth smallest, one below the usual
            // middle. A window of one cell gives half = 0, where the unsigned half − 1 would wrap
            // round, hence the choice of index 0.
            const size_t half = bins.size() / 2;
            out[r][c] = float(bins[half ? half - 1 : 0] * bin + lowest);
        }
    return out;
}

TEST(PainterEffects, TheMedianFollowsTheSortedWindowAndLiesOnBinEdges)
{
    MedianFilterPainterEffect median;
    struct Case
    {
        int rows, columns;
        float amount;
        int radius;
    };
    // Amount 0 is a 3 × 3 window; under 16 cells a side the radius stays
    // 1; a 40 × 48 map at amount 1 has radius 40 / 16 + 1 = 3.
    for (const Case& k : {Case{10, 12, 0.0f, 1}, Case{12, 15, 1.0f, 1}, Case{40, 48, 1.0f, 3},
                          Case{40, 48, 0.5f, 2}})
    {
        const GreyscaleMap before = UnevenMap(k.rows, k.columns);
        GreyscaleMap map = before;
        median.applyEffect(&map, k.amount);
        const GreyscaleMap expected = SortedMedian(before, k.radius);
        for (int r = 0; r < k.rows; ++r)
            for (int c = 0; c < k.columns; ++c)
            {
                ASSERT_FLOAT_EQ(map[r][c], expected[r][c])
                    << k.rows << " × " << k.columns << " at " << r << ", " << c;
                // The lowest colour is 0 here, so a value on a bin edge is a whole multiple of the
                // bin width.
                const double steps = map[r][c] / (100.0 / 256.0);
                EXPECT_NEAR(steps, std::round(steps), 1e-3);
            }
    }
    // Minimum and maximum are both 5, so the bins have no width, although the cells run from 0 to
    // 14. The filter must leave such a map as it is.
    GreyscaleMap flat(8, 8, 5.0f, 5.0f);
    for (long r = 0; r < 8; ++r)
        for (long c = 0; c < 8; ++c)
            flat[r][c] = float(r + c);
    const GreyscaleMap before = flat;
    median.applyEffect(&flat, 1.0f);
    EXPECT_TRUE(paintertest::SameCells(flat, before)) << "an empty range";
}

TEST(PainterEffects, ThePainterBuildsOneOfEveryEffectClass)
{
    GLandscapePainter& painter = *GLandscapePainter::getPainter();
    painter.Init();
    std::vector<std::string> names;
    for (const auto& effect : painter.getEffects())
        names.push_back(effect->getMetaClass()->getName());
    EXPECT_EQ(std::string(NamesMapper::user_name_for(BlurPainterEffect::gMetaClass_)),
              "Blur effect");
    // Sorting makes the order of the painter's list irrelevant. The comparison is still exact, so
    // a missing, doubled or additional effect fails, and a new effect class needs its name added
    // here in sorted place.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BlurPainterEffect", "MedianFilterPainterEffect",
                                               "NoisePainterEffect", "SharpenPainterEffect",
                                               "UnsharpMaskPainterEffect"}));
}
} // namespace
