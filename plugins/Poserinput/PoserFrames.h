// The frames of a Poser series: the changing part of a mesh at one frame
// (its vertices and normals), the track's data block that holds it, the
// track that stores and finds those blocks, and the three interpolators
// that make a frame between keys (linear, spline, Hermite spline).
//
// The frames (`PoserFrames.h`, `PoserMesh.h`): a key's block is a `Poser::PoserAnimatableData` (the
// vertices and normal slots of one frame) held in memory or at an offset of the track's temporary
// file, which is made exclusive in the user's temporary folder and unlinked at once
// (delete-on-close); it opens when a track saved with "Use temporary files" is read, and takes a
// record while the estimate (keys × the first record's raw size, in 64 bits, against the folder's
// free bytes) leaves room. Projects keep records as floats, the file as doubles; counts read are
// checked against the bytes left before anything is allocated.
//
// The mesh shows the record of the current frame in place, its arrays pointing at the track's apply
// record, and goes back to its own arrays before any change of its storage, when it is destroyed
// and while it is written, so a project keeps its own shape.
//
// The track of the frames (`PoserAnimationTrack`, a data-block track on the step interpolator)
// keeps its temporary-files flag in its stream form, and its old form brings its loop; the
// interpolators "PoserLinearInterpolator", "PoserSplineInterpolator" (tangents from the
// neighbouring keys, scaled by the frame spacing) and "PoserHermitSplineInterpolator" (tangents
// from each key's tension, continuity and bias) make a frame between keys vertex by vertex and
// normal by normal, and none for records of other counts.
#pragma once

#include "animation/GIOAnimation.h"
#include "base/pstream.h"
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

    /// The stream form of projects: version 1, the two counts, the values
    /// as floats.
    virtual void write(opstream& os) const;
    /// Versions 0 (after the version its frame, into `frame` when given)
    /// and 1; the values are scaled by the input scale. Counts that the
    /// bytes left cannot hold are refused before anything is allocated
    /// (InvalidPStream_Exception).
    virtual void read(ipstream& is, long* frame = nullptr);
    /// The raw form of the temporary file: the counts, then doubles.
    virtual bool write_raw(GIO& io) const;
    /// False when fewer bytes are there than the counts ask for.
    virtual bool read_raw(GIO& io);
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
    /// The bytes free for the caller in a folder's file system; replaced
    /// by tests.
    using FreeBytes = unsigned long long (*)(const char* folder);
    static FreeBytes SetFreeBytes(FreeBytes measure);

    PoserAnimationTrack();
    /// A track of the owner's, which it joins.
    explicit PoserAnimationTrack(GAnimatableObject& owner);
    ~PoserAnimationTrack() override;

    const char* getTrackNameForTypeInfo_() const override { return "PoserAnimationTrack"; }
    /// Version 1, the temporary-files flag, the data-block track.
    void write(opstream& os) override;
    /// Versions 1 and 0 (the old form with its loop flag and framed
    /// records); with the flag set a new temporary file takes the records.
    void read(ipstream& is) override;
    /// Stores a Poser::PoserAnimatableData in the temporary file when one is
    /// open and has room, else in memory; its new block.
    GIODataLocation* save_data(void* record) override;
    /// Fills the record from a block of this track.
    bool load_data(GIODataLocation* location, void* record) override;
    void write_data(GIODataLocation* location, opstream& os) override;
    GIODataLocation* read_data(ipstream& is) override;

    /// A new temporary file, deleted when it is closed; whether one is open.
    bool open_temporary_file();
    bool has_temporary_file() const { return m_file != nullptr; }
    bool use_temporary_files() const { return m_useTemporary; }
    void use_temporary_files(bool on) { m_useTemporary = on; }
    /// Whether the temporary folder has room for every key's record, the
    /// keys times the first key's raw size; with `messages` the estimate is
    /// shown (6 when there is room, 7 as a warning when not).
    bool check_temporary_space(bool messages);
    /// The bytes the keys need in the temporary file.
    unsigned long long needed_temporary_bytes();

private:
    std::unique_ptr<GFileIO> m_file;
    bool m_useTemporary = false;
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
