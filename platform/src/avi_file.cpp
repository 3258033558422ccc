// The AVIFile objects over the RIFF container, and the AVIFile functions.
#include "platform/src/avi_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace mrv::avi
{
namespace
{
// Each thread keeps its own count, so an init on one thread cannot be balanced by an exit on
// another.
thread_local int tInitCount = 0;

// Reference-counted owner of the container. A Stream made here holds a reference back to this
// object, so the container outlives the streams even when the caller releases the file first.
class File final : public IAVIFile
{
public:
    explicit File(std::unique_ptr<Container> container) : container_(std::move(container)) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
        {
            // finish has to run while the container still exists, because delete this destroys it
            // through container_. Code that writes a file must therefore release the file and its
            // streams before the output is finished.
            Guarded([&] { return container_->finish(); });
            delete this;
        }
        return left;
    }
    HRESULT Info(AVIFILEINFOA* info, LONG size) override
    {
        if (!info || size < 0)
            return AVIERR_BADPARAM;
        AVIFILEINFOA all = container_->fileInfo();
        // Copies at most the caller's size, so a shorter structure receives just the leading
        // fields, and a size of zero succeeds without touching the buffer.
        std::memcpy(info, &all, std::min<size_t>(size_t(size), sizeof all));
        return AVIERR_OK;
    }
    HRESULT GetStream(PAVISTREAM* stream, DWORD type, LONG number) override
    {
        if (!stream)
            return AVIERR_BADPARAM;
        *stream = nullptr;
        // Counts matching streams, not container slots. With streams video, audio, audio, asking
        // for audio number 1 skips slot 0, passes slot 1 as match 0 and returns slot 2. A negative
        // number never matches and ends in AVIERR_NODATA.
        LONG seen = 0;
        for (size_t n = 0; n < container_->streamCount(); ++n)
        {
            StreamData* s = container_->stream(n);
            // A type of zero accepts any stream type. Streams not marked valid are passed over
            // without using up a number, so callers see a gapless numbering.
            if (!s->valid || (type != 0 && s->info.fccType != type))
                continue;
            if (seen++ == number)
            {
                *stream = NewFileStream(this, container_.get(), n);
                return AVIERR_OK;
            }
        }
        return AVIERR_NODATA;
    }
    HRESULT CreateStream(PAVISTREAM* stream, AVISTREAMINFOA* info) override
    {
        if (!stream || !info)
            return AVIERR_BADPARAM;
        *stream = nullptr;
        size_t number = 0;
        // The container picks the slot and reports it through number, which ties the new Stream to
        // its data.
        HRESULT hr = container_->createStream(*info, &number);
        if (FAILED(hr))
            return hr;
        *stream = NewFileStream(this, container_.get(), number);
        return AVIERR_OK;
    }
    HRESULT WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
    HRESULT ReadData(DWORD, LPVOID, LONG* size) override
    {
        if (size)
            *size = 0;
        return AVIERR_NODATA;
    }
    HRESULT EndRecord() override { return AVIERR_OK; }
    HRESULT DeleteStream(DWORD, LONG) override { return AVIERR_UNSUPPORTED; }

private:
    // Private, so code outside the class cannot delete the object and has to go through Release.
    ~File() override = default;

    // Starts at one: that reference belongs to whoever receives the new object.
    std::atomic<ULONG> refs_{1};
    std::unique_ptr<Container> container_;
};

// A light handle made of a container pointer and a slot number. Sample tables, format and header
// live in the container, so two handles on the same slot see the same state. The handle owns
// nothing but its reference on the file.
class Stream final : public IAVIStream
{
public:
    Stream(PAVIFILE file, Container* container, size_t number)
        : file_(file), container_(container), number_(number)
    {
        // Keeps the container alive, as container_ is a plain pointer owned by the file.
        file_->AddRef();
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
        {
            // The file pointer is saved first because delete this ends the life of file_. The file
            // is released last, since that call may be the one that finishes and destroys the
            // container.
            PAVIFILE file = file_;
            delete this;
            file->Release();
        }
        return left;
    }
    HRESULT Info(AVISTREAMINFOA* info, LONG size) override
    {
        if (!info || size < 0)
            return AVIERR_BADPARAM;
        std::memcpy(info, &data().info, std::min<size_t>(size_t(size), sizeof(AVISTREAMINFOA)));
        return AVIERR_OK;
    }
    LONG FindSample(LONG position, LONG flags) override;
    HRESULT ReadFormat(LONG, LPVOID format, LONG* size) override
    {
        if (!size)
            return AVIERR_BADPARAM;
        const auto& f = data().format;
        // A null format is a size query: the caller learns the byte count, allocates, and calls
        // again.
        if (!format)
        {
            *size = LONG(f.size());
            return AVIERR_OK;
        }
        if (*size < 0)
            return AVIERR_BADPARAM;
        // A short buffer gets a truncated format and still succeeds; size then holds the bytes
        // copied, not the full length. The check on n avoids calling memcpy with the null pointer
        // an empty vector may return.
        size_t n = std::min(size_t(*size), f.size());
        if (n)
            std::memcpy(format, f.data(), n);
        *size = LONG(n);
        return AVIERR_OK;
    }
    HRESULT SetFormat(LONG, LPVOID format, LONG size) override
    {
        if (!format || size <= 0)
            return AVIERR_BADPARAM;
        return Guarded(
            [&] {
                return container_->setFormat(number_, static_cast<const BYTE*>(format),
                                             size_t(size));
            });
    }
    HRESULT Read(LONG start, LONG samples, LPVOID buffer, LONG bufferSize, LONG* bytesRead,
                 LONG* samplesRead) override
    {
        return Guarded(
            [&] { return read(start, samples, buffer, bufferSize, bytesRead, samplesRead); });
    }
    HRESULT Write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                  LONG* samplesWritten, LONG* bytesWritten) override
    {
        return Guarded(
            [&] { return write(start, samples, data, size, flags, samplesWritten, bytesWritten); });
    }
    HRESULT Delete(LONG, LONG) override { return AVIERR_UNSUPPORTED; }
    HRESULT ReadData(DWORD, LPVOID, LONG* size) override
    {
        if (size)
            *size = 0;
        return AVIERR_NODATA;
    }
    HRESULT WriteData(DWORD, LPVOID, LONG) override { return AVIERR_UNSUPPORTED; }
    HRESULT SetInfo(AVISTREAMINFOA* info, LONG size) override
    {
        // Unlike Info, this needs the complete structure, because szName is read from it.
        if (!info || size < LONG(sizeof(AVISTREAMINFOA)))
            return AVIERR_BADPARAM;
        // Of the whole structure, the name alone is applied. It is copied and cut off with a
        // terminator, as the caller's array may lack one.
        char name[sizeof info->szName];
        std::memcpy(name, info->szName, sizeof name);
        name[sizeof name - 1] = 0;
        return container_->setName(number_, name);
    }

private:
    ~Stream() override = default;
    HRESULT read(LONG start, LONG samples, LPVOID buffer, LONG bufferSize, LONG* bytesRead,
                 LONG* samplesRead);
    HRESULT write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                  LONG* samplesWritten, LONG* bytesWritten);
    // Looks the data up on each call instead of caching a pointer in the handle.
    StreamData& data() { return *container_->stream(number_); }

    std::atomic<ULONG> refs_{1};
    PAVIFILE file_;
    Container* container_;
    size_t number_;
};

