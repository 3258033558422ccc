// The particle engine that the waterfall and the rain embed: plain particle
// records, their contiguous arrays, the generator and call-back interfaces
// of the owner, the collision-object interface, and PSysT, which brings an
// array of particles to a frame. A particle flies with the exact solution
// of linear drag (dv/dt = acc - drag v), every step is split at the first
// crossing of a collision object, and the response bounces, slides, foams
// or kills it. Two forms share the code: WF2Particle (foam and a position
// trace; the waterfall) and ZivaParticle (flakes with an orientation and a
// spin; the rain).
//
// Everything is deterministic: the engine draws no random numbers, the
// generator and the collision objects are asked in a fixed order, and equal
// inputs give bitwise-equal arrays.
//
// `PSysT::eval` draws no random numbers: the owner's generator does, seeded by the frame (the
// waterfall's emitter seeds the thread's generator with f^3 + seed for frame f), and the engine
// asks the generator, the particles and the collision objects in one fixed order (the particles of
// earlier frames first, then the newborns in birth order; collision objects in list order, ties to
// the earlier one). The waterfall orders its collision set by object id, not by address, so equal
// scenes give bitwise-equal particle arrays from run to run, and evaluating frame by frame gives
// the same array as one jump.
//
// Going back in time restarts from the generator's first frame and tells every collision object
// `reset_to_frame`. A step without a crossing is one segment that ends exactly at the step's end,
// so no rounding remainder makes a second one. Particles live in the emitter's frame without its
// scale: a moving waterfall carries its whole cloud. The waterfall's run-in is the engine's own
// evaluation from the emitter's first frame to frame 0, so the kept state is bitwise the array a
// bare engine with the same emitter and forces reaches in one call, and so is every later frame,
// continued or restarted; drawing moves copies only.
#pragma once

#include <cstddef>
#include <cstdint>

struct vec3f
{
    float x = 0, y = 0, z = 0;

