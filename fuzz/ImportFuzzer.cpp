// Fuzz target of the importers of the plug-ins it loads (MRV_FUZZ_PLUGINS)
// through their import entry: the first byte chooses the importer (the
// plug-ins' importers in the order of their class names) and how its
// questions are answered, the rest is the
// file, written with the importer's extension (a payload holding form-feed
// lines is a numbered series of files, one a part). Every dialog is
// answered, its check boxes set from the choice and then OK (a file box
// takes the name the entry asks for, a folder box the folder it offers);
// message boxes are answered Yes or No. The file goes through the menu's
// import (G3D_Importer::import_file) into a new project of the program's
// (an archive replaces its scene) of a camera, two lights and a box, one
// of them selected (a motion goes onto it), which is
// moved through a few frames; whatever the file, the record of each object
// of the scene, written as a project save writes it, must then read back
// and stay the same, and so must an animation the import gave the movie
// controller. An entry that imports into an object library is run as the
// menu runs it, into a new library, and each object the library then holds
// must read back and settle too.
#include "animation/MovieController.h"
#include "app/external/MenuBasedClasses.h"
#include "app/shell/CMRVScene.h"
#include "base/Check.h"
#include "base/GObject.h"
#include "base/GRTTIObject.h"
#include "base/GSUSInfo.h"
#include "fuzz/FuzzSupport.h"
#include "gui/application/ScriptConsent.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "platform/controls.h"
#include "platform/dlgs.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/userdefs.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/selection/ObjectSelector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// The choice of the running input: which answers the boxes take.
unsigned gChoice = 0;
unsigned gAsked = 0;
/// The names the file boxes of the running entry take, in turn.
std::vector<std::string> gNames;
size_t gNamed = 0;

/// The next bit of the choice, turning round its eight bits.
bool NextBit()
{
    return (gChoice >> (gAsked++ % 8)) & 1;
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
        // A box that its own OK activates again (a folder box moves the
        // focus) is being answered already.
        static std::vector<HWND> answering;
        if (std::string(kind) == "#32770" &&
            std::find(answering.begin(), answering.end(), window) == answering.end())
        {
            answering.push_back(window);
            EnumChildWindows(window, &SetCheckBox, 0);
            if (GetDlgItem(window, edt1) && gNamed < gNames.size())
                SetDlgItemTextA(window, edt1, gNames[gNamed++].c_str());
            SendMessage(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            answering.pop_back();
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

/// The question whether a plant's script may run.
bool Consent(const GString&, const GString&, const GString&)
{
    return !NextBit();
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
    UndoBuffer undo;
    // Each box takes yes or no as the choice's next bit says.
    const mrvtest::MessageBoxAnswer answers{[](const mrvtest::MessageBoxSeen&)
                                            { return NextBit() ? IDNO : IDYES; },
                                            mrvtest::MessageBoxAnswer::Kept::Nothing};
    std::vector<G3D_Importer*> importers;

    Program()
    {
        UndoBuffer::Set(&undo);
        const std::vector<HINSTANCE> modules = fuzz::LoadPlugins(MRV_FUZZ_PLUGINS);
        const GSUSInfo::SUSInfo units = GSUSInfo::GetInfo();
        GSUSInfo::SetInfo(units.unit, units.ratio, false);
        G3D_Importer::SetInsertObjects(&Insert);
        ScriptConsent::SetQuestion(&Consent);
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
        MRV_CHECK(!importers.empty());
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

/// Selects the scene's object the choice picks, as a person selects one
/// before an import of a motion.
void SelectOne(G3D_Scene& scene)
{
    if (scene.getCount() == 0)
        return;
    G3D_Object_List chosen;
    chosen.insert(g_cast<G3D_Object>(scene.at(long(gChoice % unsigned(scene.getCount())))));
    SelectorItemList selection;
    selection = chosen;
    ObjectSelector::Get()->new_selection(selection);
}

/// Entries that ask for an object library before their files.
bool ImportsIntoALibrary(const G3D_Importer& importer)
{
    return std::strcmp(importer.getMetaClass()->getName(), "PyPlantLibraryImporter") == 0;
}

/// The entry run as the menu runs it, its boxes naming a new library and
/// then the file; each object stored must read back and settle.
void ImportIntoLibrary(G3D_Importer& importer, const std::string& path)
{
    const std::string library = fuzz::ScratchFolder() + "/library.odb";
    {
        ObjectDatabase made(library.c_str(), IO_ReadWrite);
    }
    gNames = {library, path};
    gNamed = 0;
    importer.import_it();
    gNames.clear();
    ObjectDatabase stored(library.c_str(), IO_Read);
    ODB_MediatorsArray entries;
    stored.get_contents(GResourcePath(), entries, true);
    for (long i = 0; i < entries.getCount(); ++i)
    {
        std::unique_ptr<GStreamable> object(entries.at(i).get_object());
        if (object)
            fuzz::CheckRecordSettles(*object);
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
    MRV_CHECK(!G3D_Object::Scene()); // the last input's scene is gone
    G3D_Importer& importer = *program->importers[data[0] % program->importers.size()];
    gChoice = data[0] / unsigned(program->importers.size());
    gAsked = 0;
    const std::string path = WriteFiles(data + 1, size - 1, ExtensionOf(importer));

    // A project of its own for each file, as a new one is: its scene is
    // the scene of the process, and its movie controller the global one. It
    // holds what animations from files move: a camera, a lamp, a spot and
    // a box.
    auto* scene = new CMRVScene;
    scene->set_state(GResponder::sfExposed, true);
    MovieController& controller = *MovieController::Get();
    GSUSInfo::InputScale(GSUSInfo::Scale());
    PopulateScene(*scene);
    SelectOne(*scene);

    if (ImportsIntoALibrary(importer))
        ImportIntoLibrary(importer, path);
    else
        importer.import_file(path.c_str());
    for (long frame : {1L, 7L, 0L})
        controller.setCurrentFrame(frame, GAnimationTrack::first_field);
    for (long i = 0; i < scene->getCount(); ++i)
        if (auto* object = g_cast<G3D_Object>(scene->at(i)))
            fuzz::CheckRecordSettles(*object);
    if (GAuxiliaryAnimation* animation = controller.get_AuxiliaryAnimation())
        fuzz::CheckRecordSettles(*animation);

    // The steps go before the objects they name.
    program->undo.flush();
    ObjectSelector::Get()->Reset();
    delete scene;
    return 0;
}
