// Small linear algebra: a heap vector of doubles of any dimension, a square
// linear system solved by elimination, and a 3 x 3 matrix with one real
// eigenvalue and its eigenvector.
#pragma once

class opstream;
class ipstream;
class Matrix3D;
class Vector3D;

class MultiDimVector
{
public:
    /// Dimension 3. New elements are 0.
    MultiDimVector();
    explicit MultiDimVector(int n);
    MultiDimVector(const MultiDimVector& other);
    ~MultiDimVector();

    int getDimension() const { return m_n; }
    /// A new array of n elements (0); a negative n throws InvalidMatrixSize_Exception.
    void setDimension(int n);

    double& operator[](int i) { return m_data[i]; }
    double operator[](int i) const { return m_data[i]; }

    MultiDimVector& operator=(double value);
    /// Copies this vector's n elements from the source, keeping the
    /// dimension; a shorter source throws InvalidMatrixSize_Exception.
    MultiDimVector& operator=(const MultiDimVector& other);

    /// Element-wise, only when both dimensions are equal and positive.
    MultiDimVector& operator+=(const MultiDimVector& other);
    MultiDimVector& operator-=(const MultiDimVector& other);
    MultiDimVector& operator*=(double f);
    MultiDimVector& operator/=(double f);

    /// Element-wise for equal dimensions, otherwise a copy of this.
    MultiDimVector operator+(const MultiDimVector& other) const;
    MultiDimVector operator-(const MultiDimVector& other) const;
    MultiDimVector operator-() const;
    MultiDimVector operator*(double f) const;
    MultiDimVector operator/(double f) const;

    /// The dot product over the common elements, summed from the last.
    double operator,(const MultiDimVector& other) const;
    double length() const;

    /// n (32 bits), then n doubles. Reading refuses a count the stream
    /// cannot hold with InvalidPStream_Exception.
    void write(opstream& os) const;
    void read(ipstream& is);

private:
    double* m_data = nullptr;
    int m_n = 0;
};

/// A 3 x 3 matrix of doubles, row by row.
class SimpleMatrix3D
{
public:
    /// All zero.
    SimpleMatrix3D();
    /// The upper-left 3 x 3 block of a transform.
    explicit SimpleMatrix3D(const Matrix3D& m);

    /// A transform with this block, no shift and 1 in the corner.
    Matrix3D GetMatrix3D() const;
    /// The cofactor of element (r, c) from cyclic indices (sign included).
    double GetMinor(int r, int c) const;
    double Determinant() const;
    /// One real root of the characteristic polynomial (the largest when all
    /// three are real).
    double GetEigenValue() const;
    /// The unit eigenvector of GetEigenValue, which goes into value.
    Vector3D GetEigenVector(double& value) const;
    Vector3D operator*(const Vector3D& v) const;

    double a[3][3];
};
