// What an outside reader makes of a file the exchange plug-ins write:
// `assimp info` (Debian's assimp-utils) read into its counts, the names of
// its materials and of the nodes of its hierarchy; and what an "LWOB"
// reader that checks its file would refuse in it.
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

/// What an "LWOB" reader that checks its file refuses in it: chunks that
/// run past the form, polygons naming a point or surface that the file
/// lacks, surfaces not listed; empty for a sound file.
inline std::string LWOBProblems(const std::string& path)
{
    const std::string b = mrvtest::ReadText(path);
    const auto u4 = [&](size_t at)
    {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
               uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    };
    const auto u2 = [&](size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); };
    if (b.size() < 12 || b.compare(0, 4, "FORM") != 0 || b.compare(8, 4, "LWOB") != 0 ||
        u4(4) + 8 != b.size())
        return "not an LWOB form";
    std::vector<std::string> listed, described;
    size_t points = 0;
    std::vector<int> surfaces;
    std::string problems;
    for (size_t at = 12; at < b.size();)
    {
        if (at + 8 > b.size() || at + 8 + u4(at + 4) > b.size())
            return "a chunk runs past the form";
        const std::string id = b.substr(at, 4);
        const size_t start = at + 8, end = start + u4(at + 4);
        if (id == "PNTS")
            points = (end - start) / 12;
        else if (id == "SRFS" || id == "SURF")
            for (size_t s = start; s < end;)
            {
                const std::string name = b.c_str() + s;
                (id == "SRFS" ? listed : described).push_back(name);
                s += (name.size() + 2) & ~size_t(1);
                if (id == "SURF")
                    break;
            }
        else if (id == "POLS")
            for (size_t p = start; p + 2 <= end;)
            {
                const size_t n = u2(p);
                for (size_t k = 0; k < n; ++k)
                    if (u2(p + 2 + 2 * k) >= points)
                        problems += "a polygon names a missing point\n";
                surfaces.push_back(int16_t(u2(p + 2 + 2 * n)));
                p += 4 + 2 * n;
            }
        at = end + (end & 1);
    }
    for (int surface : surfaces)
        if (surface < 1 || size_t(surface) > listed.size())
            problems += "a polygon names surface " + std::to_string(surface) + " of " +
                        std::to_string(listed.size()) + "\n";
    for (const std::string& name : described)
        if (std::find(listed.begin(), listed.end(), name) == listed.end())
            problems += "surface " + name + " is not listed\n";
    return problems;
}
} // namespace exchangetest
