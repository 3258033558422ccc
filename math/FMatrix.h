// Rectangular matrices on the base library's TGMatrix: floats (height
// fields, depth images, the diffusion grids), bytes, and a matrix of bits;
// with the matrix exceptions of the library.
#pragma once

#include "math/BufferFormat.h"

#include "base/BitSet.h"
#include "base/GException.h"
#include "base/GMatrixBase.h"

/// Sizes that cannot be multiplied (message 21).
class NoMultiplyableMatrix_Exception : public Matrix_Exception
{
public:
    NoMultiplyableMatrix_Exception();
    NoMultiplyableMatrix_Exception(const NoMultiplyableMatrix_Exception&) = default;
    NoMultiplyableMatrix_Exception& operator=(const NoMultiplyableMatrix_Exception&) = default;
    ~NoMultiplyableMatrix_Exception() override;
};

/// A square matrix was needed (message 22).
class NotSquareMatrix_Exception : public Matrix_Exception
{
public:
    NotSquareMatrix_Exception();
    NotSquareMatrix_Exception(const NotSquareMatrix_Exception&) = default;
    NotSquareMatrix_Exception& operator=(const NotSquareMatrix_Exception&) = default;
    ~NotSquareMatrix_Exception() override;
};

/// A singular matrix (message 23).
class SingularFMatrix_Exception : public Matrix_Exception
{
public:
    SingularFMatrix_Exception();
    SingularFMatrix_Exception(const SingularFMatrix_Exception&) = default;
    SingularFMatrix_Exception& operator=(const SingularFMatrix_Exception&) = default;
    ~SingularFMatrix_Exception() override;
};

/// A matrix of floats, element (r, c) at m[r][c].
class FMatrix : public TGMatrix<float>
{
public:
    /// The class's default size (4 x 4 at start).
    FMatrix();
    /// One row of n.
    explicit FMatrix(long n);
    FMatrix(int rows, int cols);
    FMatrix(const FMatrix& other);
    FMatrix(const TGMatrix<float>& other);
    ~FMatrix() override;

    FMatrix& operator=(const FMatrix& other);
    FMatrix& operator=(const TGMatrix<float>& other);
    /// Every element takes the value.
    FMatrix& operator=(float value);
    void zero();

    /// The n x n identity.
    static FMatrix E(int n);

    FMatrix& operator*=(float k);
    FMatrix& operator/=(float k);
    FMatrix operator*(float k) const;
    friend FMatrix operator*(float k, const FMatrix& m) { return m * k; }
    FMatrix operator/(float k) const;

    /// The product this x m; NoMultiplyableMatrix_Exception unless this has
    /// as many columns as m has rows.
    FMatrix operator*(const FMatrix& m) const;
    /// this = this x m for m of this's size (MatrixDifferentSizes_Exception
    /// otherwise).
    FMatrix& operator*=(const FMatrix& m);
    /// The sum of the element-wise products; MatrixDifferentSizes_Exception
    /// for different sizes.
    double operator&(const FMatrix& m) const;
    double operator,(const FMatrix& m) const { return *this & m; }

    /// Inverts in place (Gauss-Jordan with full pivoting) and returns this;
    /// NotSquareMatrix_Exception, SingularFMatrix_Exception.
    FMatrix& inv();
    /// The inverse as a copy.
    FMatrix operator~() const;
    /// this x ~m.
    FMatrix operator/(const FMatrix& m) const;

    /// Refuses counts the stream cannot hold (InvalidPStream_Exception).
    void read_matrix(ipstream& is) override;

    virtual int get_buffer_format() const { return BF_FMatrix; }

    static int GetDefaultRow();
    static void SetDefaultRow(int rows);
    static int GetDefaultCol();
    static void SetDefaultCol(int cols);
};

/// The square root of m & m.
double abs(const FMatrix& m);

/// A matrix of bytes; new matrices are cleared.
class UCharMatrix : public TGMatrix<unsigned char>
{
public:
    UCharMatrix();
    explicit UCharMatrix(long n);
    UCharMatrix(int rows, int cols);
    UCharMatrix(const UCharMatrix& other);
    UCharMatrix(const TGMatrix<unsigned char>& other);
    ~UCharMatrix() override;

    UCharMatrix& operator=(const UCharMatrix& other);
    UCharMatrix& operator=(unsigned char value);
    void zero();
    static UCharMatrix E(int n);

    /// Multiplies every element, wrapping at 256.
    UCharMatrix& operator*=(unsigned char k);
    /// Integer division; 0 throws GLibraryException.
    UCharMatrix& operator/=(unsigned char k);
    friend UCharMatrix operator*(const UCharMatrix& m, unsigned char k);
    friend UCharMatrix operator*(unsigned char k, const UCharMatrix& m);
    friend UCharMatrix operator/(const UCharMatrix& m, unsigned char k);

    /// Refuses counts the stream cannot hold (InvalidPStream_Exception).
    void read_matrix(ipstream& is) override;

    static int GetDefaultRow();
    static void SetDefaultRow(int rows);
    static int GetDefaultCol();
    static void SetDefaultCol(int cols);
};

/// nu x nv bits; bit (u, v) is bit u * nv + v of the set. Indices outside
/// the matrix throw Matrix_IndexOutOfRange_Exception.
class BitMatrix
{
public:
    /// All clear. Negative counts throw InvalidMatrixSize_Exception.
    BitMatrix(short nu, short nv);
    BitMatrix(const BitMatrix& other) = default;
    BitMatrix& operator=(const BitMatrix& other) = default;
    ~BitMatrix();

    int get_bit(int u, int v) const;
    /// Bit (u, v) without the range check of get_bit: false outside.
    bool test_bit(int u, int v) const { return m_bits.test(long(u) * m_nv + v); }
    void set_bit(int u, int v);
    void cleare_bit(int u, int v);
    /// New counts; the set takes nu * nv bits.
    void resize(short nu, short nv);
    unsigned short get_nu() const { return m_nu; }
    unsigned short get_nv() const { return m_nv; }

private:
    long index(int u, int v) const;

    BitSet m_bits;
    unsigned short m_nu;
    unsigned short m_nv;
};
