// The wire items of the host link and the archive that writes and reads
// them on a memory stream.
//
// A message block is an int32 length L and L bytes of wire items, all
// little-endian, without alignment, padding, tags or type markers: the
// reader knows each record's layout.
//
//   int32    4 bytes, two's complement      "abc"  03 00 00 00 61 62 63
//   double   8 bytes, IEEE-754 binary64     ""     00 00 00 00
//   float32  4 bytes, IEEE-754 binary32     -1     FF FF FF FF
//   byte     1 byte                         1.0    00 00 00 00 00 00 F0 3F
//   string   int32 count n, n bytes of text (no terminating zero)
//   object   what the record's Write puts, nothing around it
//   raw      exactly the bytes given
//
// Reading trusts nothing: an item that the message does not hold whole,
// and a count of items that the bytes left cannot hold, throw
// ESceneException before anything is allocated for them.
#pragma once

#include "hostlink/comm/MemoryStream.h"
#include "hostlink/comm/WireCodec.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace comm
{
class CMessageArchive;

/// The base of every record that travels in a message.
class CStreamable
{
public:
    virtual ~CStreamable() = default;
    virtual void Write(CMessageArchive& archive) const = 0;
    virtual void Read(CMessageArchive& archive) = 0;
    /// The bytes Write puts, where the record knows them without writing
    /// (a message of it can then go out chunk by chunk as it is written);
    /// -1 where it does not.
    virtual std::int64_t WireSize() const { return -1; }
};

/// The length of a block that TakeBlock returned: its length word and the
/// bytes it counts.
std::size_t BlockSize(const std::uint8_t* block);

class CMessageArchive
{
public:
    /// An archive to build a message in, with chunks of 512 KiB.
    CMessageArchive();
    explicit CMessageArchive(std::int32_t chunkSize);
    /// An archive over a block of `available` bytes that the caller keeps
    /// alive while it reads; throws ESceneException when the block's length
    /// word runs past them.
    CMessageArchive(const std::uint8_t* block, std::size_t available);
    /// An archive over a received stream.
    explicit CMessageArchive(std::unique_ptr<CMemoryStream> stream);
    ~CMessageArchive();
    CMessageArchive(const CMessageArchive&) = delete;
    CMessageArchive& operator=(const CMessageArchive&) = delete;

    /// Reads from a block from now on, as the constructor does.
    void Attach(const std::uint8_t* block, std::size_t available);

    // Writing; nothing is written once the block was taken.
    CMessageArchive& WriteInt32(std::int32_t value)
    {
        std::uint8_t b[4];
        StoreInt32(b, value);
        return Put(b, 4);
    }
    CMessageArchive& WriteFloat(float value)
    {
        std::uint8_t b[4];
        StoreFloat(b, value);
        return Put(b, 4);
    }
    CMessageArchive& WriteDouble(double value)
    {
        std::uint8_t b[8];
        StoreDouble(b, value);
        return Put(b, 8);
    }
    CMessageArchive& WriteByte(std::uint8_t value) { return Put(&value, 1); }
    /// A null text travels as the empty one.
    CMessageArchive& WriteString(const char* text);
    CMessageArchive& WriteString(const std::string& text);
    CMessageArchive& WriteRaw(const void* bytes, std::size_t n) { return Put(bytes, n); }
    CMessageArchive& WriteObject(const CStreamable& object)
    {
        object.Write(*this);
        return *this;
    }

    // Reading.
    CMessageArchive& ReadInt32(std::int32_t& value)
    {
        std::uint8_t b[4];
        Take(b, 4);
        value = LoadInt32(b);
        return *this;
    }
    CMessageArchive& ReadFloat(float& value)
    {
        std::uint8_t b[4];
        Take(b, 4);
        value = LoadFloat(b);
        return *this;
    }
    CMessageArchive& ReadDouble(double& value)
    {
        std::uint8_t b[8];
        Take(b, 8);
        value = LoadDouble(b);
        return *this;
    }
    CMessageArchive& ReadByte(std::uint8_t& value)
    {
        Take(&value, 1);
        return *this;
    }
    /// A text is cut at its first zero byte; all its bytes are read.
    CMessageArchive& ReadString(std::string& text);
    CMessageArchive& ReadRaw(void* bytes, std::size_t n)
    {
        Take(bytes, n);
        return *this;
    }
    CMessageArchive& ReadObject(CStreamable& object)
    {
        object.Read(*this);
        return *this;
    }
    std::int32_t ReadInt32()
    {
        std::int32_t v;
        ReadInt32(v);
        return v;
    }
    double ReadDouble()
    {
        double v;
        ReadDouble(v);
        return v;
    }
    std::uint8_t ReadByte()
    {
        std::uint8_t v;
        ReadByte(v);
        return v;
    }
    std::string ReadString()
    {
        std::string v;
        ReadString(v);
        return v;
    }

    /// Writes `count` records of `bytesEach` bytes (at most 64), each put
    /// together by `encode(bytes, index)` in place in the stream.
    template <class Encode>
    CMessageArchive& WriteRecords(std::size_t count, std::size_t bytesEach, Encode encode)
    {
        if (m_closed || count == 0)
            return *this;
        CheckRoom(count, bytesEach);
        for (std::size_t i = 0; i < count;)
        {
            std::size_t room;
            std::uint8_t* at = m_stream->WritableSpan(&room);
            std::size_t k = room / bytesEach;
            if (k == 0)
            {
                std::uint8_t across[64]; // a record over the end of a chunk
                encode(across, i++);
                m_stream->Write(across, bytesEach);
                continue;
            }
            if (k > count - i)
                k = count - i;
            for (std::size_t j = 0; j < k; ++j, at += bytesEach)
                encode(at, i + j);
            m_stream->CommitWrite(k * bytesEach);
            i += k;
        }
        return *this;
    }

    /// Reads `count` records of `bytesEach` bytes (at most 64), each taken
    /// apart by `decode(bytes, index)`; throws ESceneException before the
    /// first when the message does not hold them all.
    template <class Decode>
    CMessageArchive& ReadRecords(std::size_t count, std::size_t bytesEach, Decode decode)
    {
        if (count > kLargestMessage / bytesEach || !m_stream->Holds(count * bytesEach))
            ThrowShort();
        for (std::size_t i = 0; i < count;)
        {
            std::size_t there;
            const std::uint8_t* at = m_stream->ReadableSpan(&there);
            std::size_t k = there / bytesEach;
            if (k == 0)
            {
                std::uint8_t across[64];
                Take(across, bytesEach);
                decode(static_cast<const std::uint8_t*>(across), i++);
                continue;
            }
            if (k > count - i)
                k = count - i;
            for (std::size_t j = 0; j < k; ++j, at += bytesEach)
                decode(at, i + j);
            m_stream->CommitRead(k * bytesEach);
            i += k;
        }
        return *this;
    }

    /// Writes `count` records of their own sizes (`sizeOf(index)` bytes),
    /// each put together by `encode(bytes, index)` in place in the stream;
    /// a record over the end of a chunk goes through a copy.
    template <class SizeOf, class Encode>
    CMessageArchive& WriteSequence(std::size_t count, SizeOf sizeOf, Encode encode)
    {
        if (m_closed)
            return *this;
        for (std::size_t i = 0; i < count;)
        {
            std::size_t room;
            std::uint8_t* const start = m_stream->WritableSpan(&room);
            std::uint8_t* at = start;
            for (std::size_t n; i < count && (n = sizeOf(i)) <= room; ++i, at += n, room -= n)
                encode(at, i);
            m_stream->CommitWrite(std::size_t(at - start));
            if (i < count && at == start)
            {
                WriteInPlace(sizeOf(i), [&](std::uint8_t* b) { encode(b, i); });
                ++i;
            }
        }
        return *this;
    }

    /// Reads `count` records whose sizes the records themselves tell:
    /// `decode(bytes, available, index)` takes one from the bytes of the
    /// current chunk and returns how many it used, or 0 when they do not
    /// hold it whole (or it is not sound), and `decodeAcross(index)` then
    /// reads it item by item, with every check.
    template <class Decode, class DecodeAcross>
    CMessageArchive& ReadSequence(std::size_t count, Decode decode, DecodeAcross decodeAcross)
    {
        for (std::size_t i = 0; i < count;)
        {
            std::size_t there;
            const std::uint8_t* const start = m_stream->ReadableSpan(&there);
            const std::uint8_t* at = start;
            for (std::size_t used; i < count && (used = decode(at, there, i)) != 0;
                 ++i, at += used, there -= used)
            {
            }
            m_stream->CommitRead(std::size_t(at - start));
            if (i < count && at == start)
                decodeAcross(i++);
        }
        return *this;
    }

    /// Writes `n` bytes that `encode(bytes)` puts together, in place in the
    /// stream when the current chunk has room for them.
    template <class Encode> CMessageArchive& WriteInPlace(std::size_t n, Encode encode)
    {
        if (m_closed)
            return *this;
        std::size_t room;
        std::uint8_t* at = m_stream->WritableSpan(&room);
        if (room >= n)
        {
            encode(at);
            m_stream->CommitWrite(n);
            return *this;
        }
        CheckRoom(n, 1);
        std::vector<std::uint8_t> across(n); // bytes over the end of a chunk
        encode(across.data());
        m_stream->Write(across.data(), n);
        return *this;
    }

    /// Puts bytes together in place in the room the current chunk has left:
    /// `encode(bytes, room)` returns how many it put there, or 0 when they
    /// do not fit, which writes nothing. Whether they were written.
    template <class Encode> bool WriteWithin(Encode encode)
    {
        if (m_closed)
            return true;
        std::size_t room;
        std::uint8_t* at = m_stream->WritableSpan(&room);
        const std::size_t n = encode(at, room);
        if (n == 0)
            return false;
        CheckRoom(n, 1);
        m_stream->CommitWrite(n);
        return true;
    }

    /// Reads `n` bytes and hands them to `decode(bytes)`, in place when the
    /// current chunk holds them all; throws ESceneException first when the
    /// message does not.
    template <class Decode> CMessageArchive& ReadInPlace(std::size_t n, Decode decode)
    {
        std::size_t there;
        const std::uint8_t* at = m_stream->ReadableSpan(&there);
        if (there >= n)
        {
            decode(at);
            m_stream->CommitRead(n);
            return *this;
        }
        if (!m_stream->Holds(n))
            ThrowShort();
        std::vector<std::uint8_t> across(n);
        Take(across.data(), n);
        decode(static_cast<const std::uint8_t*>(across.data()));
        return *this;
    }

    /// Refuses a count of items of at least `bytesEach` bytes each that is
    /// negative or more than the bytes left can hold.
    void CheckCount(std::int64_t count, std::int64_t bytesEach) const
    {
        const std::int64_t each = bytesEach < 1 ? 1 : bytesEach;
        if (count < 0 || count > std::int64_t(kLargestMessage) / each ||
            !m_stream->Holds(std::size_t(count * each)))
            ThrowCount(count);
    }
    /// The same for a number of items given as the product of counts (a
    /// frame count, a width and a height): each must not be negative, and
    /// the product is taken without overflow.
    void CheckProduct(std::initializer_list<std::int64_t> counts, std::int64_t bytesEach) const;
    /// Copies up to the next `n` bytes into `into` without reading them,
    /// waiting for the chunks of a message still arriving as far as it
    /// takes; how many there were.
    std::size_t Peek(std::uint8_t* into, std::size_t n)
    {
        m_stream->Holds(n);
        return m_stream->Peek(into, n);
    }
    /// Reads `n` bytes without keeping them; throws ESceneException when
    /// the message does not hold them.
    void Skip(std::size_t n);
    /// Reads the message from its start again.
    void Rewind() { m_stream->Rewind(); }
    /// From now on each chunk that writing fills goes to `spill` and is
    /// written again from its start: the message is never whole in memory,
    /// and cannot be read.
    void SpillFullChunks(CMemoryStream::Spill spill)
    {
        m_stream->SpillFullChunks(std::move(spill));
    }
    /// The bytes still to be read (of the chunks that came, while the
    /// message arrives).
    std::size_t Remaining() const { return m_stream->Remaining(); }
    /// Waits for the chunks of a message still arriving (PullChunks); false
    /// when one did not come.
    bool Whole() { return m_stream->PullAll(); }
    void PullChunks(CMemoryStream::Pull pull) { m_stream->PullChunks(std::move(pull)); }
    std::size_t Size() const { return m_stream->Size(); }

    /// Closes the archive and gives the whole message as one block (its
    /// length word, then its bytes), owned by the caller; null when the
    /// memory for it cannot be had.
    std::unique_ptr<std::uint8_t[]> TakeBlock();
    bool IsClosed() const { return m_closed; }

    const CMemoryStream& Stream() const { return *m_stream; }

private:
    CMessageArchive& Put(const void* bytes, std::size_t n)
    {
        if (!m_closed)
            m_stream->Write(bytes, n);
        return *this;
    }
    void Take(void* bytes, std::size_t n)
    {
        if (m_stream->Read(bytes, n) != n)
            ThrowShort();
    }
    [[noreturn]] static void ThrowShort();
    /// Names the count that does not fit.
    [[noreturn]] static void ThrowCount(std::int64_t count);
    void CheckRoom(std::size_t count, std::size_t bytesEach) const;

    bool m_closed = false;
    std::unique_ptr<CMemoryStream> m_stream;
};
} // namespace comm
