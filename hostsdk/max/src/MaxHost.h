// The stand-in 3ds Max: the host that maxsim and the plug-ins' tests run.
// It loads a plug-in library through its four exports, lists its classes,
// opens a utility, owns the scene, the time slider and the animate mode,
// and its main window; its main thread serves the messages.
//
// `maxsim::Host` loads a plug-in through `LibDescription`, `LibNumberClasses`, `LibClassDesc` and
// `LibVersion`, opens a utility (BeginEditParams, EndEditParams), shows its rollup pages as dialogs
// of the platform in its command panel (a window of its own beside the main window: each rollup
// under a title bar, rolled up when added so, opened and closed by a click on its title) and
// presses their buttons or types into their edits. The modify panel (`Host::Modify`) selects a node
// and edits its object's parameters (BeginEditParams; the object edited before ends its editing, as
// it does when its node is deleted or the plug-in unloaded).
//
// The windows a plug-in registers as dialogs are kept (`RegisterDlgWnd`); the exclusion-list dialog
// ("Exclude/Include", `DoExclusionListDialog`) lists the scene's nodes with those of the list
// selected and stores the selection on "OK". Its environment window (`OpenEnvironment`) shows the
// parameter dialog of one of the scene's atmospheric effects, its rollup pages stacked top to
// bottom under their title bars, as in the command panel; a page added rolled up is noted
// (`EnvironmentPageClosed`) but shown open. Closing the window, or unloading, deletes the effect's
// dialog. Unloading a plug-in empties the scene and its atmosphere list first, since their objects
// may be the plug-in's. The system unit (`SetMasterUnitInfo`) is inches at scale 1 unless a test
// sets it; a type of the unit table also sets the master scale.
//
// The Export command (`Host::ExportTypes`, `Host::Export`): the loaded plug-in's scene exporters
// are its file types ("VSQ file (*.VSQ)"); a file is exported by the exporter of its extension (in
// any case), created for the export and deleted after it, over the whole scene or its selected
// nodes (`SCENE_EXPORT_SELECTED`); the walk goes depth first, a parent before its children. Nodes
// tell whether they are selected and whether they are a target and of which node (`IsTarget`,
// `GetLookatNode`); cameras are free (0x1001) or target cameras (0x1002); geometry converts to a
// triangle mesh (`CanConvertToType`); the animation range (`GetAnimRange`) is frames 0 to 100
// unless a test sets it.
//
// Video Post (`Host::RunFilter`): runs an image filter over a rendered frame (its `srcmap`, with
// render information) on the main thread and answers the filter's message 1057 with its abort flag
// (`SetAbort`). Its queue keeps filter events (`AddFilterEvent`): an event's setup makes a new
// filter, hands it the configuration the event keeps, shows its control and, when that answers
// `TRUE`, keeps the filter's configuration in as many bytes as the filter asked for
// (`EvaluateConfigure`, `SaveConfigure`); rendering the event makes a new filter with that
// configuration (`LoadConfigure`). The dialogs seen record a ticked check box as " [x]" after its
// text.
#pragma once

