// The stand-in Maya's transformations and the function sets of its shapes:
// transforms, cameras, lights and meshes.
#include "hostsdk/maya/include/MFnCamera.h"
#include "hostsdk/maya/include/MFnLight.h"
#include "hostsdk/maya/include/MFnMesh.h"
#include "hostsdk/maya/include/MFnTransform.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using mayasim::Host;
using mayasim::Node;
using mayasim::NodeKind;

namespace
{
// Reports one outcome both ways, through the optional status pointer and as the return value.
// Getters below use the returned status as a condition, so the node is read only after it is known
// to be there.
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
    // A copy is extended, so the caller's path still ends where it did.
    MDagPath shape = path;
    if (!shape.extendToShape())
        return nullptr;
    Node* node = shape.m_nodes.back();
    return node->kind == kind ? node : nullptr;
}

// Only the first three entries count; the fourth column of a matrix row is left out.
double Length(const double row[4])
{
    return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}

/// A transform and its shape of the kind under the world, named "<name>1"
/// and "<name>Shape1" or with the next free digits.
Node* CreateWithTransform(NodeKind kind, const std::string& name, MDagPath& path)
{
    // Without a current host nothing is made and the path keeps its old nodes.
    Host* host = Host::current();
    if (!host)
        return nullptr;
    Node* transform = host->createNode(NodeKind::kTransform, name + "1");
    Node* shape = host->createNode(kind, name + "Shape1", transform);
    // The path runs from the transform to the shape, so its last node is the shape returned here.
    // Callers reach the transform as that node's parent.
    path.m_nodes = {transform, shape};
    return shape;
}

// Ambient lights are left out, and a null node gives false, so callers need no test of their own.
bool NonExtended(const Node* node)
{
    return node && (node->kind == NodeKind::kPointLight || node->kind == NodeKind::kSpotLight ||
                    node->kind == NodeKind::kDirectionalLight);
}
} // namespace

const MTransformationMatrix MTransformationMatrix::identity;

// Carries the matrix and an identity side by side in a 4 by 8 table. The row steps that turn the
// left half into the identity turn the right half into the inverse. A matrix without an inverse
// gives the identity, with no sign of failure to the caller.
MMatrix MMatrix::inverse() const
{
    // Gauss-Jordan with the largest pivot of each column.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            a[i][j] = j < 4 ? matrix[i][j] : (j - 4 == i ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c)
    {
        // Only rows from c down may serve as pivot, since those above are already reduced. Taking
        // the largest keeps rounding errors small and avoids dividing by a zero on the diagonal.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        if (std::fabs(a[pivot][c]) < 1e-300)
            return MMatrix();
        for (int j = 0; j < 8; ++j)
            std::swap(a[c][j], a[pivot][j]);
        // Taken before the loop, because the loop overwrites a[c][c] with 1 on its way through the
        // row.
        const double scale = 1 / a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] *= scale;
        for (int r = 0; r < 4; ++r)
            if (r != c && a[r][c] != 0)
            {
                // Copied for the same reason: at j == c the entry becomes zero, and the later
                // columns would then have nothing subtracted.
                const double factor = a[r][c];
                for (int j = 0; j < 8; ++j)
                    a[r][j] -= factor * a[c][j];
            }
    }
    MMatrix inverted;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inverted.matrix[i][j] = a[i][j + 4];
    return inverted;
}

double MVector::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

// Builds the quaternion from the axis across both directions and half the angle between them.
// Lengths do not matter, only directions; if either vector is zero there is no direction and the
// result is no turn.
MQuaternion MVector::rotateTo(const MVector& other) const
{
    const double a = length(), b = other.length();
    if (a == 0 || b == 0)
        return MQuaternion();
    const MVector from = *this * (1 / a), to = other * (1 / b);
    // Rounding can push the product of two unit vectors slightly past 1, for which acos would give
    // NaN.
    const double cosine = std::fmax(-1.0, std::fmin(1.0, from * to));
    MVector axis = from ^ to;
    // Parallel vectors have no cross product to serve as axis. If they point the same way no turn
    // is needed; if they are opposite an axis has to be chosen.
    if (axis.length() < 1e-12)
    {
        if (cosine > 0)
            return MQuaternion();
        // Half a turn about any axis across the direction.
        axis = std::fabs(from.x) < 0.9 ? from ^ MVector(1, 0, 0) : from ^ MVector(0, 1, 0);
    }
    axis = axis * (1 / axis.length());
    const double half = std::acos(cosine) / 2;
    return MQuaternion(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half),
                       std::cos(half));
}

