/*
 * Floats a scene object on a river by binding it to a spot in the channel and working out its
 * placement there for the frames from initial_frame to final_frame. find_river stores the river,
 * the channel coordinates u and v and the object's matrix at the initial frame; apply works from
 * these and calls float_along unless only the height follows the water. go_to_frame has to run
 * before apply, which takes its frame from current_frame. The binding is also renewed on
 * attachment, rescaling and some manipulator edits.
 */
#include "plugins/Vevuz/SwimmingObject.h"

#include "plugins/Vevuz/RecordValues.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/Splines.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "animation/MovieController.h"
#include "base/CLog.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "math/Vector2D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/editing/Manipulator.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(SwimmingObject, ExternalObjectModifier, &g_hVevuzModule)

namespace
{
// Offered for every scene object but those refused by need_attach.
GModifierRegistrator gSwimmingObjects(&SwimmingObject::gMetaClass_, &G3D_Object::gMetaClass_,
                                      false);

constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultSway = 5 * kPi / 180;
// In radians per frame: pi/25 is 7.2 degrees, a full turn in 50 frames.
constexpr double kDefaultRotation = kPi / 25;
constexpr double kMaxRoll = kPi, kMaxPitch = kPi / 2, kMaxRotation = kPi / 2;
// rescale divides by its factor, so anything smaller in magnitude is refused.
constexpr double kLeastFactor = 1e-12;
// Classes that never float, by name.
const char* const kRefusedClasses[] = {"NewSkyWithClouds",  "Clouds", "RiverSurface", "G3D_Scene",
                                       "Projector_Manager", "Road"};

long MovieFirst()
{
    MovieController* movie = MovieController::Get();
    return movie ? movie->getFirstFrame() : 0;
}

long MovieLast()
{
    MovieController* movie = MovieController::Get();
    return movie ? movie->getLastFrame() : 0;
}

// Exact comparison is intended, since gNoPoint is a marker and not a computed position.
bool IsNoPoint(const Vector3D& p)
{
    return p.x == gNoPoint.x && p.y == gNoPoint.y && p.z == gNoPoint.z;
}
} // namespace

// The range starts as the whole movie. Members are initialised in declaration order, so
// initial_frame must be declared ahead of assigned_frame.
SwimmingObject::SwimmingObject()
    : initial_frame(int32_t(MovieFirst())), final_frame(int32_t(MovieLast())),
      roll_amplitude(kDefaultSway), pitch_amplitude(kDefaultSway), rotation_speed(kDefaultRotation),
      assigned_frame(initial_frame),
      water_level_track(
          *this, "SwimmingObject_m_water_level_track",
          TrackAccessors<&SwimmingObject::water_level, &SwimmingObject::water_level>()),
      roll_track(
          *this, "SwimmingObject_m_roll_ampl_track",
          TrackAccessors<&SwimmingObject::roll_amplitude, &SwimmingObject::roll_amplitude>()),
      pitch_track(
          *this, "SwimmingObject_m_nodd_ampl_track",
          TrackAccessors<&SwimmingObject::pitch_amplitude, &SwimmingObject::pitch_amplitude>()),
      period_track(*this, "SwimmingObject_m_period_track",
                   TrackAccessors<&SwimmingObject::sway_period, &SwimmingObject::sway_period>()),
      initial_frame_track(
          *this, "SwimmingObject_m_initial_frame_track",
          TrackAccessors<&SwimmingObject::initial_frame, &SwimmingObject::initial_frame>()),
      final_frame_track(
          *this, "SwimmingObject_m_final_frame_track",
          TrackAccessors<&SwimmingObject::final_frame, &SwimmingObject::final_frame>())
{
    if (MovieController* movie = MovieController::Get())
        current_frame = int32_t(movie->getCurrentFrame());
    Manipulator::RegisterCallback(Manipulator::ObjectModified, &Manipulated, this);
}

SwimmingObject::~SwimmingObject()
{
    // The callback holds this object's raw pointer, so it must be withdrawn with the same
    // arguments before the object goes.
    Manipulator::UnRegisterCallback(Manipulator::ObjectModified, &Manipulated, this);
}

void SwimmingObject::Manipulated(GCallBackReason, void* info, void* data)
{
    auto* self = static_cast<SwimmingObject*>(data);
    auto* manipulator = static_cast<Manipulator*>(info);
    if (!manipulator || !self->get_owner() || manipulator->get_object() != self->get_owner())
        return;
    // Within the range after its first frame the placement comes from apply, so an edit there
    // doesn't rebind. With a range of 0 to 100, edits at frames 0 and 101 search again, those at 1
    // to 100 don't.
    if (!(self->current_frame > self->initial_frame && self->current_frame <= self->final_frame))
        self->find_river();
}

