/*
 * Carries spray droplets from birth to removal and paints them. The steps build on one another:
 * emit appends droplets at a crest, update_droplets moves each one, settles it against ground and
 * water and sets its opacity, remove_faded drops the faint ones, sort_by_depth orders the rest and
 * draw paints the list as it stands. SurfModelState supplies gravity, water level and the ground
 * with its matrices. The steps that change the list take no lock here, so they must not run while
 * draw walks it.
 */
#include "plugins/Vevuz/WaterDroppletManager.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "math/Math.h"
#include "render/GRenderer.h"
#include "render/SurfaceParameters.h"
#include "scene3d/meshes/ProjectableMesh.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_META(WaterDroppletShader, Shader, &g_hVevuzModule)
G_IMPLEMENT_META(WaterDroppletManager, G3D_Object, &g_hVevuzModule)

namespace
{
constexpr double kDropTiny = 1e-12;
// Droplets on the ground or the water keep this far above it.
constexpr double kDropLift = 0.1;
// Below this opacity a droplet is gone.
constexpr double kDropFaded = 0.01;
// The parts of a life that fade in and out.
constexpr double kDropFadeIn = 0.1;
constexpr double kDropFadeOutStart = 0.6;
// The camera's view is widened by this for the visibility test.
constexpr double kDropViewMargin = 1.2;
// The side of the white picture the shader shapes into a disc.
constexpr int kDropPictureSide = 8;
// Records may hold no more droplets per emission than this.
constexpr int32_t kDropMaxPerEmission = 1 << 20;
// The droplets advanced together while their ground is fetched.
constexpr size_t kDropBlock = 64;
const Vector3D kDropUnsetPoint(WaterDropplet::kUnset, WaterDropplet::kUnset, WaterDropplet::kUnset);

// Smooth step with zero slope at both ends: 0.25 gives 0.15625. The argument must lie in [0, 1],
// since 2 would give -4, so callers clamp it first.
double DropSmooth(double x)
{
    return x * x * (3 - 2 * x);
}

double DropClamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// The cell of a grid coordinate, clamped to [0, last]; 0 for NaN.
long DropCell(double q, long last)
{
    // The limit is applied before the conversion, because a double too large for long has no
    // defined result. With last = 6, 3.7 gives 3, 9.2 gives 6 and -2 gives 0.
    return q >= 1 ? long(std::min(q, double(last))) : 0;
}

Matrix3D DropMatrix(double size, const Vector3D& at)
{
    Matrix3D m = Matrix3D::scale(size, size, size);
    m.set_shift(at);
    return m;
}

// The direction part of m applied to d.
Vector3D DropTurned(const Matrix3D& m, const Vector3D& d)
{
    return m & d;
}
} // namespace

SurfModelState& SurfModelState::Get()
{
    static SurfModelState state;
    return state;
}

// --- one droplet -------------------------------------------------------------------------------

WaterDropplet::WaterDropplet(const Vector3D& position, const Vector3D& velocity,
                             double peak_opacity, double size, double birth_time, double life_time)
    : m_shift(position), m_origin(position), m_position(position), m_velocity(velocity),
      m_lastTime(birth_time), m_currentTime(birth_time), m_birthTime(birth_time),
      m_lifeTime(life_time), m_peakOpacity(peak_opacity), m_size(size)
{
    // draw ends a trail at the first marked entry, so a new droplet has no tail until it has
    // moved.
    m_trail.fill(kDropUnsetPoint);
}

Matrix3D WaterDropplet::get_global_mtx() const
{
    return DropMatrix(m_size, m_shift);
}

void WaterDropplet::set_scale(double size)
{
    m_size = size;
}

void WaterDropplet::set_shift()
{
    m_shift = m_position;
}

void WaterDropplet::update(double t)
{
    const SurfModelState& state = SurfModelState::Get();
    advance(t, state, state.ground.get());
}

