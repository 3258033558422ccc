/*
 * Applies fog by two routes that have to agree. With direct colour output, doit and doit_row blend
 * fog into the samples; with an A-buffer they leave the samples alone, and the atmosphere element
 * owned by the shader does the work. The parameters therefore exist twice, in the holder base and
 * in the element: setters write both copies, and reading ends by copying holder to element. The
 * animation tracks go through the same getters and setters. Version bytes in the streams let
 * older, shorter records load.
 */
#include "scene3d/shaders/FogShaders.h"

#include "base/pstream.h"
#include "render/ABE_Stock.h"
#include "render/GRendererInputOutput.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DModule.h"

// Shader is the parent named in the metaclass; the holder base is known to the RTTI alone. The
// metaclass name is the class name turned into a string, so renaming a class changes it too.
#define FOG_IMPLEMENT_META(Class, Holder)                                                          \
    G_IMPLEMENT_RTTI2(Class, Shader, Holder)                                                       \
    const ::GMetaClass Class::gMetaClass_(&g_h3DModule, Class::gTypeInfo_, #Class,                 \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &Shader::gMetaClass_);                                   \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

FOG_IMPLEMENT_META(FogShader, FogHolder)
FOG_IMPLEMENT_META(TwoColorFog, TwoColorFogHolder)

namespace
{
// Without an atmosphere nothing is registered; the shader still owns its element and still fogs
// direct output.
void Insert(ABF* element)
{
    if (ABS_F::the_atmosfere)
        ABS_F::the_atmosfere->first_filters.insert(element);
}

void Remove(ABF* element)
{
    if (ABS_F* a = ABS_F::the_atmosfere)
    {
        // The element is not in the list if no atmosphere existed when its shader was built, so a
        // negative index has to be skipped.
        const long i = a->first_filters.indexOf(element);
        if (i >= 0)
            a->first_filters.at_remove(i);
    }
}

bool RendersIntoABuffer(GRenderer& renderer)
{
    // A renderer without an input/output object counts as having no A-buffer, so the shader then
    // fogs the samples itself.
    GRendererInputOutput* io = renderer.getIO();
    return io && io->HasABuffer();
}

// Builds a track bound to this object and to one getter and setter pair. The name is pasted
// together: FogShader with "distance" gives "FogShader_m_distance_track".
#define FOG_TRACK(Class, track, name, getter, setter)                                              \
    track(*this, #Class "_m_" name "_track", TrackAccessors<&Class::getter, &Class::setter>())
} // namespace

// ---------------------------------------------------------------- one colour

FogShader::FogShader() : FogShader(100.0, 100000.0, GFColor(RGB_Color(249, 242, 232)), nullptr) {}

// Bases are built before members, so the holder already has its values when the element is created
// from *this. The element in turn is declared ahead of the tracks and exists before them, which
// matters because the setters they are bound to dereference m_shadik.
FogShader::FogShader(double d, double maxd, const GFColor& c, const char* label)
    : Shader(PostProcessShader, label), FogHolder(d, maxd, c), m_shadik(new FogShadik(*this)),
      FOG_TRACK(FogShader, m_distance_track, "distance", get_distance, set_distance),
      FOG_TRACK(FogShader, m_color_track, "color", get_color, set_color),
      FOG_TRACK(FogShader, m_maxdistance_track, "maxdistance", get_maxdistance, set_maxdistance)
{
    if (get_label().isEmpty())
        set_label(nullptr);
    Insert(m_shadik);
}

FogShader::~FogShader()
{
    // Unregister first: deleting the element while it is still listed would leave the atmosphere
    // with a dangling pointer.
    Remove(m_shadik);
    delete m_shadik;
}

void FogShader::copy_to_element()
{
    m_shadik->distance = distance;
    m_shadik->maxdistance = maxdistance;
    m_shadik->color = color;
}

void FogShader::DisableShadik(bool disable)
{
    m_shadik->Disable(disable);
}

bool FogShader::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (!RendersIntoABuffer(renderer))
        modify_color(s.output.depth, s.output.color);
    return true;
}

void FogShader::doit_row(SurfaceLocalParameters* const* samples, long count, GRenderer& renderer)
{
    // The loop below bypasses doit, which a derived class may override, so it serves exact
    // FogShader objects; derived ones take the base path.
    if (!is_exactly<FogShader>())
    {
        Shader::doit_row(samples, count, renderer);
        return;
    }
    // One test serves the whole row, since the output does not change between its samples.
    if (RendersIntoABuffer(renderer))
        return;
    for (long i = 0; i < count; ++i)
        modify_color(samples[i]->output.depth, samples[i]->output.color);
}

void FogShader::set_distance(double d)
{
    // The qualified call reaches the holder's own setter; an unqualified one would call this
    // override again without end.
    FogHolder::set_distance(d);
    m_shadik->distance = d;
}

void FogShader::set_maxdistance(double d)
{
    FogHolder::set_maxdistance(d);
    m_shadik->maxdistance = d;
}

void FogShader::set_color(const GFColor& c)
{
    FogHolder::set_color(c);
    m_shadik->color = c;
}

void FogShader::write(opstream& os)
{
    Shader::write(os);
    // The version follows the base part here, while TwoColorFog puts it first. Each read depends
    // on its own order.
    os.writeByte(5);
    FogHolder::write(os);
    os << m_distance_track << m_color_track << m_maxdistance_track;
}

void FogShader::read(ipstream& is)
{
    Shader::read(is);
    const uint8_t v = is.readByte();
    // Records below version 4 hold a float distance and a colour, the latter an RGB_Color in
    // version 1 and a GFColor otherwise. They have no maximum distance, so the object keeps the
    // one it had.
    if (v < 4)
    {
        float d = 0.0f;
        is >> d;
        GFColor c;
        if (v == 1)
        {
            RGB_Color rgb;
            is >> rgb;
            c = GFColor(rgb);
        }
        else
            is >> c;
        set_distance(d);
        set_color(c);
    }
    else
        FogHolder::read(is);
    // Distance and colour tracks came with version 3, the maximum distance track with version 5. A
    // version 4 record thus has the holder's own data and two tracks.
    if (v >= 3)
        is >> m_distance_track >> m_color_track;
    if (v >= 5)
        is >> m_maxdistance_track;
    is.check();
    // Whichever branch filled the holder, the element gets the final values here, and then the
    // disabled state that came with the base part.
    copy_to_element();
    m_shadik->Disable(isDisabled() != 0);
}

// ---------------------------------------------------------------- two colours

TwoColorFog::TwoColorFog()
    : TwoColorFog(100.0, 0.0, 0.1, 1.0, 10.0, 0.0, TwoColorFogParameters::DefaultColor,
                  TwoColorFogParameters::DefaultColor, 10000.0, nullptr)
{
}

// The numbers passed to the element do not last: copy_to_element in the body overwrites all six
// with the holder's values before the element is registered.
TwoColorFog::TwoColorFog(double farest_, double nearest_, double top_, double bottom_,
                         double topHeight_, double bottomHeight_, const GFColor& top_color_,
                         const GFColor& bottom_color_, double maxdistance_, const char* label)
    : Shader(PostProcessShader, label),
      TwoColorFogHolder(farest_, nearest_, top_, bottom_, topHeight_, bottomHeight_, top_color_,
                        bottom_color_, maxdistance_),
      m_shadik(new TwoColorFogShadik(100.0, 0.0, 0.0, 1.0, 10.0, 0.0)),
      FOG_TRACK(TwoColorFog, m_bottom_track, "bottom", get_bottom, set_bottom),
      FOG_TRACK(TwoColorFog, m_top_track, "top", get_top, set_top),
      FOG_TRACK(TwoColorFog, m_farest_track, "farest", get_farest, set_farest),
      FOG_TRACK(TwoColorFog, m_nearest_track, "nearest", get_nearest, set_nearest),
      FOG_TRACK(TwoColorFog, m_bottom_height_track, "bottom_height", get_bottomHeight,
                set_bottomHeight),
      FOG_TRACK(TwoColorFog, m_top_height_track, "top_height", get_topHeight, set_topHeight),
      FOG_TRACK(TwoColorFog, m_bottom_color_track, "bottom_color", get_bottom_color,
                set_bottom_color),
      FOG_TRACK(TwoColorFog, m_top_color_track, "top_color", get_top_color, set_top_color),
      FOG_TRACK(TwoColorFog, m_maxdistance_track, "maxdistance", get_maxdistance, set_maxdistance)
{
    if (get_label().isEmpty())
        set_label(nullptr);
    // The element fogs as the shader does from the start.
    copy_to_element();
    Insert(m_shadik);
}

TwoColorFog::~TwoColorFog()
{
    Remove(m_shadik);
    delete m_shadik;
}

void TwoColorFog::copy_to_element()
{
    TwoColorFogParameters& e = *m_shadik;
    // Qualified names call the parameter class's setters directly, past any override in the
    // element's class. A parameter added to the holder needs a line here, or the element keeps its
    // old value after reading.
    e.TwoColorFogParameters::set_topHeight(topHeight);
    e.TwoColorFogParameters::set_bottomHeight(bottomHeight);
    e.TwoColorFogParameters::set_top(top);
    e.TwoColorFogParameters::set_bottom(bottom);
    e.TwoColorFogParameters::set_farest(farest);
    e.TwoColorFogParameters::set_nearest(nearest);
    e.TwoColorFogParameters::set_top_color(top_color);
    e.TwoColorFogParameters::set_bottom_color(bottom_color);
    e.TwoColorFogParameters::set_maxdistance(maxdistance);
    e.TwoColorFogParameters::set_volumetric(volumetric);
}

void TwoColorFog::DisableShadik(bool disable)
{
    m_shadik->Disable(disable);
}

bool TwoColorFog::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    if (RendersIntoABuffer(renderer))
        return true;
    const GClippingVolume& volume = renderer.clipping_volume();
    const GTransformation& world = renderer.fromLocalToWorld();
    // With a count of 5 or less no clipping is done: the fog is measured from the focus to the
    // sample, both in world space.
    if (volume.getCount() <= 5)
    {
        modify_color(world.pointToTransformedCS(s.position), s.output.color, s.output.opacity,
                     renderer.focusWorldPoint());
        return true;
    }
    // Otherwise the line from focus to sample is cut to the clipping volume in local space, and
    // just the part inside it adds fog. The two ends are turned into world points after the cut.
    Vector3D nearEnd = renderer.focusLocalPoint();
    Vector3D farEnd = s.position;
    // No part of the line lies inside the volume, so the colour stays as it is.
    if (!volume.clip_segment(nearEnd, farEnd))
        return true;
    modify_color(world.pointToTransformedCS(farEnd), s.output.color, s.output.opacity,
                 world.pointToTransformedCS(nearEnd));
    return true;
}

