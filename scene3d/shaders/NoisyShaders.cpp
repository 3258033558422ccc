/*
 * Turns noise read at a sample's texture coordinates or position into a colour, an opacity, a
 * tilted normal or a shifted look-up point. Each shader owns one noise object through a raw
 * pointer, which a replace_ method swaps and the destructor releases through that same method.
 * Constructors and read put an object there, prepare_to_draw fills a gap, and doit then uses the
 * pointer without testing it. Records nest: a derived class writes its own version byte ahead of
 * its base's record, so read has to take the bytes off in the same order.
 */
#include "scene3d/shaders/NoisyShaders.h"

#include "base/BaseStrings.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "render/SurfaceParameters.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/shaders/NoisyEffects.h"
#include "scene3d/shaders/ShadedObject.h"

#include <algorithm>
#include <cmath>

// The classes with a StreamableInit constructor are registered with a stream builder;
// LocationDisturber has no such constructor and uses the plain macro.
G_IMPLEMENT_META_BUILDER(NoisyTexture2D, Shader, &g_h3DModule, &G3DStreamBuilder<NoisyTexture2D>)
G_IMPLEMENT_META_BUILDER(NoisyTexture3D, NoisyTexture2D, &g_h3DModule,
                         &G3DStreamBuilder<NoisyTexture3D>)
G_IMPLEMENT_META_BUILDER(NoisyOpacity2D, NoisyTexture2D, &g_h3DModule,
                         &G3DStreamBuilder<NoisyOpacity2D>)
G_IMPLEMENT_META_BUILDER(NoisyOpacity3D, NoisyTexture3D, &g_h3DModule,
                         &G3DStreamBuilder<NoisyOpacity3D>)
G_IMPLEMENT_META_BUILDER(NoisyBumping2D, Shader, &g_h3DModule, &G3DStreamBuilder<NoisyBumping2D>)
G_IMPLEMENT_META_BUILDER(NoisyBumping3D, NoisyBumping2D, &g_h3DModule,
                         &G3DStreamBuilder<NoisyBumping3D>)
G_IMPLEMENT_META(LocationDisturber, Shader, &g_h3DModule)

namespace
{
constexpr uint8_t kTextureVersion = 1;
// Raised to 2 when the whole 2-D record, with its own version byte, was put inside the 3-D one.
constexpr uint8_t kTexture3DVersion = 2;
// Version 1 of the 3-D texture kept the shader and the deviation directly.
constexpr uint8_t kTexture3DDirect = 1;
constexpr uint8_t kOpacityVersion = 1;
constexpr uint8_t kBumpingVersion = 2;
// The first bumping version whose record carries the bump value and its track.
constexpr uint8_t kFirstBumpValue = 2;
constexpr uint8_t kBumping3DVersion = 1;
constexpr uint8_t kDisturberVersion = 1;
// The noise tables the shaders ask for: 2^8 cells a side.
constexpr int kNoiseTablePower = 8;
// Opacity shaders sit halfway between the mapping and the bump shaders.
constexpr unsigned short kOpacityType = (Shader::MappingShader + Shader::BumpingShader) / 2;
// Where the disturber's second and third noises are read, as the single
// precision numbers they always were.
constexpr double kShiftX = double(12.345f);
constexpr double kShiftY = double(67.89f);
constexpr double kShiftZ = double(98.765f);

// The brightest channel stands for the whole colour: (0.2, 0.7, 0.4) gives 0.7.
float Largest(const GFColor& c)
{
    return std::max({c.red, c.green, c.blue});
}
} // namespace

// ---------------------------------------------------------------- NoisyTexture2D

NoisyTexture2D::NoisyTexture2D(const char* label) : Shader(MappingShader)
{
    use_label(label);
    NoisyEffects::Init2D(kNoiseTablePower);
    // A virtual call inside a constructor reaches this class's version, even when a 3-D object is
    // being built. NoisyTexture3D therefore repeats the call in its own constructor and swaps this
    // deviation for its own kind.
    replace_deviation(new_deviation());
}

NoisyTexture2D::NoisyTexture2D(StreamableInit) : Shader(MappingShader)
{
    // A default deviation stands in until read replaces it.
    replace_deviation(new_deviation());
}

