// Ziva: rain and snow. A flat emission plane (the unit square scaled to
// 1000 x 1000, its local z unit the longer side once the matrix is assigned)
// from which drops or flakes fall under gravity and wind, shown and edited
// by two direction arrows, and collide with chosen meshes, terrains and a
// bound river. It holds the parameters of the fall with nine animated ones,
// the engine with its rain form, the emitter and two caches: the particles
// at frame 0 after the run-up (start) and at the frame last computed
// (current). Its record is version 5; versions 1 to 4 are read as stored,
// later ones as 5 (logged).
//
// Particles live in the plane's frame without its scale. The computation
// runs in the render-start hook and before line drawings; drawing reads
// only the current cache.
//
// Rain and snow: `Ziva` (a `ParametricMesh`, the unit square scaled to 1000 x 1000 whose local z
// unit becomes the longer side on assignment; labels "Ziva/Snow_N"; gravity and wind `DirArrow`s;
// nine member-bound tracks; collision objects; a bound river; record version 5, older versions as
// stored, later ones as 5 and logged, hostile ones refused with the stream error), `ZivaEmitter`
// (births on the plane or inside the areas drawn on it, at most 1000 draws a particle, an unplaced
// one not born and logged once per computation), `ZivaRiverBCObject` (every particle dies in the
// water, drops ring it), the computation `recalc` (start and current caches, run by the
// render-start hook and before line drawings), the drawing (`ZivaDrawing.h`: outline and arrows,
// preview segments and stars, final streaks and square flakes farthest first by a radix sort),
// `ZivaSelectorItem`, `CreateZivaContext`, `ZivaCreator` ("&Sky", type 7), `ZivaAssignRiverCommand`
// and `ZivaAssignRiverContext`; strings 1-5, 64500-64509; `fuzz_ziva_records`; `ziva_benchmarks`;
// `ziva_wire_app` shows a selected rain with its plane and arrows in a wire view on an Xvfb screen
// (`ziva-wire.png`), built, as the waterfall's `cataract_arrows_app` is, on the particle objects'
// wire-view program `ParticleWireApp` (`plugins/Cataract/tests/app/`).
#pragma once

#include "plugins/Ziva/ZivaEmitter.h"

#include "plugins/Cataract/ParticleEmitterBase.h"
#include "plugins/Cataract/psys/PSys.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GSUSDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "scene3d/meshes/ParametricMesh.h"

#include <vector>

class DirArrow;
class GCollection;
class RenderingProgress;
class RiverSurface;

class Ziva : public ParametricMesh, public ParticleEmitterBase<ZivaParticle>
{
public:
    static constexpr uint8_t kRecordVersion = 5;
    /// The sides of a new plane.
    static constexpr double kDefaultSide = 1000.0;

    /// A plane labelled by the counter, with its arrows and its call-backs
    /// attached, and no collision objects.
    Ziva();
    Ziva(const Ziva&) = delete;
    Ziva& operator=(const Ziva&) = delete;
    /// Deletes the arrows and detaches the call-backs.
    ~Ziva() override;

    /// Rains made since the module loaded.
    static int instances;

    // --- geometry --------------------------------------------------------------------
    unsigned short get_nu() const override { return 2; }
    unsigned short get_nv() const override { return 2; }
    Vector3D get_vertex(unsigned short u, unsigned short v) override;
    using ParametricMesh::get_vertex;
    Vector3D Normal(unsigned short, unsigned short) override { return Vector3D(0, 0, 1); }
    void get_pos_and_norm(float s, float t, Vector3D& point, Vector3D& normal,
                          bool with_normal) override;
    /// The whole line (t may be negative); never for |dz| < 1e-12; a hit on
    /// an edge counts.
    bool ray_intersects_mesh(const Vector3D& origin, const Vector3D& direction, Vector3D& hit,
                             float& s, float& t) override;
    /// (-0.5, -0.5, 0) to (0.5, 0.5, 1).
    GBox bounding_box() override;
    /// Scale (sx, sy, max(sx, sy)) with m's rotation and shift.
    void assign_loc_matr(const Matrix3D& m) override;

