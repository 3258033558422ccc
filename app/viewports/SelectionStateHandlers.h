// The property editor's tree when the selection is not one object: a root
// for the selection's list of items and one child that tells why there is
// nothing to edit, "No object selected" or "Multiple objects selected ".
//
// `MultipleSelectionHandler`, registered for `SelectorItemList`, shows "No selection" or "Multiple
// selection" below it. The curve entries of these pages are left to the curve editor's dividers.
#pragma once

#include "app/editor/GEditorHandler.h"

class MultipleSelectionHandler : public GEditorHandler
{
public:
    /// Keeps selection lists only.
    void set_object(GObject* object) override;
    /// "No selection" for an empty list, else "Multiple selection".
    void collect_subnodes(GEditorHandlerCollection& children) override;

    G_DECLARE_META()
};

class NoSelectionHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;

    G_DECLARE_META()
};

class MultiSelectionHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;

    G_DECLARE_META()
};
