// The cascade at a river's end. SimpleCascade is the modifier of a
// waterfall or a spray generator: it holds the river and places its owner
// at the river's spillway, turned downstream and as wide as the end.
// RiverTail is the modifier of the river: it bends the river's last rows
// into the path of the falling water (ballistic with air drag for a
// waterfall, free fall for a spray generator), the "tongue".
//
// Records: the cascade writes byte 0, the modifier part, the centre offset
// and the river; the tail writes byte 2, the river modifier's part, the
// tongue length and references to the river, the spray generator and the
// waterfall (version 0 has a plain modifier part, versions 0 and 1 no
// waterfall).
//
// The cascade at a river's end: `SimpleCascade` (an `ExternalObjectModifier` offered for waterfalls
// and spray generators; `locate_waterfall` sets its owner at the spillway across the end by the
// centre offset -1 ... 1, heading downstream whichever bank comes first, a waterfall 0.95 of the
// end wide with its gravity arrow straight down and marked for rebuilding, a spray generator a
// fifth of the width at 0.95 with no vertical start; without a river the warning of string 1 and
// nothing moves; record byte 0, the modifier part, the offset, the river) and `RiverTail` (a
// `RiverSurfaceModifier` that bends the river's last rows into the falling water: pushed downstream
// by t^2 of each column's tongue extent, with the profile 4s(1-s) for a spray, dropped beyond the
// edge ballistically for a spray and with linear drag for a waterfall, the ballistic drop below a
// drag of 1e-12 and the overshoot held below v/k so every vertex stays finite; nothing for a speed,
// width or length below 1e-12; record byte 2, versions 0 and 1 read without a waterfall, later
// versions and lengths outside 0 ... 1 refused).
#pragma once

#include "plugins/Vevuz/RiverSurfaceModifier.h"

#include "base/GObject.h"
#include "math/Matrix3D.h"
#include "scene3d/ExternalObjectModifier.h"

#include <cstdint>

class RiverSurface;
class WaterFall2;
namespace Spraymaker
{
class WaterSprayGenerator;
}

class SimpleCascade : public ExternalObjectModifier
{
public:
    static constexpr uint8_t kRecordVersion = 0;
    /// A waterfall is as wide as 0.95 of the river's end, a spray
    /// generator a fifth of the width just before it.
    static constexpr double kWaterfallWidthShare = 0.95;
    static constexpr double kSprayWidthShare = 0.2;
    static constexpr double kSprayWidthAt = 0.95;

    SimpleCascade();
    ~SimpleCascade() override;

    /// Offered for spray generators and waterfalls only (looked up by name).
    int need_attach(const GMetaClass& objectClass) override;
    /// Checks the river and links the owner: false with a warning without a
    /// river, silently for a river that cannot be built or an owner of
    /// another kind.
    bool bind_objects();
    /// Binds, then sets the owner at the river's end; false when binding
    /// fails, and nothing moves.
    bool locate_waterfall();

    /// The downstream direction of the river's end mapped by m (as a
    /// direction), and the spillway point at the centre offset mapped by m.
    Vector3D downstream(const Matrix3D& m) const;
    Vector3D spillway(const Matrix3D& m) const;

    void write(opstream& os) override;
    /// Refuses with the stream error a later version or an offset that is
    /// not within -1 ... 1.
    void read(ipstream& is) override;

    TGPointer<RiverSurface> river;
    TGPointer<Spraymaker::WaterSprayGenerator> spray_generator;
    TGPointer<WaterFall2> waterfall;
    /// Across the river's end: -1 one bank, +1 the other.
    double centre_offset = 0.0;
    /// The page's values between edits; never stored.
    bool make_tongue = true;
    double tongue_length = 0.5;

    G_DECLARE_META()

private:
    void locate_spray(Spraymaker::WaterSprayGenerator& spray, RiverSurface& r);
    void locate_fall(WaterFall2& fall, RiverSurface& r);
    /// The widths of the linked objects from the river's end.
    void set_widths(RiverSurface& r);
};

class RiverTail : public RiverSurfaceModifier
{
public:
    static constexpr uint8_t kRecordVersion = 2;
    /// Speeds, widths and lengths below this leave the river unchanged.
    static constexpr double kLeast = 1e-12;

    RiverTail();
    ~RiverTail() override;

    /// Takes the owner as its river; true when it is a river that can be
    /// built and a falling object is linked.
    int valid() override;
    /// Bends the tongue rows of the river's grid.
    void do_apply() override;

    /// The drop of a particle leaving horizontally at speed v under
    /// gravity g with linear air drag k, once it is e beyond the edge; the
    /// ballistic drop below a drag of kLeast, and e held below v / k.
    static double WaterfallDrop(double e, double v, double k, double g);
    /// The same without drag, at horizontal speed h and vertical start
    /// speed v.
    static double SprayDrop(double e, double h, double v, double g);

    void write(opstream& os) override;
    /// Refuses with the stream error a later version or a length that is
    /// not within 0 ... 1.
    void read(ipstream& is) override;

    TGPointer<Spraymaker::WaterSprayGenerator> spray_generator;
    TGPointer<WaterFall2> waterfall;
    /// The tongue's length as a share of the river's end width over its
    /// mean length, 0 ... 1.
    double tongue_length = 0.0;

    G_DECLARE_META()

private:
    /// Bends the rows from the first tongue row on; profile: a lateral
    /// profile (spray) or none, drop: the height beyond the edge.
    template <class Drop> void bend(bool profile, const Drop& drop);
};