    friend vec3f operator+(vec3f a, vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend vec3f operator-(vec3f a, vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend vec3f operator*(vec3f a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend vec3f operator*(float s, vec3f a) { return a * s; }
    vec3f& operator+=(vec3f b) { return *this = *this + b; }
    vec3f& operator-=(vec3f b) { return *this = *this - b; }
    friend float dot(vec3f a, vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    friend bool operator==(const vec3f&, const vec3f&) = default;
};

/// What every particle has: the state the flight and the collision
/// objects read.
struct BaseParticle
{
    vec3f pos;
    vec3f vel;
    /// Constant acceleration of the current step: gravity plus the pull of
    /// the drag towards the wind (set by the response).
    vec3f acc;
    /// Drag rate in 1/s.
    float drag = 0;
    float size = 0;
    /// Seconds since birth; dead once it reaches the life time.
    float age = 0;
};

template <class P> class PSysT;
struct WaterfallEngineFields;
struct ZivaEngineFields;

/// The waterfall's particle. Copying takes the thirteen floats, and the
/// trace only from a source that has one (a source without a trace leaves
/// the destination's trace as it was).
struct WF2Particle : BaseParticle
{
    static constexpr int kTraceCapacity = 25;
    using EngineFields = WaterfallEngineFields;

    float foam = 0;
    vec3f trace[kTraceCapacity] = {};
    int32_t trace_count = 0;
    int32_t trace_head = -1;

    WF2Particle() = default;
    WF2Particle(const WF2Particle& other) { *this = other; }
    WF2Particle& operator=(const WF2Particle& other);

    /// Trace, age and foam after a step of h seconds.
    void account_step(const PSysT<WF2Particle>& engine, float h);
};

/// The rain's particle: no trace and no foam; flakes turn about their spin
/// axis. Copied whole.
struct ZivaParticle : BaseParticle
{
    using EngineFields = ZivaEngineFields;

    /// A unit quaternion, scalar first.
    float orientation[4] = {0, 0, 0, 0};
    /// Radians per second about spin_axis.
    float spin = 0;
    vec3f spin_axis;

    void account_step(const PSysT<ZivaParticle>& engine, float h);
    /// The flake's normal: (0, 0, 1) turned by the orientation.
    vec3f flake_normal() const;
};

/// Progress of an evaluation: particle steps finished and planned.
struct PSysCallBackData
{
    int64_t done = 0;
    int64_t total = 0;
};

/// The owner's emitter.
template <class P> class PSysGeneratorT
{
public:
    virtual ~PSysGeneratorT() = default;
    /// The frame at which emission starts.
    virtual int32_t first_frame() = 0;
    /// Particles born during that frame (a negative answer counts as 0).
    /// It may move the owner's scene to the frame and seed the thread's
    /// generator.
    virtual int32_t count(int32_t frame) = 0;
    /// The same number for the totals of the progress, without moving
    /// anything; count itself unless the owner says otherwise.
    virtual int32_t planned(int32_t frame) { return count(frame); }
    /// Fills a new record and returns its birth moment as a fraction of
    /// the frame in [0, 1]; a negative answer: the record is not born (it
    /// meets no collision object and is removed with the dead).
    virtual float init(P& particle) = 0;
};

/// The owner's side of an evaluation.
template <class P> class PSysCallBackT
{
public:
    virtual ~PSysCallBackT() = default;
    /// One step of one particle was made: the states before and after.
    virtual void psysDrawSeg(const P& from, const P& to, float dt, PSysCallBackData& data) = 0;
    /// Called after every particle of every frame; true stops the
    /// evaluation.
    virtual bool psysEvalEnd(PSysCallBackData& data) = 0;
};

/// Answers of BCObject::intersect and PSysT::find_contact.
enum BCHit : int
{
    kBCNothing = 0,
    kBCCrossing = 1,
    kBCContact = 2,
};

/// Modes of BCObject::intersect.
enum BCMode : int
{
    kBCSeekCrossing = 1,
    kBCSeekContact = 2,
    kBCSeekBoth = 3,
};

/// A collision object of the engine, in the particle frame.
class BCObject
{
public:
    virtual ~BCObject() = default;
    /// The particle starts inside the object.
    virtual bool is_inside(const BaseParticle&) { return false; }
    /// With kBCSeekContact: the end point lies within distance of the
    /// surface (t = its distance, answer kBCContact). With kBCSeekCrossing:
    /// the segment from -> to crosses the surface at fraction t (answer
    /// kBCCrossing). push_dir pushes the particle off the surface.
    virtual int intersect(float distance, const BaseParticle& from, const BaseParticle& to,
                          float& t, vec3f& push_dir, vec3f& normal, int modes) = 0;
    /// The object swallows the particle at this contact.
    virtual bool absorbs(float /*time*/, BaseParticle& /*particle*/, float /*normal_speed*/,
                         const vec3f& /*normal*/, bool /*drawing*/)
    {
        return absorbing;
    }
    /// The simulation restarts at this frame.
    virtual void reset_to_frame(int32_t /*frame*/) {}
    /// Recompute the object's matrices for this frame.
    virtual void update_transform(int32_t frame) = 0;

    BCObject* next = nullptr;
    float friction = 0;
    float bounce = 0;
    bool absorbing = false;
};

/// The result of a contact search.
struct BCContact
{
    float distance = 0;
    vec3f push_dir;
    vec3f normal;
    BCObject* object = nullptr;
};

/// The engine's owned list of collision objects, in insertion order.
class BCObjectList
{
public:
    BCObjectList() = default;
    BCObjectList(const BCObjectList&) = delete;
    BCObjectList& operator=(const BCObjectList&) = delete;
    ~BCObjectList() { clear(); }

    /// Takes object at the end of the list.
    void append(BCObject* object);
    /// Deletes every member.
    void clear();
    BCObject* first() const { return m_first; }
    int count() const { return m_count; }

private:
    BCObject* m_first = nullptr;
    BCObject* m_last = nullptr;
    int m_count = 0;
};

/// One contiguous block of records and the frame at whose end they stand.
template <class P> class ParticleArrayT
{
public:
    /// The frame of an array that holds nothing computed.
    static constexpr int32_t kNoFrame = 2147483647;
    /// The most bytes of records an array may hold.
    static constexpr int64_t kMemoryBudget = int64_t(1) << 31;

    ParticleArrayT() = default;
    ParticleArrayT(const ParticleArrayT&) = delete;
    ParticleArrayT& operator=(const ParticleArrayT&) = delete;
    ~ParticleArrayT() { release(); }

    /// count fresh records at frame. False (the array empty at kNoFrame)
    /// when they exceed the budget.
    bool reset(int64_t count, int32_t frame);
    /// Sets the frame and appends extra fresh records. False (the array
    /// empty at kNoFrame, logged) when the whole exceeds the budget.
    bool grow(int64_t extra, int32_t frame);
    /// Compacts the records whose age is below limit, in order.
    void remove_dead(float limit);
    void release();

    int32_t count = 0;
    P* records = nullptr;
    int32_t frame = kNoFrame;
};

struct WaterfallEngineFields
{
    /// Foam decay rate per second.
    float foam_decay = 0.2f;
    /// Impact coefficient of the foam, seconds per length.
    float foam_gain = 0.4f;
    /// Seconds of position trace kept per particle.
    float trace_time = 0.0f;
};

struct ZivaEngineFields
{
    /// kFlakes: flat particles that turn and brake by their normal.
    static constexpr int32_t kFlakes = 1;
    int32_t mode = 0;
};

template <class P> class PSysT : public P::EngineFields
{
public:
    using Particle = P;
    using Generator = PSysGeneratorT<P>;
    using CallBack = PSysCallBackT<P>;
    using Array = ParticleArrayT<P>;

    /// After this many flight segments within one interval (a collision
    /// object that keeps reporting a crossing at the start) the interval
    /// ends where the particle is.
    static constexpr int kMaxSegmentsPerInterval = 64;

    PSysT() = default;
    PSysT(const PSysT&) = delete;
    PSysT& operator=(const PSysT&) = delete;
    virtual ~PSysT() = default;

    /// Brings arr to the end of frame; true when cb asked to stop (the
    /// frame is set then, and only part of the particles moved).
    bool eval(int32_t frame, Array& arr, CallBack* cb, PSysCallBackData& data);
    /// One particle from t0 to t1 through as many collision segments as
    /// needed; true while it lives.
    bool advance(double t0, double t1, P& p, CallBack* cb, PSysCallBackData& data);
    /// n advances of dt from t0, stopping once the particle dies.
    void advance_steps(int n, double t0, double dt, P& p, CallBack* cb, PSysCallBackData& data);
    /// Places a particle that has not moved yet; false when it died.
    bool settle(double t, P& p, bool drawing);
    /// Free flight of from over h seconds into to (pos and vel only).
    static void integrate(float h, const BaseParticle& from, BaseParticle& to);
    /// The first crossing of from -> to (to pulled back to it) or the
    /// nearest contact of the end point.
    int find_contact(const BaseParticle& from, BaseParticle& to, float& t, BCContact& contact,
                     int modes);
    /// Forces and collision response; false when the particle died.
    bool respond(double t, P& p, const BCContact& contact, bool drawing);

    /// 1 / (fps substeps) seconds.
    double step() const { return 1.0 / (double(fps) * substeps); }

    BCObjectList bc_objects;
    vec3f gravity;
    vec3f wind;
    float air_drag = 0.1f;
    float contact_distance = 1.0f;
    float rest_speed = 1.0f;
    int32_t substeps = 2;
    int32_t fps = 25;
    float life_time = 40.0f;
    Generator* generator = nullptr;

private:
    /// The flight of one interval; false once the particle died.
    bool fly(double t0, double t1, P& p, CallBack* cb, PSysCallBackData& data);
    void apply_forces(P& p) const;
    void impact(P& p, float vn) const;
};

using PSys = PSysT<WF2Particle>;
using PSysGenerator = PSysGeneratorT<WF2Particle>;
using PSysCallBack = PSysCallBackT<WF2Particle>;
using ParticleArray = ParticleArrayT<WF2Particle>;

using ZivaPSys = PSysT<ZivaParticle>;
using ZivaPSysGenerator = PSysGeneratorT<ZivaParticle>;
using ZivaPSysCallBack = PSysCallBackT<ZivaParticle>;
using ZivaParticleArray = ParticleArrayT<ZivaParticle>;

extern template class PSysT<WF2Particle>;
extern template class PSysT<ZivaParticle>;
extern template class ParticleArrayT<WF2Particle>;
extern template class ParticleArrayT<ZivaParticle>;
