#include "plugins/Growscript/TextParameterKinds.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ParameterKinds.h"
#include "plugins/Growscript/ScriptCommands.h"
#include "plugins/Growscript/ScriptHeader.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/ScriptVariator.h"

#include "app/materials/VariationsWizard.h"
#include "app/pages/ImageLocationPage.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/module.h"
#include "plugins/lsystem/LSystemFunctions.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>

/// A kind of page: the meta-class "LSYSTEM_PARAMETER_" + type on the kind
/// it is registered under.
#define LSYS_IMPLEMENT_TEXT_KIND(Class, Base, Type)                                                \
    G_IMPLEMENT_RTTI(Class, Base)                                                                  \
    const GMetaClass Class::gMetaClass_(                                                           \
        &g_hGrowscriptModule, Class::gTypeInfo_, "LSYSTEM_PARAMETER_" Type,                        \
        &GTwoBaseBuilder<Class, GEditorHandler>, &GDefaultDestroyer<Class>, &Base::gMetaClass_);   \
    const GMetaClass* Class::getMetaClass() const                                                  \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

LSYS_IMPLEMENT_TEXT_KIND(LSysWizardHandler, LSysParameterHandler, "WIZARD")
LSYS_IMPLEMENT_TEXT_KIND(LSysDisplayTextHandler, LSysParameterHandler, "MESSAGE")
LSYS_IMPLEMENT_TEXT_KIND(LSysStringListParameterHandler, LSysParameterHandler, "LIST")
LSYS_IMPLEMENT_TEXT_KIND(LSysObjectsListParameterHandler, LSysStringListParameterHandler,
                         "3D_OBJECTS")
LSYS_IMPLEMENT_TEXT_KIND(LSysObjectTreeParameterHandler, LSysObjectsListParameterHandler,
                         "OBJECT_TREE")
LSYS_IMPLEMENT_TEXT_KIND(LSysImageFileParameter, LSysParameterHandler, "IMAGE")

namespace
{
/// Several entries of a choice are joined by this.
const char kChoiceSeparator[] = "|";
/// What a choice without any entry writes.
const char kNoChoice[] = " ";
const int kRefusalBuffer = 512;

/// Piece n of a value of several entries; empty after the last.
GString ChoicePiece(const GString& value, int n)
{
    return ExtractSubstringFunction::substring(value, n, kChoiceSeparator);
}

bool IsChoicePiece(const GString& value, const GString& option)
{
    for (int n = 0;; ++n)
    {
        const GString piece = ChoicePiece(value, n);
        if (!piece.length())
            return false;
        if (piece.str() == option.str())
            return true;
    }
}
} // namespace

bool QuotedPageText(const GString& text, GString& quoted)
{
    quoted = "\"" + text + "\"";
    if (scriptheader::IsWritableValue(quoted.str()))
        return true;
    char format[kRefusalBuffer] = {};
    LoadStringA(g_hGrowscriptModule, IDS_PAGE_TEXT_REFUSED, format, sizeof format);
    char message[kRefusalBuffer * 2] = {};
    std::snprintf(message, sizeof message, format, text.c_str());
    MsgBox::message_box(message, MsgBox::ErrorFlags);
    return false;
}

// ---- wizard and message --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LSysWizardPage, LSysParameterPage)
ON_BN_CLICKED(IDC_LSYS_RUN_WIZARD, OnRunWizard)
END_MESSAGE_MAP()

LSysWizardPage::LSysWizardPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysParameterPage(IDD_LSYS_WIZARD_PAGE, handler, parent)
{
}

void LSysWizardPage::OnRunWizard()
{
    LSysParameterHandler* owner = handler.get();
    LScriptComponent* component = script.get();
    if (!owner || !component || !component->run_approved())
        return;
    auto* variator = new LSysVariator(owner);
    if (!variator->focus)
    {
        delete variator;
        return;
    }
    auto* wizard = new VariationsWizard(variator, AfxGetMainWnd());
    if (!wizard->Create(AfxGetMainWnd()))
    {
        delete wizard;
        return;
    }
    wizard->ShowWindow(SW_SHOW);
}

void LSysWizardPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_LSYS_PROMPT, text);
}

void LSysWizardHandler::parse(const CString& page, int& end, int& start)
{
    parent_page = field("PARENT=", start, end);
    text = field("PROMPT=", start, end);
    page_name = GString(static_cast<const char*>(page));
}

PEPage* LSysWizardHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysWizardPage(this, parent), IDD_LSYS_WIZARD_PAGE, parent);
}

void LSysWizardHandler::set_data(PEPage& page)
{
    auto* wizard = dynamic_cast<LSysWizardPage*>(&page);
    if (wizard && script.get())
        wizard->text = text.c_str();
    GEditorHandler::set_data(page);
}

void LSysDisplayTextHandler::parse(const CString& page, int& end, int& start)
{
    parent_page = field("PARENT=", start, end);
    text = field("PROMPT=", start, end);
    page_name = GString(static_cast<const char*>(page));
}

