// Movies made by other tools, and files laid out in unusual ways.
#include "platform/program/TestSupport.h"
#include "platform/tests/AviTestSupport.h"

#include <algorithm>
#include <numeric>

using namespace avitest;

namespace
{
/// Decodes frames the way the image library's reader does: the stream's
/// format, a decompressor found by ICLocate, an output of 8, 24 or 32 bits,
/// then key-frame seeks and ICDecompress into a buffer of biSizeImage bytes.
class LibraryStyleReader
{
public:
    // Any failing step returns at once and leaves ok_ false; whatever was opened until then is
    // released by the destructor. ok() has to be checked before frames are asked for.
    explicit LibraryStyleReader(const std::string& path)
    {
        if (AVIFileOpenA(&file_, path.c_str(), OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK)
            return;
        if (AVIFileGetStream(file_, &stream_, streamtypeVIDEO, 0) != AVIERR_OK)
            return;
        AVISTREAMINFOA info{};
        if (AVIStreamInfo(stream_, &info, sizeof info) != AVIERR_OK)
            return;
        count_ = LONG(info.dwLength);
        LONG at = AVIStreamFindSample(stream_, 0, FIND_FORMAT | FIND_FROM_START);
        LONG size = 0;
        // The first call, with no buffer, asks for the size and the second fetches the format.
        if (AVIStreamReadFormat(stream_, at, nullptr, &size) != AVIERR_OK)
            return;
        // At least 1064 bytes, the room for a header and 256 palette entries, are kept even if the
        // stream stores a shorter format.
        in_.assign(std::max<size_t>(size_t(size), 1064), 0);
        if (AVIStreamReadFormat(stream_, at, in_.data(), &size) != AVIERR_OK)
            return;
        // The stream's handler is tried first, but a decompressor that takes the format will do.
        hic_ = ICLocate(ICTYPE_VIDEO, info.fccHandler, inHeader(), nullptr, ICMODE_DECOMPRESS);
        if (!hic_)
            return;
        out_.assign(1064, 0);
        *outHeader() = BITMAPINFOHEADER{
            40, inHeader()->biWidth, inHeader()->biHeight, 1, 0, BI_RGB, 0, 0, 0, 0, 0};
        // The depth went in as 0, which leaves it to the decompressor to propose one.
        if (ICDecompressGetFormat(hic_, inHeader(), outHeader()) != ICERR_OK)
            return;
        int bits = outHeader()->biBitCount;
        if (bits != 8 && bits != 24 && bits != 32)
        {
            // A proposed depth this reader can't use is replaced by the first of 24, 32 and 8 bits
            // that the decompressor accepts. The size must be worked out again for each, as it
            // depends on the depth.
            for (int depth : {24, 32, 8})
            {
                outHeader()->biBitCount = WORD(depth);
                outHeader()->biSizeImage = SizeRule(*outHeader());
                if (ICDecompressExQuery(hic_, 0, inHeader(), nullptr, 0, 0, width(), height(),
                                        outHeader(), nullptr, 0, 0, width(), height()) == ICERR_OK)
                    break;
            }
        }
        // This buffer is never enlarged, so the format's biSizeImage must cover the largest frame
        // of the stream.
        compressed_.assign(inHeader()->biSizeImage, 0);
        decoded_.assign(outHeader()->biSizeImage, 0);
        LRESULT r = ICDecompressExBegin(hic_, 0, inHeader(), nullptr, 0, 0, width(), height(),
                                        outHeader(), nullptr, 0, 0, width(), height());
        // Preparing is optional for a decompressor, so an unsupported begin message does not count
        // as a failure.
        ok_ = r == ICERR_OK || r == ICERR_UNSUPPORTED;
    }
    ~LibraryStyleReader()
    {
        // The constructor may have stopped anywhere, hence the null checks. The stream is released
        // before the file it came from.
        if (hic_)
            ICClose(hic_);
        if (stream_)
            AVIStreamRelease(stream_);
        if (file_)
            AVIFileRelease(file_);
    }
    bool ok() const { return ok_; }
    LONG count() const { return count_; }
    // Call this only once ok() is true; before the output header is allocated there is nothing to
    // read.
    int bits() const { return outHeader()->biBitCount; }

    // Decodes up to frame n and hands out the picture. It returns false as soon as a read or a
    // decode fails, and the picture is then left unset.
    bool frame(LONG n, Picture* picture)
    {
        // current_ is the last frame decoded. The next one in order simply continues; any other
        // request, even for the same frame again, goes back to the key frame at or before n. With
        // a key frame at 4, asking for 6 after 1 sets current_ to 3 and the loop decodes 4, 5 and
        // 6.
        if (n != current_ + 1)
            current_ = AVIStreamFindSample(stream_, n, FIND_KEY | FIND_PREV) - 1;
        do
        {
            ++current_;
            LONG bytes = 0;
            if (AVIStreamRead(stream_, current_, 1, compressed_.data(), LONG(compressed_.size()),
                              &bytes, nullptr) != AVIERR_OK)
                return false;
            // The decompressor takes the length of this frame from the header, so it is updated
            // after each read. The buffer keeps the size it got at the start.
            inHeader()->biSizeImage = DWORD(bytes);
            // The preroll flag is set even for the frame that is wanted, so the decompressor must
            // write the picture in spite of it.
            if (ICDecompress(hic_, ICDECOMPRESS_PREROLL, inHeader(), compressed_.data(),
                             outHeader(), decoded_.data()) != ICERR_OK)
                return false;
            ++decodes_;
        } while (current_ < n);
        *picture = FromDib(outHeader(), decoded_.data());
        return true;
    }
    int decodes() const { return decodes_; }

private:
    // Rounds the width up to a multiple of 4 pixels rather than the row to 4 bytes. For 35 x 21 at
    // 24 bits both give 36 * 3 * 21 = 2268, but at width 33 this rule gives 108 bytes a row where
    // 100 would do, so the result can be larger than the rows need.
    static DWORD SizeRule(const BITMAPINFOHEADER& h)
    {
        return DWORD((h.biWidth + 3) / 4 * h.biBitCount * h.biHeight * 4 / 8);
    }
    // The headers are views into the byte vectors, which lets the palette follow directly behind
    // them.
    BITMAPINFOHEADER* inHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(in_.data()); }
    BITMAPINFOHEADER* outHeader() { return reinterpret_cast<BITMAPINFOHEADER*>(out_.data()); }
    const BITMAPINFOHEADER* outHeader() const
    {
        return reinterpret_cast<const BITMAPINFOHEADER*>(out_.data());
    }
    int width() { return inHeader()->biWidth; }
    int height() { return std::abs(inHeader()->biHeight); }

