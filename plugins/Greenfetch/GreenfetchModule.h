// The imported plants module's handle, its engine folder and the use of the
// one plant engine by the module's objects.
//
// `plugins/Greenfetch/` holds the imported plants. Their core is the plant engine, a static library
// `GreenfetchPlantEngine` (`PlantEngine/`, position independent, linked into the tool
// `plantengine`, the engine's tests, the scripts' program `plantscripts` and `Greenfetch.mxm`,
// whose own tests reach the one engine through the module), which needs only MRV_BASE (its
// streams), MRV_PLATFORM (the confinement of its program) and Python.
#pragma once

#include "base/GString.h"
#include "platform/windef.h"

extern HINSTANCE g_hGreenfetchModule;

class GCriticalSection;

namespace greenfetch
{
/// The folder of this module's file followed by "Greenfetch"; empty when
/// the module's file name cannot be had.
GString EngineFolder();

/// The process-wide lock of plant builds: one thread at a time runs the
/// engine through the module's objects.
GCriticalSection& BuildLock();

/// Holds the build lock and the engine's lock (both nest) for a sequence
/// of engine calls.
class EngineUse
{
public:
    EngineUse();
    ~EngineUse();
    EngineUse(const EngineUse&) = delete;
    EngineUse& operator=(const EngineUse&) = delete;

    /// Whose plant the engine holds: the object that last loaded its block,
    /// or null when something else changed the engine since.
    static const void* Holder();
    static void SetHolder(const void* holder);

private:
    void* m_session; // the engine's session, kept out of this header
};
} // namespace greenfetch
