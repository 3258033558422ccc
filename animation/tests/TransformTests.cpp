// Transform tracks: the blend of linear parts (turning about the relative
// rotation axis), centres moving on their paths, and the implication.
#include "animation/tests/FamilyTestSupport.h"

#include "animation/GMatrix3DAnimation.h"

#include <gtest/gtest.h>

using namespace animtest;

namespace
{
const double kPi = 3.14159265358979323846;

/// Rotation by angle about a unit axis (Rodrigues), written out here.
Matrix3D Rodrigues(Vector3D n, double angle)
{
    n.normalize();
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return Matrix3D(t * n.x * n.x + c, t * n.x * n.y - s * n.z, t * n.x * n.z + s * n.y, 0,
                    t * n.x * n.y + s * n.z, t * n.y * n.y + c, t * n.y * n.z - s * n.x, 0,
                    t * n.x * n.z - s * n.y, t * n.y * n.z + s * n.x, t * n.z * n.z + c, 0, 0, 0, 0,
                    1);
}

Matrix3D Translation(double x, double y, double z)
{
    return Matrix3D(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

void ExpectMatrix(const Matrix3D& m, const Matrix3D& expected, double tolerance = 1e-12)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            ASSERT_TRUE(std::isfinite(m.elem(r, c)));
            EXPECT_NEAR(m.elem(r, c), expected.elem(r, c), tolerance)
                << "(" << r << ", " << c << ")";
        }
}

/// The upper-left block with no translation.
Matrix3D Linear(const Matrix3D& m)
{
    Matrix3D l = m;
    l.set_shift(Vector3D());
    return l;
}

void ExpectVector(const Vector3D& v, const Vector3D& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

GMatrix3DAnimatableParameter TransformAt(GMatrix3DAnimationTrack& track, long frame)
{
    GMatrix3DAnimatableParameter out;
    EXPECT_TRUE(track.get_parameter_for_frame(frame, out, GAnimationTrack::first_field));
    return out;
}
} // namespace

TEST(TransformBlend, TurnsAndScales)
{
    const Matrix3D identity;
    // A quarter turn halves to an eighth, about z and about an oblique axis.
    ExpectMatrix(InterpolateMatrix3DWithOutShift(identity, Rodrigues({0, 0, 1}, kPi / 2), 0.5),
                 Rodrigues({0, 0, 1}, kPi / 4));
    Vector3D oblique(1, 2, 2);
    ExpectMatrix(InterpolateMatrix3DWithOutShift(identity, Rodrigues(oblique, kPi / 2), 0.5),
                 Rodrigues(oblique, kPi / 4));
    // Between two turns about one axis: 20° and 80° give 35° at 0.25.
    ExpectMatrix(InterpolateMatrix3DWithOutShift(Rodrigues(oblique, kPi / 9),
                                                 Rodrigues(oblique, 4 * kPi / 9), 0.25),
                 Rodrigues(oblique, 7 * kPi / 36));
    // The ends are the two blocks; translations are dropped.
    Matrix3D a = Translation(4, 5, 6) * Rodrigues(oblique, 0.3);
    Matrix3D b = Translation(-1, 0, 2) * Rodrigues({1, 0, 0}, 1.1);
    ExpectMatrix(InterpolateMatrix3DWithOutShift(a, b, 0), Linear(a));
    ExpectMatrix(InterpolateMatrix3DWithOutShift(a, b, 1), Linear(b));

    // Column lengths blend: the first column of diag(3, 1, 1) halves to 2.
    ExpectMatrix(InterpolateMatrix3DWithOutShift(identity, Matrix3D::scale(3, 1, 1), 0.5),
                 Matrix3D::scale(2, 1, 1));
    // A quarter turn with scale 2 is an eighth turn with scale 1.5.
    ExpectMatrix(InterpolateMatrix3DWithOutShift(
                     identity, Rodrigues({0, 0, 1}, kPi / 2) * Matrix3D::scale(2, 2, 2), 0.5),
                 Rodrigues({0, 0, 1}, kPi / 4) * Matrix3D::scale(1.5, 1.5, 1.5));
}

TEST(TransformBlend, HalfTurnStaysFinite)
{
    // The radial directions are opposite: the eigen axis is the turning
    // axis, and half of the half turn is a quarter turn about it (in
    // either sense). The axis of a half turn comes from a double root of
    // the characteristic polynomial, good to about 1e-8.
    for (Vector3D axis : {Vector3D(0, 0, 1), Vector3D(1, 1, 0), Vector3D(2, -1, 3)})
    {
        axis.normalize();
        Matrix3D m = InterpolateMatrix3DWithOutShift(Matrix3D(), Rodrigues(axis, kPi), 0.5);
        Matrix3D plus = Rodrigues(axis, kPi / 2), minus = Rodrigues(axis, -kPi / 2);
        double toPlus = 0, toMinus = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                ASSERT_TRUE(std::isfinite(m.elem(r, c)));
                toPlus = std::max(toPlus, std::fabs(m.elem(r, c) - plus.elem(r, c)));
                toMinus = std::max(toMinus, std::fabs(m.elem(r, c) - minus.elem(r, c)));
            }
        EXPECT_LT(std::min(toPlus, toMinus), 1e-7) << axis.x << " " << axis.y << " " << axis.z;
    }
}

