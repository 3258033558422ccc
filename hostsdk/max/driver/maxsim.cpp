// maxsim: the stand-in 3ds Max as a program. It runs a line script from
// the file given, or its standard input: it loads a plug-in through its
// exports and lists its classes, builds a small scene, moves the time
// slider, opens a utility, presses a rollup button and serves the main
// thread's messages, runs the Export command; a display test has it say
// where a dialog lies once it is up ("shot").
#include "hostsdk/common/LineScript.h"
#include "hostsdk/max/src/MaxHost.h"

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScriptedAppSide.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

namespace
{
bool Number(const std::string& word, float& value)
{
    try
    {
        size_t used = 0;
        value = std::stof(word, &used);
        return used == word.size();
    }
    catch (...)
    {
        return false;
    }
}

bool Position(const std::vector<std::string>& a, size_t from, Point3& p)
{
    return a.size() >= from + 3 && Number(a[from], p.x) && Number(a[from + 1], p.y) &&
           Number(a[from + 2], p.z);
}

/// The dialogs a display test takes: by title, the word it says them by.
std::map<std::string, std::string> g_shots;

/// Once a dialog to take is up and idle: says where it lies and waits for
/// the test's next line; "ok" then ends the dialog as its OK button would.
void OnDialogIdle(HWND dialog)
{
    char title[256] = {};
    GetWindowTextA(dialog, title, sizeof title);
    auto shot = g_shots.find(title);
    if (shot == g_shots.end())
        return;
    const std::string word = shot->second;
    g_shots.erase(shot);
    mrvtest::PresentBeforeAnswering();
    std::cout << word << std::endl;
    mrvtest::SayWindowRect(word.c_str(), dialog);
    std::cout << "SHOWN" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    if (line == "ok")
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

/// How the boxes that ask yes or no (or cancel) are answered.
std::atomic<int> g_yesNo{IDNO};

/// Loading and unloading, the scene, the time slider, utilities, serving the
/// main thread and the answers to boxes.
void RegisterScene(hostsdk::LineScript& script, maxsim::Host& host, maxsim::PluginInfo& info)
{
    using Args = const std::vector<std::string>&;
    script.Register("load",
                    [&](Args a, std::ostream& e)
                    {
                        std::string error;
                        if (a.size() != 1 || !host.Load(a[0], info, error))
                            return e << "load: " << error << "\n", false;
                        std::cout << "library \"" << info.description << "\" version 0x" << std::hex
                                  << info.version << std::dec << " classes " << info.classCount
                                  << "\n";
                        for (size_t i = 0; i < info.classes.size(); ++i)
                            if (ClassDesc* d = info.classes[i])
                                std::cout << "class " << i << " \"" << d->ClassName()
                                          << "\" super 0x" << std::hex << d->SuperClassID()
                                          << std::dec << " public " << d->IsPublic() << "\n";
                        std::cout.flush();
                        return true;
                    });
    // camera|omni|box|helper <name> x y z [parent]
    auto add = [&](const std::string& kind)
    {
        script.Register(kind,
                        [&host, kind](Args a, std::ostream& e)
                        {
                            Point3 p;
                            if (a.size() < 4 || !Position(a, 1, p))
                                return e << kind << ": <name> x y z [parent]\n", false;
                            INode* parent = a.size() > 4
                                                ? GetCOREInterface()->GetINodeByName(a[4].c_str())
                                                : &host.Root();
                            if (!parent)
                                return e << kind << ": no node " << a[4] << "\n", false;
                            if (kind == "camera")
                                maxsim::AddCamera(*parent, a[0], p);
                            else if (kind == "omni")
                                maxsim::AddLight(*parent, a[0], OMNI_LIGHT_CLASS_ID, p);
                            else if (kind == "box")
                                maxsim::AddBox(*parent, a[0], p, 10.0f);
                            else
                                maxsim::AddHelper(*parent, a[0], p, 10.0f);
                            return true;
                        });
    };
    for (const char* kind : {"camera", "omni", "box", "helper"})
        add(kind);
    // floor <name> <size>: a white box of that size whose top is the plane z = 0
    script.Register("floor",
                    [&host](Args a, std::ostream& e)
                    {
                        float size = 0;
                        if (a.size() != 2 || !Number(a[1], size) || !(size > 0))
                            return e << "floor: <name> <size>\n", false;
                        maxsim::AddBox(host.Root(), a[0], Point3(0, 0, -size / 2), size)
                            ->SetWireColor(0x00FFFFFF);
                        return true;
                    });
    script.Register("time",
                    [&](Args a, std::ostream& e)
                    {
                        float t = 0;
                        if (a.size() != 1 || !Number(a[0], t))
                            return e << "time: <ticks>\n", false;
                        GetCOREInterface()->SetTime(TimeValue(t), TRUE);
                        return true;
                    });
    script.Register("utility",
                    [&](Args a, std::ostream& e)
                    {
                        std::string error;
                        if (a.size() != 1 || !host.OpenUtility(std::atoi(a[0].c_str()), error))
                            return e << "utility: " << error << "\n", false;
                        return true;
                    });
    script.Register("press",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 2 ||
                            !host.Press(size_t(std::atoi(a[0].c_str())), std::atoi(a[1].c_str())))
                            return e << "press: <page> <button id>\n", false;
                        return true;
                    });
    script.Register("serve",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 1)
                            return e << "serve: <ms>\n", false;
                        host.Serve(DWORD(std::atoi(a[0].c_str())));
                        return true;
                    });
    // Prints a line when the time slider stands at <ticks>, after serving
    // at most <ms>.
    script.Register(
        "until-time",
        [&](Args a, std::ostream& e)
        {
            if (a.size() != 2)
                return e << "until-time: <ticks> <ms>\n", false;
            const TimeValue want = std::atoi(a[0].c_str());
            if (!host.Serve(DWORD(std::atoi(a[1].c_str())), [&] { return host.Time() == want; }))
                return e << "until-time: the time is " << host.Time() << "\n", false;
            std::cout << "time " << host.Time() << std::endl;
            return true;
        });
    // Prints "moves <n> time <ticks>": how often the slider was set.
    script.Register("moves",
                    [&](Args, std::ostream&)
                    {
                        std::cout << "moves " << host.TimeMoves() << " time " << host.Time()
                                  << std::endl;
                        return true;
                    });
    script.Register("answer",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 1 || (a[0] != "yes" && a[0] != "no" && a[0] != "cancel"))
                            return e << "answer: yes|no|cancel\n", false;
                        g_yesNo = a[0] == "yes" ? IDYES : a[0] == "no" ? IDNO : IDCANCEL;
                        return true;
                    });
    script.Register("unload",
                    [&](Args, std::ostream&)
                    {
                        host.Unload();
                        info = maxsim::PluginInfo{};
                        return true;
                    });
}

