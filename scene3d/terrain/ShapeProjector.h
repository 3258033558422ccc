// GShapeProjector: writes points, lines and triangles given in grid
// positions into a height matrix and marks the nodes it covered in a bit
// matrix (`DepthPoint`: x is the node's i, y its j, depth its height).
// Where a node is covered twice the higher (or lower) height wins.
#pragma once

#include "math/Projector.h"

#include <cstdint>

class BitMatrix;
class BitSet;
class FMatrix;

class GShapeProjector
{
public:
    /// The bit matrix is resized (and cleared) to the height matrix's
    /// dimensions when they differ.
    GShapeProjector(BitMatrix* bits, FMatrix* heights);
    virtual ~GShapeProjector();
    // The own record of marked nodes would be shared.
    GShapeProjector(const GShapeProjector&) = delete;
    GShapeProjector& operator=(const GShapeProjector&) = delete;

    /// While on, the nodes this projector writes replace what was written
    /// before it; among its own nodes the maximal-height rule holds.
    void overwrite_initial_values(bool on);
    bool overwrite_initial_values() const { return m_own != nullptr; }
    void select_maximal_height(bool on) { m_maximal = on; }
    bool select_maximal_height() const { return m_maximal; }

    void put_point(const DepthPoint& p);
    /// Bresenham's line; heights interpolated by the distance to the end.
    void put_line(const DepthPoint& p, const DepthPoint& q);
    /// Row spans between the long and the short edges.
    void put_triangle(const DepthPoint& a, const DepthPoint& b, const DepthPoint& c);

private:
    void point(int i, int j, float h);
    void hline(int i1, int j, float h1, int i2, float h2);

    int32_t m_lastI = -1;
    int32_t m_lastJ = -1;
    BitMatrix* m_bits = nullptr;
    FMatrix* m_heights = nullptr;
    BitSet* m_own = nullptr;
    bool m_maximal = true;
};
