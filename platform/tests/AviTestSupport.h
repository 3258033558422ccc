// Helpers of the AVI tests: temporary folders, standard tools, frames.
#pragma once

#include "platform/program/TestSupport.h"
#include "platform/vfw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace avitest
{
using mrvtest::HaveTool;
using mrvtest::ReadBytes;
using mrvtest::RunCommand;
using mrvtest::WriteBytes;

/// A scratch folder for one test's files.
struct TempDir : mrvtest::ScratchFolder
{
    TempDir() : mrvtest::ScratchFolder("mrv-avi-") {}
};

/// A new movie at path holding one empty video stream of rate frames a
/// second; false, with the failure recorded, where either is refused.
inline bool CreateVideoStream(const std::string& path, PAVIFILE* file, PAVISTREAM* stream,
                              DWORD rate = 10)
{
    *file = nullptr;
    *stream = nullptr;
    EXPECT_EQ(AVIFileOpenA(file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    if (!*file)
        return false;
    AVISTREAMINFOA si{};
    si.fccType = streamtypeVIDEO;
    si.dwScale = 1;
    si.dwRate = rate;
    EXPECT_EQ(AVIFileCreateStream(*file, stream, &si), AVIERR_OK);
    return *stream != nullptr;
}

inline int Stride(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

/// A picture as 24-bit BGR, top row first, no padding.
struct Picture
{
    int width = 0, height = 0;
    std::vector<BYTE> bgr;
    const BYTE* at(int x, int y) const { return &bgr[(size_t(y) * width + x) * 3]; }
};

/// The BGR picture of a bottom-up BI_RGB DIB of 8, 16 (555), 24 or 32 bits.
inline Picture FromDib(const BITMAPINFOHEADER* h, const BYTE* bits)
{
    Picture p;
    p.width = h->biWidth;
    p.height = std::abs(h->biHeight);
    p.bgr.resize(size_t(p.width) * p.height * 3);
    const auto* colours =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h) + h->biSize);
    int stride = Stride(p.width, h->biBitCount);
    for (int y = 0; y < p.height; ++y)
    {
        const BYTE* row = bits + size_t(stride) * (h->biHeight > 0 ? p.height - 1 - y : y);
        for (int x = 0; x < p.width; ++x)
        {
            BYTE* o = &p.bgr[(size_t(y) * p.width + x) * 3];
            switch (h->biBitCount)
            {
            case 8:
                o[0] = colours[row[x]].rgbBlue;
                o[1] = colours[row[x]].rgbGreen;
                o[2] = colours[row[x]].rgbRed;
                break;
            case 16:
            {
                unsigned v = unsigned(row[2 * x] | (row[2 * x + 1] << 8));
                auto five = [](unsigned c) { return BYTE((c << 3) | (c >> 2)); };
                o[0] = five(v & 31), o[1] = five((v >> 5) & 31), o[2] = five((v >> 10) & 31);
                break;
            }
            default:
                std::memcpy(o, row + x * (h->biBitCount / 8), 3);
                break;
            }
        }
    }
    return p;
}

/// The frame of a packed DIB as AVIStreamGetFrame returns it.
inline Picture FromPackedDib(const void* packed)
{
    auto* h = static_cast<const BITMAPINFOHEADER*>(packed);
    DWORD colours = h->biBitCount <= 8 ? (h->biClrUsed ? h->biClrUsed : 1u << h->biBitCount) : 0;
    return FromDib(h, static_cast<const BYTE*>(packed) + h->biSize + 4 * colours);
}

/// Largest difference of any channel.
inline int MaxDifference(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height)
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i)
        most = std::max(most, std::abs(int(a.bgr[i]) - int(b.bgr[i])));
    return most;
}

/// Mean absolute difference over all channels.
inline double MeanDifference(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.bgr.empty())
        return 256;
    double sum = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i)
        sum += std::abs(int(a.bgr[i]) - int(b.bgr[i]));
    return sum / double(a.bgr.size());
}

/// Every frame of a movie decoded by ffmpeg as BGR pictures.
inline std::vector<Picture> FfmpegFrames(const std::string& path, int width, int height)
{
    std::string raw;
    bool ok = RunCommand("ffmpeg -v error -i \"" + path + "\" -f rawvideo -pix_fmt bgr24 -", &raw);
    std::vector<Picture> frames;
    size_t size = size_t(width) * height * 3;
    if (!ok || size == 0)
        return frames;
    for (size_t at = 0; at + size <= raw.size(); at += size)
    {
        Picture p;
        p.width = width, p.height = height;
        p.bgr.assign(raw.begin() + long(at), raw.begin() + long(at + size));
        frames.push_back(std::move(p));
    }
    return frames;
}

/// A smooth picture that changes from frame to frame.
inline Picture TestPicture(int width, int height, int frame)
{
    Picture p;
    p.width = width, p.height = height;
    p.bgr.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            BYTE* o = &p.bgr[(size_t(y) * width + x) * 3];
            o[0] = BYTE((x * 255) / std::max(1, width - 1));
            o[1] = BYTE((y * 255) / std::max(1, height - 1));
            o[2] = BYTE(std::min(255, frame * 30 + (x + y) * 2));
        }
    return p;
}

/// Every frame of a video stream read through AVIStreamGetFrame in order.
inline std::vector<Picture> ReadAllFrames(const std::string& path, int bits = 24)
{
    std::vector<Picture> frames;
    PAVIFILE file = nullptr;
    if (AVIFileOpenA(&file, path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK)
        return frames;
    PAVISTREAM stream = nullptr;
    if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) == AVIERR_OK)
    {
        BITMAPINFOHEADER want{};
        want.biSize = sizeof want;
        want.biBitCount = WORD(bits);
        want.biCompression = BI_RGB;
        PGETFRAME frames_ = AVIStreamGetFrameOpen(stream, &want);
        if (frames_)
        {
            for (LONG n = 0; n < AVIStreamLength(stream); ++n)
            {
                void* dib = AVIStreamGetFrame(frames_, n);
                if (!dib)
                    break;
                frames.push_back(FromPackedDib(dib));
            }
            AVIStreamGetFrameClose(frames_);
        }
        AVIStreamRelease(stream);
    }
    AVIFileRelease(file);
    return frames;
}
} // namespace avitest
