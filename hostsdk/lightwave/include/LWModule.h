// The module a LightWave plug-in exports, its servers and how Layout
// activates them. A module imports nothing of Layout: every service is
// fetched by name through the global-access function an activation gets.
#pragma once

#include <cstdint>

/// Layout's 32-bit identifier of an item, point or polygon; 0 is none.
using LWItemID = std::uint32_t;
using LWPointID = std::uint32_t;
using LWPolygonID = std::uint32_t;

/// A service by its name; null when Layout has none of that name.
using LWGlobalFunc = void* (*)(const char* serviceName, int use);
/// A server's activation: the interface version, the services, the local
/// record of its class and the server's own data. 0 when done.
using LWActivateFunc = int (*)(int version, LWGlobalFunc global, void* local, void* serverData);

/// The activation's answers.
enum LWActivateResult : int
{
    kLWActivateOk = 0,
    kLWActivateBadVersion = 1,
    kLWActivateBadGlobal = 2,
};

/// One server of a module; a table ends with a record of nulls.
struct LWServerRecord
{
    const char* className;
    const char* serverName;
    LWActivateFunc activate;
    void* tags;
};

/// What the module exports as "_mod_descrip".
struct LWModuleDescriptor
{
    std::uint32_t synchronisation;
    std::uint32_t systemVersion;
    std::uint32_t machine;
    void* (*startup)();
    void (*shutdown)(void* moduleData);
    const LWServerRecord* servers;
};

constexpr std::uint32_t kLWModuleSynchronisation = 0x04121994;
constexpr std::uint32_t kLWModuleSystemVersion = 3;
constexpr std::uint32_t kLWModuleMachine = 0x300;
constexpr const char* kLWModuleDescriptorName = "_mod_descrip";

/// The generic server's class and the interface version it is given.
constexpr const char* kLWLayoutGenericClass = "LayoutGeneric";
constexpr int kLWLayoutGenericVersion = 4;

/// The local record of a generic server: its command function evaluates a
/// Layout command text; non-zero when Layout accepted it.
struct LWLayoutGeneric
{
    void* data;
    int (*evaluate)(void* data, const char* command);
};
