/*
 * Provides the run frame and grid operations on which erosion models are built. apply checks the
 * preconditions, allocates the two grids, calls the virtual compute_erosion and frees the grids
 * again, so the grids exist only during a run. Within a run a model loads the modifier's matrix
 * into the working grid, changes it there and blends it back through assign_result. The coordinate
 * helpers map grid indices to world positions over the modifier's rectangle and rely on the owner
 * that prepare_erosion sets.
 */
#include "plugins/Landshaper/LandscapeErosionModel.h"

#include "plugins/Landshaper/LandshaperModule.h"

#include "math/FMatrix.h"
#include "math/Math.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cmath>

LANDSHAPER_IMPLEMENT_MODIFIER_META(LandscapeErosionModel, MeshModifierBehaviour)

namespace
{
// The least side of a matrix the models work on.
constexpr unsigned kErosionModelLeastSide = 10;
// Below this a weight sum or a noise amplitude counts as nothing.
constexpr double kErosionModelTiny = 1e-12;
// The fall-off of the smoothing's weights with the index distance.
constexpr double kErosionModelSmoothingFalloff = 0.25;
} // namespace

LandscapeErosionModel::LandscapeErosionModel() = default;

// Only the base part is copied. The grids, owner, cell sizes and extremes start from their
// defaults and are set up by the next run.
LandscapeErosionModel::LandscapeErosionModel(const LandscapeErosionModel& other)
    : MeshModifierBehaviour(other)
{
}

LandscapeErosionModel::~LandscapeErosionModel() = default;

void LandscapeErosionModel::apply()
{
    if (!prepare_erosion())
        return;
    allocate_matrices(0, 0);
    compute_erosion();
    free_matrices();
}

bool LandscapeErosionModel::prepare_erosion()
{
    owner = get_mesh();
    // The least side keeps the divisions by rows - 1 and columns - 1 away from zero, and a
    // rectangle of at least two nodes a side has distinct first and last nodes.
    return owner && m_matrix && m_matrix->getRows() >= kErosionModelLeastSide &&
           m_matrix->getCols() >= kErosionModelLeastSide && m_rect.w >= 2 && m_rect.h >= 2;
}

void LandscapeErosionModel::allocate_matrices(int rows, int columns)
{
    if (rows == 0)
        rows = int(m_matrix->getRows());
    if (columns == 0)
        columns = int(m_matrix->getCols());
    working = std::make_unique<FMatrix>(rows, columns);
    reference = std::make_unique<FMatrix>(rows, columns);
}

void LandscapeErosionModel::free_matrices()
{
    working.reset();
    reference.reset();
}

void LandscapeErosionModel::load_matrices()
{
    if (working->getRows() == m_matrix->getRows() && working->getCols() == m_matrix->getCols())
        *working = *m_matrix;
    else
        Math::bilinear(m_matrix, working.get());
    *reference = *working;
}

void LandscapeErosionModel::assign_result()
{
    if (working->getRows() == m_matrix->getRows() && working->getCols() == m_matrix->getCols())
    {
        blend_result(*owner, m_rect, get_area(), *working, *m_matrix);
        return;
    }
    // The result is brought to the matrix's size first, because blend_result works between grids
    // that match cell by cell.
    FMatrix resampled(int(m_matrix->getRows()), int(m_matrix->getCols()));
    Math::bilinear(working.get(), &resampled);
    blend_result(*owner, m_rect, get_area(), resampled, *m_matrix);
}

