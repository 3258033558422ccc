/*
 * Holds one material and passes shading, polygon subdivision and displacement on to it, each
 * answering false when there is no material. The object owns the material and destroys it at its
 * end, when loading another and when taking a record. The name and the material's label are kept
 * together through set_name. Reading collects the parts of a record in a Record, which frees
 * whatever was not taken if the read breaks off.
 */
#include "scene3d/areas/TextureContents.h"

#include "base/GException.h"
#include "base/Geometry.h"
#include "base/pstream.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"

#include <memory>

G_IMPLEMENT_META_BUILDER(TextureContents, Contents, &g_h3DModule,
                         &::G3DStreamBuilder<TextureContents>)

namespace
{
const uint8_t kTextureVersion = 2;
// The weight of a plain texture: twice the least weight that counts.
const float kPresentWeight = 2e-12f;
// The radius of the preview sphere of a material.
const float kPreviewRadius = 50.0f;
} // namespace

TextureContents::Record::Record() = default;

// Frees only what take_record left behind, since that sets each pointer it takes to null. After an
// exception during reading this is what releases the parts already built.
TextureContents::Record::~Record()
{
    if (material)
        GStreamable::destroy(material);
    delete picture;
}

TextureContents::TextureContents(const char* label)
    : m_material(new Shader(Shader::MaterialShader, label))
{
}

// Makes an empty material here too; take_record later destroys it in favour of the one read.
TextureContents::TextureContents(StreamableInit init)
    : Contents(init), m_material(new Shader(Shader::MaterialShader, nullptr))
{
}

TextureContents::~TextureContents()
{
    if (m_material)
        GStreamable::destroy(m_material);
}

// Only the pointer is replaced, so a caller that means to delete the old material must fetch it
// before the call. info_changes comes last so that whoever it reaches finds the new material in
// place.
void TextureContents::set_material(Shader* material)
{
    mark_changed();
    m_material = material;
    info_changes();
}

void TextureContents::set_shader_collection(Shader* collection)
{
    auto* material = new Shader(Shader::MaterialShader, nullptr);
    if (collection)
    {
        // Going down from the last index keeps the remaining indexes valid while layers are
        // removed.
        for (long i = collection->getCount() - 1; i >= 0; --i)
        {
            Shader* layer = collection->at(i);
            collection->at_remove(i);
            material->insert(layer);
        }
        // The collection is empty by now, so destroying it doesn't touch the layers that moved.
        GStreamable::destroy(collection);
    }
    set_material(material);
}

// A null layer inserts nothing, yet it still creates a missing material and reports a change.
void TextureContents::add_shader(Shader* layer)
{
    if (!m_material)
        m_material = new Shader(Shader::MaterialShader, nullptr);
    if (layer)
        m_material->insert(layer);
    mark_changed();
    info_changes();
}

void TextureContents::load_material(ipstream& is)
{
    // Read before the old material is destroyed, so an exception here leaves the contents as they
    // were.
    Shader* material = ReadOwnedPointerOf<Shader>(is);
    if (m_material)
        GStreamable::destroy(m_material);
    m_material = material;
    // A copy of the label is needed because set_name writes the text back into the very material
    // it came from.
    const GString label = m_material ? m_material->get_label() : GString();
    set_name(m_material ? label.c_str() : nullptr);
}

bool TextureContents::applyMaterial(SurfaceLocalParameters& s, GRenderer& renderer)
{
    return m_material && m_material->doit(s, renderer);
}

bool TextureContents::subdivide_polygon(const GRenderablePolygon& polygon,
                                        GRenderablePolygonArray& out, GRenderer& renderer,
                                        GBox& bounds)
{
    return m_material && m_material->subdivide_polygon(polygon, out, renderer, bounds);
}

bool TextureContents::apply_displacement_shaders(SurfaceLocalParameters& s, GRenderer& renderer)
{
    return m_material && m_material->apply_displacement_shaders(s, renderer);
}

// Ignores place and slope. TextureDomainSelector starts its search at -1, so this small weight
// still wins where nothing greater competes.
float TextureContents::get_weight(float, float, const Vector3D&, const Vector3D&)
{
    return kPresentWeight;
}

void TextureContents::set_parameters()
{
    mark_changed();
}

Contents* TextureContents::Clone()
{
    return static_cast<Contents*>(clone(true));
}

PixelMap* TextureContents::create_representation_map(const GPoint& size)
{
    // The map is new on each call and passes to the caller.
    auto* map = new PixelMap(size.x, size.y, AbstractImage::RGBAlpha);
    if (m_material)
        m_material->represent(*map, kPreviewRadius);
    return map;
}

void TextureContents::set_name(const char* name)
{
    Contents::set_name(name);
    if (m_material)
        m_material->set_label(name);
}

GString TextureContents::get_drop_command_name(DraggedObject& dragged)
{
    // The object may be null or of another class; both give an empty name. Its type must be read
    // before condemn, after which it is not used again.
    GObject* object = dragged.get_object(true);
    if (!object)
        return GString();
    GString command;
    if (auto* shader = g_cast<Shader>(object))
        command = shader->getType() == Shader::MaterialShader ? "SetShadersCollectionCommand"
                                                              : "AddRemoveShaderCommand";
    // Built only to be looked at.
    object->condemn();
    return command;
}

void TextureContents::write(opstream& os)
{
    os.writeByte(kTextureVersion);
    Contents::write(os);
    os.writeStreamablePointer(m_material, true);
    os.writeByte(m_mixAllowed);
    // The qualified call takes the base class's picture directly, even if a derived class
    // overrides the getter.
    os.writeStreamablePointer(Contents::get_representation_map(), true);
}

// Touches nothing but `record`, so an exception at any point leaves this object's own material,
// switch and picture alone.
void TextureContents::read_record(ipstream& is, uint8_t version, Record& record)
{
    if (version > kTextureVersion)
        throw OldVersionOfClass_Exception(version, "TextureContents");
    record.material = ReadOwnedPointerOf<Shader>(is);
    record.mixAllowed = is.readByte();
    if (version >= 2)
    {
        record.picture = ReadOwnedPointerOf<PixelMap>(is);
        // Tells a version 2 record with a null picture, which replaces the present one, from an
        // older record, which leaves it.
        record.hasPicture = true;
    }
    is.check();
}

void TextureContents::take_record(Record& record)
{
    if (m_material)
        GStreamable::destroy(m_material);
    m_material = record.material;
    // Ownership has passed to this object; without the null, the Record's destructor would destroy
    // the material a second time.
    record.material = nullptr;
    const GString label = m_material ? m_material->get_label() : GString();
    // The material's label overrides whatever name the contents had until now.
    set_name(m_material ? label.c_str() : nullptr);
    m_mixAllowed = record.mixAllowed;
    if (record.hasPicture)
    {
        set_representation_map(record.picture);
        record.picture = nullptr;
    }
}

void TextureContents::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    Record record;
    read_record(is, version, record);
    Contents::read(is);
    take_record(record);
}
