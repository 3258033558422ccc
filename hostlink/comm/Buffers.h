// The buffers in which renderings cross the host link with their depths:
// the depth buffer (a colour and a depth per pixel) and the coverage
// buffer (per pixel a list of fragments, nearest first). Both hold frames
// of one size, row after row (x + y x width).
//
// Depths are z in the camera space of the rendering camera, which looks
// along its negative z axis: a larger value is nearer. kNoDepth marks a
// pixel or fragment without surface and is the farthest depth.
//
// Colour words hold red in bits 24 to 31, green 16 to 23, blue 8 to 15 and
// a fourth channel in bits 0 to 7: a fragment's transparency (255 lets all
// through; its colour is already weighted by its coverage) or a depth
// element's accumulated opacity (255 opaque). On the wire the word is an
// int32, so its bytes go fourth channel, blue, green, red.
//
// Wire forms:
//   fragment        int32 colour, float32 depth (converted as a length),
//                   int32 tag
//   coverage pixel  int32 n, n fragments
//   depth element   int32 colour, float32 depth (converted as a length)
//   frame           its pixels or elements in index order, nothing else
//   buffer          int32 frame count, int32 width, int32 height, the frames
//
// `CZBuffer` and `CABuffer`. A frame is one array; a coverage pixel keeps two fragments in place
// and more on the heap, and the frames' records are written and read in place in the stream's
// chunks.
#pragma once

#include "hostlink/comm/MessageArchive.h"

#include <cstdint>
#include <new>
#include <vector>

namespace comm
{
constexpr float kNoDepth = -1.0e30f;

constexpr std::uint32_t MakeColourWord(unsigned red, unsigned green, unsigned blue, unsigned fourth)
{
    return (red & 255u) << 24 | (green & 255u) << 16 | (blue & 255u) << 8 | (fourth & 255u);
}
constexpr unsigned RedOf(std::uint32_t colour)
{
    return colour >> 24;
}
constexpr unsigned GreenOf(std::uint32_t colour)
{
    return (colour >> 16) & 255u;
}
constexpr unsigned BlueOf(std::uint32_t colour)
{
    return (colour >> 8) & 255u;
}
constexpr unsigned FourthOf(std::uint32_t colour)
{
    return colour & 255u;
}

/// One fragment of a coverage pixel. Fragments and pixels are plain
/// values (no virtual table), so that a frame is one array.
struct CABufferElement
{
    std::uint32_t colour = 0;
    float depth = kNoDepth;
    std::int32_t tag = -1; // -1 in every fragment that the shaders make

    bool operator==(const CABufferElement&) const = default;
};

/// The fragments of one coverage pixel, nearest first; two are kept in
/// place, more on the heap.
class CABufferPixel
{
public:
    CABufferPixel() : m_heap(nullptr) {}
    CABufferPixel(const CABufferPixel& other);
    CABufferPixel(CABufferPixel&& other) noexcept;
    CABufferPixel& operator=(const CABufferPixel& other);
    CABufferPixel& operator=(CABufferPixel&& other) noexcept;
    ~CABufferPixel() { Free(); }

    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    CABufferElement& operator[](std::size_t i) { return Data()[i]; }
    const CABufferElement& operator[](std::size_t i) const { return Data()[i]; }
    CABufferElement* begin() { return Data(); }
    CABufferElement* end() { return Data() + m_size; }
    const CABufferElement* begin() const { return Data(); }
    const CABufferElement* end() const { return Data() + m_size; }
    const CABufferElement& Front() const { return Data()[0]; }
    const CABufferElement& Back() const { return Data()[m_size - 1]; }

    void Clear();
    void Append(const CABufferElement& element);
    void InsertFront(const CABufferElement& element);
    /// Before the element at the position (at the end past the last).
    void Insert(std::size_t position, const CABufferElement& element);
    /// Drops the elements from the position to the end.
    void EraseFrom(std::size_t position);

