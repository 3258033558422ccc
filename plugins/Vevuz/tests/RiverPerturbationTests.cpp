#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "plugins/Vevuz/AddRemPerturbationCommand.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/RenderableObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using rivertest::RiverScene;

namespace
{
// A scene object that is nothing but its box.
class PerturbingBlock : public RenderableObject
{
public:
    explicit PerturbingBlock(const GBox& box) : m_box(box) {}
    GBox bounding_box() override { return m_box; }

private:
    GBox m_box;
};

// A 20 x 20 x 10 block with its lower corner at (x, y, z).
GBox PerturbingBox(double x, double y, double z)
{
    return GBox(Vector3D(x, y, z), Vector3D(20, 0, 0), Vector3D(0, 20, 0), Vector3D(0, 0, 10));
}

// A set switched on, taking its items from the river's scene objects.
RiverPerturbations* SceneObjectSet(RiverScene& s)
{
    auto* set = new RiverPerturbations;
    s.river->attach_behaviour(set);
    s.river->add_perturbation_set(set);
    set->set_on_off(1);
    set->set_what_from(RiverPerturbations::kFromSceneObjects);
    return set;
}
} // namespace

// A block that cuts the water in the channel gives one item at the mean of
// its cut points; one wholly above or below the water, or out of the
// channel, gives none. The phases repeat from one collection to the next.
TEST(RiverPerturbationSets, SceneObjectsCuttingTheWaterGiveItems)
{
    struct Case
    {
        const char* name;
        double x, y, z;
        bool item;
    };
    const std::vector<Case> cases = {
        {"crossing in the channel", 100, -60, -5, true},
        {"wholly above", 100, -60, 1, false},
        {"wholly below", 100, -60, -20, false},
        {"crossing beside the channel", 100, 40, -5, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RiverScene s;
        s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
        RiverPerturbations* set = SceneObjectSet(s);
        auto* block = new PerturbingBlock(PerturbingBox(c.x, c.y, c.z));
        s.scene.insert(block);
        set->get_objects().insert(block);
        set->collect_perturbations();
        ASSERT_EQ(set->get_items().size(), c.item ? 1u : 0u);
        if (!c.item)
            continue;
        const PerturbationItem& item = set->get_items()[0];
        EXPECT_NEAR(item.centre.x, c.x + 10, 1e-9);
        EXPECT_NEAR(item.centre.y, c.y + 10, 1e-9);
        EXPECT_NEAR(item.radius, std::sqrt(200.0), 1e-9);
        // pi r^2 over half of 20 (20 + 10) + 20 10.
        EXPECT_NEAR(item.amplitude_factor, std::numbers::pi * 200 / 400, 1e-9);
        EXPECT_EQ(item.source, block);
        EXPECT_NEAR(item.channel_s, 0.5, 1e-6); // halfway across
        EXPECT_NEAR(item.flow_dir.x, 1.0, 1e-6);
    }
    // Two blocks: their phases come out the same at every collection.
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    RiverPerturbations* set = SceneObjectSet(s);
    for (double x : {50.0, 200.0})
    {
        auto* block = new PerturbingBlock(PerturbingBox(x, -60, -5));
        s.scene.insert(block);
        set->get_objects().insert(block);
    }
    set->collect_perturbations();
    const std::vector<PerturbationItem> first = set->get_items();
    ASSERT_EQ(first.size(), 2u);
    Math::Rand(); // the thread's generator moved on meanwhile
    set->collect_perturbations();
    ASSERT_EQ(set->get_items().size(), 2u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(set->get_items()[i].phase, first[i].phase) << i;
}

// A mesh counts as in the water only with a vertex below -1e-12.
TEST(RiverPerturbationSets, OnlyAVertexBelowTheWaterCounts)
{
    struct Case
    {
        double z;
        bool under;
    };
    for (const Case& c : {Case{-1e-12, false}, Case{-2e-12, true}, Case{0.5, false}})
    {
        SCOPED_TRACE(c.z);
        Emulated3DSMesh mesh;
        mesh.set_vertex_count(2);
        mesh.ivector(0) = Vector3D(0, 0, 5);
        mesh.ivector(1) = Vector3D(3, 4, c.z);
        EXPECT_EQ(RiverPerturbations::mesh_intersects_water(&mesh, Matrix3D()), c.under);
    }
    EXPECT_TRUE(RiverPerturbations::mesh_intersects_water(nullptr, Matrix3D()));
}

// Supplied items stay through a collection, as do the items of a set
// switched off; they go by start time; rescaling stretches the period.
TEST(RiverPerturbationSets, SuppliedItemsAreTheOwners)
{
    RiverScene s;
    s.river->PrepareRiverMesh(RendererType::SoftwarePixel);
    RiverPerturbations* set = SceneObjectSet(s);
    set->set_what_from(RiverPerturbations::kSuppliedItems);
    for (double start : {1.0, 5.0, 9.0})
        set->add_ptb_item(Vector2D(150, -50), 2, start);
    set->add_ptb_item(Vector2D(150, 50), 2, 0); // beside the channel: dropped
    ASSERT_EQ(set->get_items().size(), 3u);
    set->collect_perturbations();
    EXPECT_EQ(set->get_items().size(), 3u);
    set->set_what_from(RiverPerturbations::kFromSceneObjects);
    set->set_on_off(0);
    set->collect_perturbations();
    EXPECT_EQ(set->get_items().size(), 3u);

    set->remove_perturbations(5);
    ASSERT_EQ(set->get_items().size(), 1u);
    EXPECT_EQ(set->get_items()[0].start_time, 1.0);

    s.river->rescale(2); // the river rescales its sets
    EXPECT_EQ(set->get_wave_period(), 16.0);
    EXPECT_NEAR(set->get_omega(), 2 * std::numbers::pi / 16, 1e-15);
    EXPECT_EQ(set->get_wave_length(), 5.0);
    EXPECT_NEAR(set->get_wave_number(), 2 * std::numbers::pi / 5, 1e-15);
}

// Records: the current one reads back with reflections off; version 0 and 1
// stored the source as "not from areas"; hostile records are refused.
TEST(RiverPerturbationSets, RecordsReadAsStored)
{
    auto oldRecord = [](uint8_t v, int32_t stored)
    {
        RiverPerturbations base;
        ompstream os;
        base.GBehaviour::write(os);
        os.writeByte(v);
        os << 2.0 << 6.0 << 7.0;
        if (v == 0)
            os << 1.0 << 1.0;
        os.writeDWord(uint32_t(stored));
        os.writeDWord(99); // dropped
        os.writeDWord(1);  // on
        if (v > 0)
            os.writeDWord(1); // reflections
        return std::vector<char>(os.buffer(), os.buffer() + os.length());
    };
    struct Case
    {
        uint8_t version;
        int32_t stored;
        int whatFrom;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{1, 0, 1}})
    {
        SCOPED_TRACE(int(c.version));
        const std::vector<char> bytes = oldRecord(c.version, c.stored);
        impstream is(bytes.data(), long(bytes.size()));
        RiverPerturbations back;
        back.read(is);
        EXPECT_EQ(back.get_what_from(), c.whatFrom);
        EXPECT_EQ(back.get_on_off(), 1);
        EXPECT_EQ(back.get_enable_reflections(), 0);
        EXPECT_EQ(back.get_wave_amplitude(), 2.0);
        EXPECT_NEAR(back.get_omega(), 2 * std::numbers::pi / 6, 1e-15);
        EXPECT_NEAR(back.get_wave_number(), 2 * std::numbers::pi / 7, 1e-15);
    }

    RiverScene s;
    RiverPerturbations* set = SceneObjectSet(s);
    set->set_wave_amplitude(3);
    set->set_enable_reflections(1);
    set->get_objects().insert(s.left);
    ompstream os;
    os.writePointer(s.left);
    set->write(os);
    const long setAt = [&]
    {
        ompstream lineOnly;
        lineOnly.writePointer(s.left);
        return lineOnly.length();
    }();
    std::vector<char> bytes(os.buffer(), os.buffer() + os.length());
    {
        impstream is(bytes.data(), long(bytes.size()));
        GOwned<G3D_Object> line(is.readPointer<G3D_Object>());
        RiverPerturbations back;
        back.read(is);
        EXPECT_EQ(back.get_wave_amplitude(), 3.0);
        EXPECT_EQ(back.get_what_from(), 1);
        EXPECT_EQ(back.get_enable_reflections(), 0);
        ASSERT_EQ(back.get_objects().getCount(), 1);
        EXPECT_EQ(back.get_objects().at(0), line.get());
    }
    // A later version, and a count of objects the record cannot hold.
    ompstream prefix;
    RiverPerturbations().GBehaviour::write(prefix);
    const size_t versionAt = size_t(setAt + prefix.length());
    std::vector<char> later = bytes, huge = bytes;
    later[versionAt] = 5;
    const size_t countAt = versionAt + 1 + 3 * sizeof(double) + 3 * 4;
    for (int i = 0; i < 4; ++i)
        huge[countAt + size_t(i)] = char(0x7f);
    for (const std::vector<char>* hostile : {&later, &huge})
    {
        impstream is(hostile->data(), long(hostile->size()));
        GOwned<G3D_Object> line(is.readPointer<G3D_Object>());
        RiverPerturbations back;
        EXPECT_THROW(back.read(is), InvalidPStream_Exception);
    }
}

namespace
{
struct PerturbationCommands : commandtest::SceneFixture
{
    PerturbationCommands() { UndoBuffer::SetUndoBufferSize(25); }
};
} // namespace

// The command adds a set to a river as behaviour and set, and undo and redo
// take it out and bring it back; run with undo off and mask 0, as the
// particle plug-ins do, it leaves nothing in the undo buffer.
TEST_F(PerturbationCommands, AddsAndRemovesASetWithUndo)
{
    GOwned<RiverSurface> river(new RiverSurface);
    auto* set = new RiverPerturbations;
    auto sets = [&] { return river->get_perturbation_sets(); };
    auto* add = new AddRemPerturbationCommand(true);
    add->set_object(river.get());
    add->set_property(set);
    ASSERT_TRUE(add->Do());
    EXPECT_EQ(sets(), std::vector<RiverPerturbations*>{set});
    EXPECT_EQ(set->get_owner(), river.get());
    EXPECT_EQ(set->get_river(), river.get());
    undo.Undo();
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(set->get_owner(), nullptr);
    undo.Redo();
    EXPECT_EQ(sets(), std::vector<RiverPerturbations*>{set});

    const int current = undo.get_current();
    auto* quiet = new AddRemPerturbationCommand(false);
    quiet->SetEnableUndo(false);
    quiet->set_mask(0);
    quiet->set_object(river.get());
    quiet->set_property(set);
    ASSERT_TRUE(quiet->Do());
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(undo.get_current(), current);

    // Anything but a river and a set is refused.
    auto* wrong = new AddRemPerturbationCommand(true);
    G3D_Object plain;
    wrong->set_object(&plain);
    wrong->set_property(new RiverPerturbations);
    EXPECT_FALSE(wrong->Do());
}
