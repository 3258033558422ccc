// The relays of the link server: object lists, objects, removals, copies,
// key frames, and the orchestration of a render over its targets.
#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/Payloads.h"
#include "hostlink/comm/protocol/RenderRequest.h"
#include "hostlink/server/CommServer.h"

#include <exception>
#include <functional>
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
    // An omni light counts six faces, 0 to 5, and any other type one. Orchestrate sends one shadow
    // request per face to targets that render a single face at a time.
    constexpr int kCubeFaces = 6;
    return light.Type() == comm::kOmniLight ? kCubeFaces : 1;
}

// Adds at the end and keeps what is there, so the maps of one light gather over several requests
// and several targets.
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

// Waits for the whole answer before returning. A caller that needs only the return code passes a
// null answer.
std::int32_t CCommServer::Relay(const PairPtr& target, std::int32_t code, COutgoing notification,
                                comm::CReceivedMessages* answer, std::uint32_t deadline)
{
    comm::CReceivedMessages received;
    const std::int32_t result =
        RelayReading(target, code, std::move(notification), deadline,
                     [&](CSocketTransport& answers, std::int32_t& result)
                     { return comm::ReadAnswer(answers, code, result, received, m_limits); });
    // The caller's list is replaced even when the relay failed, so the result has to be checked
    // before the list is used.
    if (answer)
        *answer = std::move(received);
    return result;
}

// Hands the answer's message to whileItComes during the exchange instead of collecting it first.
// The callback runs inside RelayReading, so the target's turn is still held while it works.
std::int32_t CCommServer::Relay(const PairPtr& target, std::int32_t code, COutgoing notification,
                                const std::function<void(comm::CMessageArchive&)>& whileItComes,
                                std::uint32_t deadline)
{
    std::exception_ptr thrown;
    const std::int32_t result = RelayReading(
        target, code, std::move(notification), deadline,
        [&](CSocketTransport& answers, std::int32_t& result) {
            return comm::ReadAnswerAsItComes(answers, code, result, whileItComes, thrown, m_limits);
        });
    // Rethrown only here, after RelayReading has ended the bound and given the turn back. When the
    // result is an error code, that code is returned and the exception is dropped.
    if (thrown && result == comm::kOk)
        std::rethrow_exception(thrown);
    return result;
}

// The common path of both Relay forms: take the target's turn, queue the notification, read the
// answer under a deadline. kWeirdError stands for a relay that could not be carried out; otherwise
// the return code read from the client is passed on unchanged.
std::int32_t
CCommServer::RelayReading(const PairPtr& target, std::int32_t code, COutgoing notification,
                          std::uint32_t deadline,
                          const std::function<bool(CSocketTransport&, std::int32_t&)>& readAnswer)
{
    const comm::LinkCodeRow* row = comm::FindLinkCode(code);
    // One request at a time on the target's connection, in the order they
    // came; the rest of the server goes on meanwhile.
    CTurn turn(*target);
    // No turn means that the pair closed while this relay waited. Queue also refuses a piece
    // without bytes, which is what FramedNotification gives when the records do not fit the code's
    // row; the relay then fails but the connection stays open.
    if (!turn || !target->Queue(std::move(notification)))
        return comm::kWeirdError;
    // For a code without an answer, kOk says only that the notification was queued, not that the
    // client has received it.
    if (!row->notification.answered)
        return comm::kOk;
    // The deadline holds for the whole answer, however it trickles.
    std::int32_t result = comm::kWeirdError;
    CSocketTransport& answers = target->Answers();
    answers.BoundTransfer(deadline, m_settings.rateFloor);
    const bool exchanged = readAnswer(answers, result);
    answers.EndBound();
    if (!exchanged)
    {
        // After a failed read the place in the answer stream is unknown, and a late answer could
        // be taken for the next relay's, so the pair is shut down rather than used again. A pair
        // that was already closing is not logged as one that did not answer.
        if (!target->Closing())
            Log("The client " + std::to_string(target->Cookie()) + " did not answer " +
                std::to_string(code) + " and was closed");
        ShutDown(target);
        return comm::kWeirdError;
    }
    return result;
}

