// Diffusion: relaxes a rectangular grid of heights by the two-dimensional
// diffusion equation in two half steps, one along each index, with one
// tridiagonal solve per grid line, optionally with cells pinned to fixed
// values.
#pragma once

#include <cstddef>
#include <vector>

class FMatrix;
class BitMatrix;

class Diffusion
{
public:
    /// A grid of nx rows and ny columns, all 0; with pinning, cells can be
    /// pinned by set_conditions. Negative sizes throw GLibraryException.
    Diffusion(int nx, int ny, bool pinning);
    virtual ~Diffusion();
    Diffusion(const Diffusion&) = delete;
    Diffusion& operator=(const Diffusion&) = delete;

    /// Takes every value into the grid and, with pinning, pins the cells
    /// set in mask at their values (cells pinned before stay pinned). Does
    /// nothing unless valid(mask, values).
    void set_conditions(BitMatrix* mask, FMatrix* values);
    /// One time step dt for diffusivity d on a grid of spacing h: every
    /// column, then every row, solved implicitly. No value leaves the range
    /// of the values and pins before it. Nothing for h or d * dt / (2 h^2)
    /// below 1e-12.
    void diffuse(double d, double h, double dt);
    /// Copies the grid into out, which must have nx rows and ny columns
    /// (else MatrixDifferentSizes_Exception).
    void get_results(FMatrix* out) const;

    float get_z(int row, int col) const { return m_z[size_t(row) * size_t(m_ny) + size_t(col)]; }
    void set_z(int row, int col, float value)
    {
        m_z[size_t(row) * size_t(m_ny) + size_t(col)] = value;
    }
    int get_nx() const { return m_nx; }
    int get_ny() const { return m_ny; }
    bool is_pinned(int row, int col) const;

protected:
    bool valid(BitMatrix* mask, FMatrix* values) const;
    void allocate_arrays();
    void delete_arrays();

private:
    /// Solves one line of n cells; cell j sits at cells[j * stride] of the
    /// grid, its right side is in m_beta[j]. A free cell is coupled by r
    /// to its neighbours on the line and adds `across` to its diagonal.
    void solveLine(size_t first, size_t stride, int n, double r, double across);

    int m_nx;
    int m_ny;
    bool m_pinning;
    std::vector<float> m_z;
    std::vector<float> m_fixed;          // with pinning
    std::vector<unsigned char> m_pinned; // with pinning, one flag per cell
    // Work arrays of the line solves, in extended precision: with floats
    // the coupling 1 - alpha rounds to 0 for large ratios d dt / h^2.
    std::vector<long double> m_alpha;
    std::vector<long double> m_beta;
    std::vector<float> m_saved; // the line before, as it was before the half step
};
