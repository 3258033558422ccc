/*
 * Decides where contents may stand from a point's height and the direction of its normal, and
 * stores and reads back those conditions. set_auxiliary turns the public angles into cosines and a
 * direction vector, which valid and both get_weight forms rely on, so it must run after a value
 * changes, and set_heights_range after that. Both readers fill a separate set of conditions first
 * and hand it over with take once the stream has passed its checks. The keys lie in seven tracks,
 * which plain assignment leaves alone and take moves.
 */
#include "scene3d/areas/PlacingConditions.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(PlacingConditions, GStreamable, &::GDefaultBuilder<PlacingConditions>)

namespace
{
const double kDegree = M_PI * (1.0 / 180.0);
const double kRadian = 180.0 * (1.0 / M_PI);
// The terrain's height range while nobody has set one.
const double kNoHeight = double(FLT_MAX);
// Below this a weight or a fraction counts as none.
const double kTiny = 1e-12;
// The competition weight of switched-off conditions: twice the least
// weight that counts as present.
const float kIgnoredWeight = 2e-12f;

// Written as the first byte of the record; read throws on a higher number before it changes
// anything.
const uint8_t kConditionsVersion = 1;
const uint8_t kNewestMapping = 3;

// Runs from 0 to 1 with level ends: 0 gives 0, 0.5 gives 0.5, 1 gives 1. The argument must already
// lie in 0 to 1, since 2 would give -4; callers clamp first.
double Smooth(double u)
{
    return u * u * (3.0 - 2.0 * u);
}

double Clamp01(double u)
{
    return std::clamp(u, 0.0, 1.0);
}

/// Hands the keys and strategies of `from` to `to`; `from` is left empty.
void TakeTrack(GAnimationTrack& to, GAnimationTrack& from)
{
    to.empty();
    while (from.getCount() > 0)
    {
        // The key leaves its old track before it enters the new one, so two tracks never hold it
        // at once.
        GAnimatableParameter* key = from.key_at(0);
        from.at_remove(0);
        to.insert(key);
    }
    // The interpolator and implication are cloned, not moved: `from` keeps its own pair and the
    // tracks share nothing.
    auto copyOf = [](GStreamable* s) { return s ? s->clone(true) : nullptr; };
    to.set_interpolator(static_cast<GAnimationInterpolator*>(copyOf(from.get_interpolator())));
    to.set_implication(static_cast<GAnimationImplication*>(copyOf(from.get_implication())));
}

/// The cosine read from an old record as an angle; cosines beyond ±1 (a
/// damaged record) count as ±1.
double AngleOfCosine(float cosine)
{
    return std::acos(std::clamp(double(cosine), -1.0, 1.0)) * kRadian;
}
} // namespace

const double PlacingConditions::DensityMargin = double(0.001f);

// ---------------------------------------------------------------- PlacingConditions

PlacingConditions::PlacingConditions()
    : m_MinHTrack(*this, "PlacingConditions_m_MinH_track",
                  TrackAccessors<&PlacingConditions::m_MinH, &PlacingConditions::m_MinH>()),
      m_MaxHTrack(*this, "PlacingConditions_m_MaxH_track",
                  TrackAccessors<&PlacingConditions::m_MaxH, &PlacingConditions::m_MaxH>()),
      m_MinSlopeTrack(*this, "PlacingConditions_m_MinSlopeAngle_track",
                      TrackAccessors<&PlacingConditions::m_MinSlopeAngle,
                                     &PlacingConditions::m_MinSlopeAngle>()),
      m_MaxSlopeTrack(*this, "PlacingConditions_m_MaxSlopeAngle_track",
                      TrackAccessors<&PlacingConditions::m_MaxSlopeAngle,
                                     &PlacingConditions::m_MaxSlopeAngle>()),
      m_ExposureTrack(*this, "PlacingConditions_m_ExposureThresholdAngle_track",
                      TrackAccessors<&PlacingConditions::m_ExposureThresholdAngle,
                                     &PlacingConditions::m_ExposureThresholdAngle>()),
      m_AzimuthTrack(
          *this, "PlacingConditions_m_Azimuth_track",
          TrackAccessors<&PlacingConditions::m_Azimuth, &PlacingConditions::m_Azimuth>()),
      m_AzimuthRangeTrack(
          *this, "PlacingConditions_m_AzimuthRange_track",
          TrackAccessors<&PlacingConditions::m_AzimuthRange, &PlacingConditions::m_AzimuthRange>())
{
    // Gives the derived fields their first values; the terrain heights have no initializer of
    // their own.
    set_auxiliary();
}

