// The stand-in XSI's scene: items, their parameters and curves, and the
// SDK's handles over them.
#include "hostsdk/xsi/include/xsi_application.h"
#include "hostsdk/xsi/src/XsiHost.h"

#include <algorithm>
#include <cmath>

namespace xsisim
{
namespace
{
// Item's constructor makes one parameter for each of these, and LocalMatrix looks them up by the
// same spelling. The first letter matters: names starting with "s" begin at 1, the others at 0.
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

// Returns the first match, or null. The list owns the parameter; since it holds pointers, the
// result stays valid when the list grows.
ParameterData* FindIn(std::vector<std::unique_ptr<ParameterData>>& list, const std::wstring& name)
{
    for (auto& parameter : list)
        if (parameter->name == name)
            return parameter.get();
    return nullptr;
}

// A time of DBL_MAX means "no time" and gives the stored value, as does a curve without keys.
// Otherwise the curve is linear between keys, whatever its kind, and constant beyond both ends.
// Keys (1, 0) and (5, 8) give 2 at time 2.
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
                // This is the first key not before the time, so the key at i - 1 lies strictly
                // before it; t1 - t0 is above zero even where two keys share a time.
                const auto& [t0, v0] = keys[i - 1];
                const auto& [t1, v1] = keys[i];
                return v0 + (v1 - v0) * (time - t0) / (t1 - t0);
            }
    }
    return parameter->value.AsDouble();
}

// The channels hold degrees, the transformation takes radians. GetMatrix4 fixes the order,
// scaling, rotation, then translation, so the order of the setters here does not matter.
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
    // Each step multiplies the parent's matrix on the right, so a point passes through its own
    // item first and the topmost item last. Swapping the factors would apply the parents' moves in
    // the child's space.
    for (Item* above = item.parent; above; above = above->parent)
        matrix.MulInPlace(LocalMatrix(*above, time));
    return matrix;
}

void CollectAnimated(const XSI::CRef& owner, std::vector<std::unique_ptr<ParameterData>>& list,
                     XSI::CParameterRefArray& out)
{
    // A parameter comes before its children, and the children are searched even when it has no
    // curve itself. The references name the owner's item, so the owner must be the item that holds
    // the list.
    for (auto& parameter : list)
    {
        if (parameter->curve)
            out.emplace_back(XSI::CRef(owner.Item(), parameter.get()));
        CollectAnimated(owner, parameter->children, out);
    }
}

// Tells the current host, if there is one, of an SDK call. Methods that use other noting methods
// report more than once: GetFullName on a parameter notes itself and then GetName.
void Note()
{
    if (Host* host = Host::Current())
        host->NoteCall();
}

/// Where each polygon's count stands in the mesh's polygon list.
std::vector<std::size_t> PolygonStarts(const Item& mesh)
{
    // The list {3, 0, 1, 2, 4, 0, 1, 2, 3} gives starts 0 and 4. A negative count ends the walk,
    // since the next start could not be found from it.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < mesh.polygons.size(); at += std::size_t(mesh.polygons[at]) + 1)
    {
        if (mesh.polygons[at] < 0)
            break;
        starts.push_back(at);
    }
    return starts;
}

// An index the mesh does not have gives a default vector instead of reading outside the list.
XSI::MATH::CVector3 VertexAt(const Item& mesh, long index)
{
    if (index < 0 || std::size_t(index) >= mesh.vertices.size())
        return XSI::MATH::CVector3();
    return mesh.vertices[std::size_t(index)];
}
} // namespace

// ValueAt and GlobalMatrix are local to this file; this function and the next offer them to the
// renderer.
double ParameterValueAt(const ParameterData* parameter, double time)
{
    return ValueAt(parameter, time);
}

XSI::MATH::CMatrix4 GlobalTransform(Item& item, double time)
{
    return GlobalMatrix(item, time);
}

ParameterData* ParameterData::Child(const std::wstring& childName)
{
    return FindIn(children, childName);
}

Item::Item()
{
    for (const wchar_t* channel : kChannels)
        kinematics.push_back(NewParameter(channel, XSI::CValue(channel[0] == L's' ? 1.0 : 0.0)));
}

// Looks by name among the item's own parameters, not its channels. Without create a missing one
// gives null; with it an empty parameter is added and returned.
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

// This item owns the child, and the returned pointer is valid as long as the child stays in the
// list. Names are not checked, so siblings may share one.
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

