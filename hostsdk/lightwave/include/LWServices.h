// The services Layout gives by name (LWGlobalFunc): the interface, the
// scene, the items, cameras, lights, objects and their meshes, panels,
// messages and the product's version. Times are in seconds; vectors of
// Layout are y up.
//
// The services fetched by name: "LW Interface Info 5", "LW Scene Info 4", "LW Item Info 3", "LW
// Camera Info", "LW Light Info 4", "LW Object Info 6" with the mesh information, "LWPanelServices",
// "Info Messages 2" and "Product Info", whose value is the version itself; panels with buttons,
// file buttons, information lines and choices, their texts and numbers, a width, blocking opening
// with "OK" and Cancel, and a call-back for when the panel is closed.
#pragma once

#include "hostsdk/lightwave/include/LWModule.h"

constexpr const char* kLWInterfaceInfo = "LW Interface Info 5";
constexpr const char* kLWSceneInfo = "LW Scene Info 4";
constexpr const char* kLWItemInfo = "LW Item Info 3";
constexpr const char* kLWCameraInfo = "LW Camera Info";
constexpr const char* kLWLightInfo = "LW Light Info 4";
constexpr const char* kLWObjectInfo = "LW Object Info 6";
constexpr const char* kLWPanelServices = "LWPanelServices";
constexpr const char* kLWMessageFuncs = "Info Messages 2";
/// Its value is the product's version itself: major in bits 20 to 23,
/// minor in bits 16 to 19.
constexpr const char* kLWProductInfo = "Product Info";

struct LWInterfaceInfo
{
    double currentTime;
    int previewStart;
    int previewEnd;
    int previewStep;
};

/// Render option bit: shadows are ray traced.
constexpr int kLWRayTraceShadows = 1;

struct LWSceneInfo
{
    double framesPerSecond;
    int renderOptions;
    int antialiasing;
    /// The camera that renders at the time.
    LWItemID (*renderCamera)(double time) = nullptr;
    int frameWidth = 640, frameHeight = 480;
    double pixelAspect = 1.0;
};

/// Item kinds.
enum LWItemType : int
{
    kLWObject = 0,
    kLWLight = 1,
    kLWCamera = 2,
    kLWBone = 3,
};

/// What an item's parameter query gives (three doubles each).
enum LWItemParam : int
{
    kLWPosition = 1,
    kLWRight = 2,
    kLWUp = 3,
    kLWForward = 4,
    kLWRotation = 5, // heading, pitch, bank in radians
    kLWScaling = 6,
    kLWPivot = 7,
    kLWWorldPosition = 8,
    kLWPivotRotation = 12,
};

struct LWItemInfo
{
    LWItemID (*first)(int type, LWItemID parent);
    LWItemID (*next)(LWItemID item);
    LWItemID (*firstChild)(LWItemID parent);
    LWItemID (*nextChild)(LWItemID parent, LWItemID child);
    LWItemID (*parent)(LWItemID item);
    LWItemID (*target)(LWItemID item);
    int (*type)(LWItemID item);
    const char* (*name)(LWItemID item);
    void (*param)(LWItemID item, int param, double time, double vector[3]);
    /// The name of the index-th (from 1) server of the class applied to
    /// the item (0: the scene), or null.
    const char* (*server)(LWItemID item, const char* className, int index);
};

struct LWCameraInfo
{
    void (*fovAngles)(LWItemID camera, double time, double* horizontal, double* vertical);
    void (*resolution)(LWItemID camera, int* width, int* height);
    double (*pixelAspect)(LWItemID camera, double time);
    double (*focalDistance)(LWItemID camera, double time);
    double (*zoomFactor)(LWItemID camera, double time);
};

/// Light types and flags.
enum LWLightType : int
{
    kLWDistantLight = 0,
    kLWPointLight = 1,
    kLWSpotLight = 2,
    kLWLinearLight = 3,
    kLWAreaLight = 4,
};
constexpr int kLWLightNoDiffuse = 2;
constexpr int kLWLightNoSpecular = 4;

struct LWLightInfo
{
    int (*type)(LWItemID light);
    int (*shadowType)(LWItemID light);
    int (*flags)(LWItemID light);
    void (*coneAngles)(LWItemID light, double time, double* radius, double* edge);
    double (*range)(LWItemID light, double time);
    void (*color)(LWItemID light, double time, double rgb[3]);
};

/// Four characters packed into 32 bits, the first highest.
constexpr std::uint32_t LWIdentifier(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16 |
           std::uint32_t(std::uint8_t(c)) << 8 | std::uint32_t(std::uint8_t(d));
}
constexpr std::uint32_t kLWFacePolygon = LWIdentifier('F', 'A', 'C', 'E');
constexpr std::uint32_t kLWCurvePolygon = LWIdentifier('C', 'U', 'R', 'V');

