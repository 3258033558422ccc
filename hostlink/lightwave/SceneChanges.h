// Changing LightWave's scene for the link: the requests of the reader
// thread that run on LightWave's thread, the rotation angles Layout takes,
// placing and keying items through Layout commands, and applying the
// application's objects (Set Object, Remove Object, Set Key Frame).
#pragma once

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "hostlink/lightwave/LightWaveLink.h"
#include "hostlink/lightwave/SceneReaders.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace lwlink
{
/// Layout's preview range and frame rate.
struct PreviewSettings
{
    double framesPerSecond = 0;
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    std::int32_t step = 1; // at least 1
    std::int32_t renderOptions = 0;
    std::int32_t antialiasing = 0;
};

// Requests of the reader thread (pending codes 0 to 5, 9, 13 and 14).
PreviewSettings RefreshSceneSettings();
/// The current time and frames per second.
std::array<double, 2> ReadCurrentTime();
void ApplyABufferAccess();
void ApplyImageBufferAccess();
void ApplyShadowVolume();
/// The light's type and cone radius at the time.
std::pair<std::int32_t, double> ReadLightCone(double time, LWItemID light);
/// The first item of the name among objects, lights, cameras and bones;
/// 0 when there is none or LightWave did not answer.
LWItemID FindItemByName(const std::string& name);
LWItemID FindItemOfKindByName(const std::string& name, std::int32_t kind);

/// Heading, pitch and bank in radians from the transform's x and z axes.
std::array<float, 3> AffineAngles(const Affine3x4& m);
/// The transform of a link matrix, in LightWave's axes.
Affine3x4 FromLinkMatrix(const comm::uniMatrix3D& m);
/// The pre-rotation of every link type but meshes before keying.
Affine3x4 KeyPreRotation();

using CommandSink = std::function<void(const std::string&)>;
/// Position, rotation, the scale of meshes and boxes, and the key at the
/// time, for the selected item.
void KeyItemTransform(const CommandSink& send, std::int32_t type, const Affine3x4& m, double time);
/// Moves Layout to the frame and places and keys the selected item as the
/// description has it there. Reads throw comm::ESceneException.
void PlaceItemFromDescription(const comm::SceneObjectDesc& desc, std::int32_t frame, float time,
                              LWItemID parent, bool localOnly, double aspect);
/// Moves the selected target null to the description's "Target" and keys it.
void KeyTargetAt(const comm::SceneObjectDesc& desc, std::int32_t frame, float time);
/// The worker of Set Key Frame (pending code 16).
void KeyFrameWorker(LWGlobalFunc global, LWLayoutGeneric* generic);

/// Applies the node and its descendants, depth first; false when an
/// object ended on a value it could not read.
bool ApplyObjectTree(LWItemID item, comm::CSceneObjectNode& node, bool create, bool depth);

/// The text printed as C's printf would.
template <class... Args> std::string Printed(const char* format, Args... args)
{
    char text[kCommandTextSize];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
} // namespace lwlink