void WaterDropplet::advance(double t, const SurfModelState& state, ProjectableMesh* ground)
{
    for (size_t i = m_trail.size() - 1; i > 0; --i)
        m_trail[i] = m_trail[i - 1];
    // The point before this step, which settle needs as the start of the path when it looks for
    // the crossing with the ground.
    m_trail[0] = m_position;
    const double dt = t - m_lastTime;
    m_currentTime = t;
    if (m_state == kFlying)
    {
        // A flight is computed from its start, so m_origin, m_velocity and m_lastTime stay
        // untouched and errors do not add up. With gravity 10, upward speed 5 and dt 1 the height
        // change is 5 - 5 = 0.
        m_position = m_origin + m_velocity * dt;
        m_position.z -= 0.5 * state.gravity * dt * dt;
        return;
    }
    if (m_state == kSliding)
    {
        Vector3D l = state.world_to_ground * m_origin;
        if (ground)
        {
            const Vector3D n = ground->make_normal(l.x, l.y);
            // The normal leans downhill, so its x and y pull the droplet down the slope; on level
            // ground they are 0 and the speed stays the same.
            m_velocity.x += dt * state.sliding_acceleration * n.x;
            m_velocity.y += dt * state.sliding_acceleration * n.y;
        }
        l += m_velocity * dt;
        l.z = (ground ? ground->make_z(l.x, l.y) : 0.0) + kDropLift;
        m_origin = m_position = state.ground_to_world * l;
        m_lastTime = t;
        return;
    }
    m_origin += m_velocity * dt;
    m_origin.z = state.water_level;
    m_position = m_origin;
    m_lastTime = t;
}

void WaterDropplet::check_state(double t, double slide, double bounce)
{
    const SurfModelState& state = SurfModelState::Get();
    settle(t, slide, bounce, state, state.ground.get());
}

void WaterDropplet::settle(double t, double slide, double bounce, const SurfModelState& state,
                           ProjectableMesh* ground)
{
    const double level = state.water_level;
    // Relies on kSliding being the highest state: floating droplets go on to the ground test
    // below.
    if (m_state >= kSliding)
    {
        if (m_position.z < level)
        {
            m_position.z = level + kDropLift;
            // The drift step adds the velocity to a world position, so it is turned back from the
            // ground coordinates used while sliding.
            m_velocity = DropTurned(state.ground_to_world, m_velocity);
            m_state = kFloating;
        }
        set_shift();
        return;
    }
    Vector3D l = state.world_to_ground * m_position;
    // Without ground any height counts as above it, so the ground is not asked for anything below.
    const double zg = ground ? ground->make_z(l.x, l.y) : -1e300;
    if (l.z >= zg)
    {
        if (m_state == kFlying && m_position.z < level)
        {
            // m_origin and m_lastTime still hold the start of the flight. The first drift step
            // adds the velocity over the whole time since then, so the horizontal path continues
            // without a jump.
            m_state = kFloating;
            m_position.z = level + kDropLift;
        }
    }
    else if (bounce < kDropTiny)
    {
        l.z = zg + kDropLift;
        m_origin = m_position = state.ground_to_world * l;
        if (m_state == kFlying && m_position.z < level)
        {
            m_state = kFloating;
            m_position.z = level + kDropLift;
        }
        else
        {
            m_lastTime = t;
            // The world's vertical speed is dropped before the turn, then the rest is scaled: with
            // slide 0.5 a speed of 4 becomes 2. From here on m_velocity is in ground coordinates.
            m_velocity.z = 0;
            m_velocity = DropTurned(state.world_to_ground, m_velocity) * slide;
            m_state = kSliding;
        }
    }
    else
    {
        const Vector3D lq = state.world_to_ground * m_trail[0];
        const double h = lq.z - ground->make_z(lq.x, lq.y);
        // Depth below the ground over height before the step. Height 3 and depth 1 give r = 1/3
        // and the crossing 0.75 l + 0.25 lq. A start at or under the ground gets a huge r, which
        // puts the crossing at that start.
        const double r = h <= kDropTiny ? 1e10 : (zg - l.z) / h;
        const Vector3D crossing = (l + lq * r) * (1 / (r + 1));
        Vector3D n = ground->make_normal(crossing.x, crossing.y);
        const Vector3D d = l - lq;
        const double len = d.length();
        if (len < kDropTiny)
        {
            m_opacity = 0;
            return;
        }
        const Vector3D unit = d * (1 / len);
        // Mirrors the direction at the slope, which needs a normal of length 1: (0.6, 0, -0.8) on
        // level ground becomes (0.6, 0, 0.8).
        const Vector3D mirrored = unit - n * (2 * (n & unit));
        // The share r / (r + 1) of the step lay below the ground and is walked again along the
        // mirrored direction, shortened by bounce: length 4, r = 1/3 and bounce 0.5 give 0.5.
        const Vector3D local = crossing + mirrored * (bounce * len * r / (r + 1));
        m_origin = m_position = state.ground_to_world * local;
        m_lastTime = m_currentTime;
        const Vector3D v = mirrored * len;
        // The double cross product leaves the part of the direction along the slope, (0.6, 0, 0)
        // in the example above. It vanishes on a head-on hit, where only bounce applies.
        const Vector3D c = (n * mirrored) * n;
        const double cl = c.length();
        if (cl < kDropTiny)
            m_velocity = v * bounce;
        else
        {
            const Vector3D tangent = c * (1 / cl);
            m_velocity = tangent * (slide * (tangent & v)) + n * (bounce * (n & v));
        }
        m_state = kFlying;
    }
    set_shift();
}

