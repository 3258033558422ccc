/*
 * Collects a frame's samples per pixel, object and side, then resolves them into the A-buffer
 * frame. AddSample walks from cell to bucket to list and puts a fragment at the list's head;
 * ReadOut turns each list into one element and files it by depth. All nodes belong to the three
 * shared pools, so the pointers in the grid live only until the pools are released. Reset must
 * size the grid before samples are added.
 */
#include "hostlink/maya/FragmentStore.h"

#include <algorithm>

namespace maya
{
namespace
{
constexpr unsigned kByteMost = 255;

// Leaves every pointer held in a grid cell dangling, so callers must empty or refill the cells as
// well.
void ReleasePools()
{
    FragmentPool().ReleaseAll();
    ListPool().ReleaseAll();
    BucketPool().ReleaseAll();
}
} // namespace

CNodePool<CFragment>& FragmentPool()
{
    static CNodePool<CFragment> pool;
    return pool;
}

CNodePool<CFragmentList>& ListPool()
{
    static CNodePool<CFragmentList> pool;
    return pool;
}

CNodePool<CObjectFragments>& BucketPool()
{
    static CNodePool<CObjectFragments> pool;
    return pool;
}

CFragmentGrid& FragmentGrid()
{
    static CFragmentGrid grid;
    return grid;
}

void CFragmentList::AddFragment(std::uint32_t colour, float depth)
{
    if (depth > nearest)
        nearest = depth;
    CFragment* fragment = FragmentPool().Allocate();
    fragment->colour = colour;
    fragment->next = head;
    head = fragment;
}

// Colours are rounded means, while transparency is truncated. Two opaque fragments of 4 samples
// give opacity 1 * 2/4 = 0.5 and transparency 127 (from 127.5). With samples 0 the ratio is 1, so
// only the fragments' own transparency counts.
std::uint32_t CFragmentList::Resolve(std::uint32_t samples) const
{
    std::uint32_t n = 0;
    std::uint64_t t = 0, b = 0, g = 0, r = 0;
    for (const CFragment* f = head; f; f = f->next)
    {
        ++n;
        t += comm::FourthOf(f->colour);
        b += comm::BlueOf(f->colour);
        g += comm::GreenOf(f->colour);
        r += comm::RedOf(f->colour);
    }
    if (samples == 0)
        samples = n;
    // Must come before the divisions by n and samples, both of which can be 0 here.
    if (n == 0)
        return 0;
    auto mean = [n](std::uint64_t sum)
    { return std::min<unsigned>(unsigned(double(sum) / n + 0.5), kByteMost); };
    double opacity = (1 - double(t) / (double(n) * kByteMost)) * (double(n) / samples);
    opacity = std::clamp(opacity, 0.0, 1.0);
    const unsigned transparency =
        std::min<unsigned>(unsigned((1 - opacity) * kByteMost), kByteMost);
    return comm::MakeColourWord(mean(r), mean(g), mean(b), transparency);
}

CFragmentList& CObjectFragments::List(int side)
{
    CFragmentList*& list = sides[side];
    if (!list)
        list = ListPool().Allocate();
    return *list;
}

// Negative sizes count as 0, which gives an empty grid that drops every sample.
void CFragmentGrid::Reset(std::int32_t width, std::int32_t height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    ReleasePools();
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_cells.assign(std::size_t(m_width) * std::size_t(m_height), nullptr);
}

void CFragmentGrid::Clear()
{
    ReleasePools();
    m_cells.clear();
    m_cells.shrink_to_fit();
}

// Takes the cell by reference so that a new bucket can become the head of the pixel's chain.
CObjectFragments& CFragmentGrid::Bucket(CObjectFragments*& cell, std::int32_t id)
{
    for (CObjectFragments* bucket = cell; bucket; bucket = bucket->next)
        if (bucket->id == id)
            return *bucket;
    CObjectFragments* bucket = BucketPool().Allocate();
    bucket->id = id;
    bucket->next = cell;
    cell = bucket;
    return *bucket;
}

void CFragmentGrid::AddSample(std::int32_t x, std::int32_t y, std::int32_t id, int side,
                              std::uint32_t colour, float depth)
{
    // The lock also covers the pools, whose Allocate has no locking of its own.
    std::lock_guard<std::mutex> lock(m_adding);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    Bucket(Cell(x, y), id).List(side).AddFragment(colour, depth);
}

// Takes no lock, so the rendering threads must have finished adding. The interruption is polled
// once a column, and the store is released even when it stops early.
void CFragmentGrid::ReadOut(comm::CABufferFrame& frame, const std::function<bool()>& interrupted)
{
    const std::int32_t width = std::min(frame.Width(), m_width);
    const std::int32_t height = std::min(frame.Height(), m_height);
    for (std::int32_t x = 0; x < width && !(interrupted && interrupted()); ++x)
        for (std::int32_t y = 0; y < height; ++y)
            for (const CObjectFragments* bucket = Cell(x, y); bucket; bucket = bucket->next)
                for (const CFragmentList* list : bucket->sides)
                    if (list)
                    {
                        comm::CABufferElement element;
                        element.colour = list->Resolve(0);
                        element.depth = list->nearest;
                        InsertResolved(frame, element, x, y);
                    }
    Clear();
}

void InsertResolved(comm::CABufferFrame& frame, const comm::CABufferElement& element,
                    std::int32_t x, std::int32_t y)
{
    // Turns the bottom-up y into a frame row: at height 4, y 0 lands in row 3.
    comm::CABufferPixel& pixel = frame.At(x, frame.Height() - 1 - y);
    if (pixel.Empty())
    {
        pixel.Append(element);
        return;
    }
    if (element.depth <= pixel.Back().depth)
    {
        // Nothing is kept behind an opaque element.
        if (comm::FourthOf(pixel.Back().colour) != 0)
            pixel.Append(element);
        return;
    }
    // Elements stand in falling depth, and equal depths keep their order of arrival. Filing -3
    // into [-1, -5] stops at index 1 and gives [-1, -3, -5]; if the new element is opaque, -5 is
    // erased.
    std::size_t at = 0;
    while (at < pixel.Size() && pixel[at].depth >= element.depth)
        ++at;
    pixel.Insert(at, element);
    if (comm::FourthOf(element.colour) == 0)
        pixel.EraseFrom(at + 1);
}
} // namespace maya
