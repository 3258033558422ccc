// Reading LightWave's scene for the link, on LightWave's thread: the
// object list (107), object descriptions (108) and the matrix helpers the
// readers share.
//
// Set Object makes (or, without the create flag, selects by name) cameras, lights, meshes, bounding
// boxes and nulls, keys each at every frame of the preview range (a step below 1 counts as 1),
// parents it under the item the long name names (the top object's world matrix taken into that
// item's frame, wherever the item stands), and gives cameras and spot lights a target null named
// after them with ".Target". Everything goes through Layout commands, and items are found again
// only by name. Remove Object removes an item and its target null. Set Key Frame keys one item at
// one frame and answers its new description. An object whose description cannot be read ends there;
// the rest of the tree is applied, and the request is answered 1.
//
// A new mesh reaches Layout as an LWO2 file in the folder "comm_tmp" of Layout's current directory,
// named after the mesh (':', '/', '\', control characters and a blank after ']' become '_'; an
// empty name, "." or ".." becomes "object"), and loaded with "LoadObject". A file is written whole
// or not at all, never through a link. The files stay after loading: Layout has read a file once
// its "LoadObject" answered, so they can be deleted any time after, with "Delete temp files" on the
// panel or by hand; a mesh of the same name overwrites its older file.
#pragma once

#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "hostsdk/lightwave/include/LWServices.h"

#include <array>
#include <cstdint>

namespace lwlink
{
/// π/2 in single precision: the turn between cameras' and objects' axes.
constexpr float kQuarterTurn = 1.5707964f;
/// A direction whose length seen from above is below this is vertical.
constexpr float kVertical = 1e-5f;

/// An affine transform: a point p maps to t + p.x X + p.y Y + p.z Z.
struct Affine3x4
{
    std::array<float, 3> t{0, 0, 0};
    std::array<float, 3> x{1, 0, 0};
    std::array<float, 3> y{0, 1, 0};
    std::array<float, 3> z{0, 0, 1};

    std::array<float, 3> Apply(const std::array<float, 3>& p) const;
    /// This after `first`.
    Affine3x4 After(const Affine3x4& first) const;
};

/// Whether every polygon of the object's mesh is a face (true without
/// polygons); false without a mesh.
bool IsFaceMesh(LWItemID item, LWGlobalFunc global);
/// Fills the root's children with the top-level items of known kinds.
bool BuildObjectList(LWGlobalFunc global, std::int32_t filter, comm::CSceneObjectNode& root);
/// The worker of Get Object: the pending request's name and node.
void GetObjectWorker(LWGlobalFunc global);
bool DescribeItemTree(LWGlobalFunc global, LWItemID item, comm::CSceneObjectNode& node,
                      bool withChildren, bool siblings);
/// The item over the frames as a description of its link type.
bool DescribeItem(LWGlobalFunc global, LWItemID item, int type, comm::SceneObjectDesc& answer,
                  bool child, std::int32_t first, std::int32_t last);

/// The item's matrix at the time in LightWave's axes; without services it
/// asks LightWave's thread.
Affine3x4 ItemMatrixAt(LWItemID item, double time, bool preRotate, bool localOnly,
                       LWGlobalFunc global);
/// The inverse transform; false when its axes are singular.
bool InverseOf(const Affine3x4& m, Affine3x4& inverse);
Affine3x4 LookAtMatrix(const std::array<float, 3>& target, const Affine3x4& item);
Affine3x4 HpbRotation(float heading, float pitch, float bank);
/// Heading, pitch and bank that turn the forward axis to the direction.
std::array<float, 3> DirectionAngles(const std::array<float, 3>& direction);
/// In the link's axes: y and z exchanged.
comm::uniMatrix3D LinkMatrix(const Affine3x4& m);
} // namespace lwlink