    PAVIFILE file_ = nullptr;
    PAVISTREAM stream_ = nullptr;
    HIC hic_ = nullptr;
    std::vector<BYTE> in_, out_, compressed_, decoded_;
    LONG count_ = 0;
    // -1 means that nothing is decoded yet, so a first request for frame 0 counts as the next in
    // order and needs no seek.
    LONG current_ = -1;
    int decodes_ = 0;
    bool ok_ = false;
};

struct ToolCase
{
    // Also used as the file's name and the suffix of the test's name, so it must consist of
    // letters, digits or underscores.
    const char* name;
    const char* options; // ffmpeg's encoder options
    int libraryBits;     // depth the library-style reader ends with
    // Zero demands identical pixels.
    double tolerance;    // mean difference to ffmpeg's own decoding
};

class ToolMovie : public ::testing::TestWithParam<ToolCase>
{
};

// The frame decoder read in order is compared with ffmpeg and then serves as the reference: random
// access and the library-style reader must match it exactly.
TEST_P(ToolMovie, ReadsFrameByFrameAndAtRandom)
{
    if (!HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg not installed");
    const ToolCase& c = GetParam();
    TempDir dir;
    std::string path = dir.file(std::string(c.name) + ".avi");
    // These numbers are repeated in the command below and must agree with it. With an odd width
    // the rows need padding: 35 pixels at 24 bits are 105 bytes, stored as 108.
    const int width = 35, height = 21, frames = 7;
    ASSERT_TRUE(
        RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=35x21:rate=10 -frames:v 7 " +
                   std::string(c.options) + " \"" + path + "\""));
    std::vector<Picture> expected = FfmpegFrames(path, width, height);
    ASSERT_EQ(int(expected.size()), frames);

    // Frame by frame through the frame decoder.
    std::vector<Picture> sequential = ReadAllFrames(path);
    ASSERT_EQ(sequential.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_LE(MeanDifference(sequential[n], expected[n]), c.tolerance) << "frame " << n;

    // At random: the same pictures.
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileGetStream(file, &stream, streamtypeVIDEO, 0), AVIERR_OK);
    PGETFRAME getter = AVIStreamGetFrameOpen(stream, nullptr);
    ASSERT_NE(getter, nullptr);
    std::vector<LONG> order(frames);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives the same order on each run with the same standard library, so a failure
    // can be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    // Asking for the last frame twice in a row covers a repeated request, which is neither the
    // next frame nor a different one.
    order.push_back(order.back());
    for (LONG n : order)
    {
        void* dib = AVIStreamGetFrame(getter, n);
        ASSERT_NE(dib, nullptr);
        // The picture is taken out of the returned block right away, because the block belongs to
        // the decoder and may be overwritten by the next call.
        EXPECT_EQ(MaxDifference(FromPackedDib(dib), sequential[size_t(n)]), 0) << "frame " << n;
    }
    // Valid frames are 0 to 6; the positions just outside on either side must give null.
    EXPECT_EQ(AVIStreamGetFrame(getter, frames), nullptr);
    EXPECT_EQ(AVIStreamGetFrame(getter, -1), nullptr);
    AVIStreamGetFrameClose(getter);
    AVIStreamRelease(stream);
    AVIFileRelease(file);

    // As the image library reads them, forwards and at random.
    LibraryStyleReader reader(path);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader.count(), frames);
    EXPECT_EQ(reader.bits(), c.libraryBits);
    for (LONG n : order)
    {
        Picture p;
        ASSERT_TRUE(reader.frame(n, &p)) << "frame " << n;
        EXPECT_EQ(MaxDifference(p, sequential[size_t(n)]), 0) << "frame " << n;
    }
    Picture p;
    // Frame 7 does not exist, so reading it fails whether the reader continues in order or seeks
    // first.
    EXPECT_FALSE(reader.frame(frames, &p));
}

