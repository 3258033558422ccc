/*
 * Implements float, byte and bit matrices on top of shared containers. The float and byte classes
 * take storage and indexing from a templated base and add element loops, while the bit class maps
 * a cell to one flat index into a bit set. Operators that return a new float or byte matrix mostly
 * copy an operand and run the in-place form on the copy, so the operands stay intact. Float
 * arithmetic runs in long double and is rounded to float when an element is stored. Size
 * mismatches, singular input and bad bit positions are reported by exceptions.
 */
#include "math/FMatrix.h"

#include "math/MatrixStream.h"

#include "base/BaseStrings.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
typedef long double Extended;

// Sizes used by the default constructors, separately for float and byte matrices. A change affects
// only matrices constructed afterwards. Rows and columns are separate atomics, so a thread
// constructing while another sets both may see one new and one old value.
std::atomic<int> gFRows{4}, gFCols{4};
std::atomic<int> gURows{4}, gUCols{4};

// Runs before loops that index two matrices with one pair of bounds; without it the second could
// be indexed outside its size.
void checkSameSize(const GMatrixBase& a, const GMatrixBase& b)
{
    if (a.getRows() != b.getRows() || a.getCols() != b.getCols())
        throw MatrixDifferentSizes_Exception(unsigned(BASE_MSG_MATRIX_SIZES));
}
} // namespace

// --- exceptions ---------------------------------------------------------------------

NoMultiplyableMatrix_Exception::NoMultiplyableMatrix_Exception()
    : Matrix_Exception(unsigned(BASE_MSG_NOT_MULTIPLIABLE))
{
}
NoMultiplyableMatrix_Exception::~NoMultiplyableMatrix_Exception() = default;

NotSquareMatrix_Exception::NotSquareMatrix_Exception()
    : Matrix_Exception(unsigned(BASE_MSG_NOT_SQUARE))
{
}
NotSquareMatrix_Exception::~NotSquareMatrix_Exception() = default;

SingularFMatrix_Exception::SingularFMatrix_Exception()
    : Matrix_Exception(unsigned(BASE_MSG_SINGULAR))
{
}
SingularFMatrix_Exception::~SingularFMatrix_Exception() = default;

// --- FMatrix ------------------------------------------------------------------------

FMatrix::FMatrix() : TGMatrix<float>(gFRows.load(), gFCols.load()) {}
FMatrix::FMatrix(long n) : TGMatrix<float>(1, n) {}
FMatrix::FMatrix(int rows, int cols) : TGMatrix<float>(rows, cols) {}
FMatrix::FMatrix(const FMatrix& other) : TGMatrix<float>(other) {}
FMatrix::FMatrix(const TGMatrix<float>& other) : TGMatrix<float>(other) {}
FMatrix::~FMatrix() = default;

FMatrix& FMatrix::operator=(const FMatrix& other)
{
    TGMatrix<float>::operator=(other);
    return *this;
}

FMatrix& FMatrix::operator=(const TGMatrix<float>& other)
{
    TGMatrix<float>::operator=(other);
    return *this;
}

FMatrix& FMatrix::operator=(float value)
{
    fill(value);
    return *this;
}

void FMatrix::zero()
{
    fill(0.0f);
}

FMatrix FMatrix::E(int n)
{
    FMatrix m(n, n);
    // The sized constructor here does not call zero(), so the elements off the diagonal are
    // cleared explicitly.
    m.zero();
    for (int i = 0; i < n; ++i)
        m[i][i] = 1.0f;
    return m;
}

FMatrix& FMatrix::operator*=(float k)
{
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] = float(Extended((*this)[r][c]) * k);
    return *this;
}

FMatrix& FMatrix::operator/=(float k)
{
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] = float(Extended((*this)[r][c]) / k);
    return *this;
}

FMatrix FMatrix::operator*(float k) const
{
    FMatrix m(*this);
    m *= k;
    return m;
}

FMatrix FMatrix::operator/(float k) const
{
    FMatrix m(*this);
    m /= k;
    return m;
}

// Row by column product: 2x3 times 3x4 gives 2x4. Each sum is kept in long double and rounded
// once, when stored.
FMatrix FMatrix::operator*(const FMatrix& m) const
{
    if (getCols() != m.getRows())
        throw NoMultiplyableMatrix_Exception();
    FMatrix p(int(getRows()), int(m.getCols()));
    for (long i = 0; i < getRows(); ++i)
        for (long j = 0; j < m.getCols(); ++j)
        {
            Extended s = 0;
            for (long k = getCols() - 1; k >= 0; --k)
                s += Extended((*this)[i][k]) * m[k][j];
            p[i][j] = float(s);
        }
    return p;
}

