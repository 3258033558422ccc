// Painted height layers: which map cell each terrain node receives, the
// heights kept for a fresh application, placing the map on its canvas,
// and the record; picture layers: the heights a picture adds, 8-bit and
// "16-bit", inside an area, on short layers, and their record.
#include "scene3d/terrain/LandscapePictureProfileNew.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/GTools.h"
#include "image/PixelMap.h"
#include "math/FMatrix.h"
#include "platform/program/TestSupport.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/terrain/LandscapePictureProfile.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace scenetest;

namespace
{
// Holds one ZMatrix for the length of a test. The grid has 2^power + 1 nodes a side, so a power of
// 3 gives indices 0 to 8 and a power of 5 gives 0 to 32.
struct Terrain
{
    explicit Terrain(unsigned short power) : z(new ZMatrix(power, 0, 0, 1, 1)) {}
    ~Terrain()
    {
        // The matrix is shut down before it is deleted. Layers attached to it go with the terrain,
        // so a pointer from layer() or PictureLayer() must not outlive it.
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

/// A picture file of one colour in the scratch folder.
std::string Uniform(const mrvtest::ScratchFolder& folder, const char* name, RGB_Color c)
{
    // With one colour throughout, the expected brightness does not depend on which texel the
    // mapping picks for a node.
    PixelMap p(16, 16, AbstractImage::RGB);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            p.set_pixel(x, y, c);
    const std::string file = folder.path() + "/" + name;
    EXPECT_TRUE(p.save(file.c_str()));
    return file;
}

/// A picture layer on the terrain, working on its heights over the grid.
LandscapePictureProfile* PictureLayer(Terrain& t, const std::string& file, double lo, double hi)
{
    auto* l = new LandscapePictureProfile(file.c_str(), lo, hi);
    t.z->attach_behaviour(l);
    const int n = int(t.z->get_nu());
    // The terrain's own matrix is the working matrix, so apply() changes the very heights the
    // tests read through t.z. The rectangle is x, y, width and height and covers all n × n nodes.
    l->set_initial_values(t.z, 1, GRect(0, 0, n, n));
    return l;
}
} // namespace

TEST(LandscapePictureProfile, AddsThePicturesBrightnessBetweenItsHeights)
{
    mrvtest::ScratchFolder folder;
    struct Case
    {
        RGB_Color colour;
        bool use16;
        // With 8 bits the part is (red + green + blue) / 765, so (51, 102, 0) gives 0.2 and adds
        // 10 + 40 · 0.2 = 18. With "16 bits" it is (255 · red + green) / 32768 for these colours,
        // so (255, 255, 0) gives 1.992 and adds about 89.69, beyond the maximum of 50.
        double expected; // the part of the range added above the minimum
    } const cases[] = {
        {RGB_Color(255, 255, 255), false, 1.0},
        {RGB_Color(0, 0, 0), false, 0.0},
        {RGB_Color(51, 102, 0), false, 153.0 / 765},
        {RGB_Color(128, 0, 0), true, 32640.0 / 32768},
        {RGB_Color(255, 255, 0), true, 65280.0 / 32768}, // up to twice the range
    };
    for (const Case& c : cases)
    {
        // A fresh terrain per case keeps the sums apart. The centre node starts at 2 to show that
        // the layer adds to the heights and does not replace them: white makes it 52 and its
        // neighbours 50.
        Terrain t(3); // 9 × 9 nodes
        (*t.z)[4][4] = 2;
        const std::string file = Uniform(folder, "layer.bmp", c.colour);
        LandscapePictureProfile* layer = PictureLayer(t, file, 10, 50);
        layer->set_use_16_bits(c.use16);
        ASSERT_NE(layer->getImage(), nullptr);
        layer->apply();
        EXPECT_FALSE(layer->get_changed());
        // The minimum is added even where the picture is black, so that case raises the nodes by
        // 10 and not by 0.
        const float add = float(10 + 40 * c.expected);
        for (int u : {0, 4, 8})
            for (int v : {0, 3, 8})
                EXPECT_NEAR((*t.z)[u][v], (u == 4 && v == 4 ? 2 : 0) + add, 1e-4)
                    << int(c.colour.red) << " " << c.use16 << " at " << u << ", " << v;
    }
}

TEST(LandscapePictureProfile, EscLeavesTheHeightsAndTheLayerChanged)
{
    mrvtest::ScratchFolder folder;
    Terrain t(3);
    LandscapePictureProfile* layer =
        PictureLayer(t, Uniform(folder, "white.bmp", RGB_Color(255, 255, 255)), 0, 5);
    // The request is raised before apply() so that the layer meets it while working. It is not
    // tied to the layer and must be reset, or the second apply() below would be stopped too.
    GTools::Interrupt();
    layer->apply();
    GTools::ResetInterrupt();
    EXPECT_TRUE(layer->get_changed());
    EXPECT_EQ((*t.z)[4][4], 0);
    layer->apply();
    EXPECT_FALSE(layer->get_changed());
    EXPECT_FLOAT_EQ((*t.z)[4][4], 5);
}

TEST(LandscapePictureProfile, KeepsToItsAreaAndShortLayers)
{
    mrvtest::ScratchFolder folder;
    const std::string file = Uniform(folder, "white.bmp", RGB_Color(255, 255, 255));
    Terrain t(5); // 33 × 33 nodes
    LandscapePictureProfile* layer = PictureLayer(t, file, 0, 8);
    // The corners are fractions of the terrain: on 33 nodes, 0.25 and 0.75 fall on nodes 8 and 24.
    // Nodes 7 and 25, checked below, are therefore the first ones outside.
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p :
         {Vector2D(0.25, 0.25), Vector2D(0.75, 0.25), Vector2D(0.75, 0.75), Vector2D(0.25, 0.75)})
        region->add_point_data(p);
    Area* area = new Area(region);
    layer->set_area(area);
    layer->apply();
    // Far inside the square the layer adds the whole range; outside it
    // nothing, and the smoothing along the outline stays inside.
    EXPECT_FLOAT_EQ((*t.z)[16][16], 8);
    for (int u : {0, 4, 7, 25, 32})
        for (int v : {0, 16, 32})
            EXPECT_EQ((*t.z)[u][v], 0) << u << ", " << v;
    // Here u lies inside the square and v does not, so the limit is tested along the other axis as
    // well.
    EXPECT_EQ((*t.z)[16][4], 0);
    // The layer is used again below, so it lets go of the area before the area is destroyed.
    // Without an area the whole matrix is raised, which the corner check in the loop relies on.
    layer->set_area(nullptr);
    GStreamable::destroy(area);

