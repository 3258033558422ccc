// The VSQ exporter's library: its exports, its class descriptor and the
// exporter that the Export command creates, which asks whether all
// objects or only the selected ones go into the file and writes it frame
// by frame over the animation range.
#include "hostlink/vsqexport/VsqExportResource.h"
#include "hostlink/vsqexport/VsqSceneWriter.h"

#include "platform/module.h"
#include "platform/windows_ui.h"

#include <cmath>
#include <string>

// Exports a scene as VSQ text through a plug-in library of 3ds Max. The host reads the exported
// functions, gets the one class descriptor and calls its Create for an exporter. DoExport then
// drives a VsqSceneWriter through a fixed order: set the time, walk the scene, link targets, open
// the file, write the frames, close it. The module handle kept at load is shared state and serves
// the About dialog.
#define VSQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
constexpr const char* kDescription = "VSQ File Export DLL";
constexpr const char* kExtension = "VSQ";
// The writer's version line holds the same 201 as its own literal, and LongDesc spells it as 2.01,
// so the three change together.
constexpr unsigned int kFormatVersion = 201;
constexpr const char* kQuestionCaption = "VSQ Export";
constexpr const char* kQuestion = "Would You like to save animation for all objects(Press 'Yes')\n"
                                  "or only selected objects(Press 'No')?";
constexpr const char* kErrorCaption = "VSQ Export Error";
constexpr const char* kWriteError = "Error write to file";

HINSTANCE g_module = nullptr;

/// Keeps the module on the first attach; a second attach while it is kept
/// fails.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
    {
        if (g_module)
            return FALSE;
        g_module = module;
    }
    else if (reason == DLL_PROCESS_DETACH)
        g_module = nullptr;
    return TRUE;
}
MRV_DLL_ENTRY(DllMain)

HINSTANCE Module()
{
    // Without a kept handle, the module is looked up by this function's own address, so dialog
    // resources can still be found.
    return g_module ? g_module : MrvModuleOfAddress(reinterpret_cast<const void*>(&Module));
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
    {
        CenterWindow(dialog, GetParent(dialog));
        return TRUE;
    }
    // OK and Cancel both end the modal dialog, with result 1 or 0, which ShowAbout ignores.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

/// The animation range's frame of a time, rounded half up.
int FrameOf(TimeValue t, int ticksPerFrame)
{
    // With 160 ticks a frame, 240 ticks give floor(1.5 + 0.5) = 2 and -240 give floor(-1.5 + 0.5)
    // = -1. A plain cast would cut towards zero instead.
    return int(std::floor(double(t) / ticksPerFrame + 0.5));
}

class VsqExporter : public SceneExport
{
public:
    int ExtCount() override { return 1; }
    const char* Ext(int) override { return kExtension; }
    const char* LongDesc() override { return "Autodesk 3D Studio VSQ File Version 2.01"; }
    const char* ShortDesc() override { return "VSQ file"; }
    const char* AuthorName() override { return "Velmark"; }
    const char* CopyrightMessage() override { return "Copyright Velmark"; }
    const char* OtherMessage1() override { return ""; }
    const char* OtherMessage2() override { return ""; }
    unsigned int Version() override { return kFormatVersion; }
    void ShowAbout(HWND parent) override
    {
        DialogBoxParamA(Module(), MAKEINTRESOURCE(IDD_VSQ_ABOUT), parent, AboutProc, 0);
    }
    int DoExport(const char* name, ExpInterface* ei, Interface* ip, BOOL suppressPrompts,
                 DWORD) override;
};

int VsqExporter::DoExport(const char* name, ExpInterface* ei, Interface* ip, BOOL suppressPrompts,
                          DWORD)
{
    const int ticksPerFrame = GetTicksPerFrame();
    const Interval range = ip->GetAnimRange();
    const int start = FrameOf(range.Start(), ticksPerFrame);
    const int end = FrameOf(range.End(), ticksPerFrame);
    const int now = FrameOf(ip->GetTime(), ticksPerFrame);
    const bool prompts = !suppressPrompts;
    // With prompts suppressed no question is asked and this stays false, so the whole scene is
    // exported.
    bool selectedOnly = false;
    if (prompts)
    {
        const int answer =
            MessageBoxA(nullptr, kQuestion, kQuestionCaption, MB_YESNOCANCEL | MB_SYSTEMMODAL);
        // Cancel leaves before a file is opened or emptied, and returns the same 1 as a finished
        // export.
        if (answer == IDCANCEL)
            return 1;
        selectedOnly = answer == IDNO;
    }
    VsqSceneWriter writer(selectedOnly);
    writer.Clear();
    // Must come before the walk, because the callback evaluates each node at the writer's current
    // time.
    writer.SetFrame(now);
    if (ei && ei->theScene)
        ei->theScene->EnumTree(&writer);
    // Waits for the end of the walk, since a target may be met after the camera or light that it
    // belongs to.
    writer.Link();
    // Also fails when the version line can't be written; the writer's destructor then closes the
    // file.
    if (!writer.Open(name))
    {
        if (prompts)
        {
            const std::string text = std::string("Can't open file:\n") + name + "\nfor export";
            MessageBoxA(nullptr, text.c_str(), kErrorCaption, MB_OK | MB_SYSTEMMODAL);
        }
        return 0;
    }
    bool written = true;
    // Both ends are included: a range of 0 to 100 gives 101 blocks. The first failed frame ends
    // the loop.
    for (int frame = start; written && frame <= end; ++frame)
        written = writer.WriteFrame(frame);
    // What the file keeps but could not take in at its close is lost too.
    if (!writer.Close() || !written)
    {
        if (prompts)
            MessageBoxA(nullptr, kWriteError, kErrorCaption, MB_OK | MB_SYSTEMMODAL);
        return 0;
    }
    return 1;
}

class VsqExporterClassDesc : public ClassDesc
{
public:
    int IsPublic() override { return 1; }
    // The cast comes before the conversion to void*, which loses the type, so the pointer handed
    // out is that of the SceneExport base. No copy of it is kept here.
    void* Create(BOOL) override { return static_cast<SceneExport*>(new VsqExporter); }
    int BeginCreate(Interface*) override { return 0; }
    int EndCreate(Interface*) override { return 0; }
    const char* ClassName() override { return "VSQ"; }
    SClass_ID SuperClassID() override { return SCENE_EXPORT_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x5DED2736, 0x56125508); }
    const char* Category() override { return "Scene Export"; }
} g_descriptor;
} // namespace

VSQ_EXPORT const char* LibDescription()
{
    return kDescription;
}

VSQ_EXPORT int LibNumberClasses()
{
    // Has to agree with LibClassDesc, which gives a descriptor for index 0 and null for any other.
    return 1;
}

VSQ_EXPORT ClassDesc* LibClassDesc(int i)
{
    return i == 0 ? &g_descriptor : nullptr;
}
