/*
 * Fills tool bar combo boxes and a colour button from the material editor's document, and one
 * combo box from the object selector's filter list, and writes the user's choices back. CreateCtrl
 * makes the window, registers it with InsertCtrl and shows the present value. OnCmdMsg then turns
 * a notification into a write, followed by UpdateCtrls for the owner's other controls. The
 * controls hold no value of their own: the document is looked up through the editor instance at
 * each use, so a missing editor, document or material shows a default and takes no write.
 */
#include "app/material_editor/MaterialEditorControls.h"

#include "app/AppModule.h"
#include "app/material_editor/MaterialEditor.h"
#include "app/materials/MaterialEditorModel.h"
#include "gui/pickers/GColorPicker.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// PreviewListMECtrlOwner has pure virtual methods and cannot be created, so it gets the abstract
// form of the macro and no action info. Its two derived lists have both.
G_IMPLEMENT_META(ComboBoxCtrlOwner, AbstractCtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(ComboBoxCtrlOwner)
G_IMPLEMENT_META(MaterialSetMECtrlOwner, ComboBoxCtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(MaterialSetMECtrlOwner)
G_IMPLEMENT_ABSTRACT_META(PreviewListMECtrlOwner, ComboBoxCtrlOwner, &g_hAppModule)
G_IMPLEMENT_META(PreviewSampleMECtrlOwner, PreviewListMECtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(PreviewSampleMECtrlOwner)
G_IMPLEMENT_META(PreviewRenderTypeMECtrlOwner, PreviewListMECtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(PreviewRenderTypeMECtrlOwner)
G_IMPLEMENT_META(PreviewBgColorMECtrlOwner, AbstractCtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(PreviewBgColorMECtrlOwner)
G_IMPLEMENT_META(SelectionFilterCtrlOwner, AbstractCtrlOwner, &g_hAppModule)
ACTION_IMPLEMENT_INFO(SelectionFilterCtrlOwner)

namespace
{
// Counts characters without the terminator; a buffer for a label needs one more.
constexpr int kLabelLimit = 255;
constexpr DWORD kEditableComboStyle = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL;
// Without CBS_SORT the rows keep the order in which they are added. The preview lists depend on
// that, because the row number is itself the stored value.
constexpr DWORD kListComboStyle = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL;
// Row i is sample kind i, the number kept in MaterialItem::sample: 3 is "Tree trunk". Moving an
// entry would change the meaning of values already stored.
const char* const kSampleTexts[] = {"Sphere",     "Cube", "3D AirBrush",
                                    "Tree trunk", "Leaf", "Needles"};
// Row i is the value kept in MaterialItem::render_type. The list shows row 2, "Production", when
// there is no current material.
const char* const kRenderTypeTexts[] = {"Draft Preview", "Preview", "Production"};
/// The filter box's dropped list: one row more than the filters.
constexpr int kFilterExtraRows = 1;

// Not cached, because both the editor instance and its document can be replaced while the controls
// live on.
MaterialEditorObject* OwnersDocument()
{
    MaterialEditor* editor = MaterialEditor::Get();
    return editor ? editor->get_me_object() : nullptr;
}

MaterialSetCollection* EditorSets()
{
    MaterialEditorObject* document = OwnersDocument();
    return document ? document->getMaterialSets() : nullptr;
}

// An item without a material counts as no item, so callers need only one null test before they
// read or write preview settings.
MaterialItem* EditorItem()
{
    MaterialEditorObject* document = OwnersDocument();
    MaterialItem* item = document ? document->getCurrentItem() : nullptr;
    return item && item->material ? item : nullptr;
}

/// A control the owner made and registered, or null when it cannot be
/// made: the identifier given, or the owner's next free one.
unsigned ControlId(AbstractCtrlOwner& owner, CWnd* parent, unsigned id)
{
    owner.Flush();
    return id ? id : owner.getNextCtrlID(parent);
}

// Null means that no identifier was free or that the window could not be made. In both cases
// nothing has been registered with the owner.
CComboBox* NewCombo(AbstractCtrlOwner& owner, CWnd* parent, bool large, CPoint at, unsigned id,
                    DWORD style, int droppedHeight)
{
    id = ControlId(owner, parent, id);
    if (id == 0)
        return nullptr;
    const CSize size = owner.getCtrlSize(large);
    auto* combo = new CComboBox;
    // For a drop-down combo box Windows takes the height as that of the box with its list open, so
    // size.cy is not used here. A large set box gets 20 rows * 20 = 400 pixels.
    const CRect rect(at.x, at.y, at.x + size.cx, at.y + droppedHeight);
    if (!combo->Create(style | WS_CHILD, rect, parent, id))
    {
        // A CComboBox made with new does not delete itself, so a failed Create has to be cleaned
        // up here, before the owner learns of the control.
        delete combo;
        return nullptr;
    }
    if (CFont* font = AbstractCtrlOwner::getFont(large))
        combo->SetFont(font);
    owner.InsertCtrl(combo);
    return combo;
}
} // namespace

// ---------------------------------------------------------------- combo boxes

CWnd* ComboBoxCtrlOwner::CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id)
{
    CComboBox* combo =
        NewCombo(*this, parent, large, at, id, getStyle(), kDroppedRows * getCtrlSize(large).cy);
    // ResetCtrl is virtual, so the derived owner fills the box with its own rows as soon as it
    // exists.
    if (combo)
        ResetCtrl(combo);
    return combo;
}

int ComboBoxCtrlOwner::OnCmdMsg(CWnd* control, int code, bool, WPARAM, LPARAM, LRESULT*)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    if (!combo || (code != CBN_SELENDOK && code != CBN_EDITCHANGE))
        return 0;
    // Held while the handler runs, so that a selection the handler sets in this box does not come
    // back as another choice. CBN_EDITCHANGE arrives after the text has changed, so OnEditUpdate
    // reads the new text.
    CtrlOwnerNotifyLocker lock(this, combo);
    if (code == CBN_SELENDOK)
        OnSelendok(combo);
    else
        OnEditUpdate(combo);
    return 1;
}

CSize ComboBoxCtrlOwner::getCtrlSize(bool large)
{
    return large ? CSize(150, 20) : CSize(120, 19);
}

DWORD ComboBoxCtrlOwner::getStyle() const
{
    return kEditableComboStyle;
}

// ---------------------------------------------------------------- material sets

bool MaterialSetMECtrlOwner::isEnable()
{
    MaterialSetCollection* sets = EditorSets();
    return sets && sets->getCount() > 0;
}

void MaterialSetMECtrlOwner::ResetCtrl(CWnd* control)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    if (!combo)
        return;
    CtrlOwnerNotifyLocker lock(this, combo);
    // Drawing is off while the rows are rebuilt, to avoid flicker. Turning it on again does not
    // repaint what was missed, hence the Invalidate at the end.
    combo->SendMessage(WM_SETREDRAW, FALSE, 0);
    combo->ResetContent();
    MaterialSetCollection* sets = EditorSets();
    MaterialSet* current = sets ? sets->getMaterialSet() : nullptr;
    for (long i = 0; sets && i < sets->getCount(); ++i)
    {
        MaterialSet* set = sets->at(i);
        const int at = combo->AddString(set->getLabel().c_str());
        // Each row carries its set's pointer, which the other methods use to find the set. The
        // pointers hold only as long as the sets do, so adding or removing a set calls for a
        // refill, not just UpdateCtrl.
        combo->SetItemDataPtr(at, set);
        if (set == current)
            combo->SetCurSel(at);
    }
    // Taken before the "None" row is added, since that row would make the count 1. "None" gets no
    // set pointer, so OnSelendok ignores it.
    const bool any = combo->GetCount() > 0;
    combo->EnableWindow(any);
    if (!any)
        combo->AddString("None");
    // Reached with "None", or when no row matched the current set. The first row is then
    // displayed, but no set is made current by it.
    if (combo->GetCurSel() < 0)
        combo->SetCurSel(0);
    combo->SendMessage(WM_SETREDRAW, TRUE, 0);
    combo->Invalidate();
}

// Only moves the selection to the current set's row; new labels and new sets appear through
// ResetCtrl. Without a current set the box stays as it is.
void MaterialSetMECtrlOwner::UpdateCtrl(CWnd* control)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    MaterialSetCollection* sets = EditorSets();
    MaterialSet* current = sets ? sets->getMaterialSet() : nullptr;
    if (!combo || !current)
        return;
    CtrlOwnerNotifyLocker lock(this, combo);
    for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemDataPtr(i) == current)
            combo->SetCurSel(i);
}

