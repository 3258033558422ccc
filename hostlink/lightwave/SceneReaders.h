// Reading LightWave's scene for the link, on LightWave's thread: the
// object list (107), object descriptions (108) and the matrix helpers the
// readers share.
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