// The uncompressed formats must match exactly. JPEG decoders may round and scale colour
// differently, so that case allows a mean difference of 4.5. The rgb555 movie has a depth the
// library-style reader can't use and ends at 24 bits.
INSTANTIATE_TEST_SUITE_P(Avi, ToolMovie,
                         ::testing::Values(ToolCase{"bgr24", "-c:v rawvideo -pix_fmt bgr24", 24, 0},
                                           ToolCase{"pal8", "-c:v rawvideo -pix_fmt pal8", 8, 0},
                                           ToolCase{"rgb555", "-c:v rawvideo -pix_fmt rgb555le", 24,
                                                    0},
                                           ToolCase{"mjpeg", "-c:v mjpeg -q:v 3", 24, 4.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files laid out by hand ----------------------------------------------------------

void Put32(std::vector<BYTE>& v, uint32_t x)
{
    // The lowest byte goes first, as RIFF files require: 40 becomes 0x28 0 0 0.
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE(x >> (8 * i)));
}

void Append(std::vector<BYTE>& v, const std::vector<BYTE>& w)
{
    v.insert(v.end(), w.begin(), w.end());
}

// The size field counts the data alone, without id, size or padding. Odd data gets an extra zero
// byte so that the next chunk starts at an even offset: the JUNK chunk of 5 bytes takes 8 + 5 + 1
// = 14 in the file.
std::vector<BYTE> Chunk(const char* id, const std::vector<BYTE>& data)
{
    std::vector<BYTE> c(id, id + 4);
    Put32(c, uint32_t(data.size()));
    Append(c, data);
    if (data.size() & 1)
        c.push_back(0);
    return c;
}

// A list is a chunk whose data begins with a four-character type, so its size includes those 4
// bytes.
std::vector<BYTE> List(const char* type, const std::vector<BYTE>& content)
{
    std::vector<BYTE> data(type, type + 4);
    Append(data, content);
    return Chunk("LIST", data);
}

/// A 3 x 2 24-bit movie of `frames` frames (frame n: every byte n + 1),
/// with the frames grouped in 'LIST rec ' records, the movie data before
/// the headers, a JUNK chunk between, and no index.
std::vector<BYTE> HandMadeMovie(int frames)
{
    std::vector<BYTE> strh;
    Put32(strh, streamtypeVIDEO);
    // The handler is left at 0, so a decompressor can be found through the format only.
    Put32(strh, 0);
    for (int i = 0; i < 3; ++i)
        Put32(strh, 0); // flags, priority and language, initial frames
    // A scale of 1 and a rate of 5 make a frame last 200 ms, which the time conversions in the
    // last test rely on.
    Put32(strh, 1);
    Put32(strh, 5); // 5 frames per second
    Put32(strh, 0);
    Put32(strh, 99); // a length the data does not have
    for (int i = 0; i < 5; ++i)
        Put32(strh, 0);
    std::vector<BYTE> strf;
    // Header size, width and height come first, then two 16-bit fields: 1 plane and 24 bits. The
    // six zeros complete the 40 bytes and leave biSizeImage at 0, so the reader has to work it
    // out.
    for (uint32_t v : {40u, 3u, 2u})
        Put32(strf, v);
    strf.push_back(1), strf.push_back(0), strf.push_back(24), strf.push_back(0);
    for (int i = 0; i < 6; ++i)
        Put32(strf, 0);
    std::vector<BYTE> strl = Chunk("strh", strh);
    Append(strl, Chunk("strf", strf));
    // The main header is all zeros and doesn't even give a number of streams; the reader has to
    // find that from the stream lists.
    std::vector<BYTE> avih(56, 0);
    std::vector<BYTE> hdrl = Chunk("avih", avih);
    Append(hdrl, List("strl", strl));

    std::vector<BYTE> movi;
    for (int n = 0; n < frames; ++n)
    {
        // A row of 3 pixels has 9 bytes and is padded to 12, so two rows make 24. Filling a frame
        // with n + 1 makes a missing or exchanged frame visible.
        std::vector<BYTE> rec = Chunk("00db", std::vector<BYTE>(24, BYTE(n + 1)));
        Append(rec, Chunk("01wb", std::vector<BYTE>(3, 0))); // a stream that does not exist
        Append(movi, List("rec ", rec));
    }
    // The form type "AVI " is the first part of the RIFF data and is counted in its size.
    std::vector<BYTE> body(4);
    std::memcpy(body.data(), "AVI ", 4);
    Append(body, List("movi", movi));
    Append(body, Chunk("JUNK", std::vector<BYTE>(5, 0)));
    Append(body, List("hdrl", hdrl));
    return Chunk("RIFF", body);
}

TEST(AviRead, RecordsAnyChunkOrderAndNoIndex)
{
    TempDir dir;
    std::string path = dir.file("hand.avi");
    WriteBytes(path, HandMadeMovie(4));
    // The header claims 99 frames, so getting 4 means that they were counted in the data itself.
    std::vector<Picture> frames = ReadAllFrames(path);
    ASSERT_EQ(frames.size(), 4u);
    for (int n = 0; n < 4; ++n)
    {
        ASSERT_EQ(frames[size_t(n)].width, 3);
        ASSERT_EQ(frames[size_t(n)].height, 2);
        for (BYTE b : frames[size_t(n)].bgr)
            EXPECT_EQ(b, n + 1);
    }
}

/// The offset of the first chunk with that id, or npos.
size_t FindChunk(const std::vector<BYTE>& bytes, const char* id, size_t from = 0)
{
    // Looks at each byte position instead of walking from chunk to chunk. Adding 4 to i, rather
    // than subtracting from the size, keeps the bound right for buffers shorter than an id.
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], id, 4) == 0)
            return i;
    return std::string::npos;
}

