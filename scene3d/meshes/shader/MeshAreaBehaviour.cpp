/*
 * Relates the grid of the mesh that owns the behaviour to the chart in which areas are laid out,
 * and renders that mesh from above. The four methods first cast the owner to the mesh class they
 * need. When that fails, the two chart methods fall back on the base class and the two that make
 * an object return null. Nothing is cached, so each call reads the grid as it stands.
 */
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"

#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "math/ViewportRecords.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaPreviewWindows.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/MeshAreaPreviewer.h"
#include "scene3d/module/Scene3DModule.h"

#include <algorithm>

G_IMPLEMENT_META(MeshAreaBehaviour, AreaEditBehaviour, &g_h3DModule)

MeshAreaBehaviour::~MeshAreaBehaviour() = default;

void MeshAreaBehaviour::adjust_chart()
{
    auto* mesh = g_cast<ParametricMesh>(get_owner());
    if (!mesh || !get_areas())
    {
        AreaEditBehaviour::adjust_chart();
        return;
    }
    double s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    mesh->get_parametric_coordinats(0, 0, s0, t0);
    mesh->get_parametric_coordinats(long(mesh->get_nu()) - 1, long(mesh->get_nv()) - 1, s1, t1);
    // The chart takes a corner and a size, not two corners: parameters running from 2 to 5 are
    // passed as 2 and 3.
    get_areas()->adjust_chart(float(s0), float(t0), float(s1 - s0), float(t1 - t0));
}

void MeshAreaBehaviour::transform_to_local(const Vector3D& point, float& u, float& v)
{
    auto* mesh = g_cast<ProjectableMesh>(get_owner());
    // With a single column or row the first and last coordinates coincide, and the divisions below
    // would be by zero.
    if (!mesh || mesh->get_nu() < 2 || mesh->get_nv() < 2)
    {
        AreaEditBehaviour::transform_to_local(point, u, v);
        return;
    }
    const float x = float(point.x), y = float(point.y);
    const float x0 = mesh->get_x(0),
                x1 = mesh->get_x(static_cast<unsigned short>(mesh->get_nu() - 1));
    const float y0 = mesh->get_y(0),
                y1 = mesh->get_y(static_cast<unsigned short>(mesh->get_nv() - 1));
    // The result is not clamped: with x0 = 10 and x1 = 30, x = 15 gives 0.25 and x = 35 gives
    // 1.25. The point's z plays no part.
    u = (x - x0) / (x1 - x0);
    v = (y - y0) / (y1 - y0);
}

AreaPreviewer* MeshAreaBehaviour::make_preview_object(Polyangle* region, Contents* contents)
{
    auto* mesh = g_cast<ParametricMesh>(get_owner());
    return mesh ? new MeshAreaPreviewer(mesh, get_areas(), region, contents) : nullptr;
}

PixelMap* MeshAreaBehaviour::render_mesh(MapType type)
{
    auto* mesh = g_cast<ProjectableMesh>(get_owner());
    AreaPreviewWindows* windows = AreaPreviewWindows::Get();
    // An empty grid must stop here, since 0 - 1 cast to unsigned short would become index 65535.
    if (!mesh || !windows || mesh->get_nu() < 1 || mesh->get_nv() < 1)
        return nullptr;
    const auto lastU = static_cast<unsigned short>(mesh->get_nu() - 1);
    const auto lastV = static_cast<unsigned short>(mesh->get_nv() - 1);
    const double width = mesh->get_x(lastU) - mesh->get_x(0);
    const double depth = mesh->get_y(lastV) - mesh->get_y(0);
    float low = 0, high = 0;
    mesh->getHeightRange(low, high);
    // The camera is carried into the world by the mesh's global matrix, so
    // the scene keeps its own placement (moving both would place the mesh
    // twice).
    const Matrix3D global = mesh->make_global();
    // Above the middle of the grid. A first grid value of 3 and a top height of 10 put the eye at
    // z = 23.
    const Vector3D eye(mesh->get_x(0) + width / 2, mesh->get_y(0) + depth / 2,
                       (*mesh)[0][0] + 2.0 * high);
    // The depth is measured after the matrix is applied, so a mesh scaled by 2 along y gets a view
    // twice as high.
    const CameraParameters_Info camera(global * eye, (global & Vector3D(0, 0, -1)).normalized(),
                                       (global & Vector3D(0, 1, 0)).normalized(),
                                       float((global & Vector3D(0, depth, 0)).length()), 0.0f);
    const int nu = mesh->get_nu(), nv = mesh->get_nv();
    // Types outside this range are passed on as -1.
    const int rendererType = type >= SkeletonLineMap && type <= PhongMap ? int(type) : -1;
    PixelMap* picture = windows->render(SIZE{nu, nv}, camera, rendererType);
    // A picture no larger than asked in either direction is handed on as it is, even if smaller.
    if (!picture || (picture->get_width() <= nu && picture->get_height() <= nv))
        return picture;
    // The centred nu x nv window of a larger picture.
    const int w = std::min(nu, picture->get_width()), h = std::min(nv, picture->get_height());
    // A 640 x 480 picture for a 100 x 50 grid is copied from (270, 215). If only one side is
    // larger, only that side is cropped.
    const int x0 = (picture->get_width() - w) / 2, y0 = (picture->get_height() - h) / 2;
    auto* part = new PixelMap(w, h, AbstractImage::RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            part->set_pixel(x, y, picture->get_pixel(x0 + x, y0 + y));
    // The copy replaces the larger picture, so the caller has one picture to delete on either
    // path.
    delete picture;
    return part;
}