// Reads the deleted flag through the pointer, so an item must stay allocated, flagged as deleted,
// while handles to it are in use.
bool CRef::IsValid() const
{
    return m_item != nullptr && !m_item->deleted;
}

CValue::DataType CValue::GetType() const
{
    // Indexed by the alternative the variant holds, so this list must keep the order of m_value's
    // types; a type added there needs an entry at the same place.
    static constexpr DataType kinds[] = {siEmpty, siInt4, siDouble, siBool, siString, siRef};
    return kinds[m_value.index()];
}

// Text is not parsed: it gives 0, like a reference or an empty value.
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

// Goes through double and cuts towards zero, so 2.9 gives 2 and -2.9 gives -2.
long CValue::AsLong() const
{
    return long(AsDouble());
}

// Doubles are written with six decimals, 1.0 as "1.000000". Booleans, references and empty values
// give empty text.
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
    // A parameter shows its label if it has one, else its name; lookups that compare names alone
    // may not find what is returned here.
    if (const xsisim::ParameterData* parameter = m_ref.Parameter())
        return CString(parameter->label.empty() ? parameter->name : parameter->label);
    return CString(m_ref.Item()->name);
}

CString SIObject::GetFullName() const
{
    Note();
    if (!m_ref.IsValid() || m_ref.Parameter())
        return GetName();
    std::wstring name = m_ref.Item()->name;
    // Puts the names of the models above in front and skips other parents. The walk stops at the
    // item without a parent, so the scene's root is left out: mesh M in model B in model A is
    // "A.B.M".
    for (const Item* above = m_ref.Item()->parent; above && above->parent; above = above->parent)
        if (above->type == L"#model")
            name = above->name + L"." + name;
    return CString(name);
}

CString SIObject::GetType() const
{
    Note();
    if (!m_ref.IsValid())
        return CString();
    // Tested before the parameter, because a curve's reference also carries the parameter it
    // drives.
    if (m_ref.IsCurve())
        return CString(L"FCurve");
    return m_ref.Parameter() ? CString(L"Parameter") : CString(m_ref.Item()->type);
}

// A reference that is not to an existing curve becomes an empty one, so the methods below need
// just IsValid before they follow the curve pointer.
FCurve::FCurve(const CRef& ref)
    : SIObject(ref.IsCurve() && ref.Parameter() && ref.Parameter()->curve ? ref : CRef())
{
}

long FCurve::GetCurveType() const
{
    return IsValid() ? m_ref.Parameter()->curve->kind : 0;
}

// Replaces all keys. They are stored in the order given, and ValueAt and AddKey search them as
// ascending, so the times must come sorted. Lists of unequal length are refused before the old
// keys are cleared.
CStatus FCurve::SetKeys(const CValueArray& times, const CValueArray& values, bool)
{
    Note();
    if (!IsValid() || times.size() != values.size())
        return CStatus::InvalidArgument;
    auto& keys = m_ref.Parameter()->curve->keys;
    keys.clear();
    for (std::size_t i = 0; i < times.size(); ++i)
        keys.emplace_back(times[i].AsDouble(), values[i].AsDouble());
    return CStatus::OK;
}

CStatus FCurve::AddKey(const CTime& time, const CValue& value, long, double, double, double, double,
                       double, bool)
{
    Note();
    if (!IsValid())
        return CStatus::Fail;
    auto& keys = m_ref.Parameter()->curve->keys;
    // Finds the first key at or after the time, so inserting there keeps the keys in order. A key
    // at exactly that time gets the new value instead of a double.
    const auto at = std::lower_bound(keys.begin(), keys.end(), time.GetTime(),
                                     [](const auto& key, double t) { return key.first < t; });
    if (at != keys.end() && at->first == time.GetTime())
        at->second = value.AsDouble();
    else
        keys.insert(at, {time.GetTime(), value.AsDouble()});
    return CStatus::OK;
}

long FCurve::GetNumKeys() const
{
    return IsValid() ? long(m_ref.Parameter()->curve->keys.size()) : 0;
}