// Expects a unit quaternion, as rotateTo makes; another length would bring scaling into the
// matrix. A quarter turn about Z has z and w of about 0.707, so row 0 becomes (0,1,0) and X goes
// to Y. The fourth row and column stay those of the identity.
MMatrix MQuaternion::asMatrix() const
{
    // Row vectors: the transpose of the column-vector form.
    MMatrix m;
    m.matrix[0][0] = 1 - 2 * (y * y + z * z);
    m.matrix[0][1] = 2 * (x * y + w * z);
    m.matrix[0][2] = 2 * (x * z - w * y);
    m.matrix[1][0] = 2 * (x * y - w * z);
    m.matrix[1][1] = 1 - 2 * (x * x + z * z);
    m.matrix[1][2] = 2 * (y * z + w * x);
    m.matrix[2][0] = 2 * (x * z + w * y);
    m.matrix[2][1] = 2 * (y * z - w * x);
    m.matrix[2][2] = 1 - 2 * (x * x + y * y);
    return m;
}

// Angles are in radians. Each matrix starts as the identity, so only the entries its turn changes
// are set. The constructor of MTransformationMatrix reads angles back from this exact product, so
// a change of order or sign here needs the same change there.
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

// Takes a matrix apart into scale, rotation and translation, the reverse of asMatrix.
MTransformationMatrix::MTransformationMatrix(const MMatrix& matrix)
{
    MMatrix rotation;
    for (int i = 0; i < 3; ++i)
    {
        // With row vectors the scale is applied before the rotation, so each row is a rotated axis
        // times its scale, and the length of the row is that scale.
        m_scale[i] = Length(matrix.matrix[i]);
        // A row of zero length has no direction and would divide by zero, so its rotation row is
        // filled with zeros.
        for (int j = 0; j < 3; ++j)
            rotation.matrix[i][j] = m_scale[i] > 0 ? matrix.matrix[i][j] / m_scale[i] : 0;
    }
    // In the product of MEulerRotation::asMatrix, row 0 is (cos y cos z, cos y sin z, -sin y), and
    // the last entries of rows 1 and 2 are sin x cos y and cos x cos y. Hence y comes from an
    // arcsine and z and x from quotients in which cos y cancels.
    const double* r0 = rotation.matrix[0];
    // The clamp keeps rounding from giving asin a value beyond 1. The result lies within 90
    // degrees of zero, so angles may come back in another form: y of 120 degrees returns as 60,
    // with x and z turned by 180.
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
    // A point is scaled first, then rotated, then moved. The translation is written in after the
    // product so that neither scale nor rotation touches it: with scale 2 and translation (5,0,0),
    // the point (1,0,0) goes to (7,0,0).
    MMatrix matrix = scale * m_rotation.asMatrix();
    matrix.matrix[3][0] = m_translation.x;
    matrix.matrix[3][1] = m_translation.y;
    matrix.matrix[3][2] = m_translation.z;
    return matrix;
}

// The space argument is ignored here and in the other methods of this class that take one; values
// are those of the matrix itself.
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

// The given turn is applied after the rotation already held, since with row vectors the left
// factor acts first.
MStatus MTransformationMatrix::rotateBy(const MQuaternion& turn, MSpace::Space)
{
    MMatrix rotation = m_rotation.asMatrix() * turn.asMatrix();
    // The product is a matrix while the class keeps angles, so the constructor is used to read
    // them back. Only the rotation is taken over; scale and translation stay.
    const MTransformationMatrix parts(rotation);
    m_rotation = parts.m_rotation;
    return MStatus::kSuccess;
}

// Angles are in radians, and the order is the one MEulerRotation::asMatrix multiplies in.
MStatus MTransformationMatrix::getRotation(double angles[3], RotationOrder& order) const
{
    angles[0] = m_rotation.x;
    angles[1] = m_rotation.y;
    angles[2] = m_rotation.z;
    order = kXYZ;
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
    // The base takes other kinds of node too, so the kind is checked here and the status written
    // again to tell of this stricter test.
    if (m_node && m_node->kind != NodeKind::kTransform)
        m_node = nullptr;
    Set(status, m_node != nullptr);
}

