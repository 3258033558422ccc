/*
 * Solves a square system in place, with A held as floats in the matrix itself and the right side
 * beside it in m_b. The order of calls is set_row for the rows, set_data, then solve, which has
 * diagonalize reduce A to upper triangular form and then substitutes backwards into m_x. Both A
 * and m_b are overwritten on the way, so another right side needs the rows set again as well.
 */
#include "math/LinearSystem.h"
#include "math/GeometryInternal.h"

#include "base/BaseStrings.h"

#include <algorithm>
#include <cmath>

namespace
{
using mrv_geometry::kTiny;
typedef long double Extended;
} // namespace

LinearSystem::LinearSystem() : m_b(3), m_x(3) {}

LinearSystem::LinearSystem(int n) : FMatrix(n, n), m_b(n), m_x(n) {}

LinearSystem::LinearSystem(const LinearSystem& other)
    : FMatrix(other), m_hasData(other.m_hasData), m_b(int(other.getCols())),
      m_x(int(other.getCols()))
{
}

LinearSystem& LinearSystem::operator=(const LinearSystem& other)
{
    if (this == &other)
        return *this;
    FMatrix::operator=(other);
    m_hasData = other.m_hasData;
    m_b.setDimension(other.m_b.getDimension());
    m_b = other.m_b;
    m_x.setDimension(other.m_x.getDimension());
    m_x = other.m_x;
    return *this;
}

LinearSystem::~LinearSystem() = default;

void LinearSystem::set_row(int r, const MultiDimVector& v)
{
    if (v.getDimension() != getRows())
        throw InvalidMatrixSize_Exception(
            GString().format(BASE_MSG_MATRIX_BAD_SIZE, long(v.getDimension()), getRows()));
    if (r < 0 || r >= getRows())
        return;
    for (long i = 0; i < getCols() && i < v.getDimension(); ++i)
        (*this)[r][i] = float(v[int(i)]);
}

void LinearSystem::set_data(const MultiDimVector& b)
{
    if (b.getDimension() != getRows())
        return;
    // Vector assignment keeps the target's dimension, so m_b is sized first.
    m_b.setDimension(b.getDimension());
    m_b = b;
    m_hasData = true;
}

int LinearSystem::find_nonzero_row(int start) const
{
    if (start < 0 || start >= getRows() || start >= getCols())
        return -1;
    // Takes the first usable pivot, not the largest: 1e-6 in an upper row wins over 5 below it.
    for (long i = start; i < getRows(); ++i)
        if (std::fabs((*this)[i][start]) > kTiny)
            return int(i);
    return -1;
}

void LinearSystem::swap_rows_sp(int r, int s)
{
    checkRow(r);
    checkRow(s);
    swap_rows(r, s);
    if (r < m_b.getDimension() && s < m_b.getDimension())
        std::swap(m_b[r], m_b[s]);
}

void LinearSystem::swap_rows_sp(int r, int s, double a, double c)
{
    checkRow(r);
    checkRow(s);
    for (long k = 0; k < getCols(); ++k)
        (*this)[r][k] = float(c * (*this)[s][k] + a * (*this)[r][k]);
    if (r < m_b.getDimension() && s < m_b.getDimension())
        m_b[r] = c * m_b[s] + a * m_b[r];
}

void LinearSystem::diagonalize()
{
    for (long i = 0; i < getCols(); ++i)
    {
        int p = find_nonzero_row(int(i));
        if (p < 0)
            continue;
        if (p != i)
            swap_rows_sp(p, int(i));
        double q = (*this)[i][i];
        for (long j = i + 1; j < getRows(); ++j)
        {
            // Row j becomes row i - (q / aji) * row j, which cancels column i. With row i = (2, 1
            // | 3) and row j = (4, 6 | 10) the factor is -0.5 and row j turns into (0, -2 | -2). A
            // tiny aji is skipped because it would blow up the quotient.
            double aji = (*this)[j][i];
            if (std::fabs(aji) >= kTiny)
                swap_rows_sp(int(j), int(i), -q / aji, 1.0);
        }
    }
}

void LinearSystem::solve()
{
    if (!m_hasData)
        return;
    if (m_x.getDimension() != m_b.getDimension())
        m_x.setDimension(m_b.getDimension());
    diagonalize();
    long n = std::min<long>(getRows(), m_b.getDimension());
    for (long i = n - 1; i >= 0; --i)
    {
        double d = (*this)[i][i];
        if (std::fabs(d) < kTiny)
        {
            // Without a usable pivot the division below would fail, so the unknown is set to 0.
            m_x[int(i)] = 0.0;
            continue;
        }
        // The unknowns after i are already known, as the loop runs from the last row up. For the
        // rows traced in diagonalize, x[1] = -2 / -2 = 1, then x[0] = (3 - 1) / 2 = 1.
        Extended s = m_b[int(i)];
        for (long k = i + 1; k < n && k < getCols(); ++k)
            s -= Extended((*this)[i][k]) * m_x[int(k)];
        m_x[int(i)] = double(s / d);
    }
}

void LinearSystem::resize(int n)
{
    GMatrixBase::resize(n, n, false);
    m_b.setDimension(n);
    m_x.setDimension(n);
    // Makes solve do nothing until set_data supplies a right side of the new size.
    m_hasData = false;
}
