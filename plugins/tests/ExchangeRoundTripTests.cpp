// The exchange plug-ins as the program loads them, each format of them on
// one scene: a group of two meshes that share their materials and a
// light, a camera with a mesh below it, every name 20 characters long with
// blanks. The scene is exported, read back by our import (the VRML file by
// our VRML 1.0 reader) and by the outside readers (assimp, and ezdxf for
// DXF): every mesh comes back, at its world place, with the names,
// parents, materials, cameras and lights the format keeps, and the
// outside readers count the meshes' faces, the materials and the names as
// we do. Then every import that brings nothing says why in its message.
#include "app/external/ImportReport.h"
#include "app/external/MenuBasedClasses.h"
#include "base/GRTTIObject.h"
#include "platform/module.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "plugins/Dxfexchange/tests/DxfTools.h"
#include "plugins/Vrmlwriter/vrml/QvLibrary.h"
#include "plugins/testsupport/ExchangeProgram.h"
#include "plugins/testsupport/OutsideReaders.h"
#include "plugins/testsupport/UnitBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"
#include "scene3d/projection/ViewTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace
{
/// The plug-ins of the program folder that the formats need (the VRML
/// writer is built into this program, its strings with it).
const char* const kPlugins[] = {"mappers.mxm",     "3dsexchange.mxm", "Lwexchange.mxm",
                                "Dxfexchange.mxm", "mrvanim.mxm",     "Objexchange.mxm"};

/// The plug-ins, loaded for the whole program as the application loads
/// them.
class Plugins : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char* name : kPlugins)
        {
            HMODULE module = LoadLibraryA(mrvtest::InProgramFolder(name).c_str());
            ASSERT_NE(module, nullptr) << name << ": " << MrvGetLoadError();
            m_modules.push_back(module);
        }
    }
    void TearDown() override
    {
        for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
            FreeLibrary(*it);
    }

private:
    std::vector<HMODULE> m_modules;
};
::testing::Environment* const gPlugins = ::testing::AddGlobalTestEnvironment(new Plugins);

template <class T> std::unique_ptr<T> Built(const char* name)
{
    GRTTIObject* made = GMetaClass::BuildByName(name);
    EXPECT_NE(made, nullptr) << name;
    T* cast = g_cast<T>(made);
    EXPECT_NE(cast, nullptr) << name;
    return std::unique_ptr<T>(cast);
}

const char* const kGroup = "Forest Group Number1";
const char* const kFirst = "Spruce Tree Number 1";
const char* const kSecond = "Spruce Tree Number 2";
const char* const kBelowCamera = "Box Under The Camera";
const char* const kCamera = "Demo Camera Looking";
const char* const kLight = "Sun Light Source One";
const char* const kBark = "Bark Brown Material";
const char* const kNeedles = "Needle Green";

MatEntry* Material(const char* name, const RGB_Color& colour)
{
    auto* entry = new MatEntry();
    entry->set_name(name);
    entry->set_label(name);
    entry->m_ambient = entry->m_diffuse = GFColor(colour);
    return entry;
}

/// The unit box at the place, its twelve faces half bark and half needles,
/// each mesh its own copies of the two materials (as a file read gives
/// them).
Emulated3DSMesh* Box(const char* label, const Vector3D& at)
{
    auto* box = new Emulated3DSMesh;
    exchangetest::MakeUnitBox(*box);
    auto* native = new EmulatedMaterial3DS();
    box->attach_shader(native);
    native->add_mat_entry(Material(kBark, RGB_Color(250, 0, 0)));
    native->add_mat_entry(Material(kNeedles, RGB_Color(0, 250, 0)));
    for (long f = 0; f < 12; ++f)
        box->set_material_index(f, short(f % 2));
    box->set_label(label);
    box->set_loc_matr(Matrix3D::shift(at));
    return box;
}

/// The smallest corner of the mesh's box in the world.
Vector3D WorldCorner(Emulated3DSMesh& mesh)
{
    const Matrix3D global = mesh.make_global();
    Vector3D low(1e30, 1e30, 1e30);
    for (long i = 0; i < mesh.get_vertices_count(); ++i)
    {
        const Vector3D p = global * mesh.ivector(i);
        low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    }
    return low;
}

std::string Label(const GResponder* object)
{
    const char* label = object ? object->get_label() : nullptr;
    return label ? label : "";
}

/// A mesh as a round trip keeps it: its faces and the lowest and highest
/// corner of its box in the world.
struct MeshBox
{
    long faces = 0;
    Vector3D low{1e30, 1e30, 1e30}, high{-1e30, -1e30, -1e30};