void WaterDropplet::check_opacity(double t)
{
    // With a life of 40 and a peak of 0.8, ages 2 and 32 lie halfway through the two fades and
    // both give 0.4. From age 40 on the result is 0.
    const double e = (t - m_birthTime) / m_lifeTime;
    if (e <= kDropFadeIn)
        m_opacity = m_peakOpacity * DropSmooth(DropClamp01(e / kDropFadeIn));
    else if (e >= kDropFadeOutStart)
        m_opacity =
            m_peakOpacity *
            (1 - DropSmooth(DropClamp01((e - kDropFadeOutStart) / (1 - kDropFadeOutStart))));
    else
        m_opacity = m_peakOpacity;
}

// --- the sprite's shader -------------------------------------------------------------------

WaterDroppletShader::WaterDroppletShader() : Shader(MappingShader, "WaterDroppletShader") {}

bool WaterDroppletShader::doit(SurfaceLocalParameters& s, GRenderer&)
{
    // Takes the squared distance from the picture's centre. The centre keeps the full opacity, a
    // point halfway to the edge 0.84375 of it, and the rim and corners 0.
    const double x = 2.0 * s.u - 1, y = 2.0 * s.v - 1;
    const double c = DropClamp01(x * x + y * y);
    s.output.opacity = float((1 - DropSmooth(c)) * double(current_opacity));
    s.output.color = color;
    return true;
}

void WaterDroppletShader::write(opstream& os)
{
    // read expects this byte first and ignores its value. current_opacity is not stored, since
    // draw sets it for each sprite.
    os.writeByte(0);
    Shader::write(os);
    os << base_opacity << color.red << color.green << color.blue;
}

void WaterDroppletShader::read(ipstream& is)
{
    is.readByte();
    Shader::read(is);
    is >> base_opacity >> color.red >> color.green >> color.blue;
    is.checkFinite({base_opacity, double(color.red), double(color.green), double(color.blue)});
}

// --- the manager -------------------------------------------------------------------------------

WaterDroppletManager::WaterDroppletManager()
{
    auxiliary(true);
    m_board.setTransparent(true);
    m_board.set_apply_shaders(true);
    m_board.set_facing_mode(1);
    auto* white = new PixelMap(kDropPictureSide, kDropPictureSide, AbstractImage::RGB);
    for (int y = 0; y < kDropPictureSide; ++y)
        for (int x = 0; x < kDropPictureSide; ++x)
            white->set_pixel(x, y, RGB_Color(255, 255, 255));
    m_board.set_picture(white);
    m_board.set_size(1, 1);
    m_board.attach(new WaterDroppletShader);
}

WaterDroppletManager::~WaterDroppletManager()
{
    m_board.shut_down();
}

WaterDroppletShader* WaterDroppletManager::shader() const
{
    // Accepts the shader as the root itself or as a direct child; one nested deeper is not found,
    // and then draw paints nothing.
    Shader* root = m_board.get_shaders();
    if (!root)
        return nullptr;
    if (auto* s = g_cast<WaterDroppletShader>(root))
        return s;
    for (long i = 0; i < root->getCount(); ++i)
        if (auto* s = g_cast<WaterDroppletShader>(root->at(i)))
            return s;
    return nullptr;
}

