// The seeded two-dimensional value noise that other plug-ins link: one
// square lattice (LatticeVNoise2D) and the average of it with a lattice
// turned by 45 degrees (VNoise2D), with gradients and a drifting form.
// Every function reads only the module's tables, built once at load.
//
// The seeded value noise `LatticeVNoise2D` / `VNoise2D` (its corners indexed from a 16-bit copy of
// the lattice holding only the bits the 8192-value index keeps, half the cache of the 32-bit
// lattice `ValueNoiseTables::lattice` reads, the next cell's row a step from the cell's; linked by
// the sky's noise clouds, the water plug-in and Patterna's own ripples; the imported-plants plug-in
// builds `CompoundMaterial`).
//
// The value noise reads three tables built once, by the first static initialiser of the module
// (before any meta-class is registered), from fixed seeds of the thread's generator: a 128 x 128
// lattice of integers, 8192 values in [0, 1) and the constant k = sqrt(2)/2. A corner's value is
// values[(lattice[cx mod 127][cy mod 127] + cx * seed + cy) & 0x1FFF], summed in unsigned 32-bit
// arithmetic; negative cells reduce to 0..126, and floor(x) becomes a cell by a conversion that
// saturates outside the 32-bit range. `VNoise2D` averages the lattice with one turned by 45 degrees
// (its gradient through the chain rule); its drifting form moves the two layers apart along y.
//
// A plug-in that links Patterna gets the tables built whichever loads first, since a linked
// plug-in's initialisers run before its user's. The module registers its classes in the order of
// its class table under their stored names ("MaterialsComposition", "Patterna0::RGBPhotometry",
// ...; type records keep the class names). Strings 64501 and 64502 are the library categories of
// the whole shader library (Bumping, Photometry/Reflection, Utility, Advanced Materials,
// Postprocess Utility Shaders and Underwater Media under Global Shaders, ...), naming shaders of
// the scene library and of other plug-ins too.
//
// Per-rendering data live in the renderer's local storage: the compound material's copies of a
// sample (of the sample's own class, one set per nesting level, made once per renderer) and the
// crack planes, remade when the texture's count, seed, size, width or origin differ from those they
// were made from. Photometries light in world coordinates, as `PhongPhotometricShader` does. Class
// constants pass by value where a reference would be bound (a bound one becomes a unique symbol,
// which keeps a module from unloading).
//
// `patterna_benchmarks` (least of five, on a loaded machine): the noise 1.5 to 2.1 x libnoise's
// value noise per lattice evaluation on one and on all threads; the cracks 0.85 to 1.2 x a plain
// loop over the same planes, 450 cracks costing 8 to 9.5 x 45; the compound material 0.7 to 0.8 x a
// loop on stack copies (goal 0.9; its copies of the sample stall on store forwarding).
#pragma once

#include "math/Vector2D.h"

#include <cstdint>

class LatticeVNoise2D
{
public:
    /// The noise at (x, y), in [0, 1). The seed picks a pattern; the
    /// smoothness blends linear (0) and cubic (1) weights.
    static double value(double x, double y, long seed, double smoothness);
    static Vector2D grad(double x, double y, long seed, double smoothness);
    static void get_value_and_grad(double x, double y, long seed, double& value, Vector2D& grad,
                                   double smoothness);
};

class VNoise2D
{
public:
    static double value(double x, double y, long seed, double smoothness);
    /// With respect to x and y.
    static Vector2D grad(double x, double y, long seed, double smoothness);
    static void get_value_and_grad(double x, double y, long seed, double& value, Vector2D& grad,
                                   double smoothness);
    /// The two layers drift apart along y by t; the gradient is with respect
    /// to x and y.
    static void get_value_and_grad(double t, double x, double y, long seed, double& value,
                                   Vector2D& grad, double smoothness);
    /// The drifting form's value alone.
    static double value(double t, double x, double y, long seed, double smoothness);

    /// sqrt(2) / 2, the turn of the second layer.
    static constexpr double K = 0.7071067811865476;
};

/// The tables the noise reads, built by the module before anything else.
class ValueNoiseTables
{
public:
    static constexpr int LatticeSize = 128;
    /// Cells repeat every 127 lattice entries; the last row and column are
    /// never read.
    static constexpr int LatticePeriod = 127;
    static constexpr int ValueCount = 8192;
    static constexpr long LatticeSeed = 9726083;
    static constexpr long ValueSeed = 8731469;

    /// Fills both tables from their seeds; leaves the calling thread's
    /// generator where the second fill leaves it.
    static void Build();
    static int32_t lattice(int row, int column);
    static double value(int index);
};
