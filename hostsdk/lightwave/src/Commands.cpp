// The Layout commands the stand-in carries out on its scene. Each acts on
// the selection as Layout's do; every command is logged, carried out or
// not.
#include "hostsdk/lightwave/src/LayoutHost.h"
#include "hostsdk/lightwave/src/ObjectFile.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace lwsim
{
namespace
{
// Splits a command text into its verb and the rest, looks the verb up in a table of handlers and
// answers 1 or 0. Handlers parse the rest first, then change the selected items or the scene's own
// settings. Commands that add or load an item leave it as the whole selection, so "AddSpotlight"
// is sent before the "LightColor" or "Position" meant for it. Position, Rotation and Scale change
// only an item's current motion; CreateKey then stores that motion at a given time.
constexpr double kRadiansPerDegree = 3.141592653589793 / 180.0;

using Handler = bool (*)(Layout& layout, const std::string& rest);

// Numbers are separated by white space and what follows the last one wanted is ignored: "1 2 3 4"
// with a count of 3 succeeds. On failure the values read before the bad one have already been
// written.
bool Numbers(const std::string& text, double* values, int count)
{
    std::istringstream in(text);
    for (int i = 0; i < count; ++i)
        if (!(in >> values[i]))
            return false;
    return true;
}

// The vector comes back even when the text is short or malformed, so callers test `ok` before they
// store it.
Vector ThreeOf(const std::string& text, bool& ok)
{
    Vector v{};
    ok = Numbers(text, v.data(), 3);
    return v;
}

// Reads base 16, with or without "0x": "1F" gives 31. Text that starts with no hexadecimal digit
// gives 0, the identifier of no item.
LWItemID HexItem(const std::string& text)
{
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 16);
    return end != text.c_str() ? LWItemID(id) : 0;
}

/// Applies `change` to every selected item; false when nothing is selected.
template <class Change> bool ForSelected(Layout& layout, Change change)
{
    // Identifiers that Find does not resolve are skipped and do not count as selected. `change`
    // must not alter the selection, because the loop is walking it.
    bool any = false;
    for (LWItemID id : layout.selection)
        if (Item* item = layout.Find(id))
            change(*item), any = true;
    return any;
}

// `lightType` is stored for cameras and nulls too, where the table passes the point light merely
// to fill the argument. A null is an object whose `hasMesh` is false.
bool AddAndSelect(Layout& layout, int type, int lightType, const std::string& name)
{
    if (name.empty())
        return false;
    Item& item = layout.Add(type, name);
    item.lightType = lightType;
    item.hasMesh = false;
    layout.selection = {item.id};
    return true;
}

bool LoadObject(Layout& layout, const std::string& path)
{
    ObjectFile file;
    std::string error;
    // The file is read before anything is added, so a failure leaves items and selection as they
    // were and only adds a message.
    if (!ReadObjectFile(path, file, error))
    {
        layout.messages.push_back("error: " + error);
        return false;
    }
    // The item is named after the file without folder and extension: "chairs/Stool.lwo" becomes
    // "Stool".
    Item& item = layout.Add(kLWObject, std::filesystem::path(path).stem().string());
    item.file = path;
    // Identifiers start at 1 because 0 means none; the point at index 0 gets identifier 1.
    for (std::size_t i = 0; i < file.points.size(); ++i)
        item.points.push_back({LWPointID(i + 1), file.points[i]});
    for (std::size_t i = 0; i < file.polygons.size(); ++i)
    {
        Polygon polygon{LWPolygonID(i + 1), kLWFacePolygon, {}};
        // The file's corners count points from 0, so they shift by one to match the identifiers
        // given above: corner 2 becomes point 3.
        for (std::uint32_t corner : file.polygons[i])
            polygon.corners.push_back(LWPointID(corner + 1));
        item.polygons.push_back(std::move(polygon));
    }
    layout.selection = {item.id};
    return true;
}

// Replaces the selection with this one item; a null item, from a failed look-up, keeps the old
// selection.
bool Select(Layout& layout, Item* item)
{
    if (!item)
        return false;
    layout.selection = {item->id};
    return true;
}

bool ClearSelected(Layout& layout, const std::string&)
{
    // Walking a copy keeps the loop independent of what Remove does to the selection, and lets the
    // answer tell whether there was anything to clear.
    const std::vector<LWItemID> gone = layout.selection;
    for (LWItemID id : gone)
        layout.Remove(id);
    return !gone.empty();
}

// `field` picks which vector of the motion is replaced and `unit` converts the typed numbers to
// the stored ones. "Rotation 90 0 0" therefore stores about 1.5708 radians as its first value.
bool SetMotion(Layout& layout, const std::string& rest, Vector lwsim::Motion::*field, double unit)
{
    bool ok = false;
    Vector v = ThreeOf(rest, ok);
    for (double& value : v)
        value *= unit;
    return ok && ForSelected(layout, [&](Item& item) { item.motion.*field = v; });
}

// An item keeps one key for a time: a second CreateKey at exactly the same time overwrites the
// first. New keys are appended, so they stand in order of creation and not of time.
bool CreateKey(Layout& layout, const std::string& rest)
{
    double time = 0;
    if (!Numbers(rest, &time, 1))
        return false;
    return ForSelected(layout,
                       [&](Item& item)
                       {
                           const lwsim::Motion& m = item.motion;
                           Key key{time, m.position, m.rotation, m.scaling};
                           for (Key& k : item.keys)
                               if (k.time == time)
                                   return void(k = key);
                           item.keys.push_back(key);
                       });
}

// Without a readable number no item is touched, and the answer is false just as for an empty
// selection.
template <class Set> bool OneNumber(Layout& layout, const std::string& rest, Set set)
{
    double v = 0;
    return Numbers(rest, &v, 1) && ForSelected(layout, [&](Item& item) { set(item, v); });
}

// Selected items that are not lights are passed over but still count, so the answer is true even
// when only a camera is selected. `set` is a plain function pointer, so the lambdas given to it
// cannot capture.
bool Light(Layout& layout, const std::string& rest, void (*set)(Item&, double))
{
    return OneNumber(layout, rest,
                     [set](Item& item, double v)
                     {
                         if (item.type == kLWLight)
                             set(item, v);
                     });
}

// The flags passed here are the "no diffuse" and "no specular" bits, so setting one switches the
// effect off. From 0, toggling bit 2 gives 2, and toggling it again gives 0.
bool ToggleFlag(Layout& layout, int flag)
{
    return ForSelected(layout,
                       [flag](Item& item)
                       {
                           if (item.type == kLWLight)
                               item.flags ^= flag;
                       });
}

// Expects the class and then the server's name, both ending at white space; further words are
// ignored.
bool ApplyServer(Layout& layout, const std::string& rest)
{
    std::istringstream in(rest);
    std::string className, name;
    if (!(in >> className >> name))
        return false;
    // Only custom objects belong to items. Servers of other classes are listed for the scene and
    // applied with item 0, whatever is selected.
    if (className != kLWCustomObjHandlerClass)
    {
        layout.sceneServers[className].push_back(name);
        layout.ApplyHandler(className, name, 0);
        return true;
    }
    const bool any = ForSelected(layout,
                                 [&](Item& item)
                                 {
                                     item.servers.emplace_back(className, name);
                                     layout.ApplyHandler(className, name, item.id);
                                 });
    // Drawn once, after the selected items have their handlers, so that one pass shows them all.
    layout.DrawViews();
    return any;
}

// Verbs are compared exactly, including case. The lambdas capture nothing, which lets them convert
// to `Handler`.
const std::pair<const char*, Handler> kCommands[] = {
    {"AddCamera",
     [](Layout& l, const std::string& n) { return AddAndSelect(l, kLWCamera, kLWPointLight, n); }},
    {"AddPointLight",
     [](Layout& l, const std::string& n) { return AddAndSelect(l, kLWLight, kLWPointLight, n); }},
    {"AddSpotlight",
     [](Layout& l, const std::string& n) { return AddAndSelect(l, kLWLight, kLWSpotLight, n); }},
    {"AddDistantLight",
     [](Layout& l, const std::string& n) { return AddAndSelect(l, kLWLight, kLWDistantLight, n); }},
    {"AddNull",
     [](Layout& l, const std::string& n) { return AddAndSelect(l, kLWObject, kLWPointLight, n); }},
    {"LoadObject", LoadObject},
    {"SelectItem", [](Layout& l, const std::string& r) { return Select(l, l.Find(HexItem(r))); }},
    {"SelectByName", [](Layout& l, const std::string& r) { return Select(l, l.Find(r)); }},
    {"ClearSelected", ClearSelected},
    {"ParentItem",
     [](Layout& l, const std::string& r)
     {
         const LWItemID parent = HexItem(r);
         // The parent must resolve first; otherwise the selected items keep the parent they had.
         return l.Find(parent) && ForSelected(l, [parent](Item& item) { item.parent = parent; });
     }},
    {"TargetItem",
     [](Layout& l, const std::string& r)
     {
         const LWItemID target = HexItem(r);
         return l.Find(target) && ForSelected(l, [target](Item& item) { item.target = target; });
     }},
    {"HController", [](Layout& l, const std::string& r)
     { return OneNumber(l, r, [](Item& i, double v) { i.hController = int(v); }); }},
    {"PController", [](Layout& l, const std::string& r)
     { return OneNumber(l, r, [](Item& i, double v) { i.pController = int(v); }); }},
    {"GoToFrame",
     [](Layout& l, const std::string& r)
     {
         double frame = 0;
         if (!Numbers(r, &frame, 1))
             return false;
         // The frame number drops its fraction but the time keeps it: "12.5" at 25 frames per
         // second gives frame 12 and 0.5 seconds.
         l.currentFrame = int(frame);
         l.interfaceInfo.currentTime = frame / l.sceneInfo.framesPerSecond;
         return true;
     }},
    {"Position", [](Layout& l, const std::string& r)
     { return SetMotion(l, r, &lwsim::Motion::position, 1.0); }},
    {"Rotation", [](Layout& l, const std::string& r)
     { return SetMotion(l, r, &lwsim::Motion::rotation, kRadiansPerDegree); }},
    {"Scale",
     [](Layout& l, const std::string& r) { return SetMotion(l, r, &lwsim::Motion::scaling, 1.0); }},
    {"CreateKey", CreateKey},
    {"LightColor",
     [](Layout& l, const std::string& r)
     {
         bool ok = false;
         const Vector c = ThreeOf(r, ok);
         // Capturing `c` by reference works because ForSelected runs the change before this
         // handler returns.
         return ok && ForSelected(l, [&c](Item& item) { item.color = c; });
     }},
    {"LightIntensity", [](Layout& l, const std::string& r)
     { return Light(l, r, [](Item& i, double v) { i.intensity = v; }); }},
    {"LightConeAngle", [](Layout& l, const std::string& r)
     { return Light(l, r, [](Item& i, double v) { i.coneRadius = v * kRadiansPerDegree; }); }},
    {"LightEdgeAngle", [](Layout& l, const std::string& r)
     { return Light(l, r, [](Item& i, double v) { i.coneEdge = v * kRadiansPerDegree; }); }},
    {"ZoomFactor", [](Layout& l, const std::string& r)
     { return OneNumber(l, r, [](Item& i, double v) { i.zoomFactor = v; }); }},
    {"CastShadows",
     [](Layout& l, const std::string&)
     {
         return ForSelected(l,
                            [](Item& item)
                            {
                                // Any non-zero shadow type turns to 0, and 0 turns to 1, so a type
                                // other than 1 is not restored by a second call.
                                if (item.type == kLWLight)
                                    item.shadowType = item.shadowType ? 0 : 1;
                            });
     }},
    {"AffectDiffuse",
     [](Layout& l, const std::string&) { return ToggleFlag(l, kLWLightNoDiffuse); }},
    {"AffectSpecular",
     [](Layout& l, const std::string&) { return ToggleFlag(l, kLWLightNoSpecular); }},
    {"ApplyServer", ApplyServer},
    {"Refresh",
     [](Layout& l, const std::string&)
     {
         // Without a view window there is nothing to draw, yet the command still counts as
         // accepted.
         if (l.ViewWindow())
             l.DrawViews();
         return true;
     }},
    {"RenderFrame", [](Layout& l, const std::string&) { return l.StartRender(); }},
    {"FrameSize",
     [](Layout& l, const std::string& r)
     {
         double size[2] = {};
         // Both sizes are checked before either is stored, so a refused command changes nothing.
         if (!Numbers(r, size, 2) || size[0] < 1 || size[1] < 1)
             return false;
         l.sceneInfo.frameWidth = int(size[0]);
         l.sceneInfo.frameHeight = int(size[1]);
         // The answer is not used: the scene's size has changed even when no camera is selected to
         // take it as well.
         ForSelected(l,
                     [&](Item& item)
                     {
                         if (item.type == kLWCamera)
                             item.width = int(size[0]), item.height = int(size[1]);
                     });
         return true;
     }},
    {"CameraView",
     [](Layout& l, const std::string&)
     {
         // The first camera in the selection wins. With none selected the render camera stays and
         // the command is still accepted.
         for (LWItemID id : l.selection)
             if (const Item* item = l.Find(id); item && item->type == kLWCamera)
                 return l.renderCamera = id, true;
         return true;
     }},
    {"Antialiasing",
     [](Layout& l, const std::string& r)
     {
         double level = 0;
         // The comma makes the answer true after the assignment, so level 0 is accepted too.
         return Numbers(r, &level, 1) && (l.sceneInfo.antialiasing = int(level), true);
     }},
    {"RayTraceShadows", [](Layout& l, const std::string&)
     { return l.sceneInfo.renderOptions ^= kLWRayTraceShadows, true; }},
};
} // namespace

int Layout::Evaluate(const std::string& command)
{
    commands.push_back(command);
    const std::size_t blank = command.find(' ');
    const std::string verb = command.substr(0, blank);
    // A command without a blank is all verb, and its handler gets an empty rest.
    const std::string rest = blank == std::string::npos ? "" : command.substr(blank + 1);
    // Both sets are consulted before the table, so they override a handler; a verb in both is
    // refused.
    if (refused.count(verb))
        return 0;
    if (ignored.count(verb))
        return 1;
    for (const auto& [name, handler] : kCommands)
        if (verb == name)
            return handler(*this, rest) ? 1 : 0;
    // A verb the table does not have counts as accepted, with no effect beyond its place in the
    // log.
    return 1;
}
} // namespace lwsim
