/*
 * Supplies the double-valued pieces of keyed animation: the key's stream format, the
 * interpolators, the implication that shifts a curve, and the track that joins them. The
 * interpolators keep no state here; they pass the time, track and key index to the shared
 * anim_curves templates, and DoubleValue gives those templates access to a key's number. A new
 * track starts with a linear interpolator and a linear implication. Reading a key must follow the
 * same field order as writing it.
 */
#include "animation/GDoubleAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"

// The second argument names the registered base. GDoubleLoopInterpolator is entered under
// GDoubleInterpolator, although its direct C++ base is the TGLoopInterpolator template, so the
// template does not appear in the registration.
G_IMPLEMENT_ABSTRACT_META(GDoubleInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GDoubleImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepDoubleInterpolator, GDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearDoubleInterpolator, GDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GSplineDoubleInterpolator, GDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GHermitSplineDoubleInterpolator, GDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GDoubleLoopInterpolator, GDoubleInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearDoubleImplication, GDoubleImplication, &g_hAnimModule)

namespace
{
typedef GDoubleAnimatableParameter DoubleKey;
typedef anim_curves::ValueMember<DoubleKey> DoubleValue;
} // namespace

// --- GDoubleAnimatableParameter ---------------------------------------------------------

GDoubleAnimatableParameter::GDoubleAnimatableParameter(long frame, double v)
    : GAnimatableParameter(frame), value(v)
{
}

GDoubleAnimatableParameter::~GDoubleAnimatableParameter() = default;

GAnimatableParameter* GDoubleAnimatableParameter::copy() const
{
    return new GDoubleAnimatableParameter(*this);
}

void GDoubleAnimatableParameter::read(ipstream& is)
{
    // The leading byte is consumed and its value ignored, but skipping the call would shift every
    // later field by one byte.
    is.readByte();
    GAnimatableParameter::read(is);
    is >> value;
}

void GDoubleAnimatableParameter::write(opstream& os) const
{
    os.writeByte(0);
    GAnimatableParameter::write(os);
    os << value;
}

// --- interpolators -----------------------------------------------------------------------

bool GStepDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                          DoubleKey& out)
{
    // StepKey needs no DoubleValue because it works on whole keys, not on the number alone.
    return anim_curves::StepKey(time, track, index, out);
}

bool GLinearDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                            DoubleKey& out)
{
    return anim_curves::LinearValue<DoubleValue>(time, track, index, out);
}

bool GSplineDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                            DoubleKey& out)
{
    // Both spline kinds share HermiteValue; the weight function passed last is the only difference
    // between them.
    return anim_curves::HermiteValue<DoubleValue>(time, track, index, out, &GetSplineWeights);
}

bool GHermitSplineDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                                  DoubleKey& out)
{
    return anim_curves::HermiteValue<DoubleValue>(time, track, index, out, &GetHermitSplineWeights);
}

// Matches the extern template declaration in the header: other sources rely on this single
// instantiation, and without it their references would not link.
template class TGLoopInterpolator<GDoubleInterpolator, GDoubleAnimatableParameter>;

// --- GLinearDoubleImplication ------------------------------------------------------------

void GLinearDoubleImplication::implicate(GDoubleTrackBase& track, const DoubleKey& interpolated,
                                         const DoubleKey& current)
{
    // With interpolated 2 and current 5 the shift is +3, so keys of 0 and 4 become 3 and 7.
    anim_curves::ShiftKeys<DoubleValue>(track, interpolated, current);
}

// --- GDoubleAnimationTrack ---------------------------------------------------------------

const type_info& GDoubleAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GDoubleAnimationTrack");

GDoubleAnimationTrack::GDoubleAnimationTrack()
    : GDoubleTrackBase(new GLinearDoubleInterpolator, new GLinearDoubleImplication)
{
}

GDoubleAnimationTrack::GDoubleAnimationTrack(GAnimatableObject& o)
    : GDoubleTrackBase(o, new GLinearDoubleInterpolator, new GLinearDoubleImplication)
{
}

GDoubleAnimationTrack::~GDoubleAnimationTrack() = default;

void* GDoubleAnimationTrack::cast_to_(const type_info& type) const
{
    // The match is on the exact type record; any other request climbs to the base class, which
    // answers for its own types.
    if (type == gTypeInfo_)
        return const_cast<GDoubleAnimationTrack*>(this);
    return GDoubleTrackBase::cast_to_(type);
}

const char* GDoubleAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GDoubleAnimationTrack";
}
