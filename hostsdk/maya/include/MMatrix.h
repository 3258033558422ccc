// MMatrix, MPoint, MFloatPoint, MVector and MQuaternion: Maya's
// row-vector math, the translation in the fourth row.
#pragma once

class MMatrix
{
public:
    /// The identity.
    MMatrix()
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                matrix[i][j] = i == j ? 1.0 : 0.0;
    }
    explicit MMatrix(const float rows[4][4])
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                matrix[i][j] = rows[i][j];
    }
    double operator()(unsigned int row, unsigned int column) const { return matrix[row][column]; }
    MMatrix operator*(const MMatrix& right) const
    {
        MMatrix product;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += matrix[i][k] * right.matrix[k][j];
                product.matrix[i][j] = sum;
            }
        return product;
    }
    MMatrix& operator*=(const MMatrix& right) { return *this = *this * right; }
    bool operator==(const MMatrix& other) const
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (matrix[i][j] != other.matrix[i][j])
                    return false;
        return true;
    }
    /// The inverse; the identity for a matrix that has none.
    MMatrix inverse() const;

    double matrix[4][4];
};

class MVector;
class MQuaternion;

class MPoint
{
public:
    MPoint(double x_ = 0, double y_ = 0, double z_ = 0, double w_ = 1) : x(x_), y(y_), z(z_), w(w_)
    {
    }
    /// The row vector times the matrix.
    MPoint operator*(const MMatrix& m) const
    {
        const double v[4] = {x, y, z, w};
        double r[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[j] += v[k] * m.matrix[k][j];
        return MPoint(r[0], r[1], r[2], r[3]);
    }
    MPoint& operator*=(const MMatrix& m) { return *this = *this * m; }
    inline MVector operator-(const MPoint& other) const;
    inline MPoint operator+(const MVector& offset) const;

    double x, y, z, w;
};

class MFloatPoint
{
public:
    MFloatPoint(float x_ = 0, float y_ = 0, float z_ = 0, float w_ = 1) : x(x_), y(y_), z(z_), w(w_)
    {
    }

    float x, y, z, w;
};

class MVector
{
public:
    MVector(double x_ = 0, double y_ = 0, double z_ = 0) : x(x_), y(y_), z(z_) {}
    /// A direction: the matrix's translation does not move it.
    MVector operator*(const MMatrix& m) const
    {
        const MPoint p = MPoint(x, y, z, 0) * m;
        return MVector(p.x, p.y, p.z);
    }
    MVector& operator*=(const MMatrix& m) { return *this = *this * m; }
    MVector operator+(const MVector& v) const { return MVector(x + v.x, y + v.y, z + v.z); }
    MVector operator-(const MVector& v) const { return MVector(x - v.x, y - v.y, z - v.z); }
    MVector operator-() const { return MVector(-x, -y, -z); }
    MVector operator*(double s) const { return MVector(x * s, y * s, z * s); }
    /// The dot product.
    double operator*(const MVector& v) const { return x * v.x + y * v.y + z * v.z; }
    /// The cross product.
    MVector operator^(const MVector& v) const
    {
        return MVector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    double length() const;
    /// The shortest turn that takes this direction to the other.
    MQuaternion rotateTo(const MVector& other) const;

    double x, y, z;
};

MVector MPoint::operator-(const MPoint& other) const
{
    return MVector(x - other.x, y - other.y, z - other.z);
}

MPoint MPoint::operator+(const MVector& offset) const
{
    return MPoint(x + offset.x, y + offset.y, z + offset.z, w);
}

/// A turn about an axis: (x, y, z) is the axis times sin(angle / 2), w is
/// cos(angle / 2).
class MQuaternion
{
public:
    MQuaternion(double x_ = 0, double y_ = 0, double z_ = 0, double w_ = 1)
        : x(x_), y(y_), z(z_), w(w_)
    {
    }
    /// The turn as a rotation matrix for row vectors.
    MMatrix asMatrix() const;

    double x, y, z, w;
};
