// What the Maya plug-in's tests share: the stand-in Maya with MayaLink70
// loaded, and the fake link server on the link's port, serving on a
// thread of its own while this thread is Maya's main thread.
#pragma once

#include "hostlink/client/testing/FakeApplication.h"
#include "hostlink/client/testing/FakeLinkServer.h"
#include "hostsdk/maya/src/MayaHost.h"
#include "platform/kernel.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mayatest
{
constexpr unsigned kBound = 10000;

/// A new, empty folder of this test program's own.
inline std::filesystem::path TestFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         (name + "-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// A file's whole text; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// What the MEL checker says of the file; empty when it passes.
inline std::string MelFaults(const std::filesystem::path& file)
{
    std::string output;
    DWORD code = 1;
    const bool ran = mrvtest::RunProgram(
        std::string(MRV_PYTHON3) + " " + MRV_MEL_CHECKER + " " + file.string(), &output, &code);
    return ran && code == 0 ? std::string() : "checker: " + output;
}

/// Points the plug-in at a port nobody listens on: one that a server of
/// this process had, now closed.
inline void PortWithoutServer()
{
    const hostlink::testing::FakeLinkServer gone;
    setenv("MRV_LINK_PORT", std::to_string(gone.Port()).c_str(), 1);
}

/// Maya 7.0 with the plug-in loaded from `path`; no application serves
/// the port it connects to until an Application does.
class LoadedMaya
{
public:
    explicit LoadedMaya(const std::string& path = MAYALINK_70,
                        mayasim::ApiVersion version = mayasim::ApiVersion::k700)
        : host(version), m_path(path)
    {
        PortWithoutServer();
        std::string error;
        m_loaded = host.loadPlugin(path, error);
        EXPECT_TRUE(m_loaded) << error;
    }
    ~LoadedMaya()
    {
        std::string error;
        if (host.pluginLoaded(m_path))
            EXPECT_TRUE(host.unloadPlugin(m_path, error)) << error;
    }
    bool unload()
    {
        std::string error;
        return host.unloadPlugin(m_path, error);
    }
    /// The result of the MEL, or "failed".
    std::string mel(const std::string& text)
    {
        std::string result;
        return host.runMel(text, &result) ? result : "failed";
    }
    bool said(const std::string& line) const
    {
        const auto& editor = host.scriptEditor();
        return std::find(editor.begin(), editor.end(), line) != editor.end();
    }
    bool liaison() { return mel("commObj -q -ie;") == "1"; }

    mayasim::Host host;

private:
    std::string m_path;
    bool m_loaded = false;
};

/// The application's link server towards Maya on a free port of its own
/// (which the plug-in and LinkUI take from MRV_LINK_PORT), answering its
/// requests from a thread of its own.
class Application : public hostlink::testing::FakeApplication
{
public:
    Application()
    {
        const char* before = std::getenv("MRV_LINK_PORT");
        m_before = before ? before : "";
        setenv("MRV_LINK_PORT", std::to_string(server.Port()).c_str(), 1);
    }
    ~Application()
    {
        finish();
        setenv("MRV_LINK_PORT", m_before.c_str(), 1);
    }
    /// Sends a notification and reads its result code (and answer), while
    /// Maya's main thread serves its messages; -1 when none came.
    std::int32_t notify(mayasim::Host& host, std::int32_t code,
                        const std::vector<comm::COutgoingMessage>& blocks = {},
                        comm::CReceivedMessages* answer = nullptr)
    {
        return FakeApplication::notify([&](const std::function<bool()>& done)
                                       { host.serve(kBound, done); },
                                       code, blocks, answer);
    }

private:
    std::string m_before;
};
} // namespace mayatest
