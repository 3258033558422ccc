// Get Object: one XSI object, and on request what lies below it, as the
// link's descriptions: nulls with their matrix, meshes as triangles,
// NURBS surfaces as boxes, cameras and lights with their parameters.
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

#include "platform/opengl.h"

#include <cfloat>
#include <cstdint>

namespace
{
constexpr const char* kWcsMatrix = "WCSMatrix";

/// The three ids of the triangle being emitted, and where they go.
struct TriangleCollector
{
    std::vector<comm::uniTriangle>* triangles;
    // Grows in step with triangles: entry i is the normal of triangle i.
    std::vector<comm::uniPoint3D>* normals;
    comm::uniPoint3D normal;
    comm::uniTriangle ids;
    int count = 0;
};

void CALLBACK TessBegin(GLenum, void* collector)
{
    // GLU may open several primitives for one polygon, so each one starts with an empty triangle.
    static_cast<TriangleCollector*>(collector)->count = 0;
}

// The vertex pointer is no address but the corner's id, cast to a pointer when it was passed to
// gluTessVertex. Every third id completes a triangle, which is stored with the polygon's normal,
// and the count goes back to 0 for the next one.
void CALLBACK TessVertex(void* vertex, void* data)
{
    auto& collector = *static_cast<TriangleCollector*>(data);
    collector.ids[collector.count++] = int(reinterpret_cast<std::intptr_t>(vertex));
    if (collector.count == 3)
    {
        collector.triangles->push_back(collector.ids);
        collector.normals->push_back(collector.normal);
        collector.count = 0;
    }
}

// Its presence makes GLU give separate triangles only.
void CALLBACK TessEdgeFlag(GLboolean, void*) {}

comm::uniTriangle Triangle(long a, long b, long c)
{
    comm::uniTriangle triangle;
    triangle[0] = int(a);
    triangle[1] = int(b);
    triangle[2] = int(c);
    return triangle;
}

bool IsInterest(const XSI::X3DObject& object)
{
    const std::wstring type = object.GetType().Text();
    return type == L"SpotInterest" || type == L"CameraInterest";
}
} // namespace

// Appends one polygon's triangles, and one copy of its normal per triangle, to lists the caller
// shares between polygons. Corners are indexes into positions; fewer than three, or one out of
// range, gives false before anything is appended. A triangle is passed on as it is, anything
// larger goes through GLU: a plain quad 4, 5, 6, 7 adds two triangles and two normals.
bool TriangulatePolygon(const std::vector<comm::uniPoint3D>& positions,
                        const comm::uniVector3D& normal, const std::vector<long>& corners,
                        std::vector<comm::uniTriangle>& triangles,
                        std::vector<comm::uniPoint3D>& normals)
{
    if (corners.size() < 3)
        return false;
    for (long corner : corners)
        if (corner < 0 || std::size_t(corner) >= positions.size())
            return false;
    if (corners.size() == 3)
    {
        triangles.push_back(Triangle(corners[0], corners[1], corners[2]));
        normals.push_back(normal);
        return true;
    }
    GLUtesselator* tessellator = gluNewTess();
    if (!tessellator)
        return false;
    TriangleCollector collector{&triangles, &normals, normal, {}, 0};
    using Callback = void(CALLBACK*)();
    gluTessCallback(tessellator, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(TessBegin));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(TessVertex));
    gluTessCallback(tessellator, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(TessEdgeFlag));
    // With the normal given, GLU need not work out the polygon's plane itself, and the triangles
    // wind to suit this normal.
    gluTessNormal(tessellator, normal[0], normal[1], normal[2]);
    // GLU reads the coordinates until the polygon ends.
    std::vector<comm::uniPoint3D> contour;
    // GLU is handed addresses inside contour, so the vector must not reallocate while corners are
    // added. Reserving the full corner count keeps these addresses fixed.
    contour.reserve(corners.size());
    gluTessBeginPolygon(tessellator, &collector);
    gluTessBeginContour(tessellator);
    for (long corner : corners)
    {
        contour.push_back(positions[std::size_t(corner)]);
        gluTessVertex(tessellator, &contour.back()[0],
                      reinterpret_cast<void*>(static_cast<std::intptr_t>(corner)));
    }
    gluTessEndContour(tessellator);
    gluTessEndPolygon(tessellator);
    gluDeleteTess(tessellator);
    return true;
}

// Omni lights are left out: they shine in all directions and get no Target value from ReadLight.
bool HasTarget(const comm::SceneObjectDesc& description)
{
    const std::int32_t type = description.Type();
    return type == comm::kCamera || type == comm::kSpotlight || type == comm::kParallelLight;
}

bool DescribeNullObject(comm::CSceneObjectNode& node, const DescriptionContext& context,
                        const XSI::X3DObject& object)
{
    SampleTransform(object, context.space, node.desc.Block().Param(kWcsMatrix));
    return true;
}

