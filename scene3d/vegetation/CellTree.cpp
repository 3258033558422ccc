#include "scene3d/vegetation/CellTree.h"

#include "base/GException.h"
#include "base/pstream.h"

namespace
{
// A stored count above this is refused.
constexpr uint32_t kMaxStoredDeformers = 1u << 16;
} // namespace

void CellDeformers::save(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(getCount()));
    for (long i = 0; i < getCount(); ++i)
        os.writeStreamablePointer(at(i), true);
}

void CellDeformers::load(ipstream& is)
{
    is.readByte();
    const uint32_t count = is.readDWord();
    is.check();
    if (count > kMaxStoredDeformers)
        throw InvalidPStream_Exception("CellTree: too many deformers");
    for (uint32_t i = 0; i < count; ++i)
    {
        GOwned<GStreamable> item(is.readOwnedPointer());
        if (!item)
            continue;
        auto* deformer = g_cast<CellDeformer>(item.get());
        if (!deformer)
            throw InvalidPStream_Exception("CellTree: a deformer is of another class");
        item.release();
        insert(deformer);
    }
}

CellTree::CellTree() : deformers(std::make_unique<CellDeformers>()) {}

CellTree::~CellTree() = default;
