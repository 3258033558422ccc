/*
 * Keeps the material editor's document and moves it between memory, a file and the registry. The
 * document holds a collection of sets, each set holds items, and an item owns one shader and one
 * preview picture; the current material is found by going down through the current index of the
 * collection and that of the set. Saving writes nested records that start with their own version
 * byte, and reading goes the same way down, skipping fields an older version did not have. The
 * file form puts a short signature before the object, while the registry form is the object alone.
 * Both readers put a class gate on the stream before the object is read.
 */
#include "app/materials/MaterialEditorModel.h"

#include "animation/GAnimationTrack.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/FileSystem.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "platform/fileapi.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/shaders/Shader.h"

#include <cstring>
#include <memory>
#include <string>

G_IMPLEMENT_META(MaterialSet, GCollection, &g_hAppModule)
G_IMPLEMENT_META(MaterialSetCollection, GCollection, &g_hAppModule)
G_IMPLEMENT_META(MaterialEditorObject, G3D_Object, &g_hAppModule)

namespace
{
// Version 1 of an item holds the material and the map, version 2 adds sample, quality, background
// and checkerboard, version 3 the two light flags. A new field needs a higher number here and its
// own version test in the reader, or older files would be read out of step.
constexpr uint8_t kItemVersion = 3;
constexpr uint8_t kSetVersion = 2;
constexpr uint8_t kCollectionVersion = 1;
constexpr uint8_t kObjectVersion = 4;
const char kColorGroup[] = "MaterialEditor";
const char kDefaultFileName[] = "MaterialEditor.med";
const char kStylesFolder[] = "Styles";
// Open modes of the base library's file streams.
constexpr int kOpenRead = 1, kOpenWrite = 2, kCreateNone = 0, kCreateAlways = 3;
constexpr int kShareNone = 0, kShareRead = 1;
// Read and write failures throw.
constexpr int kThrowOnFailure = 6;
// The first free number is looked for up to this.
constexpr int kMaxLabelNumber = 1 << 20;

/// The first name of the format no label of `count` elements equals.
template <class LabelOf> GString FirstFreeLabel(const char* format, long count, LabelOf labelOf)
{
    // With the labels "Material 1" and "Material 3" the second round finds "Material 2" free. A
    // format without a number gives the same name each round, so if that name is taken the loop
    // runs to its limit and the bare format is returned.
    for (int n = 1; n < kMaxLabelNumber; ++n)
    {
        GString name;
        name.format(format, n);
        bool taken = false;
        for (long i = 0; i < count && !taken; ++i)
            taken = std::strcmp(labelOf(i).c_str(), name.c_str()) == 0;
        if (!taken)
            return name;
    }
    return GString(format);
}

/// Only the model's classes, the parts of the object's own tracks and what
/// shaders and pictures are made of.
class MaterialEditorClassGate : public PStreamClassGate
{
public:
    bool admits(const GMetaClass& meta, const GMetaClass* const* enclosing, size_t count) override
    {
        // Whatever lies inside a shader or a picture is admitted because of what encloses it, so
        // the classes of their parts need no entry in the list below.
        for (size_t i = 0; i < count; ++i)
            if (enclosing[i] && (enclosing[i]->isKindOf(Shader::gMetaClass_) ||
                                 enclosing[i]->isKindOf(PixelMap::gMetaClass_)))
                return true;
        // Outside a shader or picture a class has to be one of these or derived from one. A new
        // class streamed directly by the document or a set must be added here, otherwise reading
        // refuses it.
        for (const GMetaClass* allowed :
             {&MaterialEditorObject::gMetaClass_, &MaterialSetCollection::gMetaClass_,
              &MaterialSet::gMetaClass_, &Shader::gMetaClass_, &PixelMap::gMetaClass_,
              &GAnimationInterpolator::gMetaClass_, &GAnimationImplication::gMetaClass_})
            if (meta.isKindOf(*allowed))
                return true;
        return false;
    }
};

void ShowError(const char* text)
{
    MsgBox::message_box(text, MsgBox::ErrorFlags);
}
} // namespace

