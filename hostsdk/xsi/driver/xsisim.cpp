// xsisim: the stand-in XSI as a program. It owns the host thread and XSI's
// main window ("--window visible|invisible|owned|missing", "--title
// <text>"), and runs a line script from the file named last, or from its
// standard input:
//   register <module>           runs the module's DllRegisterServer
//   unregister <module>         runs its DllUnregisterServer
//   create <name> <prog id>     creates an automation object by prog id
//   call <name> <method> <argument>...
//                               calls a method; says "<method> <result>"
//   release <name>              releases the object
//   unload                      frees the modules that can unload
//   serve <ms> <file>           serves the host thread until the file exists
//   object <type> <name> [parent]
//                               adds an object to the scene
//   install <folder>            XSI's installation folder
//   renderer <driver>           the mental ray driver of its render pass
//   box <name> <x> <y> <z> <half>
//                               adds a cube polygon mesh around the point
//   light <preset> <name> <x> <y> <z>
//                               adds a light of the preset at the point
//   log                         says every line of XSI's log
//   boxes                       says every message box shown
//   shot <word> <caption>       lets the next message box of that caption
//                               show; once it is up it says <word>, where it
//                               lies and "SHOWN", and waits for the next
//                               line: "ok" presses its OK button
//   close                       ends the script
// At the end it releases what it created and asks the modules whether they
// can unload.
#include "hostsdk/common/LineScript.h"
#include "hostsdk/xsi/src/XsiHost.h"
#include "platform/controls.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/program/ScriptedAppSide.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace
{
using Words = const std::vector<std::string>&;
constexpr UINT kShotPeriod = 50;

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

/// The box a display test takes: its caption and the word it says.
std::string g_shotCaption, g_shotWord;

void CALLBACK LookForBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowA(nullptr, g_shotCaption.c_str());
    if (!box || !IsWindowVisible(box))
        return;
    KillTimer(nullptr, timer);
    mrvtest::PresentBeforeAnswering();
    std::cout << g_shotWord << std::endl;
    mrvtest::SayWindowRect(g_shotWord.c_str(), box);
    std::cout << "SHOWN" << std::endl;
    g_shotCaption.clear();
    std::string line;
    std::getline(std::cin, line);
    if (line == "ok")
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

/// The servers' registration and the automation objects made, called and
/// released.
void RegisterObjects(hostsdk::LineScript& script, xsisim::Host& host,
                     std::map<std::string, IDispatch*>& objects)
{
    for (const auto& [verb, entry] : {std::pair{"register", true}, {"unregister", false}})
        script.Register(verb,
                        [&host, registerIt = entry](Words a, std::ostream& e)
                        {
                            std::string error;
                            if (a.size() != 1)
                                return e << "<module> expected\n", false;
                            const HRESULT answer = host.RegisterServer(a[0], registerIt, error);
                            if (FAILED(answer))
                                return e << error << "\n", false;
                            return true;
                        });
    script.Register("create",
                    [&](Words a, std::ostream& e)
                    {
                        std::string error;
                        if (a.size() != 2)
                            return e << "create <name> <prog id>\n", false;
                        IDispatch* object = host.Create(a[1], error);
                        if (!object)
                            return e << error << "\n", false;
                        if (objects[a[0]])
                            objects[a[0]]->Release();
                        objects[a[0]] = object;
                        return true;
                    });
    script.Register(
        "call",
        [&](Words a, std::ostream& e)
        {
            if (a.size() < 2 || !objects[a[0]])
                return e << "call <created name> <method> <argument>...\n", false;
            long result = 0;
            std::string error;
            if (!host.Call(objects[a[0]], a[1], {a.begin() + 2, a.end()}, result, error))
                return e << error << "\n", false;
            std::cout << a[1] << " " << result << std::endl;
            return true;
        });
    script.Register("release",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 1 || !objects[a[0]])
                            return e << "release <created name>\n", false;
                        objects[a[0]]->Release();
                        objects.erase(a[0]);
                        return true;
                    });
    script.Register("unload",
                    [&](Words, std::ostream&)
                    {
                        host.FreeUnusedModules();
                        return true;
                    });
}