// Each generated setter updates the holder and then the element. Both calls are qualified; without
// that, the first would recurse into the override itself.
#define FOG_SETTER(name, type)                                                                     \
    void TwoColorFog::name(type v)                                                                 \
    {                                                                                              \
        TwoColorFogHolder::name(v);                                                                \
        m_shadik->TwoColorFogParameters::name(v);                                                  \
    }
FOG_SETTER(set_volumetric, bool)
FOG_SETTER(set_maxdistance, double)
FOG_SETTER(set_top_color, const GFColor&)
FOG_SETTER(set_bottom_color, const GFColor&)
FOG_SETTER(set_bottomHeight, double)
FOG_SETTER(set_topHeight, double)
FOG_SETTER(set_nearest, double)
FOG_SETTER(set_farest, double)
FOG_SETTER(set_bottom, double)
FOG_SETTER(set_top, double)

void TwoColorFog::write(opstream& os)
{
    // The version must come before the base part, because read takes it first.
    os.writeByte(3);
    Shader::write(os);
    TwoColorFogHolder::write(os);
    os << m_bottom_track << m_top_track << m_farest_track << m_nearest_track
       << m_bottom_height_track << m_top_height_track << m_bottom_color_track << m_top_color_track;
    os << m_maxdistance_track;
}

