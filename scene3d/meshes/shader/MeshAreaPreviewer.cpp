/*
 * Draws a mesh as lines of constant i and constant j, cut into segments that are coloured by
 * whether the contents applies at their end node. draw hands over to draw_ware, which checks the
 * mesh and walks the lines from the highest index down. Whatever is drawn ends in segment, which
 * tests the node, projects both ends and puts the line.
 */
#include "scene3d/meshes/shader/MeshAreaPreviewer.h"

#include "render/GRenderer.h"
#include "scene3d/meshes/ParametricMesh.h"
#include "scene3d/module/Scene3DMeta.h"

G3D_IMPLEMENT_ANIMATABLE_META(MeshAreaPreviewer, AreaPreviewer,
                              &::G3DStreamBuilder<MeshAreaPreviewer>)

const RGB_Color MeshAreaPreviewer::AppliesColor(0, 0, 255);
const RGB_Color MeshAreaPreviewer::ElsewhereColor(128, 0, 0);

MeshAreaPreviewer::MeshAreaPreviewer(ParametricMesh* mesh, AreaCollection* areas, Polyangle* region,
                                     Contents* contents)
    : AreaPreviewer(mesh, areas, region, contents)
{
}

MeshAreaPreviewer::MeshAreaPreviewer(ParametricMesh* mesh, Polyangle* region, Contents* contents)
    : AreaPreviewer(mesh, region, contents)
{
}

MeshAreaPreviewer::~MeshAreaPreviewer() = default;

ParametricMesh* MeshAreaPreviewer::mesh() const
{
    return g_cast<ParametricMesh>(get_object());
}

void MeshAreaPreviewer::draw(GRenderer& renderer, RendererType)
{
    draw_ware(renderer);
}

// The segment from node a to node b takes the colour of node b.
void MeshAreaPreviewer::segment(GRenderer& renderer, int ia, int ja, int ib, int jb)
{
    ParametricMesh* m = mesh();
    const auto ua = static_cast<unsigned short>(ia), va = static_cast<unsigned short>(ja);
    const auto ub = static_cast<unsigned short>(ib), vb = static_cast<unsigned short>(jb);
    const Vector3D b = m->Vec3D(ub, vb);
    // Node indices become parameters from 0 to 1: with nu = 5, ib = 3 gives u = 0.75. At least two
    // nodes are needed each way, or this divides by zero; draw_ware checks that, the line methods
    // do not.
    const float u = float(ib) / float(m->get_nu() - 1), v = float(jb) / float(m->get_nv() - 1);
    const bool applies = point_visible(u, v, b, m->Normal(ub, vb));
    const DepthPoint pa = renderer.getDepthPoint(m->Vec3D(ua, va));
    const DepthPoint pb = renderer.getDepthPoint(b);
    renderer.putLine(pa.x, pa.y, pa.depth, pb.x, pb.y, pb.depth,
                     applies ? AppliesColor : ElsewhereColor);
}

void MeshAreaPreviewer::draw_i_line(int i, GRenderer& renderer)
{
    ParametricMesh* m = mesh();
    const int s = std::max<int>(m->get_mesh_step(), 1);
    int previous = m->get_nv() - 1;
    // With nv = 8 and a step of 3 the segments join nodes 7-6, 6-3 and 3-0: the first spans one
    // interval, the later ones the step.
    for (int j = previous - 1; j >= 0; j -= s)
    {
        segment(renderer, i, previous, i, j);
        previous = j;
    }
}

void MeshAreaPreviewer::draw_j_line(int j, GRenderer& renderer)
{
    ParametricMesh* m = mesh();
    const int s = std::max<int>(m->get_mesh_step(), 1);
    int previous = m->get_nu() - 1;
    for (int i = previous - 1; i >= 0; i -= s)
    {
        segment(renderer, previous, j, i, j);
        previous = i;
    }
}

void MeshAreaPreviewer::draw_ware(GRenderer& renderer)
{
    ParametricMesh* m = mesh();
    if (!m || m->get_nu() < 2 || m->get_nv() < 2)
        return;
    const int nu = m->get_nu(), nv = m->get_nv();
    const int s = std::max<int>(m->get_mesh_step(), 1);
    for (int i = nu - 1; i >= 0; i -= s)
    {
        draw_i_line(i, renderer);
        if (renderer.interrupted())
            return;
    }
    // A mesh closed in u also gets segments from its last i back to i = 0, which draw_j_line does
    // not draw.
    if (m->get_closedu())
        for (int j = nv - 1; j >= 0; j -= s)
            segment(renderer, nu - 1, j, 0, j);
    // The stride is one more than for the i lines, so a mesh step of 1 draws every second j line.
    for (int j = nv - 1; j >= 0; j -= s + 1)
    {
        draw_j_line(j, renderer);
        if (renderer.interrupted())
            return;
    }
    if (m->get_closedv())
        for (int i = nu - 1; i >= 0; i -= s + 1)
            segment(renderer, i, nv - 1, i, 0);
}