TEST(AviRead, MissingOrBrokenIndexScansTheData)
{
    if (!HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg not installed");
    TempDir dir;
    std::string path = dir.file("m.avi");
    ASSERT_TRUE(RunCommand(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=33x17:rate=10 -frames:v 6 -c:v mjpeg \"" +
        path + "\""));
    // The movie is read with its index intact first; the damaged variants must give the same
    // pictures.
    std::vector<Picture> reference = ReadAllFrames(path);
    ASSERT_EQ(reference.size(), 6u);
    std::vector<BYTE> bytes = ReadBytes(path);
    size_t idx1 = FindChunk(bytes, "idx1");
    ASSERT_NE(idx1, std::string::npos);

    std::vector<BYTE> renamed = bytes;
    // The length is unchanged, so the chunk structure stays valid and the index merely passes for
    // filler.
    std::memcpy(&renamed[idx1], "JUNK", 4);
    std::vector<BYTE> wrongOffsets = bytes;
    // The entries begin 8 bytes after the id, behind the size field, and take 16 bytes each. The
    // offset is at byte 8 of an entry, and changing its low byte is sure to alter it.
    for (size_t e = idx1 + 8; e + 16 <= bytes.size(); e += 16)
        wrongOffsets[e + 8] ^= 0x55; // every entry points elsewhere
    // The RIFF size still counts the removed index, so this file is also shorter than its header
    // says.
    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + long(idx1));

    for (auto* variant : {&renamed, &wrongOffsets, &cut})
    {
        WriteBytes(path, *variant);
        std::vector<Picture> frames = ReadAllFrames(path);
        ASSERT_EQ(frames.size(), reference.size());
        for (size_t n = 0; n < frames.size(); ++n)
            EXPECT_EQ(MaxDifference(frames[n], reference[n]), 0);
    }
}

