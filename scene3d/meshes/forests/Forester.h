// Forester: the auxiliary object under a mesh that draws the gardens of
// the mesh's areas, and queues them for rendering.
#pragma once

#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

class Forester : public G3D_Object
{
public:
    /// Labelled "Forester", auxiliary.
    Forester();
    Forester(const Forester& other);
    explicit Forester(StreamableInit init) : G3D_Object(init) {}
    ~Forester() override;

    /// One garden element per gardener contents of every shown area of
    /// the parent mesh: kind 3 for translucent contents, else 2.
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;
    /// Draws the gardens of the parent mesh's shown areas; for types up to
    /// 3 only while the selector draws normally and the level of detail is
    /// at least 110.
    void draw_forest(GRenderer& renderer, RendererType type);
    /// The same for OpenGL.
    void gl_draw_forest(GRenderer& renderer);

    /// Byte 2, then the object's part.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Below this renderer type nothing is drawn or collected.
    static RendererType MaxTypeForRendering;
    /// The selector's draw mode and the level of detail allow drawing the
    /// gardens in previews.
    static bool PreviewAllowed();

    G_DECLARE_META()

private:
    /// The parent when it is a mesh.
    RenderableMesh* mesh() const;
};
