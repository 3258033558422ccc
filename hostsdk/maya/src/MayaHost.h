// The stand-in Maya: the host that mayasim and the plug-ins' tests run. It
// loads plug-in libraries by path as Maya does, compares their
// MApiVersion with the version it stands in for, keeps what they
// register, runs MEL, fires Maya's events and owns the main thread, whose
// messages it serves. Everything here belongs to the thread that made it.
//
// The headers of the shapes the plug-in calls: `MString`, `MStatus` (with `perror`), `MObject`,
// `MTypeId`, `MPxNode`, `MFnPlugin` (commands and nodes registered and deregistered; as Maya, a
// node type whose nodes are in use is not deregistered, and a mesh whose vertex ids lie outside its
// vertices is not made), `MPxCommand`, `MSyntax`, `MArgList`, `MArgParser`, `MGlobal`
// (`executeCommand`, `displayInfo`, `displayWarning`, `displayError`, `isYAxisUp`, `selectByName`,
// `deleteNode`), `MEventMessage`, `MMessage`, `MTime`, `MAnimControl`, the math (`MMatrix`,
// `MPoint`, `MFloatPoint`, `MVector`, `MBoundingBox`, `MTransformationMatrix` with `MSpace` and
// `MEulerRotation`), the arrays (`MArrays.h`: `MIntArray`, `MDoubleArray`, `MPointArray`,
// `MFloatPointArray`, `MStringArray`), and of the DAG `MDagPath`, `MItDag`, `MFnDependencyNode` and
// `MFnDagNode` (`MDagPath.h`), `MFnTransform`, `MFnCamera`, the light function sets (`MFnLight.h`:
// `MColor`, `MFnLight`, `MFnPointLight`, `MFnSpotLight`, `MFnDirectionalLight`, with
// `MFnNonExtendedLight` between them and the point, spot and directional lights) and `MFnMesh`,
// each with its `create`.
//
// It serves its main thread's messages (`serve`). MEL that a plug-in runs is logged and runs only
// on the main thread; run elsewhere it fails and is marked (`ranOffMainThread`).
//
// Its MEL is exactly the forms the plug-in emits: commands ended by ";", strings with their
// escapes, back-quoted commands, parenthesised expressions with "!", `if`/`else`, blocks, `global
// proc` (defined before the text runs), local `int` and `string` variables, and the window commands
// `window` (`-exists`, `-title`, `-maximizeButton`, `-edit -widthHeight`), `columnLayout`,
// `rowColumnLayout`, `setParent ..`, `button` (`-label`, `-command`, `-edit -enable`, `-query
// -enable`), `showWindow`, `deleteUI -window`, `setFocus` and `waitCursor`, `addAttr -ln <name> -dt
// "string"` and `setAttr -type "string"` of string attributes, and of the scene `ls` (`-type`,
// `-selection`, names), `namespace -set|-add`, `namespaceInfo -currentNamespace` (":" for the
// root), `select` (`-replace`, `-add`, `-deselect`, `-clear`), `delete` and `duplicate` (`-rr`),
// `setKeyframe` and `cutKey -in "a:b"` of the selection, and of the dependency graph `shadingNode
// -asShader`, `connectAttr`, `disconnectAttr`, `sets -e -forceElement`, `setAttr` of numbers and
// `render -x -y <camera>`.
//
// The window commands keep a model of the controls (`control`) and make windows of the platform
// behind it: a window is a top-level window with its title and size, its buttons stand in one
// column the width of the window, and a click on one runs its command as MEL, as `press` does.
// Under Xvfb they are on the X screen.
//
// Left out: every part of Maya the plug-in does not call; rotation orders other than XYZ, shear,
// real instancing (a node has one parent), time units other than the film frame, layouts that place
// anything but buttons, and MEL beyond the forms above.
#pragma once