double FCurve::GetKeyTime(long index) const
{
    // On a valid curve, an index outside the keys, negative ones included, makes at() throw
    // std::out_of_range; it is not answered with 0.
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

// The counterpart of FCurve's constructor: a reference to a curve is refused here, though it
// carries a parameter too.
Parameter::Parameter(const CRef& ref) : SIObject(ref.Parameter() && !ref.IsCurve() ? ref : CRef())
{
}

CValue Parameter::GetValue(double time) const
{
    Note();
    if (!IsValid())
        return CValue();
    xsisim::ParameterData* data = m_ref.Parameter();
    // With a time and a curve the result is a double. Otherwise the stored value comes back in its
    // own type, so text and booleans survive.
    if (time != DBL_MAX && data->curve)
        return CValue(xsisim::ValueAt(data, time));
    return data->value;
}

// Sets the stored value and leaves a curve in place, so reads at a given time still follow its
// keys.
CStatus Parameter::PutValue(const CValue& value) const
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

// Puts a new, empty curve in place of an old one, whose keys are lost. Handles reach the curve
// through the parameter, so earlier FCurve handles to it now work on the new one.
CStatus Parameter::AddFCurve(siFCurveType type, FCurve& curve) const
{
    if (!IsValid())
        return CStatus::Fail;
    m_ref.Parameter()->curve = std::make_unique<xsisim::FCurveData>();
    m_ref.Parameter()->curve->kind = type;
    curve = FCurve(CRef(m_ref.Item(), m_ref.Parameter(), true));
    return CStatus::OK;
}

// Tests name, label and description together for one parameter after the other, so a label match
// early in the list wins over a name match further on.
Parameter CParameterRefArray::GetItem(const CString& name) const
{
    for (const Parameter& parameter : *this)
    {
        const xsisim::ParameterData* data = parameter.GetRef().Parameter();
        if (data && (data->name == name.Text() || data->label == name.Text() ||
                     data->description == name.Text()))
            return parameter;
    }
    return Parameter();
}

CParameterRefArray Parameter::GetParameters() const
{
    CParameterRefArray list;
    if (IsValid())
        for (auto& child : m_ref.Parameter()->children)
            list.emplace_back(CRef(m_ref.Item(), child.get()));
    return list;
}

// Searches the direct children by name alone, not by label or description.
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

// An absent parameter gives an invalid handle, whose GetValue returns an empty value, so the
// caller needs no check in between.
CValue ProjectItem::GetParameterValue(const CString& name, double time) const
{
    return GetParameter(name).GetValue(time);
}

// Lists the item's own parameters first and its transform channels after them. Nested children are
// left out and are reached through Parameter::GetParameters.
CParameterRefArray ProjectItem::GetParameters() const
{
    Note();
    CParameterRefArray list;
    if (!IsValid())
        return list;
    for (auto& parameter : m_ref.Item()->parameters)
        list.emplace_back(CRef(m_ref.Item(), parameter.get()));
    for (auto& channel : m_ref.Item()->kinematics)
        list.emplace_back(CRef(m_ref.Item(), channel.get()));
    return list;
}

// Both arguments are ignored. Besides the item's own parameters and channels, those of its shaders
// are gathered, with references that name the shader and not this item as their owner.
CParameterRefArray ProjectItem::GetAnimatedParameters(siSourceType, bool) const
{
    Note();
    CParameterRefArray list;
    if (!IsValid())
        return list;
    xsisim::CollectAnimated(m_ref, m_ref.Item()->parameters, list);
    xsisim::CollectAnimated(m_ref, m_ref.Item()->kinematics, list);
    for (auto& shader : m_ref.Item()->shaders)
        xsisim::CollectAnimated(CRef(shader.get()), shader->parameters, list);
    return list;
}

// Like the other typed handles below, it keeps the reference only if the item has the right type
// and otherwise becomes empty. Callers can thus convert first and ask IsValid afterwards.
Property::Property(const CRef& ref)
    : ProjectItem(ref.IsValid() && !ref.Parameter() && ref.Item()->type == L"#property" ? ref
                                                                                        : CRef())
{
}

MATH::CTransformation KinematicState::GetTransform(double time) const
{
    Note();
    MATH::CTransformation transform;
    // The matrix is split again by SetMatrix4, so a negative scale comes back as a positive one
    // with the mirroring in the rotation.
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

MATH::CVector3 Point::GetPosition() const
{
    Note();
    return IsValid() ? xsisim::VertexAt(*m_ref.Item(), m_index) : MATH::CVector3();
}

// m_index is the polygon's number, not its place in the list, so the starts are worked out first.
// The corners carry vertex indices in outline order.
CVertexRefArray PolygonFace::GetVertices() const
{
    Note();
    CVertexRefArray corners;
    if (!IsValid())
        return corners;
    const Item& mesh = *m_ref.Item();
    const std::vector<std::size_t> starts = xsisim::PolygonStarts(mesh);
    if (m_index < 0 || std::size_t(m_index) >= starts.size())
        return corners;
    const std::size_t at = starts[std::size_t(m_index)];
    for (long k = 1; k <= mesh.polygons[at]; ++k)
        corners.emplace_back(m_ref, mesh.polygons[at + std::size_t(k)]);
    return corners;
}

MATH::CVector3Array CPolygonFaceRefArray::GetNormalArray() const
{
    Note();
    MATH::CVector3Array normals;
    for (const PolygonFace& polygon : *this)
    {
        // Newell's normal of the outline.
        const CVertexRefArray corners = polygon.GetVertices();
        MATH::CVector3 normal;
        for (std::size_t i = 0; i < corners.size(); ++i)
        {
            const MATH::CVector3 a = corners[i].GetPosition();
            const MATH::CVector3 b = corners[(i + 1) % corners.size()].GetPosition();
            // The sum is a vector along the normal, twice the outline's area long, and also holds
            // for concave or slightly bent polygons. The square (0,0), (1,0), (1,1), (0,1) in the
            // XY plane sums to (0, 0, 2), which is normalized to +Z.
            normal.AddInPlace(MATH::CVector3((a.GetY() - b.GetY()) * (a.GetZ() + b.GetZ()),
                                             (a.GetZ() - b.GetZ()) * (a.GetX() + b.GetX()),
                                             (a.GetX() - b.GetX()) * (a.GetY() + b.GetY())));
        }
        // The status is ignored on purpose of the array's length: an outline without area keeps
        // its zero vector, so normals stay in step with the polygons.
        normal.NormalizeInPlace();
        normals.push_back(normal);
    }
    return normals;
}

// Numbers the corners through all polygons instead of naming vertices: a triangle and a quad give
// {3, 0, 1, 2, 4, 3, 4, 5, 6}. Corners that share a vertex have different numbers.
CLongArray CPolygonFaceRefArray::GetPolygonNodePolygonFaceIndexArray() const
{
    Note();
    CLongArray nodes;
    long next = 0;
    for (const PolygonFace& polygon : *this)
    {
        const long count = long(polygon.GetVertices().size());
        nodes.push_back(count);
        for (long k = 0; k < count; ++k)
            nodes.push_back(next++);
    }
    return nodes;
}

CPolygonFaceRefArray PolygonMesh::GetPolygons() const
{
    Note();
    CPolygonFaceRefArray polygons;
    if (IsValid())
        for (std::size_t i = 0; i < xsisim::PolygonStarts(*m_ref.Item()).size(); ++i)
            polygons.emplace_back(m_ref, long(i));
    return polygons;
}

namespace
{
/// As XSI: every polygon, its count of at least three and then its
/// vertices, names vertices the mesh has, and the array ends with one.
bool PolygonsFit(const MATH::CVector3Array& vertices, const CLongArray& polygons)
{
    constexpr long kFewestCorners = 3;
    const long count = long(vertices.size());
    for (std::size_t at = 0; at < polygons.size();)
    {
        const long corners = polygons[at++];
        // After the count is read, at is no more than the size, so the subtraction cannot wrap.
        // {4, 0, 1, 2} fails because 4 corners exceed the 3 entries left. An empty list passes.
        if (corners < kFewestCorners || std::size_t(corners) > polygons.size() - at)
            return false;
        for (long k = 0; k < corners; ++k, ++at)
            if (polygons[at] < 0 || polygons[at] >= count)
                return false;
    }
    return true;
}
} // namespace

// The lists are checked before either is stored, so a refused call leaves the mesh as it was.
// Accepted lists keep the walks over the polygons within bounds.
CStatus PolygonMesh::Set(const MATH::CVector3Array& vertices, const CLongArray& polygons)
{
    Note();
    if (!IsValid() || !PolygonsFit(vertices, polygons))
        return CStatus::Fail;
    m_ref.Item()->vertices = vertices;
    m_ref.Item()->polygons = polygons;
    return CStatus::OK;
}

// An invalid handle empties both arrays, so nothing from the caller's earlier use remains.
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

// The time is ignored. The geometry is the same item under another handle, and PolygonMesh or
// NurbsSurfaceMesh checks the type when made from it.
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
    // Children flagged as deleted are listed too; their references answer IsValid with false.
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
    xsisim::Host* host = xsisim::Host::Current();
    // All checks come before Add, so a failure changes neither the scene nor the object. Here a
    // missing host does not prevent creation, whereas AddCamera and AddLight need one.
    if (!IsValid() || (host && host->RefusesCreating()) || !PolygonsFit(vertices, polygons))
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
    xsisim::Host* host = xsisim::Host::Current();
    if (!IsValid() || (host && host->RefusesCreating()))
        return CStatus::Fail;
    object = X3DObject(CRef(m_ref.Item()->Add(L"null", name.Text())));
    return CStatus::OK;
}

CStatus X3DObject::AddModel(const CRefArray&, const CString& name, Model& model) const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    if (!IsValid() || (host && host->RefusesCreating()))
        return CStatus::Fail;
    model = Model(CRef(m_ref.Item()->Add(L"#model", name.Text())));
    return CStatus::OK;
}

