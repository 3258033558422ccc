/*
 * Evaluates a noise at a point: the point is mapped by Local_to_Noise, an octave sum is taken
 * there, and the result is multiplied by the amplitude and moved by the shift. A function owns its
 * parameter block through a base-class pointer, and block_type names the lowest class read
 * accepts, which the unchecked casts in parameters2D and parameters3D rely on. After construction
 * for streaming the pointer is null until read installs a block; meanwhile the 2-D and 3-D forms
 * return 0, or the point unmapped.
 */
#include "scene3d/shaders/NoiseFunction.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/NewNoiseData.h"

G3D_IMPLEMENT_ANIMATABLE_META(NoiseFunction, GStreamable, &::GDefaultBuilder<NoiseFunction>)
G_IMPLEMENT_META(NoiseFunction2D, NoiseFunction, &g_h3DModule)
G_IMPLEMENT_META(NoiseFunction3D, NoiseFunction2D, &g_h3DModule)

NoiseFunction::NoiseFunction() = default;
NoiseFunction::NoiseFunction(StreamableInit s) : GStreamable(s) {}

NoiseFunction::~NoiseFunction()
{
    delete m_parameters;
}

void NoiseFunction::write(opstream& os)
{
    os.writeByte(1);
    os.writeStreamablePointer(m_parameters, true);
}

void NoiseFunction::read(ipstream& is)
{
    is.readByte();
    delete m_parameters;
    // Cleared before the next stream call: if that throws, the destructor would otherwise delete
    // the old block a second time.
    m_parameters = nullptr;
    GStreamable* block = is.readPointer();
    // The virtual block_type makes the test follow the object's class: a 2-D function takes a 2-D
    // or 3-D block but not a plain NewNoiseData.
    if (block && block->cast_to_(block_type()))
    {
        m_parameters = static_cast<NewNoiseData*>(block->cast_to_(NewNoiseData::gTypeInfo_));
        return;
    }
    // The refused object never became m_parameters, so it is disposed of here, and the function
    // stays without a block.
    GStreamable::destroy(block);
    throw InvalidPStream_Exception("noise function without a parameter block of its class");
}

const type_info& NoiseFunction::block_type() const
{
    return NewNoiseData::gTypeInfo_;
}

VectorND NoiseFunction::value(const VectorND& v)
{
    return v;
}

VectorND NoiseFunction::Local_to_Noise(const VectorND& v)
{
    return v;
}

NoiseFunction2D::NoiseFunction2D()
{
    m_parameters = new NewNoiseData2D;
}

NoiseFunction2D::~NoiseFunction2D() = default;

const type_info& NoiseFunction2D::block_type() const
{
    return NewNoiseData2D::gTypeInfo_;
}

NewNoiseData2D* NoiseFunction2D::parameters2D() const
{
    return static_cast<NewNoiseData2D*>(m_parameters);
}

VectorND NoiseFunction2D::value(const VectorND& v)
{
    // The scalar travels in x, which is where VectorND's conversion to double reads it.
    return VectorND(value(Vector2D(v.x, v.y)), 0.0, 0.0);
}

VectorND NoiseFunction2D::Local_to_Noise(const VectorND& v)
{
    const Vector2D q = Local_to_Noise(Vector2D(v.x, v.y));
    return VectorND(q.x, q.y, 0.0);
}

Vector2D NoiseFunction2D::Local_to_Noise(const Vector2D& p)
{
    if (!m_parameters)
        return p;
    const NewNoiseData2D& d = *parameters2D();
    // The origin is added after scaling, so it counts in noise units: frequency 2 and origin 0.5
    // take x = 3 to 6.5.
    return Vector2D(d.m_x_frequency * p.x + d.m_x_origin, d.m_y_frequency * p.y + d.m_y_origin);
}

double NoiseFunction2D::value(const Vector2D& p)
{
    // A function still waiting for its block (built for reading).
    if (!m_parameters)
        return 0.0;
    const NewNoiseData2D& d = *parameters2D();
    const Vector2D q = Local_to_Noise(p);
    const double s = d.m_noise_type == 1 ? NoisyEffects::turbulence(q, d.m_octaves)
                                         : NoisyEffects::fractal(q, d.m_octaves);
    // A sum of 0.25 with amplitude 2 and shift 1 gives 1.5.
    return s * d.m_amplitude + d.m_shift;
}

NoiseFunction3D::NoiseFunction3D()
{
    // The NoiseFunction2D constructor has already allocated a 2-D block, which is too low a class
    // for parameters3D.
    delete m_parameters;
    m_parameters = new NewNoiseData3D;
}

NoiseFunction3D::~NoiseFunction3D() = default;

const type_info& NoiseFunction3D::block_type() const
{
    return NewNoiseData3D::gTypeInfo_;
}

NewNoiseData3D* NoiseFunction3D::parameters3D() const
{
    return static_cast<NewNoiseData3D*>(m_parameters);
}

VectorND NoiseFunction3D::value(const VectorND& v)
{
    return VectorND(value(Vector3D(v.x, v.y, v.z)), 0.0, 0.0);
}

VectorND NoiseFunction3D::Local_to_Noise(const VectorND& v)
{
    return VectorND(Local_to_Noise(Vector3D(v.x, v.y, v.z)));
}

Vector3D NoiseFunction3D::Local_to_Noise(const Vector3D& p)
{
    if (!m_parameters)
        return p;
    const NewNoiseData3D& d = *parameters3D();
    // The qualified call bypasses virtual dispatch, so x and y get exactly the 2-D mapping. Below,
    // only z is narrowed to float and widened again.
    const Vector2D q = NoiseFunction2D::Local_to_Noise(Vector2D(p.x, p.y));
    return Vector3D(q.x, q.y, double(float(d.m_z_frequency * p.z + d.m_z_origin)));
}

double NoiseFunction3D::value(const Vector3D& p)
{
    if (!m_parameters)
        return 0.0;
    const NewNoiseData3D& d = *parameters3D();
    const Vector3D q = Local_to_Noise(p);
    const double s = d.m_noise_type == 1 ? NoisyEffects::turbulence(q, d.m_octaves)
                                         : NoisyEffects::fractal(q, d.m_octaves);
    return s * d.m_amplitude + d.m_shift;
}
