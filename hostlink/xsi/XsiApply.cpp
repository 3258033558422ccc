// Set Object and Remove Object: the application's descriptions made into
// XSI objects below a named parent or applied to a named object, keyed
// over the play range, and objects deleted with what lies below them.
#include "hostlink/client/LinkValues.h"
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

#include <algorithm>
#include <cfloat>
#include <map>

namespace
{
constexpr const char* kWcsMatrix = "WCSMatrix";
constexpr const char* kTarget = "Target";
// CheckMatrix tests the matrix type at this one frame, while WriteKinematics reads the matrix for
// the whole play range.
constexpr std::int32_t kFirstKeyedFrame = 1;

/// The interests deleted during one removal (empty between removals).
XSI::CRefArray& DeletedInterests()
{
    // Every level of the recursion in DeleteObjectTree shares this one array. OnRemoveObject
    // clears it on both sides of the walk, so a reference left from one removal cannot make the
    // next one skip a child.
    static XSI::CRefArray deleted;
    return deleted;
}

const comm::SceneObjectParam& Matrix(const comm::CSceneObjectNode& node)
{
    return hostlink::ParameterByName(node.desc.Block(), kWcsMatrix);
}

/// Fails loud, before XSI changes, when the matrix is of another type.
void CheckMatrix(const comm::CSceneObjectNode& node)
{
    // The returned pointer is dropped on purpose: the call is made for the type check inside it,
    // which throws on a value that is no matrix.
    hostlink::ValueAtFrame(Matrix(node), kFirstKeyedFrame).AsMatrix3DPtr();
}

// Goes through XSI's command by full name, so the object must still exist when this is called. The
// command's status and result are both ignored, and callers therefore test IsValid first where the
// object may already be gone.
void DeleteObject(const XSI::X3DObject& object)
{
    XSI::CValue unused;
    XSI::Application().ExecuteCommand(L"DeleteObj", {XSI::CValue(object.GetFullName())}, unused);
}

// Cameras and spot lights are the kinds whose interest is deleted along with them. Parallel lights
// are not counted here.
bool IsDirected(const XSI::X3DObject& object)
{
    const std::int32_t kind = GetObjectKind(object.GetRef());
    return kind == comm::kCamera || kind == comm::kSpotlight;
}
} // namespace

// `object` has two meanings, shared by the Apply functions and the camera and light writers: with
// `create` it is the parent to make the null under, otherwise it is the object to update. `target`
// receives the object that now carries the node, and ApplyNode goes on to the children from there.
bool ApplyNullObject(const XSI::X3DObject& object, const comm::CSceneObjectNode& node, bool create,
                     XSI::X3DObject& target)
{
    if (create)
    {
        if (!object.AddNull(ToHostString(node.desc.Name()), target).Succeeded())
            return false; // nothing made to key
    }
    else if (XSI::Null(object.GetRef()).IsValid())
        target = object;
    else
        return false;
    CheckMatrix(node);
    WriteKinematics(target, Matrix(node));
    return true;
}

bool ApplyModel(const XSI::X3DObject& object, const comm::CSceneObjectNode& node, bool create,
                XSI::X3DObject& target)
{
    if (create || !XSI::Model(object.GetRef()).IsValid())
        return false; // models are never made
    target = object;
    CheckMatrix(node);
    WriteKinematics(target, Matrix(node));
    return true;
}

bool ApplyMesh(const XSI::X3DObject& object, const comm::CSceneObjectNode& node, bool create,
               XSI::X3DObject& target)
{
    // DBL_MAX as the frame asks XSI for the geometry at the current time. The test comes first so
    // that an update aimed at a null or a light is refused before the arrays are read.
    if (!create && !XSI::PolygonMesh(object.GetActivePrimitive().GetGeometry(DBL_MAX)).IsValid())
        return false; // no mesh to update
    const comm::SceneObjectParamBlock& block = node.desc.Block();
    XSI::MATH::CVector3Array vertices;
    // Points are read at frame 0, as the shape is not keyed. Each goes through the vector
    // conversion to get the same axis change as the matrices: the link point (1, 2, 3) becomes (1,
    // 3, -2).
    for (const comm::uniPoint3D& point :
         *hostlink::ValueAtFrame(hostlink::ParameterByName(block, "VertexArray"), 0).AsP3ArrayPtr())
        ToHostVector(comm::uniVector3D(point[0], point[1], point[2]), vertices.emplace_back());
    // XSI takes polygons as one flat list, each a corner count followed by its vertex indices:
    // triangles (0, 1, 2) and (0, 2, 3) become 3, 0, 1, 2, 3, 0, 2, 3. The axis change is a pure
    // rotation, so the corners keep their order and their winding.
    XSI::CLongArray polygons;
    for (const comm::uniTriangle& triangle :
         *hostlink::ValueAtFrame(hostlink::ParameterByName(block, "FaceArray"), 0).AsI3ArrayPtr())
        polygons.insert(polygons.end(),
                        {3L, long(triangle[0]), long(triangle[1]), long(triangle[2])});
    // Placed after both arrays are read and before the first call that alters the scene, so a
    // value of the wrong type in any of the three leaves XSI as it was.
    CheckMatrix(node);
    if (create)
    {
        if (!object.AddPolygonMesh(vertices, polygons, ToHostString(node.desc.Name()), target)
                 .Succeeded())
            return false;
    }
    else
    {
        // XSI keeps the mesh as it was when it refuses the new one.
        target = object;
        if (!XSI::PolygonMesh(target.GetActivePrimitive().GetGeometry(DBL_MAX))
                 .Set(vertices, polygons)
                 .Succeeded())
            return false;
    }
    // The matrix goes last: when XSI refuses the geometry, the function has already returned and
    // the old placement stays.
    WriteKinematics(target, Matrix(node));
    return true;
}

