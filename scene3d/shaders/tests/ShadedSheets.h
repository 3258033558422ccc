// Flat textured sheets for the picture shaders' tests: a renderable object
// of quads with texture coordinates and tangents, drawn with its material,
// a view port rendering it in software on a chosen number of threads, and
// pictures kept in memory or saved for the eye.
#pragma once

#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapSequence.h"
#include "platform/program/TestSupport.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/shaders/tests/TestPictures.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sheets
{
/// One flat quad in a pixel-aligned view: x and y in pixels, at depth z,
/// its texture coordinates running from (s0, t0) at (x0, y0) to (s1, t1) at
/// (x1, y1), cut into cells × cells pieces. The tangents follow: with t
/// running against y (t0 > t1 going down the rows), s, t and the normal
/// towards the eye are right-handed.
struct Quad
{
    double x0, y0, x1, y1, z;
    double s0, t0, s1, t1;
    int cells = 8;
    /// Towards the eye by default (the view looks along +z).
    Vector3D normal{0, 0, -1};
};

/// Quads drawn with the object's material.
class SheetObject : public RenderableObject
{
public:
    explicit SheetObject(std::vector<Quad> quads) : m_quads(std::move(quads)) {}

    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        GRenderablePolygon poly(4);
        for (const Quad& q : m_quads)
        {
            const double dx = (q.x1 - q.x0) / q.cells, dy = (q.y1 - q.y0) / q.cells;
            const double ds = (q.s1 - q.s0) / q.cells, dt = (q.t1 - q.t0) / q.cells;
            // The position's change along s and t.
            const Vector3D dPds(dx / ds, 0, 0), dPdt(0, dy / dt, 0);
            for (int j = 0; j < q.cells; ++j)
                for (int i = 0; i < q.cells; ++i)
                {
                    poly.setCount(4);
                    // Wound so that the quad turns towards the eye.
                    const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                    for (int k = 0; k < 4; ++k)
                    {
                        const int a = i + corners[k][0], b = j + corners[k][1];
                        SurfaceLocalParameters* v = poly.at(k);
                        v->position = Vector3D(q.x0 + a * dx, q.y0 + b * dy, q.z);
                        v->normal = q.normal;
                        v->eye_direction = Vector3D(0, 0, -1);
                        v->u = float(q.s0 + a * ds);
                        v->v = float(q.t0 + b * dt);
                        v->dPdu = dPds;
                        v->dPdv = dPdt;
                    }
                    r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
                }
        }
        end_render(r);
    }

private:
    std::vector<Quad> m_quads;
};

/// The objects (their pixels' corner at the origin) rendered per pixel into a
/// width × height depth buffer (or A-buffer) on
/// `threads` rendering threads; the view port's rendering hooks run first.
inline PixelMap Render(const std::vector<G3D_Object*>& objects, int width, int height, int threads,
                       bool aBuffer = false)
{
    const int savedThreads = GForkRendering::m_CPUNumber;
    const RendererType savedAuto = G3D_Object::WhatAutomaticRedraw();
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    WorldViewPort port;
    port.setProjectorInfo(rendertest::PixelAlignedView(width, height));
    // The view port's view is centred on the origin.
    for (G3D_Object* object : objects)
        object->set_loc_matr(Matrix3D::shift(Vector3D(-width / 2.0, -height / 2.0, 0)));
    port.UseABuffer(aBuffer);
    ViewPortSettings::UsePyramidalDepthBuffer(false);
    port.set_renderer_type(RendererType::SoftwarePixel);
    PixelMap picture(*porttest::RenderObjects(port, objects, threads));
    GForkRendering::m_CPUNumber = savedThreads;
    G3D_Object::WhatAutomaticRedraw(savedAuto);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
    return picture;
}

inline PixelMap Render(G3D_Object& object, int width, int height, int threads, bool aBuffer = false)
{
    return Render(std::vector<G3D_Object*>{&object}, width, height, threads, aBuffer);
}

/// Saves the picture as build/screenshots/<name>.png for the eye, when the
/// converter is there.
inline bool KeepForTheEye(const PixelMap& picture, const std::string& name)
{
    if (!mrvtest::HaveTool("convert"))
        return true;
    mrvtest::ScratchFolder folder;
    const std::string tga = folder.file("picture.tga");
    if (!picture.save(tga.c_str()))
        return false;
    const std::string shots = mrvtest::BesideProgram("../screenshots");
    std::filesystem::create_directories(shots);
    return mrvtest::RunCommand("convert " + mrvtest::QuoteArgument(tga) + " -auto-orient " +
                               mrvtest::QuoteArgument(shots + "/" + name + ".png"));
}
} // namespace sheets
