// The dispatch of notifications to a client's handlers.
#include "hostlink/comm/protocol/CommClientItf.h"

#include "hostlink/comm/SceneException.h"
#include "hostlink/comm/protocol/LinkCodes.h"

#include <memory>
#include <vector>

namespace comm
{
bool CCommClientItf::Dispatch(CByteTransport& requestConnection, CByteTransport& replyConnection,
                              std::int32_t code)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->notification.exists)
        return false;
    std::vector<std::unique_ptr<CMessageArchive>> owned;
    std::vector<CMessageArchive*> messages;
    for (int i = 0; i < row->notification.messages; ++i)
    {
        owned.push_back(ReadMessage(requestConnection, m_limits));
        if (!owned.back())
            return false;
        messages.push_back(owned.back().get());
    }
    std::unique_ptr<CStreamable> answer;
    bool succeeded = false;
    m_deferred = false;
    try
    {
        succeeded = row->route(*this, messages, answer);
    }
    catch (const ESceneException&)
    {
        return false; // a message that cannot be read
    }
    const bool deferred = m_deferred && row->notification.deferrable;
    m_deferred = false;
    if (!row->notification.answered || deferred)
        return true;
    return SendAnswer(replyConnection, code, succeeded, answer.get());
}

bool CCommClientItf::SendAnswer(CByteTransport& replyConnection, std::int32_t code, bool succeeded,
                                const CStreamable* answer)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->notification.answered)
        return false;
    if (!WriteCodeWord(replyConnection, succeeded ? kOk : kWeirdError))
        return false;
    if (!succeeded || row->notification.answerMessages == 0)
        return true;
    return answer && WriteMessage(replyConnection, *answer, row->notification.answerChunkSize);
}
} // namespace comm