// Applies one node, then calls itself for the children, stopping at the first failure. The node is
// taken as non-const because its name is rewritten; OnSetObject passes a copy for that reason.
bool ApplyNode(const XSI::X3DObject& object, comm::CSceneObjectNode& node, bool create)
{
    std::string name = node.desc.Name();
    EncodeXsiName(name);
    // The writers below take the name from the description, so the encoded form has to be stored
    // back before the switch.
    node.desc.SetName(name);
    const std::int32_t type = node.desc.Type();
    XSI::X3DObject applied = object;
    bool ok = true;
    switch (type)
    {
    case comm::kCamera:
    {
        // On create the wrapper starts empty and WriteCamera fills it. On update it is built from
        // the object's reference and is invalid when that object is no camera, and the && then
        // keeps WriteCamera from running. The light case works the same way.
        XSI::Camera camera = create ? XSI::Camera() : XSI::Camera(object.GetRef());
        ok = (create || camera.IsValid()) && XsiLink::WriteCamera(object, node, create, camera);
        applied = camera;
        break;
    }
    case comm::kOmniLight:
    case comm::kSpotlight:
    case comm::kParallelLight:
    {
        XSI::Light light = create ? XSI::Light() : XSI::Light(object.GetRef());
        ok = (create || light.IsValid()) && XsiLink::WriteLight(object, node, create, light);
        applied = light;
        break;
    }
    case comm::kMesh:
        ok = ApplyMesh(object, node, create, applied);
        break;
    case comm::kBoundingBox:
        ok = XsiLink::MakeBoundingBoxMesh(object, node, create, applied);
        break;
    // Models also travel as null objects, so an update looks at the XSI type to choose the writer.
    // An object of some other type is left unchanged and still counts as applied, so its children
    // are visited.
    case comm::kNullObject:
        if (create)
            ok = ApplyNullObject(object, node, create, applied);
        else if (object.GetType().Text() == L"null")
            ok = ApplyNullObject(object, node, create, applied);
        else if (object.GetType().Text() == L"#model")
            ok = ApplyModel(object, node, create, applied);
        break;
    default:
        break; // nothing of its own
    }
    if (!ok)
        return false;
    // A leaf succeeds here whatever its type. With children, the node must have produced a real
    // object, so an undefined node or a box fails even though its own step went through.
    if (node.children.empty())
        return true;
    // Children need an object to go below or to name.
    if (type == comm::kUndefinedObject || type == comm::kBoundingBox || !applied.IsValid())
        return false;
    for (comm::CSceneObjectNode& child : node.children)
    {
        // On create the path stays empty and the lookup yields `applied` itself, the parent for
        // the new child. On update it holds the child's name, to be found directly below
        // `applied`.
        comm::CNameList path;
        if (!create)
        {
            std::string childName = child.desc.Name();
            path.names.push_back(childName);
        }
        XSI::X3DObject childObject;
        if (!XsiLink::FindObjectByPath(applied, path, childObject))
            return false;
        if (!ApplyNode(childObject, child, create))
            return false;
    }
    return true;
}