bool CCommServer::OnGetObjectList(int entry, comm::CReceivedCommand& command)
{
    const PairPtr target = TargetOf(entry, command.operands[0]);
    if (!target)
        return Reply(entry, FramedReply(comm::kGetObjectList, comm::kWeirdError));
    comm::CReceivedMessages answer;
    const std::int32_t result =
        Relay(target, comm::kGetObjectList, FramedNotification(comm::kGetObjectList), &answer,
              m_settings.requestDeadline);
    if (result != comm::kOk)
        return Reply(entry, FramedReply(comm::kGetObjectList, result));
    // The client's message goes on as it was received, without being decoded. The reply shares its
    // ownership until the writer has sent it, and FramedReply turns a null message into
    // kWeirdError.
    return Reply(entry, FramedReply(comm::kGetObjectList, result, std::move(answer[0])));
}

bool CCommServer::OnGetObject(int entry, comm::CReceivedCommand& command)
{
    comm::CGetObjectRequest request;
    request.Read(*command.messages[0]);
    const PairPtr target = TargetOf(entry, command.operands[0]);
    if (!target)
        return Reply(entry, FramedReply(comm::kGetObject, comm::kWeirdError));
    comm::CReceivedMessages answer;
    const std::int32_t result =
        Relay(target, comm::kGetObject, FramedNotification(comm::kGetObject, {request}), &answer,
              m_settings.requestDeadline);
    if (result != comm::kOk)
        return Reply(entry, FramedReply(comm::kGetObject, result));
    return Reply(entry, FramedReply(comm::kGetObject, result, std::move(answer[0])));
}

bool CCommServer::OnRemoveObject(int entry, comm::CReceivedCommand& command)
{
    comm::CNameList names;
    names.Read(*command.messages[0]);
    const PairPtr target = TargetOf(entry, command.operands[0]);
    // The client's return code becomes the requester's reply; no answer message is kept, hence the
    // null pointer.
    const std::int32_t result = !target ? comm::kWeirdError
                                        : Relay(target, comm::kRemoveObject,
                                                FramedNotification(comm::kRemoveObject, {names}),
                                                nullptr, m_settings.requestDeadline);
    return Reply(entry, FramedReply(comm::kRemoveObject, result));
}

// Two relays in sequence: the object is fetched from the source, then set at the target. The
// source's turn is given back before the target's is asked for, so two copies in opposite
// directions cannot wait for each other, and source and target may be the same client.
bool CCommServer::OnCopyObject(int entry, comm::CReceivedCommand& command)
{
    comm::CCopyObjectRequest request;
    request.Read(*command.messages[0]);
    auto reply = [&](std::int32_t code)
    { return Reply(entry, FramedReply(comm::kCopyObject, code)); };
    const PairPtr source = TargetOf(entry, command.operands[0]);
    const PairPtr target = TargetOf(entry, command.operands[1]);
    if (!source || !target)
        return reply(comm::kWeirdError);
    // Any direction other than kTagWithSource counts as back, and then the target's uid is the one
    // used for the names.
    const bool back = request.direction != comm::kTagWithSource;
    std::string uid;
    SharedMessage set;
    // The answer's node goes on as it came, only its names retagged, while
    // its chunks arrive.
    std::int32_t result = Relay(
        source, comm::kGetObject, FramedNotification(comm::kGetObject, {request.source}),
        [&](comm::CMessageArchive& answer)
        {
            // With no uid nothing is built and set stays null; the check after the relay turns
            // that into a reply.
            uid = UIDOf(back ? target->Cookie() : source->Cookie());
            if (!uid.empty())
                set = comm::CopiedSetObject(answer, uid, back, request.target, request.create);
        },
        m_settings.requestDeadline);
    if (result != comm::kOk)
        return reply(result);
    // This has to come before the second relay: FramedNotification counts messages without looking
    // at them, so a null set would be queued and dereferenced when its size is taken.
    if (uid.empty())
        return reply(comm::kCookieNotFound);
    return reply(Relay(target, comm::kSetObject,
                       FramedNotification(comm::kSetObject, {}, {std::move(set)}), nullptr,
                       m_settings.requestDeadline));
}

bool CCommServer::OnRender(int entry, comm::CReceivedCommand& command)
{
    // Orchestrate replaces this buffer with each target's answer in turn, so the reply carries the
    // last target's. With no targets the requester gets its own buffer back.
    SharedMessage buffer = std::move(command.messages[1]);
    const std::int32_t result = Orchestrate(entry, command.code, *command.messages[0], buffer);
    if (result != comm::kOk)
        return Reply(entry, FramedReply(command.code, result));
    return Reply(entry, FramedReply(command.code, result, std::move(buffer)));
}

