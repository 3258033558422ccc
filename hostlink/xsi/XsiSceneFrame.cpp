// What the handlers share of XSI's scene: names, name paths, animation,
// matrices over the play range, bounding boxes and the installation folder.
#include "hostlink/client/LinkValues.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"
#include "hostsdk/xsi/include/xsi_automation.h"

#include <algorithm>
#include <cfloat>

namespace
{
constexpr const char* kWcsMatrix = "WCSMatrix";

/// Replaces the first `from` at or after `start`; its place, or npos.
std::size_t ReplaceFirst(std::string& name, char from, char to, std::size_t start = 0)
{
    // Returns the place so that DecodeXsiName can continue its search behind it.
    const std::size_t at = name.find(from, start);
    if (at != std::string::npos)
        name[at] = to;
    return at;
}

// Any other space gives an empty state. Callers here pass -1 for it when their `space` pointer is
// null.
XSI::KinematicState StateOf(const XSI::X3DObject& object, int space)
{
    XSI::Kinematics kinematics = object.GetKinematics();
    if (space == 0)
        return kinematics.GetLocal();
    if (space == 1)
        return kinematics.GetGlobal();
    return XSI::KinematicState();
}

/// The corners of the unit cube, three vertices each, and two triangles a
/// face (x = 0, z = 1, x = 1, z = 0, y = 0, y = 1).
void UnitCube(XSI::MATH::CVector3Array& vertices, XSI::CLongArray& polygons)
{
    // Corner i has the coordinates of its binary digits: corner 5 is 101, so x = 1, y = 0, z = 1.
    constexpr int kCorners[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1},
                                    {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    // Vertex v sits at corner v / 3. The first triangle 0, 4, 9 thus joins corners 0, 1 and 3,
    // which all have x = 0.
    constexpr long kTriangles[12][3] = {{0, 4, 9},    {0, 9, 7},    {3, 16, 21}, {3, 21, 10},
                                        {15, 13, 18}, {15, 18, 22}, {12, 1, 6},  {12, 6, 19},
                                        {14, 17, 5},  {14, 5, 2},   {8, 11, 23}, {8, 23, 20}};
    vertices.clear();
    polygons.clear();
    // Three copies of each corner let the faces meeting there use separate vertices.
    for (int i = 0; i < 24; ++i)
    {
        const int* corner = kCorners[i / 3];
        vertices.emplace_back(corner[0], corner[1], corner[2]);
    }
    for (const auto& triangle : kTriangles)
    {
        // Each polygon is its vertex count followed by the indices, so twelve triangles take 48
        // entries. GrowBoundsByPolygonMeshes walks the same layout.
        polygons.push_back(3);
        polygons.insert(polygons.end(), triangle, triangle + 3);
    }
}
} // namespace

// Turns a bracketed tag into hyphens: "[u1] Box" becomes "-u1--Box". A name without '[' is left
// alone, spaces included, and the space is replaced only once both brackets were found.
void EncodeXsiName(std::string& name)
{
    if (ReplaceFirst(name, '[', '-') == std::string::npos)
        return;
    if (ReplaceFirst(name, ']', '-') == std::string::npos)
        return;
    ReplaceFirst(name, ' ', '-');
}

// Reverses EncodeXsiName by reading the first three hyphens as '[', ']' and ' ', each searched
// behind the last: "-u1--Box" becomes "[u1] Box". It can't tell where a hyphen came from, so "a-b"
// becomes "a[b".
void DecodeXsiName(std::string& name)
{
    const std::size_t open = ReplaceFirst(name, '-', '[');
    if (open == std::string::npos)
        return;
    const std::size_t close = ReplaceFirst(name, '-', ']', open + 1);
    if (close == std::string::npos)
        return;
    ReplaceFirst(name, '-', ' ', close + 1);
}

// Each step looks only at direct children, under the encoded form of the path's next name, and
// never backs up to try a namesake. `path` is a copy because it is shortened on the way down. An
// empty path means the root itself.
bool XsiLink::FindObjectByPath(const XSI::X3DObject& root, comm::CNameList path,
                               XSI::X3DObject& object)
{
    if (path.names.empty())
    {
        object = root;
        return true;
    }
    std::string first = path.names.front();
    EncodeXsiName(first);
    XSI::X3DObject match;
    for (const XSI::CRef& child : root.GetChildren())
    {
        XSI::X3DObject candidate(child);
        if (FromHostString(candidate.GetName()) == first)
            match = candidate; // the last of that name wins
    }
    if (!match.IsValid())
        return false;
    path.names.erase(path.names.begin());
    if (path.names.empty())
    {
        object = match;
        return true;
    }
    return FindObjectByPath(match, path, object);
}

// The suffix is glued to the object's name to address one parameter. The answer is true whatever
// the command reports.
bool XsiLink::RemoveAnimation(const XSI::X3DObject& object, const XSI::CString& suffix)
{
    XSI::CValue unused;
    const XSI::CValueArray arguments{XSI::CValue(object.GetName() + suffix),
                                     XSI::CValue(PlayRangeStart())};
    XSI::Application().ExecuteCommand(L"RemoveAnimation", arguments, unused);
    return true;
}

// Samples one matrix per frame of the play range, both ends included.
void XsiLink::SampleCameraMatrix(const XSI::X3DObject& object, const int* space,
                                 comm::SceneObjectParam& matrix)
{
    const XSI::KinematicState state = StateOf(object, space ? *space : -1);
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        comm::uniMatrix3D link;
        ToLinkMatrix(state.GetTransform(f).GetMatrix4(), link, AxisChange::kWorldOnly);
        hostlink::SetKeyIfChanged(matrix, std::int32_t(f), comm::MultiValue::OfMatrix(link));
    }
}

