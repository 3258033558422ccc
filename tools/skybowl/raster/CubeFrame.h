// CubeFrame: one frame of a cube environment, the six square pictures of a
// cube's faces seen from its centre, in face order up, down, front, back,
// right, left (outward +z, -z, +y, -y, +x, -x).
#pragma once

#include "base/GFile.h"

#include <array>

class PixelMap;

class CubeFrame
{
public:
    static constexpr int kFaces = 6;

    explicit CubeFrame(GFile base = GFile()) : base_file_name(std::move(base)) {}
    /// Releases the faces when it owns them.
    ~CubeFrame();
    CubeFrame(const CubeFrame&) = delete;
    CubeFrame& operator=(const CubeFrame&) = delete;

    /// Takes the face (owned when the frame owns its faces), releasing the
    /// one it replaces.
    void set_face(int face, PixelMap* map);
    PixelMap* get_face(int face) const { return faces[face]; }
    /// Six 32-bit square faces, all as wide as face 0 and at least 2 wide:
    /// what the rasteriser draws from.
    bool is_complete() const;

    /// When not 0, releasing the frame releases its faces.
    int owns_faces = 1;
    std::array<PixelMap*, kFaces> faces{};
    /// The name the six face file names are made from.
    GFile base_file_name;
};
