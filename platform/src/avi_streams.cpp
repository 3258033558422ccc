// Streams over streams: compression on write, decoding to DIBs on read,
// and the choice of save options.
#include "platform/globalmem.h"
#include "platform/src/avi_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace mrv::avi
{
namespace
{
/// A format block with room for a full colour table behind the header.
std::vector<BYTE> FormatBlock(const void* format, size_t size)
{
    // The block is at least 40 + 1024 = 1064 bytes, so code that looks for 256 palette entries
    // behind a plain header stays inside it even when the caller passed 40 bytes. The rest is
    // zero. The caller must have checked that format is not null.
    std::vector<BYTE> block(std::max(size, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)), 0);
    std::memcpy(block.data(), format, size);
    return block;
}

// The pointer goes straight into the vector's storage, so it holds only until the block is resized
// or reassigned. The block must be at least one BITMAPINFOHEADER long, which FormatBlock
// guarantees.
BITMAPINFOHEADER* Header(std::vector<BYTE>& block)
{
    return reinterpret_cast<BITMAPINFOHEADER*>(block.data());
}

/// Bytes of a BI_RGB frame of that header; 0 when out of range.
uint64_t ImageBytes(const BITMAPINFOHEADER& h)
{
    // Worked in 64 bits so that the product is checked before it is narrowed. 640 x 480 at 24 bits
    // gives a stride of 1920 and 921600 bytes.
    uint64_t stride = DibStride(h.biWidth, h.biBitCount);
    LONG rows = Rows(h.biHeight);
    if (!stride || rows == 0 || rows > kMaxDimension)
        return 0;
    uint64_t bytes = stride * uint64_t(rows);
    // The 1 GiB cap lets callers cast the result to DWORD or LONG without loss.
    return bytes <= (uint64_t(1) << 30) ? bytes : 0;
}

// A write-side filter over another stream. SetFormat takes an uncompressed format, starts the
// compressor and gives the source the compressed format; each Write then compresses one frame and
// passes the result on. Other calls go to the source or are unsupported.
class CompressedStream final : public IAVIStream
{
public:
    // Takes over hic, which the destructor closes, but only shares source by adding a reference.
    // The options are read here and not kept, so the caller may free them afterwards.
    CompressedStream(PAVISTREAM source, HIC hic, DWORD handler, const AVICOMPRESSOPTIONS& options)
        : source_(source), hic_(hic), handler_(handler)
    {
        source_->AddRef();
        // Quality counts only with the VALID flag, and the key frame interval only with its own
        // flag. An interval of 0 means no periodic key frames.
        quality_ =
            (options.dwFlags & AVICOMPRESSF_VALID) ? options.dwQuality : DWORD(ICQUALITY_DEFAULT);
        keyEvery_ = (options.dwFlags & AVICOMPRESSF_KEYFRAMES) ? options.dwKeyFrameEvery : 0;
        if (options.lpParms && options.cbParms)
            ICSetState(hic_, options.lpParms, options.cbParms);
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is copied to a local because no member may be read after delete this. The
        // object starts with one reference, which belongs to its creator.
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Info(AVISTREAMINFOA* info, LONG size) override
    {
        if (!info || size < 0)
            return AVIERR_BADPARAM;
        // The source fills a full structure first, so the handler can be replaced before a caller
        // with a smaller buffer gets just the leading bytes it asked for.
        AVISTREAMINFOA all;
        HRESULT hr = source_->Info(&all, sizeof all);
        if (FAILED(hr))
            return hr;
        all.fccHandler = handler_;
        std::memcpy(info, &all, std::min<size_t>(size_t(size), sizeof all));
        return AVIERR_OK;
    }
    LONG FindSample(LONG position, LONG flags) override
    {
        return source_->FindSample(position, flags);
    }
    HRESULT ReadFormat(LONG position, LPVOID format, LONG* size) override
    {
        return source_->ReadFormat(position, format, size);
    }
    // The position is ignored: one format holds for the whole stream, and it is set on the source
    // at 0.
    HRESULT SetFormat(LONG, LPVOID format, LONG size) override
    {
        return Guarded([&] { return setFormat(format, size); });
    }
    // This stream can only be written. The counts are zeroed so that a caller who ignores the
    // error sees nothing read.
    HRESULT Read(LONG, LONG, LPVOID, LONG, LONG* bytes, LONG* samples) override
    {
        if (bytes)
            *bytes = 0;
        if (samples)
            *samples = 0;
        return AVIERR_UNSUPPORTED;
    }
    HRESULT Write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                  LONG* samplesWritten, LONG* bytesWritten) override
    {
        return Guarded(
            [&] { return write(start, samples, data, size, flags, samplesWritten, bytesWritten); });
    }
    HRESULT Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
    HRESULT ReadData(DWORD id, LPVOID data, LONG* size) override
    {
        return source_->ReadData(id, data, size);
    }
    HRESULT WriteData(DWORD id, LPVOID data, LONG size) override
    {
        return source_->WriteData(id, data, size);
    }
    HRESULT SetInfo(AVISTREAMINFOA* info, LONG size) override
    {
        return source_->SetInfo(info, size);
    }

private:
    HRESULT setFormat(LPVOID format, LONG size);
    HRESULT write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                  LONG* samplesWritten, LONG* bytesWritten);
    // Private, so that the object can only go away through Release. Compression is ended before
    // the compressor is closed, and only if it was begun.
    ~CompressedStream() override
    {
        if (begun_)
            ICCompressEnd(hic_);
        ICClose(hic_);
        source_->Release();
    }

    std::atomic<ULONG> refs_{1};
    PAVISTREAM source_;
    HIC hic_;
    DWORD handler_;
    DWORD quality_;
    DWORD keyEvery_;
    bool begun_ = false;
    // Frames written successfully so far. It numbers the frames for the compressor and drives the
    // key frame interval, independent of the start position passed to Write.
    LONG frame_ = 0;
    std::vector<BYTE> in_, out_, buffer_;
    // Size of one uncompressed input frame, the least that write accepts.
    uint64_t inBytes_ = 0;
};

