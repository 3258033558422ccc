#include "animation/GDoubleAnimation.h"

#include "animation/AnimModule.h"
#include "animation/AnimationCurves.h"
#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>
#include <cmath>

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
typedef GDoubleAnimatableParameter Key;

// The ends of the track give the first and the last key's value; true when
// `index` lies there.
bool EndValue(GDoubleTrackBase& track, int index, Key& out)
{
    long n = track.getCount();
    if (index >= n - 1)
        out.value = track.at(n - 1)->value;
    else if (index < 0)
        out.value = track.at(0)->value;
    else
        return false;
    return true;
}

typedef void (*WeightFunction)(const GAnimationTrack&, long, GSegmentWeights&);

bool HermiteSegment(double time, GDoubleTrackBase& track, int index, Key& out,
                    WeightFunction weights)
{
    long n = track.getCount();
    if (n == 0)
        return false;
    out.frame = TruncateToFrame(time);
    if (EndValue(track, index, out))
        return true;
    long i = index;
    const Key& k0 = *track.at(i);
    const Key& k1 = *track.at(i + 1);
    GSegmentWeights w;
    weights(track, i, w);
    double before = i > 0 ? k0.value - track.at(i - 1)->value : 0;
    double chord = k1.value - k0.value;
    double after = i + 2 < n ? track.at(i + 2)->value - k1.value : 0;
    double m0 = w.out_prev * before + w.out_next * chord;
    double m1 = w.in_prev * chord + w.in_next * after;
    GHermiteBasis h(track.get_ease(time, k0, k1));
    out.value = h.h00 * k0.value + h.h10 * m0 + h.h01 * k1.value + h.h11 * m1;
    return true;
}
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

bool GStepDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index, Key& out)
{
    long n = track.getCount();
    if (n == 0)
        return false;
    out = *track.at(std::clamp<long>(index, 0, n - 1));
    out.frame = TruncateToFrame(time);
    return true;
}

bool GLinearDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                            Key& out)
{
    if (track.isEmpty())
        return false;
    out.frame = TruncateToFrame(time);
    if (EndValue(track, index, out))
        return true;
    const Key& k0 = *track.at(index);
    const Key& k1 = *track.at(index + 1);
    double u = track.get_ease(time, k0, k1);
    out.value = k0.value * (1 - u) + u * k1.value;
    return true;
}

bool GSplineDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                            Key& out)
{
    return HermiteSegment(time, track, index, out, &GetSplineWeights);
}

bool GHermitSplineDoubleInterpolator::interpolate(double time, GDoubleTrackBase& track, int index,
                                                  Key& out)
{
    return HermiteSegment(time, track, index, out, &GetHermitSplineWeights);
}

// --- GDoubleLoopInterpolator ------------------------------------------------------------

GDoubleLoopInterpolator::GDoubleLoopInterpolator(GDoubleInterpolator* inner) : m_inner(inner)
{
    if (m_inner)
        m_inner->set_owned(true);
}

GDoubleLoopInterpolator::GDoubleLoopInterpolator(const GDoubleLoopInterpolator& other)
    : GDoubleInterpolator(other), m_inner(nullptr)
{
    *this = other;
}

GDoubleLoopInterpolator& GDoubleLoopInterpolator::operator=(const GDoubleLoopInterpolator& other)
{
    if (this != &other)
    {
        GDoubleInterpolator* copy = nullptr;
        if (other.m_inner)
            copy = g_cast<GDoubleInterpolator>(other.m_inner->clone(true));
        set_interpolator(copy);
    }
    return *this;
}

GDoubleLoopInterpolator::~GDoubleLoopInterpolator()
{
    GDoubleLoopInterpolator::shut_down();
}

void GDoubleLoopInterpolator::shut_down()
{
    set_interpolator(nullptr);
}

void GDoubleLoopInterpolator::set_interpolator(GDoubleInterpolator* inner)
{
    if (inner == m_inner)
        return;
    if (m_inner)
        GStreamable::destroy(m_inner);
    m_inner = inner;
    if (m_inner)
        m_inner->set_owned(true);
}

void GDoubleLoopInterpolator::write(opstream& os)
{
    os.writeByte(0);
    os.writeStreamablePointer(m_inner, false);
}

void GDoubleLoopInterpolator::read(ipstream& is)
{
    is.readByte();
    set_interpolator(nullptr);
    GAnimationInterpolator* candidate = ReadInnerInterpolator(is, *this);
    if (!candidate)
        return;
    GDoubleInterpolator* inner = g_cast<GDoubleInterpolator>(candidate);
    if (!inner)
    {
        GStreamable::destroy(candidate);
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    }
    set_interpolator(inner);
}

bool GDoubleLoopInterpolator::interpolate(double time, GDoubleTrackBase& track, int index, Key& out)
{
    long n = track.getCount();
    if (n == 0)
        return false;
    long long first = track.at(0)->frame;
    long long last = track.at(n - 1)->frame;
    bool whole = true;
    long long wrapped = LoopFrame(time, first, last, whole);

    bool exact = false;
    long i = track.index_at_or_before(long(wrapped), &exact);
    if (exact && whole)
    {
        out = *track.at(i);
        out.frame = TruncateToFrame(time);
        return true;
    }
    double local = double(wrapped) + (whole ? 0.0 : 0.5);
    bool result = true;
    if (m_inner)
        result = m_inner->interpolate(local, track, int(i), out);
    else
    {
        out = *track.at(std::max(i, 0L));
        out.frame = TruncateToFrame(local);
    }
    out.frame = TruncateToFrame(time);
    return result;
}

// --- GLinearDoubleImplication ------------------------------------------------------------

void GLinearDoubleImplication::implicate(GDoubleTrackBase& track, const Key& interpolated,
                                         const Key& current)
{
    double delta = current.value - interpolated.value;
    for (long i = track.getCount() - 1; i >= 0; --i)
        track.at(i)->value += delta;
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
    if (type == gTypeInfo_)
        return const_cast<GDoubleAnimationTrack*>(this);
    return GDoubleTrackBase::cast_to_(type);
}

const char* GDoubleAnimationTrack::getTrackNameForTypeInfo_() const
{
    return "GDoubleAnimationTrack";
}
