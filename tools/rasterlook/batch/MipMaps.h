// The mip-map generator's work: square copies of one image at the chosen
// sizes from 512 down to 4, named after the output file ("tree.tga" gives
// "tree_64.tga"), a key colour first turned into alpha and its fringe taken
// out of the half-transparent edges that resizing leaves.
#pragma once

#include "base/GFile.h"
#include "image/Colors.h"

#include <array>
#include <vector>

class PixelMap;

struct MipMapSettings
{
    /// The sizes in the order they are written: 512, 256, ... 4.
    static constexpr int kSizes = 8;
    static constexpr int kLargest = 512;

    bool keyToAlpha = false;
    bool unpremultiply = true;
    RGB_Color key{0, 0, 0};
    /// 128 to 4 by default.
    std::array<bool, kSizes> sizes{false, false, true, true, true, true, true, true};
};

class MipMaps
{
public:
    /// The name of the place's size: the output without its extension,
    /// "_<size>." and the extension.
    static GFile OutputName(const GFile& output, int place);
    /// Writes the maps of the 32-bit input (its alpha set first, in place);
    /// the names written, or, when one could not be written, `failed` names
    /// it and the run ends there. The codecs' options are asked at the first
    /// place when `ask`.
    static std::vector<GFile> Generate(PixelMap& input, const GFile& output,
                                       const MipMapSettings& settings, bool ask, GFile* failed);
    /// Alpha (an opacity, as the files keep it) from the key colour: 0
    /// exactly on it, else 255; without the key, an image that is clear
    /// everywhere becomes opaque.
    static void SetAlpha(PixelMap& image, const MipMapSettings& settings);
    /// Each colour of a half-transparent pixel back from its blend with the
    /// key colour, clamped to 0 .. 255; the key colour where it is clear.
    static void Unpremultiply(PixelMap& image, const RGB_Color& key);
};
