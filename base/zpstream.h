// Deflate-compressed persistent streams (zlib).
//
// Writing produces gzip data (RFC 1952), which standard tools read. Reading
// takes gzip or zlib data, and passes any other data through unchanged:
// an izpstream opened on a plain file reads it as it is, with positions
// that are the file's offsets. Positions of compressed data are those of
// the uncompressed bytes; seeking forward skips, seeking backward starts
// again from the beginning.
#pragma once

#include "base/pstream.h"

/// A deflate layer over another layer, which it owns. It reads or writes,
/// whichever the first operation does (a layer below that only reads or
/// only writes decides at once).
class GFlateBufferedIO : public GIO
{
public:
    /// `level`: the zlib compression level, 0 (stored) to 9 (smallest);
    /// other values clamp into that range.
    GFlateBufferedIO(GIO* below, int level = 6);
    ~GFlateBufferedIO() override;

    long gseek(long offset, IOSeekDirection direction) override;
    long gtell() override;
    long gwrite(const void* data, long count) override;
    long gread(void* data, long count) override;
    /// Writing: everything written so far reaches the layer below (a sync
    /// point of the compressed data).
    bool flush() override;
    /// Uncompressed length when known: gzip data records it at its end.
    long gsize() override;

    /// Writing: ends the compressed data; later writes fail.
    bool finish();
    /// Reading: the data is not compressed and is passed through.
    bool is_plain();
    GIO* below() const { return m_below; }

private:
    friend struct FlateReader;
    struct State;
    State* m_state;
    GIO* m_below;
};

/// A deflate input file stream. `compression` is accepted for symmetry
/// with ozpstream and not needed to read.
class izpstream : public fpbase, public ipstream
{
public:
    izpstream();
    izpstream(const char* name, int openMode);
    izpstream(const char* name, int openMode, int compression);
    izpstream(const char* name, int openMode, int createMode, int shareMode, int compression = 3);
    ~izpstream() override;
    bool open(const char* name, int openMode);
    bool open(const char* name, int openMode, int createMode, int shareMode);
};

/// A deflate output file stream; `compression` is the zlib level (3 by
/// default). The data is complete once the stream is closed or destroyed.
class ozpstream : public fpbase, public opstream
{
public:
    ozpstream();
    ozpstream(const char* name, int openMode, int compression = 3);
    ozpstream(const char* name, int openMode, int createMode, int shareMode, int compression = 3);
    ~ozpstream() override;
    bool open(const char* name, int openMode, int compression = 3);
    bool open(const char* name, int openMode, int createMode, int shareMode, int compression = 3);
};

/// Deflate data in memory: written by ozmpstream, read by izmpstream.
class ozmpstream : public opstream
{
public:
    explicit ozmpstream(int compression = 3);
    ~ozmpstream() override;
    /// Ends the compressed data; buffer() and length() then hold it.
    void finish();
    const char* buffer() const;
    long length() const;

private:
    GMemoryIO* m_memory;
    GFlateBufferedIO* m_flate;
};

class izmpstream : public ipstream
{
public:
    /// Reads (without copying) a buffer of gzip, zlib or plain data.
    izmpstream(const void* buffer, long length);
    ~izmpstream() override;
};
