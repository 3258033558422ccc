// XsiLink: XSI's client of the socket link, one module-wide object. The
// automation server's methods call it on XSI's thread; its reader thread
// (the shared link client's) hands every notification to the hidden
// window "XsiLinkWindow" with the sent message 1029 and waits while XSI's
// thread runs the handler there, so every handler and every call into XSI
// happens on XSI's thread, one notification at a time. Without XSI's main
// window or the hidden window, the reader answers each notification 1
// itself without touching XSI and reads on.
//
// Besides the client, this header holds what every handler of the link
// shares: XSI's main window and log, the test commands, the scene frame
// (name paths, animation removal, camera matrices, bounding boxes, the
// installation folder), the object list, the play range and kinematics,
// the descriptions of objects, their applying and removal, and the camera
// and light readers and writers.
//
// The in-process automation server "XsiLink.XsiLinkServer" has seven methods that forward to one
// link client. Its reader waits while XSI's thread runs each notification on the hidden window
// "XsiLinkWindow", message 1029. It holds the scene frame, the shared memory block of the mental
// ray shaders, the object list and the objects both ways. A matrix crosses with one of two axis
// changes, the same one out and back. Nulls, models, meshes, boxes and omni lights change rows and
// columns: an XSI vector (X, Y, Z) is the link's (X, −Z, Y). Cameras and spot and parallel lights
// change the world's axes only: XSI's matrix times the turn by 90 degrees about X, and back times
// its inverse.
//
// Renders go through XSI's default pass with the link's volume shader, the camera "CommCamera" and
// the pass options set for each request, and the hand-over block in a per-user mapping. The answer
// comes back from that block (depth) or from "XsiABuffer" in the private temporary folder
// (coverage). Whatever ends a request restores the options and removes the shader, the camera and
// the temporary shadow lights.
//
// `DllRegisterServer` writes the entries of an in-process automation class into the registry's
// `HKEY_CLASSES_ROOT` (the file-backed registry of `platform/registry.h`):
// `XsiLink.XsiLinkServer\CLSID` holds {DE32AF93-39BC-466A-91F4-FA5E7F594B6C}, and
// `CLSID\{DE32AF93-39BC-466A-91F4-FA5E7F594B6C}` holds `ProgID` and `InprocServer32`, the module's
// path. `DllUnregisterServer` removes both keys whole. The type library is not registered; the
// module carries it as its resource "TYPELIB" 1 (`XsiLink.tlb`), in a text layout of our own that
// nothing here reads, one item a line:
//
// `Go` connects to port 9966 (or the port `MRV_LINK_PORT` names, as the tests set it) of the server
// path (empty, "LOCAL_HOST" or "local_host": this machine) and attaches as client "SoftImageXSI"
// with the uid; a session that does not exist (10, 16) is made and attached once more, and an
// answer of 13 ("Client is already attached") counts as attached. One reader serves the connections
// from the moment they open. XSI's log gets every step; the password never appears in it (the two
// failure messages show it as "********").
//
// `ServerUI` starts LinkUI from the module's own folder ("LinkUI", else "LinkUI.exe"), never
// through the search path. Its command line shows the program, the session name and the server
// path, nothing else: a command line is readable by every user of the machine, so the password goes
// to LinkUI's standard input, followed by a line end. Settings that would not fit LinkUI's 512-byte
// command line are refused (`ServerUI` answers 0 and says so in the log) rather than cut.
//
// The client's reader thread reads each notification and sends message 1029 (WM_USER + 5) to the
// hidden window "XsiLinkWindow", made on the thread that loaded the module; it waits while that
// thread reads the request, runs the handler and answers. A handler that fails by an exception, or
// a request that does not read, is answered 1 and reading goes on; a code the link does not know
// makes the window answer 0, and the reader lets the connections go. Without XSI's main window (the
// first visible top-level window without owner, of a class other than "Progman", whose title holds
// "SOFTIMAGE® | XSI®"; logged once, "It's impossible to get XSI window") or without the hidden
// window, the reader answers every notification 1 itself without touching XSI.
//
// Handled here: 107 (the object list), 108 (Get Object), 109 (Set Object), 110 (Remove Object), 112
// (Render Z-Buffer), 113 (Render A-Buffer), 114 (no answer), 115 (render type 1), 116 (Render
// Shadow) and 208 (Set Key Frame).
//
// XSI renders with mental ray; the link does not drive it itself (`XsiRender.cpp`).
//
// A Z- or A-buffer request reads the user's eight options of the default pass
// ("Passes.Default_Pass.RenderOptions": start and end frame, pass camera, camera x and y
// resolution, minimum and maximum sampling level, pixel ratio: `PassRenderSettings`), puts its
// volume shader on the pass ("SIApplyShaderToCnxPoint" with "LinkZVolumeShader.Preset" or
// "LinkAVolumeShader.Preset" of "\Data\DSPresets\Shaders\Volume\" below XSI's folder; a preset XSI
// cannot apply is logged, "Shader not found:" and the path, and the frames render without it),
// makes the default pass current, and sets the raster ("XRes", "YRes", or "XShadowRes",
// "YShadowRes" for render type 2, each 1 to 16384, else the request answers 1), pixel ratio 1 and
// sampling levels 0.
//
// Every request frame inside the pass's saved range renders alone: "FOV" narrowed by the picture
// ratio (not for type 2), the camera "CommCamera" from the viewport as the pass camera, the
// hand-over block (the buffer, the parameters, the focal factor 1 / (tan(fov / 2) · aspect), a zero
// matrix and, for type 1, `shadowSets`) in the mapping "CommZBufferMemoryMappedFileName" or
// "CommABufferMemoryMappedFileName" (a request without its mapping answers 1), the frame as the
// pass range, "SIRenderPass". After a type-1 frame `shadowSets` is empty.
//
// The depth answer is read back from the mapping, the coverage answer from "XsiABuffer" of the
// user's private temporary folder (a stale one is removed before the render; it is read only when
// it is a regular file of this user reached without a link, and removed after) and merged into the
// request's first frame (`MergeCoverageFrame`: lists stay nearest first, nothing stays behind an
// opaque fragment that came in). An answer is read only within the mapping's or the file's bytes;
// one that claims more answers 1. Whatever ends a request (success, a refusal, an exception),
// "CommCamera" goes, the shader is removed and the options are restored (the Z-buffer restores
// first, the A-buffer removes first); the default pass stays current.
//
// Shadow maps (`XsiShadow.cpp`): Render Shadow renders the light `firstShadowValue` of the request
// (an omni light's cube face is `secondShadowValue`) as a type-2 depth render from the light and
// answers one set (its map, the projection onto it, the focal factor 1 / tan(half the cone)), also
// kept in `shadowSets`. A spot light renders through its "Falloff"; an omni face through a
// temporary spot light "ShadowTempLight12345" turned to the face, with a cone of 90 degrees; a
// parallel light through "AuxSpotLightForMorvane", far behind the scene's meshes along the light
// with a cone of 0.01 radians, framed on their box in the light's space (the set's frame points
// follow). The temporary light is deleted before the depth render, and whatever ends the request. A
// light type it does not handle, a light XSI does not know and a scene without meshes to frame give
// no set (the answer is still true). Map sides outside 1 to 16384 fail the request.
//
// The type library is not registered; the module carries it as its resource "TYPELIB" 1
// (`XsiLink.tlb`), in a text layout of our own that nothing here reads, one item a line:
//
//     MRVTLB 1
//     library <name> <version> <locale> <library id>
//     dispinterface <name> <interface id>
//     method <dispatch id> <result: long|void> <name> [BSTR <parameter>]...
//     coclass <name> <class id> default <dispinterface>
//
// XSI creates the object through `CoCreateInstance`, which loads the module and asks its
// `DllGetClassObject`; `DllCanUnloadNow` answers `S_OK` when no server object and no lock is
// left, and only then takes the hidden window down, so a module that stays loaded keeps carrying
// notifications.
#pragma once

