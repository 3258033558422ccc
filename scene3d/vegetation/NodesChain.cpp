/*
 * Joins two rings of nodes into one band of surface, either as separate shaded triangles or as a
 * single strip. For the triangles, draw walks both rings from node 0; each step moves one ring on
 * by a node, fills the points, normals and texture members and passes them to the renderer.
 * lowerIndex and upperIndex carry the progress between steps, so two threads can't draw the same
 * Cylinder this way at once. gl_draw uses none of that state. The rings are borrowed through raw
 * pointers and must outlive the band.
 */
#include "scene3d/vegetation/NodesChain.h"

#include "gui/dialogs/MsgBox.h"
#include "render/GRenderer.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <cmath>
#include <iostream>

namespace
{
// Differences of texture coordinates below this count as none.
constexpr double kSmallestStep = 1e-12;
} // namespace

NodesChain::NodesChain()
{
    ++instances;
}

// nOfNodes repeats the size of the three arrays, and the loops trust it without asking the
// vectors. Whoever changes one must change the others.
NodesChain::NodesChain(int count)
    : nOfNodes(count), v(size_t(count)), n(size_t(count)), q(size_t(count))
{
    ++instances;
}

NodesChain::NodesChain(const NodesChain& other)
    : nOfNodes(other.nOfNodes), v(other.v), n(other.n), q(other.q)
{
    ++instances;
}

// Assignment creates no object, so unlike the constructors it leaves the instance count alone.
NodesChain& NodesChain::operator=(const NodesChain& other) = default;

NodesChain::~NodesChain()
{
    --instances;
}

void NodesChain::fill_dPds_At(SurfaceLocalParameters& sample, int i) const
{
    // Node 0 has no node before it to take a difference from.
    if (i < 1 || i >= nOfNodes)
        return;
    const double ds = q[size_t(i)].x - q[size_t(i) - 1].x;
    // For s going from 0.25 to 0.5 the edge is divided by 0.25, so it counts four times. On a
    // skipped step the sample keeps the tangent of an earlier triangle.
    if (std::fabs(ds) >= kSmallestStep)
        sample.dPdu = (v[size_t(i)] - v[size_t(i) - 1]) / double(float(ds));
}

void NodesChain::report() const
{
    std::cout << "NodesChain " << static_cast<const void*>(this) << '\n'
              << "  nOfNodes = " << nOfNodes << '\n'
              << "         v = " << static_cast<const void*>(v.data()) << '\n'
              << "         n = " << static_cast<const void*>(n.data()) << '\n'
              << "         q = " << static_cast<const void*>(q.data()) << '\n';
    for (int i = 0; i < nOfNodes; ++i)
        std::cout << "         v[" << i << "] = " << v[size_t(i)] << '\n'
                  << "         n[" << i << "] = " << n[size_t(i)] << '\n'
                  << "         q[" << i << "] = " << q[size_t(i)] << '\n';
}

Cylinder::Cylinder(NodesChain* lo, NodesChain* up, unsigned char both, unsigned char clip,
                   RGB_Color c)
    : bothSides(both), clipTest(clip), color(c), lower(lo), upper(up)
{
    if (lower->nOfNodes < kMinNodes || upper->nOfNodes < kMinNodes)
    {
        MsgBox::message_box("Too few nodes in Cylinder constructor!", MsgBox::ErrorFlags);
        // Leaves before the check below, since front() and back() are undefined on an empty array.
        return;
    }
    // The comparison is exact: a last s of 0.9999 already brings up the message.
    auto endsOk = [](const NodesChain& r) { return r.q.front().x == 0.0 && r.q.back().x == 1.0; };
    if (!endsOk(*lower) || !endsOk(*upper))
        MsgBox::message_box("Invalid local coordiantes for Cylinder", MsgBox::ErrorFlags);
}

bool Cylinder::someNodesNotDrawnYet() const
{
    return lowerIndex < lower->nOfNodes - 1 || upperIndex < upper->nOfNodes - 1;
}

// Moves one ring on by a node and spans the new edge with the other ring's current node. With
// lower at 2 and upper at 5, advancing lower gives lower 3, lower 2, upper 5; advancing upper
// gives lower 2, upper 5, upper 6.
void Cylinder::makeTriangle(SurfaceLocalParameters& sample, bool advanceLower)
{
    NodesChain& ring = advanceLower ? *lower : *upper;
    int32_t& index = advanceLower ? lowerIndex : upperIndex;
    // Must come before the corners are listed, because they read the member index already moved
    // on.
    const int i = ++index;
    const size_t corners[3][2] = {
        {size_t(lowerIndex), 0}, {size_t(i - 1), 1}, {size_t(upperIndex), 2}};
    const NodesChain* rings[3] = {lower, &ring, upper};
    for (int k = 0; k < 3; ++k)
    {
        const size_t at = corners[k][0];
        points[k] = rings[k]->v[at];
        normals[k] = rings[k]->n[at];
        texture[k] = rings[k]->q[at];
    }
    ring.fill_dPds_At(sample, i);
}