TEST(TransformTrack, TranslationOnlyKeysKeepTheLinearPart)
{
    Matrix3D r = Rodrigues({1, 2, 2}, 0.7) * Matrix3D::scale(1, 2, 0.5);
    GMatrix3DAnimationTrack track;
    EXPECT_NE(dynamic_cast<GSplineMatrix3DInterpolator*>(track.get_interpolator()), nullptr);
    EXPECT_STREQ(track.getTrackNameForTypeInfo_(), "GMatrix3DAnimationTrack");
    track.set_interpolator(new GLinearMatrix3DInterpolator);
    track.insert_key(new GMatrix3DAnimatableParameter(0, Translation(1, 1, 1) * r));
    track.insert_key(new GMatrix3DAnimatableParameter(10, Translation(11, 21, -3) * r));
    for (long frame = 1; frame < 10; ++frame)
    {
        double u = frame / 10.0;
        GMatrix3DAnimatableParameter out = TransformAt(track, frame);
        ExpectMatrix(Linear(out.value), r, 1e-12);
        ExpectVector(out.value.get_shift(), Vector3D(1 + 10 * u, 1 + 20 * u, 1 - 4 * u));
    }
}

TEST(TransformTrack, ObjectTurnsAboutItsCentre)
{
    // The centre (1, 0, 0) is at (1, 0, 0) in the world first and at
    // (5, 1, 0) after the quarter turn about z and the shift (5, 0, 0).
    const Vector3D c(1, 0, 0);
    const Matrix3D quarter = Rodrigues({0, 0, 1}, kPi / 2);
    GMatrix3DAnimationTrack track;
    track.set_interpolator(new GLinearMatrix3DInterpolator);
    track.insert_key(new GMatrix3DAnimatableParameter(0, Matrix3D(), c));
    track.insert_key(new GMatrix3DAnimatableParameter(10, Translation(5, 0, 0) * quarter, c));
    GMatrix3DAnimatableParameter out = TransformAt(track, 5);
    ExpectVector(out.center, c);
    ExpectVector(out.value * c, Vector3D(3, 0.5, 0));
    ExpectMatrix(Linear(out.value), Rodrigues({0, 0, 1}, kPi / 4));
    double h = std::sqrt(0.5);
    ExpectVector(out.value * Vector3D(), Vector3D(3 - h, 0.5 - h, 0));

    // Spline path through three centres: 0, (10, 0, 0) and (10, 10, 0) at
    // frames 0, 10, 20 (no turn). TransformAt frame 5 the tangents are the chord
    // (10, 0, 0) and half of (10, 10, 0): the sum is
    // 0.5·(10, 0, 0) + 0.125·(10, 0, 0) − 0.125·(5, 5, 0) = (5.625, −0.625, 0).
    GMatrix3DAnimationTrack path;
    path.insert_key(new GMatrix3DAnimatableParameter(0, Matrix3D()));
    path.insert_key(new GMatrix3DAnimatableParameter(10, Translation(10, 0, 0)));
    path.insert_key(new GMatrix3DAnimatableParameter(20, Translation(10, 10, 0)));
    ExpectVector(TransformAt(path, 5).value.get_shift(), Vector3D(5.625, -0.625, 0));
    path.set_interpolator(new GHermitSplineMatrix3DInterpolator);
    ExpectVector(TransformAt(path, 5).value.get_shift(), Vector3D(5.625, -0.625, 0));

    // Before the first key: its matrix; the evaluated key keeps its centre.
    GMatrix3DAnimatableParameter before(0, Matrix3D(), Vector3D(7, 7, 7));
    ASSERT_TRUE(track.typed_interpolator()->interpolate(-3, track, -1, before));
    ExpectMatrix(before.value, Matrix3D());
    ExpectVector(before.center, Vector3D(7, 7, 7));
    EXPECT_EQ(before.frame, -3);

    // The step interpolator copies the centre too.
    track.at(0)->center = Vector3D(0, 2, 0);
    track.set_interpolator(new GStepMatrix3DInterpolator);
    ExpectVector(TransformAt(track, 4).center, Vector3D(0, 2, 0));

    track.SetCenter(Vector3D(1, 2, 3));
    ExpectVector(track.at(0)->center, Vector3D(1, 2, 3));
    ExpectVector(track.at(1)->center, Vector3D(1, 2, 3));
    ExpectMatrix(track.at(1)->value, Translation(5, 0, 0) * quarter);
    GMatrix3DAnimationTrack empty;
    empty.SetCenter(Vector3D(1, 1, 1));
    EXPECT_EQ(empty.getCount(), 0);
}