// Works on the node that path.transform() gives, then goes through the same kind check as the
// constructor above.
MFnTransform::MFnTransform(const MDagPath& path, MStatus* status)
    : MFnTransform(path.transform(), status)
{
}

MObject MFnTransform::create(MObject parent, MStatus* status)
{
    Host* host = Host::current();
    m_node = host ? host->createNode(NodeKind::kTransform, "transform1", parent.node()) : nullptr;
    // Drops any path from an earlier object, which would not lead to the new node.
    m_path = MDagPath();
    Set(status, m_node != nullptr);
    return MObject(m_node);
}

MStatus MFnTransform::setObject(const MDagPath& path)
{
    m_path = MDagPath();
    const MObject transform = path.transform();
    m_node = transform.node();
    return Set(nullptr, m_node != nullptr);
}

// Returns a separate value taken apart from the node's local matrix; edits to it reach the node
// only through set().
MTransformationMatrix MFnTransform::transformation(MStatus* status) const
{
    Set(status, m_node != nullptr);
    return m_node ? MTransformationMatrix(m_node->local) : MTransformationMatrix();
}

MStatus MFnTransform::set(const MTransformationMatrix& transformation)
{
    if (!m_node)
        return MStatus::kFailure;
    // The node keeps just the composed matrix, so scale and angles are worked out anew at each
    // reading.
    m_node->local = transformation.asMatrix();
    return MStatus::kSuccess;
}

// On failure the caller's array is left untouched.
MStatus MFnTransform::getScale(double scale[3]) const
{
    return m_node ? MTransformationMatrix(m_node->local).getScale(scale, MSpace::kTransform)
                  : MStatus(MStatus::kFailure);
}

// setObject replaces what the base constructor found, so the status has to be written again from
// its outcome.
MFnCamera::MFnCamera(const MDagPath& path, MStatus* status) : MFnDagNode(path, status)
{
    Set(status, bool(setObject(path)));
}

// The path is kept as given, even if it ends in the transform, while the node is the camera shape
// found from it. centerOfInterestPoint needs this path for world space.
MStatus MFnCamera::setObject(const MDagPath& path)
{
    m_path = path;
    m_node = ShapeOf(path, NodeKind::kCamera);
    return Set(nullptr, m_node != nullptr);
}

// The object returned is the new transform, but the function set stays on the camera shape, so the
// setters can be called straight away.
MObject MFnCamera::create(MStatus* status)
{
    m_node = CreateWithTransform(NodeKind::kCamera, "camera", m_path);
    Set(status, m_node != nullptr);
    return m_node ? MObject(m_node->parent) : MObject();
}

MStatus MFnCamera::setIsOrtho(bool ortho)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->camera.ortho = ortho;
    return MStatus::kSuccess;
}

MStatus MFnCamera::setHorizontalFieldOfView(double angle)
{
    // The angle is in radians and must stay below half a turn. Writing the test as !(angle > 0)
    // also refuses NaN, for which each comparison is false.
    if (!m_node || !(angle > 0) || angle >= 3.14159)
        return MStatus::kFailure;
    m_node->camera.horizontalFieldOfView = angle;
    return MStatus::kSuccess;
}

MStatus MFnCamera::setNearClippingPlane(double distance)
{
    // Refuses zero, negative values and NaN. The near and far planes are not compared with each
    // other, so they can be set in either order.
    if (!m_node || !(distance > 0))
        return MStatus::kFailure;
    m_node->camera.nearClip = distance;
    return MStatus::kSuccess;
}

MStatus MFnCamera::setFarClippingPlane(double distance)
{
    if (!m_node || !(distance > 0))
        return MStatus::kFailure;
    m_node->camera.farClip = distance;
    return MStatus::kSuccess;
}

