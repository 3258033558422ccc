// The material editor's document: an ordered collection of material sets,
// each an ordered list of materials with their preview pictures and
// settings, plus the preview lighting and the icon size. A document is
// also a scene object that draws nothing. Its file ("*.med": 7, "MVME", 1,
// then the object) and its registry copy (the object alone) are read into
// a fresh object by callers that must not lose their state; both accept
// only the classes of the model and their parts.
//
// Its document `MaterialEditorObject` holds the sets; every change of it is a command of
// `MaterialEditorCommands.h`. There are two undo buffers: the scene's, current by default, and the
// editor's own, which the editor owns. The editor's commands name its buffer as theirs when they
// are made (`MaterialEditorHost::HostUndoBuffer`), so their `Do` stores them there, and they
// refresh the editor by mask 0x80000.
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "base/Geometry.h"
#include "image/Colors.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

class PixelMap;

/// One material of a set with its preview picture and preview settings.
class MaterialItem
{
public:
    /// Takes both (either may be null).
    MaterialItem(Shader* material, PixelMap* map);
    /// Deletes the material and the map.
    ~MaterialItem();
    MaterialItem(const MaterialItem&) = delete;
    /// Copies every field as it stands, pointers included.
    MaterialItem& operator=(const MaterialItem& other);

    /// A new item with deep copies of the material and the map.
    MaterialItem* clone() const;
    GString getLabel() const;
    void setLabel(const char* text);
    Shader* operator->() const { return material; }
    operator Shader*() const { return material; }

    /// Preview samples and qualities.
    enum Sample
    {
        Sphere,
        Cube,
        AirBrush3D,
        TreeTrunk,
        Leaf,
        Needles
    };
    enum RenderType
    {
        DraftPreview,
        Preview,
        Production
    };

    Shader* material = nullptr;
    PixelMap* map = nullptr;
    int32_t sample = Sphere;
    int32_t render_type = Production;
    RGB_Color background;
    bool checkerboard = false;
    bool scene_lighting = false;
    bool back_light = false;
};

/// A named, ordered list of materials with its current one.
class MaterialSet : public GCollection
{
public:
    explicit MaterialSet(const char* label = nullptr);
    ~MaterialSet() override;

    const GString& getLabel() const { return m_label; }
    void setLabel(const GString& label) { m_label = label; }
    /// The index clamped from above to count - 1 (-1 when empty).
    int getMaterialIndex() const;
    void setMaterialIndex(int index) { m_index = index; }
    MaterialItem* item(long i) const { return static_cast<MaterialItem*>(at(i)); }
    /// At the clamped index; null below 0.
    MaterialItem* getMaterialItem() const;
    Shader* getMaterial() const;
    PixelMap* getMaterialMap() const;
    Shader* mat(long i) const { return item(i)->material; }
    PixelMap* map(long i) const { return item(i)->map; }
    /// Null deselects (-1); else the material's item becomes current and
    /// its index is answered (-1, the index unchanged, when it is absent).
    int setMaterial(Shader* material);
    /// The first name of the format (default "Material %d") with n = 1, 2,
    /// ... that no material's label equals byte for byte.
    GString getMaterialLabel(const char* format = nullptr) const;

    /// From the last item to the first: an item or its material.
    long v_index_of(const void* p) const override;
    void freeItem(void* item) override;
    /// Version 2: the items, the label, the current index.
    void write(opstream& os) override;
    void read(ipstream& is) override;
    void write_item(opstream& os, void* item) override;
    void* read_item(ipstream& is) override;

    G_DECLARE_META()

private:
    GString m_label;
    int32_t m_index = 0;
    uint8_t m_streamVersion = 2;
};

/// The ordered sets of a document with the current one.
class MaterialSetCollection : public TGCollection<MaterialSet>
{
public:
    MaterialSetCollection();
    ~MaterialSetCollection() override;

    int getMaterialSetIndex() const;
    void setMaterialSetIndex(int index) { m_index = index; }
    MaterialSet* getMaterialSet() const;
    int setMaterialSet(MaterialSet* set);
    /// As MaterialSet::getMaterialLabel, default "Material Set %d".
    GString getMaterialSetLabel(const char* format = nullptr) const;

    /// Version 1: the sets as pointers, the current index.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    int32_t m_index = 0;
};

class MaterialEditorObject : public G3D_Object
{
public:
    MaterialEditorObject();
    ~MaterialEditorObject() override;

    MaterialSetCollection* getMaterialSets() { return &m_sets; }
    MaterialSetCollection* operator->() { return &m_sets; }
    operator MaterialSetCollection*() { return &m_sets; }
    /// The current set's current item; null without either.
    MaterialItem* getCurrentItem() const;

    bool getAutoUpdate() const { return m_autoUpdate; }
    void setAutoUpdate(bool on) { m_autoUpdate = on; }
    const GFColor& getAmbientColor() const { return m_ambient; }
    void setAmbientColor(const GFColor& c) { m_ambient = c; }
    const RGB_Color& getMainLtColor() const { return m_mainLight; }
    void setMainLtColor(const RGB_Color& c) { m_mainLight = c; }
    const RGB_Color& getBackLtColor() const { return m_backLight; }
    void setBackLtColor(const RGB_Color& c) { m_backLight = c; }
    const GPoint& getIconSize() const { return m_iconSize; }
    void setIconSize(const GPoint& size) { m_iconSize = size; }

    /// No child objects; nothing drawn.
    bool can_insert(const GMetaClass* objectClass) const override;
    void draw(GRenderer& renderer, RendererType type) override;
    void hw_draw(GRenderer& renderer, RendererType type) override;
    int gl_get_priority() override { return 100; }

    /// Version 4: the object part, the sets, auto-update, the three
    /// colours, the icon size.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The file: true when it was written whole (into a file beside the
    /// path, then renamed over it).
    bool FileSave(const char* path);
    /// Reads a file into this object; with `messages` a failure is shown.
    bool FileLoad(const char* path, bool messages);
    /// The file's bytes on a stream; ReadFile throws the stream's
    /// exceptions (GLibraryException), "Bad file format" for foreign bytes.
    void WriteFile(opstream& os);
    void ReadFile(ipstream& is);
    bool RegistrySave(const char* section, const char* entry);
    /// False when the value is absent or cannot be read.
    bool RegistryLoad(const char* section, const char* entry);

    /// The first bytes of a file: version 7, "MVME", format 1.
    static constexpr uint8_t FileVersion = 7;
    static constexpr char FileLetters[5] = "MVME";
    static constexpr uint8_t FileFormat = 1;
    /// "MaterialEditor.med" in the UI folder (the program's "Styles").
    static GString DefaultFilePath();

    G_DECLARE_META()

private:
    MaterialSetCollection m_sets;
    bool m_autoUpdate = false;
    GFColor m_ambient;
    RGB_Color m_mainLight;
    RGB_Color m_backLight;
    GPoint m_iconSize{90, 90};
};

/// The named colours of the group "MaterialEditor" (object selector).
namespace MaterialEditorColors
{
enum Index
{
    ListFrame = 0,
    ListSelectedFrame = 1,
    PreviewBackground = 2,
    MainLight = 3,
    BackLight = 4,
    Ambient = 5
};
RGB_Color Get(Index index);
} // namespace MaterialEditorColors
