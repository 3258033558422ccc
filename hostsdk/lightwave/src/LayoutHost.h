// The stand-in LightWave Layout that lwsim and the plug-in's tests run: it
// loads a module through its descriptor, activates its servers by class
// and name, owns the main window (whose key "9" runs the generic server
// "Liaison LW", as Layout's key binding would), serves the services over a
// scene of its own and makes the panels as windows of the platform. The
// main thread is the thread that made it; it serves the messages.
//
// Stands in for LightWave 3D 7.5 Layout towards the LightWave plug-ins LightWaveLink
// (`hostlink/lightwave/`) and ZBF (`hostlink/zbf/`). A LightWave module imports no library of
// Layout, so the plug-in builds on the headers alone (`HostSdk_lightwave`, an interface library);
// Layout itself is the library `LightWaveLayout`, which `lwsim` and the plug-in's tests run.
//
// `lwsim::Layout` loads modules by their paths side by side, refuses one whose descriptor is
// missing or wrong, calls their start-ups and shutdowns, and activates their servers by class and
// name (a generic gets version 4 and a local whose command function logs every Layout command and
// carries it out on the scene).
//
// The commands carried out, each on the selection, as Layout's act: `AddCamera`, `AddPointLight`,
// `AddSpotlight`, `AddDistantLight` and `AddNull` (a new item of the rest of the line's name,
// selected), `LoadObject` (an LWO2 file read by a reader of its own, from the chunks FORM, LWO2,
// TAGS, LAYR, PNTS, BBOX, POLS, PTAG and SURF, becomes an object named after the file without its
// extension; a file it cannot read is refused), `SelectItem` (an identifier in hexadecimal) and
// `SelectByName` (refused for an unknown item), `ClearSelected` (the selected items go; their
// children move to the top), `ParentItem` and `TargetItem`, `HController` and `PController`,
// `GoToFrame`, `Position`, `Rotation` (degrees) and `Scale`, `CreateKey` (a key of the position,
// rotation and scaling at the time; the last key at or before a time holds, no interpolation),
// `LightColor`, `LightIntensity`, `LightConeAngle` and `LightEdgeAngle` (degrees), `ZoomFactor`,
// the switches `CastShadows`, `AffectDiffuse` and `AffectSpecular` (each toggles), `ApplyServer` (a
// "CustomObjHandler" on the selection, other classes on the scene) and `Refresh`.
//
// Other commands are logged and accepted; a test can have verbs refused or accepted and ignored.
// Image loaders are tried in turn on a file (`LoadImageFile`); image filters are applied with an
// instance each, opened in their settings panel, saved and loaded as a scene holds them, and run in
// order over a fixture frame (`RenderFrame`: a colour, an alpha and a depth a pixel), counting the
// monitor's calls and aborting it at a step a test gives. Its main window is titled "LightWave 3D
// 7.5 (stand-in)"; its key "9" runs "Liaison LW" at once, as Layout's key binding would, so a
// sender waits until the generic ended.
//
// Its scene is a list of items with kinds, names, identifiers, parents and targets and a motion
// (position and heading, pitch, bank that move at a rate, scaling, pivot and pivot rotation);
// cameras with field of view, resolution, pixel aspect and focal distance; lights with their type,
// shadow type, flags, cone, range and colour; objects whose points come in any identifier order and
// whose polygons are faces or other kinds. It gives the preview range and step, the current time,
// the frames per second and the servers applied to the scene by class.
//
// Its panels are top-level windows of the platform with pressable buttons in one column (each as
// wide as its label needs), and each button keeps the draw modes it was given (ghosted is
// disabled); a panel closed by its window's close box or by a test (`ClosePanel`) runs its close
// call-back and goes with its controls. The error call of "Info Messages 2" goes to its message
// log. A test can hide a service, set the product's version and the generic's interface version,
// and see on which threads the services were fetched.
//
// Left out: everything the plug-ins do not call; no envelopes (a motion is linear in time, a key
// holds until the next), no deformation, no shading beyond flat colours and no textures,
// transparency or reflection in the render; panels are not laid out as Layout's (buttons in a
// column, a name beside its file button or choice).
#pragma once

