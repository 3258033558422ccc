// Test support for software renderings of particle objects (the waterfall,
// the rain) through a view port's strips: the class-wide rendering settings
// of one test or benchmark, a view port's picture of one object on a
// number of threads, and the count of pixels in which two pictures differ.
#pragma once

#include "image/GTools.h"
#include "image/PixelMap.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <memory>
#include <vector>

namespace particletest
{
constexpr int kPictureW = 640, kPictureH = 480;
const RGB_Color kNight(20, 24, 40);

// Class-wide rendering settings for one test, restored afterwards.
struct RenderingSettings
{
    int cpu = GForkRendering::m_CPUNumber;
    RendererType automatic = G3D_Object::WhatAutomaticRedraw();
    RenderingSettings()
    {
        // Software types are rendered on threads only above this type.
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
    }
    ~RenderingSettings()
    {
        GForkRendering::m_CPUNumber = cpu;
        G3D_Object::WhatAutomaticRedraw(automatic);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
        GTools::ResetInterrupt();
    }
};

/// Renders the objects through the port's strips on this many threads
/// into a width x height picture on a night background, seen from eye
/// towards target through the window (corner and size); the port's
/// picture, or null when nothing was rendered.
inline const PixelMap* RenderThroughPort(WorldViewPort& port,
                                         const std::vector<G3D_Object*>& objects,
                                         const Vector3D& eye, const Vector3D& target,
                                         const Vector2D& corner, const Vector2D& size, int threads,
                                         int width, int height)
{
    const Vector3D forward = (target - eye).normalized();
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    GViewportInfo v(GViewportPlaneInfo(eye, forward, up), GViewportWindowInfo(corner, size), 0,
                    0.0f);
    v.setEyePosition(Vector3D(0, 0, 1));
    port.setProjectorInfo(ProjectorInfo(v, GPoint(width, height)));
    port.set_renderer_type(RendererType::SoftwarePixel);
    port.set_background_color(kNight);
    port.draw_background_color(true);
    return porttest::RenderObjects(port, objects, threads);
}

/// A fresh view port's kPictureW x kPictureH picture of the objects (as
/// RenderThroughPort renders them); an RGB copy, which the screenshot
/// keeper reads, or null when nothing was rendered.
inline std::unique_ptr<PixelMap> RenderPicture(const std::vector<G3D_Object*>& objects,
                                               const Vector3D& eye, const Vector3D& target,
                                               const Vector2D& corner, const Vector2D& size,
                                               int threads)
{
    WorldViewPort port;
    const PixelMap* picture =
        RenderThroughPort(port, objects, eye, target, corner, size, threads, kPictureW, kPictureH);
    if (!picture)
        return nullptr;
    auto copy = std::make_unique<PixelMap>(kPictureW, kPictureH, AbstractImage::RGB);
    for (int y = 0; y < kPictureH; ++y)
        for (int x = 0; x < kPictureW; ++x)
            copy->set_pixel(x, y, picture->get_pixel(x, y));
    return copy;
}

/// The pixels in which two pictures of one size differ.
inline long DifferingPixels(const PixelMap& a, const PixelMap& b)
{
    long n = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            n += !(a.get_pixel(x, y) == b.get_pixel(x, y));
    return n;
}
} // namespace particletest
