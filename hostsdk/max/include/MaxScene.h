// The stand-in 3ds Max's scene: nodes with names, hidden flags and
// transform controllers keyed in ticks, and the objects they hold
// (geometry with a render mesh, cameras, lights and helpers).
#pragma once

#include "hostsdk/max/include/MaxTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class INode;
class ViewExp;

class Animatable
{
public:
    virtual ~Animatable() = default;
    virtual SClass_ID SuperClassID() const = 0;
    virtual Class_ID ClassID() const { return Class_ID(); }
};

class Object : public Animatable
{
public:
    /// The object's bounds in world space at `t` for `node`.
    virtual void GetWorldBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box);
    /// Non-zero when the object can become an object of class `type`.
    virtual int CanConvertToType(Class_ID type);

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

class Mesh
{
public:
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

class GenLight : public Object
{
public:
    explicit GenLight(unsigned long classPartA = OMNI_LIGHT_CLASS_ID) : m_class(classPartA, 0) {}
    SClass_ID SuperClassID() const override { return LIGHT_CLASS_ID; }
    Class_ID ClassID() const override { return m_class; }
    Point3 GetRGBColor(TimeValue t) const;
    void SetRGBColor(TimeValue t, const Point3& rgb);
    float GetIntensity(TimeValue t) const;
    void SetIntensity(TimeValue t, float value);
    /// Degrees.
    float GetHotspot(TimeValue t) const;
    void SetHotspot(TimeValue t, float degrees);
    float GetFallsize(TimeValue t) const;
    void SetFallsize(TimeValue t, float degrees);
    float GetTDist(TimeValue t) const;
    void SetTDist(TimeValue t, float distance);

private:
    Class_ID m_class;
    Point3 m_color{1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    float m_hotspot = 43.0f;
    float m_fallsize = 45.0f;
    float m_tdist = 100.0f;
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
    /// Whether the node is the target of a camera or light, that node.
    BOOL IsTarget() const { return m_lookat != nullptr; }
    INode* GetLookatNode() const { return m_lookat; }
    /// Non-zero when the node is selected.
    int Selected() const { return m_selected ? 1 : 0; }

    // The stand-in's own.
    INode* AddChild(std::string name, std::unique_ptr<Object> object = nullptr);
    void Hide(bool hidden) { m_hidden = hidden; }
    void SetLookatNode(INode* node) { m_lookat = node; }
    void Select(bool selected) { m_selected = selected; }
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
    INode* m_lookat = nullptr;
    bool m_selected = false;
    DWORD m_wire = 0x00A0A0A0;
    Control m_controller;
    KeyTrack<Matrix3> m_local;
};