#include "hostsdk/lightwave/include/LWOlderServers.h"
#include "hostsdk/lightwave/include/LWRender.h"
#include "hostsdk/lightwave/include/LWServices.h"
#include "platform/windef.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lwsim
{
using Vector = std::array<double, 3>;

/// An item's motion: each value is its base plus its rate times the time.
struct Motion
{
    Vector position{}, positionRate{};
    Vector rotation{}, rotationRate{}; // heading, pitch, bank
    Vector scaling{1, 1, 1};
    Vector pivot{};
    Vector pivotRotation{};
};

struct Polygon
{
    LWPolygonID id = 0;
    std::uint32_t type = kLWFacePolygon;
    std::vector<LWPointID> corners;
};

/// A key of an item's motion, made by "CreateKey".
struct Key
{
    double time = 0;
    Vector position{}, rotation{}, scaling{1, 1, 1};
};

struct Item
{
    LWItemID id = 0;
    int type = kLWObject;
    std::string name;
    LWItemID parent = 0;
    LWItemID target = 0;
    Motion motion;
    std::vector<Key> keys;
    /// Item servers applied ("ApplyServer"), by class and name.
    std::vector<std::pair<std::string, std::string>> servers;
    /// The heading and pitch controllers ("HController", "PController").
    int hController = 0, pController = 0;
    // A camera.
    double zoomFactor = 3.2;
    double fovHorizontal = 0.8, fovVertical = 0.6;
    int width = 640, height = 480;
    double pixelAspect = 1.0, focalDistance = 10.0;
    // A light.
    int lightType = kLWPointLight, shadowType = 0, flags = 0;
    double coneRadius = 0.5, coneEdge = 0.1, range = 20.0, intensity = 1.0;
    Vector color{1, 1, 1}, colorRate{};
    // An object: its points in the order Layout scans them, its surface's
    // colour (`color`) and its shadow options.
    int shadowOptions = kLWCastsShadows | kLWReceivesShadows;
    bool hasMesh = true;
    std::string file;
    std::vector<std::pair<LWPointID, std::array<float, 3>>> points;
    std::vector<Polygon> polygons;
};

/// One control of a panel and the draw modes it was given, in order.
struct Control
{
    std::string type = kLWButtonControl;
    std::string label;
    HWND button = nullptr;  // the control's window
    HWND caption = nullptr; // a file button's or choice's name beside it
    struct Panel* panel = nullptr;
    std::string text;
    int number = 0;
    std::vector<std::string> items;
    std::vector<int> draws;
    LWPanelEventFunc event = nullptr;
    void* userData = nullptr;
};

struct Panel
{
    std::string title;
    HWND window = nullptr;
    bool open = false;
    int width = 0; // at least this wide
    std::vector<std::unique_ptr<Control>> controls;
    LWPanelCloseFunc userClose = nullptr;
    void* userCloseData = nullptr;
    /// The control of that label, or null.
    Control* find(const std::string& label) const;
};

/// A rendered frame: its buffers, row after row.
struct Frame
{
    int width = 0, height = 0;
    std::vector<unsigned char> red, green, blue, alpha;
    std::vector<float> depth;
    /// Filled with one colour, alpha and depth.
    Frame(int w, int h, std::array<unsigned char, 4> rgba, float z);
    Frame() = default;
};

/// An image a loader sent.
struct Image
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // three bytes a pixel
    int linesSent = 0;
    bool done = false;
};

/// An image filter applied to the scene: its handler and its instance.
struct ImageFilter
{
    std::string name;
    LWImageFilterHandler handler{};
    void* instance = nullptr;
};

