// The selector items of the application: ContextSelectorItem for the
// objects of view-port tools (drawn and picked on the context layer only)
// and G3DObjectSelectorItem for scene objects, registered for G3D_Object
// and the base of the items of object classes and plug-ins.
//
// `G3DObjectSelectorItem` is registered for `G3D_Object`, so every scene object without an item
// class of its own gets one: colour 0 from the named colours (object class, item class,
// "G3DObjectSelectorItem"; index 0 normal, 100 selected) down to green and white, kept in step with
// the object's palette entries 15 and 14; an object taking its parent's colour shows the first
// ancestor's below the scene. Its selection spreads to linked objects (weak links, dropped when
// their object is gone) and sub-objects; `Detach` and `Attach` disable and enable the weak pointers
// of the object's whole sub-tree (children first), so a deletion's objects read as none at once and
// undo brings them back; it lists sub-tree and dependent items and carries the restriction words
// (7).
//
// `ContextSelectorItem` draws and is picked on the context layer only. The numeric manipulation
// commands (`ManipulationCommands.h`) share `ObjectValueCommand<Object, Value>`: the old and the
// new value, the new one limited (angles to 1 ... 179.9 degrees as single-precision radians, radii
// to 0 and above; the old one of the two-value form is kept as given), do leaves an object that has
// the value alone, undo and redo apply old and new, and a deleted object fails. The spot and volume
// light commands first run the other value's command as their child when the light's order needs it
// (one undo step; redo redoes the child first).
#pragma once

#include "app/commands/G3DObjectGeneralCommand.h"
#include "app/module/Forward.h"
#include "base/GObject.h"
#include "scene3d/module/Forward.h"
#include "scene3d/selection/ObjectSelector.h"

#include <memory>
#include <vector>

class Vector3D;

class ContextSelectorItem : public ObjectSelectorItem
{
public:
    ContextSelectorItem();
    ~ContextSelectorItem() override;
    /// On the context layer in the normal colours or the codes; nothing on
    /// the scene layers.
    bool get_color(RGB_Color& out, int key) override;

    G_DECLARE_META()
};

class G3DObjectSelectorItem : public ObjectSelectorItem, public CommandedObjectItem
{
public:
    /// Bits of the restriction words: the axes along (about) which the
    /// object may be moved, scaled or rotated; scaling may be uniform only.
    enum Restriction : short
    {
        AxisX = 1,
        AxisY = 2,
        AxisZ = 4,
        UniformOnly = 8,
        AllAxes = AxisX | AxisY | AxisZ,
    };

    G3DObjectSelectorItem();
    G3DObjectSelectorItem(const G3DObjectSelectorItem& other);
    G3DObjectSelectorItem& operator=(const G3DObjectSelectorItem& other);
    ~G3DObjectSelectorItem() override;

    // Colours. The normal colour is the first found of the named colours
    // (object class, 0), (item class, 0), ("G3DObjectSelectorItem", 0) and
    // green; the selected one likewise with index 100 and white.
    bool get_color_for_DrawNormal(RGB_Color& out, int key) override;
    bool get_color_for_ContextDrawNormal(RGB_Color& out, int key) override;
    void init_colors() override;
    /// Keeps colour 0 in step with the object's palette entries 15 (normal)
    /// and 14 (selected): an entry there wins, else it is made.
    void support_old_colors() override;
    RGB_Color get_default_color() override;
    RGB_Color get_default_sel_color() override;
    /// Stores the flag, then gives it to the linked objects and the
    /// sub-objects whose items differ.
    void set_selection(bool selected) override;
    bool isVisible() override;
    bool is_G3D_Item() override { return true; }

    /// The object's centre (its own coordinates); zero without an object.
    virtual Vector3D get_pivot_point();
    virtual bool isEnableDelete() { return true; }
    virtual bool isEnableDuplicate() { return true; }
    virtual bool isAttached() { return get_object() != nullptr; }
    /// Adds the items of the sub-objects' sub-trees, each after its own
    /// sub-tree; true when one was added.
    virtual bool get_subtree_items(SelectorItemList& list);
    /// Adds the items of get_dependent_objects; true when one was added.
    virtual bool get_dependent_items(SelectorItemList& list);
    /// The objects that go with this one (a camera's target); none here.
    virtual bool get_dependent_objects(G3D_Object_List& list) { return false; }
    virtual void set_parent_selected(bool on) { parent_selected = on; }
    virtual bool isParentSelected() { return parent_selected; }
    virtual short getShiftRestrictions() { return shift_restrictions; }
    virtual short getScaleRestrictions() { return scale_restrictions; }
    virtual short getRotateRestrictions() { return rotate_restrictions; }
    /// With command-mask bit 1, the object's call-back command_done.
    void command_action_done(unsigned long cmd_mask) override;
    /// Entries of the item in the selection's right-button menu; none here.
    virtual bool modify_menu(GEnhancedMenu*) { return true; }

    /// Attaches (detaches) the object with its sub-tree: every weak pointer
    /// to them reads the object again (null); false when it already was.
    bool Attach();
    bool Detach();

    /// A link selects the linked object with this one; removing takes the
    /// first link to the object.
    void set_link(G3D_Object* object, bool add);
    /// The linked objects that can be reached (last linked first); links to
    /// objects that are gone are dropped, those to detached ones kept.
    void get_linked_objects(G3D_Object_List& list);

    G_DECLARE_META()

protected:
    virtual bool attach();
    virtual bool detach();

    short shift_restrictions = AllAxes;
    short scale_restrictions = AllAxes;
    short rotate_restrictions = AllAxes;

private:
    std::unique_ptr<std::vector<TGPointer<G3D_Object>>> links;
    bool parent_selected = false;
};
