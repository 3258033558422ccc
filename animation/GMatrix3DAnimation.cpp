/*
 * Splits a placement into the world position of its centre and its 3x3 linear part, interpolates
 * the two separately and joins them again into one matrix. The linear, spline and Hermite
 * interpolators are thin fronts over one Blend(), which differ only in the path they ask for,
 * while the step interpolator goes to the shared StepKey(). The implication works the other way
 * round: it takes the difference between the track's value and the object's placement and puts it
 * on every key. Matrix failures arrive as GException and are caught here, ending in a false
 * result, an unchanged track or a blend without an axis.
 */
#include "animation/GMatrix3DAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"
#include "base/GException.h"
#include "math/LinearAlgebra.h"

#include <cmath>
#include <vector>

// The first two classes are registered as abstract bases; the concrete ones name them as parents,
// so a new interpolator or implication needs its own line here with the right parent.
G_IMPLEMENT_ABSTRACT_META(GMatrix3DInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GMatrix3DImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepMatrix3DInterpolator, GMatrix3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearMatrix3DInterpolator, GMatrix3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GSplineMatrix3DInterpolator, GMatrix3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GHermitSplineMatrix3DInterpolator, GMatrix3DInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearMatrix3DImplication, GMatrix3DImplication, &g_hAnimModule)

namespace
{
typedef GMatrix3DAnimatableParameter Matrix3DKey;

// Compared with squared lengths, so a vector counts as zero once its length is 1e-6 or less.
const double kTinySquare = 1e-12;

Vector3D Column(const Matrix3D& m, int k)
{
    return Vector3D(m.elem(0, k), m.elem(1, k), m.elem(2, k));
}

// The constructor takes its numbers row by row, so the x components of the three columns come
// first. The fixed zeros and the final 1 leave a matrix without translation or perspective.
Matrix3D FromColumns(const Vector3D (&c)[3])
{
    return Matrix3D(c[0].x, c[1].x, c[2].x, 0, c[0].y, c[1].y, c[2].y, 0, c[0].z, c[1].z, c[2].z, 0,
                    0, 0, 0, 1);
}

// Works on a copy and clears only the translation, so the key's own matrix keeps its place.
Matrix3D WithoutShift(const Matrix3D& m)
{
    Matrix3D l = m;
    l.set_shift(Vector3D());
    return l;
}

// The world position of a key's centre.
Vector3D World(const Matrix3DKey& key)
{
    return key.value * key.center;
}

enum class Path
{
    Linear,
    Spline,
    HermitSpline,
};

// Writes the placement for a time into out. The frame is set first, so it has changed even when
// the result is false; value and centre are assigned only after all the matrix work has succeeded.
// With three keys, index -1 takes key 0, indices 0 and 1 blend with the following key, and index 2
// or more takes key 2.
bool Blend(double time, GMatrix3DTrackBase& track, int index, Matrix3DKey& out, Path path)
{
    out.frame = TruncateToFrame(time);
    long n = track.getCount();
    if (n == 0)
        return false;
    // Beyond the ends the end key's placement; the centre stays as it was.
    if (index >= n - 1)
    {
        out.value = track.at(n - 1)->value;
        return true;
    }
    if (index < 0)
    {
        out.value = track.at(0)->value;
        return true;
    }
    // From here on 0 <= index <= n - 2, so key i + 1 exists.
    long i = index;
    const Matrix3DKey& k0 = *track.at(i);
    const Matrix3DKey& k1 = *track.at(i + 1);
    double u = track.get_ease(time, k0, k1);
    Vector3D center = (1 - u) * k0.center + u * k1.center;
    try
    {
        Vector3D w0 = World(k0), w1 = World(k1);
        Vector3D wu;
        if (path == Path::Linear)
            wu = (1 - u) * w0 + u * w1;
        else
        {
            GSegmentWeights w;
            if (path == Path::Spline)
                GetSplineWeights(track, i, w);
            else
                GetHermitSplineWeights(track, i, w);
            // The tangents at w0 and w1 depend on the neighbouring keys too. The first and last
            // segments lack one, and a null pointer tells SegmentTangents so; prev and next are
            // then left unused.
            Vector3D prev, next, m0, m1;
            if (i > 0)
                prev = World(*track.at(i - 1));
            if (i + 2 < n)
                next = World(*track.at(i + 2));
            anim_curves::SegmentTangents(w, i > 0 ? &prev : nullptr, w0, w1,
                                         i + 2 < n ? &next : nullptr, m0, m1);
            wu = anim_curves::HermiteSum(u, w0, m0, w1, m1);
        }
        Matrix3D r = InterpolateMatrix3DWithOutShift(k0.value, k1.value, u);
        // Read from right to left: the centre goes to the origin, the object is turned and scaled
        // there, then the centre is put at wu. With centre (1, 0, 0), wu (5, 0, 0) and an identity
        // r, the object's origin lands at (4, 0, 0) and its centre exactly on the path.
        out.value = Matrix3D::shift(wu) * r * Matrix3D::shift(-center);
        out.center = center;
    }
    catch (const GException&)
    {
        // A key whose placement sends its centre to infinity has no path.
        return false;
    }
    return true;
}
} // namespace

