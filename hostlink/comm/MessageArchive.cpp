// The writer and reader of wire items.
#include "hostlink/comm/MessageArchive.h"

#include "hostlink/comm/SceneException.h"
#include "platform/standalone/FieldError.h"
#include "platform/standalone/InvariantCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace comm
{
// The four length bytes count too, so a length of 10 gives 14. A null block gives 0; any other
// must have four readable bytes.
std::size_t BlockSize(const std::uint8_t* block)
{
    return block ? 4 + std::size_t(LoadUInt32(block)) : 0;
}

CMessageArchive::CMessageArchive() : CMessageArchive(kDefaultChunkSize) {}

CMessageArchive::CMessageArchive(std::int32_t chunkSize)
    : m_stream(std::make_unique<CMemoryStream>(chunkSize))
{
}

CMessageArchive::CMessageArchive(const std::uint8_t* block, std::size_t available)
{
    Attach(block, available);
}

CMessageArchive::CMessageArchive(std::unique_ptr<CMemoryStream> stream)
    : m_stream(std::move(stream))
{
}

CMessageArchive::~CMessageArchive() = default;

void CMessageArchive::Attach(const std::uint8_t* block, std::size_t available)
{
    // The old stream goes before the checks, so a refused block leaves an empty stream, not the
    // previous message.
    m_stream.reset();
    m_stream = std::make_unique<CMemoryStream>(nullptr, 0);
    if (!block || available < 4)
        throw ESceneException("CMessageArchive: the block has no length");
    const std::int32_t length = LoadInt32(block);
    // The sign is tested before the cast, and available is at least 4 here, so the subtraction
    // cannot wrap. With 10 bytes available, a length of 6 passes and 7 throws.
    if (length < 0 || std::size_t(length) > available - 4)
        throw ESceneException("CMessageArchive: the block's length runs past its memory");
    // The bytes are wrapped, not copied, so the block must outlive the reading.
    m_stream = std::make_unique<CMemoryStream>(block + 4, std::size_t(length));
    m_closed = false;
}

CMessageArchive& CMessageArchive::WriteString(const char* text)
{
    // A null text is written as an empty one, with length 0.
    const std::size_t n = text ? std::strlen(text) : 0;
    if (n > kLargestMessage)
        ThrowBeyondLargest(Size(), n);
    WriteInt32(std::int32_t(n));
    return Put(text, n);
}

CMessageArchive& CMessageArchive::WriteString(const std::string& text)
{
    if (text.size() > kLargestMessage)
        ThrowBeyondLargest(Size(), text.size());
    WriteInt32(std::int32_t(text.size()));
    return Put(text.data(), text.size());
}

CMessageArchive& CMessageArchive::ReadString(std::string& text)
{
    const std::int32_t n = ReadInt32();
    // Checked before the resize, where a negative count would turn into a huge size.
    CheckCount(n, 1);
    text.resize(std::size_t(n));
    Take(text.data(), std::size_t(n));
    // The text ends at its first zero byte: of five bytes "ab", zero, "cd", all are taken from the
    // message but only "ab" is kept.
    text.resize(std::strlen(text.c_str()));
    return *this;
}

void CMessageArchive::ThrowCount(std::int64_t count)
{
    throw ESceneException(
        mrv::FieldError("CMessageArchive", "count", count, "does not fit the message"));
}

void CMessageArchive::CheckProduct(std::initializer_list<std::int64_t> counts,
                                   std::int64_t bytesEach) const
{
    for (std::int64_t count : counts)
        if (count < 0)
            ThrowCount(count);
    for (std::int64_t count : counts)
        if (count == 0)
            return; // no items, whatever the other counts say
    // Remaining() counts only chunks that have arrived, so the rest of the message is awaited
    // first.
    m_stream->PullAll();
    const std::int64_t most = std::int64_t(Remaining()) / (bytesEach < 1 ? 1 : bytesEach);
    std::int64_t product = 1;
    for (std::int64_t count : counts)
    {
        // Dividing avoids an overflowing product. With 100 bytes left and 8 each, most is 12:
        // counts 3 and 4 pass, while 3 and 5 throw because 3 > 12 / 5.
        if (product > most / count)
            ThrowCount(count);
        product *= count;
    }
}

void CMessageArchive::CheckRoom(std::size_t count, std::size_t bytesEach) const
{
    // bytesEach must not be 0. A product too large for size_t is reported as SIZE_MAX.
    if (count > (kLargestMessage - Size()) / bytesEach)
        ThrowBeyondLargest(Size(), count > SIZE_MAX / bytesEach ? SIZE_MAX : count * bytesEach);
}

void CMessageArchive::Skip(std::size_t n)
{
    // Tested before anything is consumed, so a short message leaves the reading position where it
    // was.
    if (!m_stream->Holds(n))
        ThrowShort();
    while (n)
    {
        std::size_t there;
        m_stream->ReadableSpan(&there);
        const std::size_t step = std::min(there, n);
        m_stream->CommitRead(step);
        n -= step;
    }
}

void CMessageArchive::ThrowShort()
{
    throw ESceneException("CMessageArchive: the message ends inside a record");
}

std::unique_ptr<std::uint8_t[]> CMessageArchive::TakeBlock()
{
    m_closed = true;
    m_stream->PullAll();
    // Only what is still unread goes into the block, behind its four length bytes.
    const std::size_t left = m_stream->Remaining();
    // Failed allocation gives null with nothing read, though the archive is already marked closed.
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[left + 4]);
    if (!block)
        return nullptr;
    const std::size_t n = m_stream->Read(block.get() + 4, left);
    // The length travels as an int32: no message grows past it.
    MRV_CHECK_LE(n, kLargestMessage);
    StoreUInt32(block.get(), std::uint32_t(n));
    return block;
}
} // namespace comm
