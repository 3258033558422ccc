// Link messages as they come over the socket link: the bytes are the chunks
// of messages, decoded by the framing and then read as each record of the
// link library and of the protocol, and handed to a client as each
// notification. A record that is accepted must write and read back to the
// same bytes; a refusal is an ESceneException or a failed read. A node copied
// between clients has the bytes of the node read, tagged and written, the
// same while its message arrives, and a buffer sent as it is written the
// bytes of its whole message.
#include "base/Check.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/CommClientItf.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kLargestFuzzedMessage = 1 << 22;

Bytes Written(const comm::CStreamable& record)
{
    comm::CMessageArchive archive;
    archive.WriteObject(record);
    Bytes bytes(archive.Size());
    archive.ReadRaw(bytes.data(), bytes.size());
    return bytes;
}

/// Reads a record from the message; when it is accepted, what it writes
/// must read back and write the same bytes again.
template <class T> void ReadAndRewrite(comm::CMessageArchive& message)
{
    T record;
    try
    {
        message.ReadObject(record);
    }
    catch (const comm::ESceneException&)
    {
        return;
    }
    comm::CMessageArchive out;
    out.WriteObject(record);
    const Bytes once = Written(record);
    std::unique_ptr<std::uint8_t[]> block = out.TakeBlock();
    comm::CMessageArchive again(block.get(), comm::BlockSize(block.get()));
    T back;
    again.ReadObject(back); // our own bytes: must not throw
    MRV_CHECK(Written(back) == once);
    MRV_CHECK_EQ(again.Remaining(), 0u);
}

/// A node copied to another client must have the bytes of the node read,
/// tagged and written again, or be refused as reading refuses it.
void CopiedAsReadAndTagged(comm::CMessageArchive& message)
{
    for (const bool remove : {false, true})
    {
        message.Rewind();
        comm::CSetObjectNotification set;
        bool refused = false;
        try
        {
            set.node.Read(message);
        }
        catch (const comm::ESceneException&)
        {
            refused = true;
        }
        message.Rewind();
        std::unique_ptr<comm::CMessageArchive> copied;
        try
        {
            copied = comm::CopiedSetObject(message, "fz", remove, {"Scene"}, true);
        }
        catch (const comm::ESceneException&)
        {
            // The copy refuses what reading refuses, and only that.
            MRV_CHECK(refused);
            continue;
        }
        MRV_CHECK(!refused);
        remove ? comm::RemoveTag(set.node, "fz") : comm::AddTag(set.node, "fz");
        set.names = {"Scene"};
        set.create = true;
        Bytes got(copied->Size());
        copied->ReadRaw(got.data(), got.size());
        MRV_CHECK(got == Written(set));
    }
}

/// The Set Object a node copied while its message arrives gives, or the
/// copy's refusal.
Bytes CopiedWhileItComes(comm::CMessageArchive& message, std::string& refusal)
{
    try
    {
        std::unique_ptr<comm::CMessageArchive> copied =
            comm::CopiedSetObject(message, "fz", false, {"Scene"}, true);
        Bytes got(copied->Size());
        copied->ReadRaw(got.data(), got.size());
        return got;
    }
    catch (const comm::ESceneException& e)
    {
        refusal = e.what();
        return {};
    }
}

/// A record reads alike from the chunks it came in and from chunks of a
/// few bytes, over whose ends it is read item by item: the same bytes
/// written again, or the same refusal.
template <class T> void ReadAlikeInPieces(comm::CMessageArchive& message)
{
    constexpr std::size_t kMostPieced = 1 << 16, kPiece = 3;
    if (message.Size() > kMostPieced)
        return;
    Bytes bytes(message.Size());
    message.ReadRaw(bytes.data(), bytes.size());
    const auto readFrom = [](comm::CMessageArchive& from, std::string& refusal) -> Bytes
    {
        T record;
        try
        {
            from.ReadObject(record);
        }
        catch (const comm::ESceneException& e)
        {
            refusal = e.what();
            return {};
        }
        return Written(record);
    };
    message.Rewind();
    std::string asCame, inPieces;
    const Bytes once = readFrom(message, asCame);
    auto stream = comm::CMemoryStream::Received();
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += kPiece)
    {
        const std::size_t n = std::min(kPiece, bytes.size() - at);
        comm::CChunkBytes chunk(n);
        std::copy_n(bytes.begin() + std::ptrdiff_t(at), n, chunk.data());
        stream->AppendReceived(std::move(chunk), std::int32_t(kPiece));
        if (n == 0)
            break;
    }
    comm::CMessageArchive pieces(std::move(stream));
    MRV_CHECK(readFrom(pieces, inPieces) == once);
    MRV_CHECK(inPieces == asCame);
}

/// A buffer sent as it is written goes out in the bytes of its whole
/// message.
template <class T> void SentAsWritten(comm::CMessageArchive& message)
{
    T buffer;
    try
    {
        message.ReadObject(buffer);
    }
    catch (const comm::ESceneException&)
    {
        return;
    }
    constexpr std::int32_t kChunk = 64;
    comm::CMessageArchive whole(kChunk);
    whole.WriteObject(buffer);
    comm::CMemoryTransport asMessage, asRecord;
    MRV_CHECK(comm::WriteMessage(asMessage, whole));
    MRV_CHECK(comm::WriteMessage(asRecord, buffer, kChunk));
    MRV_CHECK(asMessage.Written() == asRecord.Written());
}