/// Removes every DHT segment of a JPEG image.
std::vector<BYTE> WithoutHuffmanTables(const std::vector<BYTE>& jpeg)
{
    // The two bytes of the start marker have no length field, so they are copied before the walk
    // through the segments begins.
    std::vector<BYTE> out(jpeg.begin(), jpeg.begin() + 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF)
    {
        BYTE marker = jpeg[at + 1];
        // The length is stored high byte first and includes its own two bytes but not the marker,
        // so a segment takes 2 + length bytes.
        size_t length = size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        // 0xDA starts the scan, whose compressed data follows without a length. The walk has to
        // stop here, and the rest is copied unchanged after the loop.
        if (marker == 0xDA)
            break;
        if (marker != 0xC4)
            out.insert(out.end(), jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + long(at), jpeg.end());
    return out;
}

TEST(AviRead, MotionJpegWithoutHuffmanTablesUsesTheStandardOnes)
{
    if (!HaveTool("ffmpeg"))
        MRV_SKIP_UNLESS_CI("ffmpeg not installed");
    TempDir dir;
    std::string source = dir.file("with.avi"), stripped = dir.file("without.avi");
    // The standard tables, not optimised ones, as Motion JPEG expects.
    ASSERT_TRUE(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=47x25:rate=10 -frames:v 3 "
                           "-c:v mjpeg -huffman default \"" +
                           source + "\""));
    std::vector<Picture> reference = ReadAllFrames(source);
    ASSERT_EQ(reference.size(), 3u);

    // The frames are copied as stored, without decoding, so the missing tables are the one
    // difference between the two movies' images.
    PAVIFILE in = nullptr, out = nullptr;
    ASSERT_EQ(AVIFileOpenA(&in, source.c_str(), OF_READ, nullptr), AVIERR_OK);
    ASSERT_EQ(AVIFileOpenA(&out, stripped.c_str(), OF_CREATE | OF_WRITE, nullptr), AVIERR_OK);
    PAVISTREAM from = nullptr, to = nullptr;
    ASSERT_EQ(AVIFileGetStream(in, &from, streamtypeVIDEO, 0), AVIERR_OK);
    AVISTREAMINFOA info{};
    AVIStreamInfo(from, &info, sizeof info);
    ASSERT_EQ(AVIFileCreateStream(out, &to, &info), AVIERR_OK);
    LONG size = 0;
    AVIStreamReadFormat(from, 0, nullptr, &size);
    std::vector<BYTE> format(static_cast<size_t>(size));
    AVIStreamReadFormat(from, 0, format.data(), &size);
    // The format has to be in place before the first frame is written.
    ASSERT_EQ(AVIStreamSetFormat(to, 0, format.data(), size), AVIERR_OK);
    for (LONG n = 0; n < 3; ++n)
    {
        LONG bytes = 0;
        // Without a buffer the call just reports the frame's size, which the buffer for the real
        // read is then made to fit.
        AVIStreamRead(from, n, 1, nullptr, 0, &bytes, nullptr);
        std::vector<BYTE> frame(static_cast<size_t>(bytes));
        ASSERT_EQ(AVIStreamRead(from, n, 1, frame.data(), bytes, &bytes, nullptr), AVIERR_OK);
        std::vector<BYTE> bare = WithoutHuffmanTables(frame);
        // A shorter frame proves that there were tables to remove; otherwise the comparison at the
        // end would pass without testing anything.
        ASSERT_LT(bare.size(), frame.size());
        ASSERT_EQ(AVIStreamWrite(to, n, 1, bare.data(), LONG(bare.size()), AVIIF_KEYFRAME, nullptr,
                                 nullptr),
                  AVIERR_OK);
    }
    // Both movies are released before the stripped one is read back, so that it is complete on
    // disk.
    AVIStreamRelease(to);
    AVIStreamRelease(from);
    AVIFileRelease(out);
    AVIFileRelease(in);

    std::vector<Picture> frames = ReadAllFrames(stripped);
    ASSERT_EQ(frames.size(), reference.size());
    for (size_t n = 0; n < frames.size(); ++n)
        EXPECT_EQ(MaxDifference(frames[n], reference[n]), 0);
}

