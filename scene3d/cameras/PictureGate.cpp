/*
 * Keeps two process-wide hooks, one that guards the writing of a picture and one that may postpone
 * it. With no hook installed, Pass writes at once and Defer answers false.
 */
#include "scene3d/cameras/PictureGate.h"

#include <atomic>

namespace
{
std::atomic<PictureGate::Gate> g_gate{nullptr};
std::atomic<PictureGate::Deferral> g_deferral{nullptr};
} // namespace

PictureGate::Gate PictureGate::Set(Gate gate)
{
    return g_gate.exchange(gate);
}

bool PictureGate::Pass(const char* target, bool (*write)(void*), void* data, GString& why)
{
    // Loaded once into a local, so a change by another thread can't turn it null between test and
    // call.
    const Gate gate = g_gate.load();
    return gate ? gate(target, write, data, why) : write(data);
}

PictureGate::Deferral PictureGate::SetDeferral(Deferral deferral)
{
    return g_deferral.exchange(deferral);
}

bool PictureGate::Deferring()
{
    return g_deferral.load() != nullptr;
}

bool PictureGate::Defer(Writing& writing)
{
    const Deferral deferral = g_deferral.load();
    return deferral && deferral(writing);
}