// Works on a zero-based index and adds the stream's start back just for FIND_POS. The search
// yields an index or a negative value, one range check rejects misses on both sides, and the
// FIND_RET bits choose what is reported about the hit. A miss returns -1.
LONG Stream::FindSample(LONG position, LONG flags)
{
    StreamData& s = data();
    const LONG start = LONG(s.info.dwStart);
    // Clamped because the length is unsigned while positions are signed LONG values.
    const LONG length = LONG(std::min<DWORD>(s.info.dwLength, INT32_MAX));
    bool next = (flags & FIND_DIR) == FIND_NEXT;
    // Overrides both the position and any direction given by the caller.
    if (flags & FIND_FROM_START)
    {
        position = start;
        next = true;
    }
    if (length <= 0)
        return -1;
    // Computed in 64 bits so extreme positions cannot overflow. With a start of 10, position 12
    // becomes index 2.
    long long idx = (long long)position - start;
    long long found = -1;
    // A sample size of zero means one sample per chunk, with sizes that may differ; otherwise
    // samples have a fixed size and may share a chunk.
    const bool chunked = s.info.dwSampleSize == 0;
    switch (flags & FIND_TYPE)
    {
    case FIND_FORMAT:
        // The stream has one format, which begins at index 0. A forward search from beyond index 0
        // finds nothing, and so does a backward search from before it.
        found = next ? (idx <= 0 ? 0 : -1) : (idx >= 0 ? 0 : -1);
        break;
    case FIND_KEY:
        // Fixed-size samples count as key samples throughout, so clamping the index is enough. A
        // forward index past the end, or a negative backward one, is caught by the range check
        // below.
        if (!chunked)
            found = next ? std::max(0LL, idx) : std::min(idx, (long long)length - 1);
        else if (next)
        {
            // Relies on keys being sorted zero-based indexes. With keys 0, 12 and 24, searching
            // forward from 13 gives 24.
            auto it = std::lower_bound(s.keys.begin(), s.keys.end(), std::max(0LL, idx));
            found = it == s.keys.end() ? -1 : *it;
        }
        else if (idx >= 0)
        {
            // upper_bound finds the first key after the index, so the one before it is the answer:
            // from 13 it stops at 24 and steps back to 12. Starting on a key returns that key.
            auto it = std::upper_bound(s.keys.begin(), s.keys.end(),
                                       std::min(idx, (long long)length - 1));
            found = it == s.keys.begin() ? -1 : *(it - 1);
        }
        break;
    case FIND_ANY:
        if (!chunked)
            found = next ? std::max(0LL, idx) : std::min(idx, (long long)length - 1);
        else if (next)
        {
            // Chunks of size zero, such as those written to fill a gap, are skipped here. The
            // sample table must have an entry for each index below length.
            for (long long n = std::max(0LL, idx); n < length && found < 0; ++n)
                if (s.samples[size_t(n)].size > 0)
                    found = n;
        }
        else
        {
            for (long long n = std::min(idx, (long long)length - 1); n >= 0 && found < 0; --n)
                if (s.samples[size_t(n)].size > 0)
                    found = n;
        }
        break;
    default:
        // Without a search type the position itself is the result, provided it lies in the stream.
        found = idx >= 0 && idx < length ? idx : -1;
        break;
    }
    if (found < 0 || found >= length)
        return -1;
    switch (flags & FIND_RET)
    {
    case FIND_POS:
        return LONG(found + start);
    case FIND_LENGTH:
        return 1;
    case FIND_SIZE:
        return chunked ? LONG(s.samples[size_t(found)].size) : LONG(s.info.dwSampleSize);
    case FIND_OFFSET:
        // Fixed-size samples have no chunk of their own, so they report -1.
        return chunked && !s.samples.empty() ? LONG(s.samples[size_t(found)].offset) : -1;
    default:
        return -1;
    }
}