NoisyTexture2D::~NoisyTexture2D()
{
    // Passing null releases the deviation held and puts nothing in its place.
    replace_deviation(nullptr);
}

void NoisyTexture2D::use_label(const char* label)
{
    set_label(label && *label ? label : getMetaClass()->getName());
}

NewColorDeviation2D* NoisyTexture2D::new_deviation() const
{
    return new NewColorDeviation2D;
}

void NoisyTexture2D::replace_deviation(NewColorDeviation2D* deviation)
{
    // Handing over the pointer already held must do nothing; otherwise the object would be
    // destroyed and then kept.
    if (m_deviation == deviation)
        return;
    if (m_deviation)
        GStreamable::destroy(m_deviation);
    m_deviation = deviation;
}

void NoisyTexture2D::prepare_to_draw(G3D_Object*, GRenderer&)
{
    // Repeats what the constructors and read already ensure, so that get_color has a deviation to
    // call.
    if (!m_deviation)
        replace_deviation(new_deviation());
}

GFColor NoisyTexture2D::get_color(SurfaceLocalParameters& s, GFColor colour)
{
    // The noise takes a three-part point; with z held at 0 the texture coordinates move over one
    // flat slice of it.
    return GFColor(m_deviation->get_color(RGB_Color(colour), VectorND(s.u, s.v, 0.0)));
}

bool NoisyTexture2D::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // The colour already in the sample is the input, so what earlier shaders put there takes part
    // in the result.
    s.output.color = get_color(s, s.output.color);
    return true;
}

bool NoisyTexture2D::shades_samples_apart() const
{
    // An exact type test, not a derived-from test: the opacity classes inherit from these two but
    // override doit, and the row loop in doit_row would give them a colour instead of an opacity.
    return is_exactly<NoisyTexture2D>() || is_exactly<NoisyTexture3D>();
}

void NoisyTexture2D::doit_row(SurfaceLocalParameters* const* samples, long count,
                              GRenderer& renderer)
{
    if (!shades_samples_apart())
    {
        Shader::doit_row(samples, count, renderer);
        return;
    }
    // Does the work of doit without calling it for each sample. get_color stays virtual, so a 3-D
    // texture still reads its noise at the position.
    for (long i = 0; i < count; ++i)
        samples[i]->output.color = get_color(*samples[i], samples[i]->output.color);
}

void NoisyTexture2D::shade_opacity(SurfaceLocalParameters& s)
{
    // Overwritten, not multiplied: the noise alone decides the opacity.
    s.output.opacity = 0.0f;
    // The virtual get_color picks the point, so this one method serves the 2-D and the 3-D opacity
    // shaders. The sample's own colour is neither read nor changed.
    s.output.opacity = Largest(get_color(s, GFColor()));
}

void NoisyTexture2D::read_shader_and_deviation(ipstream& is)
{
    Shader::read(is);
    auto* deviation = is.readOwnedPointer<NewColorDeviation2D>();
    // The stream is checked before the deviation held so far is given up.
    is.check();
    replace_deviation(deviation ? deviation : new_deviation());
}

void NoisyTexture2D::write(opstream& os)
{
    os.writeByte(kTextureVersion);
    Shader::write(os);
    os.writeStreamablePointer(m_deviation, true);
}

void NoisyTexture2D::read(ipstream& is)
{
    // The byte is taken off to reach the shader's record; its value does not alter the layout read
    // here.
    is.readByte();
    read_shader_and_deviation(is);
}

// ---------------------------------------------------------------- NoisyTexture3D

NoisyTexture3D::NoisyTexture3D(const char* label) : NoisyTexture2D(label)
{
    use_label(label);
    // The base constructor has already made a 2-D deviation; this releases it and installs the 3-D
    // one.
    replace_deviation(new_deviation());
}

NoisyTexture3D::NoisyTexture3D(StreamableInit init) : NoisyTexture2D(init)
{
    replace_deviation(new_deviation());
}

NoisyTexture3D::~NoisyTexture3D() = default;

NewColorDeviation2D* NoisyTexture3D::new_deviation() const
{
    return new NewColorDeviation3D;
}

