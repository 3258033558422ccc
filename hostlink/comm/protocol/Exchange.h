// Commands, replies, notifications and answers of the socket link, each
// sent and read as its row of the code table says (LinkCodes.h). A call
// whose operands or messages are not those of its code's row sends
// nothing and fails. An exchange writes through a CGatheringTransport
// (Framing.h), so its code words, operands, chunk heads and small messages
// cross the connection in one write.
//
//   client                                  server
//   SendCommand    -- request connection --> ReadCommand
//   ReadReply      <-- reply connection ---- SendReply
//   (Dispatch)     <-- request connection -- SendNotification
//   (SendAnswer)   --- reply connection ---> ReadAnswer
#pragma once

#include "hostlink/comm/protocol/Framing.h"
#include "hostlink/comm/protocol/LinkCodes.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace comm
{
/// A message to send: a record, or a message built or received before
/// (which the server passes on as it came).
class COutgoingMessage
{
public:
    COutgoingMessage(const CStreamable& record) : m_record(&record) {}
    COutgoingMessage(const CMessageArchive& message) : m_message(&message) {}
    bool Send(CByteTransport& transport, std::int32_t chunkSize) const;

private:
    const CStreamable* m_record = nullptr;
    const CMessageArchive* m_message = nullptr;
};

/// The messages that came after a code word, to be read in order.
using CReceivedMessages = std::vector<std::unique_ptr<CMessageArchive>>;

bool SendCommand(CByteTransport& requestConnection, std::int32_t code,
                 std::initializer_list<std::int32_t> operands = {},
                 std::initializer_list<COutgoingMessage> messages = {});

/// What follows a command's code word.
struct CReceivedCommand
{
    std::int32_t code = 0;
    std::vector<std::int32_t> operands;
    CReceivedMessages messages;
};

enum class CommandRead
{
    kRead,
    kNotACommand,     // the server reads nothing more from the client
    kConnectionEnded, // or a message that was refused
};

/// Reads a command's code word, operands and messages.
CommandRead ReadCommand(CByteTransport& requestConnection, CReceivedCommand& command,
                        const CReceiveLimits& limits = CReceiveLimits());

/// Writes a return code and, when it is 0 and the command has one, the
/// reply message.
bool SendReply(CByteTransport& replyConnection, std::int32_t code, std::int32_t returnCode,
               std::initializer_list<COutgoingMessage> reply = {});

/// Reads a return code and, when it is 0, the reply messages of the
/// command. False when the connection ended or a message was refused.
bool ReadReply(CByteTransport& replyConnection, std::int32_t code, std::int32_t& returnCode,
               CReceivedMessages& reply, const CReceiveLimits& limits = CReceiveLimits());

bool SendNotification(CByteTransport& requestConnection, std::int32_t code,
                      std::initializer_list<COutgoingMessage> messages = {});

/// Reads a client's result code and, when it is 0, its answer messages.
bool ReadAnswer(CByteTransport& replyConnection, std::int32_t code, std::int32_t& result,
                CReceivedMessages& answer, const CReceiveLimits& limits = CReceiveLimits());
/// The same for an answer of one message, which `whileItComes` reads while
/// its chunks arrive; the rest of it is read after. An exception of
/// `whileItComes` goes to `thrown` once the answer has been read, unless
/// it did not come whole (false).
bool ReadAnswerAsItComes(CByteTransport& replyConnection, std::int32_t code, std::int32_t& result,
                         const std::function<void(CMessageArchive&)>& whileItComes,
                         std::exception_ptr& thrown,
                         const CReceiveLimits& limits = CReceiveLimits());
} // namespace comm
