// lwsim: the stand-in LightWave Layout as a program. It runs a line script
// from the file given, or its standard input:
//   load <module>            loads it and prints its servers in order
//   activate                 activates every server in order, printing each
//                            result
//   generic                  runs "Liaison LW" as the user does
//   key                      sends the key "9" to the main window
//   object|camera|null <name> x y z [parent]
//   light distant|point|spot|linear|area <name> x y z [parent]
//   floor <name> <half side> <y>, colour <name> r g b, turn <name> h p b
//   (degrees), cone <name> <degrees>, raytrace <name>: the render's scene
//   press <label>            presses the button of the newest panel
//   serve <ms> [file]        serves the main thread's messages (until the
//                            file exists)
//   commands, messages       prints the Layout commands run, the messages
//   filter <server>          applies the image filter of the older interface
// For display tests: `show <word>` says <word>, where the newest panel and
// its buttons lie and whether each is enabled, then "SHOWN";
// `until <ms> <label> enabled|disabled`; `close`;
// `settings <word> <file> <type>` opens the newest image filter's settings
// panel, picks the file with its file button, sets the choice to the
// type's number, says <word>, where the panel and its controls and names
// lie, then "SHOWN", and answers OK once the next line "ok" comes;
// `picture <word>` shows the last rendered frame and `view <word>` the
// Layout view, each saying <word>, where it lies, then "SHOWN".
#include "hostsdk/common/LineScript.h"
#include "hostsdk/lightwave/src/LayoutHost.h"

