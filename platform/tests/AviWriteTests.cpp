// Movies we write: read back by ourselves and by the standard tools.
#include "platform/program/TestSupport.h"
#include "platform/tests/AviTestSupport.h"

#include <map>
#include <sstream>

using namespace avitest;

namespace
{
// Movies are written through the AVIFile calls from generated pictures, then read back and
// compared with what was put in. WriteMovie turns each TestPicture into DIB bits with DibOf,
// writes them through a compressed stream and returns the pictures those bits stand for, which
// serve as the expected values. The WrittenMovie cases hold them against the platform's own reader
// and against ffprobe and ffmpeg, while the later tests cover the quality option and calls that
// must be refused. Each test releases its streams and file before it reads the same path again.
struct MovieCase
{
    const char* name;
    int bits;
    DWORD handler;
    int width, height, frames, rate;
    const char* codec; // as ffprobe names it
    int tolerance;     // largest mean difference allowed
};

/// A smooth palette of distinct colours.
std::vector<RGBQUAD> TestPalette()
{
    // Blue equals the index, green falls as it rises, and red runs from 40 to 167, so every entry
    // differs and a wrong index shows up as a wrong colour. Entry 100 is blue 100, green 155, red
    // 90.
    std::vector<RGBQUAD> p(256);
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2 + 40), 0};
    return p;
}

/// The bottom-up DIB bits of a picture at that depth, and the picture those
/// bits show (8 bits: nearest of the test palette, by index).
std::vector<BYTE> DibOf(const Picture& p, int bits, Picture* shown)
{
    // Rows are padded to four bytes: 33 pixels at 8 bits take 36 bytes, and 37 pixels at 24 bits
    // take 112 for 111 bytes of colour. The buffer starts zeroed, so the padding is zero.
    int stride = Stride(p.width, bits);
    std::vector<BYTE> out(size_t(stride) * p.height, 0);
    auto palette = TestPalette();
    *shown = p;
    for (int y = 0; y < p.height; ++y)
    {
        // The picture has its top row first and the DIB its bottom row first, so row y lands at
        // height - 1 - y.
        BYTE* row = &out[size_t(stride) * (p.height - 1 - y)];
        for (int x = 0; x < p.width; ++x)
        {
            const BYTE* c = p.at(x, y);
            BYTE* s = &shown->bgr[(size_t(y) * p.width + x) * 3];
            if (bits == 8)
            {
                // The blue value serves directly as the palette index. The stored colour therefore
                // differs from the source picture, which is why shown is overwritten with the
                // palette entry and must be used for comparing.
                BYTE i = c[0]; // blue ramps over the picture
                row[x] = i;
                s[0] = palette[i].rgbBlue, s[1] = palette[i].rgbGreen, s[2] = palette[i].rgbRed;
            }
            else
            {
                std::memcpy(row + x * (bits / 8), c, 3);
                // The fourth byte is set to a value other than zero; it is not part of shown, so a
                // reader that let it leak into a colour would fail the exact comparison.
                if (bits == 32)
                    row[x * 4 + 3] = 0x80;
            }
        }
    }
    return out;
}

