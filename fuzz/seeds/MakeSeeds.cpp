// Writes the seed inputs of one fuzz target with the program's own writers:
//
//   mrv_fuzz_seeds <target> <folder>
//
// A target without seeds here gets none (its committed corpus remains).
#include "fuzz/seeds/Seeds.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GIOAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GOrderColorAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/GVec2DArrayAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "animation/PixelMapLocationAnimation.h"
#include "app/materials/MaterialEditorCommands.h"
#include "app/materials/MaterialEditorModel.h"
#include "app/object_nodes/terrain/AreaListFile.h"
#include "app/preferences/CompatibilityPreferences.h"
#include "app/viewports/SplitterLayout.h"
#include "base/GCollection.h"
#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "base/pstream.h"
#include "gui/dialogs/GPreference.h"
#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ODBFilters.h"
#include "gui/objectdb/ODBPlacement.h"
#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/tests/GoldenMessages.h"
#include "hostlink/max/ShadowMaps.h"
#include "hostlink/maxlink/ShadowMapFile.h"
#include "hostlink/mix/tests/SampleRecords.h"
#include "hostsdk/max/include/MaxIO.h"
#include "image/AVIFile.h"
#include "image/BMPReaderWriter.h"
#include "image/FlicPlayer.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "image/TGAReaderWriter.h"
#include "math/SimpleSpline.h"
#include "math/ViewportRecords.h"
#include "platform/fileapi.h"
#include "platform/kernel.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/vfw.h"
#include "plugins/Cataract/DirArrow.h"
#include "plugins/Cataract/WaterFall2.h"
#include "plugins/Cloudform/CloudContents.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"
#include "plugins/Greenfetch/PlantEngine/PlantRecords.h"
#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"
#include "plugins/Landshaper/AdvancedFootprints.h"
#include "plugins/Landshaper/BoundaryConditions.h"
#include "plugins/Landshaper/RollingParticles.h"
#include "plugins/Landshaper/SkinInAreas.h"
#include "plugins/Landshaper/TerraceMaker.h"
#include "plugins/Lwexchange/lightwave/LWOFile.h"
#include "plugins/Lwexchange/lightwave/LWSScene.h"
#include "plugins/Scatterer/AreaFractalizer.h"
#include "plugins/Scatterer/PlacedContents.h"
#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/RiverWaveKinds.h"
#include "plugins/Vevuz/SeaBedModifier.h"
#include "plugins/Vevuz/Splines.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaveShaders.h"
#include "plugins/Vevuz/WetSandBesideRiver.h"
#include "plugins/Ziva/Ziva.h"
#include "plugins/erosion/ErosionByParticle.h"
#include "plugins/extrude/ExtrudeShader.h"
#include "plugins/mappers/MappingModifier.h"
#include "plugins/mappers/MappingShaders.h"
#include "plugins/mappers/UVModifierShader.h"
#include "plugins/mrvanim/MRVAnimation.h"
#include "plugins/rainbow/ZivaBow.h"
#include "plugins/sky/AltostratusClouds.h"
#include "plugins/sky/BitmapSkyLayer.h"
#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/Moon.h"
#include "plugins/sky/RampLayer.h"
#include "plugins/sky/RandomStars.h"
#include "plugins/sky/SunDiskWithHalo.h"
#include "render/ABE_Stock.h"
#include "render/A_Buffer.h"
#include "render/GRenderer.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraFocusEffectFilter.h"
#include "scene3d/cameras/TessinArena.h"
#include "scene3d/cameras/TessinVistaPoint.h"
#include "scene3d/cameras/VistaPointPort.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/SpotLightSource3D.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/HSpline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/lines/SplineCursor.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/terrain/Bits_Pointer.h"
#include "scene3d/terrain/GeometryContents.h"
#include "scene3d/terrain/LandscapePictureProfile.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/terrain/RenderableObjectContents.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/terrain/SolutionParametersContents.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/Road.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/vegetation/WindManager.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
typedef std::vector<uint8_t> Bytes;

/// A file's bytes, or nothing where it cannot be read.
std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Seeds
{
public:
    explicit Seeds(const fs::path& folder) : m_folder(folder) { fs::create_directories(folder); }
    const fs::path& folder() const { return m_folder; }
    void add(const std::string& bytes)
    {
        std::ofstream out(m_folder / ("seed-" + std::to_string(m_count++)), std::ios::binary);
        out << m_prefix << bytes;
    }
    /// The byte put in front of every seed added from now on (an import
    /// target's choice of importer).
    void prefix(char choice) { m_prefix.assign(1, choice); }
    void add(const Bytes& bytes) { add(std::string(bytes.begin(), bytes.end())); }
    /// A choice byte in front of the payload.
    void add(int choice, const std::string& payload)
    {
        add(std::string(1, char(choice)) + payload);
    }
    void addFile(const fs::path& file)
    {
        add(FileBytes(file));
        fs::remove(file);
    }

private:
    fs::path m_folder;
    int m_count = 0;
    std::string m_prefix;
};

std::string Written(const std::function<void(opstream&)>& write)
{
    ompstream os;
    write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

std::string Record(GStreamable* object)
{
    return Written([&](opstream& os) { os.writeStreamablePointer(object, true); });
}

GPalette Palette()
{
    GPalette p(16, 0);
    for (int i = 0; i < 16; ++i)
        p.set_color(uint8_t(i), RGB_Color(uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 5)));
    return p;
}

std::unique_ptr<PixelMap> Picture(AbstractImage::MapFormat format, int w, int h, int frame)
{
    const GPalette palette = Palette();
    std::unique_ptr<PixelMap> map(
        new PixelMap(w, h, format, format == AbstractImage::Index ? &palette : nullptr));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (format == AbstractImage::Index)
                map->set_pixel(x, y, uint8_t((x + 3 * y + frame) & 15));
            else
                map->set_pixel(x, y,
                               RGBA_Color(uint8_t(x * 30 + frame), uint8_t(y * 40),
                                          uint8_t(200 - x * 10), uint8_t(255 - y)));
    return map;
}

std::unique_ptr<Z_Buffer> DepthBuffer()
{
    std::unique_ptr<Z_Buffer> z(new Z_Buffer(4, 3));
    for (long x = 0; x < 4; ++x)
        for (long y = 0; y < 3; ++y)
        {
            z->SetDepth(x, y, float(x + 2 * y) + 0.5f);
            z->SetPixel(x, y, RGB_Color(uint8_t(x * 60), uint8_t(y * 80), 7));
        }
    z->set_min_allowed_depth(0.25f);
    return z;
}

void ObjectRecords(Seeds& seeds)
{
    std::unique_ptr<Z_Buffer> z = DepthBuffer();
    seeds.add(Record(z.get()));
    Pyramidal_Z_Buffer pyramid(*z);
    seeds.add(Record(&pyramid));
    GText text("a text");
    seeds.add(Record(&text));
    GStringCollection strings;
    for (const char* s : {"beta", "alpha", "gamma"})
        strings.add(s);
    seeds.add(Record(&strings));
    SimpleSpline spline(3);
    seeds.add(Record(&spline));
    GLinearDoubleInterpolator linear;
    seeds.add(Record(&linear));
    BMPReaderWriter codec;
    seeds.add(Record(&codec));
}

void Bmp(Seeds& seeds)
{
    BMPReaderWriter codec;
    const std::pair<AbstractImage::MapFormat, bool> kinds[] = {{AbstractImage::Index, false},
                                                               {AbstractImage::RGB, false},
                                                               {AbstractImage::RGBAlpha, false},
                                                               {AbstractImage::RGB, true}};
    for (const auto& [format, topDown] : kinds)
    {
        BMPReaderWriter::SetWriteTopDown(topDown);
        std::unique_ptr<PixelMap> map = Picture(format, 7, 5, 0);
        seeds.add(Written([&](opstream& os) { codec.write_image(os, *map); }));
    }
    BMPReaderWriter::SetWriteTopDown(false);
}

void Tga(Seeds& seeds)
{
    TGAReaderWriter codec;
    for (AbstractImage::MapFormat format :
         {AbstractImage::Index, AbstractImage::RGB, AbstractImage::RGBAlpha})
    {
        std::unique_ptr<PixelMap> map = Picture(format, 7, 5, 0);
        seeds.add(Written([&](opstream& os) { codec.write_image(os, *map); }));
    }
    // Run-length packets of 24-bit pixels, one of them running on into the
    // next row, in a top-down file.
    std::string rle("\0\0\x0a\0\0\0\0\0\0\0\0\0\x03\0\x02\0\x18\x20", 18);
    rle += std::string("\x83\x10\x20\x30\x01\x01\x02\x03\x04\x05\x06", 11);
    seeds.add(rle);
}

void Avi(Seeds& seeds)
{
    const std::pair<DWORD, AbstractImage::MapFormat> kinds[] = {
        {mmioFOURCC('D', 'I', 'B', ' '), AbstractImage::RGB},
        {mmioFOURCC('D', 'I', 'B', ' '), AbstractImage::Index},
        {mmioFOURCC('M', 'J', 'P', 'G'), AbstractImage::RGB}};
    for (const auto& [handler, format] : kinds)
    {
        const fs::path file = seeds.folder() / "movie.avi";
        {
            GAVICompressionOptions options;
            COMPVARS v;
            std::memset(&v, 0, sizeof v);
            v.cbSize = sizeof v;
            v.dwFlags = ICMF_COMPVARS_VALID;
            v.fccType = ICTYPE_VIDEO;
            v.fccHandler = handler;
            v.lKey = 1;
            v.lQ = 7500;
            options.set_options(v);
            options.set_frame_rate(10);
            GOutputAVIFile movie;
            movie.set_options(options);
            if (!movie.open(file.string().c_str()))
                continue;
            for (int frame = 0; frame < 2; ++frame)
                movie.put_map(Picture(format, 8, 6, frame * 4)->get_handle());
        }
        seeds.addFile(file);
    }
}

// FLIC files are assembled from their chunks.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& b, unsigned long v)
{
    Put16(b, unsigned(v & 0xFFFF));
    Put16(b, unsigned(v >> 16));
}

Bytes Chunk(unsigned type, const Bytes& payload)
{
    Bytes c;
    Put32(c, 6 + payload.size());
    Put16(c, type);
    c.insert(c.end(), payload.begin(), payload.end());
    return c;
}

Bytes FrameChunk(const std::vector<Bytes>& chunks)
{
    Bytes payload;
    Put16(payload, unsigned(chunks.size()));
    payload.resize(payload.size() + 8, 0);
    for (const Bytes& c : chunks)
        payload.insert(payload.end(), c.begin(), c.end());
    return Chunk(FlicPlayer::FrameChunk, payload);
}

Bytes FlicFile(bool flc, const std::vector<Bytes>& frames, int w, int h)
{
    Bytes f;
    Put32(f, 0);
    Put16(f, flc ? 0xAF12 : 0xAF11);
    Put16(f, unsigned(frames.size()));
    Put16(f, unsigned(w));
    Put16(f, unsigned(h));
    Put16(f, 8);
    Put16(f, 3);
    Put32(f, 5);
    f.resize(128, 0);
    for (const Bytes& frame : frames)
        f.insert(f.end(), frame.begin(), frame.end());
    Bytes size;
    Put32(size, f.size());
    std::copy(size.begin(), size.end(), f.begin());
    return f;
}

void Flic(Seeds& seeds)
{
    const int w = 8, h = 4;
    Bytes palette; // one packet: skip 0, 16 colours
    palette = {1, 0, 0, 16, 0};
    for (int i = 0; i < 16; ++i)
        palette.insert(palette.end(), {uint8_t(i * 4), uint8_t(63 - i * 4), uint8_t(i)});
    Bytes brun; // every row one literal packet
    for (int y = 0; y < h; ++y)
    {
        brun.push_back(1);
        brun.push_back(uint8_t(-w));
        for (int x = 0; x < w; ++x)
            brun.push_back(uint8_t(x + y));
    }
    Bytes lc = {1, 0, 2, 0, 1, 2, 3, 9, 9, 9, 1, 1, 0xFE, 5};
    Bytes copy(size_t(w * h), 3);
    Bytes ss2 = {1, 0, 1, 0, 2, 2, 7, 7, 8, 8};
    seeds.add(FlicFile(
        false,
        {FrameChunk({Chunk(FlicPlayer::Color64, palette), Chunk(FlicPlayer::ByteRun, brun)}),
         FrameChunk({Chunk(FlicPlayer::DeltaFLI, lc)}), FrameChunk({Chunk(FlicPlayer::Black, {})})},
        w, h));
    for (uint8_t& c : palette)
        c = uint8_t(c * 4);
    palette[0] = 1, palette[1] = 0, palette[2] = 0, palette[3] = 16, palette[4] = 0;
    seeds.add(
        FlicFile(true,
                 {FrameChunk({Chunk(FlicPlayer::Color256, palette), Chunk(FlicPlayer::Copy, copy)}),
                  FrameChunk({Chunk(FlicPlayer::DeltaFLC, ss2)}),
                  FrameChunk({Chunk(FlicPlayer::ByteRun, brun)})},
                 w, h));
}