/// Serving the host thread, the scene's objects and what the host says.
void RegisterScene(hostsdk::LineScript& script, xsisim::Host& host,
                   std::map<std::string, IDispatch*>& objects)
{
    script.Register("serve",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 2)
                            return e << "serve <ms> <file>\n", false;
                        const std::string file = a[1];
                        if (!host.Serve(unsigned(std::stoul(a[0])),
                                        [&] { return std::filesystem::exists(file); }))
                            return e << file << " did not appear\n", false;
                        return true;
                    });
    script.Register("object",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() < 2)
                            return e << "object <type> <name> [parent]\n", false;
                        xsisim::Item* parent = a.size() > 2 ? host.Find(Wide(a[2])) : nullptr;
                        if (a.size() > 2 && !parent)
                            return e << "no object " << a[2] << "\n", false;
                        host.Add(Wide(a[0]), Wide(a[1]), parent);
                        return true;
                    });
    script.Register("install",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 1)
                            return e << "install <folder>\n", false;
                        host.SetInstallationFolder(a[0]);
                        return true;
                    });
    script.Register("renderer",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 1)
                            return e << "renderer <driver>\n", false;
                        host.SetRenderer(a[0]);
                        return true;
                    });
    script.Register("box",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 5)
                            return e << "box <name> <x> <y> <z> <half>\n", false;
                        const double x = std::stod(a[1]), y = std::stod(a[2]), z = std::stod(a[3]),
                                     h = std::stod(a[4]);
                        xsisim::Item* box = host.Add(L"polymsh", Wide(a[0]));
                        for (int corner = 0; corner < 8; ++corner)
                            box->vertices.emplace_back(x + (corner & 1 ? h : -h),
                                                       y + (corner & 2 ? h : -h),
                                                       z + (corner & 4 ? h : -h));
                        box->polygons = {4, 0, 2, 3, 1, 4, 4, 5, 7, 6, 4, 0, 1, 5, 4,
                                         4, 2, 6, 7, 3, 4, 0, 4, 6, 2, 4, 1, 3, 7, 5};
                        return true;
                    });
    script.Register("light",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 5)
                            return e << "light <preset> <name> <x> <y> <z>\n", false;
                        xsisim::Item* light =
                            host.AddLight(host.Root(), Wide(a[0]), a[0] == "LightSpot", Wide(a[1]));
                        if (!light)
                            return e << "no light preset " << a[0] << "\n", false;
                        const wchar_t* channels[] = {L"posx", L"posy", L"posz"};
                        for (int k = 0; k < 3; ++k)
                            light->Channel(channels[k])->value =
                                XSI::CValue(std::stod(a[std::size_t(k) + 2]));
                        return true;
                    });
    script.Register("log",
                    [&](Words, std::ostream&)
                    {
                        for (const xsisim::LogLine& line : host.LogLines())
                            std::cout << "log " << line.severity << " " << line.text << "\n";
                        std::cout.flush();
                        return true;
                    });
    script.Register("boxes",
                    [&](Words, std::ostream&)
                    {
                        for (const xsisim::Box& box : host.Boxes())
                            std::cout << "box \"" << box.caption << "\" " << box.type << " "
                                      << box.text << "\n";
                        std::cout.flush();
                        return true;
                    });
    script.Register("shot",
                    [&](Words a, std::ostream& e)
                    {
                        if (a.size() != 2)
                            return e << "shot <word> <caption>\n", false;
                        g_shotWord = a[0];
                        g_shotCaption = a[1];
                        host.ShowBoxes(true);
                        SetTimer(nullptr, 0, kShotPeriod, LookForBox);
                        return true;
                    });
}

void Register(hostsdk::LineScript& script, xsisim::Host& host,
              std::map<std::string, IDispatch*>& objects)
{
    RegisterObjects(script, host, objects);
    RegisterScene(script, host, objects);
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    xsisim::MainWindow window = xsisim::MainWindow::kVisible;
    std::string title = "Scene1 - SOFTIMAGE\xAE | XSI\xAE", file;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--window" && i + 1 < argc)
        {
            const std::string mode = argv[++i];
            window = mode == "invisible" ? xsisim::MainWindow::kInvisible
                     : mode == "owned"   ? xsisim::MainWindow::kOwned
                     : mode == "missing" ? xsisim::MainWindow::kMissing
                                         : xsisim::MainWindow::kVisible;
        }
        else if (argument == "--title" && i + 1 < argc)
            title = argv[++i];
        else
            file = argument;
    }
    CoInitialize(nullptr);
    int failed = 0;
    {
        xsisim::Host host(window, title);
        std::map<std::string, IDispatch*> objects;
        hostsdk::LineScript script;
        Register(script, host, objects);
        script.Register("close", [](Words, std::ostream&) { return true; });
        std::ifstream in;
        if (!file.empty())
            in.open(file);
        failed = script.Run(file.empty() ? std::cin : in, std::cerr);
        for (auto& [name, object] : objects)
            if (object)
                object->Release();
        host.FreeUnusedModules();
    }
    CoUninitialize();
    return failed == 0 ? 0 : 1;
}
