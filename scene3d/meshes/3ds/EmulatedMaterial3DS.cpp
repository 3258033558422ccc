/*
 * Shades 3DS-style meshes by handing each sample to one entry of a material table. Preparing for
 * drawing makes the table if needed, gives the renderer its own selection record and prepares the
 * entries. The caller then picks an entry with `set_current_entry`, and `doit` forwards samples to
 * it. The table pointer is shared between renderers and atomic, while the selection is kept per
 * renderer, so renderers can shade different entries at once.
 */
#include "scene3d/meshes/3ds/EmulatedMaterial3DS.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "scene3d/meshes/3ds/MatEntry.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/module/Scene3DModule.h"

#include <memory>

G_IMPLEMENT_META(EmulatedMaterial3DS, Shader, &g_h3DModule)

namespace
{
/// The table shader's state in one renderer: the entry being shaded.
class CurrentEntry : public GRendererLocalStorageItem
{
public:
    // -1 here goes together with a null `entry`: nothing is selected.
    int32_t index = -1;
    Shader* entry = nullptr;
};

/// The least a material record of version 0 or 1 can take: its version
/// byte, an empty name and three colours.
constexpr uint64_t LeastMaterialRecord = 1 + 1 + 3 * 12;
} // namespace

EmulatedMaterial3DS::EmulatedMaterial3DS(const char* label) : Shader(MaterialShader, label)
{
    use_user_name();
}

EmulatedMaterial3DS::EmulatedMaterial3DS(const MatEntry& material, const char* label)
    : Shader(MaterialShader, label)
{
    // The table takes this clone, so the caller keeps its own material.
    auto* copy = static_cast<MatEntry*>(material.clone(true));
    table().insert(Wrap(copy));
    use_user_name();
}

EmulatedMaterial3DS::~EmulatedMaterial3DS()
{
    GStreamable::destroy(m_table.load());
}

void EmulatedMaterial3DS::use_user_name()
{
    const CString name = NamesMapper::user_name_for(gMetaClass_);
    set_label(static_cast<const char*>(name));
}

MaterialsTable& EmulatedMaterial3DS::table()
{
    MaterialsTable* table = m_table.load();
    if (table)
        return *table;
    auto* made = new MaterialsTable();
    // If another thread stored its table first, the exchange fails and loads that pointer into
    // `table`. The table made here is then destroyed and the stored one returned, so callers end
    // up sharing one table.
    if (m_table.compare_exchange_strong(table, made))
        return *made;
    GStreamable::destroy(made);
    return *table;
}

Shader* EmulatedMaterial3DS::Wrap(MatEntry* material)
{
    auto* entry = new Shader(MaterialShader, material->get_name().c_str());
    entry->v_insert(material);
    return entry;
}

void EmulatedMaterial3DS::prepare_to_draw(G3D_Object* object, GRenderer& renderer)
{
    Shader::prepare_to_draw(object, renderer);
    table();
    // Without this record `set_current_entry` does nothing and `doit` returns false. An existing
    // record is kept.
    if (!m_local_index.get(renderer))
        m_local_index.set(renderer, new CurrentEntry);
    // All entries are prepared, not just the selected one, because the selection can change from
    // polygon to polygon.
    for (int i = 0; i < entryCount(); ++i)
        if (Shader* entry = get_entry(i))
            entry->prepare_to_draw(object, renderer);
}

bool EmulatedMaterial3DS::doit(SurfaceLocalParameters& s, GRenderer& renderer)
{
    Shader* entry = get_current_entry(renderer);
    return entry ? entry->doit(s, renderer) : false;
}

void EmulatedMaterial3DS::attaching_to_object(G3D_Object* object, bool attach)
{
    for (int i = 0; i < entryCount(); ++i)
        if (Shader* entry = get_entry(i))
            entry->attaching_to_object(object, attach);
    Shader::attaching_to_object(object, attach);
}

bool EmulatedMaterial3DS::isTranslucent()
{
    // One translucent entry makes the whole shader translucent, whichever entry is selected.
    for (int i = 0; i < entryCount(); ++i)
        if (Shader* entry = get_entry(i); entry && entry->isTranslucent())
            return true;
    return Shader::isTranslucent();
}

Shader* EmulatedMaterial3DS::get_entry(int i) const
{
    const MaterialsTable* table = m_table.load();
    if (!table || i < 0 || i >= table->getCount())
        return nullptr;
    return table->at(i);
}

int EmulatedMaterial3DS::entryCount() const
{
    const MaterialsTable* table = m_table.load();
    return table ? int(table->getCount()) : 0;
}

