/*
 * Reads Maya objects into link descriptions, starting at defineObject, which picks the reader by
 * kind. A reader takes a description with its defaults, stores what is not sampled as a single
 * value at frame 0, then walks the playback range and keys matrices, targets and light values. The
 * walk moves Maya's time, so a value read inside the loop belongs to the sampler's frame, while
 * one read before it does not follow the animation. When a reader gives up, the keys gathered so
 * far are dropped with the description.
 */
#include "hostlink/maya/SceneReaders.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MFnCamera.h"
#include "hostsdk/maya/include/MFnLight.h"
#include "hostsdk/maya/include/MFnMesh.h"
#include "hostsdk/maya/include/MFnTransform.h"
#include "hostsdk/maya/include/MGlobal.h"

#include <cmath>
#include <initializer_list>

namespace maya
{
namespace
{
using comm::MultiValue;

// A spot or parallel light's target lies this far down its -Z axis.
constexpr double kTargetDistance = 10;
// A spot light's attenuation, which Maya does not give.
constexpr double kNearAttenStart = 0, kNearAttenEnd = 40, kFarAttenStart = 80, kFarAttenEnd = 200;
// The box's corners by their bits (1: max x, 2: max y, 4: max z) and its
// six faces.
constexpr int kBoxCorners[8] = {0, 1, 3, 2, 4, 5, 7, 6};
// The numbers are positions in kBoxCorners, not corner bits. The first face, 0 1 2 3, stands for
// the bits 0, 1, 3, 2: none has bit 4, so it is the side at min z, walked around its edge.
constexpr int kBoxFaces[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {5, 4, 7, 6},
                                 {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};

/// The kind's description with its defaults; the parameters sampled per
/// frame start without keys.
comm::SceneObjectDesc NewDescription(int kind, std::initializer_list<const char*> perFrame)
{
    comm::SceneObjectDesc desc(kind);
    desc.DefineObject();
    // A default left in place would stand among the sampled keys, so a reader has to list here
    // every parameter it later hands to SetKey.
    for (const char* name : perFrame)
        desc.Block().Param(name).Values().clear();
    return desc;
}

// Leaves exactly one value, at frame 0, in place of the defaults the parameter held.
void SetStatic(comm::SceneObjectDesc& desc, const char* name, const MultiValue& value)
{
    comm::SceneObjectParam& param = desc.Block().Param(name);
    param.Values().clear();
    param.ValueAt(0) = value;
}

void SetKey(comm::SceneObjectDesc& desc, const char* name, int frame, const MultiValue& value)
{
    hostlink::SetKeyIfChanged(desc.Block().Param(name), frame, value);
}

MultiValue Vector(double x, double y, double z)
{
    comm::uniVector3D vector;
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    return MultiValue::OfVector(vector);
}

// Only x, y and z go out. The w is dropped, which fits points moved by affine matrices, where it
// stays 1.
MultiValue Vector(const MPoint& point)
{
    return Vector(point.x, point.y, point.z);
}

// Element for element, with no change of axes: a caller that needs the link's axes turns the
// matrix before it comes here.
MultiValue Matrix(const MMatrix& matrix)
{
    return MultiValue::OfMatrix(toLinkMatrix(matrix));
}

// The kind travels with the number: the clipping planes go as Dimension, angles and intensities as
// Double.
MultiValue Number(std::int32_t kind, double value)
{
    return MultiValue::OfNumber(kind, value);
}

/// The colour and intensity of a light, per frame.
void KeyLight(comm::SceneObjectDesc& desc, const MFnLight& light, int frame)
{
    // The light answers for Maya's current time, so the caller's sampler must already stand on
    // `frame`.
    const MColor colour = light.color();
    SetKey(desc, "RGBColor", frame, Vector(colour.r, colour.g, colour.b));
    SetKey(desc, "Intensity", frame, Number(MultiValue::Double, light.intensity()));
}

// The light readers call this before their sampler exists. An animated switch therefore gives its
// value at the time Maya stood at, not one a frame.
void SetLightSwitches(comm::SceneObjectDesc& desc, const MFnLight& light)
{
    SetStatic(desc, "CastShadows", MultiValue::OfBool(light.useRayTraceShadows()));
    SetStatic(desc, "AffectDiffuse", MultiValue::OfBool(light.lightDiffuse()));
    SetStatic(desc, "AffectSpecular", MultiValue::OfBool(light.lightSpecular()));
}

/// The world matrix at the top, else the local one.
MMatrix LightMatrix(const MDagPath& path, bool topLevel)
{
    // Unlike objectMatrix, the result stays in Maya's axes, so that a caller can work out a target
    // from it first and then turn both together.
    return topLevel ? path.inclusiveMatrix()
                    : MFnTransform(path.transform()).transformation().asMatrix();
}

/// The mesh's points, its polygons split into triangles and one normal a
/// triangle; false for a polygon that cannot be split.
bool SetGeometry(comm::SceneObjectDesc& desc, const MFnMesh& mesh)
{
    // Points and normals are read in object space, since the object's matrix is sent apart from
    // them. The description is touched only after the last polygon has been split, so a failure
    // leaves no half-filled arrays in it.
    MPointArray points;
    if (!mesh.getPoints(points, MSpace::kObject))
        return false;
    std::vector<Point3> corners;
    std::vector<comm::uniPoint3D> vertices;
    for (unsigned int i = 0; i < points.length(); ++i)
    {
        corners.push_back({points[i].x, points[i].y, points[i].z});
        vertices.emplace_back();
        // The same points are kept twice: as doubles for the splitting, and in the link's type for
        // sending. Their order is Maya's, so Maya's vertex ids index both.
        for (int k = 0; k < 3; ++k)
            vertices.back()[k] = corners.back()[std::size_t(k)];
    }
    std::vector<Triangle> triangles;
    std::vector<Point3> normals;
    for (int polygon = 0; polygon < mesh.numPolygons(); ++polygon)
    {
        MIntArray ids;
        MVector normal;
        if (!mesh.getPolygonVertices(polygon, ids) ||
            !mesh.getPolygonNormal(polygon, normal, MSpace::kObject))
            return false;
        std::vector<int> polygonIds;
        for (unsigned int i = 0; i < ids.length(); ++i)
            polygonIds.push_back(ids[i]);
        // Triangles and normals pile up over the polygons. A quad adds two triangles and two equal
        // normals, so both lists keep the same length.
        if (!triangulatePolygon(corners, polygonIds, {normal.x, normal.y, normal.z}, triangles,
                                normals))
            return false;
    }
    // The loop below reaches the normals by triangle index and relies on that equal length.
    std::vector<comm::uniTriangle> faces(triangles.size());
    std::vector<comm::uniPoint3D> faceNormals(normals.size());
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
        {
            faces[t][k] = triangles[t][std::size_t(k)];
            faceNormals[t][k] = normals[t][std::size_t(k)];
        }
    SetStatic(desc, "VertexArray", MultiValue::OfPoints(std::move(vertices)));
    SetStatic(desc, "FaceArray", MultiValue::OfTriangles(std::move(faces)));
    SetStatic(desc, "FaceNormalArray", MultiValue::OfPoints(std::move(faceNormals)));
    return true;
}

/// Keys the object's matrix at every frame of the playback range.
void KeyMatrix(comm::SceneObjectDesc& desc, FrameSampler& sampler, const MDagPath& path,
               bool topLevel)
{
    // Starts where the sampler stands, so one already walked to its end would key nothing. It must
    // be an animating sampler, or the matrix of one moment would be read for the whole range.
    for (; sampler.valid(); sampler.next())
        SetKey(desc, "WCSMatrix", sampler.frame(),
               MultiValue::OfMatrix(objectMatrix(path, topLevel)));
}

/// An instanced copy of the transform with its first child only; null
/// when one step fails.
MObject FirstChildCopy(const MDagPath& path)
{
    // Callers measure the copy's bounding box, which would otherwise take in the other children
    // too. The copy is a real node in the scene: whoever gets it must delete it.
    MStatus ok;
    MFnTransform transform(path, &ok);
    if (!ok)
        return MObject();
    MObject copy = transform.duplicate(true, true, &ok);
    MFnTransform copied(copy, &ok);
    const unsigned int children = ok ? copied.childCount(&ok) : 0;
    if (!ok)
    {
        MGlobal::deleteNode(copy);
        return MObject();
    }
    // Goes from the last child down, because removing one shifts those after it. Of three
    // children, index 2 goes, then 1, and index 0 stays.
    for (unsigned int i = children; i > 1; --i)
        copied.removeChildAt(i - 1);
    return copy;
}

/// The box's matrix at the current time: its transform's rotation and
/// scale, moved so that the box's centre `c0` lies on the current one.
MMatrix BoxMatrix(const MDagPath& path, bool topLevel, const MPoint& c0)
{
    // The scale is read from the original transform, the rotation and the box's centre from the
    // copy.
    double scale[3] = {1, 1, 1};
    MFnTransform(path).getScale(scale);
    MObject copy = FirstChildCopy(path);
    // When no copy can be made, this frame gets the identity matrix and the caller's sampling goes
    // on.
    if (copy.isNull())
        return MMatrix();
    MFnTransform copied(copy);
    // Centre and transformation are taken as values before the copy is deleted, for nothing can be
    // read from it afterwards.
    const MPoint centre = copied.boundingBox().center();
    const MTransformationMatrix rotation = copied.transformation();
    MGlobal::deleteNode(copy);
    MTransformationMatrix placed;
    placed.rotateTo(rotation.eulerRotation());
    placed.setScale(scale, MSpace::kTransform);
    // `placed` has no translation yet, so c0 times it is where rotation and scale alone take the
    // centre, and the translation makes up the rest. With c0 (1, 0, 0), scale 2 and the current
    // centre at (5, 0, 0), the product is (2, 0, 0) and the translation (3, 0, 0); c0 then lands
    // on 2 + 3 = 5.
    placed.setTranslation(centre - c0 * placed.asMatrix(), MSpace::kTransform);
    MMatrix matrix = placed.asMatrix();
    if (topLevel)
    {
        // So far the matrix is relative to the parent. With row vectors the parent's world matrix
        // goes on the right, and the change of axes must come last, on the finished world matrix.
        MStatus read;
        const MObject parent = MFnDagNode(path.transform()).parent(0, &read);
        MDagPath parentPath;
        if (read && MFnDagNode(parent).getPath(parentPath))
            matrix *= parentPath.inclusiveMatrix();
        if (MGlobal::isYAxisUp())
            yUpToZUp(matrix);
    }
    return matrix;
}
} // namespace

Description defineCamera(const MDagPath& path, bool topLevel)
{
    MStatus ok;
    MFnCamera camera(path, &ok);
    if (!ok)
        return {};
    comm::SceneObjectDesc desc = NewDescription(comm::kCamera, {"WCSMatrix", "Target"});
    // Lens and clipping values are read once, before the sampler moves time, and so are sent
    // without animation.
    SetStatic(desc, "FOV", Number(MultiValue::Double, camera.horizontalFieldOfView()));
    SetStatic(desc, "Hither", Number(MultiValue::Dimension, camera.nearClippingPlane()));
    SetStatic(desc, "Yon", Number(MultiValue::Dimension, camera.farClippingPlane()));
    SetStatic(desc, "Ortho", MultiValue::OfBool(camera.isOrtho()));
    for (FrameSampler sampler(true); sampler.valid(); sampler.next())
    {
        SetKey(desc, "WCSMatrix", sampler.frame(),
               MultiValue::OfMatrix(objectMatrix(path, topLevel)));
        MPoint target = camera.centerOfInterestPoint(MSpace::kWorld, &ok);
        // One frame without a point of interest fails the whole camera, rather than sending a
        // target with gaps.
        if (!ok)
            return {};
        if (topLevel && MGlobal::isYAxisUp())
            yUpToZUp(target);
        SetKey(desc, "Target", sampler.frame(), Vector(target));
    }
    return desc;
}

Description defineOmniLight(const MDagPath& path, bool topLevel)
{
    MStatus ok;
    MFnPointLight light(path, &ok);
    if (!ok)
        return {};
    comm::SceneObjectDesc desc =
        NewDescription(comm::kOmniLight, {"WCSMatrix", "RGBColor", "Intensity"});
    SetLightSwitches(desc, light);
    for (FrameSampler sampler(true); sampler.valid(); sampler.next())
    {
        SetKey(desc, "WCSMatrix", sampler.frame(),
               MultiValue::OfMatrix(objectMatrix(path, topLevel)));
        KeyLight(desc, light, sampler.frame());
    }
    return desc;
}

Description defineSpotlight(const MDagPath& path, bool topLevel)
{
    MStatus ok;
    MFnSpotLight light(path, &ok);
    if (!ok)
        return {};
    comm::SceneObjectDesc desc = NewDescription(
        comm::kSpotlight, {"WCSMatrix", "Target", "RGBColor", "Intensity", "Hotspot", "Falloff"});
    SetStatic(desc, "NearAttenStart", Number(MultiValue::Double, kNearAttenStart));
    SetStatic(desc, "NearAttenEnd", Number(MultiValue::Double, kNearAttenEnd));
    SetStatic(desc, "FarAttenStart", Number(MultiValue::Double, kFarAttenStart));
    SetStatic(desc, "FarAttenEnd", Number(MultiValue::Double, kFarAttenEnd));
    SetLightSwitches(desc, light);
    for (FrameSampler sampler(true); sampler.valid(); sampler.next())
    {
        const int frame = sampler.frame();
        KeyLight(desc, light, frame);
        // The hotspot is the cone widened by the penumbra, which is negative when it lies inside
        // the cone: a cone of 0.8 and a penumbra of -0.2 give a hotspot of 0.6 and a falloff of
        // 0.8. setSpotlight undoes this sum.
        SetKey(desc, "Hotspot", frame,
               Number(MultiValue::Double, light.coneAngle() + light.penumbraAngle()));
        SetKey(desc, "Falloff", frame, Number(MultiValue::Double, light.coneAngle()));
        MMatrix matrix = LightMatrix(path, topLevel);
        // The target is worked out in Maya's axes and only then turned with the matrix. An
        // unrotated light at (0, 5, 0) gets the target (0, 5, -10); on the link these become (0,
        // 0, 5) and (0, 10, 5).
        MPoint target = MPoint(0, 0, -kTargetDistance) * matrix;
        if (topLevel && MGlobal::isYAxisUp())
        {
            yUpToZUp(target);
            yUpToZUp(matrix);
        }
        SetKey(desc, "WCSMatrix", frame, Matrix(matrix));
        SetKey(desc, "Target", frame, Vector(target));
    }
    return desc;
}

Description defineParallelLight(const MDagPath& path, bool topLevel)
{
    MStatus ok;
    MFnDirectionalLight light(path, &ok);
    if (!ok)
        return {};
    comm::SceneObjectDesc desc =
        NewDescription(comm::kParallelLight, {"WCSMatrix", "Target", "RGBColor", "Intensity"});
    SetLightSwitches(desc, light);
    for (FrameSampler sampler(true); sampler.valid(); sampler.next())
    {
        KeyLight(desc, light, sampler.frame());
        const MMatrix matrix = LightMatrix(path, topLevel);
        const MPoint p = MPoint(0, 0, -kTargetDistance) * matrix;
        // The last row of a row-vector matrix holds the position: l is the light, p its aim point
        // and d the way from one to the other.
        const MPoint l(matrix(3, 0), matrix(3, 1), matrix(3, 2));
        const MVector d = p - l;
        // The point of the light's line nearest the origin.
        MPoint q;
        q.z = ((d.x * d.x + d.y * d.y) * l.z - d.x * d.z * l.x - d.y * d.z * l.y) / (d * d);
        q.x = l.x + d.x * (q.z - l.z) / d.z;
        q.y = l.y + d.y * (q.z - l.z) / d.z;
        // True when q lies at or beyond p, seen from the light along x; without any x extent it is
        // false and p is used. A light at (12, 0, 16) aiming along (-6, 0, -8) has p (6, 0, 8) and
        // q (0, 0, 0), so q is taken. From (3, 0, 4) with the same aim, p is (-3, 0, -4), already
        // past q, so p is taken.
        const bool towardsQ = (q.x <= p.x && p.x < l.x) || (q.x >= p.x && l.x < p.x);
        MTransformationMatrix moved(matrix);
        // Shifts the light so that the chosen point falls on the origin. The direction is kept,
        // and a parallel light shines the same from any position. The second light above moves to
        // (6, 0, 8).
        moved.addTranslation(-(towardsQ ? q - MPoint() : p - MPoint()), MSpace::kWorld);
        MMatrix placed = moved.asMatrix();
        // A default point is the origin, which is where the shift has just put the aim.
        MPoint target;
        if (MGlobal::isYAxisUp())
        {
            yUpToZUp(target);
            yUpToZUp(placed);
        }
        SetKey(desc, "WCSMatrix", sampler.frame(), Matrix(placed));
        SetKey(desc, "Target", sampler.frame(), Vector(target));
    }
    return desc;
}

Description defineMesh(const MDagPath& path, bool topLevel)
{
    MStatus ok;
    MFnMesh mesh(path, &ok);
    if (!ok)
        return {};
    // The geometry is that of the first frame.
    FrameSampler sampler(true);
    // The sampler is made before the geometry is read and is not advanced until KeyMatrix, so that
    // points and first key belong to the same frame.
    comm::SceneObjectDesc desc = NewDescription(comm::kMesh, {"WCSMatrix"});
    if (!SetGeometry(desc, mesh))
        return {};
    KeyMatrix(desc, sampler, path, topLevel);
    return desc;
}

Description defineBoxOrGroup(const MDagPath& path, bool topLevel, bool group)
{
    FrameSampler sampler(true);
    // `group` decides here, not the kind: a path of either kind becomes a Null Object when it is
    // set.
    if (group)
    {
        comm::SceneObjectDesc desc = NewDescription(comm::kNullObject, {"WCSMatrix"});
        KeyMatrix(desc, sampler, path, topLevel);
        return desc;
    }
    // The box of the shape in its own space, made a mesh and read as one.
    MObject copy = FirstChildCopy(path);
    MStatus ok;
    MFnTransform copied(copy, &ok);
    if (!ok)
        return {};
    // With the transform reset, the bounding box is that of the shape alone. Its centre is the
    // fixed point that BoxMatrix later carries to the current centre at each frame.
    copied.set(MTransformationMatrix::identity);
    const MBoundingBox box = copied.boundingBox();
    MGlobal::deleteNode(copy);
    const MPoint low = box.min(), high = box.max();
    MFloatPointArray corners;
    // A set bit picks the high side of its axis: corner 3 is bits 1 and 2, so (high x, high y, low
    // z).
    for (int corner : kBoxCorners)
        corners.append(MFloatPoint(float(corner & 1 ? high.x : low.x),
                                   float(corner & 2 ? high.y : low.y),
                                   float(corner & 4 ? high.z : low.z)));
    // Six faces of four vertices each; SetGeometry splits them into twelve triangles.
    MIntArray counts(6, 4), connects;
    for (const auto& face : kBoxFaces)
        for (int id : face)
            connects.append(id);
    MFnMesh mesh;
    // Without a parent, Maya puts the new mesh under a transform of its own. That node serves only
    // to be read by SetGeometry and is deleted before the result is looked at, so a failed read
    // leaves none behind.
    MObject made = mesh.create(8, 6, corners, counts, connects, MObject::kNullObj, &ok);
    comm::SceneObjectDesc desc = NewDescription(comm::kMesh, {"WCSMatrix"});
    const bool read = ok && SetGeometry(desc, mesh);
    MGlobal::deleteNode(made);
    if (!read)
        return {};
    for (; sampler.valid(); sampler.next())
        SetKey(desc, "WCSMatrix", sampler.frame(), Matrix(BoxMatrix(path, topLevel, box.center())));
    return desc;
}

Description defineObject(int kind, const MDagPath& path, bool topLevel, bool group)
{
    switch (kind)
    {
    case kCameraKind:
        return defineCamera(path, topLevel);
    case kOmniKind:
        return defineOmniLight(path, topLevel);
    case kSpotKind:
        return defineSpotlight(path, topLevel);
    case kParallelKind:
        return defineParallelLight(path, topLevel);
    case kMeshKind:
        return defineMesh(path, topLevel);
    // Both kinds share one reader, which tells them apart by `group`.
    case kBoxKind:
    case kNullKind:
        return defineBoxOrGroup(path, topLevel, group);
    default:
        return {};
    }
}
} // namespace maya
