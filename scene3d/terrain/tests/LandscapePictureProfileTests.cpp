// Painted height layers: which map cell each terrain node receives, the
// heights kept for a fresh application, placing the map on its canvas,
// and the record.
#include "scene3d/terrain/LandscapePictureProfileNew.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace scenetest;

namespace
{
struct Terrain
{
    explicit Terrain(unsigned short power) : z(new ZMatrix(power, 0, 0, 1, 1)) {}
    ~Terrain()
    {
        z->shut_down();
        delete z;
    }
    /// A layer on the terrain, owned by it.
    LandscapePictureProfileNew* layer()
    {
        auto* l = new LandscapePictureProfileNew;
        z->attach_behaviour(l);
        return l;
    }
    ZMatrix* z;
};
} // namespace

TEST(LandscapePictureProfileNew, EveryNodeTakesTheCellAboveIt)
{
    Terrain t(9); // 513 × 513 nodes under a 512 × 512 canvas
    const long n = t.z->get_nu();
    ASSERT_EQ(n, 513);
    for (long u = 0; u < n; ++u)
        for (long v = 0; v < n; ++v)
            (*t.z)[u][v] = 0.5f;
    LandscapePictureProfileNew* layer = t.layer();
    GreyscaleMap& map = layer->getGreyscaleMap();
    for (int r = 0; r < 512; ++r)
        for (int c = 0; c < 512; ++c)
            map[r][c] = float(r * 512 + c);
    map[3][0] = GreyscaleMap::kEmptyCell;
    layer->apply();
    EXPECT_FALSE(layer->get_changed());
    EXPECT_EQ((*t.z)[512][0], 0.5f + map[511][511]);
    EXPECT_EQ((*t.z)[0][512], 0.5f + map[0][0]);
    // Canvas row r covers terrain v = n - 1 - j with j·512/513 truncated to
    // r; the same for columns and u.
    long mismatches = 0;
    for (long u = 0; u < n; ++u)
        for (long v = 0; v < n; ++v)
        {
            const long j = n - 1 - v;
            const float cell = map[j * 512 / n][u * 512 / n];
            const float expected = 0.5f + (GreyscaleMap::isEmptyCell(cell) ? 0 : cell);
            mismatches += (*t.z)[u][v] != expected;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ((*t.z)[0][n - 1 - 4], 0.5f) << "an empty cell (row 3 lies over j = 4) adds nothing";

    // Applied again after an edit, the layer starts from the kept heights.
    EXPECT_EQ(layer->getSavedHeights()[7][9], 0.5f);
    map[0][0] = -1;
    layer->reapply();
    EXPECT_EQ((*t.z)[0][512], -0.5f);
    EXPECT_EQ((*t.z)[512][0], 0.5f + map[511][511]);
}

TEST(LandscapePictureProfileNew, PlacesItsMapOnTheCanvas)
{
    LandscapePictureProfileNew layer;
    layer.set_changed(false);
    layer.setPosition(GRect(0, 0, 512, 512));
    EXPECT_FALSE(layer.get_changed()) << "the same position changes nothing";

    // Clipped to the canvas; the map takes the clipped size.
    layer.getGreyscaleMap().fill(7);
    layer.setPosition(GRect(400, -20, 200, 100));
    EXPECT_EQ(layer.getPosition(), GRect(400, 0, 112, 80));
    EXPECT_EQ(layer.getGreyscaleMap().getCols(), 112);
    EXPECT_FLOAT_EQ(layer.getGreyscaleMap()[79][111], 7);
    EXPECT_TRUE(layer.get_changed());
    EXPECT_EQ(layer.getRelativePosition(GPoint(256, 1024)), GRect(200, 0, 56, 160));
    EXPECT_EQ(layer.pickColor(400, 0), 17) << "7 of 0 to 100";
    EXPECT_EQ(layer.pickColor(399, 0), 0);

    layer.setResolution(GPoint(1024, 256));
    EXPECT_EQ(layer.getResolution(), GPoint(1024, 256));
    EXPECT_EQ(layer.getPosition(), GRect(800, 0, 224, 40));
}

TEST(LandscapePictureProfileNew, RecordsRoundTripOrAreRefused)
{
    auto* layer = new LandscapePictureProfileNew;
    layer->setPosition(GRect(10, 20, 30, 40));
    layer->setHeightsRange(-5, 50, false);
    layer->getGreyscaleMap()[39][29] = 12.5f;
    const std::string bytes = WriteRecord(*layer);
    auto* back = ReadRecord<LandscapePictureProfileNew>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPosition(), GRect(10, 20, 30, 40));
    EXPECT_EQ(back->getMinHeight(), -5);
    EXPECT_EQ(back->getGreyscaleMap()[39][29], 12.5f);
    EXPECT_EQ(WriteRecord(*back), bytes);
    GStreamable::destroy(back);

    // A canvas of no width would divide by zero when applied.
    ompstream os;
    layer->write(os);
    std::string raw(os.buffer(), size_t(os.length()));
    const size_t canvas = raw.size() - (8 + 30 * 40 * 4 + 8) - 16;
    for (int b = 0; b < 4; ++b)
        raw[canvas + size_t(b)] = 0;
    LandscapePictureProfileNew target;
    impstream is(raw.data(), long(raw.size()));
    EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    EXPECT_EQ(target.getResolution(), GPoint(512, 512));
    GStreamable::destroy(layer);
}
