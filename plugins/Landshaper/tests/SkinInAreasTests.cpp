// The skin inside an area: the border-held relaxation, a skeleton line
// burnt into the working grid, the noise and its repeat, Esc, the cases
// that do nothing, and the record.
#include "plugins/Landshaper/SkinInAreas.h"

#include "plugins/Landshaper/tests/LandshaperTestTerrain.h"

#include "base/GException.h"
#include "image/GTools.h"
#include "math/Math.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
/// A 17 x 17 terrain in a scene, a skin modifier over an area of the whole
/// terrain and a working grid twice as fine (33 x 33) of height `inner`
/// inside and 10 on its border; no noise unless asked.
struct SkinScene
{
    explicit SkinScene(float inner = 0)
        : z(new ZMatrix(4, 0, 0, 1, 1)), m(new SkinInAreas), work(33, 33),
          area(landshapertest::RectangleArea(0, 0, 1, 1))
    {
        G3D_Object::SetScene(&scene);
        scene.insert(z);
        z->attach_behaviour(m);
        m->set_area(area.get());
        m->set_skin_roughness(0);
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                work[i][j] = i == 0 || j == 0 || i == 32 || j == 32 ? 10.0f : inner;
        m->set_initial_values(&work, 2, GRect(0, 0, 17, 17));
    }
    ~SkinScene()
    {
        G3D_Object::SetScene(nullptr);
        scene.shut_down();
    }
    SkinScene(const SkinScene&) = delete;
    SkinScene& operator=(const SkinScene&) = delete;

    G3D_Scene scene;
    ZMatrix* z;
    SkinInAreas* m;
    FMatrix work;
    landshapertest::AreaPtr area;
};
} // namespace

TEST(SkinInAreas, WithoutLinesTheInsideRelaxesTowardsTheHeldBorder)
{
    SkinScene s;
    const FMatrix before = s.work;
    s.m->apply();
    EXPECT_FALSE(s.m->get_changed());
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
        {
            // The outermost ring is held; the next one is only touched by
            // the smoothing along the area's outline, which lies on it here.
            if (i < 1 || j < 1 || i > 31 || j > 31)
            {
                EXPECT_EQ(s.work[i][j], before[i][j]) << i << "," << j;
                continue;
            }
            EXPECT_GT(s.work[i][j], 0) << i << "," << j;
            EXPECT_LT(s.work[i][j], 10) << i << "," << j;
        }
    // Nearer the border is higher, along a row and a column.
    EXPECT_GT(s.work[4][16], s.work[8][16]);
    EXPECT_GT(s.work[8][16], s.work[16][16]);
    EXPECT_GT(s.work[16][4], s.work[16][16]);
}

TEST(SkinInAreas, ASkeletonLineFixesTheCellsUnderIt)
{
    SkinScene s(3);
    auto* line = new ProjectableBrokenLine3D(0);
    line->insert_last(Vector3D(2, 8, 25));
    line->insert_last(Vector3D(14, 8, 25));
    s.scene.insert(line);
    s.m->apply();
    // The line runs along row 4 .. 28 of column 16 of the working grid.
    for (int i = 4; i <= 28; ++i)
        EXPECT_FLOAT_EQ(s.work[i][16], 25) << i;
    EXPECT_LT(s.work[16][8], 25);
    EXPECT_GT(s.work[16][8], 3);
}

TEST(SkinInAreas, NoiseFollowsTheSlopeAndRepeats)
{
    SkinScene flat(10), plain, rough;
    flat.m->set_skin_roughness(0.73);
    flat.m->apply();
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
            EXPECT_EQ(flat.work[i][j], 10) << "a flat skin gets no noise";

    plain.m->apply();
    rough.m->set_skin_roughness(0.73);
    const FMatrix start = rough.work;
    rough.m->apply();
    const FMatrix first = rough.work;
    int noisy = 0;
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
            noisy += first[i][j] != plain.work[i][j];
    EXPECT_GT(noisy, 0);
    // Another draw on the thread between the two runs changes nothing.
    Math::SetRand(12345);
    Math::Rand();
    rough.work = start;
    rough.m->set_changed(true);
    rough.m->apply();
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
            ASSERT_EQ(rough.work[i][j], first[i][j]) << i << "," << j;
}