// --- the blend of linear parts -------------------------------------------------------------

Matrix3D InterpolateMatrix3DWithOutShift(const Matrix3D& a, const Matrix3D& b, double x)
{
    Vector3D ac[3], bc[3];
    for (int k = 0; k < 3; ++k)
    {
        ac[k] = Column(a, k);
        bc[k] = Column(b, k);
    }
    Vector3D n;
    try
    {
        // c maps each column of a onto the matching column of b, and a direction that c keeps is
        // the axis of the turn. Only the vector is used, not the eigenvalue returned in value.
        Matrix3D c = FromColumns(bc) * FromColumns(ac).inversed();
        double value = 0;
        n = SimpleMatrix3D(c).GetEigenVector(value);
    }
    catch (const GException&)
    {
        // A singular start has no relative rotation: the columns turn
        // about their own normals.
        n = Vector3D();
    }

    // Each column is split into a part along n and a radial part across it. With a zero n the
    // axial parts vanish and the whole column is treated as radial.
    Vector3D result[3];
    for (int k = 0; k < 3; ++k)
    {
        Vector3D pa = (n & ac[k]) * n;
        Vector3D pb = (n & bc[k]) * n;
        Vector3D p = (1 - x) * pa + x * pb;
        Vector3D ra = ac[k] - pa;
        Vector3D rb = bc[k] - pb;
        Vector3D da = ra.normalized();
        Vector3D db = rb.normalized();
        Vector3D d;
        // A column lying on the axis at one end has no radial direction there, so the direction of
        // the other end is used for the whole way and only the length changes.
        if (db.sqlength() <= kTinySquare)
            d = da;
        else if (da.sqlength() <= kTinySquare)
            d = db;
        else
        {
            // The angle between the directions; the arc tangent keeps it
            // exact near 0 and pi, where the arc cosine of the dot product
            // would lose half the digits.
            Vector3D w = da * db;
            // w still has its unnormalised length here, which is the sine of the angle;
            // normalising it earlier would spoil theta. For da = (1, 0, 0) and db = (0, 1, 0)
            // theta is pi/2, and x = 0.5 turns da by pi/4 to about (0.707, 0.707, 0).
            double theta = std::atan2(std::sqrt(w.sqlength()), da & db);
            // Parallel and opposite directions both give a vanishing cross product. Opposite ones
            // still need an axis for their half turn, and n is perpendicular to both radial parts.
            if (w.sqlength() <= kTinySquare)
                w = n;
            else
                w.normalize();
            d = (Matrix3D::rot(w, x * theta) & da).normalized();
        }
        // The length is blended apart from the direction, so a column does not shrink in mid-turn:
        // radial lengths 1 and 3 give 2 at x = 0.5, whatever the angle.
        double r = (1 - x) * ra.length() + x * rb.length();
        result[k] = p + r * d;
    }
    return FromColumns(result);
}

// --- GMatrix3DAnimatableParameter ----------------------------------------------------------

GMatrix3DAnimatableParameter::GMatrix3DAnimatableParameter(long frame)
    : TGAnimatableParameter<Matrix3D>(frame, Matrix3D())
{
}

GMatrix3DAnimatableParameter::GMatrix3DAnimatableParameter(long frame, const Matrix3D& m)
    : TGAnimatableParameter<Matrix3D>(frame, m)
{
}

GMatrix3DAnimatableParameter::GMatrix3DAnimatableParameter(long frame, const Matrix3D& m,
                                                           const Vector3D& c)
    : TGAnimatableParameter<Matrix3D>(frame, m), center(c)
{
}

GMatrix3DAnimatableParameter::~GMatrix3DAnimatableParameter() = default;

// Copies through the class's own copy constructor, so the centre goes along with the matrix.
GAnimatableParameter* GMatrix3DAnimatableParameter::copy() const
{
    return new GMatrix3DAnimatableParameter(*this);
}

