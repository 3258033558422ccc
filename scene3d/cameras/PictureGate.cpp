#include "scene3d/cameras/PictureGate.h"

#include <atomic>

namespace
{
std::atomic<PictureGate::Gate> g_gate{nullptr};
} // namespace

PictureGate::Gate PictureGate::Set(Gate gate)
{
    return g_gate.exchange(gate);
}

bool PictureGate::Pass(const char* target, bool (*write)(void*), void* data, GString& why)
{
    const Gate gate = g_gate.load();
    return gate ? gate(target, write, data, why) : write(data);
}