    // Working matrices of 1 to 3 rows (and columns) run through.
    for (int n : {1, 2, 3})
    {
        FMatrix small(n, n);
        small.fill(0);
        // This turns the layer from the terrain to the small matrix, so it has to come before
        // apply() in each round.
        layer->set_initial_values(&small, 1, GRect(0, 0, n, n));
        layer->apply();
        EXPECT_FLOAT_EQ(small[n - 1][n - 1], 8) << n;
    }
}

TEST(LandscapePictureProfile, ChangesOfItsOwnMappingMarkIt)
{
    LandscapePictureProfile a("a.bmp", 0, 1), b("b.bmp", 0, 1);
    // The flags are cleared first, so that a set flag further down can come only from the setters
    // under test.
    a.set_changed(false);
    b.set_changed(false);
    a.get_mapping_par()->set_x_shift(0.25f);
    EXPECT_TRUE(a.get_changed());
    EXPECT_FALSE(b.get_changed()) << "another layer's mapping";
    b.set_minHeight(0);
    EXPECT_FALSE(b.get_changed()) << "an equal value";
    b.set_maxHeight(3);
    EXPECT_TRUE(b.get_changed());
}

TEST(LandscapePictureProfile, RecordsRoundTripOrAreRefused)
{
    mrvtest::ScratchFolder folder;
    const std::string file = Uniform(folder, "relief.bmp", RGB_Color(9, 9, 9));
    // The numbers stored here are exact in binary floating point, which lets the copy be compared
    // for equality.
    auto* layer = new LandscapePictureProfile(file.c_str(), -3, 12.5);
    layer->set_use_16_bits(true);
    layer->get_aux_shader()->set_x_soft_border(0.125f);
    layer->get_mapping_par()->set_default_mapping(false);
    layer->get_mapping_par()->set_angle(0.5f);
    const std::string bytes = WriteRecord(*layer);
    auto* back = ReadRecord<LandscapePictureProfile>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->get_minHeight(), -3);
    EXPECT_EQ(back->get_maxHeight(), 12.5);
    EXPECT_TRUE(back->get_use_16_bits());
    EXPECT_EQ(back->get_aux_shader()->get_x_soft_border(), 0.125f);
    EXPECT_FLOAT_EQ(back->get_mapping_par()->get_angle(), 0.5f);
    EXPECT_NE(back->getImage(), nullptr);
    // Writing the copy again and comparing bytes also covers stored fields that have no check of
    // their own above.
    EXPECT_EQ(WriteRecord(*back), bytes);