void GMatrix3DAnimatableParameter::read(ipstream& is)
{
    // The leading byte is consumed and its value ignored. The order of the reads must match
    // write(), or all that follows in the stream is misread.
    is.readByte();
    TGAnimatableParameter<Matrix3D>::read(is);
    is >> center;
}

void GMatrix3DAnimatableParameter::write(opstream& os) const
{
    os.writeByte(0);
    TGAnimatableParameter<Matrix3D>::write(os);
    os << center;
}

// --- interpolators -------------------------------------------------------------------------

bool GStepMatrix3DInterpolator::interpolate(double time, GMatrix3DTrackBase& track, int index,
                                            Matrix3DKey& out)
{
    return anim_curves::StepKey(time, track, index, out);
}

bool GLinearMatrix3DInterpolator::interpolate(double time, GMatrix3DTrackBase& track, int index,
                                              Matrix3DKey& out)
{
    return Blend(time, track, index, out, Path::Linear);
}

bool GSplineMatrix3DInterpolator::interpolate(double time, GMatrix3DTrackBase& track, int index,
                                              Matrix3DKey& out)
{
    return Blend(time, track, index, out, Path::Spline);
}

bool GHermitSplineMatrix3DInterpolator::interpolate(double time, GMatrix3DTrackBase& track,
                                                    int index, Matrix3DKey& out)
{
    return Blend(time, track, index, out, Path::HermitSpline);
}

// Works in two passes: the new keys are computed into a separate list, and the track is written
// only when all of them have succeeded. An exception halfway therefore leaves no key changed.
void GLinearMatrix3DImplication::implicate(GMatrix3DTrackBase& track,
                                           const Matrix3DKey& interpolated,
                                           const Matrix3DKey& current)
{
    const Matrix3DKey& a = interpolated;
    const Matrix3DKey& b = current;
    long n = track.getCount();
    std::vector<Matrix3DKey> changed;
    changed.reserve(size_t(n));
    try
    {
        Vector3D dw = World(b) - World(a);
        Vector3D dc = b.center - a.center;
        // d is what must be multiplied onto a's linear part from the right to get b's. If a scales
        // by 2 and b by 3, d scales by 1.5, and a key that scales by 4 ends up scaling by 6.
        Matrix3D d = WithoutShift(a.value).inversed() * WithoutShift(b.value);
        for (long i = n - 1; i >= 0; --i)
        {
            Matrix3DKey key = *track.at(i);
            Matrix3D l = WithoutShift(key.value);
            key.center += dc;
            Vector3D w = key.value * key.center;
            key.value = Matrix3D::shift(w + dw) * (l * d) * Matrix3D::shift(-key.center);
            changed.push_back(key);
        }
    }
    catch (const GException&)
    {
        // A singular placement gives no change to carry over.
        return;
    }
    // The list was filled from the last key to the first, so j counts up while i counts down. Only
    // matrix and centre are written back; the frame and other data of each key stay.
    for (long i = n - 1, j = 0; i >= 0; --i, ++j)
    {
        track.at(i)->value = changed[size_t(j)].value;
        track.at(i)->center = changed[size_t(j)].center;
    }
}

// --- GMatrix3DAnimationTrack ---------------------------------------------------------------

const type_info& GMatrix3DAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GMatrix3DAnimationTrack");

// Both constructors must install the same pair of defaults; the other one differs only in passing
// on the object.
GMatrix3DAnimationTrack::GMatrix3DAnimationTrack()
    : GMatrix3DTrackBase(new GSplineMatrix3DInterpolator, new GLinearMatrix3DImplication)
{
}

GMatrix3DAnimationTrack::GMatrix3DAnimationTrack(GAnimatableObject& o)
    : GMatrix3DTrackBase(o, new GSplineMatrix3DInterpolator, new GLinearMatrix3DImplication)
{
}

GMatrix3DAnimationTrack::~GMatrix3DAnimationTrack() = default;

// Placements at the keys do not change, but the motion between them does, because the path runs
// through the world positions of the centres.
void GMatrix3DAnimationTrack::SetCenter(const Vector3D& c)
{
    for (long i = 0; i < getCount(); ++i)
        at(i)->center = c;
}

// The pointer comes back as void*, so it has to be the address of the class that was asked for;
// types not matched here go on to the base class.
void* GMatrix3DAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GMatrix3DAnimationTrack*>(this);
    return GMatrix3DTrackBase::cast_to_(type);
}

// Must stay the same string as the one gTypeInfo_ is registered under.
const char* GMatrix3DAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GMatrix3DAnimationTrack";
}