#include "hostlink/client/LinkClient.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/UnitSupport.h"
#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostsdk/xsi/include/xsi_application.h"
#include "platform/windows_ui.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The message that carries a notification to XSI's thread (WM_USER + 5).
constexpr UINT kNotificationMessage = WM_USER + 5;
constexpr const char* kMessageWindowClass = "XsiLinkWindow";
constexpr const char* kXsiLinkCaption = "XsiLink";
/// What XSI's main window's title holds (the sign is byte 0xAE).
constexpr const char* kHostWindowTitle = "SOFTIMAGE\xAE | XSI\xAE";

/// What message 1029 carries in WPARAM: the reader's two connections;
/// the window notes that it ran.
struct NotificationRecord
{
    comm::CByteTransport* request = nullptr;
    comm::CByteTransport* reply = nullptr;
    bool delivered = false;
};

/// The link's units in XSI: lengths pass unchanged.
class SUSSupportForSI3D : public comm::SUSSupport
{
};

class XsiLink : public comm::CCommClientItf
{
public:
    static constexpr int kRenderType = 1;

    XsiLink();
    ~XsiLink() override;
    XsiLink(const XsiLink&) = delete;
    XsiLink& operator=(const XsiLink&) = delete;

    /// The client the hidden window serves, while one lives.
    static XsiLink* Registered();

