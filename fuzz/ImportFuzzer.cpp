// Fuzz target of the importers of the plug-ins it loads (MRV_FUZZ_PLUGINS)
// through their import entry: the first byte chooses the importer (the
// plug-ins' importers in the order of their class names) and how its
// questions are answered, the rest is the
// file, written with the importer's extension (a payload holding form-feed
// lines is a numbered series of files, one a part). Every dialog is
// answered, its check boxes set from the choice and then OK; message boxes
// are answered Yes or No. The file goes through the menu's import
// (G3D_Importer::import_file) into a new scene of a camera, two lights and
// a box, which is moved through a few frames; whatever the file, the record
// of each object of the scene, written as a project save writes it, must
// then read back and stay the same, and so must an animation the import
// gave the movie controller.
#include "animation/MovieController.h"
#include "app/external/MenuBasedClasses.h"
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "fuzz/FuzzSupport.h"
#include "platform/controls.h"
#include "platform/mfc/afxwin.h"
#include "platform/userdefs.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
/// The choice of the running input: which answers the boxes take.
unsigned gChoice = 0;
unsigned gAsked = 0;

/// The next bit of the choice, turning round its eight bits.
bool NextBit()
{
    return (gChoice >> (gAsked++ % 8)) & 1;
}

int Answer(LPCSTR, LPCSTR, UINT)
{
    return NextBit() ? IDNO : IDYES;
}

BOOL CALLBACK SetCheckBox(HWND child, LPARAM)
{
    const LONG kind = GetWindowLong(child, GWL_STYLE) & BS_TYPEMASK;
    if (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX)
        SendMessage(child, BM_SETCHECK, NextBit() ? BST_UNCHECKED : BST_CHECKED, 0);
    return TRUE;
}

LRESULT CALLBACK OnActivated(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE)
    {
        const HWND window = HWND(wp);
        char kind[16] = {};
        GetClassNameA(window, kind, sizeof kind);
        if (std::string(kind) == "#32770")
        {
            EnumChildWindows(window, &SetCheckBox, 0);
            SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

/// The insertion of the menu's import: into the scene, as one step.
bool Insert(const G3D_Object_List& objects)
{
    for (long i = 0; i < objects.getCount(); ++i)
        if (G3D_Object* object = objects.at(i); object && !object->get_owner())
            G3D_Object::Scene()->insert(object);
    return true;
}

/// What the importers run in: a program and its importers, no unit
/// question.
struct Program
{
    CWinApp app;
    std::vector<G3D_Importer*> importers;

    Program()
    {
        const std::vector<HINSTANCE> modules = fuzz::LoadPlugins(MRV_FUZZ_PLUGINS);
        const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        MrvSetMessageBoxHook(&Answer);
        G3D_Importer::SetInsertObjects(&Insert);
        SetWindowsHookEx(WH_CBT, &OnActivated, nullptr, 0);
        struct Found
        {
            const std::vector<HINSTANCE>& modules;
            std::vector<const GMetaClass*> classes;
        } found{modules, {}};
        GMetaClass::ForEach(
            [](const GMetaClass& meta, void* data)
            {
                Found& f = *static_cast<Found*>(data);
                if (!meta.isAlias() && meta.getBuilder() &&
                    meta.isKindOf(G3D_Importer::gMetaClass_) &&
                    std::find(f.modules.begin(), f.modules.end(), meta.getModule()) !=
                        f.modules.end())
                    f.classes.push_back(&meta);
            },
            &found);
        std::sort(found.classes.begin(), found.classes.end(),
                  [](const GMetaClass* a, const GMetaClass* b)
                  { return std::strcmp(a->getName(), b->getName()) < 0; });
        for (const GMetaClass* meta : found.classes)
            importers.push_back(static_cast<G3D_Importer*>(meta->buildObject()));
        if (importers.empty())
            __builtin_trap();
    }
};

/// The extension of the importer's first pattern (".3ds"), or empty.
std::string ExtensionOf(const G3D_Importer& importer)
{
    GString filter;
    importer.file_filter(filter);
    const std::string text = filter.c_str();
    const size_t dot = text.find("*.");
    if (dot == std::string::npos)
        return std::string();
    const size_t end = text.find_first_of(";|", dot);
    return text.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
}

/// Writes the payload as the file, or as a series of numbered files when
/// it holds form-feed lines; the path of the first.
std::string WriteFiles(const uint8_t* data, size_t size, const std::string& extension)
{
    fuzz::ClearScratch();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n\f\n";
    size_t at = 0;
    std::string first;
    for (int part = 0;; ++part)
    {
        const size_t end = bytes.find(separator, at);
        const std::string path = fuzz::ScratchFolder() + "/fuzz" + std::to_string(part) + extension;
        const std::string piece = bytes.substr(at, end == std::string::npos ? end : end - at);
        fuzz::WriteWholeFile(path, reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
        if (part == 0)
            first = path;
        if (end == std::string::npos)
            break;
        at = end + separator.size();
    }
    return first;
}

/// The objects a new scene holds, named as the seeds name them.
void PopulateScene(G3D_Scene& scene)
{
    auto* lamp = new UniformLightSource3D(UniformLightSource3D::Point, Vector3D(0, 0, 10),
                                          Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    lamp->set_label("Lamp");
    auto* spot = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, -10, 10),
                                          Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    spot->set_label("Spot");
    auto* box = new Emulated3DSMesh;
    box->set_label("Box");
    for (G3D_Object* object : {static_cast<G3D_Object*>(new Camera), static_cast<G3D_Object*>(lamp),
                               static_cast<G3D_Object*>(spot), static_cast<G3D_Object*>(box)})
    {
        scene.insert(object);
        object->set_state(GResponder::sfShown, true);
    }
}

/// Made once, before the fuzzing; kept to the end.
Program* gProgram = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gProgram = new Program;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Program* program = gProgram;
    if (size < 1)
        return 0;
    if (G3D_Object::Scene())
        __builtin_trap(); // the last input's scene is still there
    G3D_Importer& importer = *program->importers[data[0] % program->importers.size()];
    gChoice = data[0] / unsigned(program->importers.size());
    gAsked = 0;
    const std::string path = WriteFiles(data + 1, size - 1, ExtensionOf(importer));

    // A scene of its own for each file, as a new project has: it is the
    // scene of the process, and its movie controller the global one. It
    // holds what animations from files move: a camera, a lamp, a spot and
    // a box.
    auto* scene = new G3D_Scene;
    scene->set_state(GResponder::sfExposed, true);
    MovieController& controller = *MovieController::Get();
    GSUSInfo::InputScale(GSUSInfo::Scale());
    PopulateScene(*scene);

    importer.import_file(path.c_str());
    for (long frame : {1L, 7L, 0L})
        controller.setCurrentFrame(frame, GAnimationTrack::first_field);
    for (long i = 0; i < scene->getCount(); ++i)
        if (auto* object = g_cast<G3D_Object>(scene->at(i)))
            fuzz::CheckRecordSettles(*object);
    if (GAuxiliaryAnimation* animation = controller.get_AuxiliaryAnimation())
        fuzz::CheckRecordSettles(*animation);

    GStreamable::destroy(scene);
    return 0;
}
