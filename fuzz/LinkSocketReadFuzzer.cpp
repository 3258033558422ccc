// The link's socket reads as a peer's bytes come: the bytes cross a
// loopback connection in pieces the input chooses and are read, through
// what a new transport reads ahead, in reads of the sizes the input
// chooses; every read gives the bytes sent, in their order. One connection
// serves every input (each leaves it empty), so that a long run leaves no
// closed connections behind to use up the machine's ports.
#include "base/Check.h"
#include "hostlink/client/SocketTransport.h"
#include "platform/winsock2.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
/// The largest piece written or read at once: beyond the read-ahead's
/// few kilobytes, so that large reads go where they are asked.
constexpr std::size_t kLargestStep = 9000;

/// Step k of the schedule: 1 to kLargestStep bytes.
std::size_t Step(const std::uint8_t* schedule, std::size_t plan, std::size_t k, std::size_t scale)
{
    return plan == 0 ? kLargestStep : 1 + (std::size_t(schedule[k % plan]) * scale) % kLargestStep;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte tells how many bytes after it are the schedule; the
    // rest is what the peer sends.
    const std::size_t plan = std::min<std::size_t>(size - 1, std::size_t(data[0]));
    const std::uint8_t* schedule = data + 1;
    const std::uint8_t* payload = data + 1 + plan;
    const std::size_t length = size - 1 - plan;
    static SOCKET sender = INVALID_SOCKET, receiver = INVALID_SOCKET;
    static const bool connected = hostlink::ConnectOnLoopback(sender, receiver);
    if (!connected)
        return 0;
    std::thread peer(
        [&]
        {
            hostlink::CSocketTransport to(sender);
            for (std::size_t at = 0, k = 0; at < length; ++k)
            {
                const std::size_t piece = std::min(Step(schedule, plan, k, 37), length - at);
                MRV_CHECK(to.WriteAll(payload + at, piece));
                at += piece;
            }
        });
    hostlink::CSocketTransport from(receiver);
    from.ReadAhead();
    std::vector<std::uint8_t> got(kLargestStep);
    std::size_t at = 0;
    for (std::size_t k = 0; at < length; ++k)
    {
        const std::size_t n = std::min(Step(schedule, plan, plan + k, 131), length - at);
        MRV_CHECK(from.ReadExactly(got.data(), n));
        MRV_CHECK(std::memcmp(got.data(), payload + at, n) == 0);
        at += n;
    }
    peer.join();
    return 0;
}