    void add(const Vector3D& p)
    {
        low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    bool operator<(const MeshBox& o) const
    {
        return std::tie(faces, low.x, low.y, low.z) < std::tie(o.faces, o.low.x, o.low.y, o.low.z);
    }
};

/// The differences between two sets of meshes (in any order), one a line;
/// empty when each mesh of one has its like in the other.
std::string Moved(std::vector<MeshBox> a, std::vector<MeshBox> b, double tolerance = 1e-3)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::ostringstream out;
    if (a.size() != b.size())
        out << a.size() << " meshes against " << b.size() << "\n";
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i].faces != b[i].faces || (a[i].low - b[i].low).length() > tolerance ||
            (a[i].high - b[i].high).length() > tolerance)
            out << a[i].faces << " faces (" << a[i].low.x << ", " << a[i].low.y << ", "
                << a[i].low.z << ") to (" << a[i].high.x << ", " << a[i].high.y << ", "
                << a[i].high.z << ") against " << b[i].faces << " (" << b[i].low.x << ", "
                << b[i].low.y << ", " << b[i].low.z << ") to (" << b[i].high.x << ", "
                << b[i].high.y << ", " << b[i].high.z << ")\n";
    return out.str();
}

/// What a scene holds, as the round trip compares it.
struct Held
{
    /// Each mesh's faces and world corner, by its name.
    std::map<std::string, std::pair<long, Vector3D>> meshes;
    /// Every mesh, named or not.
    std::vector<MeshBox> boxes;
    /// The parent of each object under another, by its name.
    std::map<std::string, std::string> parents;
    std::set<std::string> materials, cameras, lights;
};

void Gather(G3D_Object& object, const G3D_Object* parent, Held& held)
{
    const std::string name = Label(&object);
    if (parent)
        held.parents[name] = Label(parent);
    if (auto* mesh = g_cast<Emulated3DSMesh>(&object))
    {
        held.meshes[name] = {mesh->get_faces_count(), WorldCorner(*mesh)};
        MeshBox box;
        box.faces = mesh->get_faces_count();
        const Matrix3D global = mesh->make_global();
        for (long i = 0; i < mesh->get_vertices_count(); ++i)
            box.add(global * mesh->ivector(i));
        held.boxes.push_back(box);
        if (EmulatedMaterial3DS* native = mesh->native_material())
            for (int i = 0; i < native->entryCount(); ++i)
                if (MatEntry* entry = native->get_mat_entry(i))
                    held.materials.insert(entry->get_name().c_str());
    }
    else if (g_cast<Camera>(&object))
        held.cameras.insert(name);
    else if (g_cast<UniformLightSource3D>(&object))
        held.lights.insert(name);
    for (long i = 0; i < object.getCount(); ++i)
        if (auto* child = g_cast<G3D_Object>(object.at(i)))
            if (!g_cast<ViewTarget>(child))
                Gather(*child, &object, held);
}

/// What the VRML file holds, read by our node library: each face set's
/// faces and world corner, by its separator's name, and its materials.
Held ReadVrml(const std::string& path)
{
    Held held;
    QvLibrary::init();
    QvNode* root = readVrmlFile(path.c_str());
    EXPECT_NE(root, nullptr) << path;
    auto* meshes = root ? static_cast<QvGroup*>(findNode(root, "MeshObjects", "QvGroup")) : nullptr;
    for (int i = 0; meshes && i < meshes->getChildren()->getLength(); ++i)
    {
        QvNode* separator = (*meshes->getChildren())[i];
        const QvCoordinate3* points = nullptr;
        const QvMatrixTransform* transform = nullptr;
        const QvIndexedFaceSet* faces = nullptr;
        for (int k = 0; k < separator->getChildren()->getLength(); ++k)
        {
            QvNode* part = (*separator->getChildren())[k];
            const std::string kind = part->getClassName();
            if (kind == "QvCoordinate3")
                points = static_cast<QvCoordinate3*>(part);
            else if (kind == "QvMatrixTransform")
                transform = static_cast<QvMatrixTransform*>(part);
            else if (kind == "QvIndexedFaceSet")
                faces = static_cast<QvIndexedFaceSet*>(part);
            else if (kind == "QvMaterial")
                held.materials.insert(std::string(separator->getName().getString()));
        }
        if (!points || !transform || !faces)
            continue;
        // VRML 1.0 keeps the translation in the fourth row.
        const auto& m = transform->matrix.value;
        MeshBox box;
        for (int p = 0; p < points->point.getNum(); ++p)
        {
            const QvVec3f v = points->point[p];
            box.add(Vector3D(v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0] + m[3][0],
                             v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1] + m[3][1],
                             v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2] + m[3][2]));
        }
        for (int c = 0; c < faces->coordIndex.getNum(); ++c)
            box.faces += faces->coordIndex[c] < 0 ? 1 : 0;
        held.meshes[std::string(separator->getName().getString())] = {box.faces, box.low};
        held.boxes.push_back(box);
    }
    if (root)
        root->unref();
    QvLibrary::finish();
    return held;
}

