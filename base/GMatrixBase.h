// Rectangular matrices of fixed-size elements reached through a table of
// row pointers.
//
// Elements are plain values moved as raw bytes. New storage is cleared to
// zero bytes. A matrix may instead be a view of a rectangle of another
// matrix (attach_matrix): it shares that matrix's elements, never frees
// them, and must not outlive it.
#pragma once

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"

#include <cstddef>

class GMatrixBase
{
public:
    explicit GMatrixBase(long elementSize);
    GMatrixBase(long rows, long cols, long elementSize);
    /// A copy owns its elements, also when the original is a view.
    GMatrixBase(const GMatrixBase& other);
    GMatrixBase& operator=(const GMatrixBase& other);
    virtual ~GMatrixBase();

    long getRows() const { return m_rows; }
    long getCols() const { return m_cols; }
    long getElementSize() const { return m_elementSize; }
    bool isEmpty() const { return m_rows == 0 || m_cols == 0; }
    /// The matrix shows another matrix's elements.
    bool isAttached() const { return m_attached; }
    void* row(long r) const { return m_table ? m_table[r] : nullptr; }
    char** getRowTable() const { return m_table; }

    /// New dimensions. With keep, the elements common to both sizes stay
    /// (resize_with_save); without, the contents are not kept. Throws
    /// InvalidMatrixSize_Exception for negative or too large sizes.
    void resize(long rows, long cols, bool keep = true);
    /// Exchanges two rows (their pointers).
    void swap_rows(long a, long b);
    /// Makes this matrix a view of `rows` x `cols` elements of `other`
    /// from (row, col). Throws Matrix_IndexOutOfRange_Exception when the
    /// rectangle leaves `other` or the element sizes differ.
    void attach_matrix(const GMatrixBase& other, long row, long col, long rows, long cols);

    virtual void resize_with_save(long rows, long cols);
    /// Takes the size and elements of `other` (same element size).
    virtual void copy_all(const GMatrixBase& other);
    /// Own, cleared storage of the given size (the old one released).
    virtual void alloc_all(long rows, long cols);
    /// Releases the storage (a view just lets go); 0 x 0 afterwards.
    virtual void free_all();

protected:
    void checkRow(long r) const;

private:
    char** m_table = nullptr;
    char* m_block = nullptr;
    long m_rows = 0;
    long m_cols = 0;
    long m_elementSize;
    bool m_attached = false;
};

/// A matrix of T, addressed m[row][col].
template <class T> class TGMatrix : public GMatrixBase
{
public:
    TGMatrix() : GMatrixBase(sizeof(T)) {}
    TGMatrix(long rows, long cols) : GMatrixBase(rows, cols, sizeof(T)) {}
    TGMatrix(const TGMatrix&) = default;
    TGMatrix& operator=(const TGMatrix&) = default;
    ~TGMatrix() override = default;

    T* operator[](long r) { return static_cast<T*>(row(r)); }
    const T* operator[](long r) const { return static_cast<const T*>(row(r)); }
    /// Element (r, c) with range checks (Matrix_IndexOutOfRange_Exception).
    T& at(long r, long c)
    {
        checkRow(r);
        checkCol(c);
        return (*this)[r][c];
    }
    const T& at(long r, long c) const
    {
        checkRow(r);
        checkCol(c);
        return (*this)[r][c];
    }
    void fill(const T& value)
    {
        for (long r = 0; r < getRows(); ++r)
            for (long c = 0; c < getCols(); ++c)
                (*this)[r][c] = value;
    }

    /// Rows and columns (compat 32-bit words), then the elements row by
    /// row, each in T's own stream form.
    virtual void write_matrix(opstream& os) const
    {
        os.compat_writeDWord(uint32_t(getRows()));
        os.compat_writeDWord(uint32_t(getCols()));
        for (long r = 0; r < getRows(); ++r)
            for (long c = 0; c < getCols(); ++c)
                os << (*this)[r][c];
    }
    /// Resizes (contents not kept) and reads. Counts are checked against
    /// the data before any storage is made.
    virtual void read_matrix(ipstream& is)
    {
        uint32_t rows = is.compat_readDWord();
        uint32_t cols = is.compat_readDWord();
        if (is.fail())
            throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
        is.checkCount(uint64_t(rows) * uint64_t(cols), 1);
        // An empty matrix carries no data to bound its other side: a row
        // table of billions of entries would come from a few bytes.
        const uint32_t kMaxEmptySide = 65536;
        if (rows > 0x7FFFFFFFu || cols > 0x7FFFFFFFu ||
            ((rows == 0 || cols == 0) && (rows > kMaxEmptySide || cols > kMaxEmptySide)))
            throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
        resize(long(rows), long(cols), false);
        for (long r = 0; r < getRows(); ++r)
            for (long c = 0; c < getCols(); ++c)
                is >> (*this)[r][c];
    }

protected:
    void checkCol(long c) const
    {
        if (c < 0 || c >= getCols())
            throw Matrix_IndexOutOfRange_Exception(c, 0, getCols() - 1);
    }
};

template <class T> opstream& operator<<(opstream& os, const TGMatrix<T>& m)
{
    m.write_matrix(os);
    return os;
}
template <class T> ipstream& operator>>(ipstream& is, TGMatrix<T>& m)
{
    m.read_matrix(is);
    return is;
}

/// A matrix of numbers with element-wise arithmetic.
template <class T> class TGMathMatrix : public TGMatrix<T>
{
public:
    TGMathMatrix() = default;
    TGMathMatrix(long rows, long cols) : TGMatrix<T>(rows, cols) {}

    void zero() { this->fill(T()); }
    TGMathMatrix& operator*=(T k)
    {
        apply([k](T& v) { v *= k; });
        return *this;
    }
    TGMathMatrix& operator/=(T k)
    {
        apply([k](T& v) { v /= k; });
        return *this;
    }
    TGMathMatrix& operator+=(const TGMatrix<T>& m)
    {
        same(m);
        for (long r = 0; r < this->getRows(); ++r)
            for (long c = 0; c < this->getCols(); ++c)
                (*this)[r][c] += m[r][c];
        return *this;
    }
    TGMathMatrix& operator-=(const TGMatrix<T>& m)
    {
        same(m);
        for (long r = 0; r < this->getRows(); ++r)
            for (long c = 0; c < this->getCols(); ++c)
                (*this)[r][c] -= m[r][c];
        return *this;
    }
    /// Smallest and largest element; false for an empty matrix.
    bool range(T& low, T& high) const
    {
        if (this->isEmpty())
            return false;
        low = high = (*this)[0][0];
        for (long r = 0; r < this->getRows(); ++r)
            for (long c = 0; c < this->getCols(); ++c)
            {
                const T& v = (*this)[r][c];
                if (v < low)
                    low = v;
                if (high < v)
                    high = v;
            }
        return true;
    }

private:
    template <class F> void apply(F f)
    {
        for (long r = 0; r < this->getRows(); ++r)
            for (long c = 0; c < this->getCols(); ++c)
                f((*this)[r][c]);
    }
    void same(const TGMatrix<T>& m) const
    {
        if (m.getRows() != this->getRows() || m.getCols() != this->getCols())
            throw MatrixDifferentSizes_Exception(BASE_MSG_MATRIX_SIZES);
    }
};
