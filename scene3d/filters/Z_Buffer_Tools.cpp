/*
 * Two separate colour operations on a finished depth-buffer picture. The smoothing pass compares
 * each inner pixel with its eight neighbours and rewrites colours in the buffer itself, working
 * from its arguments and not from the static settings. The motion blur only reads the buffer: it
 * steps the shared movie controller one frame back and one ahead to sample the camera, sets it
 * back, and then averages colours along each pixel's path into a new picture.
 */
#include "scene3d/filters/Z_Buffer_Tools.h"

#include "animation/MovieController.h"
#include "image/GTools.h"
#include "image/PixelMapTools.h"
#include "math/Projector.h"
#include "render/Z_Buffer.h"

#include <cmath>

float Z_Buffer_Tools::SmoothingDeltaDepth = 1.0f;
float Z_Buffer_Tools::SmoothingEffectPower = 0.5f;
float Z_Buffer_Tools::SmoothingBlurring = 0.1f;
float Z_Buffer_Tools::SmoothingStartDepth = 150.0f;

void Z_Buffer_Tools::SmoothBoundaries(Z_Buffer& z, float delta_depth, float effect_power,
                                      float blurring, float start_depth)
{
    const long width = z.get_width(), height = z.get_height();
    for (long i = 1; i + 1 < width; ++i)
        for (long j = 1; j + 1 < height; ++j)
        {
            // A neighbour counts as far only when it lies more than delta_depth behind this pixel,
            // so the centre never counts itself when the step is positive.
            const float T = z.GetDepth(i, j) + delta_depth;
            // Grows with depth from near 0 towards 1: with start_depth 150, T = 150 gives about
            // 0.5. The 0.001 keeps the divisor above zero when T and start_depth are both 0.
            const float w = T / (T + start_depth + 0.001f);
            GFColor sum(0, 0, 0);
            int count = 0;
            for (long a = i - 1; a <= i + 1; ++a)
                for (long b = j - 1; b <= j + 1; ++b)
                    if (z.GetDepth(a, b) > T)
                    {
                        sum = sum + z.GetGFColor(a, b);
                        ++count;
                    }
            if (count == 0)
                continue;
            const GFColor own = z.GetGFColor(i, j);
            const GFColor mean = (own + sum) * (1.0f / float(count + 1));
            const float v = w * effect_power;
            const GFColor now = own * (1.0f - v) + mean * v;
            z.SetGFColor(i, j, now);
            const float D = w * blurring;
            // The far neighbours change too, so the hard step softens from both sides. Depths are
            // not written, so this test picks the same neighbours as the first loop.
            for (long a = i - 1; a <= i + 1; ++a)
                for (long b = j - 1; b <= j + 1; ++b)
                    if (z.GetDepth(a, b) > T)
                        z.SetGFColor(a, b, z.GetGFColor(a, b) * (1.0f - D) + now * D);
        }
}

PixelMap* ApplyCameraMotionBlurFilter(Z_Buffer& buffer, const CameraParametersSource& camera,
                                      double before, double after)
{
    if (before + after < 1e-12 || !camera)
        return nullptr;
    const double w1 = before / (before + after), w2 = after / (before + after);
    MovieController* movie = MovieController::Get();
    ProjectorInfo now, previous, next;
    if (movie)
    {
        const long f = movie->getCurrentFrame();
        const GAnimationTrack::Field field = movie->getCurrentField();
        // The camera reads the controller's current frame, so each call must directly follow its
        // own frame change.
        now = camera();
        movie->setCurrentFrame(f - 1, field);
        previous = camera();
        movie->setCurrentFrame(f + 1, field);
        next = camera();
        movie->setCurrentFrame(f, field);
    }
    else
        now = previous = next = camera();
    Projector P0, Pm, Pp;
    P0.setProjectorInfo(now);
    Pm.setProjectorInfo(previous);
    Pp.setProjectorInfo(next);
    // Checked after the frame is set back, so this early return leaves the controller as it was
    // found.
    if (now.getXResolution() != buffer.get_width() || now.getYResolution() != buffer.get_height())
        return nullptr;
    auto* result = new PixelMap(buffer.get_width(), buffer.get_height(), AbstractImage::RGBAlpha);
    for (int i = 0; i < buffer.get_width(); ++i)
    {
        if (GTools::InterruptedByKey())
        {
            delete result;
            return nullptr;
        }
        for (int j = 0; j < buffer.get_height(); ++j)
        {
            const Vector2D here(i, j);
            // The stored depth turns the pixel into the world point it shows, which the other two
            // cameras then project.
            const Vector3D W = P0.fromZPixelToWorld(GPoint(i, j), buffer.GetDepth(i, j));
            const auto along = [&](const Projector& P, double share)
            {
                const Vector2D p = P.getPoint(W);
                const Vector2D e = here + (p - here) * share;
                // One more than the whole pixels of the path: length 0 gives 1, length 5.4 gives
                // 6, so it is never zero.
                const int n = int(std::floor(std::sqrt((e - here).sqlength()) + 1));
                return PixelMapTools::AverageAlongLine(&buffer, e, here, n);
            };
            const GFColor c = along(Pm, before) * float(w1) + along(Pp, after) * float(w2);
            result->set_pixel(i, j, RGB_Color(c));
        }
    }
    return result;
}
