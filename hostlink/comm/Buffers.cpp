// Depth and coverage buffers.
#include "hostlink/comm/Buffers.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/UnitSupport.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace comm
{
namespace
{
constexpr std::size_t kFragmentBytes = 12;
constexpr std::size_t kElementBytes = 8;

/// A depth as ConvertLength hands it over, with the factor asked once.
float Converted(float depth, double factor, bool inverse)
{
    if (factor == 1.0)
        return depth;
    return float(inverse ? double(depth) / factor : double(depth) * factor);
}

std::size_t Area(std::int32_t width, std::int32_t height)
{
    return std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
}

/// Frames without pixels carry no bytes, so their count is bounded apart.
constexpr std::int32_t kMostEmptyFrames = 65536;

} // namespace

// ---- coverage pixels -------------------------------------------------------------

CABufferPixel::CABufferPixel(const CABufferPixel& other) : m_heap(nullptr)
{
    *this = other;
}

CABufferPixel::CABufferPixel(CABufferPixel&& other) noexcept : m_heap(nullptr)
{
    *this = std::move(other);
}

CABufferPixel& CABufferPixel::operator=(const CABufferPixel& other)
{
    if (this == &other)
        return *this;
    m_size = 0;
    Reserve(other.m_size);
    std::memcpy(static_cast<void*>(Data()), other.Data(), other.m_size * sizeof(CABufferElement));
    m_size = other.m_size;
    return *this;
}

CABufferPixel& CABufferPixel::operator=(CABufferPixel&& other) noexcept
{
    if (this == &other)
        return *this;
    Free();
    if (other.m_capacity > kInPlace)
    {
        m_heap = other.m_heap;
        m_capacity = other.m_capacity;
        other.m_heap = nullptr;
        other.m_capacity = kInPlace;
    }
    else
        std::memcpy(static_cast<void*>(m_inPlace), other.m_inPlace,
                    other.m_size * sizeof(CABufferElement));
    m_size = other.m_size;
    other.m_size = 0;
    return *this;
}

void CABufferPixel::Free()
{
    if (m_capacity > kInPlace)
        ::operator delete(m_heap);
    m_heap = nullptr;
    m_capacity = kInPlace;
    m_size = 0;
}

void CABufferPixel::Reserve(std::size_t n)
{
    if (n <= m_capacity)
        return;
    const std::size_t capacity = std::max<std::size_t>(n, std::size_t(m_capacity) * 2);
    auto* grown = static_cast<CABufferElement*>(::operator new(capacity * sizeof(CABufferElement)));
    std::uninitialized_copy(Data(), Data() + m_size, grown);
    const std::uint32_t size = m_size;
    Free();
    m_heap = grown;
    m_capacity = std::uint32_t(capacity);
    m_size = size;
}

void CABufferPixel::Clear()
{
    m_size = 0;
}

void CABufferPixel::Append(const CABufferElement& element)
{
    Reserve(std::size_t(m_size) + 1);
    new (Data() + m_size) CABufferElement(element);
    ++m_size;
}

void CABufferPixel::InsertFront(const CABufferElement& element)
{
    Insert(0, element);
}

void CABufferPixel::Insert(std::size_t position, const CABufferElement& element)
{
    position = std::min<std::size_t>(position, m_size);
    Reserve(std::size_t(m_size) + 1);
    CABufferElement* data = Data();
    std::memmove(static_cast<void*>(data + position + 1), data + position,
                 (m_size - position) * sizeof(CABufferElement));
    new (data + position) CABufferElement(element);
    ++m_size;
}

void CABufferPixel::EraseFrom(std::size_t position)
{
    m_size = std::uint32_t(std::min<std::size_t>(position, m_size));
}

bool CABufferPixel::operator==(const CABufferPixel& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

// ---- coverage frames and buffers ---------------------------------------------------

// ---- frames ----------------------------------------------------------------------

template <class Item, class Frame>
CFrameOf<Item, Frame>::CFrameOf(std::int32_t width, std::int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_items(Area(width, height))
{
}

template <class Item, class Frame> Item& CFrameOf<Item, Frame>::At(std::int32_t x, std::int32_t y)
{
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        throw ESceneException(Frame::kAtError);
    return m_items[std::size_t(x) + std::size_t(y) * std::size_t(m_width)];
}

template <class Item, class Frame>
const Item& CFrameOf<Item, Frame>::At(std::int32_t x, std::int32_t y) const
{
    return const_cast<CFrameOf*>(this)->At(x, y);
}

template <class Item, class Frame>
std::vector<Item>& CFrameOf<Item, Frame>::StorageFor(const CMessageArchive& archive,
                                                     std::int64_t leastItemBytes)
{
    archive.CheckProduct({m_width, m_height}, leastItemBytes);
    if (m_items.size() != Area(m_width, m_height))
        m_items.assign(Area(m_width, m_height), Item());
    return m_items;
}

template class CFrameOf<CABufferPixel, CABufferFrame>;
template class CFrameOf<ZBufferElement, CZBufferFrame>;

// ---- coverage frames ---------------------------------------------------------------

void CABufferFrame::Write(CMessageArchive& archive) const
{
    const std::vector<CABufferPixel>& pixels = m_items;
    const double factor = LengthFactor();
    archive.WriteSequence(
        pixels.size(), [&](std::size_t i) { return 4 + pixels[i].Size() * kFragmentBytes; },
        [&](std::uint8_t* at, std::size_t i)
        {
            const CABufferPixel& pixel = pixels[i];
            StoreUInt32(at, std::uint32_t(pixel.Size()));
            at += 4;
            for (const CABufferElement& e : pixel)
            {
                StoreUInt32(at, e.colour);
                StoreFloat(at + 4, Converted(e.depth, factor, false));
                StoreInt32(at + 8, e.tag);
                at += kFragmentBytes;
            }
        });
}

void CABufferFrame::Read(CMessageArchive& archive)
{
    std::vector<CABufferPixel>& pixels = StorageFor(archive, kLeastPixelBytes);
    const double factor = LengthFactor();
    const auto fragments = [&](CABufferPixel& pixel, const std::uint8_t* at, std::int32_t n)
    {
        pixel.Clear();
        pixel.Reserve(std::size_t(n));
        for (std::int32_t i = 0; i < n; ++i, at += kFragmentBytes)
            pixel.AppendRead(
                {LoadUInt32(at), Converted(LoadFloat(at + 4), factor, true), LoadInt32(at + 8)});
    };
    archive.ReadSequence(
        pixels.size(),
        [&](const std::uint8_t* at, std::size_t available, std::size_t i) -> std::size_t
        {
            if (available < 4)
                return 0;
            const std::int32_t n = LoadInt32(at);
            if (n < 0 || std::size_t(n) > (available - 4) / kFragmentBytes)
                return 0;
            fragments(pixels[i], at + 4, n);
            return 4 + std::size_t(n) * kFragmentBytes;
        },
        [&](std::size_t i)
        {
            const std::int32_t n = archive.ReadInt32();
            archive.CheckCount(n, kFragmentBytes);
            archive.ReadInPlace(std::size_t(n) * kFragmentBytes,
                                [&](const std::uint8_t* at) { fragments(pixels[i], at, n); });
        });
}

std::int64_t CABufferFrame::WireSize() const
{
    std::int64_t bytes = 0;
    for (const CABufferPixel& pixel : m_items)
        bytes += 4 + std::int64_t(pixel.Size()) * std::int64_t(kFragmentBytes);
    return bytes;
}

// ---- depth frames ------------------------------------------------------------------

namespace
{
/// Elements go on the wire as they lie in memory when their depths need no
/// conversion on a little-endian machine: the colour's four bytes, then
/// the depth's.
bool ElementsAsInMemory(double factor)
{
    static_assert(sizeof(ZBufferElement) == kElementBytes && offsetof(ZBufferElement, depth) == 4 &&
                  std::is_trivially_copyable_v<ZBufferElement>);
    return factor == 1.0 && std::endian::native == std::endian::little;
}
} // namespace

void CZBufferFrame::Write(CMessageArchive& archive) const
{
    const std::vector<ZBufferElement>& elements = m_items;
    const double factor = LengthFactor();
    if (ElementsAsInMemory(factor))
    {
        archive.WriteRaw(elements.data(), elements.size() * kElementBytes);
        return;
    }
    archive.WriteRecords(elements.size(), kElementBytes,
                         [&](std::uint8_t* at, std::size_t i)
                         {
                             StoreUInt32(at, elements[i].colour);
                             StoreFloat(at + 4, Converted(elements[i].depth, factor, false));
                         });
}

void CZBufferFrame::Read(CMessageArchive& archive)
{
    std::vector<ZBufferElement>& elements = StorageFor(archive, kLeastPixelBytes);
    const double factor = LengthFactor();
    if (ElementsAsInMemory(factor) && elements.size() <= archive.Remaining() / kElementBytes)
    {
        archive.ReadRaw(elements.data(), elements.size() * kElementBytes);
        return;
    }
    archive.ReadRecords(elements.size(), kElementBytes,
                        [&](const std::uint8_t* at, std::size_t i)
                        {
                            elements[i].colour = LoadUInt32(at);
                            elements[i].depth = Converted(LoadFloat(at + 4), factor, true);
                        });
}

std::int64_t CZBufferFrame::WireSize() const
{
    return std::int64_t(m_items.size()) * std::int64_t(kElementBytes);
}

// ---- buffers ---------------------------------------------------------------------

template <class Frame>
CFrameBuffer<Frame>::CFrameBuffer(std::int32_t width, std::int32_t height, std::int32_t frames)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0))
{
    m_frames.reserve(std::size_t(std::max(frames, 0)));
    for (std::int32_t i = 0; i < frames; ++i)
        m_frames.emplace_back(m_width, m_height);
}

template <class Frame> Frame& CFrameBuffer<Frame>::operator[](std::int32_t i)
{
    if (i < 0 || i >= FrameCount())
        throw ESceneException(Frame::kBufferIndexError);
    return m_frames[std::size_t(i)];
}

template <class Frame> const Frame& CFrameBuffer<Frame>::operator[](std::int32_t i) const
{
    return const_cast<CFrameBuffer*>(this)->operator[](i);
}

template <class Frame> Frame& CFrameBuffer<Frame>::AddFrame()
{
    m_frames.emplace_back(m_width, m_height);
    return m_frames.back();
}

template <class Frame> void CFrameBuffer<Frame>::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(FrameCount()).WriteInt32(m_width).WriteInt32(m_height);
    for (const Frame& frame : m_frames)
        archive.WriteObject(frame);
}