PlacingConditions::PlacingConditions(int ignore, float minH, float maxH, float minSlope,
                                     float maxSlope, float exposure, float azimuth,
                                     float azimuthRange)
    : PlacingConditions()
{
    m_Ignore = ignore;
    m_MinH = minH;
    m_MaxH = maxH;
    m_MinSlopeAngle = minSlope;
    m_MaxSlopeAngle = maxSlope;
    m_ExposureThresholdAngle = exposure;
    m_Azimuth = azimuth;
    m_AzimuthRange = azimuthRange;
    // The delegated constructor derived its cosines from the default values, so they are computed
    // again from the ones just set.
    set_auxiliary();
}

// Goes through the default constructor so that the seven tracks are bound to this object and not
// to the other; the assignment then brings the values only.
PlacingConditions::PlacingConditions(const PlacingConditions& other) : PlacingConditions()
{
    *this = other;
}

PlacingConditions& PlacingConditions::operator=(const PlacingConditions& other)
{
    if (this == &other)
        return *this;
    m_Ignore = other.m_Ignore;
    m_Azimuth = other.m_Azimuth;
    m_AzimuthRange = other.m_AzimuthRange;
    m_MaxSlopeAngle = other.m_MaxSlopeAngle;
    m_MinSlopeAngle = other.m_MinSlopeAngle;
    m_ExposureThresholdAngle = other.m_ExposureThresholdAngle;
    m_MaxH = other.m_MaxH;
    m_MinH = other.m_MinH;
    // The cosines are derived afresh instead of copied, which also drops any terrain height range
    // set here before.
    set_auxiliary();
    return *this;
}

PlacingConditions::~PlacingConditions() = default;

void PlacingConditions::set_auxiliary()
{
    m_CosMinSlope = std::cos(m_MinSlopeAngle * kDegree);
    m_CosMaxSlope = std::cos(m_MaxSlopeAngle * kDegree);
    m_CosExposure = std::cos(m_ExposureThresholdAngle * kDegree);
    // Azimuth 0 points along +y and 90 along -x, so angles grow counter-clockwise seen from above.
    m_AzimuthDirection = Vector2D(-std::sin(m_Azimuth * kDegree), std::cos(m_Azimuth * kDegree));
    // With limits this wide, any ordinary height band lies inside the terrain's range, so both of
    // its edges can be softened until set_heights_range narrows it.
    m_HighestTerrainHeight = kNoHeight;
    m_LowestTerrainHeight = -kNoHeight;
}

void PlacingConditions::set_heights_range(double lowest, double highest)
{
    m_LowestTerrainHeight = lowest;
    m_HighestTerrainHeight = highest;
}

double PlacingConditions::azimuth_angle(const Vector3D& normal) const
{
    return Vector2D(normal.x, normal.y) ^ m_AzimuthDirection;
}

// Tests from cheap to costly: height, slope, then direction. The limits themselves count as
// inside. Transitions play no part here.
int PlacingConditions::valid(const Vector3D& point, const Vector3D& normal) const
{
    if (m_Ignore)
        return 1;
    if (!(m_MinH <= point.z && point.z <= m_MaxH))
        return 0;
    // The cosine falls as the slope grows, so the steepest angle gives the lower limit. Slopes of
    // 0 to 60 degrees accept normal.z from 0.5 to 1.
    if (!(m_CosMaxSlope <= normal.z && normal.z <= m_CosMinSlope))
        return 0;
    // Nearly level ground has no useful direction, so it passes whatever the sector. With a
    // threshold of 0 the cosine is 1, which a unit normal can't exceed, and every slope has its
    // direction tested.
    if (m_AzimuthRange == 360.0 || normal.z > m_CosExposure)
        return 1;
    // The range is the full width of the sector: 90 allows 45 degrees to either side of the
    // azimuth.
    return azimuth_angle(normal) <= m_AzimuthRange * kDegree * 0.5 ? 1 : 0;
}

// The rise and the fall are each a Smooth curve that meets at the middle. For a band of 0 to 1
// with margin 0.001, x = 0.5 gives 1, and x = 0 gives about 0.000012 instead of 0. A band twice as
// wide peaks at half the height, so narrow bands win over wide ones at their centres.
double PlacingConditions::band_density(double lo, double hi, double x, double margin)
{
    // Also keeps the divisions by the width below from dividing by zero. A band whose limits are
    // equal thus has no density, even at a point that valid accepts.
    if (!(lo < hi))
        return 0;
    const double w = hi - lo;
    // Widening the band a little keeps a point exactly on a limit above zero.
    const double g = w * std::max(margin, DensityMargin);
    const double mid = (lo + hi) / 2;
    if (x <= mid)
    {
        const double e = lo - g;
        // For a very narrow band far from zero, rounding can make the middle and the widened edge
        // equal; the test then avoids 0 / 0.
        const double u = mid == e ? (x > e ? 1.0 : 0.0) : Clamp01((x - e) / (mid - e));
        return Smooth(u) / w;
    }
    const double f = hi + g;
    const double u = f == mid ? 1.0 : Clamp01((x - mid) / (f - mid));
    return (1.0 - Smooth(u)) / w;
}

