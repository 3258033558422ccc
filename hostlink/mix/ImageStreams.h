// The depth (ZBF) and coverage (ABF) images in a file or in shared memory:
// a 12-byte file header ("ZBFF" or "ABFF", the version, the info header's
// size 22), a 22-byte info header (width, height, a 16-bit record size or
// extra-block size, three 32-bit values carried through), then the depth
// records (ZBF: 8 bytes each, row after row) or the extra block (ABF).
#pragma once

#include "hostlink/comm/WireCodec.h"
#include "hostlink/mix/FileMapStream.h"
#include "hostlink/mix/MixObjects.h"

#include <cstdint>
#include <cstring>

namespace mix
{
/// One depth record: depth, colour and transparency (255 - alpha).
struct ZBF_Pixel
{
    float depth = 0.0f;
    std::uint8_t red = 0, green = 0, blue = 0, transparency = 0;
};

class ImageStream : public FileMapStream
{
public:
    enum Error : int
    {
        InvalidImage = 7,
        InvalidFile = 8,
        BadRect = 9,
    };
    static constexpr std::uint32_t kFileHeaderBytes = 12;
    static constexpr std::uint32_t kInfoHeaderBytes = 22;
    static constexpr std::uint32_t kRecordsAt = kFileHeaderBytes + kInfoHeaderBytes;
    static constexpr std::uint32_t kZbfRecordBytes = 8;

    /// Opens (modes 0 and 2: reads and checks the headers) or makes the
    /// image; an image whose size does not fit its mapping or file is
    /// refused with 7.
    int Create() override;
    const char* ErrorText(int error) const override;
    /// How a file is read from then on: any version, an info header of 22
    /// bytes or more (the rest is passed over), at least one pixel a row
    /// and column and at least 8 bytes a record, all inside the file.
    void AcceptLongerHeaders() { m_Lenient = true; }

    /// Seeks to record (x, y); false outside the image.
    virtual bool SeekToPixel(int x, int y);
    virtual int ReadHeaders();
    virtual bool AfterReading() { return true; }
    virtual void FillHeaders();
    /// A run of `count` records from (x, y): 2 when it leaves the image
    /// (nothing is moved), else the stream's result.
    virtual int ReadPixels(void* buffer, int x, int y, int count);
    virtual int WritePixels(const void* buffer, int x, int y, int count);

    /// One record at the position, which moves past it.
    bool WriteRecord(const ZBF_Pixel& pixel)
    {
        unsigned char* at = Reach(kZbfRecordBytes);
        if (!at)
            return false;
        // Put together apart from the view, then stored at once.
        std::uint32_t bits;
        std::memcpy(&bits, &pixel.depth, 4);
        const unsigned char record[kZbfRecordBytes] = {static_cast<unsigned char>(bits),
                                                       static_cast<unsigned char>(bits >> 8),
                                                       static_cast<unsigned char>(bits >> 16),
                                                       static_cast<unsigned char>(bits >> 24),
                                                       pixel.red,
                                                       pixel.green,
                                                       pixel.blue,
                                                       pixel.transparency};
        std::memcpy(at, record, kZbfRecordBytes);
        m_Position += kZbfRecordBytes;
        return true;
    }
    bool ReadRecord(ZBF_Pixel& pixel)
    {
        const unsigned char* at = Reach(kZbfRecordBytes);
        if (!at)
            return false;
        unsigned char record[kZbfRecordBytes];
        std::memcpy(record, at, kZbfRecordBytes);
        pixel.depth = comm::LoadFloat(record);
        pixel.red = record[4];
        pixel.green = record[5];
        pixel.blue = record[6];
        pixel.transparency = record[7];
        m_Position += kZbfRecordBytes;
        return true;
    }
    /// The bytes of a run of `count` records from the position, brought
    /// into the view, when they span at most one granule of the mapping
    /// (null, nothing changed, when they span more; null, the failed state
    /// set, when they lie past the mapping's end). The position stays.
    unsigned char* RunAt(std::uint32_t count)
    {
        const std::uint64_t bytes = std::uint64_t(count) * kZbfRecordBytes;
        return bytes <= Granularity() ? Reach(std::uint32_t(bytes)) : nullptr;
    }
    /// Moves the position past `count` records.
    void PassRecords(std::uint32_t count) { m_Position += count * kZbfRecordBytes; }
    /// Writes the file header at 0 and the info header at 12.
    bool WriteFileHeader();
    bool WriteInfoHeader();
    /// Width, height, sizes, the three values, version and names.
    void FillInfo(Image_Info& info) const;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int RecordSize() const { return m_RecordSize; }
    std::uint32_t Value(int i) const { return m_Values[i]; }
    int ExtraBlockSize() const { return m_ExtraBlockSize; }

protected:
    ImageStream(const Image_Info& info, int openMode, const char* magic, int version);

    /// The 16-bit field of the info header: the record size, or for
    /// coverage images the extra block's size.
    virtual std::uint16_t SizeField() const = 0;
    virtual void TakeSizeField(std::uint16_t value) = 0;

    unsigned char m_FileHeader[kFileHeaderBytes] = {};
    unsigned char m_InfoHeader[kInfoHeaderBytes] = {};
    int m_Width;
    int m_Height;
    int m_RecordSize;
    std::uint32_t m_Values[3];
    int m_Version;
    int m_ExtraBlockSize;
    std::uint64_t m_DataSize;
    std::uint64_t m_RecordsAt = kRecordsAt;

private:
    /// The version, sizes and values a file's headers hold.
    void TakeInfoHeader();
    /// False when the file's header breaks the lenient reading's rules.
    bool TakeLongerHeader();
    bool m_Lenient = false;
    const char* m_Magic;
    int m_ExpectedVersion;
};

/// A depth image: colour and depth per pixel.
class ZBF_ImageStream : public ImageStream
{
public:
    ZBF_ImageStream(const Image_Info& info, int openMode);
    const char* ErrorText(int error) const override;

protected:
    std::uint16_t SizeField() const override { return std::uint16_t(m_RecordSize); }
    void TakeSizeField(std::uint16_t value) override { m_RecordSize = value; }
};

/// A coverage image: no records, the packed scene globals as extra block.
class ABF_ImageStream : public ImageStream
{
public:
    ABF_ImageStream(const Image_Info& info, int openMode);
    const char* ErrorText(int error) const override;

protected:
    /// Only the low 16 bits of a larger block fit the field.
    std::uint16_t SizeField() const override { return std::uint16_t(m_ExtraBlockSize); }
    void TakeSizeField(std::uint16_t value) override { m_ExtraBlockSize = value; }
};

/// The bit pattern the application writes as its header values.
void FillApplicationValues(Image_Info& info);
} // namespace mix
