// The stand-in Layout's reader of LWO2 object files: one layer of points
// and face polygons, read from the chunks FORM, LWO2, TAGS, LAYR, PNTS,
// BBOX, POLS, PTAG and SURF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lwsim
{
struct ObjectFile
{
    std::vector<std::array<float, 3>> points;
    /// Each polygon's corners as indices into the points.
    std::vector<std::vector<std::uint32_t>> polygons;
    std::vector<std::string> tags;
    std::array<float, 6> box{};
};

/// Reads the file; false with `error` when it is no LWO2 file of that
/// layout or a chunk runs past its end.
bool ReadObjectFile(const std::string& path, ObjectFile& object, std::string& error);
} // namespace lwsim
