/*
 * A queue and one worker thread share their state under one mutex, and a single condition variable
 * wakes both the worker and those who wait in finish().
 */
#include "app/job/FrameFiles.h"

FrameFiles::~FrameFiles()
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FrameFiles::add(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_tasks.push_back(std::move(task));
        // The thread starts with the first task: a job that writes at once
        // never has one.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void FrameFiles::finish()
{
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait(hold, [this] { return m_tasks.empty() && !m_running; });
}

void FrameFiles::run()
{
    std::unique_lock<std::mutex> hold(m_mutex);
    for (;;)
    {
        m_changed.wait(hold, [this] { return !m_tasks.empty() || m_stop; });
        // Stop alone doesn't end the loop: tasks still queued at destruction run first.
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        // Unlocked while the task runs, so that add() isn't held up by slow writing.
        hold.unlock();
        task();
        // Frees what the task captured before finish() can return.
        task = nullptr;
        hold.lock();
        m_running = false;
        m_changed.notify_all();
    }
}
