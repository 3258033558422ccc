/*
 * Reads and writes typed values through a window that slides over a Windows file mapping, backed
 * by a disk file, the paging file or a mapping shared by name. Create has to succeed first: it
 * opens the file if the mode has one, makes or opens the mapping, trims the size to what is really
 * there and maps the first window. Single values go through Put and Take, blocks and strings
 * through InPieces, which copies window by window. They share one position, moved only past bytes
 * already copied, and a failed flag that nothing here clears. Slide moves the window to the
 * position.
 */
#include "hostlink/mix/FileMapStream.h"

#include "hostlink/comm/WireCodec.h"
#include "hostlink/mix/MixLog.h"

#include "base/GSUSInfo.h"
#include "platform/filemap.h"
#include "platform/kernel.h"

#include <algorithm>
#include <cstring>

namespace mix
{
namespace
{
/// The bytes of a view's window: twice the allocation granularity.
constexpr std::uint32_t kViewGranules = 2;

// Stands in for a null name in the log calls, since formatting a null pointer with %s is
// undefined.
const char* Shown(const char* text)
{
    return text ? text : "(null)";
}
} // namespace

// A null text gives an empty pointer, not an empty string, so that a stream without a mapping name
// later asks Windows for an unnamed mapping.
CString CopyOf(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    CString copy(new char[n]);
    std::memcpy(copy.get(), text, n);
    return copy;
}

// Origin 1 counts from the position and 2 backwards from the end; other values count from the
// start. With 100 bytes, Seek(10, 2) goes to 90 and Seek(-5, 0) to 0. The sum is made in 64 bits
// so that it can't wrap before it is clamped. The window isn't moved here.
std::uint32_t GenericStream::Seek(std::int64_t offset, int origin)
{
    std::int64_t to = offset;
    if (origin == 1)
        to = std::int64_t(m_Position) + offset;
    else if (origin == 2)
        to = std::int64_t(m_MapSize) - offset;
    m_Position = std::uint32_t(std::clamp<std::int64_t>(to, 0, m_MapSize));
    return m_Position;
}

const char* GenericStream::ErrorText(int error) const
{
    switch (error)
    {
    case NoError:
        return "";
    case GenericError:
        return "Generic Error";
    case InvalidSettings:
        return "Invalid settings specified";
    case NoMemory:
        return "No memory";
    default:
        return "Unknown error";
    }
}

// Opens nothing; that is left to Create. The unit scale is read once, so a later change of it
// doesn't reach a stream that already exists.
FileMapStream::FileMapStream(const char* fileName, int openMode, std::uint32_t mapSize,
                             const char* mappingName)
    : m_pStreamName(CopyOf(mappingName)), m_pFileName(CopyOf(fileName)),
      m_hFile(INVALID_HANDLE_VALUE), m_OpenMode(openMode), m_UnitScale(GSUSInfo::Scale())
{
    m_MapSize = mapSize;
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    // Windows maps views only at offsets that are multiples of this granularity, so Slide rounds
    // its origins down to it.
    m_Granularity = si.dwAllocationGranularity;
}

// The two handles have different empty values: CreateFileMapping fails with null, CreateFile with
// INVALID_HANDLE_VALUE. This also releases whatever a failed Create had opened.
FileMapStream::~FileMapStream()
{
    MIX_LOG(kLogFileMap, "FileMapStream::~FileMapStream() m_pStreamName = %s m_pFileName = %s ",
            Shown(m_pStreamName.get()), Shown(m_pFileName.get()));
    Unmap();
    if (m_hFileMap)
        CloseHandle(m_hFileMap);
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

// Handles the codes of file mappings and leaves the rest to the base class.
const char* FileMapStream::ErrorText(int error) const
{
    switch (error)
    {
    case BadFile:
        return "Bad file or file name";
    case InvalidMapping:
        return "Error in file mapping";
    case InvalidOpenMode:
        return "Invalid open mode";
    default:
        return GenericStream::ErrorText(error);
    }
}

int FileMapStream::Create()
{
    MIX_LOG(kLogFileMap, "FileMapStream::Create()");
    int res = NoError;
    switch (m_OpenMode)
    {
    case OpenFile:
    case ReadOnlyFile:
    case CreateFile:
    case ReplaceFile:
    {
        if (!m_pFileName)
        {
            res = BadFile;
            break;
        }
        // The result needs no check: if the old file is still there, CREATE_NEW below fails and
        // Create returns BadFile.
        if (m_OpenMode == ReplaceFile)
            DeleteFileA(m_pFileName.get());
        const DWORD disposition = OpensFile() ? OPEN_EXISTING : CREATE_NEW;
        const DWORD share = OpensFile() ? FILE_SHARE_READ : 0;
        const DWORD access = ReadOnly() ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        m_hFile = CreateFileA(m_pFileName.get(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_hFile == INVALID_HANDLE_VALUE)
        {
            MIX_LOG(kLogFileMap, "if(m_hFile == INVALID_HANDLE_VALUE)");
            res = BadFile;
            break;
        }
        if (OpensFile())
        {
            LARGE_INTEGER size{};
            // Positions and sizes are 32 bits wide, so a larger file is refused rather than cut.
            if (!GetFileSizeEx(m_hFile, &size) || size.QuadPart > 0xFFFFFFFFll)
            {
                res = BadFile;
                break;
            }
            m_MapSize = std::uint32_t(size.QuadPart);
        }
        if (!m_MapSize)
        {
            MIX_LOG(kLogFileMap, "if(!m_MapSize)");
            res = InvalidOpenMode;
        }
        break;
    }
    // No file is opened here, so m_hFile stays INVALID_HANDLE_VALUE, which makes CreateFileMapping
    // use the paging file.
    case Memory:
    case OpenShared:
    case CreateShared:
        if (!m_MapSize)
        {
            MIX_LOG(kLogFileMap, "if(!m_MapSize)");
            res = InvalidOpenMode;
        }
        break;
    default:
        MIX_LOG(kLogFileMap,
                "FileMapStream::Create failed returns GenericStream::InvalidSettings - %s",
                ErrorText(InvalidSettings));
        return InvalidSettings;
    }
    if (res == NoError)
        res = InitFileMapping();
    if (res != NoError)
    {
        MIX_LOG(kLogFileMap, "if(res!=GenericStream::NoError)");
        MIX_LOG(kLogFileMap, "FileMapStream::Create failed returns %s", ErrorText(res));
        return res;
    }
    m_dwOrigin = 0;
    // Asks for a full window; Map cuts it down when the mapping is smaller.
    m_dwSize = kViewGranules * m_Granularity;
    m_Position = 0;
    return Map();
}

// OpenShared only opens a mapping that exists. CreateShared looks for one just to log it, then
// closes that handle and creates; if another process still holds the name, CreateFileMapping hands
// back the existing mapping with its old size.
int FileMapStream::InitFileMapping()
{
    const char* name = m_pStreamName.get();
    if (m_OpenMode == OpenShared || m_OpenMode == CreateShared)
    {
        m_hFileMap = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        if (m_OpenMode == CreateShared && m_hFileMap)
        {
            MIX_LOG(
                kLogFileMap,
                "FileMapStream::InitFileMapping CreateShared file with this name already exist, "
                "it's size %u",
                m_MapSize);
            if (!CloseHandle(m_hFileMap))
                MIX_LOG(kLogFileMap, "CloseHandle(m_hFileMap{%p}) failed", m_hFileMap);
            m_hFileMap = nullptr;
        }
    }
    if (m_OpenMode != OpenShared)
    {
        m_hFileMap = CreateFileMappingA(
            m_hFile, nullptr, ReadOnly() ? PAGE_READONLY : PAGE_READWRITE, 0, m_MapSize, name);
        MIX_LOG(kLogFileMap,
                "FileMapStream::InitFileMapping m_hFileMap(%p)  = "
                "CreateFileMapping(m_hFile(%p),NULL,%s,0,m_MapSize,m_pStreamName (%s))",
                m_hFileMap, m_hFile, ReadOnly() ? "PAGE_READONLY" : "PAGE_READWRITE", Shown(name));
        if (!m_hFileMap && m_OpenMode == CreateShared)
            MIX_LOG(kLogFileMap, "FileMapStream::InitFileMapping CreateShared failed");
    }
    if (!m_hFileMap)
    {
        MIX_LOG(
            kLogFileMap,
            "FileMapStream::InitFileMapping m_hFileMap = 0, returns FileMapStream::InvalidMapping");
        return InvalidMapping;
    }
    // A mapping made by somebody else may hold less than was asked for: the
    // stream never reaches past what it really holds.
    if (void* whole = MapViewOfFile(m_hFileMap, ViewAccess(), 0, 0, 0))
    {
        MEMORY_BASIC_INFORMATION info{};
        // RegionSize is in whole pages. Asking for 10000 bytes of a mapping that holds 4096 leaves
        // 4096, while asking for 3000 stays at 3000.
        if (VirtualQuery(whole, &info, sizeof info) == sizeof info)
            m_MapSize = std::uint32_t(std::min<std::uint64_t>(m_MapSize, info.RegionSize));
        UnmapViewOfFile(whole);
    }
    else
        return InvalidMapping;
    return NoError;
}

// Maps m_dwSize bytes at m_dwOrigin. The origin must not lie past m_MapSize, or the unsigned
// subtraction wraps, and an older view must be unmapped first, because m_pView is overwritten.
int FileMapStream::Map()
{
    if (!m_hFileMap)
    {
        MIX_LOG(kLogFileMap, "if(m_hFileMap)");
        MIX_LOG(kLogFileMap, "FileMapStream::Map() failed returns %s", ErrorText(InvalidMapping));
        return InvalidMapping;
    }
    // A view may not run past the mapping: with 150000 bytes and origin 131072, a window of 131072
    // is cut to 18928. The cut stays in m_dwSize, so Slide sets the full size again each time.
    m_dwSize = std::min(m_dwSize, m_MapSize - m_dwOrigin);
    m_pView = static_cast<unsigned char*>(
        MapViewOfFile(m_hFileMap, ViewAccess(), 0, m_dwOrigin, m_dwSize));
    MIX_LOG(kLogFileMap,
            "FileMapStream::Map m_pView{%p} = "
            "MapViewOfFile(m_hFileMap{%p},%s,0,m_dwOrigin{%u},m_dwSize{%u})",
            static_cast<void*>(m_pView), m_hFileMap,
            ReadOnly() ? "FILE_MAP_READ" : "FILE_MAP_WRITE", m_dwOrigin, m_dwSize);
    if (!m_pView)
    {
        MIX_LOG(kLogFileMap, "if(m_pView == NULL)");
        MIX_LOG(kLogFileMap, "m_MapSize=%u", m_MapSize);
        MIX_LOG(kLogFileMap, "FileMapStream::Map() failed returns %s", ErrorText(InvalidMapping));
        return InvalidMapping;
    }
    return NoError;
}

void FileMapStream::Unmap()
{
    if (!m_pView)
        return;
    MIX_LOG(kLogFileMap, "FileMapStream::Unmap UnmapViewOfFile(m_pView{%p})",
            static_cast<void*>(m_pView));
    if (!UnmapViewOfFile(m_pView))
        MIX_LOG(kLogFileMap, "FileMapStream::Unmap return BOOL(%d)", 0);
    // Makes a second call harmless, as when the destructor follows a Slide that could not map.
    m_pView = nullptr;
}

std::uint32_t FileMapStream::ViewAccess() const
{
    return ReadOnly() ? FILE_MAP_READ : FILE_MAP_WRITE;
}

// Covers only the window mapped now, not those the stream has slid away from.
void FileMapStream::Flush()
{
    if (m_pView && !ReadOnly())
        FlushViewOfFile(m_pView, m_dwSize);
}

// Only stores the name; Create reads it when it opens the file.
void FileMapStream::SetFileName(const char* name)
{
    m_pFileName = CopyOf(name);
}

// Returns the address of the position in a fresh window, or null with the failed flag set. With a
// granularity of 65536, position 70000 gives origin 65536 and an address 4464 bytes into the view.
// The position lies in the window's first granule, so at least one more granule follows it unless
// the mapping ends sooner; longer runs must go through InPieces.
unsigned char* FileMapStream::Slide(std::uint32_t count)
{
    // Added in 64 bits, as a large count could wrap 32 bits and pass the check.
    const std::uint64_t end = std::uint64_t(m_Position) + count;
    if (end > m_MapSize || !m_hFileMap)
    {
        m_Failed = true;
        return nullptr;
    }
    Unmap();
    m_dwOrigin = m_Position / m_Granularity * m_Granularity;
    m_dwSize = kViewGranules * m_Granularity;
    if (Map() != NoError || end > std::uint64_t(m_dwOrigin) + m_dwSize)
    {
        m_Failed = true;
        return nullptr;
    }
    return m_pView + (m_Position - m_dwOrigin);
}

bool FileMapStream::Put(const void* bytes, std::uint32_t count)
{
    // Refused before any copy, because writing to a view mapped for reading faults.
    if (ReadOnly())
    {
        m_Failed = true;
        return false;
    }
    unsigned char* at = Reach(count);
    if (!at)
        return false;
    std::memcpy(at, bytes, count);
    m_Position += count;
    return true;
}

bool FileMapStream::Take(void* bytes, std::uint32_t count)
{
    const unsigned char* at = Reach(count);
    if (!at)
        return false;
    std::memcpy(bytes, at, count);
    m_Position += count;
    return true;
}

bool FileMapStream::WriteByte(std::uint8_t value)
{
    return Put(&value, 1);
}

// Stores the low byte first: 0x1234 becomes 34 12. ReadInt16 joins the bytes in the same order.
bool FileMapStream::WriteInt16(std::int16_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value),
                                static_cast<unsigned char>(std::uint16_t(value) >> 8)};
    return Put(b, 2);
}

bool FileMapStream::WriteInt32(std::int32_t value)
{
    unsigned char b[4];
    comm::StoreInt32(b, value);
    return Put(b, 4);
}

bool FileMapStream::WriteFloat(float value)
{
    unsigned char b[4];
    comm::StoreFloat(b, value);
    return Put(b, 4);
}

bool FileMapStream::WriteDouble(double value)
{
    unsigned char b[8];
    comm::StoreDouble(b, value);
    return Put(b, 8);
}

bool FileMapStream::ReadByte(std::uint8_t& value)
{
    return Take(&value, 1);
}

bool FileMapStream::ReadInt16(std::int16_t& value)
{
    unsigned char b[2];
    // As in the other typed reads, the caller's value is left untouched when the bytes can't be
    // had.
    if (!Take(b, 2))
        return false;
    value = std::int16_t(std::uint16_t(b[0] | b[1] << 8));
    return true;
}

bool FileMapStream::ReadInt32(std::int32_t& value)
{
    unsigned char b[4];
    if (!Take(b, 4))
        return false;
    value = comm::LoadInt32(b);
    return true;
}

bool FileMapStream::ReadFloat(float& value)
{
    unsigned char b[4];
    if (!Take(b, 4))
        return false;
    value = comm::LoadFloat(b);
    return true;
}

bool FileMapStream::ReadDouble(double& value)
{
    unsigned char b[8];
    if (!Take(b, 8))
        return false;
    value = comm::LoadDouble(b);
    return true;
}

// Stores the value times the unit scale, and ReadScaled divides by its own stream's scale: at
// scale 100, 1.5 is stored as 150.
bool FileMapStream::WriteScaled(float value)
{
    return WriteFloat(float(value * m_UnitScale));
}

bool FileMapStream::ReadScaled(float& value)
{
    float stored;
    if (!ReadFloat(stored))
        return false;
    value = float(stored / m_UnitScale);
    return true;
}

// Writes a length that counts the terminator, then the text with it: "abc" takes 4 + 4 bytes. An
// empty string has length 1, which keeps it apart from null, written as a bare 0.
bool FileMapStream::WriteString(const char* text)
{
    if (!text)
        return WriteInt32(0);
    const std::size_t n = std::strlen(text) + 1;
    // Checked for both parts together, so that no length is left behind without its text.
    if (std::uint64_t(n) + 4 > Left())
    {
        m_Failed = true;
        return false;
    }
    return WriteInt32(std::int32_t(n)) && WriteBlock(text, std::uint32_t(n));
}

bool FileMapStream::ReadString(CString& text)
{
    std::int32_t n = 0;
    if (!ReadInt32(n))
        return false;
    // Both lengths mean no text: the read succeeds and the caller's string keeps what it held.
    if (n == 0 || n == -1)
        return true;
    if (n < 0)
    {
        m_Failed = true;
        return false;
    }
    // A length beyond the mapping is cut to what it holds, and the reader
    // hears of it through the failed state.
    std::uint32_t count = std::uint32_t(n);
    if (count > Left())
    {
        count = Left();
        m_Failed = true;
    }
    // One byte more than is read, so the result is terminated even if the stored bytes are not.
    CString read(new char[std::size_t(count) + 1]);
    if (!ReadBlock(read.get(), count))
        return false;
    read[count] = '\0';
    text = std::move(read);
    // A cut text is still handed over, but with false: a length of 100 with 40 bytes left gives 40
    // characters. An earlier failure of the stream also makes this false.
    return !m_Failed;
}

template <class Copy> bool FileMapStream::InPieces(std::uint32_t count, Copy copy)
{
    // All or nothing: a block that would leave the mapping is not begun.
    if (std::uint64_t(m_Position) + count > m_MapSize)
    {
        m_Failed = true;
        return false;
    }
    for (std::uint32_t done = 0; done < count;)
    {
        // One byte is enough to get a window that holds the position; the piece then takes all
        // that this window offers.
        unsigned char* at = Reach(1);
        if (!at)
            return false;
        // With a window of 131072 bytes at origin 0, 100000 bytes from position 60000 go as 71072
        // and then 28928 from the next window.
        const std::uint32_t piece =
            std::min<std::uint32_t>(count - done, m_dwOrigin + m_dwSize - m_Position);
        copy(at, done, piece);
        done += piece;
        m_Position += piece;
    }
    return true;
}

bool FileMapStream::WriteBlock(const void* bytes, std::uint32_t count)
{
    if (ReadOnly())
    {
        m_Failed = true;
        return false;
    }
    const auto* from = static_cast<const unsigned char*>(bytes);
    return InPieces(count, [from](unsigned char* at, std::uint32_t done, std::uint32_t piece)
                    { std::memcpy(at, from + done, piece); });
}

bool FileMapStream::ReadBlock(void* bytes, std::uint32_t count)
{
    auto* to = static_cast<unsigned char*>(bytes);
    return InPieces(count, [to](unsigned char* at, std::uint32_t done, std::uint32_t piece)
                    { std::memcpy(to + done, at, piece); });
}
} // namespace mix