    bool operator==(const CABufferPixel& other) const;

private:
    friend class CABufferFrame;
    void AppendRead(const CABufferElement& element)
    {
        new (Data() + m_size++) CABufferElement(element);
    }
    static constexpr std::uint32_t kInPlace = 2;
    CABufferElement* Data() { return m_capacity > kInPlace ? m_heap : m_inPlace; }
    const CABufferElement* Data() const { return m_capacity > kInPlace ? m_heap : m_inPlace; }
    void Reserve(std::size_t n);
    void Free();

    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInPlace;
    union
    {
        CABufferElement m_inPlace[kInPlace];
        CABufferElement* m_heap;
    };
};

/// What both buffers are: a width, a height and frames of that size.
/// Reading keeps the frames of the same size (every pixel is read anew),
/// makes the missing ones and drops the surplus; a buffer of another size
/// drops all it held first.
template <class Frame> class CFrameBuffer : public CStreamable
{
public:
    CFrameBuffer() = default;
    /// Frames of new pixels or elements.
    CFrameBuffer(std::int32_t width, std::int32_t height, std::int32_t frames);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t FrameCount() const { return std::int32_t(m_frames.size()); }
    /// Throws "CABuffer::operator[]: invalid index" (or CZBuffer's) for a
    /// frame it lacks.
    Frame& operator[](std::int32_t i);
    const Frame& operator[](std::int32_t i) const;
    /// A new frame of the buffer's size, at the end.
    Frame& AddFrame();

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::int64_t WireSize() const override;

private:
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::vector<Frame> m_frames;
};

/// What both frames are: a width, a height and width x height items (the
/// pixels or elements), row after row (x + y x width), in one array.
/// `Frame` names the frame's own message for an access outside it.
template <class Item, class Frame> class CFrameOf : public CStreamable
{
public:
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    /// Throws "CABufferFrame::At: invalid index" (or ZBufferFrame's)
    /// outside the frame.
    Item& At(std::int32_t x, std::int32_t y);
    const Item& At(std::int32_t x, std::int32_t y) const;

protected:
    CFrameOf() = default;
    /// New items.
    CFrameOf(std::int32_t width, std::int32_t height);
    /// The items, made anew when the storage is not of the frame's size;
    /// refuses a size that the bytes left cannot hold first.
    std::vector<Item>& StorageFor(const CMessageArchive& archive, std::int64_t leastItemBytes);

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::vector<Item> m_items;
};

class CABufferFrame : public CFrameOf<CABufferPixel, CABufferFrame>
{
public:
    CABufferFrame() = default;
    CABufferFrame(std::int32_t width, std::int32_t height) : CFrameOf(width, height) {}

    std::vector<CABufferPixel>& Pixels() { return m_items; }
    const std::vector<CABufferPixel>& Pixels() const { return m_items; }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::int64_t WireSize() const override;

    static constexpr const char* kAtError = "CABufferFrame::At: invalid index";
    static constexpr const char* kBufferIndexError = "CABuffer::operator[]: invalid index";
    /// The least bytes of a pixel on the wire.
    static constexpr std::int64_t kLeastPixelBytes = 4;
};

class CABuffer : public CFrameBuffer<CABufferFrame>
{
public:
    using CFrameBuffer::CFrameBuffer;
};

/// One element of a depth buffer: no surface until something is drawn.
struct ZBufferElement
{
    std::uint32_t colour = 0;
    float depth = kNoDepth;

    bool operator==(const ZBufferElement&) const = default;
};

class CZBufferFrame : public CFrameOf<ZBufferElement, CZBufferFrame>
{
public:
    CZBufferFrame() = default;
    CZBufferFrame(std::int32_t width, std::int32_t height) : CFrameOf(width, height) {}

    std::vector<ZBufferElement>& Elements() { return m_items; }
    const std::vector<ZBufferElement>& Elements() const { return m_items; }

    void Write(CMessageArchive& archive) const override;
    void Read(CMessageArchive& archive) override;
    std::int64_t WireSize() const override;

    static constexpr const char* kAtError = "ZBufferFrame::At: invalid index";
    static constexpr const char* kBufferIndexError = "CZBuffer::operator[]: invalid index";
    static constexpr std::int64_t kLeastPixelBytes = 8;
};

class CZBuffer : public CFrameBuffer<CZBufferFrame>
{
public:
    using CFrameBuffer::CFrameBuffer;
};
} // namespace comm