/// The Export command, the dialogs a display test takes, the frame buffer
/// and the image filter's dialogs.
void RegisterDialogs(hostsdk::LineScript& script, maxsim::Host& host, maxsim::PluginInfo& info)
{
    using Args = const std::vector<std::string>&;
    // The Export command's file types, one line each.
    script.Register("export-types",
                    [&](Args, std::ostream&)
                    {
                        for (const auto& type : host.ExportTypes())
                            std::cout << "export type \"" << type.name << "\"\n";
                        std::cout.flush();
                        return true;
                    });
    // export <file> [quiet] [selected]: the Export command (without
    // prompts, of the selected nodes); prints "export <answer>".
    script.Register("export",
                    [&](Args a, std::ostream& e)
                    {
                        bool quiet = false, selected = false;
                        for (size_t i = 1; i < a.size(); ++i)
                            if (a[i] == "quiet")
                                quiet = true;
                            else if (a[i] == "selected")
                                selected = true;
                            else
                                return e << "export: <file> [quiet] [selected]\n", false;
                        if (a.empty())
                            return e << "export: <file> [quiet] [selected]\n", false;
                        std::cout << "export " << host.Export(a[0], quiet, selected) << std::endl;
                        return true;
                    });
    script.Register("dialogs",
                    [&](Args, std::ostream&)
                    {
                        for (const std::string& d : host.DialogsSeen())
                            std::cout << "dialog \"" << d << "\"\n";
                        std::cout.flush();
                        return true;
                    });
    // shot <word> <dialog title>: the display test takes that dialog.
    script.Register("shot",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 2)
                            return e << "shot <word> <dialog title>\n", false;
                        g_shots[a[1]] = a[0];
                        host.OnDialogIdle(OnDialogIdle);
                        return true;
                    });
    // until-frame <n> <ms>: serves until the frame-buffer window has shown
    // <n> frames and the main thread is free again, says where the window
    // lies and waits for the test's next line.
    script.Register("until-frame",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 2)
                            return e << "until-frame: <frames> <ms>\n", false;
                        const int frames = std::atoi(a[0].c_str());
                        if (!host.Serve(DWORD(std::atoi(a[1].c_str())),
                                        [&] { return host.FramesShown() >= frames; }))
                            return e << "until-frame: " << host.FramesShown() << " shown\n", false;
                        host.Serve(0);
                        mrvtest::PresentBeforeAnswering();
                        std::cout << "frame" << std::endl;
                        mrvtest::SayWindowRect("frame", host.FrameWindow());
                        std::cout << "SHOWN" << std::endl;
                        std::string line;
                        std::getline(std::cin, line);
                        return true;
                    });
    // filter control|about: the image filter of class index 1 shows its
    // connection dialog or its About dialog over the main window.
    script.Register("filter",
                    [&](Args a, std::ostream& e)
                    {
                        ClassDesc* desc = info.classes.size() > 1 ? info.classes[1] : nullptr;
                        if (a.size() != 1 || !desc || desc->SuperClassID() != FLT_CLASS_ID)
                            return e << "filter: control|about, with a filter at index 1\n", false;
                        std::unique_ptr<ImageFilter> filter(
                            static_cast<ImageFilter*>(desc->Create()));
                        if (a[0] == "about")
                            filter->ShowAbout(host.MainWindow());
                        else
                            filter->ShowControl(host.MainWindow());
                        return true;
                    });
}

