// Sending and reading the exchanges of the socket link by the code table.
#include "hostlink/comm/protocol/Exchange.h"

namespace comm
{
namespace
{
// Sends and reads the link's exchanges, with the code table as the only description of their
// shape. The senders compare the caller's messages with the row before writing, gather the code
// word and what follows it, and flush even when a step failed. The readers take the number of
// operands and messages from the row, not from the peer, so both ends need matching tables.
// Replies and answers carry messages only after kOk.
bool SendMessages(CByteTransport& transport, std::initializer_list<COutgoingMessage> messages,
                  std::int32_t chunkSize)
{
    for (const COutgoingMessage& m : messages)
        if (!m.Send(transport, chunkSize))
            return false;
    return true;
}

// Replaces the contents of `into` with `count` messages in the order of arrival. After a failure
// its last entry is null, so the list is fit for use only when this returns true.
bool ReadMessages(CByteTransport& transport, int count, CReceivedMessages& into,
                  const CReceiveLimits& limits)
{
    into.clear();
    for (int i = 0; i < count; ++i)
    {
        into.push_back(ReadMessage(transport, limits));
        if (!into.back())
            return false;
    }
    return true;
}

/// Reads a code and, when it is 0, the messages that answer it.
bool ReadCodeAndMessages(CByteTransport& transport, const LinkCodeSide& side, std::int32_t& code,
                         CReceivedMessages& messages, const CReceiveLimits& limits)
{
    // Emptied before the code word is read, so that neither a lost connection nor a nonzero code
    // leaves the messages of an earlier exchange behind.
    messages.clear();
    if (!ReadCodeWord(transport, code))
        return false;
    // A nonzero code counts as a complete read, so true says that the exchange came whole, not
    // that the peer succeeded; the caller still has to look at `code`.
    return code != kOk || ReadMessages(transport, side.answerMessages, messages, limits);
}
} // namespace

bool COutgoingMessage::Send(CByteTransport& transport, std::int32_t chunkSize) const
{
    // A message built before keeps the chunks it has; `chunkSize` shapes only a record that is
    // written now. Both are held by pointer and must live until this call.
    return m_message ? WriteMessage(transport, *m_message)
                     : WriteMessage(transport, *m_record, chunkSize);
}

bool SendCommand(CByteTransport& requestConnection, std::int32_t code,
                 std::initializer_list<std::int32_t> operands,
                 std::initializer_list<COutgoingMessage> messages)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->command.exists || int(operands.size()) != row->command.operands ||
        int(messages.size()) != row->command.messages)
        return false;
    // What was put together goes out whatever fails after it.
    CGatheringTransport out(requestConnection);
    // Once a write fails `sent` stays false and the later writes are skipped, so no operand or
    // message follows a gap.
    bool sent = WriteCodeWord(out, code);
    for (std::int32_t operand : operands)
        sent = sent && WriteCodeWord(out, operand);
    sent = sent && SendMessages(out, messages, kDefaultChunkSize);
    return out.Flush() && sent;
}

CommandRead ReadCommand(CByteTransport& requestConnection, CReceivedCommand& command,
                        const CReceiveLimits& limits)
{
    // Operands are appended below, so a reused command must start empty.
    command = CReceivedCommand();
    if (!ReadCodeWord(requestConnection, command.code))
        return CommandRead::kConnectionEnded;
    const LinkCodeRow* row = FindLinkCode(command.code);
    // Without a row nothing tells how many bytes belong to this code, so the next code word could
    // not be found.
    if (!row || !row->command.exists)
        return CommandRead::kNotACommand;
    for (int i = 0; i < row->command.operands; ++i)
    {
        std::int32_t operand = 0;
        if (!ReadCodeWord(requestConnection, operand))
            return CommandRead::kConnectionEnded;
        command.operands.push_back(operand);
    }
    if (!ReadMessages(requestConnection, row->command.messages, command.messages, limits))
        return CommandRead::kConnectionEnded;
    return CommandRead::kRead;
}

bool SendReply(CByteTransport& replyConnection, std::int32_t code, std::int32_t returnCode,
               std::initializer_list<COutgoingMessage> reply)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->command.answered)
        return false;
    // A command with one answer message needs exactly one here when returnCode is 0, and none when
    // it is 1.
    const int expected = returnCode == kOk ? row->command.answerMessages : 0;
    if (int(reply.size()) != expected)
        return false;
    CGatheringTransport out(replyConnection);
    const bool sent =
        WriteCodeWord(out, returnCode) && SendMessages(out, reply, row->command.answerChunkSize);
    return out.Flush() && sent;
}

bool ReadReply(CByteTransport& replyConnection, std::int32_t code, std::int32_t& returnCode,
               CReceivedMessages& reply, const CReceiveLimits& limits)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->command.answered)
        return false;
    return ReadCodeAndMessages(replyConnection, row->command, returnCode, reply, limits);
}

// Only sends. For an answered code the caller goes on to ReadAnswer or ReadAnswerAsItComes on the
// reply connection.
bool SendNotification(CByteTransport& requestConnection, std::int32_t code,
                      std::initializer_list<COutgoingMessage> messages)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->notification.exists || int(messages.size()) != row->notification.messages)
        return false;
    CGatheringTransport out(requestConnection);
    const bool sent = WriteCodeWord(out, code) && SendMessages(out, messages, kDefaultChunkSize);
    return out.Flush() && sent;
}

bool ReadAnswer(CByteTransport& replyConnection, std::int32_t code, std::int32_t& result,
                CReceivedMessages& answer, const CReceiveLimits& limits)
{
    const LinkCodeRow* row = FindLinkCode(code);
    if (!row || !row->notification.answered)
        return false;
    return ReadCodeAndMessages(replyConnection, row->notification, result, answer, limits);
}

bool ReadAnswerAsItComes(CByteTransport& replyConnection, std::int32_t code, std::int32_t& result,
                         const std::function<void(CMessageArchive&)>& whileItComes,
                         std::exception_ptr& thrown, const CReceiveLimits& limits)
{
    const LinkCodeRow* row = FindLinkCode(code);
    // The callback is given a single archive, so codes with no answer message or several are
    // turned away before anything is read.
    if (!row || !row->notification.answered || row->notification.answerMessages != 1)
        return false;
    if (!ReadCodeWord(replyConnection, result))
        return false;
    // The client reported a failure, and no message follows: the read is complete and
    // `whileItComes` is not called.
    if (result != kOk)
        return true;
    CArrivingMessage answer(replyConnection, limits);
    if (!answer.Start())
        return false;
    try
    {
        whileItComes(answer.Message());
    }
    catch (...)
    {
        // Held back instead of let through, so that Finish can still take the rest of the answer
        // off the connection and leave it at the next code word.
        thrown = std::current_exception();
    }
    // `thrown` can be set whichever way this turns out, so the caller looks at the return value
    // first.
    return answer.Finish();
}
} // namespace comm
