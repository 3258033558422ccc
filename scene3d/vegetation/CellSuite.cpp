/*
 * Implements the operations a plant's branch runs over its cells, most of them a single pass that
 * skips empty entries. Resetting, turning and class search recurse into the side branches the
 * cells carry. CellTree starts each walk with reset_repers, then calls apply_deformers on each
 * branch before visiting its cells.
 */
#include "scene3d/vegetation/CellSuite.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/vegetation/CellTree.h"

G_IMPLEMENT_META(CellSuite, GCollection, &g_h3DModule)

namespace
{
// Room and growth of a branch.
constexpr long kBranchRoom = 256;
} // namespace

CellSuite::CellSuite() : TGCollection<Cell>(kBranchRoom, kBranchRoom, true) {}

CellSuite::~CellSuite()
{
    // Done here because freeItem no longer dispatches to this class once the base destructor runs.
    shut_down();
}

// Side branches are not counted.
double CellSuite::get_length() const
{
    double length = 0;
    for (long i = 0; i < getCount(); ++i)
        if (const Cell* c = at(i))
            length += (c->data.apex - c->data.origin).length();
    return length;
}

void CellSuite::reset_repers(const Vector3D& start)
{
    if (isEmpty())
        return;
    if (Cell* first = at(0))
        first->data.origin = start;
    for (long i = 0; i < getCount(); ++i)
    {
        Cell* c = at(i);
        if (!c)
            continue;
        // The frame comes before the apex, since the side branch below starts at the new apex.
        c->data.axes = c->data.rest_axes;
        c->update_apex();
        if (c->branch)
        {
            c->branch->parent = this;
            c->branch->reset_repers(c->data.apex);
        }
    }
}

void CellSuite::modify_with(const Vector3D& start, const Matrix3D& m)
{
    if (isEmpty())
        return;
    if (Cell* first = at(0))
        first->data.origin = start;
    for (long i = 0; i < getCount(); ++i)
    {
        Cell* c = at(i);
        if (!c)
            continue;
        // Frames turn in place, so repeated calls add up until reset_repers copies rest_axes back.
        c->data.axes.Rotate(m);
        c->update_apex();
        if (c->branch)
            c->branch->modify_with(c->data.apex, m);
    }
}

CellSuite* CellSuite::invert_order() const
{
    auto* inverted = new CellSuite;
    CellData* before = nullptr;
    for (long i = getCount() - 1; i >= 0; --i)
    {
        const Cell* c = at(i);
        if (!c)
            continue;
        GOwned<GStreamable> copy(c->clone(true));
        auto* clone = g_cast<Cell>(copy.get());
        if (!clone)
            continue;
        copy.release();
        clone->data.axes.x = -clone->data.axes.x;
        // Cells running 0 to 1 and 1 to 3 become 3 to 1 and 1 to 0, still joined end to start.
        std::swap(clone->data.origin, clone->data.apex);
        // The first clone has no predecessor and points to itself, as in CellTree's walk.
        clone->data.previous = before ? before : &clone->data;
        before = &clone->data;
        inverted->insert(clone);
    }
    return inverted;
}

void CellSuite::apply_deformers()
{
    // The tree is reached through the first cell, so CellTree's walk sets data.tree beforehand.
    if (isEmpty() || !at(0) || !at(0)->data.tree)
        return;
    CellDeformers* list = at(0)->data.tree->get_deformers();
    if (!list)
        return;
    for (long i = 0; i < list->getCount(); ++i)
        list->at(i)->apply(this);
}

bool CellSuite::contains_cells_of_type(const GMetaClass& meta) const
{
    for (long i = 0; i < getCount(); ++i)
    {
        const Cell* c = at(i);
        if (!c)
            continue;
        // Exact match: a cell of a derived class does not count.
        if (*c->getMetaClass() == meta)
            return true;
        if (c->branch && c->branch->contains_cells_of_type(meta))
            return true;
    }
    return false;
}

void CellSuite::freeItem(void* item)
{
    Cell::Kill(static_cast<Cell*>(item));
}

void* CellSuite::read_item(ipstream& is)
{
    GOwned<GStreamable> item(is.readOwnedPointer());
    if (!item)
        return nullptr;
    auto* cell = g_cast<Cell>(item.get());
    if (!cell)
        throw InvalidPStream_Exception("CellSuite: an entry is no cell");
    // Until here the guard owns the entry, so a refused one is freed by the throw.
    item.release();
    return cell;
}
