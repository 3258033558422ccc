// Rivers of the older project format: a landscape's Streamcourse record
// with its river-bed points and template line becomes, at the next idle
// time, two shores and a carving template, and is never written again.
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/Streamcourse.h"

#include "app/commands/tests/CommandTestScene.h"
#include "base/pstream.h"
#include "gui/GIdler.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/terrain/LandscapeModificator.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr double kShoreHeight = 12, kBedHeight = 4, kMeshStep = 7;

// The old record of a Streamcourse over the river and the template, both
// written first in the same stream; bed points at x = 0, 100, 200 with the
// shores at y = 0 and y = -60.
std::string OldProject(RiverSurface* river, GStreamable* templateLine)
{
    ompstream os;
    os.writeStreamablePointer(river, true);
    os.writeStreamablePointer(templateLine, true);
    os.writeByte(1);
    MeshModifierBehaviour base;
    base.write(os);
    os.writeDWord(0);
    os << kMeshStep << kShoreHeight << kBedHeight << 0.0 << 1.5 << 2.5;
    os.writeStreamablePointer(river, false);
    os.writeStreamablePointer(templateLine, false);
    const int count = 3;
    os.writeDWord(uint32_t(count));
    for (int i = 0; i < count; ++i)
        os << GPoint(i, 0) << Vector2D(100.0 * i, -30) << Vector2D(100.0 * i, 0)
           << Vector2D(100.0 * i, -60) << Vector2D(1, 0) << 0.5;
    return std::string(os.buffer(), size_t(os.length()));
}

struct OldRivers : commandtest::SceneFixture
{
    OldRivers()
    {
        land = new ZMatrix(4, -50, -150, 25, 25);
        doc->insert(land);
    }
    // Reads the project's objects into the scene and the record into a
    // Streamcourse attached to the landscape.
    Streamcourse* Read(bool withTemplate)
    {
        river = new RiverSurface;
        auto* t = g_cast<RiverTemplateLine>(GMetaClass::BuildByName("RiverTemplateLine"));
        for (int i = 0; i < 3; ++i)
            t->insert_last({100.0 * i, -30, kShoreHeight});
        const std::string bytes = OldProject(river, withTemplate ? t : nullptr);
        if (!withTemplate)
            GStreamable::destroy(t);
        GStreamable::destroy(river);
        impstream is(bytes.data(), long(bytes.size()));
        river = g_cast<RiverSurface>(is.readPointer());
        doc->insert(river);
        if (withTemplate)
        {
            templateLine = g_cast<RiverTemplateLine>(is.readPointer());
            doc->insert(templateLine);
        }
        else
            is.readPointer();
        auto* course = new Streamcourse;
        course->read(is);
        land->attach_behaviour(course);
        return course;
    }
    static std::vector<ProjectableBrokenLine3D*> Lines()
    {
        std::vector<ProjectableBrokenLine3D*> out;
        for (Scene_Iterator it; it(); ++it)
            if (auto* line = g_cast<ProjectableBrokenLine3D>(it.object());
                line && !g_cast<RiverTemplateLine>(line))
                out.push_back(line);
        return out;
    }
    static bool Carves(RiverTemplateLine& line)
    {
        for (GBehaviour* b = line.get_behaviours(); b; b = b->get_next())
            if (auto* m = g_cast<BrokLineLandModificator>(b); m && m->influenceOnLandscape())
                return true;
        return false;
    }
    static void Idle()
    {
        GIdler::CallAllIdleFunctions();
        SuspendedDestruction::DestroyAll();
    }

    ZMatrix* land = nullptr;
    RiverSurface* river = nullptr;
    RiverTemplateLine* templateLine = nullptr;
};
} // namespace

// After one idle pass the river has two new shores with labels of their
// own along the bed points, the template is lowered to the bed and carves
// the landscape, and the behaviour is gone. A landscape saved again holds
// no "Streamcourse".
TEST_F(OldRivers, AnOldRiverGetsItsShoresAndCarvingTemplateAtIdle)
{
    SuspendedDestruction::Enable(true);
    TGPointer<Streamcourse> course = Read(true);
    ASSERT_TRUE(course.get());
    EXPECT_EQ(river->get_land(), land);
    EXPECT_EQ(river->get_river_mesh_step(), kMeshStep);
    EXPECT_TRUE(Lines().empty()) << "nothing is converted before the idle pass";

    GIdler::CallAllIdleFunctions();
    ASSERT_EQ(Lines().size(), 2u) << "the idle task converts before the destruction";
    SuspendedDestruction::DestroyAll();
    EXPECT_EQ(course.get(), nullptr);
    ProjectableBrokenLine3D* left = river->get_left_shore();
    ProjectableBrokenLine3D* right = river->get_right_shore();
    ASSERT_TRUE(left && right);
    EXPECT_STRNE(left->get_label(), right->get_label());
    ASSERT_EQ(left->points_number(), 3);
    EXPECT_DOUBLE_EQ(left->make_global_vector(2).x, 200);
    EXPECT_DOUBLE_EQ(right->make_global_vector(1).y, -60);
    EXPECT_DOUBLE_EQ(right->make_global_vector(1).z, kShoreHeight);
    EXPECT_DOUBLE_EQ(templateLine->make_global_vector(1).z, kBedHeight);
    EXPECT_TRUE(Carves(*templateLine));

    Idle();
    EXPECT_EQ(Lines().size(), 2u) << "converted once";

    auto* waiting = Read(true);
    ompstream os;
    os.writeStreamablePointer(land, false);
    const std::string saved(os.buffer(), size_t(os.length()));
    EXPECT_EQ(saved.find("Streamcourse"), std::string::npos);
    EXPECT_TRUE(waiting->conversion_pending());
    // A record that goes before its idle pass (the project closed) inserts
    // nothing while it is destroyed.
    const size_t lines = Lines().size();
    GStreamable::destroy(waiting);
    EXPECT_EQ(Lines().size(), lines);
    SuspendedDestruction::Enable(false);
}

// Without its template line the old river stays as it was: no shores, and
// the behaviour waits on, converting nothing.
TEST_F(OldRivers, AnOldRiverWithoutTemplateStaysUntouched)
{
    TGPointer<Streamcourse> course = Read(false);
    Idle();
    ASSERT_TRUE(course.get());
    EXPECT_FALSE(course->conversion_pending());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(river->get_left_shore(), nullptr);
    EXPECT_EQ(river->get_right_shore(), nullptr);
}
