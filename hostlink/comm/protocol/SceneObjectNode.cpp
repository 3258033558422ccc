// Object trees and name tags.
#include "hostlink/comm/protocol/SceneObjectNode.h"

#include "hostlink/comm/SceneException.h"

namespace comm
{
namespace
{
constexpr std::int64_t kNodeBytes = 24; // frames, an empty description, no children

void WriteChildren(CMessageArchive& archive, const std::vector<CSceneObjectNode>& children)
{
    archive.WriteInt32(std::int32_t(children.size()));
    for (const CSceneObjectNode& child : children)
        archive.WriteObject(child);
}
} // namespace

void CSceneObjectNode::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(firstFrame).WriteInt32(lastFrame).WriteObject(desc);
    WriteChildren(archive, children);
}

void CSceneObjectNode::Read(CMessageArchive& archive)
{
    ReadAt(archive, 1);
}

void CSceneObjectNode::ReadAt(CMessageArchive& archive, int depth)
{
    if (depth > kMostNodeDepth)
        throw ESceneException("CSceneObjectNode: objects nest too deep");
    archive.ReadInt32(firstFrame).ReadInt32(lastFrame).ReadObject(desc);
    const std::int32_t m = archive.ReadInt32();
    archive.CheckCount(m, kNodeBytes);
    children.assign(std::size_t(m), CSceneObjectNode());
    for (CSceneObjectNode& child : children)
        child.ReadAt(archive, depth + 1);
}

void CObjectList::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(root.desc.Type()).WriteString(root.desc.Name());
    WriteChildren(archive, root.children);
}

void CObjectList::Read(CMessageArchive& archive)
{
    root = CSceneObjectNode();
    root.desc.SetType(archive.ReadInt32());
    root.desc.SetName(archive.ReadString());
    const std::int32_t m = archive.ReadInt32();
    archive.CheckCount(m, kNodeBytes);
    root.children.assign(std::size_t(m), CSceneObjectNode());
    for (CSceneObjectNode& child : root.children)
        child.ReadAt(archive, 2);
}

std::string TaggedName(const std::string& name, const std::string& uid)
{
    if (!name.empty() && name[0] == '[')
        return name;
    return "[" + uid + "] " + name;
}

std::string UntaggedName(const std::string& name, const std::string& uid)
{
    const std::string tag = "[" + uid + "]";
    if (name.compare(0, tag.size(), tag) != 0)
        return name;
    // The blank after the tag goes with it, when there is one.
    return name.size() > tag.size() ? name.substr(tag.size() + 1) : std::string();
}

void AddTag(CSceneObjectNode& node, const std::string& uid)
{
    node.desc.SetName(TaggedName(node.desc.Name(), uid));
    for (CSceneObjectNode& child : node.children)
        AddTag(child, uid);
}

void RemoveTag(CSceneObjectNode& node, const std::string& uid)
{
    node.desc.SetName(UntaggedName(node.desc.Name(), uid));
    for (CSceneObjectNode& child : node.children)
        RemoveTag(child, uid);
}
} // namespace comm