void MaterialSetMECtrlOwner::OnSelendok(CComboBox* combo)
{
    MaterialEditor* editor = MaterialEditor::Get();
    MaterialSetCollection* sets = EditorSets();
    const int selected = combo->GetCurSel();
    auto* set =
        selected >= 0 ? static_cast<MaterialSet*>(combo->GetItemDataPtr(selected)) : nullptr;
    // GetItemDataPtr answers -1 on failure and null for a row without a set; neither may be used
    // as a set.
    if (editor && sets && set && set != reinterpret_cast<MaterialSet*>(-1))
    {
        // Read before the switch, as the command needs both ends. Going from set 0 to set 2
        // records previous index 0 and index 2.
        const int previous = sets->getMaterialSetIndex();
        sets->setMaterialSet(set);
        editor->ResetMaterialList();
        editor->ResetPropertiesTree();
        auto* step = new SelectMECommand(false);
        step->set_prev_index(previous);
        step->set_index(sets->getMaterialSetIndex());
        step->Do();
    }
    UpdateCtrls(combo, false);
}

void MaterialSetMECtrlOwner::OnEditUpdate(CComboBox* combo)
{
    MaterialSetCollection* sets = EditorSets();
    MaterialSet* current = sets ? sets->getMaterialSet() : nullptr;
    char text[kLabelLimit + 1] = {};
    // The size passed includes the terminator, so at most 255 characters are read and a longer
    // text is cut.
    combo->GetWindowText(text, kLabelLimit + 1);
    // An empty text never becomes a label, and a change while the list is open is not taken as
    // typing. An unchanged label stops here too, which spares a needless refill.
    if (!current || !*text || combo->GetDroppedState() || current->getLabel() == text)
        return;
    // The current set cannot match here, its label having just been found different. With sets
    // "Bark" (current) and "Leaf", typing "Leaf" over "Bark" renames the set to "L", "Le" and
    // "Lea"; the last letter is refused and the label stays "Lea".
    for (long i = 0; i < sets->getCount(); ++i)
        if (sets->at(i)->getLabel() == text)
            return;
    current->setLabel(GString(text));
    // Refilling the box replaces its edit text and loses the caret, so the caret is saved first
    // and put back afterwards. GetEditSel packs the start in the low word and the end in the high
    // word.
    const DWORD caret = combo->GetEditSel();
    UpdateCtrls(nullptr, true);
    combo->SetEditSel(LOWORD(caret), HIWORD(caret));
}

