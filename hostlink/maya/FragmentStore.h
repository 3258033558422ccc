// The A-buffer's fragment store while Maya renders a frame for the
// application: every camera-ray sample the CommSurfaceShader sees is kept
// as a fragment of its pixel, its object and the side of the surface it
// shows; after the frame each object's side of a pixel is resolved into
// one element of the application's A-buffer frame.
//
// Fragments, their lists and the object buckets come from three pools of
// fixed blocks of 256 nodes, never freed one by one: a frame's whole
// store goes in one pass over the blocks.
#pragma once

#include "hostlink/comm/Buffers.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace maya
{
/// Nodes of one kind, 256 a block, all released at once.
template <class Node> class CNodePool
{
public:
    static constexpr std::uint32_t kBlockNodes = 256;

    CNodePool() = default;
    ~CNodePool() { ReleaseAll(); }
    CNodePool(const CNodePool&) = delete;
    CNodePool& operator=(const CNodePool&) = delete;

    /// A node as new.
    Node* Allocate()
    {
        if (m_count == kBlockNodes)
        {
            m_head = new Block{m_head, {}};
            m_count = 0;
        }
        Node* node = &m_head->nodes[m_count++];
        *node = Node();
        return node;
    }
    void ReleaseAll()
    {
        while (m_head)
        {
            Block* older = m_head->next;
            delete m_head;
            m_head = older;
        }
        m_count = kBlockNodes;
    }
    std::size_t BlockCount() const
    {
        std::size_t count = 0;
        for (const Block* block = m_head; block; block = block->next)
            ++count;
        return count;
    }

private:
    struct Block
    {
        Block* next;
        Node nodes[kBlockNodes];
    };

    std::uint32_t m_count = kBlockNodes; // the next free node of the newest block
    Block* m_head = nullptr;
};

/// One sample: its colour word (transparency in the lowest byte, then
/// blue, green and red, as the link's colour words).
struct CFragment
{
    CFragment* next = nullptr;
    std::uint32_t colour = 0;
};

/// The fragments of one object's side of a pixel and the nearest depth
/// among them (camera-space z: larger is nearer).
struct CFragmentList
{
    CFragment* head = nullptr;
    float nearest = comm::kNoDepth;

    void AddFragment(std::uint32_t colour, float depth);
    /// The mean colour and the transparency left by n fragments of N
    /// samples (N = 0: of n).
    std::uint32_t Resolve(std::uint32_t samples) const;
};

/// One object's fragments in a pixel, by side: 0 facing the camera (or
/// edge-on), 1 facing away.
struct CObjectFragments
{
    CObjectFragments* next = nullptr;
    CFragmentList* sides[2] = {nullptr, nullptr};
    std::int32_t id = 0;

    CFragmentList& List(int side);
};

/// The pixels of one frame, (x, y) with y counted from the bottom row.
class CFragmentGrid
{
public:
    CFragmentGrid() = default;
    CFragmentGrid(const CFragmentGrid&) = delete;
    CFragmentGrid& operator=(const CFragmentGrid&) = delete;

    void Reset(std::int32_t width, std::int32_t height);
    /// The pixel's chain of buckets, newest first.
    CObjectFragments*& Cell(std::int32_t x, std::int32_t y)
    {
        return m_cells[std::size_t(x) + std::size_t(y) * std::size_t(m_width)];
    }
    /// Releases the pools and the cells.
    void Clear();
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }

    /// Files one sample; safe from several rendering threads at once.
    void AddSample(std::int32_t x, std::int32_t y, std::int32_t id, int side, std::uint32_t colour,
                   float depth);
    /// Resolves every pixel into the frame, then clears the grid; stops
    /// early when `interrupted` says so.
    void ReadOut(comm::CABufferFrame& frame, const std::function<bool()>& interrupted = {});

private:
    CObjectFragments& Bucket(CObjectFragments*& cell, std::int32_t id);

    std::vector<CObjectFragments*> m_cells;
    std::int32_t m_height = 0;
    std::int32_t m_width = 0;
    std::mutex m_adding;
};

/// Files a resolved element into the pixel at column x, row height - 1 -
/// y of the frame, nearest first; nothing is kept behind an opaque one.
void InsertResolved(comm::CABufferFrame& frame, const comm::CABufferElement& element,
                    std::int32_t x, std::int32_t y);

/// The three pools.
CNodePool<CFragment>& FragmentPool();
CNodePool<CFragmentList>& ListPool();
CNodePool<CObjectFragments>& BucketPool();
/// The grid of the frame being rendered.
CFragmentGrid& FragmentGrid();
} // namespace maya