CStatus X3DObject::AddCamera(const CString& preset, const CString& name, Camera& camera) const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    // The host builds the camera from the preset; a null from it, like a missing host, becomes
    // Fail and leaves the caller's handle alone.
    Item* made =
        IsValid() && host ? host->AddCamera(*m_ref.Item(), preset.Text(), name.Text()) : nullptr;
    if (!made)
        return CStatus::Fail;
    camera = Camera(CRef(made));
    return CStatus::OK;
}

CStatus X3DObject::AddLight(const CString& preset, bool interest, const CString& name,
                            Light& light) const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    Item* made = IsValid() && host
                     ? host->AddLight(*m_ref.Item(), preset.Text(), interest, name.Text())
                     : nullptr;
    if (!made)
        return CStatus::Fail;
    light = Light(CRef(made));
    return CStatus::OK;
}

// An object without an interest gives an invalid handle, not a failure, so callers test the result
// with IsValid.
X3DObject Directed::GetInterest() const
{
    Note();
    if (!IsValid() || !m_ref.Item()->interest)
        return X3DObject();
    return X3DObject(CRef(m_ref.Item()->interest));
}

Shader::Shader(const CRef& ref)
    : ProjectItem(ref.IsValid() && !ref.Parameter() && ref.Item()->type == L"Shader" ? ref : CRef())
{
}