/// The units, the animation range, the atmospheric effects and the
/// environment window.
void RegisterEnvironment(hostsdk::LineScript& script, maxsim::Host& host, maxsim::PluginInfo& info)
{
    using Args = const std::vector<std::string>&;
    // units <type> <scale>: the system unit (GetMasterUnitInfo)
    script.Register("units",
                    [&host](Args a, std::ostream& e)
                    {
                        float scale = 0;
                        if (a.size() != 2 || !Number(a[1], scale))
                            return e << "units: <type> <scale>\n", false;
                        host.SetMasterUnitInfo(std::atoi(a[0].c_str()), scale);
                        return true;
                    });
    // range <start ticks> <end ticks>: the animation range
    script.Register("range",
                    [&host](Args a, std::ostream& e)
                    {
                        if (a.size() != 2)
                            return e << "range: <start ticks> <end ticks>\n", false;
                        host.SetAnimRange(
                            Interval(std::atoi(a[0].c_str()), std::atoi(a[1].c_str())));
                        return true;
                    });
    // atmospheric <index>: the class of that index makes an atmospheric
    // effect, which goes to the end of the scene's atmosphere list
    script.Register("atmospheric",
                    [&](Args a, std::ostream& e)
                    {
                        const size_t i = a.size() == 1 ? size_t(std::atoi(a[0].c_str())) : 0;
                        ClassDesc* desc = i < info.classes.size() ? info.classes[i] : nullptr;
                        if (!desc || desc->SuperClassID() != ATMOSPHERIC_CLASS_ID)
                            return e << "atmospheric: <index> of an atmospheric class\n", false;
                        GetCOREInterface()->AddAtmosphere(
                            static_cast<Atmospheric*>(desc->Create()));
                        return true;
                    });
    // environment <n>: the environment window shows the parameters of the
    // scene's atmospheric effect n
    script.Register("environment",
                    [&host](Args a, std::ostream& e)
                    {
                        std::string error;
                        if (a.size() != 1 ||
                            !host.OpenEnvironment(size_t(std::atoi(a[0].c_str())), error))
                            return e << "environment: " << error << "\n", false;
                        return true;
                    });
    // env-press <page> <button id>: a button of the environment window's page
    script.Register("env-press",
                    [&host](Args a, std::ostream& e)
                    {
                        if (a.size() != 2 || !host.PressEnvironment(size_t(std::atoi(a[0].c_str())),
                                                                    std::atoi(a[1].c_str())))
                            return e << "env-press: <page> <button id>\n", false;
                        return true;
                    });
    // env-page <page>: the page's title and the texts of its controls, a
    // list box by its entries, parted by "|"
    script.Register("env-page",
                    [&host](Args a, std::ostream& e)
                    {
                        const size_t i = a.size() == 1 ? size_t(std::atoi(a[0].c_str())) : 0;
                        if (a.size() != 1 || i >= host.EnvironmentPages().size())
                            return e << "env-page: <page>\n", false;
                        const HWND page = host.EnvironmentPages()[i];
                        char text[256] = {};
                        GetWindowTextA(page, text, sizeof text);
                        std::cout << "page \"" << text;
                        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                        {
                            GetClassNameA(c, text, sizeof text);
                            const bool list = std::string(text) == "ListBox";
                            const int n = list ? int(SendMessageA(c, LB_GETCOUNT, 0, 0)) : 0;
                            for (int k = 0; k < n; ++k)
                            {
                                SendMessageA(c, LB_GETTEXT, WPARAM(k), LPARAM(text));
                                std::cout << "|" << text;
                            }
                            if (!list && GetWindowTextA(c, text, sizeof text) > 0)
                                std::cout << "|" << text;
                        }
                        std::cout << "\"" << std::endl;
                        return true;
                    });
    // env-select <page> <list id> <entry>...: selects the entries of those
    // texts in a list box of the environment window's page
    script.Register("env-select",
                    [&host](Args a, std::ostream& e)
                    {
                        const size_t i = a.size() >= 3 ? size_t(std::atoi(a[0].c_str())) : 0;
                        const HWND list =
                            i < host.EnvironmentPages().size()
                                ? GetDlgItem(host.EnvironmentPages()[i], std::atoi(a[1].c_str()))
                                : nullptr;
                        if (a.size() < 3 || !list)
                            return e << "env-select: <page> <list id> <entry>...\n", false;
                        for (size_t k = 2; k < a.size(); ++k)
                        {
                            const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                            LPARAM(a[k].c_str()));
                            if (at < 0)
                                return e << "env-select: no entry " << a[k] << "\n", false;
                            SendMessageA(list, LB_SETSEL, TRUE, LPARAM(at));
                        }
                        return true;
                    });
    // keys: each top node's name and how many transform keys it has
    script.Register("keys",
                    [&host](Args, std::ostream&)
                    {
                        std::cout << "keys";
                        for (int i = 0; i < host.Root().NumberOfChildren(); ++i)
                            std::cout << " " << host.Root().GetChildNode(i)->GetName() << " "
                                      << host.Root().GetChildNode(i)->NumTMKeys();
                        std::cout << std::endl;
                        return true;
                    });
    // until-environment: serves until the environment window is drawn, says
    // where it lies and "SHOWN", and waits for the test's next line
    script.Register("until-environment",
                    [&host](Args, std::ostream& e)
                    {
                        if (!host.EnvironmentWindow())
                            return e << "until-environment: no environment window\n", false;
                        host.Serve(0);
                        UpdateWindow(host.EnvironmentWindow());
                        host.Serve(0);
                        mrvtest::PresentBeforeAnswering();
                        std::cout << "environment" << std::endl;
                        mrvtest::SayWindowRect("environment", host.EnvironmentWindow());
                        std::cout << "SHOWN" << std::endl;
                        std::string line;
                        std::getline(std::cin, line);
                        return true;
                    });
}