/// A handler server applied to the scene (or, a custom object, to an
/// item) with its instance; Layout owns the function records it fills.
struct RenderServer
{
    std::string className, name;
    LWItemID item = 0;
    LWInstanceFuncs inst{};
    LWItemFuncs itemFuncs{};
    LWRenderFuncs rend{};
    LWPixelFilterHandler pixel{};
    LWImageFilter4Handler image{};
    LWVolumetricHandler volume{};
    LWCustomObjHandler custom{};
    LWInstance instance = nullptr;
};

/// An item's world matrix at a time: rows right, up, forward, position.
using Matrix = std::array<std::array<double, 4>, 4>;
Matrix WorldOf(const Item& item, double time);

/// A rendered picture: colours and alpha from 0 to 1 and the depth.
struct Picture
{
    int width = 0, height = 0;
    std::vector<float> red, green, blue, alpha, depth;
    void Resize(int w, int h);
};

/// A line a custom object drew, in world coordinates, and its item.
struct ViewLine
{
    Vector a{}, b{};
    LWItemID item = 0;
};

/// What a render saw: samples, ray casts, volume samples added.
struct RenderCounts
{
    int samples = 0, rayCasts = 0, shadowRays = 0, volumeSamples = 0, frames = 0;
};

class Layout
{
public:
    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    static Layout* current();

    /// Loads the module beside those loaded and checks its descriptor (of
    /// system version 3, or 2 for the older interface); false with `error`.
    bool Load(const std::string& path, std::string& error);
    /// Calls the modules' shutdowns, closes their panels and unloads them.
    void Unload();
    bool Loaded() const { return !m_modules.empty(); }
    /// The servers of the descriptors in order: class and name.
    std::vector<std::pair<std::string, std::string>> Servers() const;
    /// Activates the server with the local (a generic's own when null);
    /// -1 when no module has one so named.
    int Activate(const std::string& className, const std::string& name, int version,
                 void* local = nullptr);
    /// What the key "9" runs.
    int RunGeneric() { return Activate(kLWLayoutGenericClass, "Liaison LW", genericVersion); }

    /// Serves the main thread's messages for `milliseconds`, or until
    /// `done` answers true (then true).
    bool Serve(DWORD milliseconds, const std::function<bool()>& done = nullptr);
    /// Presses the button of that label on the panel (from 0) as a click
    /// would (a file button picks `pickedFile`); false when there is none.
    bool Press(size_t panel, const std::string& label);
    /// Closes the panel (from 0) as its window's close box does: its
    /// close call-back runs, then it goes with its controls; false when
    /// there is none.
    bool ClosePanel(size_t panel);
    std::string pickedFile;
    /// What a blocking panel answers (non-zero: OK); without it the panel
    /// is cancelled at once, so unattended runs never wait.
    std::function<int(Panel&)> answerPanel;

    HWND MainWindow() const { return m_main; }
    std::thread::id MainThread() const { return m_mainThread; }

    // The scene.
    Item& Add(int type, const std::string& name, LWItemID parent = 0);
    Item* Find(LWItemID id);
    Item* Find(const std::string& name);
    std::vector<Item> items;
    LWInterfaceInfo interfaceInfo{0.0, 1, 60, 1};
    LWSceneInfo sceneInfo{30.0, 0, 1};
    /// The servers applied to the scene, by class.
    std::map<std::string, std::vector<std::string>> sceneServers;
    /// The selected items, in the order they were selected.
    std::vector<LWItemID> selection;
    int currentFrame = 0;
    /// Carries out a Layout command on the scene and logs it; 0 when
    /// Layout refuses it (an unknown item, a file it cannot read, a verb
    /// in `refused`). Verbs it does not know are logged and accepted.
    int Evaluate(const std::string& command);
    /// Removes the item; its children move to the top of the scene.
    void Remove(LWItemID id);

    // What a test or lwsim sets.
    std::uint32_t product = 0x00750000; // 7.5
    int genericVersion = kLWLayoutGenericVersion;
    /// Services that Layout does not give.
    std::set<std::string> missing;
    /// Command verbs that Layout refuses, and verbs it accepts and ignores.
    std::set<std::string> refused, ignored;

