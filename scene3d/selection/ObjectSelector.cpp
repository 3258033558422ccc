/*
 * Maps scene objects to selector items, and colour codes back to items, so that an object can be
 * found from the colour it was drawn in. An item is made on first demand from a registry keyed by
 * the object's class, then stored in the selector, which owns it and counts the colour codes in
 * use. Drawing code asks for a colour by draw mode, and a false answer means that the part is not
 * drawn. Selection changes first save the previous selection, then update both the current list
 * and the flag in each item. Named colours live in one collection, with a second one holding the
 * entries that were looked up by index.
 */
#include "scene3d/selection/ObjectSelector.h"

#include "base/GRTTIObject.h"
#include "gui/toolbars/GIconHolder.h"
#include "image/ColorCollections.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/selection/SelectionFilters.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>

G_IMPLEMENT_META(ObjectSelectorItem, GObject, &g_h3DModule)
G_IMPLEMENT_META(SelectorItemList, GObject, &g_h3DModule)

GSelectionFilterList* ObjectSelector::m_FilterList = nullptr;
bool ObjectSelector::FastSelection = true;
// Made unique at run time, so it cannot coincide with another reason obtained the same way.
const GCallBackReason ObjectSelector::Reason_FocusChanged = GCallBackReason::Unique();

namespace
{
// Null means that the built-in selector answers. The pointer does not own what it points at.
ObjectSelector* gInstalled = nullptr;

// Colours are handled as 24-bit values, 16,777,216 in all; the mask makes counting wrap round
// within them.
constexpr std::uint32_t kMask = 0xFFFFFF;

// Finds or makes the item of the object and appends it. False means a null object or a class for
// which no item can be built.
bool AddItemOf(SelectorItemList& list, G3D_Object* object)
{
    if (!object)
        return false;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(object));
    if (!item)
        return false;
    list.insert(item);
    return true;
}
} // namespace

// ---------------------------------------------------------------- items

ObjectSelectorItem::~ObjectSelectorItem() = default;

void ObjectSelectorItem::set_object(GObject* object)
{
    // Both members refer to the same object: get_real_object() and the address index need the
    // plain pointer even when the object is detached. Call this before add_item(), which files the
    // item under m_realObject.
    m_link = object;
    m_realObject = object;
}

G3D_Object* ObjectSelectorItem::g3D_Object()
{
    return is_G3D_Item() ? g_cast<G3D_Object>(get_object()) : nullptr;
}

const ColorAttr* ObjectSelectorItem::getColorAttr(int key) const
{
    for (const ColorAttr& a : m_attrs)
        if (a.key == key)
            return &a;
    return nullptr;
}

bool ObjectSelectorItem::isAcceptColor(const RGB_Color& c, unsigned char* key) const
{
    // Only the code is compared, not the normal or context colour. The key is written on a match
    // alone, so it keeps its old value when the answer is false.
    for (const ColorAttr& a : m_attrs)
        if (a.code == c)
        {
            if (key)
                *key = a.key;
            return true;
        }
    return false;
}

void ObjectSelectorItem::set_attr_colors(size_t index, const RGB_Color& normal,
                                         const RGB_Color& context)
{
    // This is a position in m_attrs, not a key. The code stays as it is, so the selector's count
    // of codes needs no update.
    if (index >= m_attrs.size())
        return;
    m_attrs[index].normal = normal;
    m_attrs[index].context = context;
}

void ObjectSelectorItem::add_color_attr(const ColorAttr& attr)
{
    m_attrs.push_back(attr);
    // Before the item has an owner nothing is counted here, since add_item() counts the codes
    // present at that time. Each code is thus counted once.
    if (m_owner)
        m_owner->index_code(attr.code, 1);
}

