/*
 * Holds the settings of a noise in three nested blocks: the common values, then those of two axes,
 * then those of the third, each float paired with an animation track bound to its field. A derived
 * block writes its own version byte, the complete record of its base, and then its own floats and
 * tracks; read takes them in the same order. Each level tests only its own version byte, so the
 * bytes within one record need not agree.
 */
#include "scene3d/shaders/NewNoiseData.h"

#include "base/pstream.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/module/Scene3DModule.h"

G3D_IMPLEMENT_ANIMATABLE_META(NewNoiseData, GStreamable, &::GDefaultBuilder<NewNoiseData>)
G_IMPLEMENT_META(NewNoiseData2D, NewNoiseData, &g_h3DModule)
G_IMPLEMENT_META(NewNoiseData3D, NewNoiseData2D, &g_h3DModule)

#define NOISE_TRACK(Class, field)                                                                  \
    m_##field##_track(*this, #Class "_m_" #field "_track",                                         \
                      TrackAccessors<&Class::m_##field, &Class::m_##field>())

NewNoiseData::NewNoiseData()
    : NOISE_TRACK(NewNoiseData, amplitude), NOISE_TRACK(NewNoiseData, shift)
{
}

// The tracks are constructed with *this as owner instead of being copied from o, so they are bound
// to the copy's fields.
NewNoiseData::NewNoiseData(const NewNoiseData& o)
    : GStreamable(o), GAnimatableObject(), m_noise_type(o.m_noise_type), m_octaves(o.m_octaves),
      m_amplitude(o.m_amplitude), m_shift(o.m_shift), NOISE_TRACK(NewNoiseData, amplitude),
      NOISE_TRACK(NewNoiseData, shift)
{
}

NewNoiseData::~NewNoiseData() = default;

void NewNoiseData::write(opstream& os)
{
    os.writeByte(2);
    // Both this field and the octave count are 16 bits wide, so a word holds them without loss.
    os.writeWord(m_noise_type);
    os.writeWord(m_octaves);
    os << m_amplitude << m_shift << m_amplitude_track << m_shift_track;
}

void NewNoiseData::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    m_noise_type = is.readWord();
    m_octaves = is.readWord();
    is >> m_amplitude >> m_shift;
    // Records below version 2 end after the two floats. Reading tracks from them would consume the
    // bytes that follow, so the tracks keep what they held.
    if (v >= 2)
        is >> m_amplitude_track >> m_shift_track;
}

NewNoiseData2D::NewNoiseData2D()
    : NOISE_TRACK(NewNoiseData2D, x_frequency), NOISE_TRACK(NewNoiseData2D, y_frequency),
      NOISE_TRACK(NewNoiseData2D, x_origin), NOISE_TRACK(NewNoiseData2D, y_origin)
{
}

NewNoiseData2D::NewNoiseData2D(const NewNoiseData2D& o)
    : NewNoiseData(o), m_x_frequency(o.m_x_frequency), m_y_frequency(o.m_y_frequency),
      m_x_origin(o.m_x_origin), m_y_origin(o.m_y_origin), NOISE_TRACK(NewNoiseData2D, x_frequency),
      NOISE_TRACK(NewNoiseData2D, y_frequency), NOISE_TRACK(NewNoiseData2D, x_origin),
      NOISE_TRACK(NewNoiseData2D, y_origin)
{
}

NewNoiseData2D::~NewNoiseData2D() = default;

void NewNoiseData2D::write(opstream& os)
{
    os.writeByte(2);
    // The class name is required: a plain write(os) would dispatch back to this override and never
    // end.
    NewNoiseData::write(os);
    os << m_x_frequency << m_y_frequency << m_x_origin << m_y_origin;
    os << m_x_frequency_track << m_y_frequency_track << m_x_origin_track << m_y_origin_track;
}

void NewNoiseData2D::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    NewNoiseData::read(is);
    is >> m_x_frequency >> m_y_frequency >> m_x_origin >> m_y_origin;
    if (v >= 2)
        is >> m_x_frequency_track >> m_y_frequency_track >> m_x_origin_track >> m_y_origin_track;
}

NewNoiseData3D::NewNoiseData3D()
    : NOISE_TRACK(NewNoiseData3D, z_frequency), NOISE_TRACK(NewNoiseData3D, z_origin)
{
}

NewNoiseData3D::NewNoiseData3D(const NewNoiseData3D& o)
    : NewNoiseData2D(o), m_z_frequency(o.m_z_frequency), m_z_origin(o.m_z_origin),
      NOISE_TRACK(NewNoiseData3D, z_frequency), NOISE_TRACK(NewNoiseData3D, z_origin)
{
}

NewNoiseData3D::~NewNoiseData3D() = default;

void NewNoiseData3D::write(opstream& os)
{
    // A 3-D record therefore opens with three version bytes, 2 2 2, from this class down to the
    // base.
    os.writeByte(2);
    NewNoiseData2D::write(os);
    os << m_z_frequency << m_z_origin << m_z_frequency_track << m_z_origin_track;
}

void NewNoiseData3D::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    NewNoiseData2D::read(is);
    is >> m_z_frequency >> m_z_origin;
    if (v >= 2)
        is >> m_z_frequency_track >> m_z_origin_track;
}
