#include "scene3d/meshes/RenderableMesh.h"

#include "base/Geometry.h"
#include "base/TGVector.h"
#include "image/PixelMap.h"
#include "math/GBox.h"
#include "render/SurfaceParameters.h"

#include "scene3d/Forester.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/terrain/Area.h"
#include "scene3d/terrain/TextureContents.h"
#include "scene3d/terrain/AreaEditBehaviour.h"
#include <algorithm>
#include <cmath>
#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(RenderableMesh, RenderableObject, nullptr)

RenderableMesh::~RenderableMesh() = default;

AreaCollection* RenderableMesh::get_areas_list()
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    return behaviour ? behaviour->get_areas() : nullptr;
}

bool RenderableMesh::get_invisible()
{
    AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this);
    return behaviour && behaviour->get_mesh_invisible();
}

void RenderableMesh::set_invisible(bool on)
{
    if (AreaEditBehaviour* behaviour = AreaEditBehaviour::Of(this))
        behaviour->set_mesh_invisible(on);
}

int RenderableMesh::contents_state()
{
    AreaCollection* areas = get_areas_list();
    if (!areas)
        return 0;
    for (long i = 0; i < areas->getCount(); ++i)
    {
        const Area* area = areas->area_at(int(i));
        if (!area)
            continue;
        for (long j = 0; j < area->get_contents_count(); ++j)
            if (g_cast<GardenerContents>(area->get_contents(int(j))))
                return 1;
    }
    return 0;
}

bool RenderableMesh::mesh_has_garden()
{
    if (m_contentsState < 0)
        m_contentsState = contents_state();
    return m_contentsState == 1;
}

void RenderableMesh::exclude_from_environment()
{
    AreaCollection* areas = get_areas_list();
    if (!areas)
        return;
    GObject* self = this;
    for (long i = 0; i < areas->getCount(); ++i)
    {
        const Area* area = areas->area_at(int(i));
        for (long j = 0; area && j < area->get_contents_count(); ++j)
        {
            auto* texture = g_cast<TextureContents>(area->get_contents(int(j)));
            Shader* material = texture ? texture->get_material() : nullptr;
            for (long k = 0; material && k < material->getCount(); ++k)
            {
                auto* environ = g_cast<EnvironMapShader>(material->at(k));
                if (!environ)
                    continue;
                GCollection excluded(0, 4, false);
                environ->get_excluded_objects(&excluded);
                if (!excluded.contains(self))
                {
                    excluded.insert(self);
                    environ->set_excluded_objects(&excluded);
                }
                break;
            }
        }
    }
}

Forester* RenderableMesh::get_forester() const
{
    for (short i = short(getCount() - 1); i >= 0; --i)
        if (auto* forester = g_cast<Forester>(at(i)))
            return forester;
    return nullptr;
}

void RenderableMesh::draw_forest(GRenderer& renderer, RendererType type)
{
    if (Forester* forester = get_forester())
        forester->draw_forest(renderer, type);
}

void RenderableMesh::gl_draw_forest(GRenderer& renderer)
{
    if (Forester* forester = get_forester())
        forester->gl_draw_forest(renderer);
}

Vector3D RenderableMesh::get_vertex(long)
{
    return Vector3D();
}

Vector3D RenderableMesh::get_normal(long)
{
    return Vector3D(0, 0, 1);
}

long RenderableMesh::nearest_vertex(const Vector3D&)
{
    return 0;
}

bool RenderableMesh::get_face(long, long*, int)
{
    return false;
}

void RenderableMesh::neighbouring_vertices(long, TGSortedVector<long>& set)
{
    set.clear();
}

bool RenderableMesh::ray_intersects_mesh(const Vector3D&, const Vector3D&, Vector3D&, float&,
                                         float&)
{
    return false;
}

void RenderableMesh::get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal, bool)
{
    point = Vector3D(s, t, 0);
    normal = Vector3D(0, 0, 1);
}

namespace
{
float& Coordinate(SurfaceLocalParameters& p, int direction)
{
    return direction == 0 ? p.u : p.v;
}

float Coordinate(const SurfaceLocalParameters& p, int direction)
{
    return direction == 0 ? p.u : p.v;
}

// A new sample at fraction f from l toward a on the seam.
SurfaceLocalParameters* SeamSample(const GRenderablePolygon& polygon,
                                   const SurfaceLocalParameters& l, const SurfaceLocalParameters& a,
                                   double f, int direction, float seam)
{
    SurfaceLocalParameters* p = polygon.newVertex();
    p->position = a.position * f + l.position * (1 - f);
    p->normal = (a.normal * f + l.normal * (1 - f)).normalized();
    p->dPdu = a.dPdu * f + l.dPdu * (1 - f);
    p->dPdv = a.dPdv * f + l.dPdv * (1 - f);
    const int other = 1 - direction;
    Coordinate(*p, other) = float(Coordinate(a, other) * f + Coordinate(l, other) * (1 - f));
    Coordinate(*p, direction) = seam;
    return p;
}
} // namespace

