// The optics of a cumulonimbus: colours, albedo, the asymmetry of the phase
// function, fading and the initial flux of light, the lights that reach the
// cloud (held weakly, found again by world direction after a project is
// read), and the density and light-flux arrays on the cloud's voxel grid.
// The transport (LightTransport.cpp) turns them into the colour and the
// transparency of view rays and shadow rays. Despite its name it scatters
// once; its scatter order only switches scattered light on or off.
#pragma once

#include "plugins/Stormcell/VoxelGrid.h"

#include "animation/GAnimatableObject.h"
#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GObject.h"
#include "image/Colors.h"

#include <memory>
#include <vector>

class Matrix3D;
class UniformLightSource3D;

/// One light of a cloud: the light (null for a direction only), the
/// direction to it in the cloud's frame and in the world.
struct ScatteringLight
{
    TGPointer<UniformLightSource3D> light;
    Vector3D dir_to_light = DefaultDirection();
    Vector3D world_dir = DefaultDirection();

    /// (0.5, 0.7, 0.9) normalised.
    static Vector3D DefaultDirection();
    /// The light's intensity, 1 without a light.
    double intensity() const;
};

class MultipleScatteringShader : public GStreamable, public GAnimatableObject
{
public:
    /// Largest number of voxels a grid may have (64 MB an array).
    static constexpr int64_t MaxVoxels = int64_t(1) << 24;
    /// The largest float, as the transport's "infinite".
    static constexpr double Infinite = 3.4028234663852886e+38;

    /// Defaults; in a scene the first parallel light, and a call-back that
    /// binds lights again after a project is read.
    MultipleScatteringShader();
    /// Tag of the shader of a cloud made on a rendering thread: it touches
    /// no scene and registers nothing.
    struct Detached
    {
    };
    explicit MultipleScatteringShader(Detached);
    MultipleScatteringShader(const MultipleScatteringShader&) = delete;
    MultipleScatteringShader& operator=(const MultipleScatteringShader&) = delete;
    ~MultipleScatteringShader() override;

    // Parameters.
    double get_fading() const { return m_fading; }
    void set_fading(double f) { m_fading = f; }
    double get_albedo() const { return m_albedo; }
    void set_albedo(double a) { m_albedo = a; }
    double get_asymmetry() const { return m_asymmetry; }
    /// Also the phase constant.
    void set_asymmetry(double g);
    double get_phase_constant() const { return m_phase_constant; }
    int get_scatter_order() const { return m_scatter_order; }
    void set_scatter_order(int o) { m_scatter_order = o; }
    double get_initial_flux() const { return m_initial_flux; }
    void set_initial_flux(double f) { m_initial_flux = f; }
    const GFColor& get_cloud_color() const { return m_color; }
    void set_cloud_color(const GFColor& c) { m_color = c; }
    const GFColor& get_ambient_color() const { return m_ambient; }
    void set_ambient_color(const GFColor& c) { m_ambient = c; }
    bool get_remove_default() const { return m_remove_default; }
    void set_remove_default(bool r) { m_remove_default = r; }
    double get_extinction() const { return m_extinction; }
    float get_mean_density() const { return m_mean_density; }

    // Lights.
    int get_sources_count() const { return int(m_lights.size()); }
    UniformLightSource3D* get_light(int i) const { return m_lights[size_t(i)].light.get(); }
    /// (0, 0, 1) outside the list.
    Vector3D get_dir_to_light(int i) const;
    /// Stores d normalised; nothing outside the list.
    void set_dir_to_light(int i, const Vector3D& d);
    void add_light(UniformLightSource3D* l);
    bool light_is_listed(UniformLightSource3D* l) const;
    void remove_all_lights();
    /// Binds every record whose world direction matches a parallel light
    /// of the scene to that light.
    void restore_light_ptr();
    /// The directions to the lights in the frame that m maps the world to.
    void set_light_dir(const Matrix3D& m);
    /// A record without a light, for the direction (world and local).
    void add_direction(const Vector3D& world_dir);

    // Voxels.
    const FloatArray3DManager& get_mngr() const { return m_grid; }
    /// Shapes the grid and zeroes both arrays; false (no arrays, an empty
    /// grid) when the grid is larger than MaxVoxels.
    bool allocate(const Index3D& size, double step);
    void free();
    float get_density(long n) const;
    void set_density(long n, float v);
    const float* density_data() const { return m_density.get(); }
    const float* flux_data() const { return m_flux.get(); }
    /// The density and flux of another shader of the same grid (a cache).
    void copy_voxels_from(const MultipleScatteringShader& other);
    void begin_render();
    void end_render() { free(); }

    // Transport (LightTransport.cpp).
    /// The colour and the transparency of the view segment; false when it
    /// does not cross the cloud usefully.
    bool shade(const Vector3D& from, const Vector3D& to, GFColor& color,
               double& transparency) const;
    /// The distance from the entry into the box to the first density and
    /// the transparency of the segment.
    bool shadow(const Vector3D& from, const Vector3D& to, double& distance,
                double& transparency) const;
    /// Cornette-Shanks, c the cosine of the scattering angle.
    double phase_function(double c) const;

    /// Version 3: the world directions, colours, scatter order, four
    /// doubles, five tracks. Versions 0 to 3 are read.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    OwnerBoundTrack<GFColorAnimationTrack, MultipleScatteringShader> m_color_track;
    OwnerBoundTrack<GFColorAnimationTrack, MultipleScatteringShader> m_ambient_track;
    OwnerBoundTrack<GDoubleAnimationTrack, MultipleScatteringShader> m_fading_track;
    OwnerBoundTrack<GDoubleAnimationTrack, MultipleScatteringShader> m_asymmetry_track;
    OwnerBoundTrack<GDoubleAnimationTrack, MultipleScatteringShader> m_initial_flux_track;

protected:
    void set_default();
    void average_density();
    void init_voxel_data();
    double scattered_light(const Vector3D& view_dir, const Vector3D& p) const;
    bool valid_conditions(const Vector3D& from, const Vector3D& to, Vector3D& entry, Vector3D& exit,
                          Vector3D& dir, double& len) const;
    static void get_aux_orts(const Vector3D& d, Vector3D& u, Vector3D& w);
    static Vector3D random_dir(const Vector3D& u, const Vector3D& w);
    float get_dens(const Vector3D& p) const { return m_grid.get_value_of(m_density.get(), p); }
    float get_flux(const Vector3D& p) const { return m_grid.get_value_of(m_flux.get(), p); }

private:
    static void SceneLoaded(GCallBackReason reason, void* info, void* data);
    /// Parallel lights of the scene, in the walk's order.
    static std::vector<UniformLightSource3D*> SceneParallelLights();

    double m_fading = 3.0;
    double m_albedo = 0.9;
    double m_asymmetry = 0.2;
    int m_scatter_order = 1;
    GFColor m_color;
    GFColor m_ambient;
    std::vector<ScatteringLight> m_lights;
    bool m_remove_default = true;
    FloatArray3DManager m_grid;
    std::unique_ptr<float[]> m_density;
    std::unique_ptr<float[]> m_flux;
    float m_mean_density = 0.0f;
    double m_phase_constant = 0.0;
    double m_initial_flux = 10.0;
    double m_extinction = 0.0;
    long m_allocated = 0;
    bool m_registered = false;
};