// Works for square matrices only: two 2x3 operands pass the size check, but the product then
// throws because 3 columns do not meet 2 rows. The product is completed in p before the
// assignment, so m may be this same matrix.
FMatrix& FMatrix::operator*=(const FMatrix& m)
{
    checkSameSize(*this, m);
    FMatrix p = *this * m;
    *this = p;
    return *this;
}

double FMatrix::operator&(const FMatrix& m) const
{
    checkSameSize(*this, m);
    Extended s = 0;
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            s += Extended((*this)[r][c]) * m[r][c];
    return double(s);
}

// Square root of the sum of squared elements: a 1x2 matrix holding 3 and 4 gives 5.
double abs(const FMatrix& m)
{
    return std::sqrt(m & m);
}

// Gauss-Jordan elimination in place, taking the pivot from all remaining rows and columns. count
// marks the columns already used as pivots. The exceptions for singular input can come after some
// steps have run, leaving the matrix partly reduced; operator~ works on a copy and keeps its
// operand.
FMatrix& FMatrix::inv()
{
    if (getRows() != getCols())
        throw NotSquareMatrix_Exception();
    const long n = getRows();
    std::vector<int> count(static_cast<size_t>(n), 0), pivotRow(static_cast<size_t>(n)),
        pivotCol(static_cast<size_t>(n));
    FMatrix& a = *this;
    for (long step = 0; step < n; ++step)
    {
        // The largest remaining element; among equal ones the lowest row,
        // then the lowest column.
        double best = 0.0;
        long row = -1, col = -1;
        for (long j = n - 1; j >= 0; --j)
        {
            if (count[size_t(j)] == 1)
                continue;
            for (long k = n - 1; k >= 0; --k)
            {
                if (count[size_t(k)] == 0)
                {
                    double v = std::fabs(double(a[j][k]));
                    if (v >= best)
                    {
                        best = v;
                        row = j;
                        col = k;
                    }
                }
                else if (count[size_t(k)] > 1)
                    throw SingularFMatrix_Exception();
            }
        }
        // Comparisons with NaN are false, so no column is chosen when every remaining candidate is
        // NaN. Zeros do pass the >= test, and an all-zero remainder is caught by the pivot test
        // below.
        if (col < 0)
            throw SingularFMatrix_Exception();
        ++count[size_t(col)];
        if (row != col)
            swap_rows(row, col);
        pivotRow[size_t(step)] = int(row);
        pivotCol[size_t(step)] = int(col);

        double pivot = a[col][col];
        if (pivot == 0.0 || std::isnan(pivot))
            throw SingularFMatrix_Exception();
        // The pivot's place takes the 1 of an identity column, so scaling the row leaves the
        // reciprocal there. This builds the inverse without a second matrix.
        a[col][col] = 1.0f;
        Extended reciprocal = 1.0L / pivot;
        for (long c = 0; c < n; ++c)
            a[col][c] = float(a[col][c] * reciprocal);
        for (long r = 0; r < n; ++r)
        {
            if (r == col)
                continue;
            // The factor must be saved before its element is cleared; the loop then writes that
            // element's part of the inverse over the 0.
            Extended f = a[r][col];
            a[r][col] = 0.0f;
            for (long c = 0; c < n; ++c)
                a[r][c] = float(a[r][c] - a[col][c] * f);
        }
    }
    // Row swaps made before elimination become column swaps of the inverse, undone in reverse
    // order. For rows (0, 2) and (4, 0), the first pivot 4 swaps the rows, elimination leaves
    // (0.25, 0) and (0, 0.5), and swapping the columns back gives (0, 0.25) and (0.5, 0).
    for (long step = n - 1; step >= 0; --step)
    {
        long r = pivotRow[size_t(step)], c = pivotCol[size_t(step)];
        if (r != c)
            for (long k = 0; k < n; ++k)
                std::swap(a[k][r], a[k][c]);
    }
    return *this;
}

FMatrix FMatrix::operator~() const
{
    FMatrix m(*this);
    m.inv();
    return m;
}

// Multiplies by the inverse of m, so m must be square and invertible, with as many rows as this
// matrix has columns.
FMatrix FMatrix::operator/(const FMatrix& m) const
{
    return *this * ~m;
}

void FMatrix::read_matrix(ipstream& is)
{
    mrv_matrix::ReadChecked(*this, is, sizeof(float));
}

int FMatrix::GetDefaultRow()
{
    return gFRows.load();
}
void FMatrix::SetDefaultRow(int rows)
{
    gFRows.store(rows);
}
int FMatrix::GetDefaultCol()
{
    return gFCols.load();
}
void FMatrix::SetDefaultCol(int cols)
{
    gFCols.store(cols);
}

// --- UCharMatrix --------------------------------------------------------------------

