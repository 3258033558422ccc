#include "plugins/sky/ScatteringLayer.h"

#include "SkyModule.h"

#include "plugins/Skysample/SkyGeometry.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "scene3d/lights/UniformLightSource3D.h"

G_IMPLEMENT_META(ScatteringLayer, SkyLayer, &g_hSkyModule)

namespace
{
/// The record written.
constexpr uint8_t kVersion = 1;
} // namespace

ScatteringLayer::ScatteringLayer()
{
    m_cover_background = true;
}

ScatteringLayer::~ScatteringLayer()
{
    set_light_source(nullptr);
}

void ScatteringLayer::set_light_source(UniformLightSource3D* light)
{
    m_light_source = light;
    refresh_light_dir();
}

void ScatteringLayer::refresh_light_dir()
{
    if (UniformLightSource3D* light = m_light_source.get())
        m_light_dir = (-light->get_dir()).normalized();
}

void ScatteringLayer::set_frame_from_light_dir()
{
    const skysample::SunFrame f = skysample::SunFrame::Of(m_light_dir);
    m_frame_x = f.X;
    m_frame_y = f.Y;
    m_frame_z = f.Z;
}

Vector3D ScatteringLayer::light_angles(const Vector3D& direction) const
{
    skysample::SunFrame f;
    f.X = m_frame_x;
    f.Y = m_frame_y;
    f.Z = m_frame_z;
    Vector3D a;
    f.angles(direction, a.x, a.y, a.z);
    return a;
}

void ScatteringLayer::write(opstream& os)
{
    os.writeByte(kVersion);
    SkyLayer::write(os);
    refresh_light_dir();
    os << m_light_dir;
}

void ScatteringLayer::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    SkyLayer::read(is);
    if (version == 0)
    {
        // The oldest records kept the light itself.
        set_light_source(is.readPointer<UniformLightSource3D>());
    }
    else
    {
        Vector3D dir;
        is >> dir;
        m_light_dir = dir * GSUSInfo::InputScale();
    }
    RefuseTruncated(is);
}
