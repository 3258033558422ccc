// The LWO2 object file of a mesh the application sends: one layer, one
// surface "Srf0001", the points and the triangles, written big-endian into
// "comm_tmp" of the current directory for Layout's "LoadObject".
#pragma once

#include "hostlink/comm/Geometry.h"
#include "platform/windef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lwlink
{
/// Makes a name a plain file name and a Layout item name in place: ':',
/// '/', '\' and control characters become '_', so does a blank after ']';
/// a name that would be empty, "." or ".." becomes "object".
void SanitizeItemName(std::string& name);

class LwoWriter
{
public:
    /// Cleans the name in place and makes the folder; opens nothing.
    explicit LwoWriter(std::string& name);
    ~LwoWriter();
    LwoWriter(const LwoWriter&) = delete;
    LwoWriter& operator=(const LwoWriter&) = delete;

    /// Creates the file (never through a link; an older file of the name
    /// goes first) and starts its bytes up to the tag "PNTS"; -1 when it
    /// cannot be created.
    std::int32_t BeginFile();
    int WriteU4(std::uint32_t value);
    int WriteU2(std::uint32_t value);
    void WriteF4(double value);
    void WriteTag(const char* tag);
    void WriteZeros(int count);
    /// A point or polygon index: two bytes, or four from 0xFF00 on.
    int WriteIndex(std::uint32_t index);
    /// Three corners and their indices; the bytes written.
    std::int32_t WriteTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void WriteSurface();
    /// The size of the chunk whose sub-type and `body` bytes end here.
    void PatchChunkSize(std::uint32_t body);
    /// Writes the bytes whole and closes the file; false, with the file
    /// removed, when they could not all be written.
    bool Finish();

    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_file;
    std::string m_path;
    std::vector<unsigned char> m_bytes;
    HANDLE m_handle;
};

/// The whole file of the points and triangles; false when it could not be
/// created or written whole.
bool WriteMeshFile(LwoWriter& writer, const std::vector<comm::uniPoint3D>& points,
                   const std::vector<comm::uniTriangle>& triangles);
} // namespace lwlink
