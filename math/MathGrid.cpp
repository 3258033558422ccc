// Math's grid resampling.
#include "math/Math.h"

#include "math/FMatrix.h"

#include "base/BaseStrings.h"
#include "base/GException.h"

// Maps the corners of dst onto the corners of src; dst keeps its size and has its elements
// overwritten.
void Math::bilinear(FMatrix* src, FMatrix* dst)
{
    // The steps below divide by dr - 1 and dc - 1, so dst needs two rows and two columns.
    if (!src || !dst || dst->getRows() < 2 || dst->getCols() < 2 || src->isEmpty())
        throw InvalidMatrixSize_Exception(GString().format(
            BASE_MSG_MATRIX_BAD_SIZE, dst ? dst->getRows() : 0L, dst ? dst->getCols() : 0L));
    typedef long double Extended;
    const long sr = src->getRows(), sc = src->getCols();
    const long dr = dst->getRows(), dc = dst->getCols();
    const FMatrix& s = *src;
    for (long i = 0; i < dr; ++i)
        for (long j = 0; j < dc; ++j)
        {
            // With sr = 3 and dr = 5 the step is 0.5: i = 3 gives y = 1.5, hence iy = 1 and fy =
            // 0.5.
            Extended y = Extended(sr - 1) / Extended(dr - 1) * i;
            Extended x = Extended(sc - 1) / Extended(dc - 1) * j;
            long iy = long(y), ix = long(x);
            Extended fy = y - iy, fx = x - ix;
            Extended v;
            // The last row or column has no successor to read, so there the other axis alone is
            // interpolated.
            if (iy < sr - 1 && ix < sc - 1)
            {
                Extended f00 = s[iy][ix], f01 = s[iy][ix + 1], f10 = s[iy + 1][ix],
                         f11 = s[iy + 1][ix + 1];
                v = f00 + fx * (fy * (f00 + f11 - f10 - f01) + (f01 - f00)) + fy * (f10 - f00);
            }
            else if (iy < sr - 1)
                v = s[iy][ix] * (1 - fy) + fy * Extended(s[iy + 1][ix]);
            else if (ix < sc - 1)
                v = s[iy][ix] * (1 - fx) + fx * Extended(s[iy][ix + 1]);
            else
                v = s[iy][ix];
            (*dst)[i][j] = float(v);
        }
}
