// An incremental Delaunay triangulation of points of the unit square. The
// four corners are always its first points, so the triangles always cover
// the whole square; each new point splits the triangle (or the two
// triangles of the edge) it falls in, and edge flips restore the empty
// circumcircles. Point location walks from the previous insertion's
// triangle, or from a bucket grid over the square when the new point lies
// far from the previous one; the grid is refined as the triangles grow.
//
// `Triangulation2D` keeps the four corners first, splits the triangle (or the two of an edge) a
// point falls in, restores the empty circles by flips and finds points by walking from the last
// insertion or from a bucket grid refined at five triangles per cell; a point outside the square or
// equal to one already in is left out.
#pragma once

#include "plugins/Greenfetch/PlantEngine/Spline.h"

#include <cstdint>
#include <deque>
#include <vector>

/// A triangle: corners counter-clockwise; neighbour k lies across the edge
/// opposite corner k (the edge from corner k + 1 to corner k + 2), null on
/// the border of the square.
struct TriangleRec
{
    int32_t corners[3] = {0, 0, 0};
    TriangleRec* neighbours[3] = {nullptr, nullptr, nullptr};
};

class Triangulation2D
{
public:
    /// The corners (0, 0), (1, 0), (0, 1), (1, 1) and the triangles
    /// (0, 1, 2) and (3, 2, 1).
    Triangulation2D();
    Triangulation2D(const Triangulation2D&) = delete;
    Triangulation2D& operator=(const Triangulation2D&) = delete;

    /// Inserts points 4 to the last in order, refining the grid as needed.
    void insertAll();
    /// Inserts point i alone. A point outside the unit square or equal to a
    /// point already in the triangulation is left out; answers whether the
    /// point went in.
    bool insertPoint(int i);

    /// The bucket grid, gridSize x gridSize, cell (col, row) at
    /// col + gridSize x row; every cell holds a triangle.
    std::vector<TriangleRec*> grid;
    int32_t gridSize = 2;
    std::vector<TriangleRec*> triangles;
    /// The corners first; the caller appends its points after them.
    std::vector<Vec2f> points;

private:
    /// The triangle holding P and the edge P lies on (-1 for none); null when
    /// the walk fails.
    TriangleRec* locate(const Vec2f& P, int& edge) const;
    TriangleRec* newTriangle(int32_t a, int32_t b, int32_t c, TriangleRec* n0, TriangleRec* n1,
                             TriangleRec* n2);
    void legalise(TriangleRec* T, int k);
    void store(TriangleRec* T);
    void growGrid();
    int cellOf(float x) const;

    std::deque<TriangleRec> m_pool;
    TriangleRec* m_lastTriangle = nullptr;
    Vec2f m_last;
    float m_jumpDistance = 0.25f;
};
