// TextureContents: area contents that put a material (a collection of
// shader layers) on the surface an area covers, and hand shading, polygon
// subdivision and displacement on to it.
#pragma once

#include "scene3d/areas/Contents.h"
#include "scene3d/module/Forward.h"

class GBox;
class GRenderablePolygon;
class GRenderablePolygonArray;
class SurfaceLocalParameters;

class TextureContents : public Contents
{
public:
    /// With a new empty material of the label; the contents' own name
    /// stays empty.
    explicit TextureContents(const char* label = nullptr);
    explicit TextureContents(StreamableInit init);
    ~TextureContents() override;
    TextureContents(const TextureContents&) = delete;
    TextureContents& operator=(const TextureContents&) = delete;

    /// The material, null allowed.
    Shader* get_material() const { return m_material; }
    /// Takes the material; the previous one stays with the caller.
    void set_material(Shader* material);
    /// A new material with the layers of the collection, which is deleted.
    void set_shader_collection(Shader* collection);
    /// Inserts a layer into the material (made when there is none).
    void add_shader(Shader* layer);
    /// Deletes the material and reads a new one (null allowed), whose label
    /// names the contents.
    void load_material(ipstream& is);
    /// The pages' switch.
    unsigned char mix_allowed() const { return m_mixAllowed; }
    void set_mix_allowed(bool on) { m_mixAllowed = on ? 1 : 0; }

    // The material's work; false without a material.
    bool applyMaterial(SurfaceLocalParameters& s, GRenderer& renderer);
    bool subdivide_polygon(const GRenderablePolygon& polygon, GRenderablePolygonArray& out,
                           GRenderer& renderer, GBox& bounds);

    void set_parameters() override;
    /// A deep copy.
    Contents* Clone() override;
    /// The material's preview, blank without a material.
    PixelMap* create_representation_map(const GPoint& size) override;
    /// Names the contents and labels the material.
    void set_name(const char* name) override;
    /// "SetShadersCollectionCommand" for a dropped material,
    /// "AddRemoveShaderCommand" for a dropped layer, else nothing.
    GString get_drop_command_name(DraggedObject& dragged) override;

    /// 2e-12 everywhere: present, but beaten by any weight that counts.
    virtual float get_weight(float s, float t, const Vector3D& point, const Vector3D& normal);
    virtual bool apply_displacement_shaders(SurfaceLocalParameters& s, GRenderer& renderer);

    /// Version 2: the material, the switch, the picture.
    void write(opstream& os) override;
    /// Versions up to 2; a damaged record leaves the contents as it was.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The parts of the record after its version byte, read whole before
    /// anything changes, then taken.
    struct Record;
    void read_record(ipstream& is, uint8_t version, Record& record);
    void take_record(Record& record);

private:
    unsigned char m_mixAllowed = 0;
    Shader* m_material;
};

/// The record of TextureContents as read, before it is taken.
struct TextureContents::Record
{
    Record();
    ~Record();
    Shader* material = nullptr;
    unsigned char mixAllowed = 0;
    PixelMap* picture = nullptr;
    bool hasPicture = false;
};