/// One format: its entries, the file it writes, and how the names of the
/// scene come back from it ("" when an object does not).
struct Format
{
    const char* name;
    const char* exporter;
    const char* importer;
    const char* file;
    std::map<std::string, std::string> names;
    std::set<std::string> materials;
    /// Whether parents come back.
    bool parents;
    /// What assimp reads of the file.
    enum Outside
    {
        Nothing,
        /// Cameras, lights and the names of its nodes.
        Items,
        /// The meshes' faces too.
        Meshes
    } assimp;
};

const std::map<std::string, std::string> kWhole = {
    {kFirst, kFirst}, {kSecond, kSecond}, {kBelowCamera, kBelowCamera},
    {kGroup, kGroup}, {kCamera, kCamera}, {kLight, kLight}};
const std::map<std::string, std::string> kMeshesOnly = {
    {kFirst, kFirst}, {kSecond, kSecond}, {kBelowCamera, kBelowCamera}};
/// A layer name of the DXF version written holds no blanks.
const std::map<std::string, std::string> kMeshesAsLayers = {{kFirst, "Spruce_Tree_Number_1"},
                                                            {kSecond, "Spruce_Tree_Number_2"},
                                                            {kBelowCamera, "Box_Under_The_Camera"}};

const Format kFormats[] = {
    {"3DS",
     "_3DSExportImport::_3DSExporter",
     "_3DSExportImport::_3DSImporter",
     "scene.3ds",
     // Ten characters, unique within the file.
     {{kFirst, "Spruce Tre"},
      {kSecond, "Spruce0000"},
      {kBelowCamera, "Box Under "},
      {kCamera, "Demo Camer"},
      {kLight, "Sun Light "}},
     {"Bark Brown Mate", kNeedles},
     false,
     Format::Meshes},
    {"LWO",
     "LightWave::LWOExporter",
     "LightWave::LWOImporter",
     "scene.lwo",
     kMeshesOnly,
     {kBark, kNeedles},
     false,
     Format::Nothing},
    {"LWS",
     "LightWave::LWSExporter",
     "LightWave::LWSImporter",
     "scene.lws",
     kWhole,
     {kBark, kNeedles},
     true,
     // Debian's assimp 5.2 makes no mesh of an "LWOB" file.
     Format::Items},
    // Each face's colour number stands for its material.
    {"DXF",
     "DXFExportImportModule::DXFExporter",
     "DXFExportImportModule::DXFImporter",
     "scene.dxf",
     kMeshesAsLayers,
     {"ACI_1", "ACI_3"},
     false,
     Format::Meshes},
    // A face set and a material a mesh, named after it.
    {"VRML",
     "Vrmlwriter",
     nullptr,
     "scene.wrl",
     {{kFirst, "MeshSpruce_Tree_Number_1"},
      {kSecond, "MeshSpruce_Tree_Number_2"},
      {kBelowCamera, "MeshBox_Under_The_Camera"}},
     {"MeshSpruce_Tree_Number_1", "MeshSpruce_Tree_Number_2", "MeshBox_Under_The_Camera"},
     false,
     Format::Nothing},
    {"animation",
     "MRVAnimExportImport::MRVAnimExporter",
     "MRVAnimExportImport::MRVAnimImporter",
     "scene.mrvanim",
     {{kCamera, kCamera}, {kLight, kLight}},
     {},
     false,
     Format::Nothing},
};

