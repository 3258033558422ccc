// The class picker: a set of classes shown as a tree of their categories
// under their user names (from the plug-in name tables); after "OK" the
// dialog's dictionary holds the classes the user marked. Classes without a
// user name and classes of the hidden category are not offered.
//
// `gui/dialogs/PickClassNamesDialog.h`, `gui/dialogs/GCommonDialogs.h`, templates and strings in
// `gui/gui.rc`. The class picker (template 10010) shows a class dictionary as a `GTreeCtrl`: each
// class under its user name below its category item, categories below their own categories
// (`NamesMapper`), made on first use and found again by text; classes without a user name or in
// "HIDDEN" stay out, and a chain of categories that returns to itself is cut at the category seen
// again. After "OK" the dialog's dictionary holds the classes of the marked items, in the order
// offered.
#pragma once

#include "base/GRTTIObject.h"
#include "base/TGVector.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GTreeCtrl.h"

class PickClassNamesDialog : public GDialog
{
public:
    /// single_choice 0 lets the user mark several classes.
    PickClassNamesDialog(const GClassDictionary& classes, int single_choice, CWnd* parent);
    ~PickClassNamesDialog() override;

    /// The classes offered; after OK the classes chosen, in the dialog's order.
    GClassDictionary m_classes;
    int m_single_choice;
    GTreeCtrl m_tree;

    /// Adds a class item under its category; null when the class is not shown.
    HTREEITEM collect_categories_for(const GMetaClass& meta);
    /// The item of a category, made with its parent categories when missing;
    /// TVI_ROOT for the empty category.
    HTREEITEM collect_categories_for(const CString& category);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    HTREEITEM find_item(const CString& text) const;
    HTREEITEM make_category(const CString& category, std::vector<CString>& chain);

    TGVector<HTREEITEM> m_items{4};
};

/// Adds every buildable class derived from meta (at any depth) and meta
/// itself; classes without a builder leave the dictionary, also those that
/// were in it before.
void CollectAllDescendantsMetaClasses(const GMetaClass& meta, GClassDictionary& classes);
/// Removes every class whose category, or a category above it, is
/// `category`; an empty category removes every class.
void ExcludeClassesOfCategory(const CString& category, GClassDictionary& classes);
