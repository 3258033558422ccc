// A hook: a seam that a lower room declares and a higher room fills, for
// what the lower room may not include. One form serves every such seam:
// a pointer (the answers of an interface, a function, a maker, a window's
// entry) in each of a fixed number of slots, null until the higher room
// installs it (usually when its library loads).
//
//   class LineLandHooks : public GInstalledHook<LineLandHooks> {...};  // an interface
//   using ProjectFinderHook = GHook<CDocument* (*)(), struct ProjectFinderSeam>;
//   using ToolWindowHooks = GHook<ToolWindowEntry*, ToolWindowEntry, 8>; // a slot per window
//
//   ProjectFinderHook::Install(&FindProject);   // the higher room
//   if (auto find = ProjectFinderHook::Get())   // the lower room
//
// The tag tells apart seams of one pointer type. Installing answers the
// value it replaces, so that a test may put it back. A hook may be read
// on any thread while another installs it.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

template <class Value, class Tag = Value, std::size_t Slots = 1> class GHook
{
    static_assert(std::is_pointer_v<Value>, "a hook holds a pointer");

public:
    static constexpr std::size_t kSlots = Slots;

    /// Null until installed.
    static Value Get() { return s_values[0].load(std::memory_order_acquire); }
    /// Null until installed, and for a slot out of range.
    static Value Get(std::size_t slot)
    {
        return slot < Slots ? s_values[slot].load(std::memory_order_acquire) : nullptr;
    }
    /// Installs the value (null: none again); the one it replaces.
    static Value Install(Value value) { return s_values[0].exchange(value); }
    /// The same for a slot; nothing happens for a slot out of range.
    static Value Install(std::size_t slot, Value value)
    {
        return slot < Slots ? s_values[slot].exchange(value) : nullptr;
    }

private:
    static inline std::atomic<Value> s_values[Slots] = {};
};

/// An interface whose answers a higher room installs: the interface derives
/// from GInstalledHook<Interface>.
template <class Interface> using GInstalledHook = GHook<Interface*, Interface>;
