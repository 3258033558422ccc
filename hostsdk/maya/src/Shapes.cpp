// The stand-in Maya's transformations and the function sets of its shapes:
// transforms, cameras, lights and meshes.
#include "hostsdk/maya/include/MFnCamera.h"
#include "hostsdk/maya/include/MFnLight.h"
#include "hostsdk/maya/include/MFnMesh.h"
#include "hostsdk/maya/include/MFnTransform.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <cmath>

using mayasim::Host;
using mayasim::Node;
using mayasim::NodeKind;

namespace
{
MStatus Set(MStatus* status, bool success)
{
    const MStatus result = success ? MStatus::kSuccess : MStatus::kFailure;
    if (status)
        *status = result;
    return result;
}

/// The path's last node when it is of the kind, or the one shape of that
/// kind of the transform it ends in.
Node* ShapeOf(const MDagPath& path, NodeKind kind)
{
    MDagPath shape = path;
    if (!shape.extendToShape())
        return nullptr;
    Node* node = shape.m_nodes.back();
    return node->kind == kind ? node : nullptr;
}

double Length(const double row[4])
{
    return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}
} // namespace

const MTransformationMatrix MTransformationMatrix::identity;

MMatrix MEulerRotation::asMatrix() const
{
    // Row vectors: x about X, then y about Y, then z about Z.
    MMatrix rx, ry, rz;
    rx.matrix[1][1] = rx.matrix[2][2] = std::cos(x);
    rx.matrix[1][2] = std::sin(x);
    rx.matrix[2][1] = -std::sin(x);
    ry.matrix[0][0] = ry.matrix[2][2] = std::cos(y);
    ry.matrix[0][2] = -std::sin(y);
    ry.matrix[2][0] = std::sin(y);
    rz.matrix[0][0] = rz.matrix[1][1] = std::cos(z);
    rz.matrix[0][1] = std::sin(z);
    rz.matrix[1][0] = -std::sin(z);
    return rx * ry * rz;
}

MTransformationMatrix::MTransformationMatrix(const MMatrix& matrix)
{
    MMatrix rotation;
    for (int i = 0; i < 3; ++i)
    {
        m_scale[i] = Length(matrix.matrix[i]);
        for (int j = 0; j < 3; ++j)
            rotation.matrix[i][j] = m_scale[i] > 0 ? matrix.matrix[i][j] / m_scale[i] : 0;
    }
    const double* r0 = rotation.matrix[0];
    m_rotation.y = std::asin(std::fmax(-1.0, std::fmin(1.0, -r0[2])));
    m_rotation.z = std::atan2(r0[1], r0[0]);
    m_rotation.x = std::atan2(rotation.matrix[1][2], rotation.matrix[2][2]);
    m_translation = MVector(matrix.matrix[3][0], matrix.matrix[3][1], matrix.matrix[3][2]);
}

MMatrix MTransformationMatrix::asMatrix() const
{
    MMatrix scale;
    for (int i = 0; i < 3; ++i)
        scale.matrix[i][i] = m_scale[i];
    MMatrix matrix = scale * m_rotation.asMatrix();
    matrix.matrix[3][0] = m_translation.x;
    matrix.matrix[3][1] = m_translation.y;
    matrix.matrix[3][2] = m_translation.z;
    return matrix;
}

MVector MTransformationMatrix::getTranslation(MSpace::Space) const
{
    return m_translation;
}

MStatus MTransformationMatrix::setTranslation(const MVector& translation, MSpace::Space)
{
    m_translation = translation;
    return MStatus::kSuccess;
}

MStatus MTransformationMatrix::addTranslation(const MVector& offset, MSpace::Space)
{
    m_translation = m_translation + offset;
    return MStatus::kSuccess;
}

MStatus MTransformationMatrix::rotateTo(const MEulerRotation& rotation)
{
    m_rotation = rotation;
    return MStatus::kSuccess;
}

MStatus MTransformationMatrix::getScale(double scale[3], MSpace::Space) const
{
    for (int i = 0; i < 3; ++i)
        scale[i] = m_scale[i];
    return MStatus::kSuccess;
}

