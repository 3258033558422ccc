// A stand-in of the outside Spraymaker module, of our own: the spray
// generator's shapes that the cascade uses and nothing else. It is a
// scene object registered as "Spraymaker::WaterSprayGenerator" with the
// location operations of every scene object and four numbers: the width
// the cascade sets, and the horizontal speed, the vertical start speed and
// the gravity the tongue reads (the cascade sets the vertical start speed
// to 0). Its record: byte 0, the scene-object part, the four doubles.
#pragma once

#include "scene3d/G3D_Object.h"

#include <cstdint>

namespace Spraymaker
{
class WaterSprayGenerator : public G3D_Object
{
public:
    static constexpr uint8_t kRecordVersion = 0;

    WaterSprayGenerator();
    ~WaterSprayGenerator() override;

    void write(opstream& os) override;
    /// Refuses with the stream error a later version or numbers that are
    /// not finite.
    void read(ipstream& is) override;

    double width = 100.0;
    double horizontal_speed = 10.0;
    double vertical_start_speed = 0.0;
    double gravity = 10.0;

    G_DECLARE_META()
};
} // namespace Spraymaker
