// One damaged file for each importer, imported through its menu entry with
// the plug-in loaded from the program folder as the program loads it: the
// values the objects' record readers would refuse are put right, the one
// message of the import says so, and the project saved afterwards opens
// again.
#include "app/commands/tests/CommandTestScene.h"
#include "app/external/MenuBasedClasses.h"
#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/dialogs/GPreference.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/CScene.h"
#include "scene3d/meshes/3ds/tests/Chunks3DS.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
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

struct DamagedFile
{
    const char* plugin;
    const char* importer;
    /// The files written (a series takes more than one); the first is
    /// imported.
    std::vector<std::pair<std::string, std::string>> files;
    /// What the import's message says.
    const char* said;
};

const DamagedFile kFiles[] = {
    {"3dsexchange.mxm",
     "_3DSExportImport::_3DSImporter",
     {{"box.3ds", MeshWithoutAPoint()}},
     "\"Box\" had 1 value out of range; it was set to 0."},
    {"3dsexchange.mxm",
     "_3DSExportImport::VSQImporter",
     {{"flight.vsq", "VERSION 201\nframe 0\ncamera 0 -100 0 0 0 0 0 0\n"
                     "transform \"Box\" 0 0 0 0 0 0 0 0 0 1 2 3\n"}},
     "The camera had 1 value out of range; it was set to 0.785398."},
    {"Objexchange.mxm",
     "OBJExportImport::OBJImporter",
     {{"box.obj", "v nan 0 0\nv 1 0 inf\nv 0 1 0\nf 1 2 3\n"}},
     "box.obj had 2 values out of range; they were set to 0."},
    {"Poserinput.mxm",
     "Poser::Poserinput",
     {{"walk0.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
      {"walk1.obj", "v 0 0 nan\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"}},
     "walk1.obj had 1 value out of range; it was set to 0."},
    {"Lwexchange.mxm",
     "LightWave::LWOImporter",
     {{"skin.lwo", LayerWithoutPivot()}},
     "skin.lwo had 1 value out of range; it was set to 0."},
    {"Lwexchange.mxm",
     "LightWave::LWSImporter",
     {{"sun.lws", "LWSC\n3\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\nFramesPerSecond 30\n\n"
                  "AddLight\nLightName Sun\nLightType 1\nShadowType 1\n"
                  "ShadowMapSize 99999999999999\n"}},
     "\"Sun\" had 1 value out of range; it was set to 512."},
    {"Dxfexchange.mxm",
     "DXFExportImportModule::DXFImporter",
     {{"face.dxf", "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nF\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n0\n"
                   "31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n0\nENDSEC\n0\nEOF\n"}},
     "\"F\" had 1 value out of range; it was set to 0."},
};

/// Every dialog of an import is answered OK as it comes up.
LRESULT CALLBACK AnswerOK(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE)
    {
        char kind[16] = {};
        GetClassNameA(HWND(wp), kind, sizeof kind);
        if (std::string(kind) == "#32770")
            SendMessage(HWND(wp), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

struct DamagedImports : commandtest::SceneFixture
{
    DamagedImports() { GSUSInfo::SetInfo(units.unit, units.ratio, false); }
    ~DamagedImports() override { GSUSInfo::SetInfo(units); }
    const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();

    /// The project written as a save writes it opens again.
    void ExpectReopens()
    {
        ompstream os;
        doc->save_desktop(os);
        CScene reopened;
        impstream is(os.buffer(), os.length());
        EXPECT_TRUE(reopened.loadProjectFromStream(is)) << reopened.get_load_error().c_str();
    }
};
} // namespace

TEST_F(DamagedImports, EachImporterPutsRightWhatAProjectCannotKeepSaysSoAndTheProjectOpens)
{
    mrvtest::ScratchFolder folder("mrv-damaged-");
    HHOOK hook = SetWindowsHookEx(WH_CBT, &AnswerOK, nullptr, 0);
    for (const DamagedFile& damaged : kFiles)
    {
        SCOPED_TRACE(damaged.importer);
        ASSERT_NE(LoadLibraryA(mrvtest::InProgramFolder(damaged.plugin).c_str()), nullptr)
            << MrvGetLoadError();
        GRTTIObject* made = GMetaClass::BuildByName(damaged.importer);
        auto* importer = g_cast<G3D_Importer>(made);
        ASSERT_NE(importer, nullptr);
        for (const auto& [name, bytes] : damaged.files)
            mrvtest::WriteText(folder.file(name), bytes);
        // The scene has a camera the animation moves.
        auto* camera = new Camera;
        G3D_Object::Scene()->insert(camera);
        camera->set_state(GResponder::sfShown, true);

        mrvtest::MessageBoxAnswer boxes(IDOK);
        importer->import_file(folder.file(damaged.files[0].first).c_str());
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
