// The loop interpolator of a value family: it repeats the keyed range of a
// track forever and, between keys, asks an inner interpolator of the same
// family (owned; without one it steps). A family derives its persistent
// class from TGLoopInterpolator<its interpolator base, its key class>.
#pragma once

#include "animation/AnimationCurves.h"
#include "animation/TGAnimationTrack.h"
#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>

template <class Family, class P> class TGLoopInterpolator : public Family
{
public:
    explicit TGLoopInterpolator(Family* inner = nullptr) : m_inner(inner)
    {
        if (m_inner)
            m_inner->set_owned(true);
    }
    /// A copy owns a copy of the inner interpolator.
    TGLoopInterpolator(const TGLoopInterpolator& other) : Family(other), m_inner(nullptr)
    {
        *this = other;
    }
    TGLoopInterpolator& operator=(const TGLoopInterpolator& other)
    {
        if (this != &other)
            set_interpolator(other.m_inner ? g_cast<Family>(other.m_inner->clone(true)) : nullptr);
        return *this;
    }
    ~TGLoopInterpolator() override { TGLoopInterpolator::shut_down(); }

    Family* get_interpolator() const { return m_inner; }
    /// Destroys the present inner interpolator and owns the new one.
    void set_interpolator(Family* inner)
    {
        if (inner == m_inner)
            return;
        if (m_inner)
            GStreamable::destroy(m_inner);
        m_inner = inner;
        if (m_inner)
            m_inner->set_owned(true);
    }

    bool interpolate(double time, TGAnimationTrack<P>& track, int index, P& out) override
    {
        const long n = track.getCount();
        if (n == 0)
            return false;
        const long long first = track.at(0)->frame;
        const long long last = track.at(n - 1)->frame;
        bool whole = true;
        const long long wrapped = LoopFrame(time, first, last, whole);

        bool exact = false;
        const long i = track.index_at_or_before(long(wrapped), &exact);
        if (exact && whole)
        {
            take_key(out, *track.at(i));
            out.frame = TruncateToFrame(time);
            return true;
        }
        const double local = double(wrapped) + (whole ? 0.0 : 0.5);
        bool result = true;
        if (m_inner)
            result = m_inner->interpolate(local, track, int(i), out);
        else
            out = *track.at(std::max(i, 0L));
        out.frame = TruncateToFrame(time);
        return result;
    }
    void shut_down() override { set_interpolator(nullptr); }
    /// Byte 0, the inner interpolator as an object pointer.
    void write(opstream& os) override
    {
        os.writeByte(0);
        os.writeStreamablePointer(m_inner, false);
    }
    /// Replaces the inner interpolator. One of another value family, or one
    /// that would make the loop contain itself, is refused with
    /// InvalidPStream_Exception.
    void read(ipstream& is) override
    {
        is.readByte();
        set_interpolator(nullptr);
        GAnimationInterpolator* candidate = ReadInnerInterpolator(is, *this);
        if (!candidate)
            return;
        Family* inner = g_cast<Family>(candidate);
        if (!inner)
        {
            GStreamable::destroy(candidate);
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        }
        set_interpolator(inner);
    }

protected:
    /// What a hit on a key at a whole frame gives: the whole key here.
    virtual void take_key(P& out, const P& key) { out = key; }

private:
    Family* m_inner;
};