int SwimmingObject::need_attach(const GMetaClass& objectClass)
{
    // isKindOf also refuses classes derived from the listed ones.
    for (const char* name : kRefusedClasses)
        if (objectClass.isKindOf(GMetaClass::FindByName(name)))
            return 0;
    return 1;
}

void SwimmingObject::attach_to_object(G3D_Object* object, int attach)
{
    // The base call comes first because find_river works from get_owner.
    ExternalObjectModifier::attach_to_object(object, attach);
    if (attach)
        find_river();
}

void SwimmingObject::go_to_frame(long frame, GAnimationTrack::Field field)
{
    ExternalObjectModifier::go_to_frame(frame, field);
    current_frame = int32_t(frame);
}

RiverSurface* SwimmingObject::get_river() const
{
    return m_river.get();
}

// Binds to the first river in scene order whose channel holds the object's centre. u, v,
// initial_matrix and assigned_frame are replaced only on a hit.
void SwimmingObject::find_river()
{
    G3D_Object* owner = get_owner();
    if (!owner)
        return;
    // The object's place at initial_frame counts, not the current one, so the result doesn't
    // depend on the frame being shown.
    const Matrix3D world = G3DTools::MakeGlobalForFrame(owner, initial_frame);
    const Vector3D centre = owner->get_center();
    for (Scene_Iterator it; it(); ++it)
    {
        auto* river = g_cast<RiverSurface>(it.object());
        if (!river)
            continue;
        // The centre is taken into the river's own coordinates; its height is then dropped, so an
        // object above or below the water can still match.
        const Vector3D c = (river->make_local() * world) * centre;
        float s = 0, t = 0;
        if (river->PointBelongsToTheChannel(Vector3D(c.x, c.y, 0), s, t))
        {
            m_river = river;
            u = s;
            v = t;
            initial_matrix = owner->get_loc_matr_for_frame(initial_frame);
            assigned_frame = initial_frame;
            return;
        }
        m_river.reset();
    }
}

void SwimmingObject::rescale(double factor)
{
    if (std::fabs(factor) < kLeastFactor)
        return;
    // A factor of 2 doubles the sway period and halves the turn per frame, so both motions run at
    // half the pace.
    sway_period *= factor;
    rotation_speed /= factor;
    find_river();
}

int SwimmingObject::apply()
{
    G3D_Object* owner = get_owner();
    if (!owner)
        return 0;
    const long f = current_frame;
    if (f < initial_frame || f > final_frame)
    {
        // Outside the range, whose two ends both belong to it, the object keeps its own animated
        // matrix.
        owner->set_loc_matr(owner->get_loc_matr_for_frame(f));
        return 0;
    }
    // initial_frame can change through its track, which leaves u and v taken for another start. A
    // failed search leaves assigned_frame unequal, so the next apply tries again.
    if (assigned_frame != initial_frame)
        find_river();
    RiverSurface* river = m_river.get();
    int nx = 0, ny = 0;
    if (!river || !river->check_validity(nx, ny, true, false))
        return 0;
    // Takes river coordinates to the space of the owner's shift vector; its inverse goes the other
    // way.
    const Matrix3D m = owner->get_loc_matr() * river->transform_to(*owner);
    if (animation_type == kVerticalOnly)
    {
        const Vector3D p = m.inversed() * owner->get_shift_vector();
        float s = 0, t = 0;
        if (!river->PointBelongsToTheChannel(Vector3D(p.x, p.y, 0), s, t))
            return 0;
        const Vector3D q = river->getPos(s, t);
        if (IsNoPoint(q))
            return 0;
        // Only the height in river coordinates changes. A surface at 12 with a water_level of 3
        // puts the object at 9, so a larger level sinks it deeper.
        owner->set_shift_vector(m * Vector3D(p.x, p.y, q.z - water_level));
        return 1;
    }
    return float_along(*river, m, f) ? 1 : 0;
}

