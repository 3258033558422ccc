/*
 * Lets libtiff work on the program's streams: a TiffHandle passes itself as client data, and the
 * procedures here turn the library's calls into reads, writes and seeks on its one stream. A
 * constructor must set m_start, and for reading m_end, before it calls Open, because the library
 * asks for the header at once. Read, Write and Seek turn C++ exceptions into error values, since
 * these must not pass through the library's C code.
 */
#include "plugins/Tiffcodec/TiffLibrary.h"

#include "plugins/Tiffcodec/TiffCoding.h"

#include "base/CLog.h"
#include "base/pstream.h"

#include <cstdarg>
#include <cstdio>

namespace
{
TiffHandle* Owner(thandle_t h)
{
    return static_cast<TiffHandle*>(h);
}

tmsize_t Read(thandle_t h, void* data, tmsize_t count)
{
    TiffHandle* t = Owner(h);
    if (!t->m_in || count < 0)
        return -1;
    try
    {
        ipstream& s = *t->m_in;
        if (s.fail())
            return 0;
        // A negative answer sets no limit. Otherwise the request is cut: with 10 bytes left, a
        // request for 16 reads 10.
        const long left = s.bytesLeft();
        size_t want = size_t(count);
        if (left >= 0 && size_t(left) < want)
            want = size_t(left);
        return want ? tmsize_t(s.readBytes(data, want)) : 0;
    }
    catch (...)
    {
        return -1;
    }
}

tmsize_t Write(thandle_t h, void* data, tmsize_t count)
{
    TiffHandle* t = Owner(h);
    if (!t->m_out || count < 0)
        return -1;
    try
    {
        opstream& s = *t->m_out;
        s.writeBytes(data, size_t(count));
        if (s.fail())
            return -1;
        // The library seeks back to patch offsets, so the furthest byte and not the current
        // position is the file's size.
        const long at = s.tellp() - t->m_start;
        if (at > t->m_end)
            t->m_end = at;
        return count;
    }
    catch (...)
    {
        return -1;
    }
}

toff_t Seek(thandle_t h, toff_t offset, int whence)
{
    TiffHandle* t = Owner(h);
    try
    {
        long long base = 0;
        if (whence == SEEK_CUR)
            base = (t->m_in ? t->m_in->tellg() : t->m_out->tellp()) - t->m_start;
        else if (whence == SEEK_END)
            base = t->m_end;
        // toff_t is unsigned; the signed cast makes a backward step negative again.
        const long long target = base + static_cast<long long>(offset);
        // The absolute position must fit a 32-bit long: with m_start 100 the highest target is
        // 2147483547.
        if (target < 0 || target > 0x7FFFFFFFLL - t->m_start)
            return toff_t(-1);
        if (t->m_in)
        {
            // A fail state left by an earlier read would be taken for a failure of this seek.
            t->m_in->clear();
            t->m_in->seekg(long(t->m_start + target));
            return t->m_in->fail() ? toff_t(-1) : toff_t(target);
        }
        t->m_out->seekp(long(t->m_start + target));
        return t->m_out->fail() ? toff_t(-1) : toff_t(target);
    }
    catch (...)
    {
        return toff_t(-1);
    }
}

int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t h)
{
    return toff_t(Owner(h)->m_end);
}

int Map(thandle_t, void**, toff_t*)
{
    return 0;
}

void Unmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    TiffHandle* t = static_cast<TiffHandle*>(user);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (!t->m_failed)
        t->m_error = text;
    t->m_failed = true;
    MRV_LOG("TIFF: %s: %s", module ? module : "", text);
    // A nonzero answer keeps the library from calling its global handler as well.
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // unknown tags and the like are no reason to refuse a file
}

TIFF* Open(TiffHandle* t, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, t);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, t);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kTiffMaxAllocation));
    TIFF* tiff =
        TIFFClientOpenExt("stream", mode, t, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}
} // namespace

TiffHandle::TiffHandle(ipstream& s) : m_in(&s)
{
    m_start = s.tellg();
    const long left = s.bytesLeft();
    if (left >= 0)
        m_end = left;
    else
    {
        // The length is unknown, so it is measured by seeking to the end and back.
        s.seekg(0, IO_SeekEnd);
        m_end = s.tellg() - m_start;
        s.seekg(m_start);
    }
    if (m_end < 0)
        m_end = 0;
    // "m": no mapping, "h": the header only is read here.
    m_tiff = Open(this, "rm");
}

TiffHandle::TiffHandle(opstream& s) : m_out(&s)
{
    m_start = s.tellp();
    m_tiff = Open(this, "wlm");
}

bool TiffHandle::close()
{
    if (m_tiff)
    {
        // TIFFClose returns nothing, so the flush comes first to learn whether the last strip and
        // the directory were written.
        if (m_out && !m_failed && !TIFFFlush(m_tiff))
            m_failed = true;
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
    return !m_failed;
}

TiffHandle::~TiffHandle()
{
    if (m_tiff)
        TIFFClose(m_tiff);
}