#include "hostsdk/maya/include/MMatrix.h"
#include "hostsdk/maya/include/MPlug.h"
#include "hostsdk/maya/include/MStatus.h"
#include "hostsdk/maya/include/MSyntax.h"
#include "hostsdk/maya/include/MTime.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class MPxCommand;
class MPxNode;
class MRenderCallback;

namespace mayasim
{
/// The Maya versions the stand-in plays: the number of their MApiVersion.
enum class ApiVersion
{
    k600 = 600,
    k650 = 650,
    k700 = 700,
};

/// One control of a MEL window.
struct Control
{
    std::string type; // "window", "button", "columnLayout", "rowColumnLayout"
    std::string name;
    std::string parent;
    std::string window; // the window it is in
    std::string label;  // a window's title
    std::string command;
    bool enabled = true;
    bool shown = false;
    bool maximizeButton = true;
    int width = 0;
    int height = 0;
    int row = 0;            // a button's row in its window's column
    void* handle = nullptr; // its window of the platform (HWND)
};

/// The platform's windows behind the controls: made with the control,
/// brought up to date after an edit, shown, focused and destroyed.
void RealizeControl(class Host& host, Control& control);
void RefreshControl(const Control& control);
void ShowControl(const Control& control);
void FocusControl(const Control& control);
void DestroyControl(Control& control);

/// The kinds of DAG nodes the stand-in has.
enum class NodeKind
{
    kWorld,
    kTransform,
    kCamera,
    kPointLight,
    kSpotLight,
    kDirectionalLight,
    kAmbientLight,
    kMesh,
    kNurbsCurve,
    kNurbsSurface,
    kSubdiv,
    kLocator,
    // Dependency nodes outside the DAG.
    kShadingEngine,
    kLambert,
    kPluginNode,
};

/// A camera shape's lens, Maya's defaults.
struct CameraData
{
    double horizontalFieldOfView = 0.6911; // radians
    double nearClip = 0.1;
    double farClip = 10000;
    bool ortho = false;
    double centerOfInterest = 5;
};

/// A light shape's values, Maya's defaults.
struct LightData
{
    float color[3] = {1, 1, 1};
    float intensity = 1;
    bool rayTraceShadows = false;
    bool diffuse = true;
    bool specular = true;
    double coneAngle = 0.6981; // radians
    double penumbraAngle = 0;
    bool depthMapShadows = false;
    short depthMapResolution = 512;
    bool useDmapAutoFocus = true;
    float dmapFocus = 90;
};

/// An attribute of a node type: a number, or a compound of two or three
/// numbers (its children).
struct Attribute
{
    enum class Kind
    {
        kFloat,
        kDouble,
        kShort,
        kInt,
        kCompound,
    };
    std::string longName;
    std::string shortName;
    Kind kind = Kind::kDouble;
    double defaultValue = 0;
    Attribute* parent = nullptr;
    std::vector<Attribute*> children;
    bool storable = true;
    bool hidden = false;
    bool readable = true;
    bool writable = true;
    bool usedAsColor = false;
    /// The attribute itself and those below it.
    bool within(const Attribute* other) const
    {
        for (const Attribute* a = this; a; a = a->parent)
            if (a == other)
                return true;
        return false;
    }
};

/// The numeric attributes Maya's own nodes have, by long name (their
/// short names find them too); null for another name.
Attribute* BuiltInAttribute(const std::string& name);
/// The node's attribute of that long or short name; null for none.
Attribute* FindAttribute(const struct Node& node, const std::string& name);
/// A dependency node's attribute: its type's, or that of Maya's own
/// shading nodes.
Attribute* FindGraphAttribute(const struct Node& node, const std::string& name);
/// Whether the node has the attribute, its value now, and a new value.
bool HasChannel(const struct Node& node, const std::string& name);
bool ReadChannel(const struct Node& node, const std::string& name, double& value);
bool WriteChannel(struct Node& node, const std::string& name, double value);
/// The attributes that "setKeyframe" keys on the node.
std::vector<std::string> KeyableChannels(const struct Node& node);

/// An animation curve's keys: the value at each time.
using CurveKeys = std::map<double, double>;
double EvaluateCurve(const CurveKeys& keys, double time);

/// A node type a plug-in registered: its attributes in the order added
/// and which inputs change which outputs.
struct NodeType
{
    std::string name;
    unsigned id = 0;
    void* (*creator)() = nullptr;
    std::string classification;
    std::vector<Attribute*> attributes;
    std::vector<std::pair<Attribute*, Attribute*>> affects;
    struct PluginRecord* owner = nullptr;
};

/// A DAG node (a transform or a shape) or a dependency node.
struct Node
{
    NodeKind kind = NodeKind::kTransform;
    std::string name;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::map<std::string, std::string> attributes; // dynamic string attributes
    MMatrix local;                                 // a transform's matrix
    std::vector<MPoint> points;             // a mesh's vertices, another shape's control points
    std::vector<std::vector<int>> polygons; // a mesh's vertex ids
    CameraData camera;
    LightData light;
    /// Sets the node's values at a time; run whenever Maya's time moves.
    std::function<void(Node&, double)> animation;
    /// The animation curves on its attributes, by the attributes' long
    /// names; they set the values whenever Maya's time moves.
    std::map<std::string, CurveKeys> curves;
    /// A dependency node's numeric values by attribute, up to three each.
    std::map<std::string, std::array<double, 3>> values;
    /// A shading engine's members: the shapes it shades, by name.
    std::vector<std::string> members;
    /// A plug-in node's type and its object.
    const NodeType* type = nullptr;
    std::shared_ptr<class ::MPxNode> user;
    bool shape() const
    {
        return kind != NodeKind::kWorld && kind != NodeKind::kTransform && !dependency();
    }
    bool dependency() const
    {
        return kind == NodeKind::kShadingEngine || kind == NodeKind::kLambert ||
               kind == NodeKind::kPluginNode;
    }
};

/// A transform "<name>" at the origin with the mesh "<name>Shape" of a
/// box of half side `half`, its six faces turned outwards; the transform.
Node* CreateBox(class Host& host, const std::string& name, double half);

/// A node kind's type number in the Maya version; the transform filter
/// and the shape filter.
int ApiTypeNumber(NodeKind kind, ApiVersion version);
int TransformFilter(ApiVersion version);
int ShapeFilter(ApiVersion version);
/// The filter of the lights with depth-map shadows.
int NonExtendedLightFilter(ApiVersion version);

/// The dependency graph's MEL commands: shadingNode, connectAttr,
/// disconnectAttr, sets and setAttr of numbers.
bool IsGraphCommand(const std::string& name, const std::vector<std::string>& words);
MStatus RunGraphCommand(class Host& host, const std::string& name,
                        const std::vector<std::string>& words, std::string& result,
                        std::string& error);
/// The plug "node.attribute" names; a null plug when it names none.
MPlug PlugByName(class Host& host, const std::string& name);

/// "render -x <width> -y <height> <camera>": a small ray caster over the
/// DAG's meshes seen through the camera, shading each sample through its
/// shading engine and calling the render call-backs.
bool IsRenderCommand(const std::string& name);
MStatus RunRenderCommand(class Host& host, const std::vector<std::string>& words,
                         std::string& error);
/// One sample of a shading network: where and what it sees.
struct ShadingSample
{
    MPoint pointCamera;
    MVector normalCamera;
    MPoint pointWorld;
    MVector normalWorld;
    double pixelX = 0;
    double pixelY = 0;
    int rayDepth = 0;
    int objectId = 0;
};
/// The colour and transparency a shading engine's surface shader gives
/// the sample; false when it has none.
bool ShadeSample(class Host& host, const Node& engine, const ShadingSample& sample,
                 double colour[3], double transparency[3]);
/// A plug's three values for the sample: a lambert's or a plug-in node's
/// output (computed by the node), or another node's value.
void EvaluatePlug(class Host& host, const MPlug& plug, const ShadingSample& sample, double out[3]);

/// The animation's MEL commands: setKeyframe and cutKey.
bool IsAnimCommand(const std::string& name);
MStatus RunAnimCommand(class Host& host, const std::string& name,
                       const std::vector<std::string>& words, std::string& error);

/// The scene's MEL commands: ls, namespace, namespaceInfo, select, delete
/// and duplicate.
bool IsSceneCommand(const std::string& name);
MStatus RunSceneCommand(class Host& host, const std::string& name,
                        const std::vector<std::string>& words, std::string& result,
                        std::string& error);

/// One connection of the dependency graph: from a source plug to a
/// destination plug.
struct Connection
{
    MPlug source;
    MPlug destination;
};

/// A plug-in library that is loaded, and what it registered.
struct PluginRecord
{
    std::string path;
    void* module = nullptr;
    std::vector<std::string> commands;
    std::map<unsigned, std::string> nodes;
};

/// The node types' names, as MEL's ls shows them.
const char* NodeTypeName(const Node& node);

/// The playback range, the current time and every time Maya was moved to.
struct Playback
{
    MTime min{1};
    MTime max{100};
    MTime current{1};
    std::vector<double> visited;
};

struct CommandEntry
{
    void* (*creator)() = nullptr;
    MSyntax syntax;
    PluginRecord* owner = nullptr;
};

class Host
{
public:
    explicit Host(ApiVersion version = ApiVersion::k700);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /// The host of this process; null when none is made.
    static Host* current();
    ApiVersion version() const { return m_version; }