// Works on local blocks and moves them into the members only after ICCompressBegin succeeds, so a
// failed call leaves begun_ false and another format can be tried.
HRESULT CompressedStream::setFormat(LPVOID format, LONG size)
{
    if (!format || size < LONG(sizeof(BITMAPINFOHEADER)))
        return AVIERR_BADPARAM;
    if (begun_)
    {
        // The same input again is fine; another one is not.
        return std::equal(static_cast<BYTE*>(format), static_cast<BYTE*>(format) + size,
                          in_.begin())
                   ? AVIERR_OK
                   : AVIERR_UNSUPPORTED;
    }
    std::vector<BYTE> in = FormatBlock(format, size_t(size));
    BITMAPINFOHEADER* h = Header(in);
    // The header's own size must leave 256 colours of room behind it in the block. With the
    // minimum block of 1064 bytes, only a biSize of exactly 40 passes.
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > 1024 ||
        h->biSize > in.size() - 256 * sizeof(RGBQUAD))
        return AVIERR_BADFORMAT;
    inBytes_ = ImageBytes(*h);
    if (h->biCompression != BI_RGB || !inBytes_)
        return AVIERR_BADFORMAT;
    if (ICCompressQuery(hic_, h, nullptr) != ICERR_OK)
        return AVIERR_BADFORMAT;
    // With a null output the call returns the size of the compressed format, which may carry codec
    // data behind the header. The bounds reject error codes, which are negative, and absurd sizes
    // before allocating.
    LRESULT outSize = ICCompressGetFormat(hic_, h, nullptr);
    if (outSize < LRESULT(sizeof(BITMAPINFOHEADER)) || outSize > (1 << 20))
        return AVIERR_COMPRESSOR;
    std::vector<BYTE> out(size_t(outSize), 0);
    if (ICCompressGetFormat(hic_, h, out.data()) != ICERR_OK)
        return AVIERR_COMPRESSOR;
    // The most bytes one compressed frame can take. It becomes the size of buffer_, which write
    // reuses for each frame.
    DWORD room = ICCompressGetSize(hic_, h, out.data());
    if (room == 0)
        return AVIERR_COMPRESSOR;
    HRESULT hr = source_->SetFormat(0, out.data(), LONG(out.size()));
    if (FAILED(hr))
        return hr;
    if (ICCompressBegin(hic_, h, out.data()) != ICERR_OK)
        return AVIERR_COMPRESSOR;
    begun_ = true;
    in_ = std::move(in);
    out_ = std::move(out);
    buffer_.assign(room, 0);
    return AVIERR_OK;
}

