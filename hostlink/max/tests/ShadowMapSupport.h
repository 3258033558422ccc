// What the shadow-map tests share: light views, "SHMP" streams made byte
// by byte as the application lays them out, and the file dialog answered.
#pragma once

#include "hostlink/max/ShadowMaps.h"
#include "hostlink/max/tests/MaxLinkTestSupport.h"

#include "hostlink/mix/FileMapStream.h"

#include "platform/controls.h"
#include "platform/dlgs.h"

#include "base/pstream.h"

#include <cstring>
#include <string>
#include <vector>

namespace maxtest
{
/// A light 100 units above z = 0 looking down, its window 10 units wide,
/// n x n cells; perspective with a field of 0.5 radians.
inline ProjectorInfo LightView(bool perspective, int n)
{
    const CameraParameters_Info camera(Vector3D(0, 0, 100), Vector3D(0, 0, -1), Vector3D(0, 1, 0),
                                       10.0f, perspective ? 0.5f : 0.0f);
    return ProjectorInfo(camera.getViewportInfo(GPoint(n, n)), GPoint(n, n));
}

inline std::string ProjectorRecord(const ProjectorInfo& info)
{
    ompstream os;
    os << info;
    return std::string(os.buffer(), size_t(os.length()));
}
inline int ProjectorBytes(const ProjectorInfo& info)
{
    return int(ProjectorRecord(info).size());
}

template <class T> void Append(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
inline void Int32At(std::string& bytes, size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

struct StreamMap
{
    ProjectorInfo info;
    std::int32_t n;
    /// Row after row.
    std::vector<float> depths;
};

/// An "SHMP" stream of the maps.
inline std::string Shmp(const std::vector<StreamMap>& maps, double unit, std::int32_t header = 12)
{
    std::string bytes = "SHMP";
    Append(bytes, std::int32_t(1));
    Append(bytes, header);
    Append(bytes, unit);
    Append(bytes, std::int32_t(maps.size()));
    for (const StreamMap& m : maps)
    {
        const std::string record = ProjectorRecord(m.info);
        Append(bytes, std::int32_t(record.size()));
        bytes += record;
        Append(bytes, m.n);
        for (float d : m.depths)
            Append(bytes, d);
    }
    return bytes;
}

/// The maps of the bytes, read from a named mapping.
inline std::unique_ptr<LightShadowMapList> MapsOf(const std::string& bytes)
{
    static int made = 0;
    const std::string name =
        "maxlink-shm-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    mix::FileMapStream s(nullptr, mix::FileMapStream::Memory, std::uint32_t(bytes.size()),
                         name.c_str());
    if (s.Create() != mix::FileMapStream::NoError)
        return nullptr;
    s.WriteBlock(bytes.data(), std::uint32_t(bytes.size()));
    s.Seek(0, 0);
    return ReadShadowMaps(s, false);
}

/// The world point at raster position (u, v) seen at depth d (a parallel
/// projector).
inline Vector3D RasterPoint(const Projector& p, double u, double v, double d)
{
    const Vector3D o = p.pixelToWorld(0, 0);
    const Vector3D q = o + (p.pixelToWorld(1, 0) - o) * u + (p.pixelToWorld(0, 1) - o) * v;
    const Vector3D a = p.getWorldNormal();
    return q + a * ((d - p.getWorldDepth(q)) / a.sqlength());
}

/// Answers an open-file dialog once: the path typed and OK, or Cancel for
/// an empty path.
inline void AnswerFileDialog(HWND dialog, const std::string& path)
{
    const HWND name = GetDlgItem(dialog, edt1);
    if (!name || GetPropA(dialog, "answered"))
        return;
    SetPropA(dialog, "answered", HANDLE(1));
    if (!path.empty())
        SetWindowTextA(name, path.c_str());
    const int button = path.empty() ? IDCANCEL : IDOK;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 LPARAM(GetDlgItem(dialog, button)));
}
} // namespace maxtest