// Variable-size streams give one chunk per call, whatever the samples argument says. Fixed-size
// streams are treated as one run of bytes laid across the chunks. A null buffer asks for the
// amounts without reading.
HRESULT Stream::read(LONG start, LONG samples, LPVOID buffer, LONG bufferSize, LONG* bytesRead,
                     LONG* samplesRead)
{
    // Cleared before any check, so a failed call reports zero counts.
    if (bytesRead)
        *bytesRead = 0;
    if (samplesRead)
        *samplesRead = 0;
    if (container_->writable())
        return AVIERR_UNSUPPORTED;
    StreamData& s = data();
    long long idx = (long long)start - s.info.dwStart;
    if (idx < 0 || idx >= (long long)s.info.dwLength || bufferSize < 0 ||
        (samples < 0 && samples != AVISTREAMREAD_CONVENIENT))
        return AVIERR_BADPARAM;
    if (s.info.dwSampleSize == 0)
    {
        const Sample& x = s.samples[size_t(idx)];
        // A chunk is delivered whole or not at all.
        if (buffer && uint32_t(bufferSize) < x.size)
            return AVIERR_BUFFERTOOSMALL;
        if (buffer)
        {
            HRESULT hr =
                container_->readSample(number_, size_t(idx), static_cast<BYTE*>(buffer), x.size);
            if (FAILED(hr))
                return hr;
        }
        if (bytesRead)
            *bytesRead = LONG(x.size);
        if (samplesRead)
            *samplesRead = 1;
        return AVIERR_OK;
    }
    // Fixed-size samples spread over chunks.
    const uint64_t ss = s.info.dwSampleSize;
    uint64_t from = uint64_t(idx) * ss;
    // Finds the last chunk starting at or before the byte. With starts 0, 4000, 8000 and 4-byte
    // samples, index 1500 is byte 6000, and upper_bound minus one gives chunk 1. Empty chunks
    // share a start with their successor, and taking the last match steps past them. The first
    // start must be 0.
    size_t chunk = size_t(std::upper_bound(s.byteStart.begin(), s.byteStart.end(), from) -
                          s.byteStart.begin()) -
                   1;
    // Zero samples is treated like AVISTREAMREAD_CONVENIENT: the rest of the current chunk. From
    // byte 6000 in a chunk covering 4000 to 7999 that is 2000 bytes, or 500 samples. The lower
    // bound of one sample covers a sample that crosses a chunk boundary.
    uint64_t want = samples == AVISTREAMREAD_CONVENIENT || samples == 0
                        ? std::max<uint64_t>(ss, s.byteStart[chunk] + s.samples[chunk].size - from)
                        : uint64_t(samples) * ss;
    // Limits the request to the bytes left, then rounds down to whole samples.
    want = std::min(want, s.totalBytes - from) / ss * ss;
    if (!buffer)
    {
        if (bytesRead)
            *bytesRead = LONG(std::min<uint64_t>(want, INT32_MAX));
        if (samplesRead)
            *samplesRead = LONG(std::min<uint64_t>(want / ss, INT32_MAX));
        return AVIERR_OK;
    }
    if (uint64_t(bufferSize) < ss)
        return AVIERR_BUFFERTOOSMALL;
    // Rounds the buffer down as well: 10 bytes hold two 4-byte samples, so 8 are used.
    want = std::min<uint64_t>(want, uint64_t(bufferSize) / ss * ss);
    uint64_t done = 0;
    std::vector<BYTE> temp;
    while (done < want && chunk < s.samples.size())
    {
        const Sample& x = s.samples[chunk];
        // Nonzero for the first chunk when the read begins inside it; later chunks start where the
        // previous one ended. Reading 5000 bytes from 6000 takes 2000 from chunk 1 after a skip of
        // 2000, then 3000 from chunk 2 with no skip.
        uint64_t skip = from + done - s.byteStart[chunk];
        uint64_t n = std::min<uint64_t>(x.size - skip, want - done);
        // The chunk is read whole into temp and the needed part copied out. If a later chunk
        // fails, the buffer already holds earlier data while the counts stay zero.
        temp.resize(x.size);
        HRESULT hr = container_->readSample(number_, chunk, temp.data(), x.size);
        if (FAILED(hr))
            return hr;
        std::memcpy(static_cast<BYTE*>(buffer) + done, temp.data() + skip, size_t(n));
        done += n;
        ++chunk;
    }
    if (bytesRead)
        *bytesRead = LONG(done);
    if (samplesRead)
        *samplesRead = LONG(done / ss);
    return AVIERR_OK;
}