    /// Loads the library, refuses it when its MApiVersion is not this
    /// host's, and calls its initializePlugin; false with the reason.
    bool loadPlugin(const std::string& path, std::string& error);
    /// Calls uninitializePlugin and unloads the library when it succeeded.
    bool unloadPlugin(const std::string& path, std::string& error);
    bool pluginLoaded(const std::string& path) const;
    /// The scene's root.
    Node& world() { return m_world; }
    /// Makes a node under the parent (the world when null), named as asked
    /// or with digits when the name is taken.
    Node* createNode(NodeKind kind, const std::string& name, Node* parent = nullptr);
    /// The name, or the name with digits when a node bears it.
    std::string uniqueName(const std::string& name) const;
    Node* findNode(const std::string& name);
    /// Deletes the node and what is below it.
    void deleteNode(Node* node);
    /// A copy of the node and what is below it, under the same parent,
    /// named with the next free digits.
    Node* duplicateNode(const Node& node);
    /// Moves Maya's time and sets the animated nodes' values there.
    void setCurrentTime(const MTime& time);
    /// The current namespace ("" is the root) and the namespaces made.
    const std::string& currentNamespace() const { return m_namespace; }
    bool setNamespace(const std::string& name);
    bool addNamespace(const std::string& name);
    /// The selected nodes' names.
    std::vector<std::string>& selection() { return m_selection; }

