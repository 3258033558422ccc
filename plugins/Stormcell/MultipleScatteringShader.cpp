/*
 * Holds a cloud's optical parameters, its list of lights and its density and flux arrays. A list
 * entry refers to a scene light or has just a world direction. Streams written here store
 * directions, and restore_light_ptr finds the matching scene lights again, at the end of read and
 * when a project has loaded. set_light_dir then turns the entries into the cloud's frame, which
 * has to happen after the list changes and before the flux is computed. allocate sizes and zeroes
 * the arrays that the body and the transport fill.
 */
#include "plugins/Stormcell/MultipleScatteringShader.h"
#include "plugins/Stormcell/StormcellModule.h"

#include "base/pstream.h"
#include "math/Math.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lights/UniformLightSource3D.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kEps = 1e-12;
/// Relative difference of world directions that still names one light.
constexpr double kSameDirection = 1e-5;

GFColor FromRGB(int r, int g, int b)
{
    return GFColor(float(r / 255.0), float(g / 255.0), float(b / 255.0));
}

// The location is taken as a vector from the origin, so its direction is the direction to a
// parallel light.
Vector3D WorldDirOf(UniformLightSource3D& l)
{
    return l.location().normalized();
}

} // namespace

G_IMPLEMENT_RTTI2(MultipleScatteringShader, GStreamable, GAnimatableObject)
const GMetaClass MultipleScatteringShader::gMetaClass_(&g_hStormcellModule,
                                                       MultipleScatteringShader::gTypeInfo_,
                                                       "MultipleScatteringShader",
                                                       &GDefaultBuilder<MultipleScatteringShader>,
                                                       &GDefaultDestroyer<MultipleScatteringShader>,
                                                       &GStreamable::gMetaClass_);
const GMetaClass* MultipleScatteringShader::getMetaClass() const
{
    return &gMetaClass_;
}

Vector3D ScatteringLight::DefaultDirection()
{
    return Vector3D(0.5, 0.7, 0.9).normalized();
}

double ScatteringLight::intensity() const
{
    // An entry without a scene light still shines, at intensity 1.
    UniformLightSource3D* l = light.get();
    return l ? l->getIntensity() : 1.0;
}

// Where getter and setter name the same member, the track reads and writes it directly. Asymmetry
// goes through set_asymmetry, so that an animated value also refreshes m_phase_constant.
#define MSS_TRACK(track, name, getter, setter)                                                     \
    track(*this, "MultipleScatteringShader_m_" name "_track",                                      \
          TrackAccessors<&MultipleScatteringShader::getter, &MultipleScatteringShader::setter>())

// Adds no light and registers nothing; the owner supplies lights through add_light or
// add_direction. The values below are repeated in set_default, and the two lists have to agree for
// detached and scene shaders to start equal.
MultipleScatteringShader::MultipleScatteringShader(Detached)
    : MSS_TRACK(m_color_track, "color", m_color, m_color),
      MSS_TRACK(m_ambient_track, "ambient", m_ambient, m_ambient),
      MSS_TRACK(m_fading_track, "fading", m_fading, m_fading),
      MSS_TRACK(m_asymmetry_track, "asymmetry", get_asymmetry, set_asymmetry),
      MSS_TRACK(m_initial_flux_track, "initial_flux", m_initial_flux, m_initial_flux)
{
    m_fading = 3.0;
    m_albedo = 0.9;
    set_asymmetry(0.2);
    m_scatter_order = 1;
    m_color = FromRGB(180, 180, 180);
    m_ambient = FromRGB(143, 167, 191);
    m_initial_flux = 10.0;
}

MultipleScatteringShader::MultipleScatteringShader() : MultipleScatteringShader(Detached{})
{
    set_default();
    // The flag tells the destructor whether there is a callback to remove, as a detached shader
    // has none.
    m_registered = CScene::RegisterCallback(CScene::project_loaded, &SceneLoaded, this);
}

MultipleScatteringShader::~MultipleScatteringShader()
{
    if (m_registered)
        CScene::UnRegisterCallback(CScene::project_loaded, &SceneLoaded, this);
}

void MultipleScatteringShader::SceneLoaded(GCallBackReason, void*, void* data)
{
    static_cast<MultipleScatteringShader*>(data)->restore_light_ptr();
}

// Lights come in scene iteration order, and set_default uses the first. Without a scene the list
// is empty.
std::vector<UniformLightSource3D*> MultipleScatteringShader::SceneParallelLights()
{
    std::vector<UniformLightSource3D*> out;
    if (!G3D_Object::Scene())
        return out;
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* l = dynamic_cast<UniformLightSource3D*>(it.object());
            l && l->getLightType() == UniformLightSource3D::Parallel)
            out.push_back(l);
    return out;
}

