// The generated pages of a script: each page of the script's header is one
// editor handler below the script's own handler, of the kind its "TYPE="
// names (the meta-class "LSYSTEM_PARAMETER_" + type). A page reads its keys
// once, shows them on its dialog and writes every value it takes back into
// the script text, into the `PARAMETERS` statement and the page's `DEFAULT` key.
// A page handler is also a node of the variations tree, whose float
// channels mutate and average the values inside script texts.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/materials/Variator.h"
#include "base/GString.h"

#include <vector>

class G3D_Object;
class LScriptComponent;
class LScriptEditorHandler;

/// A weak pointer to an object with several GObject bases, followed
/// through the base `Part`.
template <class T, class Part> class LSysWeakPointer
{
public:
    LSysWeakPointer() = default;
    LSysWeakPointer(T* object) { *this = object; }
    LSysWeakPointer& operator=(T* object)
    {
        m_link = object ? static_cast<const Part*>(object) : nullptr;
        m_object = object;
        return *this;
    }
    T* get() const { return m_link.get() ? m_object : nullptr; }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    GPointer m_link;
    T* m_object = nullptr;
};

class LSysParameterHandler : public GEditorHandler, public VariatorNode
{
public:
    LSysParameterHandler();
    /// Deletes the children no list of the tree took.
    ~LSysParameterHandler() override;

    /// The caption is the page name.
    void modify_caption(CString& caption) override;
    /// A script object becomes `script` and the edited object; anything
    /// else changes nothing.
    void set_object(GObject* object) override;
    /// The living `children`, in order; they leave the list that had them
    /// before, so that only the new one owns them.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// Writes the value into the PARAMETERS statement and, when that took
    /// place, into the page's DEFAULT key. A text rewritten from a trusted
    /// one stays trusted.
    virtual void set_parameter_value(const GString& name, const GString& value,
                                     const GString& suffix);
    virtual void set_new_default_value(const GString& name, const GString& value,
                                       const GString& suffix);
    /// Reads the page's keys from `start` (the ";" of its "PAGE=" entry);
    /// `end` receives the end of each value found. Nothing in the base.
    virtual void parse(const CString& page, int& end, int& start);
    /// Each own float channel averages its parameter over the variants
    /// into `text`, then each child does the same.
    virtual void average_parameters(GString& text, const TGCollection<GString>& variants);
    /// The parameter's current value in the script text, or empty.
    virtual GString reread_parameter(const GString& name);

    /// Each own channel's mutation, then each child's.
    void run_mutation() override;
    using VariatorNode::run_mutation;

    /// The key's value of this page, searched from `start` by the script
    /// editor's header search; empty without a script editor.
    GString field(const char* key, int start, int& end) const;
    /// The script's text, empty without a script.
    GString script_text() const;
    LScriptComponent* script_object() const { return script.get(); }

    /// The pages whose "PARENT=" names this page (the tree owns them).
    std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>> children;
    LSysWeakPointer<LScriptEditorHandler, GEditorHandler> script_editor;
    LSysWeakPointer<LScriptComponent, G3D_Object> script;
    GString page_name;
    GString parent_page;

    G_DECLARE_META()

private:
    /// Stores the rewritten text, trusted when the old one was.
    void store_text(const GString& old_text, const std::string& new_text);
    GPointer m_handedTo;
    /// The children went to a list of the tree, which owns them since.
    bool m_handed = false;
};

/// A float of a page under variation: the page's value record, mutated and
/// averaged inside the script texts through the page's rewrites.
class LSysVarFloatChannelInfo : public VariatorChannelInfo
{
public:
    LSysVarFloatChannelInfo() = default;
    LSysVarFloatChannelInfo(VariatorNode* node, const GString& name, const GString& suffix,
                            float* value, float* lower, float* upper);
    LSysVarFloatChannelInfo(const LSysVarFloatChannelInfo&) = default;
    LSysVarFloatChannelInfo& operator=(const LSysVarFloatChannelInfo&) = default;
    ~LSysVarFloatChannelInfo() override;

    /// Moves the value a fraction `level` ^ `exponent` of the way towards
    /// one of its bounds, drawn at random, and writes it into the script.
    void run_mutation() override;
    using VariatorChannelInfo::run_mutation;
    /// The mean of the parameter over the texts, written into `text`;
    /// nothing when one of them lacks it.
    virtual void average_parameter(GString& text, const TGCollection<GString>& variants);

    GString suffix;
    float* value = nullptr;
    float* lower = nullptr;
    float* upper = nullptr;
    float exponent = 1.0f;

    G_DECLARE_META()

private:
    LSysParameterHandler* page() const;
};

/// The base of the pages of the kinds: it keeps the script object and the
/// handler that made it, and runs the script on "Run L-System".
class LSysParameterPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    LSysParameterPage(unsigned dialog, LSysParameterHandler* handler, CWnd* parent);

    /// The page's values go into the script, which then runs (after the
    /// consent question for a text that is not trusted) and puts its
    /// output object into the scene.
    void run_from_page();

    LSysWeakPointer<LSysParameterHandler, GEditorHandler> handler;
    LSysWeakPointer<LScriptComponent, G3D_Object> script;
};

/// A page's "Run L-System": the page's values go into the script through
/// its handler, then the script runs (after the consent question for a
/// text that is not trusted) and puts its output object into the scene.
void RunScriptFromPage(PEPage& page, LSysParameterHandler* handler, LScriptComponent* script);

/// Deletes the pages of a list that no list of the tree took, and empties it.
void DeleteUnhandedPages(std::vector<LSysWeakPointer<LSysParameterHandler, GEditorHandler>>& pages);

/// Creates the page on its dialog of the module as a child of `parent`;
/// null (the page deleted) when the dialog cannot be made.
PEPage* CreateParameterPage(PEPage* page, unsigned dialog, CWnd* parent);
