// OBJ fixtures written by `assimp export` from assimp's test models: the
// cube model, why a fixture cannot be written here (empty when it can) and
// the export itself.
#pragma once

#include "platform/program/TestSupport.h"

#include <filesystem>
#include <string>

namespace objtest
{
inline const std::string kAssimpCube = "/usr/share/assimp/models/3DS/RotatingCube.3DS";

inline std::string AssimpMissing(const std::string& model)
{
    return mrvtest::HaveTool("assimp") && std::filesystem::exists(model)
               ? std::string()
               : "assimp or its test models are missing";
}

/// The model written as an OBJ file (with its MTL) at the path.
inline bool AssimpExport(const std::string& model, const std::string& path)
{
    return mrvtest::RunCommand("assimp export " + mrvtest::QuoteArgument(model) + " " +
                               mrvtest::QuoteArgument(path));
}
} // namespace objtest
