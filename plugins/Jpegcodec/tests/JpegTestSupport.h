// Helpers of the JPEG codec tests: the plug-in loaded from the program
// folder, pictures, JPEG segments cut and put together, files made by
// libjpeg itself, and the standard tools.
#pragma once

#include <gtest/gtest.h>

#include "base/GFile.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/program/TestSupport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace jpgtest
{
using CodecPtr = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

/// The codec the image library picks for a ".jpg" file name.
CodecPtr Codec();
/// A symbol of the loaded plug-in, null when absent.
void* PluginSymbol(const char* name);

/// A smooth picture with edges and fine detail, as photographs have.
PixelMap PhotoLike(int width, int height);
/// Blue, green, red bytes of every pixel, top row first.
std::vector<unsigned char> Pixels(const PixelMap& map);

/// Writes with the plug-in; empty when write_image answered false.
std::string Encode(const AbstractImage& image);
/// Reads with the plug-in into an RGB map; false when read_part refused.
bool Decode(const std::string& bytes, PixelMap& map, GPoint origin = GPoint(0, 0),
            GPoint size = GPoint(-1, -1));

/// Bytes of a file made by libjpeg from `components` bytes per pixel given
/// in `in` space, coded in `coded` space with 1x1 sampling.
std::string LibJpeg(const std::vector<unsigned char>& pixels, int width, int height, int components,
                    int in, int coded, int quality, bool progressive = false);

/// The marker segments of a file up to and with the scan header; `data` is
/// everything after it.
struct Segment
{
    int marker = 0;
    std::string payload; // without the length
};
struct Segments
{
    std::vector<Segment> list;
    std::string data;
    int find(int marker) const;
};
Segments Split(const std::string& jpeg);
std::string Join(const Segments& s);

/// A PPM (P6) or PGM (P5) file as blue, green, red bytes.
bool ReadPnm(const std::string& path, int& width, int& height, std::vector<unsigned char>& bgr);
bool WritePpm(const std::string& path, const PixelMap& map);
/// Runs a command line through the shell; its output and errors together.
bool Shell(const std::string& command, std::string* output);

/// Peak signal-to-noise ratio of two pictures of one size, in dB.
double Psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
int MaxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
} // namespace jpgtest