/// The files a format's export wrote into the file's folder: the file, or
/// for the object export, which writes a file an object, every object file.
std::vector<std::string> WrittenFiles(const Format& format, const std::string& file)
{
    if (std::string(format.name) != "LWO")
        return {file};
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
        if (entry.path().extension() == ".lwo")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

struct ExchangeRoundTrip : exchangetest::ExchangeProgram
{
    /// Answers Yes to every question and presses OK in every dialog that
    /// the run opens; the texts of the message boxes answered.
    std::vector<std::string> Answered(const std::function<void()>& run)
    {
        mrvtest::MessageBoxAnswer yes(IDYES);
        const auto ok = [](HWND dialog)
        { PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); };
        mrvtest::ActInDialogs({ok, ok, ok, ok},
                              [&]
                              {
                                  run();
                                  return true;
                              });
        return yes.texts();
    }
    /// The scene's objects (a group of two meshes and a light, a camera
    /// holding a mesh), in the scene.
    void Build()
    {
        auto* group = new G3D_Object;
        group->set_label(kGroup);
        group->set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
        scene.insert(group);
        ASSERT_TRUE(group->insert_before(Box(kFirst, Vector3D(0, 0, 0)), nullptr));
        ASSERT_TRUE(group->insert_before(Box(kSecond, Vector3D(0, 5, 0)), nullptr));
        auto* camera = new Camera();
        camera->set_label(kCamera);
        camera->set_center(Vector3D(-20, -20, 10));
        scene.insert(camera);
        ASSERT_TRUE(camera->insert_before(Box(kBelowCamera, Vector3D(0, -30, 2)), nullptr));
        auto* light = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(0, 0, 50),
                                               Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
        light->set_label(kLight);
        ASSERT_TRUE(group->insert_before(light, nullptr));
    }
    /// The scene's objects, their tree with them.
    void Clear()
    {
        while (scene.getCount() > 0)
            GStreamable::destroy(scene.at(0));
    }
    Held Scene()
    {
        Held held;
        for (long i = 0; i < scene.getCount(); ++i)
            if (auto* object = g_cast<G3D_Object>(scene.at(i)))
                if (!g_cast<ViewTarget>(object))
                    Gather(*object, nullptr, held);
        return held;
    }
};
} // namespace