void MultipleScatteringShader::set_default()
{
    m_fading = 3.0;
    m_albedo = 0.9;
    set_asymmetry(0.2);
    m_scatter_order = 1;
    m_color = FromRGB(180, 180, 180);
    m_ambient = FromRGB(143, 167, 191);
    m_initial_flux = 10.0;
    m_remove_default = true;
    // Without a scene the parameters are reset but the light list is kept. With one, the list
    // becomes a single entry: the first parallel light, or a default entry if there is none.
    if (!G3D_Object::Scene())
        return;
    m_lights.clear();
    const std::vector<UniformLightSource3D*> lights = SceneParallelLights();
    if (!lights.empty())
    {
        ScatteringLight r;
        r.light = lights.front();
        r.world_dir = WorldDirOf(*lights.front());
        m_lights.push_back(r);
    }
    else
        m_lights.push_back(ScatteringLight{});
}

void MultipleScatteringShader::set_asymmetry(double g)
{
    m_asymmetry = g;
    // This factor depends on g alone, so it is computed once here rather than for each sample, and
    // m_asymmetry must not be written without it. For g = 0.2 it is 1.5 * 0.96 / (2.04 * 4 pi),
    // about 0.0562.
    m_phase_constant = 1.5 * (1.0 - g * g) / ((2.0 + g * g) * M_PI * 4.0);
}

Vector3D MultipleScatteringShader::get_dir_to_light(int i) const
{
    // A bad index gives the Z axis rather than an error.
    if (i < 0 || i >= get_sources_count())
        return Vector3D(0, 0, 1);
    return m_lights[size_t(i)].dir_to_light;
}

// An index out of range is ignored. The direction is in the cloud's frame and lasts until the next
// set_light_dir, which overwrites it.
void MultipleScatteringShader::set_dir_to_light(int i, const Vector3D& d)
{
    if (i >= 0 && i < get_sources_count())
        m_lights[size_t(i)].dir_to_light = d.normalized();
}

// The world direction is saved beside the pointer so that the light can be found again by
// direction after loading. A null light is accepted and adds an entry without one.
void MultipleScatteringShader::add_light(UniformLightSource3D* l)
{
    ScatteringLight r;
    r.light = l;
    if (l)
        r.world_dir = WorldDirOf(*l);
    m_lights.push_back(r);
}

void MultipleScatteringShader::add_direction(const Vector3D& world_dir)
{
    ScatteringLight r;
    r.world_dir = world_dir.normalized();
    m_lights.push_back(r);
}

bool MultipleScatteringShader::light_is_listed(UniformLightSource3D* l) const
{
    // Null is ruled out first, since it would otherwise match the entries that have only a
    // direction.
    return l && std::any_of(m_lights.begin(), m_lights.end(),
                            [l](const ScatteringLight& r) { return r.light.get() == l; });
}

// With m_remove_default set the list is emptied. Otherwise entries without a scene light survive
// in their order, rebuilt from the world direction alone, so set_light_dir has to run again before
// rendering.
void MultipleScatteringShader::remove_all_lights()
{
    if (m_remove_default)
    {
        m_lights.clear();
        return;
    }
    std::vector<Vector3D> kept;
    for (const ScatteringLight& r : m_lights)
        if (!r.light.get())
            kept.push_back(r.world_dir);
    m_lights.clear();
    for (const Vector3D& d : kept)
    {
        ScatteringLight r;
        r.world_dir = d;
        m_lights.push_back(r);
    }
}

// Matches by direction, as that is what streams hold. Entries with the same direction all get the
// light, and if two scene lights share a direction the later one wins. An entry without a match is
// left as it was.
void MultipleScatteringShader::restore_light_ptr()
{
    for (UniformLightSource3D* l : SceneParallelLights())
    {
        const Vector3D d = WorldDirOf(*l);
        for (ScatteringLight& r : m_lights)
            if (!Math::DifVect(r.world_dir, d, kSameDirection))
                r.light = l;
    }
}

void MultipleScatteringShader::set_light_dir(const Matrix3D& m)
{
    for (ScatteringLight& r : m_lights)
    {
        UniformLightSource3D* l = r.light.get();
        // A live light is asked for its current direction, so moving it takes effect here;
        // world_dir serves entries without one.
        const Vector3D source = l ? l->direction_to_light(Vector3D(0, 0, 0)) : r.world_dir;
        // Normalised because the matrix may scale, while init_voxel_data uses this vector to
        // measure its steps.
        r.dir_to_light = (m & source).normalized();
    }
}

