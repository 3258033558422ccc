// Truncated, corrupted and hostile files end in clean errors.
#include "platform/tests/AviTestSupport.h"

#include <functional>

using namespace avitest;

namespace
{
/// Writes a small movie through the plain stream API (no compressor).
void WriteSmallMovie(const std::string& path, int bits, DWORD compression = BI_RGB,
                     const std::vector<std::vector<BYTE>>& frames = {})
{
    // At 24 bits a row has 9 * 3 = 27 bytes of pixels, padded to 28 as bitmap rows end on a
    // multiple of four. The odd width thus brings in padding, and a frame takes 28 * 7 = 196
    // bytes.
    const int width = 9, height = 7;
    PAVIFILE file = nullptr;
    PAVISTREAM stream = nullptr;
    ASSERT_TRUE(CreateVideoStream(path, &file, &stream));
    // The 8-bit format carries 256 palette entries of four bytes behind the 40-byte header. At 24
    // bits nothing follows the header, so the fill loop below does not run.
    std::vector<BYTE> format(40 + (bits == 8 ? 1024 : 0), 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(format.data());
    *h = BITMAPINFOHEADER{40, width, height, 1, WORD(bits), compression, 0, 0, 0, 0, 0};
    for (size_t i = 40; i < format.size(); ++i)
        format[i] = BYTE(i * 3);
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, format.data(), LONG(format.size())), AVIERR_OK);
    for (int n = 0; n < 5; ++n)
    {
        // Given frames are used in turn, so two of them fill the five samples as 0, 1, 0, 1, 0.
        // Without any, each sample is one repeated byte: 1, 41, 81, 121, 161.
        std::vector<BYTE> data =
            frames.empty()
                ? std::vector<BYTE>(size_t(Stride(width, bits)) * height, BYTE(n * 40 + 1))
                : frames[size_t(n) % frames.size()];
        ASSERT_EQ(AVIStreamWrite(stream, n, 1, data.data(), LONG(data.size()), AVIIF_KEYFRAME,
                                 nullptr, nullptr),
                  AVIERR_OK);
    }
    AVIStreamRelease(stream);
    AVIFileRelease(file);
}

/// What a reader gets out of a file.
struct Outcome
{
    HRESULT open = AVIERR_OK;
    bool stream = false;
    bool decoder = false;
    // Stays -1 when no video stream was found, which still passes an upper bound on the length.
    LONG length = -1;
    int decoded = 0; // frames that AVIStreamGetFrame gave
};

// Takes a file through opening, raw reads and decoding. Each stage runs only when the one before
// gave its object, so the fields of a stage not reached keep their defaults.
Outcome Examine(const std::string& path)
{
    Outcome o;
    PAVIFILE file = nullptr;
    o.open = AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr);
    if (o.open != AVIERR_OK)
    {
        EXPECT_EQ(file, nullptr);
        return o;
    }
    PAVISTREAM stream = nullptr;
    // A file may open and yet offer no video stream; that is an outcome to report, not a failure
    // here.
    if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) == AVIERR_OK)
    {
        o.stream = true;
        o.length = AVIStreamLength(stream);
        // Every sample read raw into a buffer of the format's biSizeImage.
        LONG size = 0;
        AVIStreamReadFormat(stream, 0, nullptr, &size);
        // At least 1064 bytes (40 of header, 1024 of palette), so the header can be looked at
        // below even when the format is shorter or could not be read.
        std::vector<BYTE> format(std::max<size_t>(size_t(size), 1064), 0);
        AVIStreamReadFormat(stream, 0, format.data(), &size);
        DWORD image = reinterpret_cast<BITMAPINFOHEADER*>(format.data())->biSizeImage;
        // The image size comes from the damaged file and may be any 32-bit value. Above 64 MiB the
        // raw reads are skipped, so that the test itself does not allocate gigabytes.
        if (image <= (64u << 20))
        {
            // The extra byte keeps the buffer from being empty when the image size is 0: data() of
            // an empty vector may be null, and a null buffer asks for the size instead.
            std::vector<BYTE> buffer(size_t(image) + 1);
            // Starts one before the first sample and ends one past the last: a length of 5 gives
            // the seven reads -1 to 5.
            for (LONG n = -1; n <= o.length; ++n)
            {
                LONG bytes = 0;
                AVIStreamRead(stream, n, 1, buffer.data(), LONG(image), &bytes, nullptr);
                // The cast turns a negative count into a huge one, so this catches it as well as a
                // count beyond the buffer.
                EXPECT_LE(DWORD(bytes), image);
            }
        }
        if (PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr))
        {
            o.decoder = true;
            for (LONG n = 0; n < o.length; ++n)
                o.decoded += AVIStreamGetFrame(frames, n) != nullptr;
            AVIStreamGetFrameClose(frames);
        }
        AVIStreamRelease(stream);
    }
    AVIFileRelease(file);
    return o;
}

