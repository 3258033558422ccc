// WaterFall2: the waterfall, a renderable object that sends a stream of
// water particles from a line along its local Y axis (width: its uniform
// scale) in the direction of its local X axis. It holds the look of plain
// and foamed water, the physics and emitter parameters with eight animated
// ones, a gravity and a wind arrow, the collision objects (weak, ordered by
// object id), an optional river, the splashes made on it and the particle
// engine with its two arrays. Its record is version 5; versions 1 to 4 are
// read as they were stored, later ones as 5 (logged).
//
// Particles live in the waterfall's frame without its scale, so a moving
// waterfall carries its whole cloud. Labels are Waterfall_N from a counter
// that only grows.
//
// `WaterFall2` (labels Waterfall_N from a counter that only grows; a uniform scale taken from the Y
// scale; every terrain of the scene as a collision object at construction, the set ordered by
// object id; river binding, splashes, eight member-bound tracks, `WaterFall2Emitter`; record
// version 5, versions 1 to 4 as stored, later ones read as 5 and logged, the stored collision list
// replacing the constructor's, a size variation of 0 or less raised to 0.1, frame rates and step
// counts below 1, counts beyond the record and numbers that are not finite refused with the stream
// error).
//
// `WaterFall2::go_to_frame` moves the set's objects and has every collision object recompute its
// matrices, so after a computation they stand at the current frame again. The progress totals sum
// the emitter's `planned` births (the particle-number track's values) without moving the scene and
// hear Esc; births per frame stop at 1,000,000.
#pragma once

#include "plugins/Cataract/ParticleEmitterBase.h"
#include "plugins/Cataract/WaterFall2Emitter.h"
#include "plugins/Cataract/psys/PSys.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "scene3d/RenderableObject.h"

#include <memory>
#include <vector>

class DirArrow;
class GCollection;
class RenderingProgress;
class RiverSurface;
struct WF2Disc;
struct WF2DiscEnd;
struct WF2PieceEnd;
struct WF2Prepared;

/// A splash made on the river: its birth time, position (the waterfall's
/// unscaled frame) and velocity.
struct WF2Splash
{
    float time = 0;
    vec3f position;
    vec3f velocity;
};

class WaterFall2 : public RenderableObject, public ParticleEmitterBase<WF2Particle>
{
public:
    static constexpr uint8_t kRecordVersion = 5;
    /// The default width of a new waterfall.
    static constexpr double kDefaultWidth = 100.0;

    /// A waterfall labelled by the counter, with its arrows, every terrain
    /// of the scene as a collision object, and its call-backs attached.
    WaterFall2();
    WaterFall2(const WaterFall2&) = delete;
    WaterFall2& operator=(const WaterFall2&) = delete;
    /// Deletes the live arrows and detaches the call-backs.
    ~WaterFall2() override;

    /// Waterfalls made since the module loaded.
    static int instances;

    // --- geometry ------------------------------------------------------------------
    /// Rotation and position kept, scale (w, w, w).
    void set_width(double w);
    /// Rotation and position of m with a uniform scale of m's Y scale.
    void assign_loc_matr(const Matrix3D& m) override;
    /// (-0.5, -0.5, 0) to (0.5, 0.5, 1), whatever the particles.
    GBox bounding_box() override;

    // --- drawing ---------------------------------------------------------------------------
    /// In the particle frame (the global matrix without its scale), the
    /// renderer's local system restored on every exit. Line drawings show
    /// the emitter's symbol (the stream's direction, the emitter line and
    /// the horizontal spread) and, with m_wireframe set in the normal draw
    /// modes, the particles of the current frame as points (computed first
    /// unless the selector erases; none when Esc stopped it).
    void draw(GRenderer& renderer, RendererType type) override;
    /// A line from p to q with a four-sided head at q of 10 pixels, at most
    /// a quarter of the line, about the side axis (a unit vector across the
    /// line; the up axis (0, 0, 1) unless given).
    static void DrawSymbolArrow(GRenderer& renderer, const Vector3D& p, const Vector3D& q,
                                const Vector3D& side = Vector3D(0, 0, 1));

    // --- collision objects -------------------------------------------------------------
    /// The live meshes, last entry first; drops the others from the set.
    void get_BC_objects(GCollection* out);
    /// The set becomes the elements of in (duplicates dropped); marks the
    /// waterfall for rebuilding.
    void set_BC_objects(GCollection* in);
    bool has_BC_object(G3D_Object* o) const;
    /// The entries in the set's order (null for one that is gone).
    std::vector<G3D_Object*> bc_objects() const;

    // --- splashes -------------------------------------------------------------------
    void add_splash(float time, const vec3f& position, const vec3f& velocity);
    void clear_splashes() { m_splashes.clear(); }
    /// Drops the splashes born at or after frame / fps.
    void remove_splashes(int frame);
    const std::vector<WF2Splash>& splashes() const { return m_splashes; }

    // --- rebuilding, frames and call-backs ------------------------------------------------
    /// Registers (on) or unregisters the waterfall's object and terrain
    /// call-backs, which mark it for rebuilding.
    void attach_callbacks(bool on);
    /// The scene part, then (with the call-backs attached) the arrows and
    /// the engine's gravity and wind in the particle frame.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    // --- computation ------------------------------------------------------------------------
    /// Brings m_state to the current frame of the movie controller: a
    /// pending rebuild first, the run-in from the emitter's first frame to
    /// frame 0 once (kept in m_start_state), a restart from that state when
    /// the frame lies behind m_state's, and the waterfall back at the
    /// current frame afterwards. True when Esc stopped it; the array being
    /// computed is then discarded (frame kNoFrame).
    bool recalc();
    /// The movie controller's frame being processed, truncated towards
    /// zero; 0 without a controller.
    static int32_t CurrentFrame();

