// What windows and tools that take dragged contents share: the area under
// the mouse (a weak reference, null once the area is gone), whether the
// dragged objects may go into it, and their adding to it. A dragged area
// brings copies of its contents, dragged contents go in as new contents
// (and take the objects dragged after them), and any other object goes into
// contents that accept its class: the target, after asking where a choice
// exists, or new contents of the nearest accepting class, picked by the
// user when several are equally near. Each new contents and each object
// put into contents is one undoable step.
//
// The drop. `ContentsDragDrop` answers whether the dragged objects may go into the current area
// (held weakly) and puts them there: a dragged contents of an area (`ContentsDraggedObject`) is
// never taken; with permission for new contents an area goes in as copies of its contents in order
// and with their names, and a dragged contents goes in as new contents and becomes the target of
// the objects dragged after it; an object goes into the target when its class takes it, after the
// "Add object" (object sets) or "Replace contents" question where a nearer class exists (the choice
// kept for the run; a texture never takes a second object), else into new contents of the nearest
// accepting class, picked in `PickClassNamesDialog` only where several are equally near. An object
// goes into contents only through the command the contents names, built by class name and only when
// it is a registered `AddRemovePropertyCommand`.
#pragma once

#include "base/GObject.h"
#include "scene3d/module/Forward.h"

class DraggedObject;
class GClassDictionary;
class GMover;

class ContentsDragDrop
{
public:
    ContentsDragDrop();
    ContentsDragDrop(const ContentsDragDrop& other);
    ContentsDragDrop& operator=(const ContentsDragDrop& other);
    virtual ~ContentsDragDrop();

    /// Every field becomes the area when it is none or alive; else only
    /// the last given one does and there is no current area.
    void set_current_area(Area* area);
    /// The current area; none once it was destroyed.
    Area* get_current_area() const;

    /// 1 (copy) when one of the dragged objects can go into the current
    /// area, else 0; 0 for no mover or no area.
    unsigned long query_drop(GMover* mover, Contents* target, bool allow_new);
    /// Adds the dragged objects to the current area as one undoable step;
    /// 1 when something was added, else 0 (and nothing is).
    int dropped(GMover* mover, Contents* target, bool allow_new);

private:
    /// The drop itself, each addition a command of its own.
    int drop_each(GMover* mover, Contents* target, bool allow_new);

public:
    /// A dragged object that was taken and is not kept.
    static void FreeTaken(GObject* taken);
    /// The material of texture contents, made when it has none; null for
    /// other contents.
    static Shader* MaterialOf(Contents* contents);
    /// Puts one dragged object into the contents through the command that
    /// the contents names; false when refused.
    static bool do_drop(DraggedObject& dragged, Contents* contents);
    /// The choice of the add or replace question, one for the program run
    /// (0 into the contents, 1 new contents).
    static int& LastDropChoice();

    /// The contents into the area as one undoable step; false when refused.
    virtual bool add_contents(Area* area, Contents* contents);
    /// The contents out of the area as one undoable step.
    virtual bool remove_contents(Area* area, Contents* contents);
    /// The removal of the old contents and the addition of the new one as
    /// one undoable step.
    virtual bool replace_contents(Area* area, Contents* old, Contents* contents);

private:
    /// Names the contents and adds it to the current area.
    bool add_new_contents(Contents* contents, const char* name);
    /// The object into the contents or, as the user chooses, into new
    /// contents; the contents that took it (or the given one).
    Contents* drop_into_contents(Contents* contents, DraggedObject& dragged);
    /// New contents of the nearest class that accepts the object, with the
    /// object in it; null when none was made.
    Contents* create_new_contents_for_object(DraggedObject& dragged);
    Contents* create_new_contents_for_object(const GClassDictionary& classes,
                                             DraggedObject& dragged);

    GPointer m_area;
    Area* m_current = nullptr; ///< as far as it was alive when set
    Area* m_given = nullptr;   ///< exactly as last given
};