/// Creation in the view port, the nodes, the modify panel, and the last
/// lines of a display test.
void RegisterCreation(hostsdk::LineScript& script, maxsim::Host& host, maxsim::PluginInfo& info)
{
    using Args = const std::vector<std::string>&;
    // create <index>: the class of that index starts its creation mode
    script.Register("create",
                    [&](Args a, std::ostream& e)
                    {
                        const size_t i = a.size() == 1 ? size_t(std::atoi(a[0].c_str())) : 0;
                        ClassDesc* desc = i < info.classes.size() ? info.classes[i] : nullptr;
                        if (!desc || !desc->BeginCreate(GetCOREInterface()))
                            return e << "create: <index> of a class that creates\n", false;
                        return true;
                    });
    // drag x0 y0 x1 y1: a press, a move and the release in the view port
    script.Register("drag",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 4)
                            return e << "drag: x0 y0 x1 y1\n", false;
                        const IPoint2 from{std::atoi(a[0].c_str()), std::atoi(a[1].c_str())};
                        const IPoint2 to{std::atoi(a[2].c_str()), std::atoi(a[3].c_str())};
                        if (!host.Drag(from, to))
                            return e << "drag: no command mode\n", false;
                        return true;
                    });
    // end-create: the creation mode ends
    script.Register("end-create",
                    [&](Args, std::ostream&)
                    {
                        for (ClassDesc* desc : info.classes)
                            if (desc)
                                desc->EndCreate(GetCOREInterface());
                        return true;
                    });
    // nodes: the names of the scene's top nodes, one line; a light that
    // is off is followed by "(off)"
    script.Register("nodes",
                    [&](Args, std::ostream&)
                    {
                        std::cout << "nodes";
                        for (int i = 0; i < host.Root().NumberOfChildren(); ++i)
                        {
                            INode* node = host.Root().GetChildNode(i);
                            std::cout << " " << node->GetName();
                            auto* light = AsLight(node->EvalWorldState(0).obj);
                            if (light && !light->GetUseLight())
                                std::cout << " (off)";
                        }
                        std::cout << std::endl;
                        return true;
                    });
    // until-nodes <n> <ms>: serves until the scene has n top nodes
    script.Register("until-nodes",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 2)
                            return e << "until-nodes: <count> <ms>\n", false;
                        const int count = std::atoi(a[0].c_str());
                        if (!host.Serve(DWORD(std::atoi(a[1].c_str())),
                                        [&] { return host.Root().NumberOfChildren() == count; }))
                            return e << "until-nodes: " << host.Root().NumberOfChildren()
                                     << " nodes\n",
                                   false;
                        return true;
                    });
    // until-viewport: draws the scene into the view port's window, says
    // where it lies and waits for the test's next line.
    script.Register("until-viewport",
                    [&](Args, std::ostream&)
                    {
                        host.ShowViewport();
                        host.Serve(0);
                        mrvtest::PresentBeforeAnswering();
                        std::cout << "viewport" << std::endl;
                        mrvtest::SayWindowRect("viewport", host.ViewportWindow());
                        std::cout << "SHOWN" << std::endl;
                        std::string line;
                        std::getline(std::cin, line);
                        return true;
                    });
    // modify <node>: the node is selected and the modify panel shows its
    // object's rollups
    script.Register("modify",
                    [&](Args a, std::ostream& e)
                    {
                        INode* node = a.size() == 1
                                          ? GetCOREInterface()->GetINodeByName(a[0].c_str())
                                          : nullptr;
                        if (!node)
                            return e << "modify: <node name>\n", false;
                        host.Modify(node);
                        return true;
                    });
    // type <page> <control id> <text>: typed into that edit, then Return
    script.Register("type",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 3 || !host.Type(size_t(std::atoi(a[0].c_str())),
                                                        std::atoi(a[1].c_str()), a[2]))
                            return e << "type: <page> <control id> <text>\n", false;
                        return true;
                    });
    // until-panel: says the rollups' titles and where the command panel
    // lies, and waits for the test's next line.
    script.Register("until-panel",
                    [&](Args, std::ostream& e)
                    {
                        if (!host.CommandPanel())
                            return e << "until-panel: no rollup\n", false;
                        host.Serve(0);
                        std::cout << "rollups";
                        for (HWND page : host.Pages())
                        {
                            char title[128] = {};
                            GetWindowTextA(page, title, sizeof title);
                            std::cout << " \"" << title << "\"";
                        }
                        std::cout << std::endl;
                        mrvtest::PresentBeforeAnswering();
                        std::cout << "panel" << std::endl;
                        mrvtest::SayWindowRect("panel", host.CommandPanel());
                        std::cout << "SHOWN" << std::endl;
                        std::string line;
                        std::getline(std::cin, line);
                        return true;
                    });
    // A display test's last line.
    script.Register("close", [](Args, std::ostream&) { return true; });
    script.Register("print",
                    [&](Args a, std::ostream&)
                    {
                        for (const std::string& w : a)
                            std::cout << w << " ";
                        std::cout << std::endl;
                        return true;
                    });
}

