#include "tools/skybowl/raster/CubeRasteriser.h"

#include "image/PixelMap.h"
#include "math/VectorAxis.h"
#include "tools/skybowl/raster/CubeFrame.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
/// A face's dominant axis and the axes of its texel column and row, each
/// with the sign that the face's mapping gives it (x = 0, y = 1, z = 2).
struct FaceAxes
{
    int axis, axisSign;
    int column, columnSign;
    int row, rowSign;
};

// column = c + columnSign * s * D[column] / m, row = c + rowSign * s * D[row] / m.
constexpr FaceAxes kFaceAxes[CubeFrame::kFaces] = {
    {2, +1, 1, -1, 0, +1}, // up
    {2, -1, 1, -1, 0, -1}, // down
    {1, +1, 0, +1, 2, -1}, // front
    {1, -1, 0, -1, 2, -1}, // back
    {0, +1, 1, -1, 2, -1}, // right
    {0, -1, 1, +1, 2, -1}, // left
};

/// A focal distance beyond any view: a field of view of (almost) 0 gives
/// the centre texel everywhere instead of an infinite distance.
constexpr double kMaxFocal = 1 << 20;
/// Below this the walk's whole numbers are held exactly in doubles.
constexpr double kExactBound = double(int64_t(1) << 40);

/// The walk of one row: numerators of column and row, the denominator and
/// their increments per column, on the current face. They are whole numbers,
/// held in doubles while they stay below 2^40: sums are then exact, and a
/// quotient truncated is the integer quotient (its rounding error, below
/// 2^-43 where the texel index is small, is less than the 1 / wn its
/// distance from a whole number is at least), at the speed of a
/// floating-point division.
template <class Acc> struct RowWalk
{
    Acc un = 0, vn = 0, wn = 0;
    Acc du = 0, dv = 0, dw = 0;
    const PixelMap* face = nullptr;

    /// The set-up at the ray `dk` (scaled), stepping by `rk`; false when the
    /// ray has no extent along its face's axis.
    bool set_up(const CubeFrame& frame, const Vector3D& dk, const Vector3D& rk, Acc c, Acc s)
    {
        const int index = CubeRasteriser::face_of(dk);
        const FaceAxes& axes = kFaceAxes[index];
        face = frame.faces[index];
        const auto scaled = [](const Vector3D& v, int axis, int sign)
        { return Acc(sign) * Acc(std::trunc(AxisValue(v, axis))); };
        wn = scaled(dk, axes.axis, axes.axisSign);
        dw = scaled(rk, axes.axis, axes.axisSign);
        un = s * scaled(dk, axes.column, axes.columnSign) + c * wn;
        du = s * scaled(rk, axes.column, axes.columnSign) + c * dw;
        vn = s * scaled(dk, axes.row, axes.rowSign) + c * wn;
        dv = s * scaled(rk, axes.row, axes.rowSign) + c * dw;
        return wn != 0;
    }
};

struct View
{
    Vector3D forward, right, up; // F = f * d, r, u
    int halfWidth, halfHeight;
};

/// The rows from the bottom up; a row whose first set-up finds no ray ends
/// the rendering.
template <class Acc> void RenderRows(const CubeFrame& frame, PixelMap& target, const View& view)
{
    const int64_t width = frame.faces[0]->get_width();
    const Acc c = Acc(width / 2), s = c - 1;
    const Vector3D rk = double(CubeRasteriser::kScale) * view.right;
    for (int y = 1 - view.halfHeight; y <= view.halfHeight; ++y)
    {
        unsigned char* pixel = target.get_pixels_address(view.halfHeight - y);
        const Vector3D rowStart = view.forward + double(y) * view.up;
        const auto ray = [&](int x)
        { return double(CubeRasteriser::kScale) * (rowStart + double(x) * view.right); };
        RowWalk<Acc> walk;
        if (!walk.set_up(frame, ray(-view.halfWidth), rk, c, s))
            return;
        for (int x = -view.halfWidth; x < view.halfWidth; ++x, pixel += 3)
        {
            // A denominator that has run out, or a texel off the face, means
            // the ray has crossed onto another face: set up again here. A
            // set-up always lands on its face (|numerator part| <= wn).
            int64_t column = 0, row = 0;
            if (walk.wn <= 0 || uint64_t(column = int64_t(walk.un / walk.wn)) >= uint64_t(width) ||
                uint64_t(row = int64_t(walk.vn / walk.wn)) >= uint64_t(width))
            {
                if (!walk.set_up(frame, ray(x), rk, c, s))
                    break;
                column = int64_t(walk.un / walk.wn);
                row = int64_t(walk.vn / walk.wn);
            }
            const unsigned char* texel = walk.face->row_address(int(row)) + 4 * column;
            pixel[0] = texel[0];
            pixel[1] = texel[1];
            pixel[2] = texel[2];
            walk.un += walk.du;
            walk.vn += walk.dv;
            walk.wn += walk.dw;
        }
    }
}
} // namespace

Vector3D CubeRasteriser::direction(float yaw, float pitch)
{
    const float cosPitch = std::cos(pitch);
    return Vector3D(std::cos(yaw) * cosPitch, std::sin(yaw) * cosPitch, std::sin(pitch));
}

int CubeRasteriser::face_of(const Vector3D& d)
{
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (az >= ay && az >= ax)
        return d.z < 0 ? 1 : 0;
    if (ay >= ax)
        return d.y < 0 ? 3 : 2;
    return d.x < 0 ? 5 : 4;
}

int CubeRasteriser::focal_distance(int height, double fov)
{
    const float angle = float(fov);
    const double focal = double(height) / std::tan(double(angle) / 2);
    if (!(std::fabs(focal) < kMaxFocal))
        return int(std::signbit(focal) ? -kMaxFocal : kMaxFocal);
    return int(focal);
}

void CubeRasteriser::render(const CubeFrame& frame, PixelMap& target, double yaw, double pitch,
                            double fov)
{
    if (!frame.is_complete() || target.get_format() != AbstractImage::RGB || !target.has_pixels())
        return;
    View view;
    view.halfWidth = target.get_width() / 2;
    view.halfHeight = target.get_height() / 2;
    const float yawF = float(yaw), pitchF = float(pitch);
    const Vector3D d = direction(yawF, pitchF);
    view.up = direction(yawF, pitchF + std::numbers::pi_v<float> / 2);
    view.right = d * view.up;
    view.forward = double(focal_distance(view.halfHeight, fov)) * d;

    // Sums in doubles while no numerator can reach 2^40: each ray component
    // is below f + w + h and moves by less than 1.001 a column.
    const double width = frame.faces[0]->get_width();
    const double bound =
        width * kScale *
        (std::fabs(view.forward.x) + std::fabs(view.forward.y) + std::fabs(view.forward.z) +
         view.halfWidth + view.halfHeight + 1 + 1.001 * target.get_width());
    if (bound < kExactBound)
        RenderRows<double>(frame, target, view);
    else
        RenderRows<int64_t>(frame, target, view);
}
