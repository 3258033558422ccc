// The cascade at a river's end: where it sets a waterfall or a spray
// generator, how wide and which way, and how the river's tongue bends into
// the falling water; the records of both modifiers.
#include "plugins/Rarazor/RarazorModule.h"
#include "plugins/Rarazor/SimpleCascade.h"
#include "plugins/Rarazor/spraymaker/WaterSprayGenerator.h"

#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/tests/RiverTestScene.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "platform/program/MessageBoxAnswer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using rivertest::RiverScene;
using rivertest::Shore;
using Spraymaker::WaterSprayGenerator;

namespace
{
void ExpectNear(const Vector3D& a, const Vector3D& b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A river with a cascade on a waterfall or a spray generator at its end.
struct Cascade : RiverScene
{
    explicit Cascade(G3D_Object* falling, ProjectableBrokenLine3D* l = Shore(0, 0, 300),
                     ProjectableBrokenLine3D* r = Shore(-100, 0, 300))
        : RiverScene(l, r), owner(falling)
    {
        scene.insert(owner);
        cascade = new SimpleCascade;
        owner->attach_modifier(cascade);
        cascade->river = river;
    }
    // The built grid with a tail of the given length; the river owns it.
    RiverTail* Tail(double length)
    {
        int nx = 0, ny = 0;
        EXPECT_TRUE(river->check_validity(nx, ny, false, false));
        EXPECT_EQ(river->BuildRiverMesh(nx, ny), 1);
        auto* tail = new RiverTail;
        tail->spray_generator = g_cast<WaterSprayGenerator>(owner);
        tail->waterfall = g_cast<WaterFall2>(owner);
        tail->tongue_length = length;
        river->attach_modifier(tail);
        return tail;
    }
    std::vector<Vector3D> Vertices()
    {
        std::vector<Vector3D> v;
        for (long i = 0; i < river->get_vertices_count(); ++i)
            v.push_back(river->ivector(i));
        return v;
    }
    int Columns()
    {
        int nx = 0, ny = 0;
        river->getNxNyNumber(nx, ny);
        return nx;
    }

    G3D_Object* owner;
    SimpleCascade* cascade = nullptr;
};

Vector3D PositionOf(G3D_Object& o)
{
    return o.make_global() * Vector3D(0, 0, 0);
}
} // namespace

// The waterfall stands at the bank, the middle or the other bank of the
// end, as wide as 0.95 of it, heading downstream, its gravity straight down.
TEST(SimpleCascades, AWaterfallStandsAtTheSpillwayHeadingDownstream)
{
    for (double offset : {-1.0, 0.0, 1.0})
    {
        SCOPED_TRACE(offset);
        auto* fall = new WaterFall2;
        Cascade c(fall);
        fall->getGravObj()->set_pos(Vector3D(30, 40, -120));
        c.cascade->centre_offset = offset;
        ASSERT_TRUE(c.cascade->locate_waterfall());
        const Vector3D bank = c.river->getPosAtRiver((offset + 1) / 2, 1);
        ExpectNear(PositionOf(*fall), c.river->make_global() * bank);
        EXPECT_NEAR(fall->get_loc_matr().get_scale().y, 0.95 * c.river->getWidth(1), 1e-6);
        const Vector2D flow = c.river->getVelocityDir(0.5, 1);
        const Vector3D heading = (fall->make_global() & Vector3D(1, 0, 0)).normalized();
        EXPECT_NEAR(heading.x * flow.x + heading.y * flow.y, 1.0, 1e-6);
        ExpectNear(fall->getGravObj()->get_pos(), Vector3D(0, 0, -130));
        EXPECT_TRUE(fall->getRebuild());
    }
}

// The direction of the end follows the flow, also when the flow at the end
// points against the normal of its banks (the splines turned after the
// banks were sampled).
TEST(SimpleCascades, TheEndsDirectionFollowsTheFlowAgainstTheBanksNormal)
{
    for (bool turned : {false, true})
    {
        SCOPED_TRACE(turned);
        Cascade c(new WaterFall2);
        int nx = 0, ny = 0;
        ASSERT_TRUE(c.river->check_validity(nx, ny, false, false));
        if (turned)
        {
            c.river->set_left_forward(!c.river->get_left_forward());
            c.river->set_right_forward(!c.river->get_right_forward());
            c.river->AssignSplines(0);
            c.river->AssignSplines(1);
        }
        const Vector3D a = c.river->getPosAtRiver(1, 1), b = c.river->getPosAtRiver(0, 1);
        const Vector3D normal = Vector3D(b.x - a.x, b.y - a.y, 0) * Vector3D(0, 0, 1);
        const Vector2D flow = c.river->getVelocityDir(0.5, 1);
        EXPECT_EQ(normal.x * flow.x + normal.y * flow.y < 0, turned);
        const Vector3D d = c.cascade->downstream(Matrix3D()).normalized();
        EXPECT_GT(d.x * flow.x + d.y * flow.y, 0.99);
    }
}

// A spray generator is a fifth of the width just before the end and starts
// its water level.
TEST(SimpleCascades, ASprayGeneratorGetsAFifthOfTheWidthAndNoVerticalStart)
{
    auto* spray = new WaterSprayGenerator;
    spray->vertical_start_speed = 7;
    spray->set_loc_matr(Matrix3D::shift(Vector3D(5, 5, 5)));
    Cascade c(spray);
    c.cascade->centre_offset = 0.5;
    ASSERT_TRUE(c.cascade->locate_waterfall());
    EXPECT_EQ(spray->vertical_start_speed, 0.0);
    EXPECT_NEAR(spray->width, 0.2 * c.river->getWidth(0.95), 1e-9);
    ExpectNear(PositionOf(*spray), c.river->getPosAtRiver(0.75, 1));
}

// A spray generator written in kilometres whose width a project in
// millimetres would hold beyond a double is refused, as one not finite is.
TEST(SimpleCascades, ASprayGeneratorWhoseWidthTheUnitTakesBeyondADoubleIsRefused)
{
    const GSUSInfo::SUSInfo saved = GSUSInfo::GetInfo();
    WaterSprayGenerator spray;
    spray.width = 1e305;
    GSUSInfo::SetInfo(SUSUnit::Kilometres, 1.0, false);
    ompstream os;
    os.writeStreamablePointer(&spray, false);
    GSUSInfo::SetInfo(SUSUnit::Millimetres, 1.0, false);
    impstream is(os.buffer(), os.length());
    EXPECT_THROW(GStreamable::destroy(is.readPointer()), InvalidPStream_Exception);
    GSUSInfo::SetInfo(saved);
}

// Without a river the warning is shown and nothing moves; an owner of
// another kind answers false without a word.
TEST(SimpleCascades, WithoutARiverOrAFallingObjectNothingMoves)
{
    std::vector<std::string> seen;
    mrvtest::MessageBoxAnswer answer(
        [&](const mrvtest::MessageBoxSeen& box)
        {
            seen.push_back(box.text);
            return IDOK;
        });
    auto* fall = new WaterFall2;
    Cascade c(fall);
    const Matrix3D before = fall->get_loc_matr();
    c.cascade->river = nullptr;
    EXPECT_FALSE(c.cascade->locate_waterfall());
    EXPECT_EQ(seen, std::vector<std::string>{"Vevuz isn't assigned. Rarazor cannot be built."});
    EXPECT_TRUE(fall->get_loc_matr() == before);

    seen.clear();
    auto* plain = new G3D_Object;
    Cascade other(plain);
    EXPECT_FALSE(other.cascade->locate_waterfall());
    EXPECT_TRUE(seen.empty());
}

// The drop of a waterfall's particle with drag, and the cases the formula
// leaves undefined: no drag falls ballistically, an overshoot beyond the
// reach stays finite.
TEST(RiverTails, TheWaterfallsDropIsFiniteForEveryDragAndOvershoot)
{
    EXPECT_NEAR(RiverTail::WaterfallDrop(5, 10, 0.1, 10), -1.29, 0.01);
    EXPECT_NEAR(RiverTail::WaterfallDrop(5, 10, 0, 10), -10 * 0.25 / 2, 1e-12);
    for (double e : {100.0, 1000.0})
    {
        const double z = RiverTail::WaterfallDrop(e, 10, 0.1, 10);
        EXPECT_TRUE(std::isfinite(z)) << e;
        EXPECT_LT(z, RiverTail::WaterfallDrop(50, 10, 0.1, 10)) << e;
    }
    EXPECT_NEAR(RiverTail::SprayDrop(5, 10, 0, 10), -1.25, 1e-12);
}

// Length 0 leaves the river; a length reaching the start bends every row
// but the first; rows before the tongue keep their place.
TEST(RiverTails, TheTongueBendsTheRowsFromItsFirstRow)
{
    struct Case
    {
        double length, river_end;
        bool whole;
    };
    for (const Case& k : {Case{0, 300, false}, Case{1, 300, false}, Case{1, 80, true}})
    {
        SCOPED_TRACE(std::to_string(k.length) + " " + std::to_string(k.river_end));
        auto* fall = new WaterFall2;
        Cascade c(fall, Shore(0, 0, k.river_end), Shore(-100, 0, k.river_end));
        RiverTail* tail = c.Tail(k.length);
        const std::vector<Vector3D> before = c.Vertices();
        tail->do_apply();
        const std::vector<Vector3D> after = c.Vertices();
        const int nx = c.Columns(), ny = int(before.size()) / nx;
        int first_moved = ny;
        for (int j = ny - 1; j >= 0; --j)
            if (!(after[size_t(j) * nx + nx / 2] == before[size_t(j) * nx + nx / 2]))
                first_moved = j;
        if (k.length == 0)
            EXPECT_EQ(first_moved, ny);
        else if (k.whole)
            EXPECT_EQ(first_moved, 1);
        else
            EXPECT_GT(first_moved, 1);
        for (int j = 0; j < first_moved; ++j)
            ExpectNear(after[size_t(j) * nx], before[size_t(j) * nx]);
        if (k.length > 0)
            EXPECT_LT(after.back().z, 0.0) << "the last row falls beyond the edge";
    }
}

// A spray's tongue keeps its outer columns in place at height 0; a falling
// object slower than the least speed leaves the river as it was.
TEST(RiverTails, ASpraysOuterColumnsStayAndASlowFallChangesNothing)
{
    {
        auto* spray = new WaterSprayGenerator;
        Cascade c(spray, Shore(0, 0, 80), Shore(-100, 0, 80));
        RiverTail* tail = c.Tail(1);
        const std::vector<Vector3D> before = c.Vertices();
        tail->do_apply();
        const std::vector<Vector3D> after = c.Vertices();
        const int nx = c.Columns();
        for (size_t v = 0; v < after.size(); v += size_t(nx))
        {
            ExpectNear(after[v], Vector3D(before[v].x, before[v].y, 0));
            ExpectNear(after[v + nx - 1], Vector3D(before[v + nx - 1].x, before[v + nx - 1].y, 0));
        }
        EXPECT_LT(after[after.size() - size_t(nx / 2) - 1].z, 0.0);
    }
    for (bool with_spray : {true, false})
    {
        SCOPED_TRACE(with_spray);
        G3D_Object* slow = nullptr;
        if (with_spray)
        {
            auto* spray = new WaterSprayGenerator;
            spray->horizontal_speed = 1e-13;
            slow = spray;
        }
        else
        {
            auto* fall = new WaterFall2;
            fall->m_psg.m_psg_v0 = 1e-13f;
            slow = fall;
        }
        Cascade c(slow, Shore(0, 0, 80), Shore(-100, 0, 80));
        RiverTail* tail = c.Tail(1);
        const std::vector<Vector3D> before = c.Vertices();
        tail->do_apply();
        EXPECT_EQ(c.Vertices(), before);
    }
}

// Tails of versions 0 and 1 read without a waterfall and take no more than
// their record; hostile records of either modifier are refused.
TEST(RiverTails, OldTailsReadWithoutAWaterfallAndHostileRecordsAreRefused)
{
    for (int version : {0, 1})
    {
        SCOPED_TRACE(version);
        ompstream os;
        os.writeByte(uint8_t(version));
        if (version == 0)
            ExternalObjectModifier().write(os);
        else
            RiverSurfaceModifier().write(os);
        os << 0.25;
        os.writePointer(nullptr);
        os.writePointer(nullptr);
        os.writeDWord(0xC0FFEE);
        impstream is(os.buffer(), os.length());
        WaterFall2 fall;
        RiverTail tail;
        tail.waterfall = &fall;
        tail.read(is);
        EXPECT_EQ(tail.waterfall.get(), nullptr);
        EXPECT_EQ(tail.tongue_length, 0.25);
        EXPECT_EQ(is.readDWord(), 0xC0FFEEu);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each refusal names the field and the value found.
    auto refusal = [](GStreamable& record, impstream& is)
    {
        try
        {
            record.read(is);
        }
        catch (const InvalidPStream_Exception& e)
        {
            return std::string(e.what());
        }
        return std::string("taken");
    };
    const struct
    {
        int version;
        double length;
        const char* said;
    } tails[] = {
        {3, 0.5, "A river tail: version 3 is unknown"},
        {2, nan, "A river tail: length nan is beyond 0 ... 1"},
        {2, 1.5, "A river tail: length 1.5 is beyond 0 ... 1"},
        {2, -0.1, "A river tail: length -0.1 is beyond 0 ... 1"},
    };
    for (const auto& t : tails)
    {
        SCOPED_TRACE(t.said);
        ompstream os;
        os.writeByte(uint8_t(t.version));
        RiverSurfaceModifier().write(os);
        os << t.length;
        impstream is(os.buffer(), os.length());
        RiverTail tail;
        EXPECT_EQ(refusal(tail, is), t.said);
    }
    const struct
    {
        int version;
        double offset;
        const char* said;
    } cascades[] = {
        {1, 0, "A cascade: version 1 is unknown"},
        {0, nan, "A cascade: centre offset nan is beyond the river's banks (-1 ... 1)"},
        {0, 1.5, "A cascade: centre offset 1.5 is beyond the river's banks (-1 ... 1)"},
    };
    for (const auto& c : cascades)
    {
        SCOPED_TRACE(c.said);
        ompstream os;
        os.writeByte(uint8_t(c.version));
        ExternalObjectModifier().write(os);
        os << c.offset;
        impstream is(os.buffer(), os.length());
        SimpleCascade cascade;
        EXPECT_EQ(refusal(cascade, is), c.said);
    }
}

// The module registers its classes in order, both named "Simple Rarazor",
// and offers the cascade for waterfalls and spray generators only.
TEST(RarazorModule, RegistersItsClassesInOrderAndOffersTheCascadeToFallingWater)
{
    std::vector<std::string> names;
    GMetaClass::ForEach(
        [](const GMetaClass& meta, void* out)
        {
            if (meta.getModule() == g_hRarazorModule)
                static_cast<std::vector<std::string>*>(out)->push_back(meta.getName());
        },
        &names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"AssignRiverCommand", "AssignRiverContext", "SimpleCascade",
                                        "RiverTail", "SimpleCascadeEditorHandler"}));
    NamesMapper::InitializeFromMXM(g_hRarazorModule, 64500);
    EXPECT_EQ(NamesMapper::user_name_for(SimpleCascade::gMetaClass_), CString("Simple Rarazor"));
    SimpleCascade cascade;
    EXPECT_EQ(cascade.need_attach(WaterFall2::gMetaClass_), 1);
    EXPECT_EQ(cascade.need_attach(WaterSprayGenerator::gMetaClass_), 1);
    EXPECT_EQ(cascade.need_attach(RiverSurface::gMetaClass_), 0);
}