    /// Fires "quitApplication".
    void quit();
    /// Maya's end: "quitApplication", then every plug-in unloaded.
    void exit();

    /// Runs MEL; `result` is the last command's result.
    MStatus runMel(const std::string& text, std::string* result = nullptr);
    /// Runs a window's button as a person's click does: its command.
    MStatus press(const std::string& button);
    /// Serves the main thread's messages for at most `ms` milliseconds, or
    /// until `done` holds.
    bool serve(unsigned ms, const std::function<bool()>& done = {});

    /// The MEL commands plug-ins ran, in order.
    const std::vector<std::string>& pluginMel() const { return m_pluginMel; }
    /// The script editor's lines: "// Error: ...", "// Info: ...",
    /// "// Warning: ..." and the lines of MStatus::perror.
    const std::vector<std::string>& scriptEditor() const { return m_editor; }
    void clearLogs();
    /// Whether a plug-in ran MEL on another thread than Maya's main thread.
    bool ranOffMainThread() const { return m_offThread; }
    /// Controls by name; null when there is none such.
    const Control* control(const std::string& name) const;
    const std::map<std::string, Control>& controls() const { return m_controls; }
    const std::string& focus() const { return m_focus; }
    /// How many call-backs the event has.
    std::size_t callbackCount(const std::string& event) const;

