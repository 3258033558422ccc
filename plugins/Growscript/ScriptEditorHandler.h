// The property editor's handler of script objects: the script's library
// page, and below it the tree of the pages its header declares.
//
// `LScriptEditorHandler` (the script object's handler, on "LScriptComponent") builds one
// `LSysParameterHandler` per page, by the meta-class "LSYSTEM_PARAMETER_" + the "TYPE=" value
// (unknown types are skipped), nested under the first earlier page that "PARENT=" names, depth
// first.
#pragma once

#include "plugins/Growscript/ParameterHandlers.h"

#include "plugins/lsystem/LObjectEditing.h"

class LScriptEditorHandler : public LObjectEditorHandler
{
    DECLARE_MESSAGE_MAP()
public:
    /// Deletes the pages no list of the tree took, and the object of the
    /// last preview.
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

    /// A copy of the object under the name asked for, under the same parent.
    void On3DOCopy();
    /// Condemns the object after the question.
    void On3DODelete();
    /// Runs the script (after the consent question for a text that is not
    /// trusted) and shows only what it builds in the preview window; a
    /// scene without lights gets one white light and a grey ambient light.
    void OnPePreview();

    std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>> pages;
    LSysWeakPointer<LScriptComponent, G3D_Object> script;

    G_DECLARE_META()

private:
    /// The edited object as a scene object, or null.
    G3D_Object* scene_object() const;
    /// Leaves the preview window's list and destroys the last output shown.
    void drop_previewed();

    GPointer m_handedTo;
    /// The object the last preview built, owned here.
    GObject* m_previewed = nullptr;
    /// The pages went to a list of the tree, which owns them since.
    bool m_handed = false;
};
