// The property editor's tree when the selection is not one object: a root
// for the selection's list of items and one child that tells why there is
// nothing to edit, "No object selected" or "Multiple objects selected ".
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
