// Helpers shared by the sequence, movie and tool tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace imgtest
{
/// A folder removed with its files at the end.
class TempDir
{
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mrv_img2_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        m_path = mkdtemp(buffer.data()) ? buffer.data() : "";
    }
    ~TempDir()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// Standard output of a command; false when it failed.
inline bool RunCommand(const std::string& command, std::string* output = nullptr)
{
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return false;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    const int status = pclose(p);
    if (output)
        *output = text;
    return status == 0;
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace imgtest

#include <map>
#include <sstream>

namespace imgtest
{
/// Stream facts of a movie's first video stream as ffprobe reports them.
inline std::map<std::string, std::string> Probe(const std::string& path)
{
    std::string out;
    RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
               "stream=codec_name,width,height,nb_read_frames,r_frame_rate,pix_fmt "
               "-of default=noprint_wrappers=1 '" +
                   path + "'",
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
    if (!RunCommand("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt bgr24 -", &raw))
        return frames;
    const size_t size = size_t(width) * size_t(height) * 3;
    for (size_t at = 0; size && at + size <= raw.size(); at += size)
        frames.emplace_back(raw.begin() + long(at), raw.begin() + long(at + size));
    return frames;
}
} // namespace imgtest
