// The frames of a Poser series: the changing part of a mesh at one frame
// (its vertices and normals), the track's data block that holds it, the
// track that stores and finds those blocks, and the three interpolators
// that make a frame between keys (linear, spline, Hermite spline).
#pragma once

#include "animation/GIOAnimation.h"
#include "math/Vector3D.h"

#include <memory>
#include <vector>

namespace Poser
{
/// One frame's changing data.
class PoserAnimatableData
{
public:
    PoserAnimatableData() = default;
    PoserAnimatableData(const PoserAnimatableData&) = default;
    PoserAnimatableData& operator=(const PoserAnimatableData&) = default;
    virtual ~PoserAnimatableData() = default;

    /// The bytes of the raw form: (vertices + normals) x 24 + 8, in 64 bits.
    virtual unsigned long long raw_size() const;
    void resize(size_t vertices, size_t normals);

    std::vector<Vector3D> vertices;
    std::vector<Vector3D> normals;
};
} // namespace Poser

/// A block of a Poser track: its record in memory (owned) or at an offset
/// of the track's temporary file.
class PoserDataLocation : public GIODataLocation
{
public:
    explicit PoserDataLocation(GIOAnimationTrack* track) : GIODataLocation(track) {}

    long file_offset = -1;
    std::unique_ptr<Poser::PoserAnimatableData> memory;
};

class PoserAnimationTrack : public GIOAnimationTrack
{
public:
    PoserAnimationTrack();
    ~PoserAnimationTrack() override;

    const char* getTrackNameForTypeInfo_() const override { return "PoserAnimationTrack"; }
    /// Stores a Poser::PoserAnimatableData; its new block.
    GIODataLocation* save_data(void* record) override;
    /// Fills the record from a block of this track.
    bool load_data(GIODataLocation* location, void* record) override;
};

class PoserLinearInterpolator : public GIOLinearInterpolator
{
public:
    GIODataLocation* interpolate_data(double t, GIOAnimationTrack& track,
                                      GIOAnimatableParameter* k1,
                                      GIOAnimatableParameter* k2) override;
    G_DECLARE_META()
};

class PoserSplineInterpolator : public GIOSplineInterpolator
{
public:
    GIODataLocation* interpolate_data(double t, GIOAnimationTrack& track,
                                      GIOAnimatableParameter* k0, GIOAnimatableParameter* k1,
                                      GIOAnimatableParameter* k2,
                                      GIOAnimatableParameter* k3) override;
    G_DECLARE_META()
};

class PoserHermitSplineInterpolator : public GIOSplineInterpolator
{
public:
    GIODataLocation* interpolate_data(double t, GIOAnimationTrack& track,
                                      GIOAnimatableParameter* k0, GIOAnimatableParameter* k1,
                                      GIOAnimatableParameter* k2,
                                      GIOAnimatableParameter* k3) override;
    G_DECLARE_META()
};