HRESULT CompressedStream::write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                                LONG* samplesWritten, LONG* bytesWritten)
{
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    if (!begun_)
        return AVIERR_BADFORMAT; // SetFormat first
    // The compressor reads a whole frame from data, so a shorter buffer is refused; a longer one
    // is accepted and the excess ignored.
    if (!data || size < 0 || uint64_t(size) < inBytes_)
        return AVIERR_BADSIZE;
    // A key frame is asked for by the caller, for the first frame, or by the interval: with
    // keyEvery_ 15, frames 0, 15 and 30.
    bool key =
        (flags & AVIIF_KEYFRAME) || frame_ == 0 || (keyEvery_ && frame_ % LONG(keyEvery_) == 0);
    DWORD ckid = 0, sampleFlags = 0;
    auto* out = Header(out_);
    // An in-out field: it holds the buffer's capacity going in and the compressed size coming out.
    // It must be reset for each frame, or the previous frame's size would be taken as the
    // capacity.
    out->biSizeImage = DWORD(buffer_.size());
    DWORD r = ICCompress(hic_, key ? ICCOMPRESS_KEYFRAME : 0, out, buffer_.data(), Header(in_),
                         data, &ckid, &sampleFlags, frame_, 0, quality_, nullptr, nullptr);
    if (LRESULT(LONG(r)) != ICERR_OK || out->biSizeImage > buffer_.size())
        return AVIERR_COMPRESSOR;
    LONG written = 0;
    // The key frame flag comes from what the compressor reports it produced, not from what was
    // requested, because the index must tell readers where decoding can really begin.
    HRESULT hr = source_->Write(start, samples, buffer_.data(), LONG(out->biSizeImage),
                                sampleFlags & AVIIF_KEYFRAME, &written, nullptr);
    if (FAILED(hr))
        return hr;
    // Advanced only after the source took the sample, so a failed first frame is still treated as
    // frame 0 and forced to be a key frame on the next try.
    ++frame_;
    if (samplesWritten)
        *samplesWritten = written;
    if (bytesWritten)
        *bytesWritten = LONG(out->biSizeImage);
    return AVIERR_OK;
}

// Decodes single frames of a video stream to a packed DIB in frame_. setUp must succeed once
// before GetFrame is used; after that getFrame picks which samples to decode and decode handles
// one of them.
class FrameReader final : public IGetFrame
{
public:
    // Owns hic from here on and holds a reference to the stream; both are given up in the
    // destructor, also when setUp fails.
    FrameReader(PAVISTREAM stream, HIC hic) : stream_(stream), hic_(hic) { stream_->AddRef(); }

    bool setUp(LPBITMAPINFOHEADER wanted);

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // The result points into the reader's own buffer. The next call may overwrite it, and it is
    // gone after the last Release, so callers must copy what they want to keep and must not free
    // it. Null means the position is out of range or decoding failed.
    LPVOID GetFrame(LONG position) override
    {
        LPVOID frame = nullptr;
        Guarded(
            [&]
            {
                frame = getFrame(position);
                return AVIERR_OK;
            });
        return frame;
    }
    // Begin and End need no work, since getFrame finds its own starting point for any position.
    HRESULT Begin(LONG, LONG, LONG) override { return AVIERR_OK; }
    HRESULT End() override { return AVIERR_OK; }
    HRESULT SetFormat(LPBITMAPINFOHEADER, LPVOID, int, int, int, int) override
    {
        return AVIERR_UNSUPPORTED;
    }

private:
    ~FrameReader() override
    {
        if (begun_)
            ICDecompressEnd(hic_);
        ICClose(hic_);
        stream_->Release();
    }
    bool decode(LONG position, bool preroll);
    LPVOID getFrame(LONG position);

    std::atomic<ULONG> refs_{1};
    PAVISTREAM stream_;
    HIC hic_;
    bool begun_ = false;
    std::vector<BYTE> in_;    // the stream's format
    std::vector<BYTE> frame_; // header, colours and bits
    std::vector<BYTE> data_;  // one compressed sample
    // Offset of the bits in frame_: the header plus, for 8 bits, the colour table.
    size_t headerBytes_ = 0;
    // Valid positions run from start_ up to but not including end_.
    LONG start_ = 0, end_ = 0;
    // Position of the frame the decompressor last produced; INT32_MIN means none, so the next
    // request starts at a key frame.
    LONG current_ = INT32_MIN;
};

