// The codes of the MIX link: command codes (wParam of the work message),
// the registered messages, the window class and the mapping names.
//
// The codes and names, and the link class: the handshake, the senders, the dispatcher and the
// default handlers. Only names with the link's prefixes ("MRV_MAX_", "MrvMax") are opened when the
// partner names a mapping. Every wait on the partner has a deadline (`SetDeadline`, 30 s by
// default): a sent command that is not answered in time drops the partner. An unknown code shows
// one warning box per connection.
//
// The requests of object lists and animations (Get Object List, Get and Set Object Anim) carry an
// id: an int32 at offset 0 of the data exchange, before the payload (`kAnswerOffset`), and Get and
// Set Object Anim, which take no argument, carry it in lParam too; the answer in the exchange
// begins with its request's id. A payload whose id is not its command's (a late answer wrote over
// it) is refused with 1, and an answer that is not the request's is dropped. The dispatcher of a
// process takes one request at a time within the deadline; its gate is a plain mutex and condition,
// which the thread sanitizer sees (it does not see the lock a timed wait of the library's timed
// mutexes takes).
#pragma once

#include <cstdint>

namespace mix
{
enum MixCode : std::uint32_t
{
    MIX_ERROR = 0xF0000,
    MIX_BEFORE_RENDER = 0xF0001,
    MIX_AFTER_RENDER = 0xF0002,
    MIX_CANCEL_RENDER = 0xF0003,
    MIX_RENDER = 0xF0004,
    MIX_GET_OBJECT_LIST = 0xF000A,
    MIX_GET_OBJECT_ANIM = 0xF000B,
    /// Sent by `SendObjectC`; no receiver handles it.
    MIX_OBJECT_C = 0xF000C,
    MIX_SEND_ZBUFFER = 0xF000E,
    /// Sent by `SendObjectF`; no receiver handles it.
    MIX_OBJECT_F = 0xF000F,
    MIX_OK = 0xF0011,
    MIX_PERCENT_DONE = 0xF0013,
    MIX_EXPORT_LIGHT = 0xF0014,
    MIX_DELETE_SUPOBJ = 0xF0015,
    MIX_TIME_CHANGED = 0xF0016,
    MIX_GET_TIME_RANGE = 0xF0017,
    MIX_SET_TIME_RANGE = 0xF0018,
    MIX_USER = 0xF0019,
    MIX_SET_OBJECT_ANIM = 0xF001A,
    MIX_SET_ABUFFER_LINE = 0xF001D,
    MIX_GET_ABUFFER_LINE = 0xF001E,
    MIX_GET_SUS = 0xF0029,
    MIX_SET_SUS = 0xF002A,
    MIX_GET_SUS_UNITS = 0xF002B,
    MIX_GET_SUS_SCALE = 0xF002C,
    MIX_SET_SUS_UNITS = 0xF002D,
    MIX_SET_SUS_SCALE = 0xF002E,
    MIX_CANCEL_CONNECTION = 0xFFFFFFFF,
};

/// The name the dispatcher logs for a code, or null for one it does not
/// handle.
const char* CodeName(std::uint32_t code);

/// The requests of object lists and animations carry an id: an int32 at
/// offset 0 of the data exchange, before the payload, and Get and Set
/// Object Anim, which take no argument, carry it in lParam too. An answer
/// in the exchange begins with its request's id, so that a late answer to
/// an earlier request is told apart and dropped.
bool CarriesRequestId(std::uint32_t code);
/// Where such a request's payload, and its answer, begin.
inline constexpr std::uint32_t kAnswerOffset = 4;

inline constexpr const char* kCommunicationMessage = "MRV_MAX_CommunicationMessage";
inline constexpr const char* kWorkMessage = "MRV_MAX_WorkMessage";
inline constexpr const char* kLinkWindowClass = "MIX_Class_From_TestClient";

inline constexpr const char* kDataExchangeName = "MRV_MAX_DataEx";
inline constexpr std::uint32_t kDataExchangeSize = 0x100000;
inline constexpr const char* kMutexSuffix = "Mutex";
inline constexpr const char* kAnimStreamName = "MRV_MAX_AnimStream";
inline constexpr const char* kABufferLineStreamName = "MRV_MAX_ABufLineStream";
inline constexpr const char* kRenderStreamName = "MrvMaxRendStr";
inline constexpr const char* kABufferStreamName = "MrvMaxABufStr";
inline constexpr const char* kExchangeStreamName = "MRV_MAX_ExStreamw";

/// Whether a mapping named by the peer is one of the link's: only those
/// are opened.
bool IsLinkMappingName(const char* name);

/// Frame numbers travel as 16-bit halves: the first in the low half.
inline std::uint32_t PackFrames(int first, int last)
{
    return (std::uint32_t(last) & 0xFFFFu) << 16 | (std::uint32_t(first) & 0xFFFFu);
}
inline int FirstOf(std::uint32_t packed)
{
    return int(packed & 0xFFFFu);
}
inline int LastOf(std::uint32_t packed)
{
    return int(packed >> 16);
}
} // namespace mix