bool XsiLink::DefineBoundingBoxFromNurbs(comm::CSceneObjectNode& node, const int* space,
                                         const XSI::X3DObject& object)
{
    if (object.GetType().Text() != L"surfmsh")
        return false;
    XSI::NurbsSurfaceMesh mesh(object.GetActivePrimitive().GetGeometry(DBL_MAX));
    // The limits start inside out, so the first point sets both.
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool any = false;
    for (long s = 0; s < mesh.GetSurfaceCount(); ++s)
        for (const XSI::MATH::CVector4& point : mesh.GetControlPoints(s))
        {
            const double p[3] = {point.GetX(), point.GetY(), point.GetZ()};
            for (int k = 0; k < 3; ++k)
            {
                low[k] = std::min(low[k], p[k]);
                high[k] = std::max(high[k], p[k]);
            }
            any = true;
        }
    if (!any)
        std::fill(low, low + 3, 0.0), std::fill(high, high + 3, 0.0); // a box of size 0
    // Maps the unit cube onto the box. Limits of (-1, 0, 2) and (3, 2, 5) give a scaling of (4, 2,
    // 3) and a translation of (-1, 0, 2), which takes corner (1, 1, 1) to (3, 2, 5).
    XSI::MATH::CTransformation box;
    box.SetScalingFromValues(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
    box.SetTranslationFromValues(low[0], low[1], low[2]);
    const XSI::MATH::CMatrix4 b = box.GetMatrix4();
    SampleTransform(object, space ? *space : -1, node.desc.Block().Param(kWcsMatrix), &b);
    return true;
}

// The mesh is a unit cube in both cases; size and place come from the node's matrix. With `create`
// zero, `object` must already be a polygon mesh, and its geometry is replaced in place.
bool XsiLink::MakeBoundingBoxMesh(const XSI::X3DObject& parent, const comm::CSceneObjectNode& node,
                                  unsigned char create, XSI::X3DObject& object)
{
    const XSI::CString name = ToHostString(node.desc.Name());
    XSI::MATH::CVector3Array vertices;
    XSI::CLongArray polygons;
    UnitCube(vertices, polygons);
    if (create)
        parent.AddPolygonMesh(vertices, polygons, name, object);
    else
        XSI::PolygonMesh(object.GetActivePrimitive().GetGeometry(DBL_MAX)).Set(vertices, polygons);
    WriteKinematics(object, hostlink::ParameterByName(node.desc.Block(), kWcsMatrix));
    return true;
}

// Any failure gives an empty string. COM must be initialised on the calling thread.
XSI::CString HostInstallFolder()
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(L"XSI.Application", &clsid)))
        return XSI::CString();
    XSI::XSIApplication* application = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, XSI::IID_XSIApplication,
                                reinterpret_cast<void**>(&application))))
        return XSI::CString();
    BSTR path = nullptr;
    XSI::CString folder;
    if (SUCCEEDED(application->get_InstallationPath(XSI::siFactoryPath, &path)) && path)
        folder = XSI::CString(std::wstring(path, SysStringLen(path)));
    // Reached on failure as well, because SysFreeString accepts null.
    SysFreeString(path);
    application->Release();
    return folder;
}
