// What a run does with the claim of the frame it renders: renews it while
// the frame renders, so that the claim timeout judges silence and not the
// length of a frame, and writes the frame's pictures only while the claim
// is still its own.
#pragma once

#include "base/GFile.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class JobClaimKeeper
{
public:
    /// Renews this process's claim of `frame` in the job at `path` every
    /// `JobFile::RenewIntervalMs()`, on a thread of its own, until it ends
    /// or the claim is found to be another's.
    JobClaimKeeper(const GFile& path, long frame);
    /// Stops renewing and waits for the keeper's thread.
    ~JobClaimKeeper();
    JobClaimKeeper(const JobClaimKeeper&) = delete;
    JobClaimKeeper& operator=(const JobClaimKeeper&) = delete;

    /// The claim was found to be another's.
    bool lost() const { return m_lost.load(); }

    /// Renews the claim once; false when it is no longer this process's. A
    /// job that cannot be opened or read now is left for the next time.
    static bool Renew(const GFile& path, long frame);
    /// Runs `write(data)` while the job at `path` is locked and its frame
    /// still claimed by this process, and answers what it answers; false,
    /// with `why`, without running it otherwise.
    static bool WhileHeld(const GFile& path, long frame, bool (*write)(void*), void* data,
                          GString& why);

private:
    void run();

    GFile m_path;
    long m_frame;
    std::atomic<bool> m_lost{false};
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
