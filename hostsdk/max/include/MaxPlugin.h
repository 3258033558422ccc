// The stand-in 3ds Max's interface to plug-ins: class descriptors, the
// utility object, the core interface with its scene, time slider, animate
// mode, viewports and rollup pages, and the global helpers.
//
// Left out: everything the plug-in does not call yet, and Video Post's queue files; a view port
// (`ViewExp`) is a parallel view, from the front and above, that maps pixels to world rays
// (`MapScreenToWorldRay`, `GetVPWorldWidth`, `SnapPoint` on the plane z = 0).
//
// Objects answer their `CreateMouseCallBack` and offer snap points (`Snap`, `SnapInfo`); the core
// interface creates, binds, deletes and selects nodes (`CreateObjectNode`, `BindToTarget`,
// `DeleteNode`, `SelectNode`) and a node tells its look-at node and its target's transform; no
// object offsets, space warps or interpolation between keys (the key in force holds); the renderer
// draws boxes only and runs on the thread that calls it.
#pragma once

#include "hostsdk/max/include/MaxScene.h"

#include "platform/windows_ui.h"

class Interface;
class Atmospheric;
class Bitmap;
class RendProgressCallback;
class ViewParams;

class ClassDesc
{
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublic() = 0;
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual int BeginCreate(Interface*) { return 0; }
    virtual int EndCreate(Interface*) { return 0; }
    virtual const char* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const char* Category() = 0;
    virtual BOOL OkToCreate(Interface*) { return TRUE; }
};

class IUtil
{
public:
    virtual ~IUtil() = default;
    virtual void CloseUtility() {}
};

class UtilityObj
{
public:
    virtual void BeginEditParams(Interface* ip, IUtil* iu) = 0;
    virtual void EndEditParams(Interface* ip, IUtil* iu) = 0;
    virtual void SelectionSetChanged(Interface*, IUtil*) {}
    virtual void DeleteThis() = 0;
    virtual void SetStartupParam(const char*) {}
    virtual ~UtilityObj() = default;
};

class TimeChangeCallback
{
public:
    virtual ~TimeChangeCallback() = default;
    virtual void TimeChanged(TimeValue t) = 0;
};

/// The viewport a bounding box is asked in.
class ViewExp
{
public:
    /// The world ray through screen point (x, y), pixels from the top left.
    void MapScreenToWorldRay(float x, float y, Ray& ray) const;
    /// The world width the view shows at the point.
    float GetVPWorldWidth(const Point3&) const { return worldPerPixel * float(width); }
    float NonScalingObjectSize() const { return 1.0f; }
    GraphicsWindow* getGW() const;
    /// The point on the construction plane (z = 0) under the screen point.
    Point3 SnapPoint(const IPoint2& m, IPoint2& out, const Matrix3* plane = nullptr,
                     DWORD flags = 0);
    /// The part of the window to draw again (3ds Max's own spelling).
    RECT GetDammageRect() const { return damage; }

    // The stand-in's own: a parallel view along the -Z of its transform,
    // the window's centre on its origin.
    Matrix3 viewToWorld;
    float worldPerPixel = 1.0f;
    int width = 640, height = 480;
    /// The whole window unless a test narrows it.
    RECT damage{0, 0, 1 << 30, 1 << 30};
    ViewExp();
    ~ViewExp();
    ViewExp(const ViewExp&) = delete;
    ViewExp& operator=(const ViewExp&) = delete;

private:
    GraphicsWindow* m_gw;
};

// What a mouse call-back is told.
inline constexpr int MOUSE_ABORT = 0, MOUSE_POINT = 1, MOUSE_MOVE = 2;

/// Takes the mouse in a view port while a command mode runs: pressed
/// (MOUSE_POINT with point 0), moved, released (MOUSE_POINT with point 1)
/// or aborted; 0 ends the mode's work, non-zero goes on.
class MouseCallBack
{
public:
    virtual ~MouseCallBack() = default;
    virtual int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) = 0;
};

/// What the view ports do with the mouse, as a plug-in's creation sets it.
class CommandMode
{
public:
    virtual ~CommandMode() = default;
    virtual int Class() = 0;
    virtual int ID() = 0;
    virtual MouseCallBack* MouseProc(int* numPoints) = 0;
    virtual void EnterMode() {}
    virtual void ExitMode() {}
};

/// How an object is made by clicks in a view port: each point or move sets
/// the new object's matrix; 0 ends the creation, -1 aborts it.
class CreateMouseCallBack
{
public:
    virtual ~CreateMouseCallBack() = default;
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};

// What the host tells registered notification functions of: the selection
// changed; a node is about to be deleted (callParam: the node).
inline constexpr int NOTIFY_SELECTIONSET_CHANGED = 0x19;
inline constexpr int NOTIFY_SCENE_PRE_DELETED_NODE = 0x3C;