MStatus MTransformationMatrix::setScale(const double scale[3], MSpace::Space)
{
    for (int i = 0; i < 3; ++i)
        m_scale[i] = scale[i];
    return MStatus::kSuccess;
}

MFnTransform::MFnTransform(const MObject& node, MStatus* status) : MFnDagNode(node, status)
{
    if (m_node && m_node->kind != NodeKind::kTransform)
        m_node = nullptr;
    Set(status, m_node != nullptr);
}

MFnTransform::MFnTransform(const MDagPath& path, MStatus* status)
    : MFnTransform(path.transform(), status)
{
}

MTransformationMatrix MFnTransform::transformation(MStatus* status) const
{
    Set(status, m_node != nullptr);
    return m_node ? MTransformationMatrix(m_node->local) : MTransformationMatrix();
}

MStatus MFnTransform::set(const MTransformationMatrix& transformation)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->local = transformation.asMatrix();
    return MStatus::kSuccess;
}

MStatus MFnTransform::getScale(double scale[3]) const
{
    return m_node ? MTransformationMatrix(m_node->local).getScale(scale, MSpace::kTransform)
                  : MStatus(MStatus::kFailure);
}

MFnCamera::MFnCamera(const MDagPath& path, MStatus* status) : MFnDagNode(path, status)
{
    m_node = ShapeOf(path, NodeKind::kCamera);
    Set(status, m_node != nullptr);
}

double MFnCamera::horizontalFieldOfView(MStatus* status) const
{
    return Set(status, m_node) ? m_node->camera.horizontalFieldOfView : 0;
}

double MFnCamera::nearClippingPlane(MStatus* status) const
{
    return Set(status, m_node) ? m_node->camera.nearClip : 0;
}

double MFnCamera::farClippingPlane(MStatus* status) const
{
    return Set(status, m_node) ? m_node->camera.farClip : 0;
}

bool MFnCamera::isOrtho(MStatus* status) const
{
    return Set(status, m_node) && m_node->camera.ortho;
}

MPoint MFnCamera::centerOfInterestPoint(MSpace::Space space, MStatus* status) const
{
    if (!Set(status, m_node))
        return MPoint();
    const MPoint local(0, 0, -m_node->camera.centerOfInterest);
    return space == MSpace::kWorld ? local * m_path.inclusiveMatrix() : local;
}

MFnLight::MFnLight(const MDagPath& path, MStatus* status) : MFnLight(path, -1, status) {}

MFnLight::MFnLight(const MDagPath& path, int kind, MStatus* status) : MFnDagNode(path, status)
{
    MDagPath shape = path;
    m_node = nullptr;
    if (shape.extendToShape())
    {
        Node* light = shape.m_nodes.back();
        const bool isLight =
            light->kind == NodeKind::kPointLight || light->kind == NodeKind::kSpotLight ||
            light->kind == NodeKind::kDirectionalLight || light->kind == NodeKind::kAmbientLight;
        if (isLight && (kind < 0 || static_cast<int>(light->kind) == kind))
            m_node = light;
    }
    Set(status, m_node != nullptr);
}

MColor MFnLight::color(MStatus* status) const
{
    if (!Set(status, m_node))
        return MColor();
    const float* c = m_node->light.color;
    return MColor(c[0], c[1], c[2]);
}

float MFnLight::intensity(MStatus* status) const
{
    return Set(status, m_node) ? m_node->light.intensity : 0;
}

bool MFnLight::useRayTraceShadows(MStatus* status) const
{
    return Set(status, m_node) && m_node->light.rayTraceShadows;
}

bool MFnLight::lightDiffuse(MStatus* status) const
{
    return Set(status, m_node) && m_node->light.diffuse;
}

bool MFnLight::lightSpecular(MStatus* status) const
{
    return Set(status, m_node) && m_node->light.specular;
}

MFnPointLight::MFnPointLight(const MDagPath& path, MStatus* status)
    : MFnLight(path, static_cast<int>(NodeKind::kPointLight), status)
{
}

MFnSpotLight::MFnSpotLight(const MDagPath& path, MStatus* status)
    : MFnLight(path, static_cast<int>(NodeKind::kSpotLight), status)
{
}