// Settles the output format, lays out frame_ and starts the decompressor. The decompressor's own
// proposal is the base; wanted can change just the bit depth, not the size.
bool FrameReader::setUp(LPBITMAPINFOHEADER wanted)
{
    AVISTREAMINFOA info;
    if (FAILED(stream_->Info(&info, sizeof info)))
        return false;
    start_ = LONG(info.dwStart);
    // Added in 64 bits and clamped, so a large start plus length cannot wrap to a negative end.
    end_ = LONG(std::min<long long>((long long)info.dwStart + info.dwLength, INT32_MAX));
    LONG size = 0;
    if (FAILED(stream_->ReadFormat(start_, nullptr, &size)) ||
        size < LONG(sizeof(BITMAPINFOHEADER)))
        return false;
    std::vector<BYTE> format(size_t(size), 0);
    if (FAILED(stream_->ReadFormat(start_, format.data(), &size)))
        return false;
    in_ = FormatBlock(format.data(), size_t(size));
    BITMAPINFOHEADER* in = Header(in_);
    std::vector<BYTE> out(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER* o = Header(out);
    if (ICDecompressGetFormat(hic_, in, o) != ICERR_OK)
        return false;
    int bits = o->biBitCount;
    // BESTDISPLAYFMT is a flag value passed in place of a pointer, so it must be recognised before
    // wanted is dereferenced.
    bool best =
        !wanted || wanted == reinterpret_cast<LPBITMAPINFOHEADER>(AVIGETFRAMEF_BESTDISPLAYFMT);
    if (!best)
    {
        // A width or height of 0 in wanted means no preference. Any other value must match the
        // stream, as no scaling is done.
        if (wanted->biCompression != BI_RGB || (wanted->biWidth && wanted->biWidth != o->biWidth) ||
            (wanted->biHeight && Rows(wanted->biHeight) != Rows(o->biHeight)))
            return false;
        bits = wanted->biBitCount;
    }
    else if (bits != 8 && bits != 24 && bits != 32)
        bits = 24;
    if (bits != 8 && bits != 24 && bits != 32)
        return false;
    // A changed depth makes the proposed colour table stale. For 8 bits the decompressor is asked
    // for a palette; for the best format a 16-bit proposal ends up as 24 bits here.
    if (bits != o->biBitCount)
    {
        o->biBitCount = WORD(bits);
        o->biClrUsed = 0;
        if (bits == 8 && ICDecompressGetPalette(hic_, in, o) != ICERR_OK)
            return false;
    }
    o->biHeight = Rows(o->biHeight);
    o->biCompression = BI_RGB;
    uint64_t image = ImageBytes(*o);
    if (!image)
        return false;
    o->biSizeImage = DWORD(image);
    if (bits != 8)
        o->biClrUsed = 0;
    if (ICDecompressQuery(hic_, in, o) != ICERR_OK)
        return false;
    // With 256 colours the bits start at 40 + 1024 = 1064; at 24 or 32 bits they start right at
    // 40.
    headerBytes_ = sizeof(BITMAPINFOHEADER) + 4 * size_t(bits == 8 ? DibColours(*o) : 0);
    frame_.assign(headerBytes_ + size_t(image), 0);
    std::memcpy(frame_.data(), out.data(), headerBytes_);
    if (ICDecompressBegin(hic_, in, o) != ICERR_OK)
        return false;
    begun_ = true;
    return true;
}

// Reads one sample and decodes it into frame_. Samples must come in order from a key frame,
// because a delta sample builds on the frame decoded before it.
bool FrameReader::decode(LONG position, bool preroll)
{
    LONG bytes = 0;
    // A read without a buffer only asks for the sample's size.
    if (FAILED(stream_->Read(position, 1, nullptr, 0, &bytes, nullptr)) || bytes < 0)
        return false;
    data_.resize(size_t(bytes) + 1); // never empty, so data() is a real buffer
    if (FAILED(stream_->Read(position, 1, data_.data(), bytes, &bytes, nullptr)))
        return false;
    BITMAPINFOHEADER in = *Header(in_);
    // Tells the decompressor how long this sample is, without the extra byte in data_. The
    // stream's own value is put back after the call.
    Header(in_)->biSizeImage = DWORD(bytes);
    auto* out = reinterpret_cast<BITMAPINFOHEADER*>(frame_.data());
    // Preroll marks a frame that is decoded only as a step towards a later one, so the
    // decompressor may skip drawing it.
    DWORD r = ICDecompress(hic_, preroll ? ICDECOMPRESS_PREROLL : 0, Header(in_), data_.data(), out,
                           frame_.data() + headerBytes_);
    Header(in_)->biSizeImage = in.biSizeImage;
    return LRESULT(LONG(r)) == ICERR_OK;
}

LPVOID FrameReader::getFrame(LONG position)
{
    if (position < start_ || position >= end_)
        return nullptr;
    if (position != current_)
    {
        // The nearest key frame at or before the position. A search that finds none gives a value
        // below start_, and decoding then begins at the first sample.
        LONG key = stream_->FindSample(position, FIND_KEY | FIND_PREV);
        if (key < start_)
            key = start_;
        // Go on from the frame shown when no key frame lies between.
        LONG from =
            current_ != INT32_MIN && current_ >= key && current_ < position ? current_ + 1 : key;
        for (LONG n = from; n <= position; ++n)
        {
            if (!decode(n, n < position))
            {
                // After a failure the decompressor's state is unknown, so the next request must
                // not continue from it.
                current_ = INT32_MIN;
                return nullptr;
            }
            current_ = n;
        }
    }
    return frame_.data();
}
} // namespace
} // namespace mrv::avi

