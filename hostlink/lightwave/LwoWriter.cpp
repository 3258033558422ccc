// Writing LWO2 object files. The bytes are gathered first and written in
// one go, so Layout is never handed a file cut short.
#include "hostlink/lightwave/LwoWriter.h"
#include "hostlink/lightwave/LightWaveLink.h"

#include "platform/fileapi.h"

#include <cstring>
#include <filesystem>

namespace lwlink
{
namespace
{
constexpr std::uint32_t kLargeIndex = 0xFF00;
constexpr std::uint32_t kLargeIndexMark = 0xFF000000u;
constexpr const char* kSurfaceTag = "Srf0001";
constexpr const char* kPlainName = "object";
constexpr std::size_t kFormSizeAt = 4;
constexpr std::size_t kChunkHead = 8;
constexpr std::uint32_t kLayerBytes = 18;
constexpr std::uint32_t kBoxBytes = 24;
constexpr std::uint32_t kSurfaceBytes = 54;
constexpr std::uint32_t kTriangleCorners = 3;
constexpr float kBoxHalf = 0.5f;
constexpr float kSurfaceGrey = 0.78f;

void PutU4(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}
} // namespace

void SanitizeItemName(std::string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == ':' || c == '/' || c == '\\' || c < 0x20 || c == 0x7F ||
            (c == ' ' && i > 0 && name[i - 1] == ']'))
            name[i] = '_';
    }
    if (name.empty() || name == "." || name == "..")
        name = kPlainName;
}

LwoWriter::LwoWriter(std::string& name) : m_handle(INVALID_HANDLE_VALUE)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(kTempFolder, error);
    std::filesystem::create_directory(folder, error); // an existing folder is fine
    SanitizeItemName(name);
    m_folder = folder.string();
    m_file = name + ".lwo";
    m_path = m_folder + "/" + m_file;
}

LwoWriter::~LwoWriter()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
}

std::int32_t LwoWriter::BeginFile()
{
    // The older file of the name goes first: a link is removed, never followed.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(m_path, error);
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
        DeleteFileA(m_path.c_str());
    m_handle = CreateNewFileInFolderA(m_folder.c_str(), m_file.c_str());
    if (m_handle == INVALID_HANDLE_VALUE)
        return -1;
    m_bytes.clear();
    WriteTag("FORM");
    WriteU4(0);
    WriteTag("LWO2");
    WriteTag("TAGS");
    WriteU4(std::uint32_t(std::strlen(kSurfaceTag) + 1));
    WriteTag(kSurfaceTag);
    WriteTag("LAYR");
    WriteU4(kLayerBytes);
    WriteZeros(int(kLayerBytes));
    WriteTag("PNTS");
    return 0;
}

int LwoWriter::WriteU4(std::uint32_t value)
{
    WriteU2(value >> 16);
    return 2 + WriteU2(value & 0xFFFF);
}

int LwoWriter::WriteU2(std::uint32_t value)
{
    m_bytes.push_back(static_cast<unsigned char>(value >> 8));
    m_bytes.push_back(static_cast<unsigned char>(value));
    return 2;
}

void LwoWriter::WriteF4(double value)
{
    const float f = float(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    WriteU4(bits);
}

void LwoWriter::WriteTag(const char* tag)
{
    // A tag of four characters, or a name with its terminator.
    const std::size_t length = std::strlen(tag);
    m_bytes.insert(m_bytes.end(), tag, tag + length);
    if (length != 4)
        m_bytes.push_back(0);
}

void LwoWriter::WriteZeros(int count)
{
    if (count > 0)
        m_bytes.insert(m_bytes.end(), std::size_t(count), 0);
}

int LwoWriter::WriteIndex(std::uint32_t index)
{
    return index < kLargeIndex ? WriteU2(index) : WriteU4(index | kLargeIndexMark);
}

std::int32_t LwoWriter::WriteTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return WriteU2(kTriangleCorners) + WriteIndex(a) + WriteIndex(b) + WriteIndex(c);
}

void LwoWriter::WriteSurface()
{
    WriteTag("SURF");
    WriteU4(kSurfaceBytes);
    WriteTag(kSurfaceTag);
    WriteU2(0); // no source surface
    WriteTag("COLR");
    WriteU2(14);
    for (int i = 0; i < 3; ++i)
        WriteF4(kSurfaceGrey);
    WriteU2(0);
    WriteTag("DIFF");
    WriteU2(6);
    WriteF4(1.0);
    WriteU2(0);
    WriteTag("SPEC");
    WriteU2(6);
    WriteF4(0.0);
    WriteU2(0);
}

void LwoWriter::PatchChunkSize(std::uint32_t body)
{
    PutU4(&m_bytes[m_bytes.size() - body - kChunkHead], body + 4);
}

bool LwoWriter::Finish()
{
    PutU4(&m_bytes[kFormSizeAt], std::uint32_t(m_bytes.size() - kChunkHead));
    DWORD written = 0;
    const bool whole =
        WriteFile(m_handle, m_bytes.data(), DWORD(m_bytes.size()), &written, nullptr) &&
        written == m_bytes.size();
    const bool closed = CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    if (whole && closed)
        return true;
    DeleteFileA(m_path.c_str());
    return false;
}

bool WriteMeshFile(LwoWriter& writer, const std::vector<comm::uniPoint3D>& points,
                   const std::vector<comm::uniTriangle>& triangles)
{
    if (writer.BeginFile() == -1)
        return false;
    writer.WriteU4(std::uint32_t(12 * points.size()));
    for (const comm::uniPoint3D& p : points)
    {
        writer.WriteF4(p[0]);
        writer.WriteF4(p[2]);
        writer.WriteF4(p[1]);
    }
    writer.WriteTag("BBOX");
    writer.WriteU4(kBoxBytes);
    for (float corner : {-kBoxHalf, kBoxHalf})
        for (int i = 0; i < 3; ++i)
            writer.WriteF4(corner);
    writer.WriteTag("POLS");
    writer.WriteU4(0);
    writer.WriteTag("FACE");
    std::uint32_t polygons = 0;
    for (const comm::uniTriangle& t : triangles)
        polygons += std::uint32_t(
            writer.WriteTriangle(std::uint32_t(t[0]), std::uint32_t(t[2]), std::uint32_t(t[1])));
    writer.PatchChunkSize(polygons);
    writer.WriteTag("PTAG");
    writer.WriteU4(0);
    writer.WriteTag("SURF");
    std::uint32_t tags = 0;
    for (std::uint32_t i = 0; i < triangles.size(); ++i)
        tags += std::uint32_t(writer.WriteIndex(i) + writer.WriteU2(0));
    writer.PatchChunkSize(tags);
    writer.WriteSurface();
    return writer.Finish();
}
} // namespace lwlink