    // What it saw.
    std::vector<std::string> commands; // every Layout command evaluated
    std::vector<std::string> messages; // "error: <text>" and "info: <text>"
    std::vector<std::unique_ptr<Panel>> panels;
    int keysDown = 0, keysUp = 0;
    int meshesOut = 0; // meshes handed out and not destroyed
    /// The threads on which services were fetched.
    std::set<std::thread::id> ServiceThreads() const;
    void ForgetServiceThreads();

    // Images of the older interface.
    /// The result of the first loader that reads the file (1 when none).
    int LoadImageFile(const std::string& path, Image& image);
    /// Applies the image filter, making an instance; false when no module
    /// has it or it makes none.
    bool AddImageFilter(const std::string& name);
    /// Opens the filter's settings panel; the activation's result.
    int EditImageFilter(size_t filter);
    /// Removes the filter, destroying its instance.
    void RemoveImageFilter(size_t filter);
    /// The filter's settings as a scene file holds them, and back.
    std::string SaveImageFilter(size_t filter);
    void LoadImageFilter(size_t filter, const std::string& bytes);
    /// Renders the frame: the image filters run over it in order.
    void RenderFrame(int frame, Frame& image);
    std::vector<ImageFilter> imageFilters;
    /// The progress monitor's calls, and the step from which it aborts (0: never).
    int monitorCount = 0, monitorSteps = 0, monitorDone = 0, abortAtStep = 0;

    // The render driver behind "RenderFrame".
    /// Opens "Render Status" and schedules the render of the current
    /// frame on the main thread; false while one is under way.
    bool StartRender();
    /// Renders now: samples through the pixel filters, shadow rays
    /// through the volumetrics, the frame through the image filters.
    void RunRender();
    /// Ends a scheduled render unrendered, closing "Render Status".
    void StopRender();
    bool RenderUnderWay() const { return m_renderStatus != nullptr; }
    /// A test holds scheduled renders until it runs them itself.
    bool holdRenders = false;
    /// The camera that renders ("CameraView"); the first camera when 0.
    LWItemID renderCamera = 0;
    LWItemID RenderCamera() const;
    /// The picture of the last render, before and after the image filters.
    Picture rendered, filtered;
    RenderCounts counts;
    /// The messages "Render Status" got: the key codes and the shows.
    std::vector<WPARAM> statusKeys;
    std::vector<WPARAM> statusShows;
    std::vector<std::unique_ptr<RenderServer>> renderServers;
    /// Activates and instances a handler server for the scene or an item;
    /// false when the module makes none.
    bool ApplyHandler(const std::string& className, const std::string& name, LWItemID item);
    /// Destroys the handlers' instances.
    void RemoveHandlers();
    /// Runs a scheduled render; false for other messages.
    bool HandleRenderMessage(UINT message);
    /// Has the custom objects draw themselves into the view.
    void DrawViews();
    std::vector<ViewLine> viewLines;
    HWND ViewWindow() const { return m_view; }
    /// Shows the last filtered picture, four screen pixels a pixel, in
    /// the window "Rendered frame (stand-in)"; false before any render.
    bool ShowPicture();
    HWND PictureWindow() const { return m_picture; }

    /// The global-access function it gives its activations.
    static void* Global(const char* name, int use);

private:
    struct Module
    {
        HMODULE handle = nullptr;
        const LWModuleDescriptor* descriptor = nullptr;
        const LWOlderModuleDescriptor* older = nullptr;
        void* data = nullptr;
    };
    HWND m_main = nullptr;
    std::vector<Module> m_modules;
    std::thread::id m_mainThread;
    LWLayoutGeneric m_generic{};
    LWItemID m_nextId = 0x10000;
    mutable std::mutex m_threadLock;
    std::set<std::thread::id> m_serviceThreads;

    HWND m_renderStatus = nullptr;
    HWND m_view = nullptr;
    HWND m_picture = nullptr;
    static LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool m_rendering = false, m_stopAfter = false;
    static void RegisterWindows();
    static LRESULT CALLBACK StatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    friend struct Services;
};
} // namespace lwsim
