/*
 * Tells and changes how a track makes values between its keys, going by the class names of
 * interpolators instead of their types. Setting a kind searches the classes related to the track's
 * present interpolator, so a track that has none cannot be given one here.
 */
#include "app/animation/InterpolationKind.h"

#include "animation/GAnimationTrack.h"
#include "base/GRTTIObject.h"

#include <cstring>

namespace
{
/// The kind a class name of an interpolator says: "Step", "Linear", or a
/// spline ("Spline", "HermitSpline"); loops are none of them.
InterpolationKind InterpolationKindOfName(const char* name)
{
    // Loops are ruled out first, so a name holding both "Loop" and "Linear" counts as other, not
    // linear.
    if (!name || std::strstr(name, "Loop"))
        return OtherInterpolation;
    if (std::strstr(name, "Step"))
        return StepInterpolation;
    if (std::strstr(name, "Linear"))
        return LinearInterpolation;
    if (std::strstr(name, "Spline"))
        return SplineInterpolation;
    return OtherInterpolation;
}
} // namespace

InterpolationKind GetInterpolationKind(const GAnimationTrack& track)
{
    const GAnimationInterpolator* interpolator = track.get_interpolator();
    const GMetaClass* meta = interpolator ? interpolator->getMetaClass() : nullptr;
    return meta ? InterpolationKindOfName(meta->getName()) : OtherInterpolation;
}

bool SetInterpolationKind(GAnimationTrack& track, int kind)
{
    // This test precedes the range check, so asking for OtherInterpolation on a track already of
    // that kind succeeds and changes nothing.
    if (kind == GetInterpolationKind(track))
        return true;
    const GAnimationInterpolator* interpolator = track.get_interpolator();
    const GMetaClass* meta = interpolator ? interpolator->getMetaClass() : nullptr;
    const GMetaClass* family = meta ? meta->getBaseDerivedFrom() : nullptr;
    if (!family || kind < StepInterpolation || kind > SplineInterpolation)
        return false;
    GClassDictionary members;
    family->getDerivedClasses(members, false);
    // Of the family's splines the Hermite one (tension, continuity, bias)
    // is the one offered.
    const GMetaClass* chosen = nullptr;
    for (int i = 0; i < members.getCount(); ++i)
    {
        const GMetaClass* member = members.at(i);
        if (InterpolationKindOfName(member->getName()) != kind || !member->getBuilder())
            continue;
        // The first match stands unless a later one is a HermitSpline; classes without a builder
        // were skipped above, since buildObject is called on the choice.
        if (!chosen || std::strstr(member->getName(), "HermitSpline"))
            chosen = member;
    }
    if (!chosen)
        return false;
    GRTTIObject* built = chosen->buildObject();
    auto* made = g_cast<GAnimationInterpolator>(built);
    if (!made)
    {
        if (built)
            chosen->destroyObject(built);
        return false;
    }
    track.set_interpolator(made);
    return true;
}