struct LWMeshInfo;
/// A scan's call-back; non-zero stops the scan, and the scan answers it.
using LWPointScanFunc = int (*)(void* data, LWPointID point);
using LWPolygonScanFunc = int (*)(void* data, LWPolygonID polygon);

/// One object's mesh, owned by the caller until its destroy.
struct LWMeshInfo
{
    void* priv;
    void (*destroy)(LWMeshInfo* mesh);
    int (*numPoints)(LWMeshInfo* mesh);
    int (*numPolygons)(LWMeshInfo* mesh);
    int (*scanPoints)(LWMeshInfo* mesh, LWPointScanFunc scan, void* data);
    int (*scanPolys)(LWMeshInfo* mesh, LWPolygonScanFunc scan, void* data);
    void (*pntBasePos)(LWMeshInfo* mesh, LWPointID point, float position[3]);
    void (*pntOtherPos)(LWMeshInfo* mesh, LWPointID point, float position[3]);
    std::uint32_t (*polType)(LWMeshInfo* mesh, LWPolygonID polygon);
    int (*polSize)(LWMeshInfo* mesh, LWPolygonID polygon);
    LWPointID (*polVertex)(LWMeshInfo* mesh, LWPolygonID polygon, int corner);
};

struct LWObjectInfo
{
    const char* (*filename)(LWItemID object);
    /// A new mesh of the object, or null; `frozen` asks for its final form.
    LWMeshInfo* (*meshInfo)(LWItemID object, int frozen);
    /// Shadow options: bit 1 casts, bit 2 receives shadows.
    int (*shadowOpts)(LWItemID object);
};
constexpr int kLWCastsShadows = 2;
constexpr int kLWReceivesShadows = 4;

/// Panels: a panel holds controls; a control made of the type
/// "ButtonControl" described as kind 19 is a button that calls its event
/// function when pressed.
struct LWPanel;
struct LWControl;
using LWPanelEventFunc = void (*)(LWControl* control, void* userData);
/// Called when the user or Layout closes a panel, before its controls go.
using LWPanelCloseFunc = void (*)(LWPanel* panel, void* userData);

constexpr const char* kLWButtonControl = "ButtonControl";
constexpr int kLWButtonKind = 19;
/// A button that picks a file and shows its name; its event comes after
/// the pick.
constexpr const char* kLWFileButtonControl = "FileButtonControl";
/// A line of text the plug-in sets.
constexpr const char* kLWInfoControl = "InfoControl";
constexpr int kLWTextKind = 1;
/// One of the description's items, by number from 0.
constexpr const char* kLWChoiceControl = "ChoiceControl";
constexpr int kLWChoiceKind = 9;
/// Panel open flags: wait until the panel is closed; with OK and Cancel.
constexpr int kLWPanelBlocking = 1;
constexpr int kLWPanelCancel = 2;
/// How a control is drawn.
enum LWDrawMode : int
{
    kLWDrawNormal = 1,
    kLWDrawGhosted = 2,
};

struct LWControlDescription
{
    int kind;
    int width;
    int height;
    /// A choice's items, ended by null.
    const char* const* items;
};

struct LWControlFuncs
{
    void (*setUserData)(LWControl* control, void* userData);
    void (*setEvent)(LWControl* control, LWPanelEventFunc event);
    void (*draw)(LWControl* control, int mode);
    void (*setText)(LWControl* control, const char* text);
    /// Copies the text, cut to `size` - 1 bytes; its length.
    int (*getText)(LWControl* control, char* text, int size);
    void (*setNumber)(LWControl* control, int number);
    int (*getNumber)(LWControl* control);
};

struct LWPanelFuncs
{
    /// Set by the plug-in before it makes a panel.
    LWGlobalFunc globalFun;
    LWPanel* (*create)(const char* title, void* reserved);
    void (*destroy)(LWPanel* panel);
    LWControl* (*addControl)(LWPanel* panel, const char* type, const LWControlDescription* desc,
                             const char* label);
    /// Flags 0: the call returns while the panel stays open. Blocking:
    /// it returns when the panel closes, non-zero for OK.
    int (*open)(LWPanel* panel, int flags);
    const LWControlFuncs* control;
    void (*setWidth)(LWPanel* panel, int width);
    /// The display's width in pixels.
    int displayWidth;
    /// What a panel calls when it is closed (LightWave's user-close tag),
    /// with its user data.
    void (*setUserClose)(LWPanel* panel, LWPanelCloseFunc close, void* userData);
};

struct LWMessageFuncs
{
    void (*info)(const char* line, const char* second);
    void (*error)(const char* line, const char* second);
};
