// FloraContents ("Material in Area"): a texture contents whose material
// applies only where its placing conditions hold; where several compete
// the mesh shader takes the one of greatest weight. Dropped shaders
// replace its material or add a layer to it.
#pragma once

#include "scene3d/areas/PlacingConditions.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/module/Forward.h"

#include <vector>

class FloraContents : public TextureContents
{
public:
    /// Default conditions (switched off).
    explicit FloraContents(const char* label = nullptr);
    FloraContents(const PlacingConditions& conditions, const char* label);
    explicit FloraContents(StreamableInit init);
    ~FloraContents() override;

    /// Nothing, not even the changed flag.
    void set_parameters() override;
    /// 1 where the weight is above 1e-12.
    unsigned char exist_at(float s, float t, const Vector3D& point,
                           const Vector3D& normal) override;
    /// The conditions' competition weight.
    float get_weight(float s, float t, const Vector3D& point, const Vector3D& normal) override;
    PlacingConditions getPlacingConditions() override { return m_conditions; }
    virtual bool add_string_to_list(GObject* object);

    /// The post-process shaders that belong to this contents (not owned):
    /// a shader that paints only inside the area finds its area by them.
    void add_postprocess_shader(Shader* shader);
    void remove_postprocess_shader(Shader* shader);
    bool holds_postprocess_shader(const Shader* shader) const;

    /// Version 4: the texture record, the conditions, the switch.
    void write(opstream& os) override;
    /// Versions up to 4 (the old conditions up to 2, no switch up to 3); a
    /// damaged record leaves the contents as it was.
    void read(ipstream& is) override;

    /// Public to the mesh shader, which tests, weighs and softens them.
    PlacingConditions m_conditions;

    G_DECLARE_META()

private:
    std::vector<Shader*> m_postprocess;
};
