#include "base/PollPace.h"

#include <chrono>

namespace
{
constexpr std::uint32_t kWidestStride = 1u << 20;
} // namespace

void PollPace::settle()
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    m_count = 0;
    if (m_asked)
    {
        const std::int64_t since = now - m_last;
        if (since < kShortestNs && m_stride < kWidestStride)
            m_stride *= 2;
        else if (since > kLongestNs && m_stride > 1)
            m_stride /= 2;
    }
    m_asked = true;
    m_last = now;
    m_site.m_asks.fetch_add(1, std::memory_order_relaxed);
}
