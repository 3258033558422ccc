// The stand-in XSI's scene: items, their parameters and curves, and the
// SDK's handles over them.
#include "hostsdk/xsi/include/xsi_application.h"
#include "hostsdk/xsi/src/XsiHost.h"

#include <cmath>

namespace xsisim
{
namespace
{
constexpr const wchar_t* kChannels[] = {L"posx", L"posy", L"posz", L"rotx", L"roty",
                                        L"rotz", L"sclx", L"scly", L"sclz"};
constexpr double kDegrees = M_PI / 180.0;

std::unique_ptr<ParameterData> NewParameter(const std::wstring& name, const XSI::CValue& value)
{
    auto parameter = std::make_unique<ParameterData>();
    parameter->name = name;
    parameter->value = value;
    return parameter;
}

ParameterData* FindIn(std::vector<std::unique_ptr<ParameterData>>& list, const std::wstring& name)
{
    for (auto& parameter : list)
        if (parameter->name == name)
            return parameter.get();
    return nullptr;
}

double ValueAt(const ParameterData* parameter, double time)
{
    if (!parameter)
        return 0;
    if (time != DBL_MAX && parameter->curve && !parameter->curve->keys.empty())
    {
        const auto& keys = parameter->curve->keys;
        if (time <= keys.front().first)
            return keys.front().second;
        if (time >= keys.back().first)
            return keys.back().second;
        for (std::size_t i = 1; i < keys.size(); ++i)
            if (time <= keys[i].first)
            {
                const auto& [t0, v0] = keys[i - 1];
                const auto& [t1, v1] = keys[i];
                return v0 + (v1 - v0) * (time - t0) / (t1 - t0);
            }
    }
    return parameter->value.AsDouble();
}

XSI::MATH::CMatrix4 LocalMatrix(Item& item, double time)
{
    auto channel = [&](const wchar_t* name) { return ValueAt(item.Channel(name), time); };
    XSI::MATH::CTransformation transform;
    transform.SetScalingFromValues(channel(L"sclx"), channel(L"scly"), channel(L"sclz"));
    transform.SetRotationFromXYZAnglesValues(
        channel(L"rotx") * kDegrees, channel(L"roty") * kDegrees, channel(L"rotz") * kDegrees);
    transform.SetTranslationFromValues(channel(L"posx"), channel(L"posy"), channel(L"posz"));
    return transform.GetMatrix4();
}

XSI::MATH::CMatrix4 GlobalMatrix(Item& item, double time)
{
    XSI::MATH::CMatrix4 matrix = LocalMatrix(item, time);
    for (Item* above = item.parent; above; above = above->parent)
        matrix.MulInPlace(LocalMatrix(*above, time));
    return matrix;
}

void CollectAnimated(const XSI::CRef& owner, std::vector<std::unique_ptr<ParameterData>>& list,
                     XSI::CParameterRefArray& out)
{
    for (auto& parameter : list)
    {
        if (parameter->curve)
            out.emplace_back(XSI::CRef(owner.Item(), parameter.get()));
        CollectAnimated(owner, parameter->children, out);
    }
}

void Note()
{
    if (Host* host = Host::Current())
        host->NoteCall();
}
} // namespace

ParameterData* ParameterData::Child(const std::wstring& childName)
{
    return FindIn(children, childName);
}

Item::Item()
{
    for (const wchar_t* channel : kChannels)
        kinematics.push_back(NewParameter(channel, XSI::CValue(channel[0] == L's' ? 1.0 : 0.0)));
}

ParameterData* Item::Parameter(const std::wstring& parameterName, bool create)
{
    if (ParameterData* found = FindIn(parameters, parameterName))
        return found;
    if (!create)
        return nullptr;
    parameters.push_back(NewParameter(parameterName, XSI::CValue()));
    return parameters.back().get();
}

ParameterData* Item::Channel(const std::wstring& channel)
{
    return FindIn(kinematics, channel);
}

Item* Item::Add(const std::wstring& childType, const std::wstring& childName)
{
    auto child = std::make_unique<Item>();
    child->type = childType;
    child->name = childName;
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}
} // namespace xsisim

