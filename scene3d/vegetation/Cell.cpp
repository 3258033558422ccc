/*
 * Holds one piece of a plant, with the branch it owns and its box, and saves, reloads and clones
 * them. A clone is written and read back, so a field that write leaves out is missing from copies
 * too. Cells are chained through data.previous, along which update_apex hands the position on.
 * Memory for cell objects goes through Alloc and Free, which choose between pool and heap by the
 * size asked for.
 */
#include "scene3d/vegetation/Cell.h"

#include "base/FixedAlloc.h"
#include "base/GException.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "image/Colors.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"

#include <mutex>
#include <vector>

G_IMPLEMENT_META(Cell, GStreamable, &g_h3DModule)

namespace
{
// Pool arguments of every cell class: blocks per chunk and alignment.
constexpr size_t kCellsPerChunk = 1024;
constexpr size_t kCellAlignment = 4;
// The first tree version whose cells carry a version byte.
constexpr uint8_t kFirstVersionedTree = 5;
// Cell versions: below this an old scene-object block comes first; from the
// other the box is stored.
constexpr uint8_t kFirstWithoutObject = 3;
constexpr uint8_t kFirstWithBox = 2;
} // namespace

FixedAlloc::PoolManager& CellPools::Make(size_t blockSize)
{
    // Pools live as long as the program and are held here, so that the pool
    // of a cell class in a module that unloads is still owned.
    static std::mutex lock;
    // Built at the first call, whichever source file's static pool is initialised first, and never
    // deleted, so blocks can still be freed while the program ends.
    static auto* pools = new std::vector<FixedAlloc::PoolManager*>;
    auto* pool = new FixedAlloc::PoolManager(blockSize, kCellsPerChunk, kCellAlignment);
    std::lock_guard<std::mutex> hold(lock);
    pools->push_back(pool);
    return *pool;
}

void* CellPools::Alloc(FixedAlloc::PoolManager& pool, size_t own, size_t size)
{
    if (size == own)
        return pool.alloc();
    return ::operator new(size);
}

void CellPools::Free(FixedAlloc::PoolManager& pool, size_t own, void* block, size_t size)
{
    // The virtual destructor makes delete pass the size of the object's real class, so a block
    // goes back where Alloc took it.
    if (size == own)
        pool.free(block);
    else
        ::operator delete(block);
}

RGB_Color Cell::stdColor(200, 200, 200);
MRV_IMPLEMENT_CELL_POOL(Cell)

Cell::Cell() : box(GBasicBox())
{
    data.cell = this;
}

Cell::Cell(const CellData& d) : data(d), box(GBasicBox())
{
    // A cell without a predecessor points at its own data; copied as it stands, that link would
    // lead into the source object.
    if (d.previous == &d)
        data.previous = &data;
    data.cell = this;
}

Cell::~Cell()
{
    shut_down();
}

void Cell::Kill(Cell* cell)
{
    if (cell)
        cell->terminate();
}

void Cell::shut_down()
{
    if (CellSuite* b = branch)
    {
        // Cleared first, so a later call, such as the destructor's, finds nothing left to destroy.
        branch = nullptr;
        GStreamable::destroy(b);
    }
}

void Cell::write(opstream& os)
{
    os.writeByte(kVersion);
    data.save(os);
    os.writeStreamablePointer(branch, true);
    os << box;
}

void Cell::read(ipstream& is)
{
    box = GBox(GBasicBox());
    uint8_t v = 0;
    if (CellTree::saved_version >= kFirstVersionedTree)
        v = is.readByte();
    is.check();
    if (v > kVersion)
        throw OldVersionOfClass_Exception(v, "Cell");
    // A tree of version 4 leaves v at 0: the object block is skipped and the box stays the basic
    // one. With v at 2 both the block and a box are read, with 3 only the box.
    if (v < kFirstWithoutObject)
    {
        RenderableObject scratch;
        scratch.read(is);
    }
    data.load(is);
    data.cell = this;
    shut_down();
    GOwned<GStreamable> item(is.readOwnedPointer());
    if (item)
    {
        auto* suite = g_cast<CellSuite>(item.get());
        if (!suite)
            throw InvalidPStream_Exception("Cell: the branch is of another class");
        branch = suite;
        item.release();
    }
    if (v >= kFirstWithBox)
        is >> box;
    is.check();
}

GStreamable* Cell::clone(bool deep) const
{
    const uint8_t reading = CellTree::saved_version;
    GScopeExit restore([reading] { CellTree::saved_version = reading; });
    // read takes the version byte only when saved_version is at least 5; with an older number left
    // here, it would mistake that byte for the start of the data.
    CellTree::saved_version = CellTree::version;
    return GStreamable::clone(deep);
}

void Cell::gl_draw(GRenderer&) {}

void Cell::draw(GRenderer&, RendererType) {}

Cell* Cell::getPrevious()
{
    return data.previous->cell;
}

GBox Cell::bounding_box()
{
    return box;
}

void Cell::edit_local_parameters() {}

void Cell::apply_deformers()
{
    if (!data.tree)
        return;
    CellDeformers* list = data.tree->get_deformers();
    if (!list || list->isEmpty())
        return;
    for (long i = 0; i < list->getCount(); ++i)
        list->at(i)->apply(data);
    update_apex();
}

void Cell::update_apex()
{
    if (data.previous && data.has_previous())
        data.origin = data.previous->apex;
    data.apex = data.origin;
}

void Cell::terminate()
{
    delete this;
}

void Cell::prepare_materials(CellTree&) {}
