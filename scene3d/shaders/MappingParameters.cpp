/*
 * Turns a surface sample into texture coordinates: a pair (s, t) is scaled, turned and shifted,
 * then wrapped into one tile or mirrored. MappingParameters starts from the sample's own u and v,
 * AdvancedMappingParameters from these or from a projection on a box, and
 * CubeFacesMappingParameters from raw positions on the box's faces. Scale and angle are kept
 * beside a 2x2 matrix derived from them, so changing either has to be followed by
 * update_internal_parameters. A default flag skips the matrix altogether. Records named after the
 * two older classes are loaded by AdvancedMappingParameters, which tells them apart by the
 * recorded class name.
 */
#include "scene3d/shaders/MappingParameters.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/Vector3D.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"

#include <cmath>
#include <cstring>

G_IMPLEMENT_RTTI2(MappingParameters, GStreamable, GAnimatableObject)
G_IMPLEMENT_RTTI(AdvancedMappingParameters, MappingParameters)
G_IMPLEMENT_RTTI(CubeFacesMappingParameters, MappingParameters)

const GMetaClass AdvancedMappingParameters::gMetaClass_(
    &g_h3DModule, AdvancedMappingParameters::gTypeInfo_, "AdvancedMappingParameters",
    &::GDefaultBuilder<AdvancedMappingParameters>, &::GDefaultDestroyer<AdvancedMappingParameters>,
    &GStreamable::gMetaClass_);

namespace
{
// Records of the older classes are read as advanced mappings.
const char* const kPlainName = "MappingParameters";
const char* const kMappingParametersCubeFacesName = "CubeFacesMappingParameters";
// Both aliases are built from gMetaClass_ and must stay below its definition, since statics in one
// source file are initialised in order of definition.
const GMetaClass gPlainAlias(AdvancedMappingParameters::gMetaClass_, kPlainName);
const GMetaClass gMappingParametersCubeFacesAlias(AdvancedMappingParameters::gMetaClass_,
                                                  kMappingParametersCubeFacesName);

// The newest layout read_data knows; raise it together with a new branch there.
constexpr uint8_t kMappingParametersVersion = 6;
constexpr uint8_t kAdvancedVersion = 1;
// Factor from a scale as callers see it to the scale stored for raw positions; the getters
// multiply by Units to undo it.
constexpr float kPerUnit = 1.0f / CubeFacesMappingParameters::Units;

float Fraction(float x)
{
    // Rounding down, not towards zero, keeps the tiling continuous below 0: -0.25 gives 0.75 and
    // 1.25 gives 0.25. Whole numbers give 0.
    return x - std::floor(x);
}

// Mirrored tiling: 0..1 stays, 1..2 runs back down to 0, 2..3 up again.
float Fold(float x)
{
    // The sign is dropped first, so the pattern is also mirrored about 0. For 1.25, fmod gives
    // 0.25, less 1 is -0.75, and the result is 0.75; for 2.5 it is 0.5.
    x = std::fabs(x);
    return x > 1.0f ? std::fabs(std::fmod(x - 1.0f, 2.0f) - 1.0f) : x;
}

// A coordinate a shader moved: wrapped, or folded above 1 when mirrored.
float Adjust(float x, bool mirror)
{
    if (!mirror)
        return Fraction(x);
    return x > 1.0f ? std::fabs(std::fmod(x - 1.0f, 2.0f) - 1.0f) : x;
}

// The position along an axis over the box's edge; an edge of length 0
// gives 0.
float OverEdge(double p, float edge)
{
    // Negative, infinite and NaN edges give 0 as well, so a box that was never measured cannot put
    // such values into the coordinates.
    return edge > 0.0f && std::isfinite(edge) ? float(p / edge) : 0.0f;
}

// Box projection: the face the normal points to most (z first, then x,
// then y on ties; a normal pointing down takes a side face), and the
// position on it over the edges (x, y, z).
void BoxFace(const Vector3D& P, const Vector3D& N, const float edge[3], float& s, float& t)
{
    // m holds the largest component so far. It starts as the signed N.z, so for (0, 0, -1) it is
    // -1, the test against N.x = 0 succeeds and the +x face is used. For (-0.8, 0, 0.6) the second
    // test, 0.6 < 0.8, picks the -x face with s = -y and t = z.
    float m = float(N.z);
    s = OverEdge(P.x, edge[0]);
    t = OverEdge(P.y, edge[1]);
    if (m < N.x)
    {
        s = OverEdge(P.y, edge[1]);
        t = OverEdge(P.z, edge[2]);
        m = float(N.x);
    }
    else if (m < -N.x)
    {
        // The sign of s changes between opposite side faces, so that seen from outside with z up,
        // s runs from left to right on all four.
        s = OverEdge(-P.y, edge[1]);
        t = OverEdge(P.z, edge[2]);
        m = float(-N.x);
    }
    // Compared with the winner of z and x, which is why the branches above update m.
    if (m < N.y)
    {
        s = OverEdge(-P.x, edge[0]);
        t = OverEdge(P.z, edge[2]);
    }
    else if (m < -N.y)
    {
        s = OverEdge(P.x, edge[0]);
        t = OverEdge(P.z, edge[2]);
    }
}

// A stored float; a value that is not finite marks a damaged record.
float ReadFinite(ipstream& is)
{
    float v = 0.0f;
    is >> v;
    // Checked on every value because one NaN or infinity in the matrix would spoil all coordinates
    // computed from it.
    if (!std::isfinite(v))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return v;
}

bool RecordedAs(ipstream& is, const char* name)
{
    // Compares names, not metaclass pointers. A stream without a recorded class matches nothing.
    const GMetaClass* m = is.getRecordedClass();
    return m && std::strcmp(m->getName(), name) == 0;
}

} // namespace