TEST(AviRead, FindSampleAndRawReads)
{
    TempDir dir;
    std::string path = dir.file("hand.avi");
    WriteBytes(path, HandMadeMovie(3));
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), AVIERR_OK);
    AVIFILEINFOA fi{};
    ASSERT_EQ(AVIFileInfo(file, &fi, sizeof fi), AVIERR_OK);
    EXPECT_EQ(fi.dwStreams, 1u);
    EXPECT_EQ(fi.dwLength, 3u);
    PAVISTREAM stream = nullptr;
    // A type of 0 accepts a stream of any kind, here the first and only one.
    ASSERT_EQ(AVIFileGetStream(file, &stream, 0, 0), AVIERR_OK);
    EXPECT_EQ(AVIStreamLength(stream), 3); // what the data holds, not the header's 99
    EXPECT_EQ(AVIStreamStart(stream), 0);
    EXPECT_EQ(AVIStreamFindSample(stream, 0, FIND_FORMAT | FIND_FROM_START), 0);
    // A backward search from beyond the end starts at the last frame, and as frames here are key
    // frames it finds number 2. Searches that leave the stream, below 0 or forward from 3, give
    // -1.
    EXPECT_EQ(AVIStreamFindSample(stream, 10, FIND_KEY | FIND_PREV), 2);
    EXPECT_EQ(AVIStreamFindSample(stream, -1, FIND_KEY | FIND_PREV), -1);
    EXPECT_EQ(AVIStreamFindSample(stream, 1, FIND_KEY | FIND_NEXT), 1);
    EXPECT_EQ(AVIStreamFindSample(stream, 3, FIND_KEY | FIND_NEXT), -1);
    // FIND_SIZE changes the result from a frame number to the size in bytes of the frame found.
    EXPECT_EQ(AVIStreamFindSample(stream, 1, FIND_KEY | FIND_PREV | FIND_SIZE), 24);
    // At 5 frames per second, frame 2 starts at 2 * 1000 / 5 = 400 ms, and the conversion back
    // must return the same frame.
    EXPECT_EQ(AVIStreamSampleToTime(stream, 2), 400);
    EXPECT_EQ(AVIStreamTimeToSample(stream, 400), 2);

    LONG bytes = -1, samples = -1;
    ASSERT_EQ(AVIStreamRead(stream, 1, 1, nullptr, 0, &bytes, &samples), AVIERR_OK);
    EXPECT_EQ(bytes, 24);
    EXPECT_EQ(samples, 1);
    BYTE buffer[24];
    // A buffer one byte short is refused, since part of a frame would be of no use to a
    // decompressor.
    EXPECT_EQ(AVIStreamRead(stream, 1, 1, buffer, 23, &bytes, nullptr), AVIERR_BUFFERTOOSMALL);
    ASSERT_EQ(AVIStreamRead(stream, 1, 1, buffer, 24, &bytes, nullptr), AVIERR_OK);
    // Frame 1 is filled with the value 2; finding it in the last byte shows that the frame was
    // copied to its end.
    EXPECT_EQ(buffer[23], 2);
    EXPECT_NE(AVIStreamRead(stream, 3, 1, buffer, 24, &bytes, nullptr), AVIERR_OK);

    // The format read back promises a buffer for every frame.
    LONG size = 0;
    ASSERT_EQ(AVIStreamReadFormat(stream, 0, nullptr, &size), AVIERR_OK);
    ASSERT_EQ(size, 40);
    BITMAPINFOHEADER h{};
    ASSERT_EQ(AVIStreamReadFormat(stream, 0, &h, &size), AVIERR_OK);
    // The file stores 0 here, so the reader must fill in the 24 bytes a frame needs.
    // LibraryStyleReader above allocates its input buffer from this field.
    EXPECT_EQ(h.biSizeImage, 24u);
    AVIStreamRelease(stream);
    AVIFileRelease(file);
}
} // namespace
