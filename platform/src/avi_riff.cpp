// RIFF 'AVI ' reading and writing.
#include "platform/src/avi_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace mrv::avi
{
namespace
{
constexpr uint32_t kLIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr uint32_t kRIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr uint32_t kJUNK = mmioFOURCC('J', 'U', 'N', 'K');
/// More than any real header list holds.
constexpr uint32_t kMaxHeaderList = 16u << 20;

/// The stream number and the two-letter type of a chunk id like '01dc';
/// false for other ids.
bool StreamChunk(uint32_t id, size_t* stream, uint16_t* type)
{
    // The first character is in the lowest byte. For '01dc', c0 is '0' and c1 is '1', giving
    // stream 1, and the upper 16 bits hold 'dc'. The outputs are left unset when the result is
    // false.
    char c0 = char(id & 0xFF), c1 = char((id >> 8) & 0xFF);
    if (c0 < '0' || c0 > '9' || c1 < '0' || c1 > '9')
        return false;
    *stream = size_t((c0 - '0') * 10 + (c1 - '0'));
    *type = uint16_t(id >> 16);
    return true;
}

// The inverse of StreamChunk: stream 12 with type 'wb' gives '12wb'. Two decimal digits are all
// there is, so the number must be below 100; createStream and parseHeaders keep to that limit.
uint32_t ChunkId(size_t stream, uint16_t type)
{
    return uint32_t('0' + stream / 10) | (uint32_t('0' + stream % 10) << 8) |
           (uint32_t(type) << 16);
}

// Reads an AVI file through the handle it owns. After open() succeeds, the streams and their
// sample lists stay fixed and readSample fetches data by offset. open() takes the headers first,
// then fills the sample lists from the index or, failing that, by walking the data, and
// finishStreams derives the rest. The destructor closes the handle, also after a failed open().
class Reader : public Container
{
public:
    explicit Reader(HMMIO file) : file_(file) {}
    ~Reader() override { mmioClose(file_, 0); }

    HRESULT open();

    bool writable() const override { return false; }
    size_t streamCount() const override { return streams_.size(); }
    StreamData* stream(size_t n) override { return n < streams_.size() ? &streams_[n] : nullptr; }
    AVIFILEINFOA fileInfo() override;
    HRESULT readSample(size_t stream, size_t sample, BYTE* buffer, uint32_t size) override;
    HRESULT createStream(const AVISTREAMINFOA&, size_t*) override { return AVIERR_READONLY; }
    HRESULT setFormat(size_t, const BYTE*, size_t) override { return AVIERR_READONLY; }
    HRESULT setName(size_t, const char*) override { return AVIERR_READONLY; }
    HRESULT writeSample(size_t, const BYTE*, uint32_t, DWORD) override { return AVIERR_READONLY; }
    HRESULT finish() override { return AVIERR_OK; }

private:
    bool readAt(uint64_t at, void* buffer, uint32_t size);
    bool parseHeaders(const std::vector<BYTE>& list);
    void parseStreamList(const BYTE* p, size_t size);
    bool useIndex(uint64_t at, uint32_t size);
    void scanMovi();
    void addSample(size_t stream, uint16_t type, uint64_t data, uint32_t size, bool key);
    void finishStreams(bool keysKnown);

    HMMIO file_;
    uint64_t fileSize_ = 0;
    // Zero stands for no 'movi' list found, which cannot clash with a real position because the
    // file begins with the RIFF header.
    uint64_t moviStart_ = 0; // of the 'movi' type code
    uint64_t moviEnd_ = 0;
    // Starts as zeros, so fields missing from a short or absent main header read as 0.
    BYTE avih_[56] = {};
    std::vector<StreamData> streams_;
};

// All or nothing: a short read counts as failure. The position is checked against the LONG limit
// first, so at + size cannot wrap in 64 bits and the casts keep their values. fileSize_ must be
// set before the first call.
bool Reader::readAt(uint64_t at, void* buffer, uint32_t size)
{
    if (at > uint64_t(INT32_MAX) || at + size > fileSize_ || size > uint32_t(INT32_MAX))
        return false;
    if (mmioSeek(file_, LONG(at), SEEK_SET) != LONG(at))
        return false;
    return size == 0 || mmioRead(file_, static_cast<HPSTR>(buffer), LONG(size)) == LONG(size);
}

HRESULT Reader::open()
{
    LONG end = mmioSeek(file_, 0, SEEK_END);
    if (end < 0)
        return AVIERR_FILEREAD;
    fileSize_ = uint64_t(end);
    BYTE head[12];
    if (!readAt(0, head, 12))
        return AVIERR_BADFORMAT;
    if (Get32(head) != kRIFF || Get32(head + 8) != formtypeAVI)
        return AVIERR_BADFORMAT;
    // A truncated file keeps what it has.
    uint64_t riffEnd = std::min<uint64_t>(8 + uint64_t(Get32(head + 4)), fileSize_);
    bool haveHeaders = false;
    uint64_t indexAt = 0;
    uint32_t indexSize = 0;
    // The 12 bytes of 'RIFF', size and 'AVI ' are behind us; top-level chunks follow. Each round
    // moves on by at least 8 bytes, so the loop ends even on zero sizes.
    uint64_t at = 12;
    while (at + 8 <= riffEnd)
    {
        BYTE ck[12];
        if (!readAt(at, ck, 8))
            return AVIERR_FILEREAD;
        uint32_t id = Get32(ck), size = Get32(ck + 4);
        // Computed in 64 bits, as a size near 4 GiB would wrap in 32 and send the walk backwards.
        uint64_t end = at + 8 + uint64_t(size);
        if (id == kLIST && size >= 4 && at + 12 <= riffEnd)
        {
            if (!readAt(at + 8, ck + 8, 4))
                return AVIERR_FILEREAD;
            uint32_t type = Get32(ck + 8);
            if (type == listtypeAVIHEADER && !haveHeaders)
            {
                // Unlike the data, the header list must be complete, and its size is limited
                // before memory is taken for it. The 4 bytes of the type code are already read,
                // hence size - 4 below.
                if (end > riffEnd || size > kMaxHeaderList)
                    return AVIERR_BADFORMAT;
                std::vector<BYTE> list(size - 4);
                if (!readAt(at + 12, list.data(), uint32_t(list.size())))
                    return AVIERR_FILEREAD;
                if (!parseHeaders(list))
                    return AVIERR_BADFORMAT;
                haveHeaders = true;
            }
            else if (type == listtypeAVIMOVIE && moviStart_ == 0)
            {
                // Points at the type code and not at the list header, since index offsets are
                // counted from there. The end is cut to the file, so a recording that broke off
                // can still be read.
                moviStart_ = at + 8;
                moviEnd_ = std::min(end, riffEnd);
            }
        }
        else if (id == ckidAVINEWINDEX && indexSize == 0 && end <= riffEnd)
        {
            // A truncated index is not used: the data is scanned instead.
            indexAt = at + 8;
            indexSize = size;
        }
        // Chunks start on even positions, and the pad byte is not part of the size. A chunk at 100
        // with 5 bytes of data ends at 113, and the next starts at 114.
        at = end + (size & 1);
    }
    if (!haveHeaders || streams_.empty())
        return AVIERR_BADFORMAT;
    if (moviStart_ != 0)
    {
        // Below 16 bytes there is not one index entry. When useIndex fails it leaves the sample
        // lists empty, so scanMovi can fill them from the start.
        bool indexed = indexSize >= 16 && useIndex(indexAt, indexSize);
        if (!indexed)
            scanMovi();
        finishStreams(indexed);
    }
    else
        finishStreams(false);
    return AVIERR_OK;
}

bool Reader::parseHeaders(const std::vector<BYTE>& list)
{
    const BYTE* p = list.data();
    size_t size = list.size(), at = 0;
    while (at + 8 <= size)
    {
        uint32_t id = Get32(p + at), n = Get32(p + at + 4);
        // The loop condition guarantees at + 8 <= size, so the subtraction cannot go below zero. A
        // chunk that runs past the list rejects the file, whereas parseStreamList keeps what it
        // read before the break.
        if (n > size - at - 8)
            return false;
        const BYTE* data = p + at + 8;
        if (id == ckidAVIMAINHDR)
            std::memcpy(avih_, data, std::min<size_t>(n, sizeof avih_));
        else if (id == kLIST && n >= 4 && Get32(data) == listtypeSTREAMHEADER)
        {
            // Chunk ids have two digits for the stream, so numbers end at 99.
            if (streams_.size() >= 100)
                return false;
            parseStreamList(data + 4, n - 4);
        }
        at += 8 + size_t(n) + (n & 1);
    }
    return true;
}

void Reader::parseStreamList(const BYTE* p, size_t size)
{
    StreamData s;
    size_t at = 0;
    while (at + 8 <= size)
    {
        uint32_t id = Get32(p + at), n = Get32(p + at + 4);
        if (n > size - at - 8)
            break;
        const BYTE* d = p + at + 8;
        // The fields up to dwSampleSize take 44 + 4 = 48 bytes. The frame rectangle adds four
        // 16-bit values, so it is read from 56 bytes on. A stream without this header stays
        // invalid.
        if (id == ckidSTREAMHEADER && n >= 48)
        {
            AVISTREAMINFOA& i = s.info;
            i.fccType = Get32(d);
            i.fccHandler = Get32(d + 4);
            i.dwFlags = Get32(d + 8);
            i.wPriority = Get16(d + 12);
            i.wLanguage = Get16(d + 14);
            i.dwInitialFrames = Get32(d + 16);
            i.dwScale = Get32(d + 20);
            i.dwRate = Get32(d + 24);
            i.dwStart = Get32(d + 28);
            i.dwLength = Get32(d + 32);
            i.dwSuggestedBufferSize = Get32(d + 36);
            i.dwQuality = Get32(d + 40);
            i.dwSampleSize = Get32(d + 44);
            if (n >= 56)
            {
                // The cast to int16_t keeps the sign: 0xFFF0 becomes -16, not 65520.
                i.rcFrame.left = int16_t(Get16(d + 48));
                i.rcFrame.top = int16_t(Get16(d + 50));
                i.rcFrame.right = int16_t(Get16(d + 52));
                i.rcFrame.bottom = int16_t(Get16(d + 54));
            }
            s.valid = true;
        }
        else if (id == ckidSTREAMFORMAT)
            s.format.assign(d, d + n);
        else if (id == ckidSTREAMNAME)
        {
            size_t len = std::min<size_t>(n, sizeof s.info.szName - 1);
            std::memcpy(s.info.szName, d, len);
            s.info.szName[len] = 0;
        }
        at += 8 + size_t(n) + (n & 1);
    }
    // Pushed even when invalid, because a stream's position in this vector is the number its chunk
    // ids carry. Leaving one out would give its successors the wrong data.
    streams_.push_back(std::move(s));
}

void Reader::addSample(size_t stream, uint16_t type, uint64_t data, uint32_t size, bool key)
{
    // Chunks of unknown or invalid streams and palette changes are dropped, so they do not count
    // as samples. The offset fits 32 bits because both callers have checked the chunk against
    // moviEnd_, which lies within the file.
    if (stream >= streams_.size() || !streams_[stream].valid || type == cktypePALchange)
        return;
    streams_[stream].samples.push_back({uint32_t(data), size, key});
}

bool Reader::useIndex(uint64_t at, uint32_t size)
{
    // Rounded down to whole 16-byte entries: a size of 40 gives 32 bytes, two entries.
    std::vector<BYTE> index(size / 16 * 16);
    if (!readAt(at, index.data(), uint32_t(index.size())))
        return false;
    size_t count = index.size() / 16;
    // Offsets count from the 'movi' type code, or (some writers) from the
    // file's start: the first stream chunk tells which.
    uint64_t base = UINT64_MAX;
    for (size_t e = 0; e < count && base == UINT64_MAX; ++e)
    {
        const BYTE* p = &index[e * 16];
        size_t stream;
        uint16_t type;
        if (!StreamChunk(Get32(p), &stream, &type) || (Get32(p + 4) & AVIIF_LIST))
            continue;
        // Reads the chunk id at both possible places. With 'movi' at 2044 and the first chunk at
        // 2048, an offset of 4 matches from the type code, and an offset of 2048 matches from the
        // file's start. If neither place has the id, the index is given up.
        for (uint64_t candidate : {moviStart_, uint64_t(0)})
        {
            BYTE ck[8];
            uint64_t pos = candidate + Get32(p + 8);
            if (readAt(pos, ck, 8) && Get32(ck) == Get32(p))
            {
                base = candidate;
                break;
            }
        }
        if (base == UINT64_MAX)
            return false;
    }
    if (base == UINT64_MAX)
        return false;
    for (size_t e = 0; e < count; ++e)
    {
        const BYTE* p = &index[e * 16];
        size_t stream;
        uint16_t type;
        uint32_t flags = Get32(p + 4);
        if (!StreamChunk(Get32(p), &stream, &type) || (flags & AVIIF_LIST))
            continue;
        // The entry points at the chunk header; the data begins 8 bytes later.
        uint64_t data = base + Get32(p + 8) + 8;
        uint32_t n = Get32(p + 12);
        if (data + n > moviEnd_ || data < moviStart_ + 4)
        {
            // An entry outside the data: the index cannot be trusted.
            for (auto& s : streams_)
                s.samples.clear();
            // Samples from earlier entries have been cleared, or scanMovi would list them a second
            // time.
            return false;
        }
        addSample(stream, type, data, n, (flags & AVIIF_KEYFRAME) != 0);
    }
    return true;
}

// Rebuilds the sample lists from the chunk headers when there is no usable index. It stops at the
// first thing that is not a whole chunk and keeps the samples found so far.
void Reader::scanMovi()
{
    uint64_t at = moviStart_ + 4;
    while (at + 8 <= moviEnd_)
    {
        BYTE ck[12];
        if (!readAt(at, ck, 8))
            return;
        uint32_t id = Get32(ck), size = Get32(ck + 4);
        if (id == kLIST)
        {
            if (at + 12 > moviEnd_ || !readAt(at + 8, ck + 8, 4))
                return;
            if (Get32(ck + 8) == listtypeAVIRECORD)
            {
                // Steps over the record's list header alone, so its chunks are met as if they lay
                // directly in 'movi'. Other lists are skipped whole by the size step below.
                at += 12; // the record's chunks follow
                continue;
            }
        }
        else
        {
            for (int i = 0; i < 4; ++i)
            {
                BYTE c = ck[i];
                if (c < 0x20 || c > 0x7E)
                    return; // no chunk header: the data ends here
            }
        }
        uint64_t end = at + 8 + uint64_t(size);
        if (end > moviEnd_)
            return; // a truncated last chunk
        size_t stream;
        uint16_t type;
        // Chunk headers carry no key-frame flag, so each sample is marked as key here, and open()
        // passes keysKnown as false.
        if (id != kLIST && StreamChunk(id, &stream, &type))
            addSample(stream, type, at + 8, size, true);
        at = end + (size & 1);
    }
}

// Turns the raw sample lists into the figures the stream objects use. Lengths and buffer sizes are
// recomputed from the samples found, so a truncated file does not promise data it lacks. Must run
// once per stream, as totals and lists are added to.
void Reader::finishStreams(bool keysKnown)
{
    DWORD usec = Get32(avih_);
    for (auto& s : streams_)
    {
        if (!s.valid)
        {
            s.samples.clear();
            continue;
        }
        AVISTREAMINFOA& i = s.info;
        // The rate in samples per second is dwRate / dwScale. A main header saying 40000
        // microseconds per frame gives 1000000 / 40000 = 25; without one, 15 is used. After this
        // neither value is 0, which later divisions and fileInfo() rely on.
        if (i.dwScale == 0 || i.dwRate == 0)
        {
            i.dwScale = usec ? usec : 1;
            i.dwRate = usec ? 1000000 : 15;
        }
        if (i.dwStart > 1000000000u)
            i.dwStart = 0;
        bool anyKey = false;
        for (const auto& x : s.samples)
        {
            anyKey |= x.key;
            s.largest = std::max(s.largest, x.size);
            // The running total before the chunk is added: sizes 100, 50 and 30 give starts 0, 100
            // and 150, and a total of 180.
            s.byteStart.push_back(s.totalBytes);
            s.totalBytes += x.size;
        }
        // Without key-frame flags every sample counts as one.
        if (!keysKnown || !anyKey)
            for (auto& x : s.samples)
                x.key = true;
        for (size_t n = 0; n < s.samples.size(); ++n)
            if (s.samples[n].key)
                s.keys.push_back(LONG(n));
        // With a fixed sample size a chunk may hold many samples, so the length comes from the
        // bytes: 180 bytes at 4 each are 45. Otherwise each chunk is one sample and the byte
        // positions are not needed.
        if (i.dwSampleSize > 0)
            i.dwLength = DWORD(std::min<uint64_t>(s.totalBytes / i.dwSampleSize, INT32_MAX));
        else
        {
            s.byteStart.clear();
            i.dwLength = DWORD(std::min<size_t>(s.samples.size(), INT32_MAX));
        }
        i.dwSuggestedBufferSize = s.largest;
        i.dwEditCount = 0;
        i.dwFormatChangeCount = 0;
        i.dwCaps = AVIFILECAPS_CANREAD;
        if (s.video() && s.format.size() >= sizeof(BITMAPINFOHEADER))
        {
            BITMAPINFOHEADER h;
            std::memcpy(&h, s.format.data(), sizeof h);
            // A header size that is too small or runs past the stored format falls back to the
            // plain 40 bytes, so the table position computed below stays meaningful.
            if (h.biSize < sizeof h || h.biSize > s.format.size())
                h.biSize = sizeof h;
            // Colour tables as the header promises them.
            if (h.biBitCount <= 8 && h.biBitCount > 0)
            {
                // An 8-bit format with biClrUsed 0 counts as 256 colours and needs 40 + 4 * 256 =
                // 1064 bytes. Missing entries are filled with zeros, so code reading the table
                // stays within the vector.
                h.biClrUsed = DibColours(h);
                size_t need = h.biSize + 4 * size_t(h.biClrUsed);
                if (s.format.size() < need)
                    s.format.resize(need, 0);
            }
            // A buffer of biSizeImage bytes holds every frame.
            uint32_t image = s.largest;
            uint64_t stride = DibStride(h.biWidth, h.biBitCount);
            // For plain RGB the full picture size counts even if the chunks are smaller: 320 by
            // 240 at 24 bits is 960 * 240 = 230400 bytes. With both dimensions limited to 32767
            // and 32 bits per pixel, the product is at most 4294705156 and fits 32 bits.
            if (h.biCompression == BI_RGB && stride && h.biHeight != 0 &&
                h.biHeight >= -kMaxDimension && h.biHeight <= kMaxDimension)
                image = uint32_t(std::max<uint64_t>(image, stride * uint64_t(Rows(h.biHeight))));
            h.biSizeImage = image;
            std::memcpy(s.format.data(), &h, sizeof h);
            // An empty or inverted frame rectangle is replaced by the size from the format.
            if (i.rcFrame.right <= i.rcFrame.left || i.rcFrame.bottom <= i.rcFrame.top)
                i.rcFrame = RECT{0, 0, h.biWidth, Rows(h.biHeight)};
        }
    }
}

AVIFILEINFOA Reader::fileInfo()
{
    AVIFILEINFOA info{};
    info.dwMaxBytesPerSec = Get32(avih_ + 4);
    info.dwFlags = Get32(avih_ + 12) & (AVIF_HASINDEX | AVIF_MUSTUSEINDEX | AVIF_ISINTERLEAVED |
                                        AVIF_WASCAPTUREFILE | AVIF_COPYRIGHTED);
    info.dwCaps = AVIFILECAPS_CANREAD;
    info.dwStreams = DWORD(streams_.size());
    info.dwWidth = Get32(avih_ + 32);
    info.dwHeight = Get32(avih_ + 36);
    for (auto& s : streams_)
    {
        info.dwSuggestedBufferSize = std::max(info.dwSuggestedBufferSize, s.largest);
        // The first valid video stream sets the rate. That rate is nonzero after finishStreams, so
        // later video streams do not replace it. Width and height from the main header stand
        // unless this stream has a frame of its own.
        if (s.valid && s.video() && info.dwRate == 0)
        {
            info.dwScale = s.info.dwScale;
            info.dwRate = s.info.dwRate;
            info.dwLength = s.info.dwLength;
            if (s.info.rcFrame.right > s.info.rcFrame.left)
            {
                info.dwWidth = DWORD(s.info.rcFrame.right - s.info.rcFrame.left);
                info.dwHeight = DWORD(s.info.rcFrame.bottom - s.info.rcFrame.top);
            }
        }
    }
    std::strcpy(info.szFileType, "AVI");
    return info;
}

// The caller must pass a stream and sample within range. Fewer bytes than the sample holds may be
// asked for, but not more.
HRESULT Reader::readSample(size_t stream, size_t sample, BYTE* buffer, uint32_t size)
{
    const StreamData& s = streams_[stream];
    const Sample& x = s.samples[sample];
    if (size > x.size)
        return AVIERR_BADPARAM;
    // The chunk header must still say what the index said.
    BYTE ck[8];
    if (!readAt(uint64_t(x.offset) - 8, ck, 8))
        return AVIERR_FILEREAD;
    size_t number;
    uint16_t type;
    // The id must name the same stream, and the chunk may be larger than the sample but not
    // smaller. This catches index entries that point into the middle of other data.
    if (!StreamChunk(Get32(ck), &number, &type) || number != stream || Get32(ck + 4) < x.size)
        return AVIERR_FILEREAD;
    return readAt(x.offset, buffer, size) ? AVIERR_OK : AVIERR_FILEREAD;
}

// ---- writing ----------------------------------------------------------------------

struct IndexEntry
{
    // As stored in the file's index: offset counts from the 'movi' type code to the chunk header,
    // and size leaves out header and pad byte.
    uint32_t id, flags, offset, size;
};

// Writes the file front to back. Streams, formats and names are set first; the first writeSample
// puts out provisional headers and freezes them; finish() adds the index and goes back to fill in
// lengths and sizes. Destroying a writer without finish() closes the handle but leaves the file
// without index or final sizes.
class Writer : public Container
{
public:
    explicit Writer(HMMIO file) : file_(file) {}
    ~Writer() override
    {
        if (file_)
            mmioClose(file_, 0);
    }

    bool writable() const override { return true; }
    size_t streamCount() const override { return streams_.size(); }
    // The pointer leads into a vector that createStream may reallocate, so it must not be kept
    // across that call.
    StreamData* stream(size_t n) override { return n < streams_.size() ? &streams_[n] : nullptr; }
    AVIFILEINFOA fileInfo() override;
    HRESULT readSample(size_t, size_t, BYTE*, uint32_t) override { return AVIERR_UNSUPPORTED; }
    HRESULT createStream(const AVISTREAMINFOA& info, size_t* number) override;
    HRESULT setFormat(size_t stream, const BYTE* format, size_t size) override;
    HRESULT setName(size_t stream, const char* name) override;
    HRESULT writeSample(size_t stream, const BYTE* data, uint32_t size, DWORD flags) override;
    HRESULT finish() override;

private:
    std::string headers();
    bool writeAt(uint64_t at, const std::string& bytes);
    uint32_t chunkType(const StreamData& s) const;

    HMMIO file_;
    std::vector<StreamData> streams_;
    std::vector<IndexEntry> index_;
    bool started_ = false; // headers written, movi begun
    bool failed_ = false;
    uint64_t headerSize_ = 0; // RIFF header, hdrl and padding up to 'LIST movi'
    uint64_t end_ = 0;        // where the next chunk goes
};

AVIFILEINFOA Writer::fileInfo()
{
    AVIFILEINFOA info{};
    info.dwCaps = AVIFILECAPS_CANREAD | AVIFILECAPS_CANWRITE;
    info.dwFlags = AVIF_HASINDEX;
    info.dwStreams = DWORD(streams_.size());
    for (auto& s : streams_)
    {
        info.dwSuggestedBufferSize = std::max(info.dwSuggestedBufferSize, s.largest);
        if (s.video() && info.dwRate == 0)
        {
            info.dwScale = s.info.dwScale;
            info.dwRate = s.info.dwRate;
            info.dwLength = s.info.dwLength;
            info.dwWidth = DWORD(std::max<LONG>(0, s.info.rcFrame.right - s.info.rcFrame.left));
            info.dwHeight = DWORD(std::max<LONG>(0, s.info.rcFrame.bottom - s.info.rcFrame.top));
        }
    }
    std::strcpy(info.szFileType, "AVI");
    return info;
}

HRESULT Writer::createStream(const AVISTREAMINFOA& info, size_t* number)
{
    if (started_)
        return AVIERR_UNSUPPORTED; // the headers are already written
    // Stream numbers must fit the two digits of a chunk id.
    if (streams_.size() >= 100)
        return AVIERR_BADPARAM;
    StreamData s;
    s.valid = true;
    s.info = info;
    // The caller's name may fill the whole array, and later strlen needs an end. Scale and rate
    // are raised from 0 for a similar reason: headers() divides by the rate.
    s.info.szName[sizeof s.info.szName - 1] = 0;
    if (s.info.dwScale == 0)
        s.info.dwScale = 1;
    if (s.info.dwRate == 0)
        s.info.dwRate = 1;
    // Length is counted up by writeSample, so whatever the caller claimed is dropped.
    s.info.dwLength = 0;
    s.info.dwStart = 0;
    s.info.dwCaps = AVIFILECAPS_CANREAD | AVIFILECAPS_CANWRITE;
    streams_.push_back(std::move(s));
    *number = streams_.size() - 1;
    return AVIERR_OK;
}

HRESULT Writer::setFormat(size_t stream, const BYTE* format, size_t size)
{
    StreamData& s = streams_[stream];
    // A changed format could alter the size of the headers and run into data already on disk.
    if (started_)
    {
        // Formats are in the written headers: only the same one again.
        return s.format.size() == size && std::equal(format, format + size, s.format.begin())
                   ? AVIERR_OK
                   : AVIERR_UNSUPPORTED;
    }
    if (size > (1u << 20))
        return AVIERR_BADSIZE;
    s.format.assign(format, format + size);
    if (s.video() && size >= sizeof(BITMAPINFOHEADER))
    {
        BITMAPINFOHEADER h;
        std::memcpy(&h, format, sizeof h);
        // Gives the stream a frame size when the caller set none, because headers() takes the
        // picture size from this rectangle.
        if (s.info.rcFrame.right <= s.info.rcFrame.left)
            s.info.rcFrame = RECT{0, 0, h.biWidth, Rows(h.biHeight)};
    }
    return AVIERR_OK;
}

HRESULT Writer::setName(size_t stream, const char* name)
{
    if (started_)
        return AVIERR_UNSUPPORTED;
    AVISTREAMINFOA& i = streams_[stream].info;
    std::strncpy(i.szName, name, sizeof i.szName - 1);
    // strncpy adds no terminator when the name is as long as the space it may use.
    i.szName[sizeof i.szName - 1] = 0;
    return AVIERR_OK;
}

// Depends on the stored format, so setFormat belongs before the first sample. Uncompressed video
// gets its own code; compressed video and streams of other types share the last one.
uint32_t Writer::chunkType(const StreamData& s) const
{
    if (s.info.fccType == streamtypeAUDIO)
        return cktypeWAVEbytes;
    if (s.video() && s.format.size() >= sizeof(BITMAPINFOHEADER))
    {
        BITMAPINFOHEADER h;
        std::memcpy(&h, s.format.data(), sizeof h);
        if (h.biCompression == BI_RGB)
            return cktypeDIBbits;
    }
    return cktypeDIBcompressed;
}

// Runs twice, before the first sample and again in finish(), and must give the same number of
// bytes both times. That holds because the changing values sit in fixed-width fields, while
// formats and names are frozen in between.
std::string Writer::headers()
{
    // The first video stream sets the main header's rate and size.
    const StreamData* video = nullptr;
    DWORD largest = 0;
    for (auto& s : streams_)
    {
        if (!video && s.video())
            video = &s;
        largest = std::max(largest, s.largest);
    }
    std::string hdrl;
    Put32(hdrl, listtypeAVIHEADER);
    Put32(hdrl, ckidAVIMAINHDR);
    Put32(hdrl, 56);
    double seconds = 0;
    DWORD usec = 0, frames = 0, width = 0, height = 0;
    if (video)
    {
        // A scale of 1 and a rate of 15 give 66666.67 + 0.5, stored as 66667. The limit of 4e9
        // applies before the cast, as converting a double too large for a DWORD is undefined.
        usec = DWORD(std::min(4e9, 1e6 * video->info.dwScale / video->info.dwRate + 0.5));
        frames = video->info.dwLength;
        width = DWORD(std::max<LONG>(0, video->info.rcFrame.right - video->info.rcFrame.left));
        height = DWORD(std::max<LONG>(0, video->info.rcFrame.bottom - video->info.rcFrame.top));
        seconds = double(frames) * video->info.dwScale / video->info.dwRate;
    }
    uint64_t bytes = 0;
    for (auto& s : streams_)
        bytes += s.totalBytes;
    Put32(hdrl, usec);
    // Average bytes per second: 2000000 bytes over 300 frames at 15 a second make 100000. The
    // first run has no frames yet, so it writes 0 and the final run supplies the figure.
    Put32(hdrl, seconds > 0 ? DWORD(std::min(4e9, bytes / seconds)) : 0);
    Put32(hdrl, 0);
    Put32(hdrl, AVIF_HASINDEX);
    Put32(hdrl, frames);
    Put32(hdrl, 0);
    Put32(hdrl, DWORD(streams_.size()));
    Put32(hdrl, largest);
    Put32(hdrl, width);
    Put32(hdrl, height);
    // These four complete the fourteen 32-bit fields that make up the 56 bytes announced above.
    for (int k = 0; k < 4; ++k)
        Put32(hdrl, 0);
    for (auto& s : streams_)
    {
        const AVISTREAMINFOA& i = s.info;
        std::string strl;
        Put32(strl, listtypeSTREAMHEADER);
        Put32(strl, ckidSTREAMHEADER);
        Put32(strl, 56);
        Put32(strl, i.fccType);
        Put32(strl, i.fccHandler);
        Put32(strl, i.dwFlags);
        Put16(strl, i.wPriority);
        Put16(strl, i.wLanguage);
        Put32(strl, i.dwInitialFrames);
        Put32(strl, i.dwScale);
        Put32(strl, i.dwRate);
        Put32(strl, i.dwStart);
        Put32(strl, i.dwLength);
        Put32(strl, std::max(i.dwSuggestedBufferSize, s.largest));
        Put32(strl, i.dwQuality);
        Put32(strl, i.dwSampleSize);
        // The file stores 16 bits per edge, and the reader restores the sign. Edges outside the
        // 16-bit range do not survive.
        Put16(strl, uint16_t(int16_t(i.rcFrame.left)));
        Put16(strl, uint16_t(int16_t(i.rcFrame.top)));
        Put16(strl, uint16_t(int16_t(i.rcFrame.right)));
        Put16(strl, uint16_t(int16_t(i.rcFrame.bottom)));
        Put32(strl, ckidSTREAMFORMAT);
        Put32(strl, uint32_t(s.format.size()));
        strl.append(s.format.begin(), s.format.end());
        // The pad byte comes after the recorded size, so the reader steps over it but does not
        // count it as format data.
        if (s.format.size() & 1)
            strl.push_back(0);
        if (i.szName[0])
        {
            size_t n = std::strlen(i.szName) + 1;
            Put32(strl, ckidSTREAMNAME);
            Put32(strl, uint32_t(n));
            strl.append(i.szName, n);
            if (n & 1)
                strl.push_back(0);
        }
        Put32(hdrl, kLIST);
        Put32(hdrl, uint32_t(strl.size()));
        hdrl += strl;
    }
    std::string out;
    Put32(out, kRIFF);
    Put32(out, 0); // set when finished
    Put32(out, formtypeAVI);
    Put32(out, kLIST);
    Put32(out, uint32_t(hdrl.size()));
    out += hdrl;
    // Padding so that the data starts on a 2 KiB boundary.
    size_t room = (out.size() + 8 + 12 + 2047) / 2048 * 2048 - 12;
    uint32_t junk = uint32_t(room - out.size() - 8);
    Put32(out, kJUNK);
    Put32(out, junk);
    out.resize(room, 0);
    return out;
}

// Leaves the file position just after the written bytes. writeSample relies on that to add the
// data behind the chunk header without another seek.
bool Writer::writeAt(uint64_t at, const std::string& bytes)
{
    if (at + bytes.size() > uint64_t(INT32_MAX))
        return false;
    return mmioSeek(file_, LONG(at), SEEK_SET) == LONG(at) &&
           mmioWrite(file_, bytes.data(), LONG(bytes.size())) == LONG(bytes.size());
}

HRESULT Writer::writeSample(size_t stream, const BYTE* data, uint32_t size, DWORD flags)
{
    if (failed_)
        return AVIERR_FILEWRITE;
    if (!started_)
    {
        // Held back until now so that streams could still be added and formats set. From here on
        // they are fixed.
        std::string head = headers();
        headerSize_ = head.size();
        std::string movi;
        Put32(movi, kLIST);
        // Provisional: the 4 bytes of the type code alone. finish() writes the real size.
        Put32(movi, 4);
        Put32(movi, listtypeAVIMOVIE);
        if (!writeAt(0, head + movi))
        {
            failed_ = true;
            return AVIERR_FILEWRITE;
        }
        started_ = true;
        end_ = headerSize_ + 12;
    }
    StreamData& s = streams_[stream];
    // An odd size takes a pad byte: 5 bytes at 2048 give 2048 + 8 + 5 + 1 = 2062.
    uint64_t next = end_ + 8 + uint64_t(size) + (size & 1);
    // The file, its index and the next entry must stay within 2 GiB.
    if (next + 8 + 16 * (uint64_t(index_.size()) + 1) > uint64_t(INT32_MAX) ||
        s.samples.size() >= size_t(INT32_MAX))
        return AVIERR_FILEWRITE;
    uint32_t id = ChunkId(stream, uint16_t(chunkType(s)));
    std::string ck;
    Put32(ck, id);
    Put32(ck, size);
    // Nothing in the index, the sample lists or end_ has changed yet, so a failed write leaves the
    // writer as it was and the next sample can be tried at the same place.
    if (!writeAt(end_, ck) ||
        (size && mmioWrite(file_, reinterpret_cast<const char*>(data), LONG(size)) != LONG(size)) ||
        ((size & 1) && mmioWrite(file_, "", 1) != 1))
        return AVIERR_FILEWRITE; // the next chunk goes over this one
    // headerSize_ is where the list begins and its type code is 8 bytes later. A first chunk at
    // 2048 with the list at 2036 gets offset 4, the form useIndex tries first.
    index_.push_back(
        {id, flags & (AVIIF_KEYFRAME | AVIIF_NOTIME), uint32_t(end_ - headerSize_ - 8), size});
    // Here the offset is that of the data in the file, unlike the index entry, which points at the
    // header relative to 'movi'.
    s.samples.push_back({uint32_t(end_ + 8), size, (flags & AVIIF_KEYFRAME) != 0});
    if (flags & AVIIF_KEYFRAME)
        s.keys.push_back(LONG(s.samples.size() - 1));
    s.largest = std::max(s.largest, size);
    s.totalBytes += size;
    // Counted as in Reader::finishStreams: by bytes for a fixed sample size, otherwise by chunks.
    s.info.dwLength =
        s.info.dwSampleSize ? DWORD(s.totalBytes / s.info.dwSampleSize) : DWORD(s.samples.size());
    s.info.dwSuggestedBufferSize = std::max(s.info.dwSuggestedBufferSize, size);
    end_ = next;
    return AVIERR_OK;
}

HRESULT Writer::finish()
{
    // A second call finds no handle and reports success without touching the file.
    if (!file_)
        return AVIERR_OK;
    HRESULT result = AVIERR_OK;
    // No sample was written, so the headers are still due. The result is a file with an empty
    // 'movi' list and an empty index.
    if (!started_ && !failed_)
    {
        std::string head = headers();
        headerSize_ = head.size();
        std::string movi;
        Put32(movi, kLIST);
        Put32(movi, 4);
        Put32(movi, listtypeAVIMOVIE);
        if (writeAt(0, head + movi))
        {
            started_ = true;
            end_ = headerSize_ + 12;
        }
        else
            failed_ = true;
    }
    if (started_)
    {
        std::string idx;
        Put32(idx, ckidAVINEWINDEX);
        Put32(idx, uint32_t(16 * index_.size()));
        for (const auto& e : index_)
        {
            Put32(idx, e.id);
            Put32(idx, e.flags);
            Put32(idx, e.offset);
            Put32(idx, e.size);
        }
        std::string head = headers(); // same size: streams and formats are fixed
        // The index goes directly behind the last chunk, so its end is the end of the file. The
        // RIFF size leaves out its own 8-byte header.
        uint64_t total = end_ + idx.size();
        std::string size;
        Put32(size, uint32_t(total - 8));
        std::string moviSize;
        Put32(moviSize, uint32_t(end_ - headerSize_ - 8));
        // Order matters: the new headers carry 0 as RIFF size, so the real size must be written
        // after them. The length check comes first, as headers of another size would overwrite the
        // data. With the list at 2036 and the end at 2062, the 'movi' size is 2062 - 2036 - 8 =
        // 18.
        if (head.size() != headerSize_ || !writeAt(end_, idx) || !writeAt(0, head) ||
            !writeAt(4, size) || !writeAt(headerSize_ + 4, moviSize))
            result = AVIERR_FILEWRITE;
    }
    else
        result = AVIERR_FILEWRITE;
    // The handle is closed whatever happened before, and a failing close turns success into an
    // error. Clearing it afterwards keeps the destructor from closing it twice.
    if (mmioClose(file_, 0) != 0)
        result = AVIERR_FILEWRITE;
    file_ = nullptr;
    return result;
}

HRESULT OpenReaderImpl(HMMIO file, std::unique_ptr<Container>* container)
{
    auto reader = std::make_unique<Reader>(file);
    HRESULT hr = reader->open();
    // The reader has owned the handle since it was made, so returning here destroys it and closes
    // the file. The caller's container is left as it was.
    if (FAILED(hr))
        return hr;
    *container = std::move(reader);
    return AVIERR_OK;
}
} // namespace

HRESULT OpenReader(HMMIO file, std::unique_ptr<Container>* container)
{
    return OpenReaderImpl(file, container);
}

std::unique_ptr<Container> NewWriter(HMMIO file)
{
    // Nothing reaches the file yet; the first writeSample or finish() writes the headers.
    return std::make_unique<Writer>(file);
}
} // namespace mrv::avi
