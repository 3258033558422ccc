// The painter's brush: the stamps it builds from its shapes (sizes,
// falloff, rotation, pictures from a folder) and what its four actions and
// its segments do to a layer, cell by cell.
#include "app/painter/PainterBrush.h"
#include "base/GFile.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace
{
/// A brush on the first built-in shape (a soft circle), with the folder of
/// pictures left out.
struct BrushFixture : ::testing::Test
{
    // The collection owns the shapes and the brush is handed a bare pointer to one of them. The
    // built-in shapes are there even without a folder, so front() has something to return.
    BrushFixture()
    {
        brush.collect_shapes("");
        brush.setBrushShape(brush.getBrushCollection().front().get());
    }
    /// A map of `rows` × `columns` cells, all `value`.
    static GreyscaleMap Filled(int rows, int columns, float value)
    {
        GreyscaleMap map(rows, columns, 0.0f, 100.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                map[r][c] = value;
        return map;
    }
    /// The columns and rows of the stamp that hold cells under the brush.
    static CRect Footprint(const GreyscaleMap& stamp)
    {
        // The box starts inside out, so the first cell found sets all four sides; a stamp without
        // such cells leaves it that way. A stamp value of 1 means untouched and 0 full effect.
        // Right and bottom name the last cell itself, hence the + 1 on Width() and Height() where
        // cells are counted.
        CRect box(int(stamp.getCols()), int(stamp.getRows()), -1, -1);
        for (int r = 0; r < stamp.getRows(); ++r)
            for (int c = 0; c < stamp.getCols(); ++c)
                if (stamp[r][c] < 1.0f)
                    box = CRect(std::min(int(box.left), c), std::min(int(box.top), r),
                                std::max(int(box.right), c), std::max(int(box.bottom), r));
        return box;
    }

    GPainterBrush brush;
};

using PainterBrushStamp = BrushFixture;

TEST_F(PainterBrushStamp, HasRoomForAnyTurnWithTheParityOfItsSize)
{
    struct Case
    {
        int size;
        double roundness;
        int side, columns;
    };
    // Size · √2, made of the size's parity; the width never falls to 0.
    for (const Case& k : {Case{10, 1.0, 14, 10}, Case{13, 1.0, 19, 13}, Case{10, 0.01, 14, 1},
                          Case{10, 0.5, 14, 5}})
    {
        // Size 10 gives 14.1 and so the even side 14; size 13 gives 18.4 and so the odd side 19.
        // Equal parity lets the block sit centred with whole cells around it. Roundness scales the
        // columns only: 10 · 0.5 is 5, and 10 · 0.01 is raised to 1.
        brush.setSize(k.size);
        brush.setRoundness(k.roundness);
        EXPECT_EQ(brush.getRealSize(), k.side) << k.size;
        EXPECT_EQ(brush.getStamp().getRows(), k.side);
        EXPECT_EQ(Footprint(brush.getStamp()).Width() + 1, k.columns) << k.roundness;
        EXPECT_EQ(Footprint(brush.getStamp()).Height() + 1, k.size);
    }
    // Sizes are clamped to 1 to 300 rather than refused.
    brush.setSize(0);
    EXPECT_EQ(brush.getSize(), 1);
    brush.setSize(1000);
    EXPECT_EQ(brush.getSize(), 300);
}

TEST_F(PainterBrushStamp, FallsOffByTheQuarterCosineAndIsHardAtHardnessOne)
{
    brush.setSize(10);
    brush.setHardness(0.3);
    // This is a reference, not a copy: the loop after setHardness(1.0) reads the rebuilt stamp
    // through it.
    const GreyscaleMap& stamp = brush.getStamp();
    // The 10 × 10 block starts at (14 − 10) / 2 = 2.
    for (int k = 0; k < 10; ++k)
        for (int l = 0; l < 10; ++l)
        {
            // Cell centres are mapped to the range -1 to 1, so the ten columns lie at -0.9, -0.7
            // and so on up to 0.9, and no centre falls on 0.
            const double x = (2 * l + 1) / 10.0 - 1, y = (2 * k + 1) / 10.0 - 1;
            const double d = std::hypot(x, y);
            // The cosine joins both ends without a jump: cos(π/2) = 0 at d = 0.3 and cos(0) = 1 at
            // d = 1. For k = 4, l = 7 the centre is (0.5, -0.1), d is about 0.51 and the stamp
            // value about 0.454.
            const double expected = d >= 1    ? 1
                                    : d < 0.3 ? 0
                                              : std::cos((1 - d) / 0.7 * std::numbers::pi / 2);
            EXPECT_NEAR(stamp[k + 2][l + 2], expected, 1e-6) << k << ", " << l;
        }
    brush.setHardness(1.0);
    for (int r = 0; r < stamp.getRows(); ++r)
        for (int c = 0; c < stamp.getCols(); ++c)
            EXPECT_TRUE(stamp[r][c] == 0.0f || stamp[r][c] == 1.0f) << stamp[r][c];
    // None of the built-in shapes, the rhombus whose border lies at d = 1
    // among them, gives an undefined cell.
    for (const auto& shape : brush.getBrushCollection())
    {
        // The hardness is still 1 here, where the falloff's divisor, 1 - hardness, is zero. A cell
        // exactly at d = 1 would then be 0 / 0 if it were not decided before the division.
        brush.setBrushShape(shape.get());
        for (int r = 0; r < brush.getStamp().getRows(); ++r)
            for (int c = 0; c < brush.getStamp().getCols(); ++c)
                ASSERT_FALSE(std::isnan(brush.getStamp()[r][c]));
    }
    // The folder test below relies on this count: its pictures begin at index 15.
    EXPECT_EQ(brush.getBrushCollection().size(), 15u);
}

TEST_F(PainterBrushStamp, RotationThreeQuartersTurnsItAQuarterTurn)
{
    // Roundness 0.4 makes the brush 8 columns by 20 rows; only an oblong shape can show a quarter
    // turn.
    brush.setSize(20);
    brush.setRoundness(0.4);
    const CRect upright = Footprint(brush.getStamp());
    // A copy, since the stamp is rebuilt by each rotation. It was taken before any rotation was
    // set, so the exact comparison below shows that 0.5 is the unturned position.
    const GreyscaleMap before = brush.getStamp();
    brush.setRotation(0.75);
    const CRect turned = Footprint(brush.getStamp());
    EXPECT_EQ(turned.Width(), upright.Height());
    EXPECT_EQ(turned.Height(), upright.Width());
    brush.setRotation(0.5);
    for (int r = 0; r < before.getRows(); ++r)
        for (int c = 0; c < before.getCols(); ++c)
            ASSERT_EQ(brush.getStamp()[r][c], before[r][c]);
}

/// A folder of its own for the pictures of one test.
struct BrushFolder
{
    // The process id keeps test processes running at the same time apart, and a folder left by an
    // earlier process with the same id is emptied first.
    BrushFolder()
        : path(std::filesystem::temp_directory_path() /
               ("painter-brushes-" + std::to_string(GetCurrentProcessId())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~BrushFolder() { std::filesystem::remove_all(path); }
    /// A grey picture of `columns` × `rows` written as a BMP file.
    std::string Picture(const char* name, int columns, int rows) const
    {
        // The map takes rows before columns, the reverse of this method's parameters. Its cells
        // form a checkerboard of 0 and 1, the two ends of the map's range.
        GreyscaleMap map(rows, columns, 0.0f, 1.0f);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                map[r][c] = float((r + c) % 2);
        RGB_Color grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGB_Color(uint8_t(i), uint8_t(i), uint8_t(i));
        const std::string file = (path / name).string();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(map.saveImage(GFile(file), grey)) << file;
        return file;
    }
    std::filesystem::path path;
};

TEST_F(PainterBrushStamp, PicturesBecomeShapesWithinTheSizeLimits)
{
    BrushFolder folder;
    BitmapBrushShape wide;
    ASSERT_TRUE(wide.loadBitmap(GFile(folder.Picture("wide.bmp", 40, 20))));
    // The longer side becomes the size, and 20 rows to 40 columns make the roundness 0.5.
    EXPECT_EQ(wide.getInitialSize(), 40);
    EXPECT_DOUBLE_EQ(wide.getInitialRoundness(), 0.5);
    BitmapBrushShape tall;
    ASSERT_TRUE(tall.loadBitmap(GFile(folder.Picture("tall.bmp", 30, 1000))));
    // Choosing a shape takes over its initial size, here 1000, which the brush clamps to 300. The
    // shape is a local of this test while the brush belongs to the fixture and outlives it;
    // collect_shapes below puts the brush back on a built-in shape.
    brush.setBrushShape(&tall);
    EXPECT_EQ(brush.getSize(), 300);
    EXPECT_TRUE(brush.isBuilt());
    // Refused: a picture beyond 4096 cells, a file beyond 64 MB, a folder.
    BitmapBrushShape refused;
    EXPECT_FALSE(refused.loadBitmap(GFile(folder.Picture("long.bmp", 4097, 2))));
    const std::string huge = (folder.path / "huge.bmp").string();
    std::filesystem::copy_file(folder.path / "wide.bmp", huge);
    // The file still begins with a valid picture and is one byte over the limit, so its length is
    // the only ground for refusal.
    std::filesystem::resize_file(huge, BitmapBrushShape::kMaxFileBytes + 1);
    EXPECT_FALSE(refused.loadBitmap(GFile(huge)));
    EXPECT_FALSE(refused.loadBitmap(GFile(folder.path.string())));
    // A refused load leaves the shape empty.
    EXPECT_EQ(refused.getInitialSize(), 0);
    // Collected from the folder: the readable pictures after the built-in
    // shapes; a broken file and a sub-folder are skipped.
    std::filesystem::remove(huge);
    std::filesystem::remove(folder.path / "long.bmp");
    std::ofstream(folder.path / "broken.bmp") << "BM not a picture";
    std::filesystem::create_directory(folder.path / "more.bmp");
    brush.collect_shapes(folder.path.string().c_str());
    // 15 built-in shapes and two pictures. The one 1000 cells high, tall.bmp, comes before
    // wide.bmp although it was written later, so the order goes by name.
    ASSERT_EQ(brush.getBrushCollection().size(), 17u);
    EXPECT_EQ(brush.getBrushCollection()[15]->getInitialSize(), 1000);
    EXPECT_EQ(brush.getBrushCollection()[16]->getInitialSize(), 40);
    EXPECT_EQ(brush.getBrushShape(), brush.getBrushCollection().front().get());
}

using PainterBrushStroke = BrushFixture;

TEST_F(PainterBrushStroke, DrawingSaturatesAtTheColourAndTheEraserClearsUnderTheBrush)
{
    brush.setSize(5);
    brush.setHardness(1.0);
    brush.setAction(BrushAction::Drawing);
    brush.setColor(10);
    GreyscaleMap layer = Filled(20, 20, 0), coverage = Filled(20, 20, 0);
    const GreyscaleMap base = Filled(30, 30, 3);
    const CPoint at(10, 10), offset(5, 5);
    // The layer stores only what is added to the base, which is read at the layer cell plus the
    // offset: cell (10, 10) looks at base (15, 15). To show colour 10 over a base of 3, the layer
    // cell becomes 7.
    brush.draw(&layer, &coverage, &at, &base, offset);
    EXPECT_FLOAT_EQ(layer[10][10] + base[15][15], 10.0f);
    EXPECT_FLOAT_EQ(coverage[10][10], 1.0f);
    const GreyscaleMap once = layer;
    brush.setColor(50);
    brush.draw(&layer, &coverage, &at, &base, offset);
    EXPECT_EQ(layer[10][10], once[10][10]) << "the coverage is full";

    brush.setHardness(0.0);
    brush.setSize(9);
    brush.setAction(BrushAction::Eraser);
    GreyscaleMap full = Filled(20, 20, 5);
    // The eraser works without a coverage map and without a base.
    brush.draw(&full, nullptr, &at, nullptr, CPoint(0, 0));
    const GreyscaleMap& stamp = brush.getStamp();
    // The stamp is centred by n / 2 in whole cells: size 9 makes it 13 cells wide, so around 10 it
    // spans 4 to 16.
    const int n = int(stamp.getRows()), x0 = 10 - n / 2;
    int cleared = 0;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
        {
            const bool inside = r >= x0 && r < x0 + n && c >= x0 && c < x0 + n;
            // The eraser does not fade with the falloff: a cell whose stamp value is below 0.9
            // goes to 0 entirely, and the others keep their 5.
            const bool under = inside && stamp[r - x0][c - x0] < 0.9f;
            EXPECT_EQ(full[r][c], under ? 0.0f : 5.0f) << r << ", " << c;
            cleared += under;
        }
    // Without this the loop could pass on a stamp that clears nothing.
    EXPECT_GT(cleared, 0);
}

TEST_F(PainterBrushStroke, SoftDrawingStampsFollowTheCoverageRuleInEveryCell)
{
    // A soft stamp 13 cells wide, twice over the same cells: each cell, in
    // a block of four or at a row's end, moves as the rule says.
    brush.setSize(9);
    brush.setHardness(0.3);
    brush.setAction(BrushAction::Drawing);
    brush.setColor(10);
    GreyscaleMap layer = Filled(24, 24, 0), coverage = Filled(24, 24, 0);
    for (long r = 0; r < 24; ++r)
        for (long c = 0; c < 24; ++c)
            layer[r][c] = float((r * 5 + c * 3) % 7);
    const GreyscaleMap base = Filled(24, 24, 2);
    GreyscaleMap want = layer, wantCoverage = coverage;
    const GreyscaleMap& stamp = brush.getStamp();
    const long n = stamp.getRows();
    // The second stamp lies one cell to the right, so it meets cells the first has covered partly,
    // fully or not at all.
    for (const CPoint& at : {CPoint(11, 11), CPoint(12, 11)})
    {
        for (long r = 0; r < n; ++r)
            for (long c = 0; c < n; ++c)
            {
                const long y = at.y - n / 2 + r, x = at.x - n / 2 + c;
                float& cover = wantCoverage[y][x];
                // A fully covered cell takes no more colour, and skipping it keeps the division by
                // 1 - cover away from zero.
                if (cover >= 1)
                    continue;
                // Coverage rises to the strongest stamp so far instead of adding up. Take a cell
                // showing 2, colour 10 and stamp values 0.5, then 0.25. The first moves it by 0.5
                // · 8 to 6; the second has strength 0.25, divided by 0.5, and moves it by half of
                // the remaining 4 to 8. That equals one stamp of 0.75: 2 + 0.75 · 8.
                const float strength = std::max(0.0f, 1 - stamp[r][c] - cover);
                want[y][x] += strength / (1 - cover) * (10 - (want[y][x] + base[y][x]));
                cover += strength;
            }
        brush.draw(&layer, &coverage, &at, &base, CPoint(0, 0));
    }
    for (long r = 0; r < 24; ++r)
        for (long c = 0; c < 24; ++c)
        {
            ASSERT_NEAR(layer[r][c], want[r][c], 1e-5) << r << ", " << c;
            ASSERT_NEAR(coverage[r][c], wantCoverage[r][c], 1e-6) << r << ", " << c;
        }
}

TEST_F(PainterBrushStroke, SegmentsStepLikeBresenhamWithTheColourFromTheLeftEnd)
{
    // One hard cell per stamp, so each cell of the layer shows a single step of the segment.
    brush.setSize(1);
    brush.setHardness(1.0);
    brush.setAction(BrushAction::Elevation);
    // (2, 1) to (8, 4), worked out by hand: the minor step comes when the
    // error passes the major extent.
    const std::vector<CPoint> cells = {{2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}};
    for (bool reversed : {false, true})
    {
        GreyscaleMap layer = Filled(10, 10, 0), coverage = Filled(10, 10, 0);
        const CPoint a(2, 1), b(8, 4);
        if (reversed)
            brush.draw(&layer, &coverage, &b, &a, nullptr, CPoint(0, 0), 6, 12);
        else
            brush.draw(&layer, &coverage, &a, &b, nullptr, CPoint(0, 0), 6, 12);
        GreyscaleMap expected = Filled(10, 10, 0);
        // The colour runs from 6 to 12 over six steps, one unit per cell. The reversed segment
        // must give the same cells and values, so 6 belongs to the left end and not to the first
        // point passed.
        for (size_t i = 0; i < cells.size(); ++i)
            expected[cells[i].y][cells[i].x] = 6.0f + float(i);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                EXPECT_FLOAT_EQ(layer[r][c], expected[r][c]) << r << ", " << c;
        // A segment leaves the brush on its last colour, which is why the colour is set again
        // before the single stamp below.
        EXPECT_FLOAT_EQ(brush.getColor(), 12.0f);
    }
    // A segment of one cell is one stamp with the first colour.
    brush.setSize(7);
    GreyscaleMap single = Filled(12, 12, 0), coverage = Filled(12, 12, 0);
    const CPoint p(5, 5);
    brush.draw(&single, &coverage, &p, &p, nullptr, CPoint(0, 0), 3, 9);
    // The stamp gets its own empty coverage; on the one the segment has already filled it would
    // change nothing.
    GreyscaleMap stamped = Filled(12, 12, 0), fresh = Filled(12, 12, 0);
    brush.setColor(3);
    brush.draw(&stamped, &fresh, &p, nullptr, CPoint(0, 0));
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            ASSERT_EQ(single[r][c], stamped[r][c]) << r << ", " << c;
    EXPECT_FLOAT_EQ(single[5][5], 3.0f);
}

TEST_F(PainterBrushStroke, StampsOutsideTheLayerChangeNothing)
{
    brush.setSize(9);
    brush.setColor(4);
    for (BrushAction action :
         {BrushAction::Drawing, BrushAction::Elevation, BrushAction::Digging, BrushAction::Eraser})
    {
        brush.setAction(action);
        GreyscaleMap layer = Filled(16, 16, 1), coverage = Filled(16, 16, 0);
        const GreyscaleMap base = Filled(16, 16, 0);
        // The last point is the close one: the 13-cell stamp around x = 21 starts at column 15,
        // inside the layer, but its two outermost columns are empty and the brush itself begins at
        // 17.
        for (const CPoint& p : {CPoint(-20, 3), CPoint(3, -20), CPoint(40, 40), CPoint(16 + 5, 8)})
            brush.draw(&layer, &coverage, &p, &base, CPoint(0, 0));
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(layer[r][c], 1.0f) << int(action);
        // Half over the corner: only the cells inside change, no fault.
        const CPoint corner(0, 0);
        // The coverage is still empty after the stamps outside, so this one works at full
        // strength. From a start of 1, drawing moves the corner towards 4, elevation and digging
        // move it up and down, and the eraser sets 0, so no action can leave it at 1.
        brush.draw(&layer, &coverage, &corner, &base, CPoint(0, 0));
        EXPECT_NE(layer[0][0], 1.0f) << int(action);
        EXPECT_EQ(layer[15][15], 1.0f);
    }
}
} // namespace
