/*
 * Turns colour numbers into RGB through a table of 256 entries that is built on the first lookup
 * and then kept. Entries 0 to 9 and 250 to 255 come from fixed lists; those between are computed
 * as 24 hues of ten shades each. Lookups first bring the number into range, and the search for the
 * nearest colour goes through the same lookup.
 */
#include "plugins/Dxfexchange/DXFPalette.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace DXFExportImportModule
{
namespace
{
constexpr int kFirstHue = 10;
constexpr int kLastHue = 249;
constexpr int kShadesPerHue = 10;
constexpr double kHueStep = 15.0;
// Each value serves two neighbouring offsets, the full shade and its paler twin.
constexpr int kShades[] = {255, 165, 127, 76, 38};
constexpr unsigned char kFirstTen[10][3] = {
    {0, 0, 0},   {250, 0, 0},   {250, 250, 0},   {0, 250, 0},     {0, 250, 250},
    {0, 0, 250}, {250, 0, 250}, {250, 250, 250}, {135, 135, 135}, {203, 203, 203}};
constexpr unsigned char kGreys[] = {84, 118, 152, 186, 220, 255};

/// The share of red, green and blue of a hue at full value.
std::array<double, 3> HueShares(double degrees)
{
    // The circle is cut into six sectors of 60 degrees, f being the way through one: 45 degrees
    // gives sector 0 and f 0.75, so the shares are 1, 0.75 and 0.
    const double sector = degrees / 60.0;
    const int whole = int(sector);
    const double f = sector - whole;
    switch (whole % 6)
    {
    case 0:
        return {1, f, 0};
    case 1:
        return {1 - f, 1, 0};
    case 2:
        return {0, 1, f};
    case 3:
        return {0, 1 - f, 1};
    case 4:
        return {f, 0, 1};
    default:
        return {1, 0, 1 - f};
    }
}

std::array<RGB_Color, 256> BuildPalette()
{
    std::array<RGB_Color, 256> palette;
    for (int i = 0; i < 10; ++i)
        palette[size_t(i)] = RGB_Color(kFirstTen[i][0], kFirstTen[i][1], kFirstTen[i][2]);
    for (int i = kFirstHue; i <= kLastHue; ++i)
    {
        const int offset = (i - kFirstHue) % kShadesPerHue;
        // Integer division gives the hue. Number 34 has offset 4 and hue 2, 30 degrees, with
        // shares 1, 0.5, 0 and shade 127: RGB 127, 63, 0. Number 35 is its pale twin: 127, 95, 63.
        const auto shares = HueShares(kHueStep * ((i - kFirstHue) / kShadesPerHue));
        const double shade = kShades[offset / 2];
        // Odd offsets pale the shade half-way towards its grey.
        const bool pale = offset % 2 != 0;
        unsigned char c[3];
        for (size_t k = 0; k < 3; ++k)
            c[k] = (unsigned char)(std::trunc(shade * (pale ? 0.5 + 0.5 * shares[k] : shares[k])));
        palette[size_t(i)] = RGB_Color(c[0], c[1], c[2]);
    }
    for (int i = 0; i < 6; ++i)
        palette[size_t(kLastHue + 1 + i)] = RGB_Color(kGreys[i], kGreys[i], kGreys[i]);
    return palette;
}
} // namespace

RGB_Color PaletteColour(int number)
{
    static const std::array<RGB_Color, 256> palette = BuildPalette();
    return palette[size_t(PaletteNumber(number))];
}

int NearestColourNumber(const RGB_Color& colour)
{
    int nearest = kDefaultColour;
    long best = -1;
    // Number 0 is left out because it stands for the block's colour. Only a smaller distance
    // replaces the best, so of equal ones the lowest number wins.
    for (int number = 1; number <= 255; ++number)
    {
        const RGB_Color c = PaletteColour(number);
        const long dr = long(c.red) - colour.red, dg = long(c.green) - colour.green,
                   db = long(c.blue) - colour.blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (best < 0 || distance < best)
            best = distance, nearest = number;
    }
    return nearest;
}

int PaletteNumber(int number)
{
    if (number >= 0 && number <= 255)
        return number;
    // For example -3 becomes 3, while 256 and -300 become 7.
    const long magnitude = std::labs(long(number));
    return magnitude >= 1 && magnitude <= 255 ? int(magnitude) : kDefaultColour;
}
} // namespace DXFExportImportModule
