/*
 * Streams a vista point's port and formats its database line; reading takes the fields in the
 * exact order writing emits them.
 */
#include "scene3d/cameras/VistaPointPort.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/module/Scene3DModule.h"

#include <cstdio>

G_IMPLEMENT_META(VistaPointPort, GStreamable, &g_h3DModule)

VistaPointPort::~VistaPointPort() = default;

void VistaPointPort::set_camera(Camera* camera)
{
    // Only this weak pointer turns null when the camera is destroyed; the raw copy keeps the old
    // address and must not be dereferenced then.
    m_camera = camera;
    m_cameraAsRead = camera;
}

void VistaPointPort::write(opstream& os)
{
    os.writeByte(0);
    os.writeWord(uint16_t(m_sector));
    os.writeByte(m_entry ? 1 : 0);
    os.writeStreamablePointer(m_camera.get(), false);
    os.writeStreamablePointer(nullptr, false);
    os.writeStreamablePointer(nullptr, false);
}

void VistaPointPort::read(ipstream& is)
{
    is.readByte(); // version
    const uint16_t sector = is.readWord();
    const uint8_t entry = is.readByte();
    is.check();
    Camera* camera = is.readPointer<Camera>();
    // The reserved pointers are read past; the stream keeps their objects'
    // ownership as it does for the camera's.
    is.readPointer();
    is.readPointer();
    is.check();
    // Members change only after the last check. A sector of -1 is stored as 65535 and this cast
    // restores it.
    m_sector = short(sector);
    m_entry = entry != 0;
    set_camera(camera);
}

GString VistaPointPort::database_line() const
{
    char text[64];
    // The longest text, OUT with sector -32768, is 30 characters, so it fits.
    std::snprintf(text, sizeof text, "  /PortType=%s /Sector=%d", m_entry ? "IN" : "OUT",
                  int(m_sector));
    return GString(text);
}