void ResourceTemplates(Seeds& seeds)
{
    HMODULE module = GetModuleHandleA(nullptr);
    const struct
    {
        int choice;
        int id;
        LPCSTR type;
    } kinds[] = {{0, IDD_SEED_CLASSIC, RT_DIALOG},
                 {0, IDD_SEED_EX, RT_DIALOG},
                 {1, IDR_SEED_MENU, RT_MENU},
                 {2, IDD_SEED_EX, RT_DLGINIT},
                 {3, 1, RT_VERSION}};
    for (const auto& k : kinds)
    {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCE(k.id), k.type);
        if (!found)
            continue;
        const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        seeds.add(k.choice, std::string(data, SizeofResource(module, found)));
    }
}

void Registry(Seeds& seeds)
{
    const fs::path file = seeds.folder() / "registry.txt";
    SetEnvironmentVariableA("MRV_REGISTRY_FILE", file.string().c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Morvane\\Settings", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const char path[] = "C:\\Scenes \"new\"; [x]=y";
    RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof path);
    RegSetValueExA(key, "", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%HOME%"), 7);
    DWORD number = 0x12345678;
    RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    const BYTE blob[] = {0, 1, 0xFE, 0xFF, '\n', '"'};
    RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob);
    RegCloseKey(key);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvane", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS)
    {
        RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("1.0"), 4);
        RegCloseKey(key);
    }
    seeds.addFile(file);
    fs::remove(file.string() + ".lock");
}

void InitializationFiles(Seeds& seeds)
{
    const fs::path profile = seeds.folder() / "profile.ini";
    const std::string p = profile.string();
    WritePrivateProfileStringA("Paths", "Textures", "/data/textures", p.c_str());
    WritePrivateProfileStringA("Paths", "Plugins", " spaced ; value ", p.c_str());
    WritePrivateProfileStringA("Window", "Left", "-12", p.c_str());
    WritePrivateProfileStringA("Window", "Top", "0x20", p.c_str());
    seeds.addFile(profile);
    fs::remove(p + ".lock");

    const fs::path settings = seeds.folder() / "mrv.ini";
    {
        GInitializationFile file(settings.string().c_str());
        file.setTopic("Redirection", "*.tif = /data/textures\n*.bmp = /data/pictures");
        file.setTopic("Shortcut", "[not a topic]\n\\escaped\n\nlast\n");
        file.update();
    }
    seeds.addFile(settings);
    fs::remove(settings.string() + ".lock");
}

void JobFiles(Seeds& seeds)
{
    seeds.add("\"C:\\scenes\\valley.mrv\" \"cams.vsq\"\n; comment\n1\t\nw2\tcomputer : 'a' user : "
              "'b' process : 7 since 9\nd3\t\n");
    seeds.add(std::string(1, '\x01') + "p.mrv\n-5\n+7\tx\nx9\n10\n");
}

void DepthBuffers(Seeds& seeds)
{
    std::unique_ptr<Z_Buffer> z = DepthBuffer();
    Pyramidal_Z_Buffer pyramid(*z);
    seeds.add(0, Written([&](opstream& os) { z->write(os); }));
    seeds.add(1, Written([&](opstream& os) { pyramid.write(os); }));
    std::string packed(size_t(z->SizeOf()), '\0');
    z->Pack(packed.data());
    seeds.add(2, packed);
    seeds.add(3, packed);
}

/// The golden messages of the link library's tests, each as the chunks of
/// one message.
void LinkMessages(Seeds& seeds)
{
    for (const commtest::GoldenMessage& golden : commtest::GoldenMessages())
    {
        comm::CMessageArchive message;
        golden.write(message);
        comm::CMemoryTransport wire;
        comm::WriteMessage(wire, message);
        seeds.add(wire.Written());
    }
}

/// The golden messages as a peer sends them, one after another, each
/// behind a schedule of pieces and reads (its length first).
void LinkSocketReads(Seeds& seeds)
{
    std::vector<std::uint8_t> all;
    for (const commtest::GoldenMessage& golden : commtest::GoldenMessages())
    {
        comm::CMessageArchive message;
        golden.write(message);
        comm::CMemoryTransport wire;
        comm::WriteMessage(wire, message);
        all.insert(all.end(), wire.Written().begin(), wire.Written().end());
    }
    const std::vector<std::vector<std::uint8_t>> schedules = {
        {}, {0}, {1, 2, 3, 250}, {7, 0, 255, 31, 64, 128, 9, 200}};
    for (const std::vector<std::uint8_t>& schedule : schedules)
    {
        std::vector<std::uint8_t> input{std::uint8_t(schedule.size())};
        input.insert(input.end(), schedule.begin(), schedule.end());
        input.insert(input.end(), all.begin(), all.end());
        seeds.add(input);
    }
}

/// What LinkUI's session reads, each after its choice and a side of 4:
/// a client list, an object list with a group, an object node, and a depth
/// and a coverage rendering of 4 x 4.
void LinkUIAnswers(Seeds& seeds)
{
    auto items = [](const comm::CStreamable& record)
    {
        comm::CMessageArchive archive;
        archive.WriteObject(record);
        std::string bytes(archive.Size(), '\0');
        archive.ReadRaw(bytes.data(), bytes.size());
        return bytes;
    };
    constexpr char kSide = 3; // 1 + 3
    comm::CConnectionList clients;
    clients.clients.push_back({7, "vm", "mv4", "mv4"});
    clients.clients.push_back({8, "vm", "MAYA", "Maya"});
    comm::CObjectList list;
    comm::CSceneObjectNode group, cube;
    group.desc = comm::SceneObjectDesc(comm::kNullObject, "Group");
    cube.desc = comm::SceneObjectDesc(comm::kMesh, "Cube");
    group.children.push_back(cube);
    list.root.children.push_back(group);
    comm::CSceneObjectNode camera;
    camera.desc = comm::SceneObjectDesc(comm::kCamera, "Cam");
    camera.desc.DefineObject();
    const comm::CZBuffer depth(4, 4, 1);
    const comm::CABuffer coverage(4, 4, 1);
    const std::pair<int, const comm::CStreamable*> answers[] = {
        {0, &clients}, {1, &list}, {2, &camera}, {3, &depth}, {4, &coverage}};
    for (const auto& [choice, record] : answers)
        seeds.add(choice, std::string(1, kSide) + items(*record));
}

/// The bytes a stream wrote into a mapping of its own.
Bytes MappedBytes(const std::function<void(mix::FileMapStream&)>& write,
                  std::uint32_t size = 1 << 16)
{
    const std::string name = "MRV_MAX_Seeds " + std::to_string(GetCurrentProcessId());
    mix::FileMapStream s(nullptr, mix::FileMapStream::CreateShared, size, name.c_str());
    if (s.Create() != 0)
        return Bytes();
    s.SetUnitScale(1.0);
    write(s);
    Bytes bytes(s.Position());
    s.Seek(0, 0);
    s.ReadBlock(bytes.data(), std::uint32_t(bytes.size()));
    return bytes;
}

/// The application's shadow-map files of a spot light (choice 0) and the
/// stored form of maps that maxlink60 saves in a light's scene data (choice
/// 128).
void MaxShadowMaps(Seeds& seeds)
{
    for (const int n : {1, 4})
    {
        auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 10),
                                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 0.5);
        ShadowMaskCommon* mask = light->shadowMap(0);
        mask->size(n);
        auto* depths = new FMatrix(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                (*depths)[i][j] = float(5 + i + 2 * j);
        mask->setDepthBuffer(depths);
        const fs::path file = seeds.folder() / "light.shm";
        if (shm::SaveToFile(*light, file.string()) == shm::Saved::kSaved)
            seeds.add(0, FileBytes(file));
        fs::remove(file);
        GStreamable::Destroy(static_cast<Projector_Manager*>(light));

        LightShadowMap map;
        map.SetResolution(n);
        map.m_depths = 7.0f;
        map.m_filterMode = n == 1 ? LightShadowMap::kSurface : LightShadowMap::kBoth;
        ISave save;
        map.Save(&save);
        seeds.add(128, std::string(save.Bytes().begin(), save.Bytes().end()));
    }
}

/// The sample list of the MIX tests, its records one by one, and the sample
/// images with their size in front, in a mapping and in a file.
void MixRecords(Seeds& seeds)
{
    const mix::MIX_ObjectList list = mixtest::SampleList();
    const Bytes whole = MappedBytes([&](mix::FileMapStream& s) { list.WriteTo(s); });
    seeds.add(0, std::string(whole.begin(), whole.end()));
    seeds.add(1, std::string(whole.begin() + 4, whole.end()));
    for (const auto& entry : list.m_ObjPtrArr)
    {
        const Bytes one = MappedBytes([&](mix::FileMapStream& s) { entry->m_Object->WriteTo(s); });
        seeds.add(2, std::string(one.begin(), one.end()));
    }
    for (int choice = 3; choice <= 6; ++choice)
    {
        const bool coverage = choice == 4 || choice == 6;
        const mix::Image_Info info = mixtest::SampleImageInfo(coverage, "MRV_MAX_Seed image");
        std::unique_ptr<mix::ImageStream> image;
        if (coverage)
            image = std::make_unique<mix::ABF_ImageStream>(info, mix::FileMapStream::CreateShared);
        else
            image = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::CreateShared);
        if (image->Create() != 0 || !image->WriteFileHeader() || !image->WriteInfoHeader())
            continue;
        Bytes bytes(image->Size());
        image->Seek(0, 0);
        image->ReadBlock(bytes.data(), std::uint32_t(bytes.size()));
        std::string seed(8, '\0');
        const std::int32_t size[2] = {info.m_Width,
                                      coverage ? info.m_ExtraBlockSize : info.m_Height};
        std::memcpy(seed.data(), size, 8);
        seeds.add(choice, seed + std::string(bytes.begin(), bytes.end()));
    }
    // Depth files as the LightWave saver writes them (the fourth byte is
    // 255 - alpha), and one whose header is longer than the written one.
    constexpr int kLightWaveFile = 131; // read as a ZBF file with longer headers
    for (std::uint32_t header : {22u, 30u})
    {
        std::string file = "ZBFF";
        const auto put = [&file](const void* value, std::size_t n)
        { file.append(static_cast<const char*>(value), n); };
        const std::int32_t fields[4] = {0, std::int32_t(header), 2, 2};
        put(fields, sizeof fields);
        const std::uint16_t record = 8;
        put(&record, sizeof record);
        const float depths[3] = {1.0f, 4.0f, 1e20f};
        put(depths, sizeof depths);
        file.resize(12 + header, '\x7f');
        for (int i = 0; i < 4; ++i)
        {
            const float depth = 1.0f + float(i);
            put(&depth, sizeof depth);
            file += std::string{char(10 * i), char(20 * i), char(30 * i), char(255 - 64 * i)};
        }
        seeds.add(kLightWaveFile, std::string(8, '\0') + file);
    }
}

