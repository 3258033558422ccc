// Lengths read from streams take the unit factor GSUSInfo::InputScale();
// directions, rotations and counts do not.
#include "math/tests/MathTestSupport.h"

#include "math/GBox.h"
#include "math/GClippingHalfSpace.h"
#include "math/Quaternion.h"
#include "math/ViewportRecords.h"

#include "base/GSUSInfo.h"

#include <sstream>

using namespace mathtest;

namespace
{
// Sets the process-wide input factor to 2 before each test and back to 1 after it, because tests
// that run later in the same program share that state. With a factor of 2, small whole numbers
// double exactly, so the tests can compare with EXPECT_EQ.
class UnitScale : public ::testing::Test
{
protected:
    void SetUp() override { GSUSInfo::InputScale(2.0); }
    void TearDown() override { GSUSInfo::InputScale(1.0); }

    // Reads one T from a complete record. T needs a default constructor and a stream operator, and
    // the factor in force during the read is the one applied.
    template <class T> static T ReadBack(const Bytes& data)
    {
        impstream is(data.data(), long(data.size()));
        T value;
        is >> value;
        is.check();
        return value;
    }
};
} // namespace

TEST_F(UnitScale, VectorsAndMatrices)
{
    ASSERT_EQ(GSUSInfo::InputScale(), 2.0);
    Bytes v;
    PutVec(v, 1, -2, 3);
    EXPECT_EQ(ReadBack<Vector3D>(v), Vector3D(2, -4, 6));
    Bytes old;
    // Three bare floats form the older Vector3D layout, which must be scaled just like the current
    // one.
    PutF32(old, 1.0f);
    PutF32(old, 2.0f);
    PutF32(old, 3.0f);
    EXPECT_EQ(ReadBack<Vector3D>(old), Vector3D(2, 4, 6));
    Bytes v2;
    PutVec2(v2, 1, 2);
    EXPECT_EQ(ReadBack<Vector2D>(v2), Vector2D(1, 2)); // no unit factor
    std::istringstream text("1 2 3");
    Vector3D t;
    text >> t;
    EXPECT_EQ(t, Vector3D(2, 4, 6));

    Bytes m;
    PutU8(m, 0);
    // The elements go row by row, so the shift (1, 2, 3) is the fourth number of each of the first
    // three rows.
    for (double x : {0., -1., 0., 1., 1., 0., 0., 2., 0., 0., 1., 3., 0., 0., 0., 1.})
        PutF64(m, x);
    Matrix3D mat = ReadBack<Matrix3D>(m);
    EXPECT_EQ(mat.get_shift(), Vector3D(2, 4, 6));
    // The rotation takes (1, 0, 0) to (0, 1, 0), and adding the scaled shift (2, 4, 6) gives (2,
    // 5, 6).
    EXPECT_EQ(mat * Vector3D(1, 0, 0), Vector3D(2, 5, 6)); // the rotation is kept
    EXPECT_EQ(mat.getFlags(), 1);
    std::istringstream mtext("1 0 0 1 0 1 0 1 0 0 1 1 0 0 0 1");
    mtext >> mat;
    EXPECT_EQ(mat.get_shift(), Vector3D(2, 2, 2));
}

TEST_F(UnitScale, BoxesAndViewRecords)
{
    Bytes b;
    PutU8(b, 2);
    PutVec(b, 1, 1, 1);
    // These three vectors are box edges, not unit directions, so they carry a length and are
    // scaled with the origin.
    PutVec(b, 1, 0, 0);
    PutVec(b, 0, 1, 0);
    PutVec(b, 0, 0, 1);
    GBox box = ReadBack<GBox>(b);
    EXPECT_EQ(box.getOrigin(), Vector3D(2, 2, 2));
    EXPECT_EQ(box.getZ(), Vector3D(0, 0, 2));

    Bytes w;
    PutU8(w, 0);
    PutVec2(w, -1, -0.5);
    PutVec2(w, 2, 1);
    GViewportWindowInfo window = ReadBack<GViewportWindowInfo>(w);
    // A bare Vector2D is read unscaled, yet the corner and size of a window are lengths and must
    // come out doubled.
    EXPECT_EQ(window.getLeftBottom(), Vector2D(-2, -1));
    EXPECT_EQ(window.getSize(), Vector2D(4, 2));

    Bytes p;
    PutU8(p, 0);
    PutVec(p, 1, 2, 3);
    PutVec(p, 0, 0, 1);
    PutVec(p, 0, 1, 0);
    GViewportPlaneInfo plane = ReadBack<GViewportPlaneInfo>(p);
    EXPECT_EQ(plane.getPlaneOrigin(), Vector3D(2, 4, 6));
    EXPECT_EQ(plane.getPlaneNormal(), Vector3D(0, 0, 1)); // directions stay unit
    EXPECT_EQ(plane.getPlaneUp(), Vector3D(0, 1, 0));
}

TEST_F(UnitScale, PlanesKeepTheirPlaceAndRotationsTheirAngle)
{
    // The half-space z >= 5 in file units is z >= 10 in ours.
    Bytes h;
    PutU8(h, 0);
    PutVec(h, 0, 0, 1);
    PutF64(h, 5);
    GClippingHalfSpace half = ReadBack<GClippingHalfSpace>(h);
    EXPECT_EQ(half.get_normal(), Vector3D(0, 0, 1));
    EXPECT_EQ(half.get_minus_d(), 10.0);
    // The boundary belongs to the half-space: z = 10 is inside and 9.9 is not.
    EXPECT_TRUE(half.contains(Vector3D(0, 0, 10)));
    EXPECT_FALSE(half.contains(Vector3D(0, 0, 9.9)));

    // A quaternion's vector part is a rotation, not a length.
    Quaternion q(Vector3D::Ez(), 1.0);
    ompstream os;
    os << q;
    Quaternion back = ReadBack<Quaternion>(BytesOf(os));
    EXPECT_EQ(back.get_v(), q.get_v());
    EXPECT_EQ(back.get_q0(), q.get_q0());
}
