// The files of a job's frames, written in order on a thread of their own
// while the next frame renders; a frame's mark in the job file follows
// its files on the same thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class FrameFiles
{
public:
    FrameFiles() = default;
    /// Runs what was handed and ends the thread.
    ~FrameFiles();
    FrameFiles(const FrameFiles&) = delete;
    FrameFiles& operator=(const FrameFiles&) = delete;

    /// Runs `task` after every task handed before it.
    void add(std::function<void()> task);
    /// Waits until every task handed has run.
    void finish();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_running = false; // a task is out of the queue and running
    bool m_stop = false;
    std::thread m_thread;
};