    // What the headers' functions reach.
    void writeEditor(const std::string& line);
    MStatus executePluginMel(const std::string& text, std::string* result);
    MStatus registerCommand(PluginRecord* owner, const std::string& name, void* (*creator)(),
                            MSyntax syntax);
    MStatus deregisterCommand(PluginRecord* owner, const std::string& name);
    unsigned addCallback(const std::string& event, void (*function)(void*), void* data);
    bool removeCallback(unsigned id);
    void setResult(const std::string& result) { m_result = result; }
    Playback& playback() { return m_playback; }
    /// The dependency graph's connections, in the order they were made.
    std::vector<Connection>& connections() { return m_connections; }
    /// The dependency nodes, outside the DAG, under a root of their own.
    Node& graph() { return m_graph; }
    /// Makes a dependency node of the kind (a plug-in node: of the type),
    /// named with digits when the name is taken.
    Node* createDependencyNode(NodeKind kind, const std::string& name,
                               const NodeType* type = nullptr);
    /// The registered node types by name, and the one whose initialiser
    /// runs now.
    std::map<std::string, NodeType>& nodeTypes() { return m_nodeTypes; }
    NodeType*& initializing() { return m_initializing; }
    /// A new attribute that lives as long as the host.
    Attribute* newAttribute();
    /// Whether the user asks Maya to stop a computation.
    bool& interruptRequested() { return m_interrupt; }
    /// The render call-backs by priority, in the order they were added.
    std::vector<std::pair<int, class ::MRenderCallback*>>& renderCallbacks()
    {
        return m_renderCallbacks;
    }
    /// The pictures "render" made, the last one last.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgba; // blue, green, red, opacity; rows from the bottom
    };
    std::vector<Picture>& pictures() { return m_pictures; }
    bool yAxisUp() const { return m_yUp; }
    void setYAxisUp(bool on) { m_yUp = on; }

private:
    friend class Mel;
    struct Callback
    {
        std::string event;
        void (*function)(void*);
        void* data;
    };

    ApiVersion m_version;
    std::map<std::string, std::unique_ptr<PluginRecord>> m_plugins;
    std::map<std::string, CommandEntry> m_commands;
    std::map<unsigned, Callback> m_callbacks;
    unsigned m_nextCallback = 1;
    std::vector<std::string> m_pluginMel;
    std::vector<std::string> m_editor;
    std::string m_result;
    std::map<std::string, Control> m_controls;
    std::map<std::string, std::string> m_procs;
    std::vector<std::string> m_layouts; // the window and its open layouts
    std::string m_focus;
    int m_madeControls = 0;
    bool m_yUp = true;
    Playback m_playback;
    std::vector<Connection> m_connections;
    std::map<std::string, NodeType> m_nodeTypes;
    NodeType* m_initializing = nullptr;
    std::vector<std::unique_ptr<Attribute>> m_attributes;
    bool m_interrupt = false;
    std::vector<std::pair<int, class ::MRenderCallback*>> m_renderCallbacks;
    std::vector<Picture> m_pictures;
    Node m_world;
    Node m_graph;
    std::vector<std::string> m_selection;
    std::set<std::string> m_namespaces;
    std::string m_namespace;
    std::atomic<bool> m_offThread{false};
    unsigned long m_mainThread; // Maya's main thread: the one that made the host
};

} // namespace mayasim
