// Fuzz target of the water plug-in's records: the first byte chooses a
// linear or a cubic shore spline or an object record (a river, a
// perturbation set, a river modifier, a wave or foam shader), the rest is its
// record. A spline read is evaluated along its length, written again, and
// must read back to the same bytes; an object read is written again and
// must read back.
#include "base/Check.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "fuzz/FuzzSupport.h"
#include "plugins/Vevuz/FoamShader.h"
#include "plugins/Vevuz/RiverFoamShader.h"
#include "plugins/Vevuz/RiverPerturbations.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/Splines.h"
#include "plugins/Vevuz/SurfOnRiverSurface.h"
#include "plugins/Vevuz/SurfOnSea.h"
#include "plugins/Vevuz/SwimmingObject.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaveShaders.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The bytes a spline writes are the measure of equality here: two splines count as the same when
// their written records match, so no field has to be compared by hand.
std::string Written(CommonSpline& spline)
{
    ompstream os;
    spline.write(os);
    // The length is passed explicitly so that zero bytes inside the record do not cut it short,
    // and the bytes are copied because the stream ends with this call.
    return std::string(os.buffer(), size_t(os.length()));
}

// The object written as a record and read again.
GStreamable* ReadBack(GStreamable* object)
{
    ompstream os;
    os.writeStreamablePointer(object, true);
    // The record is read straight out of the first stream's buffer, so that stream has to stay
    // alive until the read is done.
    impstream again(os.buffer(), os.length());
    // The result is a second object, separate from the one passed in; the caller releases it with
    // GStreamable::destroy.
    return again.readPointer();
}

// A river arrives as an object record (its CRC made right first, so that
// the reader sees the damaged content); one read is written and read again.
int ReadRiver(const uint8_t* data, size_t size)
{
    GStreamable* object = fuzz::ReadResealedObject(data, size);
    if (!object)
        return 0;
    // The class tests that follow are separate ifs, not an else chain, and an object that matches
    // none of them is just destroyed at the end. Each branch makes its own copy and releases it.
    if (auto* set = g_cast<RiverPerturbations>(object))
    {
        GStreamable* back = ReadBack(set);
        auto* copy = g_cast<RiverPerturbations>(back);
        // The cast gives null when the record came back as another class, so this check has to
        // precede every use of the copy.
        MRV_CHECK(copy);
        MRV_CHECK_EQ(copy->get_what_from(), set->get_what_from());
        // Compared with 0 and not with the original's value: the copy must have reflections off
        // whatever the first object holds.
        MRV_CHECK_EQ(copy->get_enable_reflections(), 0);
        MRV_CHECK_EQ(copy->get_objects().getCount(), set->get_objects().getCount());
        GStreamable::destroy(back);
    }
    if (auto* modifier = g_cast<RiverSurfaceModifier>(object))
    {
        GStreamable* back = ReadBack(modifier);
        auto* copy = g_cast<RiverSurfaceModifier>(back);
        MRV_CHECK(copy);
        MRV_CHECK_EQ(copy->get_mesh_factor(), modifier->get_mesh_factor());
        // The general modifier is narrowed to its kinds, for original and copy alike. A null copy
        // pointer matters only where the original is of that kind, so it is checked inside each
        // branch.
        auto* surf = g_cast<SurfOnRiverSurface>(modifier);
        auto* surfCopy = g_cast<SurfOnRiverSurface>(back);
        auto* wake = g_cast<WakeTraceOnRiver>(modifier);
        auto* wakeCopy = g_cast<WakeTraceOnRiver>(back);
        if (wake)
        {
            MRV_CHECK(wakeCopy);
            MRV_CHECK_EQ(wakeCopy->get_every_nth(), wake->get_every_nth());
            // Equality alone would let a bad value through if both objects shared it, so the lower
            // bounds are checked as well.
            MRV_CHECK_GE(wakeCopy->get_every_nth(), 1);
            MRV_CHECK_GE(wakeCopy->get_generation_period(), 1);
            MRV_CHECK_EQ(wakeCopy->get_wave_speed(), wake->get_wave_speed());
        }
        if (surf)
        {
            MRV_CHECK(surfCopy);
            MRV_CHECK_EQ(surfCopy->get_garm_number(), surf->get_garm_number());
            MRV_CHECK_EQ(surfCopy->get_wave_length(), surf->get_wave_length());
        }
        auto* sea = g_cast<SurfOnSea>(modifier);
        auto* seaCopy = g_cast<SurfOnSea>(back);
        if (sea)
        {
            MRV_CHECK(seaCopy);
            MRV_CHECK_EQ(seaCopy->harmonics, sea->harmonics);
            MRV_CHECK_GE(seaCopy->harmonics, 0);
            MRV_CHECK_EQ(seaCopy->manager().droplets_per_emission,
                         sea->manager().droplets_per_emission);
            // Droplets are not expected to travel with the record: a copy starts with none, while
            // the emission setting must survive.
            MRV_CHECK(seaCopy->manager().droplets().empty());
        }
        GStreamable::destroy(back);
    }
    if (auto* wave = g_cast<GeneralWaveShader>(object))
    {
        GStreamable* back = ReadBack(wave);
        auto* copy = g_cast<GeneralWaveShader>(back);
        MRV_CHECK(copy);
        // The cast would also accept a different class derived from the same base, so the exact
        // class is compared too.
        MRV_CHECK_EQ(copy->getMetaClass(), wave->getMetaClass());
        MRV_CHECK_EQ(copy->getType(), wave->getType());
        MRV_CHECK_EQ(copy->getCount(), wave->getCount());
        GStreamable::destroy(back);
    }
    if (auto* foam = g_cast<RiverFoamShader>(object))
    {
        GStreamable* back = ReadBack(foam);
        auto* copy = g_cast<RiverFoamShader>(back);
        MRV_CHECK(copy);
        MRV_CHECK_EQ(copy->getMixingDepth(), foam->getMixingDepth());
        MRV_CHECK_EQ(copy->get_ignore_all(), foam->get_ignore_all());
        MRV_CHECK_EQ(copy->getType(), foam->getType());
        GStreamable::destroy(back);
    }
    if (auto* foam = g_cast<FoamShader>(object))
    {
        GStreamable* back = ReadBack(foam);
        auto* copy = g_cast<FoamShader>(back);
        MRV_CHECK(copy);
        MRV_CHECK_EQ(copy->get_foam_style(), foam->get_foam_style());
        MRV_CHECK_EQ(copy->get_additional_foam(), foam->get_additional_foam());
        // The three sub-shaders only have to exist in the copy; their contents are not compared.
        MRV_CHECK(copy->get_phong());
        MRV_CHECK(copy->get_texture_shader());
        MRV_CHECK(copy->get_const_color_shader());
        GStreamable::destroy(back);
    }
    if (auto* swimming = g_cast<SwimmingObject>(object))
    {
        GStreamable* back = ReadBack(swimming);
        auto* copy = g_cast<SwimmingObject>(back);
        MRV_CHECK(copy);
        MRV_CHECK_EQ(copy->sway_period, swimming->sway_period);
        MRV_CHECK_GE(copy->sway_period, SwimmingObject::kMinSwayPeriod);
        MRV_CHECK_EQ(copy->animation_type, swimming->animation_type);
        MRV_CHECK_EQ(copy->final_frame, swimming->final_frame);
        GStreamable::destroy(back);
    }
    if (RiverSurface* river = g_cast<RiverSurface>(object))
    {
        GStreamable* back = ReadBack(river);
        RiverSurface* copy = g_cast<RiverSurface>(back);
        MRV_CHECK(copy);
        MRV_CHECK_EQ(copy->get_max_speed(), river->get_max_speed());
        MRV_CHECK_EQ(copy->get_river_mesh_step(), river->get_river_mesh_step());
        GStreamable::destroy(back);
    }
    // The typed pointers above all refer to this one object, so it is released once, after the
    // last of them is used.
    GStreamable::destroy(object);
    return 0;
}

