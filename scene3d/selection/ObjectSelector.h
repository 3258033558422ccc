// The object selector: the scene-wide model of what can be selected and what
// is selected. One item per object that was drawn or selected carries the
// object's drawing colours, the colour codes that identify it in a
// colour-coded picture, and its selected flag.
//
// The object selector keeps one item per object (its class registered for the object's class by
// `ObjectSelectorItemRegistrator`), and an index of the colour codes in use, so that new codes, the
// "in use" test and picking by colour need no scan of every item; in the colour-coded draw modes
// objects the active selection filter refuses are not drawn. An item outlives the detaching of its
// object (its weak pointers disabled: `get_object` is null, `object_destroyed` false): the selector
// finds it again for the object and `Refresh` frees only the items of destroyed objects; an item is
// listed once in the selection however often it is added.
#pragma once

#include "base/CallBack.h"
#include "base/GClassRegistry.h"
#include "base/GObject.h"
#include "image/Colors.h"
#include "scene3d/SelectorServices.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class GCursor;
class GMetaClass;

/// The colours of one part (key) of an object.
struct ColorAttr
{
    ColorAttr() = default;
    ColorAttr(unsigned char k, const RGB_Color& n, const RGB_Color& c, const RGB_Color& ctx)
        : key(k), normal(n), code(c), context(ctx)
    {
    }
    unsigned char key = 0;
    RGB_Color normal;
    RGB_Color code;
    RGB_Color context;
};

/// The 24-bit value r + 256 g + 65536 b of a colour, and back.
inline std::uint32_t ColorValue(const RGB_Color& c)
{
    return std::uint32_t(c.red) | (std::uint32_t(c.green) << 8) | (std::uint32_t(c.blue) << 16);
}
inline RGB_Color ColorFromValue(std::uint32_t v)
{
    return RGB_Color((unsigned char)(v & 0xFF), (unsigned char)((v >> 8) & 0xFF),
                     (unsigned char)((v >> 16) & 0xFF));
}

class ObjectSelectorItem : public GObject
{
public:
    ObjectSelectorItem() = default;
    ~ObjectSelectorItem() override;

    virtual void set_object(GObject* object);
    virtual bool get_color_for_DrawNormal(RGB_Color& out, int key);
    virtual bool get_color_for_DrawColorCoded(RGB_Color& out, int key);
    virtual bool get_color_for_ContextDrawNormal(RGB_Color& out, int key);
    virtual bool get_color_for_ContextDrawColorCoded(RGB_Color& out, int key);
    /// By the selector's draw mode; false for an unknown mode.
    virtual bool get_color(RGB_Color& out, int key);
    /// The cursor over a selectable object: the scene objects' shape 2.
    virtual const GCursor* get_sel_cursor();
    virtual void init_colors() {}
    virtual void support_old_colors() {}
    virtual RGB_Color get_default_color() { return RGB_Color(0, 128, 0); }
    virtual RGB_Color get_default_sel_color();
    /// The named colour (class of the object, index), else (class of the
    /// item, index), else the default.
    virtual RGB_Color get_named_color(long index, const RGB_Color& dflt);
    virtual void set_selection(bool selected) { m_selected = selected; }
    virtual bool isSelected() const { return m_selected; }
    virtual void double_clicked() {}
    virtual bool isVisible() { return false; }
    virtual bool accept_selectable_group(const GMetaClass*) { return false; }
    virtual bool is_G3D_Item() { return false; }

    /// The object; null while its weak pointers are disabled (a detached
    /// object) and once it is gone.
    GObject* get_object() const { return m_link.get(); }
    /// The object as set, also while it is detached (not after it is gone:
    /// see object_destroyed).
    GObject* get_real_object() const { return m_realObject; }
    /// The object set was destroyed.
    bool object_destroyed() const { return m_link.expired(); }
    G3D_Object* g3D_Object();

