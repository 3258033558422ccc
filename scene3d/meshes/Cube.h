// Cube: a box drawn as six flat faces, the sample object of the material
// editor and its preview, which turns the camera towards its best-lit face.
// It streams as a plain renderable object.
//
// `Cube` draws six faces, two triangles a cell (16 × 16 cells under a displacing shader), leaving
// out the triangles turned from the eye and clipping only across the view's boundary;
// `BestCubePreview` turns the camera to the face the first light lights best.
#pragma once

#include "math/GBox.h"
#include "scene3d/RenderableObject.h"

#include <atomic>

class Projector;

class Cube : public RenderableObject
{
public:
    G_DECLARE_RTTI()

    /// Faces, each with its corner, two spanning edges and outward normal.
    static constexpr int kFaces = 6;
    /// Cells along each edge of a face whose shader displaces the surface.
    static constexpr int kDisplacedCells = 16;

    explicit Cube(GBox box);
    Cube(const Cube& other);
    ~Cube() override;

    GBox bounding_box() override { return m_box; }
    double get_radius() const { return m_radius; }
    /// The last clipping answer: 0 outside, 1 crossing, 2 inside (the
    /// strips of one picture each give theirs).
    int get_visibility() const { return m_visibility.load(std::memory_order_relaxed); }

    /// Nothing outside the clipping volume; otherwise the six faces, two
    /// triangles a cell, those turned away from the eye left out.
    void draw(GRenderer& renderer, RendererType type) override;
    /// Turns the projector's camera towards the face the first light
    /// lights best.
    void BestCubePreview(Projector& projector);

protected:
    /// clip: the box crosses the renderer's clipping volume.
    void DrawCubeFace(GRenderer& renderer, const Vector3D& origin, const Vector3D& u_edge,
                      const Vector3D& v_edge, const Vector3D& normal, int u_cells, int v_cells,
                      bool clip);

private:
    GBox m_box;
    double m_radius;
    std::atomic<int> m_visibility{0};
};
