// PixelMapTools: loading and saving pictures, resizing, bilinear sampling
// for texture look-ups, averaging along a line, black-and-white masks, and
// image sequences from file names (numbered series, AVI and FLIC files).
//
// Sampling coordinates u, v run from 0 to 1 across a map: u = 0 is the
// centre of column 0 and u = 1 the centre of the last column; v likewise
// from the top row. Float colours are 0 to 1 per channel.
#pragma once

#include "image/Colors.h"

class PixelMap;
class PixelMapLocation;
class PixelMapSequence;
class Vector2D;

class PixelMapTools
{
public:
    /// A picture file read by a codec (plain or deflate-compressed), or a
    /// stored PixelMap object; null when nothing could be read.
    static PixelMap* LoadFromFile(const char* file);
    /// The file (after redirection) read as the image class its codec
    /// names (a depth picture comes back as the renderer's depth buffer);
    /// null when nothing could be read.
    static PixelMap* LoadFromFilePixelMapOrZBF(const char* file);
    /// Writes with the codec the extension calls for (its options asked
    /// first when `ask`). An existing file is replaced only by a complete
    /// new one; false when no codec fits, the options are declined or
    /// writing fails.
    static bool SaveToFile(const PixelMap* map, const char* file, bool ask);
    static bool SaveToFile(const PixelMap& map, const char* file, bool ask);

    /// A new map of the size with src's format and palette, filled by the
    /// next function.
    static PixelMap* Resize(const PixelMap& src, long width, long height, bool fast);
    /// Same size: a copy. Otherwise, for a destination of positive size:
    /// nearest neighbour when fast and both formats are equal, else the
    /// exact area average.
    static void Resize(const PixelMap& src, PixelMap& dst, bool fast);

    /// The four sample positions and weights around (u, v); with wrap the
    /// positions go round the map's edges.
    static void BilinearCoeff(int w, int h, float u, float v, int& x0, int& y0, int& x1, int& y1,
                              float& w00, float& w10, float& w01, float& w11, bool wrap)
    {
        const float x = float(w - 1) * u;
        const float y = float(float(h - 1) * v);
        x0 = int(x);
        y0 = int(y);
        // The fractions belong to the unwrapped positions.
        const float fx = x - float(x0);
        const float fy = y - float(y0);
        if (wrap && w != 0 && h != 0)
        {
            x0 %= w;
            if (x0 < 0)
                x0 += w;
            y0 %= h;
            if (y0 < 0)
                y0 += h;
        }
        x1 = x0 + 1;
        y1 = y0 + 1;
        if (x1 == w)
            x1 = 0;
        if (y1 == h)
            y1 = 0;
        w11 = fx * fy;
        w00 = (1.0f - fy) * (1.0f - fx);
        w10 = fx - w11;
        w01 = fy - w11;
    }
    static GFColor BilinearApproximation(const PixelMap& m, float u, float v, bool wrap);
    /// With alpha (0 to 1) out; with transparent, an alpha of 1 takes a
    /// corner out of the colour.
    static GFColor BilinearApproximation(const PixelMap& m, float u, float v, float& alpha,
                                         bool wrap, bool transparent);
    static GFColor BilinearApproximation(const GFColor& c00, float a00, const GFColor& c10,
                                         float a10, const GFColor& c01, float a01,
                                         const GFColor& c11, float a11, float w00, float w10,
                                         float w01, float w11, float& alpha, bool transparent);
    /// The bilinear values one pixel to the left, right, above and below.
    static void BilinearApproximation4(const PixelMap& m, float u, float v, GFColor& left,
                                       GFColor& right, GFColor& up, GFColor& down, bool wrap);
    static void BilinearApproximation4(const PixelMap& m, float u, float v, GFColor& left,
                                       float& a_left, GFColor& right, float& a_right, GFColor& up,
                                       float& a_up, GFColor& down, float& a_down, bool wrap,
                                       bool transparent);

    /// The mean of n + 1 bilinear samples from b to a (pixel coordinates).
    static GFColor AverageAlongLine(PixelMap* m, const Vector2D& a, const Vector2D& b, int n);
    /// A copy in which every pixel that is not black is white.
    static PixelMap* ConvertToMask(const PixelMap& src);

    /// "avi": an AVI sequence; "fli", "flc": a FLIC sequence; otherwise the
    /// numbered series the file belongs to (files differing only in the
    /// digits before the extension, found without regard to case), with
    /// the missing numbers added when fill_gaps. Null when there is none.
    static PixelMapSequence* GetSequence(const char* file, bool fill_gaps);
    /// The location gets the sequence (null too) and the file's position in
    /// the series (its index is kept when the file is not in one); false
    /// when no sequence could be made.
    static bool GetSequence(const char* file, PixelMapLocation& location, bool fill_gaps);

    /// Gaps larger than this many frames are not filled.
    static constexpr long MaxFilledFrames = 100000;

private:
    static PixelMapSequence* MakeSequence(const char* file, bool fill_gaps, long* position);
};
