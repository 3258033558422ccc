// The stand-in 3ds Max's scene storage: chunks of bytes, each an id and a
// length, nested, kept in memory so that a scene saves and loads in a test.
#pragma once

#include "hostsdk/max/include/MaxTypes.h"

#include <cstdint>
#include <vector>

/// Writes chunks into a byte buffer.
class ISave
{
public:
    void BeginChunk(USHORT id);
    void EndChunk();
    /// Writes into the open chunk; `written` gets the count.
    IOResult Write(const void* bytes, ULONG count, ULONG* written);

    // The stand-in's own.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    /// Where each open chunk's length field lies.
    std::vector<size_t> m_open;
};

/// Reads chunks from a byte buffer: OpenChunk enters the next chunk of the
/// one open (IO_END when there is none), CloseChunk leaves it.
class ILoad
{
public:
    explicit ILoad(std::vector<std::uint8_t> bytes);
    IOResult OpenChunk();
    USHORT CurChunkID() const;
    /// The bytes of the open chunk's contents.
    ULONG CurChunkLength() const;
    IOResult CloseChunk();
    /// Reads from the open chunk; IO_ERROR (and nothing read) past its end.
    IOResult Read(void* bytes, ULONG count, ULONG* read);

    // The stand-in's own.
    /// The bytes of the open chunk not yet read.
    ULONG ChunkBytesLeft() const;

private:
    struct Open
    {
        USHORT id;
        size_t begin, end, at;
    };
    std::vector<std::uint8_t> m_bytes;
    std::vector<Open> m_open;
    size_t m_top = 0;
    size_t End() const { return m_open.empty() ? m_bytes.size() : m_open.back().end; }
    size_t& At() { return m_open.empty() ? m_top : m_open.back().at; }
    size_t At() const { return m_open.empty() ? m_top : m_open.back().at; }
};
