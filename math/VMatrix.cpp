/*
 * Scales a grid of 3D vectors and refines or coarsens it along its rows or columns. Refining
 * enlarges the storage first, spreads the old lines starting from the far end, then fills the gaps
 * with averages. Coarsening packs the kept lines towards the start and shrinks the storage last.
 * Both check their range before they change anything and move data through copy_row or copy_col.
 * The default size is shared by the whole process and is read when a matrix is built without
 * dimensions.
 */
#include "math/VMatrix.h"

#include "math/MatrixStream.h"

#include <atomic>

namespace
{
std::atomic<int> gRows{4}, gCols{4};
}

VMatrix::VMatrix() : TGMatrix<Vector3D>(gRows.load(), gCols.load()) {}
VMatrix::VMatrix(long n) : TGMatrix<Vector3D>(1, n) {}
VMatrix::VMatrix(int rows, int cols) : TGMatrix<Vector3D>(rows, cols) {}
VMatrix::VMatrix(const VMatrix& other) : TGMatrix<Vector3D>(other) {}
VMatrix::VMatrix(const TGMatrix<Vector3D>& other) : TGMatrix<Vector3D>(other) {}
VMatrix::~VMatrix() = default;

VMatrix& VMatrix::operator=(const VMatrix& other)
{
    TGMatrix<Vector3D>::operator=(other);
    return *this;
}

VMatrix& VMatrix::operator=(const Vector3D& v)
{
    fill(v);
    return *this;
}

void VMatrix::zero()
{
    fill(Vector3D());
}

VMatrix& VMatrix::operator*=(double k)
{
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] *= k;
    return *this;
}

VMatrix& VMatrix::operator/=(double k)
{
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] /= k;
    return *this;
}

VMatrix VMatrix::operator*(double k) const
{
    VMatrix m(*this);
    m *= k;
    return m;
}

VMatrix VMatrix::operator/(double k) const
{
    VMatrix m(*this);
    m /= k;
    return m;
}

void VMatrix::copy_row(int dst, int src)
{
    // Equal indices return ahead of the bounds checks, so they are not checked at all.
    if (dst == src)
        return;
    checkRow(dst);
    checkRow(src);
    for (long c = 0; c < getCols(); ++c)
        (*this)[dst][c] = (*this)[src][c];
}

void VMatrix::copy_col(int dst, int src)
{
    if (dst == src)
        return;
    checkCol(dst);
    checkCol(src);
    for (long r = 0; r < getRows(); ++r)
        (*this)[r][dst] = (*this)[r][src];
}

// The order of the tests decides which index is reported when several are bad: for rows it is
// start, an empty column count, then end; for columns the empty row count comes before start.
void VMatrix::checkRange(int start, int end, bool rows) const
{
    long n = rows ? getRows() : getCols();
    long other = rows ? getCols() : getRows();
    if (rows)
    {
        if (start < 0 || start >= n)
            throw Matrix_IndexOutOfRange_Exception(start, 0, n - 1);
        if (other == 0)
            throw Matrix_IndexOutOfRange_Exception(0, 0, other - 1);
    }
    else
    {
        if (other == 0)
            throw Matrix_IndexOutOfRange_Exception(0, 0, other - 1);
        if (start < 0 || start >= n)
            throw Matrix_IndexOutOfRange_Exception(start, 0, n - 1);
    }
    if (end < 0 || end >= n)
        throw Matrix_IndexOutOfRange_Exception(end, 0, n - 1);
}

void VMatrix::rarefy_row(int start, int end)
{
    if (start >= end)
        return;
    checkRange(start, end, true);
    long len = end - start;
    long oldRows = getRows();
    resize_with_save(oldRows + len, getCols());
    // The last row moves first, so no row is overwritten before it has been copied. With 3 rows,
    // start 0 and end 2, len is 2: row 2 goes to 4, row 1 to 2, and rows 1 and 3 become averages.
    for (long r = oldRows - 1; r >= end; --r)
        copy_row(int(r + len), int(r));
    for (long k = len - 1; k >= 1; --k)
        copy_row(int(start + 2 * k), int(start + k));
    for (long r = start + 1; r < start + 2 * len; r += 2)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] = ((*this)[r - 1][c] + (*this)[r + 1][c]) * 0.5;
}

void VMatrix::rarefy_col(int start, int end)
{
    if (start >= end)
        return;
    checkRange(start, end, false);
    long len = end - start;
    long oldCols = getCols();
    resize_with_save(getRows(), oldCols + len);
    for (long c = oldCols - 1; c >= end; --c)
        copy_col(int(c + len), int(c));
    // k = 0 is left out because column start keeps its place.
    for (long k = len - 1; k >= 1; --k)
        copy_col(int(start + 2 * k), int(start + k));
    for (long r = 0; r < getRows(); ++r)
        for (long c = start + 1; c < start + 2 * len; c += 2)
            (*this)[r][c] = ((*this)[r][c - 1] + (*this)[r][c + 1]) * 0.5;
}

void VMatrix::condense_row(int start, int end)
{
    if (start >= end)
        return;
    checkRange(start, end, true);
    long span = end - start;
    long write = start + 1;
    for (long r = start + 1; r < getRows(); ++r)
    {
        long k = r - start;
        if (k < span && (k & 1))
            continue; // a row at odd distance inside the range goes
        // write never passes r, so a row is copied before anything can land on it.
        copy_row(int(write++), int(r));
    }
    // The dropped distances are the odd numbers below span, span / 2 of them: 1 and 3 for span 4,
    // only 1 for span 3, none for span 1.
    resize_with_save(getRows() - span / 2, getCols());
}

void VMatrix::condense_col(int start, int end)
{
    if (start >= end)
        return;
    checkRange(start, end, false);
    long span = end - start;
    long write = start + 1;
    // The loop runs to the last column rather than to end, because the columns behind the range
    // have to close up too.
    for (long c = start + 1; c < getCols(); ++c)
    {
        long k = c - start;
        if (k < span && (k & 1))
            continue;
        copy_col(int(write++), int(c));
    }
    resize_with_save(getRows(), getCols() - span / 2);
}

void VMatrix::read_matrix(ipstream& is)
{
    // The older layout of a vector takes three floats.
    mrv_matrix::ReadChecked(*this, is, 12);
}

int VMatrix::GetDefaultRow()
{
    return gRows.load();
}
// Affects only matrices default-constructed afterwards; existing ones keep their size.
void VMatrix::SetDefaultRow(int rows)
{
    gRows.store(rows);
}
int VMatrix::GetDefaultCol()
{
    return gCols.load();
}
void VMatrix::SetDefaultCol(int cols)
{
    gCols.store(cols);
}
