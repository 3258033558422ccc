/*
 * Converts colours between 8-bit RGB and the HSV, YIQ and YUV models in integer arithmetic, copies
 * them from the Windows structs, and reads and writes them on object and text streams. RGB_Color
 * is the hub: each model converts only from and to it, so HSV to YUV takes two steps. Results are
 * rounded or cut to whole numbers, so a round trip may shift a channel slightly. Each stream
 * reader must take its fields in the order its writer uses, and that order differs between the two
 * kinds of stream for RGB: blue first in object streams, red first in text.
 */
#include "image/Colors.h"

#include "base/pstream.h"

#include <cstring>
#include <istream>
#include <ostream>

// The Windows structs hold blue, green, red first (a triple's three bytes,
// a quad's first three), the layout of our own colours.
RGB_Color::RGB_Color(const tagRGBTRIPLE& t)
{
    // Fills all three bytes of the base, which is otherwise left unset here. The copy relies on
    // SRGB_Color declaring blue, green, red in that order.
    std::memcpy(static_cast<SRGB_Color*>(this), reinterpret_cast<const unsigned char*>(&t), 3);
}

RGB_Color::RGB_Color(const tagRGBQUAD& q)
{
    std::memcpy(static_cast<SRGB_Color*>(this), reinterpret_cast<const unsigned char*>(&q), 3);
}

void RGBA_Color::rgbquad(const tagRGBQUAD& q)
{
    // Three bytes, not four: the quad's reserved byte must not end up in alpha.
    std::memcpy(static_cast<SRGBA_Color*>(this), reinterpret_cast<const unsigned char*>(&q), 3);
    alpha = 0;
}

void RGBA_Color::rgbtriple(const tagRGBTRIPLE& t)
{
    std::memcpy(static_cast<SRGBA_Color*>(this), reinterpret_cast<const unsigned char*>(&t), 3);
    alpha = 0;
}

// ---------------------------------------------------------------- HSV

HSV_Color::HSV_Color(const RGB_Color& c)
{
    const unsigned R = c.red, G = c.green, B = c.blue;
    unsigned V = R > G ? R : G;
    if (B > V)
        V = B;
    value = static_cast<unsigned char>(V);
    // Greys have no hue, and leaving here protects the divisions below: V is not 0 from here on,
    // and the largest and smallest channels differ.
    if (R == G && G == B)
    {
        hue = 0;
        saturation = 0;
        return;
    }
    unsigned m = R < G ? R : G;
    if (B < m)
        m = B;
    // Relates the smallest channel to the largest: for (200, 100, 50) it is 255 - 12750 / 200 =
    // 192.
    saturation = static_cast<unsigned char>(255 - (255 * m) / V);

    // The circle has six sectors of 256 steps. base is where the sector starts, d the largest
    // channel minus the smallest, and n / d how far into the sector the middle channel has moved.
    unsigned n, d, base;
    if (V == R)
    {
        if (G > B)
            n = G - B, d = R - B, base = 0;
        else
            n = R - B, d = R - G, base = 1280;
    }
    else if (V == G)
    {
        if (R > B)
            n = G - R, d = G - B, base = 256;
        else
            n = B - R, d = G - R, base = 512;
    }
    else
    {
        if (R < G)
            n = B - G, d = B - R, base = 768;
        else
            n = R - G, d = B - G, base = 1024;
    }
    // For (200, 100, 50) this is (12800 / 150 + 0) / 6 = 14. Pure red takes the last sector with n
    // equal to d, giving 1536 / 6 = 256, which the cast wraps to 0, the start of the circle.
    hue = static_cast<unsigned char>(((256 * n) / d + base) / 6);
}