    std::string sessionName = "session";
    std::string sessionPassword = kDefaultSessionPassword;
    std::string uid = "XSI";
    std::string serverPath;
    HWND hostMainWindow = nullptr;
    std::atomic<HWND> messageWindow{nullptr};

    /// 0 attached, 1 failed.
    long Go(const char* session, const char* password, const char* user, const char* server);
    void Logout();
    /// 1 when LinkUI started and became idle in time, else 0.
    long StartLinkUI();
    bool IsAttached() const { return m_attached; }
    /// The last return code; its text through `text` when given.
    std::int32_t ErrorText(const char** text = nullptr) const;
    /// "COM Error: %08x" for a negative code (in one static buffer).
    static const char* ReturnCodeText(std::int32_t code);

    long Test1(const char* parameter);
    long Test2(const char* parameter);
    long Test3(const char* parameter);

    /// The hop: carries the notification to XSI's thread.
    bool ForwardNotification(comm::CByteTransport& request, comm::CByteTransport& reply,
                             std::int32_t code);
    bool Dispatch(comm::CByteTransport& request, comm::CByteTransport& reply,
                  std::int32_t code) override;
    /// Runs on XSI's thread: the library's routing by code.
    bool DispatchOnHostThread(NotificationRecord& record, std::int32_t code);

