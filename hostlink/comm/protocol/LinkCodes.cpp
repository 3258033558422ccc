// The table of the socket link's codes and the routing of notifications.
#include "hostlink/comm/protocol/LinkCodes.h"

#include "hostlink/comm/protocol/CommClientItf.h"
#include "hostlink/comm/protocol/Payloads.h"

#include <algorithm>

namespace comm
{
namespace
{
// Holds one table row for each code of the link, with the shape of its command and its
// notification, and the route that turns a received notification into a handler call. A route gets
// the messages already received for it, decodes them into records, calls the client's handler and
// hands back a record through its last parameter, while its return value tells whether the handler
// succeeded. Lookups go through FindLinkCode, which searches the table by halves and so needs the
// rows in ascending code order. Return codes have a small table of their own, searched from the
// front.
constexpr std::int32_t kSessionListChunkSize = 384;
constexpr std::int32_t kConnectionListChunkSize = 416;
constexpr std::int32_t kObjectListChunkSize = 1048576;
constexpr std::int32_t kObjectChunkSize = 16384;

/// A command: operands and messages after the code word; a return code and
/// reply messages back, or nothing.
constexpr LinkCodeSide Command(int operands, int messages, bool replied, int replyMessages,
                               std::int32_t replyChunkSize = kDefaultChunkSize)
{
    // The values fill LinkCodeSide in the order its fields are declared, so a field moved there
    // must be moved here and in Notification too. readAsItComes is not listed and keeps its
    // default of false.
    return {true, operands, messages, replied, replyMessages, replyChunkSize, false};
}

/// A notification: messages after the code word; a result code and answer
/// messages back, or nothing.
constexpr LinkCodeSide Notification(int messages, bool answered, int answerMessages,
                                    std::int32_t answerChunkSize = kDefaultChunkSize,
                                    bool deferrable = false)
{
    // The 0 is the operand count: a notification carries no raw operand, even where the command of
    // the same code does. Get Object has one operand as a command and none as a notification.
    return {true, 0, messages, answered, answerMessages, answerChunkSize, deferrable};
}

/// The same, its last message read while it comes.
constexpr LinkCodeSide AsItComes(LinkCodeSide side)
{
    // The side was passed by value, so this changes a copy and the call can wrap another one
    // inside the table.
    side.readAsItComes = true;
    return side;
}

// The side a code does not have. Its `exists` is false, which is what IsCommand and IsNotification
// test.
constexpr LinkCodeSide kNone{};

// Reads into a local record, so when the message cannot be read the exception leaves before a
// handler sees a half-filled one.
template <class T> T ReadRecord(CMessageArchive* message)
{
    T record;
    message->ReadObject(record);
    return record;
}

// The messages go unnamed because the row announces none. The list is handed back even when the
// handler fails; the returned value alone tells the two cases apart.
bool RouteGetObjectList(CCommClientItf& c, ReceivedMessages, std::unique_ptr<CStreamable>& answer)
{
    auto list = std::make_unique<CObjectList>();
    const bool ok = c.OnGetObjectList(list->root);
    answer = std::move(list);
    return ok;
}

// m[0] relies on the row's message count of 1; a route may index only as many messages as its row
// announces.
bool RouteGetObject(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>& answer)
{
    const auto request = ReadRecord<CGetObjectRequest>(m[0]);
    auto node = std::make_unique<CSceneObjectNode>();
    const bool ok = c.OnGetObject(request.names, *node, request.includeChildren, request.firstFrame,
                                  request.lastFrame);
    answer = std::move(node);
    return ok;
}

bool RouteSetObject(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>& kept)
{
    // The objects are let go after the answer has gone: freeing a large
    // group is no part of the answer's way back.
    auto set = std::make_unique<CSetObjectNotification>();
    // Read straight into the heap record instead of through ReadRecord, so that the same object
    // can outlive this call in `kept`.
    m[0]->ReadObject(*set);
    // The row marks this message as read while it comes, so the record can be complete before the
    // message is. If the rest does not arrive, the handler is not called and `kept` stays empty.
    if (!m[0]->Whole())
        return false;
    const bool ok = c.OnSetObject(set->node, set->names, set->create);
    // The row announces no answer messages, so this record is handed over only to be kept, not to
    // be sent.
    kept = std::move(set);
    return ok;
}

bool RouteRemoveObject(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>&)
{
    const auto names = ReadRecord<CNameList>(m[0]);
    return c.OnRemoveObject(names);
}

// The handler is a template argument, so each instance is a plain function whose address fits the
// row's route pointer. The buffer read from the second message is also the answer: the handler
// works on it in place, and it goes back with whatever the handler left in it.
template <class Buffer, bool (CCommClientItf::*Handler)(const CClientRenderParams&, Buffer&)>
bool RouteRender(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>& answer)
{
    const auto params = ReadRecord<CClientRenderParams>(m[0]);
    auto buffer = std::make_unique<Buffer>();
    m[1]->ReadObject(*buffer);
    const bool ok = (c.*Handler)(params, *buffer);
    answer = std::move(buffer);
    return ok;
}

// The handler reports nothing, so the route returns true; the row sends no result code back
// either.
bool RouteSessionChanged(CCommClientItf& c, ReceivedMessages, std::unique_ptr<CStreamable>&)
{
    c.OnSessionChanged();
    return true;
}

bool RouteGetRenderType(CCommClientItf& c, ReceivedMessages, std::unique_ptr<CStreamable>& answer)
{
    auto type = std::make_unique<CRenderTypeAnswer>();
    const bool ok = c.OnGetRenderType(type->renderType);
    answer = std::move(type);
    return ok;
}

bool RouteRenderShadow(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>& answer)
{
    // The second message (one set in its first state) is read off the
    // connection and not used: the handler starts with no sets.
    const auto params = ReadRecord<CClientRenderParams>(m[0]);
    auto sets = std::make_unique<CShadowSetList>();
    const bool ok = c.OnRenderShadow(params, sets->sets);
    answer = std::move(sets);
    return ok;
}

// The answer is a node alone, without the frame, so the node is moved out of the record into an
// object of its own. Only key.node is moved from, which is why key.frame can still be read
// afterwards.
bool RouteSetKeyFrame(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>& answer)
{
    auto key = ReadRecord<CSetKeyFrameNotification>(m[0]);
    auto node = std::make_unique<CSceneObjectNode>(std::move(key.node));
    const bool ok = c.OnSetKeyFrame(*node, key.frame);
    answer = std::move(node);
    return ok;
}

// Nothing is answered, so the last parameter is left alone and the result is a fixed true.
bool RouteSetAnimation(CCommClientItf& c, ReceivedMessages m, std::unique_ptr<CStreamable>&)
{
    const auto node = ReadRecord<CSceneObjectNode>(m[0]);
    c.OnSetAnimation(node);
    return true;
}

// Rows must stay in ascending code order for FindLinkCode; gaps, as between 116 and 208, do no
// harm. The route is null exactly where the notification side is kNone, so check that side before
// calling it. To read a row: the Get Object command has one operand and one message and gets back
// a code and one message, while its notification has one message and is answered by a code and one
// message in chunks of 16384 bytes.
const LinkCodeRow kCodes[] = {
    {kGetSessionList, "Get Session List", Command(0, 0, true, 1, kSessionListChunkSize), kNone,
     nullptr},
    {kEnumConnections, "Enum Connections", Command(0, 1, true, 1, kConnectionListChunkSize), kNone,
     nullptr},
    {kCreateSession, "Create Session", Command(0, 1, true, 0), kNone, nullptr},
    {kAttachClient, "Attach Client", Command(0, 1, true, 0), kNone, nullptr},
    {kDetachClient, "Detach Client", Command(0, 0, false, 0), kNone, nullptr},
    {kAttachUI, "Attach UI", Command(0, 1, true, 0), kNone, nullptr},
    {kDetachUI, "Detach UI", Command(0, 0, false, 0), kNone, nullptr},
    {kGetObjectList, "Get Object List", Command(1, 0, true, 1),
     Notification(0, true, 1, kObjectListChunkSize), RouteGetObjectList},
    {kGetObject, "Get Object", Command(1, 1, true, 1), Notification(1, true, 1, kObjectChunkSize),
     RouteGetObject},
    {kSetObject, "Set Object", kNone, AsItComes(Notification(1, true, 0)), RouteSetObject},
    {kRemoveObject, "Remove Object", Command(1, 1, true, 0), Notification(1, true, 0),
     RouteRemoveObject},
    {kCopyObject, "Copy Object", Command(2, 1, true, 0), kNone, nullptr},
    {kRenderZBuffer, "Render Z-Buffer", Command(0, 2, true, 1),
     Notification(2, true, 1, kDefaultChunkSize, true),
     RouteRender<CZBuffer, &CCommClientItf::OnRenderZBuffer>},
    {kRenderABuffer, "Render A-Buffer", Command(0, 2, true, 1),
     Notification(2, true, 1, kDefaultChunkSize, true),
     RouteRender<CABuffer, &CCommClientItf::OnRenderABuffer>},
    {kSessionChanged, "Session Changed", kNone, Notification(0, false, 0), RouteSessionChanged},
    {kGetRenderType, "Get Render Type", kNone, Notification(0, true, 1), RouteGetRenderType},
    {kRenderShadow, "Render Shadow", kNone, Notification(2, true, 1, kDefaultChunkSize, true),
     RouteRenderShadow},
    {kSetKeyFrameCommand, "Set Key Frame Command", Command(0, 1, false, 0),
     Notification(1, true, 1), RouteSetKeyFrame},
    {kSetAnimationCommand, "Set Animation Command", kNone, Notification(1, false, 0),
     RouteSetAnimation},
};

// Codes 0 and 1 are absent on purpose, as ReturnCodeText covers both without an entry.
const struct
{
    std::int32_t code;
    const char* text;
} kReturnTexts[] = {
    {kInvalidSessionName, "Invalid session name"},
    {kInvalidPassword, "Invalid password"},
    {kDuplicateSessionName, "Duplicate session name"},
    {kClientAlreadyAttached, "Client is already attached"},
    {kUIAlreadyAttached, "UI is already attached"},
    {kCookieNotFound, "Cookie not found"},
    {kNoAvailableSessions, "No available sessions"},
    {kUIDAlreadyExists, "UID already exists"},
    {kWrongClientVersion, "Wrong client version"},
};
} // namespace

// The table has static storage, so the span and pointers to its rows stay valid after the call.
std::span<const LinkCodeRow> LinkCodes()
{
    return kCodes;
}

// The search stops at the first row whose code is not below the one sought, which need not be a
// match. For 150 it stops at the row of 208, the codes differ and the result is null; for 300 it
// reaches the end, which must be tested before the row is looked at.
const LinkCodeRow* FindLinkCode(std::int32_t code)
{
    const auto* row =
        std::lower_bound(std::begin(kCodes), std::end(kCodes), code,
                         [](const LinkCodeRow& r, std::int32_t c) { return r.code < c; });
    return row != std::end(kCodes) && row->code == code ? row : nullptr;
}

// A known code is not enough: 109 has a row, but its command side is kNone, so the answer is
// false.
bool IsCommand(std::int32_t code)
{
    const LinkCodeRow* row = FindLinkCode(code);
    return row && row->command.exists;
}

// Both this and IsCommand can hold for one code, as for 107; the direction of travel decides which
// side applies.
bool IsNotification(std::int32_t code)
{
    const LinkCodeRow* row = FindLinkCode(code);
    return row && row->notification.exists;
}

const char* ReturnCodeText(std::int32_t code)
{
    // Success must be sorted out first, or 0 would fall through the table to the text for unknown
    // codes.
    if (code == kOk)
        return "";
    for (const auto& entry : kReturnTexts)
        if (entry.code == code)
            return entry.text;
    return "Weird error (unknown error code)";
}
} // namespace comm
