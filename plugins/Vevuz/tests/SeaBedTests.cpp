// The sea bed carved into the landscape between a sea's shores.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/SeaBedModifier.h"

#include "base/pstream.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using rivertest::RiverScene;
using rivertest::Shore;

namespace
{
constexpr float kSeaBedGround = 3.0f;

// A sea between y = 0 and y = -100 over x 0 ... 300, on a landscape of
// 17 x 17 nodes every 25 from (-50, -150), all at height 3, with the sea
// bed behaviour on the landscape.
struct SeaOnLand
{
    RiverScene s;
    ZMatrix* land = new ZMatrix(4, -50, -150, 25, 25);
    SeaBedModifier* bed = new SeaBedModifier;
    explicit SeaOnLand(ProjectableBrokenLine3D* right = Shore(-100, 0, 300), bool sampled = true)
        : s(Shore(0, 0, 300), right)
    {
        s.scene.insert(land);
        for (unsigned short i = 0; i < land->get_nu(); ++i)
            for (unsigned short j = 0; j < land->get_nv(); ++j)
                land->set(i, j, kSeaBedGround);
        land->attach_behaviour(bed);
        bed->set_sea(s.river);
        if (sampled)
            s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    }
    // The height of the node at (x, y).
    float at(double x, double y)
    {
        const int i = int(std::lround((x + 50) / 25)), j = int(std::lround((y + 150) / 25));
        return land->get_vertex(static_cast<unsigned short>(i), static_cast<unsigned short>(j)).z;
    }
};
} // namespace

// A depth of 10 gives -10 in the middle of the channel and -5.625 a quarter
// across, 0 at the shores; ground outside the channel stays; a depth of 0
// flattens the channel.
TEST(SeaBed, TheTroughFollowsTheChannel)
{
    SeaOnLand sea;
    sea.bed->set_depth(10);
    ASSERT_TRUE(sea.bed->get_changed());
    sea.bed->apply();
    EXPECT_FALSE(sea.bed->get_changed());
    EXPECT_NEAR(sea.at(100, -50), -10.0, 1e-4);
    EXPECT_NEAR(sea.at(100, -25), -5.625, 1e-4);
    EXPECT_NEAR(sea.at(100, -75), -5.625, 1e-4);
    EXPECT_EQ(sea.at(100, 50), kSeaBedGround);
    EXPECT_EQ(sea.at(-50, -50), kSeaBedGround);
    EXPECT_EQ(sea.at(325, -50), kSeaBedGround);
    int carved = 0;
    for (unsigned short i = 0; i < sea.land->get_nu(); ++i)
        for (unsigned short j = 0; j < sea.land->get_nv(); ++j)
        {
            const float z = sea.land->get_vertex(i, j).z;
            if (z == kSeaBedGround)
                continue;
            ++carved;
            EXPECT_GE(z, -10.0f - 1e-4f);
            EXPECT_LE(z, 0.0f);
        }
    EXPECT_GT(carved, 20);
    sea.bed->set_depth(0);
    sea.bed->apply();
    EXPECT_EQ(sea.at(100, -50), 0.0f);
    EXPECT_EQ(sea.at(200, -25), 0.0f);
}

// One shore carves nothing; a sea whose shores were never sampled has an
// empty region, carves nothing and stays marked.
TEST(SeaBed, WithoutTwoShoresOrARegionNothingIsCarved)
{
    {
        SeaOnLand sea(nullptr);
        sea.bed->set_depth(10);
        sea.bed->apply();
        EXPECT_EQ(sea.at(100, -50), kSeaBedGround);
    }
    SeaOnLand sea(Shore(-100, 0, 300), false);
    sea.bed->set_depth(10);
    ASSERT_TRUE(sea.bed->sea_region().empty());
    sea.bed->apply();
    EXPECT_EQ(sea.at(100, -50), kSeaBedGround);
    EXPECT_TRUE(sea.bed->get_changed());
}

// The record reads back the depth and the sea.
TEST(SeaBed, TheRecordReadsBack)
{
    SeaOnLand sea;
    sea.bed->set_depth(12.5);
    ompstream os;
    os.writePointer(sea.s.river);
    sea.bed->write(os);
    impstream is(os.buffer(), os.length());
    RiverSurface* river = is.readPointer<RiverSurface>();
    SeaBedModifier back;
    back.read(is);
    EXPECT_EQ(back.get_depth(), 12.5);
    EXPECT_EQ(back.get_sea(), river);
    GStreamable::destroy(river);
}
