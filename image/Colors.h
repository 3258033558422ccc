// Colour values: 8-bit RGB and RGBA (the byte order of every pixel and
// stored colour: blue, green, red, alpha), float colours, and converters to
// the HSV, YIQ and YUV models with fixed integer arithmetic.
#pragma once

#include "platform/windef.h"

#include <iosfwd>

// Declarations are enough here, since the header only refers to these types or names them as
// return types. Code that calls a conversion to a Windows struct needs the full definition.
class opstream;
class ipstream;
struct tagRGBTRIPLE;
struct tagRGBQUAD;

// The order of the fields is part of the contract: the constructors taking Windows structs copy
// three raw bytes over them.
struct SRGB_Color
{
    unsigned char blue;
    unsigned char green;
    unsigned char red;
};

// Its first three bytes match SRGB_Color, which lets the same three-byte copy fill either; alpha
// comes last.
struct SRGBA_Color
{
    unsigned char blue;
    unsigned char green;
    unsigned char red;
    unsigned char alpha;
};

// Adds no fields to its base, so the object is still just the three bytes.
class RGB_Color : public SRGB_Color
{
public:
    constexpr RGB_Color() : SRGB_Color{0, 0, 0} {}
    // Takes red first although blue is stored first; braces on the plain struct would need the
    // opposite order.
    constexpr RGB_Color(unsigned char r, unsigned char g, unsigned char b) : SRGB_Color{b, g, r} {}
    // Not explicit, so a plain struct is accepted wherever an RGB_Color is expected.
    constexpr RGB_Color(const SRGB_Color& c) : SRGB_Color(c) {}
    RGB_Color(const tagRGBTRIPLE& t);
    /// The quad's reserved byte is ignored.
    RGB_Color(const tagRGBQUAD& q);

    RGB_Color& operator=(const SRGB_Color& c)
    {
        blue = c.blue;
        green = c.green;
        red = c.red;
        return *this;
    }
    bool operator==(const RGB_Color& c) const
    {
        return blue == c.blue && green == c.green && red == c.red;
    }
    bool operator!=(const RGB_Color& c) const { return !(*this == c); }
    /// True for black.
    bool operator!() const { return (blue | green | red) == 0; }
    // Applying the same colour twice restores the first value, since the xor works on each channel
    // separately.
    RGB_Color& operator^=(const RGB_Color& c)
    {
        blue ^= c.blue;
        green ^= c.green;
        red ^= c.red;
        return *this;
    }
    RGB_Color operator~() const
    {
        // Inverts each channel, 255 minus its value: (255, 128, 0) becomes (0, 127, 255).
        return RGB_Color(static_cast<unsigned char>(~red), static_cast<unsigned char>(~green),
                         static_cast<unsigned char>(~blue));
    }

    /// The Windows quad; its reserved byte is 0.
    operator tagRGBQUAD() const;
    /// The Windows triple.
    operator tagRGBTRIPLE() const;

    /// COLORREF: red in bits 0-7, green 8-15, blue 16-23.
    void set_color_ref(unsigned long ref)
    {
        // Bits 24 to 31 of ref are ignored. 0x00FF8000 gives red 0, green 128 and blue 255.
        red = static_cast<unsigned char>(ref & 0xFF);
        green = static_cast<unsigned char>((ref >> 8) & 0xFF);
        blue = static_cast<unsigned char>((ref >> 16) & 0xFF);
    }
    unsigned long get_color_ref() const
    {
        // Red 1, green 2, blue 3 give 0x030201: the reverse of how the colour is written in red,
        // green, blue order.
        return static_cast<unsigned long>(red) | (static_cast<unsigned long>(green) << 8) |
               (static_cast<unsigned long>(blue) << 16);
    }

    /// Becomes entry i of the program palette.
    void index(unsigned char i);
    /// The index of the program palette's entry nearest to this colour.
    unsigned char index() const;
};

