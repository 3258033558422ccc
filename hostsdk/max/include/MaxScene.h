// The stand-in 3ds Max's scene: nodes with names, hidden flags and
// transform controllers keyed in ticks, and the objects they hold
// (geometry with a render mesh, cameras, lights and helpers).
//
// Its scene is an `INode` tree with names and hidden flags; transforms are keyed at 160 ticks a
// frame: set while the animate mode is on, a value makes a key, otherwise it changes the value in
// force; a node whose controller has a target looks at it (-Z towards the target, X level, turned
// by its roll controller). Objects give their world bounding box at a time, a geometry object its
// mesh as render mesh. The time slider calls the time-change call-backs inside `SetTime`; forced
// redraws and viewports handed out are counted. The main window hears of the modal dialogs over it
// (`DialogsSeen`).
#pragma once

#include "hostsdk/max/include/MaxTypes.h"

// Its names (GetClassName) are those of the plug-ins' windows headers.
#include "platform/windows_ui.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class INode;
class ViewExp;
class Interface;
class ISave;
class ILoad;
class GraphicsWindow;
class CreateMouseCallBack;
struct SnapInfo;
struct ObjectState;

class Animatable;
typedef Animatable ReferenceTarget;
typedef ReferenceTarget* RefTargetHandle;
typedef std::uintptr_t PartID;
typedef unsigned RefMessage;
// What a reference hears of.
inline constexpr RefMessage REFMSG_CHANGE = 80;
inline constexpr RefMessage REFMSG_GET_PARAM_NAME = 251;
inline constexpr RefMessage REFMSG_GET_PARAM_DIM = 252;
// Parts of an object that change.
inline constexpr PartID PART_TOPO = 1, PART_GEOM = 2, PART_OBJ = PART_TOPO | PART_GEOM;
inline constexpr PartID PART_ALL = 0x800037FF;
/// The dependents of every super-class.
inline constexpr SClass_ID NOTIFY_ALL = 0xFFFFFFF0;

/// Something with animated parts and references to other animatables,
/// which tell it of their changes.
class Animatable
{
public:
    virtual ~Animatable();
    virtual SClass_ID SuperClassID() const = 0;
    virtual Class_ID ClassID() const { return Class_ID(); }
    /// The host is done with it: an object a plug-in made frees itself.
    virtual void DeleteThis() { delete this; }

    virtual int NumSubs() { return 0; }
    virtual Animatable* SubAnim(int) { return nullptr; }
    virtual std::string SubAnimName(int) { return ""; }
    virtual int NumRefs() { return 0; }
    virtual RefTargetHandle GetReference(int) { return nullptr; }
    virtual void SetReference(int, RefTargetHandle) {}
    /// What a target this refers to tells of a change.
    virtual RefResult NotifyRefChanged(Interval, RefTargetHandle, PartID&, RefMessage)
    {
        return REF_SUCCEED;
    }
    /// Makes reference `which` to `target` and this one of its dependents.
    RefResult MakeRefByID(Interval valid, int which, RefTargetHandle target);
    /// Tells every dependent of a change of this.
    RefResult NotifyDependents(Interval changeInt, PartID part, RefMessage message,
                               SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE);
    /// Lets go of every reference; a target left without dependents is deleted.
    void DeleteAllRefsFromMe();

    // The stand-in's own.
    int NumDependents() const { return int(m_dependents.size()); }

private:
    std::vector<Animatable*> m_dependents;
};

class Object : public Animatable
{
public:
    /// The object's bounds in world space at `t` for `node`.
    virtual void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box);
    /// Non-zero when the object can become an object of class `type`.
    virtual int CanConvertToType(Class_ID type);
    virtual void GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box = LocalBox(); }
    /// The object's own corners under `tm` (none: as they are).
    virtual void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE);
    /// The object as it stands at t.
    virtual ObjectState Eval(TimeValue t);
    virtual Interval ObjectValidity(TimeValue) { return FOREVER; }
    /// Whether the renderer draws it.
    virtual int IsRenderable() { return TRUE; }
    virtual void GetClassName(std::string& name) { name = "Object"; }
    virtual void InitNodeName(std::string& name) { GetClassName(name); }
    /// Opened and closed with the command panel's pages.
    virtual void BeginEditParams(Interface*, ULONG, Animatable*) {}
    virtual void EndEditParams(Interface*, ULONG, Animatable*) {}
    /// The object's own scene data (its references are stored apart).
    virtual IOResult Save(ISave*) { return IO_OK; }
    virtual IOResult Load(ILoad*) { return IO_OK; }
    /// Draws the object into a view port's window; 0 when done. With
    /// USE_DAMAGE_RECT in the flags only the view's damaged rectangle.
    virtual int Display(TimeValue, INode*, ViewExp*, int) { return 0; }
    /// Offers the object's snap points to the snap under way.
    virtual void Snap(TimeValue, INode*, SnapInfo*, IPoint2*, ViewExp*) {}
    /// How clicks in a view port make the object; null for none.
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    /// Non-zero when the object lies under the pick point `p`.
    virtual int HitTest(TimeValue, INode*, int, int, int, IPoint2*, ViewExp*) { return 0; }