    std::string ComputerName() const override;
    std::string ClientName() const override { return "SoftImageXSI"; }
    void OnSessionChanged() override {}
    bool OnGetRenderType(std::int32_t& renderType) override;
    bool OnGetObjectList(comm::CSceneObjectNode& root) override;
    bool OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                     bool includeChildren, std::int32_t firstFrame,
                     std::int32_t lastFrame) override;
    bool OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                     bool create) override;
    bool OnRemoveObject(const comm::CNameList& names) override;
    bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame) override;
    /// Renders the request's frames inside the pass range through the
    /// link's volume shader; the buffer holds the last frame's answer.
    /// False for a raster side outside 1 ... 16384, without the hand-over
    /// mapping, or for an answer that does not read within its bytes.
    bool OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer) override;
    /// As the depth render; every frame's fragments are merged into the
    /// buffer's first frame. False also when the answer file is missing or
    /// is no regular file of this user.
    bool OnRenderABuffer(const comm::CClientRenderParams& params, comm::CABuffer& buffer) override;
    /// One shadow set of the request's light (`firstShadowValue`; an omni
    /// light's cube face is `secondShadowValue`), appended to `sets` and to
    /// `shadowSets`; none for a light it does not handle or cannot find.
    bool OnRenderShadow(const comm::CClientRenderParams& params,
                        std::vector<comm::CShadowProjParamSet>& sets) override;
    /// On XSI's thread into XSI's log; elsewhere to standard error.
    void WriteLog(const std::string& line) const override;

    hostlink::CLinkClient& Client() { return m_client; }

    // The scene frame.
    static bool FindObjectByPath(const XSI::X3DObject& root, comm::CNameList path,
                                 XSI::X3DObject& object);
    static bool RemoveAnimation(const XSI::X3DObject& object, const XSI::CString& suffix);
    /// `space`: 0 local, 1 global.
    static void SampleCameraMatrix(const XSI::X3DObject& object, const int* space,
                                   comm::SceneObjectParam& matrix);
    static bool DefineBoundingBoxFromNurbs(comm::CSceneObjectNode& node, const int* space,
                                           const XSI::X3DObject& object);
    static bool MakeBoundingBoxMesh(const XSI::X3DObject& parent,
                                    const comm::CSceneObjectNode& node, unsigned char create,
                                    XSI::X3DObject& object);

    // Cameras. `space`: 0 local, 1 global.
    static bool ReadCamera(comm::CSceneObjectNode& node, int space, const XSI::X3DObject& object);
    /// Creates the camera below the parent, or updates `camera`; false
    /// when XSI does not make it.
    static bool WriteCamera(const XSI::X3DObject& parent, const comm::CSceneObjectNode& node,
                            bool create, XSI::Camera& camera);
    /// A new camera below the scene root whose interest lies at its local
    /// (0, 0, -20); with `setFovType`, "fovtype" 0.
    static bool CreateRenderCamera(const comm::SceneObjectDesc& description,
                                   const XSI::CString& name, XSI::Camera& camera, bool setFovType);

    // Lights.
    /// False for a light type the link does not exchange.
    static bool ReadLight(comm::CSceneObjectNode& node, int space, const XSI::X3DObject& object);
    /// A spot light's matrix aimed at its interest; each in the world's
    /// axes turned by 90 degrees about X.
    static void SampleLightMatrix(const XSI::X3DObject& object, int space,
                                  comm::SceneObjectParam& matrix);
    /// Turns the matrix about its own position so that its local -Z points
    /// at the target; a matrix that points at it or away stays.
    static void AimAtInterest(const XSI::MATH::CVector3& target, XSI::MATH::CMatrix4& matrix);
    /// False for a kind that is no light, or when XSI does not make it.
    static bool WriteLight(const XSI::X3DObject& parent, const comm::CSceneObjectNode& node,
                           bool create, XSI::Light& light);

private:
    static constexpr const char* kDefaultSessionPassword = "tamarisk";
    bool Connected() const;
    bool AttachAfterRefusal();
    /// Runs the work on a thread of its own while XSI's thread serves the
    /// messages sent to it (the reader may be waiting on this thread).
    void WhileServing(const std::function<void()>& work);

    DWORD m_hostThread;
    bool m_attached = false;
    std::atomic<bool> m_inHop{false};
    hostlink::CLinkClient m_client{*this};
};

// Rendering.
/// The user's options of the default pass that a render request changes.
struct PassRenderSettings
{
    double startFrame = 0;
    double endFrame = 0;
    XSI::CString passCamera;
    double cameraXRes = 0;
    double cameraYRes = 0;
    double minSamplingLevel = 0;
    double maxSamplingLevel = 0;
    double pixelRatio = 0;

    /// Read from "Passes.Default_Pass.RenderOptions".
    void Load();
    /// Written through "Passes.Current.RenderOptions".
    void Restore() const;
    double StartFrame() const { return startFrame; }
    double EndFrame() const { return endFrame; }
};
/// The shadow sets that Render Shadow made, for the next render of type 1.
extern std::vector<comm::CShadowProjParamSet> shadowSets;
/// Logs "Shader not found:" and the path when XSI cannot apply it.
void ApplyVolumeShader(const XSI::CString& preset);
void MakeDefaultPassCurrent();
void SetPassCamera(const XSI::CString& name);
void SetCameraXRes(double value);
void SetCameraYRes(double value);
void SetMinSamplingLevel(double value);
void SetMaxSamplingLevel(double value);
void SetPixelRatio(double value);
void SetStartFrame(double value);
void SetEndFrame(double value);
/// Returns when XSI has rendered the current pass.
void RenderCurrentPass();
void RemoveVolumeShader(const XSI::CString& shader);
double GetPictureRatio();
/// The preset's path below XSI's installation folder.
XSI::CString VolumeShaderPresetPath(const char* preset);
/// Merges the rendered frame's fragments into the request's frame: each
/// list stays nearest first, and nothing stays behind an opaque fragment
/// that came in before it.
void MergeCoverageFrame(const comm::CABufferFrame& rendered, comm::CABufferFrame& request);

