// Picking: the ray through a view-port pixel against the meshes of the
// scene (or one mesh); without a hit a plane through the world origin
// facing the viewer takes the point.
//
// `GPicking` casts the ray through a pixel against the renderable meshes of a tree (the nearest
// hit, the first in traversal on a tie; the ray enters a mesh's coordinates through the whole
// linear part of its matrix, so scale and shear are respected) and falls back to the plane through
// the origin facing the viewer, never behind the pixel.
#pragma once

#include "base/Geometry.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class Projector;

class GPicking
{
public:
    /// Casts a ray against a parametric mesh: true on a hit, with the world
    /// hit point, its distance along the ray and the surface parameters.
    typedef bool (*ParametricCaster)(ParametricMesh& mesh, const Vector3D& origin,
                                     const Vector3D& direction, Vector3D& hit, double& distance,
                                     float& u, float& v);
    /// Parametric meshes are cast onto with MeshCasting unless another
    /// caster is set; null sets MeshCasting back.
    static void SetParametricCaster(ParametricCaster caster);

    /// The nearest mesh hit among the root and everything below it (the
    /// first in traversal order among equal distances); null when none,
    /// and then hit is left alone.
    static G3D_Object* Intersection(G3D_Object& root, const Vector3D& origin,
                                    const Vector3D& direction, Vector3D& hit);
    /// The scene point under the pixel: the nearest mesh hit when
    /// useObjects, else (or without a hit) the point of the plane through
    /// the world origin perpendicular to the view direction, never behind
    /// the pixel.
    static Vector3D intersect(const GPoint& pixel, WorldViewPort* port, bool useObjects);
    static Vector3D intersect(const GPoint& pixel, const Projector& view, G3D_Object* root,
                              bool useObjects);
    /// Whether the ray through the pixel hits this one mesh; on a hit the
    /// world point and the mesh's surface parameters.
    static bool intersect(const GPoint& pixel, WorldViewPort* port, RenderableMesh* mesh,
                          Vector3D& hit, float& u, float& v);
    static bool intersect(const GPoint& pixel, const Projector& view, RenderableMesh* mesh,
                          Vector3D& hit, float& u, float& v);

    /// One object against a ray: true for a mesh that is hit.
    static bool TestObject(G3D_Object& object, const Vector3D& origin, const Vector3D& direction,
                           Vector3D& hit, double& distance, float& u, float& v);
};