// Needs an owner, which apply has checked. False means the placement was left as it was.
bool SwimmingObject::float_along(RiverSurface& river, const Matrix3D& m, long f)
{
    G3D_Object& owner = *get_owner();
    const double length = river.getAverageLength();
    // Written as a negation so that a length that is not a number is refused too.
    if (!(length >= river.get_river_mesh_step()))
        return false;
    const double elapsed = double(f - initial_frame);
    // u stays fixed while the position along the channel advances from v. With v = 0.2, a combined
    // speed of 2 per frame, length 400 and 50 frames elapsed, t is 0.2 + 0.25 = 0.45. Clamping
    // holds the object at the channel's end once it gets there.
    const double t = std::clamp(v + river.getSpeedCoefficient(u) * speed_coefficient *
                                        river.get_max_speed() / length * elapsed,
                                0.0, 1.0);
    const Vector3D pos = river.getPos(u, t);
    if (IsNoPoint(pos))
        return false;
    const Vector3D shift = m * Vector3D(pos.x, pos.y, pos.z - water_level);
    if (animation_type == kAlongChannel)
    {
        owner.set_shift_vector(shift);
        return true;
    }
    Matrix3D r0 = initial_matrix.inversed() * m;
    // r0 turns axis directions, so it must carry no shift.
    r0.set_shift(Vector3D(0, 0, 0));
    const Vector2D dir = river.getVelocityDir(u, t).normalized();
    const double angle =
        animation_type == kUniformRotation ? elapsed * rotation_speed : river.getAngle(u, v, dir);
    const Matrix3D yaw = Matrix3D::rot(r0 * Vector3D(0, 0, 1), -angle);
    // Zero at the initial frame, so the sway starts without a jump. With a period of 40, above the
    // floor, it peaks at frame 10 and is back to zero at 20.
    const double s = std::sin(elapsed * 2 * kPi / std::max(kLeastSwayFrames, sway_period));
    const Matrix3D roll = Matrix3D::rot(r0 * Vector3D(dir.x, dir.y, 0), s * roll_amplitude);
    // The pitch axis is the flow direction turned by a quarter; roll uses the flow direction
    // itself. Both share s and so peak together.
    const Matrix3D pitch = Matrix3D::rot(r0 * Vector3D(-dir.y, dir.x, 0), s * pitch_amplitude);
    // Read from the right: the centre goes to the origin, so scaling and turning happen about it,
    // then come the starting rotation, yaw, pitch, roll and finally the move onto the water.
    owner.set_loc_matr(Matrix3D::shift(shift) * roll * pitch * yaw * initial_matrix.get_rotate() *
                       Matrix3D::scale(initial_matrix.get_scale()) *
                       Matrix3D::shift(-owner.get_center()));
    return true;
}

// The order and widths here must match read. initial_frame goes out twice, since read takes one
// early in every record and another from version 3 on.
void SwimmingObject::write(opstream& os)
{
    ExternalObjectModifier::write(os);
    os.writeByte(kRecordVersion);
    os << initial_matrix;
    os.writeDWord(uint32_t(initial_frame));
    os << double(u) << double(v);
    os << water_level << roll_amplitude << pitch_amplitude << sway_period;
    os.writeDWord(uint32_t(animation_type));
    os.writePointer(m_river.get());
    os << speed_coefficient << rotation_speed;
    os << water_level_track << roll_track << pitch_track << period_track;
    os.writeDWord(uint32_t(initial_frame));
    os.writeDWord(uint32_t(final_frame));
    os << initial_frame_track << final_frame_track;
}

void SwimmingObject::read(ipstream& is)
{
    ExternalObjectModifier::read(is);
    int version = is.readByte();
    if (version > kRecordVersion)
    {
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("A floating object's record of version %d is read as version %d", version,
                         int(kRecordVersion));
        // A newer record is read as far as the known fields go.
        version = kRecordVersion;
    }
    auto readFrame = [&is]()
    { return ReadCountWithin(is, int32_t(-kMaxFrame), int32_t(kMaxFrame)); };
    is >> initial_matrix;
    for (int i = 0; i < 16; ++i)
        is.checkFinite({initial_matrix[i]});
    // Replaced further down in either branch, but it must be read to keep the stream in step.
    initial_frame = readFrame();
    u = float(ReadValueWithin(is, 1, 0, 1));
    v = float(ReadValueWithin(is, 1, 0, 1));
    water_level = ReadValueWithin(is, GSUSInfo::InputScale(), -kMaxWaterLevel, kMaxWaterLevel);
    roll_amplitude = ReadValueWithin(is, 1, 0, kMaxRoll);
    pitch_amplitude = ReadValueWithin(is, 1, 0, kMaxPitch);
    sway_period = ReadValueWithin(is, 1, kMinSwayPeriod, kMaxSwayPeriod);
    animation_type = ReadCountWithin(is, kVerticalOnly, kUniformRotation);
    m_river = is.readPointer<RiverSurface>();
    if (version >= 1)
    {
        speed_coefficient = ReadValueWithin(is, 1, -kMaxSpeedCoefficient, kMaxSpeedCoefficient);
        rotation_speed = ReadValueWithin(is, 1, -kMaxRotation, kMaxRotation);
    }
    if (version >= 2)
        is >> water_level_track >> roll_track >> pitch_track >> period_track;
    if (version >= 3)
    {
        initial_frame = readFrame();
        final_frame = readFrame();
        is >> initial_frame_track >> final_frame_track;
    }
    else
    {
        // Records before version 3 hold no final frame, so the range becomes the whole movie.
        initial_frame = int32_t(MovieFirst());
        final_frame = int32_t(MovieLast());
    }
    // Marks the loaded u, v and river as current, so apply uses them without a new search.
    assigned_frame = initial_frame;
    is.check();
}