void WaterDroppletManager::update_droplets(double t)
{
    const SurfModelState& state = SurfModelState::Get();
    ProjectableMesh* ground = state.ground.get();
    if (!ground)
        return;
    // Droplets go by blocks: while a block settles, the next one has
    // flown and the ground under its flying droplets is being fetched.
    // Droplets do not meet, so this is the order of one after the other.
    const long rows = ground->getRows(), cols = ground->getCols();
    const double x0 = ground->get_x(0), y0 = ground->get_y(0);
    const double dx = ground->get_dx(), dy = ground->get_dy();
    const double toI = dx != 0 ? 1 / dx : 0, toJ = dy != 0 ? 1 / dy : 0;
    const size_t count = m_droplets.size();
    auto fly = [&](size_t first)
    {
        const size_t last = std::min(count, first + kDropBlock);
        for (size_t k = first; k < last; ++k)
        {
            WaterDropplet& d = m_droplets[k];
            d.advance(t, state, ground);
            if (d.m_state >= WaterDropplet::kSliding || rows < 2 || cols < 2)
                continue;
            const Vector3D l = state.world_to_ground * d.m_position;
            const long i = DropCell((l.x - x0) * toI, rows - 2);
            const long j = DropCell((l.y - y0) * toJ, cols - 2);
            __builtin_prefetch(&(*ground)[i][j]);
            __builtin_prefetch(&(*ground)[i + 1][j]);
        }
    };
    // The loop flies only the block after the one it settles, so the first is flown here. With 150
    // droplets the blocks start at 0, 64 and 128, and each flies once per call.
    if (count > 0)
        fly(0);
    for (size_t first = 0; first < count; first += kDropBlock)
    {
        if (first + kDropBlock < count)
            fly(first + kDropBlock);
        const size_t last = std::min(count, first + kDropBlock);
        for (size_t k = first; k < last; ++k)
        {
            WaterDropplet& d = m_droplets[k];
            d.settle(t, slide_factor, bounce_factor, state, ground);
            d.check_opacity(t);
        }
    }
}

void WaterDroppletManager::remove_faded()
{
    std::erase_if(m_droplets, [](const WaterDropplet& d) { return d.get_opacity() < kDropFaded; });
}

void WaterDroppletManager::sort_by_depth()
{
    for (WaterDropplet& d : m_droplets)
        d.set_dist((d.get_pos() - eye_position) & view_direction);
    // Sprites blend in list order, so nearer ones must come later. A stable sort keeps droplets of
    // equal depth from changing places between frames.
    std::stable_sort(m_droplets.begin(), m_droplets.end());
}

void WaterDroppletManager::set_view_projector(const Projector& camera)
{
    view_projector = camera;
    ProjectorInfo info = camera.getProjectorInfo();
    // Widened about the window's centre.
    const Vector2D centre = info.getCenter();
    const Vector2D size = info.getSize() * kDropViewMargin;
    info.setViewportWindowInfo(GViewportWindowInfo(centre - size / 2, size));
    view_projector.setProjectorInfo(info);
    // emit tests world points against this projector, so no local transform may remain in it.
    view_projector.setLocalCSMatrix(Matrix3D());
}

long WaterDroppletManager::emit(const Vector3D& p, const Vector3D& dir, double front, double phase,
                                double growth, double t)
{
    const double distance = (eye_position - p).length();
    if (distance > kReach || !view_projector.clipping_volume().contains(p))
        return long(m_droplets.size());
    int32_t n = droplets_per_emission;
    // Counts above 2 become random: for random values below 1, a setting of 5 yields 1 to 5.
    // Smaller counts are used as they are, and 0 emits nothing.
    if (n > 2)
        n = int32_t(Math::Rand() * n + 1);
    const double gravity = SurfModelState::Get().gravity;
    const Vector3D a = dir * emission_spread;
    const Vector3D b = Vector3D(-dir.y, dir.x, 0) * emission_spread;
    const Vector3D c = dir * phase_speed;
    const double fade = DropSmooth(DropClamp01(distance / kReach));
    const double strength = DropSmooth(DropClamp01((phase + 0.4) / 0.4)) * (1 - fade);
    const double push = 1 - (1 - DropSmooth(DropClamp01(growth))) * 0.5;
    for (int32_t k = 0; k < n; ++k)
    {
        const double size = (0.8 + 0.4 * Math::Rand()) * droplet_size;
        Vector3D position = p + a * (0.1 + 0.4 * Math::Rand());
        position += b * (1.2 * Math::Rand() - 0.6);
        position.z += Math::Rand() * size;
        Vector3D velocity = c;
        if (lift_sine > kDropTiny)
        {
            const double s = Math::Rand() * lift_sine;
            // Keeps the speed while tilting it upward: s = 0.6 leaves 0.8 for the horizontal part.
            // The max guards the root when s exceeds 1.
            const double across = std::sqrt(std::max(0.0, 1 - s * s));
            velocity.x *= across;
            velocity.y *= across;
            velocity.z = s * phase_speed;
        }
        velocity.x *= (1 + 0.2 * Math::Rand()) * push;
        velocity.y *= (1 + 0.2 * Math::Rand()) * push;
        velocity.z += (0.7 + 0.3 * Math::Rand()) * 2 * gravity;
        const double birth = t - Math::Rand();
        const double peak = DropSmooth(DropClamp01((front - 0.4) / 0.6)) * strength;
        const double life = (0.8 + 0.4 * Math::Rand()) * droplet_life;
        m_droplets.emplace_back(position, velocity, peak, size, birth, life);
    }
    return long(m_droplets.size());
}

