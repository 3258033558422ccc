// Shadow opacity: a constant opacity that applies only while the renderer
// computes a shadow map, so that an object casts a lighter shadow and looks
// as it is. In A-buffer shadow maps each shaded sample also carries a
// shadow sample tied to the shader's surface record, which holds the
// opacity. The shadow area contents stream only.
#pragma once

#include "render/GRenderer.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/shaders/StockShaders.h"

class SceneUmbrasample;

class ShadowOpacityShader : public ConstantOpacityShader
{
public:
    ShadowOpacityShader();
    ShadowOpacityShader(const ShadowOpacityShader&) = delete;
    ShadowOpacityShader& operator=(const ShadowOpacityShader&) = delete;
    /// Withdraws and deletes the surface record.
    ~ShadowOpacityShader() override;

    /// Notes, in the renderer's own storage, whether this drawing makes a
    /// shadow map.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    /// The opacity, only in shadow-map drawings; false, changing nothing,
    /// in the others.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// The base first; then the surface record is listed (filled with the
    /// opacity) or withdrawn. True.
    bool notifyShadik(bool on) override;
    /// Byte 0, then the opacity part.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// Whether the renderer's last drawing through this shader made a
    /// shadow map.
    bool is_shadow_pass(const GRenderer& renderer) const;
    /// Copies the opacity into the surface record. The rendering hook
    /// calls it before the rendering threads start.
    void fill_scene_record();
    SceneUmbrasample* scene_record() const { return m_scene_record; }

    G_DECLARE_META()

private:
    void attach_hook(bool on);
    static void RenderingBegins(GCallBackReason reason, void* info, void* data);

    GRenderer::LocalStorageIndex m_pass_index;
    SceneUmbrasample* m_scene_record;
};

/// Area contents of the shadow module: nothing of their own but a record.
class ShadowContents : public Contents
{
public:
    ShadowContents() = default;
    ~ShadowContents() override;

    /// Byte 0, the contents part, byte 0, a null pointer.
    void write(opstream& os) override;
    /// The shader a record holds is read and destroyed.
    void read(ipstream& is) override;

    G_DECLARE_META()
};