    const ColorAttr* getColorAttr(int key) const;
    bool isAcceptColor(const RGB_Color& c, unsigned char* key = nullptr) const;
    /// Appends colours (those derived items fill in init_colors); a code
    /// joins the selector's index of codes in use.
    void add_color_attr(const ColorAttr& attr);
    const std::vector<ColorAttr>& color_attrs() const { return m_attrs; }
    /// Changes the normal and selected colours of the attribute at `index`
    /// (not its code); nothing for an index beyond the attributes.
    void set_attr_colors(size_t index, const RGB_Color& normal, const RGB_Color& context);

    G_DECLARE_META()

private:
    friend class ObjectSelector;
    GPointer m_link;
    GObject* m_realObject = nullptr;
    std::vector<ColorAttr> m_attrs;
    bool m_selected = false;
    ObjectSelector* m_owner = nullptr;
};

/// Items, not owned; also what stands for a multiple selection.
class SelectorItemList : public GObject
{
public:
    SelectorItemList() = default;
    SelectorItemList(const SelectorItemList& other) = default;
    SelectorItemList& operator=(const SelectorItemList& other) = default;
    ~SelectorItemList() override;

    SelectorItemList& operator=(const G3D_Object_List& objects);
    SelectorItemList& operator=(G3D_Object* object);
    SelectorItemList& operator+=(const G3D_Object_List& objects);
    SelectorItemList& operator+=(G3D_Object* object);
    /// Same count, and every item of the other is here.
    bool operator==(const SelectorItemList& other) const;
    bool operator!=(const SelectorItemList& other) const { return !(*this == other); }

    long getCount() const { return long(m_items.size()); }
    ObjectSelectorItem* at(long i) const { return m_items[size_t(i)]; }
    void insert(ObjectSelectorItem* item) { m_items.push_back(item); }
    bool contains(const ObjectSelectorItem* item) const;
    void remove(ObjectSelectorItem* item);
    void remove_all() { m_items.clear(); }

    G_DECLARE_META()

private:
    std::vector<ObjectSelectorItem*> m_items;
};

const GMetaClass* SelectObjectSelectorItemFor(const GMetaClass* objectClass);
ObjectSelectorItem* CreateObjectSelectorItemFor(const GMetaClass* objectClass);
/// The object's item, made and added to the selector when it has none;
/// null when no item class serves the object.
ObjectSelectorItem* CreateObjectSelectorItemFor(GObject* object);

class NamedColorCollection;
struct NamedColorItem;

class ObjectSelector : public SelectorServices
{
public:
    enum DrawMode
    {
        DrawNormal = 0,
        DrawColorCoded = 1,
        ContextDrawNormal = 2,
        ContextDrawColorCoded = 3
    };

    ObjectSelector();
    virtual ~ObjectSelector();
    ObjectSelector(const ObjectSelector&) = delete;
    ObjectSelector& operator=(const ObjectSelector&) = delete;

    /// Builds the selection filters.
    virtual void Init();
    /// Flushes the undo buffer, destroys what waits for destruction, empties
    /// the selections and frees every item.
    void Reset() override;
    /// Frees the items whose objects are gone (not those only detached).
    virtual void Refresh();

    virtual RGB_Color get_next_color_code();
    virtual RGB_Color get_next_selection_color();
    virtual RGB_Color get_unused_color(const RGB_Color& c);
    virtual RGB_Color get_default_sel_color() { return RGB_Color(255, 255, 255); }
    virtual RGB_Color get_void_color() { return RGB_Color(1, 0, 0); }
    static RGB_Color generate_new_color(const RGB_Color& c, long step);
    /// Some item has the colour as a code.
    bool isColorAlreadyInUse(const RGB_Color& c) const;

    /// The first item having the colour as a code (false for the void
    /// colour), with the key of that code.
    virtual bool get_selector_item(const RGB_Color& c, ObjectSelectorItem*& item,
                                   unsigned char& key);
    virtual bool get_selector_item(const RGB_Color& c, ObjectSelectorItem*& item);
    virtual ObjectSelectorItem* get_selitem(const GObject* object);

    /// The colour of the object for drawing; false when it is not drawn.
    /// An object no item class serves keeps its palette colour in normal
    /// drawing and is left out of the other passes.
    bool get_color(RGB_Color& out, G3D_Object* object, int key = 0) override;