RGB_Color MaterialEditorColors::Get(Index index)
{
    // The order follows the Index enumeration, whose value picks the entry: Ambient is 5 and gives
    // (30, 30, 30). A new colour needs its entry at the same place.
    static const RGB_Color defaults[] = {RGB_Color(0, 0, 0),       RGB_Color(255, 0, 0),
                                         RGB_Color(0, 0, 0),       RGB_Color(255, 255, 255),
                                         RGB_Color(255, 255, 255), RGB_Color(30, 30, 30)};
    const RGB_Color& fallback = defaults[index];
    ObjectSelector* selector = ObjectSelector::Get();
    return selector ? selector->get_named_color(kColorGroup, long(index), fallback) : fallback;
}

// ---------------------------------------------------------------- item

MaterialItem::MaterialItem(Shader* material, PixelMap* map)
    : material(material), map(map),
      background(MaterialEditorColors::Get(MaterialEditorColors::PreviewBackground))
{
}

MaterialItem::~MaterialItem()
{
    if (material)
        GStreamable::destroy(material);
    if (map)
        GStreamable::destroy(map);
}

// The pointers are shared after this and the target's former ones are not deleted. Since the
// destructor deletes what an item holds, just one of the two items may keep them.
MaterialItem& MaterialItem::operator=(const MaterialItem& other) = default;

MaterialItem* MaterialItem::clone() const
{
    // The constructor fills the background from the named colours, so the preview settings are
    // copied afterwards. A new setting has to be added here as well as in write_item and
    // read_item.
    auto* copy = new MaterialItem(material ? static_cast<Shader*>(material->clone(true)) : nullptr,
                                  map ? static_cast<PixelMap*>(map->clone(true)) : nullptr);
    copy->sample = sample;
    copy->render_type = render_type;
    copy->background = background;
    copy->checkerboard = checkerboard;
    copy->scene_lighting = scene_lighting;
    copy->back_light = back_light;
    return copy;
}

GString MaterialItem::getLabel() const
{
    // The label lives in the shader, not in the item: without a material it reads as empty and
    // setting it does nothing.
    return material ? material->get_label() : GString();
}

void MaterialItem::setLabel(const char* text)
{
    if (material)
        material->set_label(text);
}

// ---------------------------------------------------------------- set

MaterialSet::MaterialSet(const char* label) : GCollection(10, 10, true), m_label(label ? label : "")
{
}

MaterialSet::~MaterialSet()
{
    // The items must go while the object is still a MaterialSet; in the base class destructor a
    // virtual call would no longer reach freeItem of this class.
    shut_down();
}

int MaterialSet::getMaterialIndex() const
{
    // With 3 items a stored index of 5 gives 2, an empty set gives -1, and a stored -1 stays -1.
    // The stored value itself is left alone, so it counts again once the set has grown.
    return m_index > getCount() - 1 ? int(getCount() - 1) : m_index;
}

MaterialItem* MaterialSet::getMaterialItem() const
{
    const int i = getMaterialIndex();
    return i < 0 ? nullptr : item(i);
}

Shader* MaterialSet::getMaterial() const
{
    MaterialItem* current = getMaterialItem();
    return current ? current->material : nullptr;
}

PixelMap* MaterialSet::getMaterialMap() const
{
    MaterialItem* current = getMaterialItem();
    return current ? current->map : nullptr;
}

int MaterialSet::setMaterial(Shader* material)
{
    if (!material)
    {
        m_index = -1;
        return -1;
    }
    const long i = v_index_of(material);
    if (i >= 0)
        m_index = int(i);
    return int(i);
}

GString MaterialSet::getMaterialLabel(const char* format) const
{
    return FirstFreeLabel(format ? format : "Material %d", getCount(),
                          [this](long i) { return item(i) ? item(i)->getLabel() : GString(); });
}

