/*
 * Supplies the selector items that stand for scene objects and for a context's own drawing, with
 * their colours, links and tree operations. An item reaches its object through g3D_Object() or
 * get_real_object(), and reaches other objects' items through CreateObjectSelectorItemFor.
 * Selecting, attaching and collecting sub-trees all work by calling the same operation on the
 * children's items, so a call on one item can run through a whole branch. The object may be gone
 * while its item lives on, so methods test for null before using it.
 */
#include "app/viewports/SelectorItems.h"

#include "app/AppModule.h"
#include "gui/responders/GResponder.h"
#include "image/ColorCollections.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"

G_IMPLEMENT_META(ContextSelectorItem, ObjectSelectorItem, &g_hAppModule)
G_IMPLEMENT_META(G3DObjectSelectorItem, ObjectSelectorItem, &g_hAppModule)

namespace
{
// Ties this item class to G3D_Object, so that items for scene objects can be created from the
// object alone.
const ObjectSelectorItemRegistrator gSceneObjectItems(G3DObjectSelectorItem::gMetaClass_,
                                                      G3D_Object::gMetaClass_);

/// The named colours of scene objects: this class name whatever the item's.
const char* const kNamedColors = "G3DObjectSelectorItem";
constexpr long kNormalColor = 0, kSelectedColor = 100;
// The palette entries an object's colour page edits.
constexpr long kPaletteNormal = 15, kPaletteSelected = 14;

ObjectSelectorItem* ItemOf(GObject* object)
{
    return CreateObjectSelectorItemFor(object);
}

// Null when there is no item or when the item does not stand for a scene object, so callers need
// one test only.
G3DObjectSelectorItem* SceneItemOf(GObject* object)
{
    ObjectSelectorItem* item = ItemOf(object);
    return item && item->is_G3D_Item() ? g_cast<G3DObjectSelectorItem>(item) : nullptr;
}
} // namespace

// ---------------------------------------------------------------- ContextSelectorItem

ContextSelectorItem::ContextSelectorItem() = default;

ContextSelectorItem::~ContextSelectorItem() = default;

bool ContextSelectorItem::get_color(RGB_Color& out, int key)
{
    // The draw mode decides between the visible colour and the code colour used for picking. In
    // other modes the result is false and out is left untouched.
    switch (ObjectSelector::Get()->get_draw_mode())
    {
    case ObjectSelector::ContextDrawNormal:
        return get_color_for_DrawNormal(out, key);
    case ObjectSelector::ContextDrawColorCoded:
        return get_color_for_DrawColorCoded(out, key);
    default:
        return false;
    }
}

// ---------------------------------------------------------------- G3DObjectSelectorItem

G3DObjectSelectorItem::G3DObjectSelectorItem() = default;

// The initialiser list copies the bases; the assignment then adds the links and restrictions, so
// their copying is written only once.
G3DObjectSelectorItem::G3DObjectSelectorItem(const G3DObjectSelectorItem& other)
    : ObjectSelectorItem(other), CommandedObjectItem(other)
{
    *this = other;
}

// Copies the list of links but not the linked objects: a later set_link on one item leaves the
// other's list alone, though both refer to the same objects. A source without links leaves this
// item without a list.
G3DObjectSelectorItem& G3DObjectSelectorItem::operator=(const G3DObjectSelectorItem& other)
{
    if (this == &other)
        return *this;
    ObjectSelectorItem::operator=(other);
    // Every item owns its links.
    links =
        other.links ? std::make_unique<std::vector<TGPointer<G3D_Object>>>(*other.links) : nullptr;
    parent_selected = other.parent_selected;
    shift_restrictions = other.shift_restrictions;
    scale_restrictions = other.scale_restrictions;
    rotate_restrictions = other.rotate_restrictions;
    return *this;
}

G3DObjectSelectorItem::~G3DObjectSelectorItem() = default;

RGB_Color G3DObjectSelectorItem::get_default_color()
{
    // Dark green applies only if no colour is stored under this name.
    return ObjectSelector::Get()->get_named_color(kNamedColors, kNormalColor, RGB_Color(0, 128, 0));
}

RGB_Color G3DObjectSelectorItem::get_default_sel_color()
{
    ObjectSelector* selector = ObjectSelector::Get();
    return selector->get_named_color(kNamedColors, kSelectedColor,
                                     selector->get_default_sel_color());
}

