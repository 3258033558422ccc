// ImportedPolyMeshAnimationManager: plays an animated mesh made in another
// package, a sequence of per-frame mesh files ("walk.0003.mrvmesh",
// "walk.0004.mrvmesh", ...), each holding the same meshes in a new pose as
// raw mesh blocks one after another. The manager owns one polygon mesh per
// block as its children and, whenever the animation's frame changes,
// reloads them from the file of the frame, blending two neighbouring files
// when the frame falls between them.
//
// The animated value is the file number for the current frame: the keys
// hold file numbers (the first file at the start frame, then one file a
// frame), clamped to the files counted. Meshes are rewritten only while no
// drawing runs (PolyMeshUpdates), since frames may change on a camera's
// rendering thread.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GFile.h"
#include "base/TGVector.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

/// The file number for the current frame, applied to its manager.
using ImportedPolyMeshFileNumberTrack =
    OwnerBoundTrack<GDoubleAnimationTrack, ImportedPolyMeshAnimationManager>;

class ImportedPolyMeshAnimationManager : public G3D_Object
{
public:
    /// No meshes, no file, all numbers 0; follows the frame changes of the
    /// global movie controller.
    ImportedPolyMeshAnimationManager();
    /// The same, then initialize(file, the global controller's frame).
    explicit ImportedPolyMeshAnimationManager(const GFile& file);
    explicit ImportedPolyMeshAnimationManager(StreamableInit init);
    ImportedPolyMeshAnimationManager(const ImportedPolyMeshAnimationManager&) = delete;
    ImportedPolyMeshAnimationManager& operator=(const ImportedPolyMeshAnimationManager&) = delete;
    ~ImportedPolyMeshAnimationManager() override;

    /// The name without its extension ends in a point and four digits
    /// (walk.0012.mrvmesh; not walk.12.mrvmesh, walk.10000.mrvmesh or
    /// walk.mrvmesh).
    static bool has_valid_frame_number(const GFile& file);

    /// Takes the file's number as the first, counts the consecutive frame
    /// files from it, reads the file's blocks into the meshes (making the
    /// missing ones), and keys the file number at the frames from
    /// start_frame on. A file that cannot be opened leaves no meshes and no
    /// keys; a damaged block ends the reading there.
    void initialize(const GFile& file, int start_frame);
    /// n + first file - start frame, clamped to the counted files (the
    /// first file when none is counted).
    int get_file_number_for_frame(int n) const;
    /// The sequence's file of number n (at least four digits).
    GFile make_file_name_by_number(int n) const;
    /// Reads the file of the current file number into the meshes, or two
    /// neighbouring files blended by its fraction. A missing or damaged
    /// file leaves the meshes (from the damaged block on) as they were; an
    /// entry whose mesh was deleted is skipped, its block still read.
    void update_meshes();

    const GFile& get_file() const { return m_file; }
    void set_file(const GFile& file) { m_file = file; }
    int32_t get_first_file_number() const { return m_first_file_number; }
    int32_t get_start_frame() const { return m_start_frame; }
    void set_start_frame(int32_t frame) { m_start_frame = frame; }
    int32_t get_files_count() const { return m_files_count; }
    void set_files_count(int32_t count) { m_files_count = count; }
    double get_file_number() const { return m_file_number; }
    void set_file_number(double number) { m_file_number = number; }
    ImportedPolyMeshFileNumberTrack& get_file_number_track() { return m_file_number_track; }
    long get_meshes_count() const { return m_meshes.getCount(); }
    /// Null for an entry whose mesh is gone.
    PolyMesh* get_mesh(long i) const;

    /// Byte 1, the object, the meshes as pointers, the file, first file,
    /// start frame, files counted, a reserved word, the file number, its
    /// track.
    void write(opstream& os) override;
    /// Versions 0 (without file number and track) and 1; then the meshes
    /// show the file of the file number.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void FrameChanged(GCallBackReason reason, void* info, void* data);
    void follow_frames();
    /// The file of a number, clamped to the counted files.
    GFile file_of(long number) const;

    TGVector<TGPointer<PolyMesh>> m_meshes;
    GFile m_file;
    int32_t m_first_file_number = 0;
    int32_t m_start_frame = 0;
    int32_t m_files_count = 0;
    uint32_t m_reserved = 0;
    double m_file_number = 0.0;
    ImportedPolyMeshFileNumberTrack m_file_number_track;
};
