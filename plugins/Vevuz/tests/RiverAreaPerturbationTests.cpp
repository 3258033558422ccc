// Perturbation sets that collect the objects the gardens of the river's
// areas draw: each drawn box that cuts the water in the channel is an item.
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "render/GRenderer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/Contents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A garden whose objects are given boxes, each drawn in its own local
// system as the seedlings draw theirs.
class BoxGarden : public GardenerContents
{
public:
    std::vector<std::pair<Matrix3D, GBox>> objects;
    int drawn = 0;
    void draw_garden(GRenderer& r, RendererType type, RenderableMesh*, Area*) override
    {
        ++drawn;
        EXPECT_EQ(type, RendererType::BoundingBoxes);
        for (const auto& [m, box] : objects)
        {
            r.setLocalCSMatrix(m);
            if (r.isBoxVisible(box))
                r.putBox(box);
        }
    }
};

// A 10 x 10 x 10 cube with its lower corner at the origin.
GBox AreaCube()
{
    return GBox(Vector3D(), Vector3D(10, 0, 0), Vector3D(0, 10, 0), Vector3D(0, 0, 10));
}

// A river (left shore y = 0, right y = -100, x from 0 to 300) with one area
// holding the garden, and a set on it that collects from the areas.
struct AreaRiver
{
    RiverScene s;
    BoxGarden* garden = new BoxGarden;
    RiverPerturbations* set = new RiverPerturbations;
    AreaRiver()
    {
        auto* areas = new AreaEditBehaviour;
        s.river->attach_behaviour(areas);
        areas->get_areas()->insert_area(new Area);
        areas->get_areas()->area_at(0)->add_contents(garden);
        s.river->attach_behaviour(set);
        s.river->add_perturbation_set(set);
        set->set_on_off(1);
        set->set_what_from(RiverPerturbations::kFromAreas);
        // The channel's grid, without collecting yet.
        int nx = 0, ny = 0;
        EXPECT_TRUE(s.river->check_validity(nx, ny, false, false));
        EXPECT_TRUE(s.river->BuildRiverMesh(nx, ny));
    }
};
} // namespace

// A cube crossing the water inside the channel gives one item at the mean
// of its four cut points, with the distance to them as radius; a cube wholly
// above or below the water, or outside the channel, gives none. The
// object's own local system places it.
TEST(RiverAreaPerturbations, DrawnBoxesCuttingTheWaterGiveItems)
{
    struct
    {
        const char* name;
        Vector3D corner;
        bool item;
    } cases[] = {
        {"crossing", {100, -60, -5}, true},
        {"above", {100, -60, 1}, false},
        {"below", {100, -60, -11}, false},
        {"beside the channel", {100, 20, -5}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AreaRiver r;
        r.garden->objects = {{Matrix3D::shift(c.corner), AreaCube()}};
        r.set->collect_perturbations();
        EXPECT_EQ(r.garden->drawn, 1);
        ASSERT_EQ(r.set->get_items().size(), c.item ? 1u : 0u);
        if (!c.item)
            continue;
        const PerturbationItem& item = r.set->get_items()[0];
        EXPECT_NEAR(item.centre.x, c.corner.x + 5, 1e-9);
        EXPECT_NEAR(item.centre.y, c.corner.y + 5, 1e-9);
        EXPECT_NEAR(item.radius, 5 * std::sqrt(2.0), 1e-9);
        // s across from the left shore (y = 0), t along (x from 0 to 300).
        EXPECT_NEAR(item.channel_s, 0.55, 1e-3);
        EXPECT_NEAR(item.channel_t, 105.0 / 300.0, 1e-2);
        EXPECT_EQ(item.amplitude_factor, 1.0);
        EXPECT_EQ(item.start_time, -10000.0);
        EXPECT_EQ(item.source, nullptr);
    }
}

// Collecting again gives the same items with the same phases: the river's
// seed starts the generator every time.
TEST(RiverAreaPerturbations, CollectingTwiceGivesTheSameItems)
{
    AreaRiver r;
    for (int i = 0; i < 12; ++i)
        r.garden->objects.push_back(
            {Matrix3D::shift(Vector3D(20.0 + 22 * i, -30.0 - 4 * i, -5)), AreaCube()});
    r.set->collect_perturbations();
    const std::vector<PerturbationItem> first = r.set->get_items();
    ASSERT_EQ(first.size(), 12u);
    bool phasesDiffer = false;
    for (const PerturbationItem& item : first)
        phasesDiffer |= item.phase != first[0].phase;
    EXPECT_TRUE(phasesDiffer);
    r.set->collect_perturbations();
    ASSERT_EQ(r.set->get_items().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(r.set->get_items()[i].phase, first[i].phase);
        EXPECT_EQ(r.set->get_items()[i].centre.x, first[i].centre.x);
    }
    // Switched off, the set keeps its old items.
    r.set->set_on_off(0);
    r.garden->objects.clear();
    r.set->collect_perturbations();
    EXPECT_EQ(r.set->get_items().size(), first.size());
}
