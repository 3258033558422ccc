// The breakers of a sea's surf: spray droplets thrown up at breaking
// crests. A WaterDropplet flies under gravity, lands on the landscape under
// the sea, slides down its slopes or bounces, floats once it is below the
// water level and fades in and out over its life. WaterDroppletManager
// owns the droplets of one surf, emits, advances and sorts them, and draws
// them as soft sprites with fading trails on a flip board shaded by
// WaterDroppletShader, under its own lock.
//
// SurfModelState is the module's one surf state: the last prepared surf on
// a sea sets it, every droplet reads it.
//
// The manager's record is version 2: the byte, the G3D_Object part, the
// switch, the ground acceleration, size and life of the droplets, their
// count per emission, the board, the trail length, the slide and bounce
// factors and the lift. Droplets are not stored.
//
// The module-wide surf state (`SurfModelState`: gravity, water level, the landscape under the sea
// and its matrices, the sliding acceleration) is one object of the module, set by the last prepared
// `SurfOnSea` and read by every droplet; surf updates run in the river's rebuild in the
// render-start hook on the GUI thread. The droplets are drawn by `post_draw` on the strips' threads
// as soft sprites with trails on the manager's `FlipBoard` shaded by `WaterDroppletShader`, whose
// current opacity is set per sprite: the manager's lock is held for a strip's whole drawing, so
// strips draw the spray one after another; sprites outside a strip's view are passed over.
#pragma once

#include "base/GObject.h"
#include "base/Locks.h"
#include "image/Colors.h"
#include "math/Matrix3D.h"
#include "math/Projector.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/Shader.h"

#include <array>
#include <vector>

class ProjectableMesh;

/// The values every droplet of the module reads.
struct SurfModelState
{
    double gravity = 0;
    double water_level = 0;
    TGPointer<ProjectableMesh> ground;
    Matrix3D ground_to_world;
    Matrix3D world_to_ground;
    double sliding_acceleration = 1.0;

    /// The module's one state.
    static SurfModelState& Get();
};

class WaterDropplet
{
public:
    enum State : int32_t
    {
        kFlying = 0,
        kFloating = 1,
        kSliding = 2,
    };
    /// The mark of a trail entry not yet set.
    static constexpr double kUnset = 3.4028234663852886e38;

    WaterDropplet() = default;
    WaterDropplet(const Vector3D& position, const Vector3D& velocity, double peak_opacity,
                  double size, double birth_time, double life_time);

    /// One step to time t: a flight from its start, a slide on the ground
    /// or a drift at the water level.
    void update(double t);
    /// Landing, bouncing, sliding into the water and floating.
    void check_state(double t, double slide, double bounce);
    /// Fades in over the first tenth of the life, out over the last 40 %.
    void check_opacity(double t);

    const Vector3D& get_pos() const { return m_position; }
    const Vector3D& get_prev_pos(int i) const { return m_trail[size_t(i)]; }
    const Vector3D& get_velocity() const { return m_velocity; }
    double get_opacity() const { return m_opacity; }
    double get_peak_opacity() const { return m_peakOpacity; }
    /// Its sprite's matrix: the size as scale, shifted to where it was
    /// last settled.
    Matrix3D get_global_mtx() const;
    double get_dist() const { return m_depth; }
    void set_dist(double depth) { m_depth = depth; }
    double get_scale() const { return m_size; }
    /// Rebuilds the matrix's scale, keeping its shift.
    void set_scale(double size);
    int32_t get_state() const { return m_state; }
    /// The other droplet is nearer along the view.
    bool operator<(const WaterDropplet& other) const { return other.m_depth < m_depth; }
    bool operator==(const WaterDropplet& other) const { return other.m_depth == m_depth; }

private:
    friend class WaterDroppletManager;
    void set_shift();
    // The steps with the surf state and its ground fetched once.
    void advance(double t, const SurfModelState& state, ProjectableMesh* ground);
    void settle(double t, double slide, double bounce, const SurfModelState& state,
                ProjectableMesh* ground);

    /// The shift of the sprite's matrix.
    Vector3D m_shift;
    Vector3D m_origin;
    Vector3D m_position;
    Vector3D m_velocity;
    std::array<Vector3D, 5> m_trail{};
    double m_lastTime = 0;
    double m_currentTime = 0;
    double m_birthTime = 0;
    double m_lifeTime = 0;
    double m_peakOpacity = 0;
    double m_opacity = 0.01;
    double m_size = 0;
    double m_depth = 0;
    int32_t m_state = kFlying;
};

/// A soft white disc whose opacity the manager sets before each sprite.
class WaterDroppletShader : public Shader
{
public:
    WaterDroppletShader();
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    double base_opacity = 1.0;
    GFColor color{1, 1, 1};
    float current_opacity = 0;

    G_DECLARE_META()
};

class WaterDroppletManager : public G3D_Object
{
public:
    static constexpr uint8_t kRecordVersion = 2;
    /// Farther from the eye than this nothing is emitted.
    static constexpr double kReach = 200.0;

    WaterDroppletManager();
    ~WaterDroppletManager() override;

    /// Every droplet one step to t; nothing without ground.
    void update_droplets(double t);
    /// Drops the droplets below 0.01 opacity, keeping the order.
    void remove_faded();
    /// Farthest first along the view.
    void sort_by_depth();
    /// Spray at P on a crest running along dir; returns the droplet count.
    long emit(const Vector3D& p, const Vector3D& dir, double front, double phase, double growth,
              double t);
    /// The camera's view widened by a fifth, for the visibility test.
    void set_view_projector(const Projector& camera);
    /// The droplets as sprites with trails; only for software types.
    void draw(GRenderer& renderer, RendererType type) override;

    void write(opstream& os) override;
    void read(ipstream& is) override;

    std::vector<WaterDropplet>& droplets() { return m_droplets; }
    WaterDroppletShader* shader() const;

    Vector3D eye_position;
    Vector3D view_direction;
    double phase_speed = 0;
    int32_t breakers_enabled = 1;
    double droplet_size = 0.5;
    double droplet_life = 40;
    double trail_length = 1.5;
    double ground_acceleration = 1.0;
    int32_t droplets_per_emission = 5;
    double slide_factor = 0.5;
    double bounce_factor = 0;
    double lift_sine = 0;
    double emission_spread = 0;
    Projector view_projector;
    double last_simulated_time = -1;
    bool restart = true;

    G_DECLARE_META()

private:
    std::vector<WaterDropplet> m_droplets;
    FlipBoard m_board;
    GCriticalSection m_lock;
};
