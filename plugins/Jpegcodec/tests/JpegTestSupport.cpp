/*
 * Gives the JPEG tests their codec, their test pictures and independent ways to make, take apart
 * and compare files. The codec comes from a plug-in library that is loaded on first use and then
 * shared; Encode and Decode each fetch a codec object from it and work on strings in memory.
 * LibJpeg writes files without the plug-in, in forms chosen by the caller, and Split and Join let
 * a test change single segments in between. Pixels, ReadPnm and the comparison functions agree on
 * one layout, blue first and without row padding, so results from different sources can be
 * compared byte by byte.
 */
#include "plugins/Jpegcodec/tests/JpegTestSupport.h"

#include "base/GDynamicLinkLibrary.h"
#include "platform/module.h"
#include "platform/program/TestSupport.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

namespace jpgtest
{
namespace
{
// The library is loaded by the first call and never deleted. A failed load is not tried again; it
// shows in isLoaded, which Codec checks.
GDynamicLinkLibrary& Plugin()
{
    // Kept loaded for the whole program, as the application keeps it.
    static GDynamicLinkLibrary* library =
        new GDynamicLinkLibrary(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    return *library;
}
} // namespace

// Finds the codec through a JPEG file name, as the general lookup does, and hands it over with a
// deleter that calls GStreamable::destroy in place of a plain delete. A missing plug-in is
// reported here but does not stop the test, so callers must still check the pointer.
CodecPtr Codec()
{
    EXPECT_TRUE(Plugin().isLoaded()) << Plugin().getError().c_str();
    return CodecPtr(AbstractImageReaderWriter::GetWriter(GFile("picture.jpg")),
                    [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); });
}

void* PluginSymbol(const char* name)
{
    return Plugin().getProcAddress(name);
}

// Draws smooth waves plus a disc with a sharp edge, from the coordinates alone, so the same size
// gives the same picture. The waves stay within 30 to 210, so the casts to a byte cannot wrap.
PixelMap PhotoLike(int width, int height)
{
    PixelMap map(width, height, AbstractImage::RGB, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double u = double(x) / width, v = double(y) / height;
            double r = 120 + 90 * std::sin(6.0 * u + 2.0 * v);
            double g = 110 + 80 * std::cos(5.0 * v - 3.0 * u * v);
            double b = 100 + 70 * std::sin(9.0 * u * v + 1.0);
            // A disc with a hard edge and a fine texture inside it.
            const double dx = x - width * 0.6, dy = y - height * 0.4;
            if (dx * dx + dy * dy < (height * 0.2) * (height * 0.2))
            {
                // Squares of 3 x 3 pixels alternate between 230 and 210 in red.
                r = 230 - 20 * ((x / 3 + y / 3) % 2);
                g = 200;
                b = 40;
            }
            map.set_pixel(x, y,
                          RGB_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                                    static_cast<unsigned char>(b)));
        }
    return map;
}

// Reads through get_pixel, so pictures of different storage formats give comparable bytes. The
// result has exactly width * height * 3 of them, row by row from y = 0.
std::vector<unsigned char> Pixels(const PixelMap& map)
{
    std::vector<unsigned char> out;
    out.reserve(size_t(map.get_width()) * map.get_height() * 3);
    for (int y = 0; y < map.get_height(); ++y)
        for (int x = 0; x < map.get_width(); ++x)
        {
            const RGB_Color c = map.get_pixel(x, y);
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
    return out;
}

// An empty string stands for both a missing codec and a failed write.
std::string Encode(const AbstractImage& image)
{
    CodecPtr codec = Codec();
    if (!codec)
        return std::string();
    ompstream out;
    if (!codec->write_image(out, image))
        return std::string();
    return std::string(out.buffer(), size_t(out.length()));
}

bool Decode(const std::string& bytes, PixelMap& map, GPoint origin, GPoint size)
{
    CodecPtr codec = Codec();
    if (!codec)
        return false;
    impstream in(bytes.data(), long(bytes.size()));
    // Empties the map before reading, so that after a failure its size tells whether the codec had
    // allocated anything; several tests rely on a width of 0 here. Without a codec the function
    // has returned earlier and the map keeps its old content. Exceptions from the codec pass
    // through to the caller.
    map = PixelMap(0, 0, AbstractImage::RGB, nullptr);
    return codec->read_part(in, map, origin, size);
}

std::string LibJpeg(const std::vector<unsigned char>& pixels, int width, int height, int components,
                    int in, int coded, int quality, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard error handler ends the whole program on a fatal error, so the arguments must
    // form a combination that libjpeg accepts.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and may replace it as the output
    // grows. Pointer and size are final only after jpeg_finish_compress, and the caller has to
    // free the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = J_COLOR_SPACE(in);
    // The order matters: the defaults depend on the input colour space, and setting the coded
    // space resets the sampling factors, so they are set to 1 only afterwards. The progressive
    // script is built last, from the final components.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, J_COLOR_SPACE(coded));
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                       size_t(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// Gives the index of the first match, or -1, which callers must rule out before indexing.
int Segments::find(int marker) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].marker == marker)
            return int(i);
    return -1;
}

