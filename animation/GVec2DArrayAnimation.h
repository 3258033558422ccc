// Array-valued animation: lists of 2-D points (outlines, control points),
// every point moving on its own as a double track's x and y would.
#pragma once

#include "animation/TGAnimationTrack.h"
#include "math/Vector2D.h"

#include <vector>

/// At least one vector. Indexes outside 0 ... size() - 1 read (0, 0) and
/// write nothing.
class GVec2DArray
{
public:
    /// n vectors (0, 0); n of 0 or less gives one.
    explicit GVec2DArray(int n = 1);
    GVec2DArray(const GVec2DArray&) = default;
    GVec2DArray& operator=(const GVec2DArray&) = default;
    virtual ~GVec2DArray();

    int size() const { return int(m_items.size()); }
    Vector2D get(int i) const;
    void set(int i, const Vector2D& v);
    /// The first vector of the contiguous array.
    Vector2D* array() { return m_items.data(); }
    const Vector2D* array() const { return m_items.data(); }

    /// Element by element over the smaller count (the result's count).
    GVec2DArray operator+(const GVec2DArray& o) const;
    GVec2DArray operator-(const GVec2DArray& o) const;

private:
    std::vector<Vector2D> m_items;
};

/// The count (32 bits), then the vectors.
opstream& operator<<(opstream& os, const GVec2DArray& a);
/// A stored count of 0 or less gives one zero vector; a count the stream
/// cannot hold is refused with InvalidPStream_Exception and `a` stays.
ipstream& operator>>(ipstream& is, GVec2DArray& a);

class GVec2DArrayAnimPar : public GAnimatableParameter
{
public:
    explicit GVec2DArrayAnimPar(long frame = 0, const GVec2DArray& value = GVec2DArray());
    GVec2DArrayAnimPar(const GVec2DArrayAnimPar&) = default;
    GVec2DArrayAnimPar& operator=(const GVec2DArrayAnimPar&) = default;
    ~GVec2DArrayAnimPar() override;

    GAnimatableParameter* copy() const override;
    /// Byte 0, the key record, the array.
    void read(ipstream& is) override;
    void write(opstream& os) const override;

    GVec2DArray value;
};

typedef TGAnimationTrack<GVec2DArrayAnimPar> GVec2DArrayTrackBase;

class GVec2DArrayInterpolator : public TGInterpolator<GVec2DArrayAnimPar>
{
public:
    G_DECLARE_META()
};

class GVec2DArrayImplication : public TGImplication<GVec2DArrayAnimPar>
{
public:
    G_DECLARE_META()
};

/// The whole key at or before the time.
class GStepDoubleArrayInterpolator : public GVec2DArrayInterpolator
{
public:
    bool interpolate(double time, GVec2DArrayTrackBase& track, int index,
                     GVec2DArrayAnimPar& out) override;
    G_DECLARE_META()
};

/// Between keys of different counts the result has the smaller count.
class GLinearDoubleArrayInterpolator : public GVec2DArrayInterpolator
{
public:
    bool interpolate(double time, GVec2DArrayTrackBase& track, int index,
                     GVec2DArrayAnimPar& out) override;
    G_DECLARE_META()
};

/// Catmull-Rom tangents corrected for key spacing, per element; a
/// neighbour key without the element adds no difference.
class GSplineDoubleArrayInterpolator : public GVec2DArrayInterpolator
{
public:
    bool interpolate(double time, GVec2DArrayTrackBase& track, int index,
                     GVec2DArrayAnimPar& out) override;
    G_DECLARE_META()
};

/// Tension, continuity and bias tangents, per element.
class GHermitSplineDoubleArrayInterpolator : public GVec2DArrayInterpolator
{
public:
    bool interpolate(double time, GVec2DArrayTrackBase& track, int index,
                     GVec2DArrayAnimPar& out) override;
    G_DECLARE_META()
};

/// Adds current − interpolated, element by element, to every key; a key's
/// elements beyond that difference's count stay as they are.
class GLinearDoubleArrayImplication : public GVec2DArrayImplication
{
public:
    void implicate(GVec2DArrayTrackBase& track, const GVec2DArrayAnimPar& interpolated,
                   const GVec2DArrayAnimPar& current) override;
    G_DECLARE_META()
};

/// A track of point lists; linear interpolation and implication by default.
class GVec2DArrayAnimationTrack : public GVec2DArrayTrackBase
{
public:
    GVec2DArrayAnimationTrack();
    explicit GVec2DArrayAnimationTrack(GAnimatableObject& o);
    ~GVec2DArrayAnimationTrack() override;

    /// The type record registered under "GVec2DArrayAnimationTrack".
    static const type_info& gTypeInfo_;
    void* cast_to_(const type_info& type) const override;
    const char* getTrackNameForTypeInfo_() const override;
};
