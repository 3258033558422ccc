// Area contents: what grows or stands in an area of a surface, or how its
// surface is textured or changed. Contents is the base of every kind: a
// name, an enabled switch, a small picture that stands for it in lists,
// a changed flag, and the rules that tell which kinds of contents accept
// which dropped objects (the rule tables of AcceptDropMeta).
#pragma once

#include "animation/GAnimatableObject.h"
#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"
#include "scene3d/viewports/RendererType.h"

#include <cstdint>

class Area;
class DraggedObject;
class GClassDictionary;
class GObjectPlace;
class GPoint;
class GRenderer;
class PixelMap;
class PlacingConditions;
class RenderableMesh;
class Vector3D;

class Contents : public GStreamable, public GAnimatableObject
{
public:
    Contents();
    explicit Contents(StreamableInit);
    /// Name and switch; the pictures stay with the original.
    Contents(const Contents& other);
    Contents& operator=(const Contents&) = delete;
    /// Deletes both pictures.
    ~Contents() override;

    /// Editors call it after changing parameters: the changed flag.
    virtual void set_parameters();
    /// A new default contents; kinds that can be copied return a copy.
    virtual Contents* Clone();
    /// Whether the contents is at the surface point; everywhere here.
    virtual unsigned char exist_at(float x, float y, const Vector3D& point, const Vector3D& normal);
    /// The contents' own picture; may be null.
    virtual PixelMap* get_representation_map();
    /// A picture of exactly the size: the own picture when it has that
    /// size, else a cached copy made to size (or the default picture).
    virtual PixelMap* get_representation_map(const GPoint& size);
    /// Takes the picture (owned) after dropping both held ones.
    virtual void set_representation_map(PixelMap* map);
    virtual void clear_representation_map();
    /// "ContentsDefaultIcon.bmp" made to size; without it a green picture.
    virtual PixelMap* create_representation_map(const GPoint& size);
    /// True when it lets light through (drawn with the translucent).
    virtual bool isTranslucent();
    virtual void set_name(const char* name);
    /// Where the contents may appear; default conditions here.
    virtual PlacingConditions getPlacingConditions();
    /// The class name of the command that a drop on the contents runs;
    /// empty: none.
    virtual GString get_drop_command_name(DraggedObject& dragged);
    virtual unsigned char valid_type(DraggedObject& dragged);
    /// Takes an object dropped from a library; nothing is kept here.
    virtual bool add_object(const GObjectPlace& place, PixelMap* icon);
    virtual int nSamples();
    virtual void create_common_items();

    bool get_enabled() const { return m_enabled != 0; }
    void set_enabled(bool on) { m_enabled = on ? 1 : 0; }
    const GString& get_name() const { return m_name; }
    /// 1 once after a change of parameters (the picture is dropped to be
    /// made again), else 0.
    int was_changed();
    void info_changes() { was_changed(); }
    /// Whether this kind of contents takes a dropped object of the class.
    bool can_accept_drop(const GMetaClass* dropped) const;

    /// The rules of the contents class and then of its bases up to
    /// Contents decide: the first that accepts or refuses. No rule: false.
    static bool CanContentsAcceptObject(const GMetaClass* contents, const GMetaClass* dropped,
                                        bool conditional);
    /// The contents classes that take the dropped class; with nearestOnly
    /// only those whose accepting rule is nearest to it.
    static void GetCanAcceptDrop(const GMetaClass* dropped, GClassDictionary& classes,
                                 bool conditional, bool nearestOnly);
    /// Keeps the classes whose accepting rule is nearest to the dropped
    /// class; ties all stay, in order.
    static void ExtractNearest(const GMetaClass* dropped, GClassDictionary& classes,
                               bool conditional);

    /// The base has no record of its own: each kind streams what it keeps.
    /// Reading clears the changed flag.
    void write(opstream&) override {}
    void read(ipstream&) override;

    G_DECLARE_META()

protected:
    void mark_changed() { m_changed = 1; }

private:
    PixelMap* m_representationMap = nullptr;
    PixelMap* m_representationCache = nullptr;
    int32_t m_changed = 0;
    unsigned char m_enabled = 1;
    GString m_name;
};

/// Contents that fill an area with many scattered instances (a garden).
class GardenerContents : public Contents
{
public:
    GardenerContents() = default;
    explicit GardenerContents(StreamableInit init) : Contents(init) {}
    ~GardenerContents() override;

    /// The area whose garden this is; null once it is gone.
    Area* get_area() const;
    void set_area(Area* area);

    /// Draws the garden that grows in the area of the mesh.
    virtual void draw_garden(GRenderer& renderer, RendererType type, RenderableMesh* mesh,
                             Area* area)
    {
    }
    virtual void gl_draw_garden(GRenderer& renderer, RenderableMesh* mesh, Area* area) {}

    G_DECLARE_META()

private:
    GPointer m_area;
};

/// Reads a pointer (one the caller is to own when `owned`); a record of
/// another class than `type` is refused (InvalidPStream_Exception) instead
/// of reading as null.
void* ReadPointerOf(ipstream& is, const type_info& type, bool owned);
template <class T> T* ReadOwnedPointerOf(ipstream& is)
{
    return static_cast<T*>(ReadPointerOf(is, T::gTypeInfo_, true));
}
template <class T> T* ReadPointerOf(ipstream& is)
{
    return static_cast<T*>(ReadPointerOf(is, T::gTypeInfo_, false));
}

/// The contents of one area, in order; owns them. Changes set its changed
/// flag; a record that is not a contents is refused.
class ContentsList : public TGCollection<Contents>
{
public:
    ContentsList() : TGCollection<Contents>(0, 4, true) {}
    ~ContentsList() override;

    /// 1 when the list or one of its contents changed (each is asked, so
    /// each clears its own state), else 0.
    int was_changed();

    void v_at_insert(long i, void* item) override;
    void v_at_put(long i, void* item) override;
    void v_at_remove(long i) override;
    void freeItem(void* item) override;
    void* read_item(ipstream& is) override;
    /// Reads the whole list before anything changes: a damaged record
    /// leaves the list as it was.
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    bool m_changed = false;
};