std::unique_ptr<LinearSpline> Make(bool cubic)
{
    if (cubic)
        return std::make_unique<CubicSpline>();
    return std::make_unique<LinearSpline>();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Bit 1 is tested first and overrides bit 0: 0 gives a linear spline, 1 a cubic one, 2 and 3
    // an object record. Higher bits are ignored, so 4 is linear again.
    if (data[0] & 2)
        return ReadRiver(data + 1, size - 1);
    const bool cubic = data[0] & 1;
    std::unique_ptr<LinearSpline> spline = Make(cubic);
    impstream in(data + 1, long(size - 1));
    try
    {
        spline->read(in);
    }
    catch (const GException&)
    {
        // Refusing damaged bytes is a normal outcome; an exception of another type is not caught
        // and ends the run.
        return 0;
    }
    int hint = 0;
    // Seventeen positions from 0 to 1 with both ends included, for example i = 4 gives 0.25. The
    // same hint variable is handed to each call.
    for (int i = 0; i <= 16; ++i)
        spline->interpolate(i / 16.0, hint);
    if (cubic)
    {
        // The downcast holds because the same flag made Make build a CubicSpline.
        auto& c = static_cast<CubicSpline&>(*spline);
        c.normal(0.5);
        c.binormal(0.25);
    }
    const std::string first = Written(*spline);
    // The second spline must be of the same kind as the first, since the kind is not taken from
    // the written bytes but from the flag.
    std::unique_ptr<LinearSpline> back = Make(cubic);
    impstream again(first.data(), long(first.size()));
    // This read stands outside the try block on purpose: bytes the spline wrote itself must be
    // accepted, and a refusal here escapes as a failure.
    back->read(again);
    // Two writings are compared, not a writing with the input, so bytes left over after the
    // input's record do not count.
    MRV_CHECK(Written(*back) == first);
    return 0;
}
