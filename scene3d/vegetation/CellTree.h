// CellTree: so far the class-wide versions of a plant's stored tree of
// cells and its deformers, in collection order.
#pragma once

#include "base/GCollection.h"
#include "scene3d/vegetation/CellDeformer.h"

#include <cstdint>
#include <memory>

/// The deformers of a tree, owned, in the order they bend its cells.
class CellDeformers : public TGCollection<CellDeformer>
{
public:
    CellDeformers() : TGCollection<CellDeformer>(2, 2, true) {}
    /// Byte 0, the count, each deformer as a pointer.
    void save(opstream& os);
    /// Appends the deformers of such a list; a stored entry of another
    /// class is refused with the stream error.
    void load(ipstream& is);
};

class CellTree
{
public:
    /// The version of the block written.
    static constexpr uint8_t version = 7;
    /// The version of the block this thread reads or read last; cells
    /// consult it while they are read.
    static inline thread_local uint8_t saved_version = version;

    CellTree();
    virtual ~CellTree();
    CellTree(const CellTree&) = delete;
    CellTree& operator=(const CellTree&) = delete;

    /// Never null once made; a tree whose collection went gets an empty one.
    CellDeformers* get_deformers() const { return deformers.get(); }
    std::unique_ptr<CellDeformers> deformers;
};
