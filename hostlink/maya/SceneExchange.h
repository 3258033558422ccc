// Maya's objects for the application: the object list (107) and the
// objects with their animation (108), run on Maya's main thread.
//
// The application lists Maya's objects (107: names and kinds) and fetches one with its descendants
// (108). An object is found by its path of names, each cleaned as a Maya name; it is described over
// Maya's playback range, Maya's time moving to every frame and back at the end, and a value that
// does not change is one key at the first frame. The top of a fetch carries its world matrix in the
// link's Z-up axes, its descendants their matrices relative to their parent. Cameras, point, spot
// and directional lights and meshes (their polygons split into triangles) go as themselves, groups
// as Null Objects, curves, surfaces and subdivision surfaces as box-shaped meshes. Nodes the link
// made are known by their "liaisonName". An object that cannot be sent whole (no exchangeable
// shape, a polygon of fewer than 3 vertices) shows "This object can not be copied!" and the
// application hears an error.
//
// Set Object (109) creates a camera, an omni, spot or parallel light, a mesh or a group below the
// named parent (at world level for no name), or updates the named object. A new node is named after
// the application's name (a taken name gets Maya's next digits), marked with "liaisonName" and its
// shape named "<name>Shape<digits>". Its transform is keyed at every frame of Maya's playback range
// from the application's world matrix in Maya's axes, taken into its parent's space when it is
// placed below one; a child sent with it keeps its matrix relative to its parent. An update cuts
// the old keys first; a mesh keeps its vertices. Lights key their colour and intensity, a spot
// light its cone (Falloff) and penumbra (Hotspot - Falloff). An update without a name, a name not
// found, or a kind without writer answers 1.
//
// Remove Object (110) deletes the named object.
//
// Set Key Frame (208) keys the named object's transform at one frame and answers the object as Maya
// now has it.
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
