// One damaged file for each importer, imported through its menu entry with
// the plug-in loaded from the program folder as the program loads it: the
// values the program does not keep (not finite, or beyond the largest value
// it keeps) are put right, the one message of the import says so (or why
// nothing was imported), and the project saved afterwards opens again,
// frames its views and renders. Archives, animations, polygon meshes and
// plants are written for the table by our own writers.
#include "app/commands/tests/CommandTestScene.h"
#include "app/external/MenuBasedClasses.h"
#include "app/shell/CMRVScene.h"
#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/GPreference.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "platform/dlgs.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
/// Big-endian bytes of a LightWave object file.
std::string U2(unsigned v)
{
    return {char(v >> 8), char(v)};
}
std::string U4(uint32_t v)
{
    return U2(v >> 16) + U2(v & 0xFFFF);
}
std::string F4(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return U4(bits);
}
std::string Chunk(const char* id, const std::string& data)
{
    return std::string(id, 4) + U4(uint32_t(data.size())) + data +
           (data.size() % 2 ? std::string(1, '\0') : std::string());
}

/// A layer whose pivot is not a number, over one triangle.
std::string LayerWithoutPivot()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string layer = U2(0) + U2(0) + F4(nan) + F4(0) + F4(0) + std::string("L\0", 2);
    const std::string points =
        F4(0) + F4(0) + F4(0) + F4(1) + F4(0) + F4(0) + F4(0) + F4(1) + F4(0);
    const std::string polygons = "FACE" + U2(3) + U2(0) + U2(1) + U2(2);
    const std::string body = "LWO2" + Chunk("TAGS", std::string("Skin\0\0", 6)) +
                             Chunk("LAYR", layer) + Chunk("PNTS", points) + Chunk("POLS", polygons);
    return Chunk("FORM", body);
}

