// The haze of HazeHolder as an atmosphere filter of the A-buffer: each
// sample gets the haze between the eye and its point. Its owners keep its
// parameters equal to theirs and switch it.
#pragma once

#include "plugins/Hazesample/HazeHolder.h"

class Hazesample : public HazeHolder, public ABE_Kind<Hazesample, ABF>
{
public:
    /// Bytes of the packed form.
    static constexpr unsigned PackedSize = 69;
    static constexpr GClassID ClassID{0x2A981293, 0x663F5A91};

    Hazesample() = default;
    /// The class's prototype.
    explicit Hazesample(GClassID id);
    Hazesample(const Hazesample&) = default;
    Hazesample& operator=(const Hazesample&) = default;
    ~Hazesample() override;

    /// A disabled copy of the parameters.
    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    void modify(FilterLocalParameters& params) const override;
};
