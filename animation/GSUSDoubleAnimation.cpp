/*
 * Animates a single number whose stored form is multiplied by an input scale on loading. The key
 * class handles storage and copying, and the interpolators and the implication pass all the
 * arithmetic to the shared curve templates, which reach the number through one accessor type. A
 * new track starts with linear interpolation and linear implication.
 */
#include "animation/GSUSDoubleAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"
#include "base/GSUSInfo.h"

// Each concrete class is registered under the abstract base of its own family, not directly under
// the general animation classes.
G_IMPLEMENT_ABSTRACT_META(GSUSDoubleInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GSUSDoubleImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepSUSDoubleInterpolator, GSUSDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearSUSDoubleInterpolator, GSUSDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GSplineSUSDoubleInterpolator, GSUSDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GHermitSplineSUSDoubleInterpolator, GSUSDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearSUSDoubleImplication, GSUSDoubleImplication, &g_hAnimModule)

namespace
{
typedef GSUSDoubleAnimatableParameter SUSDoubleKey;
// Tells the curve templates which member of the key to work on. The linear, spline and shifting
// code all use this one type, so they act on the same number.
typedef anim_curves::ValueMember<SUSDoubleKey> SUSDoubleValue;
} // namespace

GSUSDoubleAnimatableParameter::GSUSDoubleAnimatableParameter(long frame, double v)
    : GAnimatableParameter(frame), value(v)
{
}

GSUSDoubleAnimatableParameter::~GSUSDoubleAnimatableParameter() = default;

// Duplicates the frame data of the base class together with the value.
GAnimatableParameter* GSUSDoubleAnimatableParameter::copy() const
{
    return new GSUSDoubleAnimatableParameter(*this);
}

// The leading byte is read only to move past it. The scale is applied after the value has arrived
// and to the value alone, not to the frame; with a scale of 10 a stored 2.5 becomes 25. The scale
// in force at the moment of reading is the one that counts.
void GSUSDoubleAnimatableParameter::read(ipstream& is)
{
    is.readByte();
    GAnimatableParameter::read(is);
    is >> value;
    value *= GSUSInfo::InputScale();
}

// The value goes out as it is held in memory, with no scale applied, after the same leading byte
// and key record that read() expects.
void GSUSDoubleAnimatableParameter::write(opstream& os) const
{
    os.writeByte(0);
    GAnimatableParameter::write(os);
    os << value;
}

bool GStepSUSDoubleInterpolator::interpolate(double time, GSUSDoubleTrackBase& track, int index,
                                             SUSDoubleKey& out)
{
    return anim_curves::StepKey(time, track, index, out);
}

bool GLinearSUSDoubleInterpolator::interpolate(double time, GSUSDoubleTrackBase& track, int index,
                                               SUSDoubleKey& out)
{
    return anim_curves::LinearValue<SUSDoubleValue>(time, track, index, out);
}

// Shares HermiteValue with the Hermite interpolator below; the weight function passed in is the
// only difference, so a change to the template affects both.
bool GSplineSUSDoubleInterpolator::interpolate(double time, GSUSDoubleTrackBase& track, int index,
                                               SUSDoubleKey& out)
{
    return anim_curves::HermiteValue<SUSDoubleValue>(time, track, index, out, &GetSplineWeights);
}

bool GHermitSplineSUSDoubleInterpolator::interpolate(double time, GSUSDoubleTrackBase& track,
                                                     int index, SUSDoubleKey& out)
{
    return anim_curves::HermiteValue<SUSDoubleValue>(time, track, index, out,
                                                     &GetHermitSplineWeights);
}

// Passes on the track's value as well as the object's current one, since a shift needs both.
void GLinearSUSDoubleImplication::implicate(GSUSDoubleTrackBase& track,
                                            const SUSDoubleKey& interpolated,
                                            const SUSDoubleKey& current)
{
    anim_curves::ShiftKeys<SUSDoubleValue>(track, interpolated, current);
}

// cast_to_() compares against this record, and getTrackNameForTypeInfo_() must return the same
// name.
const type_info& GSUSDoubleAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GSUSDoubleAnimationTrack");

// Linear is the default here and in the other constructor; the two have to be changed together.
GSUSDoubleAnimationTrack::GSUSDoubleAnimationTrack()
    : GSUSDoubleTrackBase(new GLinearSUSDoubleInterpolator, new GLinearSUSDoubleImplication)
{
}

GSUSDoubleAnimationTrack::GSUSDoubleAnimationTrack(GAnimatableObject& o)
    : GSUSDoubleTrackBase(o, new GLinearSUSDoubleInterpolator, new GLinearSUSDoubleImplication)
{
}

GSUSDoubleAnimationTrack::~GSUSDoubleAnimationTrack() = default;

// The result is an untyped pointer, so it is returned only on an exact match with this class's
// record; other types are left to the base class.
void* GSUSDoubleAnimationTrack::cast_to_(const type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<GSUSDoubleAnimationTrack*>(this);
    return GSUSDoubleTrackBase::cast_to_(type);
}

const char* GSUSDoubleAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GSUSDoubleAnimationTrack";
}