// Not derived from RGB_Color: going to it drops alpha and coming from it sets alpha to 0, so a
// round trip through RGB loses the alpha value.
class RGBA_Color : public SRGBA_Color
{
public:
    constexpr RGBA_Color() : SRGBA_Color{0, 0, 0, 0} {}
    constexpr RGBA_Color(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
        : SRGBA_Color{b, g, r, a}
    {
    }
    constexpr RGBA_Color(const SRGBA_Color& c) : SRGBA_Color(c) {}
    /// Alpha 0.
    constexpr RGBA_Color(const SRGB_Color& c) : SRGBA_Color{c.blue, c.green, c.red, 0} {}

    // Takes over alpha too, unlike ^= below.
    RGBA_Color& operator=(const SRGBA_Color& c)
    {
        blue = c.blue;
        green = c.green;
        red = c.red;
        alpha = c.alpha;
        return *this;
    }
    // Alpha counts, so two colours that look alike in RGB but differ in alpha are unequal.
    bool operator==(const RGBA_Color& c) const
    {
        return blue == c.blue && green == c.green && red == c.red && alpha == c.alpha;
    }
    bool operator!=(const RGBA_Color& c) const { return !(*this == c); }
    /// True when all four bytes are 0.
    bool operator!() const { return (blue | green | red | alpha) == 0; }
    /// Blue, green and red only; alpha stays.
    RGBA_Color& operator^=(const RGBA_Color& c)
    {
        blue ^= c.blue;
        green ^= c.green;
        red ^= c.red;
        return *this;
    }
    // Inverts alpha as well, so a colour with alpha 0 comes back with 255; use ^= with a white
    // mask to leave alpha alone.
    RGBA_Color operator~() const
    {
        return RGBA_Color(static_cast<unsigned char>(~red), static_cast<unsigned char>(~green),
                          static_cast<unsigned char>(~blue), static_cast<unsigned char>(~alpha));
    }
    /// Drops alpha.
    operator RGB_Color() const { return RGB_Color(red, green, blue); }

    /// The Windows quad (its reserved byte is 0, not alpha).
    tagRGBQUAD rgbquad() const;
    // The triple has no fourth byte, so alpha is lost.
    tagRGBTRIPLE rgbtriple() const;
    /// Set blue, green, red from the struct and alpha to 0.
    void rgbquad(const tagRGBQUAD& q);
    void rgbtriple(const tagRGBTRIPLE& t);

    /// COLORREF as for RGB_Color; alpha untouched.
    void set_color_ref(unsigned long ref)
    {
        red = static_cast<unsigned char>(ref & 0xFF);
        green = static_cast<unsigned char>((ref >> 8) & 0xFF);
        blue = static_cast<unsigned char>((ref >> 16) & 0xFF);
    }
    // Alpha is not part of the result; bits 24 and up are 0.
    unsigned long get_color_ref() const
    {
        return static_cast<unsigned long>(red) | (static_cast<unsigned long>(green) << 8) |
               (static_cast<unsigned long>(blue) << 16);
    }
};

/// Hue, saturation, value; hue 0..255 is one turn of the colour circle.
class HSV_Color
{
public:
    // From an RGB colour, red gives 0, green 85 and blue 170; greys get 0 as well, so hue says
    // something only when saturation is not 0.
    unsigned char hue = 0;
    // 0 for greys, black included; 255 for other colours whose smallest channel is 0.
    unsigned char saturation = 0;
    unsigned char value = 0;

    constexpr HSV_Color() = default;
    constexpr HSV_Color(unsigned char h, unsigned char s, unsigned char v)
        : hue(h), saturation(s), value(v)
    {
    }
    // Explicit, so an RGB colour never turns into HSV unasked, whereas the conversion back is
    // implicit. The same holds for YIQ and YUV.
    explicit HSV_Color(const RGB_Color& c);
    operator RGB_Color() const;

    bool operator==(const HSV_Color& c) const
    {
        return hue == c.hue && saturation == c.saturation && value == c.value;
    }
    bool operator!=(const HSV_Color& c) const { return !(*this == c); }
};

// One brightness value and two signed colour differences, in the scale of the 8-bit channels.
class YIQ_Color
{
public:
    // Signed 16-bit, as i and q can be negative. From an RGB colour y runs from 0 to 255, i from
    // -151 to 152 and q from -132 to 133; nothing here limits values set directly.
    short y = 0;
    short i = 0;
    short q = 0;