bool RenderableMesh::need_subdivide(const GRenderablePolygon& polygon, int& direction)
{
    const long n = polygon.getCount();
    if (n == 0)
        return false;
    int sJumps = 0, tJumps = 0;
    for (long i = 0; i < n; ++i)
    {
        const SurfaceLocalParameters& a = *polygon.at(i);
        const SurfaceLocalParameters& b = *polygon.at((i + 1) % n);
        if (std::fabs(a.u - b.u) > 0.5f)
            ++sJumps;
        else if (std::fabs(a.v - b.v) > 0.5f)
            ++tJumps;
    }
    if (sJumps == 2)
    {
        direction = 0;
        return true;
    }
    if (tJumps == 2)
    {
        direction = 1;
        return true;
    }
    return false;
}

void RenderableMesh::subdivide(const GRenderablePolygon& polygon, int direction,
                               GRenderablePolygonArray& out)
{
    const long n = polygon.getCount();
    long lone = -1;
    for (long i = 0; i < n && lone < 0; ++i)
    {
        const double c = Coordinate(*polygon.at(i), direction);
        if (std::fabs(c - Coordinate(*polygon.at((i + 1) % n), direction)) > 0.5 &&
            std::fabs(c - Coordinate(*polygon.at((i + 2) % n), direction)) > 0.5)
            lone = i;
    }
    if (n != 3 || lone < 0)
    {
        out.append(new GRenderablePolygon(polygon));
        return;
    }
    const SurfaceLocalParameters& L = *polygon.at(lone);
    const SurfaceLocalParameters& A = *polygon.at((lone + 1) % 3);
    const SurfaceLocalParameters& B = *polygon.at((lone + 2) % 3);
    double cL = Coordinate(L, direction), cA = Coordinate(A, direction),
           cB = Coordinate(B, direction);
    float seam;
    if (cL >= 0.5)
    {
        cL -= 1;
        seam = 1;
    }
    else
    {
        cA -= 1;
        cB -= 1;
        seam = 0;
    }
    if (std::fabs(cL - cA) < 1e-12 || std::fabs(cL - cB) < 1e-12)
    {
        out.append(new GRenderablePolygon(polygon));
        return;
    }
    const double fA = cL / (cL - cA), fB = cL / (cL - cB);
    if (!(fA >= 0 && fA <= 1 && fB >= 0 && fB <= 1))
    {
        out.append(new GRenderablePolygon(polygon));
        return;
    }
    std::unique_ptr<SurfaceLocalParameters> P(SeamSample(polygon, L, A, fA, direction, seam));
    std::unique_ptr<SurfaceLocalParameters> Q(SeamSample(polygon, L, B, fB, direction, seam));
    const auto triangle = [&](const SurfaceLocalParameters& a, const SurfaceLocalParameters& b,
                              const SurfaceLocalParameters& c)
    {
        auto* t = new GRenderablePolygon(3, polygon.getVertexClass());
        *t->at(0) = a;
        *t->at(1) = b;
        *t->at(2) = c;
        compute_bump_vectors(*t);
        out.append(t);
    };
    triangle(L, *P, *Q);
    Coordinate(*P, direction) = 1 - seam;
    Coordinate(*Q, direction) = 1 - seam;
    triangle(A, *Q, *P);
    triangle(A, B, *Q);
}

void RenderableMesh::get_heights_range(float& min, float& max)
{
    const GBox box = bounding_box();
    const double lambda = box.getZ().length();
    min = float(box.getCenter().z - lambda / 2);
    max = float(min + lambda);
    if (!(max > min))
        max = float(min + 1e-12);
}

PixelMap* RenderableMesh::get_2D_representation(const GRect& rect)
{
    const int w = std::max(0, int(rect.right())), h = std::max(0, int(rect.bottom()));
    auto* map = new PixelMap(w, h, PixelMap::RGBAlpha);
    const RGB_Color c(40, 20, 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map->set_pixel(x, y, c);
    return map;
}
