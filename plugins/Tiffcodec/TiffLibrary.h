// What the reader and the writer share of libtiff: a handle over a
// persistent stream (offsets count from where the TIFF data begins),
// errors kept per handle and logged, and the allocation budget.
#pragma once

#include <string>

#include <tiffio.h>

class ipstream;
class opstream;

/// An open libtiff handle over a stream; closed when destroyed.
class TiffHandle
{
public:
    /// Opens the stream from its position for reading.
    explicit TiffHandle(ipstream& s);
    /// Opens the stream from its position for writing a little-endian file.
    explicit TiffHandle(opstream& s);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return m_tiff; }
    /// Whether the library or the stream reported an error.
    bool failed() const { return m_failed || !m_tiff; }
    /// Writes what is pending and closes; false when that failed.
    bool close();

    // Called by the library's procedures.
    ipstream* m_in = nullptr;
    opstream* m_out = nullptr;
    long m_start = 0;
    long m_end = 0; // reading: the data's end; writing: the furthest byte
    bool m_failed = false;
    std::string m_error;

private:
    TIFF* m_tiff = nullptr;
};
