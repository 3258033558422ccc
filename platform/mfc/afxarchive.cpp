/*
 * Moves typed values and object graphs between memory and a CFile through one buffer, in either
 * direction. While storing, m_buffer holds m_cur bytes not yet written; while loading, the bytes
 * from m_cur to m_max are read but not yet consumed. The operators build on Write, Read and
 * ReadExact, and the object calls build on the operators. Writer and reader each number classes
 * and objects in an ObjectTable, and a file is readable only because both assign numbers at the
 * same points. Once Close or Abort has dropped the file, reads and writes throw.
 */
#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

// Object records: a 16-bit tag, then
//   0x0000            a null object;
//   0xFFFF            a new class: 16-bit schema, 16-bit name length, the
//                     name; then the object's data;
//   0x8000 | n        an object of the class read as item n; then its data;
//   1 .. 0x7FFE       the object read as item n;
//   0x7FFF            a 32-bit tag follows (bit 31: a class item) for items
//                     from 0x7FFF on.
// Classes and objects are numbered together from 1 in the order written.

namespace
{
const WORD kNullTag = 0;
const WORD kNewClassTag = 0xFFFF;
// Small class items stop at 0x7FFE, so this bit combined with one gives at most 0xFFFE and cannot
// be mistaken for kNewClassTag.
const WORD kClassTag = 0x8000;
const WORD kBigTag = 0x7FFF;
const DWORD kBigClassTag = 0x80000000u;
// The writer refuses longer names, and the reader's fixed name buffer is sized by the same limit,
// so both sides must change together.
const UINT kMaxClassName = 64;
const UINT kStringChunk = 1 << 16;
} // namespace

// Numbering shared by classes and objects. Storing two objects of one new class gives the class 1,
// the first object 2 and, after the tag 0x8001, the second object 3; storing the first object
// again writes just the tag 0x0002.
struct CArchive::ObjectTable
{
    struct Item
    {
        CRuntimeClass* cls = nullptr;
        CObject* object = nullptr;
        UINT schema = 0;
        // Set once a later tag has handed this object's pointer to someone else, after which a
        // failing ReadObject no longer deletes it.
        bool referenced = false;
    };
    // Keyed by address, so stored objects must stay alive while the archive is in use: a new
    // object at a reused address would be written as a reference to the old one.
    std::unordered_map<const void*, DWORD> stored;
    // Slot 0 is a filler, so an item's number is its index; readers reject index 0.
    std::vector<Item> loaded{Item{}};
    DWORD next = 1;
};

CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_pDocument(nullptr), m_pFile(file), m_nMode(mode), m_buffer(nullptr),
      m_bUserBuffer(buffer != nullptr), m_nBufSize(UINT(std::max(bufferSize, 128))), m_cur(0),
      m_max(0), m_bEnd(FALSE), m_nObjectSchema(UINT(-1)), m_objects(new ObjectTable)
{
    if (!file)
        AfxThrowInvalidArgException();
    if (buffer)
        m_buffer = static_cast<BYTE*>(buffer);
    else
    {
        m_buffer = static_cast<BYTE*>(malloc(m_nBufSize));
        if (!m_buffer)
            AfxThrowMemoryException();
    }
}

