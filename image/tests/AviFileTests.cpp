// AVI movies written with GOutputAVIFile and read with GInputAVIFile, checked
// against ffprobe and ffmpeg where they are installed.
#include "image/AVIFile.h"
#include "image/GPalette.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"

#include "base/GException.h"
#include "base/pstream.h"

#include "image/tests/ImageTestSupport.h"
#include "platform/program/TestSupport.h"

#include <cmath>
#include <memory>

using imgtest::TempDir;

namespace
{
const DWORD kDIB = mmioFOURCC('D', 'I', 'B', ' ');
const DWORD kMJPG = mmioFOURCC('M', 'J', 'P', 'G');

// Frees maps through GStreamable::destroy instead of delete, both those made here with new and
// those that GInputAVIFile::get_map hands over.
struct MapDeleter
{
    void operator()(PixelMap* m) const { GStreamable::destroy(m); }
};
typedef std::unique_ptr<PixelMap, MapDeleter> MapPtr;

// Red is the entry number itself, so a wrong index shows as a wrong colour. Entry 100 is (100,
// 155, 188), as 700 & 255 is 188.
GPalette TestPalette()
{
    GPalette p(256, 0);
    for (int i = 0; i < 256; ++i)
        p.set_color(static_cast<unsigned char>(i),
                    RGB_Color(static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                              static_cast<unsigned char>((i * 7) & 255)));
    return p;
}

/// A smooth picture (so that Motion JPEG keeps it closely) that changes
/// from frame to frame; index maps get a pattern of palette indices.
MapPtr Picture(int bits, int w, int h, int frame)
{
    const GPalette palette = TestPalette();
    const int format = bits == 8    ? AbstractImage::Index
                       : bits == 32 ? AbstractImage::RGBAlpha
                                    : AbstractImage::RGB;
    MapPtr map(new PixelMap(w, h, format, bits == 8 ? &palette : nullptr));
    // Red is held at 255, because wrapping round would put a hard edge into the smooth picture: in
    // frame 5 of a 37 x 21 map the last corner would reach 150 + 112 = 262.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits == 8)
                map->set_pixel(x, y, static_cast<unsigned char>(x + 3 * y + 7 * frame));
            else
                map->set_pixel(
                    x, y,
                    RGBA_Color(static_cast<unsigned char>(std::min(255, frame * 30 + (x + y) * 2)),
                               static_cast<unsigned char>(y * 255 / (h - 1)),
                               static_cast<unsigned char>(x * 255 / (w - 1)), 255));
    return map;
}

/// Blue, green, red bytes of a map, top row first.
std::vector<unsigned char> Bgr(const PixelMap& m)
{
    // Turns every format into plain colours without row padding, so that an index map, a 24-bit
    // map and a frame decoded by ffmpeg can be compared byte by byte. Alpha is left out.
    std::vector<unsigned char> out;
    for (int y = 0; y < m.get_height(); ++y)
        for (int x = 0; x < m.get_width(); ++x)
        {
            const RGB_Color c = m.get_pixel(x, y);
            out.push_back(c.blue), out.push_back(c.green), out.push_back(c.red);
        }
    return out;
}

double MeanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // 256 is more than any mean of byte differences can reach, so a frame of the wrong size or
    // without pixels fails every tolerance used here, and the division below never meets a zero
    // size.
    if (a.size() != b.size() || a.empty())
        return 256;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Fills a COMPVARS by hand, as the compressor dialog of Video for Windows would fill it. Quality
// runs from 0 to 10000, so 7500 is 75 per cent. The frame rate has no place in COMPVARS and is set
// on its own.
GAVICompressionOptions Options(DWORD handler, int rate, LONG quality = 7500)
{
    GAVICompressionOptions o;
    COMPVARS v;
    std::memset(&v, 0, sizeof v);
    v.cbSize = sizeof v;
    v.dwFlags = ICMF_COMPVARS_VALID;
    v.fccType = ICTYPE_VIDEO;
    v.fccHandler = handler;
    v.lKey = 1;
    v.lQ = quality;
    v.lDataRate = 300;
    o.set_options(v);
    o.set_frame_rate(rate);
    return o;
}

struct MovieCase
{
    // Serves as file name and as suffix of the test name, where GoogleTest takes only letters,
    // digits and underscores.
    const char* name;
    int bits;
    DWORD handler;
    int width, height, frames, rate;
    const char* codec; // as ffprobe names it
    double tolerance;  // mean difference allowed; 0: exact
};

class WrittenMovie : public ::testing::TestWithParam<MovieCase>
{
};
} // namespace

