// The scene-tree items of the 3ds Max link's objects. They keep the
// interface object's list of mirrored objects in step with the scene (a
// deleted mirrored object leaves it, one restored by undo comes back), add
// and remove the composition filter with the interface object, offer no
// duplicate, and push each finished edit of a mirrored object to 3ds Max
// in animation mode, reading its animation back.
#pragma once

#include "app/viewports/ObjectClassItems.h"
#include "app/viewports/SelectorItems.h"
#include "base/GObject.h"

class MaxObject;
namespace MRV_MAX
{
class MaxInterfaceObject;
}

/// The link part of an item's object and the owner it had when the item
/// was given the object.
class MaxObjectSelectorItem
{
public:
    void set(GObject* object);
    bool is_attached() const;
    /// Back into the remembered owner's list; false when already there.
    bool attach_to_owner();
    /// Out of the owner's list; false when not in one.
    bool detach_from_owner();

private:
    MaxObject* part() const;
    GPointer m_Object;
    MaxObject* m_Part = nullptr;
    GPointer m_Owner;
};

/// The error box of an edit that cannot reach 3ds Max.
void TellNoCommunication();

/// The end of an edit of a mirrored object: in animation mode the object
/// goes to 3ds Max and is read back; otherwise the status line says why
/// not. Nothing without bit 0 of the mask.
void SendFinishedEdit(G3D_Object* object, unsigned long mask);

class MaxInterfaceObjectSelectorItem : public G3DObjectSelectorItem
{
public:
    bool isEnableDuplicate() override { return false; }
    /// The mirrored objects it owns.
    bool get_dependent_objects(G3D_Object_List& list) override;
    G_DECLARE_META()

protected:
    /// With the object the composition filter comes (when the list takes
    /// it) and goes.
    bool attach() override;
    bool detach() override;
};

/// An item whose object is a mirrored one: it leaves its interface
/// object's list with the object and comes back with it, offers no
/// duplicate, and sends a finished edit to 3ds Max.
template <class Base> class MaxHoldingItem : public Base
{
public:
    void set_object(GObject* object) override
    {
        Base::set_object(object);
        m_Holder.set(object);
    }
    bool isEnableDuplicate() override { return false; }
    void command_action_done(unsigned long mask) override
    {
        Base::command_action_done(mask);
        SendFinishedEdit(g_cast<G3D_Object>(this->get_object()), mask);
    }

protected:
    bool attach() override
    {
        const bool owned = m_Holder.attach_to_owner();
        const bool attached = Base::attach();
        return owned && attached;
    }
    bool detach() override
    {
        const bool owned = m_Holder.detach_from_owner();
        const bool detached = Base::detach();
        return owned && detached;
    }

    MaxObjectSelectorItem m_Holder;
};

class MaxMeshSelectorItem : public MaxHoldingItem<G3DObjectSelectorItem>
{
public:
    /// Another hue for each new mesh.
    RGB_Color get_default_color() override;
    G_DECLARE_META()
};

class MaxGizmoSelectorItem : public MaxMeshSelectorItem
{
public:
    RGB_Color get_default_color() override;
    G_DECLARE_META()
};

class MaxViewTargetSelectorItem : public ViewTargetSelectorItem
{
public:
    bool isEnableDuplicate() override { return false; }
    /// The edit goes to 3ds Max as one of the target's camera or light.
    void command_action_done(unsigned long mask) override;
    G_DECLARE_META()
};

class MaxCameraSelectorItem : public MaxHoldingItem<CameraSelectorItem>
{
public:
    G_DECLARE_META()
};

class MaxUniformLightSelectorItem : public MaxHoldingItem<UniformLightSelectorItem>
{
public:
    G_DECLARE_META()
};
