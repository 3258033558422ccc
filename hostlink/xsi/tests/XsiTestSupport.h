// What the XSI link's tests share: the stand-in XSI on this thread with
// XsiLink registered and server objects made by prog id, and the fake link
// server on the link's port, serving on a thread of its own while this
// thread is XSI's.
#pragma once

#include "hostlink/client/testing/FakeApplication.h"
#include "hostsdk/xsi/src/XsiHost.h"
#include "platform/kernel.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xsitest
{
constexpr unsigned kBound = 10000;
constexpr const char* kProgId = "XsiLink.XsiLinkServer";

inline std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Registers the module as XSI's installation does, from a program of its
/// own (the registry is this test program's).
inline bool Install(const std::string& module)
{
    const mrvtest::ScratchFolder folder("xsilink-install-");
    const std::string script = folder.file("install.txt");
    std::ofstream(script) << "register " << module << "\n";
    std::string output;
    DWORD code = 1;
    return mrvtest::RunProgram(std::string(XSISIM) + " " + script, &output, &code) && code == 0;
}

/// XSI with XsiLink installed from `module`; its first server object
/// loads it.
class LoadedXsi
{
public:
    explicit LoadedXsi(xsisim::MainWindow window = xsisim::MainWindow::kVisible,
                       const std::string& title = "Scene1 - SOFTIMAGE\xAE | XSI\xAE",
                       const std::string& module = XSILINK)
        : host(window, title)
    {
        EXPECT_TRUE(Install(module));
    }
    ~LoadedXsi()
    {
        for (IDispatch* object : m_objects)
            object->Release();
        host.FreeUnusedModules();
    }
    /// A new server object; null when none could be made.
    IDispatch* server()
    {
        std::string error;
        IDispatch* object = host.Create(kProgId, error);
        EXPECT_NE(object, nullptr) << error;
        if (object)
            m_objects.push_back(object);
        return object;
    }
    /// The method's result; -1 when the call failed.
    long call(IDispatch* object, const std::string& method,
              const std::vector<std::string>& arguments = {})
    {
        long result = 0;
        std::string error;
        return host.Call(object, method, arguments, result, error) ? result : -1;
    }
    void release(IDispatch* object)
    {
        m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
        object->Release();
    }
    bool logged(const std::string& line, int severity) const
    {
        for (const xsisim::LogLine& said : host.LogLines())
            if (said.text == line && said.severity == severity)
                return true;
        return false;
    }
    bool boxed(const std::string& text, unsigned type) const
    {
        for (const xsisim::Box& box : host.Boxes())
            if (box.text == text && box.caption == "XsiLink" && box.type == type)
                return true;
        return false;
    }

    xsisim::Host host;

private:
    std::vector<IDispatch*> m_objects;
};

/// The application's link server towards XSI on a free port of its own
/// (which XsiLink takes from MRV_LINK_PORT), answering from a thread of its
/// own while this thread is XSI's.
class Application : public hostlink::testing::FakeApplicationOnLinkPort
{
public:
    /// Sends a notification and reads its result code (and answer) while
    /// XSI's thread serves its messages; -1 when none came.
    std::int32_t notify(xsisim::Host& host, std::int32_t code,
                        const std::vector<comm::COutgoingMessage>& blocks = {},
                        comm::CReceivedMessages* answer = nullptr)
    {
        return FakeApplication::notify([&](const std::function<bool()>& done)
                                       { host.Serve(kBound, done); },
                                       code, blocks, answer);
    }
};
} // namespace xsitest
