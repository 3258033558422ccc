// The messages of the socket link.
#include "hostlink/comm/protocol/Payloads.h"

namespace comm
{
namespace
{
// Turns the link's records into wire items and back. The order of the calls in each Write is the
// wire format, and the matching Read must take the same items in the same order, since no item
// carries a name or tag of its own here. Lists lead with a count that is checked against a least
// size per entry before storage is made. CopiedSetObject builds a Set Object message from a
// received node, by direct copy where that works and by reading and writing the node otherwise.
constexpr std::int64_t kConnectionBytes = 16; // cookie, three empty strings

// Any byte other than 0 counts as true, though the writers here send only 1 or 0.
bool ReadFlag(CMessageArchive& archive)
{
    return archive.ReadByte() != 0;
}
} // namespace

void CEnumConnectionsRequest::Write(CMessageArchive& archive) const
{
    archive.WriteString(session);
}

void CEnumConnectionsRequest::Read(CMessageArchive& archive)
{
    archive.ReadString(session);
}

void CConnectionList::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(std::int32_t(clients.size()));
    for (const Entry& e : clients)
        archive.WriteInt32(e.cookie)
            .WriteString(e.computer)
            .WriteString(e.application)
            .WriteString(e.uid);
}

void CConnectionList::Read(CMessageArchive& archive)
{
    const std::int32_t n = archive.ReadInt32();
    // At 16 bytes for the smallest entry, a count of 10 needs at least 160 bytes left in the
    // message. The check has to come before the assign, which allocates for the whole count.
    archive.CheckCount(n, kConnectionBytes);
    // Replaces what the list held, so a record can be read into twice without keeping old entries.
    clients.assign(std::size_t(n), Entry());
    for (Entry& e : clients)
        archive.ReadInt32(e.cookie)
            .ReadString(e.computer)
            .ReadString(e.application)
            .ReadString(e.uid);
}

void CCreateSessionRequest::Write(CMessageArchive& archive) const
{
    archive.WriteString(session).WriteString(password);
}

void CCreateSessionRequest::Read(CMessageArchive& archive)
{
    archive.ReadString(session).ReadString(password);
}

void CAttachClientRequest::Write(CMessageArchive& archive) const
{
    archive.WriteString(session).WriteString(password).WriteString(computer);
    archive.WriteString(application).WriteString(uid).WriteInt32(version);
}

// The version comes after all the strings, so they must be read before it can be compared.
void CAttachClientRequest::Read(CMessageArchive& archive)
{
    archive.ReadString(session).ReadString(password).ReadString(computer);
    archive.ReadString(application).ReadString(uid).ReadInt32(version);
}

void CAttachUIRequest::Write(CMessageArchive& archive) const
{
    archive.WriteString(session).WriteString(password).WriteInt32(version);
}

void CAttachUIRequest::Read(CMessageArchive& archive)
{
    archive.ReadString(session).ReadString(password).ReadInt32(version);
}

void CGetObjectRequest::Write(CMessageArchive& archive) const
{
    archive.WriteObject(names).WriteByte(includeChildren ? 1 : 0);
    archive.WriteInt32(firstFrame).WriteInt32(lastFrame);
}

void CGetObjectRequest::Read(CMessageArchive& archive)
{
    archive.ReadObject(names);
    includeChildren = ReadFlag(archive);
    archive.ReadInt32(firstFrame).ReadInt32(lastFrame);
}

void CCopyObjectRequest::Write(CMessageArchive& archive) const
{
    archive.WriteObject(source).WriteObject(target).WriteByte(create ? 1 : 0).WriteByte(direction);
}

// `create` is reduced to true or false, while `direction` is taken as the raw byte that came, with
// no range check here.
void CCopyObjectRequest::Read(CMessageArchive& archive)
{
    archive.ReadObject(source).ReadObject(target);
    create = ReadFlag(archive);
    archive.ReadByte(direction);
}

// CopiedSetObject writes this same layout by hand, node first and then names and flag, so a change
// here must be made there as well.
void CSetObjectNotification::Write(CMessageArchive& archive) const
{
    archive.WriteObject(node).WriteObject(names).WriteByte(create ? 1 : 0);
}

void CSetObjectNotification::Read(CMessageArchive& archive)
{
    archive.ReadObject(node).ReadObject(names);
    create = ReadFlag(archive);
}

// `answer` holds a node, which becomes the first part of the new message with the tag `uid` added,
// or taken off when removeTag is set. CopyNodeRetagged tries this without building the node as an
// object. When it returns false, the node is read into a record, retagged there and written out
// whole.
std::unique_ptr<CMessageArchive> CopiedSetObject(CMessageArchive& answer, const std::string& uid,
                                                 bool removeTag, const CNameList& names,
                                                 bool create)
{
    auto set = std::make_unique<CMessageArchive>();
    if (!CopyNodeRetagged(answer, *set, uid, removeTag))
    {
        // Read and written again.
        answer.Rewind();
        CSetObjectNotification notification;
        notification.node.Read(answer);
        if (removeTag)
            RemoveTag(notification.node, uid);
        else
            AddTag(notification.node, uid);
        notification.names = names;
        notification.create = create;
        // A fresh archive, because the copy that gave up may already have put part of a node into
        // the first one.
        set = std::make_unique<CMessageArchive>();
        set->WriteObject(notification);
        return set;
    }
    // The copied node is already in the archive, so only the names and the flag are missing to
    // complete a CSetObjectNotification.
    set->WriteObject(names).WriteByte(create ? 1 : 0);
    return set;
}

void CSetKeyFrameRequest::Write(CMessageArchive& archive) const
{
    archive.WriteString(application).WriteString(uid).WriteObject(node).WriteInt32(frame);
}

void CSetKeyFrameRequest::Read(CMessageArchive& archive)
{
    archive.ReadString(application).ReadString(uid).ReadObject(node).ReadInt32(frame);
}

// The request's layout without its leading application and uid: only the node and the frame go to
// the client.
void CSetKeyFrameNotification::Write(CMessageArchive& archive) const
{
    archive.WriteObject(node).WriteInt32(frame);
}

void CSetKeyFrameNotification::Read(CMessageArchive& archive)
{
    archive.ReadObject(node).ReadInt32(frame);
}

void CRenderTypeAnswer::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(renderType);
}

void CRenderTypeAnswer::Read(CMessageArchive& archive)
{
    archive.ReadInt32(renderType);
}

void CShadowSetList::Write(CMessageArchive& archive) const
{
    archive.WriteInt32(std::int32_t(sets.size()));
    for (const CShadowProjParamSet& set : sets)
        archive.WriteObject(set);
}

void CShadowSetList::Read(CMessageArchive& archive)
{
    const std::int32_t n = archive.ReadInt32();
    // Each set has a known size on the wire, so the count can be held against the bytes left
    // before the sets are allocated.
    archive.CheckCount(n, kShadowProjParamSetBytes);
    sets.assign(std::size_t(n), CShadowProjParamSet());
    for (CShadowProjParamSet& set : sets)
        archive.ReadObject(set);
}
} // namespace comm