GFColor NoisyTexture3D::get_color(SurfaceLocalParameters& s, GFColor colour)
{
    // Reads the noise at the sample's position, so the pattern does not depend on how the surface
    // is mapped.
    return GFColor(m_deviation->get_color(RGB_Color(colour), VectorND(s.position)));
}

void NoisyTexture3D::write(opstream& os)
{
    os.writeByte(kTexture3DVersion);
    NoisyTexture2D::write(os);
}

void NoisyTexture3D::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    // A version 1 record goes straight on to the shader, so NoisyTexture2D::read would swallow the
    // first byte of that as a version. Any other value is taken as the nested layout.
    if (v == kTexture3DDirect)
        read_shader_and_deviation(is);
    else
        NoisyTexture2D::read(is);
}

// ---------------------------------------------------------------- NoisyOpacity2D, 3D

NoisyOpacity2D::NoisyOpacity2D(const char* label) : NoisyTexture2D(label)
{
    use_label(label);
    // The base constructor set the mapping type. The opacity type is the mean of the two
    // neighbours: (0x4000 + 0x6000) / 2 = 0x5000.
    setType(kOpacityType);
}

NoisyOpacity2D::NoisyOpacity2D(StreamableInit init) : NoisyTexture2D(init)
{
    setType(kOpacityType);
}

NoisyOpacity2D::~NoisyOpacity2D() = default;

bool NoisyOpacity2D::doit(SurfaceLocalParameters& s, GRenderer&)
{
    shade_opacity(s);
    return true;
}

void NoisyOpacity2D::write(opstream& os)
{
    os.writeByte(kOpacityVersion);
    NoisyTexture2D::write(os);
}

void NoisyOpacity2D::read(ipstream& is)
{
    is.readByte();
    NoisyTexture2D::read(is);
    // Set again after the base's read, so the type is the opacity one whatever that read left
    // behind.
    setType(kOpacityType);
}

NoisyOpacity3D::NoisyOpacity3D(const char* label) : NoisyTexture3D(label)
{
    use_label(label);
    setType(kOpacityType);
}

NoisyOpacity3D::NoisyOpacity3D(StreamableInit init) : NoisyTexture3D(init)
{
    setType(kOpacityType);
}

NoisyOpacity3D::~NoisyOpacity3D() = default;

bool NoisyOpacity3D::doit(SurfaceLocalParameters& s, GRenderer&)
{
    shade_opacity(s);
    return true;
}

void NoisyOpacity3D::write(opstream& os)
{
    // Three version bytes open this record, one for each level: 1 here, 2 for the 3-D texture, 1
    // for the 2-D texture.
    os.writeByte(kOpacityVersion);
    NoisyTexture3D::write(os);
}

void NoisyOpacity3D::read(ipstream& is)
{
    is.readByte();
    NoisyTexture3D::read(is);
    setType(kOpacityType);
}

// ---------------------------------------------------------------- NoisyBumping2D, 3D

#define BUMP_VALUE_TRACK                                                                           \
    m_bump_value_track(                                                                            \
        *this, "NoisyBumping2D_m_bump_value_track",                                                \
        TrackAccessors<&NoisyBumping2D::m_bump_value, &NoisyBumping2D::m_bump_value>())

// The track is bound to this object and its bump value. m_bump_value is declared ahead of the
// track, so it already holds its default when the track is built.
NoisyBumping2D::NoisyBumping2D(const char* label) : Shader(BumpingShader), BUMP_VALUE_TRACK
{
    use_label(label);
    NoisyEffects::Init2D(kNoiseTablePower);
    replace_noise_data(new_noise_data());
}

NoisyBumping2D::NoisyBumping2D(StreamableInit) : Shader(BumpingShader), BUMP_VALUE_TRACK
{
    replace_noise_data(new_noise_data());
}

NoisyBumping2D::~NoisyBumping2D()
{
    replace_noise_data(nullptr);
}

void NoisyBumping2D::use_label(const char* label)
{
    set_label(label && *label ? label : getMetaClass()->getName());
}

NewNoiseData2D* NoisyBumping2D::new_noise_data() const
{
    return new NewNoiseData2D;
}

