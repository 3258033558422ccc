// Messages whose bytes are fixed: what each record writes, byte for byte.
// The tests check them, and the fuzz target of link messages starts from
// them.
#pragma once

#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/RenderParams.h"
#include "hostlink/comm/protocol/Payloads.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace commtest
{
// One row pairs a writer with the bytes it must produce. The bytes are spelled out instead of
// being computed, so a change to the wire form that reader and writer share still shows up.
struct GoldenMessage
{
    const char* what;
    std::function<void(comm::CMessageArchive&)> write;
    std::vector<std::uint8_t> bytes; // the message's wire items
};

inline std::vector<GoldenMessage> GoldenMessages()
{
    using comm::CMessageArchive;
    // Empty and absent text give the same four zero bytes, so a reader cannot tell them apart. An
    // empty message has no items at all.
    return {
        {"the text abc",
         [](CMessageArchive& a) { a.WriteString("abc"); },
         {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}},
        {"the empty text",
         [](CMessageArchive& a) { a.WriteString(std::string()); },
         {0x00, 0x00, 0x00, 0x00}},
        {"an absent text",
         [](CMessageArchive& a) { a.WriteString(nullptr); },
         {0x00, 0x00, 0x00, 0x00}},
        {"the int32 -1", [](CMessageArchive& a) { a.WriteInt32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"the double 1.0",
         [](CMessageArchive& a) { a.WriteDouble(1.0); },
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
        {"an empty message", [](CMessageArchive&) {}, {}},
        {"a depth element of colour 0xFF804020 and no surface",
         [](CMessageArchive& a)
         {
             // The constructor takes width, height and frames, while the wire puts the frame count
             // first.
             comm::CZBuffer buffer(1, 1, 1);
             // Only the colour is set, so the depth written after it is the one a new element
             // starts with, -1e30.
             buffer[0].At(0, 0).colour = 0xFF804020u;
             a.WriteObject(buffer);
         },
         {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // 1 frame, 1 x 1
          0x20, 0x40, 0x80, 0xFF, 0xCA, 0xF2, 0x49, 0xF1}},                       // colour, -1e30
        {"a 2 x 1 coverage buffer of 0 and 2 fragments",
         [](CMessageArchive& a)
         {
             comm::CABuffer buffer(2, 1, 1);
             // This is the second pixel; the first stays empty and writes just a count of 0. A
             // fragment takes twelve bytes, colour, depth and tag, and the two keep the order in
             // which they were appended.
             buffer[0].At(1, 0).Append({0x01020304u, -50.0f, -1});
             buffer[0].At(1, 0).Append({0xFF0000FFu, -1.0e30f, 7});
             a.WriteObject(buffer);
         },
         {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // 1 frame, 2 x 1
          0x00, 0x00, 0x00, 0x00,                                                 // no fragments
          0x02, 0x00, 0x00, 0x00,                                                 // two:
          0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x48, 0xC2, 0xFF, 0xFF, 0xFF, 0xFF, // -50, tag -1
          0xFF, 0x00, 0x00, 0xFF, 0xCA, 0xF2, 0x49, 0xF1, 0x07, 0x00, 0x00, 0x00}}, // -1e30, tag 7
        {"a projection set as new",
         [](CMessageArchive& a) { a.WriteObject(comm::CShadowProjParamSet()); },
         std::vector<std::uint8_t>(228, 0)},
        {"an Enum Connections request for session",
         [](CMessageArchive& a)
         {
             comm::CEnumConnectionsRequest request;
             // Seven characters go out after their length, with no closing zero.
             request.session = "session";
             a.WriteObject(request);
         },
         {0x07, 0x00, 0x00, 0x00, 's', 'e', 's', 's', 'i', 'o', 'n'}},
    };
}
} // namespace commtest
