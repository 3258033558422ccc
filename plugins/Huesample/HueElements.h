// Colour corrections as atmosphere filters of the A-buffer: a gamma table
// and a hue, saturation and value correction. The post filters own them,
// apply them to finished pictures themselves, and let the A-buffer apply
// them to its samples.
#pragma once

#include "render/ABE.h"

class GammaShadik : public ABE_Kind<GammaShadik, ABF>
{
public:
    static constexpr GClassID ClassID{0x48756531, 0x47616D61};
    static constexpr unsigned PackedSize = 8;

    /// Gamma 1: the identity table.
    GammaShadik();
    explicit GammaShadik(GClassID id);

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    /// The gamma (a double); the table is rebuilt from it.
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    /// Each channel through the table.
    void modify(FilterLocalParameters& params) const override;

    /// table[v] = 255 (v / 255)^(1 / gamma), rounded; gamma 0 (or below)
    /// keeps only full white.
    void construct_table();

    double gamma = 1.0;
    unsigned char table[256];
};

class Huesample : public ABE_Kind<Huesample, ABF>
{
public:
    static constexpr GClassID ClassID{0x48756532, 0x48535643};
    static constexpr unsigned PackedSize = 24;
    /// The coefficients' range.
    static constexpr double MinCoefficient = 0.0;
    static constexpr double MaxCoefficient = 255.0;

    Huesample() = default;
    explicit Huesample(GClassID id);

    ABE* clone(FixedAlloc::PoolManagerRegistry* registry, ABS_C* body) const override;
    /// The three coefficients (doubles).
    unsigned SizeOf() const override;
    int Pack(char* out) const override;
    int Unpack(char* in, ABS_C* body) override;
    void modify(FilterLocalParameters& params) const override;

    /// Hue turned by the factor (of the full circle), saturation and value
    /// multiplied; (1, 1, 1) changes nothing.
    RGB_Color HSVCorrect(const RGB_Color& c) const;
    GFColor HSVCorrect(const GFColor& c) const;

    /// Each kept within [MinCoefficient, MaxCoefficient].
    void set_H(double h);
    void set_S(double s);
    void set_V(double v);
    bool identity() const { return m_H == 1.0 && m_S == 1.0 && m_V == 1.0; }

    double m_H = 1.0;
    double m_S = 1.0;
    double m_V = 1.0;
};
