/*
 * Shows a dictionary of classes as a tree under their categories and reads the user's choice back
 * from the marks. DoDataExchange drives both directions: it fills the tree through
 * collect_categories_for, and on saving it rebuilds m_classes from the marked items. Category
 * items are created when first needed, parents before children. The two free functions prepare a
 * dictionary by adding derived classes or removing those of a category.
 */
#include "gui/dialogs/PickClassNamesDialog.h"

#include "gui/GuiModule.h"
#include "gui/GuiResource.h"
#include "gui/NamesMapper.h"

#include <algorithm>
#include <cstring>

PickClassNamesDialog::PickClassNamesDialog(const GClassDictionary& classes, int single_choice,
                                           CWnd* parent)
    : GDialog(g_hGuiModule, unsigned(IDD_GV_PICK_CLASSES), parent), m_classes(classes),
      m_single_choice(single_choice)
{
}

PickClassNamesDialog::~PickClassNamesDialog() = default;

BOOL PickClassNamesDialog::OnInitDialog()
{
    GDialog::OnInitDialog();
    if (m_single_choice == 0)
        m_tree.allow_mark(true);
    // An explicit choice for this tree, so a plain click leaves one item marked whatever the
    // shared default is.
    m_tree.unmark_all_items_on_click(true);
    return TRUE;
}

void PickClassNamesDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GV_CLASS_TREE, m_tree);
    if (!dx->m_bSaveAndValidate)
    {
        for (int i = 0; i < m_classes.getCount(); ++i)
            if (const GMetaClass* meta = m_classes.at(i))
                collect_categories_for(*meta);
        m_tree.expand_all();
        return;
    }
    // Collected apart, because m_classes must remain the offered set while the loop checks against
    // it.
    GClassDictionary chosen;
    for (long i = 0; i < m_items.count(); ++i)
    {
        HTREEITEM item = m_items[i];
        if (!(m_tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED))
            continue;
        auto* meta = reinterpret_cast<const GMetaClass*>(m_tree.GetItemData(item));
        // Category items carry 0 as their data, so marking one chooses no class.
        if (meta && m_classes.contains(meta))
            chosen.insert(meta);
    }
    m_classes = chosen;
}

HTREEITEM PickClassNamesDialog::find_item(const CString& text) const
{
    for (long i = m_items.count() - 1; i >= 0; --i)
        if (m_tree.GetItemText(m_items[i]) == text)
            return m_items[i];
    return nullptr;
}

HTREEITEM PickClassNamesDialog::collect_categories_for(const GMetaClass& meta)
{
    CString label = NamesMapper::user_name_for(meta);
    // A user name equal to the class name counts as having none.
    if (std::strcmp(label, meta.getName()) == 0)
        return nullptr;
    CString category = NamesMapper::category_name_for(meta);
    if (category == NamesMapper::hiddenClassesCategory)
        return nullptr;
    // TVI_ROOT is not null, so a class without a category goes to the top level and no category
    // item is made.
    HTREEITEM parent = category.IsEmpty() ? TVI_ROOT : find_item(category);
    if (!parent)
        parent = collect_categories_for(category);
    HTREEITEM item = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, label, 0, 0, 0, 0,
                                       reinterpret_cast<LPARAM>(&meta), parent, TVI_LAST);
    if (item)
        m_items.append(item);
    return item;
}

HTREEITEM PickClassNamesDialog::collect_categories_for(const CString& category)
{
    std::vector<CString> chain;
    return make_category(category, chain);
}

HTREEITEM PickClassNamesDialog::make_category(const CString& category, std::vector<CString>& chain)
{
    if (category.IsEmpty())
        return TVI_ROOT;
    // The chain holds the categories being made in this descent. If A lies under B and B under A,
    // making A records A, then goes on to B; A is already in the chain, so B is put at the root
    // and A below it.
    chain.push_back(category);
    CString above = NamesMapper::category_name_for(category);
    HTREEITEM parent = TVI_ROOT;
    // A chain of categories that returns to itself is cut: the category
    // seen again stands at the root.
    if (!above.IsEmpty() && std::find(chain.begin(), chain.end(), above) == chain.end())
    {
        // The parent must exist first, since InsertItem needs its handle.
        parent = find_item(above);
        if (!parent)
            parent = make_category(above, chain);
    }
    HTREEITEM item =
        m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, category, 0, 0, 0, 0, 0, parent, TVI_LAST);
    if (item)
        m_items.append(item);
    return item;
}

void CollectAllDescendantsMetaClasses(const GMetaClass& meta, GClassDictionary& classes)
{
    meta.getDerivedClasses(classes, true);
    if (!classes.contains(&meta))
        classes.insert(&meta);
    // Runs backwards, so a removal does not shift the entries still to be checked.
    for (int i = classes.getCount() - 1; i >= 0; --i)
        if (!classes.at(i) || !classes.at(i)->getBuilder())
            classes.removeAt(i);
}

void ExcludeClassesOfCategory(const CString& category, GClassDictionary& classes)
{
    for (int i = classes.getCount() - 1; i >= 0; --i)
    {
        const GMetaClass* meta = classes.at(i);
        if (!meta)
            continue;
        std::vector<CString> seen;
        CString link = NamesMapper::category_name_for(*meta);
        // An empty category removes the class without following its chain.
        bool remove = category.IsEmpty();
        // The chain ends at the first empty category, or where it loops.
        while (!remove && !link.IsEmpty() &&
               std::find(seen.begin(), seen.end(), link) == seen.end())
        {
            if (std::strcmp(link, category) == 0)
                remove = true;
            // Remembering each category passed ends the walk on a loop: with A under B and B under
            // A, the second A is found in seen.
            seen.push_back(link);
            link = NamesMapper::category_name_for(link);
        }
        if (remove)
            classes.removeAt(i);
    }
}
