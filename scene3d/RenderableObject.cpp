/*
 * Keeps an object's root shader and brings it into play around a drawing. begin_render hands the
 * root to the renderer's shader evaluator, prepares it and then the lights; end_render relaxes the
 * shader again, so the two belong together with the same lent shader in force. The root in
 * m_shader is either owned or borrowed, and a LentShaders scope can override it for one thread.
 * Owned roots are told when they are attached or detached, borrowed and lent ones are not.
 */
#include "scene3d/RenderableObject.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "render/RenderingQueue.h"
#include "scene3d/G3D_RQElement.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/shaders/ShadowsEvaluator.h"
#include "scene3d/shaders/StockShaders.h"

G3D_IMPLEMENT_ANIMATABLE_META(RenderableObject, G3D_Object, nullptr)

const ::type_info NonScenicRenderableObject::gTypeInfo_("NonScenicRenderableObject");

namespace
{
// Null when the renderer has no evaluator or one of another kind; callers then skip the
// evaluator's work.
ShaderRendererEvaluator* ShaderEvaluator(GRenderer& renderer)
{
    GRendererEvaluator* e = renderer.getEvaluator();
    return e ? static_cast<ShaderRendererEvaluator*>(
                   e->cast_to_(ShaderRendererEvaluator::gTypeInfo_))
             : nullptr;
}
} // namespace

RenderableObject::RenderableObject()
{
    set_options(ofSelectable, true);
}

RenderableObject::RenderableObject(const RenderableObject& other)
    : G3D_Object(other), m_castShadow(other.m_castShadow)
{
    // A borrowed root is cloned as well, so the copy owns its shader either way.
    if (other.m_shader)
        new_shaders(static_cast<Shader*>(other.m_shader->clone(true)), true);
}

RenderableObject::~RenderableObject()
{
    new_shaders(nullptr, true);
}

void RenderableObject::attach_shader(Shader* s)
{
    if (!s)
        return;
    // Gives back a borrowed root first, so the shader goes into a root of this object's own and
    // not into the lender's.
    if (m_borrowed)
        borrow_shaders(nullptr);
    if (!m_shader)
        m_shader = new Shader(0);
    m_shader->insert(s);
    s->attaching_to_object(this, true);
}

void RenderableObject::detach_shader(Shader* s)
{
    if (!s)
        return;
    if (m_borrowed)
    {
        borrow_shaders(nullptr); // the lender's root is left as it is
        return;
    }
    if (m_shader)
    {
        m_shader->remove(s);
        if (m_shader->isEmpty())
        {
            GStreamable::destroy(m_shader);
            m_shader = nullptr;
        }
    }
    s->attaching_to_object(this, false);
}

void RenderableObject::new_shaders(Shader* s, bool deleteOld)
{
    if (m_borrowed)
        borrow_shaders(nullptr);
    if (m_shader)
    {
        // The old root is told before it can be destroyed. Passing the current root again detaches
        // and reattaches it, even with deleteOld set.
        m_shader->attaching_to_object(this, false);
        if (deleteOld && m_shader != s)
            GStreamable::destroy(m_shader);
    }
    m_shader = s;
    if (s)
        s->attaching_to_object(this, true);
}

namespace
{
/// The shaders lent on this thread, the last first.
thread_local RenderableObject::LentShaders* tLent = nullptr;
} // namespace

RenderableObject::LentShaders::LentShaders(const RenderableObject& object, Shader* shader)
    : m_object(&object), m_shader(shader), m_previous(tLent)
{
    tLent = this;
}

RenderableObject::LentShaders::~LentShaders()
{
    // Puts back the head saved by the constructor, so nested scopes must end in reverse order and
    // on the thread that made them.
    tLent = m_previous;
}

Shader* RenderableObject::get_shaders() const
{
    // The innermost loan wins: with A lent and then B for the same object, B is answered until its
    // scope ends, then A. A lent null is an answer too and hides the object's own root.
    for (const LentShaders* lent = tLent; lent; lent = lent->m_previous)
        if (lent->m_object == this)
            return lent->m_shader;
    return m_shader;
}

bool RenderableObject::is_object_opaque()
{
    Shader* shader = get_shaders();
    if (!shader)
        return true;
    // Only direct children of the root are looked at; null entries are skipped.
    for (long i = 0; i < shader->getCount(); ++i)
    {
        Shader* child = shader->at(i);
        if (!child)
            continue;
        const ::type_info& t = child->getTypeInfo_();
        if (t == ConstantOpacityShader::gTypeInfo_ || t == PictureOpacityShader::gTypeInfo_)
            return false;
    }
    return true;
}

