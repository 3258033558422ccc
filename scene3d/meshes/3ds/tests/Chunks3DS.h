// A writer of files in the 3DS chunk layout, byte by byte, for the tests of
// the 3DS readers and the seeds of their fuzz targets, and the scene file
// they share: two meshes sharing a material, a mirrored mesh matrix, three
// materials with maps, an omni and a spot light, two cameras; and the
// keyframer section's nodes and tracks.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace chunks3ds
{
inline std::string Word(uint16_t w)
{
    return std::string{char(w & 0xFF), char(w >> 8)};
}

inline std::string DWord(uint32_t d)
{
    return Word(uint16_t(d & 0xFFFF)) + Word(uint16_t(d >> 16));
}

inline std::string Floats(std::initializer_list<float> values)
{
    std::string out;
    for (float f : values)
    {
        uint32_t d;
        std::memcpy(&d, &f, 4);
        out += DWord(d);
    }
    return out;
}

inline std::string Words(std::initializer_list<uint16_t> values)
{
    std::string out;
    for (uint16_t w : values)
        out += Word(w);
    return out;
}

inline std::string Str(const char* text)
{
    return std::string(text) + '\0';
}

inline std::string Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return std::string{char(r), char(g), char(b)};
}

/// A chunk: its own data, then its sub-chunks; the length counts the
/// header, the data and the sub-chunks.
struct Chunk
{
    uint16_t id;
    std::string data;
    std::vector<Chunk> kids;

    /// The chunk as it lies at offset `at` of a file; `headers` (when not
    /// null) collects the offsets of the chunk headers written.
    std::string bytes(std::vector<size_t>* headers = nullptr, size_t at = 0) const
    {
        if (headers)
            headers->push_back(at);
        std::string inner = data;
        for (const Chunk& k : kids)
            inner += k.bytes(headers, at + 6 + inner.size());
        return Word(id) + DWord(uint32_t(inner.size() + 6)) + inner;
    }
};

/// A whole file around the editor section's chunks.
inline std::string File(const std::vector<Chunk>& editor, std::vector<size_t>* headers = nullptr)
{
    return Chunk{0x4D4D, "", {{0x0002, DWord(3), {}}, {0x3D3D, "", editor}}}.bytes(headers);
}

inline Chunk Percent(uint16_t id, uint16_t value)
{
    return {id, "", {{0x0030, Word(value), {}}}};
}

inline Chunk Material(const char* name, std::vector<Chunk> more = {})
{
    std::vector<Chunk> kids = {{0xA000, Str(name), {}},
                               {0xA020, "", {{0x0011, Rgb(255, 0, 0), {}}}}};
    kids.insert(kids.end(), more.begin(), more.end());
    return {0xAFFF, "", kids};
}

/// A named triangle mesh: a quad of two faces in the z = 0 plane, mapped
/// over the unit square, whose faces take the material.
inline Chunk QuadMesh(const char* name, const char* material, std::vector<Chunk> more = {})
{
    std::vector<Chunk> mesh = {
        {0x4110, Word(4) + Floats({0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3, 0}), {}},
        {0x4140, Word(4) + Floats({0, 0, 1, 0, 1, 1, 0, 1}), {}},
        {0x4120,
         Word(2) + Words({0, 1, 2, 0x7, 0, 2, 3, 0x3}),
         {{0x4130, Str(material) + Words({2, 0, 1}), {}}, {0x4150, DWord(1) + DWord(2), {}}}},
    };
    mesh.insert(mesh.end(), more.begin(), more.end());
    return {0x4000, Str(name), {{0x4100, "", mesh}}};
}

/// A named triangle mesh of the given points and faces (all edges
/// visible), whose faces take one material and the given smoothing groups.
inline Chunk MeshObject(const char* name, const std::vector<std::array<float, 3>>& points,
                        const std::vector<std::array<uint16_t, 3>>& faces, const char* material,
                        const std::vector<uint32_t>& groups)
{
    std::string vertices = Word(uint16_t(points.size()));
    for (const auto& p : points)
        vertices += Floats({p[0], p[1], p[2]});
    std::string records = Word(uint16_t(faces.size()));
    std::string members = Str(material) + Word(uint16_t(faces.size()));
    std::string smoothing;
    for (size_t f = 0; f < faces.size(); ++f)
    {
        records += Words({faces[f][0], faces[f][1], faces[f][2], 0x7});
        members += Word(uint16_t(f));
        smoothing += DWord(groups[f]);
    }
    return {0x4000,
            Str(name),
            {{0x4100,
              "",
              {{0x4110, vertices, {}},
               {0x4120, records, {{0x4130, members, {}}, {0x4150, smoothing, {}}}}}}}};
}

