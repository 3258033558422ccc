// xsisim::Host: the stand-in Softimage XSI. It owns the host thread (the
// thread that makes it), XSI's visible main window, the scene below its
// root, the project's "PlayControl", the log and the commands run, and the
// automation object "XSI.Application" it offers to the modules it loads.
// It registers in-process automation servers, creates their objects by
// prog id, calls their methods by name, and asks the modules whether they
// can unload before it frees them. Message boxes are recorded and answered
// "OK" unless the host lets them show (ShowBoxes).
//
// Stands in for Softimage XSI towards the XSI link XsiLink (`hostlink/xsi/`), which XSI loads as an
// in-process automation server.
//
// `xsisim::Host` owns the host thread (the thread that makes it) and XSI's main window, a visible
// top-level window whose title holds "SOFTIMAGE® | XSI®" (byte 0xAE) after the scene's name, or,
// for the tests, one that is invisible, owned or missing.
//
// Its scene is a tree of items below the root "Scene_Root" ("#model") with type texts ("camera",
// "CameraRoot", "CameraInterest", "light" with its OpenGL light type, "polymsh" with vertices and
// polygons, "surfmsh" with the control points of its surfaces, "null", "#model", any other text),
// names and child order; items have named parameters with sub-parameters (a parameter may carry a
// label, which `GetName` says, and a description it is also found by), and the nine channels posx …
// sclz (rotations in degrees) that drive their kinematics; a channel with a function curve takes
// its value at a frame from the curve's keys (the line between them, the first or last outside).
//
// The global state is the local one times the parents'. The project's "PlayControl" has "In" and
// "Out" (1 and 100) or is missing. `ExecuteCommand` runs "GetValue" (a parameter path
// "object.parameter[.sub]", "object.kine.local.posx" or "object.kine.global.posx" or
// "object.light.<shader>.parameter"), "RemoveAnimation" (the path's curve goes) and "DeleteObj" (an
// object by its full name, "Model.name" inside a model, with what lies below it; references to
// deleted objects are no longer valid); every command is recorded with its arguments.
//
// It creates what XSI's presets give: a camera ("camera" or "orthographic": "fov" labelled "Angle",
// "fovtype", "proj" 1 or 0, "aspect", "near" and "far" labelled "Near Plane" and "Far Plane") with
// its "CameraInterest" beside it, named after it with "_Interest"; a light ("LightPoint",
// "LightSpot", "LightInfinite": "Type" 0, 2 or 1, "LightCone" described "Light Cone Angle",
// "DiffuseContribution", "SpecularContribution") with its shader "soft_light" ("color" with "red",
// "green", "blue", "intensity", "atten", "mode", "start", "stop", "spread", "shadow") and, for a
// spot light, its "SpotInterest"; a light's animated parameters include its shader's.
//
// A test can make every creating call fail (`RefuseCreating`). The log keeps text and severity;
// every SDK call notes its thread, and calls off the host thread are counted. Message boxes are
// recorded and answered "OK" unless the host lets them show. It writes "XSI.Application" into the
// registry and offers that object to the process (`CoRegisterClassObject`); it registers a module
// (`DllRegisterServer`, as the installation does), creates objects by prog id through the registry,
// calls their methods by name (`GetIDsOfNames`, `Invoke`), asks the modules whether they can unload
// (`CoFreeUnusedLibraries`) and serves its thread's messages.
//
// Render passes (`src/Render.cpp`): each pass has its options by name ("StartFrame", "EndFrame",
// "PassCamera", "CameraXRes", "CameraYRes", "MinSamplingLevel", "MaxSamplingLevel", "PixelRatio",
// "PictureRatio"), read by "GetValue" and written by "SetValue" as
// "Passes.<pass>.RenderOptions.<option>", "Passes.Current" naming the current pass
// ("SetCurrentPass"; "Passes.Default_Pass" at the start).
//
// The default pass has a volume shader stack, "Passes.Default_Pass.VolumeShaderStack":
// "SIApplyShaderToCnxPoint" reads the preset file (its path with '/' for '\'; one line, the
// shader's name and its library) and fails when there is none; "RemoveShaderFromCnxPoint" takes the
// shader off by its name in the pass ("Passes.Default_Pass.<shader>"). "SIRenderPass"
// "Passes.Current" renders the pass's frames one by one (each noted) through its camera: a ray
// caster over the scene's polygon meshes in XSI's world (from the camera's place along its axes,
// looking down its -z; "fov" in degrees, the vertical angle for "fovtype" 0, else the horizontal
// one), 2^level x 2^level eye samples a pixel (the maximum sampling level, 0 to 2), and a
// reflection ray from every hit.
//
// With a shader applied it loads the shader's library, hands it the stand-in mental ray driver
// (`hostlink/mentalray/standin/`, the host's `SetRenderer`) through `miSetModuleHandle`, runs its
// init, calls it for every ray with the ray's state (the raster and its resolution, the ray type,
// origin, length, 0 when nothing is hit, and hit point, in XSI's world, the renderer's internal
// space, as mental ray gives them) and runs its exit before the next frame. A test can run code
// before every command (`beforeCommand`), which may throw.
//
// Left out: everything the link does not call yet; rendering and the commands of the render
// requests of the later XSI issue; no constraints (an interest is a plain object beside its camera
// or light); global channels are the object's own (objects the link moves stand below the scene
// root or below nulls that do not move); no units other than frames.
#pragma once