MatEntry* EmulatedMaterial3DS::get_mat_entry(int i) const
{
    Shader* entry = get_entry(i);
    if (!entry)
        return nullptr;
    // Searching from the end makes the last 3DS material win when an entry holds several.
    for (long k = entry->getCount(); k-- > 0;)
        if (auto* material = g_cast<MatEntry>(entry->at(k)))
            return material;
    return nullptr;
}

void EmulatedMaterial3DS::set_current_entry(GRenderer& renderer, int i) const
{
    auto* state = static_cast<CurrentEntry*>(m_local_index.get(renderer));
    if (!state)
        return;
    // Index and pointer change together. With three entries, 1 selects the second, while -1 or 3
    // stores null and -1.
    state->entry = get_entry(i);
    state->index = state->entry ? i : -1;
}

int EmulatedMaterial3DS::get_current_index(GRenderer& renderer) const
{
    auto* state = static_cast<CurrentEntry*>(m_local_index.get(renderer));
    return state ? state->index : -1;
}

Shader* EmulatedMaterial3DS::get_current_entry(GRenderer& renderer) const
{
    auto* state = static_cast<CurrentEntry*>(m_local_index.get(renderer));
    return state ? state->entry : nullptr;
}

int EmulatedMaterial3DS::add_mat_entry(MatEntry* material)
{
    return int(table().insert(Wrap(material)));
}

int EmulatedMaterial3DS::add_material(Shader* entry)
{
    return int(table().insert(entry));
}

bool EmulatedMaterial3DS::convert_mat_entry(int i, G3D_Object* object)
{
    Shader* entry = get_entry(i);
    MatEntry* material = get_mat_entry(i);
    if (!entry || !material)
        return false;
    // The conversion comes before any change to the entry, so a null result leaves the entry as it
    // was.
    GOwned<Shader> converted(material->convert_to_standart());
    if (!converted)
        return false;
    entry->remove(material);
    // Going from the last child down, `at_remove` does not shift the positions still to be
    // visited. Each child leaves `converted` before the entry takes it, so it has one owner at a
    // time.
    for (long k = converted->getCount(); k-- > 0;)
    {
        Shader* child = converted->at(k);
        converted->at_remove(k);
        entry->v_insert(child);
        child->attaching_to_object(object, true);
    }
    GStreamable::destroy(material);
    return true;
}

void EmulatedMaterial3DS::triangle(GRenderer& renderer, const Vector3D& a, unsigned char ea,
                                   const Vector3D& b, unsigned char eb, const Vector3D& c,
                                   unsigned char ec)
{
    for (int i = 0; i < entryCount(); ++i)
    {
        Shader* entry = get_entry(i);
        for (long k = 0; entry && k < entry->getCount(); ++k)
            if (auto* material = g_cast<MatEntry>(entry->at(k)))
                material->triangle(renderer, a, ea, b, eb, c, ec);
    }
}

void EmulatedMaterial3DS::write(opstream& os)
{
    os.writeByte(Version);
    Shader::write(os);
    os.writeStreamablePointer(m_table.load(), true);
}

void EmulatedMaterial3DS::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > Version)
        throw OldVersionOfClass_Exception(v, "EmulatedMaterial3DS");
    Shader::read(is);
    // The old table goes only once the new one is read whole.
    GOwned<MaterialsTable> fresh;
    if (v > 1)
    {
        GOwned<GStreamable> read(is.readOwnedPointer());
        auto* table = g_cast<MaterialsTable>(read.get());
        // A null pointer in the record is accepted and ends as an empty table; an object of
        // another type is refused.
        if (read && !table)
            throw InvalidPStream_Exception("EmulatedMaterial3DS: the table is no table");
        read.release();
        fresh.reset(table);
    }
    else
    {
        const uint32_t n = is.readDWord();
        if (is.fail() || n == 0)
            throw InvalidPStream_Exception("EmulatedMaterial3DS: no materials");
        // The count is checked against the least record size, 1 + 1 + 36 = 38 bytes, before the
        // loop allocates anything: 1000 materials claim at least 38000 bytes.
        is.checkCount(n, LeastMaterialRecord);
        fresh.reset(new MaterialsTable());
        for (uint32_t k = 0; k < n; ++k)
        {
            // Held by an owner so that an exception during the read frees the half-read material.
            GOwned<MatEntry> material(new MatEntry());
            material->read(is);
            fresh->insert(Wrap(material.release()));
        }
    }
    // Records before version 3 end with an extra double word. Its value is dropped, but it must be
    // consumed to leave the stream at the next object.
    if (v < 3)
        is.readDWord();
    is.check();
    // Comes after `check`, so a failed stream leaves the old table in place.
    GStreamable::destroy(m_table.exchange(fresh ? fresh.release() : new MaterialsTable()));
    if (get_label().isEmpty())
        use_user_name();
}