/// One key of a track chunk: frame, flags and their fields, the value's
/// bytes.
struct Key
{
    uint32_t frame;
    std::string value;
    uint16_t flags = 0;
    std::vector<float> fields = {};
};

/// A keyframer track: flags, two words of its own, the key count, the keys.
inline Chunk Track(uint16_t id, const std::vector<Key>& keys)
{
    std::string data = Word(0) + DWord(0) + DWord(0) + DWord(uint32_t(keys.size()));
    for (const Key& k : keys)
    {
        data += DWord(k.frame) + Word(k.flags);
        for (float f : k.fields)
            data += Floats({f});
        data += k.value;
    }
    return {id, data, {}};
}

/// A keyframer node's header: its name, two flag words and its parent.
inline Chunk NodeHeader(const char* name, uint16_t parent = 0xFFFF)
{
    return {0xB010, Str(name) + Words({0, 0, parent}), {}};
}

/// A file of an editor section and a keyframer section.
inline std::string AnimatedFile(const std::vector<Chunk>& editor,
                                const std::vector<Chunk>& keyframer)
{
    return Chunk{
        0x4D4D, "", {{0x0002, DWord(3), {}}, {0x3D3D, "", editor}, {0xB000, "", keyframer}}}
        .bytes();
}

/// An animated scene: a mesh moved and turned, a camera with its target
/// and roll, the frames of the animation.
inline std::string AnimatedSceneFile()
{
    const std::string quarter = Floats({1.5707964f, 0, 0, 1});
    return AnimatedFile(
        {Material("Red"),
         QuadMesh("Box", "Red"),
         {0x4000, Str("Cam"), {{0x4700, Floats({0, -10, 0, 0, 0, 0, 0, 50}), {}}}}},
        {{0xB00A, Word(5) + Str("") + DWord(30), {}},
         {0xB008, DWord(0) + DWord(30), {}},
         {0xB009, DWord(10), {}},
         {0xB002,
          "",
          {{0xB030, Word(0), {}},
           NodeHeader("Box"),
           {0xB011, Str("copy"), {}},
           {0xB013, Floats({0.5f, 0.5f, 0}), {}},
           Track(0xB020, {{0, Floats({0, 0, 0})}, {30, Floats({4, 0, 0}), 0x0009, {0.5f, 0.25f}}}),
           Track(0xB021, {{0, quarter}, {30, quarter}}),
           Track(0xB022, {{15, Floats({2, 2, 2})}})}},
         {0xB003,
          "",
          {{0xB030, Word(1), {}},
           NodeHeader("Cam", 0),
           Track(0xB020, {{0, Floats({0, -10, 0})}, {30, Floats({5, -10, 0})}}),
           Track(0xB023, {{0, Floats({45})}}),
           Track(0xB024, {{0, Floats({0})}, {30, Floats({90})}})}},
         {0xB004,
          "",
          {{0xB030, Word(2), {}}, NodeHeader("Cam"), Track(0xB020, {{0, Floats({0, 0, 0})}})}}});
}