protected:
    /// The corners that bound the object in its own space.
    virtual Box3 LocalBox() const;
};

struct ObjectState
{
    Object* obj = nullptr;
};

class Face
{
public:
    DWORD v[3] = {0, 0, 0};
    /// Bits 1, 2 and 4: the first, second and third edge visible.
    DWORD flags = 0;
};
inline constexpr DWORD EDGE_A = 1, EDGE_B = 2, EDGE_C = 4;
/// What Display's flags ask: drawing within the damaged rectangle only.
inline constexpr int USE_DAMAGE_RECT = 1;

class Material;
struct HitRegion;

class Mesh
{
public:
    /// Draws the faces under the window's transform in its colour; with a
    /// rectangle, only the faces whose screen bounds meet it.
    void render(GraphicsWindow* gw, Material* mtl, RECT* rect, int compFlags);
    /// The box of the vertices under `tm` (none: as they are).
    Box3 getBoundingBox(Matrix3* tm = nullptr) const;
    /// Whether a face under the window's transform covers the window's hit
    /// region; the window's hit code is set on a hit.
    BOOL select(GraphicsWindow* gw, Material* mtl, HitRegion* hr, int abortOnHit = FALSE);
    void buildNormals() {}
    void EnableEdgeList(int) {}
    int getNumVerts() const { return int(verts.size()); }
    int getNumFaces() const { return int(faces.size()); }
    Point3 getVert(int i) const { return verts[size_t(i)]; }
    std::vector<Point3> verts;
    std::vector<Face> faces;
};

struct Point2
{
    float x = 0.0f, y = 0.0f;
};

/// What a render mesh is made for: the screen and the projection.
class View
{
public:
    virtual ~View() = default;
    virtual Point2 ViewToScreen(Point3 p) = 0;
    float screenW = 0.0f, screenH = 0.0f;
    Matrix3 worldToView;
};

class GeomObject : public Object
{
public:
    SClass_ID SuperClassID() const override { return GEOMOBJECT_CLASS_ID; }
    /// A triangle mesh.
    int CanConvertToType(Class_ID type) override;
    /// The stand-in's meshes are their own render mesh: never to delete.
    virtual Mesh* GetRenderMesh(TimeValue t, INode* node, View& view, BOOL& needDelete);
    Mesh mesh;
    /// Render meshes handed out (for tests).
    int renderMeshes = 0;

protected:
    Box3 LocalBox() const override;
};

class GenCamera : public Object
{
public:
    explicit GenCamera(unsigned long classPartA = FREE_CAMERA_CLASS_ID) : m_class(classPartA, 0) {}
    SClass_ID SuperClassID() const override { return CAMERA_CLASS_ID; }
    Class_ID ClassID() const override { return m_class; }
    float GetFOV(TimeValue t) const;
    void SetFOV(TimeValue t, float radians);
    float GetTDist(TimeValue t) const;
    void SetTDist(TimeValue t, float distance);
    float GetClipDist(TimeValue t, int which) const;
    void SetClipDist(TimeValue t, int which, float distance);

private:
    Class_ID m_class;
    float m_fov = 0.785398f;
    float m_tdist = 100.0f;
    float m_clip[3] = {0.0f, 1.0f, 1000.0f};
};

// The kinds of light a light state names.
enum LightType
{
    OMNI_LGT = 0,
    SPOT_LGT = 1,
    DIRECT_LGT = 2,
    AMBIENT_LGT = 3
};

/// What a light is at one time, as the renderer takes it.
struct LightState
{
    LightType type = OMNI_LGT;
    Matrix3 tm;
    /// Black while the light is off.
    Color color;
    float intens = 1.0f;
    /// Full cone angles in degrees.
    float hotsize = 0.0f, fallsize = 0.0f;
    int useNearAtten = 0;
    float nearAttenStart = 0.0f, nearAttenEnd = 0.0f;
    int useAtten = 0;
    float attenStart = 0.0f, attenEnd = 0.0f;
    int shape = 1;
    float aspect = 1.0f;
    int overshoot = 0;
    int shadow = 0;
    int on = 1;
    int affectDiffuse = 1, affectSpecular = 1, ambientOnly = 0;
};