TEST_F(ExchangeRoundTrip, EachFormatGivesBackEveryMeshAtItsPlaceWithWhatItKeeps)
{
    // Each format on its own: what stops one row leaves the next to run.
    const auto through = [this](const Format& format)
    {
        const fs::path folder = fs::path(this->folder.path()) / format.name;
        fs::create_directories(folder);
        const std::string file = (folder / format.file).string();
        Build();
        const Held before = Scene();
        ASSERT_EQ(before.meshes.size(), 3u);
        {
            std::unique_ptr<G3D_Exporter> exporter = Built<G3D_Exporter>(format.exporter);
            ASSERT_TRUE(exporter);
            // With nothing selected the scene's objects go, as File >
            // Export takes them.
            G3D_Object_List listed;
            for (long i = 0; i < scene.getCount(); ++i)
                listed.insert(g_cast<G3D_Object>(scene.at(i)));
            const std::vector<std::string> told =
                Answered([&] { exporter->export_objects_list(file.c_str(), listed); });
            // The DXF export lists the labels it made layer names of.
            if (std::string(format.name) == "DXF")
            {
                ASSERT_FALSE(told.empty());
                for (const auto& [name, layer] : format.names)
                    EXPECT_NE(told.back().find(name + " -> " + layer), std::string::npos)
                        << told.back();
            }
        }
        Clear();

        // What we expect: the objects the format keeps under their names.
        Held expected;
        for (const auto& [name, back] : format.names)
        {
            if (before.meshes.count(name))
                expected.meshes[back] = before.meshes.at(name);
            if (before.cameras.count(name))
                expected.cameras.insert(back);
            if (before.lights.count(name))
                expected.lights.insert(back);
        }
        if (format.parents)
            for (const auto& [child, parent] : before.parents)
                expected.parents[format.names.at(child)] = format.names.at(parent);
        expected.materials = format.materials;

        Held read;
        if (!format.importer)
            read = ReadVrml(file);
        else
        {
            std::unique_ptr<G3D_Importer> importer = Built<G3D_Importer>(format.importer);
            ASSERT_TRUE(importer);
            const std::vector<std::string> files = WrittenFiles(format, file);
            for (const std::string& one : files)
            {
                ImportReport report(one);
                G3D_Object_List objects;
                Answered([&] { importer->import_objects(one.c_str(), objects); });
                EXPECT_EQ(report.text(), "") << one;
                for (long i = 0; i < objects.getCount(); ++i)
                    scene.insert(objects.at(i));
            }
            read = Scene();
        }
        std::vector<std::string> names, wanted;
        for (const auto& [name, mesh] : read.meshes)
            names.push_back(name);
        for (const auto& [name, mesh] : expected.meshes)
            wanted.push_back(name);
        EXPECT_EQ(names, wanted);
        for (const auto& [name, mesh] : expected.meshes)
        {
            if (!read.meshes.count(name))
                continue;
            EXPECT_EQ(read.meshes.at(name).first, mesh.first) << name;
            EXPECT_NEAR((read.meshes.at(name).second - mesh.second).length(), 0, 1e-4) << name;
        }
        EXPECT_EQ(read.cameras, expected.cameras);
        EXPECT_EQ(read.lights, expected.lights);
        EXPECT_EQ(read.materials, expected.materials);
        if (format.parents)
            for (const auto& [child, parent] : expected.parents)
                EXPECT_EQ(read.parents[child], parent) << child;
        Clear();

        // The outside readers count what we count.
        long faces = 0;
        for (const auto& [name, mesh] : expected.meshes)
            faces += mesh.first;
        if (format.assimp != Format::Nothing)
        {
            if (!mrvtest::HaveTool("assimp"))
                MRV_SKIP_UNLESS_CI("assimp is missing");
            exchangetest::AssimpInfo info = exchangetest::ReadWithAssimp(file);
            ASSERT_TRUE(info.read) << info.text;
            if (format.assimp == Format::Meshes)
                EXPECT_EQ(info.faces, faces) << info.text;
            // A LightWave scene's nodes carry their item's id ("name_(id)"),
            // and each object hangs below a pivot node of its own.
            const auto plain = [](std::string node)
            {
                if (const size_t id = node.rfind("_(");
                    id != std::string::npos && node.back() == ')')
                    node.erase(id);
                return node.rfind("Pivot:", 0) == 0 ? std::string() : node;
            };
            std::map<std::string, std::string> theirs;
            for (size_t i = 0; i < info.nodes.size(); ++i)
            {
                const auto at =
                    std::find(info.nodes.begin(), info.nodes.begin() + long(i), info.parents[i]);
                // A pivot's parent is its object's.
                if (plain(info.parents[i]).empty() && at != info.nodes.begin() + long(i))
                    info.parents[i] = info.parents[size_t(at - info.nodes.begin())];
            }
            for (size_t i = 0; i < info.nodes.size(); ++i)
            {
                info.nodes[i] = plain(info.nodes[i]);
                info.parents[i] = plain(info.parents[i]);
                if (!info.nodes[i].empty() && !info.parents[i].empty())
                    theirs[info.nodes[i]] = info.parents[i];
            }
            if (format.parents)
                EXPECT_EQ(theirs, expected.parents) << info.text;
            EXPECT_EQ(info.cameras, long(expected.cameras.size())) << info.text;
            EXPECT_EQ(info.lights, long(expected.lights.size())) << info.text;
            // Every node assimp names (but those it makes up for meshes
            // without a keyframer node) is one of ours, and every camera
            // and light of ours is one of its nodes.
            std::set<std::string> ours = expected.cameras;
            ours.insert(expected.lights.begin(), expected.lights.end());
            for (const auto& [name, mesh] : expected.meshes)
                ours.insert(name);
            for (const auto& [child, parent] : expected.parents)
                ours.insert(parent);
            for (const std::string& node : info.nodes)
                if (!node.empty() && node.rfind("3DSMesh_", 0) != 0)
                    EXPECT_TRUE(ours.count(node)) << node << "\n" << info.text;
            for (const std::set<std::string>* kind : {&expected.cameras, &expected.lights})
                for (const std::string& name : *kind)
                    EXPECT_NE(std::find(info.nodes.begin(), info.nodes.end(), name),
                              info.nodes.end())
                        << name << "\n"
                        << info.text;
            std::set<std::string> materials(info.material_names.begin(), info.material_names.end());
            materials.erase("DefaultMaterial");
            if (std::string(format.name) == "3DS")
                EXPECT_EQ(materials, expected.materials) << info.text;
        }
        if (std::string(format.name) == "DXF")
        {
            const std::string missing = dxftest::EzdxfMissing();
            if (!missing.empty())
                MRV_SKIP_UNLESS_CI(missing);
            std::string seen;
            const mrvtest::ScratchFolder& here = this->folder;
            ASSERT_TRUE(dxftest::Ezdxf(here,
                                       "doc = ezdxf.readfile(path('DXF/scene.dxf'))\n"
                                       "meshes = [e for e in doc.modelspace() "
                                       "if e.dxftype() == 'POLYLINE' and e.is_poly_face_mesh]\n"
                                       "print(len(doc.audit().errors), "
                                       "sum(len(list(e.faces())) for e in meshes))\n"
                                       "print('|'.join(sorted(e.dxf.layer for e in meshes)))\n"
                                       "print(sorted(set(f[-1].dxf.color for e in meshes "
                                       "for f in e.faces())))\n",
                                       &seen))
                << seen;
            // The faces, the meshes' names and the colours of their materials.
            EXPECT_EQ(seen, "0 " + std::to_string(faces) + "\n" + format.names.at(kBelowCamera) +
                                "|" + format.names.at(kFirst) + "|" + format.names.at(kSecond) +
                                "\n[1, 3]\n");
        }
    };
    for (const Format& format : kFormats)
    {
        SCOPED_TRACE(format.name);
        through(format);
        Clear();
    }
}

