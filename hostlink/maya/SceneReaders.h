// The readers of Maya's objects for the application: one a kind, each
// making a description from a transform's path, sampled over the playback
// range. None when the object cannot be read.
#pragma once

#include "hostlink/comm/SceneObjectDesc.h"
#include "hostsdk/maya/include/MDagPath.h"

#include <optional>

namespace maya
{
using Description = std::optional<comm::SceneObjectDesc>;

Description defineCamera(const MDagPath& path, bool topLevel);
Description defineOmniLight(const MDagPath& path, bool topLevel);
Description defineSpotlight(const MDagPath& path, bool topLevel);
Description defineParallelLight(const MDagPath& path, bool topLevel);
Description defineMesh(const MDagPath& path, bool topLevel);
/// A group as a Null Object; another shape as a box-shaped mesh.
Description defineBoxOrGroup(const MDagPath& path, bool topLevel, bool group);
/// The reader of the object kind; none for a kind without one.
Description defineObject(int kind, const MDagPath& path, bool topLevel, bool group);
} // namespace maya