bool ObjectSelectorItem::get_color(RGB_Color& out, int key)
{
    // The two context modes draw selected items and the other two draw the rest, apart from
    // erasing. An unknown mode draws nothing and leaves out untouched.
    switch (ObjectSelector::Get()->get_draw_mode())
    {
    case 0:
        return get_color_for_DrawNormal(out, key);
    case 1:
        return get_color_for_DrawColorCoded(out, key);
    case 2:
        return get_color_for_ContextDrawNormal(out, key);
    case 3:
        return get_color_for_ContextDrawColorCoded(out, key);
    default:
        return false;
    }
}

bool ObjectSelectorItem::get_color_for_DrawNormal(RGB_Color& out, int key)
{
    ObjectSelector* s = ObjectSelector::Get();
    const ColorAttr* a = getColorAttr(key);
    if (!a)
    {
        out = s->get_void_color();
        return false;
    }
    out = a->normal;
    // A selected item is left to the context pass, but while erasing it must be covered here as
    // well. Note that out is already set when this returns false.
    if (isSelected() && !s->isEraseMode())
        return false;
    // Tested before the erase colour replaces out, so a part that is never drawn is not erased
    // either.
    if (out == s->get_void_color())
        return false;
    if (s->isEraseMode())
        out = ViewPortSettings::BackgroundColor();
    return true;
}

bool ObjectSelectorItem::get_color_for_DrawColorCoded(RGB_Color& out, int key)
{
    ObjectSelector* s = ObjectSelector::Get();
    if (isSelected() && !s->isEraseMode())
        return false;
    const ColorAttr* a = getColorAttr(key);
    if (!a)
        return false;
    out = a->code;
    if (out == s->get_void_color())
        return false;
    // Erasing a code means writing the void colour over it, so that the place no longer leads back
    // to this item.
    if (s->isEraseMode())
        out = s->get_void_color();
    return true;
}

bool ObjectSelectorItem::get_color_for_ContextDrawNormal(RGB_Color& out, int key)
{
    ObjectSelector* s = ObjectSelector::Get();
    const ColorAttr* a = getColorAttr(key);
    if (!a)
    {
        out = s->get_void_color();
        return false;
    }
    out = a->context;
    // The colour is written even for an unselected item; only the result tells whether to draw.
    return isSelected() && out != s->get_void_color();
}

bool ObjectSelectorItem::get_color_for_ContextDrawColorCoded(RGB_Color& out, int key)
{
    ObjectSelector* s = ObjectSelector::Get();
    const ColorAttr* a = getColorAttr(key);
    if (!isSelected() || !a)
        return false;
    out = a->code;
    return out != s->get_void_color();
}

const GCursor* ObjectSelectorItem::get_sel_cursor()
{
    return G3D_Object::GetGCursor(2);
}

GString ObjectSelector::getStylePath() const
{
    ContextManager* manager = ContextManager::Get();
    // Without a context manager the path is empty; getUIPath() answers likewise.
    return manager ? manager->getStylePath() : GString();
}

GString ObjectSelector::getUIPath() const
{
    ContextManager* manager = ContextManager::Get();
    return manager ? manager->getUIPath() : GString();
}

RGB_Color ObjectSelectorItem::get_default_sel_color()
{
    return ObjectSelector::Get()->get_default_sel_color();
}

RGB_Color ObjectSelectorItem::get_named_color(long index, const RGB_Color& dflt)
{
    ObjectSelector* s = ObjectSelector::Get();
    NamedColorCollection* named = s->get_named_color_collection();
    // The object's class name takes precedence if the collection has an entry for it, otherwise
    // the item's own class name is used. m_realObject is a plain pointer, so object_destroyed()
    // must be checked before it is followed.
    if (m_realObject && !object_destroyed() &&
        named->find_color(m_realObject->getClassName(), index) >= 0)
        return s->get_named_color(m_realObject->getClassName(), index, dflt);
    return s->get_named_color(getClassName(), index, dflt);
}

// ---------------------------------------------------------------- lists

SelectorItemList::~SelectorItemList() = default;