// What an exclusion list does to the nodes it names.
inline constexpr DWORD NT_INCLUDE = 1, NT_AFFECT_ILLUM = 2, NT_AFFECT_SHADOWCAST = 4;

/// The nodes a light leaves out (or, with NT_INCLUDE, the only ones it
/// lights), with its flags.
class ExclList
{
public:
    int Count() const { return int(m_nodes.size()); }
    INode* operator[](int i) const { return m_nodes[size_t(i)]; }
    /// The node's index, or -1.
    int FindNode(INode* node) const;
    /// Adds a node not yet in the list; its index.
    int AddNode(INode* node);
    void RemoveNode(int i);
    void SetFlag(DWORD flag, BOOL on = TRUE) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    BOOL TestFlag(DWORD flag) const { return (m_flags & flag) == flag; }
    DWORD Flags() const { return m_flags; }
    /// The flags and the nodes' names into the open chunk.
    IOResult Save(ISave* save) const;
    /// From the open chunk; names of nodes the scene lacks are dropped.
    IOResult Load(ILoad* load);

private:
    std::vector<INode*> m_nodes;
    DWORD m_flags = NT_AFFECT_ILLUM | NT_AFFECT_SHADOWCAST;
};

class ObjLightDesc;

class LightObject;
/// The object as a light, or null: by its super-class, as plug-ins tell
/// lights (a cast by type does not cross the modules of plug-ins).
LightObject* AsLight(Object* object);

/// An object that lights: it gives its state at a time.
class LightObject : public Object
{
public:
    SClass_ID SuperClassID() const override { return LIGHT_CLASS_ID; }
    /// Fills `ls`; REF_SUCCEED when it could.
    virtual RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) = 0;
    /// The description that lights one render; null for none.
    virtual ObjLightDesc* CreateLightDesc(INode*) { return nullptr; }
    virtual void SetUseLight(int onOff) = 0;
    virtual BOOL GetUseLight() = 0;
};

/// A light with the standard parameters. The stand-in's own lights keep
/// them as plain values; a plug-in's light answers them itself.
class GenLight : public LightObject
{
public:
    explicit GenLight(unsigned long classPartA = OMNI_LIGHT_CLASS_ID) : m_class(classPartA, 0) {}
    Class_ID ClassID() const override { return m_class; }
    RefResult EvalLightState(TimeValue t, Interval& valid, LightState* ls) override;
    void SetUseLight(int onOff) override { m_on = onOff; }
    BOOL GetUseLight() override { return m_on; }
    /// Switches the light without telling anyone.
    virtual void Enable(int onOff) { m_on = onOff; }
    /// OMNI_LGT, SPOT_LGT or DIRECT_LGT.
    virtual int Type();
    virtual BOOL IsSpot() { return Type() == SPOT_LGT; }
    virtual BOOL IsDir() { return Type() == DIRECT_LGT; }