void AnimationTracks(Seeds& seeds)
{
    const std::function<GAnimationTrack*()> makers[] = {
        [] { return new GDoubleAnimationTrack; },
        [] { return new GFColorAnimationTrack; },
        [] { return new GIOAnimationTrack; },
        [] { return new GMatrix3DAnimationTrack; },
        [] { return new GOrderColorAnimationTrack; },
        [] { return new GSUSDoubleAnimationTrack; },
        [] { return new GVec2DArrayAnimationTrack; },
        [] { return new GVector3DAnimationTrack; },
        [] { return new PixelMapLocationAnimationTrack; }};
    for (int type = 0; type < 9; ++type)
    {
        std::unique_ptr<GAnimationTrack> track(makers[type]());
        for (long frame : {0L, 5L, 12L})
            track->insert_key(track->new_key_at_frame(frame));
        seeds.add(type, Written([&](opstream& os) { os << *track; }));
    }
    GDoubleAnimationTrack values;
    values.insert_key(new GDoubleAnimatableParameter(0, 1.5));
    values.insert_key(new GDoubleAnimatableParameter(10, -2.0));
    values.set_interpolator(new GDoubleLoopInterpolator);
    seeds.add(0, Written([&](opstream& os) { os << values; }));
}
/// Element records of every stock sample (choice 0) and global records of
/// bodies and backgrounds (choice 1).
void ABufferRecords(Seeds& seeds)
{
    const auto append = [](std::string& out, const ABE& e, bool global, long globID)
    {
        const size_t at = out.size();
        out.resize(at + size_t(global ? ABE_Fabric::sizeOfGlobalRecord(e)
                                      : ABE_Fabric::sizeOfElementRecord(e)));
        if (global)
            ABE_Fabric::writeGlobalRecord(e, out.data() + at);
        else
            ABE_Fabric::writeElementRecord(e, globID, out.data() + at);
    };
    const GFColor c(0.25f, 0.5f, 0.75f);
    ABS_PWater water(GFColor(0, 1, 0), GFColor(0, 0, 1), 10.0f);

    std::string samples;
    append(samples, ABV_C(1.0f, 2.0f, 0.5f, c, 3, 0xFFFF0000u, 0.5f, 1.5f), false, -1);
    append(samples, ABV_PWater(0.5f, 4.0f, 0.2f, c, &water, ~0u, 1.0f, 0.5f, 4), false, 0);
    append(samples, ABV_Cover(2, 3, 1.0f, c, 5, ~0u, 1.0f, 2), false, -1);
    append(samples, ABV_GrassRoots(2, 3, 1.0f, c, 6, 0xFFu, 0.25f, 2), false, -1);
    append(samples, ABV_M_MAX(3.0f, 0.5f, c), false, -1);
    append(samples, ABV_M_ADD(3.5f, 0.5f, c), false, -1);
    append(samples, ABV_adh(4.0f, 0.7f, c, 13022001), false, -1);
    append(samples, ABV_id(4.5f, 0.7f, c, 13022001, 12), false, -1);
    seeds.add(0, samples);

    std::string globals;
    append(globals, water, true, -1);
    append(globals, ABG_Fill(c, 100.0f), true, -1);
    PixelMap picture(3, 2, AbstractImage::RGBAlpha);
    picture.set_pixel(1, 1, RGBA_Color(10, 20, 30, 40));
    append(globals, ABG_PixMap(picture, 50.0f, 1.0f), true, -1);
    Z_Buffer depths(2, 2);
    depths.PutPixel(1, 0, 7.0f, RGB_Color(1, 2, 3));
    append(globals, ABG_ZBuffer(depths), true, -1);
    seeds.add(1, globals);
}
/// Scene globals (with filters, backgrounds and fill as the choice byte
/// says) and the packed lines of a 3 x 2 buffer.
void ABufferLines(Seeds& seeds)
{
    ABS_PWater water(GFColor(0, 1, 0), GFColor(0, 0, 1), 10.0f);
    A_Buffer::PutABS(&water);
    A_Buffer a(3, 2);
    a.set_fill(GFColor(0.1f, 0.2f, 0.3f), 0.5f, 900.0f);
    int owner = 0;
    a.putABG(&owner, new ABG_Fill(GFColor(1, 1, 0), 500.0f));
    const GFColor c(0.25f, 0.5f, 0.75f);
    a.PutABV(0, 0, ABV_C::create(nullptr, 1.0f, 2.0f, 0.5f, c, 3, 0xFFFF0000u, 0.5f, 1.5f));
    a.PutABV(0, 0, ABV_PWater::create(nullptr, 0.5f, 4.0f, 0.2f, c, &water, ~0u, 1.0f, 0.5f, 4));
    a.PutABV(2, 0, ABV_id::create(nullptr, 4.5f, 0.7f, c, 13022001, 12));
    a.PutABV(1, 1, ABV_Cover::create(nullptr, 2, 3, 1.0f, c, 5, ~0u, 1.0f, 2));
    A_Buffer::RemoveABS(&water);
    for (int flags : {1, 0 | 4 | 8, 2 | 4, 1 | 8})
    {
        const auto staff = A_Buffer::GlobalsStaff(flags & 3);
        std::string bytes(size_t(a.sizeOfSceneGlobals(staff, flags & 4, flags & 8)), '\0');
        a.packSceneGlobals(bytes.data(), staff, flags & 4, flags & 8);
        for (long y = 0; y < 2; ++y)
        {
            std::string line(size_t(a.sizeOfHLine(y)), '\0');
            a.packHLine(y, line.data());
            bytes += line;
        }
        seeds.add(flags, bytes);
    }
}

// Object databases: records as ObjectDatabaseFuzzer stores them (a slot
// byte, a 16-bit length, the object's own stream form), and a whole file.
std::string Chunk(uint8_t slot, const std::string& body)
{
    std::string c(1, char(slot));
    c += char(body.size() & 0xFF);
    c += char((body.size() >> 8) & 0xFF);
    return c + body.substr(0, 0xFFFF);
}

std::string Body(GStreamable& object)
{
    return Written([&](opstream& os) { object.write(os); });
}

void ObjectDatabases(Seeds& seeds)
{
    GText text("a tree");
    ODB_InternalObject internal;
    internal.store_object(&text);
    ODB_InternalObject named(GString("data"), GString("Data type"));
    named.store_object(&text);
    ODB_ExternalObject external("LOBJS/o1.lob"), outside("../outside.lob"), self("fuzz.odb");
    ODB_ReferenceToObject same("fuzz.odb",
                               GResourceFullName(GResourcePath(), "o0", ".ODB mediators"));
    ODB_ReferenceToObject other("other.odb",
                                GResourceFullName(GResourcePath("f"), "o1", ".ODB mediators"));
    ODB_TextDescriptionAttribute description("about a tree");
    ODB_PixelMapAttribute pictures;
    ODB_MovieAttribute movie;
    std::unique_ptr<PixelMap> picture = Picture(AbstractImage::RGB, 4, 3, 0);
    ODB_Options options;
    ODB_ObjectPlacement placement("other.odb", GResourcePath("f"), GString("o2"));
    ODB_FiltersContainer filters;
    filters.insert(new ODB_RegularExpressionFilter("o*"));
    filters.insert(new ODB_ClassFilter("GText", 1));
    std::string riff("RIFF\x1c\0\0\0AVI LIST\x10\0\0\0hdrlavih\0\0\0\0", 32);

    std::string library =
        Chunk(0x00, Body(internal)) + Chunk(0x0A, Body(text)) + Chunk(0x07, Body(*picture)) +
        Chunk(0x03, Body(description)) + Chunk(0x04, Body(pictures)) + Chunk(0x06, Body(*picture)) +
        Chunk(0x05, Body(movie)) + Chunk(0x08, riff) + Chunk(0x11, Body(external)) +
        Chunk(0x21, Body(outside)) + Chunk(0x32, Body(same)) + Chunk(0x09, Body(options)) +
        Chunk(0x4F, Body(internal)) + Chunk(0x4B, Body(placement)) + Chunk(0x5F, Body(internal)) +
        Chunk(0x5C, Body(static_cast<ODB_ContentsFilter&>(filters))) + Chunk(0x6F, Body(named)) +
        Chunk(0x72, Body(other)) + Chunk(0x71, Body(self));
    seeds.add(2, library);

    // A mediator of version 0 with a file name and an attribute array.
    std::string record =
        Written([&](opstream& os) { os.writeStreamablePointer(&description, false); });
    std::string old = Written(
        [&](opstream& os)
        {
            os.writeByte(0);
            os.writeByte(0);
            os.writeByte(0);
            os << GString("GText") << GFile("old.obj");
            os.writeByte(1);
            os.writeByte(0);
            os.writeDWord(1);
            os.writeDWord(uint32_t(record.size()));
            os.writeBytes(record.data(), record.size());
            os << GString("o0") << GString(".ODB default object's resource type");
        });
    seeds.add(2, Chunk(0x00, old) + Chunk(0x0A, Body(text)));

    // A whole library written by the database itself.
    const fs::path file = seeds.folder() / "whole.odb";
    {
        ObjectDatabase db(file.string().c_str(), IO_ReadWrite);
        db.append_object(&text, GResourcePath("f"), "o0", nullptr);
        db.get_mediator(GResourcePath("f"), "o0")
            ->set_attribute(new ODB_TextDescriptionAttribute("d"), true);
        db.append_object(nullptr, "o1",
                         new ODB_ReferenceToObject(
                             db, GResourceFullName(GResourcePath("f"), "o0", ".ODB mediators")));
        db.set_default_mediator(&ODB_InternalObject::gMetaClass_);
    }
    const std::string bytes = FileBytes(file);
    fs::remove(file);
    seeds.add(3, bytes);
}

// Keys on both tracks of an object, a centre and a modifier.
void Animate(G3D_Object& o, double phase)
{
    for (long f : {0L, 25L, 90L})
    {
        const double t = double(f) * 0.01 + phase;
        o.get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(
            f, Matrix3D::rot(Vector3D(0, 1, 0.5).normalized(), t) * Matrix3D::scale(1 + t, 1, 1)));
        o.get_position_track().insert_key(
            new GVector3DAnimatableParameter(f, Vector3D(10 * t, -3 * t, t * t)));
    }
    o.set_center(Vector3D(phase, 1, 0));
    o.attach_modifier(new ExternalObjectModifier);
}

/// A polygon mesh: a triangle and a quad with their normals.
PolyMesh* SmallPolyMesh(const char* label)
{
    auto* mesh = new PolyMesh;
    mesh->set_label(label);
    for (const Vector3D& v : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                              Vector3D(2, 0, 0.5), Vector3D(2, 1, 0.5)})
        mesh->vertices().append(v);
    mesh->normals().append(Vector3D(0, 0, 1));
    mesh->normals().append(Vector3D(0.6, 0, 0.8));
    const std::vector<std::vector<int>> faces = {{0, 1, 2}, {1, 3, 4, 2}};
    for (const std::vector<int>& corners : faces)
    {
        PolygonData face;
        face.m_normal = Vector3D(0, 0, 1);
        for (int k : corners)
            face.add_corner(k, k % 2, Vector2D(0.25 * k, 0.5));
        mesh->polygons().append(face);
    }
    mesh->update_edges();
    mesh->update_box();
    return mesh;
}

/// Adds the record of a scene object as a seed and destroys the object.
void AddObjectRecord(Seeds& seeds, G3D_Object* o)
{
    seeds.add(Record(o));
    GStreamable::destroy(o);
}

/// Points, splines with a cursor, a bit array, lines, boxes and simple objects.
void SceneLineRecords(Seeds& seeds)
{
    auto* point = new Point3D(Vector3D(1, 2, 3), RGB_Color(10, 20, 30));
    Animate(*point, 0.1);
    AddObjectRecord(seeds, point);

    // A closed spline with derived tangents, a spline cursor over one of its
    // segments, and a bit array.
    auto* spline = new HSpline;
    for (const Vector3D& v : {Vector3D(0, 0, 0), Vector3D(4, 1, 0), Vector3D(5, 5, 2)})
        spline->insert_last(v);
    spline->set_closed(1);
    spline->create_tangent();
    spline->set_subdivisions(6);
    {
        GOwned<SplineCursor> cursor(new SplineCursor(spline->at(2), spline->at(0), spline->at(1),
                                                     spline->at(2), 6, 1, 0.25f));
        seeds.add(Record(cursor.get()));
    }
    AddObjectRecord(seeds, spline);
    Bits_Pointer bits(19);
    for (unsigned long b : {0ul, 7ul, 8ul, 18ul})
        bits.set_1(b);
    seeds.add(Record(&bits));
    auto* line = new Line3D(Vector3D(0, 0, 0), Vector3D(4, 5, 6), RGB_Color(1, 2, 3));
    line->get_v0_track().insert_key(new GVector3DAnimatableParameter(5, Vector3D(1, 1, 1)));
    line->get_v1_track().insert_key(new GVector3DAnimatableParameter(9, Vector3D(2, 0, 2)));
    AddObjectRecord(seeds, line);
    AddObjectRecord(seeds, new Box3D(Vector3D(1, 1, 1), Vector3D(2, 0, 0), Vector3D(0, 3, 0),
                                     Vector3D(0, 0, 4), RGB_Color(7, 8, 9)));
    AddObjectRecord(seeds, new Disturber1);
    AddObjectRecord(seeds, new Forester);
}

/// Plants, their cells, materials and wind, and a flip board.
void ScenePlantRecords(Seeds& seeds)
{
    // A plant: joints carrying a side branch, and a deformer.
    auto* plant = new CellTree;
    plant->root = new CellSuite;
    for (int i = 0; i < 3; ++i)
        plant->root->insert(new Cell);
    plant->root->at(1)->branch = new CellSuite;
    plant->root->at(1)->branch->insert(new Cell);
    plant->deformers->insert(new CellDeformer);
    AddObjectRecord(seeds, plant);
    // A plant with its materials and a key of its foliage density.
    auto* leafy = new Plant;
    leafy->root = new CellSuite;
    leafy->root->insert(new Cell);
    // The drawn cell kinds, one of each.
    leafy->root->insert(new StumpCell(CellData(), 2, 1, 1));
    leafy->root->insert(new TapeCell(CellData(), 1, 0.5f, 1));
    leafy->root->insert(new LineCell(CellData(), 1, 1));
    leafy->root->insert(new JumpCell(CellData(), 3));
    auto* leaf = new HermitLeaf(CellData());
    leaf->Tx = 1, leaf->Woy = 1, leaf->backMaterial = 0;
    leafy->root->insert(leaf);
    auto* materials = new MaterialsTable;
    materials->insert(new Shader(Shader::MaterialShader, "leaf"));
    leafy->set_materials(materials);
    leafy->density_track().insert_key(new GDoubleAnimatableParameter(4, 0.5));
    // Its wind: a manager driving a trunk and a leaf oscillation.
    auto* wind = new WindManager;
    wind->oscillations.insert(new TrunkOscillations);
    wind->oscillations.insert(new CellOscillations);
    leafy->deformers->insert(wind);
    AddObjectRecord(seeds, leafy);
    // A flip board with a picture of its own, turning fully to the viewer.
    auto* board = new FlipBoard;
    board->set_facing_mode(1);
    auto* boardPicture = new PixelMap(3, 2, AbstractImage::RGBAlpha);
    boardPicture->set_pixel(1, 1, RGBA_Color(10, 20, 30, 40));
    board->set_picture(boardPicture);
    // Its picture track loops, with a key.
    board->picture_track().looping(true);
    board->picture_track().set_key_from_object(2);
    AddObjectRecord(seeds, board);
}

