// The relays of the link server: object lists, objects, removals, copies,
// key frames, and the orchestration of a render over its targets.
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"
#include "hostlink/server/CommServer.h"

#include <map>

namespace hostlink
{
namespace
{
/// The shadow maps of one target's lights, by light name.
using ShadowTable = std::map<std::string, std::vector<comm::CShadowProjParamSet>>;

/// The faces of a light's shadow maps.
int FacesOf(const comm::SceneObjectDesc& light)
{
    constexpr int kCubeFaces = 6;
    return light.Type() == comm::kOmniLight ? kCubeFaces : 1;
}

void Append(std::vector<comm::CShadowProjParamSet>& to,
            const std::vector<comm::CShadowProjParamSet>& sets)
{
    to.insert(to.end(), sets.begin(), sets.end());
}

/// The first message of an answer; throws ESceneException when there is
/// none.
comm::CMessageArchive& AnswerMessage(comm::CReceivedMessages& answer)
{
    if (answer.empty() || !answer[0])
        throw comm::ESceneException("The answer holds no message");
    return *answer[0];
}

/// Reads a record from the first message of an answer; throws
/// ESceneException when it does not hold one.
void ReadAnswerRecord(comm::CReceivedMessages& answer, comm::CStreamable& record)
{
    record.Read(AnswerMessage(answer));
}
} // namespace

bool CCommServer::Notify(int target, std::int32_t code,
                         std::initializer_list<comm::COutgoingMessage> messages)
{
    CSocketTransport& request = m_table[target].request;
    request.BoundTransfer(m_settings.requestDeadline, m_settings.rateFloor);
    const bool sent = comm::SendNotification(request, code, messages);
    request.EndBound();
    return sent;
}

std::int32_t CCommServer::Relay(int target, std::int32_t code,
                                std::initializer_list<comm::COutgoingMessage> messages,
                                comm::CReceivedMessages* answer, std::uint32_t deadline)
{
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    std::int32_t result = comm::kWeirdError;
    comm::CReceivedMessages received;
    bool exchanged = Notify(target, code, messages);
    if (exchanged && row->notification.answered)
    {
        // The deadline holds for the whole answer, however it trickles.
        CSocketTransport& reply = m_table[target].reply;
        reply.BoundTransfer(deadline, m_settings.rateFloor);
        exchanged = comm::ReadAnswer(reply, code, result, received, m_limits);
        reply.EndBound();
    }
    if (!exchanged)
    {
        Log("The client " + std::to_string(CookieOf(target)) + " did not answer " +
            std::to_string(code) + " and was closed");
        ShutDownEntry(target);
        return comm::kWeirdError;
    }
    if (!row->notification.answered)
        return comm::kOk;
    if (answer)
        *answer = std::move(received);
    return result;
}

bool CCommServer::OnGetObjectList(int entry, comm::CReceivedCommand& command)
{
    comm::CByteTransport& reply = m_table[entry].reply;
    const int target = TargetOf(entry, command.operands[0]);
    if (target < 0)
        return comm::SendReply(reply, comm::kGetObjectList, comm::kWeirdError);
    comm::CReceivedMessages answer;
    const std::int32_t result =
        Relay(target, comm::kGetObjectList, {}, &answer, m_settings.requestDeadline);
    if (result != comm::kOk)
        return comm::SendReply(reply, comm::kGetObjectList, result);
    return comm::SendReply(reply, comm::kGetObjectList, result, {*answer[0]});
}

bool CCommServer::OnGetObject(int entry, comm::CReceivedCommand& command)
{
    comm::CByteTransport& reply = m_table[entry].reply;
    comm::CGetObjectRequest request;
    request.Read(*command.messages[0]);
    const int target = TargetOf(entry, command.operands[0]);
    if (target < 0)
        return comm::SendReply(reply, comm::kGetObject, comm::kWeirdError);
    comm::CReceivedMessages answer;
    const std::int32_t result =
        Relay(target, comm::kGetObject, {request}, &answer, m_settings.requestDeadline);
    if (result != comm::kOk)
        return comm::SendReply(reply, comm::kGetObject, result);
    return comm::SendReply(reply, comm::kGetObject, result, {*answer[0]});
}

bool CCommServer::OnRemoveObject(int entry, comm::CReceivedCommand& command)
{
    comm::CNameList names;
    names.Read(*command.messages[0]);
    const int target = TargetOf(entry, command.operands[0]);
    const std::int32_t result = target < 0 ? comm::kWeirdError
                                           : Relay(target, comm::kRemoveObject, {names}, nullptr,
                                                   m_settings.requestDeadline);
    return comm::SendReply(m_table[entry].reply, comm::kRemoveObject, result);
}

bool CCommServer::OnCopyObject(int entry, comm::CReceivedCommand& command)
{
    comm::CCopyObjectRequest request;
    request.Read(*command.messages[0]);
    auto reply = [&](std::int32_t code)
    { return comm::SendReply(m_table[entry].reply, comm::kCopyObject, code); };
    const int source = TargetOf(entry, command.operands[0]);
    const int target = TargetOf(entry, command.operands[1]);
    if (source < 0 || target < 0)
        return reply(comm::kWeirdError);
    comm::CReceivedMessages answer;
    std::int32_t result =
        Relay(source, comm::kGetObject, {request.source}, &answer, m_settings.requestDeadline);
    if (result != comm::kOk)
        return reply(result);
    std::string uid;
    const bool back = request.direction != comm::kTagWithSource;
    if (m_registry.UIDOfClient(CookieOf(back ? target : source), uid) != RegistryResult::kOk)
        return reply(comm::kCookieNotFound);
    // The answer's node goes on as it came, only its names retagged.
    const std::unique_ptr<comm::CMessageArchive> set =
        comm::CopiedSetObject(AnswerMessage(answer), uid, back, request.target, request.create);
    if (EntryOf(CookieOf(target)) < 0) // closed by the source's relay meanwhile
        return reply(comm::kWeirdError);
    return reply(Relay(target, comm::kSetObject, {*set}, nullptr, m_settings.requestDeadline));
}

bool CCommServer::OnRender(int entry, comm::CReceivedCommand& command)
{
    std::unique_ptr<comm::CMessageArchive> buffer = std::move(command.messages[1]);
    const std::int32_t result = Orchestrate(entry, command.code, *command.messages[0], buffer);
    if (result != comm::kOk)
        return comm::SendReply(m_table[entry].reply, command.code, result);
    return comm::SendReply(m_table[entry].reply, command.code, result, {*buffer});
}

std::int32_t CCommServer::Orchestrate(int requester, std::int32_t code,
                                      const comm::CMessageArchive& requestMessage,
                                      std::unique_ptr<comm::CMessageArchive>& buffer)
{
    comm::CRenderRequest request;
    request.Read(const_cast<comm::CMessageArchive&>(requestMessage));
    if (request.owners.size() != request.objects.size())
        return comm::kWeirdError;
    comm::CClientRenderParams params = request; // the render-parameter part
    std::vector<int> targets, owners;
    for (std::int32_t cookie : request.targets)
        targets.push_back(TargetOf(requester, cookie));
    for (std::int32_t cookie : request.owners)
        owners.push_back(TargetOf(requester, cookie));
    for (int t : targets)
        if (t < 0)
            return comm::kWeirdError;
    for (int o : owners)
        if (o < 0)
            return comm::kWeirdError;

    std::vector<std::vector<comm::CShadowInfo>> shadowLists(targets.size());
    if (request.renderType == comm::kRenderWithShadowMaps)
    {
        // The named objects, from their owners, tagged with them.
        params.lights.clear();
        for (std::size_t i = 0; i < owners.size(); ++i)
        {
            comm::CGetObjectRequest get;
            get.names = request.objects[i];
            get.includeChildren = false;
            get.firstFrame = request.firstFrame;
            get.lastFrame = request.lastFrame;
            comm::CReceivedMessages answer;
            const std::int32_t result =
                Relay(owners[i], comm::kGetObject, {get}, &answer, m_settings.requestDeadline);
            if (result != comm::kOk)
                return result;
            comm::CSceneObjectNode node;
            ReadAnswerRecord(answer, node);
            std::string uid;
            m_registry.UIDOfClient(request.owners[i], uid);
            comm::SceneObjectDesc desc = node.desc;
            desc.SetName(comm::TaggedName(desc.Name(), uid));
            params.lights.push_back(desc);
        }
        // Each target's shadow maps of its own lights.
        std::vector<ShadowTable> tables(targets.size());
        comm::CShadowSetList shadowRequest;
        shadowRequest.sets.resize(1);
        for (std::size_t k = 0; k < targets.size(); ++k)
        {
            std::vector<comm::SceneObjectDesc> own;
            for (std::size_t i = 0; i < owners.size(); ++i)
                if (request.owners[i] == request.targets[k])
                    own.push_back(params.lights[i]);
            comm::CReceivedMessages answer;
            std::int32_t result =
                Relay(targets[k], comm::kGetRenderType, {}, &answer, m_settings.requestDeadline);
            if (result != comm::kOk)
                return result;
            comm::CRenderTypeAnswer type;
            ReadAnswerRecord(answer, type);
            if (type.renderType != comm::kAllLightsPerRequest &&
                type.renderType != comm::kOneFacePerRequest)
                return comm::kWeirdError;
            comm::CClientRenderParams shadow = params;
            shadow.renderType = comm::kRenderShadowMaps;
            shadow.lights = own;
            shadow.shadowInfos.clear();
            auto renderShadow =
                [&](std::int32_t first, std::int32_t second, comm::CShadowSetList& sets)
            {
                shadow.firstShadowValue = first;
                shadow.secondShadowValue = second;
                comm::CReceivedMessages shadowAnswer;
                std::int32_t r = Relay(targets[k], comm::kRenderShadow, {shadow, shadowRequest},
                                       &shadowAnswer, m_settings.renderDeadline);
                if (r == comm::kOk)
                    ReadAnswerRecord(shadowAnswer, sets);
                return r;
            };
            if (type.renderType == comm::kAllLightsPerRequest)
            {
                comm::CShadowSetList sets;
                if ((result = renderShadow(0, 0, sets)) != comm::kOk)
                    return result;
                for (const comm::CShadowProjParamSet& set : sets.sets)
                    if (set.value >= 0 && std::size_t(set.value) < own.size())
                        tables[k][own[std::size_t(set.value)].Name()].push_back(set);
            }
            else
                for (std::size_t j = 0; j < own.size(); ++j)
                    for (int face = 0; face < FacesOf(own[j]); ++face)
                    {
                        comm::CShadowSetList sets;
                        if ((result = renderShadow(std::int32_t(j), face, sets)) != comm::kOk)
                            return result;
                        Append(tables[k][own[j].Name()], sets.sets);
                    }
        }
        // Each target takes the maps of every other target.
        for (std::size_t k = 0; k < targets.size(); ++k)
        {
            ShadowTable merged;
            for (std::size_t m = 0; m < targets.size(); ++m)
                if (m != k)
                    for (const auto& [name, sets] : tables[m])
                        Append(merged[name], sets);
            for (auto& [name, sets] : merged)
            {
                comm::CShadowInfo info;
                info.name = name;
                info.sets = std::move(sets);
                shadowLists[k].push_back(std::move(info));
            }
        }
    }
    // The buffer from target to target.
    for (std::size_t k = 0; k < targets.size(); ++k)
    {
        params.shadowInfos = std::move(shadowLists[k]);
        comm::CReceivedMessages answer;
        const std::int32_t result =
            Relay(targets[k], code, {params, *buffer}, &answer, m_settings.renderDeadline);
        params.shadowInfos.clear();
        if (result != comm::kOk)
            return result;
        buffer = std::move(answer[0]);
    }
    return comm::kOk;
}

bool CCommServer::OnSetKeyFrame(int entry, comm::CReceivedCommand& command)
{
    comm::CSetKeyFrameRequest request;
    request.Read(*command.messages[0]);
    const std::int32_t sender = CookieOf(entry);
    const CSession* session = m_registry.SessionOf(sender);
    if (!session)
        return true;
    // The result goes to the sender alone, or from the session's UI to the
    // client it names.
    const bool fromUI = session->ui == sender;
    const CClientEntry* receiver = nullptr;
    for (const CClientEntry& c : session->clients)
        if ((fromUI || c.cookie == sender) && c.application == request.application &&
            c.uid == request.uid)
            receiver = &c;
    if (!receiver)
        return true;
    const int receiverEntry = EntryOf(receiver->cookie);
    // The key frame goes to the client whose tag the node carries.
    const CClientEntry* host = nullptr;
    for (const CClientEntry& c : session->clients)
        if (c.cookie != receiver->cookie &&
            request.node.desc.Name().rfind("[" + c.uid + "]", 0) == 0)
            host = &c;
    if (!host)
        return true;
    const std::string uid = host->uid;
    const int hostEntry = EntryOf(host->cookie);
    if (hostEntry < 0)
        return true;
    comm::CSetKeyFrameNotification keyFrame;
    keyFrame.node = request.node;
    comm::RemoveTag(keyFrame.node, uid);
    keyFrame.frame = request.frame;
    comm::CReceivedMessages answer;
    if (Relay(hostEntry, comm::kSetKeyFrameCommand, {keyFrame}, &answer,
              m_settings.requestDeadline) != comm::kOk)
        return true;
    comm::CSceneObjectNode node;
    ReadAnswerRecord(answer, node);
    comm::AddTag(node, uid);
    if (receiverEntry >= 0 && !Notify(receiverEntry, comm::kSetAnimationCommand, {node}))
        ShutDownEntry(receiverEntry);
    return true;
}
} // namespace hostlink
