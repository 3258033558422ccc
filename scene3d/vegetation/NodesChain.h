// NodesChain and Cylinder: one ring of a stump (node positions, normals and
// texture coordinates) and the band of triangles between two rings, which
// stitches rings of different node counts by their texture s.
#pragma once

#include "image/Colors.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/viewbase/RendererType.h"

#include <atomic>
#include <cstdint>
#include <vector>

class GRenderer;
class SurfaceLocalParameters;

class NodesChain
{
public:
    NodesChain();
    explicit NodesChain(int count);
    /// A copy holds arrays of its own.
    NodesChain(const NodesChain& other);
    NodesChain& operator=(const NodesChain& other);
    ~NodesChain();

    /// The sample's tangent_s from node i - 1 to node i by their s; left
    /// alone when their s are equal.
    void fill_dPds_At(SurfaceLocalParameters& sample, int i) const;
    /// The chain on the standard output, a line an item.
    void report() const;

    int32_t nOfNodes = 0;
    std::vector<Vector3D> v;
    std::vector<Vector3D> n;
    std::vector<Vector2D> q;

    /// Chains alive (informative).
    static inline std::atomic<long> instances{0};
};

class Cylinder
{
public:
    /// The least nodes of a ring.
    static constexpr int kMinNodes = 3;

    /// Rings of fewer than 3 nodes, or whose s do not run from 0 to 1,
    /// show a message; the band is drawn all the same.
    Cylinder(NodesChain* lower, NodesChain* upper, unsigned char bothSides, unsigned char clipTest,
             RGB_Color color);
    Cylinder(const Cylinder&) = default;
    Cylinder& operator=(const Cylinder&) = default;
    virtual ~Cylinder() = default;

    /// The triangles, for the shaded types.
    virtual void draw(GRenderer& renderer, RendererType type);
    /// One triangle strip.
    virtual void gl_draw(GRenderer& renderer);

    unsigned char bothSides;
    unsigned char clipTest;
    RGB_Color color;
    NodesChain* lower;
    NodesChain* upper;
    Vector3D points[3];
    Vector3D normals[3];
    Vector2D texture[3];
    int32_t upperIndex = 0;
    int32_t lowerIndex = 0;

private:
    bool someNodesNotDrawnYet() const;
    void makeTriangle(SurfaceLocalParameters& sample, bool advanceLower);
    void drawTriangle(GRenderer& renderer, const SurfaceLocalParameters& sample);
};
