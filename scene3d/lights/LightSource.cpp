/*
 * Keeps a light's switch, visibility, exclusions and shadow masks, and turns them into the light
 * arriving at points. What may differ between renderers sits in a LightRenderState:
 * prepare_to_draw sets it at the start of a rendering, prepare_to_draw_object sets lit again for
 * the object at hand, and the shadow queries read shadows_on before they ask the masks. The row
 * methods must give the same values as their single-point partners. PositionalLight supplies the
 * position, colour and camera that the base leaves open.
 */
#include "scene3d/lights/LightSource.h"

#include "base/pstream.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/ShadowMap.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <typeinfo>

namespace
{
// Counting starts at 1, so the light_serial of 0 that a new LightRenderState carries matches no
// light. The atomic increment gives lights built on different threads different serials.
std::atomic<uint64_t> gNextSerial{1};
}

const ::type_info LightRenderState::gTypeInfo_("LightRenderState");

LightSource::LightSource() : m_serial(gNextSerial++)
{
    powerOn(true);
}

LightSource::LightSource(bool perspective_shadow) : m_serial(gNextSerial++)
{
    addShadowMap(perspective_shadow);
    powerOn(true);
    shadowOn(false);
}

LightSource::LightSource(const LightSource& other)
    : m_visible(other.m_visible), m_excluded(other.m_excluded), m_serial(gNextSerial++)
{
}

LightSource& LightSource::operator=(const LightSource& other)
{
    m_visible = other.m_visible;
    m_excluded = other.m_excluded;
    return *this;
}

LightSource::~LightSource()
{
    // Takes the light out of the list of lights that are on while it is still whole; otherwise the
    // list would keep a pointer to a destroyed light.
    powerOn(false);
}

void LightSource::shadowOn(bool on)
{
    Changed();
    m_shadows.shadowOn(on ? 1 : 0);
}

bool LightSource::isShadow() const
{
    return m_shadows.isShadow();
}

void LightSource::addShadowMap(bool perspective)
{
    m_shadows.insert(new ShadowMap(this, perspective));
}

void LightSource::clear_default_shadows()
{
    m_shadows.clear();
}

void LightSource::initShadowMap(Projector& view)
{
    if (isOn() && isShadow())
        m_shadows.init_map(view, *this);
}

void LightSource::powerOn(bool on)
{
    Changed();
    // Switching off leaves m_visible alone, so a light can be visible yet off, and switching on
    // overrides an earlier set_visibility(0).
    if (on)
    {
        m_visible = 1;
        insert(this);
    }
    else
        remove(this);
}

LightRenderState& LightSource::fresh_state(GRenderer& renderer) const
{
    auto* s = new LightRenderState;
    // state() compares this serial on its next call; untagged, the new item would look like
    // another light's and be replaced at each query.
    s->light_serial = m_serial;
    m_local_index.set(renderer, s);
    return *s;
}

bool LightSource::isShadow(GRenderer& renderer) const
{
    return state(renderer).shadows_on != 0;
}

void LightSource::shadowOn(GRenderer& renderer, bool on)
{
    Changed();
    // Holds until the next prepare_to_draw of a light that is on, which sets the flag back to 1.
    state(renderer).shadows_on = on ? 1 : 0;
}

void LightSource::prepare_to_draw(GRenderer& renderer)
{
    if (!isOn())
        return;
    Changed();
    LightRenderState& s = state(renderer);
    s.lit = m_visible ? 1 : 0;
    s.shadows_on = 1;
}

void LightSource::prepare_to_draw_object(G3D_Object* object, GRenderer& renderer)
{
    // Computed anew instead of only cleared, so an excluded object does not leave the light dark
    // for the next one in this renderer.
    state(renderer).lit = (m_visible && !isExcluded(object)) ? 1 : 0;
}

GFColor LightSource::get_intensity(GRenderer& renderer, const Vector3D& point)
{
    return get_intensity(renderer, point, direction_to_light(point));
}

