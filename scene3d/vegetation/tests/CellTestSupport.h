// Cells and plants the tests of the vegetation build: a cell kind that
// grows along its X axis, and a great plant of joints and side branches.
#pragma once

#include "base/GObject.h"
#include "scene3d/vegetation/Cell.h"
#include "scene3d/vegetation/CellSuite.h"

#include <cmath>
#include <functional>
#include <memory>

namespace celltest
{
// A cell that grows along its X axis, as the visible cell kinds do.
class StepCell : public Cell
{
public:
    void update_apex() override
    {
        if (data.has_previous())
            data.origin = data.previous->apex;
        data.apex = data.origin + data.axes.x;
    }
    G_DECLARE_META()
};

using OwnedSuite = std::unique_ptr<CellSuite, GStreamableDestroyer>;

template <class T = StepCell> T* MakeCell(const Vector3D& x, int32_t material = -1)
{
    auto* c = new T;
    c->data.rest_axes.x = x;
    c->data.axes = c->data.rest_axes;
    c->data.material = material;
    return c;
}

// A plant of `total` cells: a trunk of joints whose every fifth cell
// carries a side branch of step cells, side branches growing their own.
inline OwnedSuite GrownSuite(int total)
{
    int made = 0;
    std::function<CellSuite*(int)> grow = [&](int depth)
    {
        auto* suite = new CellSuite;
        const int length = depth == 0 ? total : 12;
        for (int i = 0; i < length && made < total; ++i)
        {
            const double a = 0.1 * made;
            Cell* c = depth == 0 ? static_cast<Cell*>(MakeCell<Cell>(Vector3D(1, 0, 0), made % 7))
                                 : MakeCell(Vector3D(std::cos(a), std::sin(a), 0.5), made % 3);
            c->data.rest_axes.z = Vector3D(0, 0, 1 + made % 5);
            c->data.origin = Vector3D(made, -made, 0.5 * made);
            c->data.apex = c->data.origin + Vector3D(1, 2, 3);
            c->box = GBox(GBasicBox(c->data.origin, c->data.apex));
            ++made;
            suite->insert(c);
            if (i % 5 == 4 && depth < 3 && made < total)
                c->branch = grow(depth + 1);
        }
        return suite;
    };
    return OwnedSuite(grow(0));
}

inline long CountCells(const CellSuite& suite)
{
    long n = 0;
    for (long i = 0; i < suite.getCount(); ++i)
        n += 1 + (suite.at(i)->branch ? CountCells(*suite.at(i)->branch) : 0);
    return n;
}

} // namespace celltest
