#include "math/DiffusionSolver.h"

#include "math/FMatrix.h"

#include "base/BaseStrings.h"
#include "base/GException.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kLargestFloat = 3.40282347e+38f;
const double kTiny = 1e-12;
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

void Diffusion::solveLine(size_t first, size_t stride, int n, double r)
{
    auto pinned = [&](int j) { return m_pinning && m_pinned[first + size_t(j) * stride] != 0; };
    auto fixed = [&](int j) { return m_fixed[first + size_t(j) * stride]; };
    auto value = [&](int j) -> float& { return m_z[first + size_t(j) * stride]; };

    if (n <= 2)
    {
        // No inner cell to solve for: pinned cells keep their values, a
        // free cell follows a pinned neighbour, and two free cells meet at
        // their mean (zero gradient both ways, the sum kept).
        if (n == 1)
        {
            if (pinned(0))
                value(0) = fixed(0);
        }
        else if (n == 2)
        {
            bool p0 = pinned(0), p1 = pinned(1);
            if (p0)
                value(0) = fixed(0);
            if (p1)
                value(1) = fixed(1);
            if (p0 && !p1)
                value(1) = value(0);
            else if (p1 && !p0)
                value(0) = value(1);
            else if (!p0 && !p1)
                value(0) = value(1) = float((Extended(value(0)) + value(1)) / 2);
        }
        return;
    }

    Extended* alpha = m_alpha.data();
    Extended* beta = m_beta.data();
    if (pinned(0))
    {
        alpha[0] = 0;
        beta[0] = fixed(0);
    }
    else
    {
        alpha[0] = 1; // the edge follows its neighbour
        beta[0] = 0;
    }
    const Extended lower = r, upper = r, diagonal = 1 + 2 * Extended(r);
    for (int j = 1; j <= n - 2; ++j)
    {
        if (pinned(j))
        {
            alpha[j] = 0;
            beta[j] = fixed(j);
            continue;
        }
        Extended den = diagonal - lower * alpha[j - 1];
        alpha[j] = upper / den;
        beta[j] = (beta[j] + lower * beta[j - 1]) / den; // beta[j] held the explicit term
    }
    if (pinned(n - 1))
        value(n - 1) = fixed(n - 1);
    else
    {
        Extended v = beta[n - 2] / (1 - alpha[n - 2]);
        // Beyond extended precision the line is one block: keep the edge.
        if (std::isfinite(double(v)))
            value(n - 1) = float(v);
    }
    for (int j = n - 1; j >= 1; --j)
        value(j - 1) = float(alpha[j - 1] * value(j) + beta[j - 1]);
}

void Diffusion::diffuse(double d, double h, double dt)
{
    if (!(h >= kTiny))
        return;
    double r = d * dt * 0.5 / (h * h);
    if (!(r >= kTiny))
        return;
    const size_t ny = size_t(m_ny);
    const Extended R = r;
    float* z = m_z.data();
    float* saved = m_saved.data();
    Extended* rhs = m_beta.data();

    // Along the first index, one line per inner column; the explicit term is
    // taken across the columns from the values before this half step (the
    // column before is kept in saved, as it was).
    if (m_ny >= 3)
    {
        for (int j = 0; j < m_nx; ++j)
            saved[j] = z[size_t(j) * ny];
        for (int i = 1; i <= m_ny - 2; ++i)
        {
            for (int j = 0; j < m_nx; ++j)
            {
                const float* row = z + size_t(j) * ny;
                rhs[j] = Extended(row[i]) +
                         R * (Extended(saved[j]) - 2 * Extended(row[i]) + row[i + 1]);
                saved[j] = row[i];
            }
            solveLine(size_t(i), ny, m_nx, r);
        }
    }
    // Along the second index, one line per inner row, likewise.
    if (m_nx >= 3)
    {
        for (int j = 0; j < m_ny; ++j)
            saved[j] = z[size_t(j)];
        for (int i = 1; i <= m_nx - 2; ++i)
        {
            for (int j = 0; j < m_ny; ++j)
            {
                size_t k = size_t(i) * ny + size_t(j);
                rhs[j] = Extended(z[k]) +
                         R * (Extended(saved[j]) - 2 * Extended(z[k]) + z[k + ny]);
                saved[j] = z[k];
            }
            solveLine(size_t(i) * ny, 1, m_ny, r);
        }
    }
}
