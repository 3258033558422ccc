// The codes of the socket link in one table: every command a client sends
// the server and every notification the server sends a client, with the
// shape of what follows each code word. The encoder and decoder
// (Exchange.h) and the routing of notifications to a client's handlers
// (CommClientItf.h) are read off this table.
//
// Transport: TCP over IPv4 on the local machine, port 9966. A client opens
// its request connection and then its reply connection. A request goes on
// the sender's request connection and its reply comes on the sender's
// reply connection; a notification goes on the client's request connection
// and the client answers on its reply connection.
//
// `LinkCodes.h` is the one table of the link's codes: for every command (client to server) and
// notification (server to client) its name, the raw operands and messages that follow its code
// word, whether a code comes back and with how many messages, the chunk size of those, and the
// route to the client handler. Return codes and their texts sit beside it. The table drives:.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace comm
{
class CCommClientItf;
class CMessageArchive;
class CStreamable;

enum LinkCode : std::int32_t
{
    kGetSessionList = 100,
    kEnumConnections = 101,
    kCreateSession = 102,
    kAttachClient = 103,
    kDetachClient = 104,
    kAttachUI = 105,
    kDetachUI = 106,
    kGetObjectList = 107,
    kGetObject = 108,
    kSetObject = 109,
    kRemoveObject = 110,
    kCopyObject = 111,
    kRenderZBuffer = 112,
    kRenderABuffer = 113,
    kSessionChanged = 114,
    kGetRenderType = 115,
    kRenderShadow = 116,
    kSetKeyFrameCommand = 208,
    kSetAnimationCommand = 209,
};

/// The server's return codes. A client's result code is 0 when its
/// handler succeeded and 1 when it failed.
enum ReturnCode : std::int32_t
{
    kOk = 0,
    kWeirdError = 1,
    kInvalidSessionName = 10,
    kInvalidPassword = 11,
    kDuplicateSessionName = 12,
    kClientAlreadyAttached = 13,
    kUIAlreadyAttached = 14,
    kCookieNotFound = 15,
    kNoAvailableSessions = 16,
    kUIDAlreadyExists = 17,
    kWrongClientVersion = 18,
};

/// The text the clients show for a return code: "Invalid session name",
/// ...; "Weird error (unknown error code)" for 1 and every code not in the
/// table; empty for 0.
const char* ReturnCodeText(std::int32_t code);

constexpr const char* kLinkAddress = "127.0.0.1";
constexpr int kLinkPort = 9966;
constexpr int kListenBacklog = 5;
/// The server keeps a table of 32 connections, the first its listener.
constexpr int kMostClients = 31;
/// The name of a client that does not name itself.
constexpr const char* kDefaultClientApplicationName = "VURe Vuzidu";
/// The application's own client names itself so and uses it as its UID.
constexpr const char* kApplicationClientName = "mv4";
/// The session the application's client logs into.
constexpr const char* kApplicationSessionName = "session";

/// One side of a code: what the sender puts after the code word, and what
/// comes back.
struct LinkCodeSide
{
    bool exists = false;
    int operands = 0;       // raw int32 operands (cookies) after the code word
    int messages = 0;       // messages after them
    bool answered = false;  // a return or result code comes back
    int answerMessages = 0; // messages after a code of 0
    std::int32_t answerChunkSize = 524288;
    bool deferrable = false; // a client may give its answer later
    // The last message is read while its chunks come; the route takes it
    // whole (CMessageArchive::Whole) before its handler sees it.
    bool readAsItComes = false;
};

/// The messages of a notification, read off the connection in order.
using ReceivedMessages = std::span<CMessageArchive* const>;

struct LinkCodeRow
{
    std::int32_t code;
    const char* name;          // "Get Object List", ...
    LinkCodeSide command;      // client to server
    LinkCodeSide notification; // server to client
    /// Reads a notification's messages, calls its handler and leaves the
    /// answer message to send, if any (for a notification answered without
    /// messages, what it read, let go once the answer has gone); the
    /// handler's truth value. Throws
    /// ESceneException when a message cannot be read, and whatever the
    /// handler throws.
    bool (*route)(CCommClientItf& client, ReceivedMessages messages,
                  std::unique_ptr<CStreamable>& answer);
};

/// Every code of the link, in ascending order.
std::span<const LinkCodeRow> LinkCodes();
/// The row of a code, or null.
const LinkCodeRow* FindLinkCode(std::int32_t code);
/// Whether the server takes the code as a command.
bool IsCommand(std::int32_t code);
/// Whether a client takes the code as a notification.
bool IsNotification(std::int32_t code);
} // namespace comm
