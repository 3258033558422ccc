// The ZBF plug-in's depth files: the settings of a composer or saver, the
// file name of a frame, and reading, composing and writing the files
// through the one ZBF image code of the link (hostlink/mix/).
//
// Depth files opened as images, composed into rendered frames by depth and saved with each frame,
// on Layout's older plug-in interface. It reads and writes them through the one ZBF image code of
// `mix/`, linked statically, and nothing else of the link.
#pragma once

#include "hostsdk/lightwave/include/LWOlderServers.h"

#include <cstdint>
#include <string>

namespace zbf
{
constexpr std::size_t kNameBytes = 1024;

enum FileType : std::int32_t
{
    kNoFile = 0,
    kStaticFile = 1,
    kSeriesFile = 2,
};

/// A composer's or saver's settings, 1028 bytes.
struct Settings
{
    char name[kNameBytes] = {};
    std::int32_t type = kSeriesFile;
};
static_assert(sizeof(Settings) == 1028, "the settings are 1028 bytes");

/// The file of the frame: none, the name, or the name numbered "%04i"
/// before its last dot.
std::string FrameFileName(const Settings& settings, int frame);

/// The loader's work: 0 loaded, 1 not a readable ZBF file.
int LoadImage(LWImageLoaderLocal& local);
/// The nearer of each rendered pixel and the file's wins; the image
/// passes through when the file cannot be used. `offset` is taken from
/// LightWave's depths.
void Compose(const std::string& file, double offset, const LWFilterAccess& access);
/// Passes the image through and writes it with its depths; false (and no
/// file) when it could not be written whole.
bool Save(const std::string& file, double offset, const LWFilterAccess& access);
} // namespace zbf