// Writes a movie, then reads it in order, out of order and past both ends with our reader. The
// external tools come last, so that our own checks have run by the time missing tools end the
// test.
TEST_P(WrittenMovie, StandardToolsAndOurReaderSeeTheFramesWritten)
{
    const MovieCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(std::string(c.name) + ".avi");
    std::vector<MapPtr> written;
    {
        // The writer lives only in this block, so it is destroyed before the reader opens the same
        // path.
        GOutputAVIFile out;
        out.set_options(Options(c.handler, c.rate));
        ASSERT_TRUE(out.open(path.c_str()));
        for (int n = 0; n < c.frames; ++n)
        {
            written.push_back(Picture(c.bits, c.width, c.height, n));
            ASSERT_TRUE(out.put_map(written.back()->get_handle())) << "frame " << n;
        }
        // A frame of another size does not fit the stream.
        MapPtr other = Picture(c.bits, c.width + 1, c.height, 0);
        // The frame count checked below also shows that the refused map added no frame.
        EXPECT_FALSE(out.put_map(other->get_handle()));
    }

    GInputAVIFile in(path.c_str());
    ASSERT_TRUE(in.is_opened());
    EXPECT_EQ(in.get_frame_count(), c.frames);
    EXPECT_EQ(in.get_width(), c.width);
    EXPECT_EQ(in.get_height(), c.height);
    std::vector<MapPtr> sequential;
    for (int n = 0; n < c.frames; ++n)
    {
        sequential.emplace_back(in.get_map(n));
        ASSERT_NE(sequential.back(), nullptr) << "frame " << n;
        const PixelMap& m = *sequential.back();
        // Without loss the format must survive too: an index map has to come back as an index map,
        // not only with the same colours.
        if (c.tolerance == 0)
        {
            EXPECT_EQ(m.get_format(), written[size_t(n)]->get_format());
            EXPECT_EQ(Bgr(m), Bgr(*written[size_t(n)])) << "frame " << n;
        }
        else
            EXPECT_LE(MeanDifference(Bgr(m), Bgr(*written[size_t(n)])), c.tolerance);
    }
    // Random access decodes what reading in order decoded.
    for (long n : {3L, 0L, 2L, 2L, 1L})
    {
        // Frame 2 is asked for twice running. The remainder keeps the numbers valid for a movie of
        // fewer than four frames.
        MapPtr m(in.get_map(n % c.frames));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Bgr(*m), Bgr(*sequential[size_t(n % c.frames)])) << "frame " << n;
    }
    EXPECT_EQ(in.get_map(c.frames), nullptr);
    EXPECT_EQ(in.get_map(-1), nullptr);

    if (!imgtest::HaveTool("ffprobe") || !imgtest::HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffprobe/ffmpeg not installed");
    auto probe = imgtest::Probe(path);
    EXPECT_EQ(probe["codec_name"], c.codec);
    EXPECT_EQ(probe["width"], std::to_string(c.width));
    EXPECT_EQ(probe["height"], std::to_string(c.height));
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(c.frames));
    EXPECT_EQ(probe["r_frame_rate"], std::to_string(c.rate) + "/1");
    const auto decoded = imgtest::FfmpegFrames(path, c.width, c.height);
    ASSERT_EQ(decoded.size(), size_t(c.frames));
    for (int n = 0; n < c.frames; ++n)
        if (c.tolerance == 0)
            EXPECT_EQ(decoded[size_t(n)], Bgr(*written[size_t(n)])) << "frame " << n;
        else
            EXPECT_LE(MeanDifference(decoded[size_t(n)], Bgr(*written[size_t(n)])), c.tolerance);
}

