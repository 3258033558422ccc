// Persistent streams over the framework's files and archives: documents
// and the clipboard hand out CFile and CArchive objects.
#pragma once

#include "base/pstream.h"

class CFile;
class CArchive;

/// A byte layer that reads and writes through a framework file (not owned).
/// Framework exceptions set the error code and go on to the caller.
class CFileIO : public GIO
{
public:
    CFileIO(CFile& file, GIO::IOOpenMode mode);
    ~CFileIO() override;

    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override;
    long gwrite(const void* data, long count) override;
    long gread(void* data, long count) override;
    /// Only for a writable layer without error.
    bool flush() override;

    CFile& get_CFile() const { return m_file; }

private:
    friend class GArchiveStream;
    CFile& m_file;
    bool m_quiet = false; // while the owning stream is destroyed
};

/// A byte layer that reads (a loading archive) or writes (a storing one)
/// through a framework archive (not owned); it cannot seek.
class CArchiveIO : public GIO
{
public:
    explicit CArchiveIO(CArchive& archive);
    ~CArchiveIO() override;

    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override;
    long gwrite(const void* data, long count) override;
    long gread(void* data, long count) override;
    bool flush() override;

    CArchive& get_CArchive() const { return m_archive; }

private:
    friend class GArchiveStream;
    CArchive& m_archive;
    bool m_quiet = false;
};

/// An object stream, read and written, over a framework file or archive:
/// buffered, and deflate-compressed when asked.
class GArchiveStream : public iopstream
{
public:
    GArchiveStream(CFile& file, GIO::IOOpenMode mode, bool compressed);
    GArchiveStream(CArchive& archive, bool compressed);
    /// Whatever is still buffered goes out; framework errors met then are
    /// dropped (flush first to see them).
    ~GArchiveStream() override;

private:
    void init(GIO* io, bool compressed);
    GIO* m_backEnd;
};