// ---------------------------------------------------------------- preview lists

bool PreviewListMECtrlOwner::isEnable()
{
    return EditorItem() != nullptr;
}

DWORD PreviewListMECtrlOwner::getStyle() const
{
    return kListComboStyle;
}

CSize PreviewListMECtrlOwner::getCtrlSize(bool large)
{
    return large ? CSize(120, 20) : CSize(90, 19);
}

void PreviewListMECtrlOwner::ResetCtrl(CWnd* control)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    if (!combo)
        return;
    {
        CtrlOwnerNotifyLocker lock(this, combo);
        combo->ResetContent();
        int count = 0;
        const char* const* texts = entries(count);
        for (int i = 0; i < count; ++i)
            combo->AddString(texts[i]);
    }
    // Outside the block above, so the filling lock is released before UpdateCtrl takes its own.
    UpdateCtrl(combo);
}

void PreviewListMECtrlOwner::UpdateCtrl(CWnd* control)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    if (!combo)
        return;
    CtrlOwnerNotifyLocker lock(this, combo);
    MaterialItem* item = EditorItem();
    // A null second argument makes value() a plain read.
    combo->SetCurSel(item ? value(*item, nullptr) : fallback());
}

void PreviewListMECtrlOwner::OnSelendok(CComboBox* combo)
{
    MaterialItem* item = EditorItem();
    const int selected = combo->GetCurSel();
    if (!item || selected < 0)
        return;
    // The value must be in the item before anything else runs, because the other controls,
    // chosen() and the icon all work from it. UpdateCurrentMap(false) leaves it to the auto-update
    // setting whether the icon is rendered.
    value(*item, &selected);
    UpdateCtrls(combo, false);
    chosen();
    if (MaterialEditor* editor = MaterialEditor::Get())
        editor->UpdateCurrentMap(false);
}

const char* const* PreviewSampleMECtrlOwner::entries(int& count) const
{
    count = int(std::size(kSampleTexts));
    return kSampleTexts;
}

int PreviewSampleMECtrlOwner::value(MaterialItem& item, const int* set) const
{
    if (set)
        item.sample = *set;
    return item.sample;
}

// Runs after the new sample is stored and before the icon is rendered. The render type list has no
// such step and keeps the empty default.
void PreviewSampleMECtrlOwner::chosen()
{
    if (MaterialEditor* editor = MaterialEditor::Get())
        editor->ResetCurrentObject();
}

