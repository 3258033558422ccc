/*
 * Renders a mesh from straight above into a square picture, then resizes that picture for the
 * caller. An orthogonal view fitted to the bounding box sets up the renderer, while the shading
 * itself runs as a plain loop over grid points that calls the shader directly. Disabling Phong
 * shaders, preparing, shading, relaxing and restoring must happen in this order, because the
 * prepared shader has to see the same disabled state at both ends of the loop.
 */
#include "scene3d/meshes/shader/TopViewTexture.h"

#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/StockShaders.h"

#include <algorithm>
#include <utility>
#include <vector>

void ShadeTopViewTexture(ProjectableMesh& mesh, Shader& shaders, Shader& prepared, int side,
                         int outSide, PixelMap& out)
{
    GWaitCursor wait;
    const GBox box = mesh.bounding_box();
    const Vector3D centre = box.getCenter();
    const GBasicBox extent = box.bounds();
    // A mesh with no width or depth would give a zero window, so each side is kept at 1e-9 or
    // more.
    const double wx = std::max(1e-9, extent.size().x), wy = std::max(1e-9, extent.size().y);
    GViewportInfo top(GViewportPlaneInfo(Vector3D(centre.x, centre.y, extent.opposite().z + 1.0),
                                         Vector3D(0, 0, -1), Vector3D(0, 1, 0)),
                      GViewportWindowInfo(Vector2D(-wx / 2, -wy / 2), Vector2D(wx, wy)), 0, 0.0f);
    top.setEyePosition(Vector3D(0, 0, 1));
    const ProjectorInfo info(top, GPoint(side, side));
    // Declared before the renderer, so it is destroyed after it; the renderer's input/output
    // object works on this picture.
    PixelMap view(side, side, AbstractImage::RGB);
    GFilledPolygonRenderer r;
    r.set_renderer_type(GFilledPolygonRenderer::PerPixel);
    r.setEvaluator(new ShaderRendererEvaluator(&shaders, true), true);
    r.setProjectorInfo(info);
    r.set_full_projector_info(info, GRenderer::PictureViewport);
    r.set_full_projector_info(info, GRenderer::FullViewport);
    r.setIO(new GRendererPixelMapInputOutput(view, false), true);

    // The Phong shaders of the areas' materials go off, remembering how
    // each was.
    std::vector<std::pair<Shader*, int>> phongs;
    if (MeshShader* areasShader = MeshShader::Of(&mesh))
        if (AreaCollection* areas = areasShader->get_area_collection())
            for (long a = 0; a < areas->getCount(); ++a)
                if (const Area* area = areas->area_at(int(a)))
                    for (long c = area->get_contents_count() - 1; c >= 0; --c)
                    {
                        auto* flora = g_cast<FloraContents>(area->get_contents(int(c)));
                        Shader* material = flora ? flora->get_material() : nullptr;
                        // Contents without a flora material start at -1 and skip the loop.
                        // Otherwise the search runs from the last shader down and stops at the
                        // first Phong shader found.
                        for (long k = material ? material->getCount() - 1 : -1; k >= 0; --k)
                            if (g_cast<PhongPhotometricShader>(material->at(k)))
                            {
                                phongs.emplace_back(material->at(k), material->at(k)->isDisabled());
                                material->at(k)->Disable(1);
                                break;
                            }
                    }
    prepared.prepare_to_draw(&mesh, r);
    GString status;
    if (!mesh.load_string(status, IDS_GLOBAL_TEXTURE_CREATING) || status.isEmpty())
        status = "Create Global Texture";
    MsgBox::put_information("%s", status.c_str());
    const double x0 = mesh.get_x(0), x1 = mesh.get_x_last(), y0 = mesh.get_y(0),
                 y1 = mesh.get_y_last();
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
        {
            // Samples sit at the lower edge of each cell, so the last x and y are not reached:
            // with side 4 over 0 to 8, x takes 0, 2, 4 and 6.
            const double x = x0 + i * (x1 - x0) / side;
            const double y = y0 + j * (y1 - y0) / side;
            SurfaceLocalParameters s;
            s.position = Vector3D(x, y, mesh.make_z(x, y));
            s.normal = mesh.make_normal(x, y);
            s.eye_direction = Vector3D(0, 0, 1);
            s.u = float(i) / side;
            s.v = float(j) / side;
            s.output.x = float(i);
            s.output.y = float(j);
            s.output.color = GFColor(1, 1, 1);
            s.output.opacity = 1.0f;
            shaders.apply(s, r, false);
            view.set_pixel(i, j, RGB_Color(s.output.color));
        }
    prepared.relax_after_draw(&mesh, r);
    // Restoring backwards matters when two areas share a material. Its shader is then recorded
    // twice, say as 0 and then 1; going in reverse sets 1 first and ends on the true earlier
    // state, 0.
    for (auto it = phongs.rbegin(); it != phongs.rend(); ++it)
        it->first->Disable(it->second);
    MsgBox::put_information();
    out.resize_and_reformat(outSide, outSide, AbstractImage::RGB);
    PixelMapTools::Resize(view, out, false);
}
