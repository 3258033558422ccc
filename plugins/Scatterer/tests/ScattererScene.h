// The scene of the plug-in's picture and rendering benchmark: a hilly
// terrain whose mesh shader paints grass over the whole of it, and a
// meadow area of dry grass with bare ground below 120 units on gentle
// slopes, which the three fractalizers roughen (ragged border, noisy
// altitude and exposure); the view from the south and above.
#pragma once

#include "plugins/Scatterer/AreaFractalizer.h"

#include "math/Vector2D.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <cmath>
#include <initializer_list>

namespace scatterertest
{
/// A material of one colour lit by a sun in the south-west through the
/// sample's normal.
class SunlitPaint : public Shader
{
public:
    SunlitPaint(float r, float g, float b) : Shader(PhotometricShader), m_color(r, g, b) {}
    bool doit(SurfaceLocalParameters& s, GRenderer&) override
    {
        const Vector3D sun = Vector3D(-0.5, -0.6, 0.62).normalized();
        const double lit = 0.3 + 0.7 * std::fabs(s.normal.normalized() & sun);
        s.output.color = m_color * float(lit);
        s.output.opacity = 1;
        return true;
    }

private:
    GFColor m_color;
};

inline FloraContents* PaintedContents(float r, float g, float b, float maxHeight, float maxSlope)
{
    auto* flora =
        new FloraContents(PlacingConditions(0, -1e9f, maxHeight, 0, maxSlope, 0, 0, 360), "paint");
    Shader* empty = flora->get_material();
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new SunlitPaint(r, g, b));
    flora->set_material(material);
    GStreamable::destroy(empty);
    return flora;
}

inline Polyangle* ScenePolygon(std::initializer_list<Vector2D> points)
{
    auto* p = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& c : points)
        p->add_point_data(c);
    return p;
}

/// 2^power + 1 nodes a side over (-500, -500) - (500, 500), a hill in the
/// middle, grass everywhere and, in a meadow area, rock below 120 units on
/// slopes up to 30 degrees, roughened by the three fractalizers.
class FractalizedTerrain
{
public:
    explicit FractalizedTerrain(unsigned short power = 8)
        : z(new ZMatrix(power, -500, -500, 1000.0f / float(1 << power),
                        1000.0f / float(1 << power))),
          shader(new MeshShader("Area Editor"))
    {
        for (unsigned short i = 0; i < z->get_nu(); ++i)
            for (unsigned short j = 0; j < z->get_nv(); ++j)
            {
                const double x = z->get_x(i), y = z->get_y(j);
                z->set(i, j,
                       float(180 * std::exp(-(x * x + y * y) / (2 * 260.0 * 260.0)) +
                             12 * std::sin(x * 0.02) * std::cos(y * 0.017)));
            }
        z->set_double_sided(1);
        z->attach(shader);
        auto* grass = new Area(ScenePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
        grass->add_contents(PaintedContents(0.35f, 0.6f, 0.25f, 1e9f, 90));
        shader->get_area_collection()->insert_area(grass);
        meadow = new Area(ScenePolygon({{0.2, 0.15}, {0.8, 0.2}, {0.7, 0.75}, {0.3, 0.7}}));
        meadow->add_contents(PaintedContents(0.45f, 0.55f, 0.2f, 1e9f, 90));
        meadow->add_contents(PaintedContents(0.65f, 0.6f, 0.55f, 120, 30));
        boundary = new AreaFractalizer;
        boundary->set_scale(12);
        boundary->set_amplitude(0.03);
        boundary->set_details(4);
        altitude = new LocationFractalizer;
        altitude->set_scale(20);
        altitude->set_amplitude(25);
        exposure = new NormalFractalizer;
        exposure->set_scale(40);
        exposure->set_amplitude(0.4);
        meadow->add_contents(boundary);
        meadow->add_contents(altitude);
        meadow->add_contents(exposure);
        for (Area* a : {grass, meadow})
        {
            a->set_area_transition_rate(0);
            a->set_height_transition_rate(0);
            a->set_azimuth_transition_rate(0);
            a->set_z_angle_transition_rate(0);
        }
        shader->get_area_collection()->insert_area(meadow);
    }
    ~FractalizedTerrain()
    {
        z->shut_down();
        delete z;
    }
    FractalizedTerrain(const FractalizedTerrain&) = delete;
    FractalizedTerrain& operator=(const FractalizedTerrain&) = delete;

    ZMatrix* z;
    MeshShader* shader;
    Area* meadow;
    AreaFractalizer* boundary;
    LocationFractalizer* altitude;
    NormalFractalizer* exposure;
};

/// Looking north at the middle of the terrain from the south and above.
inline ProjectorInfo SceneView(int width, int height)
{
    const Vector3D target(0, 0, 60), eye(0, -1300, 1000);
    const Vector3D forward = (target - eye).normalized();
    const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
    const double aspect = double(width) / height;
    GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                    GViewportWindowInfo(Vector2D(-400 * aspect, -400), Vector2D(800 * aspect, 800)),
                    0, 0.0f);
    v.setEyePosition(Vector3D(0, 0, 1.2));
    return ProjectorInfo(v, GPoint(width, height));
}
} // namespace scatterertest
