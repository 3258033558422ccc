// Reading the stream form of the typed matrices with their counts checked.
// Not part of the public interface.
#pragma once

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/GMatrixBase.h"
#include "base/pstream.h"

#include <cstdint>

namespace mrv_matrix
{
/// A matrix without elements still gets a row table: its other count is
/// held to this.
constexpr uint64_t kMaxEmptyExtent = 65536;

/// Rows, columns, then the elements, each taking at least minBytes in the
/// stream. Counts the data cannot hold are refused before anything is made.
template <class T> void ReadChecked(TGMatrix<T>& m, ipstream& is, uint64_t minBytes)
{
    uint32_t rows = is.compat_readDWord();
    uint32_t cols = is.compat_readDWord();
    if (is.fail())
        throw InvalidPStream_Exception(BASE_MSG_STREAM_TRUNCATED);
    if (rows > 0x7FFFFFFFu || cols > 0x7FFFFFFFu)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    uint64_t count = uint64_t(rows) * uint64_t(cols);
    if (count == 0 && (rows > kMaxEmptyExtent || cols > kMaxEmptyExtent))
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    is.checkCount(count, minBytes);
    m.resize(long(rows), long(cols), false);
    for (long r = 0; r < m.getRows(); ++r)
        for (long c = 0; c < m.getCols(); ++c)
            is >> m[r][c];
    is.check();
}
} // namespace mrv_matrix