TEST_F(ExchangeRoundTrip, AnImportThatBringsNothingSaysWhy)
{
    const std::string jpeg =
        std::string("\xFF\xD8\xFF\xE0", 4) + "\x10JFIF" + std::string(64, '\0');
    // The version chunk, then an editor section whose length runs past
    // the file.
    std::string damaged = "MM" + std::string("\x40\0\0\0", 4) + std::string("\x02\0\x0A\0\0\0", 6) +
                          std::string("\x03\0\0\0", 4) + std::string("\x3D\x3D\xFF\0\0\0", 6);
    damaged.resize(0x40, '\0');
    const std::string utf16 = std::string("\xFF\xFE", 2) + []
    {
        std::string wide;
        for (char c : std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"))
            wide += std::string(1, c) + std::string(1, '\0');
        return wide;
    }();
    const struct
    {
        const char* importer;
        const char* file;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"_3DSExportImport::_3DSImporter", "empty.3ds", "", "the file is empty"},
        {"_3DSExportImport::_3DSImporter", "photo.3ds", jpeg, "the file is not a 3DS file"},
        {"_3DSExportImport::_3DSImporter", "cut.3ds", "MM" + std::string("\0\x10\0\0", 4),
         "the file is cut short: it ends at byte 6 of the 4096 its main chunk gives"},
        {"_3DSExportImport::_3DSImporter", "damaged.3ds", damaged,
         "the file is damaged at byte 16"},
        {"OBJExportImport::OBJImporter", "empty.obj", "", "the file is empty"},
        {"OBJExportImport::OBJImporter", "wide.obj", utf16, "the file is UTF-16 text"},
        {"OBJExportImport::OBJImporter", "lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\np 1\n",
         "the file holds only lines or points"},
        {"OBJExportImport::OBJImporter", "points.obj", "v 0 0 0\nv 1 0 0\n",
         "the file holds no faces"},
        {"DXFExportImportModule::DXFImporter", "empty.dxf", "", "the file is empty"},
        {"DXFExportImportModule::DXFImporter", "damaged.dxf",
         "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nF\n10\nnot a number\n",
         "the file is damaged at byte 34"},
        {"DXFExportImportModule::DXFImporter", "nothing.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "the drawing holds no 3D faces"},
        {"DXFExportImportModule::DXFImporter", "circle.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n40\n1\n0\nENDSEC\n0\nEOF\n",
         "the drawing holds only circles (CIRCLE), which are not read"},
        {"DXFExportImportModule::DXFImporter", "plan.dxf",
         "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n10\n0\n20\n0\n10\n1\n"
         "20\n1\n0\nCIRCLE\n8\n0\n40\n1\n0\nLWPOLYLINE\n8\n0\n0\nHELIX\n8\n0\n0\nENDSEC\n0\nEOF\n",
         "the drawing holds only 2-D polylines (LWPOLYLINE), circles (CIRCLE) and entities "
         "(HELIX), which are not read"},
        {"DXFExportImportModule::DXFImporter", "flat.dxf",
         "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nF\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n1\n"
         "12\n2\n22\n2\n32\n2\n0\nENDSEC\n0\nEOF\n",
         "every 3D face of the drawing has no area"},
        {"LightWave::LWOImporter", "points.lwo", std::string("FORM\0\0\0\x10LWO2PNTS\0\0\0\0", 20),
         "the file holds no layer"},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.file(c.file);
        mrvtest::WriteText(path, c.bytes);
        std::unique_ptr<G3D_Importer> importer = Built<G3D_Importer>(c.importer);
        ASSERT_TRUE(importer) << c.importer;
        ImportReport report(path);
        G3D_Object_List objects;
        Answered([&] { importer->import_objects(path.c_str(), objects); });
        EXPECT_EQ(objects.getCount(), 0) << c.file;
        EXPECT_NE(report.text().find(std::string("Nothing was imported because ") + c.reason),
                  std::string::npos)
            << c.file << ": " << report.text();
    }
}

namespace
{
/// A LightWave object of one surface: a square of side 10 with a hole of
/// side 4 joined to its rim by a bridge, lying flat, and a triangle above.
std::string HoledLightWaveObject()
{
    const auto u2 = [](uint32_t v) { return std::string{char(v >> 8), char(v)}; };
    const auto u4 = [&](uint32_t v) { return u2(v >> 16) + u2(v & 0xFFFF); };
    const auto chunk = [&](const char* id, const std::string& body)
    { return std::string(id, 4) + u4(uint32_t(body.size())) + body; };
    const float square[10][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5},
                                 {3, 5}, {3, 7},  {7, 7},   {7, 3},  {3, 3}};
    std::string points;
    const auto point = [&](float x, float y, float z)
    {
        for (float f : {x, y, z})
        {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            points += u4(bits);
        }
    };
    for (const auto& p : square)
        point(p[0], 0, p[1]);
    point(0, 5, 0), point(1, 5, 0), point(0, 5, 1);
    std::string polygons = u2(12);
    for (uint32_t v : {0, 3, 2, 1, 9, 8, 7, 6, 5, 4, 5, 9})
        polygons += u2(v);
    polygons += u2(1) + u2(3) + u2(10) + u2(11) + u2(12) + u2(1);
    return chunk("FORM", "LWOB" + chunk("SRFS", std::string("Skin\0\0", 6)) +
                             chunk("PNTS", points) + chunk("POLS", polygons));
}

/// The meshes assimp makes of a file, each group of the OBJ file it exports
/// one (the points of its lines in its box too), its points taken back to
/// our axes from assimp's, whose y is up; read false when it cannot read
/// the file.
std::vector<MeshBox> AssimpMeshes(const std::string& path, bool& read)
{
    const std::string obj = path + ".assimp.obj";
    std::string said;
    read = mrvtest::RunCommand(
        "assimp export " + mrvtest::QuoteArgument(path) + " " + mrvtest::QuoteArgument(obj), &said);
    std::vector<MeshBox> meshes;
    std::vector<Vector3D> points;
    std::istringstream lines(read ? mrvtest::ReadText(obj) : std::string());
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v")
        {
            Vector3D p;
            words >> p.x >> p.y >> p.z;
            points.push_back(Vector3D(p.x, -p.z, p.y));
        }
        else if (kind == "g")
            meshes.emplace_back();
        else if ((kind == "f" || kind == "l") && !meshes.empty())
        {
            meshes.back().faces += kind == "f" ? 1 : 0;
            for (std::string corner; words >> corner;)
            {
                const long v = std::stol(corner);
                const size_t at = size_t(v > 0 ? v - 1 : long(points.size()) + v);
                if (at < points.size())
                    meshes.back().add(points[at]);
            }
        }
    }
    meshes.erase(std::remove_if(meshes.begin(), meshes.end(),
                                [](const MeshBox& m) { return m.low.x > m.high.x; }),
                 meshes.end());
    return meshes;
}

