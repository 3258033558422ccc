// LandscapeErosionModel: the base of the landscape's erosion models. It
// holds the working grid A, the reference grid B (A at the start of a
// level, also the smoothing's scratch space) and the operations such
// models share: loading the modifier matrix into A, writing A back by the
// area's weight, smoothing A, and the frame between grid cells and world
// positions over the modifier's rectangle.
//
// `LandscapeErosionModel` and its model `RollingParticles` ("Landscape Erosion Type II", record
// version 0); the pictures `landshaper-terraces-footprints.png`, `erosion-particles.png` and
// `erosion-rolling.png`.
#pragma once

#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <memory>

class FMatrix;
class ProjectableMesh;

class LandscapeErosionModel : public MeshModifierBehaviour
{
public:
    LandscapeErosionModel();
    /// The settings; the grids are made for each run.
    LandscapeErosionModel(const LandscapeErosionModel& other);
    ~LandscapeErosionModel() override;

    /// When prepare_erosion holds: grids of the matrix's size, the model's
    /// run, the grids freed. It does not clear the changed flag: the run
    /// does when it finishes.
    void apply() override;

    /// The model's run; nothing here.
    virtual void compute_erosion() {}
    /// Takes the owner mesh; false without one, without a matrix or with a
    /// matrix under 10 x 10.
    virtual bool prepare_erosion();
    /// New grids A and B of rows x columns (0: the matrix's size).
    virtual void allocate_matrices(int rows, int columns);
    virtual void free_matrices();
    /// A from the matrix (resampled when the sizes differ), then B = A.
    virtual void load_matrices();

    /// A written back into the matrix: all of it without an area, else by
    /// the area's weight inside its outline, never the two outer rows and
    /// columns.
    void assign_result();
    /// Every cell of A becomes the mean of the cells within `radius` rows
    /// and columns, weighted 1 / (1 + (|di| + |dj|) / 4); then, for noise
    /// of at least 1e-12, plus noise times a draw per cell in row order.
    void smooth_working(int radius, double noise);
    void find_extremes();
    /// Whether the placing conditions hold at the mesh point over (x, y).
    bool may_erode_at(double x, double y) const;
    /// The world size of a cell of A along its rows and columns.
    void update_cell_size();
    /// The world x of row i of a grid of n rows over the rectangle, and y
    /// of column j; their inverses round half away from zero and stay on
    /// the grid.
    double x_of_row(int i, int n) const;
    double y_of_column(int j, int n) const;
    int row_of_x(double x, int n) const;
    int column_of_y(double y, int n) const;

    FMatrix* get_working() const { return working.get(); }

    G_DECLARE_META()

protected:
    /// Extent of the rectangle in world units.
    double x_left() const;
    double x_right() const;
    double y_top() const;
    double y_bottom() const;

    std::unique_ptr<FMatrix> working;
    std::unique_ptr<FMatrix> reference;
    float cellX = 0;
    float cellY = 0;
    ProjectableMesh* owner = nullptr;
    float lowestZ = 0;
    float highestZ = 0;
};