double MFnCamera::horizontalFieldOfView(MStatus* status) const
{
    // The node is read only if Set reports success; otherwise the answer is 0 and the status tells
    // why. The other getters of cameras and lights follow the same pattern.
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

// False means either a perspective camera or no camera at all; only the status tells them apart.
bool MFnCamera::isOrtho(MStatus* status) const
{
    return Set(status, m_node) && m_node->camera.ortho;
}

MPoint MFnCamera::centerOfInterestPoint(MSpace::Space space, MStatus* status) const
{
    if (!Set(status, m_node))
        return MPoint();
    // The camera looks down its negative Z axis. With a centre of interest of 5 the local point is
    // (0,0,-5), and for a camera moved by (0,0,10) the world point is (0,0,5). Any space other
    // than kWorld gets the local point.
    const MPoint local(0, 0, -m_node->camera.centerOfInterest);
    return space == MSpace::kWorld ? local * m_path.inclusiveMatrix() : local;
}

// A kind of -1 accepts any of the four light kinds.
MFnLight::MFnLight(const MDagPath& path, MStatus* status) : MFnLight(path, -1, status) {}

// Starts without a node; the kind is kept for a later createLight or setObject.
MFnLight::MFnLight(int kind) : m_kind(kind)
{
    m_node = nullptr;
}

// The kind must be stored before the body runs, because setObject reads it to decide which lights
// to accept.
MFnLight::MFnLight(const MDagPath& path, int kind, MStatus* status)
    : MFnDagNode(path, status), m_kind(kind)
{
    Set(status, bool(setObject(path)));
}

MStatus MFnLight::setObject(const MDagPath& path)
{
    const int kind = m_kind;
    m_path = path;
    MDagPath shape = path;
    // Cleared first, so a path without a fitting light leaves the function set empty instead of on
    // its former light.
    m_node = nullptr;
    if (shape.extendToShape())
    {
        Node* light = shape.m_nodes.back();
        const bool isLight =
            light->kind == NodeKind::kPointLight || light->kind == NodeKind::kSpotLight ||
            light->kind == NodeKind::kDirectionalLight || light->kind == NodeKind::kAmbientLight;
        // m_kind holds a NodeKind as a number; a negative one switches the comparison off.
        if (isLight && (kind < 0 || static_cast<int>(light->kind) == kind))
            m_node = light;
    }
    return Set(nullptr, m_node != nullptr);
}

MColor MFnLight::color(MStatus* status) const
{
    if (!Set(status, m_node))
        return MColor();
    const float* c = m_node->light.color;
    // A node's light stores three channels, so the fourth is left to MColor.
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

MStatus MFnLight::setColor(const MColor& colour)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->light.color[0] = colour.r;
    m_node->light.color[1] = colour.g;
    m_node->light.color[2] = colour.b;
    return MStatus::kSuccess;
}

MStatus MFnLight::setIntensity(float intensity)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->light.intensity = intensity;
    return MStatus::kSuccess;
}

MStatus MFnLight::setUseRayTraceShadows(bool on)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->light.rayTraceShadows = on;
    return MStatus::kSuccess;
}

// m_kind must be a real kind here, not -1; the point, spot and directional classes supply theirs
// in their constructors. For "pointLight" the nodes start from the names "pointLight1" and
// "pointLightShape1". The transform is returned while the function set stays on the shape.
MObject MFnLight::createLight(const char* name, MStatus* status)
{
    m_node = CreateWithTransform(static_cast<NodeKind>(m_kind), name, m_path);
    Set(status, m_node != nullptr);
    return m_node ? MObject(m_node->parent) : MObject();
}

// The base constructor accepts ambient lights as well, given -1, so the narrower check follows
// here and the status is written a second time.
MFnNonExtendedLight::MFnNonExtendedLight(const MDagPath& path, MStatus* status)
    : MFnLight(path, -1, status)
{
    if (!NonExtended(m_node))
        m_node = nullptr;
    Set(status, m_node != nullptr);
}

MStatus MFnNonExtendedLight::setObject(const MDagPath& path)
{
    // The base looks up the light and applies m_kind; its result is dropped because the check
    // below can still turn the light away.
    MFnLight::setObject(path);
    if (!NonExtended(m_node))
        m_node = nullptr;
    return Set(nullptr, m_node != nullptr);
}

bool MFnNonExtendedLight::useDepthMapShadows(MStatus* status) const
{
    return Set(status, m_node) && m_node->light.depthMapShadows;
}

MStatus MFnNonExtendedLight::setUseDepthMapShadows(bool on)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->light.depthMapShadows = on;
    return MStatus::kSuccess;
}

short MFnNonExtendedLight::depthMapResolution(MStatus* status) const
{
    return Set(status, m_node) ? m_node->light.depthMapResolution : short(0);
}

