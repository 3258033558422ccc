// A link object on a thread of its own with its own message loop, as each
// end of the link runs; the test runs calls on that thread and waits for
// them.
#pragma once

#include "hostlink/mix/MRV_Interface.h"

#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/program/TestSupport.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace mixtest
{
template <class Link> class LinkThread
{
public:
    /// `deadline`: how long the object waits on its partner.
    explicit LinkThread(DWORD deadline = 2000)
    {
        m_thread = std::thread(
            [this, deadline]
            {
                MSG msg;
                PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
                m_link = std::make_unique<Link>();
                m_link->SetDeadline(deadline);
                m_link->CreateLinkWindow();
                m_id = GetCurrentThreadId();
                m_started.open();
                while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                    DispatchMessageA(&msg);
                m_link.reset();
            });
        EXPECT_TRUE(m_started.wait());
    }
    ~LinkThread()
    {
        PostThreadMessageA(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    LinkThread(const LinkThread&) = delete;
    LinkThread& operator=(const LinkThread&) = delete;

    Link& link() { return *m_link; }
    DWORD id() const { return m_id; }

    /// Runs `call` on the link's thread and waits until it returns.
    void Run(const std::function<void(Link&)>& call)
    {
        struct Job
        {
            const std::function<void(Link&)>* call;
            Link* link;
        } job{&call, m_link.get()};
        LRESULT ignored = 0;
        EXPECT_TRUE(MrvSendMessageToThread(
            m_id,
            [](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT
            {
                auto* j = reinterpret_cast<Job*>(lParam);
                (*j->call)(*j->link);
                return 0;
            },
            nullptr, WM_NULL, 0, reinterpret_cast<LPARAM>(&job), 0, INFINITE, &ignored));
    }

private:
    std::thread m_thread;
    std::unique_ptr<Link> m_link;
    DWORD m_id = 0;
    mrvtest::Latch m_started;
};
} // namespace mixtest
