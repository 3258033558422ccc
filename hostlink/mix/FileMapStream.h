// FileMapStream: a sequential stream over a file mapping (named shared
// memory or a file) that maps a sliding window of twice the allocation
// granularity at a time.
//
// Items are little-endian without padding. An item, string or block that
// would reach past the end of the mapping is neither read nor written: the
// position stays, the target keeps its value, and the stream's failed
// state is set for its writer or reader to check.
//
// The stream over a mapping, a view of twice the allocation granularity that slides to the bytes
// asked for; little-endian items, strings as their length with the NUL, blocks in pieces. An item
// that would reach past the end is neither read nor written and sets the stream's failed state,
// which writers check: a payload that did not fit is never sent. A mapping is used at most at the
// size it really holds (`VirtualQuery` of a whole view), whatever size its maker claims.
#pragma once

#include <cstdint>
#include <memory>

namespace mix
{
/// An owned C string (null stands for no string).
using CString = std::unique_ptr<char[]>;
/// A copy of `text`, or null for null.
CString CopyOf(const char* text);

/// A sequential stream with numbered errors.
class GenericStream
{
public:
    enum Error : int
    {
        NoError = 0,
        GenericError = 1,
        InvalidSettings = 2,
        NoMemory = 3,
    };

    virtual ~GenericStream() = default;

    virtual int Create() = 0;
    /// origin 0: from the start; 1: from the position; 2: back from the
    /// end. The position stays within 0 .. size. Returns it.
    virtual std::uint32_t Seek(std::int64_t offset, int origin);
    virtual const char* ErrorText(int error) const;
    virtual void Flush() = 0;

    virtual bool WriteString(const char* text) = 0;
    virtual bool WriteByte(std::uint8_t value) = 0;
    virtual bool WriteInt16(std::int16_t value) = 0;
    virtual bool WriteInt32(std::int32_t value) = 0;
    virtual bool WriteFloat(float value) = 0;
    virtual bool WriteDouble(double value) = 0;
    /// Null (length 0 or -1) leaves `text` as it was.
    virtual bool ReadString(CString& text) = 0;
    virtual bool ReadByte(std::uint8_t& value) = 0;
    virtual bool ReadInt16(std::int16_t& value) = 0;
    virtual bool ReadInt32(std::int32_t& value) = 0;
    virtual bool ReadFloat(float& value) = 0;
    virtual bool ReadDouble(double& value) = 0;
    virtual bool WriteBlock(const void* bytes, std::uint32_t count) = 0;
    virtual bool ReadBlock(void* bytes, std::uint32_t count) = 0;
    virtual void SetFileName(const char* name) = 0;

    std::uint32_t Position() const { return m_Position; }
    std::uint32_t Size() const { return m_MapSize; }
    /// Bytes from the position to the end.
    std::uint32_t Left() const { return m_MapSize - m_Position; }
    /// Set by an item that did not fit and by a refused read; stays until
    /// cleared.
    bool Failed() const { return m_Failed; }
    void ClearFailed() { m_Failed = false; }
    void SetFailed() { m_Failed = true; }

protected:
    std::uint32_t m_Position = 0;
    std::uint32_t m_MapSize = 0;
    bool m_Failed = false;
};

class FileMapStream : public GenericStream
{
public:
    enum Error : int
    {
        BadFile = 4,
        InvalidMapping = 5,
        InvalidOpenMode = 6,
    };
    enum OpenMode : int
    {
        /// An existing file, read and written; others may read it.
        OpenFile = 0,
        /// Memory created or joined by name.
        Memory = 1,
        /// An existing named mapping.
        OpenShared = 2,
        /// A named mapping made anew.
        CreateShared = 3,
        /// A new file (fails when it exists).
        CreateFile = 4,
        /// A file made anew, replacing one that exists.
        ReplaceFile = 5,
        /// An existing file, read only; others may read it too. Nothing is
        /// written through it.
        ReadOnlyFile = 6,
    };