/// Height grids, an area-editable mesh with its contents, shaped terrain and a
/// polygon mesh pressing into it.
void SceneGridRecords(Seeds& seeds)
{
    // Height grids: a small mesh with its shielding key, a terrain.
    auto* grid = new ProjectableMesh(3, 4, -1, 2, 0.5f, 0.25f);
    grid->set(2, 3, 1.5f);
    grid->set_calculate_shielding(true);
    grid->get_shielding_track().set_key_from_object(3);
    AddObjectRecord(seeds, grid);
    auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
    terrain->set(1, 1, 2);
    AddObjectRecord(seeds, terrain);
    // An area-editable mesh: its area-edit behaviour with a previewer, the
    // mesh shader, the first area with its material contents, the forest
    // and the line on the mesh around the area.
    auto* painted = new BilinearMesh(3, 3);
    for (unsigned short i = 0; i < 3; ++i)
        for (unsigned short j = 0; j < 3; ++j)
            painted->set_vertex(i, j, Vector3D(i, j, 0.5 * i * j));
    AreaEditBehaviour::convert_into_areaeditable(painted);
    if (AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(painted))
    {
        Area* first = behaviour->get_areas()->area_at(0);
        behaviour->prepare_previewer(first->get_region(), first->get_contents(0));
        // An object set of one sample, with its parameter block.
        auto* set = new ObjectSetContents;
        set->get_locations()->insert(new GObjectPlace("rock.3oz", 1));
        set->get_boxes()->insert(
            new GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 2)));
        first->add_contents(set);
        // Tree contents with their materials, densities and a deformer,
        // and renderable-object contents with a common material.
        auto* trees = new TreeContents;
        // Accepted as the first sample, a plant gives it a copy of its
        // materials.
        Plant fir;
        auto* needles = new MaterialsTable;
        needles->insert(new Shader(Shader::MaterialShader, "needles"));
        fir.set_materials(needles);
        trees->check_object(GObjectPlace("fir.3oz", 1), &fir);
        trees->get_locations()->insert(new GObjectPlace("fir.3oz", 1));
        trees->get_boxes()->insert(
            new GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 5)));
        trees->foliage_density = 0.5;
        trees->get_deformers()->insert(new CellDeformer);
        first->add_contents(trees);
        auto* family = new RenderableObjectContents;
        family->get_locations()->insert(new GObjectPlace("rock.3oz", 1));
        family->get_boxes()->insert(
            new GBox(Vector3D(), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 2)));
        first->add_contents(family);
        // Grass with its breeze, a combined key and the switches.
        auto* grass = new MeadowContents;
        grass->get_grass().combined_track().insert_key(
            new GVector3DAnimatableParameter(2, Vector3D(0.9, 0.3, 1.2)));
        grass->get_grass().reseedBlades = true;
        first->add_contents(grass);
        // A profile that raises a picture inside the area.
        auto* profile = new GeometricMethod1;
        profile->set_channel(1);
        first->add_contents(profile);
    }
    AddObjectRecord(seeds, painted);
    // A terrain with mesh modifiers before and after its solution, one of
    // them refined.
    auto* shaped = new ZMatrix(2, 0, 0, 1, 1);
    auto* before = new MeshModifierBehaviour;
    before->set_mode(MeshModifierBehaviour::PreProcess);
    before->set_priority(2);
    shaped->attach_behaviour(before);
    auto* refined = new MeshModifierBehaviour;
    refined->set_mesh_factor(4);
    shaped->attach_behaviour(refined);
    // The older picture layer, 16-bit, with soft borders.
    auto* layer = new LandscapePictureProfile("relief.bmp", -2, 9);
    layer->set_use_16_bits(true);
    shaped->attach_behaviour(layer);
    AddObjectRecord(seeds, shaped);
    // A polygon mesh whose faces press into the terrain.
    PolyMesh* mesh = SmallPolyMesh("boulder");
    mesh->set_terrain_modification(PolyMesh::FacesFootprint);
    mesh->update_fooptrints();
    AddObjectRecord(seeds, mesh);
}

/// The sky, rainbow and panorama plug-ins' objects and the night layers.
void SceneSkyRecords(Seeds& seeds)
{
    // The sky plug-in: a compound sky holding a ramp, a sun (its spikes
    // off, a key on its disk) and the altostratus layer, and a bitmap layer.
    auto* sky = new CompoundSky;
    sky->m_background_hidden = false;
    sky->m_background_track.set_key_from_object(2);
    sky->insert(new RampLayer);
    auto* sun = new SunDiskWithHalo;
    sun->m_spikes_enabled = false;
    sun->m_disk_r_track.set_key_from_object(3);
    sky->insert(sun);
    sky->insert(new AltostratusClouds);
    AddObjectRecord(seeds, sky);
    // The rainbow plug-in: a smaller bow with fades and a fixed
    // destination.
    auto* bow = new ZivaBow;
    bow->set_start_fade(20);
    bow->set_end_fade(30);
    bow->set_fixed_destination(true);
    bow->set_radius(150);
    AddObjectRecord(seeds, bow);
    // The panorama plug-in: a spherical panorama with its six face cameras
    // and a small face picture.
    auto* panorama = new Dereroze;
    panorama->set_type(Dereroze::Spherical);
    panorama->set_face_picture(2, new PixelMap(3, 3, AbstractImage::RGBAlpha));
    AddObjectRecord(seeds, panorama);
    auto* bitmap = new BitmapSkyLayer;
    bitmap->m_min_angle = 0.25;
    AddObjectRecord(seeds, bitmap);
    // The night layers: stars with an unkeyed smallest size, a moon.
    auto* stars = new RandomStars;
    stars->m_min_size = 0.3;
    AddObjectRecord(seeds, stars);
    auto* moon = new Moon;
    moon->m_moon_phase_track.set_key_from_object(2);
    AddObjectRecord(seeds, moon);
}

/// Materials, fogs, an environment map and water shading.
void SceneShaderRecords(Seeds& seeds)
{
    // Materials: a tree of stock shaders, and the fogs.
    auto* material = new Shader(0, "stone");
    material->insert(new PhongPhotometricShader(0.5f, 0.6f, 0.3f, 20.0f));
    material->insert(new ConstantColorShader(RGB_Color(10, 20, 30)));
    material->insert(new TuneHSVShader(1.5f, 0.5f, 2.0f));
    material->insert(new ConstantOpacityShader(0.25f));
    seeds.add(Record(material));
    GStreamable::destroy(material);
    for (Shader* fog : {static_cast<Shader*>(new FogShader(50.0, 900.0, GFColor(0.5f, 0.6f, 0.7f))),
                        static_cast<Shader*>(new TwoColorFog)})
    {
        seeds.add(Record(fog));
        GStreamable::destroy(fog);
    }
    // An environment map with loaded faces, kept in its record.
    auto* environ = new EnvironMapShader;
    environ->SetGenerate(EnvironMapShader::Never);
    environ->SetBufferKind(EnvironMapShader::ABuffer);
    for (int face = 0; face < EnvironMapShader::kFaces; face += 3)
        environ->SetFace(face, new PixelMap(4, 4, AbstractImage::RGBAlpha));
    seeds.add(Record(environ));
    GStreamable::destroy(environ);
    auto* water = new WaterShader;
    water->SetDepth(12);
    seeds.add(Record(water));
    GStreamable::destroy(water);
}

/// Areas of a surface with their contents.
void SceneAreaRecords(Seeds& seeds)
{
    // Areas of a surface: texture, flora and solution contents, an area
    // that sticks to the chart's edges.
    auto* areas = new AreaCollection;
    areas->adjust_chart(-10, -10, 20, 20);
    for (int i = 0; i < 2; ++i)
    {
        auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
        for (const Vector2D& v : {Vector2D(0, 0.1 * i), Vector2D(0.6, 0.1), Vector2D(0.5, 0.9)})
            region->add_point_data(v);
        auto* area = new Area(new TextureContents("plain"), region);
        area->set_name(i ? "second" : "first");
        area->set_stick_to_bounds(i == 1);
        auto* flora = new FloraContents(PlacingConditions(0, 1, 5, 10, 40, 5, 90, 180), "grass");
        flora->get_material()->insert(new ConstantColorShader(RGB_Color(30, 140, 40)));
        flora->m_conditions.min_h_track().set_key_from_object(4);
        area->add_contents(flora);
        area->add_contents(new SolutionParametersContents(spcSmoothing, 2, 0.25f));
        areas->insert_area(area);
    }
    seeds.add(Record(areas));
    GStreamable::destroy(areas);
}

/// Scenes: groups two deep, a road on its template line, a vista point.
void SceneTreeRecords(Seeds& seeds)
{
    // A scene of groups two deep with one object of each kind.
    auto* scene = new G3D_Scene;
    auto* group = new G3D_Group;
    scene->insert_before(group, nullptr);
    group->set_label("group");
    group->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)));
    Animate(*group, 0.3);
    auto* inner = new G3D_Group;
    group->insert_before(inner, nullptr);
    inner->insert_before(new Point3D(Vector3D(0, 1, 0), RGB_Color(255, 0, 0)), nullptr);
    inner->insert_before(new Line3D(Vector3D(0, 0, 0), Vector3D(1, 1, 1), RGB_Color(0, 255, 0)),
                         nullptr);
    group->insert_before(new Box3D(RGB_Color(0, 0, 255)), nullptr);
    group->insert_before(new Forester, nullptr);
    scene->insert_before(new Disturber1, nullptr);
    AddObjectRecord(seeds, scene);

    // A road on its template line, banked in a bend, with a footprint.
    auto* roads = new G3D_Scene;
    auto* way = new RoadTemplateLine();
    for (const Vector3D& v : {Vector3D(0, 0, 0), Vector3D(10, 0, 1), Vector3D(14, 6, 1)})
        way->insert_last(v);
    roads->insert_before(way, nullptr);
    auto* road = new Road(way);
    road->set_skeleton_width(2.5);
    road->set_steps_height(0.5);
    road->set_smoothing(Road::SmoothStart | Road::SmoothEnd);
    way->insert_before(road, nullptr);
    road->build();
    AddObjectRecord(seeds, roads);

    // A vista point with an entry port and an arena under it.
    auto* vistas = new G3D_Scene;
    auto* vista = new TessinVistaPoint;
    auto* port = new VistaPointPort;
    port->set_sector(2);
    port->set_entry(true);
    vista->get_ports().insert(port);
    auto* arena = new TessinArena;
    arena->set_diameter(4);
    vista->insert_before(arena, nullptr);
    vistas->insert_before(vista, nullptr);
    AddObjectRecord(seeds, vistas);
}

void SceneRecords(Seeds& seeds)
{
    SceneLineRecords(seeds);
    ScenePlantRecords(seeds);
    SceneGridRecords(seeds);
    SceneSkyRecords(seeds);
    SceneShaderRecords(seeds);
    SceneAreaRecords(seeds);
    SceneTreeRecords(seeds);
}
} // namespace

/// Projects of the scene document: empty, and with objects, tracks and
/// a frame range.
void Projects(Seeds& seeds)
{
    CScene doc;
    seeds.add(Written([&](opstream& os) { doc.save_desktop(os); }));
    for (int i = 0; i < 6; ++i)
    {
        auto* p = new Point3D(Vector3D(i, -i, 2 * i), RGB_Color(10, (unsigned char)(20 * i), 30));
        if (i % 2)
            p->get_position_track().insert_key(
                new GVector3DAnimatableParameter(4 * i, Vector3D(1, i, 0)));
        doc.insert(p);
    }
    doc.get_background_color_track().insert_key(
        new GFColorAnimatableParameter(2, GFColor(0.5f, 0.25f, 0.125f)));
    doc.get_controller().setFrameRange(5, 60, false);
    auto* focus = new CameraFocusEffectFilter;
    focus->m_ignoreMaxDistance = 1;
    for (GAnimationTrack* t : {focus->track_list().at(0), focus->track_list().at(5)})
        t->insert_key(t->new_key_at_frame(12));
    doc.get_filters().v_insert(focus);
    const std::string current = Written([&](opstream& os) { doc.save_desktop(os); });
    seeds.add(current);
    // Older bodies: version 4 with its three settings, version 6 with a
    // windows block of the first kind (count only).
    const std::string scene = current.substr(6, current.size() - 6 - 9);
    seeds.add(current.substr(0, 5) + '\x04' + scene + std::string("\x01\x02\x01", 3) +
              current.substr(current.size() - 9));
    seeds.add(current.substr(0, 5) + '\x06' + scene + std::string(4, '\0'));
}

