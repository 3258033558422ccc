// Small linear algebra: a heap vector of doubles of any dimension, a square
// linear system solved by elimination, and a 3 x 3 matrix with one real
// eigenvalue and its eigenvector.
#pragma once

class opstream;
class ipstream;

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