/// Writes a movie as the image library does (a compressed stream over the
/// file's stream, the 1064-byte source format, key frames) and returns the
/// pictures written.
std::vector<Picture> WriteMovie(const std::string& path, const MovieCase& c, DWORD quality = 9000)
{
    std::vector<Picture> shown;
    AVIFileInit();
    PAVIFILE file = nullptr;
    EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    if (!file)
        return shown;
    int stride = Stride(c.width, c.bits);
    AVISTREAMINFOA si{};
    si.fccType = streamtypeVIDEO;
    si.fccHandler = c.handler;
    si.dwScale = 1;
    si.dwRate = DWORD(c.rate);
    si.dwSuggestedBufferSize = DWORD(stride * c.height);
    si.rcFrame = RECT{0, 0, c.width, c.height};
    PAVISTREAM plain = nullptr, compressed = nullptr;
    EXPECT_EQ(AVIFileCreateStream(file, &plain, &si), AVIERR_OK);
    AVICOMPRESSOPTIONS o{};
    o.fccType = streamtypeVIDEO;
    o.fccHandler = c.handler;
    // No movie in these tests has more than 6 frames, so an interval of 15 does not by itself ask
    // for a key frame each time; the AVIIF_KEYFRAME flag on each write does.
    o.dwKeyFrameEvery = 15;
    o.dwQuality = quality;
    o.dwBytesPerSecond = 300000;
    o.dwFlags = AVICOMPRESSF_VALID | AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_DATARATE;
    EXPECT_EQ(AVIMakeCompressedStream(&compressed, plain, &o, nullptr), AVIERR_OK);
    // The plain stream is given up here and all later calls go through the compressed one, so that
    // stream has to keep what it needs of the plain one alive.
    AVIStreamRelease(plain);
    // 1064 bytes are a 40-byte header and 256 palette entries of 4 bytes. The full size is passed
    // at every depth; above 8 bits the palette part stays zero.
    std::vector<BYTE> format(1064, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
    h->biSize = 40;
    h->biWidth = c.width;
    h->biHeight = c.height;
    h->biPlanes = 1;
    h->biBitCount = WORD(c.bits);
    h->biCompression = BI_RGB;
    h->biSizeImage = DWORD(stride * c.height);
    if (c.bits == 8)
    {
        auto palette = TestPalette();
        std::memcpy(format.data() + 40, palette.data(), 1024);
    }
    // The format has to be set before the first frame, since a write without one is refused.
    EXPECT_EQ(AVIStreamSetFormat(compressed, 0, format.data(), 1064), AVIERR_OK);
    for (int n = 0; n < c.frames; ++n)
    {
        Picture s;
        std::vector<BYTE> bits = DibOf(TestPicture(c.width, c.height, n), c.bits, &s);
        EXPECT_EQ(AVIStreamWrite(compressed, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME,
                                 nullptr, nullptr),
                  AVIERR_OK);
        shown.push_back(s);
    }
    // The stream goes before the file, and both before the caller opens the path again.
    AVIStreamRelease(compressed);
    AVIFileRelease(file);
    AVIFileExit();
    return shown;
}

std::map<std::string, std::string> Probe(const std::string& path)
{
    // With -count_frames ffprobe reads through the stream and counts its frames, so nb_read_frames
    // does not rest on the header's count. The output is one key=value pair a line. If the tool
    // fails the map stays empty, and looking up a key yields an empty string that matches no
    // expected value.
    std::string out;
    RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
               "stream=codec_name,width,height,nb_read_frames,r_frame_rate "
               "-of default=noprint_wrappers=1 \"" +
                   path + "\"",
               &out);
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

const DWORD kWriteDIB = mmioFOURCC('D', 'I', 'B', ' ');
const DWORD kWriteMJPG = mmioFOURCC('M', 'J', 'P', 'G');

class WrittenMovie : public ::testing::TestWithParam<MovieCase>
{
};

TEST_P(WrittenMovie, ReadsBackAndStandardToolsAgree)
{
    const MovieCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file(std::string(c.name) + ".avi");
    std::vector<Picture> written = WriteMovie(path, c);
    // Stops here if the file could not be created, as WriteMovie then returns no pictures.
    ASSERT_EQ(int(written.size()), c.frames);

    // Our own reader, through the stream information and the decoder.
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), AVIERR_OK);
    AVISTREAMINFOA info{};
    ASSERT_EQ(AVIStreamInfo(stream, &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.dwLength, DWORD(c.frames));
    EXPECT_EQ(info.dwRate, DWORD(c.rate));
    EXPECT_EQ(info.dwScale, 1u);
    EXPECT_EQ(info.fccHandler, c.handler);
    EXPECT_EQ(info.rcFrame.right, c.width);
    EXPECT_EQ(info.rcFrame.bottom, c.height);
    // Each frame was written as a key frame, so the nearest one to n must be n itself.
    for (LONG n = 0; n < c.frames; ++n)
        EXPECT_EQ(AVIStreamNearestKeyFrame(stream, n), n);
    AVIStreamRelease(stream);
    AVIFileRelease(file);

    std::vector<Picture> read = ReadAllFrames(path);
    // ReadAllFrames stops at the first frame it cannot get, so a decoding failure appears as a
    // short list; the loop below also relies on equal sizes for its indexing.
    ASSERT_EQ(read.size(), written.size());
    for (size_t n = 0; n < read.size(); ++n)
    {
        // Uncompressed cases must match to the byte, while JPEG loses detail and is held to a mean
        // over all channels. Pictures of different size count as a difference of 256, which fails
        // either check.
        if (c.tolerance == 0)
            EXPECT_EQ(MaxDifference(read[n], written[n]), 0) << "frame " << n;
        else
            EXPECT_LE(MeanDifference(read[n], written[n]), c.tolerance) << "frame " << n;
    }

    // The checks of our own reader have already run, so a missing tool costs only the comparisons
    // that follow.
    if (!HaveTool("ffprobe") || !HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffprobe/ffmpeg not installed");
    auto probe = Probe(path);
    EXPECT_EQ(probe["codec_name"], c.codec);
    EXPECT_EQ(probe["width"], std::to_string(c.width));
    EXPECT_EQ(probe["height"], std::to_string(c.height));
    EXPECT_EQ(probe["nb_read_frames"], std::to_string(c.frames));
    // The rate is reported as a fraction, dwRate over dwScale; with a scale of 1, 12 frames a
    // second reads "12/1".
    EXPECT_EQ(probe["r_frame_rate"], std::to_string(c.rate) + "/1");
    std::vector<Picture> decoded = FfmpegFrames(path, c.width, c.height);
    ASSERT_EQ(decoded.size(), written.size());
    for (size_t n = 0; n < decoded.size(); ++n)
    {
        if (c.tolerance == 0)
            EXPECT_EQ(MaxDifference(decoded[n], written[n]), 0) << "frame " << n;
        else
        {
            EXPECT_LE(MeanDifference(decoded[n], written[n]), c.tolerance) << "frame " << n;
            // Two decoders of the same pictures agree closely.
            EXPECT_LE(MeanDifference(decoded[n], read[n]), 4.5) << "frame " << n;
        }
    }
}

// The odd sizes exercise row padding at 8 and 24 bits, and for JPEG they leave partly filled
// blocks at the right and bottom edges.
INSTANTIATE_TEST_SUITE_P(
    Avi, WrittenMovie,
    ::testing::Values(MovieCase{"dib8", 8, kWriteDIB, 33, 17, 5, 12, "rawvideo", 0},
                      MovieCase{"dib24", 24, kWriteDIB, 37, 21, 6, 15, "rawvideo", 0},
                      MovieCase{"dib32", 32, kWriteDIB, 35, 19, 4, 25, "rawvideo", 0},
                      MovieCase{"mjpg24", 24, kWriteMJPG, 37, 21, 6, 15, "mjpeg", 4},
                      MovieCase{"mjpg32", 32, kWriteMJPG, 33, 17, 3, 10, "mjpeg", 4},
                      MovieCase{"mjpg8", 8, kWriteMJPG, 31, 15, 3, 24, "mjpeg", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AviWrite, MotionJpegQualityFollowsTheOptions)
{
    TempDir dir;
    MovieCase c{"q", 24, kWriteMJPG, 64, 48, 2, 10, "mjpeg", 0};
    // Both movies hold the same two pictures, so only the quality, on a scale up to 10000, can
    // make their sizes differ.
    WriteMovie(dir.file("low.avi"), c, 1000);
    WriteMovie(dir.file("high.avi"), c, 9500);
    EXPECT_LT(ReadBytes(dir.file("low.avi")).size(), ReadBytes(dir.file("high.avi")).size());
}

TEST(AviWrite, FramesNeedTheirFormatAndFullSize)
{
    TempDir dir;
    std::string path = dir.file("f.avi");
    PAVIFILE file = nullptr;
    PAVISTREAM plain = nullptr, compressed = nullptr;
    ASSERT_TRUE(CreateVideoStream(path, &file, &plain));
    AVICOMPRESSOPTIONS o{}; // zeros: uncompressed
    ASSERT_EQ(AVIMakeCompressedStream(&compressed, plain, &o, nullptr), AVIERR_OK);
    // Five pixels at 24 bits take 15 bytes, padded to 16, so three rows make 48 bytes. All are 7,
    // the value looked for at the end.
    std::vector<BYTE> bits(Stride(5, 24) * 3, 7);
    // No format yet.
    EXPECT_NE(AVIStreamWrite(compressed, 0, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME,
                             nullptr, nullptr),
              AVIERR_OK);
    BITMAPINFOHEADER h{40, 5, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    ASSERT_EQ(AVIStreamSetFormat(compressed, 0, &h, sizeof h), AVIERR_OK);
    // Too few bytes for a frame.
    EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, bits.data(), LONG(bits.size()) - 1, AVIIF_KEYFRAME,
                             nullptr, nullptr),
              AVIERR_BADSIZE);
    // Frame 0 is still free after the two refused writes, and the single frame read back below
    // confirms that they stored nothing.
    EXPECT_EQ(AVIStreamWrite(compressed, 0, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME,
                             nullptr, nullptr),
              AVIERR_OK);
    // Streams and formats are fixed once data is written.
    PAVISTREAM late = nullptr;
    AVISTREAMINFOA si{};
    si.fccType = streamtypeVIDEO;
    si.dwScale = 1;
    si.dwRate = 10;
    EXPECT_NE(AVIFileCreateStream(file, &late, &si), AVIERR_OK);
    h.biWidth = 6;
    EXPECT_NE(AVIStreamSetFormat(compressed, 0, &h, sizeof h), AVIERR_OK);
    AVIStreamRelease(compressed);
    AVIStreamRelease(plain);
    AVIFileRelease(file);
    auto frames = ReadAllFrames(path);
    ASSERT_EQ(frames.size(), 1u);
    // Position (4, 2) is the last pixel of the 5 by 3 picture, so this also shows that the refused
    // change to width 6 had no effect on the file.
    EXPECT_EQ(frames[0].at(4, 2)[0], 7);
}

TEST(AviWrite, EmptyNameAndReadOnlyFilesRefuseWriting)
{
    PAVIFILE file = nullptr;
    EXPECT_NE(AVIFileOpenA(&file, "", OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    EXPECT_EQ(file, nullptr);
    TempDir dir;
    MovieCase c{"r", 24, kWriteDIB, 8, 8, 2, 10, "rawvideo", 0};
    std::string path = dir.file("r.avi");
    WriteMovie(path, c);
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM stream = nullptr;
    // A type of 0 asks for the first stream of any kind, here the video stream.
    ASSERT_EQ(AVIFileGetStream(file, &stream, 0, 0), AVIERR_OK);
    BYTE data[4] = {};
    // Position 2 is the next one after the two frames written, so the refusal comes from the
    // read-only file and not from the position.
    EXPECT_EQ(AVIStreamWrite(stream, 2, 1, data, 4, 0, nullptr, nullptr), AVIERR_READONLY);
    AVISTREAMINFOA si{};
    PAVISTREAM created = nullptr;
    EXPECT_EQ(AVIFileCreateStream(file, &created, &si), AVIERR_READONLY);
    PAVISTREAM none = nullptr;
    // The movie has a video stream only, so asking for audio finds nothing.
    EXPECT_EQ(AVIFileGetStream(file, &none, streamtypeAUDIO, 0), AVIERR_NODATA);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    // Writing over an existing file needs OF_CREATE.
    EXPECT_EQ(AVIFileOpenA(&file, path.c_str(), OF_WRITE, nullptr), AVIERR_UNSUPPORTED);
}
} // namespace
