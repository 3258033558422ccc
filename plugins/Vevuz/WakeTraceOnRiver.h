// WakeTraceOnRiver: the wake of a boat on a river. Every few frames the
// boat's past position emits a circular wave, and the heights of all the
// waves emitted so far are added to the river's mesh. It also keeps a foam
// band, an area on the river's mesh that follows the last stretch of the
// boat's path, whose foam shader fades along the path it is handed.
//
// Its record: the ExternalObjectModifier part, byte 2, the river
// modifier's part, the stored integer, wave length, amplitude and speed,
// the generation period, the river and the boat, shift, foam length and
// width, the foam switch, the foam area, every n-th. Values read are
// clamped into the ranges of its page.
//
// `WakeTraceOnRiver`, a river modifier bound to rivers, sums the rings its boat's path emits every
// n-th frame (a private, never attached `CircularWavesOnRiver`), keeps a foam area with its line on
// the mesh and hands the area's first `FoamShader` its `CubicSpline` trace; values read are clamped
// into its page's ranges (every n-th 1 to 10, a generation period at least 1).
#pragma once

#include "plugins/Vevuz/RiverSurfaceModifier.h"
#include "plugins/Vevuz/Splines.h"

#include "base/GObject.h"

#include <cstdint>

class Area;
class G3D_Object;
class Matrix3D;
class Vector3D;

class WakeTraceOnRiver : public RiverSurfaceModifier
{
public:
    WakeTraceOnRiver();
    ~WakeTraceOnRiver() override;
    WakeTraceOnRiver(const WakeTraceOnRiver&) = delete;
    WakeTraceOnRiver& operator=(const WakeTraceOnRiver&) = delete;

    void read(ipstream& is) override;
    void write(opstream& os) override;
    /// Only a river is taken. Attaching makes the foam area (a flora
    /// contents with a foam shader) and its line on the mesh when the
    /// river has an area behaviour; detaching takes both away.
    void attach_to_object(G3D_Object* object, int attach) override;
    /// Adds the waves the boat's path emitted up to the river's time.
    void do_apply() override;
    /// False without a boat; else binds the owner river and answers it.
    int valid() override;
    /// The frame rate changed by factor: speed / factor, period x factor.
    void rescale(double factor) override;

    /// Proposes a wave length, a wave speed and a generation period from
    /// the river's mesh step and the boat's mean step; false (period 0)
    /// for a boat that never moves.
    bool wizard(double& waveLength, double& waveSpeed, int& generationPeriod);

    /// The boat's centre at the frame, mapped by m from world coordinates.
    Vector3D get_boat_pos(long frame, const Matrix3D& m);
    /// The boat's centre at every frame from first to last, mapped by m.
    void compute_boat_trace(const Matrix3D& m, long last, long first);
    /// Lays the foam area's region along the trace's last stretch.
    void compute_foam_area();
    /// Hands the first foam shader of the foam area the trace (or takes
    /// it back).
    void initialize_foam_shader(bool on);

    void set_boat(G3D_Object* boat) { m_boat = boat; }
    G3D_Object* get_boat() const { return m_boat.get(); }
    void set_wave_length(double v);
    void set_amplitude(double v);
    void set_wave_speed(double v);
    void set_shift(double v);
    void set_generation_period(int v);
    void set_every_nth(int v);
    void set_ignore_flow(int v);
    void set_foam_reg_parameters(double length, double width, int enable);
    void set_foam_area(Area* area);
    Area* get_foam_area() const;
    double get_wave_length() const { return m_waveLength; }
    double get_amplitude() const { return m_amplitude; }
    double get_wave_speed() const { return m_waveSpeed; }
    double get_shift() const { return m_shift; }
    double get_foam_reg_length() const { return m_foamLength; }
    double get_foam_reg_width() const { return m_foamWidth; }
    int get_generation_period() const { return m_generationPeriod; }
    int get_every_nth() const { return m_everyNth; }
    int get_ignore_flow() const { return m_ignoreFlow; }
    int get_enable_foam() const { return m_enableFoam; }
    const CubicSpline& get_boat_trace() const { return m_boatTrace; }

    G_DECLARE_META()

private:
    /// Stores value; raises the river's mesh mark when bound and it differs.
    template <class T> void change(T& field, T value);

    TGPointer<G3D_Object> m_boat;
    int32_t m_storedInteger = 0;
    double m_waveLength = 3.0;
    double m_amplitude = 1.0;
    double m_shift = 0;
    double m_waveSpeed = 1.0;
    int32_t m_generationPeriod = 7;
    int32_t m_everyNth = 3;
    int32_t m_ignoreFlow = 0;
    int32_t m_enableFoam = 1;
    TGPointer<Area> m_foamArea;
    CubicSpline m_boatTrace;
    double m_foamLength = 20.0;
    double m_foamWidth = 8.0;
};
