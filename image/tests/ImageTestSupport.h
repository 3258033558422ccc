// Helpers shared by the sequence, movie and tool tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/program/TestSupport.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace imgtest
{
/// A fresh folder under the temporary folder, removed with its files at the end.
class TempDir : public mrvtest::ScratchFolder
{
public:
    explicit TempDir(const char* stem = "mrv_img2_") : mrvtest::ScratchFolder(stem) {}
};

using mrvtest::HaveTool;
using mrvtest::ReadBytes;
using mrvtest::RunCommand;
using mrvtest::WriteBytes;

/// Stream facts of a movie's first video stream as ffprobe reports them.
inline std::map<std::string, std::string> Probe(const std::string& path)
{
    std::string out;
    RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
               "stream=codec_name,width,height,nb_read_frames,r_frame_rate,pix_fmt "
               "-of default=noprint_wrappers=1 \"" +
                   path + "\"",
               &out);
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

/// Every frame of a movie as ffmpeg decodes it: blue, green, red bytes,
/// top row first, no padding.
inline std::vector<std::vector<unsigned char>> FfmpegFrames(const std::string& path, int width,
                                                            int height)
{
    std::string raw;
    std::vector<std::vector<unsigned char>> frames;
    if (!RunCommand("ffmpeg -v error -i \"" + path + "\" -f rawvideo -pix_fmt bgr24 -", &raw))
        return frames;
    const size_t size = size_t(width) * size_t(height) * 3;
    for (size_t at = 0; size && at + size <= raw.size(); at += size)
        frames.emplace_back(raw.begin() + long(at), raw.begin() + long(at + size));
    return frames;
}
} // namespace imgtest
