// The extension module the plant scripts import as PyPlantEngineCPP, and the
// plant random generator behind it and behind the parameter variation.
//
// - `PyPlantEngineCPP` — the module the scripts import (`distrib`, `distrib2`, `random`, `seed`,
//   `rndobj`, `initParams`, `progon3`), the plant random generator `PlantRandom` and the 15-bit
//   sample generator; .
#pragma once

#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"

#include <vector>

/// The plant random generator: state = (843314861 state + 453816693) mod 2^31,
/// each step yielding state / 2^31 in [0, 1).
class PlantRandom
{
public:
    explicit PlantRandom(int32_t state = 1) : m_state(state) {}
    int32_t state() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    /// One step; the value in [0, 1).
    double next();
    /// A uniform draw in [a, b).
    double uniform(double a, double b) { return a + next() * (b - a); }

private:
    int32_t m_state;
};

/// The engine-wide generator that `random` and `seed` use and the build
/// seeds with the plant's generation seed.
PlantRandom& enginePlantRandom();

/// The 15-bit generator behind `distrib` and `distrib2`, the same on every
/// system: x = x 214013 + 2531011, yielding (x >> 16) & 0x7FFF.
class SampleRandom
{
public:
    static constexpr int kMax = 32767;
    explicit SampleRandom(uint32_t seed) : m_state(seed) {}
    int next();

private:
    uint32_t m_state;
};

/// Evaluates a curve as the engine does (PE.Spline natively, anything else
/// by calling it); raises a VerifyException on failure.
using CurveEvaluator = float (*)(PyObject* curve, float x);

/// The samples of `distrib` (steps = 20, step 0.05) and of `distrib2`
/// (steps = 5 m, step 1 / (5 m)): `count` values distributed after |f| on
/// [0, 1]; quantiles (j + 0.5) / quantileBase when seed < 0, else drawn by
/// the 15-bit generator seeded with seed.
std::vector<float> samplePlantDistribution(PyObject* curve, CurveEvaluator evaluate, int count,
                                           int steps, float step, double quantileBase, int seed);

/// Solves the cyclic tridiagonal system C_i x_(i-1) + A_i x_i + B_i x_(i+1) =
/// D_i in single precision; n >= 2 and every list at least n long.
std::vector<float> solveCyclicTridiagonal(const std::vector<float>& A, const std::vector<float>& B,
                                          const std::vector<float>& C, const std::vector<float>& D);

/// Makes a fresh module object (registered with PyImport_AppendInittab, and
/// put in place again at every script run).
extern "C" PyObject* PyInit_PyPlantEngineCPP();

/// The error a module function raised while Python ran it: kept here, since
/// it cannot pass through the interpreter, and raised again by the engine
/// once the interpreter has returned. The Python error pending at that time
/// is kept with it.
struct PendingModuleError
{
    bool present = false;
    VerifyException exception{"", "", 0};
    PyObjectRef type, value, traceback;
};
PendingModuleError& pendingModuleError();
/// Drops a pending module error.
void clearPendingModuleError();
/// When a module function failed, restores its Python error and raises its
/// VerifyException.
void raisePendingModuleError();
