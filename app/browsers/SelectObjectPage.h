// The page on which an object chooses the scene objects it keeps a list of
// (the objects a light excludes, for one): the scene as a passive tree whose
// marks are the list, every change of them undoable, and an optional
// "Exclude Hidden Objects" switch in place of the caption.
#pragma once

#include "app/browsers/SceneTreeCtrl.h"
#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

class CPESelectObjectDialog : public PEPage
{
public:
    explicit CPESelectObjectDialog(CWnd* parent);
    ~CPESelectObjectDialog() override;

    BOOL OnInitDialog() override;
    GSceneTreeCtrl& tree() { return m_tree; }

    /// The switch's value; whether it is offered instead of the caption.
    int exclude_hidden = 0;
    bool exclude_offered = false;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GCheckBoxCtrl m_exclude;
    CStatic m_caption;
    GSceneTreeCtrl m_tree;
};

/// The handler base of objects that keep a list of scene objects; derived
/// handlers copy the list through the helpers.
class GSelectObjectHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Copy and Paste.
    unsigned get_menu_idr() override;

    /// Marks exactly the listed objects in the page's tree.
    static void set_list(PEPage* page, const G3D_Object_List& list);
    /// 1 and the marked objects; 0 without the page.
    static int get_list(PEPage* page, G3D_Object_List& list);
    /// Offers the switch with the value.
    static void set_exclude_hidden_object(PEPage* page, bool on);
    /// The switch's value; false without the page.
    static bool get_exclude_hidden_object(PEPage* page);

    G_DECLARE_META()
};