// Appends through the container. A start of -1 means the current end; an earlier position is
// refused, as stored samples are not replaced.
HRESULT Stream::write(LONG start, LONG samples, LPVOID data, LONG size, DWORD flags,
                      LONG* samplesWritten, LONG* bytesWritten)
{
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    if (!container_->writable())
        return AVIERR_READONLY;
    if (size < 0 || (size > 0 && !data))
        return AVIERR_BADPARAM;
    StreamData& s = this->data();
    LONG length = LONG(s.info.dwLength);
    if (start != -1 && start < length)
        return AVIERR_UNSUPPORTED; // only appending
    if (s.info.dwSampleSize == 0)
    {
        // A gap becomes empty frames.
        while (start != -1 && length < start)
        {
            // With a length of 3 and a start of 5, two empty samples go in at 3 and 4, and the
            // data lands at 5. The length is read again after each write, so the loop ends because
            // writeSample raises dwLength.
            HRESULT hr = container_->writeSample(number_, nullptr, 0, 0);
            if (FAILED(hr))
                return hr;
            length = LONG(s.info.dwLength);
        }
    }
    HRESULT hr =
        container_->writeSample(number_, static_cast<const BYTE*>(data), uint32_t(size), flags);
    if (FAILED(hr))
        return hr;
    // Fixed-size streams derive the count from the bytes: 4000 bytes of 4-byte samples report
    // 1000.
    if (samplesWritten)
        *samplesWritten = s.info.dwSampleSize ? LONG(uint32_t(size) / s.info.dwSampleSize)
                                              : std::max(1L, long(samples));
    if (bytesWritten)
        *bytesWritten = size;
    return AVIERR_OK;
}
} // namespace