Vector3D LightSource::direction_to_light(const Vector3D&) const
{
    return Vector3D(0, 0, 0);
}

double LightSource::get_shadows_intensity(GRenderer& renderer, const Vector3D& point,
                                          const Vector3D& normal) const
{
    if (!state(renderer).shadows_on)
        return 1.0;
    return shadow_factor(renderer, point, normal);
}

void LightSource::get_shadows_intensities(GRenderer& renderer, const Vector3D* points,
                                          const Vector3D* normals, long count, double* out) const
{
    if (!state(renderer).shadows_on)
        std::fill(out, out + count, 1.0);
    else
        shadow_factors(renderer, points, normals, count, out);
}

void LightSource::mix_shadows(GRenderer& renderer, const Vector3D* points, const Vector3D* normals,
                              long count, const ShadowMix& mix, GFColor* out,
                              bool factors_from_maps) const
{
    // Tested before the renderer is asked, so an empty row creates no state, and a negative count
    // never reaches std::fill.
    if (count <= 0)
        return;
    // Decided once a row: with the renderer's shadows off, or no map in use
    // for a light whose factors are its maps', every factor is 1.
    if (lit_without_shadows(renderer, factors_from_maps))
    {
        std::fill(out, out + count, mix.at(1.0f));
        return;
    }
    // Rows go through a fixed stack buffer in pieces: 150 points make runs of 64, 64 and 22.
    constexpr long kChunk = 64;
    double shadows[kChunk];
    for (long start = 0; start < count; start += kChunk)
    {
        const long n = std::min(kChunk, count - start);
        shadow_factors(renderer, points + start, normals + start, n, shadows);
        // A factor of the same bits as the one before mixes the same colour.
        GFColor* const row = out + start;
        row[0] = mix.at(float(shadows[0]));
        for (long i = 1; i < n; ++i)
            row[i] = std::bit_cast<uint64_t>(shadows[i]) == std::bit_cast<uint64_t>(shadows[i - 1])
                         ? row[i - 1]
                         : mix.at(float(shadows[i]));
    }
}

void LightSource::shadow_factors(GRenderer&, const Vector3D* points, const Vector3D* normals,
                                 long count, double* out) const
{
    m_shadows.get_intensities(points, normals, count, out);
}

double LightSource::shadow_factor(GRenderer&, const Vector3D& point, const Vector3D& normal) const
{
    return m_shadows.get_intensity(point, normal);
}

double LightSource::cos_light(const Vector3D& point, const Vector3D& n) const
{
    const Vector3D l = direction_to_light(point);
    const double len = l.length();
    // Dividing by len normalises l alone, so n must have unit length for a true cosine. The result
    // is not clamped and is negative when the light is behind the surface.
    return len == 0.0 ? 0.0 : (l & n) / len;
}

double LightSource::cos_specular(const Vector3D& point, const Vector3D& n, const Vector3D& v) const
{
    const Vector3D l = direction_to_light(point);
    const double len = l.length();
    if (len == 0.0)
        return 0.0;
    // This is the mirrored direction 2(n·l)n − l dotted with v. With n = (0, 0, 1), l = (3, 0, 4)
    // and v = (−0.6, 0, 0.8) it is (6.4 − 1.4) / 5 = 1, v lying exactly on the mirrored ray.
    return (2.0 * (n & v) * (n & l) - (v & l)) / len;
}

void LightSource::write(opstream& os)
{
    os.writeByte(5);
    os.writeByte(isOn() ? 1 : 0);
    m_shadows.write(os);
    // Dead references go before the count is written, so the count equals the number of live
    // pointers that follow.
    remove_deleted_objects();
    os.writeDWord(uint32_t(m_excluded.size()));
    for (const TGPointer<G3D_Object>& p : m_excluded)
        os.writeStreamablePointer(p.get(), false);
}

