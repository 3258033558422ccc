// Which objects XSI's scene holds, as the link's kinds and names, and the
// searches of a subtree.
#include "hostlink/xsi/XsiConversions.h"
#include "hostlink/xsi/XsiLink.h"

namespace
{
// Matched against what GetOGLLight().GetType() returns, so the numbers must stay as they are.
enum OpenGLLight : long
{
    kPointLight = 0,
    kInfiniteLight = 1,
    kSpotLight = 2,
    kDirectionalLight = 3,
};
} // namespace

// XSI's type string decides, except for lights, where the OpenGL light type does. An unmatched
// type gives kUndefinedObject, which makes AddListNode drop the object's whole subtree.
std::int32_t GetObjectKind(const XSI::CRef& object)
{
    const std::wstring type = XSI::SIObject(object).GetType().Text();
    if (type == L"surfmsh")
        return comm::kBoundingBox;
    if (type == L"polymsh")
        return comm::kMesh;
    // Models, roots and interests count as null objects, so AddListNode keeps them as nodes and
    // still reaches what hangs below them.
    for (const wchar_t* null :
         {L"CameraRoot", L"CameraInterest", L"SpotInterest", L"SpotRoot", L"null", L"#model"})
        if (type == null)
            return comm::kNullObject;
    if (type == L"camera")
        return comm::kCamera;
    if (type != L"light")
        return comm::kUndefinedObject;
    switch (XSI::Light(object).GetOGLLight().GetType())
    {
    case kPointLight:
        return comm::kOmniLight;
    case kInfiniteLight:
    case kDirectionalLight:
        return comm::kParallelLight;
    case kSpotLight:
        return comm::kSpotlight;
    default:
        return comm::kUndefinedObject;
    }
}

// The node is finished, children included, before it moves into the parent's list, so no recursion
// level refers into a vector that may still grow.
void AddListNode(comm::CSceneObjectNode& parent, const XSI::CRef& object)
{
    const std::int32_t kind = GetObjectKind(object);
    if (kind == comm::kUndefinedObject)
        return; // with everything below it
    comm::CSceneObjectNode node;
    node.desc.SetType(kind);
    std::string name = FromHostString(XSI::SIObject(object).GetName());
    DecodeXsiName(name);
    node.desc.SetName(name);
    for (const XSI::CRef& child : XSI::X3DObject(object).GetChildren())
        AddListNode(node, child);
    parent.children.push_back(std::move(node));
}

bool XsiLink::OnGetObjectList(comm::CSceneObjectNode& root)
{
    if (!m_inHop)
        return false;
    for (const XSI::CRef& child : XSI::Application().GetActiveSceneRoot().GetChildren())
        AddListNode(root, child);
    return true;
}

// Depth first, a child before its own subtree, and the first match wins. The name is compared as
// given, without encoding, and `object` stays untouched when nothing matches.
bool FindObjectByName(const XSI::X3DObject& parent, const std::string& name, XSI::X3DObject& object)
{
    for (const XSI::CRef& child : parent.GetChildren())
    {
        const XSI::X3DObject candidate(child);
        if (FromHostString(candidate.GetName()) == name)
        {
            object = candidate;
            return true;
        }
        if (FindObjectByName(candidate, name, object))
            return true;
    }
    return false;
}

// Unlike AddListNode, this also descends through objects of undefined kind, so meshes below them
// are still found.
void CollectMeshes(const XSI::CRef& object, XSI::CRefArray& meshes, XSI::CRefArray& surfaces)
{
    const std::wstring type = XSI::SIObject(object).GetType().Text();
    if (type == L"polymsh")
        meshes.push_back(object);
    else if (type == L"surfmsh")
        surfaces.push_back(object);
    for (const XSI::CRef& child : XSI::X3DObject(object).GetChildren())
        CollectMeshes(child, meshes, surfaces);
}
