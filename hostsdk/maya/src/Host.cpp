// The stand-in Maya's host: plug-in loading, registries, events, the
// script editor and the main thread's messages.
#include "hostsdk/maya/src/MayaHost.h"

#include "hostsdk/maya/include/MEventMessage.h"
#include "hostsdk/maya/include/MFnPlugin.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "hostsdk/maya/include/MObject.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/module.h"
#include "platform/windows_ui.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>

namespace mayasim
{
namespace
{
// The Maya-shaped classes further down take no Host argument, so they reach the host through this
// pointer. The constructor sets it and the destructor clears it; with no host alive it is null,
// and callers test for that.
Host* g_host = nullptr;
using PluginEntry = MStatus (*)(MObject);
constexpr const char* kQuitEvent = "quitApplication";
} // namespace

// The constructing thread becomes the main thread that executePluginMel checks against, so the
// host must be made on the thread that will run MEL and serve messages.
Host::Host(ApiVersion version) : m_version(version), m_mainThread(GetCurrentThreadId())
{
    // Both roots carry kWorld, for which Node::shape() and Node::dependency() are false, so
    // neither root is taken for a scene object.
    m_world.kind = NodeKind::kWorld;
    m_world.name = "world";
    m_graph.kind = NodeKind::kWorld;
    m_graph.name = "graph";
    g_host = this;
}

Host::~Host()
{
    for (auto& [name, control] : m_controls)
        DestroyControl(control);
    // A host made later has taken the pointer over; destroying the earlier one must not clear it.
    if (g_host == this)
        g_host = nullptr;
}

Host* Host::current()
{
    return g_host;
}

// The library must export MApiVersion, initializePlugin and uninitializePlugin, and all three are
// checked before any plug-in function is called. The path string is the key, so two spellings of
// one path count as two plug-ins.
bool Host::loadPlugin(const std::string& path, std::string& error)
{
    if (m_plugins.count(path))
    {
        error = "plug-in is loaded already: " + path;
        return false;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module)
    {
        error = std::string("cannot load ") + path + ": " + MrvGetLoadError();
        return false;
    }
    const char* api = reinterpret_cast<const char*>(GetProcAddress(module, "MApiVersion"));
    auto initialize = reinterpret_cast<PluginEntry>(GetProcAddress(module, "initializePlugin"));
    const std::string wanted = std::to_string(static_cast<int>(m_version));
    // The length is one more than the digits so that the terminator is compared too: for "700"
    // four characters are compared, and "7001" is refused where three would have accepted it.
    if (!api || !initialize || !GetProcAddress(module, "uninitializePlugin") ||
        std::strncmp(api, wanted.c_str(), wanted.size() + 1) != 0)
    {
        // At most 8 characters of the plug-in's version are quoted, so a value without a
        // terminator does not run on.
        error = path + " was not built for Maya API " + wanted + " (it gives " +
                (api ? std::string(api, strnlen(api, 8)) : std::string("none")) + ")";
        FreeLibrary(module);
        return false;
    }
    auto record = std::make_unique<PluginRecord>();
    record->path = path;
    record->module = module;
    PluginRecord* plugin = record.get();
    // The record is stored before initializePlugin runs, since the MObject passed in carries its
    // address and registrations are written into it. The record is on the heap, so moving the
    // unique_ptr into the map leaves `plugin` valid.
    m_plugins[path] = std::move(record);
    if (!initialize(MObject(plugin)))
    {
        error = "initializePlugin of " + path + " failed";
        // Commands registered before the failure hold creators inside the library, so they go
        // before FreeLibrary. The names are read from the record, which therefore is erased after
        // them.
        for (const std::string& name : plugin->commands)
            m_commands.erase(name);
        m_plugins.erase(path);
        FreeLibrary(module);
        return false;
    }
    return true;
}

// When uninitializePlugin fails, the record, the remaining commands and the library all stay, and
// the plug-in still counts as loaded.
bool Host::unloadPlugin(const std::string& path, std::string& error)
{
    auto found = m_plugins.find(path);
    if (found == m_plugins.end())
    {
        error = "plug-in is not loaded: " + path;
        return false;
    }
    PluginRecord* plugin = found->second.get();
    HMODULE module = static_cast<HMODULE>(plugin->module);
    auto uninitialize = reinterpret_cast<PluginEntry>(GetProcAddress(module, "uninitializePlugin"));
    if (!uninitialize(MObject(plugin)))
    {
        error = "uninitializePlugin of " + path + " failed";
        return false;
    }
    // deregisterCommand takes names off this list, so only commands the plug-in did not deregister
    // itself are left to remove here.
    for (const std::string& name : plugin->commands)
        m_commands.erase(name);
    m_plugins.erase(found);
    FreeLibrary(module);
    return true;
}

bool Host::pluginLoaded(const std::string& path) const
{
    return m_plugins.count(path) != 0;
}

void Host::quit()
{
    // The call-backs are copied first because a fired function may add or remove call-backs, which
    // would upset a walk over m_callbacks. The map is ordered by id, so they fire in ascending
    // order of id.
    std::vector<Callback> fired;
    for (const auto& [id, callback] : m_callbacks)
        if (callback.event == kQuitEvent)
            fired.push_back(callback);
    for (const Callback& callback : fired)
        callback.function(callback.data);
}

void Host::exit()
{
    quit();
    while (!m_plugins.empty())
    {
        std::string error;
        // A copy, since the key it comes from is destroyed with the map's entry.
        const std::string path = m_plugins.begin()->first;
        if (!unloadPlugin(path, error))
        {
            writeEditor("// Error: " + error);
            // Dropping the record of a plug-in that refuses to unload lets the loop end; otherwise
            // begin() would give the same one forever.
            m_plugins.erase(path);
        }
    }
}

bool Host::serve(unsigned ms, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Tested after the queue is drained and before the deadline, so even with `ms` at 0 the
        // waiting messages are handled and `done` is asked once.
        if (done && done())
            return true;
        const auto now = std::chrono::steady_clock::now();
        // At the deadline an empty `done` means the full time was served, which is success; a
        // `done` that never held gives false.
        if (now >= end)
            return !done;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        // A wait lasts at most 20 ms, so `done` is asked again even when no message arrives. With
        // 50 ms left the wait is 20; with 7 left it is 7.
        const DWORD slice = static_cast<DWORD>(std::min<long long>(left.count(), 20));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_ALLINPUT);
    }
}