float PlacingConditions::get_weight(float, float, const Vector3D& point,
                                    const Vector3D& normal) const
{
    if (m_Ignore)
        return kIgnoredWeight;
    // The density is taken over cosines, not angles: slopes of 0 to 90 degrees peak at normal.z =
    // 0.5, which is 60 degrees, not 45.
    const float slope = float(band_density(m_CosMaxSlope, m_CosMinSlope, normal.z, DensityMargin));
    const float height = float(band_density(m_MinH, m_MaxH, point.z, DensityMargin));
    return float(valid(point, normal)) * height * slope;
}

// Multiplies three factors that each stay 1 while their transition is 0. Beyond a hard edge a
// factor can still be 1, so the result needs valid beside it to exclude a point.
float PlacingConditions::get_weight(const Vector3D& point, const Vector3D& normal) const
{
    if (m_Ignore)
        return 1.0f;
    double height = 1, slope = 1, azimuth = 1;
    if (m_HeightTransition > kTiny)
    {
        // The soft edges lie inside the band; an edge at the surface's
        // extreme height stays hard.
        const double d = (m_MaxH - m_MinH) * m_HeightTransition;
        // With a band of 0 to 10 and a transition of 0.2, d is 2: z = 1 and z = 9 both give 0.5,
        // and heights from 2 to 8 give 1. Where the two fades overlap, the lower one is tried
        // first.
        const double z = point.z;
        if (z < m_MinH + d && m_MinH > m_LowestTerrainHeight)
            height = d == 0 ? (z > m_MinH ? 1 : 0) : Smooth(Clamp01((z - m_MinH) / d));
        else if (z > m_MaxH - d && m_MaxH < m_HighestTerrainHeight)
            height = d == 0 ? (z > m_MaxH ? 0 : 1) : 1 - Smooth(Clamp01((z - (m_MaxH - d)) / d));
    }
    if (m_SlopeTransition > kTiny)
    {
        // The fade is a share of the cosine band and is linear. For 0 to 60 degrees and a
        // transition of 0.2, e is 0.1 and normal.z = 0.55 gives 0.5. The flat end fades only if it
        // is steeper than the exposure threshold, so with a least slope of 0 level ground keeps
        // its full weight.
        const double e = (m_CosMinSlope - m_CosMaxSlope) * m_SlopeTransition;
        const double c = normal.z;
        if (c < m_CosMaxSlope + e)
            slope = e == 0 ? (c > m_CosMaxSlope ? 1 : 0) : Clamp01((c - m_CosMaxSlope) / e);
        else if (m_CosMinSlope < m_CosExposure && c > m_CosMinSlope - e)
        {
            const double ef = float(e);
            slope = ef == 0 ? (c > m_CosMinSlope ? 0 : 1)
                            : 1 - Clamp01((c - (m_CosMinSlope - ef)) / ef);
        }
    }
    if (m_AzimuthTransition > kTiny && m_AzimuthRange < 360)
    {
        // For a range of 90 and a transition of 0.5, the weight is full up to 22.5 degrees from
        // the azimuth and falls to 0 at 45. In single precision the two limits may coincide, hence
        // the test before the division.
        const float half = float(m_AzimuthRange * kDegree * 0.5);
        const float inner = float((1 - m_AzimuthTransition) * half);
        const double angle = azimuth_angle(normal);
        if (angle > inner)
            azimuth = half == inner ? 0 : 1 - Clamp01((angle - inner) / (half - inner));
    }
    return float(azimuth * slope * height);
}

// The order is part of the stored record, since write and read both loop through it; changing it
// would put keys into the wrong tracks. The index must be 0 to 6 and is not checked.
GAnimationTrack* PlacingConditions::tracks_in_order(int i)
{
    GAnimationTrack* tracks[] = {&m_MinHTrack,        &m_MaxHTrack,     &m_MinSlopeTrack,
                                 &m_MaxSlopeTrack,    &m_ExposureTrack, &m_AzimuthTrack,
                                 &m_AzimuthRangeTrack};
    return tracks[i];
}

// The other must be a different object: TakeTrack empties the receiving track first, which would
// lose the keys if both were the same.
void PlacingConditions::take(PlacingConditions& other)
{
    *this = other;
    for (int i = 0; i < 7; ++i)
        TakeTrack(*tracks_in_order(i), *other.tracks_in_order(i));
}