void NoisyBumping2D::replace_noise_data(NewNoiseData2D* data)
{
    // The same guard as for the deviations: a block handed over twice must not be destroyed.
    if (m_noise_data == data)
        return;
    if (m_noise_data)
        GStreamable::destroy(m_noise_data);
    m_noise_data = data;
}

void NoisyBumping2D::prepare_to_draw(G3D_Object*, GRenderer&)
{
    if (!m_noise_data)
        replace_noise_data(new_noise_data());
}

Vector2D NoisyBumping2D::deviation(SurfaceLocalParameters& s)
{
    const NewNoiseData2D& B = *m_noise_data;
    // Frequency and origin map the coordinates into noise space: with frequency 4 and origin 0.5,
    // u = 0.25 is read at 1.5.
    const Vector2D p(B.m_x_frequency * double(s.u) + B.m_x_origin,
                     B.m_y_frequency * double(s.v) + B.m_y_origin);
    // The gradient is taken in noise space and not multiplied by the frequency, so a higher
    // frequency packs the bumps closer without widening the range of the tilt.
    return NoisyEffects::noise_gradient(p) * (double(B.m_amplitude) * m_bump_value);
}

bool NoisyBumping2D::doit(SurfaceLocalParameters& s, GRenderer&)
{
    const Vector2D d = deviation(s);
    // The normal is brought to unit length first, so the tilt does not depend on its incoming
    // length. The tangents keep theirs: d.x = 0.1 along a tangent of length 2 adds 0.2. The sum is
    // stored without being normalised again.
    s.normal = s.normal.normalized() + s.dPdu * d.x + s.dPdv * d.y;
    return true;
}

void NoisyBumping2D::write(opstream& os)
{
    os.writeByte(kBumpingVersion);
    Shader::write(os);
    os.writeStreamablePointer(m_noise_data, true);
    os << m_bump_value << m_bump_value_track;
}

void NoisyBumping2D::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    Shader::read(is);
    auto* data = is.readOwnedPointer<NewNoiseData2D>();
    is.check();
    replace_noise_data(data ? data : new_noise_data());
    // For a version 1 record the bump value and its track stay as the object had them, which for a
    // newly built one is the default.
    if (v >= kFirstBumpValue)
        is >> m_bump_value >> m_bump_value_track;
    is.check();
}

NoisyBumping3D::NoisyBumping3D(const char* label) : NoisyBumping2D(label)
{
    use_label(label);
    replace_noise_data(new_noise_data());
}

NoisyBumping3D::NoisyBumping3D(StreamableInit init) : NoisyBumping2D(init)
{
    replace_noise_data(new_noise_data());
}

NoisyBumping3D::~NoisyBumping3D() = default;

NewNoiseData2D* NoisyBumping3D::new_noise_data() const
{
    return new NewNoiseData3D;
}

Vector2D NoisyBumping3D::deviation(SurfaceLocalParameters& s)
{
    // A 2-D block read into the 3-D shader leaves z as it is.
    const NewNoiseData2D& B = *m_noise_data;
    // The held block may be a 2-D one, since read accepts any NewNoiseData2D; the cast then gives
    // null and z passes through unmapped.
    const auto* B3 = g_cast<NewNoiseData3D>(m_noise_data);
    const Vector3D& P = s.position;
    const Vector3D p(B.m_x_frequency * P.x + B.m_x_origin, B.m_y_frequency * P.y + B.m_y_origin,
                     B3 ? B3->m_z_frequency * P.z + B3->m_z_origin : P.z);
    const Vector3D g = NoisyEffects::noise_gradient(p);
    // There are two tangents to tilt along, so the z part of the gradient is dropped.
    return Vector2D(g.x, g.y) * (double(B.m_amplitude) * m_bump_value);
}

void NoisyBumping3D::write(opstream& os)
{
    os.writeByte(kBumping3DVersion);
    NoisyBumping2D::write(os);
}

void NoisyBumping3D::read(ipstream& is)
{
    is.readByte();
    NoisyBumping2D::read(is);
}

// ---------------------------------------------------------------- LocationDisturber

