/*
 * Mixes two owned materials per sample. The selector shader runs first on the sample, the mean of
 * its three colour channels becomes the weight h, and the sample is put back before a component
 * runs. At either end of the range one component works directly on the sample; otherwise both run
 * on copies and the results are interpolated. The copies live in scratch frames kept per renderer,
 * one for each nesting depth, so a compound used as a part of another compound leaves its parent's
 * saved state alone.
 */
#include "plugins/Patterna/CompoundMaterial.h"

#include "base/pstream.h"
#include "render/SurfaceParameters.h"

#include <memory>
#include <vector>

namespace
{
/// Copies of a sample of the sample's own class: the saved state and the
/// two component runs of one mix.
struct MixFrame
{
    const GMetaClass* kind = nullptr;
    std::unique_ptr<SurfaceLocalParameters> saved, a, b;

    /// Whether the sample is of a subclass.
    bool fit(const SurfaceLocalParameters& s)
    {
        const GMetaClass* meta = s.getMetaClass();
        const bool subclass = meta != &SurfaceLocalParameters::gMetaClass_;
        // The three copies are rebuilt only when the class differs from the last sample's, so a
        // run of samples of one class allocates nothing.
        if (meta == kind)
            return subclass;
        kind = meta;
        saved.reset(make(meta));
        a.reset(make(meta));
        b.reset(make(meta));
        return subclass;
    }
    static SurfaceLocalParameters* make(const GMetaClass* meta)
    {
        if (GRTTIObject* o = meta ? meta->buildObject() : nullptr)
        {
            if (auto* s = g_cast<SurfaceLocalParameters>(o))
                return s;
            meta->destroyObject(o);
        }
        return new SurfaceLocalParameters;
    }
};

/// The mix frames of one renderer, one per nesting level of compound
/// materials: made once, reused by every later sample.
class MixScratch : public GRendererLocalStorageItem
{
public:
    std::vector<std::unique_ptr<MixFrame>> frames;
    size_t depth = 0;
};

// One index shared by every compound material. Nothing outside this file can reach it, which is
// what makes the static_cast to MixScratch in doit() valid.
const GRenderer::LocalStorageIndex& ScratchSlot()
{
    static const GRenderer::LocalStorageIndex slot;
    return slot;
}

/// The whole state: every field of the base, then a subclass's own.
void Copy(SurfaceLocalParameters& to, const SurfaceLocalParameters& from, bool subclass)
{
    static_cast<SurfaceLocalParameters&>(to) = from;
    if (subclass)
        to.assign(from);
}

template <class T> T Mix(const T& b, const T& a, double h)
{
    return b * (1.0 - h) + a * h;
}

// Fields not listed here keep the values s had before the mix. With h = 0.4, a red of 0.5 in a and
// 1.0 in b gives 0.6 * 1.0 + 0.4 * 0.5 = 0.8.
void Blend(SurfaceLocalParameters& s, const SurfaceLocalParameters& a,
           const SurfaceLocalParameters& b, double h)
{
    const double g = 1.0 - h;
    s.output.opacity = float(g * b.output.opacity + h * a.output.opacity);
    s.output.color.red = float(g * b.output.color.red + h * a.output.color.red);
    s.output.color.green = float(g * b.output.color.green + h * a.output.color.green);
    s.output.color.blue = float(g * b.output.color.blue + h * a.output.color.blue);
    s.position = Mix(b.position, a.position, h);
    s.normal = Mix(b.normal, a.normal, h);
    s.u = float(g * b.u + h * a.u);
    s.v = float(g * b.v + h * a.v);
    s.dPdu = Mix(b.dPdu, a.dPdu, h);
    s.dPdv = Mix(b.dPdv, a.dPdv, h);
}

} // namespace

CompoundMaterial::CompoundMaterial() : Shader(MaterialShader) {}

CompoundMaterial::~CompoundMaterial()
{
    for (Shader* s : {m_selector, m_a, m_b})
        if (s)
            GStreamable::destroy(s);
}