void MakeRelativeToParent(comm::SceneObjectDesc& description, const XSI::X3DObject& parent)
{
    const bool target = HasTarget(description);
    const AxisChange change = AxisChangeOf(description.Type());
    comm::SceneObjectParamBlock& block = description.Block();
    if (!block.Find(kWcsMatrix))
        return; // nothing placed
    comm::SceneObjectParam& matrix = block.Param(kWcsMatrix);
    // All targets are read before any is written, because a frame without its own key takes the
    // key in force before it. Take one Target key (10, 0, 0), a parent at x = 2 and frames 1 to 3:
    // writing 8 at frame 1 at once would make frame 2 read 8 and store 6. Read ahead, every frame
    // gives 8.
    std::map<std::int32_t, XSI::MATH::CVector3> targets;
    if (target)
        for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
            ToHostVector(
                *hostlink::ValueAtFrame(block.Param(kTarget), std::int32_t(f)).AsVector3DPtr(),
                targets[std::int32_t(f)]);
    // Results are held back for the same reason as the targets and stored once the loop has
    // finished with the old matrix keys.
    std::map<std::int32_t, comm::uniMatrix3D> relative;
    for (double f = PlayRangeStart(); f <= PlayRangeEnd(); f += 1.0)
    {
        const std::int32_t frame = std::int32_t(f);
        XSI::MATH::CMatrix4 m;
        ToHostMatrix(*hostlink::ValueAtFrame(matrix, frame).AsMatrix3DPtr(), m, change);
        // The parent is sampled at the same frame as the child, so a moving parent is taken out
        // frame by frame.
        const XSI::MATH::CMatrix4 p = GetTransformMatrix(parent, 1, frame);
        XSI::MATH::CMatrix4 inverse = p;
        inverse.InvertInPlace();
        XSI::MATH::CMatrix4 local;
        // Vectors are rows here, with the translation in row 3, so the parent's inverse goes on
        // the right: an object at x = 10 below an unrotated, unscaled parent at x = 2 gets a local
        // x of 8.
        local.Mul(m, inverse);
        ToLinkMatrix(local, relative[frame], change);
        if (target)
        {
            XSI::MATH::CVector3 shifted = targets[frame];
            shifted.SubInPlace(
                XSI::MATH::CVector3(p.GetValue(3, 0), p.GetValue(3, 1), p.GetValue(3, 2)));
            comm::uniVector3D link;
            ToLinkVector(shifted, link);
            block.Param(kTarget).ValueAt(frame) = comm::MultiValue::OfVector(link);
        }
    }
    for (const auto& [frame, local] : relative)
        matrix.ValueAt(frame) = comm::MultiValue::OfMatrix(local);
}

// Finds the parent and, for an update, the object, makes the top matrix local, and hands over to
// ApplyNode. Nothing in the scene is altered until both lookups have succeeded.
bool XsiLink::OnSetObject(const comm::CSceneObjectNode& node, const comm::CNameList& names,
                          bool create)
{
    if (!m_inHop)
        return false;
    const XSI::Model root = XSI::Application().GetActiveSceneRoot();
    comm::CNameList parentPath = names;
    if (!create)
    {
        if (names.names.empty())
            return false; // an update names its object
        // The last name is the object and the rest lead to its parent: A, B, C gives the parent
        // path A, B. The empty test above must come first, since pop_back on an empty list is
        // undefined.
        parentPath.names.pop_back();
    }
    XSI::X3DObject parent, object;
    if (!FindObjectByPath(root, parentPath, parent))
        return false;
    if (!create && !FindObjectByPath(root, names, object))
        return false;
    // A working copy, as the caller's node is const while the matrix keys and the names are both
    // rewritten below.
    comm::CSceneObjectNode applied = node;
    if (!parentPath.names.empty())
        MakeRelativeToParent(applied.desc, parent);
    return ApplyNode(create ? parent : object, applied, create);
}

// Works from the leaves up: children first, then the interest, then the object itself. The result
// is true in every case.
bool DeleteObjectTree(const XSI::X3DObject& object)
{
    XSI::CRefArray& deleted = DeletedInterests();
    const XSI::CRefArray children = object.GetChildren();
    if (!children.empty())
    {
        // A child may already be gone as the interest of an earlier sibling. With a camera and its
        // interest both below one null, visiting the camera deletes the interest and records it,
        // and the loop then passes over the interest's reference.
        for (const XSI::CRef& child : children)
            if (std::find(deleted.begin(), deleted.end(), child) == deleted.end())
                DeleteObjectTree(XSI::X3DObject(child));
        if (IsDirected(object))
        {
            const XSI::X3DObject interest = XSI::Directed(object.GetRef()).GetInterest();
            if (interest.IsValid())
                DeleteObject(interest);
        }
    }
    else if (IsDirected(object))
    {
        const XSI::X3DObject interest = XSI::Directed(object.GetRef()).GetInterest();
        if (interest.IsValid())
        {
            DeleteObject(interest);
            deleted.push_back(interest.GetRef());
        }
    }
    // Asked again because the deletions above may have taken this object along.
    if (object.IsValid())
        DeleteObject(object);
    return true;
}

bool XsiLink::OnRemoveObject(const comm::CNameList& names)
{
    if (!m_inHop || names.names.empty())
        return false;
    XSI::X3DObject object;
    if (!FindObjectByPath(XSI::Application().GetActiveSceneRoot(), names, object))
        return false;
    // Cleared here as well as after the walk, in case an exception ended an earlier removal before
    // its second clear.
    DeletedInterests().clear();
    DeleteObjectTree(object);
    DeletedInterests().clear();
    return true;
}