/// A lit scene as the demo makes one: a ground of hills under a sun with a
/// shadow map, a box, a sky and a camera marked for rendering.
void LitScene(CScene& doc)
{
    auto* ground = new ProjectableMesh(9, 9, -40, -40, 10, 10);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            ground->set(i, j, float((i * 7 + j * 3) % 5));
    ground->attach(new ConstantColorShader(RGB_Color(96, 140, 64)));
    ground->attach(new PhongPhotometricShader(0.8f, 0.6f, 0.05f, 8.0f));
    doc.insert(ground);
    doc.insert(new Box3D(Vector3D(-5, -5, 0), Vector3D(10, 0, 0), Vector3D(0, 10, 0),
                         Vector3D(0, 0, 12), RGB_Color(200, 60, 40)));
    auto* sun = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(60, -40, 70),
                                         Vector3D(0, 0, 0), RGB_Color(255, 244, 220), 1.0);
    sun->shadowOn(true);
    doc.insert(sun);
    doc.insert(new LightWithShadow(Vector3D(20, 20, 40), Vector3D(0, 0, 0),
                                   RGB_Color(255, 255, 255), 0.5, 0.5, 0.1, 1.0, 0.0));
    doc.insert(new NewSkyWithClouds());
    auto* camera = new Camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 4), 0, 0.9f, 0.1f, 64, 48);
    camera->set_viewport_rendering_type(5);
    doc.insert(camera);
}

void LitProjects(Seeds& seeds)
{
    CScene doc;
    LitScene(doc);
    seeds.add(Written([&](opstream& os) { doc.save_desktop(os); }));
}

/// The projects the tests keep and the demo project.
void StoredProjects(Seeds& seeds)
{
    const fs::path stored = MRV_STORED_PROJECTS;
    for (const fs::path& file : {stored / "app" / "demo.mrv", stored / "project-cameras.mrv",
                                 stored / "project-lights.mrv", stored / "project-meshes.mrv",
                                 stored / "project-objects.mrv", stored / "project-shaders.mrv"})
        if (const std::string bytes = FileBytes(file); !bytes.empty())
            seeds.add(bytes);
}

void RenderedProjects(Seeds& seeds)
{
    Projects(seeds);
    LitProjects(seeds);
    StoredProjects(seeds);
}

/// Area lists as the area editors save them: one area with a flora
/// contents, and areas of no, one, two and three outline points.
void AreaLists(Seeds& seeds)
{
    auto outlined = [](const char* name, const std::vector<Vector2D>& points)
    {
        auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
        for (const Vector2D& p : points)
            outline->add_point_data(p);
        auto* area = new Area(outline);
        area->set_name(name);
        return area;
    };
    auto list = [](AreaCollection& areas)
    { return Written([&](opstream& os) { arealist::Write(os, areas); }); };
    AreaCollection one;
    Area* meadow = outlined("Meadow", {Vector2D(0.1, 0.1), Vector2D(0.9, 0.2), Vector2D(0.5, 0.8)});
    meadow->add_contents(new FloraContents("Grass"));
    meadow->set_opacity(0.5);
    one.insert_area(meadow);
    seeds.add(list(one));
    AreaCollection several;
    several.insert_area(outlined("none", {}));
    several.insert_area(outlined("one", {Vector2D(0.5, 0.5)}));
    several.insert_area(outlined("two", {Vector2D(0, 0), Vector2D(1, 1)}));
    several.insert_area(outlined("three", {Vector2D(0, 0), Vector2D(1, 0), Vector2D(0, 1)}));
    seeds.add(list(several));
}

/// Material editor files: an empty one, and two sets, one item with a map.
void MaterialEditorFiles(Seeds& seeds)
{
    MaterialEditorObject empty;
    seeds.add(Written([&](opstream& os) { empty.WriteFile(os); }));
    MaterialEditorObject doc;
    auto* set = new MaterialSet("Stones");
    for (const char* label : {"Granite", "Slate"})
    {
        auto* item = new MaterialItem(CreateMaterialMECommand::NewMaterial(), nullptr);
        item->setLabel(label);
        set->insert(item);
    }
    set->item(1)->map = new PixelMap(3, 2, AbstractImage::RGBAlpha);
    doc->insert(set);
    doc->insert(new MaterialSet("Leaves"));
    doc.setIconSize(GPoint(40, 40));
    seeds.add(Written([&](opstream& os) { doc.WriteFile(os); }));
}

/// Stored view-port layouts: the scene window's list as written, a
/// record of the first version and one of the top layout.
void SplitterLayouts(Seeds& seeds)
{
    using Layout = SplitterLayout;
    seeds.add(Written(
        [](opstream& os)
        {
            Layout("Single", "C11 W0", "W0=1.0,1.0", nullptr).save(os);
            Layout("2 Left, 1 Right", "C12 [C21 W0 W1] W2", "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,1.0",
                   nullptr)
                .save(os);
            Layout("Quad", "C22 W0 W1 W2 W3", "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,0.5 W3=0.5,0.5",
                   nullptr)
                .save(os);
        }));
    seeds.add(Written(
        [](opstream& os)
        {
            os.writeByte(1);
            os.writeString("Old");
            for (int i = 0; i < SplitterLayout::kSlots; ++i)
                os << 0.5f << 0.5f << 1;
        }));
    seeds.add(Written(
        [](opstream& os)
        {
            Layout("TopLayout", "C12 [C21 W4 W5] W6", "W4=0,0,X W5=1,0.1,T W6=0.1,1,P", nullptr)
                .save(os);
        }));
}

/// Scene windows' blocks as GSplitterFrame::save writes them: of the two
/// versions, with no layout, with the layouts of the list, with views of
/// each kind, states and cameras of their own.
void SceneWindows(Seeds& seeds)
{
    const auto block = [](uint8_t version, int32_t active, bool layouts)
    {
        return Written(
            [=](opstream& os)
            {
                os.writeByte(version);
                os.writeDWord(uint32_t(active));
                os.writeDWord(layouts ? 2u : 0u);
                if (layouts)
                {
                    SplitterLayout("Single", "C11 W0", "W0=1.0,1.0", nullptr).save(os);
                    SplitterLayout("Quad", "C22 W0 W1 W2 W3",
                                   "W0=0.5,0.5 W1=0.5,0.5 W2=0.5,0.5 W3=0.5,0.5", nullptr)
                        .save(os);
                }
                for (int i = 0; i < SplitterLayout::kSlots; ++i)
                    os.writeDWord(i == 2 ? 2u : 0u);
                for (uint32_t type : {4u, 0u, 2u, 7u})
                    os.writeDWord(type);
                for (int i = 0; i < 4; ++i)
                {
                    os << ProjectorInfo();
                    if (version >= 2)
                        for (uint8_t b :
                             {uint8_t(1), uint8_t(i & 1), uint8_t(1), uint8_t(0), uint8_t(1)})
                            os.writeByte(b);
                }
                for (int i = 0; i < 4; ++i)
                    os.writeStreamablePointer(nullptr, false);
            });
    };
    seeds.add(block(2, -1, false));
    seeds.add(block(2, 1, true));
    seeds.add(block(1, 0, true));
}

/// The application preferences' part of saved projects: with the settings
/// as they start, and with changed ones.
void AppPreferences(Seeds& seeds)
{
    static const GMetaClass* const linked = &CompatibilityPreference::gMetaClass_;
    if (!linked)
        return;
    auto part = []
    { return Written([](opstream& os) { GPreferencesList(true).save_project_data(os); }); };
    seeds.add(part());
    const int threads = GForkRendering::m_CPUNumber;
    const bool pyramidal = ViewPortSettings::UsePyramidalDepthBuffer();
    GForkRendering::m_CPUNumber = 4;
    ViewPortSettings::UsePyramidalDepthBuffer(true);
    GFieldRenderingInfo::setFieldOrder(GFieldRenderingInfo::OddFirst);
    MeshShader::SetSelectMaterialsByOrder(false);
    seeds.add(part());
    GForkRendering::m_CPUNumber = threads;
    ViewPortSettings::UsePyramidalDepthBuffer(pyramidal);
    GFieldRenderingInfo::setFieldOrder(GFieldRenderingInfo::EvenFirst);
    MeshShader::SetSelectMaterialsByOrder(true);
}

void RawMeshes(Seeds& seeds)
{
    PolyMesh* a = SmallPolyMesh("rock");
    PolyMesh* b = SmallPolyMesh("");
    b->polygons().setCount(1);
    b->update_edges();
    const std::string one = Written([&](opstream& os) { a->write_raw_data(os); });
    const std::string two = Written([&](opstream& os) { b->write_raw_data(os); });
    seeds.add(one);
    seeds.add(one + two + one);
    GStreamable::destroy(a);
    GStreamable::destroy(b);
}

/// The VRML files the node library's tests keep, which its writers wrote.
void VrmlFiles(Seeds& seeds)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(MRV_VRML_GOLDEN))
        if (entry.path().extension() == ".wrl")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        seeds.add(FileBytes(file));
}

/// The 3DS reader's test files: the scene, and a mesh alone.
void Files3DS(Seeds& seeds)
{
    seeds.add(chunks3ds::SceneFile());
    seeds.add(chunks3ds::File({chunks3ds::Material("Red"), chunks3ds::QuadMesh("Box", "Red")}));
}

/// The 3DS exchange plug-in's reader: the library reader's files and
/// corpus, an animated scene and meshes placed by a dummy node.
void Exchange3DS(Seeds& seeds)
{
    Files3DS(seeds);
    seeds.add(chunks3ds::AnimatedSceneFile());
    seeds.add(chunks3ds::DummyPlacedFile());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(MRV_CORPUS_3DS, ec))
        seeds.add(FileBytes(entry.path()));
}

/// The LightWave sample files the tests read, where assimp-testmodels is
/// installed: those of a folder with the extension.
void LightWaveSamples(Seeds& seeds, const char* folder, const char* extension)
{
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.path().extension() == extension)
            seeds.add(FileBytes(entry.path()));
}

/// The "LWOB" file of the writer with a textured surface.
void LightWaveObject(Seeds& seeds)
{
    using namespace LightWave;
    LWOFile lwo;
    lwo.surface_names.append("Bark");
    lwo.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}};
    lwo.polygons = {{{0, 1, 2, 3}, 1, 0}, {{0, 2, 3}, 1, 0}};
    LWSurface surface;
    surface.name = "Bark";
    surface.flags = 0x100;
    surface.luminosity = 0.25;
    surface.max_smoothing_angle = 1.5;
    auto texture = std::make_shared<LWTexture>();
    texture->image = "bark.tga";
    texture->alpha_image = "bark-alpha.tga";
    surface.textures[LWSurface::Colour].push_back(texture);
    surface.textures[LWSurface::Bump].push_back(texture);
    lwo.surfaces.push_back(surface);
    seeds.add(lwo.lwob_bytes());
}

/// The importers of fuzz_imports, in the order of their class names, which
/// the target's first byte chooses by position.
const char* const kImporters[] = {
    "ArchiveExportImportModule::ArchiveImporter",
    "DXFExportImportModule::DXFImporter",
    "LightWave::LWOImporter",
    "LightWave::LWSImporter",
    "LightWave::MOTImporter",
    "MRVAnimExportImport::MRVAnimImporter",
    "OBJExportImport::OBJImporter",
    "PolyMeshExportImport::PolyMeshImporter",
    "Poser::Poserinput",
    "PyGreenfetcher",
    "PyPlantLibraryImporter",
    "_3DSExportImport::VSQImporter",
    "_3DSExportImport::_3DSImporter",
};

/// The choice byte of an importer of fuzz_imports.
char ImporterChoice(const char* name)
{
    for (size_t i = 0; i < std::size(kImporters); ++i)
        if (std::strcmp(kImporters[i], name) == 0)
            return char(i);
    std::fprintf(stderr, "%s: no importer of fuzz_imports\n", name);
    std::exit(2);
}

/// The LightWave samples, of those in the folder, that add coverage to the
/// import beyond the writer's files (what libFuzzer's -merge=1 keeps of them
/// all, edges only): each behind the choice byte of its importer.
void LightWaveImportSamples(Seeds& seeds)
{
    static const char* const kObjects[] = {
        "LWO2/MappingModes/earth_cylindrical_x.lwo",
        "LWO2/MappingModes/earth_cylindrical_y_scale_111.lwo",
        "LWO2/MappingModes/earth_planar_x.lwo",
        "LWO2/MappingModes/earth_planar_y.lwo",
        "LWO2/MappingModes/earth_planar_z.lwo",
        "LWO2/MappingModes/earth_spherical_y.lwo",
        "LWO2/MappingModes/earth_spherical_z.lwo",
        "LWO2/Subdivision.lwo",
        "LWO2/UglyVertexColors.lwo",
        "LWO2/box_2uv_1unused.lwo",
        "LWO2/box_2vc_1unused.lwo",
        "LWO2/boxuv.lwo",
        "LWO2/concave_polygon.lwo",
        "LWO2/concave_self_intersecting.lwo",
        "LWO2/hierarchy.lwo",
        "LWO2/nonplanar_polygon.lwo",
        "LWO2/shader_test/CellShader.lwo",
        "LWO2/sphere_with_mat_gloss_10pc.lwo",
        "LWO2/transparency.lwo",
        "LWO2/uvtest.lwo",
        "LWOB/ConcavePolygon.lwo",
        "LWOB/MappingModes/bluewithcylindrictexz.lwo",
        "LWOB/sphere_with_mat_gloss_10pc.lwo",
        "LWOB/sphere_with_mat_gloss_50pc.lwo",
    };
    static const char* const kScenes[] = {"move_x_oldformat_56.lws", "move_x_oldformat_6.lws",
                                          "move_x_post_reset.lws"};
    const fs::path models = "/usr/share/assimp/models";
    std::error_code ec;
    seeds.prefix(ImporterChoice("LightWave::LWOImporter"));
    for (const char* object : kObjects)
        if (fs::is_regular_file(models / "LWO" / object, ec))
            seeds.add(FileBytes(models / "LWO" / object));
    seeds.prefix(ImporterChoice("LightWave::LWSImporter"));
    for (const char* scene : kScenes)
        if (fs::is_regular_file(models / "LWS" / scene, ec))
            seeds.add(FileBytes(models / "LWS" / scene));
}