void RenderableObject::SetShaders(GRenderer& renderer, Shader* shader)
{
    if (ShaderRendererEvaluator* e = ShaderEvaluator(renderer))
        e->set_shader(shader);
}

void RenderableObject::RelaxShaders(GRenderer& renderer, Shader* shader)
{
    if (ShaderRendererEvaluator* e = ShaderEvaluator(renderer))
        e->relax_shader(shader);
}

void RenderableObject::begin_shaders(GRenderer& renderer)
{
    setShaders(renderer);
    Shader* shader = get_shaders();
    // end_render makes the same test, which keeps preparing and relaxing paired.
    if (shader && ShaderEvaluator(renderer))
        shader->prepare_to_draw_with_globals(this, renderer);
}

void RenderableObject::prepare_lights(G3D_Object* object, GRenderer& renderer)
{
    // Walks a copy, so a light that changes the list while preparing does not upset the iterators.
    const std::vector<ShadingLight*> lights = ShadingLight::gList;
    for (auto it = lights.rbegin(); it != lights.rend(); ++it)
        if ((*it)->isOn() && (*it)->isVisible())
            (*it)->prepare_to_draw_object(object, renderer);
}

void RenderableObject::begin_render(GRenderer& renderer, int)
{
    begin_shaders(renderer);
    prepare_lights(this, renderer);
}

void RenderableObject::end_render(GRenderer& renderer)
{
    relaxShaders(renderer);
    Shader* shader = get_shaders();
    if (shader && ShaderEvaluator(renderer))
        shader->relax_after_draw_with_globals(this, renderer);
    renderer.piece_drawn(true);
}

bool RenderableObject::rendering_for_shadow_map(GRenderer& renderer, RendererType)
{
    GRendererEvaluator* e = renderer.getEvaluator();
    return renderer.getIO() && e && e->cast_to_(ShadowsEvaluator::gTypeInfo_);
}

bool RenderableObject::must_render(GRenderer& renderer, RendererType type)
{
    if (rendering_for_shadow_map(renderer, type))
        return m_castShadow != 0;
    return type == RendererType::SoftwareVertex || type == RendererType::SoftwarePixel;
}

void RenderableObject::collect_objects_for_draw(RenderingQueue& queue, GRenderer&,
                                                RendererType type, unsigned flags)
{
    // Goes through get_shaders, so the kind follows a shader lent on the collecting thread.
    Shader* shader = get_shaders();
    const bool translucent = shader && shader->isTranslucent();
    queue.insert_element(new G3D_RQElement(this, type, flags, translucent ? 3 : 2));
}

void RenderableObject::write(opstream& os)
{
    G3D_Object::write(os);
    os.writeByte(1);
    os.writeStreamablePointer(m_shader, true);
    // One byte is stored, so the flag has to fit 0 to 255.
    os.writeByte(uint8_t(m_castShadow));
}

void RenderableObject::read(ipstream& is)
{
    G3D_Object::read(is);
    const uint8_t v = is.readByte();
    if (v > 1)
        throw OldVersionOfClass_Exception(v, "RenderableObject");
    // The old root goes first, so if reading the new one throws, no stale root remains.
    new_shaders(nullptr, true);
    const long start = is.tellg();
    Shader* shader = is.readOwnedPointer<Shader>();
    // A null shader is accepted only if it took at most one byte: from 40 to 41 passes, from 40 to
    // 52 throws. A negative start switches the test off.
    if (!shader && start >= 0 && is.tellg() - start > 1)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_shader = shader;
    // Version 0 holds no flag, so the current value stays.
    if (v >= 1)
        m_castShadow = is.readByte();
    is.check();
    if (m_shader)
        m_shader->attaching_to_object(this, true);
}

NonScenicRenderableObject::~NonScenicRenderableObject() = default;

void NonScenicRenderableObject::begin_render(GRenderer& renderer, int)
{
    begin_shaders(renderer);
    // With an owner the object is lit as itself, which overwrites what set_lighting_object stored.
    // Without one the last stored object is used, at first this object, as the constructors set
    // it.
    if (get_owner())
        m_lighting.store(this);
    prepare_lights(m_lighting.load(), renderer);
}

const ::type_info& NonScenicRenderableObject::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* NonScenicRenderableObject::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<NonScenicRenderableObject*>(this);
    return RenderableObject::cast_to_(type);
}