void Host::clearLogs()
{
    m_pluginMel.clear();
    m_editor.clear();
}

const Control* Host::control(const std::string& name) const
{
    auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : &found->second;
}

std::size_t Host::callbackCount(const std::string& event) const
{
    std::size_t count = 0;
    for (const auto& [id, callback] : m_callbacks)
        count += callback.event == event;
    return count;
}

void Host::writeEditor(const std::string& line)
{
    m_editor.push_back(line);
    std::cerr << line << '\n';
}

MStatus Host::executePluginMel(const std::string& text, std::string* result)
{
    // Maya's scene and MEL belong to its main thread.
    if (GetCurrentThreadId() != m_mainThread)
    {
        // This branch can run on any thread, so it touches only the atomic flag and stderr, not
        // the unlocked vectors m_editor and m_pluginMel. The refused text is therefore not in
        // pluginMel().
        std::cerr << "// Error: MEL run off Maya's main thread: " << text << '\n';
        m_offThread = true;
        return MStatus::kFailure;
    }
    m_pluginMel.push_back(text);
    return runMel(text, result);
}

// Command names are shared by all plug-ins: a second registration of a name fails and the first
// stays. A command without an owner is allowed but is not removed by any unload.
MStatus Host::registerCommand(PluginRecord* owner, const std::string& name, void* (*creator)(),
                              MSyntax syntax)
{
    if (!creator || name.empty() || m_commands.count(name))
        return MStatus::kFailure;
    m_commands[name] = CommandEntry{creator, std::move(syntax), owner};
    if (owner)
        owner->commands.push_back(name);
    return MStatus::kSuccess;
}

MStatus Host::deregisterCommand(PluginRecord* owner, const std::string& name)
{
    // Only the owner that registered a command can remove it; another plug-in's request fails and
    // changes nothing.
    auto found = m_commands.find(name);
    if (found == m_commands.end() || found->second.owner != owner)
        return MStatus::kFailure;
    m_commands.erase(found);
    if (owner)
        std::erase(owner->commands, name);
    return MStatus::kSuccess;
}

