// What windows and tools that take dragged contents share: the area under
// the mouse (a weak reference, null once the area is gone), whether the
// dragged objects may go into it, and their adding to it. A dragged area
// brings copies of its contents, dragged contents go in as new contents,
// and any other object goes into contents that accept its class (the
// target, or new contents of the nearest accepting class). Each new
// contents is one undoable addition.
#pragma once

#include "base/GObject.h"

class Area;
class Contents;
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
    /// Adds the dragged objects to the current area; 1 when something was
    /// added, else 0.
    int dropped(GMover* mover, Contents* target, bool allow_new);

    /// A dragged object that was taken and is not kept.
    static void FreeTaken(GObject* taken);

    /// The contents into the area as one undoable step; false when refused.
    virtual bool add_contents(Area* area, Contents* contents);
    /// The contents out of the area as one undoable step.
    virtual bool remove_contents(Area* area, Contents* contents);
    /// The removal of the old contents and the addition of the new one as
    /// one undoable step.
    virtual bool replace_contents(Area* area, Contents* old, Contents* contents);

private:
    GPointer m_area;
    Area* m_current = nullptr; ///< as far as it was alive when set
    Area* m_given = nullptr;   ///< exactly as last given
};
