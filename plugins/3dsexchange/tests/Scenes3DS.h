// What the 3DS exchange tests share: the chunk writer of the library's 3DS
// tests, reading bytes, the outside tools, and the
// scene the writer's fixture is made of (mesh "Box" with a material whose
// texture is a missing picture, a spot light casting shadows, a camera).
//
// `3dsexchange_tests` reads files made by the chunk writer of the library's tests
// (`scene3d/meshes/3ds/tests/Chunks3DS.h`), reads the written fixture back with `3dsdump` (lib3ds)
// and `assimp info`, reads the 3DS files of `assimp-testmodels` with both readers against
// `3dsdump`, and files that `assimp export` makes from OBJ files. `vsq_read`
// (`tests/app/VsqRead.cpp`) prints the keys the VSQ reader takes from a file: the 3ds Max VSQ
// exporter's tests (`hostlink/vsqexport/`) read their files back with it. `fuzz_3ds_exchange` reads
// with every flag and writes again. `3dsexchange_benchmarks` reads and writes 200,000 triangles in
// 50 meshes beside assimp's import and export of them.
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "platform/program/TestSupport.h"
#include "plugins/3dsexchange/3ds/Keyframer3DS.h"
#include "plugins/3dsexchange/3ds/Reader3DS.h"
#include "plugins/3dsexchange/3ds/Writer3DS.h"
#include "plugins/testsupport/UnitBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scenes3ds
{
using chunks3ds::Chunk;

/// Under CI every tool the install script brings must be there.
#define REQUIRE_3DS_TOOL(path)                                                                     \
    if (std::string(path).empty() || !std::filesystem::exists(path))                               \
    {                                                                                              \
        if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")                   \
            FAIL() << "missing outside tool: " << path;                                            \
        MRV_SKIP_UNLESS_CI("outside tool not installed");                                          \
    }

using chunks3ds::AnimatedFile;
using chunks3ds::Key;
using chunks3ds::NodeHeader;
using chunks3ds::Track;

inline void Read(_3DSExportImport::Reader3DS& reader, const std::string& bytes,
                 uint32_t flags = _3DSExportImport::Reader3DS::Everything)
{
    reader.read(bytes.data(), bytes.size(), flags);
}

/// A tool's output, or empty when it did not run.
inline std::string RunTool(const std::string& command)
{
    std::string out;
    mrvtest::RunCommand(command, &out);
    return out;
}

template <class T> struct Destroyed
{
    void operator()(T* object) const { GStreamable::destroy(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyed<T>>;

/// The unit cube's corners, moved by the offset, and its twelve faces,
/// each face's first two edges visible; every face takes material entry 0.
inline Owned<Emulated3DSMesh> BoxMesh(const char* label, MatEntry* material)
{
    Owned<Emulated3DSMesh> box(new Emulated3DSMesh);
    exchangetest::MakeUnitBox(*box);
    auto* native = new EmulatedMaterial3DS();
    box->attach_shader(native);
    const int entry = material ? native->add_mat_entry(material) : -1;
    for (long f = 0; f < 12; ++f)
        box->set_material_index(f, short(entry));
    box->set_label(label);
    return box;
}

/// A material of colours, percentages and a texture of the picture.
inline MatEntry* MaterialEntry(const char* name, const char* picture = nullptr)
{
    auto* m = new MatEntry();
    m->m_name = name;
    m->m_ambient = GFColor(RGB_Color(10, 20, 30));
    m->m_diffuse = GFColor(RGB_Color(200, 100, 50));
    m->m_specular = GFColor(RGB_Color(255, 255, 255));
    m->m_shininess = 35;
    m->m_shin2pct = 12;
    m->m_transparency = 40;
    m->m_xpfall = -20;
    m->m_self_illum_pct = 7;
    if (picture)
        m->m_texture1_map.set_picture_filename(picture);
    return m;
}

inline Owned<UniformLightSource3D> SpotLight(const char* label)
{
    Owned<UniformLightSource3D> spot(new UniformLightSource3D(UniformLightSource3D::Spot,
                                                              Vector3D(5, 5, 10), Vector3D(0, 0, 0),
                                                              RGB_Color(255, 200, 100), 1.5));
    spot->shadowOn(true);
    spot->set_label(label);
    return spot;
}

inline Camera3DS CameraRecord(const char* name)
{
    Camera3DS c;
    c.name = name;
    c.eye = Vector3D(-10, -10, 5);
    c.target = Vector3D(0.5, 0.5, 0.5);
    c.lens = 50;
    c.show_cone = false;
    return c;
}

/// A chunk of a file as written: its identifier, where it starts, its
/// length and its children, found by the payloads the writer writes.
struct Node
{
    uint16_t id = 0;
    size_t at = 0;
    uint32_t length = 0;
    std::vector<Node> kids;

    /// Every chunk of the identifier, depth first.
    void find(uint16_t wanted, std::vector<const Node*>& out) const
    {
        if (id == wanted)
            out.push_back(this);
        for (const Node& k : kids)
            k.find(wanted, out);
    }
    std::vector<const Node*> all(uint16_t wanted) const
    {
        std::vector<const Node*> out;
        find(wanted, out);
        return out;
    }
};

inline uint16_t WordAt(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

inline uint32_t DWordAt(const std::string& b, size_t at)
{
    return uint32_t(WordAt(b, at)) | uint32_t(WordAt(b, at + 2)) << 16;
}

/// The chunk at the offset and the chunks within it: those the writer
/// writes with children are walked after their payloads.
inline Node Parse(const std::string& b, size_t at)
{
    Node n{WordAt(b, at), at, DWordAt(b, at + 2), {}};
    const size_t end = at + n.length;
    size_t body = at + 6;
    switch (n.id)
    {
    case 0x4D4D:
    case 0x3D3D:
    case 0xAFFF:
    case 0x4100:
    case 0x2100:
    case 0xA010:
    case 0xA020:
    case 0xA030:
    case 0xA040:
    case 0xA041:
    case 0xA050:
    case 0xA052:
    case 0xA053:
    case 0xA084:
        break;
    case 0x4000:
        body += std::strlen(b.c_str() + body) + 1;
        break;
    case 0x4600:
        body += 12;
        break;
    case 0x4610:
        body += 20;
        break;
    case 0x4700:
        body += 32;
        break;
    case 0x4120:
        body += 2 + 8 * size_t(WordAt(b, body));
        break;
    default:
        // Maps and masks hold chunks; any other chunk is a leaf.
        if (n.id >= 0xA200 && n.id <= 0xA34C && n.id != 0xA300 && n.id != 0xA310)
            break;
        return n;
    }
    while (body + 6 <= end && body + 6 <= b.size())
    {
        n.kids.push_back(Parse(b, body));
        if (n.kids.back().length < 6)
            break;
        body += n.kids.back().length;
    }
    return n;
}

/// Writes the objects (and cameras) with or without materials; the
/// warnings go to the log.
inline void Write(const std::string& path, const std::vector<G3D_Object*>& objects,
                  const std::vector<Camera3DS>& cameras, bool with_materials,
                  std::ostringstream* log = nullptr)
{
    G3D_Object_List list;
    for (G3D_Object* o : objects)
        list.insert(o);
    _3DSExportImport::Writer3DS writer(path.c_str(), log);
    writer.write(list, cameras, with_materials);
}

/// The fixture of the outside readers: Box moved to (2, 3, 4), its
/// material "Meadow" mapped with meadowgrass.jpeg, a spot light and a
/// camera.
inline void WriteFixture(const std::string& path, std::ostringstream* log = nullptr)
{
    Owned<Emulated3DSMesh> box = BoxMesh("Box", MaterialEntry("Meadow", "meadowgrass.jpeg"));
    box->set_loc_matr(Matrix3D::shift(Vector3D(2, 3, 4)));
    Owned<UniformLightSource3D> spot = SpotLight("Spot");
    Write(path, {box.get(), spot.get()}, {CameraRecord("Cam")}, true, log);
}
} // namespace scenes3ds