#include "hostsdk/max/include/MaxExport.h"
#include "hostsdk/max/include/MaxPanels.h"
#include "hostsdk/max/include/MaxPlugin.h"
#include "hostsdk/max/include/MaxRender.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace maxsim
{
/// What a plug-in library answers through its exports.
struct PluginInfo
{
    std::string description;
    int classCount = 0;
    unsigned long version = 0;
    /// One entry per index below the class count; null ones stay null.
    std::vector<ClassDesc*> classes;
};

class Host
{
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    static Host* current();

    /// Loads the library and asks its exports; false with `error` when one
    /// is missing.
    bool Load(const std::string& path, PluginInfo& info, std::string& error);
    /// Ends an open utility and unloads the library.
    void Unload();
    /// Opens the utility of class index `index` (BeginEditParams).
    bool OpenUtility(int index, std::string& error);
    void CloseUtility();
    /// The rollup pages in order.
    const std::vector<HWND>& Pages() const { return m_pages; }
    /// A file type of the Export command: "<short description> (*.<ext>)",
    /// extensions parted by ";".
    struct ExportType
    {
        std::string name;
        std::vector<std::string> extensions;
        /// The exporter's class index.
        size_t classIndex = 0;
    };
    /// The Export command's file types: the loaded plug-in's exporters.
    std::vector<ExportType> ExportTypes() const;
    /// The Export command: the exporter of the file's extension (in any
    /// case) is created, writes the scene, or the selected nodes only, and
    /// is deleted; its answer, or -1 when no file type has the extension.
    int Export(const std::string& path, bool suppressPrompts, bool selectedOnly = false);
    /// Presses button `id` of the page `page` (from 0).
    bool Press(size_t page, int id);
    /// Types `text` into the edit `id` of the page and presses Return.
    bool Type(size_t page, int id, const std::string& text);
    /// Serves the main thread's messages for `milliseconds`, or until
    /// `done` answers true (then true).
    bool Serve(DWORD milliseconds, const std::function<bool()>& done = nullptr);

    INode& Root() { return m_root; }
    HWND MainWindow() const { return m_main; }
    int Redraws() const { return m_redraws.load(); }
    int ViewportsOut() const { return m_viewportsOut.load(); }
    void SetMasterScale(double metres) { m_masterScale = metres; }
    /// The system unit that GetMasterUnitInfo gives; a type of the unit
    /// table also sets the master scale (metres per 3ds Max unit).
    void SetMasterUnitInfo(int type, float scale);
    int UnitType() const { return m_unitType; }
    float UnitScale() const { return m_unitScale; }
    /// The loaded plug-in's class of these ids, or null.
    ClassDesc* FindClass(SClass_ID superID, const Class_ID& classID) const;

    /// The environment window showing the parameter dialog of atmosphere
    /// `index` (the dialog of the one shown before is deleted); false
    /// without such an effect.
    bool OpenEnvironment(size_t index, std::string& error);
    /// Deletes the effect's parameter dialog and closes the window.
    void CloseEnvironment();
    HWND EnvironmentWindow() const { return m_environment; }
    /// The environment window's rollup pages, top to bottom.
    const std::vector<HWND>& EnvironmentPages() const { return m_effectPages; }
    /// Whether page `page` was added rolled up (the stand-in shows it open).
    bool EnvironmentPageClosed(size_t page) const;
    /// Presses button `id` of the environment window's page `page`.
    bool PressEnvironment(size_t page, int id);
    HWND AddEffectPage(HINSTANCE module, LPCSTR name, DLGPROC proc, LPCSTR title, LPARAM param,
                       DWORD flags);
    void DeleteEffectPage(HWND page);
    /// The modal dialogs over the main window seen idle so far, each once:
    /// its title and the texts of its controls, parted by "|" (a ticked
    /// check box's text followed by " [x]").
    std::vector<std::string> DialogsSeen() const;
    /// Called whenever a modal dialog over the main window waits idle.
    void OnDialogIdle(std::function<void(HWND dialog)> call) { m_dialogIdle = std::move(call); }

    // What the core interface does.
    TimeValue Time() const { return m_time.load(); }
    /// How often the slider was set, by anyone.
    int TimeMoves() const { return m_timeMoves.load(); }
    void SetTime(TimeValue t, bool redraw);
    void AddTimeCallback(TimeChangeCallback* callback);
    void RemoveTimeCallback(TimeChangeCallback* callback);
    int TimeCallbacks() const;
    void AddNotification(NOTIFYPROC proc, void* param, int code);
    /// False when it was not registered.
    bool RemoveNotification(NOTIFYPROC proc, void* param, int code);
    void Notify(int code, void* callParam);
    Interval AnimRange() const;
    void SetAnimRange(const Interval& range);
    bool Animate() const { return m_animate.load(); }
    void SetAnimate(bool on) { m_animate = on; }
    void Redraw() { ++m_redraws; }
    ViewExp* TakeViewport();
    void GiveViewport(ViewExp* view);
    double MasterScale() const { return m_masterScale; }
    /// A rollup in the command panel: a title bar over the dialog, which
    /// is left out while rolled up (a click on the title opens or closes it).
    HWND AddPage(HINSTANCE module, LPCSTR name, DLGPROC proc, LPCSTR title, LPARAM param,
                 bool closed = false);
    void DeletePage(HWND page);
    /// The command panel window, which holds the rollups (null before one).
    HWND CommandPanel() const { return m_panel; }
    /// Opens or closes the rollup of the page.
    void OpenPage(HWND page, bool open);
    bool PageOpen(HWND page) const;
    /// The modify panel: the node is selected alone and its object's
    /// parameters are edited (BeginEditParams); the object edited before,
    /// if any, ends its editing first. Null only ends the editing.
    void Modify(INode* node);
    INode* Modified() const { return m_modified; }
    /// What rollups passed on of the mouse: how often a panel was realised
    /// on a mouse activation, and the mouse messages in order with the
    /// rollup each came from (main thread only).
    int PanelsRealised() const { return m_panelsRealised; }
    struct RollupMouse
    {
        HWND rollup;
        UINT message;
    };
    const std::vector<RollupMouse>& RollupMice() const { return m_rollupMice; }
    void RealizePanel() { ++m_panelsRealised; }
    void RollupMouseMessage(HWND rollup, UINT message)
    {
        m_rollupMice.push_back({rollup, message});
    }
    /// The windows plug-ins registered as their dialogs.
    const std::vector<HWND>& DialogWindows() const { return m_dialogWindows; }
    void RegisterDialog(HWND window, bool on);
    /// The exclusion-list dialog over the main window on the list: the
    /// scene's nodes, those of the list selected; OK stores the selection.
    BOOL ExclusionDialog(ExclList& list);
    /// The scene's atmospheric effects (not owned).
    std::vector<Atmospheric*>& Atmospheres() { return m_atmospheres; }
    /// The frame the current renderer is open for; width 0 when closed.
    struct Renderer
    {
        int width = 0, height = 0;
        int opened = 0, closed = 0;
        // What the last frame was rendered with.
        TimeValue time = 0;
        ViewParams view;
        RECT region{};
        float aspect = 0.0f;
        /// Whether every depth read -1e30 before the frame was rendered.
        bool depthsEmpty = false;
        /// The progress call-back's answer to a report of no total.
        int answerWithoutTotal = -1;
        /// Called for each row rendered, on the render thread.
        std::function<void(int row)> onRow;
    };
    Renderer& CurrentRenderer() { return m_renderer; }
    /// Copies the bitmap into the frame-buffer window, on the main thread
    /// (which takes the copy also while it is parked).
    void ShowFrame(const Bitmap& bitmap);
    /// The frame-buffer window (null before a frame) and how many frames
    /// it has shown.
    HWND FrameWindow() const { return m_frameWindow; }
    int FramesShown() const { return m_framesShown.load(); }
    /// Video Post: runs the filter over a rendered frame on this, the main,
    /// thread; while it waits it is told of an abort set here.
    BOOL RunFilter(ImageFilter& filter, Bitmap& frame);
    /// Video Post's queue: a filter event of the class; its index.
    size_t AddFilterEvent(ClassDesc& filterClass);
    /// The event's "Setup": a new filter, given the configuration the
    /// event keeps, shows its control; when that answers TRUE the event
    /// keeps the filter's configuration, in as many bytes as the filter
    /// said (EvaluateConfigure), as Video Post does. False otherwise.
    BOOL SetUpFilterEvent(size_t event);
    /// Renders the event: a new filter, given the event's configuration,
    /// runs over the frame.
    BOOL RunFilterEvent(size_t event, Bitmap& frame);
    /// The configuration an event keeps; empty before a setup.
    const std::vector<std::uint8_t>& FilterConfiguration(size_t event) const;

    /// The command modes, the last on top.
    std::vector<CommandMode*>& Modes() { return m_modes; }
    /// A press at `from`, a move to `to` and the release there, as a user's
    /// drag in the view port; false without a mode.
    bool Drag(const IPoint2& from, const IPoint2& to);
    /// Draws every object of the scene into the view port's window ("User")
    /// and shows it.
    void ShowViewport();
    HWND ViewportWindow() const { return m_viewportWindow; }
    ViewExp& Viewport() { return m_viewport; }
    void SetAbort(bool on) { m_abort = on; }

private:
    struct FilterEvent
    {
        ClassDesc* filterClass = nullptr;
        bool configured = false;
        std::vector<std::uint8_t> configuration;
    };
    /// A new filter of the event's class with its configuration; null
    /// when it cannot be made or refuses the configuration.
    std::unique_ptr<ImageFilter> EventFilter(size_t event);
    std::vector<FilterEvent> m_filterEvents;

    INode m_root{"Scene Root"};
    HWND m_main = nullptr;
    HMODULE m_module = nullptr;
    PluginInfo m_info;
    UtilityObj* m_utility = nullptr;
    std::vector<HWND> m_pages;
    struct Rollup
    {
        HWND frame;
        HWND page;
        bool open;
    };
    std::vector<Rollup> m_rollups;
    HWND m_panel = nullptr;
    INode* m_modified = nullptr;
    std::vector<HWND> m_dialogWindows;
    void LayOutPanel();
    /// A page made in a rollup of `window`: under its title bar, open or not.
    static bool AddRollup(std::vector<Rollup>& rollups, HWND window, HINSTANCE module, LPCSTR name,
                          DLGPROC proc, LPCSTR title, LPARAM param, bool open);
    /// Takes the rollup of `page` away, its frame and page destroyed.
    static void RemoveRollup(std::vector<Rollup>& rollups, HWND page);
    /// Presses button `id` of pages[page]; false when there is none.
    static bool PressOn(const std::vector<HWND>& pages, size_t page, int id);
    /// The rollups stacked top to bottom, `window` sized to hold them.
    static void LayOutRollups(HWND window, DWORD style, const std::vector<Rollup>& rollups);
    /// The rollup, of the command panel or the environment, whose frame is `frame`.
    const Rollup* RollupOf(HWND frame) const;
    static LRESULT CALLBACK RollupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    std::atomic<TimeValue> m_time{0};
    /// Frames 0 to 100, as a new scene has them.
    std::atomic<TimeValue> m_rangeStart{0}, m_rangeEnd{100 * kTicksPerFrame};
    std::atomic<int> m_timeMoves{0};
    std::atomic<bool> m_animate{false};
    std::atomic<int> m_redraws{0};
    int m_panelsRealised = 0;
    std::vector<RollupMouse> m_rollupMice;
    std::atomic<int> m_viewportsOut{0};
    double m_masterScale = 0.0254;
    int m_unitType = 0;
    float m_unitScale = 1.0f;
    HWND m_environment = nullptr;
    EffectParamDlg* m_effectDialog = nullptr;
    std::vector<HWND> m_effectPages;
    std::vector<Rollup> m_effectRollups;
    std::vector<bool> m_effectPagesClosed;
    /// Lays the environment window's pages out top to bottom.
    void StackEffectPages();
    mutable std::mutex m_callbackLock;
    std::vector<TimeChangeCallback*> m_callbacks;
    struct Notification
    {
        NOTIFYPROC proc;
        void* param;
        int code;
        bool operator==(const Notification&) const = default;
    };
    std::vector<Notification> m_notifications;
    ViewExp m_viewport;
    std::vector<Atmospheric*> m_atmospheres;
    Renderer m_renderer;
    HWND m_frameWindow = nullptr;
    /// The frame shown, 0x00RRGGBB a pixel, and its size.
    std::vector<DWORD> m_frame;
    int m_frameWidth = 0, m_frameHeight = 0;
    std::atomic<int> m_framesShown{0};
    std::atomic<bool> m_abort{false};
    std::vector<CommandMode*> m_modes;
    HWND m_viewportWindow = nullptr;
    std::vector<DWORD> m_viewportPixels;
    static LRESULT CALLBACK ViewportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void TakeFrame(const Bitmap& bitmap);
    static LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    mutable std::mutex m_dialogLock;
    std::vector<std::string> m_dialogsSeen;
    std::function<void(HWND)> m_dialogIdle;

    static LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

/// Nodes of the scene, added under `parent`.
INode* AddCamera(INode& parent, const std::string& name, const Point3& position,
                 unsigned long classPartA = FREE_CAMERA_CLASS_ID);
INode* AddLight(INode& parent, const std::string& name, unsigned long classPartA,
                const Point3& position);
INode* AddBox(INode& parent, const std::string& name, const Point3& position, float size);
INode* AddHelper(INode& parent, const std::string& name, const Point3& position, float size);
/// A target node beside `node` that its controller looks at.
INode* AddTarget(INode& parent, INode& node, const Point3& position);
/// A translation matrix.
Matrix3 At(const Point3& position);
} // namespace maxsim