#include "platform/module.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace
{
using Args = const std::vector<std::string>&;

/// The panel services Layout gives.
LWPanelFuncs* PanelFuncs()
{
    return static_cast<LWPanelFuncs*>(lwsim::Layout::Global(kLWPanelServices, 0));
}

// Reads three numbers from a[from] to a[from + 2] into `v`. at() throws when a word is missing,
// and stod when one does not begin with a number or is out of range; both become false, so callers
// need not count the words first. For `colour Key 1 0.5 0` and from 1, v becomes 1, 0.5, 0.
bool Numbers(Args a, size_t from, lwsim::Vector& v)
{
    try
    {
        for (size_t i = 0; i < 3; ++i)
            v[i] = std::stod(a.at(from + i));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

/// A unit square in the ground plane.
void GiveSquare(lwsim::Item& item)
{
    item.points = {{1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {1, 0, 1}}, {4, {0, 0, 1}}};
    item.polygons = {{1, kLWFacePolygon, {1, 2, 3, 4}}};
}

// Adds one item whose name stands at a[from]; the light verb passes 1 to step over the kind, the
// others 0. For objects lightType serves as a flag: 0 gives the unit square, and 1, which the null
// verb passes, leaves the item without geometry. The words, numbers and parent are checked before
// Add, so a line that fails here adds nothing.
bool AddItem(lwsim::Layout& layout, int type, int lightType, Args a, size_t from, std::ostream& e)
{
    lwsim::Vector p{};
    // For `light spot Key 0 2 0`, from is 1 and the size is 5, which just passes; a sixth word
    // would be the parent.
    if (a.size() < from + 4 || !Numbers(a, from + 1, p))
        return e << "<name> x y z [parent]\n", false;
    LWItemID parent = 0;
    if (a.size() > from + 4)
    {
        // The parent must already be in the layout, so a script lists parents before their
        // children.
        const lwsim::Item* found = layout.Find(a[from + 4]);
        if (!found)
            return e << "no item " << a[from + 4] << "\n", false;
        parent = found->id;
    }
    lwsim::Item& item = layout.Add(type, a[from], parent);
    item.motion.position = p;
    item.lightType = lightType;
    if (type == kLWObject && lightType == 0)
        GiveSquare(item);
    return true;
}

lwsim::Panel* Newest(lwsim::Layout& layout)
{
    return layout.panels.empty() ? nullptr : layout.panels.back().get();
}

// The verbs hold `layout` by reference and run after this returns, so the layout must outlive the
// script; main declares it first, so it is destroyed last.
void RegisterScene(hostsdk::LineScript& script, lwsim::Layout& layout)
{
    script.Register("object", [&](Args a, std::ostream& e)
                    { return AddItem(layout, kLWObject, 0, a, 0, e); });
    script.Register("null", [&](Args a, std::ostream& e)
                    { return AddItem(layout, kLWObject, 1, a, 0, e); });
    script.Register("camera", [&](Args a, std::ostream& e)
                    { return AddItem(layout, kLWCamera, 0, a, 0, e); });
    script.Register(
        "light",
        [&](Args a, std::ostream& e)
        {
            // The index in this list becomes the item's lightType, `distant` 0 up to `area` 4, so
            // the order is part of the meaning.
            const std::vector<std::string> kinds{"distant", "point", "spot", "linear", "area"};
            for (size_t k = 0; k < kinds.size(); ++k)
                if (!a.empty() && a[0] == kinds[k])
                    return AddItem(layout, kLWLight, int(k), a, 1, e);
            return e << "light distant|point|spot|linear|area ...\n", false;
        });
}

/// Where the window's client area lies on the screen.
void SayClient(const char* name, HWND window)
{
    // GetClientRect counts from the window's own corner, so both corners are mapped to the screen:
    // a client area of 640 by 480 at 100, 50 is said as 100, 50, 740, 530.
    RECT client{};
    GetClientRect(window, &client);
    POINT from{client.left, client.top}, to{client.right, client.bottom};
    ClientToScreen(window, &from);
    ClientToScreen(window, &to);
    // The text already in cout goes out before the rectangle and the C stream is flushed after it,
    // so the lines keep their order whichever of the two SayRect writes to.
    std::cout.flush();
    mrvtest::SayRect(name, RECT{from.x, from.y, to.x, to.y});
    std::fflush(stdout);
}

// Finds the item named by the first word, for a command of exactly `count` words, the name
// included: `colour Key 1 0 0` has 4. The count is checked first, so an empty list never reaches
// a[0].
lwsim::Item* Named(lwsim::Layout& layout, Args a, size_t count, std::ostream& e)
{
    lwsim::Item* item = a.size() == count ? layout.Find(a[0]) : nullptr;
    if (!item)
        e << "no such item or not " << count << " words\n";
    return item;
}

/// Items made and changed for the render.
void RegisterRenderScene(hostsdk::LineScript& script, lwsim::Layout& layout)
{
    constexpr double kRadiansPerDegree = 3.141592653589793 / 180.0;
    script.Register(
        "floor",
        [&](Args a, std::ostream& e)
        {
            if (a.size() != 3)
                return e << "floor <name> <half side> <y>\n", false;
            const float h = std::stof(a[1]), y = std::stof(a[2]);
            lwsim::Item& item = layout.Add(kLWObject, a[0]);
            // The corners run round in the same sense as those of GiveSquare, so both faces look
            // the same way. A half side of 2 at y 0 gives a square 4 by 4, from -2, 0, -2 to 2, 0,
            // 2.
            item.points = {{1, {-h, y, -h}}, {2, {h, y, -h}}, {3, {h, y, h}}, {4, {-h, y, h}}};
            item.polygons = {{1, kLWFacePolygon, {1, 2, 3, 4}}};
            return true;
        });
    script.Register("colour",
                    [&](Args a, std::ostream& e)
                    {
                        lwsim::Item* item = Named(layout, a, 4, e);
                        return item && Numbers(a, 1, item->color);
                    });
    script.Register("turn",
                    [&](Args a, std::ostream& e)
                    {
                        lwsim::Item* item = Named(layout, a, 4, e);
                        if (!item || !Numbers(a, 1, item->motion.rotation))
                            return false;
                        // Numbers has just stored degrees in the motion itself, so they are
                        // converted in place, once per command: 90 becomes about 1.5708.
                        for (double& v : item->motion.rotation)
                            v *= kRadiansPerDegree;
                        return true;
                    });
    script.Register("cone",
                    [&](Args a, std::ostream& e)
                    {
                        lwsim::Item* item = Named(layout, a, 2, e);
                        // The comma discards the assigned value and yields true; without it a cone
                        // of 0 degrees would count as a failure. 45 degrees are stored as about
                        // 0.7854.
                        return item &&
                               (item->coneRadius = std::stod(a[1]) * kRadiansPerDegree, true);
                    });
    script.Register("raytrace",
                    [&](Args a, std::ostream& e)
                    {
                        lwsim::Item* item = Named(layout, a, 1, e);
                        return item && (item->shadowType = 1, true);
                    });
}

void RegisterVerbs(hostsdk::LineScript& script, lwsim::Layout& layout)
{
    script.Register("load",
                    [&](Args a, std::ostream& e)
                    {
                        std::string error;
                        if (a.size() != 1 || !layout.Load(a[0], error))
                            return e << "load: " << error << "\n", false;
                        for (const auto& [className, name] : layout.Servers())
                            std::cout << "server " << className << " \"" << name << "\"\n";
                        std::cout.flush();
                        return true;
                    });
    script.Register("activate",
                    [&](Args, std::ostream&)
                    {
                        // The interface version depends on the class: the custom object handler
                        // has its own, and the other classes get the generic one. A server's
                        // result is printed but does not fail the line, so whoever reads the
                        // output must judge it.
                        for (const auto& [className, name] : layout.Servers())
                            std::cout << "activated " << className << " \"" << name << "\" "
                                      << layout.Activate(className, name,
                                                         className == kLWCustomObjHandlerClass
                                                             ? kLWCustomObjVersion
                                                             : kLWLayoutGenericVersion)
                                      << "\n";
                        std::cout.flush();
                        return true;
                    });
    script.Register("generic",
                    [&](Args, std::ostream&)
                    {
                        std::cout << "generic " << layout.RunGeneric() << std::endl;
                        return true;
                    });
    script.Register("key",
                    [&](Args, std::ostream&)
                    {
                        // SendMessage returns once the window has handled the message, so both are
                        // done before the next line runs. In the release, bits 30 and 31 say that
                        // the key was down and is now going up.
                        SendMessageA(layout.MainWindow(), WM_KEYDOWN, 0x39, 0);
                        SendMessageA(layout.MainWindow(), WM_KEYUP, 0x39, LPARAM(0xC0000000));
                        return true;
                    });
    script.Register("press",
                    [&](Args a, std::ostream& e)
                    {
                        // The test for no panels comes before size() - 1, which would wrap round
                        // on an unsigned zero.
                        if (a.size() != 1 || layout.panels.empty() ||
                            !layout.Press(layout.panels.size() - 1, a[0]))
                            return e << "press: no button " << (a.empty() ? "" : a[0]) << "\n",
                                   false;
                        return true;
                    });
    script.Register("serve",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.empty() || a.size() > 2)
                            return e << "serve <ms> [file]\n", false;
                        if (a.size() == 1)
                            return layout.Serve(DWORD(std::stoul(a[0])));
                        const std::string file = a[1];
                        return layout.Serve(DWORD(std::stoul(a[0])),
                                            [&]
                                            {
                                                // The overload with an error code does not throw, so
                                                // a path that cannot be looked up counts as not
                                                // there yet and the serving goes on.
                                                std::error_code error;
                                                return std::filesystem::exists(file, error);
                                            });
                    });
    script.Register("commands",
                    [&](Args, std::ostream&)
                    {
                        for (const std::string& c : layout.commands)
                            std::cout << "command " << c << "\n";
                        std::cout.flush();
                        return true;
                    });
    script.Register("filter",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 1 || !layout.AddImageFilter(a[0]))
                            return e << "filter: no image filter " << (a.empty() ? "" : a[0])
                                     << "\n",
                                   false;
                        return true;
                    });
    script.Register("messages",
                    [&](Args, std::ostream&)
                    {
                        for (const std::string& m : layout.messages)
                            std::cout << "message " << m << "\n";
                        std::cout.flush();
                        return true;
                    });
}

