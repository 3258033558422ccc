// ParticleEmitterBase: what the waterfall and the rain share beside their
// scene-object base: the particle engine with its two arrays (the start
// after the run-in, the frame last computed), the gravity and wind arrows
// and strengths, the friction and bounce of the collision objects, the
// river with the waves the particles raise on it, the rebuild and call-back
// flags, and the progress report of the computation that runs.
#pragma once

#include "plugins/Cataract/ForceArrows.h"
#include "plugins/Cataract/psys/PSys.h"

#include "base/GException.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "platform/standalone/FieldError.h"
#include "scene3d/G3D_Object.h"

#include <cstdint>

class RenderingProgress;
class RiverSurface;

template <class P> class ParticleEmitterBase : public PSysCallBackT<P>
{
public:
    // --- arrows ---------------------------------------------------------------------
    DirArrow* getGravObj() const { return m_arrows.gravity(); }
    DirArrow* getWindObj() const { return m_arrows.wind(); }
    int getDrawGrav() const { return ForceArrows::Shown(getGravObj()); }
    int getDrawWind() const { return ForceArrows::Shown(getWindObj()); }
    void setDrawGrav(int on) { ForceArrows::Show(getGravObj(), on); }
    void setDrawWind(int on) { ForceArrows::Show(getWindObj(), on); }

    // --- river -----------------------------------------------------------------------
    RiverSurface* get_river() const { return m_river.get(); }
    /// Binds the river (or none) and marks the object for rebuilding.
    void set_river(RiverSurface* river)
    {
        m_river = river;
        m_rebuild = true;
    }

    // --- rebuilding and call-backs ---------------------------------------------------
    void setRebuild() { m_rebuild = true; }
    bool getRebuild() const { return m_rebuild; }
    bool callbacks_attached() const { return m_callbacks_on; }

    // The shared parameters, public for the pages and the tests.
    PSysT<P> m_psys;
    ParticleArrayT<P> m_start_state;
    ParticleArrayT<P> m_state;
    int m_wireframe = 0;
    float m_grav = 10.0f;
    float m_wind = 0.0f;
    float m_land_friction = 0.1f;
    float m_land_bounce = 0.1f;
    float m_wave_probability = 0.3f;
    float m_wave_amplitude = 0.25f;
    float m_wave_phase_speed = 1.0f;
    float m_wave_length = 1.0f;
    float m_wave_period = 1.0f;
    float m_wave_radius = 0.0f;
    float m_wave_life_time = 1.0f;

protected:
    ParticleEmitterBase()
    {
        m_start_state.frame = 0;
        m_state.frame = 0;
    }

    /// The arrows at the frame, and the engine's gravity and wind in the
    /// particle frame of `owner` (its global rotation undone).
    void forces_to_frame(G3D_Object& owner, long frame, GAnimationTrack::Field field)
    {
        m_arrows.go_to_frame(frame, field);
        const Matrix3D back = owner.make_global().get_rotate().inversed();
        m_psys.gravity = ForceArrows::Force(getGravObj(), back, m_grav);
        m_psys.wind = ForceArrows::Force(getWindObj(), back, m_wind);
    }
    /// Every collision object of the engine placed at the frame.
    void collisions_to_frame(int32_t frame)
    {
        for (BCObject* o = m_psys.bc_objects.first(); o; o = o->next)
            o->update_transform(frame);
    }
    /// Both arrays emptied, to be computed again.
    void forget_particles()
    {
        m_start_state.reset(0, ParticleArrayT<P>::kNoFrame);
        m_state.reset(0, ParticleArrayT<P>::kNoFrame);
    }
    /// The strengths with the arrows' shown flags and positions, gravity
    /// first, as the records hold them.
    void write_forces(opstream& os) const { m_arrows.write_forces(os, m_grav, m_wind); }
    /// The river and its waves but their life time, as the records hold
    /// them.
    void write_river(opstream& os) const
    {
        os.writePointer(get_river());
        os << m_wave_probability << m_wave_amplitude << m_wave_phase_speed << m_wave_length
           << m_wave_period << m_wave_radius;
    }
    /// A frame rate or step count read outside 1 to its most is refused,
    /// by the field's name and value.
    void check_rates(const char* who, int32_t mostFramesPerSecond, int32_t mostSubsteps) const
    {
        if (m_psys.fps < 1 || m_psys.fps > mostFramesPerSecond)
            throw InvalidPStream_Exception(
                mrv::FieldError(who, "frame rate", m_psys.fps, "is out of range"));
        if (m_psys.substeps < 1 || m_psys.substeps > mostSubsteps)
            throw InvalidPStream_Exception(
                mrv::FieldError(who, "step count", m_psys.substeps, "is out of range"));
    }
    /// Reads what write_river wrote, lengths in the input's scale.
    void read_river(ipstream& is, double scale)
    {
        auto length = [&](float& v)
        {
            is >> v;
            v = float(v * scale);
        };
        m_river = is.readPointer<RiverSurface>();
        is >> m_wave_probability;
        length(m_wave_amplitude);
        length(m_wave_phase_speed);
        length(m_wave_length);
        is >> m_wave_period;
        length(m_wave_radius);
    }
    /// The number of collision objects a record names next; refused with
    /// the stream error when negative or beyond what the record holds.
    static int32_t ReadCollisionCount(ipstream& is, const char* owner)
    {
        int32_t n = 0;
        is >> n;
        is.check();
        if (n < 0)
            throw InvalidPStream_Exception(GString(owner) +
                                           ": a negative number of collision objects");
        is.checkCount(uint64_t(n));
        return n;
    }

    TGPointer<RiverSurface> m_river;
    ForceArrows m_arrows;
    bool m_rebuild = true;
    bool m_callbacks_on = false;
    /// The report of the computation that runs, else null.
    RenderingProgress* m_progress = nullptr;
};