PEPage* LSysDisplayTextHandler::get_editor(CWnd* parent)
{
    PEPage* page =
        CreateParameterPage(new LSysFloatPage(this, parent), IDD_LSYS_FLOAT_PAGE, parent);
    if (CWnd* edit = page ? page->GetDlgItem(IDC_LSYS_VALUE) : nullptr)
        edit->ShowWindow(SW_HIDE);
    return page;
}

void LSysDisplayTextHandler::set_data(PEPage& page)
{
    auto* numbers = dynamic_cast<LSysNumberPage*>(&page);
    if (numbers && script.get())
    {
        numbers->prompts[0] = text.c_str();
        numbers->names[0] = "";
    }
    GEditorHandler::set_data(page);
}

// ---- choices -------------------------------------------------------------------------------

LSysListPage::LSysListPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysParameterPage(IDD_LSYS_LIST_PAGE, handler, parent)
{
}

void LSysListPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LSYS_ONE_CHOICE, m_one);
    DDX_Control(dx, IDC_LSYS_SEVERAL_CHOICES, m_several);
    DDX_Text(dx, IDC_LSYS_NAME, name);
    DDX_Text(dx, IDC_LSYS_PROMPT, prompt);
}

void LSysStringListParameterHandler::parse_common(const CString& page, int& end, int& start)
{
    const GString parent = field("PARENT=", start, end);
    const GString name = field("PARAMETER=", start, end);
    const GString text = field("PROMPT=", start, end);
    const GString chosen = field("DEFAULT=", start, end);
    multiple = field("SELECTION=", start, end).str() == "MULTIPLE";
    if (!name.length())
        return;
    parent_page = parent;
    page_name = GString(static_cast<const char*>(page));
    parameter = name;
    prompt = text;
    value = chosen;
}

void LSysStringListParameterHandler::parse(const CString& page, int& end, int& start)
{
    parse_common(page, end, start);
    for (int n = 0;; ++n)
    {
        char key[32];
        std::snprintf(key, sizeof key, "OPTION%d=", n);
        const GString option = field(key, start, end);
        if (!option.length())
            break;
        options.append(option);
    }
}

PEPage* LSysStringListParameterHandler::get_editor(CWnd* parent)
{
    PEPage* page = CreateParameterPage(new LSysListPage(this, parent), IDD_LSYS_LIST_PAGE, parent);
    if (CWnd* unused =
            page ? page->GetDlgItem(multiple ? IDC_LSYS_ONE_CHOICE : IDC_LSYS_SEVERAL_CHOICES)
                 : nullptr)
    {
        unused->ShowWindow(SW_HIDE);
        unused->EnableWindow(FALSE);
    }
    return page;
}

void LSysStringListParameterHandler::set_data(PEPage& page)
{
    auto* choice = dynamic_cast<LSysListPage*>(&page);
    if (choice)
    {
        choice->prompt = prompt.c_str();
        choice->name = parameter.c_str();
    }
    value = GString(scriptheader::Unquoted(value.str()).c_str());
    GEditorHandler::set_data(page);
    if (!choice)
        return;
    CListBox& list = choice->list(multiple);
    list.ResetContent();
    for (long i = 0; i < options.count(); ++i)
    {
        const GString& option = options.at(i);
        const int index = list.AddString(option.c_str());
        if (multiple)
            list.SetSel(index, IsChoicePiece(value, option));
        else if (option.str() == value.str())
            list.SetCurSel(index);
    }
}

int LSysStringListParameterHandler::get_data(PEPage& page)
{
    auto* choice = dynamic_cast<LSysListPage*>(&page);
    if (!choice || !script.get() || !GEditorHandler::get_data(page))
        return 0;
    CListBox& list = choice->list(multiple);
    GString text;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const bool chosen = multiple ? list.GetSel(i) > 0 : list.GetCurSel() == i;
        if (!chosen)
            continue;
        CString entry;
        list.GetText(i, entry);
        if (text.length())
            text += kChoiceSeparator;
        text += static_cast<const char*>(entry);
    }
    if (!text.length())
        text = kNoChoice;
    GString quoted;
    if (!QuotedPageText(text, quoted))
        return 0;
    value = quoted;
    set_parameter_value(parameter, value, GString());
    return 1;
}

void LSysObjectsListParameterHandler::parse(const CString& page, int& end, int& start)
{
    parse_common(page, end, start);
    const GString kind = field("KIND_OF=", start, end);
    const GString exact = field("OF_CLASS=", start, end);
    const GMetaClass* kindClass = kind.length() ? GMetaClass::FindByName(kind.c_str()) : nullptr;
    const GMetaClass* exactClass = exact.length() ? GMetaClass::FindByName(exact.c_str()) : nullptr;
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* object = it.object();
        if (!object || (!object->hasTheSameClassAs(exactClass) && !object->isKindOf(kindClass)))
            continue;
        const char* label = object->get_label();
        options.append(GString(label ? label : ""));
    }
}