/// A 3DS mesh whose first point is not a number (the marker of our own
/// streams as its x).
std::string MeshWithoutAPoint()
{
    uint32_t marker = 0x7F810000;
    float x;
    std::memcpy(&x, &marker, 4);
    return chunks3ds::File(
        {chunks3ds::MeshObject("Box", {{x, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, "", {1})});
}

/// Little-endian bytes of a plant file.
std::string L4(uint32_t v)
{
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string LF(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return L4(bits);
}
std::string LText(const std::string& text)
{
    return L4(uint32_t(text.size())) + text;
}

/// A plant of geometry alone: one mesh of one triangle whose third point
/// (engine axes) is given, no joints, one material.
std::string PlantGeometry(float x, float y, float z)
{
    std::string out = "VLO1" + L4(1) + L4(1) + L4(1) + L4(3);
    const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {x, y, z}};
    for (const auto& c : corners)
    {
        for (float v : {c[0], c[1], c[2], 0.f, 0.f, 1.f, c[0], c[1], 0.f})
            out += LF(v);
        out += L4(uint32_t(-1));
    }
    out += L4(1) + L4(0) + L4(1) + L4(2) + L4(0);
    out += L4(0) + L4(uint32_t(-1));
    for (int i = 0; i < 16; ++i)
        out += LF(i % 5 == 0 ? 1.f : 0.f);
    out += L4(0);
    out += L4(1) + L4(1) + std::string(1, '\0') + LText("leaf");
    for (float v : {0.25f, 0.5f, 0.75f, 0.f, 0.2f, 0.8f, 0.f, 10.f, 0.f, 0.f})
        out += LF(v);
    for (const char* texture : {"leaf.bmp", "", "", "", ""})
        out += LText(texture);
    for (float v : {0.f, 0.f, 1.f, 1.f})
        out += LF(v);
    return out;
}

/// Far beyond the largest value the program keeps, and a float.
constexpr double kFar = 1e15;

/// A triangle labelled "Far" whose third point lies far along y.
Emulated3DSMesh* FarTriangle()
{
    auto* mesh = new Emulated3DSMesh;
    mesh->set_label("Far");
    mesh->set_vertex_count(3);
    mesh->set_face_count(1);
    mesh->ivector(1) = Vector3D(1, 0, 0);
    mesh->ivector(2) = Vector3D(0, kFar, 0);
    for (short k = 0; k < 3; ++k)
        mesh->ivertex(0, k, k);
    mesh->calculate_bounding_box();
    return mesh;
}

/// Writes a file into the folder for an import; the path of the one
/// imported (a series writes more than one).
using Writer = std::function<std::string(const mrvtest::ScratchFolder&)>;

/// The files as they stand; the first is imported.
Writer Files(std::vector<std::pair<std::string, std::string>> files)
{
    return [files](const mrvtest::ScratchFolder& folder)
    {
        for (const auto& [name, bytes] : files)
            mrvtest::WriteText(folder.file(name), bytes);
        return folder.file(files.front().first);
    };
}

/// What an exporter of a loaded plug-in writes of the objects, which go
/// afterwards.
std::string Exported(const char* exporter, const std::string& path,
                     const std::vector<G3D_Object*>& objects)
{
    GRTTIObject* made = GMetaClass::BuildByName(exporter);
    auto* writer = g_cast<G3D_Exporter>(made);
    EXPECT_NE(writer, nullptr) << exporter;
    G3D_Object_List list;
    for (G3D_Object* object : objects)
        list.insert(object);
    if (writer)
        writer->export_objects_list(path.c_str(), list);
    for (G3D_Object* object : objects)
    {
        object->shut_down();
        GStreamable::destroy(object);
    }
    if (made)
        made->getMetaClass()->destroyObject(made);
    return path;
}

/// An archive of a project holding the far triangle, packed by the archive
/// exporter from the scene as the program packs it.
std::string FarArchive(const mrvtest::ScratchFolder& folder)
{
    G3D_Scene& scene = *G3D_Object::Scene();
    Emulated3DSMesh* far = FarTriangle();
    scene.insert(far);
    GRTTIObject* made = GMetaClass::BuildByName("ArchiveExportImportModule::ArchiveExporter");
    const std::string path = folder.file("far.mrp");
    if (auto* exporter = g_cast<G3D_Exporter>(made))
        exporter->export_objects(path.c_str());
    if (made)
        made->getMetaClass()->destroyObject(made);
    scene.remove(far);
    far->shut_down();
    GStreamable::destroy(far);
    return path;
}

/// A camera far along y through a film of two frames, as its animation
/// writer samples it.
std::string FarCameraAnimation(const mrvtest::ScratchFolder& folder)
{
    MovieController::Get()->setFrameRange(0, 1, false);
    auto* camera = new Camera;
    camera->set_label("Far");
    camera->set_center(Vector3D(0, kFar, 0));
    return Exported("MRVAnimExportImport::MRVAnimExporter", folder.file("fly.mrvanim"), {camera});
}

/// One raw polygon mesh block with a far vertex.
std::string FarPolygonMesh(const mrvtest::ScratchFolder& folder)
{
    PolyMesh mesh;
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 0, kFar)})
        mesh.vertices().append(p);
    mesh.normals().append(Vector3D(0, 0, 1));
    PolygonData triangle;
    for (int k = 0; k < 3; ++k)
        triangle.add_corner(k, 0, Vector2D(0, 0));
    mesh.polygons().append(triangle);
    mesh.update_edges();
    ompstream os;
    mesh.write_raw_data(os);
    mrvtest::WriteText(folder.file("rock.mrvmesh"), std::string(os.buffer(), size_t(os.length())));
    return folder.file("rock.mrvmesh");
}

struct DamagedFile
{
    const char* plugin;
    const char* importer;
    Writer write;
    /// What the import's message says.
    const char* said;
    /// The boxes of its menu entry take these names, the library then the
    /// file (an import into a library); an import into the scene
    /// (import_file) takes none.
    bool into_library = false;
};