MStatus MFnNonExtendedLight::setDepthMapResolution(short resolution)
{
    // A depth map needs at least one pixel a side, so zero and negative sizes are refused and the
    // old value stays.
    if (!m_node || resolution < 1)
        return MStatus::kFailure;
    m_node->light.depthMapResolution = resolution;
    return MStatus::kSuccess;
}

MFnPointLight::MFnPointLight() : MFnNonExtendedLight(static_cast<int>(NodeKind::kPointLight)) {}

MFnPointLight::MFnPointLight(const MDagPath& path, MStatus* status)
    : MFnNonExtendedLight(path, static_cast<int>(NodeKind::kPointLight), status)
{
}

// The flag is ignored: a light gets its own transform either way. The same holds for the spot and
// directional lights.
MObject MFnPointLight::create(bool, MStatus* status)
{
    return createLight("pointLight", status);
}

MFnSpotLight::MFnSpotLight() : MFnNonExtendedLight(static_cast<int>(NodeKind::kSpotLight)) {}

MFnSpotLight::MFnSpotLight(const MDagPath& path, MStatus* status)
    : MFnNonExtendedLight(path, static_cast<int>(NodeKind::kSpotLight), status)
{
}

MObject MFnSpotLight::create(bool, MStatus* status)
{
    return createLight("spotLight", status);
}

MStatus MFnSpotLight::setConeAngle(double angle)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->light.coneAngle = angle;
    return MStatus::kSuccess;
}

MStatus MFnSpotLight::setPenumbraAngle(double angle)
{
    if (!m_node)
        return MStatus::kFailure;
    m_node->light.penumbraAngle = angle;
    return MStatus::kSuccess;
}

double MFnSpotLight::coneAngle(MStatus* status) const
{
    return Set(status, m_node) ? m_node->light.coneAngle : 0;
}

double MFnSpotLight::penumbraAngle(MStatus* status) const
{
    return Set(status, m_node) ? m_node->light.penumbraAngle : 0;
}

MFnDirectionalLight::MFnDirectionalLight()
    : MFnNonExtendedLight(static_cast<int>(NodeKind::kDirectionalLight))
{
}

MFnDirectionalLight::MFnDirectionalLight(const MDagPath& path, MStatus* status)
    : MFnNonExtendedLight(path, static_cast<int>(NodeKind::kDirectionalLight), status)
{
}

MObject MFnDirectionalLight::create(bool, MStatus* status)
{
    return createLight("directionalLight", status);
}

// Accepts a path to the mesh or to its transform, through ShapeOf.
MFnMesh::MFnMesh(const MDagPath& path, MStatus* status) : MFnDagNode(path, status)
{
    m_node = ShapeOf(path, NodeKind::kMesh);
    Set(status, m_node != nullptr);
}

MFnMesh::MFnMesh(const MObject& node, MStatus* status) : MFnDagNode(node, status)
{
    MDagPath path;
    // The object may be a transform, so a path is made from it and extended to its mesh.
    m_node = getPath(path) ? ShapeOf(path, NodeKind::kMesh) : nullptr;
    // An object names a node and not a way to it, so no path is kept.
    m_path = MDagPath();
    Set(status, m_node != nullptr);
}

