// LinearSystem: a square system A x = b solved by elimination without
// magnitude pivoting; A is the FMatrix itself.
#pragma once

#include "math/FMatrix.h"
#include "math/LinearAlgebra.h"

class LinearSystem : public FMatrix
{
public:
    /// A of FMatrix's default size, b and x of dimension 3, no right side.
    LinearSystem();
    explicit LinearSystem(int n);
    /// A and the flag copied; b and x of the source's column count.
    LinearSystem(const LinearSystem& other);
    LinearSystem& operator=(const LinearSystem& other);
    ~LinearSystem() override;

    /// Row r of A from v (InvalidMatrixSize_Exception unless v has as many
    /// elements as A has rows); a row outside A is ignored.
    void set_row(int r, const MultiDimVector& v);
    /// Takes b when its dimension is A's row count, else nothing.
    void set_data(const MultiDimVector& b);
    const MultiDimVector& get_data() const { return m_b; }
    const MultiDimVector& get_result() const { return m_x; }
    bool has_data() const { return m_hasData; }

    /// The first row i >= start with |A[i][start]| > 1e-12, or -1.
    int find_nonzero_row(int start) const;
    /// Exchanges rows r and s of A and entries r and s of b.
    void swap_rows_sp(int r, int s);
    /// Row r = c * row s + a * row r, in A and b.
    void swap_rows_sp(int r, int s, double a, double c);
    /// Forward elimination.
    void diagonalize();
    /// Elimination and back substitution into the result; unknowns left
    /// undetermined by a singular A come out 0. Nothing without a right side.
    void solve();
    /// A of n x n (contents not kept), b and x of n; the right side must be
    /// set again.
    void resize(int n);
    using GMatrixBase::resize;

private:
    bool m_hasData = false;
    MultiDimVector m_b;
    MultiDimVector m_x;
};
