// The outside tools the DXF tests check against: ezdxf (Debian's
// python3-ezdxf, run by the system's python3) writes fixtures and audits
// what we write, and `assimp info` counts the faces it reads.
#pragma once

#include "platform/program/TestSupport.h"

#include <sstream>
#include <string>

namespace dxftest
{
inline const std::string kPython = "/usr/bin/python3";

/// Whether ezdxf can be imported; empty when it can, else why not.
inline std::string EzdxfMissing()
{
    return mrvtest::RunCommand(kPython + " -c \"import ezdxf\"") ? std::string()
                                                                 : "python3-ezdxf is missing";
}

/// Runs the script (ezdxf imported as `ezdxf`, the folder's files named
/// by `path(name)`) in the folder; its output, or false when it failed.
inline bool Ezdxf(const mrvtest::ScratchFolder& folder, const std::string& body,
                  std::string* output = nullptr)
{
    const std::string script = folder.file("ezdxf-script.py");
    mrvtest::WriteText(script, std::string("import ezdxf, os, sys\n") +
                                   "def path(name):\n    return os.path.join('" + folder.path() +
                                   "', name)\n" + body);
    std::string printed;
    const bool ran = mrvtest::RunCommand(kPython + " " + mrvtest::QuoteArgument(script), &printed);
    if (output)
        *output = printed;
    return ran;
}

/// The faces of the meshes `assimp info` reads from the file (it takes a
/// polyface with hidden edges for lines, face for face); -1 when it
/// cannot read it.
inline long AssimpFaces(const std::string& path)
{
    std::string info;
    if (!mrvtest::RunCommand("assimp info " + mrvtest::QuoteArgument(path), &info))
        return -1;
    std::istringstream lines(info.substr(info.find("Meshes:  (name)") == std::string::npos
                                             ? info.size()
                                             : info.find("Meshes:  (name)")));
    long faces = 0;
    for (std::string line; std::getline(lines, line);)
    {
        const size_t slash = line.rfind('/');
        const size_t bar = line.find('|');
        // A mesh's row: "    0 (name): [vertices / bones / faces | types]".
        if (line.find("): [") == std::string::npos || slash == std::string::npos ||
            bar == std::string::npos || bar < slash)
            continue;
        faces += std::stol(line.substr(slash + 1, bar - slash - 1));
    }
    return faces;
}
} // namespace dxftest
