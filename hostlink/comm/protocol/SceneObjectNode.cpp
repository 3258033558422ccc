// Object trees and name tags.
#include "hostlink/comm/protocol/SceneObjectNode.h"

#include "hostlink/comm/DescriptionWire.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/UnitSupport.h"

#include <string_view>
#include <utility>
#include <vector>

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

std::int64_t CSceneObjectNode::WireSize() const
{
    std::int64_t bytes = 8 + std::int64_t(desc.WireBytes()) + 4;
    for (const CSceneObjectNode& child : children)
        bytes += child.WireSize();
    return bytes;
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

namespace
{
/// A name tagged or untagged: whether the tag of the uid goes before it,
/// and the part of the name kept.
struct Retagged
{
    bool tagged;
    std::string_view kept;
};

Retagged Retag(std::string_view name, std::string_view uid, bool remove)
{
    if (!remove)
        return {name.empty() || name[0] != '[', name};
    const std::size_t tag = uid.size() + 2; // "[uid]"
    if (name.size() < tag || name[0] != '[' || name.compare(1, uid.size(), uid) != 0 ||
        name[tag - 1] != ']')
        return {false, name};
    // The blank after the tag goes with it, when there is one.
    return {false, name.size() > tag ? name.substr(tag + 1) : std::string_view()};
}
} // namespace

std::string TaggedName(const std::string& name, const std::string& uid)
{
    const Retagged r = Retag(name, uid, false);
    return r.tagged ? "[" + uid + "] " + name : name;
}

std::string UntaggedName(const std::string& name, const std::string& uid)
{
    return std::string(Retag(name, uid, true).kept);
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

namespace comm
{
namespace
{
/// The bytes gathered in turn for a description over the end of a chunk:
/// most descriptions take a few hundred, a keyed mesh far more.
constexpr std::size_t kGatheredWindows[] = {8192, 65536};

/// The items of a node copied from one archive to another as they are;
/// false as soon as one is not as reading and writing would leave it.
class RetaggingCopy
{
public:
    RetaggingCopy(CMessageArchive& from, CMessageArchive& to, const std::string& uid, bool remove)
        : m_from(from), m_to(to), m_uid(uid), m_remove(remove)
    {
    }

    bool Node(int depth)
    {
        if (depth > kMostNodeDepth)
            return false;
        Int32();
        Int32();
        if (!Description())
            return false;
        const std::int32_t m = m_from.ReadInt32();
        m_from.CheckCount(m, kNodeBytes);
        m_to.WriteInt32(m);
        for (std::int32_t i = 0; i < m; ++i)
            if (!Node(depth + 1))
                return false;
        return true;
    }

private:
    void Int32() { m_to.WriteInt32(m_from.ReadInt32()); }
    /// A text without a zero byte into `text`.
    bool Text(std::string& text)
    {
        const std::int32_t n = m_from.ReadInt32();
        m_from.CheckCount(n, 1);
        text.resize(std::size_t(n));
        m_from.ReadRaw(text.data(), text.size());
        return text.find('\0') == std::string::npos;
    }
    bool Description()
    {
        // A description in one chunk, as writing leaves it, goes on as it
        // lies but for its name.
        bool copied = true;
        m_from.ReadSequence(
            1,
            [&](const std::uint8_t* at, std::size_t there, std::size_t)
            {
                m_inChunk = there;
                return DescriptionInPlace(at, there);
            },
            [&](std::size_t) { copied = DescriptionGathered() || DescriptionByItems(); });
        return copied;
    }
    /// A description over the end of a chunk, its bytes gathered from the
    /// chunks that hold it and passed on as they lie; false, reading and
    /// writing nothing, where they do not hold it as writing leaves it.
    bool DescriptionGathered()
    {
        for (const std::size_t window : kGatheredWindows)
        {
            if (window <= m_inChunk)
                continue; // no more than the chunk held
            m_gathered.resize(window);
            const std::size_t there = m_from.Peek(m_gathered.data(), window);
            if (const std::size_t used = DescriptionInPlace(m_gathered.data(), there))
            {
                m_from.Skip(used);
                return true;
            }
            if (there < window)
                return false; // the message ends before
        }
        return false;
    }
    std::size_t DescriptionInPlace(const std::uint8_t* at, std::size_t there)
    {
        if (there < 8)
            return 0;
        const std::int32_t length = LoadInt32(at + 4);
        if (length < 0 || std::size_t(length) > there - 8)
            return 0;
        const std::string_view name(reinterpret_cast<const char*>(at + 8), std::size_t(length));
        if (HoldsZero(name))
            return 0;
        const std::size_t head = 8 + name.size();
        const std::size_t block = BlockAsWritten(at + head, there - head);
        if (block == 0)
            return 0;
        m_to.WriteRaw(at, 4); // the type
        WriteRetagged(name);
        m_to.WriteRaw(at + head, block);
        return head + block;
    }
    /// The name tagged or untagged, as TaggedName and UntaggedName give it.
    void WriteRetagged(std::string_view name)
    {
        const Retagged r = Retag(name, m_uid, m_remove);
        const std::size_t tag = r.tagged ? m_uid.size() + 3 : 0; // "[uid] "
        m_to.WriteInt32(std::int32_t(tag + r.kept.size()));
        if (r.tagged)
            m_to.WriteRaw("[", 1).WriteRaw(m_uid.data(), m_uid.size()).WriteRaw("] ", 2);
        m_to.WriteRaw(r.kept.data(), r.kept.size());
    }
    bool DescriptionByItems()
    {
        Int32(); // the type
        if (!Text(m_text))
            return false;
        m_to.WriteString(m_remove ? UntaggedName(m_text, m_uid) : TaggedName(m_text, m_uid));
        const std::int32_t n = m_from.ReadInt32();
        m_from.CheckCount(n, kBlockEntryBytes);
        m_to.WriteInt32(n);
        m_name.clear();
        for (std::int32_t i = 0; i < n; ++i)
        {
            if (!Text(m_text) || (i > 0 && !(m_name < m_text)))
                return false;
            m_to.WriteString(m_text);
            std::swap(m_name, m_text);
            if (!Param())
                return false;
        }
        return true;
    }
    bool Param()
    {
        const bool animated = m_from.ReadByte() != 0;
        m_to.WriteByte(animated ? 1 : 0);
        if (!animated)
            return Value();
        const std::int32_t n = m_from.ReadInt32();
        m_from.CheckCount(n, kKeyBytes);
        m_to.WriteInt32(n);
        std::int32_t last = 0;
        for (std::int32_t i = 0; i < n; ++i)
        {
            const std::int32_t frame = m_from.ReadInt32();
            if (i > 0 && frame <= last)
                return false;
            last = frame;
            m_to.WriteInt32(frame);
            if (!Value())
                return false;
        }
        return true;
    }
    bool Value()
    {
        const std::int32_t type = m_from.ReadInt32();
        m_to.WriteInt32(type);
        switch (type)
        {
        case MultiValue::Dimension:
        case MultiValue::Scalar:
        case MultiValue::Double:
            return Raw(8);
        case MultiValue::Matrix3D:
            // Element (3, 3) arrives as 1.
            Raw(15 * 8);
            m_from.ReadDouble();
            m_to.WriteDouble(1.0);
            return true;
        case MultiValue::Vector3D:
            return Raw(24);
        case MultiValue::PointArray:
            return Array(kPointBytes);
        case MultiValue::TriangleArray:
            return Array(kTriangleBytes);
        case MultiValue::Int:
        case MultiValue::UInt:
            return Raw(4);
        case MultiValue::Bool:
            m_to.WriteByte(m_from.ReadByte() != 0 ? 1 : 0);
            return true;
        default:
            return true;
        }
    }
    bool Array(std::int64_t bytesEach)
    {
        const std::int32_t n = m_from.ReadInt32();
        m_from.CheckCount(n, bytesEach);
        m_to.WriteInt32(n);
        return Raw(std::size_t(n) * std::size_t(bytesEach));
    }
    bool Raw(std::size_t n)
    {
        m_from.ReadInPlace(n, [&](const std::uint8_t* bytes) { m_to.WriteRaw(bytes, n); });
        return true;
    }

    CMessageArchive& m_from;
    CMessageArchive& m_to;
    const std::string& m_uid;
    const bool m_remove;
    std::string m_text, m_name;
    std::vector<std::uint8_t> m_gathered;
    std::size_t m_inChunk = 0; // the bytes the chunk held at the description
};
} // namespace

bool CopyNodeRetagged(CMessageArchive& from, CMessageArchive& to, const std::string& uid,
                      bool remove)
{
    if (SUSSupport::Instance())
        return false;
    try
    {
        return RetaggingCopy(from, to, uid, remove).Node(1);
    }
    catch (const ESceneException&)
    {
        return false;
    }
}
} // namespace comm
