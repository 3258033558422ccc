/*
 * Makes synthetic pictures for filter tests and the means to hold a result against ImageMagick's.
 * ThroughImageMagick writes a picture as a PPM file, runs convert on it and reads raw bytes back.
 * They have the layout RGBBytes gives, three bytes a pixel row by row, so LargestDifference can
 * compare the two strings index by index.
 */
#include "plugins/Postfilter/tests/PostfilterTestSupport.h"

#include "platform/program/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace pftest
{
namespace
{
unsigned char Byte(double v)
{
    // Clamped before the cast, since converting a double outside the byte's range is undefined.
    // Fractions are cut off: 191.5 becomes 191.
    return static_cast<unsigned char>(std::min(255.0, std::max(0.0, v)));
}
} // namespace

Z_Buffer Ramp(int width, int height)
{
    Z_Buffer z(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            z.set_pixel(x, y,
                        RGB_Color(Byte(255.0 * x / (width - 1)), Byte(255.0 * y / (height - 1)),
                                  Byte(127.5 * (x + y) / (width + height - 2) + 64)));
    return z;
}

Z_Buffer PhotoLike(int width, int height)
{
    Z_Buffer z(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double u = double(x) / width, v = double(y) / height;
            double r = 120 + 90 * std::sin(6.0 * u + 2.0 * v);
            double g = 110 + 80 * std::cos(5.0 * v - 3.0 * u * v);
            double b = 100 + 70 * std::sin(9.0 * u * v + 1.0);
            const double dx = x - width * 0.6, dy = y - height * 0.4;
            if (dx * dx + dy * dy < (height * 0.2) * (height * 0.2))
            {
                // Integer halves make a checker of two by two pixel blocks, red 230 where their
                // sum is even and 190 where it is odd.
                r = 230 - 40 * ((x / 2 + y / 2) % 2);
                g = 200;
                b = 40;
            }
            z.set_pixel(x, y, RGB_Color(Byte(r), Byte(g), Byte(b)));
        }
    return z;
}

std::string RGBBytes(const Z_Buffer& z)
{
    std::string out;
    for (int y = 0; y < z.get_height(); ++y)
        for (int x = 0; x < z.get_width(); ++x)
        {
            const RGB_Color c = z.get_pixel(x, y);
            out += char(c.red);
            out += char(c.green);
            out += char(c.blue);
        }
    return out;
}

bool HaveImageMagick()
{
    std::string version;
    // Another program may be called convert, as a Windows disk tool is, so its version text must
    // name ImageMagick.
    return mrvtest::HaveTool("convert") && mrvtest::RunCommand("convert -version", &version) &&
           version.find("ImageMagick") != std::string::npos;
}

std::string ThroughImageMagick(const Z_Buffer& z, const std::string& operators)
{
    mrvtest::ScratchFolder folder("mrv-postfilter-");
    const std::string in = folder.file("in.ppm"), out = folder.file("out.rgb");
    {
        // The block closes the stream, so the whole picture is on disk before convert opens it.
        std::ofstream f(in, std::ios::binary);
        f << "P6\n" << z.get_width() << " " << z.get_height() << "\n255\n" << RGBBytes(z);
    }
    // The operators go in unquoted so that they can be several arguments; a caller quotes what
    // needs it.
    if (!mrvtest::RunCommand("convert " + mrvtest::QuoteArgument(in) + " " + operators +
                             " -depth 8 " + mrvtest::QuoteArgument("rgb:" + out)))
        return std::string();
    std::ifstream f(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int LargestDifference(const std::string& a, const std::string& b, int width, int height, int border)
{
    // This also catches the empty string of a failed conversion.
    if (a.size() != b.size() || a.size() != size_t(width) * size_t(height) * 3)
        return 256;
    int largest = 0;
    for (int y = border; y < height - border; ++y)
        for (int x = border; x < width - border; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c);
                // Through uint8_t first, because a signed char would turn the byte 200 into -56.
                largest = std::max(largest, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
            }
    return largest;
}
} // namespace pftest
