// The stand-in 3ds Max's scene storage in memory.
#include "hostsdk/max/include/MaxIO.h"
#include "hostsdk/max/include/MaxPlugin.h"

#include <cstring>

namespace
{
/// A chunk's head: its id (2 bytes) and its contents' length (4 bytes).
constexpr size_t kIdBytes = 2, kHeadBytes = 6;
} // namespace

// The id goes low byte first. The length isn't known yet, so four bytes hold its place and m_open
// remembers where they start for EndChunk.
void ISave::BeginChunk(USHORT id)
{
    m_bytes.push_back(std::uint8_t(id & 0xFF));
    m_bytes.push_back(std::uint8_t(id >> 8));
    m_open.push_back(m_bytes.size());
    m_bytes.resize(m_bytes.size() + kHeadBytes - kIdBytes);
}

void ISave::EndChunk()
{
    if (m_open.empty())
        return;
    const size_t at = m_open.back();
    m_open.pop_back();
    // Counts nested chunks whole but leaves out this chunk's own head. With three bytes written in
    // a first chunk, at is 2, the size is 9 and the length is 9 - 2 - 4 = 3.
    const auto length = std::uint32_t(m_bytes.size() - at - (kHeadBytes - kIdBytes));
    for (size_t i = 0; i < 4; ++i)
        m_bytes[at + i] = std::uint8_t(length >> (8 * i));
}

IOResult ISave::Write(const void* bytes, ULONG count, ULONG* written)
{
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), b, b + count);
    if (written)
        *written = count;
    return IO_OK;
}

ILoad::ILoad(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

IOResult ILoad::OpenChunk()
{
    size_t& at = At();
    if (End() - at < kHeadBytes)
        return IO_END;
    const USHORT id = USHORT(m_bytes[at] | (m_bytes[at + 1] << 8));
    std::uint32_t length = 0;
    for (size_t i = 0; i < 4; ++i)
        length |= std::uint32_t(m_bytes[at + kIdBytes + i]) << (8 * i);
    const size_t begin = at + kHeadBytes;
    // Subtracting keeps a huge length from wrapping around. With 10 bytes left, 4 follow the head,
    // so a length of 5 fails and the position stays put.
    if (length > End() - begin)
        return IO_ERROR;
    // The outer position passes the whole chunk before the push, so CloseChunk only has to pop,
    // even with contents unread. The push may move what at refers to, so at must be set first.
    at = begin + length;
    m_open.push_back({id, begin, begin + length, begin});
    return IO_OK;
}

USHORT ILoad::CurChunkID() const
{
    return m_open.empty() ? 0 : m_open.back().id;
}

ULONG ILoad::CurChunkLength() const
{
    return m_open.empty() ? 0 : ULONG(m_open.back().end - m_open.back().begin);
}

ULONG ILoad::ChunkBytesLeft() const
{
    return ULONG(End() - At());
}

IOResult ILoad::CloseChunk()
{
    if (m_open.empty())
        return IO_ERROR;
    m_open.pop_back();
    return IO_OK;
}

IOResult ILoad::Read(void* bytes, ULONG count, ULONG* read)
{
    size_t& at = At();
    if (read)
        *read = 0;
    if (count > End() - at)
        return IO_ERROR;
    std::memcpy(bytes, m_bytes.data() + at, count);
    at += count;
    if (read)
        *read = count;
    return IO_OK;
}

// ---- exclusion lists --------------------------------------------------------------------

namespace
{
/// The longest node name an exclusion list reads back.
constexpr std::uint32_t kLongestName = 1024;
} // namespace

IOResult ExclList::Save(ISave* save) const
{
    ULONG written = 0;
    const std::uint32_t flags = m_flags, count = std::uint32_t(m_nodes.size());
    save->Write(&flags, sizeof flags, &written);
    save->Write(&count, sizeof count, &written);
    for (INode* node : m_nodes)
    {
        // A null entry is saved as an empty name, which keeps the records in step with count.
        const std::string name = node ? node->GetName() : "";
        const auto length = std::uint32_t(name.size());
        save->Write(&length, sizeof length, &written);
        save->Write(name.data(), length, &written);
    }
    return IO_OK;
}

IOResult ExclList::Load(ILoad* load)
{
    ULONG read = 0;
    std::uint32_t flags = 0, count = 0;
    if (load->Read(&flags, sizeof flags, &read) != IO_OK ||
        load->Read(&count, sizeof count, &read) != IO_OK)
        return IO_ERROR;
    // Flags and list are replaced only once both header numbers are read; a failure in a later
    // record keeps the nodes added so far.
    m_flags = flags;
    m_nodes.clear();
    Interface* core = GetCOREInterface();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t length = 0;
        if (load->Read(&length, sizeof length, &read) != IO_OK || length > kLongestName)
            return IO_ERROR;
        std::string name(length, '\0');
        if (load->Read(name.data(), length, &read) != IO_OK)
            return IO_ERROR;
        // A name that finds no node is dropped and AddNode merges repeats, so the list can end up
        // shorter than count.
        if (INode* node = core ? core->GetINodeByName(name.c_str()) : nullptr)
            AddNode(node);
    }
    return IO_OK;
}