    virtual Point3 GetRGBColor(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetRGBColor(TimeValue t, const Point3& rgb);
    /// Hue, saturation and value, each 0 to 1.
    virtual Point3 GetHSVColor(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetHSVColor(TimeValue t, const Point3& hsv);
    virtual float GetIntensity(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetIntensity(TimeValue t, float value);
    /// Full cone angles in degrees.
    virtual float GetHotspot(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetHotspot(TimeValue t, float degrees);
    virtual float GetFallsize(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetFallsize(TimeValue t, float degrees);
    virtual float GetTDist(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetTDist(TimeValue t, float distance);
    /// Attenuation distances: 0 near start, 1 near end, 2 start, 3 end.
    virtual float GetAtten(TimeValue t, int which, Interval& valid = ScratchInterval());
    virtual BOOL GetUseAtten() { return FALSE; }
    virtual BOOL GetUseAttenNear() { return FALSE; }
    virtual int GetSpotShape() { return 1; }
    virtual float GetAspect(TimeValue t, Interval& valid = ScratchInterval());
    virtual BOOL GetAffectDiffuse() { return TRUE; }
    virtual BOOL GetAffectSpecular() { return TRUE; }
    virtual int GetShadow() { return m_shadow; }
    virtual void SetShadow(int on) { m_shadow = on; }
    virtual float GetMapBias(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetMapBias(TimeValue t, float bias);
    virtual int GetMapSize(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetMapSize(TimeValue t, int size);
    virtual float GetMapRange(TimeValue t, Interval& valid = ScratchInterval());
    virtual void SetMapRange(TimeValue t, float range);
    virtual ExclList& GetExclList() { return m_exclusion; }
    virtual void SetExclusionList(ExclList& list) { m_exclusion = list; }

private:
    Class_ID m_class;
    int m_on = 1;
    int m_shadow = 0;
    Point3 m_color{1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    float m_hotspot = 43.0f;
    float m_fallsize = 45.0f;
    float m_tdist = 100.0f;
    float m_mapBias = 1.0f;
    int m_mapSize = 512;
    float m_mapRange = 4.0f;
    ExclList m_exclusion;
};

class HelperObject : public Object
{
public:
    explicit HelperObject(const Box3& box) : m_box(box) {}
    SClass_ID SuperClassID() const override { return HELPER_CLASS_ID; }

protected:
    Box3 LocalBox() const override { return m_box; }

private:
    Box3 m_box;
};

/// A value keyed in ticks: without keys its rest value; with keys, the
/// last key at or before the time (the first before them). Set while the
/// animate mode is on, it makes a key; off, it changes the rest value, or
/// the key in force at that time.
template <class T> class KeyTrack
{
public:
    T Value(TimeValue t) const
    {
        if (m_keys.empty())
            return m_rest;
        auto at = m_keys.upper_bound(t);
        return at == m_keys.begin() ? at->second : std::prev(at)->second;
    }
    void Set(TimeValue t, const T& value, bool animate)
    {
        if (animate)
            m_keys[t] = value;
        else if (m_keys.empty())
            m_rest = value;
        else
        {
            auto at = m_keys.upper_bound(t);
            (at == m_keys.begin() ? at : std::prev(at))->second = value;
        }
    }
    int NumKeys() const { return int(m_keys.size()); }

private:
    T m_rest{};
    std::map<TimeValue, T> m_keys;
};

/// A controller: a node's transform controller (its look-at target and
/// roll controller) or a float controller (the roll).
class Control
{
public:
    /// The target node of a look-at controller, or null.
    INode* GetTarget() const { return m_target; }
    Control* GetRollController() const { return m_roll.get(); }
    /// A float controller's value into *(float*)value.
    void GetValue(TimeValue t, void* value, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE);
    /// A float controller's value from *(float*)value; a key while the
    /// animate mode is on.
    void SetValue(TimeValue t, void* value, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE);

    // The stand-in's own.
    void SetTarget(INode* target) { m_target = target; }
    Control* AddRollController();
    int NumKeys() const { return m_value.NumKeys(); }

private:
    INode* m_target = nullptr;
    std::unique_ptr<Control> m_roll;
    KeyTrack<float> m_value;
};

class INode
{
public:
    explicit INode(std::string name, std::unique_ptr<Object> object = nullptr);
    ~INode();
    INode(const INode&) = delete;
    INode& operator=(const INode&) = delete;

    const char* GetName() const { return m_name.c_str(); }
    int NumberOfChildren() const { return int(m_children.size()); }
    INode* GetChildNode(int i) const { return m_children[size_t(i)].get(); }
    INode* GetParentNode() const { return m_parent; }
    /// Non-zero when the node is hidden.
    int IsHidden(DWORD flags = 0, BOOL forRenderer = FALSE) const;
    ObjectState EvalWorldState(TimeValue t, BOOL evalHidden = TRUE);
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr) const;
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = nullptr) const;
    Matrix3 GetParentTM(TimeValue t) const;
    /// Sets the world transform at `t` (a key while the animate mode is on).
    void SetNodeTM(TimeValue t, const Matrix3& tm);
    Control* GetTMController() { return &m_controller; }

    BOOL Selected() const { return m_selected; }
    BOOL IsFrozen() const { return FALSE; }
    /// Whether a look-at controller of another node aims at this node.
    BOOL IsTarget();
    /// The node whose look-at controller aims at this node, or null.
    INode* GetLookatNode();
    /// The world transform of this node's target; FALSE without one.
    BOOL GetTargetTM(TimeValue t, Matrix3& m);
    void SetName(const char* name) { m_name = name ? name : ""; }

    // The stand-in's own.
    INode* AddChild(std::string name, std::unique_ptr<Object> object = nullptr);
    /// Takes the child out of this node and gives it to the caller.
    std::unique_ptr<INode> TakeChild(INode* child);
    void Select(bool on) { m_selected = on; }
    void Hide(bool hidden) { m_hidden = hidden; }
    int NumTMKeys() const { return m_local.NumKeys(); }
    /// The colour the node renders with, 0x00BBGGRR.
    DWORD GetWireColor() const { return m_wire; }
    void SetWireColor(DWORD rgb) { m_wire = rgb; }

private:
    std::string m_name;
    std::unique_ptr<Object> m_object;
    INode* m_parent = nullptr;
    std::vector<std::unique_ptr<INode>> m_children;
    bool m_hidden = false;
    bool m_selected = false;
    DWORD m_wire = 0x00A0A0A0;
    Control m_controller;
    KeyTrack<Matrix3> m_local;
};
