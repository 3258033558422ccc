#include "plugins/Umbrine/ShadowOpacity.h"

#include "plugins/Umbrasample/ShadowSamples.h"
#include "plugins/Umbrine/ShadowShader.h"

#include "base/pstream.h"
#include "render/A_Buffer.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/viewbase/ViewPortSettings.h"

namespace
{
/// Whether a renderer's drawing through one shader makes a shadow map.
struct ShadowPassItem : GRendererLocalStorageItem
{
    bool shadow_pass = false;
};
} // namespace

ShadowOpacityShader::ShadowOpacityShader()
    : ConstantOpacityShader(ConstantOpacityShader::AbsolutelyOpaque),
      m_scene_record(new SceneUmbrasample)
{
    fill_scene_record();
    A_Buffer::PutABS(m_scene_record);
    attach_hook(true);
}

ShadowOpacityShader::~ShadowOpacityShader()
{
    attach_hook(false);
    A_Buffer::RemoveABS(m_scene_record);
    delete m_scene_record;
}

void ShadowOpacityShader::attach_hook(bool on)
{
    if (on)
        ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                &ShadowOpacityShader::RenderingBegins, this);
    else
        ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                  &ShadowOpacityShader::RenderingBegins, this);
}

void ShadowOpacityShader::RenderingBegins(GCallBackReason, void*, void* data)
{
    static_cast<ShadowOpacityShader*>(data)->fill_scene_record();
}

void ShadowOpacityShader::fill_scene_record()
{
    m_scene_record->opacity = get_opacity();
}

void ShadowOpacityShader::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    ConstantOpacityShader::prepare_to_draw(object, renderer);
    auto* item = static_cast<ShadowPassItem*>(m_pass_index.get(renderer));
    if (!item)
    {
        item = new ShadowPassItem;
        m_pass_index.set(renderer, item);
    }
    RenderableObject* renderable = g_cast<RenderableObject>(object);
    item->shadow_pass =
        renderable && renderable->rendering_for_shadow_map(renderer, RendererType::SoftwareVertex);
}

bool ShadowOpacityShader::is_shadow_pass(const GRenderer& renderer) const
{
    const auto* item = static_cast<const ShadowPassItem*>(m_pass_index.get(renderer));
    return item && item->shadow_pass;
}

bool ShadowOpacityShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!is_shadow_pass(renderer))
        return false;
    if (!ConstantOpacityShader::doit(s, renderer))
        return false;
    GRendererInputOutput* io = renderer.getIO();
    if (io && io->HasABuffer() && !s.output.element)
        if (A_Buffer* a = io->getABuffer())
            s.output.element = PixelUmbrasample::create(
                a->getPMR(), s.output.min_depth, s.output.max_depth, s.output.opacity,
                s.output.color, m_scene_record, uint32_t(s.output.mask), s.output.coverage,
                s.output.depth, int32_t(s.output.surface_id));
    return true;
}

bool ShadowOpacityShader::notifyShadik(bool on)
{
    ConstantOpacityShader::notifyShadik(on);
    if (on)
    {
        fill_scene_record();
        A_Buffer::PutABS(m_scene_record);
    }
    else
        A_Buffer::RemoveABS(m_scene_record);
    return true;
}

void ShadowOpacityShader::write(opstream& os)
{
    os.writeByte(0);
    ConstantOpacityShader::write(os);
}

void ShadowOpacityShader::read(ipstream& is)
{
    is.readByte();
    ConstantOpacityShader::read(is);
    is.check();
    fill_scene_record();
}

// ---------------------------------------------------------------- contents

ShadowContents::~ShadowContents() = default;

void ShadowContents::write(opstream& os)
{
    os.writeByte(0);
    Contents::write(os);
    os.writeByte(0);
    os.writeStreamablePointer(nullptr, false);
}

void ShadowContents::read(ipstream& is)
{
    is.readByte();
    Contents::read(is);
    is.readByte();
    GStreamable::destroy(is.readOwnedPointer<ShadowShader>());
    is.check();
}
