// The dispatch of notifications to a client's handlers.
#include "hostlink/comm/protocol/CommClientItf.h"

#include "hostlink/comm/protocol/LinkCodes.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace comm
{
// Takes a notification from code word to answer: the code's row tells how many messages to read,
// its route calls the handler, and SendAnswer writes the outcome. When a handler defers, only the
// code is kept in m_owed, and SendOwedAnswer later goes through the same SendAnswer. m_deferring
// matters only within one routed call, while m_owed outlives it.
bool CCommClientItf::Dispatch(CByteTransport& requestConnection, CByteTransport& replyConnection,
                              std::int32_t code)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->notification.exists)
        return false;
    std::vector<std::unique_ptr<CMessageArchive>> owned;
    std::vector<CMessageArchive*> messages;
    std::optional<CArrivingMessage> arriving;
    for (int i = 0; i < row->notification.messages; ++i)
    {
        // Only the last message can be read as it comes, because the bytes of the earlier ones
        // stand before it on the connection.
        if (row->notification.readAsItComes && i + 1 == row->notification.messages)
        {
            arriving.emplace(requestConnection, m_limits);
            if (!arriving->Start())
                return false;
            messages.push_back(&arriving->Message());
            break;
        }
        owned.push_back(ReadMessage(requestConnection, m_limits));
        if (!owned.back())
            return false;
        messages.push_back(owned.back().get());
    }
    std::unique_ptr<CStreamable> answer;
    bool succeeded = false;
    m_deferring = false;
    try
    {
        succeeded = row->route(*this, messages, answer);
    }
    catch (const ETransportEnded&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        // When the arriving message itself broke off, the exception is not logged as the handler's
        // failure; Finish below refuses the message.
        if (!arriving || !arriving->Failed())
            WriteLog(std::string(row->name) + " failed: " + e.what());
    }
    catch (...)
    {
        WriteLog(std::string(row->name) + " failed by an unknown exception");
    }
    // A message that did not come whole is refused, as if read first.
    if (arriving && !arriving->Finish())
        return false;
    const bool deferred = m_deferring && row->notification.deferrable;
    m_deferring = false;
    if (!row->notification.answered)
        return true;
    // A handler that deferred and then failed is answered at once with the failure code, so
    // nothing stays owed.
    if (deferred && succeeded)
    {
        m_owed = code;
        return true;
    }
    return SendAnswer(replyConnection, code, succeeded, answer.get());
}

bool CCommClientItf::SendOwedAnswer(CByteTransport& replyConnection, std::int32_t code,
                                    bool succeeded, const CStreamable* answer)
{
    // Zero marks that nothing is owed, so it is tested by itself: a call with code 0 would
    // otherwise match.
    if (m_owed == 0 || m_owed != code)
        return false;
    // Cleared before the write, so the answer is no longer owed even if the connection fails.
    m_owed = 0;
    return SendAnswer(replyConnection, code, succeeded, answer);
}

void CCommClientItf::WriteLog(const std::string& line) const
{
    std::fprintf(stderr, "link client: %s\n", line.c_str());
}

bool CCommClientItf::SendAnswer(CByteTransport& replyConnection, std::int32_t code, bool succeeded,
                                const CStreamable* answer)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->notification.answered)
        return false;
    CGatheringTransport out(replyConnection);
    if (!WriteCodeWord(out, succeeded ? kOk : kWeirdError))
        return false;
    if (!succeeded || row->notification.answerMessages == 0)
        return out.Flush();
    // A failed answer still sends its result code.
    const bool written = answer && WriteMessage(out, *answer, row->notification.answerChunkSize);
    // Flush stands on the left so that a false `written` cannot skip it.
    return out.Flush() && written;
}
} // namespace comm