/// LightWave objects: the writer's, and the samples.
void LightWaveObjects(Seeds& seeds)
{
    LightWaveObject(seeds);
    LightWaveSamples(seeds, "/usr/share/assimp/models/LWO", ".lwo");
}

/// The example VSQ file of the format, and two keys of one object.
void VsqFiles(Seeds& seeds)
{
    seeds.add("VERSION 201\n\nframe 0\n"
              "camera 0.000000 -100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
              "53.333332\n"
              "light \"Lamp\" 0.000000 0.000000 100.000000 1.000000 1.000000 1.000000\n"
              "transform \"Box\" 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 "
              "0.000000 0.000000 1.000000 10.000000 0.000000 0.000000\n");
    seeds.add("VERSION 201\nframe 0\nspotlight \"Lamp\" 0 0 9 1 1 0 1 1 1 30 40\n"
              "transform \"Box\" 1 0 0 0 1 0 0 0 1 0 0 0\nframe 10\n"
              "transform \"Box\" 0 1 0 -1 0 0 0 0 1 5 5 5\nmorph\nuser\n");
}

/// OBJ files of every face reference form with groups, materials and maps,
/// and an MTL library with map options.
void ObjFiles(Seeds& seeds)
{
    seeds.add("# a quad and a triangle\nmtllib \"a b.mtl\" c.mtl\no thing\n"
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n"
              "g side top\nusemtl red\ns 1\nf 1/1/1 2/2/1 3/3/1 4/1/1\n"
              "g\ns off\nusemap m\nf -1//1 -2//1 -3//1\nf 1 2 3\nusemap off\nf 1/1 2/2 3/3\n");
    seeds.add("newmtl red\nKa 0.2 0 0\nKd 1 0 0\nKs 1 1 1\nTf 1 1 1\nillum 2\nd 0.5\n"
              "d -halo 0.25\nNs 30\nsharpness 60\nNi 1.5\n"
              "map_Kd -clamp on -o 1 2 -s 2 2 2 -mm 0 1 -blendu on a b.tga\n"
              "bump -bm 0.5 b.tga\nmap_d -t 1\nnewmtl red\ndecal d.tga\n");
    // A square with a square hole joined to its rim by a bridge.
    seeds.add("v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 5 0\nv 3 5 0\nv 3 7 0\nv 7 7 0\n"
              "v 7 3 0\nv 3 3 0\nf 1 2 3 4 5 6 7 8 9 10 6 5\n");
}

/// DXF drawings as the DXF tests write them: layers with colours, faces of
/// three and four corners, a polyface with a hidden edge, a polygon mesh,
/// a 2D polyline extruded down, a block inserted as an array and one that
/// inserts itself, with comments.
void DxfFiles(Seeds& seeds)
{
    const std::string face = "0\n3DFACE\n8\nF\n62\n1\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n"
                             "31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n";
    seeds.add("999\ncomment\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nF\n62\n-5\n"
              "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\nF\n2\nB\n10\n1\n20\n1\n"
              "30\n0\n" +
              face + "0\nINSERT\n2\nB\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + face +
              "0\nPOLYLINE\n8\nP\n70\n64\n0\nVERTEX\n8\nP\n70\n192\n10\n1\n20\n2\n30\n3\n"
              "0\nVERTEX\n8\nP\n70\n192\n10\n2\n20\n2\n30\n3\n0\nVERTEX\n8\nP\n70\n192\n10\n2\n"
              "20\n3\n30\n3\n0\nVERTEX\n8\nP\n70\n128\n71\n1\n72\n-2\n73\n3\n74\n1\n0\nSEQEND\n"
              "0\nPOLYLINE\n8\nG\n70\n17\n71\n2\n72\n2\n0\nVERTEX\n8\nG\n70\n64\n10\n0\n20\n0\n"
              "30\n0\n0\nVERTEX\n8\nG\n70\n64\n10\n1\n20\n0\n30\n0\n0\nVERTEX\n8\nG\n70\n64\n"
              "10\n0\n20\n1\n30\n0\n0\nSEQEND\n0\nPOLYLINE\n8\nL\n70\n1\n210\n0\n220\n0\n"
              "230\n-1\n0\nVERTEX\n8\nL\n10\n1\n20\n2\n30\n3\n0\nVERTEX\n8\nL\n10\n4\n20\n5\n"
              "30\n0\n0\nSEQEND\n0\nINSERT\n8\nI\n2\nB\n10\n5\n20\n5\n30\n0\n41\n2\n50\n30\n"
              "70\n2\n71\n3\n44\n10\n45\n20\n210\n0\n220\n1\n230\n0\n0\nENDSEC\n0\nEOF\n");
    // A triangle whose first corner is repeated, one on a line, and
    // entities the reader does not read.
    seeds.add("0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nT\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n"
              "31\n0\n12\n1\n22\n0\n32\n0\n13\n0\n23\n1\n33\n0\n0\n3DFACE\n8\nT\n10\n0\n20\n0\n"
              "30\n0\n11\n1\n21\n1\n31\n1\n12\n2\n22\n2\n32\n2\n0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n"
              "10\n0\n20\n0\n10\n1\n20\n1\n0\nCIRCLE\n8\n0\n40\n1\n0\nENDSEC\n0\nEOF\n");
}

/// Animation files as the animation tests write them: a camera and two
/// lights over three frames; and poly-mesh files of two raw records.
void MrvanimFiles(Seeds& seeds)
{
    MovieController movie;
    movie.setFrameRange(0, 2, false);
    MovieController::Set(&movie);
    G3D_Object_List objects;
    auto* camera = new Camera;
    camera->set_label("Cam");
    auto* point = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(1, 2, 3),
                                           Vector3D(0, 0, 0), RGB_Color(10, 20, 30), 0.5);
    auto* spot = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(4, 5, 6),
                                          Vector3D(0, 0, 1), RGB_Color(200, 100, 50), 0.75);
    for (G3D_Object* object : std::initializer_list<G3D_Object*>{camera, point, spot})
        objects.insert(object);
    const fs::path file = fs::temp_directory_path() / "mrv-seed.mrvanim";
    if (MRVAnimExportImport::WriteAnimation(file.string().c_str(), objects))
        seeds.addFile(file);
    fs::remove(file);
    MovieController::Set(nullptr);
    for (G3D_Object* object : std::initializer_list<G3D_Object*>{camera, point, spot})
        GStreamable::destroy(object);
    std::unique_ptr<PolyMesh> mesh(SmallPolyMesh("part"));
    ompstream os;
    mesh->write_raw_data(os);
    mesh->write_raw_data(os);
    seeds.add(std::string(os.buffer(), size_t(os.length())));
}

/// LightWave scenes and motions of both versions, as the writer writes
/// them.
void LightWaveScene(Seeds& seeds)
{
    using namespace LightWave;
    for (const int version : {1, 3})
    {
        LWSScene scene;
        scene.reset();
        scene.version = version;
        auto object = std::make_unique<LWObject>();
        object->path = "Objects/box.lwo";
        object->null_object = 0;
        object->motion[0].size_keys(2);
        object->motion[0].set_key(1, 1.5, LWKey::Linear);
        scene.items.push_back(std::move(object));
        auto null = std::make_unique<LWObject>();
        null->name = "Two Words";
        null->parent = version == 1 ? 1 : 0x10000000;
        scene.items.push_back(std::move(null));
        auto light = std::make_unique<LWLight>();
        light->type = LWLight::Spot;
        light->shadow_type = 2;
        light->use_cone_angle = false;
        light->target = version == 1 ? 1 : 0x10000000;
        light->intensity[0].size_keys(1);
        scene.items.push_back(std::move(light));
        scene.items.push_back(std::make_unique<LWCamera>());
        seeds.add(scene.scene_text());
        scene.motion[2].size_keys(2);
        scene.motion[2].set_key(1, 0.5, LWKey::TCB, {0.5, -0.5, 0.25});
        seeds.add(scene.motion_text());
    }
}

/// Those scenes and motions, and the samples.
void LightWaveScenes(Seeds& seeds)
{
    LightWaveScene(seeds);
    LightWaveSamples(seeds, "/usr/share/assimp/models/LWS", ".lws");
}

/// The record of a new object of every class a plug-in registers, made by
/// name with the plug-in loaded from the program folder (and kept loaded).
void PluginRecords(Seeds& seeds, const char* plugin)
{
    struct Found
    {
        HINSTANCE module;
        std::vector<const GMetaClass*> classes;
    } found{LoadLibraryA(plugin), {}};
    if (!found.module)
    {
        std::fprintf(stderr, "%s: not loaded: %s\n", plugin, MrvGetLoadError());
        return;
    }
    GMetaClass::ForEach(
        [](const GMetaClass& meta, void* data)
        {
            Found& f = *static_cast<Found*>(data);
            if (meta.getModule() == f.module && !meta.isAlias() && meta.getBuilder())
                f.classes.push_back(&meta);
        },
        &found);
    for (const GMetaClass* meta : found.classes)
    {
        GRTTIObject* made = meta->buildObject();
        if (auto* record = g_cast<GStreamable>(made))
            seeds.add(Record(record));
        meta->destroyObject(made);
    }
}

using CodecPtr = std::unique_ptr<AbstractImageReaderWriter, void (*)(AbstractImageReaderWriter*)>;

/// The codec of a plug-in that writes this file name; null, with the
/// reason, when the plug-in does not load.
CodecPtr PluginCodec(const char* plugin, const char* file)
{
    const auto destroy = [](AbstractImageReaderWriter* c) { GStreamable::destroy(c); };
    if (!LoadLibraryA(plugin))
    {
        std::fprintf(stderr, "%s: not loaded: %s\n", plugin, MrvGetLoadError());
        return CodecPtr(nullptr, destroy);
    }
    return CodecPtr(AbstractImageReaderWriter::GetWriter(GFile(file)), destroy);
}

/// Sets a codec's class-wide options from their stream.
void SetOptions(AbstractImageReaderWriter& codec, const std::string& bytes)
{
    impstream in(bytes.data(), long(bytes.size()));
    codec.read(in);
}

/// JPEG files written by the codec plug-in: pictures of a few sizes, so
/// that partial blocks and chroma subsampling are seen.
void Jpeg(Seeds& seeds)
{
    CodecPtr codec = PluginCodec(MRV_JPEGCODEC_PLUGIN, "seed.jpg");
    if (!codec)
        return;
    for (const auto& [w, h] : {std::pair{7, 5}, std::pair{17, 13}, std::pair{32, 16}})
    {
        std::unique_ptr<PixelMap> map = Picture(AbstractImage::RGB, w, h, w);
        seeds.add(Written([&](opstream& os) { codec->write_image(os, *map); }));
    }
}

/// TIFF files written by the codec plug-in: raw and LZW, indexed, RGB,
/// alpha plain and premultiplied, and depth.
void Tiff(Seeds& seeds)
{
    CodecPtr codec = PluginCodec(MRV_TIFFCODEC_PLUGIN, "seed.tif");
    if (!codec)
        return;
    const std::unique_ptr<PixelMap> indexed = Picture(AbstractImage::Index, 7, 5, 0);
    const std::unique_ptr<PixelMap> rgba = Picture(AbstractImage::RGBAlpha, 17, 13, 3);
    const std::unique_ptr<Z_Buffer> depth = DepthBuffer();
    // Version 2: compressed, save alpha, save depth, save as transparency.
    for (const char* options : {"\x02\x00\x00\x01\x01\x00", "\x02\x00\x01\x00\x01\x01"})
    {
        SetOptions(*codec, std::string(options, 6));
        for (const AbstractImage* image : {static_cast<const AbstractImage*>(indexed.get()),
                                           static_cast<const AbstractImage*>(rgba.get()),
                                           static_cast<const AbstractImage*>(depth.get())})
            seeds.add(Written([&](opstream& os) { codec->write_image(os, *image); }));
    }
}

/// IFF files written by the codec plug-in: ILBM and CIMG, raw and coded,
/// and CIMG with depth.
void Iff(Seeds& seeds)
{
    CodecPtr codec = PluginCodec(MRV_IFF_PLUGIN, "seed.iff");
    if (!codec)
        return;
    const std::unique_ptr<PixelMap> rgba = Picture(AbstractImage::RGBAlpha, 17, 13, 3);
    const std::unique_ptr<Z_Buffer> depth = DepthBuffer();
    // Version 1: the Maya form and compression, four bytes each.
    for (int maya : {0, 1})
        for (int compress : {0, 1})
        {
            SetOptions(*codec, std::string("\x01\x00", 2) + char(maya) + std::string(3, '\0') +
                                   char(compress) + std::string(3, '\0'));
            seeds.add(Written([&](opstream& os) { codec->write_image(os, *rgba); }));
            if (maya)
                seeds.add(Written([&](opstream& os) { codec->write_image(os, *depth); }));
        }
}

