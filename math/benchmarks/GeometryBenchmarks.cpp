#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/Quaternion.h"

#include <benchmark/benchmark.h>

namespace
{
const Matrix3D kGeneral(2, 1, 0, 1, 0, 3, 1, -2, 1, 0, 1, 4, 0.1, 0.2, -0.05, 1);
const Matrix3D kIsometry = Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::rot(Vector3D::Ez(), 0.5);

void MatrixProduct(benchmark::State& state)
{
    Matrix3D m = kGeneral;
    for (auto _ : state)
    {
        m = m * kGeneral;
        benchmark::DoNotOptimize(m);
        m = kGeneral;
    }
}
BENCHMARK(MatrixProduct);

void GeneralInverse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kGeneral.inversed());
}
BENCHMARK(GeneralInverse);

void IsometryInverse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kIsometry.inversed());
}
BENCHMARK(IsometryInverse);

void PointTransform(benchmark::State& state)
{
    Vector3D p(1, 2, 3);
    for (auto _ : state)
    {
        p = kGeneral * p;
        benchmark::DoNotOptimize(p);
        p = Vector3D(1, 2, 3);
    }
}
BENCHMARK(PointTransform);

void BoxRayIntersection(benchmark::State& state)
{
    GBox box(Vector3D(1, -2, 0.5), Vector3D(2, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 3));
    Vector3D a, b;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            box.intersect(Vector3D(-5, -1.5, 1), Vector3D(1, 0.01, 0.02), a, b));
}
BENCHMARK(BoxRayIntersection);

void RotationBetweenMatrices(benchmark::State& state)
{
    Matrix3D r1 = Matrix3D::rot(Vector3D(1, 2, 3), 0.4), r2 = Matrix3D::rot(Vector3D(-1, 0, 2), 2);
    Vector3D axis;
    double angle;
    for (auto _ : state)
    {
        Matrix3D::rot(r1, r2, axis, angle);
        benchmark::DoNotOptimize(angle);
    }
}
BENCHMARK(RotationBetweenMatrices);
} // namespace

BENCHMARK_MAIN();
