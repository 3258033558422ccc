// The mesh an imported Poser series becomes: a 3DS-style mesh whose faces,
// texture coordinates and materials are fixed, with a track whose keys hold
// its vertices and normals frame by frame. A frame is shown in place: the
// mesh's arrays point at the frame's record until the mesh goes back to
// its own, which are the ones a project keeps.
#pragma once

#include "plugins/Poserinput/PoserFrames.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

namespace Poser
{
class PoserMesh;
}

/// The track of a Poser mesh: a key's record shown by the mesh, and the
/// mesh's present shape stored as a key.
class PoserMeshTrack : public PoserAnimationTrack
{
public:
    explicit PoserMeshTrack(Poser::PoserMesh& mesh);

    const char* getTrackNameForTypeInfo_() const override { return "PoserMesh_m_poser_track"; }
    /// The key's record becomes the frame the mesh shows; a key whose
    /// record cannot be loaded leaves the mesh as it was.
    void apply_to_object(const GIOAnimatableParameter& key) override;
    /// The mesh's present shape, stored as the key's new block.
    void read_from_object(GIOAnimatableParameter& key) override;

private:
    Poser::PoserMesh& m_mesh;
    /// The record shown, and the one the next key is loaded into.
    Poser::PoserAnimatableData m_apply, m_loaded;
    Poser::PoserAnimatableData m_take;
};

namespace Poser
{
class PoserMesh : public Emulated3DSMesh
{
public:
    PoserMesh();
    ~PoserMesh() override;

    /// The present vertices and normals (a shown frame's, else the own).
    bool GetAnimatableData(PoserAnimatableData& data);
    /// Shows the record in place of the own arrays, without copying it;
    /// the record lives as long as it is shown. False, and the own arrays
    /// shown, when its counts are not the mesh's.
    bool SetAnimatableData(PoserAnimatableData& data);
    bool displays_record() const { return m_displaying; }
    PoserMeshTrack& track() { return m_track; }

    /// Byte 0, the 3DS-style mesh with its own arrays, then the track.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    /// OpenGL renderers only; the textures are made again only when the
    /// renderer rebuilds its lists or lost one of them, since a frame
    /// change leaves them valid.
    void gl_init_material(GRenderer& renderer) override;

    G_DECLARE_META()

protected:
    void show_own_arrays() override;

private:
    /// After the arrays shown changed: no derived normals, a new box and
    /// new preview lists.
    void shape_changed();

    PoserMeshTrack m_track;
    Vector3D* m_ownVertices = nullptr;
    Vector3D* m_ownNormals = nullptr;
    bool m_displaying = false;
};
} // namespace Poser