/// A unit cube as a named mesh whose points and mesh matrix (the columns
/// X, Y, Z and the origin) put it where the matrix takes it.
inline Chunk PlacedCube(const char* name, const std::array<float, 12>& axes)
{
    std::string points = Word(8), matrix;
    for (int i = 0; i < 8; ++i)
    {
        const float c[3] = {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)};
        for (int r = 0; r < 3; ++r)
            points += Floats({axes[size_t(r)] * c[0] + axes[size_t(3 + r)] * c[1] +
                              axes[size_t(6 + r)] * c[2] + axes[size_t(9 + r)]});
    }
    for (float f : axes)
        matrix += Floats({f});
    static const uint16_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                          {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                          {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    std::string records = Word(12);
    for (const auto& f : faces)
        records += Words({f[0], f[1], f[2], 0x3});
    return {0x4000,
            Str(name),
            {{0x4100, "", {{0x4110, points, {}}, {0x4120, records, {}}, {0x4160, matrix, {}}}}}};
}

/// Two unit cubes hung, as files converted from other programs hang their
/// meshes, under a "$$$DUMMY" node that turns them a quarter turn about z
/// (a key's angle turns clockwise seen from above), doubles them and moves
/// them to (5, 0, 0) at frame 0 and to (5, 0, 4) at frame 10. The cubes'
/// own nodes, whose rotation and scale keys are none, move them by
/// (1, 0, 0) and (0, 2, 0), the second about its pivot (0.5, 0.5, 0). The
/// points and mesh matrices are where the file's program shows them at
/// frame 0: "Near" spans (5, -4, 0) to (7, -2, 2), "Far" (8, -1, 0) to
/// (10, 1, 2).
inline std::string DummyPlacedFile()
{
    const auto node = [](uint16_t id, const char* name, uint16_t parent, std::string position,
                         std::vector<Chunk> more) -> Chunk
    {
        std::vector<Chunk> kids = {{0xB030, Word(id), {}}, NodeHeader(name, parent)};
        kids.insert(kids.end(), more.begin(), more.end());
        kids.push_back(Track(0xB020, {{0, position}}));
        kids.push_back(Track(0xB021, {{0, Floats({0, 0, 0, 1})}}));
        kids.push_back(Track(0xB022, {{0, Floats({1, 1, 1})}}));
        return {0xB002, "", kids};
    };
    const Chunk dummy{0xB002,
                      "",
                      {{0xB030, Word(0), {}},
                       NodeHeader("$$$DUMMY"),
                       {0xB011, Str("Cubes"), {}},
                       Track(0xB020, {{0, Floats({5, 0, 0})}, {10, Floats({5, 0, 4})}}),
                       Track(0xB021, {{0, Floats({1.5707964f, 0, 0, 1})}}),
                       Track(0xB022, {{0, Floats({2, 2, 2})}})}};
    return AnimatedFile(
        {PlacedCube("Near", {0, -2, 0, 2, 0, 0, 0, 0, 2, 5, -2, 0}),
         PlacedCube("Far", {0, -2, 0, 2, 0, 0, 0, 0, 2, 8, 1, 0})},
        {{0xB00A, Word(5) + Str("") + DWord(20), {}},
         {0xB008, DWord(0) + DWord(20), {}},
         dummy,
         node(1, "Near", 0, Floats({1, 0, 0}), {}),
         node(2, "Far", 0, Floats({0, 2, 0}), {{0xB013, Floats({0.5f, 0.5f, 0}), {}}})});
}

/// The scene file of the tests.
inline std::string SceneFile(std::vector<size_t>* headers = nullptr)
{
    // Mirrored in x, moved to (1, 2, 3): axes X, Y, Z, then the origin.
    const Chunk mirrored{0x4160, Floats({-1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}), {}};
    return File(
        {
            {0x3D3E, DWord(3), {}},
            {0x0100, Floats({1}), {}},
            {0x2100, "", {{0x0010, Floats({0.1f, 0.2f, 0.3f}), {}}}},
            Material("Red", {{0xA200,
                              "",
                              {{0x0030, Word(50), {}},
                               {0xA300, Str("bark.tga"), {}},
                               {0xA35C, Floats({90}), {}},
                               {0xA354, Floats({2}), {}}}},
                             {0xA33E, "", {{0xA252, Word(7), {}}}},
                             {0xA340, "", {{0xA252, Word(12), {}}}},
                             {0xA081, "", {}}}),
            Material("Green", {Percent(0xA052, 40), {0xA08A, "", {}}}),
            Material("Blue", {{0xA08A, "", {}}, Percent(0xA052, 30)}),
            QuadMesh("Box", "Red"),
            QuadMesh("Mirror", "Red", {mirrored}),
            QuadMesh("Lost", "Nothing"),
            {0x4000,
             Str("Omni"),
             {{0x4600,
               Floats({4, 5, 6}),
               {{0x0010, Floats({1, 0.5f, 0}), {}}, {0x465B, Floats({2.5f}), {}}}}}},
            {0x4000,
             Str("Spot"),
             {{0x4600,
               Floats({0, 0, 10}),
               {{0x4610, Floats({0, 0, 0, 20, 40}), {{0x4656, "", {}}}}}}}},
            {0x4000, Str("Cam"), {{0x4700, Floats({1, 2, 3, 4, 5, 6, 7, 35}), {}}}},
            {0x4000,
             Str("Ranged"),
             {{0x4700,
               Floats({0, 0, 0, 0, 1, 0, 0, 50}),
               {{0x4710, "", {}}, {0x4720, Floats({2, 500}), {}}}}}},
        },
        headers);
}
} // namespace chunks3ds
