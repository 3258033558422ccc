// The seeded two-dimensional value noise that other plug-ins link: one
// square lattice (LatticeVNoise2D) and the average of it with a lattice
// turned by 45 degrees (VNoise2D), with gradients and a drifting form.
// Every function reads only the module's tables, built once at load.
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