void WaterDroppletManager::draw(GRenderer& renderer, RendererType type)
{
    GSingleLock hold(m_lock);
    WaterDroppletShader* sprite = shader();
    if (!breakers_enabled || type < RendererType::SoftwarePixel || !sprite)
        return;
    const GTransformation saved = renderer.fromLocalToWorld();
    // What this renderer sees, in world coordinates: sprites beyond it
    // are passed over.
    renderer.setLocalCSMatrix(Matrix3D());
    const GClippingVolume seen = renderer.clipping_volume();
    const int trails = int(trail_length + 0.5);
    const double base = sprite->base_opacity;
    auto put = [&](const Matrix3D& at, double opacity)
    {
        if (seen.check_sphere(at.get_shift(), at.get_scale().x) == GClippedSphereOutside)
            return;
        // Must precede the board's draw, because the shader reads it for each point.
        sprite->current_opacity = float(opacity * base);
        renderer.setLocalCSMatrix(at);
        m_board.draw(renderer, type);
    };
    for (const WaterDropplet& d : m_droplets)
    {
        put(d.get_global_mtx(), d.get_opacity());
        const double size = d.get_scale();
        if (trail_length <= 0.01 || size <= 0.01)
            continue;
        bool ended = false;
        for (int k = 0; k < trails && k < 5 && !ended; ++k)
        {
            const Vector3D newer = k == 0 ? d.get_pos() : d.get_prev_pos(k - 1);
            const Vector3D& older = d.get_prev_pos(k);
            if (older.x == WaterDropplet::kUnset)
                break;
            // Sprites half a size apart: a gap of 2 at size 0.5 takes 8. A gap under half a size
            // gives 0, so the loop is skipped and nothing is divided by m.
            const int m = int(2 * (older - newer).length() / size);
            for (int j = 1; j <= m; ++j)
            {
                const double w = double(j) / m;
                // The share of the trail used up, counted in steps. With trail_length 1.5, w =
                // 0.75 in the first step gives 0.5, and the middle of the second gives 1, where
                // the sprite is fully clear.
                const double c = (k + w) / trail_length;
                if (c > 1)
                {
                    ended = true;
                    break;
                }
                put(DropMatrix(size, newer * (1 - w) + older * w), d.get_opacity() * (1 - c));
            }
        }
    }
    renderer.setLocalCSTransform(saved);
}

void WaterDroppletManager::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    G3D_Object::write(os);
    os.writeDWord(uint32_t(breakers_enabled));
    os << ground_acceleration << droplet_size << droplet_life;
    os.writeDWord(uint32_t(droplets_per_emission));
    m_board.write(os);
    os << trail_length << slide_factor << bounce_factor << lift_sine;
}

void WaterDroppletManager::read(ipstream& is)
{
    const int v = is.readByte();
    G3D_Object::read(is);
    breakers_enabled = is.readDWord() != 0 ? 1 : 0;
    is >> ground_acceleration >> droplet_size >> droplet_life;
    droplets_per_emission = int32_t(is.readDWord());
    if (droplets_per_emission < 0 || droplets_per_emission > kDropMaxPerEmission)
        throw InvalidPStream_Exception(BASE_MSG_INVALID_STREAM);
    m_board.read(is);
    // Fields of later versions follow the board, so an older record simply ends sooner and leaves
    // the present values of the rest.
    if (v >= 1)
        is >> trail_length;
    if (v >= 2)
        is >> slide_factor >> bounce_factor >> lift_sine;
    is.checkFinite({ground_acceleration, droplet_size, droplet_life, trail_length, slide_factor,
                    bounce_factor, lift_sine});
    m_droplets.clear();
    restart = true;
}