/// A client whose handlers take what they are given.
class Client : public comm::CCommClientItf
{
public:
    std::string ComputerName() const override { return "fuzz"; }
    bool OnGetObjectList(comm::CSceneObjectNode&) override { return true; }
    bool OnGetObject(const comm::CNameList&, comm::CSceneObjectNode&, bool, std::int32_t,
                     std::int32_t) override
    {
        return true;
    }
    bool OnSetObject(const comm::CSceneObjectNode&, const comm::CNameList&, bool) override
    {
        return true;
    }
    bool OnRemoveObject(const comm::CNameList&) override { return true; }
    bool OnRenderZBuffer(const comm::CClientRenderParams&, comm::CZBuffer&) override
    {
        return true;
    }
    bool OnRenderABuffer(const comm::CClientRenderParams&, comm::CABuffer&) override
    {
        return true;
    }
    bool OnRenderShadow(const comm::CClientRenderParams&,
                        std::vector<comm::CShadowProjParamSet>&) override
    {
        return true;
    }
    bool OnGetRenderType(std::int32_t&) override { return true; }
    bool OnSetKeyFrame(comm::CSceneObjectNode&, std::int32_t) override { return true; }
};

const std::function<void(comm::CMessageArchive&)> kReaders[] = {
    ReadAndRewrite<comm::MultiValue>,
    ReadAndRewrite<comm::SceneObjectParam>,
    ReadAndRewrite<comm::SceneObjectParamBlock>,
    ReadAndRewrite<comm::SceneObjectDesc>,
    ReadAndRewrite<comm::uniMatrix3D>,
    ReadAndRewrite<comm::CShadowBuffer>,
    ReadAndRewrite<comm::CShadowProjParamSet>,
    ReadAndRewrite<comm::CShadowInfo>,
    ReadAndRewrite<comm::CClientRenderParams>,
    ReadAndRewrite<comm::CABuffer>,
    ReadAndRewrite<comm::CZBuffer>,
    ReadAndRewrite<comm::CNameList>,
    ReadAndRewrite<comm::CSceneObjectNode>,
    ReadAndRewrite<comm::CObjectList>,
    ReadAndRewrite<comm::CRenderRequest>,
    ReadAndRewrite<comm::CEnumConnectionsRequest>,
    ReadAndRewrite<comm::CConnectionList>,
    ReadAndRewrite<comm::CCreateSessionRequest>,
    ReadAndRewrite<comm::CAttachClientRequest>,
    ReadAndRewrite<comm::CAttachUIRequest>,
    ReadAndRewrite<comm::CGetObjectRequest>,
    ReadAndRewrite<comm::CCopyObjectRequest>,
    ReadAndRewrite<comm::CSetObjectNotification>,
    ReadAndRewrite<comm::CSetKeyFrameRequest>,
    ReadAndRewrite<comm::CSetKeyFrameNotification>,
    ReadAndRewrite<comm::CShadowSetList>,
    ReadAndRewrite<comm::CRenderTypeAnswer>,
    ReadAlikeInPieces<comm::SceneObjectParamBlock>,
    ReadAlikeInPieces<comm::SceneObjectDesc>,
    ReadAlikeInPieces<comm::CSceneObjectNode>,
    CopiedAsReadAndTagged,
    SentAsWritten<comm::CZBuffer>,
    SentAsWritten<comm::CABuffer>,
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Bytes input(data, data + size);
    comm::CReceiveLimits limits;
    limits.largestMessage = kLargestFuzzedMessage;
    for (const auto& read : kReaders)
    {
        comm::CMemoryTransport transport(input);
        std::unique_ptr<comm::CMessageArchive> message = comm::ReadMessage(transport, limits);
        if (!message)
            return 0;
        read(*message);
    }
    // A node copied while its chunks come is copied as from the whole
    // message, and the rest of the message read after it.
    {
        comm::CMemoryTransport whole(input), arriving(input);
        std::unique_ptr<comm::CMessageArchive> message = comm::ReadMessage(whole, limits);
        comm::CArrivingMessage incoming(arriving, limits);
        MRV_CHECK(incoming.Start());
        std::string asWhole, asItCame;
        const Bytes once = CopiedWhileItComes(*message, asWhole);
        MRV_CHECK(CopiedWhileItComes(incoming.Message(), asItCame) == once);
        MRV_CHECK(asItCame == asWhole);
        MRV_CHECK(incoming.Finish());
        MRV_CHECK_EQ(arriving.BytesRead(), whole.BytesRead());
    }
    // The same bytes as the messages of each notification.
    Client client;
    client.SetReceiveLimits(limits);
    for (const comm::LinkCodeRow& row : comm::LinkCodes())
    {
        if (!row.notification.exists)
            continue;
        comm::CMemoryTransport request(input), reply;
        client.Dispatch(request, reply, row.code);
    }
    return 0;
}