// Offset of the first place where the four characters stand, found byte by byte without regard to
// chunk borders. A missing id fails the test and gives 0, so the caller carries on at the start of
// the file.
size_t Find(const std::vector<BYTE>& bytes, const char* id)
{
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], id, 4) == 0)
            return i;
    ADD_FAILURE() << "no " << id;
    return 0;
}

// Stores the value low byte first, as RIFF does: 0x7FFFFFF0 becomes F0 FF FF 7F. The four bytes
// must lie inside the vector.
void Set32(std::vector<BYTE>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = BYTE(v >> (8 * i));
}

/// Offset of the data of frame n in a movie written by WriteSmallMovie.
size_t FrameData(const std::vector<BYTE>& bytes, int n)
{
    // Walks the chunks from the one right after the list type, trusting their size fields, so an
    // edit must call this before it changes the size of an earlier frame.
    size_t movi = Find(bytes, "movi");
    size_t at = movi + 4;
    for (int k = 0; k < n; ++k)
    {
        uint32_t size = uint32_t(bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                                 bytes[at + 7] << 24);
        // A chunk is eight bytes of id and size, its data, and a padding byte when the size is
        // odd: 27 bytes of data would move on by 36.
        at += 8 + size + (size & 1);
    }
    return at + 8;
}

// One row of the table: an edit to a copy of a base movie and what Examine must then report. When
// `open` is an error, the fields after it are not compared.
struct Damage
{
    const char* name;
    int base; // 24: uncompressed 24-bit, 8: with palette, 0: Motion JPEG
    std::function<void(std::vector<BYTE>&)> edit;
    HRESULT open; // AVIERR_OK when it must open
    bool stream;
    LONG length; // -1: not checked
    int decoded; // -1: not checked
};