unsigned Host::addCallback(const std::string& event, void (*function)(void*), void* data)
{
    // 0 is the failure value, which is why m_nextCallback starts at 1.
    if (event != kQuitEvent || !function)
        return 0;
    const unsigned id = m_nextCallback++;
    m_callbacks[id] = Callback{event, function, data};
    return id;
}

bool Host::removeCallback(unsigned id)
{
    return m_callbacks.erase(id) != 0;
}

} // namespace mayasim

using mayasim::Host;

const MObject MObject::kNullObj;

MString MStatus::errorString() const
{
    switch (m_code)
    {
    case kSuccess:
        return "Success";
    case kInvalidParameter:
        return "Invalid parameter";
    case kNotFound:
        return "Not found";
    default:
        return "Unexpected Internal Failure";
    }
}

void MStatus::perror(const char* prefix) const
{
    // The line reaches stderr either way, as writeEditor echoes there; only the script editor's
    // log needs a host.
    const std::string line = std::string(prefix) + ": " + errorString().str();
    if (Host* host = Host::current())
        host->writeEditor(line);
    else
        std::cerr << line << '\n';
}

// An MObject without a plug-in record leaves m_plugin null, and the register and deregister
// methods then fail.
MFnPlugin::MFnPlugin(MObject plugin, const char* vendor, const char*, const char*, MStatus* status)
    : m_plugin(plugin.plugin()), m_vendor(vendor)
{
    if (status)
        *status = m_plugin ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MStatus MFnPlugin::registerCommand(const MString& name, CommandCreator creator,
                                   SyntaxCreator syntax)
{
    Host* host = Host::current();
    if (!host || !m_plugin)
        return MStatus::kFailure;
    // The syntax creator runs once, here at registration; without one the command gets a default
    // MSyntax.
    return host->registerCommand(m_plugin, name.str(), creator, syntax ? syntax() : MSyntax());
}

MStatus MFnPlugin::deregisterCommand(const MString& name)
{
    Host* host = Host::current();
    return host && m_plugin ? host->deregisterCommand(m_plugin, name.str()) : MStatus::kFailure;
}

MStatus MFnPlugin::registerNode(const MString& name, const MTypeId& id, NodeCreator creator,
                                NodeInitializer initializer, MPxNode::Type,
                                const MString* classification)
{
    // Type ids are compared within this plug-in only, names across the whole host.
    Host* host = Host::current();
    if (!host || !m_plugin || !creator || m_plugin->nodes.count(id.id()) ||
        host->nodeTypes().count(name.str()))
        return MStatus::kFailure;
    mayasim::NodeType type;
    type.name = name.str();
    type.id = id.id();
    type.creator = creator;
    type.classification = classification ? classification->str() : std::string();
    type.owner = m_plugin;
    // The reference is to the map's own element, not to the local `type`, so what the initializer
    // adds through initializing() is kept. A std::map element does not move when others are
    // inserted.
    mayasim::NodeType& registered = host->nodeTypes()[type.name] = type;
    host->initializing() = &registered;
    const bool initialised = !initializer || initializer();
    host->initializing() = nullptr;
    if (!initialised)
    {
        // The type had to be in the map while its initializer ran, so a failure takes it out
        // again.
        host->nodeTypes().erase(type.name);
        return MStatus::kFailure;
    }
    m_plugin->nodes[id.id()] = name.str();
    return MStatus::kSuccess;
}

MStatus MFnPlugin::deregisterNode(const MTypeId& id)
{
    Host* host = Host::current();
    // Without a plug-in this is a default iterator that must not be compared; the next test checks
    // m_plugin first and stops there.
    auto found = m_plugin ? m_plugin->nodes.find(id.id()) : decltype(m_plugin->nodes.end())();
    if (!host || !m_plugin || found == m_plugin->nodes.end())
        return MStatus::kFailure;
    // As Maya, a type whose nodes are in use stays: their code goes with
    // the library.
    const mayasim::NodeType* type = &host->nodeTypes()[found->second];
    // Nodes point at their type's map element, so comparing addresses is enough, and erasing the
    // element under a living node would leave that pointer dangling.
    for (const auto& node : host->graph().children)
        if (node->type == type)
        {
            host->writeEditor("// Error: Cannot deregister node type " + found->second +
                              ": nodes of it are in use");
            return MStatus::kFailure;
        }
    host->nodeTypes().erase(found->second);
    m_plugin->nodes.erase(found);
    return MStatus::kSuccess;
}

void MPxCommand::setResult(const MString& result)
{
    if (Host* host = Host::current())
        host->setResult(result.str());
}

void MPxCommand::setResult(bool result)
{
    // The MString is needed: a bare literal would convert to bool before MString, and this
    // overload would call itself without end.
    setResult(MString(result ? "1" : "0"));
}

void MPxCommand::setResult(int result)
{
    setResult(MString(std::to_string(result)));
}

void MPxCommand::clearResult()
{
    setResult(MString());
}

void MPxCommand::displayError(const MString& text)
{
    MGlobal::displayError(text);
}

void MPxCommand::displayInfo(const MString& text)
{
    MGlobal::displayInfo(text);
}

MStatus MGlobal::executeCommand(const MString& command, bool, bool)
{
    Host* host = Host::current();
    return host ? host->executePluginMel(command.str(), nullptr) : MStatus::kFailure;
}

// On failure `result` is still overwritten, with whatever text the run left, or an empty string
// when there is no host.
MStatus MGlobal::executeCommand(const MString& command, MString& result, bool, bool)
{
    Host* host = Host::current();
    std::string text;
    const MStatus status =
        host ? host->executePluginMel(command.str(), &text) : MStatus(MStatus::kFailure);
    result = text;
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, int& result, bool, bool)
{
    MString text;
    const MStatus status = executeCommand(command, text);
    // "12" gives 12, while empty or non-numeric text gives 0, so only the status tells a failure
    // from a real 0.
    result = std::atoi(text.asChar());
    return status;
}

MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool, bool)
{
    MString text;
    const MStatus status = executeCommand(command, text);
    // The old entries go even when the command failed. The text is then split at white space: "a
    // b" gives two entries, and empty text gives none.
    result.clear();
    std::istringstream names(text.str());
    for (std::string name; names >> name;)
        result.append(MString(name));
    return status;
}