bool DescribeMesh(comm::CSceneObjectNode& node, const DescriptionContext& context,
                  const XSI::X3DObject& object)
{
    // DBL_MAX asks the XSI SDK for the geometry at the current time.
    const XSI::PolygonMesh mesh(object.GetActivePrimitive().GetGeometry(DBL_MAX));
    const XSI::CPolygonFaceRefArray polygons = mesh.GetPolygons();
    std::vector<comm::uniVector3D> faceNormals;
    for (const XSI::MATH::CVector3& normal : polygons.GetNormalArray())
        ToLinkVector(normal, faceNormals.emplace_back());
    // One flat list, each polygon as its corner count followed by that many indexes into
    // positions.
    const XSI::CLongArray nodes = polygons.GetPolygonNodePolygonFaceIndexArray();
    // Positions are listed polygon by polygon, so a vertex shared by several polygons appears once
    // for each. A cube of six quads gives 24 positions, not 8.
    std::vector<comm::uniPoint3D> positions;
    for (const XSI::PolygonFace& polygon : polygons)
        for (const XSI::Point& vertex : polygon.GetVertices())
        {
            comm::uniVector3D position;
            ToLinkVector(vertex.GetPosition(), position);
            positions.push_back(position);
        }
    std::vector<comm::uniTriangle> triangles;
    std::vector<comm::uniPoint3D> normals;
    std::size_t at = 0;
    for (std::size_t p = 0; p < polygons.size() && p < faceNormals.size(); ++p)
    {
        // Refuses a list that ends early, a negative count and a count that runs past the end,
        // before the iterators below are formed from it.
        if (at >= nodes.size() || nodes[at] < 0 || at + 1 + std::size_t(nodes[at]) > nodes.size())
            return false;
        const std::vector<long> corners(nodes.begin() + long(at) + 1,
                                        nodes.begin() + long(at) + 1 + nodes[at]);
        // Steps over the count and its corners. With 3, 0, 1, 2, 4, 3, 4, 5, 6 the first polygon
        // is read at 0 and the second at 4, and the walk ends at 9.
        at += corners.size() + 1;
        if (!TriangulatePolygon(positions, faceNormals[p], corners, triangles, normals))
            return false;
    }
    comm::SceneObjectParamBlock& block = node.desc.Block();
    block.Param("VertexArray").ValueAt(0) = comm::MultiValue::OfPoints(std::move(positions));
    block.Param("FaceNormalArray").ValueAt(0) = comm::MultiValue::OfPoints(std::move(normals));
    block.Param("FaceArray").ValueAt(0) = comm::MultiValue::OfTriangles(std::move(triangles));
    SampleTransform(object, context.space, block.Param(kWcsMatrix));
    return true;
}

// Fills node according to the object's kind and, if recursive, does the same for everything below
// it. Kinds outside the switch give false, and a child that fails makes its parent fail too, so a
// recursive request succeeds as a whole or not at all. On false the node may be partly filled.
bool DescribeObject(const XSI::X3DObject& object, comm::CSceneObjectNode& node,
                    const DescriptionContext& context, bool recursive)
{
    const std::int32_t kind = GetObjectKind(object.GetRef());
    // Set before the switch because ReadLight builds its description under the name it finds in
    // the node.
    node.desc.SetName(FromHostString(object.GetName()));
    auto define = [&](std::int32_t type)
    {
        node.desc.SetType(type);
        node.desc.DefineObject();
    };
    bool described = false;
    switch (kind)
    {
    case comm::kCamera:
        define(kind);
        described = XsiLink::ReadCamera(node, context.space, object);
        break;
    case comm::kOmniLight:
    case comm::kSpotlight:
    case comm::kParallelLight:
        define(kind);
        described = XsiLink::ReadLight(node, context.space, object);
        break;
    case comm::kMesh:
        define(kind);
        described = DescribeMesh(node, context, object);
        break;
    case comm::kBoundingBox:
        define(kind);
        described = XsiLink::DefineBoundingBoxFromNurbs(node, &context.space, object);
        break;
    case comm::kNullObject:
        // An interest met as a child gets neither type nor parameters, and its own children are
        // not visited. Asked for by name it arrives with space 1 and is described as an ordinary
        // null.
        if (IsInterest(object) && context.space == 0)
            return true; // below its camera or light: the name alone
        define(kind);
        described = DescribeNullObject(node, context, object);
        break;
    default:
        return false;
    }
    if (!described)
        return false;
    // The name is decoded once the object has been read; up to here the node carries it as XSI
    // gave it.
    std::string name = node.desc.Name();
    DecodeXsiName(name);
    node.desc.SetName(name);
    if (!recursive)
        return true;
    for (const XSI::CRef& child : object.GetChildren())
    {
        // Children are described in space 0, whatever space their parent was described in.
        comm::CSceneObjectNode described;
        if (!DescribeObject(XSI::X3DObject(child), described, DescriptionContext{0}, recursive))
            return false;
        node.children.push_back(std::move(described));
    }
    return true;
}

bool XsiLink::OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                          bool includeChildren, std::int32_t, std::int32_t)
{
    // Refuses unless DispatchOnHostThread is running, since what follows calls XSI's object model
    // and belongs on XSI's thread.
    return m_inHop && DescribeNamedObject(names, node, includeChildren);
}

// Tries the whole name list as a path from the scene root first, then the first name alone. The
// object found is described in space 1. An empty list is refused, as front() needs an entry.
bool DescribeNamedObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                         bool includeChildren)
{
    if (names.names.empty())
        return false;
    const XSI::Model root = XSI::Application().GetActiveSceneRoot();
    XSI::X3DObject object;
    if (!XsiLink::FindObjectByPath(root, names, object) &&
        !FindObjectByName(root, names.names.front(), object))
        return false;
    return DescribeObject(object, node, DescriptionContext{1}, includeChildren);
}