    int get_draw_mode() const { return m_drawMode; }
    void set_draw_mode(int mode) { m_drawMode = mode; }
    bool isEraseMode() const { return m_eraseMode; }
    void set_erase_mode(bool on) { m_eraseMode = on; }

    virtual void add_selection(const SelectorItemList& list);
    virtual void unselect_all();
    virtual void remove_from_selection(const SelectorItemList& list);
    virtual void new_selection(const SelectorItemList& list);
    virtual bool get_selected_G3D_Object_List(G3D_Object_List& list, bool visibleOnly);
    bool get_selected_items_G3D_Object_List(G3D_Object_List& list, bool visibleOnly);
    bool get_old_selected_items_G3D_Object_List(G3D_Object_List& list, bool visibleOnly);
    virtual bool get_current_selection(SelectorItemList& list, bool visibleOnly);
    virtual void get_old_selection(SelectorItemList& list, bool visibleOnly);
    GObject* get_selected_object(bool visibleOnly);
    GObject* get_selected_item(bool visibleOnly);
    virtual long count_selected(bool visibleOnly);
    virtual long count_visible_selected() { return count_selected(true); }
    virtual void setSelectionMode(unsigned mode) { m_selectionMode = mode; }
    virtual unsigned getSelectionMode() const { return m_selectionMode; }

    bool load_named_colors(const char* file);
    bool save_named_colors(const char* file);
    RGB_Color get_named_color(const char* name, long index, const RGB_Color& dflt) const override;
    RGB_Color get_named_color(const NamedColorItem* entry, const RGB_Color& dflt) const;
    /// An entry kept by the selector (callers keep its address) that follows
    /// the named colour (name, index).
    NamedColorItem* get_named_color_index(const char* name, long index);
    NamedColorCollection* get_named_color_collection() { return m_named; }
    void update_indexed_colors();
    /// The style and user-interface folders of the context manager; empty
    /// without one.
    GString getStylePath() const;
    GString getUIPath() const;

    long getCount() const { return long(m_items.size()); }
    ObjectSelectorItem* at(long i) const { return m_items[size_t(i)]; }
    /// Adds an item (owned) and indexes its colour codes.
    void add_item(ObjectSelectorItem* item);
    /// The item is one of the selector's (not yet freed).
    bool holds(const ObjectSelectorItem* item) const;

    static GSelectionFilterList* m_FilterList;
    static bool FastSelection;
    static const GCallBackReason Reason_FocusChanged;
    G_DECLARE_CLASS_CALLBACKS()

    /// The scene's selector (the static one until another is installed).
    static ObjectSelector* Get();
    /// Installs a selector (null: the static one again); not owned.
    static void Install(ObjectSelector* selector);
    /// The registry of the item classes by object class.
    static GClassRegistry& ItemRegistry();
    /// A new filter list of every selectable-group class.
    static void collect_selectable_groups();

private:
    friend class ObjectSelectorItem;
    void save_old_selection();
    void index_code(const RGB_Color& c, int delta);
    void free_item(ObjectSelectorItem* item);

    std::vector<ObjectSelectorItem*> m_items;
    std::unordered_map<std::uint32_t, int> m_codesInUse;
    std::unordered_map<const GObject*, ObjectSelectorItem*> m_byObject;
    std::uint32_t m_nextCode = 10;
    std::uint32_t m_nextSelColor = 0xFFFFFE;
    SelectorItemList m_current;
    SelectorItemList m_visibleScratch;
    SelectorItemList m_old;
    SelectorItemList m_oldSelected;
    int m_drawMode = 0;
    bool m_eraseMode = false;
    unsigned m_selectionMode = 3;
    NamedColorCollection* m_named;
    NamedColorCollection* m_indexed;
};

/// Declares the item class (first) that serves an object class (and its
/// descendants that have none of their own).
using ObjectSelectorItemRegistrator = GClassRegistrator<&ObjectSelector::ItemRegistry>;
extern template class GClassRegistrator<&ObjectSelector::ItemRegistry>;
