// MeshAreaPreviewer: draws a parametric mesh as a wire frame whose segments
// are blue where the previewer's contents applies and dark red elsewhere.
#pragma once

#include "scene3d/areas/AreaPreviewer.h"
#include "scene3d/module/Forward.h"

class MeshAreaPreviewer : public AreaPreviewer
{
public:
    MeshAreaPreviewer(ParametricMesh* mesh, AreaCollection* areas, Polyangle* region,
                      Contents* contents);
    MeshAreaPreviewer(ParametricMesh* mesh, Polyangle* region, Contents* contents);
    explicit MeshAreaPreviewer(StreamableInit init) : AreaPreviewer(init) {}
    ~MeshAreaPreviewer() override;

    /// The wire frame, whatever the type; nothing once the mesh is gone.
    void draw(GRenderer& renderer, RendererType type) override;
    void draw_ware(GRenderer& renderer);
    /// The line of constant i, from j = nv - 1 down.
    void draw_i_line(int i, GRenderer& renderer);
    /// The line of constant j, from i = nu - 1 down.
    void draw_j_line(int j, GRenderer& renderer);

    /// Where the contents applies, and elsewhere.
    static const RGB_Color AppliesColor;
    static const RGB_Color ElsewhereColor;

    G_DECLARE_META()

private:
    ParametricMesh* mesh() const;
    void segment(GRenderer& renderer, int ia, int ja, int ib, int jb);
};