LocationDisturber::LocationDisturber() : Shader(DisturberType)
{
    set_label(getMetaClass()->getName());
    NoisyEffects::Init2D(kNoiseTablePower);
    replace_noise(new NoiseFunction3D);
}

LocationDisturber::~LocationDisturber()
{
    replace_noise(nullptr);
}

void LocationDisturber::replace_noise(NoiseFunction3D* noise)
{
    if (m_noise == noise)
        return;
    if (m_noise)
        GStreamable::destroy(m_noise);
    m_noise = noise;
}

Vector3D LocationDisturber::get_box_size() const
{
    // Each edge is read whole, but the three are separate loads and do not form one unit.
    return Vector3D(m_box[0].load(std::memory_order_relaxed),
                    m_box[1].load(std::memory_order_relaxed),
                    m_box[2].load(std::memory_order_relaxed));
}

void LocationDisturber::set_box_size(const Vector3D& size)
{
    m_box[0].store(float(size.x), std::memory_order_relaxed);
    m_box[1].store(float(size.y), std::memory_order_relaxed);
    m_box[2].store(float(size.z), std::memory_order_relaxed);
}

double LocationDisturber::edge(int axis) const
{
    const double e = m_box[axis].load(std::memory_order_relaxed);
    // doit divides by this value, so 0, infinity and NaN become 1. A flat box of 10 x 0 x 4 gives
    // the edges 10, 1 and 4.
    return e != 0.0 && std::isfinite(e) ? e : 1.0;
}

NewNoiseData3D* LocationDisturber::get_my_noise() const
{
    // Null has two meanings here: no noise is held, or its parameters are not a 3-D block.
    return m_noise ? g_cast<NewNoiseData3D>(m_noise->get_parameters()) : nullptr;
}

void LocationDisturber::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    // Done before the test for an object, so that doit finds a noise even when none is given; in
    // that case the box of the previous drawing stays.
    if (!m_noise)
        replace_noise(new NoiseFunction3D);
    if (!object)
        return;
    const GBox box = BoundingBoxOf(*object);
    set_box_size(Vector3D(box.getXlen(), box.getYlen(), box.getZlen()));
}

bool LocationDisturber::doit(SurfaceLocalParameters& s, GRenderer&)
{
    NoiseFunction3D& noise = *m_noise;
    if (m_shake_type == TextureShake)
    {
        // Both coordinates are copied first because s.v is overwritten before the second noise is
        // read, which needs the old v.
        const double u = s.u, v = s.v;
        s.v = float(v + noise.value(Vector2D(u, v)));
        // Read at a shifted point; at the same point u and v would get equal amounts and slide
        // along a diagonal.
        s.u = float(u + noise.value(Vector2D(u + kShiftX, v + kShiftY)));
        return true;
    }
    const Vector3D b(edge(0), edge(1), edge(2));
    const Vector3D& P = s.position;
    // Dividing by the box and multiplying the noise by it again makes the shake follow the
    // object's size. With an edge of 10, x = 5 is read at 0.5, and a noise of 0.1 moves it by 1 to
    // 6.
    const Vector3D q(P.x / b.x, P.y / b.y, P.z / b.z);
    const Vector3D D(kShiftX, kShiftY, kShiftZ);
    // P refers to s.position itself; the new vector is complete before it is assigned, so all
    // three parts use the old position.
    s.position = Vector3D(P.x + b.x * noise.value(q), P.y + b.y * noise.value(q + D),
                          P.z + b.z * noise.value(q - D));
    return true;
}

void LocationDisturber::write(opstream& os)
{
    os.writeByte(kDisturberVersion);
    Shader::write(os);
    os.writeWord(uint16_t(m_shake_type));
    os.writeStreamablePointer(m_noise, true);
}

void LocationDisturber::read(ipstream& is)
{
    is.readByte();
    Shader::read(is);
    // The setter turns any stored number other than 1 into the texture shake, so doit meets just
    // the two known types.
    set_shake_type(is.readWord());
    setType(DisturberType);
    auto* noise = is.readOwnedPointer<NoiseFunction3D>();
    is.check();
    replace_noise(noise ? noise : new NoiseFunction3D);
}
