// The contents drop: whether dragged objects may go into the area under the
// mouse, and their adding to it as undoable steps. A dragged contents goes
// in as new contents, a dragged area brings copies of its contents, an
// object goes into contents only through a registered property command,
// and without an area, a mover or the permission for new contents nothing
// is offered or added.
#include "app/nature/ContentsDragDrop.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"

#include "app/commands/ActionFrame.h"
#include "app/commands/PropertyCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "base/GObjectPlace.h"
#include "gui/responders/GMover.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/shaders/Shader.h"

#include <gtest/gtest.h>

#include <memory>

using commandtest::SceneFixture;

namespace
{
/// The drop command of the probe: records what it adds and takes away.
class RecordedDropCommand : public AddRemovePropertyCommand
{
public:
    static inline int held = 0;
    APP_ACTION_FRAME()

protected:
    int add_property() override { return held++; }
    int remove_property() override { return --held; }
};

/// Flora that names the drop command it is given.
class DropProbe : public FloraContents
{
public:
    explicit DropProbe(const char* command) : FloraContents("Probe"), m_command(command) {}
    GString get_drop_command_name(DraggedObject&) override { return m_command; }
    int offered = 0;
    bool add_object(const GObjectPlace&, PixelMap* icon) override
    {
        delete icon;
        ++offered;
        return true;
    }

private:
    GString m_command;
};

/// A dragged shader from a library file.
DraggedObject* DraggedShader(Shader& shader)
{
    auto* dragged = new StreamableDraggedObject(&shader);
    dragged->set_object_place(new GObjectPlace("/tmp/library.mvl", 1, nullptr));
    return dragged;
}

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

APP_ACTION_IMPLEMENT(RecordedDropCommand, AddRemovePropertyCommand)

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

TEST_F(ContentsDrop, DroppedContentsAndAreasGoInAsNewContentsInOneStep)
{
    std::unique_ptr<Area> area = MakeArea("Meadow");
    std::unique_ptr<Area> other = MakeArea("Forest");
    FloraContents grass("Grass");
    GMover mover;
    // An area goes in only where no contents is the target yet.
    mover.add_dragged_object(new StreamableDraggedObject(other.get()));
    auto* named = new StreamableDraggedObject(&grass);
    named->set_object_name("Grass");
    mover.add_dragged_object(named);
    drop.set_current_area(area.get());
    EXPECT_EQ(drop.dropped(&mover, nullptr, true), 1);
    ASSERT_EQ(area->get_contents_count(), 3);
    EXPECT_STREQ(NameOf(*area, 0), "Meadow");
    EXPECT_STREQ(NameOf(*area, 1), "Forest");
    EXPECT_STREQ(NameOf(*area, 2), "Grass");
    EXPECT_NE(area->get_contents(2), &grass) << "a copy";
    EXPECT_NE(area->get_contents(1), other->get_contents(0)) << "a copy";
    EXPECT_EQ(other->get_contents_count(), 1);
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_EQ(area->get_contents_count(), 1);
    undo.Redo();
    EXPECT_EQ(area->get_contents_count(), 3);
    undo.Undo();

    // Without permission for new contents, or without an area, nothing.
    EXPECT_EQ(drop.dropped(&mover, nullptr, false), 0);
    drop.set_current_area(nullptr);
    EXPECT_EQ(drop.dropped(&mover, nullptr, true), 0);
    EXPECT_EQ(area->get_contents_count(), 1);
}

TEST_F(ContentsDrop, AnObjectGoesInOnlyThroughARegisteredPropertyCommandOneStepEach)
{
    std::unique_ptr<Area> area = MakeArea("Meadow");
    drop.set_current_area(area.get());
    Shader shader;
    GMover mover;
    mover.add_dragged_object(DraggedShader(shader));
    const struct
    {
        const char* command;
        int result;
    } cases[] = {
        {"RecordedDropCommand", 1},
        {"", 0},
        {"NoSuchCommand", 0},
        {"GeneralCommand", 0}, // registered, but no property command
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        RecordedDropCommand::held = 0;
        const int steps = undo.getCount();
        DropProbe probe(c.command);
        EXPECT_EQ(drop.query_drop(&mover, &probe, false), 1u);
        EXPECT_EQ(drop.dropped(&mover, &probe, false), c.result);
        EXPECT_EQ(probe.offered, 1);
        EXPECT_EQ(RecordedDropCommand::held, c.result);
        EXPECT_EQ(undo.getCount(), steps + c.result);
        if (c.result)
        {
            undo.Undo();
            EXPECT_EQ(RecordedDropCommand::held, 0);
        }
    }
    EXPECT_EQ(area->get_contents_count(), 1);
}

TEST_F(ContentsDrop, ContentsBuiltForAnObjectThatItCannotTakeAreNeverAdded)
{
    std::unique_ptr<Area> area = MakeArea("Meadow");
    drop.set_current_area(area.get());
    // Flora is the only contents near a shader: no question, no picker; its
    // command does not take a library place, so nothing is added.
    Shader shader;
    GMover mover;
    mover.add_dragged_object(DraggedShader(shader));
    EXPECT_EQ(drop.query_drop(&mover, nullptr, true), 1u);
    EXPECT_EQ(drop.dropped(&mover, nullptr, true), 0);
    EXPECT_EQ(area->get_contents_count(), 1);
    EXPECT_EQ(undo.getCount(), 0);

    // A dragged object without a place is refused on a target.
    GMover placeless;
    placeless.add_dragged_object(new StreamableDraggedObject(&shader));
    DropProbe probe("RecordedDropCommand");
    EXPECT_EQ(drop.query_drop(&placeless, &probe, false), 0u);
    EXPECT_EQ(drop.dropped(&placeless, &probe, false), 0);
    EXPECT_EQ(probe.offered, 0);
}

TEST_F(ContentsDrop, ADroppedLayerGoesIntoTheMaterialOfTheFloraAsOneStep)
{
    std::unique_ptr<Area> area = MakeArea("Meadow");
    drop.set_current_area(area.get());
    auto* flora = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(flora, nullptr);
    Shader* material = flora->get_material();
    ASSERT_NE(material, nullptr);
    const long before = material->getCount();
    Shader bump(Shader::BumpingShader, "Bump");
    GMover mover;
    mover.add_dragged_object(DraggedShader(bump));
    EXPECT_EQ(drop.dropped(&mover, flora, false), 1);
    ASSERT_EQ(material->getCount(), before + 1);
    Shader* layer = nullptr;
    for (long i = 0; i < material->getCount(); ++i)
        if (material->at(i)->getType() == Shader::BumpingShader)
            layer = material->at(i);
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer, &bump) << "a copy from the drag";
    EXPECT_EQ(undo.getCount(), 1);
    undo.Undo();
    EXPECT_EQ(material->getCount(), before);
    undo.Redo();
    EXPECT_EQ(material->getCount(), before + 1);
}

TEST_F(ContentsDrop, TheContentsNodeSwitchesItOffAndBackAndSaysSoInItsCaption)
{
    FloraContents grass("Grass");
    grass.set_name("Grass");
    ContentsEditorHandler node;
    node.set_object(&grass);
    const auto caption = [&]
    {
        CString text("Flora");
        node.modify_caption(text);
        return std::string(LPCSTR(text));
    };
    EXPECT_EQ(caption(), "Grass  :ON");
    EXPECT_EQ(node.turn_off(0), 1);
    EXPECT_FALSE(grass.get_enabled());
    EXPECT_EQ(caption(), "Grass  :OFF");
    EXPECT_EQ(node.turn_off(1), 1) << "asking changes nothing";
    EXPECT_EQ(node.turn_off(0), 0);
    EXPECT_TRUE(grass.get_enabled());
}