// The odd widths make padding matter where rows are filled up to four bytes: 33 pixels of 8 bits
// take 33 bytes in a row of 36, 37 pixels of 24 bits take 111 in a row of 112. Uncompressed cases
// must match exactly; Motion JPEG loses detail and may differ by 4 on average.
INSTANTIATE_TEST_SUITE_P(
    Avi, WrittenMovie,
    ::testing::Values(MovieCase{"dib8", 8, kDIB, 33, 17, 5, 12, "rawvideo", 0},
                      MovieCase{"dib24", 24, kDIB, 37, 21, 6, 15, "rawvideo", 0},
                      MovieCase{"dib32", 32, kDIB, 35, 19, 4, 25, "rawvideo", 0},
                      MovieCase{"mjpg24", 24, kMJPG, 37, 21, 5, 10, "mjpeg", 4}),
    [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct ForeignCase
{
    const char* name;
    const char* options; // ffmpeg's encoder options
    int format;          // of the frames we read
    double tolerance;    // mean difference to ffmpeg's own decoding
};

class ForeignMovie : public ::testing::TestWithParam<ForeignCase>
{
};
} // namespace

// Our writer has no part in these movies: ffmpeg makes them and also supplies the reference
// frames, so a mistake shared by our writer and reader cannot hide.
TEST_P(ForeignMovie, FramesMatchFfmpegsOwnDecoding)
{
    if (!imgtest::HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg not installed");
    const ForeignCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(std::string(c.name) + ".avi");
    // These repeat the size and frame count in the command text below, and have to change together
    // with it.
    const int w = 35, h = 21, frames = 7;
    ASSERT_TRUE(imgtest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=35x21:rate=10 "
                                    "-frames:v 7 " +
                                    std::string(c.options) + " \"" + path + "\""));
    const auto reference = imgtest::FfmpegFrames(path, w, h);
    ASSERT_EQ(reference.size(), size_t(frames));

    // Through a sequence, as pictures refer to movies.
    PixelMapLocation location(new AVIPMSequence(path.c_str()));
    ASSERT_EQ(location.get_map_count(), frames);
    EXPECT_TRUE(location.exists());
    for (long n : {0L, 1L, 2L, 3L, 4L, 5L, 6L, 4L, 0L, 6L, 2L})
    {
        // The index is chosen first, and get_map then returns that frame. The map is not the
        // caller's here, unlike one from GInputAVIFile, so the test does not destroy it.
        location.set_index(n);
        const PixelMap* m = location.get_map();
        ASSERT_NE(m, nullptr) << n;
        EXPECT_EQ(m->get_format(), c.format);
        EXPECT_EQ(m->get_width(), w);
        EXPECT_EQ(m->get_height(), h);
        if (c.tolerance == 0)
            EXPECT_EQ(Bgr(*m), reference[size_t(n)]) << "frame " << n;
        else
            EXPECT_LE(MeanDifference(Bgr(*m), reference[size_t(n)]), c.tolerance) << n;
    }
}

// The raw cases have to match bit for bit. Two JPEG decoders may round and scale up colour
// differently, so Motion JPEG may differ by 3 on average.
INSTANTIATE_TEST_SUITE_P(
    Avi, ForeignMovie,
    ::testing::Values(ForeignCase{"raw24", "-c:v rawvideo -pix_fmt bgr24", AbstractImage::RGB, 0},
                      ForeignCase{"pal8", "-c:v rawvideo -pix_fmt pal8", AbstractImage::Index, 0},
                      ForeignCase{"mjpeg", "-c:v mjpeg -q:v 3", AbstractImage::RGB, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AviFile, MissingFilesAndWritersWithoutAFile)
{
    TempDir dir;
    GInputAVIFile in(dir.file("none.avi").c_str());
    EXPECT_FALSE(in.is_opened());
    EXPECT_EQ(in.get_map(0), nullptr);
    EXPECT_EQ(in.get_width(), 0);
    EXPECT_EQ(in.get_nearest_key_frame(0), -1);

    // Not a movie.
    imgtest::WriteBytes(dir.file("text.avi"), std::vector<unsigned char>(300, 'x'));
    EXPECT_FALSE(GInputAVIFile(dir.file("text.avi").c_str()).is_opened());

    GOutputAVIFile out("");
    EXPECT_FALSE(out.is_opened());
    MapPtr m = Picture(24, 8, 8, 0);
    EXPECT_FALSE(out.put_map(m->get_handle()));

    PixelMapLocation missing(new AVIPMSequence(dir.file("none.avi").c_str()));
    EXPECT_EQ(missing.get_map_count(), 0);
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.get_map(), nullptr);
}

TEST(AviFile, FrameNamesCarryTheIndex)
{
    TempDir dir;
    const std::string path = dir.file("clip.avi");
    AVIPMSequence sequence(path.c_str());
    GString name;
    unsigned prefix = 0;
    sequence.get_readable_name(4, name, prefix);
    EXPECT_EQ(name.str(), path + "(4)");
    // The count ends three characters into the file name: with a folder path of 7 characters it is
    // 7 + 1 + 3 = 11, for the folder, the separator and "cli".
    EXPECT_EQ(prefix, unsigned(dir.path().size() + 1 + 3));
}

namespace
{
std::vector<unsigned char> Stored(const GAVICompressionOptions& o)
{
    ompstream os;
    os << o;
    return std::vector<unsigned char>(os.buffer(), os.buffer() + os.length());
}
} // namespace

TEST(AviCompressionOptions, StoredFormRoundTripsAndDamageIsRefused)
{
    GAVICompressionOptions o = Options(kMJPG, 24, 5000);
    BITMAPINFOHEADER source{};
    source.biSize = sizeof source;
    source.biWidth = 77;
    source.biHeight = 33;
    source.biPlanes = 1;
    source.biBitCount = 32;
    std::vector<unsigned char> block(GAVICompressionOptions::FormatBlockSize, 0);
    std::memcpy(block.data(), &source, sizeof source);
    o.set_source_format(reinterpret_cast<BITMAPINFOHEADER*>(block.data()));
    struct
    {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } output{};
    output.h.biSize = sizeof output.h;
    output.h.biWidth = 77;
    output.h.biClrUsed = 2;
    output.colours[1].rgbRed = 200;
    o.set_output_format(reinterpret_cast<BITMAPINFO*>(&output));

    // The parts lie at these offsets: version 0, record 1 to 64, output flag 65, output size 66 to
    // 69, output format 70 to 117, source format 118 to 1181, state flag 1182, frame rate 1183 to
    // 1186. The damage and the cuts further down aim at them.
    const std::vector<unsigned char> bytes = Stored(o);
    // version, record, flag, size, output, source, state flag, rate
    ASSERT_EQ(bytes.size(), size_t(1 + 64 + 1 + 4 + 48 + 1064 + 1 + 4));
    EXPECT_EQ(bytes[0], 3);

    GAVICompressionOptions back;
    impstream is(bytes.data(), long(bytes.size()));
    is >> back;
    EXPECT_EQ(back.get_frame_rate(), 24);
    EXPECT_EQ(back.get_compvars().fccHandler, kMJPG);
    EXPECT_EQ(back.get_compvars().lQ, 5000);
    EXPECT_NE(back.get_compvars().hic, nullptr); // reopened
    EXPECT_EQ(back.get_source_format()->biWidth, 77);
    EXPECT_EQ(back.get_source_format()->biBitCount, 32);
    ASSERT_NE(back.get_output_format(), nullptr);
    EXPECT_EQ(back.get_output_format()->bmiColors[1].rgbRed, 200);
    EXPECT_EQ(Stored(back), bytes);

    AVICOMPRESSOPTIONS a;
    back.get_options(a);
    EXPECT_EQ(a.fccHandler, kMJPG);
    // The 300 kilobytes a second set in Options count 1000 bytes each.
    EXPECT_EQ(a.dwBytesPerSecond, 300000u);
    EXPECT_EQ(a.dwFlags,
              DWORD(AVICOMPRESSF_VALID | AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE));
    EXPECT_EQ(a.lpParms, nullptr);

    // A version 0 record has only the variables and the output format:
    // the source format, state data and frame rate stay.
    std::vector<unsigned char> v0(bytes.begin(), bytes.begin() + 1 + 64 + 1);
    v0[0] = 0;
    v0[65] = 0;
    GAVICompressionOptions kept = Options(kDIB, 7);
    COMPVARS withState;
    std::memset(&withState, 0, sizeof withState);
    kept.get_options(withState);
    unsigned char stateBytes[3] = {9, 8, 7};
    withState.lpState = stateBytes;
    withState.cbState = 3;
    kept.set_options(withState);
    withState.lpState = nullptr; // ours, not a global block
    withState.cbState = 0;
    // Releases what the structure still holds. The state pointer had to be cleared first, as
    // ICCompressorFree would free that block too.
    ICCompressorFree(&withState);
    impstream is0(v0.data(), long(v0.size()));
    is0 >> kept;
    EXPECT_EQ(kept.get_frame_rate(), 7);
    EXPECT_EQ(kept.get_compvars().fccHandler, kMJPG);
    // `kept` was never given a source format, so 320 is the width it had before the read.
    EXPECT_EQ(kept.get_source_format()->biWidth, 320);
    ASSERT_EQ(kept.get_compvars().cbState, 3);
    EXPECT_EQ(static_cast<unsigned char*>(kept.get_compvars().lpState)[2], 7);
    EXPECT_EQ(kept.get_output_format(), nullptr);

    // Each entry changes one byte at a place where the reader has to check the value: 65 and 1182
    // are flags, 68 lies inside the output size.
    struct Bad
    {
        const char* what;
        size_t at;
        unsigned char value;
    } bad[] = {
        {"unknown version", 0, 4},
        {"output flag", 65, 2},
        {"output above the block", 68, 0x10},
        {"state flag", 66 + 4 + 48 + 1064, 5},
    };
    for (const Bad& b : bad)
    {
        std::vector<unsigned char> damaged = bytes;
        damaged[b.at] = b.value;
        GAVICompressionOptions target = Options(kDIB, 9);
        impstream in(damaged.data(), long(damaged.size()));
        EXPECT_THROW(in >> target, InvalidPStream_Exception) << b.what;
        // Rate and handler still being the old ones shows that a refused record leaves the target
        // as it was.
        EXPECT_EQ(target.get_frame_rate(), 9) << b.what;
        EXPECT_EQ(target.get_compvars().fccHandler, kDIB) << b.what;
    }
    // The cuts end in different parts: before the version, in the record, in the output format,
    // and two bytes into the frame rate.
    for (size_t cut : {size_t(0), size_t(30), size_t(100), bytes.size() - 2})
    {
        impstream in(bytes.data(), long(cut));
        GAVICompressionOptions target;
        EXPECT_THROW(in >> target, InvalidPStream_Exception) << cut;
    }
}

namespace
{
// A decoder of our own for gray frames (one byte a pixel, top row first):
// it suggests 16-bit output, takes only 24 bits and has no begin step.
const DWORD kGray = mmioFOURCC('G', 'R', 'Y', '8');
// Counts the frames that GrayDriver decompresses, which is how the test sees where a seek began.
int gDecoded = 0;

LRESULT CALLBACK GrayDriver(DWORD_PTR, HDRVR, UINT message, LPARAM lParam1, LPARAM lParam2)
{
    switch (message)
    {
    case DRV_OPEN:
        return 7;
    // Looks at the input format alone, so a query that names a 16-bit output is accepted here and
    // refused only by the extended query below.
    case ICM_DECOMPRESS_QUERY:
        return reinterpret_cast<BITMAPINFOHEADER*>(lParam1)->biCompression == kGray
                   ? ICERR_OK
                   : ICERR_BADFORMAT;
    case ICM_DECOMPRESS_GET_FORMAT:
    {
        auto* in = reinterpret_cast<BITMAPINFOHEADER*>(lParam1);
        auto* out = reinterpret_cast<BITMAPINFOHEADER*>(lParam2);
        if (!out)
            return sizeof(BITMAPINFOHEADER);
        *out = BITMAPINFOHEADER{};
        out->biSize = sizeof *out;
        out->biWidth = in->biWidth;
        out->biHeight = in->biHeight;
        out->biPlanes = 1;
        out->biBitCount = 16;
        // 16-bit rows are filled up to four bytes: 5 pixels take 10 bytes, (10 + 3) & ~3 = 12, and
        // three rows take 36.
        out->biSizeImage = DWORD(((in->biWidth * 2 + 3) & ~3) * in->biHeight);
        return ICERR_OK;
    }
    case ICM_DECOMPRESSEX_QUERY:
        return reinterpret_cast<ICDECOMPRESSEX*>(lParam1)->lpbiDst->biBitCount == 24
                   ? ICERR_OK
                   : ICERR_BADFORMAT;
    case ICM_DECOMPRESSEX_BEGIN:
        return ICERR_UNSUPPORTED;
    case ICM_DECOMPRESS:
    {
        auto* d = reinterpret_cast<ICDECOMPRESS*>(lParam1);
        const int w = d->lpbiInput->biWidth, h = d->lpbiInput->biHeight;
        const int stride = (w * 3 + 3) & ~3;
        const auto* in = static_cast<const unsigned char*>(d->lpInput);
        auto* out = static_cast<unsigned char*>(d->lpOutput);
        // The input has its top row first and no padding; the output bitmap has its bottom row
        // first, so with three rows of 16 bytes input row 0 goes to offset 2 x 16 = 32. Three
        // equal bytes make a grey.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memset(out + (h - 1 - y) * stride + 3 * x, in[y * w + x], 3);
        ++gDecoded;
        return ICERR_OK;
    }
    default:
        // Compressor messages start at DRV_USER. The general driver messages below it, such as
        // load and enable, are answered with 1, which stands for success.
        return message >= DRV_USER ? ICERR_UNSUPPORTED : 1;
    }
}
} // namespace

TEST(AviFile, DecoderDepthsAndKeyFrameSeeking)
{
    ASSERT_TRUE(ICInstall(ICTYPE_VIDEO, kGray, reinterpret_cast<LPARAM>(GrayDriver),
                          const_cast<LPSTR>("gray"), ICINSTALL_FUNCTION));
    TempDir dir;
    const std::string path = dir.file("gray.avi");
    const int w = 5, h = 3;
    {
        AVIFileInit();
        PAVIFILE file = nullptr;
        ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
        AVISTREAMINFOA info{};
        info.fccType = streamtypeVIDEO;
        info.fccHandler = kGray;
        info.dwScale = 1;
        info.dwRate = 10;
        PAVISTREAM stream = nullptr;
        ASSERT_EQ(AVIFileCreateStream(file, &stream, &info), AVIERR_OK);
        BITMAPINFOHEADER format{};
        format.biSize = sizeof format;
        format.biWidth = w;
        format.biHeight = h;
        format.biPlanes = 1;
        format.biBitCount = 8;
        format.biCompression = kGray;
        format.biSizeImage = w * h;
        ASSERT_EQ(AVIStreamSetFormat(stream, 0, &format, sizeof format), AVIERR_OK);
        for (int n = 0; n < 5; ++n)
        {
            // A pixel is worth 40 x frame + position, at most 160 + 14 = 174, so it fits a byte
            // and tells its frame and place.
            std::vector<unsigned char> frame(size_t(w * h));
            for (int i = 0; i < w * h; ++i)
                frame[size_t(i)] = static_cast<unsigned char>(40 * n + i);
            // Frames 0 and 3 are key frames.
            ASSERT_EQ(AVIStreamWrite(stream, n, 1, frame.data(), LONG(frame.size()),
                                     n == 0 || n == 3 ? AVIIF_KEYFRAME : 0, nullptr, nullptr),
                      AVIERR_OK);
        }
        AVIStreamRelease(stream);
        AVIFileRelease(file);
        AVIFileExit();
    }

    GInputAVIFile in(path.c_str());
    ASSERT_TRUE(in.is_opened()); // although the decoder has no begin step
    // The nearest key frame is looked for backwards: from 2 it is 0, although 3 is closer.
    EXPECT_EQ(in.get_nearest_key_frame(2), 0);
    EXPECT_EQ(in.get_nearest_key_frame(4), 3);
    auto pixel = [](const PixelMap& m, int x, int y) { return m.get_pixel(x, y).red; };
    gDecoded = 0;
    for (long n = 0; n < 3; ++n)
    {
        MapPtr m(in.get_map(n));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get_format(), AbstractImage::RGB); // 24 bits, not 16
        EXPECT_EQ(pixel(*m, 4, 2), 40 * n + 14);
        EXPECT_EQ(pixel(*m, 0, 0), 40 * n);
    }
    EXPECT_EQ(gDecoded, 3); // each once
    // The same frame once more is a step back for the reader, which decodes 0, 1 and 2 again: 3 +
    // 3 = 6.
    MapPtr again(in.get_map(2));
    EXPECT_EQ(gDecoded, 6); // from key frame 0
    // Frame 4 needs only 3 and 4, since 3 is a key frame: 6 + 2 = 8.
    MapPtr fourth(in.get_map(4));
    EXPECT_EQ(gDecoded, 8); // from key frame 3
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(pixel(*fourth, 1, 1), 160 + 6);
    // Closed before ICRemove, so that the decoder is no longer in use when its driver goes.
    in.close();
    EXPECT_TRUE(ICRemove(ICTYPE_VIDEO, kGray, 0));
}
