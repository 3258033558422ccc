// The "External Modifiers" node of a scene object whose class can take
// modifiers, and the base of the handler of one modifier under it.
//
// The node lists the object's modifiers in the order they were attached;
// "Add..." offers the modifier classes registered for the object's class
// and adds each ticked one as an undo step of its own; "Delete" on a
// modifier's node takes it off in one undo step (an undo appends it again
// at the end); "Disable all" switches every modifier off while any is on,
// else every one on. A modifier's handler derives from
// AbstractExtModifierHandler, registers for the modifier class and keeps
// its menu (14138) and switch.
#pragma once

#include "app/editor/GEditorHandler.h"

/// Abstract: its meta-class builds nothing.
class AbstractExtModifierHandler : public GEditorHandler
{
public:
    /// 14138: disable, add, delete, copy, paste.
    unsigned get_menu_idr() override;
    /// 1 asks; other modes toggle the modifier first. 1 when it is off
    /// (and without a modifier), 0 when on.
    int turn_off(int query) override;
    G_DECLARE_META()
};

class ExternalModifiersHandler : public GEditorHandler
{
public:
    /// The page with the group box "External modifiers" only.
    PEPage* get_editor(CWnd* parent) override;
    /// 14130: disable all, add.
    unsigned get_menu_idr() override;
    /// Keeps scene objects only.
    void set_object(GObject* object) override;
    /// The handler of each modifier whose class has one, in list order.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// 0 without a scene object, -1 without modifiers. Asking (non-zero):
    /// 2 when all are off, else -1. Switching (0): all off while any is
    /// on, else all on; 2.
    int turn_off(int query) override;

    /// "Add...": the class picker over the offered classes.
    void OnPeInsert();
    /// The current node's modifier taken off the object.
    void OnPeDeleteChild();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
