// The volumetric thunder cloud, a scene object: a box of voxels filled by
// a procedural body (CloudBody.cpp) and coloured by its embedded
// MultipleScatteringShader. Previews show its box; shadow-map renderings
// get its occluders (draw_shadow); its picture comes from the A-buffer
// cloud filter (StormcellFilter.h) or from draw_cloud over a finished
// depth buffer.
#pragma once

#include "plugins/Stormcell/MultipleScatteringShader.h"

#include "animation/GVec2DArrayAnimation.h"
#include "math/SimpleSpline.h"
#include "scene3d/G3D_Object.h"

class Cumulonimbus : public G3D_Object
{
public:
    /// Voxel spacing and half the space diagonal of a voxel.
    static constexpr double VoxelStep = 3.0;
    static constexpr double VoxelHalfDiagonal = 2.598076211353316;
    /// Most cloud elements a stored or packed cloud may have: each blends
    /// 31 spheres, and more would hold a thread for hours.
    static constexpr int32_t MaxSpheres = 1 << 16;
    /// A grid size and element count a cloud can be built with.
    static bool Buildable(int imax, int jmax, int kmax, int spheres);

    /// A default cloud, labelled in the scene, listening to profile edits.
    Cumulonimbus();
    /// Tag of a cloud made on a rendering thread from packed bytes: it
    /// touches no scene and registers nothing.
    struct Detached
    {
    };
    explicit Cumulonimbus(Detached);
    Cumulonimbus(const Cumulonimbus&) = delete;
    Cumulonimbus& operator=(const Cumulonimbus&) = delete;
    ~Cumulonimbus() override;

    // Parameters: a changed value marks the cloud for rebuilding.
    int get_imax() const { return m_imax; }
    void set_imax(int v) { change(m_imax, v); }
    int get_jmax() const { return m_jmax; }
    void set_jmax(int v) { change(m_jmax, v); }
    int get_kmax() const { return m_kmax; }
    void set_kmax(int v) { change(m_kmax, v); }
    int get_spheres_number() const { return m_spheres; }
    void set_spheres_number(int v) { change(m_spheres, v); }
    int get_random_seed() const { return m_seed; }
    void set_random_seed(int v) { change(m_seed, v); }
    double get_swirling_coeff() const { return m_swirl; }
    void set_swirling_coeff(double v) { change(m_swirl, v); }
    void set_need_rebuild() { m_need_rebuild = true; }
    bool get_need_rebuild() const { return m_need_rebuild; }
    /// The voxels were filled from elsewhere (a cache of equal clouds).
    void mark_built() { m_need_rebuild = false; }
    double get_dist_to_eye() const { return m_dist_to_eye; }
    void set_dist_to_eye(double d) { m_dist_to_eye = d; }
    int get_curr_frame() const { return m_frame; }
    void set_curr_frame(int f) { m_frame = f; }
    MultipleScatteringShader& get_cloud_shader() { return m_shader; }
    const MultipleScatteringShader& get_cloud_shader() const { return m_shader; }

    // Profile.
    SimpleSpline& get_spline() { return m_spline; }
    const SimpleSpline& get_spline() const { return m_spline; }
    GVec2DArray get_profile() const;
    void set_profile(const GVec2DArray& a);
    void rebuild_track();
    void attach_cloud_callbacks(bool on);

    // Rendering.
    GBox bounding_box() override;
    /// Builds when marked, points the lights (set_lights) and prepares the
    /// transport.
    void prepare_cloud(bool set_lights);
    void draw(GRenderer& r, RendererType type) override;
    static bool rendering_for_shadow_map(GRenderer& r);
    void draw_shadow(GRenderer& r);
    void draw_cloud(GRenderer& r);
    void go_to_frame(long frame, GAnimationTrack::Field field) override;

    /// Version 1: the scene object, five integers, the shader, the swirl,
    /// the profile, its track. Version 0 has no track. Sizes and counts
    /// that cannot be built are refused with the stream's error.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

    OwnerBoundTrack<GVec2DArrayAnimationTrack, Cumulonimbus> m_profile_track;

    // The body (CloudBody.cpp).
    void build_cloud();

protected:
    void set_default();
    void init_profile();
    void set_name_in_scene();
    void add_ellipsoid();
    void add_cloud_element(const Vector3D& centre, double R);
    void add_sphere(const Vector3D& centre, double R);
    double dens_in_sphere(const Vector3D& p, const Vector3D& centre, double R, float& weight) const;
    void apply_swirling(double& azimuth, double& polar) const;

private:
    template <class T> void change(T& field, T v)
    {
        if (field != v)
        {
            field = v;
            m_need_rebuild = true;
        }
    }
    static void SplineChanged(GCallBackReason reason, void* info, void* data);
    /// The status text `id` with a percentage and the label.
    GString progress_text(unsigned id, const char* fallback, int percent);

    int m_imax = 50, m_jmax = 50, m_kmax = 35;
    int m_spheres = 110;
    int m_seed = 644165710;
    SimpleSpline m_spline{5};
    double m_swirl = 0.1;
    bool m_need_rebuild = true;
    double m_dist_to_eye = 0.0;
    int m_frame = 0;
    MultipleScatteringShader m_shader;
    /// Coverage weights, only while a body is built.
    std::vector<float> m_weights;
    bool m_attached = false;
};