CArchive::~CArchive()
{
    // After Close or Abort the file pointer is null and nothing is flushed here.
    if (m_pFile && IsStoring() && !(m_nMode & bNoFlushOnDelete))
    {
        // An exception leaving a destructor would end the program, so a failed last write goes
        // unreported. Call Close first to learn of it.
        try
        {
            Flush();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    if (!m_bUserBuffer)
        free(m_buffer);
}

void CArchive::Fail(int cause) const
{
    AfxThrowArchiveException(cause, m_pFile ? LPCSTR(m_pFile->GetFilePath()) : nullptr);
}

void CArchive::CheckLoading() const
{
    if (!m_pFile)
        Fail(CArchiveException::generic);
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const
{
    if (!m_pFile)
        Fail(CArchiveException::generic);
    if (!IsStoring())
        Fail(CArchiveException::readOnly);
}

// ---- bytes --------------------------------------------------------------------------------

UINT CArchive::Read(void* buffer, UINT count)
{
    // Returns a short count at the end of the file instead of throwing. With a 4096-byte buffer
    // holding 100 unread bytes, a request for 5000 copies those 100 and reads the other 4900
    // straight into the caller's memory.
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count)
    {
        if (m_cur < m_max)
        {
            UINT n = std::min(count - done, m_max - m_cur);
            memcpy(out + done, m_buffer + m_cur, n);
            m_cur += n;
            done += n;
            continue;
        }
        // The end is remembered, so the file is not asked again until Flush clears the flag.
        if (m_bEnd)
            break;
        UINT rest = count - done;
        if (rest >= m_nBufSize)
        {
            UINT n = m_pFile->Read(out + done, rest);
            done += n;
            if (n < rest)
                m_bEnd = TRUE;
            continue;
        }
        m_cur = 0;
        m_max = m_pFile->Read(m_buffer, m_nBufSize);
        // Only an empty refill counts as the end; a partly filled buffer is consumed and the loop
        // asks again.
        if (m_max == 0)
            m_bEnd = TRUE;
    }
    return done;
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        Fail(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    if (count == 0)
        return;
    if (m_cur + count <= m_nBufSize)
    {
        memcpy(m_buffer + m_cur, buffer, count);
        m_cur += count;
        return;
    }
    // Older bytes must reach the file first, as a block of buffer size or more bypasses the
    // buffer.
    Flush();
    if (count >= m_nBufSize)
        m_pFile->Write(buffer, count);
    else
    {
        memcpy(m_buffer, buffer, count);
        m_cur = count;
    }
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring())
    {
        if (m_cur)
        {
            UINT n = m_cur;
            // Reset before writing, so that if the write throws, the flush in the destructor does
            // not send the same bytes again.
            m_cur = 0;
            m_pFile->Write(m_buffer, n);
        }
        return;
    }
    // Loading: give back what was read ahead, so the file stands where the
    // archive's reader stands.
    if (m_max > m_cur)
    {
        // With m_max at 4096 and m_cur at 100 the file moves back 3996 bytes. If seeking fails,
        // the error is dropped and the file stays ahead, but the buffered bytes are discarded all
        // the same.
        try
        {
            m_pFile->Seek(-LONGLONG(m_max - m_cur), CFile::current);
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    m_cur = m_max = 0;
    m_bEnd = FALSE;
}

void CArchive::Close()
{
    // Only storing flushes here; a loading archive leaves the file wherever the last refill put
    // it. The CFile itself is not closed. If the flush throws, the archive stays attached.
    if (m_pFile && IsStoring())
        Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    // Drops pending output unwritten, and the destructor then has nothing left to flush.
    m_cur = m_max = 0;
    m_pFile = nullptr;
}

// ---- texts --------------------------------------------------------------------------------

void CArchive::WriteString(LPCSTR text)
{
    // Neither a length nor a terminator is written; the caller adds the '\n' that ReadString looks
    // for.
    if (text)
        Write(text, UINT(strlen(text)));
}

BOOL CArchive::ReadString(CString& line)
{
    CheckLoading();
    std::string out;
    // Tells an empty line (TRUE, empty text) from the end of the file (FALSE). A last line without
    // '\n' still counts as a line.
    bool any = false;
    char c;
    while (Read(&c, 1) == 1)
    {
        any = true;
        if (c == '\n')
            break;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == '\r')
        out.pop_back();
    line = CString(out);
    return any;
}

// Unlike the CString form this keeps the '\n': "ab\r\n" becomes "ab\n". A line longer than max - 1
// characters is continued by the next call.
LPSTR CArchive::ReadString(LPSTR buffer, UINT max)
{
    CheckLoading();
    if (!buffer || max == 0)
        return nullptr;
    UINT n = 0;
    char c;
    bool any = false;
    while (n + 1 < max && Read(&c, 1) == 1)
    {
        any = true;
        if (c == '\n')
        {
            if (n > 0 && buffer[n - 1] == '\r')
                --n;
            buffer[n++] = '\n';
            break;
        }
        buffer[n++] = c;
    }
    buffer[n] = 0;
    return any ? buffer : nullptr;
}

// ---- values -------------------------------------------------------------------------------

#define MRV_ARCHIVE_RAW(Type)                                                                      \
    CArchive& CArchive::operator<<(Type v)                                                         \
    {                                                                                              \
        Write(&v, sizeof v);                                                                       \
        return *this;                                                                              \
    }                                                                                              \
    CArchive& CArchive::operator>>(Type& v)                                                        \
    {                                                                                              \
        ReadExact(&v, sizeof v);                                                                   \
        return *this;                                                                              \
    }

// Values are stored as their bytes in memory, so the file takes on the machine's byte order and
// type sizes. Loading goes through ReadExact and throws when the file ends early.
MRV_ARCHIVE_RAW(char)
MRV_ARCHIVE_RAW(signed char)
MRV_ARCHIVE_RAW(unsigned char)
MRV_ARCHIVE_RAW(short)
MRV_ARCHIVE_RAW(unsigned short)
MRV_ARCHIVE_RAW(int)
MRV_ARCHIVE_RAW(unsigned int)
MRV_ARCHIVE_RAW(long long)
MRV_ARCHIVE_RAW(unsigned long long)
MRV_ARCHIVE_RAW(float)
MRV_ARCHIVE_RAW(double)
#undef MRV_ARCHIVE_RAW

CArchive& CArchive::operator<<(long v)
{
    // A long takes 32 bits in the file whatever its size in memory; a value that does not fit,
    // such as 3000000000, throws before anything is written.
    if (v < INT32_MIN || v > INT32_MAX)
        Fail(CArchiveException::generic);
    return *this << int32_t(v);
}

CArchive& CArchive::operator<<(unsigned long v)
{
    if (v > UINT32_MAX)
        Fail(CArchiveException::generic);
    return *this << uint32_t(v);
}

CArchive& CArchive::operator>>(long& v)
{
    // Going through a signed 32-bit value extends the sign, so -1 is still -1 where long has 64
    // bits.
    int32_t x;
    *this >> x;
    v = x;
    return *this;
}

CArchive& CArchive::operator>>(unsigned long& v)
{
    uint32_t x;
    *this >> x;
    v = x;
    return *this;
}

CArchive& operator<<(CArchive& ar, const CString& s)
{
    // The length comes first in the shortest form: 10 is one byte, 300 is 0xFF and a 16-bit 300,
    // 70000 is 0xFF, 0xFFFF and a 32-bit 70000. Length 255 already needs the second form because
    // 0xFF is the marker.
    UINT n = UINT(s.GetLength());
    if (n < 0xFF)
        ar << BYTE(n);
    else if (n < 0xFFFF)
        ar << BYTE(0xFF) << WORD(n);
    else
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(n);
    ar.Write(LPCSTR(s), n);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& s)
{
    BYTE b;
    ar >> b;
    DWORD n = b;
    if (b == 0xFF)
    {
        WORD w;
        ar >> w;
        n = w;
        if (w == 0xFFFF)
        {
            DWORD d;
            ar >> d;
            n = d;
        }
    }
    // Keeps the int conversions below in range.
    if (n > DWORD(INT_MAX / 2))
        AfxThrowArchiveException(CArchiveException::generic, ar.GetFile()->GetFilePath());
    // Grows with the data actually read, so a damaged length cannot ask for
    // a huge block up front.
    CString out;
    DWORD done = 0;
    while (done < n)
    {
        UINT chunk = UINT(std::min<DWORD>(n - done, kStringChunk));
        char* p = out.GetBuffer(int(done + chunk));
        UINT got = ar.Read(p + done, chunk);
        // Sets the length to what has been read, so the next GetBuffer keeps those characters
        // while it grows the text.
        out.ReleaseBuffer(int(done + got));
        done += got;
        if (got < chunk)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFile()->GetFilePath());
    }
    // Assigned only when complete; if reading throws, the caller's string is unchanged.
    s = std::move(out);
    return ar;
}

CArchive& operator<<(CArchive& ar, POINT p)
{
    return ar << p.x << p.y;
}
CArchive& operator>>(CArchive& ar, POINT& p)
{
    return ar >> p.x >> p.y;
}
CArchive& operator<<(CArchive& ar, SIZE s)
{
    return ar << s.cx << s.cy;
}
CArchive& operator>>(CArchive& ar, SIZE& s)
{
    return ar >> s.cx >> s.cy;
}
// Stored field by field, so the order here must match the reading operator below.
CArchive& operator<<(CArchive& ar, const RECT& r)
{
    return ar << r.left << r.top << r.right << r.bottom;
}
CArchive& operator>>(CArchive& ar, RECT& r)
{
    return ar >> r.left >> r.top >> r.right >> r.bottom;
}

// ---- objects ------------------------------------------------------------------------------

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    CheckStoring();
    if (!runtimeClass || runtimeClass->m_wSchema == 0xFFFF)
        Fail(CArchiveException::badClass);
    auto it = m_objects->stored.find(runtimeClass);
    if (it != m_objects->stored.end())
    {
        DWORD n = it->second;
        // Item 5 is written as 0x8005; item 0x8000 as 0x7FFF followed by 0x80008000.
        if (n < kBigTag)
            *this << WORD(kClassTag | n);
        else
            *this << kBigTag << DWORD(kBigClassTag | n);
        return;
    }
    size_t length = strlen(runtimeClass->m_lpszClassName);
    if (length == 0 || length > kMaxClassName)
        Fail(CArchiveException::badClass);
    *this << kNewClassTag << WORD(runtimeClass->m_wSchema & 0xFFFF) << WORD(length);
    Write(runtimeClass->m_lpszClassName, UINT(length));
    if (m_objects->next >= kBigClassTag)
        Fail(CArchiveException::badIndex);
    // The number is taken only after the name is written, where ClassFromTag adds its item too.
    m_objects->stored[runtimeClass] = m_objects->next++;
}

void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (!object)
    {
        *this << kNullTag;
        return;
    }
    auto it = m_objects->stored.find(object);
    if (it != m_objects->stored.end())
    {
        DWORD n = it->second;
        if (n < kBigTag)
            *this << WORD(n);
        else
            *this << kBigTag << n;
        return;
    }
    // The class goes first because it may take a number itself; the object's number follows it.
    WriteClass(object->GetRuntimeClass());
    if (m_objects->next >= kBigClassTag)
        Fail(CArchiveException::badIndex);
    // Registered before its contents are written, so an object that leads back to itself becomes a
    // reference instead of endless recursion.
    m_objects->stored[object] = m_objects->next++;
    const_cast<CObject*>(object)->Serialize(*this);
}

namespace
{
// A decoded tag; with all three flags false, index refers to an object already read.
struct Tag
{
    bool isNull = false;
    bool newClass = false;
    bool isClass = false; // an existing class item
    DWORD index = 0;
};
} // namespace

// The two special values are tested before the class bit, since 0xFFFF carries that bit too. A tag
// of 0x8003 gives class item 3. The index is not checked here; callers do that.
static Tag ReadTag(CArchive& ar)
{
    Tag t;
    WORD w;
    ar >> w;
    if (w == kNullTag)
        t.isNull = true;
    else if (w == kNewClassTag)
        t.newClass = true;
    else if (w == kBigTag)
    {
        DWORD d;
        ar >> d;
        t.isClass = (d & kBigClassTag) != 0;
        t.index = d & ~kBigClassTag;
    }
    else if (w & kClassTag)
    {
        t.isClass = true;
        t.index = w & ~kClassTag;
    }
    else
        t.index = w;
    return t;
}

CRuntimeClass* CArchive::ClassFromTag(bool newClass, DWORD index, const CRuntimeClass* requested,
                                      UINT* schema)
{
    CRuntimeClass* cls = nullptr;
    UINT fileSchema = 0;
    if (newClass)
    {
        WORD wSchema, length;
        *this >> wSchema >> length;
        if (length == 0 || length > kMaxClassName)
            Fail(CArchiveException::badClass);
        char name[kMaxClassName + 1];
        ReadExact(name, length);
        name[length] = 0;
        cls = CRuntimeClass::FromName(name);
        if (!cls || cls->m_wSchema == 0xFFFF)
            Fail(CArchiveException::badClass);
        fileSchema = wSchema;
        // A class of schema 3 without the versionable flag rejects data of schema 2; with the flag
        // it is accepted, and Serialize can get the 2 from GetObjectSchema.
        UINT own = cls->m_wSchema & ~VERSIONABLE_SCHEMA;
        if (own != fileSchema && !(cls->m_wSchema & VERSIONABLE_SCHEMA))
            Fail(CArchiveException::badSchema);
        ObjectTable::Item item;
        item.cls = cls;
        item.schema = fileSchema;
        m_objects->loaded.push_back(item);
    }
    else
    {
        // The number must name a class item; filler, object and emptied slots all have a null cls.
        if (index == 0 || index >= m_objects->loaded.size() || !m_objects->loaded[index].cls ||
            m_objects->loaded[index].object)
            Fail(CArchiveException::badIndex);
        cls = m_objects->loaded[index].cls;
        fileSchema = m_objects->loaded[index].schema;
    }
    if (requested && !cls->IsDerivedFrom(requested))
        Fail(CArchiveException::badClass);
    if (schema)
        *schema = fileSchema;
    return cls;
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema)
{
    CheckLoading();
    Tag tag = ReadTag(*this);
    if (!tag.newClass && !tag.isClass)
        Fail(CArchiveException::badIndex);
    return ClassFromTag(tag.newClass, tag.index, requested, schema);
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    CheckLoading();
    Tag tag = ReadTag(*this);
    if (tag.isNull)
        return nullptr;
    if (!tag.newClass && !tag.isClass)
    {
        // Class items and slots emptied after a failed load have no object and are rejected.
        if (tag.index == 0 || tag.index >= m_objects->loaded.size() ||
            !m_objects->loaded[tag.index].object)
            Fail(CArchiveException::badIndex);
        ObjectTable::Item& item = m_objects->loaded[tag.index];
        if (requested && !item.object->IsKindOf(requested))
            Fail(CArchiveException::badClass);
        item.referenced = true;
        return item.object;
    }

    UINT fileSchema = 0;
    CRuntimeClass* cls = ClassFromTag(tag.newClass, tag.index, requested, &fileSchema);
    CObject* object = cls->CreateObject();
    if (!object)
        Fail(CArchiveException::badClass);
    // The slot is kept as an index because nested reads grow the vector and may move its items.
    size_t slot = m_objects->loaded.size();
    ObjectTable::Item item;
    item.object = object;
    // Added before Serialize, so references back to this object resolve and the items inside it
    // get the numbers the writer gave them.
    m_objects->loaded.push_back(item);
    // Nested objects load through this same function and set their own schema, so the outer value
    // is put back afterwards, on failure as well.
    UINT savedSchema = m_nObjectSchema;
    m_nObjectSchema = fileSchema;
    try
    {
        object->Serialize(*this);
    }
    catch (...)
    {
        m_nObjectSchema = savedSchema;
        // Freed unless a pointer to it has already been handed out.
        if (!m_objects->loaded[slot].referenced)
        {
            // Emptied before the delete, so a later reference to this number fails with badIndex
            // instead of returning a freed object.
            m_objects->loaded[slot].object = nullptr;
            delete object;
        }
        throw;
    }
    m_nObjectSchema = savedSchema;
    return object;
}

void CArchive::SerializeClass(const CRuntimeClass* runtimeClass)
{
    // When loading, the class found must be runtimeClass or derived from it, otherwise this
    // throws.
    if (IsStoring())
        WriteClass(runtimeClass);
    else
        ReadClass(runtimeClass);
}

UINT CArchive::GetObjectSchema()
{
    // Answers once per object: the value is reset to UINT(-1), so Serialize should keep the result
    // if it needs it twice.
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return schema;
}

CArchive& operator<<(CArchive& ar, const CObject* object)
{
    ar.WriteObject(object);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& object)
{
    // No class is requested, so any object type is accepted, and a stored null comes back as a
    // null pointer. AfxReadObject is the form that checks the type.
    object = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& object)
{
    object = ar.ReadObject(nullptr);
    return ar;
}

CObject* AfxReadObject(CArchive& ar, const CRuntimeClass* requested)
{
    return ar.ReadObject(requested);
}