void LandscapeErosionModel::smooth_working(int radius, double noise)
{
    FMatrix& A = *working;
    FMatrix& B = *reference;
    const int rows = int(A.getRows()), cols = int(A.getCols());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
        {
            // The window is clipped at the border and the sum is divided by the weights actually
            // used. For radius 1 a corner cell has four cells with weights 1, 0.8, 0.8 and 0.667,
            // so the divisor is about 3.267.
            double sum = 0, weights = 0;
            for (int p = std::max(i - radius, 0); p <= std::min(i + radius, rows - 1); ++p)
                for (int q = std::max(j - radius, 0); q <= std::min(j + radius, cols - 1); ++q)
                {
                    const double w = 1 / (1 + kErosionModelSmoothingFalloff *
                                                  (std::abs(p - i) + std::abs(q - j)));
                    sum += w * A[p][q];
                    weights += w;
                }
            // Results go to the other grid so that later cells still read unsmoothed neighbours.
            // The reference grid is overwritten by this and ends up zeroed.
            B[i][j] = float(weights > kErosionModelTiny ? sum / weights : sum);
        }
    A = B;
    B.zero();
    // Below the threshold no random number is drawn, so the generator's sequence does not advance.
    if (noise >= kErosionModelTiny)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                A[i][j] = float(A[i][j] + Math::Rand() * noise);
}

void LandscapeErosionModel::find_extremes()
{
    const FMatrix& A = *working;
    lowestZ = highestZ = A[0][0];
    for (long i = 0; i < A.getRows(); ++i)
        for (long j = 0; j < A.getCols(); ++j)
        {
            lowestZ = std::min(lowestZ, A[i][j]);
            highestZ = std::max(highestZ, A[i][j]);
        }
}

bool LandscapeErosionModel::may_erode_at(double x, double y) const
{
    // A nonzero m_Ignore lets every point through without looking at the mesh.
    if (m_conditions.m_Ignore != 0)
        return true;
    const Vector3D point(x, y, owner->make_z(x, y));
    return m_conditions.valid(point, owner->make_normal(x, y)) > 0;
}

double LandscapeErosionModel::x_left() const
{
    return owner->get_x(static_cast<unsigned short>(m_rect.x));
}

double LandscapeErosionModel::x_right() const
{
    // The last node is the start plus the width less one: a rectangle from node 10 with width 5
    // ends at node 14.
    return owner->get_x(static_cast<unsigned short>(m_rect.x + m_rect.w - 1));
}

double LandscapeErosionModel::y_top() const
{
    return owner->get_y(static_cast<unsigned short>(m_rect.y));
}

double LandscapeErosionModel::y_bottom() const
{
    return owner->get_y(static_cast<unsigned short>(m_rect.y + m_rect.h - 1));
}

void LandscapeErosionModel::update_cell_size()
{
    // Rows run along x, and n rows span n - 1 cells: 11 rows over 100 units give a cell of 10.
    cellX = float((x_right() - x_left()) / double(working->getRows() - 1));
    cellY = float((y_bottom() - y_top()) / double(working->getCols() - 1));
}

double LandscapeErosionModel::x_of_row(int i, int n) const
{
    return x_left() + i * (x_right() - x_left()) / (n - 1);
}

double LandscapeErosionModel::y_of_column(int j, int n) const
{
    return y_top() + j * (y_bottom() - y_top()) / (n - 1);
}

namespace
{
/// The index of a position along a side from `low` to `high` with n
/// cells, rounded half away from zero and kept on the side.
int ErosionModelIndexOf(double position, double low, double high, int n)
{
    // With a side from 0 to 100 and 11 cells, position 47 gives 4.7 and index 5. A side without
    // length maps everything to index 0.
    const double t = high != low ? (position - low) * (n - 1) / (high - low) : 0.0;
    const double r = std::round(t);
    // Written as a negation so that a NaN also ends at 0 instead of reaching the conversion to
    // int.
    if (!(r > 0))
        return 0;
    // The limit is tested before the conversion, so a position far beyond the side cannot overflow
    // the int.
    return r >= n - 1 ? n - 1 : int(r);
}
} // namespace

int LandscapeErosionModel::row_of_x(double x, int n) const
{
    return ErosionModelIndexOf(x, x_left(), x_right(), n);
}

int LandscapeErosionModel::column_of_y(double y, int n) const
{
    return ErosionModelIndexOf(y, y_top(), y_bottom(), n);
}