// Expects a well-formed file and skips its first two bytes unchecked. Splitting stops behind the
// first scan header; all that follows, including later scans of a progressive file, goes into data
// untouched.
Segments Split(const std::string& jpeg)
{
    Segments s;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF)
    {
        Segment seg;
        seg.marker = uint8_t(jpeg[at + 1]);
        // The stored length counts its own two bytes but not the marker. A length of 67 thus means
        // 65 bytes of payload and a step of 69 to the next segment.
        const size_t length = (size_t(uint8_t(jpeg[at + 2])) << 8) | uint8_t(jpeg[at + 3]);
        seg.payload = jpeg.substr(at + 4, length - 2);
        s.list.push_back(seg);
        at += 2 + length;
        if (seg.marker == 0xDA)
            break;
    }
    s.data = jpeg.substr(std::min(at, jpeg.size()));
    return s;
}

std::string Join(const Segments& s)
{
    std::string out = "\xFF\xD8";
    for (const Segment& seg : s.list)
    {
        // Lengths are worked out anew from the payloads, so a test may grow or shrink one freely
        // up to 65533 bytes, the most that two length bytes can express.
        const size_t length = seg.payload.size() + 2;
        out += char(0xFF);
        out += char(seg.marker);
        out += char(length >> 8);
        out += char(length & 0xFF);
        out += seg.payload;
    }
    return out + s.data;
}

bool ReadPnm(const std::string& path, int& width, int& height, std::vector<unsigned char>& bgr)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixels whose value happens to look like whitespace.
    in.get();
    if (!in || (magic != "P6" && magic != "P5") || maxval != 255 || width <= 0 || height <= 0)
        return false;
    const int channels = magic == "P6" ? 3 : 1;
    std::vector<unsigned char> raw(size_t(width) * height * channels);
    in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
    if (!in)
        return false;
    bgr.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        for (int c = 0; c < 3; ++c)
            bgr[i * 3 + c] = channels == 3 ? raw[i * 3 + (2 - c)] : raw[i];
    return true;
}

bool WritePpm(const std::string& path, const PixelMap& map)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << map.get_width() << " " << map.get_height() << "\n255\n";
    const std::vector<unsigned char> bgr = Pixels(map);
    for (size_t i = 0; i < bgr.size(); i += 3)
    {
        const char rgb[3] = {char(bgr[i + 2]), char(bgr[i + 1]), char(bgr[i])};
        out.write(rgb, 3);
    }
    return bool(out);
}

bool Shell(const std::string& command, std::string* output)
{
    // Starts as a failure, so success needs both a program that ran and an exit code of 0. Error
    // text is joined to the output for use in test messages.
    DWORD code = 1;
    return mrvtest::RunProgram("/bin/sh -c " + mrvtest::QuoteArgument(command + " 2>&1"), output,
                               &code) &&
           code == 0;
}

// Identical buffers give 99, which avoids a division by zero; empty or unequal sizes give 0, the
// worst mark. If all bytes differ by 1, the mean square is 1 and the result about 48.1.
double Psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Two bytes differ by at most 255, so 256 for unequal sizes fails any sensible tolerance.
int MaxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}
} // namespace jpgtest