// ---------------------------------------------------------------- MappingParameters

#define MAPPING_TRACK(field, get, set)                                                             \
    m_##field##_track(*this, "MappingParameters_m_" #field "_track",                               \
                      TrackAccessors<&MappingParameters::get, &MappingParameters::set>())

// One initialiser list for both constructors, so that the tracks get the same names and accessors
// in each.
#define MAPPING_TRACKS                                                                             \
    MAPPING_TRACK(x_shift, get_x_shift, set_x_shift),                                              \
        MAPPING_TRACK(y_shift, get_y_shift, set_y_shift),                                          \
        MAPPING_TRACK(x_scale, get_x_scale, set_x_scale),                                          \
        MAPPING_TRACK(y_scale, get_y_scale, set_y_scale),                                          \
        MAPPING_TRACK(angle, get_angle, set_angle)

// The matrix is not computed here: while m_default is set, get_parametric_coordinates returns
// before using it and write leaves it out.
MappingParameters::MappingParameters()
    : m_default(1), m_x_shift(0.0f), m_y_shift(0.0f), m_x_scale(1.0f), m_y_scale(1.0f),
      m_angle(0.0f), MAPPING_TRACKS
{
}

// Clears the default flag even when the arguments describe the identity, so the matrix is computed
// at once.
MappingParameters::MappingParameters(float x_scale, float y_scale, float angle, float x_shift,
                                     float y_shift)
    : m_default(0), m_x_shift(x_shift), m_y_shift(y_shift), m_x_scale(x_scale), m_y_scale(y_scale),
      m_angle(angle), MAPPING_TRACKS
{
    MappingParameters::update_internal_parameters();
}

MappingParameters::~MappingParameters() = default;

const GMetaClass* MappingParameters::getMetaClass() const
{
    return &gPlainAlias;
}

void MappingParameters::update_internal_parameters()
{
    // Scaling comes first, then the turn, so each column carries one scale. With 90 degrees, x
    // scale 2 and y scale 3, the rows are (0, -3) and (2, 0), and the point (0.25, 0.1) goes to
    // (-0.3, 0.5) before shifting.
    const double c = std::cos(double(m_angle)), s = std::sin(double(m_angle));
    m_a11 = float(c * m_x_scale);
    m_a12 = float(-(s * m_y_scale));
    m_a21 = float(m_x_scale * s);
    m_a22 = float(c * m_y_scale);
}

float MappingParameters::get_x_scale() const
{
    // In default mode the stored scale is ignored and 1 is reported.
    return m_default ? 1.0f : m_x_scale;
}

float MappingParameters::get_y_scale() const
{
    return m_default ? 1.0f : m_y_scale;
}

void MappingParameters::set_x_scale(float x)
{
    // An unchanged value returns early, so listeners are not called for nothing. Otherwise the
    // matrix is rebuilt before the callback, because a listener may ask for coordinates right
    // away.
    if (x == m_x_scale)
        return;
    m_x_scale = x;
    update_internal_parameters();
    EvokeCallback(Changed, this);
}