double MFnSpotLight::coneAngle(MStatus* status) const
{
    return Set(status, m_node) ? m_node->light.coneAngle : 0;
}

double MFnSpotLight::penumbraAngle(MStatus* status) const
{
    return Set(status, m_node) ? m_node->light.penumbraAngle : 0;
}

MFnDirectionalLight::MFnDirectionalLight(const MDagPath& path, MStatus* status)
    : MFnLight(path, static_cast<int>(NodeKind::kDirectionalLight), status)
{
}

MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) : MFnDagNode(path, status)
{
    m_node = ShapeOf(path, NodeKind::kMesh);
    Set(status, m_node != nullptr);
}

MFnMesh::MFnMesh(const MObject& node, MStatus* status) : MFnDagNode(node, status)
{
    MDagPath path;
    m_node = getPath(path) ? ShapeOf(path, NodeKind::kMesh) : nullptr;
    m_path = MDagPath();
    Set(status, m_node != nullptr);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertices,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        MObject parent, MStatus* status)
{
    Host* host = Host::current();
    unsigned int ids = 0;
    for (unsigned int i = 0; i < polygonCounts.length(); ++i)
        ids += static_cast<unsigned int>(polygonCounts[i]);
    if (!host || numVertices < 0 || vertices.length() != unsigned(numVertices) || numPolygons < 0 ||
        polygonCounts.length() != unsigned(numPolygons) || polygonConnects.length() != ids)
    {
        Set(status, false);
        return MObject();
    }
    Node* transform =
        parent.node() ? parent.node() : host->createNode(NodeKind::kTransform, "polySurface1");
    Node* mesh = host->createNode(NodeKind::kMesh, "polySurfaceShape1", transform);
    for (unsigned int i = 0; i < vertices.length(); ++i)
        mesh->points.emplace_back(vertices[i].x, vertices[i].y, vertices[i].z);
    for (unsigned int p = 0, at = 0; p < polygonCounts.length(); ++p)
    {
        std::vector<int>& polygon = mesh->polygons.emplace_back();
        for (int k = 0; k < polygonCounts[p]; ++k)
            polygon.push_back(polygonConnects[at++]);
    }
    m_node = mesh;
    m_path = MDagPath();
    Set(status, true);
    return MObject(parent.node() ? mesh : transform);
}

int MFnMesh::numPolygons(MStatus* status) const
{
    return Set(status, m_node) ? static_cast<int>(m_node->polygons.size()) : 0;
}

MStatus MFnMesh::getPoints(MPointArray& points, MSpace::Space) const
{
    points.clear();
    if (!m_node)
        return MStatus::kFailure;
    for (const MPoint& point : m_node->points)
        points.append(point);
    return MStatus::kSuccess;
}

MStatus MFnMesh::getPolygonVertices(int polygon, MIntArray& vertices) const
{
    vertices.clear();
    if (!m_node || polygon < 0 || std::size_t(polygon) >= m_node->polygons.size())
        return MStatus::kFailure;
    for (int id : m_node->polygons[std::size_t(polygon)])
        vertices.append(id);
    return MStatus::kSuccess;
}

MStatus MFnMesh::getPolygonNormal(int polygon, MVector& normal, MSpace::Space) const
{
    if (!m_node || polygon < 0 || std::size_t(polygon) >= m_node->polygons.size())
        return MStatus::kFailure;
    const std::vector<int>& ids = m_node->polygons[std::size_t(polygon)];
    normal = MVector();
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const MPoint& a = m_node->points.at(std::size_t(ids[i]));
        const MPoint& b = m_node->points.at(std::size_t(ids[(i + 1) % ids.size()]));
        normal = normal + MVector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                                  (a.x - b.x) * (a.y + b.y));
    }
    const double length = std::sqrt(normal * normal);
    if (length > 0)
        normal = normal * (1 / length);
    return MStatus::kSuccess;
}

MStatus MGlobal::deleteNode(MObject& node)
{
    Host* host = Host::current();
    if (!host || !node.node() || node.node() == &host->world())
        return MStatus::kFailure;
    host->deleteNode(node.node());
    node = MObject();
    return MStatus::kSuccess;
}