TEST(SkinInAreas, NothingHappensWithoutAFineGridAnAreaOrAfterEsc)
{
    enum Case
    {
        CoarseGrid,
        NoArea,
        Esc
    };
    for (Case c : {CoarseGrid, NoArea, Esc})
    {
        SkinScene s;
        const FMatrix before = s.work;
        if (c == CoarseGrid)
            s.m->set_initial_values(&s.work, 1, GRect(0, 0, 17, 17));
        if (c == NoArea)
            s.m->set_area(nullptr);
        s.m->set_changed(true);
        if (c == Esc)
            GTools::Interrupt();
        s.m->apply();
        GTools::ResetInterrupt();
        EXPECT_TRUE(s.m->get_changed()) << c;
        for (int i = 0; i < 33; ++i)
            for (int j = 0; j < 33; ++j)
                ASSERT_EQ(s.work[i][j], before[i][j]) << c;
    }
}

TEST(SkinInAreas, RecordsRoundTripAndHostileOnesAreRefused)
{
    SkinInAreas written;
    written.set_evolution(2.5);
    written.set_skin_roughness(0.1);
    written.set_averaging_radius(4);
    std::string bytes = landshapertest::RecordOf(written);
    SkinInAreas back;
    landshapertest::ReadInto(back, bytes);
    EXPECT_EQ(back.get_evolution(), 2.5);
    EXPECT_EQ(back.get_skin_roughness(), 0.1);
    EXPECT_EQ(back.get_averaging_radius(), 4);

    // A newer version reads as the one we write.
    bytes[0] = 7;
    SkinInAreas newer;
    landshapertest::ReadInto(newer, bytes);
    EXPECT_EQ(newer.get_evolution(), 2.5);

    written.set_evolution(std::numeric_limits<double>::infinity());
    SkinInAreas refused;
    EXPECT_THROW(landshapertest::ReadInto(refused, landshapertest::RecordOf(written)),
                 InvalidPStream_Exception);
    EXPECT_EQ(refused.get_evolution(), 1.0);
    EXPECT_THROW(landshapertest::ReadInto(refused, bytes.substr(0, bytes.size() - 4)),
                 InvalidPStream_Exception);
}

// Two skins computed at once on threads of their own, each on its own
// terrain, give the heights one computed alone gives: the module's lock
// takes them one after the other and each draws its noise from its own
// thread's generator.
TEST(SkinThreads, SkinsOnTwoThreadsGiveTheHeightsOfOneAlone)
{
    struct Alone
    {
        Alone()
            : z(new ZMatrix(4, 0, 0, 1, 1)), m(new SkinInAreas), work(33, 33),
              area(landshapertest::RectangleArea(0, 0, 1, 1))
        {
            z->attach_behaviour(m);
            m->set_area(area.get());
            for (int i = 0; i < 33; ++i)
                for (int j = 0; j < 33; ++j)
                    work[i][j] = float((i * 7 + j * 3) % 11);
            m->set_initial_values(&work, 2, GRect(0, 0, 17, 17));
        }
        ~Alone()
        {
            z->shut_down();
            delete z;
        }
        ZMatrix* z;
        SkinInAreas* m;
        FMatrix work;
        landshapertest::AreaPtr area;
    };
    Alone reference, first, second;
    reference.m->apply();
    std::thread a([&] { first.m->apply(); });
    std::thread b([&] { second.m->apply(); });
    a.join();
    b.join();
    for (int i = 0; i < 33; ++i)
        for (int j = 0; j < 33; ++j)
        {
            ASSERT_EQ(first.work[i][j], reference.work[i][j]) << i << "," << j;
            ASSERT_EQ(second.work[i][j], reference.work[i][j]) << i << "," << j;
        }
}