    constexpr YIQ_Color() = default;
    constexpr YIQ_Color(short py, short pi, short pq) : y(py), i(pi), q(pq) {}
    explicit YIQ_Color(const RGB_Color& c);
    // Values that lead outside 0 to 255 are clamped channel by channel, so such a colour does not
    // convert back to the same triple.
    operator RGB_Color() const;

    bool operator==(const YIQ_Color& c) const { return y == c.y && i == c.i && q == c.q; }
    bool operator!=(const YIQ_Color& c) const { return !(*this == c); }
};

// Same form as YIQ_Color with other axes for the colour differences.
class YUV_Color
{
public:
    // From an RGB colour u runs from -110 to 111 and v from -156 to 157, with y from 0 to 255.
    short y = 0;
    short u = 0;
    short v = 0;

    constexpr YUV_Color() = default;
    constexpr YUV_Color(short py, short pu, short pv) : y(py), u(pu), v(pv) {}
    explicit YUV_Color(const RGB_Color& c);
    operator RGB_Color() const;

    bool operator==(const YUV_Color& c) const { return y == c.y && u == c.u && v == c.v; }
    bool operator!=(const YUV_Color& c) const { return !(*this == c); }
};

/// A colour of three floats, nominally 0 to 1.
class GFColor
{
public:
    // Not held to 0 to 1: the arithmetic below may leave that range, and only clamp() or the
    // conversion to RGB_Color brings a value back.
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    constexpr GFColor() = default;
    constexpr GFColor(float r, float g, float b) : red(r), green(g), blue(b) {}
    // The factor is 1/255 rounded to a float, so 255 becomes 1 to within float precision.
    GFColor(const RGB_Color& c)
        : red(c.red * 0.003921569f), green(c.green * 0.003921569f), blue(c.blue * 0.003921569f)
    {
    }
    // Undoes the constructor above: each byte from 0 to 255 comes back unchanged, since the added
    // 0.5 outweighs the float error.
    operator RGB_Color() const
    {
        return RGB_Color(FloatToUChar(red), FloatToUChar(green), FloatToUChar(blue));
    }

    /// 0 for x not above 0 (NaN too), 255 from 1 on, else x * 255 + 0.5.
    static unsigned char FloatToUChar(float x)
    {
        // Written as a negated comparison so that NaN, for which every comparison is false, ends
        // up here too.
        if (!(x > 0.0f))
            return 0;
        // Has to come before the cast, because converting a float too large for the type is
        // undefined.
        if (x >= 1.0f)
            return 255;
        // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. With x below 1 the sum stays below 256,
        // so the cast always fits.
        return static_cast<unsigned char>(x * 255.0f + 0.5f);
    }
    /// Each channel into 0..1 (NaN becomes 0).
    void clamp()
    {
        red = clamp01(red);
        green = clamp01(green);
        blue = clamp01(blue);
    }
    /// True when no channel is above 0.
    bool operator!() const { return !(red > 0.0f) && !(green > 0.0f) && !(blue > 0.0f); }