void Cylinder::drawTriangle(GRenderer& renderer, const SurfaceLocalParameters& sample)
{
    // Without the clip test the triangle counts as crossing, so the renderer is still asked to
    // clip it.
    GClippedSphereType kind = GClippedSphereCrossing;
    if (clipTest)
    {
        kind = RendererGlobals::checkVertices(3, points, renderer);
        if (kind == GClippedSphereOutside)
            return;
    }
    if (renderer.getIO() && !bothSides)
    {
        // One-sided bands drop a triangle whose normal, from the cross product of two edges,
        // points against the vector from its centre to the eye.
        const Vector3D centre = (points[0] + points[1] + points[2]) / 3.0;
        const Vector3D m = (points[0] - points[1]) * (points[2] - points[0]);
        if ((renderer.fromLocalPointToEye(centre) & m) < 0)
            return;
    }
    GRenderablePolygon polygon(3);
    for (int k = 0; k < 3; ++k)
    {
        SurfaceLocalParameters& vertex = *polygon.at(k);
        // Corners go out in reverse order, 2, 1, 0; normals and texture must use the same index to
        // stay with their points.
        vertex.position = points[2 - k];
        vertex.normal = normals[2 - k];
        vertex.u = float(texture[2 - k].x);
        vertex.v = float(texture[2 - k].y);
        vertex.dPdu = sample.dPdu;
        vertex.dPdv = sample.dPdv;
    }
    const double increase = renderer.get_increase();
    renderer.set_increase(1.0);
    renderer.putPolygon(polygon, kind != GClippedSphereInside, GRenderer::kBothSides);
    renderer.set_increase(increase);
}

void Cylinder::draw(GRenderer& renderer, RendererType type)
{
    if (type < RendererType::OpenGL || lower->nOfNodes < 1 || upper->nOfNodes < 1)
        return;
    lowerIndex = upperIndex = 0;
    SurfaceLocalParameters sample;
    // The t tangent is taken once, at the first nodes, and serves the whole band; it is zero when
    // both rings have the same t.
    const double dt = lower->q[0].y - upper->q[0].y;
    sample.dPdv = std::fabs(dt) > kSmallestStep ? (lower->v[0] - upper->v[0]) / dt : Vector3D();
    bool advanceLower = upper->nOfNodes < lower->nOfNodes;
    while (someNodesNotDrawnYet())
    {
        // A ring at its last node can't move, so the other must. The loop condition ensures that
        // one of them still can, which keeps both indices in range.
        if (lowerIndex >= lower->nOfNodes - 1)
            advanceLower = false;
        else if (upperIndex >= upper->nOfNodes - 1)
            advanceLower = true;
        makeTriangle(sample, advanceLower);
        drawTriangle(renderer, sample);
        // The ring that lags in s moves next, lower on a tie. With lower s 0, 0.5, 1 and upper s
        // 0, 0.25, 0.5, 0.75, 1 the order is upper, lower, upper, lower, upper, upper: 2 + 4 = 6
        // triangles.
        advanceLower = lower->q[size_t(lowerIndex)].x <= upper->q[size_t(upperIndex)].x;
    }
}

void Cylinder::gl_draw(GRenderer& renderer)
{
    // One polygon a thread, kept between bands.
    thread_local GRenderablePolygon strip;
    const bool upperLong = upper->nOfNodes >= lower->nOfNodes;
    const NodesChain& longRing = upperLong ? *upper : *lower;
    const NodesChain& shortRing = upperLong ? *lower : *upper;
    if (shortRing.nOfNodes < 1)
        return;
    strip.setCount(2 * long(longRing.nOfNodes));
    auto put = [](SurfaceLocalParameters& vertex, const NodesChain& ring, int i)
    {
        vertex.position = ring.v[size_t(i)];
        vertex.normal = ring.n[size_t(i)];
        vertex.u = float(ring.q[size_t(i)].x);
        vertex.v = float(ring.q[size_t(i)].y);
    };
    for (int i = 0; i < longRing.nOfNodes; ++i)
    {
        // The shorter ring repeats its last node once it runs out. Rings of 3 and 5 nodes give 10
        // vertices with short indices 0, 1, 2, 2, 2, so the rest closes as a fan around that node.
        put(*strip.at(2 * i), shortRing, std::min(i, shortRing.nOfNodes - 1));
        put(*strip.at(2 * i + 1), longRing, i);
    }
    renderer.putPolygon(strip, OpenGLRenderer::kTextured, OpenGLRenderer::kStrip);
}