const std::vector<Damage>& Damages()
{
    // Makes an edit that shortens the file to `size` bytes; the minimum keeps it from growing a
    // file that is shorter already.
    auto cut = [](size_t size)
    { return [size](std::vector<BYTE>& b) { b.resize(std::min(size, b.size())); }; };
    // Offsets count from the chunk id, so the bitmap header starts at "strf" + 8: its width is at
    // + 12, height at + 16, bit depth at + 22 and colour count at + 40. Index entries start at
    // "idx1" + 8 and take 16 bytes each. The row "inside the index" therefore keeps two whole
    // entries and five bytes of the third, and still expects all five frames.
    static const std::vector<Damage> table = {
        {"empty", 24, cut(0), AVIERR_BADFORMAT, false, -1, 0},
        {"riff header only", 24, cut(12), AVIERR_BADFORMAT, false, -1, 0},
        {"not an AVI", 24, [](auto& b) { std::memcpy(&b[8], "WAVE", 4); }, AVIERR_BADFORMAT, false,
         -1, 0},
        {"inside the headers", 24, [](auto& b) { b.resize(Find(b, "strf") + 20); },
         AVIERR_BADFORMAT, false, -1, 0},
        {"before the data", 24, [](auto& b) { b.resize(Find(b, "movi") - 8); }, AVIERR_OK, true, 0,
         0},
        {"inside frame 3", 24, [](auto& b) { b.resize(FrameData(b, 3) + 50); }, AVIERR_OK, true, 3,
         3},
        {"inside the index", 24, [](auto& b) { b.resize(Find(b, "idx1") + 8 + 16 * 2 + 5); },
         AVIERR_OK, true, 5, 5},
        {"riff size huge", 24, [](auto& b) { Set32(b, 4, 0xFFFFFFFF); }, AVIERR_OK, true, 5, 5},
        {"header list huge", 24, [](auto& b) { Set32(b, Find(b, "hdrl") - 4, 0xFFFFFF00); },
         AVIERR_BADFORMAT, false, -1, 0},
        {"main header huge", 24, [](auto& b) { Set32(b, Find(b, "avih") + 4, 0x7FFFFFFF); },
         AVIERR_BADFORMAT, false, -1, 0},
        {"stream list renamed", 24, [](auto& b) { std::memcpy(&b[Find(b, "strl")], "xxxx", 4); },
         AVIERR_BADFORMAT, false, -1, 0},
        {"stream header short", 24, [](auto& b) { Set32(b, Find(b, "strh") + 4, 8); }, AVIERR_OK,
         false, -1, 0},
        {"format huge", 24, [](auto& b) { Set32(b, Find(b, "strf") + 4, 0xFFFFFFF0); }, AVIERR_OK,
         true, 5, 0},
        {"width huge", 24, [](auto& b) { Set32(b, Find(b, "strf") + 12, 0x7FFFFFFF); }, AVIERR_OK,
         true, 5, 0},
        {"height most negative", 24, [](auto& b) { Set32(b, Find(b, "strf") + 16, 0x80000000); },
         AVIERR_OK, true, 5, 0},
        {"depth 13", 24, [](auto& b) { b[Find(b, "strf") + 22] = 13; }, AVIERR_OK, true, 5, 0},
        {"header size huge", 24, [](auto& b) { Set32(b, Find(b, "strf") + 8, 0xFFFF0000); },
         AVIERR_OK, true, 5, 5},
        {"colours huge", 8, [](auto& b) { Set32(b, Find(b, "strf") + 40, 0xFFFFFFFF); }, AVIERR_OK,
         true, 5, 5},
        {"index offsets wild", 24,
         [](auto& b)
         {
             // Spoils the offset field, at byte 8 of each entry. The chunks themselves are intact,
             // and all five frames are still expected.
             for (size_t e = Find(b, "idx1") + 8; e + 16 <= b.size(); e += 16)
                 Set32(b, e + 8, 0xFFFFFF00);
         },
         AVIERR_OK, true, 5, 5},
        {"index sizes huge", 24,
         [](auto& b)
         {
             // The size field is at byte 12 of an entry; the sizes in the chunk headers stay
             // right.
             for (size_t e = Find(b, "idx1") + 8; e + 16 <= b.size(); e += 16)
                 Set32(b, e + 12, 0x7FFFFFF0);
         },
         AVIERR_OK, true, 5, 5},
        {"index size odd", 24, [](auto& b) { Set32(b, Find(b, "idx1") + 4, 16 * 5 + 3); },
         AVIERR_OK, true, 5, 5},
        {"chunk size huge", 24, [](auto& b) { Set32(b, FrameData(b, 0) - 4, 0x7FFFFFF0); },
         AVIERR_OK, true, 5, 5},
        {"chunk size huge, no index", 24,
         [](auto& b)
         {
             // The row above does the same damage but keeps the index, and expects five frames.
             // With the index cut off, only the chunk headers are left, and the first one claims
             // to reach far past the end, so no frame is expected.
             Set32(b, FrameData(b, 0) - 4, 0x7FFFFFF0);
             b.resize(Find(b, "idx1"));
         },
         AVIERR_OK, true, 0, 0},
        {"frame chunk renamed", 24,
         [](auto& b) { std::memcpy(&b[FrameData(b, 2) - 8], "JUNK", 4); }, AVIERR_OK, true, 5, 4},
        {"frame short of its rows", 24,
         [](auto& b)
         {
             // Skips the index header and the entry of frame 0. Index and chunk header then agree
             // on 10 bytes where the picture needs 196: the frame still counts in the length but
             // must not decode.
             size_t i = Find(b, "idx1") + 8 + 16;
             Set32(b, i + 12, 10);
             Set32(b, FrameData(b, 1) - 4, 10);
         },
         AVIERR_OK, true, 5, 4},
        {"jpeg scrambled", 0,
         [](auto& b)
         {
             // Keeps the first 20 bytes of the frame and overwrites the next 180. What a decoder
             // makes of that is left open, hence the -1.
             for (size_t i = FrameData(b, 1) + 20; i < FrameData(b, 1) + 200; ++i)
                 b[i] = BYTE(i * 13);
         },
         AVIERR_OK, true, 5, -1},
        {"jpeg cut short", 0,
         [](auto& b)
         {
             // The entry of frame 2. Only the index says 30 bytes; the chunk header keeps the true
             // size.
             size_t i = Find(b, "idx1") + 8 + 16 * 2;
             Set32(b, i + 12, 30);
         },
         AVIERR_OK, true, 5, -1},
        {"jpeg of another size", 0, [](auto& b) { Set32(b, Find(b, "strf") + 12, 8); }, AVIERR_OK,
         true, 5, 0},
    };
    return table;
}

