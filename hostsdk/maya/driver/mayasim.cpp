// mayasim: the stand-in Maya as a program. It stands in for Maya 7.0, 6.5
// or 6.0 ("--api 700", the default, "650" or "600"), owns the main thread
// and its messages, and runs a line script from the file named last, or
// from its standard input:
//   load <library>        loads a plug-in (refused for another API)
//   unload <library>      unloads it
//   mel "<text>"          runs MEL as a user types it
//   source <file>         runs a file's MEL
//   press <button>        clicks a window's button
//   scene cube            makes the scene of a red cube, a moving camera
//                         and a point light (Z-up)
//   box <name> <half side> <x> <y> <z>
//                         adds a red box of that size there
//   range <first> <last>  the playback range
//   serve <ms> <file>     serves the main thread until the file exists
//   show <word> <control>...
//                         once the screen shows the windows: says <word>,
//                         then "<control> left top right bottom",
//                         "TITLE <control> <text>" and "ENABLED <control>
//                         0|1" of each, then "SHOWN"
//   until <ms> <control> enabled|disabled
//                         serves the main thread until the control is so
//   close                 ends the script
//   quit                  sends "quitApplication"
// "--mel-log <file>" writes every MEL command a plug-in ran, each followed
// by a line end, when the script ends.
#include "hostsdk/common/LineScript.h"
#include "hostsdk/maya/src/MayaHost.h"
#include "platform/module.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{

/// A result on one line as Maya's script editor ends it: the line ends at
/// its end are the line's own, those within it written out.
std::string Escaped(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::string line;
    for (char c : text)
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return line;
}

/// The "cube" scene, in Z-up axes: a red cube of side 2 at the origin, the
/// camera "shotCam" 10 above it looking down and moving along x over
/// frames 1 to 3, and the point light "Bulb" 6 above it.
void CubeScene(mayasim::Host& host)
{
    using mayasim::NodeKind;
    host.setYAxisUp(false);
    mayasim::CreateBox(host, "cube", 1);
    mayasim::Node* red = host.createDependencyNode(NodeKind::kLambert, "red");
    red->values["color"] = {1, 0, 0};
    mayasim::Node* engine = host.createDependencyNode(NodeKind::kShadingEngine, "redSG");
    engine->members.push_back("cubeShape");
    host.runMel("connectAttr red.outColor redSG.surfaceShader;");
    mayasim::Node* camera = host.createNode(NodeKind::kTransform, "shotCam");
    host.createNode(NodeKind::kCamera, "shotCamShape", camera);
    camera->local.matrix[3][2] = 10;
    camera->curves["translateX"] = {{1, 0}, {2, 1}, {3, 2}};
    camera->curves["translateZ"] = {{1, 10}};
    mayasim::Node* bulb = host.createNode(NodeKind::kTransform, "Bulb");
    host.createNode(NodeKind::kPointLight, "BulbShape", bulb);
    bulb->local.matrix[3][2] = 6;
    host.playback().min = MTime(1);
    host.playback().max = MTime(3);
    host.setCurrentTime(MTime(1));
}

/// A red box of the half side at a place, shaded as the cube scene's.
bool RedBox(mayasim::Host& host, const std::vector<std::string>& words, std::ostream& errors)
{
    using mayasim::NodeKind;
    constexpr std::size_t kWords = 5;
    if (words.size() != kWords)
    {
        errors << "box <name> <half side> <x> <y> <z>\n";
        return false;
    }
    mayasim::Node* box = mayasim::CreateBox(host, words[0], std::stod(words[1]));
    for (int i = 0; i < 3; ++i)
        box->local.matrix[3][i] = std::stod(words[std::size_t(i) + 2]);
    if (!host.findNode("red"))
    {
        host.createDependencyNode(NodeKind::kLambert, "red")->values["color"] = {1, 0, 0};
        host.createDependencyNode(NodeKind::kShadingEngine, "redSG");
        host.runMel("connectAttr red.outColor redSG.surfaceShader;");
    }
    host.findNode("redSG")->members.push_back(box->name + "Shape");
    return true;
}