void MappingParameters::set_y_scale(float y)
{
    if (y == m_y_scale)
        return;
    m_y_scale = y;
    update_internal_parameters();
    EvokeCallback(Changed, this);
}

void MappingParameters::set_angle(float radians)
{
    if (radians == m_angle)
        return;
    m_angle = radians;
    update_internal_parameters();
    EvokeCallback(Changed, this);
}

float MappingParameters::get_angle_in_degrees() const
{
    return m_default ? 0.0f : float(m_angle * 180.0 / M_PI);
}

void MappingParameters::set_angle_in_degrees(float degrees)
{
    // The equality test, the matrix update and the callback all happen in set_angle.
    set_angle(float(degrees * M_PI * (1.0 / 180.0)));
}

void MappingParameters::set_x_shift(float x)
{
    if (x == m_x_shift)
        return;
    // The shift is added after the matrix is applied and is no part of it, so nothing has to be
    // rebuilt.
    m_x_shift = x;
    EvokeCallback(Changed, this);
}

void MappingParameters::set_y_shift(float y)
{
    if (y == m_y_shift)
        return;
    m_y_shift = y;
    EvokeCallback(Changed, this);
}

void MappingParameters::set_mirror_x(bool on)
{
    const int was = m_mirror_x;
    m_mirror_x = on ? 1 : 0;
    // Old and new are compared as 0 or 1, so Changed is evoked on a real switch alone.
    if (was != m_mirror_x)
        EvokeCallback(Changed, this);
}

void MappingParameters::set_mirror_y(bool on)
{
    const int was = m_mirror_y;
    m_mirror_y = on ? 1 : 0;
    if (was != m_mirror_y)
        EvokeCallback(Changed, this);
}

void MappingParameters::get_parametric_coordinates(const SurfaceLocalParameters& s, float& u,
                                                   float& v) const
{
    // Default mapping uses the sample's u and v without matrix or shift, but still wraps or
    // mirrors them.
    if (m_default)
    {
        u = s.u;
        v = s.v;
        adjust_parameters(u, v);
        return;
    }
    // Products are summed in double and rounded to float once. In the 90 degree example at
    // update_internal_parameters, U = -0.3 wraps to 0.7, or folds to 0.3 when mirrored.
    const float U = float(double(m_a12) * s.v + double(m_a11) * s.u + m_x_shift);
    u = mirror_x() ? Fold(U) : Fraction(U);
    const float V = float(double(m_a22) * s.v + double(m_a21) * s.u + m_y_shift);
    v = mirror_y() ? Fold(V) : Fraction(V);
}

void MappingParameters::adjust_parameters(float& u, float& v) const
{
    u = Adjust(u, mirror_x());
    v = Adjust(v, mirror_y());
}

void MappingParameters::write(opstream& os)
{
    os.writeByte(kMappingParametersVersion);
    os.writeByte(m_default);
    os.writeByte(uint8_t(m_mirror_x));
    os.writeByte(uint8_t(m_mirror_y));
    // The matrix goes out by columns, each followed by a shift, and then the scales and angle it
    // came from. Default mappings store none of these; read_data relies on the flag written above
    // to know it.
    if (!m_default)
        os << m_a11 << m_a21 << m_x_shift << m_a12 << m_a22 << m_y_shift << m_x_scale << m_y_scale
           << m_angle;
    os << m_x_shift_track << m_y_shift_track << m_x_scale_track << m_y_scale_track << m_angle_track;
}

void MappingParameters::read(ipstream& is)
{
    read_data(is, is.readByte());
}