/// A few Motion JPEG frames of the test size, encoded by our compressor.
std::vector<std::vector<BYTE>> JpegFrames()
{
    // The compressed frames are had by writing a movie and reading its samples back raw.
    TempDir dir;
    std::string path = dir.file("j.avi");
    PAVIFILE file = nullptr;
    PAVISTREAM plain = nullptr, compressed = nullptr;
    CreateVideoStream(path, &file, &plain);
    AVICOMPRESSOPTIONS o{};
    o.fccHandler = mmioFOURCC('M', 'J', 'P', 'G');
    AVIMakeCompressedStream(&compressed, plain, &o, nullptr);
    // The compressed stream is given the uncompressed format and pixels. The size must match the 9
    // by 7 of WriteSmallMovie, which puts these frames under its own format; the row that changes
    // the width to 8 expects no frame to decode.
    BITMAPINFOHEADER h{40, 9, 7, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    AVIStreamSetFormat(compressed, 0, &h, sizeof h);
    for (int n = 0; n < 2; ++n)
    {
        std::vector<BYTE> bits(size_t(Stride(9, 24)) * 7, BYTE(n * 90 + 20));
        AVIStreamWrite(compressed, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME, nullptr,
                       nullptr);
    }
    AVIStreamRelease(compressed);
    AVIStreamRelease(plain);
    AVIFileRelease(file);
    std::vector<std::vector<BYTE>> frames;
    AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr);
    PAVISTREAM stream = nullptr;
    AVIFileGetStream(file, &stream, 0, 0);
    for (LONG n = 0; n < 2; ++n)
    {
        LONG bytes = 0;
        // A null buffer asks only for the sample's size, which then sizes the vector for the real
        // read.
        AVIStreamRead(stream, n, 1, nullptr, 0, &bytes, nullptr);
        std::vector<BYTE> f(static_cast<size_t>(bytes));
        AVIStreamRead(stream, n, 1, f.data(), bytes, &bytes, nullptr);
        frames.push_back(f);
    }
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    return frames;
}

// The base movies are written once for the suite. Tests edit copies in memory and save them under
// other names, so the bases stay whole in whatever order the tests run.
class DamagedFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir();
        WriteSmallMovie(dir_->file("24.avi"), 24);
        WriteSmallMovie(dir_->file("8.avi"), 8);
        // The name 0 stands for Motion JPEG; the format itself says 24 bits.
        WriteSmallMovie(dir_->file("0.avi"), 24, mmioFOURCC('M', 'J', 'P', 'G'), JpegFrames());
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::vector<BYTE> Base(int base)
    {
        return ReadBytes(dir_->file(std::to_string(base) + ".avi"));
    }
    static TempDir* dir_;
};
TempDir* DamagedFiles::dir_ = nullptr;

// Guards the table: a base that did not decode would let the rows that expect no frames pass for
// the wrong reason.
TEST_F(DamagedFiles, BasesAreWhole)
{
    for (int base : {24, 8, 0})
    {
        Outcome o = Examine(dir_->file(std::to_string(base) + ".avi"));
        EXPECT_EQ(o.open, AVIERR_OK);
        EXPECT_EQ(o.length, 5);
        EXPECT_EQ(o.decoded, 5) << base;
    }
}

TEST_F(DamagedFiles, EndCleanly)
{
    for (const Damage& d : Damages())
    {
        SCOPED_TRACE(d.name);
        std::vector<BYTE> bytes = Base(d.base);
        d.edit(bytes);
        std::string path = dir_->file("damaged.avi");
        WriteBytes(path, bytes);
        Outcome o = Examine(path);
        EXPECT_EQ(o.open, d.open);
        if (d.open != AVIERR_OK)
            continue;
        EXPECT_EQ(o.stream, d.stream);
        if (d.length >= 0)
        {
            EXPECT_EQ(o.length, d.length);
        }
        if (d.decoded >= 0)
        {
            EXPECT_EQ(o.decoded, d.decoded);
        }
        // Also bounds the rows whose count is not checked.
        EXPECT_LE(o.decoded, 5);
    }
}

TEST_F(DamagedFiles, RandomDamageNeverEscapes)
{
    // The fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 rng(2024);
    for (int base : {24, 8, 0})
    {
        std::vector<BYTE> original = Base(base);
        size_t movi = Find(original, "movi");
        for (int round = 0; round < 150; ++round)
        {
            std::vector<BYTE> bytes = original;
            int edits = 1 + int(rng() % 6);
            for (int e = 0; e < edits; ++e)
            {
                // Mostly in the headers and the index, where sizes live.
                size_t at = rng() % 3 ? rng() % (movi + 64) : rng() % bytes.size();
                bytes[at] = rng() % 2 ? BYTE(rng()) : BYTE(0xFF);
            }
            // About one round in four also cuts the file, to anything from 0 bytes to one less
            // than its size.
            if (rng() % 4 == 0)
                bytes.resize(rng() % bytes.size());
            std::string path = dir_->file("random.avi");
            WriteBytes(path, bytes);
            Outcome o = Examine(path);
            // No exact outcome is known for random damage. The test asks that Examine comes back
            // and that no more than the five written frames appear.
            EXPECT_LE(o.length, 5);
            EXPECT_LE(o.decoded, 5);
        }
    }
}
} // namespace
