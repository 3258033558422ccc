// What a source window's drops, drags and editing commands mean, decided by
// the source's build target; the base serves plain L-system sources.
#pragma once

#include "base/GRTTIObject.h"
#include "base/GString.h"
#include "platform/mfc/afxole.h"
#include "platform/mfc/afxstring.h"

class CLSystemView;
class GObjectPlace;
class LObject;
class LSystemComponent;

class CLSystemViewManager : public GRTTIObject
{
public:
    CLSystemViewManager() = default;
    explicit CLSystemViewManager(CLSystemView* served) : view(served) {}
    CLSystemViewManager(const CLSystemViewManager& other) = default;
    CLSystemViewManager& operator=(const CLSystemViewManager& other) = default;

    void set_view(CLSystemView* served) { view = served; }

    virtual void expand_name() {}
    virtual void scratch_template() {}
    /// Called when the view is destroyed.
    virtual void finalize() {}
    /// Copy for a drag from elsewhere that carries a source item, a library
    /// entry or a scene object without place; else none.
    virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
    /// Takes the first dragged object that fits: an L-object fills an empty
    /// view or becomes an ancestor, a raw source's text, a library entry's
    /// quoted place or a scene object's quoted label goes in at the point.
    virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
    /// A new L-object for a text with "OBJECT" and "END" (in any case), a raw
    /// source otherwise; the caller owns it.
    virtual LSystemComponent* make_dragged_object(const CString& text);

    /// A place of an object-library entry.
    static bool isODBLocation(const GObjectPlace* where);

    /// The source text with the object added to its ancestors: after
    /// "INHERITS", else in a new INHERITS block before "CONSTRUCTOR" (or the
    /// closing END). 0 and the new text in `out` with the block's start and
    /// length; else the module string id of the error.
    static int AddAncestor(const GString& text, const GString& name, const GString& where,
                           GString& out, int& start, int& length);

    CLSystemView* view = nullptr;

    G_DECLARE_META()

protected:
    /// Adds a dropped L-object with its library place to the view's ancestors.
    BOOL add_ancestor(LObject* object, const GObjectPlace* where);
};
