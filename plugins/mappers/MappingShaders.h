// Mapping shaders: pre-process shaders that give every sample of an object
// texture coordinates (s, t) and the tangents that belong to them, by
// projecting its position onto a plane, a cylinder or a sphere of a frame
// moved by an animatable shift and turned by an animatable direction.
// Shaders further down the list read what they write.
//
// Rendering threads share one shader: the object and its frame are kept
// per renderer, in the renderer's local storage, from prepare_to_draw to
// relax_after_draw.
#pragma once

#include "animation/GVector3DAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/shaders/Shader.h"

class MappingShader : public Shader
{
public:
    enum CenterMode
    {
        LocalCenter = 0,
        BoxCenter = 1,
    };

    MappingShader();
    /// The fields; the copy keeps its frames in a slot of its own.
    MappingShader(const MappingShader& other);
    ~MappingShader() override;

    /// Keeps the object and computes its frame for this renderer.
    void prepare_to_draw(G3D_Object* object, GRenderer& renderer) override;
    void relax_after_draw(G3D_Object* object, GRenderer& renderer) override;
    /// False when the renderer has no object prepared; otherwise projects.
    bool doit(SurfaceLocalParameters& s, GRenderer& renderer) override;
    /// Writes s, t and the two tangents for the object-to-frame matrix
    /// `m` and the frame's bounds of the object.
    virtual void apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                                  const GBasicBox& bounds) const = 0;

    /// The object-to-frame matrix of the object as it stands now.
    Matrix3D frame_for(G3D_Object& object) const;

    int get_center_mode() const { return m_center_mode; }
    void set_center_mode(int mode) { m_center_mode = mode; }
    const Vector3D& get_shift() const { return m_shift; }
    void set_shift(const Vector3D& shift) { m_shift = shift; }
    const Vector3D& get_zdir() const { return m_zdir; }
    /// Normalises.
    void set_zdir(const Vector3D& dir) { m_zdir = dir.normalized(); }
    GVector3DAnimationTrack& shift_track() { return m_shift_track; }
    GVector3DAnimationTrack& zdir_track() { return m_zdir_track; }

    /// A version word 0, the shader part, the centre mode, the direction,
    /// the shift and the two tracks.
    void write(opstream& os) override;
    /// The direction without the unit factor, normalised.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    int32_t m_center_mode = LocalCenter;
    Vector3D m_shift{0.0, 0.0, 0.0};
    Vector3D m_zdir{0.0, 0.0, 1.0};
    OwnerBoundTrack<GVector3DAnimationTrack, MappingShader> m_shift_track, m_zdir_track;
    GRenderer::LocalStorageIndex m_frames;
};

/// s and t repeat once across the object's extents along the frame's x
/// and y axes.
class PlanarMappingShader : public MappingShader
{
public:
    void apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                          const GBasicBox& bounds) const override;
    G_DECLARE_META()
};

/// s along the frame's z axis, once across the object's extent; t round it.
class CylinderMappingShader : public MappingShader
{
public:
    void apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                          const GBasicBox& bounds) const override;
    G_DECLARE_META()
};

/// s from the frame's +z pole (0) to its −z pole (1); t round the axis.
class SphericalMappingShader : public MappingShader
{
public:
    void apply_projection(SurfaceLocalParameters& s, const Matrix3D& m,
                          const GBasicBox& bounds) const override;
    G_DECLARE_META()
};