void TwoColorFog::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    Shader::read(is);
    // Versions 0 and 1 stored two RGB colours, bottom before top, and six doubles. They lack the
    // maximum distance and the volumetric flag, which keep the values the object already had.
    if (v >= 2)
        TwoColorFogHolder::read(is);
    else
    {
        RGB_Color bc, tc;
        is >> bc >> tc;
        set_bottom_color(GFColor(bc));
        set_top_color(GFColor(tc));
        // The order is fixed by the old records: bottom, top, farest, nearest, bottom height, top
        // height. It differs from the constructor's order.
        double values[6];
        for (double& x : values)
            is >> x;
        set_bottom(values[0]);
        set_top(values[1]);
        set_farest(values[2]);
        set_nearest(values[3]);
        set_bottomHeight(values[4]);
        set_topHeight(values[5]);
    }
    // Version 0 has no tracks, versions 1 and 2 have eight, and version 3 adds the one for the
    // maximum distance.
    if (v >= 1)
        is >> m_bottom_track >> m_top_track >> m_farest_track >> m_nearest_track >>
            m_bottom_height_track >> m_top_height_track >> m_bottom_color_track >>
            m_top_color_track;
    if (v >= 3)
        is >> m_maxdistance_track;
    is.check();
    copy_to_element();
    m_shadik->Disable(isDisabled() != 0);
}