// Checks all input before it makes any node, so a refused call leaves the scene and this function
// set unchanged. With a parent, the mesh goes under it and is returned; without one, a new
// transform is made and that is returned.
MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertices,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                        MObject parent, MStatus* status)
{
    Host* host = Host::current();
    // As Maya, a face of fewer than three vertices makes no mesh.
    constexpr int kFewestFaceVertices = 3;
    // Summed in 64 bits, since two large counts could already overflow an int.
    std::uint64_t ids = 0;
    bool counted = true;
    for (unsigned int i = 0; i < polygonCounts.length(); ++i)
    {
        counted = counted && polygonCounts[i] >= kFewestFaceVertices;
        // Negative counts add nothing; cast as they are, they would wrap to huge numbers. Such
        // input is refused through counted anyway.
        ids += static_cast<std::uint64_t>(std::max(polygonCounts[i], 0));
    }
    // As Maya, a vertex id outside the vertices makes no mesh.
    bool inRange = true;
    for (unsigned int i = 0; i < polygonConnects.length(); ++i)
        inRange = inRange && polygonConnects[i] >= 0 && polygonConnects[i] < numVertices;
    // The negative tests stand before the casts to unsigned. The ids must number exactly the sum
    // of the counts, which lets the filling loop below read them without a bounds check.
    if (!host || numVertices < 0 || vertices.length() != unsigned(numVertices) || numPolygons < 0 ||
        polygonCounts.length() != unsigned(numPolygons) || !counted ||
        polygonConnects.length() != ids || !inRange)
    {
        Set(status, false);
        return MObject();
    }
    Node* transform =
        parent.node() ? parent.node() : host->createNode(NodeKind::kTransform, "polySurface1");
    Node* mesh = host->createNode(NodeKind::kMesh, "polySurfaceShape1", transform);
    for (unsigned int i = 0; i < vertices.length(); ++i)
        mesh->points.emplace_back(vertices[i].x, vertices[i].y, vertices[i].z);
    // The index at runs on across faces: with counts 4 and 3, the first face takes ids 0 to 3 of
    // the list and the second 4 to 6.
    for (unsigned int p = 0, at = 0; p < polygonCounts.length(); ++p)
    {
        std::vector<int>& polygon = mesh->polygons.emplace_back();
        for (int k = 0; k < polygonCounts[p]; ++k)
            polygon.push_back(polygonConnects[at++]);
    }
    // Set before getPath, which finds the path of the node this function set is on.
    m_node = mesh;
    m_path = MDagPath();
    getPath(m_path);
    Set(status, true);
    return MObject(parent.node() ? mesh : transform);
}

// Keeps the path even when no mesh is found; the methods below go by m_node.
MStatus MFnMesh::setObject(const MDagPath& path)
{
    m_path = path;
    m_node = ShapeOf(path, NodeKind::kMesh);
    return Set(nullptr, m_node != nullptr);
}

int MFnMesh::numPolygons(MStatus* status) const
{
    return Set(status, m_node) ? static_cast<int>(m_node->polygons.size()) : 0;
}

MStatus MFnMesh::getPoints(MPointArray& points, MSpace::Space) const
{
    // Emptied before the check, so after a failure the caller does not hold points of an earlier
    // mesh.
    points.clear();
    if (!m_node)
        return MStatus::kFailure;
    for (const MPoint& point : m_node->points)
        points.append(point);
    return MStatus::kSuccess;
}

MStatus MFnMesh::getPolygonVertices(int polygon, MIntArray& vertices) const
{
    // Emptied even when the index is refused. Valid indices run from 0 to numPolygons() - 1.
    vertices.clear();
    if (!m_node || polygon < 0 || std::size_t(polygon) >= m_node->polygons.size())
        return MStatus::kFailure;
    for (int id : m_node->polygons[std::size_t(polygon)])
        vertices.append(id);
    return MStatus::kSuccess;
}

// Sums a term for each edge (Newell's method), so concave and slightly bent faces work too, and no
// single corner decides the result. On a bad index the caller's vector is left as it was.
MStatus MFnMesh::getPolygonNormal(int polygon, MVector& normal, MSpace::Space) const
{
    if (!m_node || polygon < 0 || std::size_t(polygon) >= m_node->polygons.size())
        return MStatus::kFailure;
    const std::vector<int>& ids = m_node->polygons[std::size_t(polygon)];
    normal = MVector();
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const MPoint& a = m_node->points.at(std::size_t(ids[i]));
        // The remainder joins the last vertex to the first, closing the outline.
        const MPoint& b = m_node->points.at(std::size_t(ids[(i + 1) % ids.size()]));
        // For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third edge adds anything,
        // (1-0)*(1+1) = 2 in z, so the normal is (0,0,1): counterclockwise faces point at the
        // viewer.
        normal = normal + MVector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                                  (a.x - b.x) * (a.y + b.y));
    }
    const double length = std::sqrt(normal * normal);
    // A face without area sums to zero and has no direction; it keeps the zero vector and still
    // counts as success.
    if (length > 0)
        normal = normal * (1 / length);
    return MStatus::kSuccess;
}

MStatus MGlobal::deleteNode(MObject& node)
{
    Host* host = Host::current();
    // The world is the root that the other nodes hang from, so it cannot be deleted.
    if (!host || !node.node() || node.node() == &host->world())
        return MStatus::kFailure;
    host->deleteNode(node.node());
    // The caller's object is emptied so that it does not go on pointing at the deleted node. Other
    // copies of it are not reached.
    node = MObject();
    return MStatus::kSuccess;
}
