// Maya's objects for the application: the object list (107) and the
// objects with their animation (108), run on Maya's main thread.
#pragma once

#include "hostlink/comm/protocol/NameList.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "hostsdk/maya/include/MDagPath.h"

#include <cstdint>

namespace maya
{
/// Fills the root's children with the exchangeable objects: names and
/// kinds only.
bool OnGetObjectList(comm::CSceneObjectNode& root);
/// Describes the named object and its descendants over the playback
/// range; false when it is not found or cannot be copied.
bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                 std::int32_t firstFrame, std::int32_t lastFrame);
/// Fills the node from the transform's object, in the world and the
/// link's axes, and its descendants relative to it; a negative frame
/// makes both the playback range. "This object can not be copied!" and
/// false when the object is not exchanged whole.
bool describeObject(MDagPath path, comm::CSceneObjectNode& node, std::int32_t firstFrame,
                    std::int32_t lastFrame);
} // namespace maya