    // --- drawing -------------------------------------------------------------------------
    void draw(GRenderer& renderer, RendererType type) override;
    void collect_objects_for_draw(RenderingQueue& queue, GRenderer& renderer, RendererType type,
                                  unsigned flags) override;

    // --- collision objects -----------------------------------------------------------
    /// Drops the entries that are not meshes, then inserts the rest last
    /// first.
    void get_BC_objects(GCollection* out);
    /// The list becomes the collection's objects; marks the rain for
    /// rebuilding.
    void set_BC_objects(GCollection* in);
    bool has_BC_object(G3D_Object* o) const;
    /// The entries in order (null for one that is gone).
    std::vector<G3D_Object*> bc_objects() const;

    // --- rebuilding, frames and call-backs ---------------------------------------------
    void attach_callbacks(bool on);
    /// The scene part, then (with the call-backs attached) the arrows, the
    /// engine's gravity and wind in the plane's frame, the collision
    /// objects and the engine's collision list.
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    // --- computation -------------------------------------------------------------------
    /// Rebuilds the engine's collision list from the collision objects and
    /// the river, and empties both caches.
    void rebuild();
    /// Brings the current cache to the current frame; true when Esc
    /// stopped it (the cache being computed is then emptied).
    bool recalc();
    /// The movie controller's frame being processed, truncated; 0 without
    /// a controller.
    static int32_t CurrentFrame();
    /// Shows the progress; true once Esc was pressed.
    bool psysEvalEnd(PSysCallBackData& data) override;
    void psysDrawSeg(const ZivaParticle&, const ZivaParticle&, float, PSysCallBackData&) override {}

    void write(opstream& os) override;
    /// Refuses with the stream error: counts beyond the record, rates or
    /// steps out of range, numbers that are not finite.
    void read(ipstream& is) override;

    G_DECLARE_META()

    /// The particles of the frame last computed, not the object's state.
    using ParticleEmitterBase<ZivaParticle>::m_state;

    // The parameters, public for the pages and the tests.
    ZivaEmitter m_psg;
    float m_opacity = 0.2f;
    GFColor m_color{1.0f, 1.0f, 1.0f};
    float m_visual_size = 1.0f;
    float m_visual_time = 1.0f;
    float m_clip_size = 0.1f;
    float m_psg_v0 = 0.0f;
    float m_psg_dv0 = 0.0f;
    float m_psg_w0 = 90.0f;
    float m_psg_dw0 = 0.0f;
    float m_psg_a0 = 0.0f;
    float m_psg_msv = 0.5f;
    int32_t m_first_frame = -200;
    int32_t m_last_frame = 1000;
    int32_t m_seed = 0xA5A5A5;
    int32_t m_psg_num = 100;
    float m_ambient = 0.3f;
    float m_diffuse = 0.7f;
    float m_specular = 0.7f;
    float m_power = 3.0f;
    int m_phong = 0;

    OwnerBoundTrack<GDoubleAnimationTrack, Ziva> m_psg_num_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Ziva> m_psg_v0_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Ziva> m_psg_dv0_track;
    OwnerBoundTrack<GDoubleAnimationTrack, Ziva> m_psg_w0_track;
    OwnerBoundTrack<GDoubleAnimationTrack, Ziva> m_psg_dw0_track;
    OwnerBoundTrack<GDoubleAnimationTrack, Ziva> m_psg_a0_track;
    OwnerBoundTrack<GDoubleAnimationTrack, Ziva> m_psg_msv_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Ziva> m_grav_track;
    OwnerBoundTrack<GSUSDoubleAnimationTrack, Ziva> m_wind_track;

private:
    /// Makes both arrows, colours and directions them, and binds them.
    void OnCreate();
    /// Drops the entries that are gone or are no renderable or triangle
    /// mesh, last first.
    void remove_nonBC_objects();
    /// The run-up into the start cache; true when Esc stopped it.
    bool run_up(PSysCallBackData& data);
    static void ZivaRenderingBegCallBack(GCallBackReason reason, void* info, void* client);

    std::vector<TGPointer<G3D_Object>> m_bc_objects;
};
