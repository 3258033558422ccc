#include "plugins/Poserinput/PoserFrames.h"

#include "plugins/Poserinput/PoserModule.h"

#include <functional>

G_IMPLEMENT_META(PoserLinearInterpolator, GIOLinearInterpolator, &g_hPoserinputModule)
G_IMPLEMENT_META(PoserSplineInterpolator, GIOSplineInterpolator, &g_hPoserinputModule)
G_IMPLEMENT_META(PoserHermitSplineInterpolator, GIOSplineInterpolator, &g_hPoserinputModule)

namespace Poser
{
namespace
{
/// The raw form's bytes per entry (three doubles) and of its two counts.
constexpr unsigned long long kRawEntry = 24, kRawCounts = 8;
} // namespace

unsigned long long PoserAnimatableData::raw_size() const
{
    return (static_cast<unsigned long long>(vertices.size()) + normals.size()) * kRawEntry +
           kRawCounts;
}

void PoserAnimatableData::resize(size_t vertexCount, size_t normalCount)
{
    vertices.resize(vertexCount);
    normals.resize(normalCount);
}
} // namespace Poser

using Poser::PoserAnimatableData;

PoserAnimationTrack::PoserAnimationTrack() : GIOAnimationTrack(new GIOStepInterpolator, nullptr) {}

PoserAnimationTrack::~PoserAnimationTrack()
{
    remove_all_keys();
}

GIODataLocation* PoserAnimationTrack::save_data(void* record)
{
    if (!record)
        return nullptr;
    auto* location = new PoserDataLocation(this);
    location->memory =
        std::make_unique<PoserAnimatableData>(*static_cast<PoserAnimatableData*>(record));
    return location;
}

bool PoserAnimationTrack::load_data(GIODataLocation* location, void* record)
{
    auto* poser = dynamic_cast<PoserDataLocation*>(location);
    if (!poser || poser->get_track() != this || !record || !poser->memory)
        return false;
    *static_cast<PoserAnimatableData*>(record) = *poser->memory;
    return true;
}

namespace
{
using Key = GIOAnimatableParameter;

/// The record of a key read in place when its block holds it in memory,
/// else loaded into the scratch record; null when it has none.
const PoserAnimatableData* RecordOf(GIOAnimationTrack& track, Key* key,
                                    PoserAnimatableData& scratch)
{
    if (!key)
        return nullptr;
    auto* location = dynamic_cast<PoserDataLocation*>(key->get_location());
    if (location && location->memory)
        return location->memory.get();
    return track.load_data(key->get_location(), &scratch) ? &scratch : nullptr;
}

bool SameCounts(const PoserAnimatableData& a, const PoserAnimatableData& b)
{
    return a.vertices.size() == b.vertices.size() && a.normals.size() == b.normals.size();
}

/// The four keys' records (k0 and k3 null when absent), checked.
struct Records
{
    const PoserAnimatableData* r[4] = {};
};

bool Gather(GIOAnimationTrack& track, Key* const (&keys)[4], Records& out)
{
    static PoserAnimatableData scratch[4];
    for (int i = 0; i < 4; ++i)
    {
        out.r[i] = RecordOf(track, keys[i], scratch[i]);
        if (keys[i] && !out.r[i])
            return false;
    }
    if (!out.r[1] || !out.r[2])
        return false;
    for (int i : {0, 2, 3})
        if (out.r[i] && !SameCounts(*out.r[i], *out.r[1]))
            return false;
    return true;
}

/// A new block of the track whose entries are `rule(entries of the records
/// at index i, which list)`.
GIODataLocation* Blend(GIOAnimationTrack& track, const Records& records,
                       const std::function<Vector3D(const Vector3D* const (&p)[4])>& rule)
{
    auto* location = new PoserDataLocation(&track);
    location->memory = std::make_unique<PoserAnimatableData>();
    PoserAnimatableData& out = *location->memory;
    out.resize(records.r[1]->vertices.size(), records.r[1]->normals.size());
    using List = std::vector<Vector3D> PoserAnimatableData::*;
    for (List list : {&PoserAnimatableData::vertices, &PoserAnimatableData::normals})
        for (size_t i = 0; i < (out.*list).size(); ++i)
        {
            const Vector3D* p[4] = {};
            for (int k = 0; k < 4; ++k)
                p[k] = records.r[k] ? &(records.r[k]->*list)[i] : nullptr;
            (out.*list)[i] = rule(p);
        }
    return location;
}

/// The cubic Hermite form between p1 and p2 with tangents m1 and m2.
Vector3D Hermite(double u, const Vector3D& p1, const Vector3D& p2, const Vector3D& m1,
                 const Vector3D& m2)
{
    return p1 * ((1 - u) * (1 - u) * (2 * u + 1)) + p2 * (u * u * (3 - 2 * u)) +
           (m1 * (1 - u) - m2 * u) * (u * (1 - u));
}
} // namespace

GIODataLocation* PoserLinearInterpolator::interpolate_data(double t, GIOAnimationTrack& track,
                                                           Key* k1, Key* k2)
{
    Records records;
    if (!k1 || !k2 || !Gather(track, {nullptr, k1, k2, nullptr}, records))
        return nullptr;
    const double u = track.get_ease(t, *k1, *k2);
    return Blend(track, records,
                 [u](const Vector3D* const(&p)[4]) { return *p[1] * (1 - u) + *p[2] * u; });
}

GIODataLocation* PoserSplineInterpolator::interpolate_data(double t, GIOAnimationTrack& track,
                                                           Key* k0, Key* k1, Key* k2, Key* k3)
{
    Records records;
    if (!k1 || !k2 || !Gather(track, {k0, k1, k2, k3}, records))
        return nullptr;
    const double u = track.get_ease(t, *k1, *k2);
    const double f1 = double(k1->frame), f2 = double(k2->frame);
    const double before = k0 ? (f2 - f1) / (f2 - double(k0->frame)) : 0;
    const double after = k3 ? (f2 - f1) / (double(k3->frame) - f1) : 0;
    return Blend(track, records,
                 [=](const Vector3D* const(&p)[4])
                 {
                     const Vector3D chord = *p[2] - *p[1];
                     const Vector3D m1 = p[0] ? (*p[2] - *p[0]) * before : chord;
                     const Vector3D m2 = p[3] ? (*p[3] - *p[1]) * after : chord;
                     return Hermite(u, *p[1], *p[2], m1, m2);
                 });
}

GIODataLocation* PoserHermitSplineInterpolator::interpolate_data(double t, GIOAnimationTrack& track,
                                                                 Key* k0, Key* k1, Key* k2, Key* k3)
{
    Records records;
    if (!k1 || !k2 || !Gather(track, {k0, k1, k2, k3}, records))
        return nullptr;
    const double u = track.get_ease(t, *k1, *k2);
    TCB_Coefficients c, d;
    k1->get_coefficients(k0 ? k0->frame : k1->frame, k2->frame, c);
    k2->get_coefficients(k1->frame, k3 ? k3->frame : k2->frame, d);
    return Blend(track, records,
                 [=](const Vector3D* const(&p)[4])
                 {
                     const Vector3D chord = *p[2] - *p[1];
                     const Vector3D m1 =
                         p[0] ? (*p[1] - *p[0]) * c.outgoing_prev + chord * c.outgoing_next
                              : chord * c.outgoing_next;
                     const Vector3D m2 =
                         p[3] ? chord * d.incoming_prev + (*p[3] - *p[2]) * d.incoming_next
                              : chord * d.incoming_prev;
                     return Hermite(u, *p[1], *p[2], m1, m2);
                 });
}