/// Shore splines and a river of the water plug-in as its writers store
/// them, behind the byte that chooses the class: a bend, a cubic with
/// boundary tangents and tension 1, an empty spline and a river.
void VevuzRecords(Seeds& seeds)
{
    auto fill = [](LinearSpline& s)
    {
        const Vector3D points[] = {{0, 0, 0}, {40, 10, 2}, {70, 50, 0}, {80, 100, -3}};
        for (const Vector3D& p : points)
            s.set_point(s.get_number_points(), p);
        s.coefficients();
    };
    auto written = [](CommonSpline& s) { return Written([&](opstream& os) { s.write(os); }); };
    LinearSpline linear;
    fill(linear);
    seeds.add(0, written(linear));
    CubicSpline cubic;
    fill(cubic);
    seeds.add(1, written(cubic));
    cubic.set_tension(1.0);
    cubic.set_bound_cond({0, 5, 0}, {5, 0, 0}, true);
    cubic.coefficients();
    seeds.add(1, written(cubic));
    CubicSpline none;
    seeds.add(1, written(none));
    RiverSurface river;
    river.set_max_speed(1.5);
    seeds.add(2, Record(&river));
    // A river carrying a perturbation set and a modifier.
    GOwned<RiverSurface> carrying(new RiverSurface);
    auto* set = new RiverPerturbations;
    carrying->attach_behaviour(set);
    set->set_what_from(RiverPerturbations::kFromSceneObjects);
    set->set_on_off(1);
    auto* modifier = new RiverSurfaceModifier;
    carrying->attach_modifier(modifier);
    modifier->set_mesh_factor(3);
    seeds.add(2, Record(carrying.get()));
    seeds.add(2, Record(set));
    seeds.add(2, Record(modifier));
    // The four kinds of sets.
    ForkTraceOnRiver fork;
    seeds.add(2, Record(&fork));
    CircularWavesOnRiver rings(0.5, 2.0, 4.0, 16, 1000, 1);
    seeds.add(2, Record(&rings));
    IrregularWavesOnRiver cavity;
    seeds.add(2, Record(&cavity));
    WavesFromStretchedSource stretched;
    stretched.set_sources_number(3);
    seeds.add(2, Record(&stretched));
    // A surf with keyed tracks and on a river.
    SurfOnRiverSurface surf;
    surf.set_garm_number(6);
    surf.set_azimuth(30);
    seeds.add(2, Record(&surf));
    GOwned<RiverSurface> surfed(new RiverSurface);
    surfed->attach_modifier(new SurfOnRiverSurface);
    seeds.add(2, Record(surfed.get()));
    SeaBedModifier bed;
    bed.set_depth(10);
    seeds.add(2, Record(&bed));
    // A sea's surf with its breakers, alone and on a sea; the wet sand.
    SurfOnSea seaSurf;
    seaSurf.harmonics = 3;
    seaSurf.manager().bounce_factor = 0.4;
    seeds.add(2, Record(&seaSurf));
    GOwned<RiverSurface> sea(new RiverSurface);
    sea->attach_modifier(new SurfOnSea);
    seeds.add(2, Record(sea.get()));
    WetSandBesideRiver sand;
    sand.set_speed(1.5);
    seeds.add(2, Record(&sand));
    // The wave shaders, whose record is the shader's.
    FlowingRipplesShader ripples;
    seeds.add(2, Record(&ripples));
    ExternalPerturbationsShader perturbations;
    seeds.add(2, Record(&perturbations));
    // The older foam shader with shore bands.
    RiverFoamShader oldFoam;
    oldFoam.enableFoamBesideShores(true);
    oldFoam.set_ignore_all(false);
    seeds.add(2, Record(&oldFoam));
    FoamShader foam;
    foam.set_additional_foam(true);
    seeds.add(2, Record(&foam));
    // A wake on its own and one on a river.
    WakeTraceOnRiver wake;
    wake.set_every_nth(2);
    seeds.add(2, Record(&wake));
    GOwned<RiverSurface> waked(new RiverSurface);
    waked->attach_modifier(new WakeTraceOnRiver);
    seeds.add(2, Record(waked.get()));
    // A floating object with keys on its period track.
    SwimmingObject swimming;
    swimming.animation_type = SwimmingObject::kUniformRotation;
    swimming.period_track.insert_key(new GDoubleAnimatableParameter(5, 20.0));
    seeds.add(2, Record(&swimming));
}

void LandshaperRecords(Seeds& seeds)
{
    SmoothingInAreas smoothing;
    smoothing.set_averaging_radius(4);
    seeds.add(Record(&smoothing));
    TerraceMaker terraces;
    terraces.set_terrace_type(TerraceMaker::Circular);
    terraces.set_azimuth(30);
    seeds.add(Record(&terraces));
    SkinInAreas skin;
    skin.set_evolution(2);
    seeds.add(Record(&skin));
    BoundaryConditions boundary;
    seeds.add(Record(&boundary));
    AdvancedFootprints footprints;
    footprints.set_bias(0.5);
    seeds.add(Record(&footprints));
    RollingParticles rolling;
    rolling.set_iterations_number(2);
    rolling.set_channel_width(12);
    seeds.add(Record(&rolling));
}

/// A default erosion modifier and one of the old method with a floor.
void ErosionRecords(Seeds& seeds)
{
    ErosionByParticle plain;
    seeds.add(Record(&plain));
    ErosionByParticle old;
    old.setErosionPar(40, 0.3, 0.4, 1.5, 9, 6, 0.2);
    old.setOldMethod(true);
    old.setMinHeight(-2);
    seeds.add(Record(&old));
}

/// A default cloud, a deep one with drift, a clouds shader, and cloud
/// arrays and clusters.
void CloudformRecords(Seeds& seeds)
{
    G3DCloud cloud;
    seeds.add(Record(&cloud));
    G3DCloud deep;
    deep.m_clusters = 3;
    deep.m_details = 3;
    deep.m_density = 6;
    deep.m_drift = true;
    seeds.add(Record(&deep));
    CloudsShader shader;
    shader.m_terms = 5;
    seeds.add(Record(&shader));
    CloudsArrayContents array;
    array.m_min_velocity = 2;
    array.m_max_velocity = 8;
    array.setUseHeight(true);
    seeds.add(Record(static_cast<CloudContents*>(&array)));
    CloudsClustersContents clusters;
    clusters.set_n_obj_max(12);
    seeds.add(Record(static_cast<CloudContents*>(&clusters)));
}

/// Fractalizers and contents with placement parts as object records (a
/// choice byte 0 ahead), and the bare placement parts (choices 1 and 2).
void ScattererRecords(Seeds& seeds)
{
    LocationFractalizer altitude;
    altitude.set_details(5);
    seeds.add(0, Record(&altitude));
    NormalFractalizer exposure;
    seeds.add(0, Record(&exposure));
    AreaFractalizer boundary;
    boundary.set_amplitude(-0.5);
    seeds.add(0, Record(&boundary));
    ProjectableBrokenLine3D line;
    line.insert_last(Vector3D(1, 2, 3));
    line.insert_last(Vector3D(4, 5, 6));
    TreesArrayInArea trees;
    trees.add_line(&line);
    trees.add_line(nullptr);
    trees.setUseHeight(true);
    seeds.add(0, Record(&trees));
    GrassArrayInArea grass;
    grass.setSettleInBoundaryNodes(true);
    seeds.add(0, Record(&grass));
    RenderableObjectsClustersInArea rocks;
    rocks.set_n_obj_max(70);
    rocks.set_respect_area(1);
    seeds.add(0, Record(&rocks));
    seeds.add(1, Written([&](opstream& os) { trees.Scatterer::save(os); }));
    seeds.add(2, Written([&](opstream& os) { rocks.ScatteredObjectsClusters::save(os); }));
}

void MapperRecords(Seeds& seeds)
{
    MappingModifier modifier;
    modifier.set_mapping_type(MappingModifier::Spherical);
    modifier.set_dir(Vector3D(0, 0.6, 0.8));
    modifier.set_shift(Vector3D(1, 2, 3));
    seeds.add(Record(&modifier));
    PlanarMappingShader planar;
    planar.set_zdir(Vector3D(1, 0, 1));
    seeds.add(Record(&planar));
    CylinderMappingShader cylinder;
    cylinder.set_center_mode(MappingShader::BoxCenter);
    seeds.add(Record(&cylinder));
    SphericalMappingShader sphere;
    seeds.add(Record(&sphere));
    UVModifierShader uv;
    uv.set_use_st_coord(false);
    uv.set_mapping_type(UVModifierShader::Cubic);
    seeds.add(Record(&uv));
    ExtrudeShader extrude;
    extrude.set_disp_value(0.04);
    extrude.set_zero_shift(0.5);
    seeds.add(Record(&extrude));
}

void CataractRecords(Seeds& seeds)
{
    WaterFall2 plain;
    seeds.add(Record(&plain));
    // Shown arrows in new directions, keyed tracks, a motion trace and a
    // collision object written with the waterfall.
    WaterFall2 keyed;
    keyed.setDrawGrav(1);
    keyed.getGravObj()->set_pos({10, 0, -150});
    keyed.getWindObj()->set_pos({0, 80, 0});
    keyed.m_psys.trace_time = 0.5f;
    keyed.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 50));
    keyed.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(100, 150));
    keyed.m_grav_track.insert_key(new GSUSDoubleAnimatableParameter(20, 9.5));
    ZMatrix land(2, 0, 0, 10, 10);
    GCollection in(10, 10, false);
    in.insert(&land);
    keyed.set_BC_objects(&in);
    seeds.add(Record(&keyed));
}

void ZivaRecords(Seeds& seeds)
{
    Ziva plain;
    seeds.add(Record(&plain));
    // Snow with hidden and turned arrows, keyed tracks and a collision
    // object written with the rain.
    Ziva keyed;
    keyed.m_psys.mode = 1;
    keyed.setDrawWind(0);
    keyed.getGravObj()->set_pos({10, 0, -150});
    keyed.getWindObj()->set_pos({0, 80, 0});
    keyed.m_psg_num_track.insert_key(new GDoubleAnimatableParameter(0, 50));
    keyed.m_wind_track.insert_key(new GSUSDoubleAnimatableParameter(20, 9.5));
    ZMatrix land(2, 0, 0, 10, 10);
    GCollection in(10, 10, false);
    in.insert(&land);
    keyed.set_BC_objects(&in);
    seeds.add(Record(&keyed));
}

/// Plant files of every version and tag, written with the engine's record
/// writers: a plant with a parameter group, two parts and a thumbnail, the
/// same plant behind the legacy tags, a script-only file and a geometry
/// chunk with a mesh, two joints and a material.
/// The script of the plant files' seeds.
const char* const kPlantSeedScript = "model = 1\r\n";

/// The parameters of the plant files' seeds: a root with one number.
RCPtr<PlantParam> PlantSeedParameters()
{
    RCPtr<PlantParam> root = createPlantParam(PlantParamKind_Dir, nullptr);
    root->name = "model";
    RCPtr<PlantParam> height = createPlantParam(PlantParamKind_Num, nullptr);
    height->name = "height";
    static_cast<PlantParamNum*>(height.get())->value = 2.5f;
    static_cast<PlantParamDir*>(root.get())->children.push_back(height);
    return root;
}

/// A plant file's content of that version after its tag: a script, the
/// parameters, two parts and (version 3) a thumbnail.
std::string PlantFileContent(int version)
{
    using namespace plantrecords;
    const RCPtr<PlantParam> root = PlantSeedParameters();
    const std::string script = kPlantSeedScript;
    return Written(
        [&](opstream& os)
        {
            writeI32(os, version);
            if (version < 2)
                writeString(os, script);
            else
            {
                std::string text = script;
                plantfile::positionPass(text);
                plantfile::keyPass(text, kPlantDefaultKey);
                writeU32(os, uint32_t(script.size()));
                writeU32(os, plantfile::adler32(script));
                os.writeBytes(text.data(), text.size());
                writeString(os, "fern");
            }
            if (version >= 1)
            {
                writeI32(os, 7);
                writeI32(os, 9);
                writeF32(os, 0.5f);
            }
            writePlantParamRecord(os, root);
            writeI32(os, 2);
            for (const char* key : {"a-part", "b-part"})
            {
                writeString(os, key);
                if (version >= 2)
                    writeString(os, key);
                if (version >= 1)
                {
                    writeI32(os, 3);
                    writeI32(os, 4);
                    writeF32(os, 0.25f);
                }
                writePlantParamRecord(os, root);
            }
            if (version >= 3)
            {
                PlantThumbnail thumbnail;
                thumbnail.setSize(2, 2);
                const uint8_t pixel[4] = {1, 2, 3, 4};
                thumbnail.setPixel(1, 1, pixel);
                thumbnail.write(os);
            }
        });
}

