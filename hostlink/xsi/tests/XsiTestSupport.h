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

#include "hostlink/comm/protocol/SceneObjectNode.h"
#include "hostsdk/xsi/include/xsi_application.h"

#include <cmath>

namespace xsitest
{
inline XSI::X3DObject ObjectOf(xsisim::Item* item)
{
    return XSI::X3DObject(XSI::CRef(item));
}

inline void SetChannel(xsisim::Item* item, const wchar_t* channel, double value)
{
    item->Channel(channel)->value = XSI::CValue(value);
}

/// Gives the parameter a curve with these keys (frame, value).
inline void Animate(xsisim::ParameterData* parameter,
                    const std::vector<std::pair<double, double>>& keys)
{
    parameter->curve = std::make_unique<xsisim::FCurveData>();
    parameter->curve->keys = keys;
}

/// The values of the parameter's curve, in key order; empty without one.
inline std::vector<double> CurveValues(const xsisim::ParameterData* parameter)
{
    std::vector<double> values;
    if (parameter && parameter->curve)
        for (const auto& key : parameter->curve->keys)
            values.push_back(key.second);
    return values;
}

inline xsisim::Item* Mesh(xsisim::Host& host, const std::wstring& name,
                          const XSI::MATH::CVector3Array& vertices, const XSI::CLongArray& polygons,
                          xsisim::Item* parent = nullptr)
{
    xsisim::Item* mesh = host.Add(L"polymsh", name, parent);
    mesh->vertices = vertices;
    mesh->polygons = polygons;
    return mesh;
}

/// Attaches XSI's link to the application; whether it went.
inline bool Attach(LoadedXsi& xsi, IDispatch* server, Application& application)
{
    application.answer({0});
    const long result = xsi.call(server, "Go", {"garden", "secret", "xsi1", ""});
    return application.finish() && result == 0;
}

/// Two values alike: the same type, numbers within the tolerance.
inline bool Alike(const comm::MultiValue& a, const comm::MultiValue& b, double tolerance)
{
    if (a.Type() != b.Type())
        return false;
    auto near = [&](double x, double y) { return std::fabs(x - y) <= tolerance; };
    auto nearPoints = [&](const auto& p, const auto& q)
    {
        if (p.size() != q.size())
            return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (!near(p[i][k], q[i][k]))
                    return false;
        return true;
    };
    switch (a.Type())
    {
    case comm::MultiValue::Dimension:
        return near(a.AsDimension(), b.AsDimension());
    case comm::MultiValue::Double:
        return near(a.AsDouble(), b.AsDouble());
    case comm::MultiValue::Matrix3D:
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (!near((*a.AsMatrix3DPtr())[i][j], (*b.AsMatrix3DPtr())[i][j]))
                    return false;
        return true;
    case comm::MultiValue::Vector3D:
        for (int k = 0; k < 3; ++k)
            if (!near((*a.AsVector3DPtr())[k], (*b.AsVector3DPtr())[k]))
                return false;
        return true;
    case comm::MultiValue::PointArray:
        return nearPoints(*a.AsP3ArrayPtr(), *b.AsP3ArrayPtr());
    default:
        return a == b;
    }
}

/// The same type, name, parameters and keys; numbers within the tolerance.
inline void ExpectAlike(const comm::SceneObjectDesc& a, const comm::SceneObjectDesc& b,
                        double tolerance)
{
    EXPECT_EQ(a.Type(), b.Type());
    EXPECT_EQ(a.Name(), b.Name());
    ASSERT_EQ(a.Block().Size(), b.Block().Size());
    for (const auto& [name, parameter] : a.Block().Params())
    {
        const comm::SceneObjectParam* other = b.Block().Find(name);
        ASSERT_NE(other, nullptr) << name;
        EXPECT_EQ(parameter.IsAnimated(), other->IsAnimated()) << name;
        ASSERT_EQ(parameter.Values().size(), other->Values().size()) << name;
        auto key = other->Values().begin();
        for (const auto& [frame, value] : parameter.Values())
        {
            EXPECT_EQ(frame, key->first) << name;
            EXPECT_TRUE(Alike(value, key->second, tolerance)) << name << " at " << frame;
            ++key;
        }
    }
}
} // namespace xsitest
