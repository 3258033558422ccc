// Fixtures of the scattering plug-in's tests: a flat grid, regions, lines,
// and a generator that hands out seedlings whose conditions always hold
// and counts its steps.
#pragma once

#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/ObjectSeedling.h"
#include "scene3d/terrain/Seedling.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace scatterertest
{
/// A flat grid over 100 x 100 units from the origin: parameter = x / 100.
inline std::unique_ptr<ProjectableMesh> FlatGrid()
{
    return std::make_unique<ProjectableMesh>(2, 2, 0.0f, 0.0f, 100.0f, 100.0f);
}

inline Polyangle* RegionOf(std::initializer_list<Vector2D> points)
{
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p : points)
        region->add_point_data(p);
    return region;
}

/// A skeleton line through the points (mesh coordinates: it stands at
/// the origin as the grid does).
inline GOwned<ProjectableBrokenLine3D> LineThrough(std::initializer_list<Vector3D> points)
{
    GOwned<ProjectableBrokenLine3D> line(new ProjectableBrokenLine3D);
    for (const Vector3D& p : points)
        line->insert_last(p);
    return line;
}

/// A seedling that shows an object and whose conditions hold.
class ShownSeedling : public ObjectSeedling
{
public:
    unsigned char check_conditions() override { return 1; }
};

/// Hands out shown or plain seedlings and counts its steps.
class CountingGenerator : public SeedlingGenerator
{
public:
    explicit CountingGenerator(bool shown, int* steps = nullptr) : m_shown(shown), m_steps(steps) {}
    Seedling* current() override
    {
        if (m_shown)
            return new ShownSeedling;
        return new Seedling;
    }
    void do_next() override
    {
        if (m_steps)
            ++*m_steps;
    }

private:
    bool m_shown;
    int* m_steps;
};

/// The generator's sequence written out: each state steps
/// x' = (843314861 x + 453816693) mod 2^31 and reads as
/// min + x / 2^31 (max - min).
struct WrittenStream
{
    uint32_t state;
    double min = 0, max = 1;
    double value() const { return min + double(state) / 2147483648.0 * (max - min); }
    void next() { state = uint32_t((843314861ull * state + 453816693ull) % 2147483648ull); }
};
} // namespace scatterertest
