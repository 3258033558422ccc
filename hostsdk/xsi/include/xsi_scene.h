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

class SIObject
{
public:
    SIObject() = default;
    explicit SIObject(const CRef& ref) : m_ref(ref) {}
    bool IsValid() const { return m_ref.IsValid(); }
    CRef GetRef() const { return m_ref; }
    operator CRef() const { return m_ref; }
    CString GetName() const;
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
    CStatus SetKeys(const CValueArray& times, const CValueArray& values);
    long GetNumKeys() const;
    double GetKeyTime(long index) const;
    double GetKeyValue(long index) const;
    /// The value at a frame: the keys' line between them, the first or the
    /// last key outside them.
    double Eval(const CTime& time) const;
};

class Parameter : public SIObject
{
public:
    Parameter() = default;
    explicit Parameter(const CRef& ref);
    /// DBL_MAX: the value it holds; another time: its function curve there,
    /// when it has one.
    CValue GetValue(double time = DBL_MAX) const;
    CStatus PutValue(const CValue& value);
    /// Its function curve, or an invalid reference.
    CRef GetSource() const;
    CStatus AddFCurve(siFCurveType type, FCurve& curve);
    std::vector<Parameter> GetParameters() const;
    Parameter GetParameter(const CString& name) const;
};
using CParameterRefArray = std::vector<Parameter>;

class ProjectItem : public SIObject
{
public:
    using SIObject::SIObject;
    Parameter GetParameter(const CString& name) const;
    CValue GetParameterValue(const CString& name, double time = DBL_MAX) const;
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

class PolygonMesh : public Geometry
{
public:
    PolygonMesh() = default;
    explicit PolygonMesh(const CRef& ref);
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
};

class Camera : public X3DObject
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

class Light : public X3DObject
{
public:
    Light() = default;
    explicit Light(const CRef& ref);
    OGLLight GetOGLLight() const { return OGLLight(m_ref); }
};

class Model : public X3DObject
{
public:
    using X3DObject::X3DObject;
};
} // namespace XSI