/// Everything in one box, its faces the sum.
MeshBox Together(const std::vector<MeshBox>& meshes)
{
    MeshBox all;
    for (const MeshBox& m : meshes)
    {
        all.faces += m.faces;
        all.add(m.low);
        all.add(m.high);
    }
    return all;
}

} // namespace

TEST_F(ExchangeRoundTrip, EachFixtureThroughEveryFormatKeepsItsMeshesWhereTheyWere)
{
    // The files the exchange tests read, each imported, exported to every
    // format and read back by our import and by the outside readers.
    const std::string egg =
        "0\nSECTION\n2\nENTITIES\n"
        "0\n3DFACE\n8\nEgg\n10\n0\n20\n0\n30\n0\n11\n0\n21\n0\n31\n0\n12\n1\n22\n0\n32\n0\n"
        "13\n0\n23\n1\n33\n0\n"
        "0\n3DFACE\n8\nEgg\n10\n1\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n1\n"
        "13\n0\n23\n1\n33\n0\n"
        "0\n3DFACE\n8\nEgg\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n1\n12\n2\n22\n2\n32\n2\n"
        "0\nENDSEC\n0\nEOF\n";
    const struct
    {
        const char* importer;
        const char* file;
        std::string bytes;
        /// What the import says.
        const char* said;
    } fixtures[] = {
        {"_3DSExportImport::_3DSImporter", "scene.3ds", chunks3ds::SceneFile(), ""},
        {"_3DSExportImport::_3DSImporter", "animated.3ds", chunks3ds::AnimatedSceneFile(), ""},
        {"_3DSExportImport::_3DSImporter", "dummy.3ds", chunks3ds::DummyPlacedFile(), ""},
        {"OBJExportImport::OBJImporter", "holed.obj",
         "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 5 0\nv 3 5 0\nv 3 7 0\nv 7 7 0\n"
         "v 7 3 0\nv 3 3 0\nv 0 0 5\nv 1 0 5\nv 1 1 6\nv 0 1 6\n"
         "f 1 2 3 4 5 6 7 8 9 10 6 5\nf 11 12 13 14\n",
         ""},
        {"LightWave::LWOImporter", "holed.lwo", HoledLightWaveObject(), ""},
        {"DXFExportImportModule::DXFImporter", "egg.dxf", egg,
         "1 3D face of no area was left out."},
    };
    if (!mrvtest::HaveTool("assimp"))
        MRV_SKIP_UNLESS_CI("assimp is missing");
    const std::string noEzdxf = dxftest::EzdxfMissing();
    if (!noEzdxf.empty())
        MRV_SKIP_UNLESS_CI(noEzdxf);
    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE(fixture.file);
        const fs::path home = fs::path(folder.path()) / fixture.file;
        fs::create_directories(home);
        const std::string source = (home / fixture.file).string();
        mrvtest::WriteText(source, fixture.bytes);
        // The file's objects into the scene, and what the import said.
        const auto import = [&](const char* kind, const std::string& file) -> std::string
        {
            std::unique_ptr<G3D_Importer> importer = Built<G3D_Importer>(kind);
            if (!importer)
                return "no importer";
            ImportReport report(file);
            G3D_Object_List objects;
            Answered([&] { importer->import_objects(file.c_str(), objects); });
            for (long i = 0; i < objects.getCount(); ++i)
                scene.insert(objects.at(i));
            return report.text();
        };
        EXPECT_EQ(import(fixture.importer, source), fixture.said);
        const std::vector<MeshBox> imported = Scene().boxes;
        ASSERT_FALSE(imported.empty());
        Clear();
        for (const Format& format : kFormats)
        {
            if (std::string(format.name) == "animation")
                continue;
            SCOPED_TRACE(format.name);
            const fs::path out = home / format.name;
            fs::create_directories(out);
            const std::string file = (out / format.file).string();
            import(fixture.importer, source);
            {
                std::unique_ptr<G3D_Exporter> exporter = Built<G3D_Exporter>(format.exporter);
                ASSERT_TRUE(exporter);
                G3D_Object_List listed;
                for (long i = 0; i < scene.getCount(); ++i)
                    listed.insert(g_cast<G3D_Object>(scene.at(i)));
                Answered([&] { exporter->export_objects_list(file.c_str(), listed); });
            }
            Clear();
            // Our import of what was written.
            const std::vector<std::string> files = WrittenFiles(format, file);
            std::vector<MeshBox> back;
            if (!format.importer)
                back = ReadVrml(file).boxes;
            else
            {
                for (const std::string& one : files)
                {
                    EXPECT_EQ(import(format.importer, one), "") << one;
                    if (std::string(format.name) == "LWO")
                        EXPECT_EQ(exchangetest::LWOBProblems(one), "") << one;
                }
                back = Scene().boxes;
                Clear();
            }
            EXPECT_EQ(Moved(back, imported), "") << "read back by our import";

            // The outside readers: assimp's meshes where ours are (for DXF
            // only their box: it takes faces with hidden edges for lines),
            // and it reads the LightWave scene (it makes no mesh of an
            // "LWOB" object file, which the checker reads instead).
            const std::string name = format.name;
            if (name == "3DS" || name == "DXF")
            {
                bool read = false;
                std::vector<MeshBox> theirs = AssimpMeshes(file, read);
                ASSERT_TRUE(read) << file;
                if (name == "3DS")
                    EXPECT_EQ(Moved(theirs, imported), "") << "assimp";
                MeshBox all = Together(theirs), ours = Together(imported);
                all.faces = ours.faces = 0;
                EXPECT_EQ(Moved({all}, {ours}), "") << "assimp";
            }
            else if (name == "LWS")
                EXPECT_TRUE(exchangetest::ReadWithAssimp(file).read) << file;
            if (name == "DXF")
            {
                std::string seen;
                ASSERT_TRUE(dxftest::Ezdxf(
                    folder,
                    "doc = ezdxf.readfile(" + mrvtest::QuoteArgument(file) +
                        ")\n"
                        "print(len(doc.audit().errors))\n"
                        "for e in doc.modelspace():\n"
                        "    if e.dxftype() == 'POLYLINE' and e.is_poly_face_mesh:\n"
                        "        faces = list(e.faces())\n"
                        "        p = [v.dxf.location for f in faces for v in f[:-1]]\n"
                        "        print(len(faces), *[min(q[k] for q in p) for k in range(3)],\n"
                        "              *[max(q[k] for q in p) for k in range(3)])\n",
                    &seen))
                    << seen;
                std::istringstream lines(seen);
                long errors = -1;
                lines >> errors;
                EXPECT_EQ(errors, 0) << seen;
                std::vector<MeshBox> layers;
                for (MeshBox m; lines >> m.faces >> m.low.x >> m.low.y >> m.low.z >> m.high.x >>
                                m.high.y >> m.high.z;)
                    layers.push_back(m);
                EXPECT_EQ(Moved(layers, imported), "") << "ezdxf\n" << seen;
            }
        }
    }
}