    ompstream os;
    layer->write(os);
    const std::string body(os.buffer(), size_t(os.length()));
    // The cuts leave a single byte, half the body and all but two bytes, so reading runs out at
    // the start, in the middle and at the very end.
    for (size_t cut : {size_t(1), body.size() / 2, body.size() - 2})
    {
        impstream is(body.data(), long(cut));
        EXPECT_THROW(back->read(is), InvalidPStream_Exception) << cut;
    }
    GStreamable::destroy(back);
    GStreamable::destroy(layer);
}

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
    // Each cell gets its own value, so a node that takes the wrong cell shows up. The largest,
    // 262143, is still exact as a float after 0.5 is added, hence the exact comparisons.
    for (int r = 0; r < 512; ++r)
        for (int c = 0; c < 512; ++c)
            map[r][c] = float(r * 512 + c);
    map[3][0] = GreyscaleMap::kEmptyCell;
    layer->apply();
    EXPECT_FALSE(layer->get_changed());
    // Rows run against v: the last row lies over v = 0 and row 0 over v = 512, while columns run
    // along u.
    EXPECT_EQ((*t.z)[512][0], 0.5f + map[511][511]);
    EXPECT_EQ((*t.z)[0][512], 0.5f + map[0][0]);
    // Canvas row r covers terrain v = n - 1 - j with j·512/513 truncated to
    // r; the same for columns and u.
    long mismatches = 0;
    for (long u = 0; u < n; ++u)
        for (long v = 0; v < n; ++v)
        {
            // For j = 0 and 1 the row is 0, for j = 4 it is 2048 / 513 = 3, and for j = 512 it is
            // 511. The 513 nodes thus share 512 cells without leaving the map.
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
    // This node tells a fresh start from a second adding. The edited cell was 0 before, so its
    // node would read -0.5 either way, but here the cell's 262143 would have been added twice.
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
    // The request spans columns 400 to 600 and rows -20 to 80. Cut to the 512 × 512 canvas, 112
    // columns and 80 rows remain.
    layer.setPosition(GRect(400, -20, 200, 100));
    EXPECT_EQ(layer.getPosition(), GRect(400, 0, 112, 80));
    EXPECT_EQ(layer.getGreyscaleMap().getCols(), 112);
    EXPECT_FLOAT_EQ(layer.getGreyscaleMap()[79][111], 7);
    EXPECT_TRUE(layer.get_changed());
    // The canvas is scaled to the given size per axis, x by 256 / 512 and y by 1024 / 512, so 400
    // becomes 200, 112 becomes 56 and 80 becomes 160.
    EXPECT_EQ(layer.getRelativePosition(GPoint(256, 1024)), GRect(200, 0, 56, 160));
    // Positions are canvas coordinates: column 400 is the map's column 0, and 399 lies left of the
    // map. The level is 7 / 100 · 255 = 17.85, truncated.
    EXPECT_EQ(layer.pickColor(400, 0), 17) << "7 of 0 to 100";
    EXPECT_EQ(layer.pickColor(399, 0), 0);

    // A new resolution carries the position along: x doubles from 400 to 800 and the width to 224,
    // while the height halves from 80 to 40.
    layer.setResolution(GPoint(1024, 256));
    EXPECT_EQ(layer.getResolution(), GPoint(1024, 256));
    EXPECT_EQ(layer.getPosition(), GRect(800, 0, 224, 40));
}

TEST(LandscapePictureProfileNew, RecordsRoundTripOrAreRefused)
{
    auto* layer = new LandscapePictureProfileNew;
    // The position is set before the cell because it resizes the map, here to 40 rows of 30
    // columns, which makes [39][29] the last cell.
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
    // The offset is counted back from the end: the map's record takes 8 bytes, 30 · 40 floats of 4
    // bytes and 8 more, 4816 in all, and the canvas width starts 16 bytes before it. A change to
    // the record's layout from there on must be followed here.
    const size_t canvas = raw.size() - (8 + 30 * 40 * 4 + 8) - 16;
    for (int b = 0; b < 4; ++b)
        raw[canvas + size_t(b)] = 0;
    LandscapePictureProfileNew target;
    impstream is(raw.data(), long(raw.size()));
    EXPECT_THROW(target.read(is), InvalidPStream_Exception);
    // The refused record must not have replaced the canvas the target had before.
    EXPECT_EQ(target.getResolution(), GPoint(512, 512));
    GStreamable::destroy(layer);
}