void MappingParameters::read_data(ipstream& is, uint8_t version)
{
    // Records with a higher version are read by the version 6 layout.
    if (version > kMappingParametersVersion)
        version = kMappingParametersVersion;
    // Version 1 stands for a default mapping and has no further data.
    if (version == 1)
    {
        m_default = 1;
        is.check();
        return;
    }
    // Version 0 has no flag byte and goes straight to the nine floats. It stores no mirroring
    // either, so x keeps its present setting and y takes the same.
    if (version == 0)
    {
        m_default = 0;
        m_mirror_y = m_mirror_x;
    }
    else
    {
        m_default = is.readByte() != 0 ? 1 : 0;
        if (version >= 4)
            m_mirror_x = is.readByte() != 0 ? 1 : 0;
        // Version 4 has one mirror byte for both directions and version 5 one for each. Versions 2
        // and 3 have none, so y follows the present x setting.
        m_mirror_y = version < 5 ? m_mirror_x : (is.readByte() != 0 ? 1 : 0);
    }
    if (!m_default)
    {
        // Same order as in write. The matrix is taken as stored, not recomputed, and the fields
        // are assigned past the setters, so these values evoke no Changed.
        m_a11 = ReadFinite(is);
        m_a21 = ReadFinite(is);
        m_x_shift = ReadFinite(is);
        m_a12 = ReadFinite(is);
        m_a22 = ReadFinite(is);
        m_y_shift = ReadFinite(is);
        m_x_scale = ReadFinite(is);
        m_y_scale = ReadFinite(is);
        m_angle = ReadFinite(is);
    }
    if (version >= 6)
        is >> m_x_shift_track >> m_y_shift_track >> m_x_scale_track >> m_y_scale_track >>
            m_angle_track;
    is.check();
}

G_IMPLEMENT_CLASS_CALLBACKS(MappingParameters)

// ---------------------------------------------------------------- AdvancedMappingParameters

AdvancedMappingParameters::AdvancedMappingParameters() = default;

AdvancedMappingParameters::AdvancedMappingParameters(float x_scale, float y_scale, float angle,
                                                     float x_shift, float y_shift)
    : MappingParameters(x_scale, y_scale, angle, x_shift, y_shift)
{
}

AdvancedMappingParameters::~AdvancedMappingParameters() = default;

const GMetaClass* AdvancedMappingParameters::getMetaClass() const
{
    return &gMetaClass_;
}

Vector3D AdvancedMappingParameters::get_box_size() const
{
    // Each edge is atomic by itself, but relaxed loads do not tie the three together: during a
    // set_box_size in another thread they may come from different calls.
    return Vector3D(m_box[0].load(std::memory_order_relaxed),
                    m_box[1].load(std::memory_order_relaxed),
                    m_box[2].load(std::memory_order_relaxed));
}

void AdvancedMappingParameters::set_box_size(const Vector3D& size)
{
    m_box[0].store(float(size.x), std::memory_order_relaxed);
    m_box[1].store(float(size.y), std::memory_order_relaxed);
    m_box[2].store(float(size.z), std::memory_order_relaxed);
}

void AdvancedMappingParameters::get_texture_parameters(const SurfaceLocalParameters& s, float& u,
                                                       float& v) const
{
    if (m_cubic == 1)
        get_cubic_parameters(s, u, v);
    else
    {
        u = s.u;
        v = s.v;
    }
}

void AdvancedMappingParameters::get_cubic_parameters(const SurfaceLocalParameters& s, float& u,
                                                     float& v) const
{
    // The edges are loaded once into a local array, so a single projection works with one value
    // for each edge throughout.
    const float box[3] = {m_box[0].load(std::memory_order_relaxed),
                          m_box[1].load(std::memory_order_relaxed),
                          m_box[2].load(std::memory_order_relaxed)};
    BoxFace(s.position, s.normal, box, u, v);
}

void AdvancedMappingParameters::get_parametric_coordinates(const SurfaceLocalParameters& sample,
                                                           float& u, float& v) const
{
    float s, t;
    get_texture_parameters(sample, s, t);
    if (default_mapping_used())
    {
        u = Fraction(s);
        v = Fraction(t);
        return;
    }
    const double shiftedS = double(s), shiftedT = double(t);
    // A turned mapping mixes s and t in both coordinates, so the simple flip below would not work
    // for it.
    const bool turned = get_angle() != 0.0f;
    if (!mirror_x())
        u = Fraction(float(a12() * shiftedT + a11() * shiftedS + get_x_shift()));
    else
    {
        const float e = float(a12() * shiftedT + a11() * shiftedS);
        // Shown more than once, or turned: neighbouring tiles alternate. With a11 = 2, no turn and
        // no shift, s = 0.75 gives e = 1.5 and u = 0.5.
        if (a11() > 1.0f || turned)
        {
            const float c = std::fabs(e + get_x_shift());
            u = c > 1.0f ? std::fabs(std::fmod(c - 1.0f, 2.0f) - 1.0f) : Fraction(c);
        }
        else // shown once or less, not turned: flipped
            u = Fraction(std::fabs(a11() - e) + get_x_shift());
    }
    if (!mirror_y())
        v = Fraction(float(a21() * shiftedS + a22() * shiftedT + get_y_shift()));
    else
    {
        // Same choice as for u, now by a22. Shown once or less and not turned, the picture is
        // flipped within its own extent: with a22 = 0.5 and no shift, t = 0.25 gives f = 0.125 and
        // v = 0.375.
        const float f = float(a21() * shiftedS + a22() * shiftedT);
        if (a22() > 1.0f || turned)
        {
            const float l = std::fabs(f + get_y_shift());
            v = l > 1.0f ? std::fabs(std::fmod(l - 1.0f, 2.0f) - 1.0f) : l;
        }
        else
            v = Fraction(std::fabs(a22() - f) + get_y_shift());
    }
}

