// The property editor's handler of script objects: the script's library
// page, and below it the tree of the pages its header declares.
#pragma once

#include "ParameterHandlers.h"

#include "plugins/lsystem/LObjectEditing.h"

class LScriptEditorHandler : public LObjectEditorHandler
{
public:
    /// Deletes the pages no list of the tree took.
    ~LScriptEditorHandler() override;
    /// A script object becomes `script` and the edited object; anything
    /// else changes nothing.
    void set_object(GObject* object) override;
    /// The script's library page (dialog 262 of the module).
    PEPage* get_editor(CWnd* parent) override;
    /// The top-level pages, built from the header when there are none or
    /// one of them is gone; they leave the list that had them before.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// The value of the key's first occurrence after `start` in the
    /// script's header; `end` receives the position of its ";".
    CString get_field_by_name(CString key, int start, int& end);
    /// Builds the page tree of the header.
    void collect_handlers();

    std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>> pages;
    LSysWeakPointer<LScriptComponent, G3D_Object> script;

    G_DECLARE_META()

private:
    GPointer m_handedTo;
    /// The pages went to a list of the tree, which owns them since.
    bool m_handed = false;
};