/// The largest raster side a render request may ask for.
constexpr std::int32_t kMostRasterSide = 16384;

// Shadow maps.
/// An omni light's cube face: the target's offset from the light (link
/// axes) and the temporary light's rotation about XSI's x, y and z in
/// degrees.
struct OmniFace
{
    double target[3];
    double angles[3];
};
OmniFace OmniFaceOf(std::int32_t face);
/// A temporary spot light's description, keyed over the play range where
/// its values differ from the template's.
comm::CSceneObjectNode ShadowLightNode(const char* name, const comm::uniMatrix3D& matrix,
                                       const comm::uniVector3D& target, double cone);
comm::uniMatrix3D LightViewMatrix(const comm::uniMatrix3D& a);
comm::uniMatrix3D ShadowProjectionMatrix(const comm::uniMatrix3D& b, double width, double height,
                                         double focal);
comm::uniMatrix3D SwapYZ(const comm::uniMatrix3D& c);
/// The projection of a light of that world matrix onto an n x n map.
comm::uniMatrix3D ShadowProjection(const XSI::MATH::CMatrix4& world, std::int32_t n, double focal);
/// The named object's "WCSMatrix" as XSI describes it becomes the
/// viewport's at the first frame.
void CopyLightMatrixToViewport(XsiLink& link, const std::string& name,
                               comm::CClientRenderParams& params);
/// Widen the box by the objects' points in the light's space.
void GrowBoundsByPolygonMeshes(const XSI::CRefArray& meshes, const XSI::MATH::CMatrix4& inverse,
                               std::int32_t frame, XSI::MATH::CVector3& lo,
                               XSI::MATH::CVector3& hi);
void GrowBoundsByNurbsSurfaces(const XSI::CRefArray& surfaces, const XSI::MATH::CMatrix4& inverse,
                               std::int32_t frame, XSI::MATH::CVector3& lo,
                               XSI::MATH::CVector3& hi);
/// Frames the scene's meshes for a parallel light of world matrix `m`
/// (whose translation becomes the temporary light's position), writes the
/// set's frame points and makes "AuxSpotLightForMorvane" into `light`;
/// false, making nothing, when the scene has no mesh to frame.
bool CreateParallelShadowLight(const comm::CClientRenderParams& params,
                               comm::CShadowProjParamSet& set, const XSI::MATH::CMatrix4& inverse,
                               XSI::MATH::CMatrix4& m, XSI::Light& light);

// XSI's main window and the hidden window.
HWND FindHostMainWindow();
BOOL CALLBACK MatchHostMainWindow(HWND window, LPARAM found);
int CreateMessageWindow();
int DestroyMessageWindow();
LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// The module's instance, for the hidden window's class.
void SetXsiLinkInstance(HINSTANCE instance);
HINSTANCE XsiLinkInstance();

// XSI's log and commands.
void LogHostMessage(const XSI::CString& message, int severity);
void LogHostText(const char* text, int severity);
/// The value "GetValue" answers for the target; empty when it fails.
XSI::CValue GetHostValue(const char* target);

// The scene frame.
void EncodeXsiName(std::string& name);
void DecodeXsiName(std::string& name);
/// The play range: "In" and "Out" of the project's "PlayControl"; -1
/// without it. Its frames step by 1 from the start while not past the end.
double PlayRangeStart();
double PlayRangeEnd();

