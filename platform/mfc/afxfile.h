// Files and archives: CFile (a file of the file system), CMemFile (a file
// in memory) and CArchive (buffered binary values and objects over a file).
//
// Errors throw CFileException* (CFile) and CArchiveException* (CArchive);
// catch them as CException* and call Delete(). Positions and lengths are
// 64-bit.
#pragma once

#include "platform/mfc/afxexcept.h"
#include "platform/mfc/afxgeometry.h"
#include "platform/mfc/afxstring.h"

#include <cstdint>
#include <memory>

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum SeekPosition
    {
        begin = 0,
        current = 1,
        end = 2
    };
    static const UINT_PTR hFileNull = UINT_PTR(-1);

    CFile();
    /// Takes over an open file descriptor (not closed on destruction).
    explicit CFile(int fd);
    /// Opens or throws CFileException*.
    CFile(LPCSTR fileName, UINT openFlags);
    ~CFile() override;

    /// modeCreate makes the file (emptied unless modeNoTruncate); without it
    /// the file must exist. Share modes are accepted and not enforced.
    /// FALSE on failure, with the cause in *error when given.
    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    /// Closes without throwing.
    virtual void Abort();
    virtual void Flush();

    /// Bytes read; fewer than asked at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    /// The new position; a position before the start throws badSeek.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);

    /// The path as opened ('/' or '\' separate folders in the name parts).
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual void SetFilePath(LPCSTR path) { m_strFileName = path; }
    /// The name with its extension, without folders.
    virtual CString GetFileName() const;
    /// The name without folders and extension.
    virtual CString GetFileTitle() const;

    static void Rename(LPCSTR oldName, LPCSTR newName);
    static void Remove(LPCSTR fileName);

    UINT_PTR m_hFile;
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

/// A file in a growing memory block.
class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT growBytes = 1024);
    /// Over a caller's buffer; with growBytes 0 it cannot grow (writing past
    /// its end throws diskFull). The buffer stays the caller's.
    CMemFile(BYTE* buffer, UINT size, UINT growBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* buffer, UINT size, UINT growBytes = 0);
    /// Hands the block (allocated with malloc when the file grew it) to the
    /// caller and empties the file.
    BYTE* Detach();

    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    void Flush() override {}
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    ULONGLONG GetLength() const override { return m_nFileSize; }
    void SetLength(ULONGLONG length) override;

protected:
    void Grow(size_t needed);
    void FreeBlock();

    UINT m_nGrowBytes;
    size_t m_nPosition;
    size_t m_nBufferSize;
    size_t m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete;
};

/// Buffered values over a file, little-endian. Objects written with
/// WriteObject (or <<) carry their class name and schema; the same object
/// written twice is stored once and read back as one object.
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4
    };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    /// Flushes a storing archive unless bNoFlushOnDelete (errors are dropped:
    /// call Close to see them).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const { return m_cur == m_max; }
    CFile* GetFile() const { return m_pFile; }

    /// Bytes read; fewer at the end of the file.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    /// Writes the buffer out (storing); drops what is buffered (loading).
    void Flush();
    void Close();
    void Abort();

    /// Writes the text as it is (no line end added).
    void WriteString(LPCSTR text);
    /// A line without its "\n" or "\r\n"; FALSE at the end of the file.
    BOOL ReadString(CString& line);
    /// Up to max - 1 bytes of a line with its '\n' ("\r\n" becomes "\n");
    /// null at the end of the file.
    LPSTR ReadString(LPSTR buffer, UINT max);

    void WriteObject(const CObject* object);
    /// Null for a null object; throws badClass for an unknown class or one
    /// that is not derived from `requested`, badSchema for another schema.
    CObject* ReadObject(const CRuntimeClass* requested);
    void WriteClass(const CRuntimeClass* runtimeClass);
    CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, UINT* schema = nullptr);
    void SerializeClass(const CRuntimeClass* runtimeClass);
    /// The schema of the object being read (once; then (UINT)-1).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }

    CArchive& operator<<(char v);
    CArchive& operator<<(signed char v);
    CArchive& operator<<(unsigned char v);
    CArchive& operator<<(short v);
    CArchive& operator<<(unsigned short v);
    CArchive& operator<<(int v);
    CArchive& operator<<(unsigned int v);
    /// `long` is stored in 32 bits, as on the original platform; a value
    /// that does not fit throws CArchiveException generic.
    CArchive& operator<<(long v);
    CArchive& operator<<(unsigned long v);
    CArchive& operator<<(long long v);
    CArchive& operator<<(unsigned long long v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);

    CArchive& operator>>(char& v);
    CArchive& operator>>(signed char& v);
    CArchive& operator>>(unsigned char& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(unsigned short& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(unsigned int& v);
    CArchive& operator>>(long& v);
    CArchive& operator>>(unsigned long& v);
    CArchive& operator>>(long long& v);
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

    void* m_pDocument;

private:
    struct ObjectTable;

    CRuntimeClass* ClassFromTag(bool newClass, DWORD index, const CRuntimeClass* requested,
                                UINT* schema);
    void ReadExact(void* buffer, UINT count);
    void CheckLoading() const;
    void CheckStoring() const;
    [[noreturn]] void Fail(int cause) const;

    CFile* m_pFile;
    UINT m_nMode;
    BYTE* m_buffer;
    BOOL m_bUserBuffer;
    UINT m_nBufSize;
    UINT m_cur;
    UINT m_max;
    BOOL m_bEnd;
    UINT m_nObjectSchema;
    std::unique_ptr<ObjectTable> m_objects;
};

/// Strings: a byte length (0xFF then a 16-bit length, 0xFFFF then a 32-bit
/// length for long ones) and the bytes.
CArchive& operator<<(CArchive& ar, const CString& s);
CArchive& operator>>(CArchive& ar, CString& s);
CArchive& operator<<(CArchive& ar, const CObject* object);
CArchive& operator>>(CArchive& ar, CObject*& object);
CArchive& operator>>(CArchive& ar, const CObject*& object);
CArchive& operator<<(CArchive& ar, POINT p);
CArchive& operator>>(CArchive& ar, POINT& p);
CArchive& operator<<(CArchive& ar, SIZE s);
CArchive& operator>>(CArchive& ar, SIZE& s);
CArchive& operator<<(CArchive& ar, const RECT& r);
CArchive& operator>>(CArchive& ar, RECT& r);
