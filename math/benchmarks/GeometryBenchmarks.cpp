/*
 * Times single geometry operations: matrix product and inverse, a point transform, a ray against a
 * box, the rotation between two matrices, box visibility and the pixel of a point. Inputs are
 * built before each timing loop, so the loop holds little beyond the measured call, and
 * DoNotOptimize keeps the result from being thrown away. The two projection benchmarks take their
 * projector from Camera.
 */
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "math/Quaternion.h"

#include <benchmark/benchmark.h>

namespace
{
// Neither the last row nor the last column is 0, 0, 0, 1, so this matrix is not affine in either
// reading order.
const Matrix3D kGeneral(2, 1, 0, 1, 0, 3, 1, -2, 1, 0, 1, 4, 0.1, 0.2, -0.05, 1);
const Matrix3D kIsometry = Matrix3D::shift(Vector3D(1, 2, 3)) * Matrix3D::rot(Vector3D::Ez(), 0.5);

void MatrixProduct(benchmark::State& state)
{
    Matrix3D m = kGeneral;
    for (auto _ : state)
    {
        m = m * kGeneral;
        benchmark::DoNotOptimize(m);
        // Starting again from kGeneral gives every iteration the same factors and keeps the
        // entries from growing without bound.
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
    // The ray meets this box: it enters at x = 1 after t = 6, at (1, -1.44, 1.12), and leaves at x
    // = 3 after t = 8.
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
Projector Camera()
{
    Projector p;
    p.set_resolution(GPoint(640, 480), true);
    p.setCameraInfo(
        CameraParameters_Info(Vector3D(), Vector3D(0, 0, -1), Vector3D(0, 1, 0), 2.0f, 1.2f));
    return p;
}

// Box visibility: a box with its centre in view, one that is culled by
// the sphere test, and one beside the view whose faces are clipped.
void BoxVisibility(benchmark::State& state)
{
    Projector p = Camera();
    const GBox boxes[3] = {
        GBox(Vector3D(-0.5, -0.5, -5), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
        GBox(Vector3D(-0.5, -0.5, 5), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
        GBox(Vector3D(4.0, -0.5, -3), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1)),
    };
    // The benchmark argument picks the box: 0 is centred at (0, 0, -4.5), 1 at (0, 0, 5.5) and 2
    // at (4.5, 0, -2.5).
    const GBox& box = boxes[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(p.isBoxVisible(box));
}
BENCHMARK(BoxVisibility)->Arg(0)->Arg(1)->Arg(2);

void PixelOfPoint(benchmark::State& state)
{
    Projector p = Camera();
    Vector3D q(0.3, -0.2, -4);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.getPixel(q));
}
BENCHMARK(PixelOfPoint);
} // namespace
