/*
 * Animates floating-point colours by treating red, green and blue as the x, y and z of a Vector3D.
 * ColorValue converts between key and vector, so the shared anim_curves templates can blend or
 * shift all three components in one pass of double arithmetic. Results are narrowed to float only
 * when they are put back into a key. A new track starts with linear interpolation and linear
 * implication.
 */
#include "animation/GFColorAnimation.h"

#include "animation/AnimModule.h"
#include "animation/FamilyCurves.h"
#include "math/Vector3D.h"

G_IMPLEMENT_ABSTRACT_META(GFColorInterpolator, GAnimationInterpolator, &g_hAnimModule)
G_IMPLEMENT_ABSTRACT_META(GFColorImplication, GAnimationImplication, &g_hAnimModule)
G_IMPLEMENT_META(GStepFColorInterpolator, GFColorInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearFColorInterpolator, GFColorInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GSplineFColorInterpolator, GFColorInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GHermitSplineFColorInterpolator, GFColorInterpolator, &g_hAnimModule)
G_IMPLEMENT_META(GLinearFColorImplication, GFColorImplication, &g_hAnimModule)

namespace
{
typedef GFColorAnimatableParameter FColorKey;

// The three components as doubles while they are computed.
struct ColorValue
{
    // The type the curve templates calculate in; get and put must agree on the component order, or
    // channels would be swapped.
    typedef Vector3D Value;
    static Vector3D get(const FColorKey& key)
    {
        return Vector3D(key.value.red, key.value.green, key.value.blue);
    }
    // Replaces only the colour, so the key's frame and other settings stay as they were. A
    // component of 1.2 is stored as 1.2, not cut to 1.
    static void put(FColorKey& key, const Vector3D& v)
    {
        key.value = GFColor(float(v.x), float(v.y), float(v.z));
    }
};
} // namespace

bool GStepFColorInterpolator::interpolate(double time, GFColorTrackBase& track, int index,
                                          FColorKey& out)
{
    // Takes the key as a whole, so no conversion through ColorValue is involved.
    return anim_curves::StepKey(time, track, index, out);
}

bool GLinearFColorInterpolator::interpolate(double time, GFColorTrackBase& track, int index,
                                            FColorKey& out)
{
    return anim_curves::LinearValue<ColorValue>(time, track, index, out);
}

bool GSplineFColorInterpolator::interpolate(double time, GFColorTrackBase& track, int index,
                                            FColorKey& out)
{
    // One set of weights serves all three components, since they share the same key times.
    return anim_curves::HermiteValue<ColorValue>(time, track, index, out, &GetSplineWeights);
}

bool GHermitSplineFColorInterpolator::interpolate(double time, GFColorTrackBase& track, int index,
                                                  FColorKey& out)
{
    return anim_curves::HermiteValue<ColorValue>(time, track, index, out, &GetHermitSplineWeights);
}

void GLinearFColorImplication::implicate(GFColorTrackBase& track, const FColorKey& interpolated,
                                         const FColorKey& current)
{
    // The shift is taken per component: from interpolated (0.2, 0.5, 0) to current (0.3, 0.5,
    // 0.4), every key gains (0.1, 0, 0.4).
    anim_curves::ShiftKeys<ColorValue>(track, interpolated, current);
}

const type_info& GFColorAnimationTrack::gTypeInfo_ =
    type_info::GetDynamicTypeInfo("GFColorAnimationTrack");

GFColorAnimationTrack::GFColorAnimationTrack()
    : GFColorTrackBase(new GLinearFColorInterpolator, new GLinearFColorImplication)
{
}

GFColorAnimationTrack::GFColorAnimationTrack(GAnimatableObject& o)
    : GFColorTrackBase(o, new GLinearFColorInterpolator, new GLinearFColorImplication)
{
}

GFColorAnimationTrack::~GFColorAnimationTrack() = default;

void* GFColorAnimationTrack::cast_to_(const type_info& type) const
{
    // Only this class's own record is answered here; the base class handles the rest of the chain.
    if (type == gTypeInfo_)
        return const_cast<GFColorAnimationTrack*>(this);
    return GFColorTrackBase::cast_to_(type);
}

const char* GFColorAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GFColorAnimationTrack";
}
