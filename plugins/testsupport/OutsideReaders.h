// What an outside reader makes of a file the exchange plug-ins write:
// `assimp info` (Debian's assimp-utils) read into its counts, the names of
// its materials and of the nodes of its hierarchy.
#pragma once

#include "platform/program/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace exchangetest
{
struct AssimpInfo
{
    /// Whether assimp read the file.
    bool read = false;
    long meshes = 0, faces = 0, materials = 0, cameras = 0, lights = 0;
    std::vector<std::string> material_names;
    /// The nodes of the hierarchy below its root, depth first, and the
    /// parent of each ("" under the root).
    std::vector<std::string> nodes, parents;
    std::string text;
};

/// The number after "<label>:" at the start of a line of the text; 0 when
/// there is none.
inline long AssimpCount(const std::string& text, const std::string& label)
{
    const size_t at = text.find("\n" + label + ":");
    return at == std::string::npos ? 0 : std::stol(text.substr(at + label.size() + 2));
}

inline AssimpInfo ReadWithAssimp(const std::string& path)
{
    AssimpInfo info;
    info.read = mrvtest::RunCommand("assimp info " + mrvtest::QuoteArgument(path), &info.text);
    if (!info.read)
        return info;
    const std::string& t = info.text;
    info.meshes = AssimpCount(t, "Meshes");
    info.faces = AssimpCount(t, "Faces");
    info.materials = AssimpCount(t, "Materials");
    info.cameras = AssimpCount(t, "Cameras");
    info.lights = AssimpCount(t, "Lights");
    std::istringstream lines(t);
    enum
    {
        Other,
        Materials,
        Nodes
    } section = Other;
    bool root = false;
    std::vector<std::string> above;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("Named Materials:", 0) == 0)
            section = Materials;
        else if (line.rfind("Node hierarchy:", 0) == 0)
            section = Nodes, root = true;
        else if (line.empty() || (line[0] != ' ' && section == Materials))
            section = line.empty() ? section : Other;
        else if (section == Materials && line.rfind("    '", 0) == 0)
            info.material_names.push_back(line.substr(5, line.find('\'', 5) - 5));
        else if (section == Nodes && root)
            root = false; // the root node
        else if (section == Nodes)
        {
            // "├╴name (mesh 0)" under branches drawn with "│ ", two
            // characters a level.
            const std::string branch = "\u2574";
            const size_t at = line.find(branch);
            if (at == std::string::npos)
                continue;
            std::string name = line.substr(at + branch.size());
            if (const size_t mesh = name.rfind(" (mesh"); mesh != std::string::npos)
                name.erase(mesh);
            size_t columns = 0;
            for (size_t i = 0; i < at; ++i)
                columns += (uint8_t(line[i]) & 0xC0) != 0x80 ? 1 : 0;
            const size_t depth = columns / 2;
            above.resize(std::min(above.size(), depth));
            info.parents.push_back(above.empty() ? std::string() : above.back());
            info.nodes.push_back(name);
            above.push_back(name);
        }
    }
    return info;
}
} // namespace exchangetest