void RegisterVerbs(hostsdk::LineScript& script, mayasim::Host& host)
{
    using Words = std::vector<std::string>;
    auto one = [](const Words& words, std::ostream& errors)
    {
        if (words.size() == 1)
            return true;
        errors << "one argument expected\n";
        return false;
    };
    // load and unload: a library's path; the host's reason when it fails.
    using PluginStep = bool (mayasim::Host::*)(const std::string&, std::string&);
    for (const auto& [verb, step] :
         {std::pair<const char*, PluginStep>{"load", &mayasim::Host::loadPlugin},
          std::pair<const char*, PluginStep>{"unload", &mayasim::Host::unloadPlugin}})
        script.Register(verb,
                        [&host, one, step = step](const Words& words, std::ostream& errors)
                        {
                            std::string error;
                            if (!one(words, errors))
                                return false;
                            if ((host.*step)(words[0], error))
                                return true;
                            errors << error << '\n';
                            return false;
                        });
    script.Register("mel",
                    [&host, one](const Words& words, std::ostream& errors)
                    {
                        std::string result;
                        if (!one(words, errors))
                            return false;
                        const bool ran = static_cast<bool>(host.runMel(words[0], &result));
                        std::cout << "result: " << Escaped(result) << std::endl;
                        return ran;
                    });
    script.Register("source",
                    [&host, one](const Words& words, std::ostream& errors)
                    {
                        if (!one(words, errors))
                            return false;
                        std::ifstream file(words[0], std::ios::binary);
                        std::stringstream text;
                        text << file.rdbuf();
                        return file && static_cast<bool>(host.runMel(text.str()));
                    });
    script.Register("scene",
                    [&host](const Words& words, std::ostream& errors)
                    {
                        if (words.size() == 1 && words[0] == "cube")
                        {
                            CubeScene(host);
                            return true;
                        }
                        errors << "scene cube\n";
                        return false;
                    });
    script.Register("box", [&host](const Words& words, std::ostream& errors)
                    { return RedBox(host, words, errors); });
    script.Register("range",
                    [&host](const Words& words, std::ostream& errors)
                    {
                        if (words.size() != 2)
                        {
                            errors << "range <first> <last>\n";
                            return false;
                        }
                        host.playback().min = MTime(std::stod(words[0]));
                        host.playback().max = MTime(std::stod(words[1]));
                        return true;
                    });
    script.Register("press", [&host, one](const Words& words, std::ostream& errors)
                    { return one(words, errors) && static_cast<bool>(host.press(words[0])); });
    script.Register("quit",
                    [&host](const Words&, std::ostream&)
                    {
                        host.quit();
                        return true;
                    });
    script.Register("serve",
                    [&host](const Words& words, std::ostream& errors)
                    {
                        if (words.size() != 2)
                        {
                            errors << "serve <ms> <file>\n";
                            return false;
                        }
                        const std::filesystem::path file = words[1];
                        return host.serve(static_cast<unsigned>(std::stoul(words[0])),
                                          [&file]
                                          {
                                              std::error_code error;
                                              return std::filesystem::exists(file, error);
                                          });
                    });
}
/// The window verbs a display test drives the windows with.
void RegisterWindowVerbs(hostsdk::LineScript& script, mayasim::Host& host)
{
    using Words = std::vector<std::string>;
    script.Register("show",
                    [&host](const Words& words, std::ostream& errors)
                    {
                        if (words.empty())
                        {
                            errors << "show <word> <control>...\n";
                            return false;
                        }
                        mrvtest::PresentBeforeAnswering();
                        std::cout << words[0] << std::endl;
                        for (std::size_t i = 1; i < words.size(); ++i)
                        {
                            const mayasim::Control* control = host.control(words[i]);
                            HWND handle = control ? static_cast<HWND>(control->handle) : nullptr;
                            if (!handle)
                            {
                                errors << "no window " << words[i] << '\n';
                                return false;
                            }
                            char title[256] = {};
                            GetWindowTextA(handle, title, sizeof title);
                            mrvtest::SayWindowRect(words[i].c_str(), handle);
                            std::cout << "TITLE " << words[i] << ' ' << title << "\nENABLED "
                                      << words[i] << ' ' << (IsWindowEnabled(handle) ? 1 : 0)
                                      << std::endl;
                        }
                        std::cout << "SHOWN" << std::endl;
                        return true;
                    });
    script.Register("until",
                    [&host](const Words& words, std::ostream& errors)
                    {
                        if (words.size() != 3 || (words[2] != "enabled" && words[2] != "disabled"))
                        {
                            errors << "until <ms> <control> enabled|disabled\n";
                            return false;
                        }
                        const bool enabled = words[2] == "enabled";
                        return host.serve(static_cast<unsigned>(std::stoul(words[0])),
                                          [&]
                                          {
                                              const mayasim::Control* c = host.control(words[1]);
                                              return c && c->enabled == enabled;
                                          });
                    });
    script.Register("close", [](const Words&, std::ostream&) { return true; });
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    mayasim::ApiVersion version = mayasim::ApiVersion::k700;
    std::string scriptPath, melLog;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--api" && i + 1 < argc)
        {
            const std::string api = argv[++i];
            if (api != "700" && api != "650" && api != "600")
            {
                std::cerr << "mayasim: no Maya API " << api << '\n';
                return 2;
            }
            version = static_cast<mayasim::ApiVersion>(std::stoi(api));
        }
        else if (argument == "--mel-log" && i + 1 < argc)
            melLog = argv[++i];
        else
            scriptPath = argument;
    }
    mayasim::Host host(version);
    hostsdk::LineScript script;
    RegisterVerbs(script, host);
    RegisterWindowVerbs(script, host);
    int failed = 0;
    if (scriptPath.empty())
        failed = script.Run(std::cin, std::cerr);
    else
    {
        std::ifstream file(scriptPath);
        failed = file ? script.Run(file, std::cerr) : -1;
    }
    host.exit();
    if (!melLog.empty())
    {
        std::ofstream log(melLog);
        for (const std::string& line : host.pluginMel())
            log << line << '\n';
    }
    return failed == 0 ? 0 : 1;
}