/// Whether the object's animated parameters hold one of that name.
bool IsParameterAnimated(const XSI::ProjectItem& object, const XSI::CString& name);
/// The object's local (0) or global (1) transform at the frame, in XSI's
/// axes.
XSI::MATH::CMatrix4 GetTransformMatrix(const XSI::X3DObject& object, int which, std::int32_t frame);
/// One matrix key a frame of the play range, of the object's local (0) or
/// global (1) state, in the link's axes; `before` comes before the
/// object's transform. Keys outside the range stay.
void SampleTransform(const XSI::X3DObject& object, int space, comm::SceneObjectParam& matrix,
                     const XSI::MATH::CMatrix4* before = nullptr);
/// The matrix as new function curves of the object's nine channels, one
/// key a frame of the play range; every value is read before the first
/// curve is written.
void WriteKinematics(const XSI::X3DObject& object, const comm::SceneObjectParam& matrix,
                     AxisChange change = AxisChange::kTwoSided);
/// One key a channel at the frame, on the channel's curve or a new one.
void SetKinematicKeys(const XSI::X3DObject& object, const comm::SceneObjectParam& matrix,
                      std::int32_t frame, AxisChange change = AxisChange::kTwoSided);

// Descriptions.
/// What a description asks: `space` 1 for the object asked for (global
/// transform, interests described), 0 below it (local, interests skipped).
struct DescriptionContext
{
    std::int32_t space = 1;
};
bool DescribeObject(const XSI::X3DObject& object, comm::CSceneObjectNode& node,
                    const DescriptionContext& context, bool recursive);
/// The object by its path of names from the scene root, else the first of
/// its first name anywhere, described as Get Object asks it.
bool DescribeNamedObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                         bool includeChildren);
bool DescribeNullObject(comm::CSceneObjectNode& node, const DescriptionContext& context,
                        const XSI::X3DObject& object);
/// Positions one a polygon node, GLU triangles and one normal a triangle;
/// false for a polygon of fewer than three corners.
bool DescribeMesh(comm::CSceneObjectNode& node, const DescriptionContext& context,
                  const XSI::X3DObject& object);
/// Appends the polygon's triangles (indices into the positions) and the
/// normal once each; false for fewer than three corners.
bool TriangulatePolygon(const std::vector<comm::uniPoint3D>& positions,
                        const comm::uniVector3D& normal, const std::vector<long>& corners,
                        std::vector<comm::uniTriangle>& triangles,
                        std::vector<comm::uniPoint3D>& normals);
/// Cameras, spot lights and parallel lights.
bool HasTarget(const comm::SceneObjectDesc& description);

// Applying.
bool ApplyNode(const XSI::X3DObject& object, comm::CSceneObjectNode& node, bool create);
bool ApplyNullObject(const XSI::X3DObject& object, const comm::CSceneObjectNode& node, bool create,
                     XSI::X3DObject& target);
bool ApplyModel(const XSI::X3DObject& object, const comm::CSceneObjectNode& node, bool create,
                XSI::X3DObject& target);
/// Triangles only; the normals are not used.
bool ApplyMesh(const XSI::X3DObject& object, const comm::CSceneObjectNode& node, bool create,
               XSI::X3DObject& target);
/// The description's matrices and target relative to the parent's global
/// transform (the target by its translation only).
void MakeRelativeToParent(comm::SceneObjectDesc& description, const XSI::X3DObject& parent);
/// Deletes the object with what lies below it and the interests of its
/// cameras and spot lights, each once.
bool DeleteObjectTree(const XSI::X3DObject& object);
/// XSI's installation folder; empty when unknown.
XSI::CString HostInstallFolder();

// The object list.
std::int32_t GetObjectKind(const XSI::CRef& object);
void AddListNode(comm::CSceneObjectNode& parent, const XSI::CRef& object);
bool FindObjectByName(const XSI::X3DObject& parent, const std::string& name,
                      XSI::X3DObject& object);
void CollectMeshes(const XSI::CRef& object, XSI::CRefArray& meshes, XSI::CRefArray& surfaces);
