// The kinds of generated page that show a text, offer a choice among fixed
// texts or among scene objects, or pick a picture. Their values are texts,
// written into the `PARAMETERS` statement between double quotes.
#pragma once

#include "plugins/Growscript/ParameterHandlers.h"

#include "app/browsers/SelectObjectPage.h"
#include "app/controls/PageControls.h"
#include "base/TGVector.h"

/// The page of the variations wizard's entry: its text and its button.
class LSysWizardPage : public LSysParameterPage
{
    DECLARE_MESSAGE_MAP()
public:
    LSysWizardPage(LSysParameterHandler* handler, CWnd* parent);
    /// "Run variations wizard": after the consent question for a text that
    /// is not trusted, the wizard breeds variants of a copy of the script.
    void OnRunWizard();
    CString text;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

/// WIZARD: a text above the entry to the variations wizard; it writes
/// nothing.
class LSysWizardHandler : public LSysParameterHandler
{
public:
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;

    GString text;
    G_DECLARE_META()
};

/// MESSAGE: a text on the number page without its number; it writes
/// nothing, and "Run L-System" only runs the script.
class LSysDisplayTextHandler : public LSysParameterHandler
{
public:
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;

    GString text;
    G_DECLARE_META()
};

/// The page of a choice: one list for one entry, another for several.
class LSysListPage : public LSysParameterPage
{
public:
    LSysListPage(LSysParameterHandler* handler, CWnd* parent);

    /// The list the page's choice is made in.
    GListBoxCtrl& list(bool multiple) { return multiple ? m_several : m_one; }

    CString name;
    CString prompt;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GListBoxCtrl m_one;
    GListBoxCtrl m_several;
};

/// LIST: a choice of one or several of the texts "OPTION0=", "OPTION1=", ...
class LSysStringListParameterHandler : public LSysParameterHandler
{
public:
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    /// Selects the options the value names (several are joined by "|").
    void set_data(PEPage& page) override;
    /// The selected options, joined by "|", written as one text; a text
    /// holding a double quote is refused with a message.
    int get_data(PEPage& page) override;

    GString parameter;
    GString prompt;
    GString value;
    TGVector<GString> options{4};
    bool multiple = false;

    G_DECLARE_META()

protected:
    /// "PARENT=", "PARAMETER=", "PROMPT=", "DEFAULT=" and "SELECTION=".
    void parse_common(const CString& page, int& end, int& start);
};

/// 3D_OBJECTS: a choice among the labels of the scene's objects of a class.
class LSysObjectsListParameterHandler : public LSysStringListParameterHandler
{
public:
    /// The options are the labels of the objects of exactly "OF_CLASS=",
    /// else of "KIND_OF=" or a class derived from it, as the scene holds
    /// them now.
    void parse(const CString& page, int& end, int& start) override;
    G_DECLARE_META()
};

/// The page of objects marked in a tree of the scene.
class LSysObjectTreePage : public CPESelectObjectDialog
{
    DECLARE_MESSAGE_MAP()
public:
    LSysObjectTreePage(LSysParameterHandler* handler, CWnd* parent);
    /// As the other pages' "Run L-System".
    void run_from_page();

    CString prompt;
    LSysWeakPointer<LSysParameterHandler, GEditorHandler> handler;
    LSysWeakPointer<LScriptComponent, G3D_Object> script;

protected:
    /// The base's switch and caption stay hidden.
    void DoDataExchange(CDataExchange* dx) override;
};

/// OBJECT_TREE: the objects marked in a tree of the scene, written as their
/// labels joined by "|"; unnamed ones are named after their class.
class LSysObjectTreeParameterHandler : public LSysObjectsListParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Marks the objects the value names, with those marked before.
    void set_data(PEPage& page) override;
    /// The tree's marks become the value.
    int get_data(PEPage& page) override;
    /// Adds the first scene object of each label of the value.
    void update_objects();
    /// The value from the marked objects that still live.
    void update_list();

    /// The marked objects, followed weakly: one deleted is left out.
    std::vector<TGPointer<G3D_Object>> marked;
    G_DECLARE_META()
};

/// IMAGE: a picture file on the picture-location page.
class LSysImageFileParameter : public LSysParameterHandler
{
public:
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    /// The picture's name written as a text.
    int get_data(PEPage& page) override;

    GString parameter;
    GString value;
    G_DECLARE_META()
};

/// A text value as the pages write it, between double quotes; false, with
/// the message shown, for a text a script cannot hold.
bool QuotedPageText(const GString& text, GString& quoted);