void Register(hostsdk::LineScript& script, maxsim::Host& host, maxsim::PluginInfo& info)
{
    RegisterScene(script, host, info);
    RegisterDialogs(script, host, info);
    RegisterEnvironment(script, host, info);
    RegisterCreation(script, host, info);
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    // An unattended run answers every box with its default and says so.
    mrvtest::MessageBoxAnswer answer(
        [](const mrvtest::MessageBoxSeen& box)
        {
            std::cout << "box \"" << box.text << "\"" << std::endl;
            switch (box.type & MB_TYPEMASK)
            {
            case MB_YESNOCANCEL:
                return g_yesNo.load();
            case MB_YESNO:
                return g_yesNo.load() == IDYES ? IDYES : IDNO;
            default:
                return IDOK;
            }
        });
    maxsim::Host host;
    maxsim::PluginInfo info;
    hostsdk::LineScript script;
    Register(script, host, info);
    int failed = 0;
    if (argc > 1)
    {
        std::ifstream file(argv[1]);
        if (!file)
            return std::cerr << "maxsim: cannot read " << argv[1] << "\n", 2;
        failed = script.Run(file, std::cerr);
    }
    else
        failed = script.Run(std::cin, std::cerr);
    host.Unload();
    return failed ? 1 : 0;
}