HSV_Color::operator RGB_Color() const
{
    const unsigned H = hue, S = saturation, V = value;
    // Undoes the division by 6: hue 14 gives 84, so sector 0 with f = 84. Hue 255 gives 1530,
    // which is sector 5, the highest possible.
    const unsigned sector = (6 * H) / 256;
    const unsigned f = (6 * H) % 256;
    // p is the smallest channel; t climbs from p to V as f grows, while q falls from V to p. The
    // colour (14, 192, 200) gives p = 49 and t = 98, hence (200, 98, 49), close to the (200, 100,
    // 50) it came from.
    const unsigned p = ((255 - S) * V) / 255;
    const unsigned t = ((255 - f) * p + f * V) / 255;
    const unsigned q = (f * p + (255 - f) * V) / 255;
    auto rgb = [](unsigned r, unsigned g, unsigned b)
    {
        return RGB_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                         static_cast<unsigned char>(b));
    };
    switch (sector)
    {
    case 0:
        return rgb(V, t, p);
    case 1:
        return rgb(q, V, p);
    case 2:
        return rgb(p, V, t);
    case 3:
        return rgb(p, q, V);
    case 4:
        return rgb(t, p, V);
    default:
        return rgb(V, p, q);
    }
}

// ---------------------------------------------------------------- YIQ, YUV