CRefArray Light::GetShaders() const
{
    Note();
    CRefArray list;
    if (IsValid())
        for (auto& shader : m_ref.Item()->shaders)
            list.emplace_back(shader.get());
    return list;
}

Model::Model(const CRef& ref)
    : X3DObject(ref.IsValid() && !ref.Parameter() && ref.Item()->type == L"#model" ? ref : CRef())
{
}

Null::Null(const CRef& ref)
    : X3DObject(ref.IsValid() && !ref.Parameter() && ref.Item()->type == L"null" ? ref : CRef())
{
}

Camera::Camera(const CRef& ref)
    : Directed(ref.IsValid() && ref.Item()->type == L"camera" ? ref : CRef())
{
}

Light::Light(const CRef& ref)
    : Directed(ref.IsValid() && ref.Item()->type == L"light" ? ref : CRef())
{
}

long OGLLight::GetType() const
{
    Note();
    if (!IsValid())
        return 0;
    // A light made by XSI says its type in its parameter "Type".
    const xsisim::ParameterData* type = m_ref.Item()->Parameter(L"Type");
    return type ? type->value.AsLong() : m_ref.Item()->oglLightType;
}

// "PlayControl" is the one property known here. Other names, or a host without it, give an invalid
// handle.
Property Project::GetProperty(const CString& name) const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    if (!host || name.Text() != L"PlayControl" || !host->PlayControl())
        return Property();
    return Property(CRef(host->PlayControl()));
}

// Does not call Note, so logging is not reported to the host as an SDK call. Characters are cut to
// char one by one.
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

// The project stands on the same root item as the scene root, so it is valid exactly when that is.
Project Application::GetActiveProject() const
{
    Note();
    xsisim::Host* host = xsisim::Host::Current();
    return host ? Project(CRef(&host->Root())) : Project();
}
} // namespace XSI