template <class Frame> std::int64_t CFrameBuffer<Frame>::WireSize() const
{
    std::int64_t bytes = 12; // the count, the width and the height
    for (const Frame& frame : m_frames)
        bytes += frame.WireSize();
    return bytes;
}

template <class Frame> void CFrameBuffer<Frame>::Read(CMessageArchive& archive)
{
    const std::int32_t n = archive.ReadInt32();
    const std::int32_t width = archive.ReadInt32();
    const std::int32_t height = archive.ReadInt32();
    archive.CheckProduct({n, width, height}, Frame::kLeastPixelBytes);
    if (Area(width, height) == 0 && n > kMostEmptyFrames)
        throw ESceneException(mrv::FieldError("CMessageArchive", "count of empty frames", n,
                                              "does not fit the message"));
    if (width != m_width || height != m_height)
    {
        m_frames.clear();
        m_width = width;
        m_height = height;
    }
    if (m_frames.size() > std::size_t(n))
        m_frames.resize(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i)
    {
        if (std::size_t(i) == m_frames.size())
            m_frames.emplace_back(width, height);
        archive.ReadObject(m_frames[std::size_t(i)]);
    }
}

template class CFrameBuffer<CABufferFrame>;
template class CFrameBuffer<CZBufferFrame>;
} // namespace comm