long MaterialSet::v_index_of(const void* p) const
{
    // Without this test a null would match an empty slot or an item that has no material.
    if (!p)
        return -1;
    // If the same material stands in two items, the later one is found.
    for (long i = getCount() - 1; i >= 0; --i)
    {
        const MaterialItem* element = item(i);
        if (element == p || (element && element->material == p))
            return i;
    }
    return -1;
}

void MaterialSet::freeItem(void* p)
{
    delete static_cast<MaterialItem*>(p);
}

void MaterialSet::write(opstream& os)
{
    // The version goes before the items because the reader must know it before it meets the first
    // of them.
    os.writeByte(kSetVersion);
    GCollection::write(os);
    os << m_label;
    // The index is stored unclamped; -1 goes out as 0xFFFFFFFF and the cast in read turns it back
    // into -1.
    os.writeDWord(uint32_t(m_index));
}

void MaterialSet::read(ipstream& is)
{
    // Kept in a member because read_item gets nothing but the stream and needs the set's version
    // to know the layout of an item. It must be set before the base class reads the items.
    m_streamVersion = is.readByte();
    is.check();
    GCollection::read(is);
    is >> m_label;
    m_index = int32_t(is.readDWord());
    is.check();
}

void MaterialSet::write_item(opstream& os, void* p)
{
    const MaterialItem& it = *static_cast<MaterialItem*>(p);
    os.writeByte(kItemVersion);
    // The item owns both.
    os.writeStreamablePointer(it.material, true);
    os.writeStreamablePointer(it.map, true);
    os.writeDWord(uint32_t(it.sample));
    os.writeDWord(uint32_t(it.render_type));
    os << it.background;
    os.writeDWord(it.checkerboard ? 1 : 0);
    os.writeDWord(it.scene_lighting ? 1 : 0);
    os.writeDWord(it.back_light ? 1 : 0);
}

void* MaterialSet::read_item(ipstream& is)
{
    // Sets of version 1 have no version byte before their items. Reading one there would swallow
    // the first byte of the material and shift everything after it.
    const uint8_t version = m_streamVersion < 2 ? 1 : is.readByte();
    is.check();
    // The holder frees a half-read item, with the material already in it, when a later read
    // throws. Fields an old version lacks keep the values set at construction, such as the
    // background from the named colours.
    auto it = std::make_unique<MaterialItem>(nullptr, nullptr);
    it->material = is.readOwnedPointer<Shader>();
    it->map = is.readOwnedPointer<PixelMap>();
    if (version > 1)
    {
        it->sample = int32_t(is.readDWord());
        it->render_type = int32_t(is.readDWord());
        is >> it->background;
        it->checkerboard = is.readDWord() != 0;
    }
    if (version > 2)
    {
        it->scene_lighting = is.readDWord() != 0;
        it->back_light = is.readDWord() != 0;
    }
    is.check();
    return it.release();
}

// ---------------------------------------------------------------- collection

MaterialSetCollection::MaterialSetCollection() : TGCollection<MaterialSet>(10, 10, true) {}

MaterialSetCollection::~MaterialSetCollection() = default;

int MaterialSetCollection::getMaterialSetIndex() const
{
    // Clamped like the index within a set: removing the last set while it is current makes the one
    // before it current, and an empty collection answers -1.
    return m_index > getCount() - 1 ? int(getCount() - 1) : m_index;
}

MaterialSet* MaterialSetCollection::getMaterialSet() const
{
    const int i = getMaterialSetIndex();
    return i < 0 ? nullptr : at(i);
}

int MaterialSetCollection::setMaterialSet(MaterialSet* set)
{
    if (!set)
    {
        m_index = -1;
        return -1;
    }
    const long i = indexOf(set);
    if (i >= 0)
        m_index = int(i);
    return int(i);
}