using namespace mrv::avi;

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source,
                                LPAVICOMPRESSOPTIONS options, LPVOID handler)
{
    if (!compressed)
        return AVIERR_BADPARAM;
    *compressed = nullptr;
    // A handler argument is refused, not ignored.
    if (!source || !options || handler)
        return AVIERR_BADPARAM;
    AVISTREAMINFOA info;
    HRESULT hr = source->Info(&info, sizeof info);
    if (FAILED(hr))
        return hr;
    if (info.fccType != streamtypeVIDEO)
        return AVIERR_UNSUPPORTED;
    // No handler code in the options selects the uncompressed DIB type. The same code is later
    // reported by the stream's Info.
    DWORD code = options->fccHandler ? options->fccHandler : comptypeDIB;
    HIC hic = ICOpen(ICTYPE_VIDEO, code, ICMODE_COMPRESS);
    if (!hic)
        return AVIERR_NOCOMPRESSOR;
    *compressed = new CompressedStream(source, hic, code, *options);
    return AVIERR_OK;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, LPBITMAPINFOHEADER wanted)
{
    if (!stream)
        return nullptr;
    AVISTREAMINFOA info;
    if (FAILED(stream->Info(&info, sizeof info)) || info.fccType != streamtypeVIDEO)
        return nullptr;
    LONG size = 0;
    if (FAILED(stream->ReadFormat(LONG(info.dwStart), nullptr, &size)) ||
        size < LONG(sizeof(BITMAPINFOHEADER)))
        return nullptr;
    std::vector<BYTE> format(size_t(size), 0);
    if (FAILED(stream->ReadFormat(LONG(info.dwStart), format.data(), &size)))
        return nullptr;
    // Padded with room for 256 colours, as a short format may come without its colour table.
    std::vector<BYTE> block(std::max(format.size(), sizeof(BITMAPINFOHEADER) + 1024), 0);
    std::memcpy(block.data(), format.data(), format.size());
    HIC hic =
        ICLocate(ICTYPE_VIDEO, info.fccHandler, reinterpret_cast<LPBITMAPINFOHEADER>(block.data()),
                 nullptr, ICMODE_DECOMPRESS);
    if (!hic)
        return nullptr;
    // The reader now owns hic, so from here on failure is cleaned up by Release alone.
    auto* frames = new FrameReader(stream, hic);
    bool ready = false;
    Guarded(
        [&]
        {
            // ready stays false unless setUp returns true, so a setUp that does not finish counts
            // as a failure too.
            ready = frames->setUp(wanted);
            return AVIERR_OK;
        });
    if (!ready)
    {
        frames->Release();
        return nullptr;
    }
    return frames;
}

LPVOID AVIStreamGetFrame(PGETFRAME frames, LONG position)
{
    return frames ? frames->GetFrame(position) : nullptr;
}

// Drops one reference; frame pointers obtained from the reader must not be used after the last one
// is gone.
HRESULT AVIStreamGetFrameClose(PGETFRAME frames)
{
    if (!frames)
        return AVIERR_BADHANDLE;
    frames->Release();
    return AVIERR_OK;
}