namespace XSI
{
using xsisim::Item;
using xsisim::Note;

CValue::DataType CValue::GetType() const
{
    static constexpr DataType kinds[] = {siEmpty, siInt4, siDouble, siBool, siString, siRef};
    return kinds[m_value.index()];
}

double CValue::AsDouble() const
{
    if (auto* l = std::get_if<long>(&m_value))
        return double(*l);
    if (auto* d = std::get_if<double>(&m_value))
        return *d;
    if (auto* b = std::get_if<bool>(&m_value))
        return *b ? 1.0 : 0.0;
    return 0;
}

long CValue::AsLong() const
{
    return long(AsDouble());
}

CString CValue::GetAsText() const
{
    if (auto* s = std::get_if<CString>(&m_value))
        return *s;
    if (auto* l = std::get_if<long>(&m_value))
        return CString(std::to_wstring(*l));
    if (auto* d = std::get_if<double>(&m_value))
        return CString(std::to_wstring(*d));
    return CString();
}

CRef CValue::AsRef() const
{
    auto* r = std::get_if<CRef>(&m_value);
    return r ? *r : CRef();
}

CString SIObject::GetName() const
{
    Note();
    if (!m_ref.IsValid())
        return CString();
    return m_ref.Parameter() ? CString(m_ref.Parameter()->name) : CString(m_ref.Item()->name);
}

CString SIObject::GetType() const
{
    Note();
    if (!m_ref.IsValid())
        return CString();
    if (m_ref.IsCurve())
        return CString(L"FCurve");
    return m_ref.Parameter() ? CString(L"Parameter") : CString(m_ref.Item()->type);
}

FCurve::FCurve(const CRef& ref)
    : SIObject(ref.IsCurve() && ref.Parameter() && ref.Parameter()->curve ? ref : CRef())
{
}

long FCurve::GetCurveType() const
{
    return IsValid() ? m_ref.Parameter()->curve->kind : 0;
}

CStatus FCurve::SetKeys(const CValueArray& times, const CValueArray& values)
{
    if (!IsValid() || times.size() != values.size())
        return CStatus::InvalidArgument;
    auto& keys = m_ref.Parameter()->curve->keys;
    keys.clear();
    for (std::size_t i = 0; i < times.size(); ++i)
        keys.emplace_back(times[i].AsDouble(), values[i].AsDouble());
    return CStatus::OK;
}

long FCurve::GetNumKeys() const
{
    return IsValid() ? long(m_ref.Parameter()->curve->keys.size()) : 0;
}

double FCurve::GetKeyTime(long index) const
{
    return IsValid() ? m_ref.Parameter()->curve->keys.at(std::size_t(index)).first : 0;
}

double FCurve::GetKeyValue(long index) const
{
    return IsValid() ? m_ref.Parameter()->curve->keys.at(std::size_t(index)).second : 0;
}

double FCurve::Eval(const CTime& time) const
{
    return IsValid() ? xsisim::ValueAt(m_ref.Parameter(), time.GetTime()) : 0;
}

Parameter::Parameter(const CRef& ref) : SIObject(ref.Parameter() && !ref.IsCurve() ? ref : CRef())
{
}

CValue Parameter::GetValue(double time) const
{
    Note();
    if (!IsValid())
        return CValue();
    xsisim::ParameterData* data = m_ref.Parameter();
    if (time != DBL_MAX && data->curve)
        return CValue(xsisim::ValueAt(data, time));
    return data->value;
}

CStatus Parameter::PutValue(const CValue& value)
{
    if (!IsValid())
        return CStatus::Fail;
    m_ref.Parameter()->value = value;
    return CStatus::OK;
}

CRef Parameter::GetSource() const
{
    if (!IsValid() || !m_ref.Parameter()->curve)
        return CRef();
    return CRef(m_ref.Item(), m_ref.Parameter(), true);
}

CStatus Parameter::AddFCurve(siFCurveType type, FCurve& curve)
{
    if (!IsValid())
        return CStatus::Fail;
    m_ref.Parameter()->curve = std::make_unique<xsisim::FCurveData>();
    m_ref.Parameter()->curve->kind = type;
    curve = FCurve(CRef(m_ref.Item(), m_ref.Parameter(), true));
    return CStatus::OK;
}

std::vector<Parameter> Parameter::GetParameters() const
{
    std::vector<Parameter> list;
    if (IsValid())
        for (auto& child : m_ref.Parameter()->children)
            list.emplace_back(CRef(m_ref.Item(), child.get()));
    return list;
}

Parameter Parameter::GetParameter(const CString& name) const
{
    if (!IsValid())
        return Parameter();
    xsisim::ParameterData* child = m_ref.Parameter()->Child(name.Text());
    return child ? Parameter(CRef(m_ref.Item(), child)) : Parameter();
}

Parameter ProjectItem::GetParameter(const CString& name) const
{
    Note();
    if (!IsValid())
        return Parameter();
    xsisim::ParameterData* found = m_ref.Item()->Parameter(name.Text());
    return found ? Parameter(CRef(m_ref.Item(), found)) : Parameter();
}

CValue ProjectItem::GetParameterValue(const CString& name, double time) const
{
    return GetParameter(name).GetValue(time);
}

CParameterRefArray ProjectItem::GetAnimatedParameters(siSourceType, bool) const
{
    Note();
    CParameterRefArray list;
    if (!IsValid())
        return list;
    xsisim::CollectAnimated(m_ref, m_ref.Item()->parameters, list);
    xsisim::CollectAnimated(m_ref, m_ref.Item()->kinematics, list);
    return list;
}

Property::Property(const CRef& ref)
    : ProjectItem(ref.IsValid() && !ref.Parameter() && ref.Item()->type == L"#property" ? ref
                                                                                        : CRef())
{
}

MATH::CTransformation KinematicState::GetTransform(double time) const
{
    Note();
    MATH::CTransformation transform;
    if (IsValid())
        transform.SetMatrix4(m_global ? xsisim::GlobalMatrix(*m_ref.Item(), time)
                                      : xsisim::LocalMatrix(*m_ref.Item(), time));
    return transform;
}

Parameter KinematicState::GetParameter(const CString& name) const
{
    Note();
    if (!IsValid())
        return Parameter();
    xsisim::ParameterData* channel = m_ref.Item()->Channel(name.Text());
    return channel ? Parameter(CRef(m_ref.Item(), channel)) : Parameter();
}

PolygonMesh::PolygonMesh(const CRef& ref)
    : Geometry(ref.IsValid() && ref.Item()->type == L"polymsh" ? ref : CRef())
{
}

CStatus PolygonMesh::Set(const MATH::CVector3Array& vertices, const CLongArray& polygons)
{
    Note();
    if (!IsValid())
        return CStatus::Fail;
    m_ref.Item()->vertices = vertices;
    m_ref.Item()->polygons = polygons;
    return CStatus::OK;
}

void PolygonMesh::Get(MATH::CVector3Array& vertices, CLongArray& polygons) const
{
    vertices = IsValid() ? m_ref.Item()->vertices : MATH::CVector3Array();
    polygons = IsValid() ? m_ref.Item()->polygons : CLongArray();
}

NurbsSurfaceMesh::NurbsSurfaceMesh(const CRef& ref)
    : Geometry(ref.IsValid() && ref.Item()->type == L"surfmsh" ? ref : CRef())
{
}

long NurbsSurfaceMesh::GetSurfaceCount() const
{
    return IsValid() ? long(m_ref.Item()->surfaces.size()) : 0;
}

MATH::CVector4Array NurbsSurfaceMesh::GetControlPoints(long surface) const
{
    if (!IsValid() || surface < 0 || surface >= GetSurfaceCount())
        return {};
    return m_ref.Item()->surfaces[std::size_t(surface)];
}

Geometry Primitive::GetGeometry(double) const
{
    Note();
    return Geometry(m_ref);
}

X3DObject::X3DObject(const CRef& ref) : ProjectItem(ref.Parameter() ? CRef() : ref) {}

CRefArray X3DObject::GetChildren() const
{
    Note();
    CRefArray list;
    if (IsValid())
        for (auto& child : m_ref.Item()->children)
            list.emplace_back(child.get());
    return list;
}

X3DObject X3DObject::GetParent() const
{
    return IsValid() && m_ref.Item()->parent ? X3DObject(CRef(m_ref.Item()->parent)) : X3DObject();
}

Primitive X3DObject::GetActivePrimitive() const
{
    return Primitive(m_ref);
}

CStatus X3DObject::AddPolygonMesh(const MATH::CVector3Array& vertices, const CLongArray& polygons,
                                  const CString& name, X3DObject& object) const
{
    Note();
    if (!IsValid())
        return CStatus::Fail;
    Item* mesh = m_ref.Item()->Add(L"polymsh", name.Text());
    mesh->vertices = vertices;
    mesh->polygons = polygons;
    object = X3DObject(CRef(mesh));
    return CStatus::OK;
}

CStatus X3DObject::AddNull(const CString& name, X3DObject& object) const
{
    Note();
    if (!IsValid())
        return CStatus::Fail;
    object = X3DObject(CRef(m_ref.Item()->Add(L"null", name.Text())));
    return CStatus::OK;
}

Camera::Camera(const CRef& ref)
    : X3DObject(ref.IsValid() && ref.Item()->type == L"camera" ? ref : CRef())
{
}

Light::Light(const CRef& ref)
    : X3DObject(ref.IsValid() && ref.Item()->type == L"light" ? ref : CRef())
{
}

long OGLLight::GetType() const
{
    Note();
    return IsValid() ? m_ref.Item()->oglLightType : 0;
}

Property Project::GetProperty(const CString& name) const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    if (!host || name.Text() != L"PlayControl" || !host->PlayControl())
        return Property();
    return Property(CRef(host->PlayControl()));
}

CStatus Application::LogMessage(const CString& text, siSeverity severity) const
{
    xsisim::Host* host = xsisim::Host::Current();
    if (!host)
        return CStatus::Fail;
    std::string narrow;
    for (wchar_t c : text.Text())
        narrow += char(c);
    host->Log(narrow, severity);
    return CStatus::OK;
}

CStatus Application::ExecuteCommand(const CString& name, const CValueArray& arguments,
                                    CValue& result) const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    return host ? host->Run(name.Text(), arguments, result) : CStatus(CStatus::Fail);
}

Model Application::GetActiveSceneRoot() const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    return host ? Model(CRef(&host->Root())) : Model();
}

Project Application::GetActiveProject() const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    return host ? Project(CRef(&host->Root())) : Project();
}
} // namespace XSI