struct NotifyInfo
{
    int intcode = 0;
    void* callParam = nullptr;
};
typedef void (*NOTIFYPROC)(void* param, NotifyInfo* info);
/// Calls `proc` with `param` whenever the host tells of `code`; 0 without a host.
int RegisterNotification(NOTIFYPROC proc, void* param, int code);
int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
/// Tells every function registered for `code`.
void BroadcastNotification(int code, void* callParam = nullptr);

inline constexpr int ROLLUP_CAT_STANDARD = 4000;
// What BeginEditParams and EndEditParams are told.
inline constexpr ULONG BEGIN_EDIT_MOTION = 1, END_EDIT_REMOVEUI = 1;
inline constexpr DWORD APPENDROLL_CLOSED = 1;

class Interface
{
public:
    INode* GetRootNode();
    /// Null when no node has the name.
    INode* GetINodeByName(const char* name);
    TimeValue GetTime() const;
    /// The animation range, in ticks.
    Interval GetAnimRange() const;
    /// Moves the time slider and calls the time-change call-backs.
    void SetTime(TimeValue t, BOOL redraw = TRUE);
    void RegisterTimeChangeCallback(TimeChangeCallback* callback);
    void UnRegisterTimeChangeCallback(TimeChangeCallback* callback);
    void SetAnimateButtonState(BOOL on);
    BOOL GetAnimateButtonState() const;
    void ForceCompleteRedraw(BOOL doDisabled = TRUE);
    ViewExp* GetActiveViewport();
    void ReleaseViewport(ViewExp* view);
    HWND GetMAXHWnd() const;
    /// A page of dialog `dlgTemplate` of `module` in the command panel.
    HWND AddRollupPage(HINSTANCE module, LPCSTR dlgTemplate, DLGPROC proc, LPCSTR title,
                       LPARAM param = 0, DWORD flags = 0, int category = ROLLUP_CAT_STANDARD);
    void DeleteRollupPage(HWND page);
    /// A window the plug-in shows as a dialog of 3ds Max's, and the end of it.
    void RegisterDlgWnd(HWND dialog);
    int UnRegisterDlgWnd(HWND dialog);
    /// What rollups pass on of the mouse.
    void RealizeParamPanel();
    void RollupMouseMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    HFONT GetAppHFont();
    /// The exclusion-list dialog on the list; TRUE when it ended with OK.
    BOOL DoExclusionListDialog(ExclList* list, BOOL doShadows = TRUE);

    /// A node under the scene root holding the object, named by the
    /// object's InitNodeName and a number of its own; the node owns it.
    INode* CreateObjectNode(Object* object);
    /// A new object of the class: the standard cameras (free and target)
    /// and the classes of the loaded plug-in; null for any other. The
    /// caller owns it (a node made for it takes it).
    void* CreateInstance(SClass_ID superID, Class_ID classID);
    /// The look-at node aims at the target node from now on.
    void BindToTarget(INode* laNode, INode* targNode);
    /// Deletes the node with its object and its children, telling of each
    /// node first.
    void DeleteNode(INode* node, BOOL redraw = TRUE, BOOL overrideSlaves = FALSE);
    /// Selects the node (alone when clearSel); both tell of the new selection.
    void SelectNode(INode* node, int clearSel = 1);
    void ClearNodeSelection(BOOL redraw = TRUE);
    /// The mode on top of the command modes gets the mouse (EnterMode).
    void PushCommandMode(CommandMode* mode);
    /// Ends the mode on top (ExitMode).
    void PopCommandMode();
    CommandMode* GetCommandMode();
    void RedrawViews(TimeValue t) { (void)t, ForceCompleteRedraw(); }

    // The scene's atmospheric effects, in order.
    int NumAtmospheric();
    Atmospheric* GetAtmospheric(int i);
    void AddAtmosphere(Atmospheric* effect);
    void DeleteAtmosphere(int i);
    /// The current renderer, opened for a frame of `width` x `height`.
    int OpenCurRenderer(ViewParams* view, int type, int width, int height);
    /// Renders `region` of the frame (the whole frame without one) into
    /// the bitmap, which has the region's size; 0 when stopped or not open.
    int CurRendererRenderFrame(TimeValue t, Bitmap* bitmap, RendProgressCallback* progress,
                               float duration, ViewParams* view, RECT* region = nullptr);
    void CloseCurRenderer();
};

Interface* GetCOREInterface();
int GetTicksPerFrame();
/// Metres per 3ds Max unit.
double GetMasterScale(int type);
// The unit types of the system unit.
inline constexpr int UNITS_INCHES = 0, UNITS_FEET = 1, UNITS_MILES = 2, UNITS_MILLIMETERS = 3,
                     UNITS_CENTIMETERS = 4, UNITS_METERS = 5, UNITS_KILOMETERS = 6;
/// The system unit: its type and how many of that unit one 3ds Max unit is.
void GetMasterUnitInfo(int* type, float* scale);
/// The animate mode on and off (values set meanwhile make keys).
void AnimateOn();
void AnimateOff();
void InitCustomControls(HINSTANCE module);
/// Centres `child` on `parent`.
void CenterWindow(HWND child, HWND parent);