void PlacingConditions::write(opstream& os)
{
    os.writeByte(kConditionsVersion);
    os.writeDWord(uint32_t(m_Ignore));
    // The slope angles come before the heights here, unlike in the tracks that follow; read relies
    // on this very order.
    os << m_Azimuth << m_AzimuthRange << m_MinSlopeAngle << m_MaxSlopeAngle << m_MinH << m_MaxH
       << m_ExposureThresholdAngle;
    for (int i = 0; i < 7; ++i)
        os << *tracks_in_order(i);
}

void PlacingConditions::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kConditionsVersion)
        throw OldVersionOfClass_Exception(version, "PlacingConditions");
    // Everything into a copy first: the conditions change only when the
    // whole record was read.
    PlacingConditions incoming;
    incoming.m_Ignore = int32_t(is.readDWord());
    is >> incoming.m_Azimuth >> incoming.m_AzimuthRange >> incoming.m_MinSlopeAngle >>
        incoming.m_MaxSlopeAngle >> incoming.m_MinH >> incoming.m_MaxH >>
        incoming.m_ExposureThresholdAngle;
    is.check();
    // Stored heights are lengths and are brought to the current input scale; angles need no
    // scaling.
    incoming.m_MinH *= GSUSInfo::InputScale();
    incoming.m_MaxH *= GSUSInfo::InputScale();
    for (int i = 0; i < 7; ++i)
    {
        GAnimationTrack* track = incoming.tracks_in_order(i);
        if (track == &incoming.m_ExposureTrack && version == 0)
        {
            // The old record held a number here; the track keeps its keys.
            double dropped;
            is >> dropped;
            continue;
        }
        is >> *track;
    }
    is.check();
    // take empties each track of this object before refilling it, so the keys to be kept wait in
    // `incoming` and come back with the rest. This follows the last check, so a failed read can't
    // strand them there.
    if (version == 0)
        TakeTrack(incoming.m_ExposureTrack, m_ExposureTrack);
    take(incoming);
    set_auxiliary();
}

// ---------------------------------------------------------------- MappingConditions

MappingConditions::~MappingConditions() = default;

void MappingConditions::load(ipstream& is, PlacingConditions& conditions)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kNewestMapping)
        throw OldVersionOfClass_Exception(version, "MappingConditions");
    // Starts from the present values, so exposure, azimuth and range survive a record older than
    // version 3, which doesn't hold them.
    PlacingConditions incoming(conditions);
    m_ignore = is.readByte();
    is >> m_minH >> m_maxH >> m_cosMinSlope >> m_cosMaxSlope;
    is.check();
    incoming.m_Ignore = m_ignore;
    incoming.m_MinH = m_minH;
    incoming.m_MaxH = m_maxH;
    // The old form stores cosines: 0.5 becomes 60 degrees.
    incoming.m_MinSlopeAngle = AngleOfCosine(m_cosMinSlope);
    incoming.m_MaxSlopeAngle = AngleOfCosine(m_cosMaxSlope);
    // Tracks the record does not hold keep their keys.
    GAnimationTrack* own[] = {&conditions.min_slope_track(),    &conditions.max_slope_track(),
                              &conditions.min_h_track(),        &conditions.max_h_track(),
                              &conditions.exposure_track(),     &conditions.azimuth_track(),
                              &conditions.azimuth_range_track()};
    // Same order as `own`, entry for entry. This is the old record's order, slopes before heights,
    // and differs from tracks_in_order.
    GAnimationTrack* read[] = {&incoming.min_slope_track(),    &incoming.max_slope_track(),
                               &incoming.min_h_track(),        &incoming.max_h_track(),
                               &incoming.exposure_track(),     &incoming.azimuth_track(),
                               &incoming.azimuth_range_track()};
    // Versions 0 and 1 hold no tracks, version 2 the slope and height tracks, version 3 all seven.
    const int held = version >= 3 ? 7 : version >= 2 ? 4 : 0;
    for (int i = 0; i < 4 && i < held; ++i)
        is >> *read[i];
    if (version >= 3)
    {
        is >> m_exposure >> m_azimuth >> m_azimuthRange;
        // In version 3 the last three tracks follow their three values, so they can't be read in
        // the loop above.
        for (int i = 4; i < 7; ++i)
            is >> *read[i];
        incoming.m_ExposureThresholdAngle = m_exposure;
        incoming.m_Azimuth = m_azimuth;
        incoming.m_AzimuthRange = m_azimuthRange;
    }
    is.check();
    // Moves the keys the record lacks into `incoming`, because take would otherwise replace them
    // with empty tracks. For version 2 these are the exposure, azimuth and range keys.
    for (int i = held; i < 7; ++i)
        TakeTrack(*read[i], *own[i]);
    conditions.take(incoming);
}