bool SelectorItemList::contains(const ObjectSelectorItem* item) const
{
    return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

void SelectorItemList::remove(ObjectSelectorItem* item)
{
    // Takes out every occurrence and leaves the item itself alive.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
}

SelectorItemList& SelectorItemList::operator=(const G3D_Object_List& objects)
{
    // Only the list is emptied; the items belong to the selector.
    m_items.clear();
    return *this += objects;
}

SelectorItemList& SelectorItemList::operator=(G3D_Object* object)
{
    m_items.clear();
    return *this += object;
}

SelectorItemList& SelectorItemList::operator+=(const G3D_Object_List& objects)
{
    for (long i = 0; i < objects.getCount(); ++i)
        AddItemOf(*this, objects.at(i));
    return *this;
}

SelectorItemList& SelectorItemList::operator+=(G3D_Object* object)
{
    AddItemOf(*this, object);
    return *this;
}

bool SelectorItemList::operator==(const SelectorItemList& other) const
{
    // With equal counts, finding each item of the other list here is enough. Order does not
    // matter: {a, b} equals {b, a}.
    if (getCount() != other.getCount())
        return false;
    for (ObjectSelectorItem* item : other.m_items)
        if (!contains(item))
            return false;
    return true;
}

// ---------------------------------------------------------------- registry

GClassRegistry& ObjectSelector::ItemRegistry()
{
    // Built on first use, so registrations that run during static initialisation of other source
    // files find it ready.
    static GClassRegistry registry;
    return registry;
}

template class GClassRegistrator<&ObjectSelector::ItemRegistry>;

const GMetaClass* SelectObjectSelectorItemFor(const GMetaClass* objectClass)
{
    return ObjectSelector::ItemRegistry().select(objectClass);
}

ObjectSelectorItem* CreateObjectSelectorItemFor(const GMetaClass* objectClass)
{
    return ObjectSelector::ItemRegistry().build<ObjectSelectorItem>(objectClass);
}

ObjectSelectorItem* CreateObjectSelectorItemFor(GObject* object)
{
    if (!object)
        return nullptr;
    ObjectSelector* s = ObjectSelector::Get();
    // One object keeps one item: a live item is returned again, which lets lists compare items by
    // address.
    if (ObjectSelectorItem* item = s->get_selitem(object))
        return item;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(object->getMetaClass());
    if (!item)
        return nullptr;
    // The object comes first because add_item() files the item under it, and the colours are set
    // up before adding so that their codes are counted there.
    item->set_object(object);
    item->init_colors();
    item->support_old_colors();
    s->add_item(item);
    return item;
}

// ---------------------------------------------------------------- selector

ObjectSelector::ObjectSelector()
    : m_named(new NamedColorCollection), m_indexed(new NamedColorCollection)
{
}

ObjectSelector::~ObjectSelector()
{
    if (gInstalled == this)
        gInstalled = nullptr;
    // The lists hold plain item pointers, so they are emptied before the items are deleted.
    m_current.remove_all();
    m_old.remove_all();
    m_oldSelected.remove_all();
    m_visibleScratch.remove_all();
    for (ObjectSelectorItem* item : m_items)
        delete item;
    delete m_named;
    delete m_indexed;
}

SelectorServices* SelectorServices::Get()
{
    return ObjectSelector::Get();
}

ObjectSelector* ObjectSelector::Get()
{
    // Constructed at the first call even when another selector is installed.
    static ObjectSelector single;
    return gInstalled ? gInstalled : &single;
}

void ObjectSelector::Install(ObjectSelector* selector)
{
    // Passing null returns to the built-in selector. An installed one must outlive its use; its
    // destructor withdraws it from here.
    gInstalled = selector;
}

void ObjectSelector::Init()
{
    collect_selectable_groups();
}

void ObjectSelector::Reset()
{
    // Undo records and suspended objects go while the items still exist; after that the lists, the
    // items and both indexes are emptied together.
    if (UndoBuffer* u = UndoBuffer::Get())
        u->flush();
    SuspendedDestruction::DestroyAll();
    m_current.remove_all();
    m_old.remove_all();
    m_oldSelected.remove_all();
    m_visibleScratch.remove_all();
    for (ObjectSelectorItem* item : m_items)
        delete item;
    m_items.clear();
    m_codesInUse.clear();
    m_byObject.clear();
    // The next code handed out is 11. Named colours and the selection colour counter are kept.
    m_nextCode = 10;
}

void ObjectSelector::free_item(ObjectSelectorItem* item)
{
    // The caller must already have taken the item out of m_items, as Refresh() does. The other
    // places that refer to it are cleared here, before the delete.
    m_current.remove(item);
    m_old.remove(item);
    m_oldSelected.remove(item);
    m_visibleScratch.remove(item);
    for (const ColorAttr& a : item->m_attrs)
        index_code(a.code, -1);
    auto it = m_byObject.find(item->m_realObject);
    // A newer object at the same address may have taken over the entry, which must then stay.
    if (it != m_byObject.end() && it->second == item)
        m_byObject.erase(it);
    delete item;
}

void ObjectSelector::Refresh()
{
    std::vector<ObjectSelectorItem*> keep;
    keep.reserve(m_items.size());
    std::vector<ObjectSelectorItem*> gone;
    for (ObjectSelectorItem* item : m_items)
        // A detached object keeps its item: undo attaches it again.
        (item && item->get_real_object() && !item->object_destroyed() ? keep : gone)
            .push_back(item);
    // Swapped before anything is freed, so m_items does not hold a deleted item while free_item()
    // runs.
    m_items.swap(keep);
    for (ObjectSelectorItem* item : gone)
        if (item)
            free_item(item);
}

bool ObjectSelector::holds(const ObjectSelectorItem* item) const
{
    // Compares addresses without following the pointer, so it can be asked about an item that may
    // be gone.
    return item && std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

void ObjectSelector::add_item(ObjectSelectorItem* item)
{
    if (!item)
        return;
    item->m_owner = this;
    m_items.push_back(item);
    for (const ColorAttr& a : item->m_attrs)
        index_code(a.code, 1);
    // Replaces an entry left by a destroyed object at the same address.
    if (item->m_realObject)
        m_byObject[item->m_realObject] = item;
}

void ObjectSelector::index_code(const RGB_Color& c, int delta)
{
    // Counts uses instead of keeping a plain set, as several attributes may share a code. Two uses
    // give 2, dropping one leaves 1, and dropping the second erases the entry. Lowering an unknown
    // code does nothing.
    const std::uint32_t v = ColorValue(c);
    auto it = m_codesInUse.find(v);
    if (delta > 0)
    {
        if (it == m_codesInUse.end())
            m_codesInUse.emplace(v, delta);
        else
            it->second += delta;
    }
    else if (it != m_codesInUse.end() && (it->second += delta) <= 0)
        m_codesInUse.erase(it);
}

bool ObjectSelector::isColorAlreadyInUse(const RGB_Color& c) const
{
    return m_codesInUse.count(ColorValue(c)) != 0;
}

RGB_Color ObjectSelector::generate_new_color(const RGB_Color& c, long step)
{
    // Unsigned addition lets a negative step wrap: value 5 with step -6 gives 0xFFFFFF. Whether
    // the result is in use is not checked.
    return ColorFromValue((ColorValue(c) + std::uint32_t(step)) & kMask);
}

RGB_Color ObjectSelector::get_next_color_code()
{
    // Every value is tried at most once: a full table keeps the last.
    for (std::uint32_t n = 0; n <= kMask; ++n)
    {
        // The counter stays advanced, so the next call starts after this code even if it has not
        // been added to an item yet. After 0xFFFFFF comes 0.
        m_nextCode = (m_nextCode + 1) & kMask;
        if (!isColorAlreadyInUse(ColorFromValue(m_nextCode)))
            break;
    }
    return ColorFromValue(m_nextCode);
}

RGB_Color ObjectSelector::get_next_selection_color()
{
    for (std::uint32_t n = 0; n <= kMask; ++n)
    {
        // Counts down where get_next_color_code() counts up, with its own counter; below 0 it
        // wraps to 0xFFFFFF.
        m_nextSelColor = (m_nextSelColor - 1) & kMask;
        if (!isColorAlreadyInUse(ColorFromValue(m_nextSelColor)))
            break;
    }
    return ColorFromValue(m_nextSelColor);
}

RGB_Color ObjectSelector::get_unused_color(const RGB_Color& c)
{
    std::uint32_t v = ColorValue(c);
    for (std::uint32_t n = 0; n <= kMask; ++n)
    {
        // The search starts one above c, so c itself is tried last, after a full round. Neither
        // running counter is moved.
        v = (v + 1) & kMask;
        if (!isColorAlreadyInUse(ColorFromValue(v)))
            break;
    }
    return ColorFromValue(v);
}

bool ObjectSelector::get_selector_item(const RGB_Color& c, ObjectSelectorItem*& item,
                                       unsigned char& key)
{
    item = nullptr;
    // The void colour and codes that nobody uses are turned away before the walk over all items.
    if (c == get_void_color() || !isColorAlreadyInUse(c))
        return false;
    // The first item in order of adding that accepts the colour wins.
    for (ObjectSelectorItem* i : m_items)
        if (i->isAcceptColor(c, &key))
        {
            item = i;
            return true;
        }
    return false;
}

bool ObjectSelector::get_selector_item(const RGB_Color& c, ObjectSelectorItem*& item)
{
    item = nullptr;
    if (!isColorAlreadyInUse(c))
        return false;
    for (ObjectSelectorItem* i : m_items)
        if (i->isAcceptColor(c))
        {
            item = i;
            return true;
        }
    return false;
}

ObjectSelectorItem* ObjectSelector::get_selitem(const GObject* object)
{
    if (!object)
        return nullptr;
    auto it = m_byObject.find(object);
    // An item whose object is gone never answers for a newer object that
    // happens to live at the same address; a detached object keeps its item.
    if (it == m_byObject.end() || it->second->object_destroyed())
        return nullptr;
    return it->second;
}

bool ObjectSelector::get_color(RGB_Color& out, G3D_Object* object, int key)
{
    if (!object)
        return false;
    ObjectSelectorItem* item = CreateObjectSelectorItemFor(static_cast<GObject*>(object));
    if (!item)
    {
        // An object without an item is still drawn normally in its own colour, but it has no code
        // to be picked by and no context look.
        if (m_drawMode != DrawNormal)
            return false;
        out = object->get_pal();
        return true;
    }
    // In the colour-coded modes an object that the filters refuse gets no code drawn, so it cannot
    // be picked. Objects of the AbstractContext kind bypass the filters, and without a filter list
    // nothing is refused.
    if ((m_drawMode == DrawColorCoded || m_drawMode == ContextDrawColorCoded) && m_FilterList &&
        !object->isKindOf("AbstractContext") && !m_FilterList->canSelect(item))
        return false;
    return item->get_color(out, key);
}

void ObjectSelector::save_old_selection()
{
    // Two records are kept: the list as it stood, and the items whose own flag says selected. The
    // second is gathered from all items, so it can differ from the first.
    m_old = m_current;
    m_oldSelected.remove_all();
    for (ObjectSelectorItem* item : m_items)
        if (item->isSelected())
            m_oldSelected.insert(item);
}

void ObjectSelector::add_selection(const SelectorItemList& list)
{
    // Saved before the first change, otherwise the old selection would already contain the new
    // items.
    save_old_selection();
    for (long i = 0; i < list.getCount(); ++i)
    {
        ObjectSelectorItem* item = list.at(i);
        // An item selected already is not listed twice.
        if (!item || m_current.contains(item))
            continue;
        m_current.insert(item);
        item->set_selection(true);
    }
}

void ObjectSelector::remove_from_selection(const SelectorItemList& list)
{
    save_old_selection();
    for (long i = 0; i < list.getCount(); ++i)
    {
        ObjectSelectorItem* item = list.at(i);
        if (!item)
            continue;
        m_current.remove(item);
        // The flag is cleared even if the item was not in the current list.
        item->set_selection(false);
    }
}

void ObjectSelector::unselect_all()
{
    save_old_selection();
    // Flags are cleared while the list still names the items, and only then is it emptied.
    for (long i = 0; i < m_current.getCount(); ++i)
        m_current.at(i)->set_selection(false);
    m_current.remove_all();
}

void ObjectSelector::new_selection(const SelectorItemList& list)
{
    // The list may be the current selection itself.
    const SelectorItemList copy(list);
    // This also saves the old selection. Going on through add_selection() would save again and
    // record an empty one, so the items are inserted here directly.
    unselect_all();
    for (long i = 0; i < copy.getCount(); ++i)
    {
        ObjectSelectorItem* item = copy.at(i);
        // The current list was just emptied, so this test catches items repeated within the copy.
        if (!item || m_current.contains(item))
            continue;
        m_current.insert(item);
        item->set_selection(true);
    }
}

namespace
{
void CopyItems(const SelectorItemList& from, SelectorItemList& to, bool visibleOnly)
{
    // The destination is cleared first, so the two lists must be different objects; the callers
    // check this where a caller's list comes in.
    to.remove_all();
    for (long i = 0; i < from.getCount(); ++i)
        if (!visibleOnly || from.at(i)->isVisible())
            to.insert(from.at(i));
}

bool ObjectsOf(const std::vector<ObjectSelectorItem*>& items, G3D_Object_List& list,
               bool visibleOnly)
{
    for (ObjectSelectorItem* item : items)
    {
        if (visibleOnly && !item->isVisible())
            continue;
        // Objects are appended to what the list already holds, and items whose object is missing
        // or not a G3D_Object are passed over. The result therefore counts earlier entries too.
        if (G3D_Object* o = g_cast<G3D_Object>(item->get_object()))
            list.insert(o);
    }
    return list.getCount() > 0;
}

std::vector<ObjectSelectorItem*> ItemsOf(const SelectorItemList& l)
{
    std::vector<ObjectSelectorItem*> v;
    for (long i = 0; i < l.getCount(); ++i)
        v.push_back(l.at(i));
    return v;
}
} // namespace

bool ObjectSelector::get_current_selection(SelectorItemList& list, bool visibleOnly)
{
    // The caller passed the current list itself; copying would empty it before reading it.
    if (&list == &m_current)
        return list.getCount() > 0;
    CopyItems(m_current, list, visibleOnly);
    return list.getCount() > 0;
}

void ObjectSelector::get_old_selection(SelectorItemList& list, bool visibleOnly)
{
    if (&list != &m_old)
        CopyItems(m_old, list, visibleOnly);
}

bool ObjectSelector::get_selected_G3D_Object_List(G3D_Object_List& list, bool visibleOnly)
{
    return ObjectsOf(ItemsOf(m_current), list, visibleOnly);
}

bool ObjectSelector::get_selected_items_G3D_Object_List(G3D_Object_List& list, bool visibleOnly)
{
    std::vector<ObjectSelectorItem*> selected;
    // Goes by the flags of all items, where get_selected_G3D_Object_List() goes by the current
    // list.
    for (ObjectSelectorItem* item : m_items)
        if (item->isSelected())
            selected.push_back(item);
    return ObjectsOf(selected, list, visibleOnly);
}

bool ObjectSelector::get_old_selected_items_G3D_Object_List(G3D_Object_List& list, bool visibleOnly)
{
    return ObjectsOf(ItemsOf(m_oldSelected), list, visibleOnly);
}

GObject* ObjectSelector::get_selected_object(bool visibleOnly)
{
    // Answers only for a selection of exactly one; none or several give null.
    if (m_current.getCount() != 1)
        return nullptr;
    ObjectSelectorItem* item = m_current.at(0);
    if (visibleOnly && !item->isVisible())
        return nullptr;
    return item->get_object();
}

GObject* ObjectSelector::get_selected_item(bool visibleOnly)
{
    // The count includes invisible items. With three selected and one visible, a visibleOnly call
    // returns a list of one, not the item.
    const long n = m_current.getCount();
    if (n == 0)
        return nullptr;
    if (n == 1)
    {
        ObjectSelectorItem* item = m_current.at(0);
        return visibleOnly && !item->isVisible() ? nullptr : item;
    }
    if (!visibleOnly)
        return &m_current;
    // The returned list belongs to the selector and is overwritten by the next such call; the
    // caller must not delete it or keep it.
    CopyItems(m_current, m_visibleScratch, true);
    return &m_visibleScratch;
}

long ObjectSelector::count_selected(bool visibleOnly)
{
    long n = 0;
    for (long i = 0; i < m_current.getCount(); ++i)
        if (!visibleOnly || m_current.at(i)->isVisible())
            ++n;
    return n;
}

bool ObjectSelector::load_named_colors(const char* file)
{
    // A failed load returns before the indexed entries are refreshed.
    if (!m_named->load(file, false))
        return false;
    update_indexed_colors();
    return true;
}

bool ObjectSelector::save_named_colors(const char* file)
{
    return m_named->save(file, false);
}

RGB_Color ObjectSelector::get_named_color(const char* name, long index, const RGB_Color& dflt) const
{
    return m_named->get_color(name, index, dflt);
}

RGB_Color ObjectSelector::get_named_color(const NamedColorItem* entry, const RGB_Color& dflt) const
{
    // An entry with an empty label counts as not set, so its stored colour is ignored in favour of
    // dflt.
    return entry && !entry->label.isEmpty() ? entry->color : dflt;
}

NamedColorItem* ObjectSelector::get_named_color_index(const char* name, long index)
{
    long at = m_indexed->find_color(name, index);
    if (at < 0)
    {
        const long n = m_named->find_color(name, index);
        const GString label = n >= 0 ? m_named->at(n)->label : GString();
        const RGB_Color c = n >= 0 ? m_named->at(n)->color : RGB_Color();
        // An entry is added even when the named collection lacks it, so that a later load can fill
        // it in through update_indexed_colors().
        at = m_indexed->add_entry(name, index, label, c);
    }
    return m_indexed->at(at);
}

namespace
{
unsigned long IconValue(const RGB_Color& c, bool mask)
{
    // White is tested first and gives the same value for mask and icon colours. Other colours are
    // packed as red, green, blue: (192, 192, 192) becomes 0xC0C0C0.
    if (c == RGB_Color(255, 255, 255))
        return 0xFFFFFFFFul;
    if (mask && !c)
        return 0xFF000000ul;
    return (unsigned long)(c.red) << 16 | (unsigned long)(c.green) << 8 | c.blue;
}
} // namespace

void ObjectSelector::update_indexed_colors()
{
    for (long i = 0; i < m_indexed->getCount(); ++i)
    {
        // Entries are changed in place, not rebuilt. One whose name and number are no longer found
        // gets a default label and colour.
        NamedColorItem* e = m_indexed->at(i);
        const long n = m_named->find_color(e->name, e->number);
        e->label = n >= 0 ? m_named->at(n)->label : GString();
        e->color = n >= 0 ? m_named->at(n)->color : RGB_Color();
    }
    const RGB_Color grey(192, 192, 192), dark(128, 128, 128);
    // The icon colours are set again after each refresh, with grey or dark used where the
    // collection has no entry.
    GIconHolder::setMaskColor(IconValue(get_named_color("GIconHolder", 0, grey), true), false);
    GIconHolder::setMaskColor(IconValue(get_named_color("GIconHolder", 1, grey), true), true);
    GIconHolder::setIconColor(0, IconValue(get_named_color("GIconHolder", 2, dark), false));
}

G_IMPLEMENT_CLASS_CALLBACKS(ObjectSelector)