// Shows the compressor dialog once for each video stream. Null streams and streams that are not
// video or have no usable format are skipped and keep their options.
BOOL AVISaveOptions(HWND parent, UINT flags, int streams, PAVISTREAM* stream,
                    LPAVICOMPRESSOPTIONS* options)
{
    if (streams <= 0 || !stream || !options)
        return FALSE;
    // Results are gathered in copies, so cancelling the second dialog leaves the caller's
    // structures for the first stream as they were.
    std::vector<AVICOMPRESSOPTIONS> chosen(static_cast<size_t>(streams));
    for (int i = 0; i < streams; ++i)
    {
        if (!options[i])
            return FALSE;
        chosen[size_t(i)] = *options[i];
        AVISTREAMINFOA info;
        if (!stream[i] || FAILED(stream[i]->Info(&info, sizeof info)) ||
            info.fccType != streamtypeVIDEO)
            continue;
        // The compressors are offered for the stream's frames uncompressed.
        std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 1024, 0);
        LONG size = LONG(block.size());
        if (FAILED(stream[i]->ReadFormat(LONG(info.dwStart), block.data(), &size)) ||
            size < LONG(sizeof(BITMAPINFOHEADER)))
            continue;
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        // A compressed stream is presented as 24-bit RGB, since its frames would be decoded before
        // being compressed again.
        if (h->biCompression != BI_RGB)
        {
            h->biCompression = BI_RGB;
            h->biBitCount = 24;
            h->biClrUsed = 0;
        }
        h->biSize = sizeof(BITMAPINFOHEADER);
        h->biSizeImage = DWORD(ImageBytes(*h));
        COMPVARS vars{};
        vars.cbSize = sizeof vars;
        const AVICOMPRESSOPTIONS& o = *options[i];
        if (o.dwFlags & AVICOMPRESSF_VALID)
        {
            // Without this flag the dialog ignores the preset values and opens with its defaults.
            vars.dwFlags = ICMF_COMPVARS_VALID;
            vars.fccType = ICTYPE_VIDEO;
            vars.fccHandler = o.fccHandler ? o.fccHandler : comptypeDIB;
            vars.lQ = LONG(o.dwQuality);
            vars.lKey = LONG(o.dwKeyFrameEvery);
            // The dialog counts in thousands of bytes per second, so the rate is rounded down:
            // 150500 becomes 150 and comes back as 150000.
            vars.lDataRate = LONG(o.dwBytesPerSecond / 1000);
        }
        if (!ICCompressorChoose(parent, flags, block.data(), nullptr, &vars, nullptr))
        {
            ICCompressorFree(&vars);
            return FALSE;
        }
        AVICOMPRESSOPTIONS& c = chosen[size_t(i)];
        c.fccType = streamtypeVIDEO;
        c.fccHandler = vars.fccHandler;
        c.dwQuality = DWORD(vars.lQ);
        c.dwKeyFrameEvery = DWORD(std::max<LONG>(0, vars.lKey));
        c.dwBytesPerSecond = DWORD(std::max<LONG>(0, vars.lDataRate)) * 1000;
        // The interval and rate flags are set only for positive values, so a 0 from the dialog
        // reads as not in use.
        c.dwFlags = AVICOMPRESSF_VALID | (vars.lKey > 0 ? AVICOMPRESSF_KEYFRAMES : 0) |
                    (vars.lDataRate > 0 ? AVICOMPRESSF_DATARATE : 0);
        if (vars.lpState && vars.cbState > 0 && !c.lpParms)
        {
            // The state has to be copied because ICCompressorFree releases vars. A global block is
            // used since AVISaveOptionsFree finds and frees it through GlobalHandle.
            c.lpParms = GlobalAllocPtr(GHND, size_t(vars.cbState));
            if (c.lpParms)
            {
                std::memcpy(c.lpParms, vars.lpState, size_t(vars.cbState));
                c.cbParms = DWORD(vars.cbState);
            }
        }
        ICCompressorFree(&vars);
    }
    for (int i = 0; i < streams; ++i)
        *options[i] = chosen[size_t(i)];
    return TRUE;
}

// Frees what the option structures point to, not the structures themselves. Pointers and sizes are
// cleared, so a second call does nothing.
HRESULT AVISaveOptionsFree(int streams, LPAVICOMPRESSOPTIONS* options)
{
    if (streams < 0 || (streams > 0 && !options))
        return AVIERR_BADPARAM;
    for (int i = 0; i < streams; ++i)
    {
        if (!options[i])
            continue;
        for (LPVOID* p : {&options[i]->lpFormat, &options[i]->lpParms})
            if (*p)
            {
                if (HGLOBAL block = GlobalHandle(*p))
                    GlobalFree(block);
                *p = nullptr;
            }
        options[i]->cbFormat = 0;
        options[i]->cbParms = 0;
    }
    return AVIERR_OK;
}