namespace
{
// (sum + 500) / 1000 with division toward zero.
short Scaled(int sum)
{
    // Positive sums round to nearest, negative ones end nearer to zero: 1600 gives 2, but -1600
    // gives -1.
    return static_cast<short>((sum + 500) / 1000);
}

unsigned char ClampByte(int sum)
{
    // Clamped because a YIQ or YUV triple can describe a colour outside the RGB cube; a plain cast
    // would wrap it to an unrelated value.
    const int v = (sum + 500) / 1000;
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
} // namespace

YIQ_Color::YIQ_Color(const RGB_Color& c)
{
    const int R = c.red, G = c.green, B = c.blue;
    // The weights of y add up to 1000 and those of i and q to 0, so a grey of 200 becomes exactly
    // (200, 0, 0).
    y = Scaled(299 * R + 587 * G + 114 * B);
    i = Scaled(596 * R - 274 * G - 322 * B);
    q = Scaled(211 * R - 522 * G + 311 * B);
}

YIQ_Color::operator RGB_Color() const
{
    const int Y = y, I = i, Q = q;
    return RGB_Color(ClampByte(1000 * Y + 956 * I + 623 * Q),
                     ClampByte(1000 * Y - 272 * I - 648 * Q),
                     ClampByte(1000 * Y - 1105 * I + 1705 * Q));
}

YUV_Color::YUV_Color(const RGB_Color& c)
{
    const int R = c.red, G = c.green, B = c.blue;
    // The same y as in YIQ; the weights of u and v again add up to 0, so greys have neither.
    y = Scaled(299 * R + 587 * G + 114 * B);
    u = Scaled(-147 * R - 289 * G + 436 * B);
    v = Scaled(615 * R - 515 * G - 100 * B);
}

YUV_Color::operator RGB_Color() const
{
    const int Y = y, U = u, V = v;
    return RGB_Color(ClampByte(1000 * Y + 1140 * V), ClampByte(1000 * Y - 396 * U - 581 * V),
                     ClampByte(1000 * Y + 2029 * U));
}

// ---------------------------------------------------------------- object streams

opstream& operator<<(opstream& os, const RGB_Color& c)
{
    return os.writeByte(c.blue).writeByte(c.green).writeByte(c.red);
}

ipstream& operator>>(ipstream& is, RGB_Color& c)
{
    // One read per statement fixes the order of the bytes, which has to mirror the writer.
    c.blue = is.readByte();
    c.green = is.readByte();
    c.red = is.readByte();
    return is;
}

opstream& operator<<(opstream& os, const RGBA_Color& c)
{
    return os.writeByte(c.blue).writeByte(c.green).writeByte(c.red).writeByte(c.alpha);
}

ipstream& operator>>(ipstream& is, RGBA_Color& c)
{
    c.blue = is.readByte();
    c.green = is.readByte();
    c.red = is.readByte();
    c.alpha = is.readByte();
    return is;
}

opstream& operator<<(opstream& os, const HSV_Color& c)
{
    return os.writeByte(c.hue).writeByte(c.saturation).writeByte(c.value);
}

ipstream& operator>>(ipstream& is, HSV_Color& c)
{
    c.hue = is.readByte();
    c.saturation = is.readByte();
    c.value = is.readByte();
    return is;
}

opstream& operator<<(opstream& os, const YIQ_Color& c)
{
    return os << c.y << c.i << c.q;
}

ipstream& operator>>(ipstream& is, YIQ_Color& c)
{
    return is >> c.y >> c.i >> c.q;
}

opstream& operator<<(opstream& os, const YUV_Color& c)
{
    return os << c.y << c.u << c.v;
}

ipstream& operator>>(ipstream& is, YUV_Color& c)
{
    return is >> c.y >> c.u >> c.v;
}

opstream& operator<<(opstream& os, const GFColor& c)
{
    return os << c.red << c.green << c.blue;
}

ipstream& operator>>(ipstream& is, GFColor& c)
{
    return is >> c.red >> c.green >> c.blue;
}

// ---------------------------------------------------------------- text streams

namespace
{
// Reads decimal numbers into byte channels. Extracting straight into an unsigned char would take a
// single character instead of a number.
template <class... Bytes> std::istream& ReadBytes(std::istream& is, Bytes&... bytes)
{
    int values[sizeof...(Bytes)] = {};
    for (int& v : values)
        is >> v;
    // The channels are assigned only when all numbers were read, so a failed read leaves the
    // colour as it was. The comma fold runs left to right, pairing the values with the channels in
    // order; each keeps its low eight bits, so 256 becomes 0.
    if (is)
    {
        int k = 0;
        ((bytes = static_cast<unsigned char>(values[k++] & 0xFF)), ...);
    }
    return is;
}
} // namespace

std::ostream& operator<<(std::ostream& os, const RGB_Color& c)
{
    // The casts to int print numbers; an unsigned char would come out as a character.
    return os << int(c.red) << ' ' << int(c.green) << ' ' << int(c.blue);
}

std::istream& operator>>(std::istream& is, RGB_Color& c)
{
    return ReadBytes(is, c.red, c.green, c.blue);
}

std::ostream& operator<<(std::ostream& os, const RGBA_Color& c)
{
    return os << int(c.red) << ' ' << int(c.green) << ' ' << int(c.blue) << ' ' << int(c.alpha);
}

std::istream& operator>>(std::istream& is, RGBA_Color& c)
{
    return ReadBytes(is, c.red, c.green, c.blue, c.alpha);
}

std::ostream& operator<<(std::ostream& os, const HSV_Color& c)
{
    return os << int(c.hue) << ' ' << int(c.saturation) << ' ' << int(c.value);
}

std::istream& operator>>(std::istream& is, HSV_Color& c)
{
    return ReadBytes(is, c.hue, c.saturation, c.value);
}

std::ostream& operator<<(std::ostream& os, const YIQ_Color& c)
{
    return os << c.y << ' ' << c.i << ' ' << c.q;
}

std::istream& operator>>(std::istream& is, YIQ_Color& c)
{
    // Reads straight into the fields, so unlike the byte colours a failure midway leaves the
    // earlier channels already changed.
    return is >> c.y >> c.i >> c.q;
}

std::ostream& operator<<(std::ostream& os, const YUV_Color& c)
{
    return os << c.y << ' ' << c.u << ' ' << c.v;
}

std::istream& operator>>(std::istream& is, YUV_Color& c)
{
    return is >> c.y >> c.u >> c.v;
}

std::ostream& operator<<(std::ostream& os, const GFColor& c)
{
    // The digits written depend on the stream's precision, so a float may not read back exactly
    // unless the caller raises it.
    return os << double(c.red) << ' ' << double(c.green) << ' ' << double(c.blue);
}

std::istream& operator>>(std::istream& is, GFColor& c)
{
    return is >> c.red >> c.green >> c.blue;
}
