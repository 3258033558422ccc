// The contents drop: whether dragged objects may go into the area under the
// mouse, and their adding to it as undoable steps. A dragged contents goes
// in as new contents, a dragged area brings copies of its contents, and
// without an area, a mover or the permission for new contents nothing is
// offered or added.
#include "app/nature/ContentsDragDrop.h"

#include "app/commands/tests/CommandTestScene.h"
#include "gui/GMover.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <memory>

using commandtest::SceneFixture;

namespace
{
struct ContentsDrop : SceneFixture
{
    /// An area over the unit square with one contents of that name.
    static std::unique_ptr<Area> MakeArea(const char* name)
    {
        auto* outline = new Polyangle(RGB_Color(255, 255, 255), 0);
        for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
            outline->add_point_data(p);
        return std::make_unique<Area>(new FloraContents(name), outline);
    }
    static const char* NameOf(Area& area, int i)
    {
        auto* contents = g_cast<FloraContents>(area.get_contents(i));
        return contents ? contents->get_material()->get_label().c_str() : "";
    }
    ContentsDragDrop drop;
};
} // namespace

TEST_F(ContentsDrop, WhatIsOfferedNeedsAMoverAnAreaAndNewContents)
{
    std::unique_ptr<Area> area = MakeArea("Meadow");
    FloraContents grass("Grass");
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(&grass));
    EXPECT_EQ(drop.query_drop(&mover, nullptr, true), 0u) << "no area yet";
    drop.set_current_area(area.get());
    EXPECT_EQ(drop.query_drop(nullptr, nullptr, true), 0u);
    EXPECT_EQ(drop.query_drop(&mover, nullptr, false), 0u);
    EXPECT_EQ(drop.query_drop(&mover, nullptr, true), 1u);
    // The area gone, the reference reads null.
    area.reset();
    EXPECT_EQ(drop.get_current_area(), nullptr);
    EXPECT_EQ(drop.query_drop(&mover, nullptr, true), 0u);
}

TEST_F(ContentsDrop, DroppedContentsAndAreasGoInAsNewContentsEachOneStep)
{
    std::unique_ptr<Area> area = MakeArea("Meadow");
    std::unique_ptr<Area> other = MakeArea("Forest");
    FloraContents grass("Grass");
    GMover mover;
    mover.add_dragged_object(new StreamableDraggedObject(&grass));
    mover.add_dragged_object(new StreamableDraggedObject(other.get()));
    drop.set_current_area(area.get());
    EXPECT_EQ(drop.dropped(&mover, nullptr, true), 1);
    ASSERT_EQ(area->get_contents_count(), 3);
    EXPECT_STREQ(NameOf(*area, 0), "Meadow");
    EXPECT_STREQ(NameOf(*area, 1), "Grass");
    EXPECT_STREQ(NameOf(*area, 2), "Forest");
    EXPECT_NE(area->get_contents(1), &grass) << "a copy";
    EXPECT_NE(area->get_contents(2), other->get_contents(0)) << "a copy";
    EXPECT_EQ(other->get_contents_count(), 1);
    EXPECT_EQ(undo.getCount(), 2);
    undo.Undo();
    undo.Undo();
    EXPECT_EQ(area->get_contents_count(), 1);

    // Without permission for new contents, or without an area, nothing.
    EXPECT_EQ(drop.dropped(&mover, nullptr, false), 0);
    drop.set_current_area(nullptr);
    EXPECT_EQ(drop.dropped(&mover, nullptr, true), 0);
    EXPECT_EQ(area->get_contents_count(), 1);
}
