// The shadows collection: identity order with one entry per mask, masks
// destroyed elsewhere, the two ways of combining the masks' answers and the
// collection's record.
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/ShadowsCollection.h"
#include "scene3d/lights/tests/ShadowScene.h"

#include "base/pstream.h"
#include "math/FMatrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/// A mask with a map over the square |x|, |y| < half (looking down from
/// z = 10) that answers one fixed value for every point it sees.
class FixedMask : public ShadowMaskCommon
{
public:
    FixedMask(double value, double half = 5.0, int n = 8) : value(value)
    {
        size(n);
        setCameraParametersInfo(CameraParameters_Info(Vector3D(0, 0, 10), Vector3D(0, 0, -1),
                                                      Vector3D(0, 1, 0), float(2 * half), 0.0f));
        setDepthBuffer(new FMatrix(n, n));
        use_shadow(1);
    }
    double value;

protected:
    double shadow_intensity(const ShadowDepthMap&, const Vector3D&, const Vector3D&) const override
    {
        return value;
    }
};

const Vector3D kN(0, 0, 1);
} // namespace

TEST(ShadowsCollection, OneEntryPerMaskInIdentityOrder)
{
    ShadowsCollection c;
    std::vector<FixedMask*> m;
    for (int i = 0; i < 5; ++i)
        m.push_back(new FixedMask(1.0));
    // Inserted out of order, and twice: one entry each, ordered by making.
    for (int i : {3, 0, 4, 1, 3, 2, 0})
        c.insert(m[size_t(i)]);
    ASSERT_EQ(c.getCount(), 5);
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(c.at(i), m[size_t(i)]);
    EXPECT_EQ(c.insert(m[2]), 2);
    long index = -1;
    EXPECT_TRUE(c.search(m[3], index));
    EXPECT_EQ(index, 3);

    // A mask destroyed elsewhere leaves a dead entry that searches step
    // over and that remove_deleted_shadows drops.
    GStreamable::destroy(m[2]);
    EXPECT_EQ(c.at(2), nullptr);
    EXPECT_TRUE(c.search(m[3], index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(c.search(m[1], index));
    EXPECT_EQ(index, 1);
    c.remove_deleted_shadows();
    ASSERT_EQ(c.getCount(), 4);
    EXPECT_EQ(c.at(2), m[3]);
    auto* later = new FixedMask(1.0);
    EXPECT_FALSE(c.search(later, index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(c.insert(later), 4);

    // Sorted by another order (larger maps first), a mask already there is
    // still found: no second entry.
    m[0]->size(64);
    m[4]->size(32);
    c.sort([](const ShadowMaskCommon& a, const ShadowMaskCommon& b) { return b < a; });
    EXPECT_EQ(c.at(0), m[0]);
    EXPECT_EQ(c.at(1), m[4]);
    EXPECT_EQ(c.insert(m[4]), 1);
    EXPECT_EQ(c.insert(m[1]), 2);
    EXPECT_EQ(c.getCount(), 5);
}

TEST(ShadowsCollection, CombinesTheAnswersOfTheMasksThatSeeThePoint)
{
    const Vector3D inside(1, 1, 0), outside(50, 0, 0);
    struct Case
    {
        const char* what;
        unsigned char finest;
        std::vector<double> values;
        std::vector<int> sizes;
        std::vector<bool> used;
        Vector3D P;
        double expected;
    };
    const Case cases[] = {
        {"empty", 0, {}, {}, {}, inside, 1.0},
        {"empty, finest", 1, {}, {}, {}, inside, 1.0},
        {"all off", 0, {0.2, 0.4}, {8, 8}, {false, false}, inside, 1.0},
        {"all off, finest", 1, {0.2, 0.4}, {8, 8}, {false, false}, inside, 1.0},
        {"none sees", 0, {0.2, 0.4}, {8, 8}, {true, true}, outside, 1.0},
        {"none sees, finest", 1, {0.2, 0.4}, {8, 8}, {true, true}, outside, 1.0},
        {"darkest of two", 0, {0.7, 0.3}, {8, 8}, {true, true}, inside, 0.3},
        {"never above 1", 0, {1.5}, {8}, {true}, inside, 1.0},
        {"off mask skipped", 0, {0.7, 0.3}, {8, 8}, {true, false}, inside, 0.7},
        {"finest answers", 1, {0.3, 0.7}, {8, 16}, {true, true}, inside, 0.7},
        {"equal density: earlier", 1, {0.6, 0.2}, {8, 8}, {true, true}, inside, 0.6},
        {"finest of the used", 1, {0.3, 0.7}, {8, 16}, {true, false}, inside, 0.3},
    };
    for (const Case& k : cases)
    {
        ShadowsCollection c;
        c.m_finest_only = k.finest;
        for (size_t i = 0; i < k.values.size(); ++i)
        {
            auto* m = new FixedMask(k.values[i], 5.0, k.sizes[i]);
            m->use_shadow(k.used[i] ? 1 : 0);
            c.insert(m);
        }
        EXPECT_DOUBLE_EQ(c.get_intensity(k.P, kN), k.expected) << k.what;
    }
}

TEST(ShadowsCollection, RecordsKeepTheMasksAndOldOnesTheMode)
{
    ShadowsCollection c;
    auto* a = new ShadowMaskCommon;
    auto* b = new ShadowMaskCommon;
    a->size(16);
    b->size(32);
    c.insert(a);
    c.insert(b);
    c.insert(new ShadowMaskCommon);
    GStreamable::destroy(c.at(2));
    c.m_finest_only = 1;
    ompstream os;
    c.write(os);
    EXPECT_EQ(c.getCount(), 2);

    ShadowsCollection back;
    back.insert(new ShadowMaskCommon);
    impstream is(os.buffer(), os.length());
    back.read(is);
    EXPECT_EQ(is.bytesLeft(), 0);
    ASSERT_EQ(back.getCount(), 2);
    EXPECT_EQ(back.at(0)->size(), 16);
    EXPECT_EQ(back.at(1)->size(), 32);
    EXPECT_EQ(back.m_finest_only, 1);

    // Versions 0 and 1 hold no mode: it stays as it was.
    for (uint8_t v : {0, 1})
        for (unsigned char mode : {0, 1})
        {
            ompstream o;
            o.writeByte(v);
            o.writeDWord(1);
            ShadowMaskCommon stored;
            o.writeStreamablePointer(&stored, false);
            impstream old(o.buffer(), o.length());
            ShadowsCollection r;
            r.m_finest_only = mode;
            r.read(old);
            EXPECT_EQ(old.bytesLeft(), 0);
            EXPECT_EQ(r.getCount(), 1);
            EXPECT_EQ(r.m_finest_only, mode) << int(v);
        }
}

TEST(ShadowsCollection, AFaceDestroyedElsewhereIsPassedOver)
{
    // A point light's cube loses a face: lookups across the seams into it,
    // the maps following the light and its record go on without it.
    shadowscene::BoxesScene s(shadowscene::kBoxes);
    shadowscene::ThreadCount threads(2);
    PositionalLight point(Vector3D(1, 2, 12), GFColor(1, 1, 1), 1.0, false);
    shadowscene::Render(point, 1.0);
    GStreamable::destroy(point.shadowMap(4));
    // Ground points along the seams of the lost face (looking along -y):
    // the diagonals |x - 1| = 2 - y and the line y = -10.
    std::vector<Vector3D> seams;
    for (int i = 0; i < 3000; ++i)
    {
        const double a = 13.0 * i / 3000, d = 0.002 * (i % 21 - 10);
        seams.emplace_back(1 + a + d, 2 - a, 0);
        seams.emplace_back(1 - a + d, 2 - a, 0);
        seams.emplace_back(-14 + a * 2, -10 + d, 0);
    }
    for (const Vector3D& p : seams)
    {
        const double v = point.get_shadows().get_intensity(p, kN);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
    }
    point.position = Vector3D(2, 2, 12);
    point.light_changed();
    ompstream os;
    point.write(os);
    EXPECT_EQ(point.get_shadows().getCount(), 5);
}