const char* const kOutOfRange = "the plant has points out of range";

const std::vector<DamagedFile>& Table()
{
    static const std::vector<DamagedFile> files = {
        {"3dsexchange.mxm", "_3DSExportImport::_3DSImporter",
         Files({{"box.3ds", MeshWithoutAPoint()}}),
         "\"Box\" had 1 value out of range; it was set to 0."},
        {"3dsexchange.mxm", "_3DSExportImport::VSQImporter",
         Files({{"flight.vsq", "VERSION 201\nframe 0\ncamera 0 -100 0 0 0 0 0 0\n"
                               "transform \"Box\" 0 0 0 0 0 0 0 0 0 1 2 3\n"}}),
         "The camera had 1 value out of range; it was set to 0.785398."},
        // A camera a double holds but the program does not keep.
        {"3dsexchange.mxm", "_3DSExportImport::VSQImporter",
         Files({{"far.vsq", "VERSION 201\n\nframe 0\ncamera 0.000000 -100.000000 1e308 0.000000 "
                            "0.000000 0.000000 0.000000 53.333332\n"
                            "light \"Lamp\" 0.000000 0.000000 100.000000 1.000000 1.000000 "
                            "1.000000\n"}}),
         "far.vsq had 1 value out of range; it was set to 0."},
        {"Objexchange.mxm", "OBJExportImport::OBJImporter",
         Files({{"box.obj", "v nan 0 0\nv 1 0 inf\nv 0 1 0\nf 1 2 3\n"}}),
         "box.obj had 2 values out of range; they were set to 0."},
        // A point far but finite.
        {"Objexchange.mxm", "OBJExportImport::OBJImporter",
         Files({{"far.obj", "v 0 0 0\nv 1 0 0\nv 0 1e15 0\nf 1 2 3\n"}}),
         "far.obj had 1 value out of range; it was set to 0."},
        {"Poserinput.mxm", "Poser::Poserinput",
         Files({{"walk0.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
                {"walk1.obj", "v 0 0 nan\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"}}),
         "walk1.obj had 1 value out of range; it was set to 0."},
        {"Lwexchange.mxm", "LightWave::LWOImporter", Files({{"skin.lwo", LayerWithoutPivot()}}),
         "skin.lwo had 1 value out of range; it was set to 0."},
        {"Lwexchange.mxm", "LightWave::LWSImporter",
         Files({{"sun.lws", "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\n"
                            "FramesPerSecond 30\n\nAddLight\nLightName Sun\nLightType 1\n"
                            "ShadowType 1\nShadowMapSize 99999999999999\n"}}),
         "\"Sun\" had 1 value out of range; it was set to 512."},
        {"Dxfexchange.mxm", "DXFExportImportModule::DXFImporter",
         Files({{"face.dxf",
                 "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nF\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n0\n"
                 "31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n0\nENDSEC\n0\nEOF\n"}}),
         "\"F\" had 1 value out of range; it was set to 0."},
        {"Archive.mxm", "ArchiveExportImportModule::ArchiveImporter", &FarArchive,
         "\"Far\" had 1 value out of range; it was set to 0."},
        {"mrvanim.mxm", "MRVAnimExportImport::MRVAnimImporter", &FarCameraAnimation,
         "\"Far\" had 6 values out of range; they were set to 0."},
        {"mrvanim.mxm", "PolyMeshExportImport::PolyMeshImporter", &FarPolygonMesh,
         "rock.mrvmesh had 1 value out of range; it was set to 0."},
        {"Greenfetch.mxm", "PyGreenfetcher", Files({{"far.msh", PlantGeometry(0, float(kFar), 0)}}),
         "Nothing was imported because the plant has points out of range."},
        {"Greenfetch.mxm", "PyPlantLibraryImporter",
         Files({{"far.msh", PlantGeometry(0, 0, float(kFar))}}),
         "Nothing was imported because the plant has points out of range.", true},
    };
    return files;
}

/// The names the file boxes of an entry take, in turn.
std::vector<std::string> gNames;

/// Every dialog of an import is answered OK as it comes up, a file box
/// with the next of the names.
LRESULT CALLBACK AnswerOK(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE)
    {
        char kind[16] = {};
        const HWND box = HWND(wp);
        GetClassNameA(box, kind, sizeof kind);
        // A box that its own OK activates again (a folder box moves the
        // focus) is being answered already.
        static std::vector<HWND> answering;
        if (std::string(kind) == "#32770" &&
            std::find(answering.begin(), answering.end(), box) == answering.end())
        {
            answering.push_back(box);
            if (GetDlgItem(box, edt1) && !gNames.empty())
            {
                SetDlgItemTextA(box, edt1, gNames.front().c_str());
                gNames.erase(gNames.begin());
            }
            SendMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            answering.pop_back();
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

struct DamagedImports : commandtest::SceneFixture
{
    DamagedImports() { GSUSInfo::SetInfo(units.unit, units.ratio, false); }
    ~DamagedImports() override { GSUSInfo::SetInfo(units); }
    const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();

    /// The project written as a save writes it opens again, and a view
    /// from above and one in perspective frame it and render it.
    void ExpectReopens()
    {
        ompstream os;
        doc->save_desktop(os);
        CScene reopened;
        impstream is(os.buffer(), os.length());
        ASSERT_TRUE(reopened.loadProjectFromStream(is)) << reopened.get_load_error().c_str();
        EXPECT_TRUE(reopened.get_load_notes().isEmpty()) << reopened.get_load_notes().c_str();
        constexpr int kWidth = 32, kHeight = 24;
        WorldViewPort port;
        G3D_ObjectListToRender list;
        list.mask(G3D_ObjectListToRender::WithSubObjects);
        list.insert(&reopened);
        port.set_rendering_list(list);
        ProjectorInfo view;
        view.setResolutionRect(GRect(0, 0, kWidth, kHeight));
        port.setProjectorInfo(view);
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.background_rendering(false);
        for (int type : {int(WorldViewPort::WVP_Top), int(WorldViewPort::WVP_Perspective)})
        {
            SCOPED_TRACE(type);
            EXPECT_NO_THROW(port.set_type(type));
            EXPECT_NO_THROW(port.look_at_scene(false, false));
            EXPECT_NO_THROW(port.draw_list(port.rendering_list(), true));
            port.wait_rendering();
        }
        port.rendering_list().remove_all();
    }
};
} // namespace

TEST_F(DamagedImports, EachImporterPutsRightWhatAProjectCannotKeepSaysSoAndTheProjectOpens)
{
    mrvtest::ScratchFolder folder("mrv-damaged-");
    HHOOK hook = SetWindowsHookEx(WH_CBT, &AnswerOK, nullptr, 0);
    std::set<std::string> covered;
    std::set<HINSTANCE> modules;
    for (const DamagedFile& damaged : Table())
    {
        SCOPED_TRACE(damaged.importer);
        covered.insert(damaged.importer);
        const HINSTANCE module = LoadLibraryA(mrvtest::InProgramFolder(damaged.plugin).c_str());
        ASSERT_NE(module, nullptr) << MrvGetLoadError();
        modules.insert(module);
        GRTTIObject* made = GMetaClass::BuildByName(damaged.importer);
        auto* importer = g_cast<G3D_Importer>(made);
        ASSERT_NE(importer, nullptr);
        const std::string path = damaged.write(folder);
        // The scene has a camera the animation moves.
        auto* camera = new Camera;
        G3D_Object::Scene()->insert(camera);
        camera->set_state(GResponder::sfShown, true);

        mrvtest::MessageBoxAnswer boxes(IDOK);
        if (damaged.into_library)
        {
            const std::string library = folder.file("plants.odb");
            {
                ObjectDatabase made(library.c_str(), IO_ReadWrite);
            }
            gNames = {library, path};
            importer->import_it();
            gNames.clear();
        }
        else
            importer->import_file(path.c_str());
        MovieController::Get()->setCurrentFrame(1, GAnimationTrack::first_field);
        std::string said;
        for (const std::string& text : boxes.texts())
            said += text + "\n";
        EXPECT_NE(said.find(damaged.said), std::string::npos) << said;

        ExpectReopens();
        made->getMetaClass()->destroyObject(made);
        MovieController::Get()->set_AuxiliaryAnimation(nullptr);
    }
    UnhookWindowsHookEx(hook);
    // With the motion below, every importer of the plug-ins.
    covered.insert("LightWave::MOTImporter");
    struct Found
    {
        const std::set<HINSTANCE>& modules;
        std::set<std::string> names;
    } found{modules, {}};
    GMetaClass::ForEach(
        [](const GMetaClass& meta, void* data)
        {
            auto& f = *static_cast<Found*>(data);
            if (!meta.isAlias() && meta.getBuilder() && meta.isKindOf(G3D_Importer::gMetaClass_) &&
                f.modules.count(meta.getModule()))
                f.names.insert(meta.getName());
        },
        &found);
    EXPECT_EQ(found.names, covered);
    EXPECT_EQ(covered.size(), 13u);
}

// A motion goes onto the selected object, which no list of the import
// holds: its keys are checked all the same.
TEST_F(DamagedImports, AMotionGoesOntoTheSelectedObjectWhoseProjectOpensAgain)
{
    mrvtest::ScratchFolder folder("mrv-motion-");
    ASSERT_NE(LoadLibraryA(mrvtest::InProgramFolder("Lwexchange.mxm").c_str()), nullptr)
        << MrvGetLoadError();
    GRTTIObject* made = GMetaClass::BuildByName("LightWave::MOTImporter");
    auto* importer = g_cast<G3D_Importer>(made);
    ASSERT_NE(importer, nullptr);
    auto* rock = new G3D_Object;
    rock->set_label("Rock");
    doc->insert(rock);
    rock->set_state(GResponder::sfShown, true);
    G3D_Object_List chosen;
    chosen.insert(rock);
    SelectorItemList selection;
    selection = chosen;
    selector.new_selection(selection);
    // A file in kilometres into a project in millimetres: each length a
    // million times what the file says, the second key's beyond a double.
    GSUSInfo::SetInfo(SUSUnit::Millimetres, 1, true);
    GPreference::WritePrefLong("SUnits", "IOUnit", long(SUSUnit::Kilometres));
    const std::string motion = folder.file("fly.mot");
    mrvtest::WriteText(motion, "LWMO\n1\n 9\n 2\n 2 0 0 0 0 0 1 1 1\n 0 0 0 0 0\n"
                               " 1e303 0 0 0 0 0 1 1 1\n 10 0 0 0 0\nEndBehavior 1\n");
    HHOOK hook = SetWindowsHookEx(WH_CBT, &AnswerOK, nullptr, 0);
    mrvtest::MessageBoxAnswer boxes(IDOK);
    importer->import_file(motion.c_str());
    UnhookWindowsHookEx(hook);
    MovieController::Get()->setCurrentFrame(5, GAnimationTrack::first_field);

    std::string said;
    for (const std::string& text : boxes.texts())
        said += text + "\n";
    EXPECT_NE(said.find("\"Rock\" had 1 value out of range; it was set to 0."), std::string::npos)
        << said;
    G3D_PositionTrack& keys = rock->get_position_track();
    ASSERT_EQ(keys.getCount(), 2);
    EXPECT_EQ(keys.at(0)->frame, 0);
    EXPECT_DOUBLE_EQ(keys.at(0)->value.x, 2e6);
    EXPECT_EQ(keys.at(1)->frame, 10);
    EXPECT_EQ(keys.at(1)->value, Vector3D(0, 0, 0));
    ExpectReopens();
    made->getMetaClass()->destroyObject(made);
}
