/*
 * Implements a heap array of doubles that is allocated in one place, setDimension, which the
 * constructors and read go through. The binary arithmetic operators copy this vector and apply the
 * compound form to the copy. Plain assignment does not resize, so a target that must match its
 * source has to be given the dimension first.
 */
#include "math/LinearAlgebra.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "platform/standalone/FieldError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// --- MultiDimVector ----------------------------------------------------------------

MultiDimVector::MultiDimVector() : MultiDimVector(3) {}

MultiDimVector::MultiDimVector(int n)
{
    setDimension(n);
}

MultiDimVector::MultiDimVector(const MultiDimVector& other)
{
    setDimension(other.m_n);
    std::copy(other.m_data, other.m_data + m_n, m_data);
}

MultiDimVector::~MultiDimVector()
{
    delete[] m_data;
}

void MultiDimVector::setDimension(int n)
{
    if (n < 0)
        throw InvalidMatrixSize_Exception("A vector of negative dimension");
    // Allocated before the old array is freed, so a failed allocation leaves the vector intact;
    // the trailing () zeroes the elements.
    double* data = new double[size_t(n) + 1]();
    delete[] m_data;
    m_data = data;
    m_n = n;
}

MultiDimVector& MultiDimVector::operator=(double value)
{
    std::fill(m_data, m_data + m_n, value);
    return *this;
}

MultiDimVector& MultiDimVector::operator=(const MultiDimVector& other)
{
    if (this == &other)
        return *this;
    if (other.m_n < m_n)
        throw InvalidMatrixSize_Exception("A vector assigned from a shorter one");
    // A longer source is cut: a vector of dimension 3 assigned from (1, 2, 3, 4) becomes (1, 2,
    // 3).
    std::copy(other.m_data, other.m_data + m_n, m_data);
    return *this;
}

MultiDimVector& MultiDimVector::operator+=(const MultiDimVector& other)
{
    if (m_n > 0 && m_n == other.m_n)
        for (int i = 0; i < m_n; ++i)
            m_data[i] += other.m_data[i];
    return *this;
}

MultiDimVector& MultiDimVector::operator-=(const MultiDimVector& other)
{
    if (m_n > 0 && m_n == other.m_n)
        for (int i = 0; i < m_n; ++i)
            m_data[i] -= other.m_data[i];
    return *this;
}

MultiDimVector& MultiDimVector::operator*=(double f)
{
    for (int i = 0; i < m_n; ++i)
        m_data[i] *= f;
    return *this;
}

MultiDimVector& MultiDimVector::operator/=(double f)
{
    for (int i = 0; i < m_n; ++i)
        m_data[i] /= f;
    return *this;
}

MultiDimVector MultiDimVector::operator+(const MultiDimVector& other) const
{
    MultiDimVector r(*this);
    r += other;
    return r;
}

MultiDimVector MultiDimVector::operator-(const MultiDimVector& other) const
{
    MultiDimVector r(*this);
    r -= other;
    return r;
}

MultiDimVector MultiDimVector::operator-() const
{
    MultiDimVector r(*this);
    for (int i = 0; i < m_n; ++i)
        r.m_data[i] = -m_data[i];
    return r;
}

MultiDimVector MultiDimVector::operator*(double f) const
{
    MultiDimVector r(*this);
    r *= f;
    return r;
}

MultiDimVector MultiDimVector::operator/(double f) const
{
    MultiDimVector r(*this);
    r /= f;
    return r;
}

double MultiDimVector::operator,(const MultiDimVector&other) const
{
    double sum = 0.0;
    for (int i = std::min(m_n, other.m_n) - 1; i >= 0; --i)
        sum += m_data[i] * other.m_data[i];
    return sum;
}

double MultiDimVector::length() const
{
    // The inner parentheses make this the dot-product operator; without them sqrt would be given
    // two arguments.
    return m_n > 0 ? std::sqrt((*this, *this)) : 0.0;
}

void MultiDimVector::write(opstream& os) const
{
    os.writeDWord(uint32_t(m_n));
    for (int i = 0; i < m_n; ++i)
        os << m_data[i];
}

void MultiDimVector::read(ipstream& is)
{
    uint32_t n = is.readDWord();
    is.check();
    // A count with the top bit set would turn negative as an int; 0xFFFFFFFF is reported as -1.
    if (n > 0x7FFFFFFFu)
        throw InvalidPStream_Exception(
            mrv::FieldError("A vector", "dimension", int32_t(n), "is negative"));
    // Checked before setDimension, so a corrupt count is refused before it can ask for a huge
    // array; each element takes 8 bytes.
    is.checkCount(n, 8);
    if (int(n) != m_n)
        setDimension(int(n));
    for (int i = 0; i < m_n; ++i)
        is >> m_data[i];
    is.check();
}