    // No limit is applied, so sums of several colours may exceed 1 on the way and be scaled down
    // afterwards without loss from clipping.
    GFColor& operator+=(const GFColor& c)
    {
        red += c.red;
        green += c.green;
        blue += c.blue;
        return *this;
    }
    GFColor& operator-=(const GFColor& c)
    {
        red -= c.red;
        green -= c.green;
        blue -= c.blue;
        return *this;
    }
    // Channel by channel, as when one colour filters another: (1, 1, 1) changes nothing and a 0
    // channel removes that channel.
    GFColor& operator*=(const GFColor& c)
    {
        red *= c.red;
        green *= c.green;
        blue *= c.blue;
        return *this;
    }
    GFColor& operator*=(float f)
    {
        red *= f;
        green *= f;
        blue *= f;
        return *this;
    }
    // Zero is not caught; the infinity or NaN that IEEE floats then give becomes 255, or 0 for NaN
    // and negative infinity, when converted to bytes.
    GFColor& operator/=(float f)
    {
        red /= f;
        green /= f;
        blue /= f;
        return *this;
    }
    // Shifts all three channels by the same amount, which makes the colour lighter, or darker if f
    // is negative.
    GFColor& operator+=(float f)
    {
        red += f;
        green += f;
        blue += f;
        return *this;
    }
    GFColor& operator-=(float f)
    {
        red -= f;
        green -= f;
        blue -= f;
        return *this;
    }
    // These work on a copy and leave both operands alone; the arithmetic itself stays in the
    // compound operators above.
    GFColor operator+(const GFColor& c) const { return GFColor(*this) += c; }
    GFColor operator-(const GFColor& c) const { return GFColor(*this) -= c; }
    GFColor operator*(const GFColor& c) const { return GFColor(*this) *= c; }
    GFColor operator*(float f) const { return GFColor(*this) *= f; }
    GFColor operator/(float f) const { return GFColor(*this) /= f; }
    GFColor operator+(float f) const { return GFColor(*this) += f; }
    GFColor operator-(float f) const { return GFColor(*this) -= f; }

    // Exact comparison without tolerance: results reached by different calculations may differ in
    // the last bit, and a colour holding NaN is unequal even to itself.
    bool operator==(const GFColor& c) const
    {
        return red == c.red && green == c.green && blue == c.blue;
    }
    bool operator!=(const GFColor& c) const { return !(*this == c); }

private:
    static float clamp01(float x)
    {
        // The same negated test as in FloatToUChar(), so NaN and negative values both give 0;
        // infinity gives 1.
        if (!(x > 0.0f))
            return 0.0f;
        return x >= 1.0f ? 1.0f : x;
    }
};

// Object-stream forms: RGB_Color blue, green, red; RGBA_Color adds alpha;
// HSV_Color three bytes; YIQ/YUV three 16-bit words; GFColor three floats.
opstream& operator<<(opstream& os, const RGB_Color& c);
// Writers and readers come in pairs over the same fields without any tag, so a change to one side
// needs the same change to the other.
ipstream& operator>>(ipstream& is, RGB_Color& c);
opstream& operator<<(opstream& os, const RGBA_Color& c);
ipstream& operator>>(ipstream& is, RGBA_Color& c);
opstream& operator<<(opstream& os, const HSV_Color& c);
ipstream& operator>>(ipstream& is, HSV_Color& c);
opstream& operator<<(opstream& os, const YIQ_Color& c);
ipstream& operator>>(ipstream& is, YIQ_Color& c);
opstream& operator<<(opstream& os, const YUV_Color& c);
ipstream& operator>>(ipstream& is, YUV_Color& c);
opstream& operator<<(opstream& os, const GFColor& c);
ipstream& operator>>(ipstream& is, GFColor& c);

// Text forms: decimal channels separated by one blank (red first).
std::ostream& operator<<(std::ostream& os, const RGB_Color& c);
// For the byte colours the target changes only if all channels were read; the YIQ, YUV and GFColor
// readers store each channel as it arrives.
std::istream& operator>>(std::istream& is, RGB_Color& c);
std::ostream& operator<<(std::ostream& os, const RGBA_Color& c);
std::istream& operator>>(std::istream& is, RGBA_Color& c);
std::ostream& operator<<(std::ostream& os, const HSV_Color& c);
std::istream& operator>>(std::istream& is, HSV_Color& c);
std::ostream& operator<<(std::ostream& os, const YIQ_Color& c);
std::istream& operator>>(std::istream& is, YIQ_Color& c);
std::ostream& operator<<(std::ostream& os, const YUV_Color& c);
std::istream& operator>>(std::istream& is, YUV_Color& c);
std::ostream& operator<<(std::ostream& os, const GFColor& c);
std::istream& operator>>(std::istream& is, GFColor& c);