void LightSource::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    is.check();
    clear_default_shadows();
    // In these versions the first byte is itself the on flag: 0 is off, 1 is on, and nothing more
    // is read.
    if (v <= 1)
    {
        powerOn(v != 0);
        m_visible = 1;
        return;
    }
    const uint8_t on = is.readByte();
    is.check();
    powerOn(on != 0);
    m_visible = 1;
    if (v >= 5)
        m_shadows.read(is);
    else if (ShadowMaskCommon* map = is.readPointer<ShadowMaskCommon>())
        m_shadows.insert(map);
    if (v <= 3)
        is.readPointer(); // an old collection, not used
    if (v >= 4)
    {
        const uint32_t n = is.readDWord();
        is.check();
        is.checkCount(n, 1);
        m_excluded.clear();
        for (uint32_t i = 0; i < n; ++i)
            exclude(is.readPointer<G3D_Object>());
    }
    is.check();
    // The maps belong to this light.
    for (long i = 0; i < m_shadows.getCount(); ++i)
    {
        ShadowMaskCommon* m = m_shadows.at(i);
        if (auto* map = dynamic_cast<ShadowMap*>(m))
            map->set_light(this);
        else if (auto* face = dynamic_cast<OmniShadowMap*>(m))
            face->set_siblings(&m_shadows);
    }
}

void LightSource::exclude(G3D_Object* object)
{
    if (object && !isExcluded(object))
        m_excluded.emplace_back(object);
}

void LightSource::include(G3D_Object* object)
{
    std::erase_if(m_excluded,
                  [object](const TGPointer<G3D_Object>& p) { return p.get() == object; });
}

bool LightSource::isExcluded(const G3D_Object* object) const
{
    // Without this test null would compare equal to a reference whose object is gone and count as
    // excluded.
    if (!object)
        return false;
    return std::any_of(m_excluded.begin(), m_excluded.end(),
                       [object](const TGPointer<G3D_Object>& p) { return p.get() == object; });
}

std::vector<G3D_Object*> LightSource::get_excluded_objects()
{
    remove_deleted_objects();
    std::vector<G3D_Object*> out;
    // Walks backwards because set_excluded_objects stores backwards: {A, B} is kept as B, A and
    // returned as A, B. Of a repeated object the last occurrence counts, so {A, B, A} comes back
    // as B, A.
    for (auto it = m_excluded.rbegin(); it != m_excluded.rend(); ++it)
        out.push_back(it->get());
    return out;
}

void LightSource::set_excluded_objects(const std::vector<G3D_Object*>& objects)
{
    m_excluded.clear();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        exclude(*it);
}

void LightSource::remove_deleted_objects()
{
    std::erase_if(m_excluded, [](const TGPointer<G3D_Object>& p) { return !p.get(); });
}

Vector3D LightSource::DirectionFromOrigin(const Vector3D& position)
{
    const double len = position.length();
    // Written as a negation so that a NaN length also yields the upward vector. A position of (0,
    // 3, 4) gives (0, 0.6, 0.8).
    if (!(len > 0.0))
        return Vector3D(0, 0, 1);
    return position / len;
}

// ---------------------------------------------------------------- positional light

PositionalLight::PositionalLight(const Vector3D& p, const GFColor& c, double i, bool parallel)
    : LightSource(!parallel), position(p), color(c), intensity(i), m_parallel(parallel)
{
    // The base constructor has already made one perspective map; the six faces replace it, and
    // they need position, which is set by now.
    if (!parallel)
        set_omni_shadow_maps();
}