TEST(TransformTrack, ImplicationTurnsEveryKeyAboutItsCentre)
{
    GMatrix3DAnimationTrack track;
    track.insert_key(new GMatrix3DAnimatableParameter(0, Matrix3D()));
    track.insert_key(new GMatrix3DAnimatableParameter(10, Translation(10, 0, 0)));
    GLinearMatrix3DImplication implication;

    // The object was turned by 30° about z at frame 0.
    const Matrix3D turn = Rodrigues({0, 0, 1}, kPi / 6);
    implication.implicate(track, *track.at(0), GMatrix3DAnimatableParameter(0, turn));
    ExpectMatrix(track.at(0)->value, turn);
    ExpectMatrix(track.at(1)->value, Translation(10, 0, 0) * turn);

    // Then moved by (0, 0, 5): every key moves by it.
    GMatrix3DAnimatableParameter moved(0, Translation(0, 0, 5) * turn);
    implication.implicate(track, *track.at(0), moved);
    ExpectMatrix(track.at(0)->value, Translation(0, 0, 5) * turn);
    ExpectMatrix(track.at(1)->value, Translation(10, 0, 5) * turn);

    // A singular placement changes nothing.
    Matrix3D flat = Matrix3D::scale(1, 1, 0);
    implication.implicate(track, GMatrix3DAnimatableParameter(0, flat),
                          GMatrix3DAnimatableParameter(0, turn));
    ExpectMatrix(track.at(0)->value, Translation(0, 0, 5) * turn);
}

TEST(TransformTrack, KeysStreamWithTheirCentres)
{
    GMatrix3DAnimatableParameter key(3, Translation(1, 2, 3) * Rodrigues({0, 1, 0}, 0.4),
                                     Vector3D(0.5, -1, 2));
    key.bias = 0.25;
    std::string bytes = Written([&](opstream& os) { key.write(os); });
    // Its own byte, then the matrix key's byte and the key record's byte.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), std::string(3, '\0'));

    GMatrix3DAnimationTrack track;
    track.insert_key(key.copy());
    track.insert_key(new GMatrix3DAnimatableParameter(9, Translation(0, 0, 1), Vector3D(1, 1, 1)));
    GMatrix3DAnimationTrack read;
    ReadTrackBytes(read, TrackBytesOf(track));
    ASSERT_EQ(read.getCount(), 2);
    for (long i = 0; i < 2; ++i)
    {
        ExpectMatrix(read.at(i)->value, track.at(i)->value, 0);
        ExpectVector(read.at(i)->center, track.at(i)->center, 0);
        EXPECT_EQ(read.at(i)->frame, track.at(i)->frame);
    }
    EXPECT_EQ(read.at(0)->bias, 0.25);
}
