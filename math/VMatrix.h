// VMatrix: a rectangular matrix of Vector3D (mesh grids) with row and
// column refinement.
#pragma once

#include "math/Vector3D.h"

#include "base/GMatrixBase.h"

class VMatrix : public TGMatrix<Vector3D>
{
public:
    /// The class's default size (4 x 4 at start).
    VMatrix();
    /// One row of n.
    explicit VMatrix(long n);
    VMatrix(int rows, int cols);
    VMatrix(const VMatrix& other);
    VMatrix(const TGMatrix<Vector3D>& other);
    ~VMatrix() override;

    VMatrix& operator=(const VMatrix& other);
    /// Every element takes the vector.
    VMatrix& operator=(const Vector3D& v);
    void zero();

    VMatrix& operator*=(double k);
    VMatrix& operator/=(double k);
    VMatrix operator*(double k) const;
    friend VMatrix operator*(double k, const VMatrix& m) { return m * k; }
    VMatrix operator/(double k) const;

    /// Row src over row dst (nothing when equal); column likewise.
    void copy_row(int dst, int src);
    void copy_col(int dst, int src);

    /// Between each neighbouring pair of rows from start to end a new row
    /// midway: n + 1 rows become 2n + 1. Nothing when start >= end;
    /// Matrix_IndexOutOfRange_Exception for indices outside the matrix.
    void rarefy_row(int start, int end);
    void rarefy_row() { rarefy_row(0, int(getRows()) - 1); }
    void rarefy_row(int a) { rarefy_row(a, a + 1); }
    void rarefy_col(int start, int end);
    void rarefy_col() { rarefy_col(0, int(getCols()) - 1); }
    void rarefy_col(int a) { rarefy_col(a, a + 1); }

    /// The inverse: every second row inside the range goes (the rows at
    /// odd distance from start, the end row always stays), so an even span
    /// undoes rarefy_row over half of it.
    void condense_row(int start, int end);
    void condense_row() { condense_row(0, int(getRows()) - 1); }
    void condense_row(int a) { condense_row(a, a + 2); }
    void condense_col(int start, int end);
    void condense_col() { condense_col(0, int(getCols()) - 1); }
    void condense_col(int a) { condense_col(a, a + 2); }

    /// Refuses counts the stream cannot hold (InvalidPStream_Exception).
    void read_matrix(ipstream& is) override;

    static int GetDefaultRow();
    static void SetDefaultRow(int rows);
    static int GetDefaultCol();
    static void SetDefaultCol(int cols);

private:
    void checkRange(int start, int end, bool rows) const;
};
