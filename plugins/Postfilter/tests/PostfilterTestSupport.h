// Pictures and helpers of the post filters' tests.
#pragma once

#include "render/Z_Buffer.h"

#include <string>

namespace pftest
{
/// Grey ramps: red along x, green along y, blue across both.
Z_Buffer Ramp(int width, int height);
/// Smooth colour waves with a hard-edged disc of fine texture.
Z_Buffer PhotoLike(int width, int height);
/// The picture's red, green and blue bytes, row by row from the top.
std::string RGBBytes(const Z_Buffer& z);
/// The picture after ImageMagick's `convert` with the operators given, as
/// RGBBytes; empty when ImageMagick failed.
std::string ThroughImageMagick(const Z_Buffer& z, const std::string& operators);
bool HaveImageMagick();
/// The largest difference of two byte strings of one length over the
/// pixels (x, y) with border <= x < width - border, likewise y.
int LargestDifference(const std::string& a, const std::string& b, int width, int height,
                      int border = 0);
} // namespace pftest
