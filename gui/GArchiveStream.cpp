#include "gui/GArchiveStream.h"

#include "base/zpstream.h"
#include "platform/mfc/afxfile.h"

namespace
{
// Runs a framework call; a framework exception sets the layer's error and
// goes on, unless the layer is quiet (then it is dropped and `failed`
// returned).
template <class Call, class Result>
Result Guarded(GIO& io, bool quiet, int error, Result failed, Call call)
{
    try
    {
        return call();
    }
    catch (CException* e)
    {
        io.set_error(error);
        if (!quiet)
            throw;
        e->Delete();
        return failed;
    }
}
} // namespace

// --- CFileIO ----------------------------------------------------------------------------------

CFileIO::CFileIO(CFile& file, GIO::IOOpenMode mode) : GIO(mode), m_file(file)
{
    store_open_mode(mode);
}

CFileIO::~CFileIO() = default;

long CFileIO::gseek(long offset, IOSeekDirection direction)
{
    const UINT from = direction == IO_SeekBegin     ? CFile::begin
                      : direction == IO_SeekCurrent ? CFile::current
                                                    : CFile::end;
    return Guarded(*this, m_quiet, IO_SeekError, -1L,
                   [&] { return long(m_file.Seek(offset, from)); });
}

long CFileIO::gtell()
{
    return Guarded(*this, m_quiet, IO_SeekError, -1L, [&] { return long(m_file.GetPosition()); });
}

long CFileIO::gwrite(const void* data, long count)
{
    if (count <= 0)
        return 0;
    return Guarded(*this, m_quiet, IO_WriteError, 0L,
                   [&]
                   {
                       m_file.Write(data, UINT(count));
                       return count;
                   });
}

long CFileIO::gread(void* data, long count)
{
    if (count <= 0)
        return 0;
    return Guarded(*this, m_quiet, IO_ReadError, 0L,
                   [&] { return long(m_file.Read(data, UINT(count))); });
}

bool CFileIO::flush()
{
    if (!is_writable() || error() != IO_Ok)
        return true;
    return Guarded(*this, m_quiet, IO_WriteError, false,
                   [&]
                   {
                       m_file.Flush();
                       return true;
                   });
}

// --- CArchiveIO -------------------------------------------------------------------------------

CArchiveIO::CArchiveIO(CArchive& archive)
    : GIO(archive.IsLoading() ? IO_Read : IO_Write), m_archive(archive)
{
}

CArchiveIO::~CArchiveIO() = default;

long CArchiveIO::gseek(long, IOSeekDirection)
{
    return -1;
}

long CArchiveIO::gtell()
{
    return GIO::gtell();
}

long CArchiveIO::gwrite(const void* data, long count)
{
    if (count <= 0)
        return 0;
    return Guarded(*this, m_quiet, IO_WriteError, 0L,
                   [&]
                   {
                       m_archive.Write(data, UINT(count));
                       return count;
                   });
}

long CArchiveIO::gread(void* data, long count)
{
    if (count <= 0)
        return 0;
    return Guarded(*this, m_quiet, IO_ReadError, 0L,
                   [&] { return long(m_archive.Read(data, UINT(count))); });
}

bool CArchiveIO::flush()
{
    if (!is_writable() || error() != IO_Ok)
        return true;
    return Guarded(*this, m_quiet, IO_WriteError, false,
                   [&]
                   {
                       m_archive.Flush();
                       return true;
                   });
}

// --- GArchiveStream ---------------------------------------------------------------------------

GArchiveStream::GArchiveStream(CFile& file, GIO::IOOpenMode mode, bool compressed)
    : m_backEnd(new CFileIO(file, mode))
{
    init(m_backEnd, compressed);
}

GArchiveStream::GArchiveStream(CArchive& archive, bool compressed)
    : m_backEnd(new CArchiveIO(archive))
{
    init(m_backEnd, compressed);
}

void GArchiveStream::init(GIO* io, bool compressed)
{
    GIO* layer = new GBufferedIO(io, 4096);
    if (compressed)
        layer = new GFlateBufferedIO(layer, 4);
    pstream::init(layer);
}

GArchiveStream::~GArchiveStream()
{
    // The layers write what they hold when they are deleted; an exception
    // cannot leave a destructor.
    if (CFileIO* f = dynamic_cast<CFileIO*>(m_backEnd))
        f->m_quiet = true;
    else if (CArchiveIO* a = dynamic_cast<CArchiveIO*>(m_backEnd))
        a->m_quiet = true;
}
