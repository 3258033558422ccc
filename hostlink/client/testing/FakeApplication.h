// FakeApplication: the application's link server towards one host
// plug-in, answering from a thread of its own while the test's thread is
// the host's main thread and serves its messages.
#pragma once

#include "hostlink/client/testing/FakeLinkServer.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace hostlink::testing
{
class FakeApplication
{
public:
    /// Serves the host's main thread until `done` answers true, or its bound.
    using Serve = std::function<void(const std::function<bool()>& done)>;

    explicit FakeApplication(int port = 0) : server(port) {}
    ~FakeApplication() { finish(); }
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    /// Accepts the host (unless it is connected already) and answers its
    /// requests with the codes, in order.
    void answer(std::vector<std::int32_t> codes, bool accept = true)
    {
        m_work = std::async(std::launch::async,
                            [this, codes, accept]
                            {
                                if (accept && !server.Accept())
                                    return false;
                                for (std::int32_t code : codes)
                                {
                                    requests.emplace_back();
                                    if (!server.ServeRequest(code, &requests.back()))
                                        return false;
                                }
                                return true;
                            });
    }
    /// Reads the next request (a detach gets no answer).
    void expect()
    {
        m_work = std::async(std::launch::async,
                            [this]
                            {
                                requests.emplace_back();
                                return server.ServeRequest(0, &requests.back());
                            });
    }
    /// Sends a notification and reads its result code (and answer) while
    /// the host's main thread is served; -1 when none came.
    std::int32_t notify(const Serve& serve, std::int32_t code,
                        const std::vector<comm::COutgoingMessage>& blocks = {},
                        comm::CReceivedMessages* answer = nullptr)
    {
        auto sent = std::async(std::launch::async,
                               [&]
                               {
                                   std::int32_t result = -1;
                                   comm::CReceivedMessages received;
                                   if (!server.Notify(code, blocks) ||
                                       !server.ReadAnswer(code, result, received))
                                       return -1;
                                   if (answer)
                                       *answer = std::move(received);
                                   return result;
                               });
        serve([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return sent.get();
    }
    /// Whether what was started ended well.
    bool finish() { return m_work.valid() ? m_work.get() : true; }

    FakeLinkServer server;
    std::vector<comm::CReceivedCommand> requests;

private:
    std::future<bool> m_work;
};

/// A FakeApplication on a free port that MRV_LINK_PORT names while it
/// lives (LinkServerPort), for plug-ins that connect to the link's port.
class FakeApplicationOnLinkPort : public FakeApplication
{
public:
    FakeApplicationOnLinkPort()
    {
        const char* before = std::getenv("MRV_LINK_PORT");
        m_before = before ? before : "";
        setenv("MRV_LINK_PORT", std::to_string(server.Port()).c_str(), 1);
    }
    ~FakeApplicationOnLinkPort()
    {
        finish();
        setenv("MRV_LINK_PORT", m_before.c_str(), 1);
    }

private:
    std::string m_before;
};
} // namespace hostlink::testing
