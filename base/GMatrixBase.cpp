/*
 * Keeps a matrix as one cleared block plus a table of row pointers, and does its copying through
 * the table, so rows may lie in any order or inside another matrix's block. Sizing goes through
 * alloc_all, which builds the new storage completely before free_all drops the old.
 * resize_with_save and copy_all build on it and then move raw bytes. A view made by attach_matrix
 * owns just its table, and m_attached keeps free_all away from the elements.
 */
#include "base/GMatrixBase.h"

#include "base/BaseStrings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
[[noreturn]] void BadSize(long rows, long cols)
{
    throw InvalidMatrixSize_Exception(GString().format(BASE_MSG_MATRIX_BAD_SIZE, rows, cols));
}
} // namespace

GMatrixBase::GMatrixBase(long elementSize) : m_elementSize(elementSize > 0 ? elementSize : 1) {}

GMatrixBase::GMatrixBase(long rows, long cols, long elementSize)
    : m_elementSize(elementSize > 0 ? elementSize : 1)
{
    // During construction this virtual call runs the base version, whatever class is being built.
    alloc_all(rows, cols);
}

GMatrixBase::GMatrixBase(const GMatrixBase& other) : m_elementSize(other.m_elementSize)
{
    copy_all(other);
}

GMatrixBase& GMatrixBase::operator=(const GMatrixBase& other)
{
    if (this != &other)
        copy_all(other);
    return *this;
}

GMatrixBase::~GMatrixBase()
{
    // Not the virtual free_all: a derived part is gone by now.
    GMatrixBase::free_all();
}

void GMatrixBase::checkRow(long r) const
{
    if (r < 0 || r >= m_rows)
        throw Matrix_IndexOutOfRange_Exception(r, 0, m_rows - 1);
}

void GMatrixBase::free_all()
{
    if (!m_attached)
        std::free(m_block);
    // The row table belongs to this object even when it is a view.
    delete[] m_table;
    m_block = nullptr;
    m_table = nullptr;
    m_rows = m_cols = 0;
    m_attached = false;
}

void GMatrixBase::alloc_all(long rows, long cols)
{
    if (rows < 0 || cols < 0)
        BadSize(rows, cols);
    // The products may wrap around in 64 bits, so the test below divides them back. For 3 rows of
    // 4 elements of 8 bytes, rowBytes is 32, bytes is 96 and row 2 starts at offset 64.
    uint64_t rowBytes = uint64_t(cols) * uint64_t(m_elementSize);
    uint64_t bytes = rowBytes * uint64_t(rows);
    if ((cols && rowBytes / uint64_t(cols) != uint64_t(m_elementSize)) ||
        (rows && bytes / uint64_t(rows) != rowBytes) || bytes > (uint64_t(1) << 40))
        BadSize(rows, cols);
    // Fresh pages come cleared from the system: calloc clears only reused
    // memory, and a large matrix's pages are first touched where written.
    char* block = bytes ? static_cast<char*>(std::calloc(size_t(bytes), 1)) : nullptr;
    char** table = nullptr;
    try
    {
        if (bytes && !block)
            throw std::bad_alloc();
        // With rows but no columns there is still a table, filled with null pointers.
        table = rows ? new char*[size_t(rows)] : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        std::free(block);
        throw OutOfMemory_Exception(BASE_MSG_OUT_OF_MEMORY);
    }
    for (long r = 0; r < rows; ++r)
        table[r] = block ? block + uint64_t(r) * rowBytes : nullptr;
    // Nothing above touches the members, so a throw leaves the matrix as it was.
    free_all();
    m_block = block;
    m_table = table;
    m_rows = rows;
    m_cols = cols;
}

void GMatrixBase::resize(long rows, long cols, bool keep)
{
    // A view goes on even at its present size, and so ends up with its own storage.
    if (rows == m_rows && cols == m_cols && !m_attached)
        return;
    if (keep)
        resize_with_save(rows, cols);
    else
        alloc_all(rows, cols);
}

void GMatrixBase::resize_with_save(long rows, long cols)
{
    // Its destructor releases the former storage on return, after the rows are copied.
    GMatrixBase old(m_elementSize);
    // The old storage moves aside (a view's rows stay the other matrix's).
    std::swap(old.m_table, m_table);
    std::swap(old.m_block, m_block);
    std::swap(old.m_rows, m_rows);
    std::swap(old.m_cols, m_cols);
    std::swap(old.m_attached, m_attached);
    try
    {
        alloc_all(rows, cols);
    }
    catch (...)
    {
        std::swap(old.m_table, m_table);
        std::swap(old.m_block, m_block);
        std::swap(old.m_rows, m_rows);
        std::swap(old.m_cols, m_cols);
        std::swap(old.m_attached, m_attached);
        throw;
    }
    // Going from 3 x 4 to 2 x 6 copies 2 rows of 4 elements; the 2 new columns stay zero.
    long r = std::min(rows, old.m_rows);
    size_t n = size_t(std::min(cols, old.m_cols)) * size_t(m_elementSize);
    for (long i = 0; i < r && n; ++i)
        std::memcpy(m_table[i], old.m_table[i], n);
}

void GMatrixBase::copy_all(const GMatrixBase& other)
{
    if (this == &other)
        return;
    if (other.m_elementSize != m_elementSize)
        throw MatrixDifferentSizes_Exception(BASE_MSG_MATRIX_SIZES);
    // A matrix of its own storage and of the same size keeps it: every
    // element is copied over.
    if (m_attached || other.m_rows != m_rows || other.m_cols != m_cols)
        alloc_all(other.m_rows, other.m_cols);
    size_t n = size_t(m_cols) * size_t(m_elementSize);
    for (long i = 0; i < m_rows && n; ++i)
        std::memcpy(m_table[i], other.m_table[i], n);
}

void GMatrixBase::swap_rows(long a, long b)
{
    checkRow(a);
    checkRow(b);
    // m_block stays put, so the first row need not be the block's start afterwards.
    std::swap(m_table[a], m_table[b]);
}

void GMatrixBase::attach_matrix(const GMatrixBase& other, long row, long col, long rows, long cols)
{
    if (other.m_elementSize != m_elementSize)
        throw MatrixDifferentSizes_Exception(BASE_MSG_MATRIX_SIZES);
    if (rows < 0 || cols < 0)
        BadSize(rows, cols);
    // Subtracting avoids overflow in row + rows. With 5 rows in the other matrix and 2 wanted, row
    // 3 passes and row 4 throws.
    if (row < 0 || (rows > 0 && (row > other.m_rows - rows)))
        throw Matrix_IndexOutOfRange_Exception(row, 0, other.m_rows - 1);
    if (col < 0 || (cols > 0 && (col > other.m_cols - cols)))
        throw Matrix_IndexOutOfRange_Exception(col, 0, other.m_cols - 1);
    if (&other == this)
        throw Matrix_IndexOutOfRange_Exception(row, 0, m_rows - 1);
    char** table = rows ? new char*[size_t(rows)] : nullptr;
    // Pointers are copied as they stand now: a later swap_rows on the other matrix does not show
    // here.
    for (long r = 0; r < rows; ++r)
        table[r] = other.m_table[row + r] + size_t(col) * size_t(m_elementSize);
    free_all();
    m_table = table;
    m_rows = rows;
    m_cols = cols;
    m_attached = true;
}
