// Exceptions of the base library. Every failure the system reports is a
// GException carrying its text; library failures derive from
// GLibraryException, whose text may come from the base string table.
#pragma once

#include "base/GString.h"

#include <exception>

class GException : public std::exception
{
public:
    GException() = default;
    explicit GException(const char* text) : m_message(text) {}
    explicit GException(const GString& text) : m_message(text) {}
    GException(const GException&) = default;
    GException& operator=(const GException&) = default;
    ~GException() override;

    const GString& getMessage() const { return m_message; }
    const char* message() const { return m_message.c_str(); }
    const char* what() const noexcept override { return m_message.c_str(); }

protected:
    void setMessage(const GString& text) { m_message = text; }

private:
    GString m_message;
};

class GLibraryException : public GException
{
public:
    GLibraryException() = default;
    explicit GLibraryException(const char* text) : GException(text) {}
    explicit GLibraryException(const GString& text) : GException(text) {}
    /// Text number `id` of the string tables (the base library's first).
    explicit GLibraryException(unsigned int id);
    ~GLibraryException() override;

    /// The message number the exception was made from, 0 for a plain text.
    unsigned int getNumber() const { return m_number; }

protected:
    unsigned int m_number = 0;
};

/// Declares an exception class with the usual constructors.
#define G_DECLARE_EXCEPTION(Name, Base)                                                            \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        Name() = default;                                                                          \
        explicit Name(const char* text) : Base(text) {}                                            \
        explicit Name(const GString& text) : Base(text) {}                                         \
        explicit Name(unsigned int id) : Base(id) {}                                               \
        ~Name() override;                                                                          \
    }
#define G_IMPLEMENT_EXCEPTION(Name) Name::~Name() = default

/// A persistent stream that cannot be read: truncated, corrupt or foreign.
G_DECLARE_EXCEPTION(InvalidPStream_Exception, GLibraryException);
/// A stream holds an object of a class that no loaded module registers.
G_DECLARE_EXCEPTION(UnknownStreamableType_Exception, InvalidPStream_Exception);
/// Memory could not be allocated.
G_DECLARE_EXCEPTION(OutOfMemory_Exception, GLibraryException);

/// A record of a version this build cannot read.
class OldVersionOfClass_Exception : public InvalidPStream_Exception
{
public:
    OldVersionOfClass_Exception(int version, const char* type);
    ~OldVersionOfClass_Exception() override;
    int getVersion() const { return m_version; }

private:
    int m_version;
};

/// An index outside [low, high].
class IndexOutOfRange_Exception : public GLibraryException
{
public:
    IndexOutOfRange_Exception(long index, long low, long high);
    ~IndexOutOfRange_Exception() override;
    long getIndex() const { return m_index; }
    long getLow() const { return m_low; }
    long getHigh() const { return m_high; }

private:
    long m_index, m_low, m_high;
};

class TGVector_IndexOutOfRange_Exception : public IndexOutOfRange_Exception
{
public:
    TGVector_IndexOutOfRange_Exception(long index, long low, long high)
        : IndexOutOfRange_Exception(index, low, high)
    {
    }
    ~TGVector_IndexOutOfRange_Exception() override;
};

/// Matrix errors carry a base message number: 21 not multipliable,
/// 22 not square, 23 singular.
G_DECLARE_EXCEPTION(Matrix_Exception, GLibraryException);
G_DECLARE_EXCEPTION(MatrixDifferentSizes_Exception, Matrix_Exception);
G_DECLARE_EXCEPTION(InvalidMatrixSize_Exception, Matrix_Exception);

class Matrix_IndexOutOfRange_Exception : public IndexOutOfRange_Exception
{
public:
    Matrix_IndexOutOfRange_Exception(long index, long low, long high)
        : IndexOutOfRange_Exception(index, low, high)
    {
    }
    ~Matrix_IndexOutOfRange_Exception() override;
};
