// The painter tests' comparison of two greyscale maps cell by cell.
#pragma once

#include "scene3d/terrain/GreyscaleMap.h"

namespace paintertest
{
/// True when both maps have the same size and every cell the same value.
inline bool SameCells(const GreyscaleMap& a, const GreyscaleMap& b)
{
    if (a.getRows() != b.getRows() || a.getCols() != b.getCols())
        return false;
    for (long r = 0; r < a.getRows(); ++r)
        for (long c = 0; c < a.getCols(); ++c)
            if (a[r][c] != b[r][c])
                return false;
    return true;
}
} // namespace paintertest