void AdvancedMappingParameters::write(opstream& os)
{
    // This version byte belongs to the advanced part; the base writes its own right after it.
    os.writeByte(kAdvancedVersion);
    MappingParameters::write(os);
    os.writeWord(uint16_t(m_cubic));
}

void AdvancedMappingParameters::read(ipstream& is)
{
    // Records under the older names have neither the advanced version byte nor the closing word,
    // so reading those would run into the next object's data. The name decides instead: plain
    // means no box projection, cube faces means box projection.
    const bool plain = RecordedAs(is, kPlainName);
    if (plain || RecordedAs(is, kMappingParametersCubeFacesName))
    {
        MappingParameters::read(is);
        m_cubic = plain ? 0 : 1;
        return;
    }
    // The advanced version is skipped, since no layout depends on it so far.
    is.readByte();
    MappingParameters::read(is);
    m_cubic = is.readWord() != 0 ? 1 : 0;
    is.check();
}

// ---------------------------------------------------------------- CubeFacesMappingParameters

CubeFacesMappingParameters::CubeFacesMappingParameters()
{
    // Stored scales count repeats per position unit, so kPerUnit makes one repeat span Units.
    store_scales(kPerUnit, kPerUnit);
}

CubeFacesMappingParameters::CubeFacesMappingParameters(float x_scale, float y_scale, float angle,
                                                       float x_shift, float y_shift)
    : MappingParameters(x_scale, y_scale, angle, x_shift, y_shift)
{
}

CubeFacesMappingParameters::~CubeFacesMappingParameters() = default;

const GMetaClass* CubeFacesMappingParameters::getMetaClass() const
{
    return &gMappingParametersCubeFacesAlias;
}

float CubeFacesMappingParameters::get_x_scale() const
{
    // Undoes the factor applied by set_x_scale: a scale of 2 is stored as 2 * kPerUnit and comes
    // back as 2, apart from rounding.
    return default_mapping_used() ? Units : Units * stored_x_scale();
}

float CubeFacesMappingParameters::get_y_scale() const
{
    return default_mapping_used() ? Units : Units * stored_y_scale();
}

void CubeFacesMappingParameters::set_x_scale(float x)
{
    // Both scales are stored together, so the other one is passed back as it was. The matrix is
    // rebuilt from the stored scales, which suits the raw positions it is applied to.
    store_scales(x * kPerUnit, stored_y_scale());
    update_internal_parameters();
}

void CubeFacesMappingParameters::set_y_scale(float y)
{
    store_scales(stored_x_scale(), y * kPerUnit);
    update_internal_parameters();
}

void CubeFacesMappingParameters::get_parametric_coordinates(const SurfaceLocalParameters& sample,
                                                            float& u, float& v) const
{
    // Edges of 1 make BoxFace return plain positions instead of fractions of a box, so the texture
    // keeps its size whatever the size of the object.
    static const float kRaw[3] = {1.0f, 1.0f, 1.0f};
    float s, t;
    BoxFace(sample.position, sample.normal, kRaw, s, t);
    if (default_mapping_used())
    {
        u = Fraction(s * kPerUnit);
        v = Fraction(t * kPerUnit);
        return;
    }
    // Shifted in position units first; the matrix applied transposed.
    const double ds = double(s) - get_x_shift(), dt = double(t) - get_y_shift();
    // Transposed, the matrix turns the other way and scales last. With the rows (0, -3) and (2,
    // 0), ds = 0.25 and dt = 0.1 give U = 0.2 and V = -0.75, which wraps to 0.25.
    const float U = float(ds * a11() + dt * a21());
    u = mirror_x() ? Fold(U) : Fraction(U);
    const float V = float(ds * a12() + dt * a22());
    v = mirror_y() ? Fold(V) : Fraction(V);
}