bool MultipleScatteringShader::allocate(const Index3D& size, double step)
{
    const int64_t n = FloatArray3DManager::count_of(size);
    // A size over the limit drops the old voxels and leaves an empty grid, so no lookup can pair
    // the old arrays with a new size.
    if (n > MaxVoxels)
    {
        free();
        m_grid.init(Index3D(0, 0, 0), step);
        return false;
    }
    m_grid.init(size, step);
    const long count = m_grid.get_count();
    // Arrays are reused when the count is equal even if the shape differs: 50 x 50 x 35 and 35 x
    // 50 x 50 both need 87500 values. They are zeroed below in either case.
    if (count != m_allocated || !m_density)
    {
        free();
        // At least one element is allocated, so the pointer is set even for an empty grid and
        // tests on m_density mean "allocated".
        m_density.reset(new float[size_t(std::max(count, 1L))]);
        m_flux.reset(new float[size_t(std::max(count, 1L))]);
        m_allocated = count;
    }
    std::fill_n(m_density.get(), count, 0.0f);
    std::fill_n(m_flux.get(), count, 0.0f);
    return true;
}

void MultipleScatteringShader::free()
{
    m_density.reset();
    m_flux.reset();
    // Reset together with the arrays, as the bounds checks in get_density and set_density depend
    // on it.
    m_allocated = 0;
}

float MultipleScatteringShader::get_density(long n) const
{
    return m_density && m_grid.valid_index(n) && n < m_allocated ? m_density[size_t(n)] : 0.0f;
}

void MultipleScatteringShader::set_density(long n, float v)
{
    if (m_density && m_grid.valid_index(n) && n < m_allocated)
        m_density[size_t(n)] = v;
}

// Copies the grid, the voxels and the two values average_density derives, but no lights, colours
// or other parameters. The source must be another shader, since allocate zeroes this one's arrays
// before the copy. A source without voxels leaves them at zero.
void MultipleScatteringShader::copy_voxels_from(const MultipleScatteringShader& o)
{
    if (!allocate(o.m_grid.get_ijk_max(), o.m_grid.get_step()) || !o.m_density)
        return;
    const long count = m_grid.get_count();
    std::copy_n(o.m_density.get(), count, m_density.get());
    std::copy_n(o.m_flux.get(), count, m_flux.get());
    m_mean_density = o.m_mean_density;
    m_extinction = o.m_extinction;
}

void MultipleScatteringShader::write(opstream& os)
{
    os.writeByte(3);
    os.writeDWord(uint32_t(m_lights.size()));
    for (ScatteringLight& r : m_lights)
    {
        // The stored direction is refreshed from the live light first, because the light may have
        // moved since it was added and the pointer itself is not written.
        if (UniformLightSource3D* l = r.light.get())
            r.world_dir = WorldDirOf(*l);
        os << r.world_dir;
    }
    os << m_color << m_ambient;
    os.writeDWord(uint32_t(m_scatter_order));
    os << m_fading << m_albedo << m_asymmetry << m_initial_flux;
    os << m_color_track << m_ambient_track << m_fading_track << m_asymmetry_track
       << m_initial_flux_track;
}

void MultipleScatteringShader::read(ipstream& is)
{
    const int version = is.readByte();
    // Cleared before the version is checked, so a refused stream leaves no lights behind.
    m_lights.clear();
    if (is.fail() || version > 3)
    {
        is.setstate(ipstream::failbit);
        return;
    }
    // Version 3 holds a count and that many directions, version 2 a single direction, and versions
    // 0 and 1 a pointer to the light object.
    if (version >= 3)
    {
        const uint32_t n = is.readDWord();
        // Each direction takes 24 bytes: a count beyond the data is refused
        // before anything is kept.
        for (uint32_t i = 0; i < n && is.good(); ++i)
        {
            Vector3D d;
            is >> d;
            if (is.good())
                add_direction(d);
        }
    }
    else if (version == 2)
    {
        Vector3D d;
        is >> d;
        add_direction(d);
    }
    else
    {
        auto* l = is.readPointer<UniformLightSource3D>();
        if (l)
            add_light(l);
        else
            m_lights.push_back(ScatteringLight{}); // no light to take a direction from
    }
    // On failure the colours and coefficients keep their former values.
    if (is.fail())
        return;
    is >> m_color >> m_ambient;
    m_scatter_order = int(is.readDWord());
    // Read into a local so that it passes through set_asymmetry and the phase constant follows.
    double asymmetry = 0.2;
    is >> m_fading >> m_albedo >> asymmetry >> m_initial_flux;
    set_asymmetry(asymmetry);
    if (version >= 1)
        is >> m_color_track >> m_ambient_track >> m_fading_track >> m_asymmetry_track >>
            m_initial_flux_track;
    // Finds lights that are already in the scene; those loaded after this shader are matched by
    // the project_loaded callback, if it is registered.
    restore_light_ptr();
}
