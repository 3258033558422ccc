// The pace of a question that a busy loop asks of the world outside it (a
// key poll, a progress report's clock): a thread lets one call in a stride
// ask and widens the stride while its asks come less than 2 ms apart
// (narrows it past 8 ms), so that it reads the clock and asks about once
// every 2 to 8 ms of its work whatever the loop's rate, and never between.
// A thread starts at a stride of one, so that its first call asks, and the
// stride stays at most 2^20 calls, so that a loop that slows down much is
// still asked.
//
//     static PollSite site;
//     thread_local PollPace pace(site);
//     if (pace.due())
//         ... ask ...
#pragma once

#include <atomic>
#include <cstdint>

/// One place that asks: how many asks it let through.
class PollSite
{
public:
    /// The asks let through so far on every thread: each read the clock.
    std::uint64_t asks() const { return m_asks.load(std::memory_order_relaxed); }

private:
    friend class PollPace;
    std::atomic<std::uint64_t> m_asks{0};
};

/// One thread's pace at a site; kept thread_local.
class PollPace
{
public:
    /// The shortest and the longest time between a thread's asks it aims at.
    static constexpr std::int64_t kShortestNs = 2000000;
    static constexpr std::int64_t kLongestNs = 8000000;

    explicit PollPace(PollSite& site) : m_site(site) {}
    PollPace(const PollPace&) = delete;
    PollPace& operator=(const PollPace&) = delete;

    /// True for the call that is to ask; the others count only.
    bool due()
    {
        if (++m_count < m_stride)
            return false;
        settle();
        return true;
    }

private:
    void settle();

    PollSite& m_site;
    std::uint32_t m_stride = 1;
    std::uint32_t m_count = 0;
    std::int64_t m_last = 0;
    bool m_asked = false;
};
