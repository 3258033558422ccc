// The requests through which the reader thread reads and changes
// LightWave: each runs its worker on LightWave's thread and reads the
// record's results.
#include "hostlink/lightwave/SceneChanges.h"

#include <algorithm>

namespace lwlink
{
namespace
{
// Wraps numbered requests in plain functions: the first callable fills the pending record, the
// worker for the code runs, and the second copies results into a local that is returned. The
// callables hold references to those locals, so both must be done before RunRequest returns.
void Ask(std::int32_t code)
{
    RunRequest(code, [](PendingRequest&) {});
}

LWItemID Find(std::int32_t code, const std::string& name, std::int32_t kind)
{
    LWItemID item = 0;
    RunRequest(
        code,
        [&](PendingRequest& p)
        {
            // The item is cleared as well, so the answer does not depend on what the record held
            // before.
            p.itemName = name;
            p.itemKind = kind;
            p.item = 0;
        },
        [&](PendingRequest& p) { item = p.item; });
    return item;
}
} // namespace

PreviewSettings RefreshSceneSettings()
{
    PreviewSettings s;
    RunRequest(
        1, [](PendingRequest&) {},
        [&](PendingRequest& p)
        {
            // Filled by position, so this order must follow the fields of PreviewSettings.
            s = {p.framesPerSecond, p.firstFrame,    p.previewLastFrame,
                 p.previewStep,     p.renderOptions, p.antialiasing};
        });
    // A step below 1 would never end a frame loop.
    s.step = std::max(1, s.step);
    return s;
}

std::array<double, 2> ReadCurrentTime()
{
    std::array<double, 2> now{};
    RunRequest(
        2, [](PendingRequest&) {},
        [&](PendingRequest& p) {
            // The time comes first, then the frame rate; callers tell them apart only by index.
            now = {p.time, p.framesPerSecond};
        });
    return now;
}

void ApplyABufferAccess()
{
    Ask(3);
}

void ApplyImageBufferAccess()
{
    Ask(4);
}

void ApplyShadowVolume()
{
    Ask(5);
}

std::pair<std::int32_t, double> ReadLightCone(double time, LWItemID light)
{
    std::pair<std::int32_t, double> cone{};
    RunRequest(
        9,
        [&](PendingRequest& p)
        {
            p.time = time;
            p.item = light;
        },
        [&](PendingRequest& p) {
            // `coneRadius` is the half-angle in radians that SetUpHostShadows doubles.
            cone = {p.lightType, p.coneRadius};
        });
    return cone;
}

LWItemID FindItemByName(const std::string& name)
{
    return Find(13, name, 0);
}

LWItemID FindItemOfKindByName(const std::string& name, std::int32_t kind)
{
    return Find(14, name, kind);
}
} // namespace lwlink