void PositionalLight::set_omni_shadow_maps()
{
    clear_default_shadows();
    const float height = 0.1f, angle = float(M_PI / 2);
    // With an angle of π/2 the distance is 0.1 / 2 / tan(π/4) = 0.05, so each face's plane lies
    // 0.05 in front of the light and its eye falls on the light itself.
    const double d =
        CameraParameters_Info(Vector3D(), Vector3D(0, 0, 1), Vector3D(0, 1, 0), height, angle)
            .focus_distance();
    // Each pair is a view direction and an up vector at right angles to it; six views of 90
    // degrees together cover all directions.
    static const Vector3D faces[6][2] = {
        {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}},
    };
    for (const auto& f : faces)
    {
        auto* face = new OmniShadowMap;
        face->setCameraParametersInfo(
            CameraParameters_Info(position + d * f[0], f[0], f[1], height, angle));
        face->set_siblings(&get_shadows());
        get_shadows().insert(face);
    }
}

void PositionalLight::light_changed()
{
    for (long i = 0; i < get_shadows().getCount(); ++i)
        if (ShadowMaskCommon* m = get_shadows().at(i))
            m->light_source_changed(*this);
}

Vector3D PositionalLight::direction_to_light(const Vector3D& point) const
{
    // A parallel light at the origin still shines from somewhere: from above.
    if (m_parallel)
        return position.sqlength() > 0.0 ? position : Vector3D(0, 0, 1);
    return position - point;
}

void PositionalLight::directions_to_light(const Vector3D* points, long count, Vector3D* out) const
{
    // A subclass may answer direction_to_light otherwise.
    if (typeid(*this) != typeid(PositionalLight))
        ShadingLight::directions_to_light(points, count, out);
    else if (m_parallel)
        std::fill(out, out + count, PositionalLight::direction_to_light(Vector3D()));
    else
        for (long i = 0; i < count; ++i)
            out[i] = position - points[i];
}

LightSource::ShadowMix PositionalLight::mix() const
{
    return ShadowMix{color, shadow_color, float(intensity), float(shadow_intensity),
                     float(shadow_opacity)};
}

GFColor PositionalLight::get_intensity(GRenderer& renderer, const Vector3D& point,
                                       const Vector3D& normal)
{
    return mix().at(float(get_shadows_intensity(renderer, point, normal)));
}

// Passing true rests on the exact type test: a subclass could override shadow_factors, and then
// having no map in use would not mean fully lit.
void PositionalLight::get_intensities(GRenderer& renderer, const Vector3D* points,
                                      const Vector3D* normals, long count, GFColor* out)
{
    // A subclass may answer get_intensity otherwise.
    if (typeid(*this) != typeid(PositionalLight))
        ShadingLight::get_intensities(renderer, points, normals, count, out);
    else
        mix_shadows(renderer, points, normals, count, mix(), out, true);
}

bool PositionalLight::same_everywhere(GRenderer& renderer, Vector3D& direction, GFColor& c)
{
    // What directions_to_light and get_intensities give each point then.
    if (typeid(*this) != typeid(PositionalLight) || !m_parallel ||
        !lit_without_shadows(renderer, true))
        return false;
    direction = PositionalLight::direction_to_light(Vector3D());
    c = mix().at(1.0f);
    return true;
}

CameraParameters_Info PositionalLight::get_camera_info() const
{
    CameraParameters_Info info;
    const Vector3D dir = -DirectionFromOrigin(position);
    info.normal = dir;
    // Up must not run along the view. For a light at (0, 0, 5) the view is (0, 0, −1), so x takes
    // the place of z.
    info.up = (std::fabs(position.x) < 1e-12 && std::fabs(position.y) < 1e-12) ? Vector3D(1, 0, 0)
                                                                               : Vector3D(0, 0, 1);
    info.height = 0.1f;
    // An angle of 0 marks a parallel view; the position below then skips the formula, whose
    // tangent would be a divisor of 0.
    info.angle = m_parallel ? 0.0f : float(M_PI / 2);
    // The focus distance of a view of height h and angle a is h / 2 / tan(a / 2).
    info.position = m_parallel
                        ? position
                        : position + dir * (double(info.height) / 2.0 / std::tan(info.angle / 2.0));
    return info;
}
