/*
 * Maps a noise value through a colour gradient, or uses it to tilt a normal, and streams the
 * objects that hold the settings. A get_color call asks the virtual deviation for a number and
 * hands it to DeviationColor, so a derived class changes the pattern by overriding deviation. The
 * NewColorDeviation classes take that number from a NoiseFunction object, the NoisyTexture ones
 * from a NoiseData record fed to NoisyEffects. The objects own their noise and gradient, and one
 * built for streaming holds null pointers until it has been read.
 */
#include "scene3d/shaders/ColorDeviation.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/ColorCollections.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"

#include <algorithm>
#include <cmath>

namespace
{
template <class T> GRTTIObject* StreamBuilder()
{
    return new T(GStreamable::streamableInit);
}

// Gives a new gradient with stops at both ends of the range; the caller owns it.
OrderedColorCollection* TwoStops(const RGB_Color& first, const RGB_Color& last)
{
    auto* g = new OrderedColorCollection;
    g->insert(new OrderedColor(first, 0.0));
    g->insert(new OrderedColor(last, 1.0));
    return g;
}

/// A gradient read from a stream; refused when absent or empty.
OrderedColorCollection* ReadGradient(ipstream& is)
{
    auto* g = is.readOwnedPointer<OrderedColorCollection>();
    if (g && g->getCount() > 0)
        return g;
    // Nobody else owns the refused gradient, so it has to go before the throw.
    GStreamable::destroy(g);
    throw InvalidPStream_Exception("colour deviation without a colour gradient");
}
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(NewColorDeviation, GStreamable, &StreamBuilder<NewColorDeviation>)
G_IMPLEMENT_META_BUILDER(NewColorDeviation2D, NewColorDeviation, &g_h3DModule,
                         &StreamBuilder<NewColorDeviation2D>)
G_IMPLEMENT_META_BUILDER(NewColorDeviation3D, NewColorDeviation2D, &g_h3DModule,
                         &StreamBuilder<NewColorDeviation3D>)
G_IMPLEMENT_META_BUILDER(NoisyTexture, GStreamable, &g_h3DModule, &StreamBuilder<NoisyTexture>)
G_IMPLEMENT_META_BUILDER(NormalDeviation, NoisyTexture, &g_h3DModule,
                         &StreamBuilder<NormalDeviation>)
G_IMPLEMENT_META_BUILDER(ColorDeviation, NoisyTexture, &g_h3DModule, &StreamBuilder<ColorDeviation>)
G_IMPLEMENT_META_BUILDER(Texture, ColorDeviation, &g_h3DModule, &StreamBuilder<Texture>)

RGB_Color DeviationColor(const OrderedColorCollection& gradient, const RGB_Color& base, double t)
{
    // The negated test also sends a NaN to 0, where a plain t <= 0.0 would let it through.
    if (!(t > 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    // The first stop not below t, by the halvings of the collection's own
    // search, its comparison of positions made in place.
    const long count = gradient.getCount();
    // With stops at 0 and 1 and t = 0.25, hi goes 2, then 1; stop 0 lies below t, so i ends at 1
    // and the colour is mixed from stops 0 and 1.
    long i = 0;
    for (long hi = count; i < hi;)
    {
        const long mid = i + (hi - i) / 2;
        if (!(gradient.at(mid)->position >= t))
            i = mid + 1;
        else
            hi = mid;
    }
    // Beyond the last stop the pair becomes the last two stops, and the clamp of m below gives the
    // last colour.
    if (i >= count)
        i = count - 1;
    // For a t at or before the first stop both ends are that stop, so its colour comes out
    // whatever m is.
    const OrderedColor* c1 = gradient.at(i);
    const OrderedColor* c0 = i < 1 ? c1 : gradient.at(i - 1);
    const RGB_Color k0 = !c0->color ? base : c0->color;
    const RGB_Color k1 = !c1->color ? base : c1->color;
    double m;
    // Guards the division: positions are equal when both ends are one stop, or when the last two
    // stops coincide and t lies past them; m = 1 then picks the last.
    if (c1->position == c0->position)
        m = t > c1->position ? 1.0 : 0.0;
    else
    {
        m = (t - c0->position) / (c1->position - c0->position);
        m = m > 0.0 ? std::min(m, 1.0) : 0.0;
    }
    return RGB_Color(GFColor(k1) * float(m) + GFColor(k0) * float(1.0 - m));
}

// Copies positions and colours, so later changes to the gradient do not show here; the black test
// is made once per stop.
DeviationGradient::DeviationGradient(const OrderedColorCollection& gradient)
{
    for (long i = 0; i < gradient.getCount(); ++i)
    {
        const OrderedColor* c = gradient.at(i);
        m_stops.push_back(Stop{c->position, c->color, !c->color});
    }
}

// Must stay in step with DeviationColor, clamps and mixing included. It needs at least one stop,
// which the caller can check with empty().
RGB_Color DeviationGradient::color(const RGB_Color& base, double t) const
{
    if (!(t > 0.0))
        t = 0.0;
    else if (t > 1.0)
        t = 1.0;
    // The first stop at or after t, as the sorted search finds it.
    const size_t count = m_stops.size();
    // On sorted stops this walk ends at the same index as the halving search.
    size_t i = 0;
    while (i < count && m_stops[i].position < t)
        ++i;
    if (i >= count)
        i = count - 1;
    const Stop& c1 = m_stops[i];
    const Stop& c0 = i < 1 ? c1 : m_stops[i - 1];
    const RGB_Color& k0 = c0.black ? base : c0.color;
    const RGB_Color& k1 = c1.black ? base : c1.color;
    double m;
    if (c1.position == c0.position)
        m = t > c1.position ? 1.0 : 0.0;
    else
    {
        m = (t - c0.position) / (c1.position - c0.position);
        m = m > 0.0 ? std::min(m, 1.0) : 0.0;
    }
    return RGB_Color(GFColor(k1) * float(m) + GFColor(k0) * float(1.0 - m));
}

// ------------------------------------------------------- NewColorDeviation

NewColorDeviation::NewColorDeviation() : NewColorDeviation(streamableInit)
{
    // The default constructors of derived classes run later and swap this plain function for one
    // of their own class.
    m_noise_data = new NoiseFunction;
    m_color_data = TwoStops(RGB_Color(0, 0, 0), RGB_Color(255, 255, 255));
}

NewColorDeviation::NewColorDeviation(StreamableInit s)
    : GStreamable(s), m_ColorTrack(
                          *this, "NewColorDeviation_m_ColorTrack",
                          [](const NewColorDeviation& o, GOrderColorAnimatableParameter& key)
                          {
                              // An object that has no gradient yet yields an empty key.
                              if (o.m_color_data)
                                  key.value.copy(*o.m_color_data);
                              else
                                  key.value.free_all();
                          },
                          [](NewColorDeviation& o, const GOrderColorAnimatableParameter& key)
                          {
                              // An empty key is ignored, so playing the track cannot leave the
                              // gradient without a stop.
                              if (o.m_color_data && key.value.getCount() > 0)
                                  o.m_color_data->copy(key.value);
                          })
{
    m_ColorTrack.split_black_runs = true;
}

NewColorDeviation::~NewColorDeviation()
{
    GStreamable::destroy(m_noise_data);
    GStreamable::destroy(m_color_data);
}

// Takes ownership of f, which may be null, and destroys the function held before.
void NewColorDeviation::replace_noise(NoiseFunction* f)
{
    GStreamable::destroy(m_noise_data);
    m_noise_data = f;
}

void NewColorDeviation::write(opstream& os)
{
    os.writeByte(2);
    os.writeStreamablePointer(m_color_data, true);
    os.writeStreamablePointer(m_noise_data, true);
    os << m_ColorTrack;
}

void NewColorDeviation::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    // Both pointers are cleared before anything is loaded, because ReadGradient may throw and the
    // destructor would otherwise destroy the old objects a second time.
    GStreamable::destroy(m_color_data);
    m_color_data = nullptr;
    replace_noise(nullptr);
    m_color_data = ReadGradient(is);
    GStreamable* object = is.readPointer();
    m_noise_data =
        object ? static_cast<NoiseFunction*>(object->cast_to_(NoiseFunction::gTypeInfo_)) : nullptr;
    // The virtual noise_type makes this one read serve the derived classes too: a 2-D deviation
    // refuses a function that is not a NoiseFunction2D.
    if (!m_noise_data || !object->cast_to_(noise_type()))
    {
        GStreamable::destroy(object);
        m_noise_data = nullptr;
        throw InvalidPStream_Exception("colour deviation without a noise function of its class");
    }
    // A version 1 record ends with the noise function; reading a track there would eat the data
    // that follows.
    if (v >= 2)
        is >> m_ColorTrack;
}

const type_info& NewColorDeviation::noise_type() const
{
    return NoiseFunction::gTypeInfo_;
}

const type_info& NewColorDeviation2D::noise_type() const
{
    return NoiseFunction2D::gTypeInfo_;
}

const type_info& NewColorDeviation3D::noise_type() const
{
    return NoiseFunction3D::gTypeInfo_;
}

double NewColorDeviation::deviation(const VectorND& p)
{
    // Only the first component of the noise is used; without a function the result is 0, the low
    // end of the gradient.
    return m_noise_data ? m_noise_data->value(p).x : 0.0;
}

RGB_Color NewColorDeviation::get_color(const RGB_Color& base, const VectorND& p)
{
    if (!m_color_data || m_color_data->getCount() == 0)
        return base;
    return DeviationColor(*m_color_data, base, deviation(p));
}

NewColorDeviation2D::NewColorDeviation2D()
{
    replace_noise(new NoiseFunction2D);
}

NewColorDeviation2D::~NewColorDeviation2D() = default;

double NewColorDeviation2D::deviation(const VectorND& p)
{
    // Passes through the virtual Vector2D overload, so a class that overrides only that one is
    // still reached from get_color.
    return deviation(Vector2D(p.x, p.y));
}

double NewColorDeviation2D::deviation(const Vector2D& q)
{
    return m_noise_data ? m_noise_data->value(VectorND(q.x, q.y, 0.0)).x : 0.0;
}

NewColorDeviation3D::NewColorDeviation3D()
{
    replace_noise(new NoiseFunction3D);
}

NewColorDeviation3D::~NewColorDeviation3D() = default;

double NewColorDeviation3D::deviation(const VectorND& p)
{
    return deviation(Vector3D(p.x, p.y, p.z));
}

double NewColorDeviation3D::deviation(const Vector3D& q)
{
    return m_noise_data ? m_noise_data->value(VectorND(q)).x : 0.0;
}

// ------------------------------------------------------ older generation

void NoiseData::save(opstream& os) const
{
    // The order and widths here are the stream format, and load has to mirror them.
    os << x_frequency << y_frequency;
    os.writeWord(octaves);
    os << shift << amplitude << origin;
}

void NoiseData::load(ipstream& is)
{
    is >> x_frequency >> y_frequency;
    octaves = is.readWord();
    is >> shift >> amplitude >> origin;
}

void NoiseVectorData2D::save(opstream& os) const
{
    os << u << v;
}

void NoiseVectorData2D::load(ipstream& is)
{
    is >> u >> v;
}

NoisyTexture::NoisyTexture() : m_noise_data(new NoiseData) {}

NoisyTexture::~NoisyTexture()
{
    delete m_noise_data;
}

void NoisyTexture::save(opstream& os)
{
    // An object without a record writes the default values, which keeps the layout the same for
    // load.
    NoiseData d;
    (m_noise_data ? *m_noise_data : d).save(os);
}

void NoisyTexture::load(ipstream& is)
{
    delete m_noise_data;
    m_noise_data = new NoiseData;
    m_noise_data->load(is);
}

Vector2D NoisyTexture::Local_to_Noise(const Vector2D& q)
{
    // The origin shifts in local units: x = 4, origin 2 and frequency 0.5 give (4 + 2) * 0.5 = 3.
    // The record must exist.
    const NoiseData& d = *m_noise_data;
    return Vector2D((q.x + d.origin.x) * d.x_frequency, (q.y + d.origin.y) * d.y_frequency);
}

NormalDeviation::NormalDeviation() : m_vector_data(new NoiseVectorData2D) {}

NormalDeviation::~NormalDeviation()
{
    delete m_vector_data;
}

void NormalDeviation::save(opstream& os)
{
    NoisyTexture::save(os);
    NoiseVectorData2D d;
    (m_vector_data ? *m_vector_data : d).save(os);
}

void NormalDeviation::load(ipstream& is)
{
    NoisyTexture::load(is);
    delete m_vector_data;
    m_vector_data = new NoiseVectorData2D;
    m_vector_data->load(is);
}

Vector2D NormalDeviation::deviation(const Vector2D& q)
{
    // Both components share one amplitude and one shift: with 0.5 and 0.1, noise (0.4, -0.2)
    // becomes (0.3, 0).
    const NoiseData& d = *m_noise_data;
    const Vector2D f = NoisyEffects::fractal2D(Local_to_Noise(q), d.octaves);
    return Vector2D(d.amplitude * f.x + d.shift, d.amplitude * f.y + d.shift);
}

Vector3D NormalDeviation::get_normal(const Vector3D& n, const Vector3D& u, const Vector3D& v,
                                     const Vector2D& q)
{
    // The deviation slides the tip of n along u and v, and normalizing restores unit length: n =
    // (0, 0, 1) with 0.75 along u = (1, 0, 0) gives (0.6, 0, 0.8).
    const Vector2D d = deviation(q);
    return (n + u * d.x + v * d.y).normalized();
}

ColorDeviation::ColorDeviation() : m_color_data(TwoStops(RGB_Color(), RGB_Color())) {}

ColorDeviation::~ColorDeviation()
{
    GStreamable::destroy(m_color_data);
}

void ColorDeviation::save(opstream& os)
{
    NoisyTexture::save(os);
    os.writeStreamablePointer(m_color_data, true);
}

void ColorDeviation::load(ipstream& is)
{
    NoisyTexture::load(is);
    GStreamable::destroy(m_color_data);
    // Nulled first, since ReadGradient may throw and the destructor must not meet the destroyed
    // gradient.
    m_color_data = nullptr;
    m_color_data = ReadGradient(is);
}

double ColorDeviation::deviation(const Vector2D& q)
{
    const NoiseData& d = *m_noise_data;
    return NoisyEffects::turbulence(Local_to_Noise(q), d.octaves) * d.amplitude + d.shift;
}

RGB_Color ColorDeviation::get_color(const RGB_Color& base, const Vector2D& q)
{
    // No null test here, unlike NewColorDeviation::get_color: the gradient must be present.
    return DeviationColor(*m_color_data, base, deviation(q));
}

Texture::~Texture() = default;

double Texture::deviation(const Vector2D& q)
{
    return ColorDeviation::deviation(q);
}

double Texture::get_period() const
{
    const NoiseData& d = *m_noise_data;
    // The shorter of the two base periods, halved once per octave: frequencies 2 and 4 with 3
    // octaves give 0.25 / 8 = 0.03125. The remainder keeps the exponent within 0 to 31.
    return std::min(1.0 / d.x_frequency, 1.0 / d.y_frequency) / std::ldexp(1.0, d.octaves % 32);
}
