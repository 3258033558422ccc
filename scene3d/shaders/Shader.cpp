#include "scene3d/shaders/Shader.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "render/SurfaceParameters.h"
#include "scene3d/Scene3DModule.h"

G_IMPLEMENT_META(Shader, GCollection, &g_h3DModule)
G_IMPLEMENT_META(ConstantOpacityShader, Shader, &g_h3DModule)
G_IMPLEMENT_META(PictureOpacityShader, Shader, &g_h3DModule)

const ::type_info ShaderRendererEvaluator::gTypeInfo_("ShaderRendererEvaluator");

Shader::Shader(long type) : GCollection(0, 4, true), m_type(int32_t(type)) {}

Shader::~Shader()
{
    shut_down();
}

void Shader::attaching_to_object(G3D_Object*, bool) {}

bool Shader::isTranslucent()
{
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i); s && s->isTranslucent())
            return true;
    return false;
}

void Shader::prepare_to_draw_with_globals(G3D_Object* object, GRenderer& renderer)
{
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i))
            s->prepare_to_draw_with_globals(object, renderer);
}

void Shader::relax_after_draw_with_globals(G3D_Object* object, GRenderer& renderer)
{
    for (long i = 0; i < getCount(); ++i)
        if (Shader* s = at(i))
            s->relax_after_draw_with_globals(object, renderer);
}

void Shader::write(opstream& os)
{
    os.writeByte(0);
    os.writeDWord(uint32_t(m_type));
    os.writeByte(m_disabled ? 1 : 0);
    GCollection::write(os);
}

void Shader::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    if (version != 0)
        throw OldVersionOfClass_Exception(version, "Shader");
    m_type = int32_t(is.readDWord());
    m_disabled = is.readByte() != 0;
    is.check();
    GCollection::read(is);
}

void* Shader::read_item(ipstream& is)
{
    // Children are shaders: a record of anything else is damaged.
    const long start = is.tellg();
    Shader* child = is.readPointer<Shader>();
    if (!child && start >= 0 && is.tellg() - start > 1)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    return static_cast<GStreamable*>(child);
}

ShaderRendererEvaluator::ShaderRendererEvaluator(Shader* shader, bool flag)
    : m_shader(shader), m_flag(flag)
{
}

ShaderRendererEvaluator::~ShaderRendererEvaluator() = default;

void ShaderRendererEvaluator::calculate_color(SurfaceLocalParameters&, GRenderer&) {}

const ::type_info& ShaderRendererEvaluator::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* ShaderRendererEvaluator::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<ShaderRendererEvaluator*>(this);
    return GRendererEvaluator::cast_to_(type);
}

namespace
{
Shader* gPreprocess = nullptr;
Shader* gPostprocess = nullptr;

void Replace(Shader*& slot, Shader* shader)
{
    if (slot == shader)
        return;
    Shader* old = slot;
    slot = shader;
    if (old)
        GStreamable::destroy(old);
}
} // namespace

Shader* Shader::GetPreprocessShaders()
{
    return gPreprocess;
}

Shader* Shader::GetPostprocessShaders()
{
    return gPostprocess;
}

void Shader::SetPreprocessShaders(Shader* shader)
{
    Replace(gPreprocess, shader);
}

void Shader::SetPostprocessShaders(Shader* shader)
{
    Replace(gPostprocess, shader);
}