void G3DObjectSelectorItem::init_colors()
{
    // The attribute has key 0 and takes the next code from the selector; that code is what a pick
    // reads back from the code layers.
    add_color_attr(ColorAttr(0, get_named_color(kNormalColor, get_default_color()),
                             ObjectSelector::Get()->get_next_color_code(),
                             get_named_color(kSelectedColor, get_default_sel_color())));
}

// Brings the item's first colour pair and the object's palette into agreement. A palette entry
// that exists wins; a missing one is filled from the item. With entry 15 present and 14 missing,
// the normal colour comes from the palette and the context colour is written into it.
void G3DObjectSelectorItem::support_old_colors()
{
    G3D_Object* object = g3D_Object();
    if (!object || color_attrs().empty())
        return;
    ColorAttr colors = color_attrs().front();
    auto follow = [object](long entry, RGB_Color& color)
    {
        // Fetched anew on each call, since the call before may have written an entry.
        const PaletteCollection* palette = object->get_palette();
        const long at = palette ? palette->find_color(entry) : -1;
        if (at >= 0)
            color = palette->at(at)->color;
        else
            object->set_palette_entry(entry, color);
    };
    follow(kPaletteNormal, colors.normal);
    follow(kPaletteSelected, colors.context);
    // The lambda changed a local copy, so the colours have to be stored back in the item.
    set_attr_colors(0, colors.normal, colors.context);
}

namespace
{
/// The owner whose colour an object takes: its parent, unless that is the
/// scene.
ObjectSelectorItem* ColorOwnerItem(G3D_Object* object)
{
    GResponder* owner = object->get_owner();
    // Objects directly below the scene keep their own colours.
    if (!owner || owner == static_cast<GResponder*>(G3D_Object::Scene()))
        return nullptr;
    return ItemOf(owner);
}
} // namespace

bool G3DObjectSelectorItem::get_color_for_DrawNormal(RGB_Color& out, int key)
{
    // The item's own answer on whether to draw is what gets returned; the owner can change only
    // the colour.
    const bool draw = ObjectSelectorItem::get_color_for_DrawNormal(out, key);
    G3D_Object* object = g3D_Object();
    if (object && object->use_parent_color())
        if (ObjectSelectorItem* owner = ColorOwnerItem(object))
        {
            // This call is virtual, so an owner that also uses its parent's colour passes the
            // question further up the tree.
            owner->get_color_for_DrawNormal(out, key);
            // The void colour means the owner has nothing to give, so the item's own colour is
            // fetched again over it.
            if (out == ObjectSelector::Get()->get_void_color())
                ObjectSelectorItem::get_color_for_DrawNormal(out, key);
        }
    return draw;
}

bool G3DObjectSelectorItem::get_color_for_ContextDrawNormal(RGB_Color& out, int key)
{
    const bool draw = ObjectSelectorItem::get_color_for_ContextDrawNormal(out, key);
    G3D_Object* object = g3D_Object();
    // Same scheme as the normal colour, but governed by a separate switch, so an object can
    // inherit one colour and not the other.
    if (object && object->use_parent_select_color())
        if (ObjectSelectorItem* owner = ColorOwnerItem(object))
        {
            owner->get_color_for_ContextDrawNormal(out, key);
            if (out == ObjectSelector::Get()->get_void_color())
                ObjectSelectorItem::get_color_for_ContextDrawNormal(out, key);
        }
    return draw;
}

void G3DObjectSelectorItem::set_selection(bool selected)
{
    // Stored first: items linked to each other stop here.
    ObjectSelectorItem::set_selection(selected);
    G3D_Object* object = g3D_Object();
    if (!object)
        return;
    // Linked objects and direct children are gathered first and changed afterwards; deeper levels
    // follow through the children's own set_selection.
    G3D_Object_List spread;
    get_linked_objects(spread);
    for (long i = object->getCount() - 1; i >= 0; --i)
        if (G3D_Object* child = object->at(i))
            spread.insert(child);
    // The state test ends cycles: if A and B are linked to each other, A stores its state and
    // calls B, and B finds A already equal. It also means that an item already in the wanted state
    // is not entered, so the change does not pass through it to its children.
    for (long i = spread.getCount() - 1; i >= 0; --i)
        if (ObjectSelectorItem* item = ItemOf(spread.at(i)); item && item->isSelected() != selected)
            item->set_selection(selected);
}

bool G3DObjectSelectorItem::isVisible()
{
    G3D_Object* object = g3D_Object();
    return object && object->is_visible();
}

