/*
 * Keeps one frame's claim alive from a background thread, and guards the writing of its pictures.
 * The thread opens, renews, saves and closes the job anew at every interval, so the job is not
 * locked in between. m_mutex guards m_stop, and m_wake cuts the wait short when the keeper ends.
 */
#include "scene3d/document/JobClaimKeeper.h"

#include "scene3d/document/JobFile.h"

#include <algorithm>
#include <chrono>

JobClaimKeeper::JobClaimKeeper(const GFile& path, long frame) : m_path(path), m_frame(frame)
{
    // Started in the body, when the flags, the mutex and the condition that run() uses exist.
    m_thread = std::thread([this] { run(); });
}

JobClaimKeeper::~JobClaimKeeper()
{
    {
        // Set under the mutex, so that run() cannot miss the wake between testing m_stop and going
        // to sleep.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void JobClaimKeeper::run()
{
    const auto interval = std::chrono::milliseconds(JobFile::RenewIntervalMs());
    std::unique_lock<std::mutex> hold(m_mutex);
    while (!m_wake.wait_for(hold, interval, [this] { return m_stop; }))
    {
        // The job file may take seconds to open, so the mutex is free meanwhile. A stop set during
        // that time is seen before the next wait.
        hold.unlock();
        const bool own = Renew(m_path, m_frame);
        hold.lock();
        if (!own)
        {
            m_lost = true;
            return;
        }
    }
}

bool JobClaimKeeper::Renew(const GFile& path, long frame)
{
    // A job held longer than this is renewed at the next time, so that the
    // keeper never keeps the rendering that ends it waiting long.
    const unsigned long kLongestWaitMs = 10000;
    JobFile job;
    if (!job.open_quietly(path, std::min(JobFile::RenewIntervalMs(), kLongestWaitMs)) ||
        !job.load())
        return true;
    if (!job.renew(frame))
        return false;
    job.save();
    return true;
}

// The lock goes with `job`, after write() has returned.
bool JobClaimKeeper::WhileHeld(const GFile& path, long frame, bool (*write)(void*), void* data,
                               GString& why)
{
    JobFile job;
    if (!job.open_quietly(path, JobFile::UnattendedWait()))
    {
        why = GString::Format("the job can't be opened: %s", job.get_file_error().c_str());
        return false;
    }
    if (!job.load())
    {
        why = job.get_error_line() > 0
                  ? GString::Format("the job has a syntax error in line %d: %s",
                                    job.get_error_line(), job.get_error_text().c_str())
                  : GString("the job can't be read");
        return false;
    }
    if (!job.holds(frame))
    {
        why = GString::Format("frame %ld is no longer this run's: it is %s", frame,
                              job.frame_text(frame).c_str());
        return false;
    }
    // The job stays locked while the picture takes its name.
    return write(data);
}