#include "hostsdk/xsi/include/xsi_application.h"
#include "platform/com.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xsisim
{
struct FCurveData
{
    long kind = XSI::siStandardFCurve;
    std::vector<std::pair<double, double>> keys; // frame, value
};

struct ParameterData
{
    std::wstring name;
    std::wstring label;       // what GetName says, when not empty
    std::wstring description; // another name the parameter is found by
    XSI::CValue value;
    std::unique_ptr<FCurveData> curve;
    std::vector<std::unique_ptr<ParameterData>> children;
    ParameterData* Child(const std::wstring& childName);
};

struct Item
{
    std::wstring type;
    std::wstring name;
    Item* parent = nullptr;
    std::vector<std::unique_ptr<Item>> children;
    std::vector<std::unique_ptr<ParameterData>> parameters; // of the object
    std::vector<std::unique_ptr<ParameterData>> kinematics; // posx ... sclz
    long oglLightType = 0;
    XSI::MATH::CVector3Array vertices; // a polygon mesh
    XSI::CLongArray polygons;
    std::vector<XSI::MATH::CVector4Array> surfaces; // a NURBS surface mesh
    std::wstring preset;                            // what XSI made it from
    Item* interest = nullptr;                       // a camera's or a light's
    std::vector<std::unique_ptr<Item>> shaders;     // a light's
    bool deleted = false;

    Item();
    ParameterData* Parameter(const std::wstring& parameterName, bool create = false);
    ParameterData* Channel(const std::wstring& channel);
    Item* Add(const std::wstring& childType, const std::wstring& childName);
};

/// The parameter's value at the time (its curve's, else its own).
double ParameterValueAt(const ParameterData* parameter, double time);
/// The item's transform in the scene at the time.
XSI::MATH::CMatrix4 GlobalTransform(Item& item, double time);

struct LogLine
{
    std::string text;
    int severity;
};

struct Box
{
    std::string text;
    std::string caption;
    unsigned type;
};

struct Command
{
    std::string name;
    std::vector<std::string> arguments;
};

/// A volume shader on the default pass's stack: its name in the pass
/// ("Passes.Default_Pass.<shader>") and the library its preset names.
struct VolumeShader
{
    std::wstring name;
    std::string library;
};

constexpr const wchar_t* kDefaultPass = L"Passes.Default_Pass";

enum class MainWindow
{
    kVisible,
    kInvisible,
    kOwned,
    kMissing,
};

class Host
{
public:
    /// The title holds "SOFTIMAGE® | XSI®" (the sign is byte 0xAE) after
    /// the scene's name.
    explicit Host(MainWindow window = MainWindow::kVisible,
                  const std::string& title = "Scene1 - SOFTIMAGE\xAE | XSI\xAE");
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The host made last and still living.
    static Host* Current();

    Item& Root() { return *m_root; }
    /// A new object below the parent (the root when null).
    Item* Add(const std::wstring& type, const std::wstring& name, Item* parent = nullptr);
    /// The first object of that name in pre-order below the root.
    Item* Find(const std::wstring& name);
    /// The object of a full name ("name", "Model.name").
    Item* FindFullName(const std::wstring& fullName);
    /// The object and what lies below it are deleted: references to them
    /// are no longer valid.
    void RemoveObject(Item* item);
    /// A camera of the preset with its interest, or a light; null for a
    /// preset XSI does not know or while creating is refused.
    Item* AddCamera(Item& parent, const std::wstring& preset, const std::wstring& name);
    Item* AddLight(Item& parent, const std::wstring& preset, bool interest,
                   const std::wstring& name);
    /// Makes the creating calls fail (E_FAIL), as XSI may.
    void RefuseCreating(bool refuse) { m_refuseCreating = refuse; }
    bool RefusesCreating() const { return m_refuseCreating; }
    /// The play range; without it the project has no "PlayControl".
    void SetPlayControl(double in, double out);
    void RemovePlayControl();
    Item* PlayControl() { return m_playControl.get(); }
    void SetInstallationFolder(const std::string& folder) { m_installFolder = folder; }
    const std::string& InstallationFolder() const { return m_installFolder; }

    void Log(const std::string& text, int severity);
    const std::vector<LogLine>& LogLines() const { return m_log; }
    bool Logged(const std::string& text) const;
    int CountLogged(const std::string& text) const;
    const std::vector<Command>& Commands() const { return m_commands; }
    XSI::CStatus Run(const std::wstring& name, const XSI::CValueArray& arguments,
                     XSI::CValue& result);
    /// Runs before every command; what it throws leaves the command.
    std::function<void(const std::string& name)> beforeCommand;
    const std::vector<Box>& Boxes() const { return m_boxes; }

    // The render passes (Render.cpp). A pass's options by name
    // ("StartFrame", "CameraXRes", ...); "Passes.Current" names the
    // current pass.
    std::map<std::wstring, XSI::CValue>& PassOptions(const std::wstring& pass = kDefaultPass);
    const std::wstring& CurrentPass() const { return m_currentPass; }
    void SetCurrentPass(const std::wstring& pass) { m_currentPass = pass; }
    const std::vector<VolumeShader>& VolumeShaders() const { return m_volumeShaders; }
    /// The stand-in mental ray driver that SIRenderPass hands the shaders.
    void SetRenderer(const std::string& driver) { m_renderer = driver; }
    /// The frames SIRenderPass rendered, in order.
    const std::vector<double>& RenderedFrames() const { return m_renderedFrames; }
    /// Lets message boxes show, for the display tests.
    void ShowBoxes(bool show) { m_showBoxes = show; }
    void NoteBox(const Box& box) { m_boxes.push_back(box); }

    /// Notes a call of the SDK; calls made off the host thread are counted.
    void NoteCall();
    int CallsOffHostThread() const;
    DWORD HostThread() const { return m_thread; }
    /// The threads on which the scene was read.
    std::vector<DWORD> CallThreads() const;
    HWND Window() const { return m_window; }

    /// Loads the module, runs its DllRegisterServer (or
    /// DllUnregisterServer) and frees it; the export's answer, or a
    /// failure code with the reason in `error`.
    HRESULT RegisterServer(const std::string& module, bool registerIt, std::string& error);
    /// Creates an object by prog id; null with the reason in `error`.
    IDispatch* Create(const std::string& progId, std::string& error);
    /// Calls a method by name with string arguments; its 32-bit result, or
    /// 0 for a method without one. False when the call failed.
    bool Call(IDispatch* object, const std::string& method, const std::vector<std::string>& args,
              long& result, std::string& error);
    /// Asks the loaded modules whether they can unload and frees those
    /// that can.
    void FreeUnusedModules();

    /// Serves the host thread's messages until the condition holds or the
    /// bound passes; whether it held.
    bool Serve(unsigned milliseconds, const std::function<bool()>& until);

private:
    bool RunPassCommand(const std::wstring& name, const XSI::CValueArray& arguments,
                        XSI::CValue& result, XSI::CStatus& status);
    XSI::CStatus ApplyVolumeShader(const std::wstring& preset);
    XSI::CStatus RenderPass();
    void RenderFrame(double frame, const VolumeShader* shader);

    void MakeWindow(MainWindow window, const std::string& title);
    void OfferApplication();

    std::unique_ptr<Item> m_root;
    std::vector<std::unique_ptr<Item>> m_deleted; // kept while references may live
    bool m_refuseCreating = false;
    std::unique_ptr<Item> m_playControl;
    std::string m_installFolder = "/opt/softimage/xsi";
    std::map<std::wstring, std::map<std::wstring, XSI::CValue>> m_passes;
    std::wstring m_currentPass = kDefaultPass;
    std::vector<VolumeShader> m_volumeShaders;
    std::string m_renderer;
    std::vector<double> m_renderedFrames;
    std::vector<LogLine> m_log;
    std::vector<Command> m_commands;
    std::vector<Box> m_boxes;
    bool m_showBoxes = false;
    DWORD m_thread;
    int m_offThread = 0;
    std::vector<DWORD> m_callThreads;
    mutable std::mutex m_callLock;
    HWND m_window = nullptr;
    HWND m_owner = nullptr;
    DWORD m_cookie = 0;
    IUnknown* m_application = nullptr;
    /// Every message box of the process while the host lives: noted, and
    /// answered OK unless boxes show. Made last, it answers until the
    /// host's windows are gone.
    mrvtest::MessageBoxAnswer m_boxAnswer{[this](const mrvtest::MessageBoxSeen& box)
                                          {
                                              NoteBox({box.text, box.caption, box.type});
                                              return m_showBoxes ? 0 : IDOK;
                                          },
                                          mrvtest::MessageBoxAnswer::Kept::Nothing};
};
} // namespace xsisim
