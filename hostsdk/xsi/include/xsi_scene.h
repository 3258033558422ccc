// The stand-in XSI's scene objects, as light handles over references:
// named objects with a type text, parameters with sub-parameters and
// function curves, kinematics, primitives and their geometry, cameras and
// lights. A handle of the wrong kind is not valid.
#pragma once

#include "hostsdk/xsi/include/xsi_math.h"
#include "hostsdk/xsi/include/xsi_value.h"

namespace XSI
{
enum siFCurveType
{
    siStandardFCurve = 20,
};
enum siSourceType
{
    siAnySource = 4,
};

class Camera;
class Light;
class Model;

class SIObject
{
public:
    SIObject() = default;
    explicit SIObject(const CRef& ref) : m_ref(ref) {}
    bool IsValid() const { return m_ref.IsValid(); }
    CRef GetRef() const { return m_ref; }
    operator CRef() const { return m_ref; }
    /// A parameter's name is its label when it has one.
    CString GetName() const;
    /// The name, after the names of the models it lies in below the scene
    /// root ("Model.name").
    CString GetFullName() const;
    CString GetType() const;

protected:
    CRef m_ref;
};

class FCurve : public SIObject
{
public:
    FCurve() = default;
    explicit FCurve(const CRef& ref);
    /// The curve's kind: siStandardFCurve.
    long GetCurveType() const;
    /// Replaces every key: times in frames and values, one each.
    CStatus SetKeys(const CValueArray& times, const CValueArray& values, bool fillKeys = false);
    /// Adds a key, or sets the key at that time; the interpolation and the
    /// tangent arguments are taken as they are and not used.
    CStatus AddKey(const CTime& time, const CValue& value, long interpolation = 0,
                   double leftTangentX = DBL_MAX, double leftTangentY = DBL_MAX,
                   double rightTangentX = DBL_MAX, double rightTangentY = DBL_MAX,
                   double tolerance = DBL_MAX, bool keepTangents = false);
    long GetNumKeys() const;
    double GetKeyTime(long index) const;
    double GetKeyValue(long index) const;
    /// The value at a frame: the keys' line between them, the first or the
    /// last key outside them.
    double Eval(const CTime& time) const;
};

class Parameter;

/// Parameters; an item is found by its name, its label or its description.
class CParameterRefArray : public std::vector<Parameter>
{
public:
    using std::vector<Parameter>::vector;
    Parameter GetItem(const CString& name) const;
};

class Parameter : public SIObject
{
public:
    Parameter() = default;
    explicit Parameter(const CRef& ref);
    /// DBL_MAX: the value it holds; another time: its function curve there,
    /// when it has one.
    CValue GetValue(double time = DBL_MAX) const;
    CStatus PutValue(const CValue& value) const;
    /// Its function curve, or an invalid reference.
    CRef GetSource() const;
    bool IsAnimated(siSourceType source = siAnySource) const { return GetSource().IsValid(); }
    /// A new curve that replaces the one it had.
    CStatus AddFCurve(siFCurveType type, FCurve& curve) const;
    CParameterRefArray GetParameters() const;
    Parameter GetParameter(const CString& name) const;
};

class ProjectItem : public SIObject
{
public:
    using SIObject::SIObject;
    Parameter GetParameter(const CString& name) const;
    CValue GetParameterValue(const CString& name, double time = DBL_MAX) const;
    /// Its own parameters, then its nine channels.
    CParameterRefArray GetParameters() const;
    /// The parameters with a function curve, object and kinematics alike.
    CParameterRefArray GetAnimatedParameters(siSourceType source = siAnySource,
                                             bool local = true) const;
};

class Property : public ProjectItem
{
public:
    Property() = default;
    explicit Property(const CRef& ref);
};

class KinematicState : public ProjectItem
{
public:
    KinematicState() = default;
    /// global: the object's global state, else its local one.
    KinematicState(const CRef& object, bool global) : ProjectItem(object), m_global(global) {}
    MATH::CTransformation GetTransform(double time = DBL_MAX) const;
    /// The channels posx, posy, posz, rotx, roty, rotz (degrees), sclx,
    /// scly and sclz; global channels are the object's own channels.
    Parameter GetParameter(const CString& name) const;
    bool IsGlobal() const { return m_global; }

private:
    bool m_global = false;
};

class Kinematics : public ProjectItem
{
public:
    using ProjectItem::ProjectItem;
    KinematicState GetLocal() const { return KinematicState(m_ref, false); }
    KinematicState GetGlobal() const { return KinematicState(m_ref, true); }
};

class Geometry : public SIObject
{
public:
    using SIObject::SIObject;
};

/// A vertex of a polygon mesh.
class Point : public SIObject
{
public:
    Point() = default;
    Point(const CRef& mesh, long index) : SIObject(mesh), m_index(index) {}
    MATH::CVector3 GetPosition() const;
    long GetIndex() const { return m_index; }

private:
    long m_index = -1;
};
using CVertexRefArray = std::vector<Point>;

class PolygonFace : public SIObject
{
public:
    PolygonFace() = default;
    PolygonFace(const CRef& mesh, long index) : SIObject(mesh), m_index(index) {}
    /// Its corners in order.
    CVertexRefArray GetVertices() const;
    long GetIndex() const { return m_index; }

private:
    long m_index = -1;
};

class CPolygonFaceRefArray : public std::vector<PolygonFace>
{
public:
    /// One unit normal a polygon (of the corners' outline, counter-clockwise
    /// seen from its front).
    MATH::CVector3Array GetNormalArray() const;
    /// For each polygon its corner count, then its polygon nodes: the
    /// corners of all polygons numbered in turn.
    CLongArray GetPolygonNodePolygonFaceIndexArray() const;
};

class PolygonMesh : public Geometry
{
public:
    PolygonMesh() = default;
    explicit PolygonMesh(const CRef& ref);
    CPolygonFaceRefArray GetPolygons() const;
    /// Vertices, and polygons each as its count followed by its vertex
    /// indices.
    CStatus Set(const MATH::CVector3Array& vertices, const CLongArray& polygons);
    void Get(MATH::CVector3Array& vertices, CLongArray& polygons) const;
};

class NurbsSurfaceMesh : public Geometry
{
public:
    NurbsSurfaceMesh() = default;
    explicit NurbsSurfaceMesh(const CRef& ref);
    long GetSurfaceCount() const;
    MATH::CVector4Array GetControlPoints(long surface) const;
};

class Primitive : public ProjectItem
{
public:
    using ProjectItem::ProjectItem;
    Geometry GetGeometry(double time = DBL_MAX) const;
};

class X3DObject : public ProjectItem
{
public:
    X3DObject() = default;
    explicit X3DObject(const CRef& ref);
    /// Direct children in the host's order.
    CRefArray GetChildren() const;
    X3DObject GetParent() const;
    Kinematics GetKinematics() const { return Kinematics(m_ref); }
    Primitive GetActivePrimitive() const;
    CStatus AddPolygonMesh(const MATH::CVector3Array& vertices, const CLongArray& polygons,
                           const CString& name, X3DObject& object) const;
    CStatus AddNull(const CString& name, X3DObject& object) const;
    /// A model holding nothing yet (the objects are not moved into it).
    CStatus AddModel(const CRefArray& objects, const CString& name, Model& model) const;
    /// A camera of the preset ("camera", "orthographic") with its interest
    /// beside it, named after it with "_Interest".
    CStatus AddCamera(const CString& preset, const CString& name, Camera& camera) const;
    /// A light of the preset ("LightPoint", "LightSpot", "LightInfinite");
    /// with `interest`, its interest beside it.
    CStatus AddLight(const CString& preset, bool interest, const CString& name, Light& light) const;
};

/// An object aimed at an interest.
class Directed : public X3DObject
{
public:
    using X3DObject::X3DObject;
    /// The interest, or an invalid object.
    X3DObject GetInterest() const;
};

/// Its parameters "fov" (labelled "Angle"), "fovtype", "proj" (1
/// perspective, 0 orthographic), "aspect", "near" ("Near Plane") and "far"
/// ("Far Plane").
class Camera : public Directed
{
public:
    Camera() = default;
    explicit Camera(const CRef& ref);
};

class OGLLight : public SIObject
{
public:
    using SIObject::SIObject;
    /// 0 point, 1 infinite, 2 spot, 3 another directional kind.
    long GetType() const;
};

/// A light's shader: "color" (with "red", "green", "blue"), "intensity",
/// "atten", "mode", "start", "stop", "spread" and "shadow".
class Shader : public ProjectItem
{
public:
    Shader() = default;
    explicit Shader(const CRef& ref);
};

/// Its parameters "Type" (the OpenGL light type), "LightCone" (described
/// "Light Cone Angle"), "DiffuseContribution" and "SpecularContribution".
class Light : public Directed
{
public:
    Light() = default;
    explicit Light(const CRef& ref);
    OGLLight GetOGLLight() const { return OGLLight(m_ref); }
    CRefArray GetShaders() const;
};

class Model : public X3DObject
{
public:
    Model() = default;
    explicit Model(const CRef& ref);
};

class Null : public X3DObject
{
public:
    Null() = default;
    explicit Null(const CRef& ref);
};
} // namespace XSI
