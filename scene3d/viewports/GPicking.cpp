/*
 * Turns a view-port pixel into a world ray and finds what it meets. Intersection walks an object
 * tree and keeps the nearest hit that TestObject reports; the pixel overloads build the ray and
 * either search a tree or test a single mesh. When the tree search gives nothing, the point is
 * taken from a plane through the world origin, so that overload always has a point to return.
 */
#include "scene3d/viewports/GPicking.h"

#include "math/Projector.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/terrain/MeshCasting.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

namespace
{
// Shared by all picking. SetParametricCaster replaces null with the default, so TestObject finds a
// caster here.
GPicking::ParametricCaster gCaster = &MeshCasting::Cast;

const double kFarthest = 3.4028234663852886e38;

void Ray(const Projector& view, const GPoint& pixel, Vector3D& origin, Vector3D& direction)
{
    // The ray starts at the pixel's world position, and the vector towards the eye is negated so
    // that it runs into the scene.
    origin = view.pixelToWorld(pixel);
    direction = -view.fromPixelToEye(pixel);
}
} // namespace

void GPicking::SetParametricCaster(ParametricCaster caster)
{
    gCaster = caster ? caster : &MeshCasting::Cast;
}

bool GPicking::TestObject(G3D_Object& object, const Vector3D& origin, const Vector3D& direction,
                          Vector3D& hit, double& distance, float& u, float& v)
{
    if (gCaster)
        if (ParametricMesh* parametric = g_cast<ParametricMesh>(&object))
            return gCaster(*parametric, origin, direction, hit, distance, u, v);
    RenderableMesh* mesh = g_cast<RenderableMesh>(&object);
    if (!mesh)
        return false;
    // The whole linear part of the world-to-local matrix carries the
    // direction, so that scale and shear are respected.
    const Matrix3D toLocal = object.make_local();
    const Vector3D localOrigin = toLocal * origin;
    Vector3D localDirection = toLocal & direction;
    localDirection.normalize();
    // A matrix that flattens the direction to nothing leaves no ray to cast, so this counts as a
    // miss.
    if (localDirection == Vector3D(0, 0, 0))
        return false;
    Vector3D localHit;
    if (!mesh->ray_intersects_mesh(localOrigin, localDirection, localHit, u, v))
        return false;
    hit = object.make_global() * localHit;
    // Measured in world space, because local lengths depend on each object's scale and could not
    // be compared between objects.
    distance = (origin - hit).length();
    return true;
}

G3D_Object* GPicking::Intersection(G3D_Object& root, const Vector3D& origin,
                                   const Vector3D& direction, Vector3D& hit)
{
    double best = kFarthest;
    G3D_Object* found = nullptr;
    auto test = [&](G3D_Object* object)
    {
        Vector3D h;
        double d = 0;
        float u = 0, v = 0;
        // The strict comparison keeps the first of equal hits: with distances 5, 3 and 3 the
        // second object stays. The hit point is written only here, so a search without success
        // leaves the caller's value alone.
        if (object && TestObject(*object, origin, direction, h, d, u, v) && d < best)
        {
            best = d;
            found = object;
            hit = h;
        }
    };
    // The traversal leaves out a root with children; it comes first.
    if (root.getCount() > 0)
        test(&root);
    for (G3D_Object_Traverser it(&root, true); it(); ++it)
        test(it.object());
    return found;
}

Vector3D GPicking::intersect(const GPoint& pixel, const Projector& view, G3D_Object* root,
                             bool useObjects)
{
    Vector3D o, d;
    Ray(view, pixel, o, d);
    Vector3D hit;
    if (useObjects && root && Intersection(*root, o, d, hit))
        return hit;
    const Vector3D n = view.getWorldDir();
    // Solves (o + d*t) & n = 0 for t. With o = (0,0,10) and both d and n = (0,0,-1), t is 10 and
    // the point is the origin.
    double t = -(o & n) / (d & n);
    // The negated test also catches NaN, and isfinite catches a ray parallel to the plane. In
    // these cases, and for a plane behind the pixel, the result is the ray's starting point.
    if (!(t >= 0) || !std::isfinite(t))
        t = 0;
    return o + d * t;
}

Vector3D GPicking::intersect(const GPoint& pixel, WorldViewPort* port, bool useObjects)
{
    // Without a port there is no ray, and the world origin is returned as the point.
    if (!port)
        return Vector3D(0, 0, 0);
    return intersect(pixel, *port, port->getRootObject(), useObjects);
}

bool GPicking::intersect(const GPoint& pixel, const Projector& view, RenderableMesh* mesh,
                         Vector3D& hit, float& u, float& v)
{
    if (!mesh)
        return false;
    Vector3D o, d;
    Ray(view, pixel, o, d);
    Vector3D h;
    double distance = 0;
    // Results go to local variables first, so hit, u and v keep their values on a miss.
    float su = 0, sv = 0;
    if (!TestObject(*mesh, o, d, h, distance, su, sv))
        return false;
    hit = h;
    u = su;
    v = sv;
    return true;
}

bool GPicking::intersect(const GPoint& pixel, WorldViewPort* port, RenderableMesh* mesh,
                         Vector3D& hit, float& u, float& v)
{
    return port && intersect(pixel, static_cast<const Projector&>(*port), mesh, hit, u, v);
}
