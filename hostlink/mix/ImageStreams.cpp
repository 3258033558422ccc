/*
 * Makes, opens and checks images that are two headers followed by records or an extra block, and
 * moves runs of records through the base stream's sliding view. Create opens the mapping, then
 * either builds the headers in member buffers or reads and checks those already there. Built
 * headers reach the mapping only through WriteFileHeader and WriteInfoHeader. The derived classes
 * supply the magic, the version and the meaning of the 16-bit size field. Pixel access first sets
 * the shared position, which the block transfer then starts from.
 */
#include "hostlink/mix/ImageStreams.h"

#include "hostlink/comm/WireCodec.h"
#include "hostlink/mix/MixLog.h"

#include <cstring>

namespace mix
{
namespace
{
constexpr int kZbfVersion = 0;
constexpr int kAbfVersion = 1;
/// The largest image a stream can map.
constexpr std::uint64_t kLargestImage = 0xFFFFFFFFull;

std::uint32_t MapSizeOf(const Image_Info& info)
{
    const std::uint64_t size = info.DataSize();
    return size > kLargestImage ? 0 : std::uint32_t(size);
}
} // namespace

void FillApplicationValues(Image_Info& info)
{
    // The float bits are copied as they are; assigning -1e20f to an integer would convert it, and
    // it lies outside the integer's range.
    const float values[3] = {-1e20f, 0.0f, -1e20f};
    for (int i = 0; i < 3; ++i)
        std::memcpy(&info.m_Values[i], &values[i], 4);
}

// The magic is kept as a pointer, so it must outlive the stream, as the literals passed below do.
// m_Version may later be replaced by a file's own, while m_ExpectedVersion stays what headers are
// compared with.
ImageStream::ImageStream(const Image_Info& info, int openMode, const char* magic, int version)
    : FileMapStream(info.m_FileName.get(), openMode, MapSizeOf(info), info.m_MappingName.get()),
      m_Width(info.m_Width), m_Height(info.m_Height),
      m_RecordSize(info.m_RecordSize), m_Values{info.m_Values[0], info.m_Values[1],
                                                info.m_Values[2]},
      m_Version(version), m_ExtraBlockSize(info.m_ExtraBlockSize), m_DataSize(info.DataSize()),
      m_Magic(magic), m_ExpectedVersion(version)
{
}

const char* ImageStream::ErrorText(int error) const
{
    switch (error)
    {
    case InvalidImage:
        return "Invalid image";
    case BadRect:
        return "Bad Rect sizes specified";
    default:
        return FileMapStream::ErrorText(error);
    }
}

int ImageStream::Create()
{
    const bool reading = OpensFile() || OpenModeOf() == OpenShared;
    // MapSizeOf turned an oversized image into 0, so the full 64-bit size is tested here, before
    // anything is created.
    if (!reading && m_DataSize > kLargestImage)
        return InvalidImage;
    const int res = FileMapStream::Create();
    if (res != NoError)
        return res;
    if (!reading)
    {
        FillHeaders();
        return NoError;
    }
    return ReadHeaders();
}

int ImageStream::ReadHeaders()
{
    Seek(0, 0);
    if (!ReadBlock(m_FileHeader, kFileHeaderBytes) || !ReadBlock(m_InfoHeader, kInfoHeaderBytes))
        return InvalidImage;
    // Lenient reading waives the version but not the magic.
    if (std::memcmp(m_FileHeader, m_Magic, 4) != 0 ||
        (!m_Lenient && int(comm::LoadUInt32(m_FileHeader + 4)) != m_ExpectedVersion))
    {
        MIX_LOG(kLogFileMap, "ImageStream::ReadHeaders: not an image of this kind");
        return InvalidImage;
    }
    // Only files replace the sizes given at construction. For a shared mapping those sizes stay,
    // and are checked against the mapping below.
    if (OpensFile() && m_Lenient)
    {
        if (!TakeLongerHeader())
            return InvalidImage;
    }
    else if (OpensFile())
    {
        // A file says its own size; its info header is as long as it says.
        if (comm::LoadUInt32(m_FileHeader + 8) != kInfoHeaderBytes)
            return InvalidImage;
        TakeInfoHeader();
        if (m_Width < 0 || m_Height < 0)
            return InvalidImage;
        // A 640 by 480 image of 8-byte records without an extra block gives 34 + 2457600 = 2457634
        // bytes.
        m_DataSize =
            kRecordsAt +
            std::uint64_t(m_Width) * std::uint64_t(m_Height) * std::uint64_t(m_RecordSize) +
            std::uint64_t(m_ExtraBlockSize);
    }
    // The image must lie inside what holds it.
    if (m_Width < 0 || m_Height < 0 || m_RecordSize < 0 || m_DataSize > Size())
        return InvalidImage;
    return AfterReading() ? NoError : InvalidImage;
}

void ImageStream::TakeInfoHeader()
{
    m_Version = int(comm::LoadUInt32(m_FileHeader + 4));
    m_Width = int(comm::LoadUInt32(m_InfoHeader));
    m_Height = int(comm::LoadUInt32(m_InfoHeader + 4));
    // Low byte first; the derived class stores it as record size or extra-block size.
    TakeSizeField(std::uint16_t(m_InfoHeader[8] | m_InfoHeader[9] << 8));
    for (int i = 0; i < 3; ++i)
        m_Values[i] = comm::LoadUInt32(m_InfoHeader + 10 + 4 * i);
}

bool ImageStream::TakeLongerHeader()
{
    const std::uint32_t header = comm::LoadUInt32(m_FileHeader + 8);
    TakeInfoHeader();
    // The signs are tested first, since a negative size cast to 64 bits would become huge.
    if (header < kInfoHeaderBytes || m_Width < 1 || m_Height < 1 ||
        m_RecordSize < int(kZbfRecordBytes) ||
        std::uint64_t(m_Width) * std::uint64_t(m_Height) > Size()) // no overflow below
        return false;
    // An info header of 40 bytes puts the first record at 52, and SeekToPixel counts from there.
    m_RecordsAt = kFileHeaderBytes + std::uint64_t(header);
    m_DataSize = m_RecordsAt +
                 std::uint64_t(m_Width) * std::uint64_t(m_Height) * std::uint64_t(m_RecordSize);
    return true;
}

void ImageStream::FillHeaders()
{
    std::memcpy(m_FileHeader, m_Magic, 4);
    comm::StoreUInt32(m_FileHeader + 4, std::uint32_t(m_Version));
    comm::StoreUInt32(m_FileHeader + 8, kInfoHeaderBytes);
    comm::StoreUInt32(m_InfoHeader, std::uint32_t(m_Width));
    comm::StoreUInt32(m_InfoHeader + 4, std::uint32_t(m_Height));
    // A size of 70000 is stored as 4464, its low 16 bits.
    const std::uint16_t field = SizeField();
    m_InfoHeader[8] = static_cast<unsigned char>(field);
    m_InfoHeader[9] = static_cast<unsigned char>(field >> 8);
    for (int i = 0; i < 3; ++i)
        comm::StoreUInt32(m_InfoHeader + 10 + 4 * i, m_Values[i]);
}

bool ImageStream::WriteFileHeader()
{
    Seek(0, 0);
    return WriteBlock(m_FileHeader, kFileHeaderBytes);
}

bool ImageStream::WriteInfoHeader()
{
    Seek(kFileHeaderBytes, 0);
    return WriteBlock(m_InfoHeader, kInfoHeaderBytes);
}

bool ImageStream::SeekToPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return false;
    // With 100 records a row, 8 bytes each and records at 34, (3, 2) lies at 34 + 203 * 8 = 1658.
    const std::uint64_t at =
        m_RecordsAt + (std::uint64_t(x) + std::uint64_t(y) * std::uint64_t(m_Width)) *
                          std::uint64_t(m_RecordSize);
    // Seek would clamp a place past the end to the end, so it is refused here instead.
    if (at > Size())
        return false;
    Seek(std::int64_t(at), 0);
    return true;
}

