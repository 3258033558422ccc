// Helpers shared by the sequence, movie and tool tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/processes.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace imgtest
{
/// A fresh folder under the temporary folder, removed with its files at the end.
class TempDir
{
public:
    explicit TempDir(const char* stem = "mrv_img2_")
    {
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        for (int i = 0; i < 100 && m_path.empty() && !ec; ++i)
        {
            std::filesystem::path candidate = base / (stem + std::to_string(GetCurrentProcessId()) +
                                                      "_" + std::to_string(counter.fetch_add(1)));
            if (std::filesystem::create_directory(candidate, ec))
                m_path = candidate.string();
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// Whether a program is found in the folders of PATH.
inline bool HaveTool(const char* tool)
{
    char buffer[32768];
    DWORD n = GetEnvironmentVariableA("PATH", buffer, sizeof buffer);
    std::string path = n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find_first_of(":;", start);
        if (end == std::string::npos)
            end = path.size();
        std::string folder = path.substr(start, end - start);
        std::error_code ec;
        if (!folder.empty() && std::filesystem::is_regular_file(folder + "/" + tool, ec))
            return true;
        start = end + 1;
    }
    return false;
}

/// Runs a command line (arguments split as CreateProcessA does: blanks
/// separate, double quotes group) without a shell; `output` gets its
/// standard output. False when it could not start or ended with an error.
inline bool RunCommand(const std::string& command, std::string* output = nullptr)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    PROCESS_INFORMATION process{};
    std::string line = command;
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string text;
    char buffer[65536];
    DWORD n = 0;
    while (started && ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    CloseHandle(readEnd);
    if (output)
        *output = text;
    if (!started)
        return false;
    DWORD code = 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return code == 0;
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
