// A port of a vista point: the camera of one sector of its panorama and
// whether the port is an entry or an exit.
//
// A port record names a camera weakly (null once it is destroyed, and written so), a sector and
// whether it is an entry; its database line is " /PortType=IN /Sector=3". A camera first met in a
// port's record is kept by the stream's rules for objects written without their owner.
#pragma once

#include "base/GObject.h"
#include "base/GString.h"
#include "scene3d/module/Forward.h"

class VistaPointPort : public GStreamable
{
public:
    VistaPointPort() = default;
    ~VistaPointPort() override;

    /// Version 0: sector (16 bits), entry flag (byte), the camera and two
    /// reserved pointers, written null.
    void write(opstream& os) override;
    /// The camera is read as a Camera (null allowed) and linked weakly; the
    /// reserved pointers are read and dropped.
    void read(ipstream& is) override;

    /// Null once the camera is destroyed.
    Camera* get_camera() const { return m_camera.get(); }
    void set_camera(Camera* camera);
    /// The camera pointer as it was read or set, valid or not.
    Camera* get_camera_as_read() const { return m_cameraAsRead; }
    short get_sector() const { return m_sector; }
    void set_sector(short sector) { m_sector = sector; }
    /// True for an entry ("IN"), false for an exit ("OUT").
    bool is_entry() const { return m_entry; }
    void set_entry(bool entry) { m_entry = entry; }

    /// The port's line of the vista point's database:
    /// "  /PortType=IN /Sector=3".
    GString database_line() const;

    G_DECLARE_META()

private:
    short m_sector = 0;
    bool m_entry = false;
    TGPointer<Camera> m_camera;
    Camera* m_cameraAsRead = nullptr;
};