    // --- drawing preparation -----------------------------------------------------------------
    /// Prepares what filled drawings draw, on the thread that starts the
    /// rendering: every particle of m_state moved as a copy through one
    /// more frame, the pieces of their paths kept, then the splash discs of
    /// the current frame. Nothing is prepared when nothing was computed.
    /// True when Esc stopped it (the interruption is left set and the
    /// splashes are left out).
    bool prepare_drawing();
    /// Forgets what was prepared: filled drawings then draw nothing.
    void discard_drawing();
    /// What filled drawings draw, or null.
    const WF2Prepared* prepared_drawing() const { return m_prepared.get(); }
    /// The global matrix without its scale, in which the particles move.
    Matrix3D particle_frame() const;
    /// The discs a filled drawing of this type through the renderer puts,
    /// in the order it puts them (in the particle frame), drawing nothing.
    void collect_discs(GRenderer& renderer, RendererType type, std::vector<WF2Disc>& out) const;

    // --- engine call-backs -----------------------------------------------------------------
    /// While preparing, keeps one flight piece with the trace of a particle
    /// that keeps one.
    void psysDrawSeg(const WF2Particle& from, const WF2Particle& to, float h,
                     PSysCallBackData& data) override;
    /// Shows the progress of the computation; true once Esc was pressed.
    bool psysEvalEnd(PSysCallBackData& data) override;

    void write(opstream& os) override;
    /// Refuses with the stream error: counts beyond the record, rates or
    /// steps below 1, numbers that are not finite.
    void read(ipstream& is) override;

    G_DECLARE_META()

    /// The particles of the frame last computed, not the object's state.
    using ParticleEmitterBase<WF2Particle>::m_state;

    // The parameters, public for the pages and the plug-ins that build
    // waterfalls.
    int m_splashes_on = 1;
    float m_splash_probability = 0.2f;
    float m_splash_size0 = 15.0f;
    float m_splash_size1 = 25.0f;
    float m_splash_opacity = 0.05f;
    float m_splash_life_time = 25.0f;
    float m_splash_height = 25.0f;
    float m_terminal_velocity = 5.0f;
    WaterFall2Emitter m_psg;
    float m_water_friction = 10.0f;
    float m_water_bounce = 0.5f;
    float m_ambient = 0.3f;
    float m_diffuse = 0.7f;
    float m_specular = 0.7f;
    float m_power = 3.0f;
    GFColor m_color{0.7f, 0.9f, 1.0f};
    float m_opacity = 0.4f;
    float m_foam_ambient = 0.3f;
    float m_foam_diffuse = 0.7f;
    float m_foam_specular = 0.3f;
    float m_foam_power = 1.0f;
    GFColor m_foam_color{1.0f, 1.0f, 1.0f};
    float m_foam_opacity = 0.8f;
    float m_visual_size = 5.0f;

    OwnerBoundTrack<GDoubleAnimationTrack, WaterFall2> m_psg_num_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, WaterFall2> m_psg_v0_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, WaterFall2> m_psg_dv0_track;
    OwnerBoundTrack<GDoubleAnimationTrack, WaterFall2> m_psg_a0h_track;
    OwnerBoundTrack<GDoubleAnimationTrack, WaterFall2> m_psg_a0v_track;
    OwnerBoundTrack<GDoubleAnimationTrack, WaterFall2> m_psg_msv_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, WaterFall2> m_grav_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, WaterFall2> m_wind_track;

private:
    struct BCEntry
    {
        TGPointer<G3D_Object> object;
        /// The ordering key, stable from run to run.
        unsigned long id;
    };

    /// Makes both arrows, colours and directions them, and binds them.
    void OnCreate();
    /// Adds o in id order; false for null or one already there.
    bool add_BC_object(G3D_Object* o);
    /// Drops the entries that are gone or are no renderable or triangle
    /// mesh, last first.
    void remove_nonBC_objects();
    /// Empties the splashes, the engine's collision objects and both
    /// arrays, and drops the entries that are no collision object.
    void rebuild();
    struct Drawing;
    /// Filled types: the prepared pieces as discs, then the splashes.
    void draw_filled(GRenderer& renderer, RendererType type) const;
    /// The walk of the prepared pieces and splashes that both draw_filled
    /// and collect_discs make.
    void put_prepared(const WF2Prepared& prepared, Drawing& d) const;
    /// p's photometry mixed by its foam and lit at position.
    WF2DiscEnd look(const WF2PieceEnd& p, const Vector3D& position, Drawing& d) const;
    void draw_pair(const WF2PieceEnd& a, const WF2PieceEnd& b, Drawing& d) const;
    void draw_trace(const WF2PieceEnd& p, const Vector3D* trace, int32_t count, Drawing& d) const;
    static void put_discs(const std::vector<WF2Disc>& discs, Drawing& d);
    /// The run-in into m_start_state; true when Esc stopped it.
    bool run_in(PSysCallBackData& data);
    /// A filled rendering of a view port that previews no material starts:
    /// computes the shown waterfall's particles of the current frame.
    static void WF2RenderingBegCallBack(GCallBackReason reason, void* info, void* client);

    std::vector<BCEntry> m_bc_objects;
    std::vector<WF2Splash> m_splashes;
    /// The preparation that runs, else null.
    WF2Prepared* m_preparing = nullptr;
    /// What filled drawings draw; null when nothing is prepared.
    std::unique_ptr<WF2Prepared> m_prepared;
};