// Runs a render in up to three stages: fetch the lights from their owners, have each target render
// shadow maps of its own lights, then pass the buffer through the targets in request order. The
// first relay that fails ends the whole render with its code.
std::int32_t CCommServer::Orchestrate(int requester, std::int32_t code,
                                      const comm::CMessageArchive& requestMessage,
                                      SharedMessage& buffer)
{
    comm::CRenderRequest request;
    request.Read(const_cast<comm::CMessageArchive&>(requestMessage));
    // The lists run in parallel: objects[i] holds the names to ask of owners[i].
    if (request.owners.size() != request.objects.size())
        return comm::kWeirdError;
    comm::CClientRenderParams params = request; // the render-parameter part
    // Every cookie is looked up before the first relay, so one that cannot be resolved fails the
    // render before any client has been asked for work.
    std::vector<PairPtr> targets, owners;
    for (std::int32_t cookie : request.targets)
        targets.push_back(TargetOf(requester, cookie));
    for (std::int32_t cookie : request.owners)
        owners.push_back(TargetOf(requester, cookie));
    for (const PairPtr& t : targets)
        if (!t)
            return comm::kWeirdError;
    for (const PairPtr& o : owners)
        if (!o)
            return comm::kWeirdError;

    // One list per target. They stay empty for other render types, so the final loop can take them
    // without a test.
    std::vector<std::vector<comm::CShadowInfo>> shadowLists(targets.size());
    if (request.renderType == comm::kRenderWithShadowMaps)
    {
        // The named objects, from their owners, tagged with them.
        params.lights.clear();
        for (std::size_t i = 0; i < owners.size(); ++i)
        {
            // One light is added per owner, in order, so params.lights[i] belongs to
            // request.owners[i]; the selection of each target's own lights relies on that.
            comm::CGetObjectRequest get;
            get.names = request.objects[i];
            get.includeChildren = false;
            get.firstFrame = request.firstFrame;
            get.lastFrame = request.lastFrame;
            comm::CReceivedMessages answer;
            const std::int32_t result =
                Relay(owners[i], comm::kGetObject, FramedNotification(comm::kGetObject, {get}),
                      &answer, m_settings.requestDeadline);
            if (result != comm::kOk)
                return result;
            comm::CSceneObjectNode node;
            ReadAnswerRecord(answer, node);
            // The shadow tables are keyed by light name. The owner's tag keeps lights of the same
            // name from different clients apart.
            const std::string uid = UIDOf(request.owners[i]);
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
            // Positions in this list are the light numbers used with the target, not positions in
            // params.lights. With owners A, B, A and target A, own holds lights 0 and 2, so number
            // 1 means light 2.
            std::vector<comm::SceneObjectDesc> own;
            for (std::size_t i = 0; i < owners.size(); ++i)
                if (request.owners[i] == request.targets[k])
                    own.push_back(params.lights[i]);
            comm::CReceivedMessages answer;
            std::int32_t result =
                Relay(targets[k], comm::kGetRenderType, FramedNotification(comm::kGetRenderType),
                      &answer, m_settings.requestDeadline);
            if (result != comm::kOk)
                return result;
            comm::CRenderTypeAnswer type;
            ReadAnswerRecord(answer, type);
            // Other types are refused here because the branch below treats everything that is not
            // kAllLightsPerRequest as one face per request.
            if (type.renderType != comm::kAllLightsPerRequest &&
                type.renderType != comm::kOneFacePerRequest)
                return comm::kWeirdError;
            // A copy, so that the shadow settings do not leak into the parameters of the final
            // render.
            comm::CClientRenderParams shadow = params;
            shadow.renderType = comm::kRenderShadowMaps;
            shadow.lights = own;
            shadow.shadowInfos.clear();
            // Each call overwrites the two shadow values in the shared copy, then relays it. The
            // sets are filled only when the target returns kOk.
            auto renderShadow =
                [&](std::int32_t first, std::int32_t second, comm::CShadowSetList& sets)
            {
                shadow.firstShadowValue = first;
                shadow.secondShadowValue = second;
                comm::CReceivedMessages shadowAnswer;
                std::int32_t r =
                    Relay(targets[k], comm::kRenderShadow,
                          FramedNotification(comm::kRenderShadow, {shadow, shadowRequest}),
                          &shadowAnswer, m_settings.renderDeadline);
                if (r == comm::kOk)
                    ReadAnswerRecord(shadowAnswer, sets);
                return r;
            };
            if (type.renderType == comm::kAllLightsPerRequest)
            {
                // One request covers all the lights, and each returned set names its light by
                // value. With two own lights, values 0 and 1 are filed under their names, while -1
                // or 2 is dropped instead of indexing outside the list.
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
                        // The request itself tells which light and face the sets belong to, so
                        // their value is not consulted. An omni light followed by a light of
                        // another type takes seven requests: (0,0) to (0,5), then (1,0).
                        comm::CShadowSetList sets;
                        if ((result = renderShadow(std::int32_t(j), face, sets)) != comm::kOk)
                            return result;
                        Append(tables[k][own[j].Name()], sets.sets);
                    }
        }
        // Each target takes the maps of every other target.
        for (std::size_t k = 0; k < targets.size(); ++k)
        {
            // Of three targets, target 1 gets the maps of 0 and 2; a single target gets none. The
            // sets are copied out of the tables, since the other targets need them too, and only
            // this merged copy is moved from.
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
        // Each target receives the buffer the one before it returned, so the targets must run one
        // after another. The shadow list is moved because it is used once.
        params.shadowInfos = std::move(shadowLists[k]);
        comm::CReceivedMessages answer;
        const std::int32_t result =
            Relay(targets[k], code, FramedNotification(code, {params}, {buffer}), &answer,
                  m_settings.renderDeadline);
        params.shadowInfos.clear();
        if (result != comm::kOk)
            return result;
        buffer = std::move(answer[0]);
    }
    return comm::kOk;
}

// Nothing is replied to the sender on any path: a missing session, client or connection, or a
// failed relay, just ends the handling. On success the resulting animation goes out as a
// notification of its own.
bool CCommServer::OnSetKeyFrame(int entry, comm::CReceivedCommand& command)
{
    comm::CSetKeyFrameRequest request;
    request.Read(*command.messages[0]);
    PairPtr receiver, host;
    std::string uid;
    {
        // The pointers to the session and its clients are used only under this lock. The uid and
        // the pairs are copied out, so that the relay can wait for the client without holding it.
        std::lock_guard<std::mutex> lock(m_lock);
        const std::int32_t sender = CookieOf(entry);
        const CSession* session = m_registry.SessionOf(sender);
        if (!session)
            return true;
        // The result goes to the sender alone, or from the session's UI to
        // the client it names.
        const bool fromUI = session->ui == sender;
        // A sender other than the UI can match only its own entry; the UI can match any client of
        // the session by application and uid.
        const CClientEntry* to = nullptr;
        for (const CClientEntry& c : session->clients)
            if ((fromUI || c.cookie == sender) && c.application == request.application &&
                c.uid == request.uid)
                to = &c;
        if (!to)
            return true;
        // The key frame goes to the client whose tag the node carries.
        const CClientEntry* keyed = nullptr;
        // The search from position 0 is a prefix test: "[a]Box" belongs to the client with uid
        // "a", while "Box[a]" and "[ab]Box" do not. The receiver itself is passed over.
        for (const CClientEntry& c : session->clients)
            if (c.cookie != to->cookie && request.node.desc.Name().rfind("[" + c.uid + "]", 0) == 0)
                keyed = &c;
        if (!keyed)
            return true;
        uid = keyed->uid;
        receiver = PairOf(to->cookie);
        host = PairOf(keyed->cookie);
    }
    if (!host)
        return true;
    comm::CSetKeyFrameNotification keyFrame;
    // The tag comes off before the host is asked and goes back onto its answer, so the host works
    // with its own names and the receiver with tagged ones.
    keyFrame.node = request.node;
    comm::RemoveTag(keyFrame.node, uid);
    keyFrame.frame = request.frame;
    comm::CReceivedMessages answer;
    if (Relay(host, comm::kSetKeyFrameCommand,
              FramedNotification(comm::kSetKeyFrameCommand, {keyFrame}), &answer,
              m_settings.requestDeadline) != comm::kOk)
        return true;
    comm::CSceneObjectNode node;
    ReadAnswerRecord(answer, node);
    comm::AddTag(node, uid);
    // The receiver may have no connection, although the host has set the key frame by then. The
    // notification is queued without a turn and no answer is read; a receiver that is closing
    // simply does not get it.
    if (receiver)
        receiver->Queue(FramedNotification(comm::kSetAnimationCommand, {node}));
    return true;
}
} // namespace hostlink