GString MaterialSetCollection::getMaterialSetLabel(const char* format) const
{
    return FirstFreeLabel(format ? format : "Material Set %d", getCount(),
                          [this](long i) { return at(i) ? at(i)->getLabel() : GString(); });
}

void MaterialSetCollection::write(opstream& os)
{
    os.writeByte(kCollectionVersion);
    TGCollection<MaterialSet>::write(os);
    os.writeDWord(uint32_t(m_index));
}

void MaterialSetCollection::read(ipstream& is)
{
    // There is a single layout so far, so the byte is only read past to reach the sets.
    is.readByte();
    is.check();
    TGCollection<MaterialSet>::read(is);
    m_index = int32_t(is.readDWord());
    is.check();
}

// ---------------------------------------------------------------- document

MaterialEditorObject::MaterialEditorObject()
    : m_ambient(MaterialEditorColors::Get(MaterialEditorColors::Ambient)),
      m_mainLight(MaterialEditorColors::Get(MaterialEditorColors::MainLight)),
      m_backLight(MaterialEditorColors::Get(MaterialEditorColors::BackLight))
{
}

MaterialEditorObject::~MaterialEditorObject() = default;

MaterialItem* MaterialEditorObject::getCurrentItem() const
{
    MaterialSet* set = m_sets.getMaterialSet();
    return set ? set->getMaterialItem() : nullptr;
}

bool MaterialEditorObject::can_insert(const GMetaClass*) const
{
    // Refuses every class, so the sets are reached through the document's own accessors and not as
    // child objects.
    return false;
}

void MaterialEditorObject::draw(GRenderer&, RendererType) {}

void MaterialEditorObject::hw_draw(GRenderer&, RendererType) {}

void MaterialEditorObject::write(opstream& os)
{
    os.writeByte(kObjectVersion);
    G3D_Object::write(os);
    // The sets are a member, not a pointer, so they are written in place and read back into the
    // same member.
    os.writeStreamable(&m_sets);
    os.writeDWord(m_autoUpdate ? 1 : 0);
    os << m_ambient << m_mainLight << m_backLight;
    os << m_iconSize;
}

void MaterialEditorObject::read(ipstream& is)
{
    // Later fields were appended at the end, so each test adds to the one before. A version 2
    // stream gives the sets and auto-update, while the colours and the icon size keep what the
    // object held, in a fresh one the named colours and 90 by 90.
    const uint8_t version = is.readByte();
    is.check();
    G3D_Object::read(is);
    is.readStreamable(&m_sets);
    if (version > 1)
        m_autoUpdate = is.readDWord() != 0;
    if (version > 2)
        is >> m_ambient >> m_mainLight >> m_backLight;
    if (version > 3)
        is >> m_iconSize;
    is.check();
}

GString MaterialEditorObject::DefaultFilePath()
{
    GFile folder;
    if (ContextManager* manager = ContextManager::Get())
        folder = manager->getUIPath();
    // Reached without a context manager as well as when its UI path is empty.
    if (folder.is_empty())
    {
        folder = FileSystem::GetProgramDirectory();
        folder.add_name(kStylesFolder);
    }
    folder.add_name(kDefaultFileName);
    return folder;
}

void MaterialEditorObject::WriteFile(opstream& os)
{
    os.writeByte(FileVersion);
    // Four letters go out without the terminating zero that the array of five also holds.
    os.writeBytes(FileLetters, 4);
    os.writeByte(FileFormat);
    os.writeStreamable(this);
}

