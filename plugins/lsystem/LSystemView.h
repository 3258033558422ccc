// The text window of an L-system source: an edit view in a fixed-pitch
// font that compiles on F7, saves through its document and hands drops,
// drags and the editing commands of the L-Systems menu to the manager its
// source's target supplies.
//
// `CLSystemView` (a `CEditView` in 16-pixel "Courier New": commands 37116 compile, 40024 and 40025
// to the manager, 57603 `save_source`; the error selected in the window of the erroneous source;
// drags of a selection, drops to the manager; closing finalizes only a manager the view made) and
// `CLSystemViewManager` (meta-class "CLSystemViewManager": what drops mean; an ancestor's block
// goes in after `INHERITS` or before `CONSTRUCTOR` or the closing `END` and replaces only a blank
// or line break).
#pragma once

#include "base/GString.h"
#include "platform/mfc/afxeditview.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxole.h"

class CLSystemSource;
class CLSystemViewManager;
class GObjectPlace;
class LSystemComponent;
class LSystemTarget;

class CLSystemView : public CEditView
{
    DECLARE_DYNCREATE(CLSystemView)
    DECLARE_MESSAGE_MAP()
public:
    CLSystemView();
    ~CLSystemView() override;

    /// The manager, made on first use from the source's target and kept for
    /// the life of the view; null when the source names no target.
    virtual CLSystemViewManager* get_manager();
    /// A new target for the document's text (owned by the caller), or null.
    virtual LSystemTarget* get_target();

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    /// Brings the window of the erroneous source to the top and selects the
    /// offending token of the source's last failed build.
    static void highlight_error_at(CLSystemSource* source);

    int get_selection_length() const;
    /// The selected characters, white space trimmed at both ends.
    GString get_selection() const;
    /// The index of the character under a client point.
    int get_mouse_on_text_pos(CPoint point) const;
    /// Puts the text on lines of its own at the first blank at or after the
    /// character under the point, as one undoable change, and selects it.
    void insert_at(const GString& text, CPoint point);
    /// Replaces the whole text, as one undoable change.
    void replace_text(const GString& text);
    /// The whole text.
    GString get_text() const;
    /// Loads the text of a raw source stored at the place; false for any
    /// other object.
    bool get_text_from(const GObjectPlace& where);
    /// The manager's object for the selection; null without a manager.
    LSystemComponent* make_dragged_object();
    /// Drags the component from this view, then deletes it.
    void do_dragdrop_on(LSystemComponent* component);

    void OnInsertLsystemTemplate();
    void OnExpandName();
    void OnCompile();
    void OnFileSave();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnLButtonDown(UINT flags, CPoint point);

private:
    CLSystemSource* source() const;

    COleDropTarget m_dropTarget;
    CLSystemViewManager* m_manager = nullptr;
    CFont* m_font = nullptr;
};