// `show`, `settings`, `picture` and `view` call PresentBeforeAnswering before they print, and
// print "SHOWN" last, so a reader that has met it holds the whole answer.
void RegisterWindowVerbs(hostsdk::LineScript& script, lwsim::Layout& layout)
{
    script.Register("show",
                    [&](Args a, std::ostream& e)
                    {
                        lwsim::Panel* panel = Newest(layout);
                        if (a.size() != 1 || !panel)
                            return e << "show <word>: no panel\n", false;
                        mrvtest::PresentBeforeAnswering();
                        std::cout << a[0] << std::endl;
                        mrvtest::SayWindowRect("panel", panel->window);
                        std::cout << "TITLE " << panel->title << "\n";
                        for (size_t i = 0; i < panel->controls.size(); ++i)
                        {
                            const std::string name = "button" + std::to_string(i);
                            mrvtest::SayWindowRect(name.c_str(), panel->controls[i]->button);
                            std::cout << "ENABLED " << name << " "
                                      << (IsWindowEnabled(panel->controls[i]->button) ? 1 : 0)
                                      << "\n";
                        }
                        std::cout << "SHOWN" << std::endl;
                        return true;
                    });
    script.Register("settings",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 3 || layout.imageFilters.empty())
                            return e << "settings <word> <file> <type>: no filter\n", false;
                        layout.pickedFile = a[1];
                        // This runs inside EditImageFilter below, in place of a user. The words
                        // are captured by copy although `a` is a reference, so the callback has
                        // its own; the layout is captured by reference.
                        layout.answerPanel = [&layout, a](lwsim::Panel& panel)
                        {
                            layout.Press(layout.panels.size() - 1, "ZBF name");
                            // The loop does not stop at the first match, so every choice control
                            // in the panel gets the same number. The host's own control object
                            // serves as the LWControl handle, hence the cast.
                            for (const auto& c : panel.controls)
                                if (c->type == kLWChoiceControl)
                                    PanelFuncs()->control->setNumber(
                                        reinterpret_cast<LWControl*>(c.get()), std::stoi(a[2]));
                            mrvtest::PresentBeforeAnswering();
                            std::cout << a[0] << std::endl;
                            mrvtest::SayWindowRect("panel", panel.window);
                            for (size_t i = 0; i < panel.controls.size(); ++i)
                            {
                                const std::string name = "control" + std::to_string(i);
                                mrvtest::SayWindowRect(name.c_str(), panel.controls[i]->button);
                                // A control may have no caption window. Numbering by the control's
                                // index pairs `caption3` with `control3` even where earlier
                                // controls have none.
                                if (panel.controls[i]->caption)
                                    mrvtest::SayWindowRect(("caption" + std::to_string(i)).c_str(),
                                                           panel.controls[i]->caption);
                            }
                            std::cout << "SHOWN" << std::endl;
                            std::string line;
                            // The panel stays up while this blocks on standard input. When the
                            // script itself comes from there, "ok" is taken from the same stream,
                            // and Run goes on with the line after it. Other lines are swallowed,
                            // and the end of input also ends the wait and answers OK.
                            while (std::getline(std::cin, line) && line != "ok")
                            {
                            }
                            return 1;
                        };
                        const int result = layout.EditImageFilter(layout.imageFilters.size() - 1);
                        // The callback belongs to this one command; left in place, it would stay
                        // set for later panels with these words.
                        layout.answerPanel = nullptr;
                        // EditImageFilter reports success as 0, the reverse of what a verb
                        // returns.
                        return result == 0;
                    });
    script.Register("until",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 3 || (a[2] != "enabled" && a[2] != "disabled"))
                            return e << "until <ms> <label> enabled|disabled\n", false;
                        const BOOL wanted = a[2] == "enabled";
                        return layout.Serve(DWORD(std::stoul(a[0])),
                                            [&]
                                            {
                                                // The panel and the button are looked up anew at
                                                // each check, as the panels may change while
                                                // messages are served. A missing panel or button
                                                // counts as not yet reached, also for `disabled`.
                                                lwsim::Panel* panel = Newest(layout);
                                                lwsim::Control* c =
                                                    panel ? panel->find(a[1]) : nullptr;
                                                return c && IsWindowEnabled(c->button) == wanted;
                                            });
                    });
    script.Register("picture",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 1 || !layout.ShowPicture())
                            return e << "picture <word>: nothing rendered\n", false;
                        mrvtest::PresentBeforeAnswering();
                        std::cout << a[0] << std::endl;
                        SayClient("picture", layout.PictureWindow());
                        std::cout << "SHOWN" << std::endl;
                        return true;
                    });
    script.Register("view",
                    [&](Args a, std::ostream& e)
                    {
                        if (a.size() != 1 || !layout.ViewWindow())
                            return e << "view <word>: no view\n", false;
                        layout.DrawViews();
                        mrvtest::PresentBeforeAnswering();
                        std::cout << a[0] << std::endl;
                        SayClient("view", layout.ViewWindow());
                        std::cout << "LINES " << layout.viewLines.size() << std::endl;
                        std::cout << "SHOWN" << std::endl;
                        return true;
                    });
    script.Register("close", [](Args, std::ostream&) { return true; });
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    lwsim::Layout layout;
    ShowWindow(layout.MainWindow(), SW_SHOW);
    hostsdk::LineScript script;
    // The four functions register distinct verbs, so their order does not matter; a name used
    // twice would silently replace the earlier verb.
    RegisterScene(script, layout);
    RegisterRenderScene(script, layout);
    RegisterVerbs(script, layout);
    RegisterWindowVerbs(script, layout);
    int failed = 0;
    if (argc > 1)
    {
        std::ifstream file(argv[1]);
        // Leaving here skips Unload: no line has run yet, so no script has loaded a module.
        if (!file)
            return std::cerr << "lwsim: cannot read " << argv[1] << "\n", 2;
        failed = script.Run(file, std::cerr);
    }
    else
        failed = script.Run(std::cin, std::cerr);
    // Reached after a failed line too, so Unload runs before the layout itself is destroyed.
    layout.Unload();
    return failed ? 1 : 0;
}