// ---- objects marked in a tree ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(LSysObjectTreePage, CPESelectObjectDialog)
ON_BN_CLICKED(IDC_RUN_PAGE_SCRIPT, run_from_page)
END_MESSAGE_MAP()

LSysObjectTreePage::LSysObjectTreePage(LSysParameterHandler* owner, CWnd* parent)
    : CPESelectObjectDialog(parent), handler(owner),
      script(owner ? owner->script_object() : nullptr)
{
}

void LSysObjectTreePage::run_from_page()
{
    RunScriptFromPage(*this, handler.get(), script.get());
}

void LSysObjectTreePage::DoDataExchange(CDataExchange* dx)
{
    CPESelectObjectDialog::DoDataExchange(dx);
    for (const int hidden : {IDC_LSYS_TREE_EXCLUDE, IDC_LSYS_TREE_CAPTION})
        if (CWnd* control = GetDlgItem(hidden))
        {
            control->ShowWindow(SW_HIDE);
            control->EnableWindow(FALSE);
        }
    DDX_Text(dx, IDC_LSYS_PROMPT, prompt);
}

PEPage* LSysObjectTreeParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysObjectTreePage(this, parent), IDD_LSYS_OBJECT_TREE_PAGE,
                               parent);
}

void LSysObjectTreeParameterHandler::update_objects()
{
    for (int n = 0;; ++n)
    {
        const GString piece = ChoicePiece(value, n);
        if (!piece.length())
            return;
        G3D_Object* found = FirstLabelled(G3D_Object::Scene(), piece.c_str());
        bool known = !found;
        for (const auto& object : marked)
            known = known || object.get() == found;
        if (!known)
            marked.emplace_back(found);
    }
}

void LSysObjectTreeParameterHandler::update_list()
{
    value = GString();
    int index = 0;
    for (const auto& entry : marked)
    {
        G3D_Object* object = entry.get();
        if (!object)
            continue;
        if (index > 0)
            value += kChoiceSeparator;
        const char* label = object->get_label();
        if (!label || !*label)
        {
            char named[256];
            std::snprintf(named, sizeof named, "%s%d", object->getClassName(), index);
            object->set_label(named);
            label = object->get_label();
        }
        value += label ? label : "";
        ++index;
    }
    if (!value.length())
        value = kNoChoice;
}

void LSysObjectTreeParameterHandler::set_data(PEPage& page)
{
    auto* tree = dynamic_cast<LSysObjectTreePage*>(&page);
    value = GString(scriptheader::Unquoted(value.str()).c_str());
    if (tree)
    {
        tree->prompt = prompt.c_str();
        update_objects();
        G3D_Object_List shown;
        for (const auto& object : marked)
            if (G3D_Object* live = object.get())
                shown.insert(live);
        tree->tree().set_marked_objects(shown);
    }
    GEditorHandler::set_data(page);
}

int LSysObjectTreeParameterHandler::get_data(PEPage& page)
{
    auto* tree = dynamic_cast<LSysObjectTreePage*>(&page);
    if (!tree || !script.get() || !GEditorHandler::get_data(page))
        return 0;
    G3D_Object_List chosen;
    tree->tree().get_marked_objects(chosen);
    marked.clear();
    for (long i = 0; i < chosen.getCount(); ++i)
        marked.emplace_back(chosen.at(i));
    update_list();
    GString quoted;
    if (!QuotedPageText(value, quoted))
        return 0;
    value = quoted;
    set_parameter_value(parameter, value, GString());
    return 1;
}

// ---- pictures ------------------------------------------------------------------------------

void LSysImageFileParameter::parse(const CString& page, int& end, int& start)
{
    const GString parent = field("PARENT=", start, end);
    const GString name = field("PARAMETER=", start, end);
    const GString chosen = field("DEFAULT=", start, end);
    if (!name.length())
        return;
    parent_page = parent;
    page_name = GString(static_cast<const char*>(page));
    value = chosen;
    parameter = name;
}

PEPage* LSysImageFileParameter::get_editor(CWnd* parent)
{
    return ImageLocationPEPage::Make(parent);
}

void LSysImageFileParameter::set_data(PEPage& page)
{
    value = GString(scriptheader::Unquoted(value.str()).c_str());
    if (auto* picture = dynamic_cast<ImageLocationPEPage*>(&page))
        picture->set_filename(value.c_str());
    GEditorHandler::set_data(page);
}

int LSysImageFileParameter::get_data(PEPage& page)
{
    auto* picture = dynamic_cast<ImageLocationPEPage*>(&page);
    if (!picture || !script.get() || !GEditorHandler::get_data(page))
        return 0;
    GString quoted;
    if (!QuotedPageText(picture->get_map_location().get_name(nullptr), quoted))
        return 0;
    value = quoted;
    set_parameter_value(parameter, value, GString());
    return 1;
}
