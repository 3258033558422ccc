/*
 * Applies the application's descriptions to Maya's scene: it creates, updates, deletes and keys
 * objects. OnSetObject finds the parent or the object to update and sets the flags, writeObject
 * picks the writer by kind, and setChildren repeats this down the tree without kTopLevel. A writer
 * first calls Begin, which leaves the function set attached and the path at the object, then sets
 * fixed values and keys the rest over the playback range. The flags travel through all of it and
 * decide whether a matrix changes axes and whether it is taken into a parent's space.
 */
#include "hostlink/maya/SceneWriters.h"

#include "hostlink/client/LinkValues.h"
#include "hostlink/maya/SceneExchange.h"
#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MAnimControl.h"
#include "hostsdk/maya/include/MFnAnimCurve.h"
#include "hostsdk/maya/include/MFnCamera.h"
#include "hostsdk/maya/include/MFnLight.h"
#include "hostsdk/maya/include/MFnMesh.h"
#include "hostsdk/maya/include/MFnTransform.h"
#include "hostsdk/maya/include/MGlobal.h"

#include <array>
#include <functional>
#include <memory>

namespace maya
{
namespace
{
using comm::SceneObjectDesc;
using comm::SceneObjectParam;

// The order is that of Decompose's result: value i is keyed on channel i, so the two must change
// together.
constexpr const char* kChannels[9] = {"translateX", "translateY", "translateZ",
                                      "rotateX",    "rotateY",    "rotateZ",
                                      "scaleX",     "scaleY",     "scaleZ"};
constexpr const char* kColourChannels[3] = {"colorR", "colorG", "colorB"};
// Works on the current selection at Maya's current time, so KeyAllNow selects the node just before
// it.
constexpr const char* kKeyAll =
    "setKeyframe -breakdown 0 -hierarchy none -controlPoints 0 -shape 1";
// The light's aim: its -Z axis, this long.
constexpr double kAimLength = 10;

using Curves = std::vector<MFnAnimCurve>;

const comm::MultiValue& At(const SceneObjectDesc& desc, const char* name, std::int32_t frame)
{
    return hostlink::ValueAtFrame(hostlink::ParameterByName(desc.Block(), name), frame);
}

const comm::MultiValue& At(const SceneObjectParam& param, std::int32_t frame)
{
    return hostlink::ValueAtFrame(param, frame);
}

// The value must be one that holds a 3D vector.
MVector AsVector(const comm::MultiValue& value)
{
    const comm::uniVector3D& v = *value.AsVector3DPtr();
    return MVector(v[0], v[1], v[2]);
}

/// One new curve on each attribute of the node; none when one is missing
/// or cannot be made.
bool NewCurves(const MObject& node, const char* const* names, std::size_t count, Curves& curves)
{
    // On false, `curves` may already hold those made for the earlier names; callers give up rather
    // than key a part of the channels.
    MFnDependencyNode dependency(node);
    for (std::size_t i = 0; i < count; ++i)
    {
        MStatus found;
        const MObject attribute = dependency.attribute(names[i], &found);
        if (!found)
            return false;
        MFnAnimCurve curve;
        MStatus made;
        curve.create(node, attribute, nullptr, &made);
        if (!made)
            return false;
        curves.push_back(curve);
    }
    return true;
}

/// Selects the node by its name, replacing the selection.
void SelectOnly(const std::string& name)
{
    // The name goes in as a MEL string literal, so that it stays a single argument whatever
    // characters it has.
    MGlobal::executeCommand(formatCommand("select -r %s;", melString(name).c_str()).c_str());
}

/// Removes the old keys of an updated transform: those of indices 0 to
/// n - 1, n counted on translateX; nothing when it has none.
void CutOldKeys(const MDagPath& object, const MObject& node)
{
    // A translateX without a curve counts as no keys. That case has to leave early, because `keys
    // - 1` on an unsigned zero would wrap. Five keys give the range "0:4".
    MStatus found;
    const MPlug plug = MFnDependencyNode(node).findPlug("translateX", &found);
    if (!found)
        return;
    MStatus attached;
    MFnAnimCurve curve(plug, &attached);
    const unsigned int keys = attached ? curve.numKeys() : 0;
    if (keys == 0)
        return;
    // cutKey takes its objects from the selection and is given no attribute, so the keys of the
    // other channels in that index range go too.
    SelectOnly(object.partialPathName().str());
    MGlobal::executeCommand(formatCommand("cutKey -in \"0:%u\"", keys - 1).c_str());
}

/// The parent step: a top-level object below a parent takes the
/// application's world matrix into the parent's space.
void IntoParent(MMatrix& matrix, const MDagPath& parent, int flags)
{
    // With row vectors, world times the parent's inverse gives the local matrix: a parent at (10,
    // 0, 0) and an object at (12, 0, 0) give (2, 0, 0). The matrix must already be in Maya's axes,
    // as the parent's is. A child comes without kTopLevel and passes unchanged.
    if ((flags & kTopLevel) && (flags & kUnderParent))
        matrix *= parent.inclusiveMatrix().inverse();
}

/// Turns the matrix so that its -Z axis points at the target.
void AimAt(MMatrix& matrix, const MVector& target)
{
    // A vector takes no translation from the matrix, so `aim` is a pure direction, to be compared
    // with the way from the position to the target. Only directions count for the turn, not
    // lengths: with an identity matrix and the target (10, 0, 0), (0, 0, -10) is turned a quarter
    // onto +x.
    const MVector aim = MVector(0, 0, -kAimLength) * matrix;
    const MVector position(matrix.matrix[3][0], matrix.matrix[3][1], matrix.matrix[3][2]);
    MTransformationMatrix parts(matrix);
    parts.rotateBy(aim.rotateTo(target - position), MSpace::kTransform);
    matrix = parts.asMatrix();
}

/// The nine channel values of a matrix: translation, rotation, scale.
std::array<double, 9> Decompose(const MMatrix& matrix)
{
    const MTransformationMatrix parts(matrix);
    double rotation[3], scale[3];
    MTransformationMatrix::RotationOrder order;
    parts.getRotation(rotation, order);
    parts.getScale(scale, MSpace::kWorld);
    const MVector translation = parts.translation(MSpace::kWorld);
    // Same order as kChannels. The rotation stays in radians, as the curves' API takes it.
    return {translation.x, translation.y, translation.z, rotation[0], rotation[1],
            rotation[2],   scale[0],      scale[1],      scale[2]};
}

/// The top of a transfer comes in the application's axes, below a parent
/// too; a child's matrix is relative to its parent, the same in both.
bool InApplicationAxes(int flags)
{
    return MGlobal::isYAxisUp() && (flags & kTopLevel);
}

/// The application's matrix at the frame, in Maya's axes at the top.
MMatrix MayaMatrix(const comm::MultiValue& value, int flags)
{
    MMatrix matrix = toMMatrix(*value.AsMatrix3DPtr());
    if (InApplicationAxes(flags))
        zUpToYUp(matrix);
    return matrix;
}

/// The transform's curves keyed at every frame with the matrix that
/// `frameMatrix` gives.
void KeyChannels(const MDagPath& object, int flags,
                 const std::function<MMatrix(std::int32_t)>& frameMatrix)
{
    MStatus taken;
    const MObject node = object.node(&taken);
    if (!taken)
        return;
    // The old keys go before new curves are made on the same channels; an object just created has
    // none.
    if (!(flags & kCreate))
        CutOldKeys(object, node);
    Curves curves;
    if (!NewCurves(node, kChannels, 9, curves))
        return;
    // The sampler leaves Maya's time alone, for the values come from the description and the
    // curves take the time with each key.
    for (FrameSampler frames(false); frames.valid(); frames.next())
    {
        const std::array<double, 9> values = Decompose(frameMatrix(frames.frame()));
        for (std::size_t i = 0; i < curves.size(); ++i)
            curves[i].addKeyframe(frames.time(), values[i]);
    }
}

void keyTransform(const MDagPath& object, const MDagPath& parent, int flags,
                  const SceneObjectParam& wcs)
{
    KeyChannels(object, flags,
                [&](std::int32_t frame)
                {
                    // Axes first, parent second: the parent's matrix is in Maya's axes, so the
                    // object's has to be as well before they are multiplied.
                    MMatrix matrix = MayaMatrix(At(wcs, frame), flags);
                    IntoParent(matrix, parent, flags);
                    return matrix;
                });
}

/// The matrix at the frame turned towards the target at the frame.
MMatrix AimedMatrix(const comm::MultiValue& wcs, const comm::MultiValue& target,
                    const MDagPath& parent, int flags)
{
    MMatrix matrix = MayaMatrix(wcs, flags);
    MVector aim = AsVector(target);
    // The target gets the same change of axes as the matrix, or the two would not belong together:
    // (0, 10, 5) on the link is (0, 5, -10) in Maya.
    if (InApplicationAxes(flags))
        zUpToYUp(aim);
    // Aiming comes before the parent step, because the target is not taken into the parent's
    // space.
    AimAt(matrix, aim);
    IntoParent(matrix, parent, flags);
    return matrix;
}

void keyAimedTransform(const MDagPath& object, const MDagPath& parent, int flags,
                       const SceneObjectParam& wcs, const SceneObjectParam& target)
{
    KeyChannels(object, flags,
                [&](std::int32_t frame)
                { return AimedMatrix(At(wcs, frame), At(target, frame), parent, flags); });
}

// Sets the transform once and makes no curve. setParallelLight calls it at each frame and lets
// KeyAllNow turn the result into keys.
void aimTransform(const MObject& transform, const comm::MultiValue& wcs,
                  const comm::MultiValue& target, const MDagPath& parent, int flags)
{
    MStatus attached;
    MFnTransform node(transform, &attached);
    if (attached)
        node.set(MTransformationMatrix(AimedMatrix(wcs, target, parent, flags)));
}

/// Curves on the shape's attributes, keyed per frame with what `values`
/// gives.
void KeyShape(const MDagPath& object, const char* const* names, std::size_t count,
              const std::function<std::array<double, 3>(std::int32_t)>& values)
{
    // A copy of the path is extended, so the caller's stays at the transform for the steps that
    // follow.
    MDagPath shape = object;
    MStatus taken;
    const MObject node = shape.extendToShape() ? shape.node(&taken) : MObject();
    Curves curves;
    if (node.isNull() || !NewCurves(node, names, count, curves))
        return;
    for (FrameSampler frames(false); frames.valid(); frames.next())
    {
        // `values` gives three numbers at a time, so `count` can be 3 at most; with fewer names
        // the rest are not read.
        const std::array<double, 3> at = values(frames.frame());
        for (std::size_t i = 0; i < curves.size(); ++i)
            curves[i].addKeyframe(frames.time(), at[i]);
    }
}

void keyColour(const MDagPath& object, const SceneObjectParam& colour)
{
    KeyShape(object, kColourChannels, 3,
             [&](std::int32_t frame)
             {
                 const MVector c = AsVector(At(colour, frame));
                 return std::array<double, 3>{c.x, c.y, c.z};
             });
}

void keyIntensity(const MDagPath& object, const SceneObjectParam& intensity)
{
    static const char* const kIntensity[] = {"intensity"};
    KeyShape(object, kIntensity, 1,
             [&](std::int32_t frame) {
                 // One curve reads only the first number; the zeros fill the array.
                 return std::array<double, 3>{At(intensity, frame).AsDouble(), 0, 0};
             });
}

void keyCentreOfInterest(const MDagPath& object, const SceneObjectParam& wcs,
                         const SceneObjectParam& target)
{
    MStatus found;
    const MObject node = object.node();
    const MObject attribute = MFnDependencyNode(node).attribute("centerOfInterest", &found);
    // When the path's own node lacks the attribute, nothing is keyed.
    if (!found)
        return;
    MFnAnimCurve curve;
    MStatus made;
    curve.create(node, attribute, nullptr, &made);
    if (!made)
        return;
    for (FrameSampler frames(false); frames.valid(); frames.next())
    {
        // The value is the distance from the matrix's position row to the target. A length is the
        // same in both sets of axes, so the link's values serve unturned: (0, 0, 5) and (0, 10, 5)
        // are 10 apart.
        const comm::uniMatrix3D& m = *At(wcs, frames.frame()).AsMatrix3DPtr();
        const MVector to = AsVector(At(target, frames.frame()));
        curve.addKeyframe(frames.time(), (to - MVector(m[3][0], m[3][1], m[3][2])).length());
    }
}

const SceneObjectParam& Param(const SceneObjectDesc& desc, const char* name)
{
    return hostlink::ParameterByName(desc.Block(), name);
}

/// The writers' common steps: with kCreate the object is made, named,
/// marked and selected, and its path ends at its transform; the set is
/// attached to the object; a new object given a parent moves under it.
bool Begin(MFnDagNode& set, const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object,
           int flags, const std::function<MObject(MStatus&)>& create, bool shape)
{
    // `create` works on the same function set as `set`, which is how getPath below can ask for the
    // path of what was just made.
    if (flags & kCreate)
    {
        MStatus made;
        const MObject transform = create(made);
        if (!made)
            return false;
        nameAndMark(transform, desc.Name(), true);
        set.getPath(object);
        // The set is attached to the shape, so its path ends there; one step up is the transform,
        // which is what the keying functions expect.
        if (shape)
            object.pop(1);
    }
    // On an update `object` comes in already found, and nothing has been changed in the scene when
    // this refuses it.
    if (!set.setObject(object))
        return false;
    if ((flags & kCreate) && (flags & kUnderParent))
    {
        if (!reparentUnder(object, parent))
            return false;
        // The move gives the object another path. Both the path and the set are renewed, as the
        // callers go on to use them.
        MFnDagNode(object.transform()).getPath(object);
        set.setObject(object);
    }
    return true;
}

void SetCastShadows(MFnNonExtendedLight& light, const SceneObjectDesc& desc)
{
    light.setUseDepthMapShadows(At(desc, "CastShadows", 0).AsBool());
}

bool setCamera(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object, int flags)
{
    MFnCamera camera;
    if (!Begin(
            camera, desc, parent, object, flags,
            [&](MStatus& made) { return camera.create(&made); }, true))
        return false;
    // These four are taken from frame 0 and set without keys; later values of theirs in the
    // description are not used.
    camera.setIsOrtho(At(desc, "Ortho", 0).AsBool());
    camera.setHorizontalFieldOfView(At(desc, "FOV", 0).AsDouble());
    camera.setNearClippingPlane(At(desc, "Hither", 0).AsDimension());
    camera.setFarClippingPlane(At(desc, "Yon", 0).AsDimension());
    keyTransform(object, parent, flags, Param(desc, "WCSMatrix"));
    keyCentreOfInterest(object, Param(desc, "WCSMatrix"), Param(desc, "Target"));
    return true;
}

bool setOmniLight(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object, int flags)
{
    MFnPointLight light;
    if (!Begin(
            light, desc, parent, object, flags,
            [&](MStatus& made) { return light.create(true, &made); }, true))
        return false;
    SetCastShadows(light, desc);
    // Colour and intensity go on the shape's curves, the matrix on the transform's.
    keyColour(object, Param(desc, "RGBColor"));
    keyIntensity(object, Param(desc, "Intensity"));
    keyTransform(object, parent, flags, Param(desc, "WCSMatrix"));
    return true;
}

/// Keys every keyable attribute of the object and its shape at Maya's
/// time.
void KeyAllNow(const std::string& name)
{
    // A select without flags replaces the selection, so only this object is keyed. Values must be
    // set and Maya's time moved before the call.
    MGlobal::executeCommand(("select " + melString(name)).c_str());
    MGlobal::executeCommand(kKeyAll);
}

bool setSpotlight(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object, int flags)
{
    MFnSpotLight light;
    if (!Begin(
            light, desc, parent, object, flags,
            [&](MStatus& made) { return light.create(true, &made); }, true))
        return false;
    // Taken after Begin, because naming and moving under a parent can both change it.
    const std::string name = object.partialPathName().str();
    SetCastShadows(light, desc);
    keyColour(object, Param(desc, "RGBColor"));
    keyIntensity(object, Param(desc, "Intensity"));
    // Must come before the loop: KeyAllNow also keys these channels, and with their curves in
    // place it repeats the right values for the frame.
    keyAimedTransform(object, parent, flags, Param(desc, "WCSMatrix"), Param(desc, "Target"));
    // This sampler does move Maya's time, since the cone is set on the light itself and then keyed
    // at the current time.
    for (FrameSampler frames(true); frames.valid(); frames.next())
    {
        const double falloff = At(desc, "Falloff", frames.frame()).AsDouble();
        light.setConeAngle(falloff);
        // The reverse of the reader's sum: a hotspot of 0.6 and a falloff of 0.8 give a penumbra
        // of -0.2.
        light.setPenumbraAngle(At(desc, "Hotspot", frames.frame()).AsDouble() - falloff);
        KeyAllNow(name);
    }
    return true;
}

bool setParallelLight(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object,
                      int flags)
{
    MFnDirectionalLight light;
    // A new light is selected when it is named; an updated one is selected here, so both end up in
    // the selection.
    if (!(flags & kCreate))
        MGlobal::selectByName(object.partialPathName(), MGlobal::kReplaceList);
    if (!Begin(
            light, desc, parent, object, flags,
            [&](MStatus& made) { return light.create(true, &made); }, true))
        return false;
    const std::string name = object.partialPathName().str();
    const MObject transform = object.node();
    SetCastShadows(light, desc);
    // No curves are made by hand here. The sampler moves time, the light and its transform are set
    // to the frame's values, and one KeyAllNow keys them together; without the move all keys would
    // fall on one frame.
    for (FrameSampler frames(true); frames.valid(); frames.next())
    {
        const MVector colour = AsVector(At(desc, "RGBColor", frames.frame()));
        light.setColor(MColor(float(colour.x), float(colour.y), float(colour.z)));
        light.setIntensity(float(At(desc, "Intensity", frames.frame()).AsDouble()));
        aimTransform(transform, At(desc, "WCSMatrix", frames.frame()),
                     At(desc, "Target", frames.frame()), parent, flags);
        KeyAllNow(name);
    }
    return true;
}

/// A new mesh of the description's vertices and triangles.
MObject NewMesh(MFnMesh& mesh, const SceneObjectDesc& desc, MStatus& made)
{
    const auto& vertices = *At(desc, "VertexArray", 0).AsP3ArrayPtr();
    const auto& faces = *At(desc, "FaceArray", 0).AsI3ArrayPtr();
    MFloatPointArray points;
    // The vertices keep the application's axes: the change is made by the object's matrix alone.
    for (const comm::uniPoint3D& v : vertices)
        points.append(MFloatPoint(float(v[0]), float(v[1]), float(v[2]), 1));
    MIntArray counts, connects;
    for (const comm::uniTriangle& face : faces)
    {
        counts.append(3);
        for (int k = 0; k < 3; ++k)
        {
            // Maya makes no mesh of a face outside the vertices.
            if (face[k] < 0 || std::size_t(face[k]) >= vertices.size())
            {
                MGlobal::displayError(
                    (desc.Name() + " :: FaceArray names a vertex it does not have").c_str());
                // Begin looks at this status, so it stops before a name or a selection is given.
                // With four vertices, index 3 passes and 4 ends here; the test for negatives comes
                // first, since the cast would make them huge.
                made = MStatus::kFailure;
                return MObject();
            }
            connects.append(face[k]);
        }
    }
    // Without a parent, Maya makes a transform for the mesh and returns that, which is what Begin
    // names and marks.
    return mesh.create(int(points.length()), int(counts.length()), points, counts, connects,
                       MObject::kNullObj, &made);
}

bool setMesh(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object, int flags)
{
    MFnMesh mesh;
    if (!Begin(
            mesh, desc, parent, object, flags,
            [&](MStatus& made) { return NewMesh(mesh, desc, made); }, true))
        return false;
    // The geometry is used only by the creating step above. An update therefore keys the new
    // matrix and leaves the points and faces in Maya as they are.
    keyTransform(object, parent, flags, Param(desc, "WCSMatrix"));
    return true;
}

bool setNullObject(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object, int flags)
{
    MFnTransform transform;
    // There is no shape, so Begin is told not to step up from the path.
    if (!Begin(
            transform, desc, parent, object, flags,
            [&](MStatus& made) { return transform.create(MObject::kNullObj, &made); }, false))
        return false;
    keyTransform(object, parent, flags, Param(desc, "WCSMatrix"));
    return true;
}

// Has to list the same kinds as the switch in writeObject. A box is not among them, since the
// readers send it as a mesh.
bool HasWriter(std::int32_t kind)
{
    return kind == kCameraKind || kind == kOmniKind || kind == kSpotKind || kind == kParallelKind ||
           kind == kMeshKind || kind == kNullKind;
}

/// Applies the children below the parent; an updated child that is not
/// found ends it.
void setChildren(const std::vector<comm::CSceneObjectNode>& children, const MDagPath& parent,
                 int flags)
{
    for (const comm::CSceneObjectNode& child : children)
    {
        MDagPath object;
        // An update looks the child up by its cleaned name; on creation `object` stays empty and
        // the writer fills it. A missing child also keeps the siblings after it from being
        // applied.
        if (!(flags & kCreate) && !findByName(mayaNameFromLink(child.desc.Name()), object))
            return;
        // A kind without a writer is passed over together with everything below it.
        if (!HasWriter(child.desc.Type()))
            continue;
        // The object just written is the parent of the next level. If writing fails, its children
        // are skipped but its siblings go on.
        if (writeObject(child.desc, parent, object, flags))
            setChildren(child.children, object, flags);
    }
}

/// One curve a channel: the first that drives it, else a new one; a
/// channel with neither is left out.
Curves ChannelCurves(const MObject& node)
{
    Curves curves;
    MFnDependencyNode dependency(node);
    for (const char* name : kChannels)
    {
        MStatus found;
        const MPlug plug = dependency.findPlug(name, &found);
        if (!found)
        {
            // An empty curve keeps the place, so that curve i still belongs to channel i and to
            // value i in setOneKeyFrame.
            curves.emplace_back();
            continue;
        }
        MObjectArray driving;
        MFnAnimCurve curve;
        MStatus made = MStatus::kFailure;
        // An existing curve is reused because only one key is being set and the others on it must
        // stay.
        if (MAnimUtil::findAnimation(plug, driving))
            made = curve.setObject(driving[0]);
        else
            curve.create(node, plug.attribute(), nullptr, &made);
        if (made)
            curves.push_back(curve);
        else
            curves.emplace_back();
    }
    return curves;
}
} // namespace

// On an update `object` must arrive as the found path; on creation it is filled with the new one.
// False for a kind without a writer.
bool writeObject(const SceneObjectDesc& desc, const MDagPath& parent, MDagPath& object, int flags)
{
    switch (desc.Type())
    {
    case kCameraKind:
        return setCamera(desc, parent, object, flags);
    case kOmniKind:
        return setOmniLight(desc, parent, object, flags);
    case kSpotKind:
        return setSpotlight(desc, parent, object, flags);
    case kParallelKind:
        return setParallelLight(desc, parent, object, flags);
    case kMeshKind:
        return setMesh(desc, parent, object, flags);
    case kNullKind:
        return setNullObject(desc, parent, object, flags);
    default:
        return false;
    }
}

bool OnSetObject(const comm::CNameList& names, const comm::CSceneObjectNode& node, bool create)
{
    // Cursor and namespace are put back by their destructors, on the early returns as well.
    WaitCursor cursor;
    NamespaceGuard root;
    int flags = create ? kCreate | kTopLevel : kTopLevel;
    MDagPath found;
    // The names mean the parent on creation and the object itself on an update. Creating with
    // names gives kCreate, kTopLevel and kUnderParent; creating without them leaves out
    // kUnderParent and the object stays at the root.
    if (!names.names.empty())
    {
        if (!findByLongName(names, found))
            return false;
        if (create)
            flags |= kUnderParent;
    }
    else if (!create)
        return false; // nothing names the object to update
    MDagPath object = create ? MDagPath() : found;
    // On an update `found` goes in twice, but without kUnderParent no writer uses it as a parent.
    if (!writeObject(node.desc, found, object, flags))
        return false;
    // The children lose kTopLevel, so their matrices are taken as relative to the parent and keep
    // their axes. A child that fails does not change the result.
    setChildren(node.children, object, create ? kCreate | kUnderParent : kUnderParent);
    MGlobal::displayInfo("");
    return true;
}

bool OnRemoveObject(const comm::CNameList& names)
{
    WaitCursor cursor;
    MDagPath found;
    if (!findByLongName(names, found))
        return false;
    const std::string command =
        formatCommand("delete %s;", melString(found.partialPathName().str()).c_str());
    // Shown and undoable, so the user can bring the deleted object back.
    return bool(MGlobal::executeCommand(command.c_str(), true, true));
}

void setOneKeyFrame(const MDagPath& object, const SceneObjectParam& matrix, std::int32_t frame)
{
    const MTime time(frame, MTime::uiUnit());
    // Both ends count as inside: with a range of 1 to 24, frame 24 is keyed and 25 is passed over
    // in silence.
    if (time < MAnimControl::minTime() || MAnimControl::maxTime() < time)
        return;
    MStatus taken;
    const MObject node = object.node(&taken);
    if (!taken)
        return;
    Curves curves = ChannelCurves(node);
    MMatrix value = toMMatrix(*At(matrix, frame).AsMatrix3DPtr());
    if (MGlobal::isYAxisUp())
        zUpToYUp(value);
    const std::array<double, 9> values = Decompose(value);
    for (std::size_t i = 0; i < curves.size(); ++i)
        curves[i].addKeyframe(time, values[i]);
}

bool OnSetKeyFrame(comm::CSceneObjectNode& node, std::int32_t frame)
{
    // Cleaned in the same way as in setChildren, so that it can match the names Maya holds.
    const std::string name = mayaNameFromLink(node.desc.Name());
    MDagPath object;
    if (!findByName(name, object))
        return false;
    MGlobal::selectByName(object.partialPathName(), MGlobal::kReplaceList);
    setOneKeyFrame(object, Param(node.desc, "WCSMatrix"), frame);
    // Comes after the key is set, so that what is described already includes it. A frame outside
    // the range does not prevent this step.
    return describeObject(object, node, -1, -1);
}
} // namespace maya