void MGlobal::displayInfo(const MString& text)
{
    // Without a host the message is dropped, unlike in MStatus::perror.
    if (Host* host = Host::current())
        host->writeEditor("// Info: " + text.str());
}

void MGlobal::displayWarning(const MString& text)
{
    if (Host* host = Host::current())
        host->writeEditor("// Warning: " + text.str());
}

void MGlobal::displayError(const MString& text)
{
    if (Host* host = Host::current())
        host->writeEditor("// Error: " + text.str());
}

bool MGlobal::isYAxisUp()
{
    Host* host = Host::current();
    return !host || host->yAxisUp();
}

MStatus MGlobal::selectByName(const MString& name, ListAdjustment adjustment)
{
    Host* host = Host::current();
    // The name is looked up before the list is cleared, so an unknown name leaves the selection as
    // it was.
    if (!host || !host->findNode(name.str()))
        return MStatus::kFailure;
    if (adjustment == kReplaceList)
        host->selection().clear();
    host->selection().push_back(name.str());
    return MStatus::kSuccess;
}

MCallbackId MEventMessage::addEventCallback(const MString& event, Function function,
                                            void* clientData, MStatus* status)
{
    Host* host = Host::current();
    const unsigned id = host ? host->addCallback(event.str(), function, clientData) : 0;
    // Id 0 stands for no host, an event other than "quitApplication" or a null function, and is
    // reported as a failure.
    if (status)
        *status = id ? MStatus::kSuccess : MStatus::kFailure;
    return id;
}

MStatus MMessage::removeCallback(MCallbackId id)
{
    Host* host = Host::current();
    // An id that was never given out or is removed already gives kFailure.
    return host && host->removeCallback(id) ? MStatus::kSuccess : MStatus::kFailure;
}
