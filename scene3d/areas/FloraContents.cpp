/*
 * Limits a texture contents to the places where its PlacingConditions give a weight above a tiny
 * threshold. Existence and weight both come from m_conditions, so changing those changes both
 * answers. Reading gathers the whole record in locals and applies it only after the last stream
 * check. The list of post-process shaders is kept apart from the record and is not streamed.
 */
#include "scene3d/areas/FloraContents.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"

#include <algorithm>

G_IMPLEMENT_META_BUILDER(FloraContents, TextureContents, &g_h3DModule,
                         &::G3DStreamBuilder<FloraContents>)

namespace
{
const uint8_t kFloraVersion = 4;
// Records up to this version hold the old form of the conditions.
const uint8_t kLastMappingVersion = 2;
// Records up to this version have no switch.
const uint8_t kLastWithoutSwitch = 3;
// Below this weight a contents counts as absent.
const float kAbsent = 1e-12f;

// Dropped shaders of every kind.
const AcceptDropTable kFloraDrops[] = {{&Shader::gMetaClass_, 0}, {nullptr, 0}};
const AcceptDropMeta kFloraRules(&FloraContents::gMetaClass_, kFloraDrops);
} // namespace

FloraContents::FloraContents(const char* label) : TextureContents(label) {}

FloraContents::FloraContents(const PlacingConditions& conditions, const char* label)
    : TextureContents(label), m_conditions(conditions)
{
}

FloraContents::FloraContents(StreamableInit init) : TextureContents(init) {}

FloraContents::~FloraContents() = default;

void FloraContents::set_parameters() {}

unsigned char FloraContents::exist_at(float s, float t, const Vector3D& point,
                                      const Vector3D& normal)
{
    return get_weight(s, t, point, normal) > kAbsent ? 1 : 0;
}

float FloraContents::get_weight(float s, float t, const Vector3D& point, const Vector3D& normal)
{
    return m_conditions.get_weight(s, t, point, normal);
}

bool FloraContents::add_string_to_list(GObject*)
{
    return true;
}

void FloraContents::write(opstream& os)
{
    os.writeByte(kFloraVersion);
    TextureContents::write(os);
    os.writeStreamable(&m_conditions);
    os.writeByte(get_enabled() ? 1 : 0);
}

// Version 3, for example, has the new conditions (3 > 2) but no switch byte.
void FloraContents::read(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kFloraVersion)
        throw OldVersionOfClass_Exception(version, "FloraContents");
    // TextureContents::write puts its own version byte first; it is taken here because read_record
    // needs it and fills a local record instead of this object.
    const uint8_t textureVersion = is.readByte();
    is.check();
    Record record;
    read_record(is, textureVersion, record);
    // The conditions into a copy: they change only with the whole record.
    PlacingConditions conditions;
    if (version > kLastMappingVersion)
        is.readStreamable(&conditions);
    else
    {
        MappingConditions old;
        old.load(is, conditions);
        conditions.set_auxiliary();
    }
    // Records without a switch leave the present setting unchanged.
    bool enabled = get_enabled();
    if (version > kLastWithoutSwitch)
        enabled = is.readByte() != 0;
    is.check();
    // Called on Contents directly to clear the changed flag; it takes nothing from the stream, and
    // the texture part has already been read.
    Contents::read(is);
    take_record(record);
    m_conditions.take(conditions);
    set_enabled(enabled);
}

// Null and repeated shaders are ignored, so one removal is enough. Shaders are compared by address
// and not dereferenced here.
void FloraContents::add_postprocess_shader(Shader* shader)
{
    if (shader && !holds_postprocess_shader(shader))
        m_postprocess.push_back(shader);
}

void FloraContents::remove_postprocess_shader(Shader* shader)
{
    // Does nothing for a shader that is not in the list.
    std::erase(m_postprocess, shader);
}

bool FloraContents::holds_postprocess_shader(const Shader* shader) const
{
    return shader &&
           std::find(m_postprocess.begin(), m_postprocess.end(), shader) != m_postprocess.end();
}