int ImageStream::ReadPixels(void* buffer, int x, int y, int count)
{
    // A run stays within its row: at width 100 and x 98, a count of 2 passes and 3 is refused. The
    // sum is 64-bit so that a large count cannot overflow.
    if (count < 0 || std::int64_t(x) + count - 1 >= m_Width || !SeekToPixel(x, y))
        return InvalidSettings;
    const std::uint64_t bytes = std::uint64_t(count) * std::uint64_t(m_RecordSize);
    return ReadBlock(buffer, std::uint32_t(bytes)) ? NoError : GenericError;
}

int ImageStream::WritePixels(const void* buffer, int x, int y, int count)
{
    if (count < 0 || std::int64_t(x) + count - 1 >= m_Width || !SeekToPixel(x, y))
        return InvalidSettings;
    const std::uint64_t bytes = std::uint64_t(count) * std::uint64_t(m_RecordSize);
    return WriteBlock(buffer, std::uint32_t(bytes)) ? NoError : GenericError;
}

void ImageStream::FillInfo(Image_Info& info) const
{
    info.m_Width = m_Width;
    info.m_Height = m_Height;
    info.m_RecordSize = m_RecordSize;
    for (int i = 0; i < 3; ++i)
        info.m_Values[i] = m_Values[i];
    info.m_Version = m_Version;
    info.m_ExtraBlockSize = m_ExtraBlockSize;
    // The names are copies owned by `info`, so they stay valid after the stream is gone.
    info.m_MappingName = CopyOf(StreamName());
    info.m_FileName = CopyOf(FileName());
}

ZBF_ImageStream::ZBF_ImageStream(const Image_Info& info, int openMode)
    : ImageStream(info, openMode, "ZBFF", kZbfVersion)
{
}

const char* ZBF_ImageStream::ErrorText(int error) const
{
    return error == InvalidFile ? "File is not valid ZBF file" : ImageStream::ErrorText(error);
}

ABF_ImageStream::ABF_ImageStream(const Image_Info& info, int openMode)
    : ImageStream(info, openMode, "ABFF", kAbfVersion)
{
}

const char* ABF_ImageStream::ErrorText(int error) const
{
    return error == InvalidFile ? "File is not valid ABF file" : ImageStream::ErrorText(error);
}
} // namespace mix
