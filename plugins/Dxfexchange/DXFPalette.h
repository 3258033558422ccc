// The drawing colours of DXF files: the 256 colour numbers of the AutoCAD
// Color Index as RGB, and how a colour number read from a file is brought
// into that range; the number nearest a colour.
#pragma once

#include "image/Colors.h"

namespace DXFExportImportModule
{
/// The colour number that stands for the entity's block.
constexpr int kColourByBlock = 0;
/// The colour number that stands for the entity's layer.
constexpr int kColourByLayer = 256;
/// White, the colour of a layer or an entity that gives none.
constexpr int kDefaultColour = 7;

/// The colour number 1 to 255 whose RGB lies nearest the colour.
int NearestColourNumber(const RGB_Color& colour);
/// The RGB of a colour number 0 to 255.
RGB_Color PaletteColour(int number);
/// A number outside 0 to 255 (a switched-off layer's is negative) becomes
/// its absolute value when that is 1 to 255, else white.
int PaletteNumber(int number);
} // namespace DXFExportImportModule
