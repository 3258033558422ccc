// Cell: one piece of a plant (a stretch of trunk, a twig, a leaf, a joint)
// with its geometry, the branch that may grow from its apex and its box.
// A plain cell is an invisible joint that only passes the position on;
// the cell kinds draw. Every cell class takes its objects from a pool of
// its own size.
//
// `editor_record` links a cell to the plant editor's selection record while the plug-in lists the
// plant; it is never stored or cloned. Records of every stored version are read; the version byte
// comes from tree version 5.
#pragma once

#include "base/GObject.h"
#include "math/GBox.h"
#include "scene3d/module/Forward.h"
#include "scene3d/vegetation/CellData.h"
#include "scene3d/viewbase/RendererType.h"

#include <cstddef>

class CellSelectionRecord;
class GRenderer;
class RGB_Color;

namespace FixedAlloc
{
class PoolManager;
}

/// The pools of the cell classes: blocks of a class's own size come from
/// its pool, larger ones (a derived class without a pool) from the heap.
namespace CellPools
{
FixedAlloc::PoolManager& Make(size_t blockSize);
void* Alloc(FixedAlloc::PoolManager& pool, size_t own, size_t size);
void Free(FixedAlloc::PoolManager& pool, size_t own, void* block, size_t size);
} // namespace CellPools

/// In a cell class: its pool and the operators that use it.
#define MRV_DECLARE_CELL_POOL()                                                                    \
    static void* operator new(size_t size);                                                        \
    static void operator delete(void* block, size_t size);                                         \
    static FixedAlloc::PoolManager& _gMemPool;

/// In the class's source file.
#define MRV_IMPLEMENT_CELL_POOL(T)                                                                 \
    FixedAlloc::PoolManager& T::_gMemPool = CellPools::Make(sizeof(T));                            \
    void* T::operator new(size_t size)                                                             \
    {                                                                                              \
        return CellPools::Alloc(_gMemPool, sizeof(T), size);                                       \
    }                                                                                              \
    void T::operator delete(void* block, size_t size)                                              \
    {                                                                                              \
        CellPools::Free(_gMemPool, sizeof(T), block, size);                                        \
    }

class Cell : public GStreamable
{
public:
    static constexpr uint8_t kVersion = 3;

    Cell();
    /// Every field of the data but its cell, which is this one.
    explicit Cell(const CellData& data);
    ~Cell() override;
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    /// Cells of exactly this class come from its pool; larger cell kinds
    /// that declare no pool of their own use the heap.
    MRV_DECLARE_CELL_POOL()
    /// terminate() on the cell unless it is null.
    static void Kill(Cell* cell);

    void shut_down() override;
    /// Version 3: the data, the branch (a pointer, null allowed), the box.
    void write(opstream& os) override;
    /// Blocks of trees below version 5 have no version byte (version 0);
    /// below 3 an old scene-object block comes first and is skipped; the
    /// box is stored from version 2.
    void read(ipstream& is) override;
    /// Read back at the current version, whatever tree this thread read
    /// last.
    GStreamable* clone(bool deep = true) const override;

    virtual void gl_draw(GRenderer& renderer);
    virtual void draw(GRenderer& renderer, RendererType type);
    /// The cell owning the data drawn before this one (itself when none).
    virtual Cell* getPrevious();
    virtual GBox bounding_box();
    virtual void edit_local_parameters();
    /// The tree's deformers on the data, then the apex; nothing without
    /// deformers.
    virtual void apply_deformers();
    /// Origin from the previous cell's apex; a joint's apex is its origin.
    virtual void update_apex();
    /// Deletes the cell.
    virtual void terminate();
    /// Enters the materials the cell draws with into its plant's table;
    /// run before a rendering starts, never while cells draw. Nothing here.
    virtual void prepare_materials(CellTree& tree);

    CellData data;
    CellSuite* branch = nullptr;
    GBox box;
    /// The plant editor's record of the cell while its plant is listed
    /// there; null otherwise. Neither stored nor cloned.
    CellSelectionRecord* editor_record = nullptr;

    /// The drawing colour of cells.
    static RGB_Color stdColor;

    G_DECLARE_META()
};
