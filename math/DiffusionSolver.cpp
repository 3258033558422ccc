#include "math/DiffusionSolver.h"
#include "math/GeometryInternal.h"

#include "math/FMatrix.h"

#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kLargestFloat = 3.40282347e+38f;
using mrv_geometry::kTiny;
typedef long double Extended;
} // namespace

Diffusion::Diffusion(int nx, int ny, bool pinning) : m_nx(nx), m_ny(ny), m_pinning(pinning)
{
    if (nx < 0 || ny < 0)
        throw GLibraryException("A diffusion grid cannot have a negative size");
    allocate_arrays();
}

Diffusion::~Diffusion()
{
    delete_arrays();
}

void Diffusion::allocate_arrays()
{
    size_t cells = size_t(m_nx) * size_t(m_ny);
    m_z.assign(cells, 0.0f);
    if (m_pinning)
    {
        m_fixed.assign(cells, kLargestFloat);
        m_pinned.assign(cells, 0);
    }
    size_t line = size_t(std::max(m_nx, m_ny));
    m_alpha.assign(line, 0.0L);
    m_beta.assign(line, 0.0L);
    m_saved.assign(line, 0.0f);
}

void Diffusion::delete_arrays()
{
    std::vector<float>().swap(m_z);
    std::vector<float>().swap(m_fixed);
    std::vector<unsigned char>().swap(m_pinned);
    std::vector<long double>().swap(m_alpha);
    std::vector<long double>().swap(m_beta);
    std::vector<float>().swap(m_saved);
}

bool Diffusion::is_pinned(int row, int col) const
{
    return m_pinning && m_pinned[size_t(row) * size_t(m_ny) + size_t(col)] != 0;
}

bool Diffusion::valid(BitMatrix* mask, FMatrix* values) const
{
    if (!values || values->getRows() != m_nx || values->getCols() != m_ny)
        return false;
    if (!m_pinning)
        return true;
    return mask && mask->get_nu() == m_nx && mask->get_nv() == m_ny;
}

void Diffusion::set_conditions(BitMatrix* mask, FMatrix* values)
{
    if (!valid(mask, values))
        return;
    for (int i = 0; i < m_nx; ++i)
        for (int j = 0; j < m_ny; ++j)
        {
            size_t k = size_t(i) * size_t(m_ny) + size_t(j);
            float v = (*values)[i][j];
            m_z[k] = v;
            if (m_pinning && mask->get_bit(i, j))
            {
                m_pinned[k] = 1;
                m_fixed[k] = v;
            }
        }
}

void Diffusion::get_results(FMatrix* out) const
{
    if (!out || out->getRows() != m_nx || out->getCols() != m_ny)
        throw MatrixDifferentSizes_Exception(unsigned(BASE_MSG_MATRIX_GENERAL));
    for (int i = 0; i < m_nx; ++i)
        for (int j = 0; j < m_ny; ++j)
            (*out)[i][j] = m_z[size_t(i) * size_t(m_ny) + size_t(j)];
}

void Diffusion::solveLine(size_t first, size_t stride, int n, double r, double across)
{
    auto pinned = [&](int j) { return m_pinning && m_pinned[first + size_t(j) * stride] != 0; };
    auto fixed = [&](int j) { return m_fixed[first + size_t(j) * stride]; };
    auto value = [&](int j) -> float& { return m_z[first + size_t(j) * stride]; };
    if (n <= 0)
        return;

    // value[j] = alpha[j] value[j + 1] + beta[j]; beta[j] holds the right
    // side on entry. A pinned cell is its fixed value; a free cell is
    // coupled by r to each neighbour it has on the line, and nothing flows
    // out of the line's ends.
    Extended* alpha = m_alpha.data();
    Extended* beta = m_beta.data();
    const Extended R = r, diagonal = 1 + Extended(across);
    for (int j = 0; j < n; ++j)
    {
        if (pinned(j))
        {
            alpha[j] = 0;
            beta[j] = fixed(j);
            continue;
        }
        const Extended lower = j > 0 ? R : 0, upper = j + 1 < n ? R : 0;
        const Extended before = j > 0 ? alpha[j - 1] : 0;
        const Extended den = diagonal + lower + upper - lower * before;
        alpha[j] = upper / den;
        beta[j] = (beta[j] + (j > 0 ? lower * beta[j - 1] : 0)) / den;
    }
    Extended next = beta[n - 1];
    value(n - 1) = float(next);
    for (int j = n - 1; j >= 1; --j)
    {
        next = alpha[j - 1] * next + beta[j - 1];
        value(j - 1) = float(next);
    }
}

void Diffusion::diffuse(double d, double h, double dt)
{
    if (!(h >= kTiny))
        return;
    const double r = d * dt * 0.5 / (h * h);
    if (!(r >= kTiny))
        return;
    // Each half step solves its lines implicitly and takes the coupling
    // across them from the values before the half step, its own cell's part
    // on the implicit side: every coefficient of the right side is positive
    // and the line systems are diagonally dominant, so no value leaves the
    // range of the values and pins before it, whatever the ratio, and a
    // grid at rest under the five-point Laplacian stays so. Every line
    // takes both half steps, edges and corners included; nothing flows out
    // of the grid's edges.
    const size_t ny = size_t(m_ny);
    float* z = m_z.data();
    float* saved = m_saved.data();
    const Extended coupling = r;
    Extended* rhs = m_beta.data();

    // Along the first index, one line per column; the column before is
    // kept in saved as it was.
    for (int i = 0; i < m_ny; ++i)
    {
        const bool left = i > 0, right = i + 1 < m_ny;
        for (int j = 0; j < m_nx; ++j)
        {
            const float* row = z + size_t(j) * ny;
            rhs[j] = Extended(row[i]) + (left ? coupling * saved[j] : 0) +
                     (right ? coupling * row[i + 1] : 0);
            saved[j] = row[i];
        }
        solveLine(size_t(i), ny, m_nx, r, r * (int(left) + int(right)));
    }
    // Along the second index, one line per row, likewise.
    for (int i = 0; i < m_nx; ++i)
    {
        const bool above = i > 0, below = i + 1 < m_nx;
        for (int j = 0; j < m_ny; ++j)
        {
            const size_t k = size_t(i) * ny + size_t(j);
            rhs[j] = Extended(z[k]) + (above ? coupling * saved[j] : 0) +
                     (below ? coupling * z[k + ny] : 0);
            saved[j] = z[k];
        }
        solveLine(size_t(i) * ny, 1, m_ny, r, r * (int(above) + int(below)));
    }
}