// The caller owns the one reference on the returned stream; the stream takes its own on the file.
PAVISTREAM NewFileStream(PAVIFILE file, Container* container, size_t number)
{
    return new Stream(file, container, number);
}

// Takes over the container, and the caller owns the single reference on the result.
PAVIFILE NewFile(std::unique_ptr<Container> container)
{
    return new File(std::move(container));
}
} // namespace mrv::avi

using namespace mrv::avi;

void AVIFileInit()
{
    ++tInitCount;
}

void AVIFileExit()
{
    // Surplus calls leave the count at zero instead of driving it negative.
    if (tInitCount > 0)
        --tInitCount;
}

// OF_CREATE is tested first and wins over the other access bits. Opening an existing file for
// writing is refused, so a file is either newly written or read-only. The output pointer is
// cleared early and stays null on failure.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, LPVOID handler)
{
    if (!file)
        return AVIERR_BADPARAM;
    *file = nullptr;
    if (!name || handler)
        return AVIERR_BADPARAM;
    // mmioOpen may write into the name.
    std::string buffer(name);
    // Pads with zeros to at least 261 characters: a 10-character name gets 261, a 300-character
    // one gets 301.
    buffer.resize(std::max<size_t>(buffer.size(), 260) + 1, '\0');
    if (mode & OF_CREATE)
    {
        // MMIO_CREATE truncates an existing file of the same name.
        HMMIO h = mmioOpenA(buffer.data(), nullptr, MMIO_CREATE | MMIO_WRITE | MMIO_EXCLUSIVE);
        if (!h)
            return AVIERR_FILEOPEN;
        *file = NewFile(NewWriter(h));
        return AVIERR_OK;
    }
    if (mode & (OF_WRITE | OF_READWRITE))
        return AVIERR_UNSUPPORTED;
    // Other openers are denied write access while the file is being read, so the sample offsets
    // stay valid.
    HMMIO h = mmioOpenA(buffer.data(), nullptr, MMIO_READ | MMIO_DENYWRITE);
    if (!h)
        return AVIERR_FILEOPEN;
    std::unique_ptr<Container> container;
    HRESULT hr = Guarded([&] { return OpenReader(h, &container); });
    if (FAILED(hr))
        return hr;
    *file = NewFile(std::move(container));
    return AVIERR_OK;
}

