// What the tests of LightWaveLink share: the stand-in Layout with a copy
// of the module loaded from a folder of the test's own, the application's
// link server played by the fake application on a thread of its own while
// this thread is Layout's main thread, and a LightWave window of the
// test's own whose key "9" runs this program's own copy of the module's
// code.
#pragma once

#include "hostlink/client/testing/FakeApplication.h"
#include "hostlink/lightwave/LightWaveLink.h"
#include "hostlink/lightwave/Rendering.h"
#include "hostsdk/lightwave/src/LayoutHost.h"

#include "platform/kernel.h"
#include "platform/program/TestSupport.h"
#include "platform/settings.h"
#include "platform/windows_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lwtest
{
constexpr unsigned kBound = 10000;

/// The current directory for a test that looks at "comm_tmp".
class InFolder
{
public:
    explicit InFolder(const std::filesystem::path& folder)
        : m_before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_before); }

private:
    std::filesystem::path m_before;
};

/// The module's settings file, which it reads when it loads.
inline std::filesystem::path SettingsFile()
{
    char folder[MAX_PATH] = {};
    MrvGetSettingsFolder(folder, sizeof folder);
    return std::filesystem::path(folder) / "LightWaveLink.ini";
}

/// `extra` holds further lines of the section.
inline void WriteSettings(int port, const std::string& uid = "lw", const std::string& extra = "")
{
    std::ofstream(SettingsFile()) << "[connection]\nsession=session\npassword=tamarind\nuid=" << uid
                                  << "\nserver=127.0.0.1\nport=" << port << "\n"
                                  << extra;
}

/// Layout with LightWaveLink loaded from a copy of its own, connecting to
/// `port`.
class LoadedLayout
{
public:
    explicit LoadedLayout(const std::string& name, int port = 1, const std::string& uid = "lw",
                          const std::string& extra = "")
        : scratch(name + "-"), folder(scratch.path())
    {
        WriteSettings(port, uid, extra);
        std::filesystem::copy_file(LIGHTWAVELINK, folder / "LightWaveLink.so");
        std::string error;
        EXPECT_TRUE(layout.Load((folder / "LightWaveLink.so").string(), error)) << error;
    }
    ~LoadedLayout() { layout.Unload(); }

    lwsim::Panel& panel() { return *layout.panels.back(); }
    std::vector<int> draws(const std::string& label) { return panel().find(label)->draws; }
    bool said(const std::string& message) const
    {
        for (const std::string& m : layout.messages)
            if (m == "error: " + message)
                return true;
        return false;
    }

    mrvtest::ScratchFolder scratch;
    std::filesystem::path folder;
    lwsim::Layout layout;
};

using Application = hostlink::testing::FakeApplication;

/// A Layout connected to the application from its panel.
class ConnectedLayout
{
public:
    explicit ConnectedLayout(const std::string& name, const std::string& extra = "")
        : loaded(name, application.server.Port(), "lw", extra)
    {
        EXPECT_EQ(layout().RunGeneric(), 0);
        application.answer({0});
        EXPECT_TRUE(layout().Press(0, "Connect to Server"));
        EXPECT_TRUE(application.finish());
    }
    lwsim::Layout& layout() { return loaded.layout; }
    std::int32_t notify(std::int32_t code, const std::vector<comm::COutgoingMessage>& blocks = {},
                        comm::CReceivedMessages* answer = nullptr)
    {
        return application.notify([this](const std::function<bool()>& done)
                                  { layout().Serve(kBound, done); },
                                  code, blocks, answer);
    }

    Application application;
    LoadedLayout loaded;
};

/// A window titled "LightWave 3D ..." whose key "9" runs this program's
/// own copy of the generic's activation with Layout's services, and counts
/// the keys it got.
class LocalLightWave
{
public:
    explicit LocalLightWave(const char* title = "LightWave 3D (test)")
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "LWTestWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "LWTestWindow", title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(this));
    }
    ~LocalLightWave() { DestroyWindow(window); }

    HWND window = nullptr;
    int keysDown = 0, keysUp = 0;
    bool runs = true;    // whether the key runs the generic
    bool throws = false; // whether Layout's commands throw
    /// The Layout that carries the commands out, if any.
    lwsim::Layout* layout = nullptr;
    LWLayoutGeneric generic{this, Evaluate};
    std::vector<std::string> commands;

private:
    static int Evaluate(void* data, const char* command)
    {
        if (static_cast<LocalLightWave*>(data)->throws)
            throw std::runtime_error("Layout went away");
        auto* self = static_cast<LocalLightWave*>(data);
        self->commands.emplace_back(command);
        return self->layout ? self->layout->Evaluate(command) : 1;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<LocalLightWave*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && wParam == 0x39 && message == WM_KEYDOWN)
        {
            ++self->keysDown;
            if (self->runs)
                lwlink::GenericActivate(kLWLayoutGenericVersion, lwsim::Layout::Global,
                                        &self->generic, nullptr);
            return 0;
        }
        if (self && wParam == 0x39 && message == WM_KEYUP)
            return ++self->keysUp, 0;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
};
/// The application's shadow map of a box under the light at (0, 10, 0)
/// that looks down: its middle texels lie in front of the ground.
inline comm::CShadowInfo BoxShadow(const std::string& light)
{
    constexpr int kSide = 32;
    constexpr double kView = 1.0;
    const lwlink::FrameAxes frame{{{0, 10, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const double z = -lwlink::ZoomForAngle(1.0, kView);
    const lwlink::Matrix4 m = lwlink::ShadowViewMatrix(frame, z, kSide, kSide, 1.0);
    comm::CShadowProjParamSet set;
    // The application's points come in the link's axes: y and z exchanged.
    const size_t rows[4] = {0, 2, 1, 3};
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c)
            set.projection[int(r)][int(c)] = m[rows[r]][c];
    set.depthOffset = -z;
    set.map = comm::CShadowBuffer(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const bool box = x >= 8 && x < 24 && y >= 8 && y < 24;
            set.map.At(x, y) = box ? 1e6f : comm::kNoDepth;
        }
    comm::CShadowInfo info;
    info.name = light;
    info.sets = {set};
    return info;
}

/// A view straight down from 12 above the origin.
inline comm::uniMatrix3D LookingDown()
{
    comm::uniMatrix3D m;
    m.SetIdentity();
    m[3][2] = 12;
    return m;
}

} // namespace lwtest