    /// Only stores its arguments; `Create` opens.
    FileMapStream(const char* fileName, int openMode, std::uint32_t mapSize,
                  const char* mappingName);
    ~FileMapStream() override;
    FileMapStream(const FileMapStream&) = delete;
    FileMapStream& operator=(const FileMapStream&) = delete;

    /// Opens or makes the file and the mapping and maps the first view.
    /// A named mapping that holds less than the size asked for is used at
    /// its own size.
    int Create() override;
    const char* ErrorText(int error) const override;
    void Flush() override;

    bool WriteString(const char* text) override;
    bool WriteByte(std::uint8_t value) override;
    bool WriteInt16(std::int16_t value) override;
    bool WriteInt32(std::int32_t value) override;
    bool WriteFloat(float value) override;
    bool WriteDouble(double value) override;
    bool ReadString(CString& text) override;
    bool ReadByte(std::uint8_t& value) override;
    bool ReadInt16(std::int16_t& value) override;
    bool ReadInt32(std::int32_t& value) override;
    bool ReadFloat(float& value) override;
    bool ReadDouble(double& value) override;
    bool WriteBlock(const void* bytes, std::uint32_t count) override;
    bool ReadBlock(void* bytes, std::uint32_t count) override;
    void SetFileName(const char* name) override;

    /// Lengths scaled by the unit scale of the writer and of the reader.
    bool WriteScaled(float value);
    bool ReadScaled(float& value);
    /// The unit scale of this side; the unit system's at construction.
    double UnitScale() const { return m_UnitScale; }
    void SetUnitScale(double scale) { m_UnitScale = scale; }

    const char* StreamName() const { return m_pStreamName.get(); }
    const char* FileName() const { return m_pFileName.get(); }
    int OpenModeOf() const { return m_OpenMode; }
    /// An existing file opened (OpenFile or ReadOnlyFile).
    bool OpensFile() const { return m_OpenMode == OpenFile || m_OpenMode == ReadOnlyFile; }
    /// Writes are refused (failed state set): the mapping is read-only.
    bool ReadOnly() const { return m_OpenMode == ReadOnlyFile; }
    std::uint32_t ViewOrigin() const { return m_dwOrigin; }
    std::uint32_t ViewSize() const { return m_dwSize; }
    /// The mapped view: the bytes from ViewOrigin(), ViewSize() long.
    unsigned char* View() const { return m_pView; }
    /// The address of `count` bytes from the position, brought into the
    /// view; null (failed state set) when they do not fit it or the mapping.
    /// The position stays.
    unsigned char* BytesAt(std::uint32_t count) { return Reach(count); }
    std::uint32_t Granularity() const { return m_Granularity; }

protected:
    /// Brings bytes position .. position + count - 1 into the view; the
    /// address of the first, or null (failed state set) when they lie past
    /// the end or cannot be mapped.
    unsigned char* Reach(std::uint32_t count)
    {
        const std::uint64_t end = std::uint64_t(m_Position) + count;
        if (m_pView && m_Position >= m_dwOrigin && end <= std::uint64_t(m_dwOrigin) + m_dwSize)
            return m_pView + (m_Position - m_dwOrigin);
        return Slide(count);
    }

private:
    /// Reach for bytes outside the view: moves it.
    unsigned char* Slide(std::uint32_t count);
    int InitFileMapping();
    /// The access of a view: read only, or read and write.
    std::uint32_t ViewAccess() const;
    int Map();
    void Unmap();
    bool Put(const void* bytes, std::uint32_t count);
    /// Runs `copy`(address, bytes done, piece) over the views that `count`
    /// bytes from the position cross.
    template <class Copy> bool InPieces(std::uint32_t count, Copy copy);
    bool Take(void* bytes, std::uint32_t count);

    CString m_pStreamName;
    CString m_pFileName;
    std::uint32_t m_dwOrigin = 0;
    std::uint32_t m_dwSize = 0;
    unsigned char* m_pView = nullptr;
    void* m_hFile;
    void* m_hFileMap = nullptr;
    std::uint32_t m_Granularity = 0;
    int m_OpenMode;
    double m_UnitScale;
};
} // namespace mix