void PlantFiles(Seeds& seeds)
{
    using namespace plantrecords;
    const RCPtr<PlantParam> root = PlantSeedParameters();
    const std::string script = kPlantSeedScript;
    for (int version = 0; version <= kPlantFileVersion; ++version)
        seeds.add("PCOB" + PlantFileContent(version));
    const std::string words = Written(
        [](opstream& os)
        {
            for (int i = 0; i < 3; ++i)
                writeU32(os, uint32_t(i));
        });
    // A legacy block of version 3 with nothing in it but its counts.
    const std::string legacy = Written(
        [](opstream& os)
        {
            for (uint32_t v : {3u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u})
                writeU32(os, v);
        });
    seeds.add("QXT3" + words + PlantFileContent(3));
    seeds.add("QXT2" + words.substr(0, 8) + legacy + words.substr(0, 4) + PlantFileContent(3));
    seeds.add("PROT" + legacy + words.substr(0, 4) + PlantFileContent(2));
    seeds.add("PLNT" + Written(
                           [&](opstream& os)
                           {
                               writeString(os, script);
                               writePlantParamRecord(os, root);
                           }));

    PlantGeom g;
    PlantMaterial bark;
    bark.name = "bark";
    bark.colorTexture = "bark.bmp";
    g.materials = {bark, bark};
    PlantMesh& mesh = g.addMesh(1);
    for (int i = 0; i < 4; ++i)
    {
        PlantVertex v;
        v.x = float(i & 1);
        v.y = float(i >> 1);
        v.v = v.y;
        v.joint = i & 1;
        v.weight = 0.5f;
        mesh.vertices.push_back(v);
    }
    mesh.triangles = {{0, 1, 2, 0}, {1, 3, 2, 1}};
    g.joints.resize(2);
    g.joints[0].children = {1};
    g.joints[1].parent = 0;
    g.joints[1].local = PlantMatrix::translation(Vec3f(0, 1, 0));
    g.finish();
    g.updateJoints(true);
    seeds.add(Written([&](opstream& os) { g.write(os, true); }));
}

/// What the plant scripts' process sends to a compile: the answer of a
/// compiled plant (after a build's progress), of a failure, a refusal, a
/// frame past any limit and output that is no frame.
void PlantAnswers(Seeds& seeds)
{
    using namespace plantscripts;
    const auto frame = [](uint8_t code, const std::function<void(opstream&)>& body)
    {
        const std::string payload = Written(
            [&](opstream& os)
            {
                os.writeByte(code);
                body(os);
            });
        return Frame(payload.data(), payload.size());
    };
    const auto nothing = [](opstream&) {};
    const std::string compiled = frame(Done,
                                       [](opstream& os)
                                       {
                                           PutOutcome(os, Outcome{true, 1, true, PlantError()});
                                           PutString(os, "PCOB" + PlantFileContent(3));
                                           writeWholePlantParam(os, PlantSeedParameters());
                                       });
    seeds.add(compiled);
    seeds.add(frame(Begin, nothing) +
              frame(Progress,
                    [](opstream& os)
                    {
                        os << 1 << 2;
                        PutString(os, "branches");
                    }) +
              frame(Stop, nothing) + compiled);
    PlantError error;
    error.type = "ValueError";
    error.message = "no plant";
    error.file = "plant";
    error.line = 3;
    seeds.add(frame(Done, [&](opstream& os) { PutOutcome(os, Outcome{false, 0, false, error}); }));
    seeds.add(frame(
        Refused, [](opstream& os)
        { PutString(os, "The plant script tried to start a program; plant scripts may not"); }));
    seeds.add(std::string("PLSF\xff\xff\xff\x7f", 8));
    seeds.add("no frame at all");
}

/// Sources of every construct of the language and some broken ones, as
/// texts and as L-object records.
void LSystemSources(Seeds& seeds)
{
    const char* const sources[] = {
        "OBJECT Empty END",
        "OBJECT Koch { curve } PARAMETERS n (= 3, 0 : 6, depth), seed = 5; MEMBERS K(d);\n"
        "CONSTRUCTOR K(n); END\n"
        "MEMBER K IS IF (d > 0) THEN [K(d - 1)] L; [K(d - 1)] R; [K(d - 1)] ENDIF\n"
        "  ALWAYS DRAW; END END END",
        "OBJECT Algae PARAMETERS n = 5; MEMBERS A(d), B(d); CONSTRUCTOR A(n); END\n"
        "MEMBER A IS IF (d > 0) AND (1 == 1) OR (d < 0) THEN [A(d - 1)] [B(d - 1)] ENDIF "
        "ALWAYS EA; END END\n"
        "MEMBER B IS IF (d > 0) THEN [A(d - 1)] ENDIF ALWAYS EB; END END END",
        "OBJECT L CONSTRUCTOR VAR k = 3; WHILE (k > 0) DO EMIT v = k; k = k - 1; END\n"
        "FOR i = 1, 3 DO EMIT(i, RANDOM(0, 1)); END IF (k <> 0) THEN EA; ELSE EB; ENDIF\n"
        "EMIT v = \"s\", w = CONCAT(\"a\", \"b\"); NOISE seed = 3; END END",
        "OBJECT Q MEMBERS A(x); CONSTRUCTOR EMIT v = A(6).x + SELF.n, w = Q.n; END\n"
        "MEMBER A IS ALWAYS EB; END END END",
        "OBJECT X CONSTRUCTOR [DRAW] END END",
        "OBJECT X PARAMETERS p (= 1, -1 : 5, p); END",
        "OBJECT X CONSTRUCTOR EMIT v = \"ab\ncd\"; END END",
    };
    for (const char* source : sources)
    {
        seeds.add(std::string(source));
        LObject object{GString(source)};
        seeds.add(Record(&object));
    }
}

/// Headers of script parameter pages, as the tests declare them.
void ScriptHeaders(Seeds& seeds)
{
    const char* const headers[] = {
        "PAGE=A;TYPE=FLOAT;PARAMETER=a;MIN=10;MAX=2;DEFAULT=4;ENDPAGE "
        "PAGE=B;TYPE=INT;PARENT=A;PARAMETER=n;MIN=0.5;MAX=9.7;DEFAULT=3.7;ENDPAGE",
        "PAGE=V;TYPE=FLOAT3;PARAMETER1=a;PARAMETER2=b;PARAMETER3=c;MIN1=10;MAX1=2;ENDPAGE "
        "PAGE=P;TYPE=FLOAT2;PARAMETER1=a;PARAMETER2=x;DEFAULT1=1;DEFAULT2=4;ENDPAGE",
        "PAGE=C;TYPE=RGB_COLOR;PARAMETER_RED=r;PARAMETER_GREEN=g;PARAMETER_BLUE=bl;"
        "DEFAULT_RED=0.5;ENDPAGE PAGE=D;TYPE=AZIMUTH;PARAMETER=a;ENDPAGE",
        "PAGE=L;TYPE=LIST;PARAMETER=kind;SELECTION=MULTIPLE;OPTION0=Oak;OPTION1=Elm;"
        "DEFAULT=Oak|Elm;ENDPAGE PAGE=I;TYPE=IMAGE;PARAMETER=path;DEFAULT=x,y;ENDPAGE",
        "PAGE=A;ENDPAGE TYPE=FLOAT;PARAMETER=a; PAGE=X;TYPE=NO_SUCH_KIND;ENDPAGE",
    };
    for (const char* header : headers)
        seeds.add(std::string(header));
}

/// The files of the writers, each behind the choice byte of its importer.
void ImportFiles(Seeds& seeds,
                 std::initializer_list<std::pair<const char*, void (*)(Seeds&)>> writers)
{
    for (const auto& [importer, writer] : writers)
    {
        seeds.prefix(ImporterChoice(importer));
        writer(seeds);
    }
}

/// A series of two OBJ frames of one quad, the second moved.
void PoserSeries(Seeds& seeds)
{
    const std::string quad =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n";
    seeds.add(quad + "\n\f\n" + "v 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\nvn 0 0 1\n" +
              "f 1//1 2//1 3//1 4//1\n");
    ObjFiles(seeds);
}

/// Archives as the archive export packs them: a scene of a camera and an
/// animated point under "Scene".
void Archives(Seeds& seeds)
{
    const fs::path file = seeds.folder() / "archive.mrp";
    {
        CScene scene;
        scene.insert(new Camera);
        auto* point = new Point3D(Vector3D(1, 2, 3), RGB_Color(10, 20, 30));
        point->get_position_track().insert_key(
            new GVector3DAnimatableParameter(5, Vector3D(4, 5, 6)));
        scene.insert(point);
        ObjectDatabase archive(file.string().c_str(), IO_ReadWrite);
        archive.put(&scene, "Scene", "Scene", false);
    }
    seeds.addFile(file);
}

/// The files of every importer of fuzz_imports.
void ImporterFiles(Seeds& seeds)
{
    ImportFiles(seeds, {{"ArchiveExportImportModule::ArchiveImporter", Archives},
                        {"DXFExportImportModule::DXFImporter", DxfFiles},
                        {"LightWave::LWOImporter", LightWaveObject},
                        {"LightWave::LWSImporter", LightWaveScene},
                        // its motions, and scenes it refuses
                        {"LightWave::MOTImporter", LightWaveScene},
                        {"MRVAnimExportImport::MRVAnimImporter", MrvanimFiles},
                        {"OBJExportImport::OBJImporter", ObjFiles},
                        {"PolyMeshExportImport::PolyMeshImporter", MrvanimFiles},
                        {"Poser::Poserinput", PoserSeries},
                        {"PyGreenfetcher", PlantFiles},
                        {"PyPlantLibraryImporter", PlantFiles},
                        {"_3DSExportImport::VSQImporter", VsqFiles},
                        {"_3DSExportImport::_3DSImporter", Exchange3DS}});
    LightWaveImportSamples(seeds);
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <target> <folder>\n", argv[0]);
        return 2;
    }
    static const std::map<std::string, void (*)(Seeds&)> writers = {
        {"fuzz_pstream_record", ObjectRecords},
        {"fuzz_bmp", Bmp},
        {"fuzz_tga", Tga},
        {"fuzz_avi", Avi},
        {"fuzz_flic", Flic},
        {"fuzz_resource_templates", ResourceTemplates},
        {"fuzz_registry", Registry},
        {"fuzz_initialization_file", InitializationFiles},
        {"fuzz_zbuffer", DepthBuffers},
        {"fuzz_link_messages", LinkMessages},
        {"fuzz_link_socket_reads", LinkSocketReads},
        {"fuzz_linkui_answers", LinkUIAnswers},
        {"fuzz_mix_records", MixRecords},
        {"fuzz_max_shadow_maps", MaxShadowMaps},
        {"fuzz_animation_track", AnimationTracks},
        {"fuzz_abuffer_records", ABufferRecords},
        {"fuzz_abuffer_lines", ABufferLines},
        {"fuzz_project",
         [](Seeds& seeds)
         {
             Projects(seeds);
             LitProjects(seeds);
         }},
        {"fuzz_render_project", RenderedProjects},
        {"fuzz_object_database", ObjectDatabases},
        {"fuzz_scene_records", SceneRecords},
        {"fuzz_job_file", JobFiles},
        {"fuzz_raw_mesh", RawMeshes},
        {"fuzz_plant_file", PlantFiles},
        {"fuzz_plant_answers", PlantAnswers},
        {"fuzz_vevuz_records", VevuzRecords},
        {"fuzz_cataract_records", CataractRecords},
        {"fuzz_ziva_records", ZivaRecords},
        {"fuzz_landshaper_records", LandshaperRecords},
        {"fuzz_erosion_records", ErosionRecords},
        {"fuzz_scatterer_records", ScattererRecords},
        {"fuzz_cloudform_records", CloudformRecords},
        {"fuzz_mapper_records", MapperRecords},
        {"fuzz_3ds", Files3DS},
        {"fuzz_vrml_reader", VrmlFiles},
        {"fuzz_3ds_exchange", Exchange3DS},
        {"fuzz_lwo", LightWaveObjects},
        {"fuzz_lws", LightWaveScenes},
        {"fuzz_vsq", VsqFiles},
        {"fuzz_obj", ObjFiles},
        {"fuzz_dxf", DxfFiles},
        {"fuzz_mrvanim", MrvanimFiles},
        {"fuzz_imports", ImporterFiles},
        {"fuzz_jpeg", Jpeg},
        {"fuzz_tiff", Tiff},
        {"fuzz_iff", Iff},
        {"fuzz_app_preferences", AppPreferences},
        {"fuzz_splitter_layouts", SplitterLayouts},
        {"fuzz_scene_window", SceneWindows},
        {"fuzz_area_list", AreaLists},
        {"fuzz_material_editor_file", MaterialEditorFiles},
        {"fuzz_lsystem_source", LSystemSources},
        {"fuzz_script_header", ScriptHeaders},
    };
    Seeds seeds(argv[2]);
    auto it = writers.find(argv[1]);
    if (it != writers.end())
        it->second(seeds);
    // A plug-in's record target: "target=plug-in file" pairs.
    std::istringstream pairs(MRV_PLUGIN_RECORD_SEEDS);
    for (std::string pair; std::getline(pairs, pair, ',');)
        if (pair.substr(0, pair.find('=')) == argv[1])
            PluginRecords(seeds, pair.substr(pair.find('=') + 1).c_str());
    return 0;
}
