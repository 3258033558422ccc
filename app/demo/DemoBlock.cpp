#include "app/demo/DemoBlock.h"

#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/shaders/StockShaders.h"

namespace demo
{
namespace
{
/// The palette entry of an object's colour in the line views.
constexpr long kLineColourEntry = 15;
} // namespace

PolyMesh* MakeBlock(const char* label, double x, double y, double z, double w, double h,
                    const RGB_Color& color, const RGB_Color& lines)
{
    auto* mesh = new PolyMesh;
    mesh->set_label(label);
    const double x0 = x - w / 2, x1 = x + w / 2, y0 = y - w / 2, y1 = y + w / 2, z1 = z + h;
    for (const Vector3D& v :
         {Vector3D(x0, y0, z), Vector3D(x1, y0, z), Vector3D(x1, y1, z), Vector3D(x0, y1, z),
          Vector3D(x0, y0, z1), Vector3D(x1, y0, z1), Vector3D(x1, y1, z1), Vector3D(x0, y1, z1)})
        mesh->vertices().append(v);
    // The faces counter-clockwise seen from outside, with their normals.
    struct Face
    {
        int corners[4];
        Vector3D normal;
    };
    const Face faces[] = {
        {{0, 3, 2, 1}, Vector3D(0, 0, -1)}, {{4, 5, 6, 7}, Vector3D(0, 0, 1)},
        {{0, 1, 5, 4}, Vector3D(0, -1, 0)}, {{2, 3, 7, 6}, Vector3D(0, 1, 0)},
        {{1, 2, 6, 5}, Vector3D(1, 0, 0)},  {{3, 0, 4, 7}, Vector3D(-1, 0, 0)},
    };
    int n = 0;
    for (const Face& f : faces)
    {
        mesh->normals().append(f.normal);
        PolygonData face;
        face.m_normal = f.normal;
        for (int k : f.corners)
            face.add_corner(k, n, Vector2D(0, 0));
        mesh->polygons().append(face);
        ++n;
    }
    mesh->update_edges();
    mesh->update_box();
    mesh->attach(new ConstantColorShader(color));
    // Its lines in the line views, bright over the terrain's height map.
    mesh->set_palette_entry(kLineColourEntry, lines);
    mesh->attach(new PhongPhotometricShader(0.7f, 0.6f, 0.2f, 12.0f));
    return mesh;
}
} // namespace demo
