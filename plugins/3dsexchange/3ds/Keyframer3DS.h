// The records of a 3DS file's keyframer section: a node per animated
// object (its name, kind, parent and instance name, pivot and box centre)
// carrying up to eight tracks of its own (NodeTracks), which binding hands
// to the mesh, camera, light or target of the same name.
//
// Each node chunk of 0xB000 becomes a `KeyframerNode` (identifier, parent, name, kind, instance,
// pivot, box centre) with a `NodeTracks` of up to eight tracks. Keys carry their optional tension,
// continuity, bias, ease-to and ease-from fields by the flags' bits 0 to 4; rotation keys are the
// transpose of the turn about their axis and are not accumulated; angles become radians. Nodes
// without 0xB030 are numbered by the object nodes before them. Binding finds the last object of the
// node's name and kind: a mesh (cloned as "name.instance" for an instance), a camera or its target,
// a light or spot or its target.
//
// Each track replaces the object's track (copies of the keys, a Hermite interpolator) or, for a
// track that may not be animated, sets the value at the frame; rotation and scale keys meet in the
// mesh's matrix track, each scale key scaling the rotation of its frame. A node whose parent is
// itself or one of its own descendants keeps no parent.
//
// A mesh's placement is composed with its parents': the nodes above it that bind no object
// (`$$$DUMMY` nodes, say) place it by their position, rotation and scale, at every frame where it
// or one of them has a key (or at the import's frame for a track that takes no keys); above them
// the first node that binds an object is the mesh's parent in the scene, and its pivot, which moves
// only its own mesh, is added to the positions. A chain that places nothing leaves the mesh at its
// mesh matrix. The import puts the mesh inside that parent.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"

#include <cstdint>

class G3D_Object;

namespace _3DSExportImport
{
/// The tracks of one node and the values they drive.
class NodeTracks : public GObject, public GAnimatableObject
{
public:
    NodeTracks();
    ~NodeTracks() override;
    NodeTracks(const NodeTracks&) = delete;
    NodeTracks& operator=(const NodeTracks&) = delete;

    Vector3D m_pos;
    Matrix3D m_rot;
    Vector3D m_scl;
    GFColor m_col{0, 0, 0};
    double m_fov = 0, m_roll = 0, m_hot = 0, m_fall = 0;
    /// The tracks the file holds.
    uint8_t m_has_pos = 0, m_has_scl = 0, m_has_rot = 0, m_has_col = 0, m_has_fov = 0,
            m_has_roll = 0, m_has_hot = 0, m_has_fall = 0;

    OwnerBoundTrack<GVector3DAnimationTrack, NodeTracks> m_pos_track;
    OwnerBoundTrack<GMatrix3DAnimationTrack, NodeTracks> m_rot_track;
    OwnerBoundTrack<GVector3DAnimationTrack, NodeTracks> m_scl_track;
    OwnerBoundTrack<GFColorAnimationTrack, NodeTracks> m_col_track;
    OwnerBoundTrack<GDoubleAnimationTrack, NodeTracks> m_fov_track;
    OwnerBoundTrack<GDoubleAnimationTrack, NodeTracks> m_roll_track;
    OwnerBoundTrack<GDoubleAnimationTrack, NodeTracks> m_hot_track;
    OwnerBoundTrack<GDoubleAnimationTrack, NodeTracks> m_fall_track;

    G_DECLARE_RTTI()
};

class KeyframerNode
{
public:
    /// What a node animates.
    enum Kind : int32_t
    {
        NoKind = 0,
        Object = 1,
        CameraKind = 2,
        CameraTarget = 3,
        Light = 4,
        Spot = 5,
        SpotTarget = 6,
    };
    /// The identifier of none.
    static constexpr uint16_t NoId = 0xFFFF;

    KeyframerNode() = default;
    virtual ~KeyframerNode();
    KeyframerNode(const KeyframerNode&) = delete;
    KeyframerNode& operator=(const KeyframerNode&) = delete;

    uint16_t m_id = NoId;
    uint16_t m_parent_id = NoId;
    GString m_name;
    uint16_t m_flags1 = 0, m_flags2 = 0;
    int32_t m_kind = NoKind;
    NodeTracks m_tracks;
    GString m_instance;
    Vector3D m_box_center;
    Vector3D m_pivot;
    bool m_box_center_read = false;
    Matrix3D m_matrix;
    /// Set by binding; neither is owned.
    KeyframerNode* m_parent = nullptr;
    G3D_Object* m_object = nullptr;
};
} // namespace _3DSExportImport