Vector3D G3DObjectSelectorItem::get_pivot_point()
{
    G3D_Object* object = g3D_Object();
    // Without an object the pivot is the origin.
    return object ? object->get_center() : Vector3D(0, 0, 0);
}

void G3DObjectSelectorItem::command_action_done(unsigned long cmd_mask)
{
    // The object hears of a finished command only if the command's mask asks for it.
    if (!(cmd_mask & G3DObjectGeneralCommand::kTellObject))
        return;
    G3D_Object* object = g3D_Object();
    if (object)
        G3D_Object::EvokeCallback(G3D_Object::command_done, &object);
}

// ---------------------------------------------------------------- links

void G3DObjectSelectorItem::set_link(G3D_Object* object, bool add)
{
    if (!links)
        links = std::make_unique<std::vector<TGPointer<G3D_Object>>>();
    // Duplicates are not checked: an object linked twice must be unlinked twice.
    if (add)
    {
        links->emplace_back(object);
        return;
    }
    // Removes the first match and returns at once, because the erase invalidates the iterator. The
    // test of object keeps a null argument from matching a link whose object is gone.
    for (auto it = links->begin(); it != links->end(); ++it)
        if (it->get() == object && object)
        {
            links->erase(it);
            return;
        }
}

void G3DObjectSelectorItem::get_linked_objects(G3D_Object_List& list)
{
    if (!links)
        return;
    // Runs from the end so that an erase moves only entries already visited. Three links give i =
    // 2, 1, 0, and an empty list never enters the loop.
    for (size_t i = links->size(); i-- > 0;)
    {
        // Reading also tidies up: expired links are erased, while a link that is null without
        // having expired is kept.
        TGPointer<G3D_Object>& link = (*links)[i];
        if (G3D_Object* object = link.get())
            list.insert(object);
        else if (link.expired())
            links->erase(links->begin() + long(i));
    }
}

// ---------------------------------------------------------------- attaching

bool G3DObjectSelectorItem::Attach()
{
    // The state test makes a repeated call harmless: it returns false and does not go through the
    // children again.
    return !isAttached() && attach();
}

bool G3DObjectSelectorItem::Detach()
{
    return isAttached() && detach();
}

bool G3DObjectSelectorItem::attach()
{
    GObject* real = get_real_object();
    if (!real || object_destroyed())
        return false;
    // The children's items are attached before the object's own smart pointers are enabled; a
    // child without a scene item is passed over.
    if (G3D_Object* object = g_cast<G3D_Object>(real))
        for (long i = 0; i < object->getCount(); ++i)
            if (G3DObjectSelectorItem* item = SceneItemOf(object->at(i)))
                item->Attach();
    real->enableSmartPointers(true);
    return true;
}

bool G3DObjectSelectorItem::detach()
{
    G3D_Object* object = g3D_Object();
    if (!object)
        return false;
    // Mirrors attach: the children first, then the object itself.
    for (long i = 0; i < object->getCount(); ++i)
        if (G3DObjectSelectorItem* item = SceneItemOf(object->at(i)))
            item->Detach();
    object->enableSmartPointers(false);
    return true;
}

// ---------------------------------------------------------------- sub-trees

bool G3DObjectSelectorItem::get_subtree_items(SelectorItemList& list)
{
    GObject* real = get_real_object();
    G3D_Object* object = real && !object_destroyed() ? g_cast<G3D_Object>(real) : nullptr;
    if (!object)
        return false;
    bool added = false;
    for (long i = 0; i < object->getCount(); ++i)
    {
        G3DObjectSelectorItem* item = SceneItemOf(object->at(i));
        // An item already in the list is skipped together with its sub-tree, which also keeps the
        // list free of duplicates.
        if (!item || list.contains(item))
            continue;
        // Descendants go in before their parent: for a child A that has a child B, the order of
        // insertion is B, A. The item on which the method was first called is not added by it.
        item->get_subtree_items(list);
        list.insert(item);
        added = true;
    }
    return added;
}

bool G3DObjectSelectorItem::get_dependent_items(SelectorItemList& list)
{
    G3D_Object_List objects;
    if (!get_dependent_objects(objects))
        return false;
    bool added = false;
    // Goes through the dependent objects from last to first. The result is true only if the list
    // really grew, so objects whose items were all present give false.
    for (long i = objects.getCount() - 1; i >= 0; --i)
        if (ObjectSelectorItem* item = ItemOf(objects.at(i)); item && !list.contains(item))
        {
            list.insert(item);
            added = true;
        }
    return added;
}
