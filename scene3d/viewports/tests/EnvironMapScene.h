// Scenes for the environment-map tests: objects of triangles in scene
// coordinates shaded with one flat colour, a ball, a quad, and a view port
// that renders a list of objects in software.
#pragma once

#include "image/PixelMap.h"
#include "math/GBox.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace envscene
{
using Triangle = std::array<Vector3D, 3>;

/// Paints every sample one colour.
class FlatColourShader : public Shader
{
public:
    explicit FlatColourShader(const GFColor& colour) : Shader(MaterialShader), m_colour(colour) {}
    bool doit(SurfaceLocalParameters& s, GRenderer&) override
    {
        s.output.color = m_colour;
        return true;
    }

private:
    GFColor m_colour;
};

/// Triangles in the object's coordinates, drawn with its material.
class TrianglesObject : public RenderableObject
{
public:
    explicit TrianglesObject(std::vector<Triangle> triangles) : m_triangles(std::move(triangles)) {}

    void draw(GRenderer& r, RendererType) override
    {
        begin_render(r, 0);
        GRenderablePolygon poly(3);
        for (const Triangle& t : m_triangles)
        {
            poly.setCount(3);
            const Vector3D n = ((t[1] - t[0]) * (t[2] - t[0])).normalized();
            for (int k = 0; k < 3; ++k)
            {
                SurfaceLocalParameters* v = poly.at(k);
                v->position = t[size_t(k)];
                v->normal = n;
            }
            r.putPolygon(poly, GRenderer::kClipToView, GRenderer::kBothSides);
        }
        end_render(r);
    }

    GBox bounding_box() override
    {
        GBasicBox box(m_triangles.front()[0], m_triangles.front()[0]);
        for (const Triangle& t : m_triangles)
            for (const Vector3D& p : t)
                box.add_point(p);
        return GBox(box);
    }

private:
    std::vector<Triangle> m_triangles;
};

/// The rectangle from a along u and v, as two triangles.
inline void AddQuad(std::vector<Triangle>& out, const Vector3D& a, const Vector3D& u,
                    const Vector3D& v)
{
    out.push_back({a, a + u, a + u + v});
    out.push_back({a, a + u + v, a + v});
}

/// A ball of triangles.
inline std::vector<Triangle> Ball(const Vector3D& centre, double radius, int rings = 24)
{
    std::vector<Triangle> out;
    const auto at = [&](int i, int j)
    {
        const double theta = std::numbers::pi * i / rings, phi = 2 * std::numbers::pi * j / rings;
        return centre + Vector3D(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                 std::cos(theta)) *
                            radius;
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < rings; ++j)
        {
            out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            out.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return out;
}

/// A flat-coloured object of the triangles.
inline TrianglesObject* Painted(std::vector<Triangle> triangles, const GFColor& colour)
{
    auto* object = new TrianglesObject(std::move(triangles));
    *object + new FlatColourShader(colour);
    return object;
}

/// The objects rendered per pixel into a depth buffer of the view on
/// `threads` rendering threads.
inline PixelMap RenderObjects(const std::vector<G3D_Object*>& objects, const ProjectorInfo& view,
                              int threads)
{
    const int savedThreads = GForkRendering::m_CPUNumber;
    const RendererType savedAuto = G3D_Object::WhatAutomaticRedraw();
    G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
    ViewPortSettings::NeedSaveLastRenderedPicture(false);
    WorldViewPort port;
    port.setProjectorInfo(view);
    port.UseABuffer(false);
    ViewPortSettings::UsePyramidalDepthBuffer(false);
    port.set_renderer_type(RendererType::SoftwarePixel);
    PixelMap picture(*porttest::RenderObjects(port, objects, threads));
    GForkRendering::m_CPUNumber = savedThreads;
    G3D_Object::WhatAutomaticRedraw(savedAuto);
    ViewPortSettings::NeedSaveLastRenderedPicture(true);
    return picture;
}

/// A perspective view from `eye` towards `target`, z up.
inline ProjectorInfo LookAt(const Vector3D& eye, const Vector3D& target, int width, int height,
                            float angle)
{
    const Vector3D dir = (target - eye).normalized();
    const CameraParameters_Info camera(eye + dir * (0.5 / std::tan(angle / 2.0)), dir,
                                       Vector3D(0, 0, 1), 1.0f, angle);
    const GPoint size(width, height);
    return ProjectorInfo(camera.convert_to_viewport_info(size), size);
}
} // namespace envscene