ULONG AVIFileAddRef(PAVIFILE file)
{
    return file ? file->AddRef() : 0;
}
// A result above zero means streams or other holders still keep the file open.
ULONG AVIFileRelease(PAVIFILE file)
{
    return file ? file->Release() : 0;
}

HRESULT AVIFileInfoA(PAVIFILE file, LPAVIFILEINFOA info, LONG size)
{
    return file ? file->Info(info, size) : AVIERR_BADHANDLE;
}

HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, DWORD type, LONG number)
{
    if (!file)
    {
        // A null file also clears the output, matching what GetStream does when it finds nothing.
        if (stream)
            *stream = nullptr;
        return AVIERR_BADHANDLE;
    }
    return file->GetStream(stream, type, number);
}

HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, LPAVISTREAMINFOA info)
{
    if (!file)
    {
        if (stream)
            *stream = nullptr;
        return AVIERR_BADHANDLE;
    }
    return file->CreateStream(stream, info);
}

ULONG AVIStreamAddRef(PAVISTREAM stream)
{
    return stream ? stream->AddRef() : 0;
}
ULONG AVIStreamRelease(PAVISTREAM stream)
{
    return stream ? stream->Release() : 0;
}

HRESULT AVIStreamInfoA(PAVISTREAM stream, LPAVISTREAMINFOA info, LONG size)
{
    return stream ? stream->Info(info, size) : AVIERR_BADHANDLE;
}

LONG AVIStreamFindSample(PAVISTREAM stream, LONG position, LONG flags)
{
    return stream ? stream->FindSample(position, flags) : -1;
}

HRESULT AVIStreamReadFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG* size)
{
    return stream ? stream->ReadFormat(position, format, size) : AVIERR_BADHANDLE;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size)
{
    return stream ? stream->SetFormat(position, format, size) : AVIERR_BADHANDLE;
}

HRESULT AVIStreamRead(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize,
                      LONG* bytesRead, LONG* samplesRead)
{
    return stream ? stream->Read(start, samples, buffer, bufferSize, bytesRead, samplesRead)
                  : AVIERR_BADHANDLE;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID data, LONG size,
                       DWORD flags, LONG* samplesWritten, LONG* bytesWritten)
{
    return stream ? stream->Write(start, samples, data, size, flags, samplesWritten, bytesWritten)
                  : AVIERR_BADHANDLE;
}

LONG AVIStreamStart(PAVISTREAM stream)
{
    AVISTREAMINFOA info;
    if (!stream || FAILED(stream->Info(&info, sizeof info)))
        return -1;
    return LONG(info.dwStart);
}

LONG AVIStreamLength(PAVISTREAM stream)
{
    AVISTREAMINFOA info;
    if (!stream || FAILED(stream->Info(&info, sizeof info)))
        return -1;
    return LONG(std::min<DWORD>(info.dwLength, INT32_MAX));
}

LONG AVIStreamTimeToSample(PAVISTREAM stream, LONG time)
{
    AVISTREAMINFOA info;
    if (!stream || FAILED(stream->Info(&info, sizeof info)) || info.dwScale == 0)
        return -1;
    // Rate divided by scale is samples per second. At 30000/1001, 1000 ms gives 29.97, cut to 29.
    // The start is added afterwards, and the result is not checked against the stream's length.
    long long sample = (long long)time * info.dwRate / (1000LL * info.dwScale);
    return LONG(std::clamp<long long>(sample + info.dwStart, INT32_MIN, INT32_MAX));
}

LONG AVIStreamSampleToTime(PAVISTREAM stream, LONG sample)
{
    AVISTREAMINFOA info;
    if (!stream || FAILED(stream->Info(&info, sizeof info)) || info.dwRate == 0)
        return -1;
    // The inverse, with the start removed first. Both directions cut off fractions, so a round
    // trip can lose a sample: at 30000/1001, sample 29 gives 967 ms, which converts back to 28.
    long long ms = ((long long)sample - info.dwStart) * 1000LL * info.dwScale / info.dwRate;
    return LONG(std::clamp<long long>(ms, INT32_MIN, INT32_MAX));
}
