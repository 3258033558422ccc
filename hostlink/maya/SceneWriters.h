// The application's objects into Maya: Set Object (109) creates or
// updates a camera, light, mesh or group with its children and keys it
// over the playback range, Remove Object (110) deletes one, and a single
// key frame of a transform (208). All of it runs on Maya's main thread.
#pragma once

#include "hostlink/comm/protocol/NameList.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "hostsdk/maya/include/MDagPath.h"

#include <cstdint>

namespace maya
{
/// What a writer is asked to do.
enum TransferFlags
{
    kCreate = 1,      // a new Maya node rather than the one found
    kUnderParent = 2, // placed below the parent path given
    kTopLevel = 4,    // the top of the transfer, not a child sent with it
};

/// Creates the node below the named parent (at world level for no name),
/// or updates the named object; false when the name is not found, the
/// kind has no writer, or the object cannot be made.
bool OnSetObject(const comm::CNameList& names, const comm::CSceneObjectNode& node, bool create);
/// Deletes the named object; false when it is not found.
bool OnRemoveObject(const comm::CNameList& names);
/// Keys the transform of the node's object at the frame from its
/// "WCSMatrix" and describes the object into the node again; false when
/// the object is not found.
bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame);

/// The writer of the kind, which creates the object (the path is then
/// the new transform's) or updates the one the path names; false when it
/// cannot, or for a kind without a writer.
bool writeObject(const comm::SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object,
                 int flags);
/// One key at the frame on each of the nine channels of the transform,
/// from the matrix; nothing outside the playback range.
void setOneKeyFrame(const MDagPath& object, const comm::SceneObjectParam& matrix,
                    std::int32_t frame);
} // namespace maya
