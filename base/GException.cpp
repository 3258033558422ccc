/*
 * Gives the library's exceptions their texts and their out-of-line destructors. A message number
 * is turned into text while the object is built, so reading the message later needs no string
 * table, and the classes built from values keep those values beside the text. Each class made with
 * G_DECLARE_EXCEPTION needs its G_IMPLEMENT_EXCEPTION line in one source file, or linking fails.
 */
#include "base/GException.h"

#include "base/BaseStrings.h"

GException::~GException() = default;

GLibraryException::GLibraryException(unsigned int id) : m_number(id)
{
    GString text;
    // A number without a text still gives a message: 21 becomes "Error 21".
    if (!text.loadString(id))
        text.format("Error %u", id);
    setMessage(text);
}

GLibraryException::~GLibraryException() = default;

G_IMPLEMENT_EXCEPTION(InvalidPStream_Exception);
G_IMPLEMENT_EXCEPTION(UnknownStreamableType_Exception);
G_IMPLEMENT_EXCEPTION(OutOfMemory_Exception);
G_IMPLEMENT_EXCEPTION(Matrix_Exception);
G_IMPLEMENT_EXCEPTION(MatrixDifferentSizes_Exception);
G_IMPLEMENT_EXCEPTION(InvalidMatrixSize_Exception);

OldVersionOfClass_Exception::OldVersionOfClass_Exception(int version, const char* type)
    : InvalidPStream_Exception(GString().format(BASE_MSG_OLD_VERSION, version, type ? type : "?")),
      m_version(version)
{
}

OldVersionOfClass_Exception::~OldVersionOfClass_Exception() = default;

IndexOutOfRange_Exception::IndexOutOfRange_Exception(long index, long low, long high)
    : GLibraryException(GString().format(BASE_MSG_INDEX_RANGE, index, low, high)), m_index(index),
      m_low(low), m_high(high)
{
}

IndexOutOfRange_Exception::~IndexOutOfRange_Exception() = default;
TGVector_IndexOutOfRange_Exception::~TGVector_IndexOutOfRange_Exception() = default;
Matrix_IndexOutOfRange_Exception::~Matrix_IndexOutOfRange_Exception() = default;