const char* const* PreviewRenderTypeMECtrlOwner::entries(int& count) const
{
    count = int(std::size(kRenderTypeTexts));
    return kRenderTypeTexts;
}

int PreviewRenderTypeMECtrlOwner::value(MaterialItem& item, const int* set) const
{
    if (set)
        item.render_type = *set;
    return item.render_type;
}

// ---------------------------------------------------------------- background colour

bool PreviewBgColorMECtrlOwner::isEnable()
{
    return EditorItem() != nullptr;
}

CWnd* PreviewBgColorMECtrlOwner::CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id)
{
    id = ControlId(*this, parent, id);
    if (id == 0)
        return nullptr;
    const CSize size = getCtrlSize(large);
    auto* button = new GColorButton;
    if (!button->Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                        CRect(at.x, at.y, at.x + size.cx, at.y + size.cy), parent, id))
    {
        delete button;
        return nullptr;
    }
    InsertCtrl(button);
    UpdateCtrl(button);
    return button;
}

void PreviewBgColorMECtrlOwner::UpdateCtrl(CWnd* control)
{
    auto* button = dynamic_cast<GColorButton*>(control);
    if (!button)
        return;
    CtrlOwnerNotifyLocker lock(this, button);
    MaterialItem* item = EditorItem();
    button->set_color(item ? item->background : RGB_Color(0, 0, 0));
}

// One colour choice passes through here twice: the click finds no changed colour and is handed to
// the button, and the confirmed colour then arrives as a second BN_CLICKED that is written to the
// item.
int PreviewBgColorMECtrlOwner::OnCmdMsg(CWnd* control, int code, bool, WPARAM wparam, LPARAM lparam,
                                        LRESULT* result)
{
    auto* button = dynamic_cast<GColorButton*>(control);
    if (!button || code != BN_CLICKED)
        return 0;
    if (!button->color_changed())
    {
        // The button runs the chooser; a confirmed colour comes back here.
        button->OnChildNotify(WM_COMMAND, wparam, lparam, result);
        return 1;
    }
    MaterialItem* item = EditorItem();
    // Still answers 1: the click was this control's own, even though there is no material to take
    // the colour.
    if (!item)
        return 1;
    item->background = button->get_color();
    UpdateCtrls(button, false);
    if (MaterialEditor* editor = MaterialEditor::Get())
        editor->UpdateCurrentMap(false);
    return 1;
}

CSize PreviewBgColorMECtrlOwner::getCtrlSize(bool large)
{
    return large ? CSize(40, 20) : CSize(40, 19);
}

// ---------------------------------------------------------------- selection filter

CWnd* SelectionFilterCtrlOwner::CreateCtrl(CWnd* parent, bool large, CPoint at, unsigned id)
{
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    if (!filters)
        return nullptr;
    // The row count sets the height of the open list: 8 filters in a large box give (8 + 1) * 20 =
    // 180 pixels.
    const int rows = int(filters->getCount()) + kFilterExtraRows;
    CComboBox* combo =
        NewCombo(*this, parent, large, at, id, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                 rows * getCtrlSize(large).cy);
    if (!combo)
        return nullptr;
    {
        CtrlOwnerNotifyLocker lock(this, combo);
        for (long i = 0; i < filters->getCount(); ++i)
            combo->AddString(filters->at(i)->get_name().c_str());
    }
    UpdateCtrl(combo);
    return combo;
}

void SelectionFilterCtrlOwner::UpdateCtrl(CWnd* control)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    if (!combo || !filters)
        return;
    CtrlOwnerNotifyLocker lock(this, combo);
    // A negative active filter is shown as the first row, since a negative index would leave the
    // box blank. Row i stands for filter i, as in OnCmdMsg.
    combo->SetCurSel(int(std::max(0L, filters->GetActiveFilter())));
}

int SelectionFilterCtrlOwner::OnCmdMsg(CWnd* control, int code, bool, WPARAM, LPARAM, LRESULT*)
{
    auto* combo = dynamic_cast<CComboBox*>(control);
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    // Without a selected row there is no filter index to pass on, so the message is left
    // unhandled.
    if (code != CBN_SELENDOK || !combo || combo->GetCurSel() < 0)
        return 0;
    if (filters)
        filters->SetActiveFilter(long(combo->GetCurSel()));
    UpdateCtrls(control, false);
    return 1;
}

CSize SelectionFilterCtrlOwner::getCtrlSize(bool large)
{
    return large ? CSize(130, 20) : CSize(100, 19);
}
