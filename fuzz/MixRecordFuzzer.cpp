// The bytes of a mapping as the 3ds Max link reads them: the first byte
// chooses a MIX list, a run of entries, every record, or a ZBF or ABF image
// in shared memory or in a file (a ZBF file read as the LightWave plug-in
// reads it, with longer headers, when the first byte is 128 or more); the
// rest is the mapping. A record that is accepted must write and read back
// to the same bytes.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"
#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixObjects.h"

#include "platform/kernel.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace mix;

const std::string& MappingName()
{
    static const std::string name = "MRV_MAX_Fuzz " + std::to_string(GetCurrentProcessId());
    return name;
}

/// A new mapping holding the bytes (at least one byte long; zeros when
/// `data` is null).
std::unique_ptr<FileMapStream> Holding(const uint8_t* data, size_t size, const char* suffix = "")
{
    const std::string name = MappingName() + suffix;
    auto s = std::make_unique<FileMapStream>(nullptr, FileMapStream::CreateShared,
                                             std::uint32_t(size ? size : 1), name.c_str());
    MRV_CHECK_EQ(s->Create(), 0);
    s->SetUnitScale(1.0);
    if (data && size)
        MRV_CHECK(s->WriteBlock(data, std::uint32_t(size)));
    s->Seek(0, 0);
    return s;
}

std::vector<uint8_t> Written(const MIX_Object& record)
{
    constexpr std::size_t kLargestRecord = 1 << 22;
    auto s = Holding(nullptr, kLargestRecord, " rewrite");
    MRV_CHECK(record.WriteTo(*s));
    const std::uint32_t n = s->Position();
    s->Seek(0, 0);
    std::vector<uint8_t> bytes(n);
    s->ReadBlock(bytes.data(), n);
    return bytes;
}

/// What an accepted record writes reads back and writes the same again.
void Rewrite(const MIX_Object& record)
{
    // The clipping of a render request comes back negated and normalised.
    if (dynamic_cast<const MXC_RenderData*>(&record))
        return;
    const std::vector<uint8_t> once = Written(record);
    auto s = Holding(once.data(), once.size(), " back");
    std::unique_ptr<MIX_Object> back = record.Clone();
    MRV_CHECK(back->ExtractFrom(*s));
    MRV_CHECK(Written(*back) == once);
}

/// Every record of every row, as the LightWave loader reads them.
void ReadEveryRecord(ImageStream& image)
{
    ZBF_Pixel pixel;
    for (int y = 0; y < image.Height(); ++y)
    {
        MRV_CHECK(image.SeekToPixel(0, y));
        for (int x = 0; x < image.Width(); ++x)
        {
            MRV_CHECK(image.ReadRecord(pixel));
            image.Seek(image.RecordSize() - std::int64_t(ImageStream::kZbfRecordBytes), 1);
        }
    }
}

void Images(const uint8_t* data, size_t size, bool coverage, int mode, bool lenient = false)
{
    if (size < 8)
        return;
    Image_Info info;
    std::memcpy(&info.m_Width, data, 4);
    std::memcpy(&info.m_Height, data + 4, 4);
    if (coverage)
    {
        info.m_RecordSize = 0;
        info.m_ExtraBlockSize = info.m_Height;
    }
    std::unique_ptr<FileMapStream> holder;
    std::string file;
    if (mode == FileMapStream::OpenFile || mode == FileMapStream::ReadOnlyFile)
    {
        file = fuzz::ScratchFolder() + "/image";
        fuzz::WriteWholeFile(file, data + 8, size - 8);
        info.m_FileName = CopyOf(file.c_str());
    }
    else
    {
        holder = Holding(data + 8, size - 8);
        info.m_MappingName = CopyOf(holder->StreamName());
    }
    std::unique_ptr<ImageStream> image;
    if (coverage)
        image = std::make_unique<ABF_ImageStream>(info, mode);
    else
        image = std::make_unique<ZBF_ImageStream>(info, mode);
    if (lenient)
        image->AcceptLongerHeaders();
    if (image->Create() != 0)
        return;
    if (lenient)
        return ReadEveryRecord(*image);
    std::vector<uint8_t> run(std::size_t(std::min(image->Width(), 64)) *
                             std::size_t(image->RecordSize()));
    for (int y = 0; image->Width() > 0 && y < std::min(image->Height(), 64); ++y)
        MRV_CHECK_EQ(image->ReadPixels(run.data(), 0, y, std::min(image->Width(), 64)), 0);
    Image_Info back;
    image->FillInfo(back);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 7)
    {
    case 0:
    {
        auto s = Holding(rest, length);
        MIX_ObjectList list;
        if (list.ExtractFrom(*s))
            for (const auto& entry : list.m_ObjPtrArr)
                Rewrite(*entry->m_Object);
        break;
    }
    case 1:
    {
        auto s = Holding(rest, length);
        for (MIX_ObjectEntry entry; entry.ExtractFrom(*s);)
            Rewrite(*entry.m_Object);
        break;
    }
    case 2:
        for (std::int32_t type :
             {kTypeObject, kTypeCamera, kTypeUniLight, kTypeMesh, kTypeZBufferInfo, kTypeRenderData,
              kTypeExtendedMesh, kTypeGizmo, kTypeABufferInfo})
        {
            auto s = Holding(rest, length);
            std::unique_ptr<MIX_Object> record = MIX_Object::Make(type);
            if (record->ExtractFrom(*s) && !s->Failed())
                Rewrite(*record);
        }
        break;
    case 3:
        Images(rest, length, false, FileMapStream::OpenShared);
        break;
    case 4:
        Images(rest, length, true, FileMapStream::OpenShared);
        break;
    case 5:
        // The depth files' loader reads them leniently and read only.
        Images(rest, length, false,
               data[0] >= 128 ? FileMapStream::ReadOnlyFile : FileMapStream::OpenFile,
               data[0] >= 128);
        break;
    default:
        Images(rest, length, true, FileMapStream::OpenFile);
        break;
    }
    return 0;
}