void MaterialEditorObject::ReadFile(ipstream& is)
{
    MaterialEditorClassGate gate;
    // The gate is a local object while the stream belongs to the caller, so each way out, thrown
    // or not, has to take it off again; otherwise the stream would keep a pointer to a dead gate.
    is.setClassGate(&gate);
    char letters[4] = {};
    const uint8_t version = is.readByte();
    is.readBytes(letters, 4);
    if (version != FileVersion || std::memcmp(letters, FileLetters, 4) != 0)
    {
        is.setClassGate(nullptr);
        throw InvalidPStream_Exception(GString(g_hAppModule, IDS_ME_BAD_FILE_FORMAT));
    }
    is.readByte();
    try
    {
        is.readStreamable(this);
    }
    catch (...)
    {
        is.setClassGate(nullptr);
        throw;
    }
    is.setClassGate(nullptr);
}

bool MaterialEditorObject::FileSave(const char* path)
{
    if (!path || !*path)
        return false;
    // A complete file replaces the old one; a failed write leaves it.
    const GString temporary = GString(path) + ".new";
    bool written = false;
    {
        GWaitCursor wait;
        try
        {
            // The stream lives inside this block so that it is closed before the rename below; the
            // file is opened without sharing and could not be moved while still open.
            ofpstream os(temporary, kOpenWrite, kCreateAlways, kShareNone);
            os.generate_exception_on(kThrowOnFailure);
            if (os.is_open() && os.good())
            {
                WriteFile(os);
                // Flushing before the verdict brings out a failure of bytes still buffered, such
                // as on a full disk, while the old file is still untouched.
                written = os.good() && os.io() && os.io()->flush();
                os.close();
            }
        }
        catch (const GLibraryException&)
        {
            written = false;
        }
    }
    // For "a.med" the bytes lie in "a.med.new" until this call puts them in place. If writing or
    // renaming failed, the leftover is deleted and "a.med" stays as it was.
    if (!written || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

bool MaterialEditorObject::FileLoad(const char* path, bool messages)
{
    GWaitCursor wait;
    try
    {
        ifpstream is(path ? path : "", kOpenRead, kCreateNone, kShareRead);
        if (!path || !is.is_open() || !is.good())
        {
            if (messages)
            {
                // The path is put in by plain replacement, not by formatting, so percent signs in
                // a file name do no harm. A text without "%s" is shown as it is.
                std::string text = GString(g_hAppModule, IDS_ME_CANT_OPEN).str();
                if (const size_t at = text.find("%s"); at != std::string::npos)
                    text.replace(at, 2, path ? path : "");
                ShowError(text.c_str());
            }
            return false;
        }
        // Switched on only after the open test, so a missing file is answered by the message above
        // and later failures arrive as exceptions in the handler below. By then the object may be
        // partly filled.
        is.generate_exception_on(kThrowOnFailure);
        ReadFile(is);
        return true;
    }
    catch (const GLibraryException& error)
    {
        if (messages)
            ShowError(error.what());
        return false;
    }
}

bool MaterialEditorObject::RegistrySave(const char* section, const char* entry)
{
    try
    {
        // The memory stream has to live until the registry call returns, since the bytes are
        // passed straight from its buffer.
        ompstream os;
        os.writeStreamable(this);
        if (!os.good())
            return false;
        return RegistryManager::get().WriteProfileBinary(
                   section, entry, reinterpret_cast<const unsigned char*>(os.buffer()),
                   unsigned(os.length())) != 0;
    }
    catch (const GLibraryException&)
    {
        return false;
    }
}

bool MaterialEditorObject::RegistryLoad(const char* section, const char* entry)
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!RegistryManager::get().GetProfileBinary(section, entry, data, size) || !data)
    {
        // The array is handed over to this function, so it is freed even when the call reports
        // failure; deleting null does nothing.
        delete[] data;
        return false;
    }
    std::unique_ptr<unsigned char[]> bytes(data);
    MaterialEditorClassGate gate;
    try
    {
        // Declared after the bytes and the gate, the stream is destroyed before both, so the gate
        // need not be taken off as in ReadFile.
        impstream is(bytes.get(), long(size));
        is.setClassGate(&gate);
        is.readStreamable(this);
        return true;
    }
    catch (const GLibraryException&)
    {
        return false;
    }
}
