// The small plant the plant editor's tests and its display program edit: a
// trunk of stump cells along x, a branching node carrying a side branch
// that begins with a zero-length jump cell and grows along y, and the
// trunk going on. Cells are named by their material number.
//
//   trunk:  S0 (0..2)  S1 (2..4)  N  S2 (4..6)  S3 (6..8)
//   N's branch:  J (at 4, 0)  B0 (y 0..2)  B1 (y 2..4)
#pragma once

#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <initializer_list>

namespace cellsmithtest
{
enum Name
{
    S0 = 10,
    S1 = 11,
    N = 12,
    S2 = 13,
    S3 = 14,
    J = 20,
    B0 = 21,
    B1 = 22,
};

/// A stump of length 2 along the direction, half a unit thick.
inline Cell* Stump(int name, const Vector3D& along)
{
    CellData d;
    d.axes.x = along;
    d.axes.y = Vector3D(0, 0, 0.25);
    d.axes.z = along * Vector3D(0, 0, 0.25);
    d.rest_axes = d.axes;
    d.material = name;
    return new StumpCell(d, 2.0f, 1.0f);
}

inline Cell* Named(int name, Cell* cell)
{
    cell->data.material = name;
    return cell;
}

/// Every cell where the plant's walk puts it.
inline void Walk(Plant& p)
{
    p.need_rebuild_box(true);
    p.updateBox();
}

inline Plant* MakePlant()
{
    auto* p = new Plant;
    auto* side = new CellSuite;
    side->insert(Named(J, new JumpCell(CellData(), 0.0f)));
    side->insert(Stump(B0, Vector3D(0, 1, 0)));
    side->insert(Stump(B1, Vector3D(0, 1, 0)));
    auto* node = Named(N, new Cell(CellData()));
    node->branch = side;
    p->root = new CellSuite;
    for (Cell* c : {Stump(S0, Vector3D(1, 0, 0)), Stump(S1, Vector3D(1, 0, 0)), node,
                    Stump(S2, Vector3D(1, 0, 0)), Stump(S3, Vector3D(1, 0, 0))})
        p->root->insert(c);
    Walk(*p);
    return p;
}
} // namespace cellsmithtest