namespace
{
void Replace(Shader*& field, Shader* shader)
{
    // Setting the shader already held must do nothing, or it would be destroyed and then kept as a
    // dangling pointer.
    if (field == shader)
        return;
    if (field)
        GStreamable::destroy(field);
    field = shader;
}
} // namespace

void CompoundMaterial::set_selector(Shader* shader)
{
    Replace(m_selector, shader);
}

void CompoundMaterial::set_component_a(Shader* shader)
{
    Replace(m_a, shader);
}

void CompoundMaterial::set_component_b(Shader* shader)
{
    Replace(m_b, shader);
}

void CompoundMaterial::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    for (Shader* s : {m_selector, m_a, m_b})
        if (s)
            s->prepare_to_draw(object, renderer);
}

void CompoundMaterial::relax_after_draw(G3D_Object* object, GRenderer& renderer)
{
    for (Shader* s : {m_selector, m_a, m_b})
        if (s)
            s->relax_after_draw(object, renderer);
}

void CompoundMaterial::attaching_to_object(G3D_Object* object, bool attach)
{
    for (Shader* s : {m_selector, m_a, m_b})
        if (s)
            s->attaching_to_object(object, attach);
}

bool CompoundMaterial::isTranslucent()
{
    // The selector is left out: only its brightness is used, so its own translucency does not
    // reach the result.
    return (m_a && m_a->isTranslucent()) || (m_b && m_b->isTranslucent());
}

bool CompoundMaterial::displacement_shaders_exist() const
{
    return (m_a && m_a->displacement_shaders_exist()) || (m_b && m_b->displacement_shaders_exist());
}

bool CompoundMaterial::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!m_selector || (!m_a && !m_b))
        return false;
    auto* scratch = static_cast<MixScratch*>(ScratchSlot().get(renderer));
    if (!scratch)
    {
        scratch = new MixScratch;
        ScratchSlot().set(renderer, scratch);
    }
    if (scratch->depth == scratch->frames.size())
        scratch->frames.push_back(std::make_unique<MixFrame>());
    // The reference stays valid while nested compounds append frames, because the vector holds
    // pointers and the frames themselves do not move.
    MixFrame& frame = *scratch->frames[scratch->depth];
    // Raises the depth for the nested doit() calls and lowers it again on each return path and on
    // an exception.
    struct Level
    {
        size_t& depth;
        explicit Level(size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(scratch->depth);
    const bool subclass = frame.fit(s);

    Copy(*frame.saved, s, subclass);
    m_selector->doit(s, renderer);
    const GFColor& c = s.output.color;
    // c refers into s, so h must be taken before the sample is restored. White gives exactly 1.0
    // after rounding and so takes the branch for A alone.
    const double h = (double(c.red) + double(c.green) + double(c.blue)) * 0.3333333333333333;
    Copy(s, *frame.saved, subclass);

    if (h >= 1.0)
        return m_a ? m_a->doit(s, renderer) : false;
    if (h == 0.0)
        return m_b ? m_b->doit(s, renderer) : false;
    Copy(*frame.a, s, subclass);
    Copy(*frame.b, s, subclass);
    // A missing component leaves its copy as the incoming sample, so the other one is blended with
    // the unshaded state.
    if (m_a)
        m_a->doit(*frame.a, renderer);
    if (m_b)
        m_b->doit(*frame.b, renderer);
    Blend(s, *frame.a, *frame.b, h);
    return true;
}

void CompoundMaterial::write(opstream& os)
{
    os.writeByte(0);
    Shader::write(os);
    os.writeStreamablePointer(m_selector, false);
    os.writeStreamablePointer(m_a, false);
    os.writeStreamablePointer(m_b, false);
}

void CompoundMaterial::read(ipstream& is)
{
    is.readByte();
    Shader::read(is);
    // The new parts stay in owning holders until the stream is checked; only then do the setters
    // destroy the old ones.
    GOwned<Shader> selector(is.readOwnedPointer<Shader>());
    GOwned<Shader> a(is.readOwnedPointer<Shader>());
    GOwned<Shader> b(is.readOwnedPointer<Shader>());
    is.check();
    set_selector(selector.release());
    set_component_a(a.release());
    set_component_b(b.release());
}