UCharMatrix::UCharMatrix() : TGMatrix<unsigned char>(gURows.load(), gUCols.load())
{
    zero();
}
UCharMatrix::UCharMatrix(long n) : TGMatrix<unsigned char>(1, n)
{
    zero();
}
UCharMatrix::UCharMatrix(int rows, int cols) : TGMatrix<unsigned char>(rows, cols)
{
    zero();
}
UCharMatrix::UCharMatrix(const UCharMatrix& other) : TGMatrix<unsigned char>(other) {}
UCharMatrix::UCharMatrix(const TGMatrix<unsigned char>& other) : TGMatrix<unsigned char>(other) {}
UCharMatrix::~UCharMatrix() = default;

UCharMatrix& UCharMatrix::operator=(const UCharMatrix& other)
{
    TGMatrix<unsigned char>::operator=(other);
    return *this;
}

UCharMatrix& UCharMatrix::operator=(unsigned char value)
{
    fill(value);
    return *this;
}

void UCharMatrix::zero()
{
    fill(0);
}

// Needs no zero() call, since the sized constructor has already cleared the elements.
UCharMatrix UCharMatrix::E(int n)
{
    UCharMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        m[i][i] = 1;
    return m;
}

// Products are computed as int and cut to a byte, so they wrap modulo 256: 200 * 2 = 400 is stored
// as 144.
UCharMatrix& UCharMatrix::operator*=(unsigned char k)
{
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] = (unsigned char)((*this)[r][c] * k);
    return *this;
}

UCharMatrix& UCharMatrix::operator/=(unsigned char k)
{
    // Integer division by 0 is undefined in C++, so it is refused before any element changes.
    // Other quotients drop the fraction: 7 / 2 gives 3.
    if (k == 0)
        throw GLibraryException("A byte matrix cannot be divided by 0");
    for (long r = 0; r < getRows(); ++r)
        for (long c = 0; c < getCols(); ++c)
            (*this)[r][c] = (unsigned char)((*this)[r][c] / k);
    return *this;
}

UCharMatrix operator*(const UCharMatrix& m, unsigned char k)
{
    UCharMatrix r(m);
    r *= k;
    return r;
}

UCharMatrix operator*(unsigned char k, const UCharMatrix& m)
{
    return m * k;
}

UCharMatrix operator/(const UCharMatrix& m, unsigned char k)
{
    UCharMatrix r(m);
    r /= k;
    return r;
}

void UCharMatrix::read_matrix(ipstream& is)
{
    mrv_matrix::ReadChecked(*this, is, 1);
}

int UCharMatrix::GetDefaultRow()
{
    return gURows.load();
}
void UCharMatrix::SetDefaultRow(int rows)
{
    gURows.store(rows);
}
int UCharMatrix::GetDefaultCol()
{
    return gUCols.load();
}
void UCharMatrix::SetDefaultCol(int cols)
{
    gUCols.store(cols);
}

// --- BitMatrix ----------------------------------------------------------------------

BitMatrix::BitMatrix(short nu, short nv) : m_nu(0), m_nv(0)
{
    resize(nu, nv);
}

BitMatrix::~BitMatrix() = default;

// Sizes are checked before any field changes, so a refused call leaves the matrix as it was.
// Positions depend on nv: flat index 5 is cell (1, 1) with 4 columns but (1, 0) with 5.
void BitMatrix::resize(short nu, short nv)
{
    if (nu < 0 || nv < 0)
        throw InvalidMatrixSize_Exception(
            GString().format(BASE_MSG_MATRIX_BAD_SIZE, long(nu), long(nv)));
    m_nu = (unsigned short)nu;
    m_nv = (unsigned short)nv;
    m_bits.resize(long(m_nu) * long(m_nv));
}

// Row by row position: in a 3x4 matrix, cell (2, 1) is 9. Both coordinates are checked separately
// because a column past the end would otherwise land in the next row, (0, 4) being the same
// position as (1, 0).
long BitMatrix::index(int u, int v) const
{
    if (u < 0 || u >= m_nu)
        throw Matrix_IndexOutOfRange_Exception(u, 0, long(m_nu) - 1);
    if (v < 0 || v >= m_nv)
        throw Matrix_IndexOutOfRange_Exception(v, 0, long(m_nv) - 1);
    return long(u) * m_nv + v;
}

int BitMatrix::get_bit(int u, int v) const
{
    return m_bits.test(index(u, v)) ? 1 : 0;
}

// The index is checked first, so a cell outside the matrix throws before the bit set is touched;
// clearing a bit works the same way.
void BitMatrix::set_bit(int u, int v)
{
    m_bits += index(u, v);
}

void BitMatrix::cleare_bit(int u, int v)
{
    m_bits -= index(u, v);
}
