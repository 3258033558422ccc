// The dialogs that hold a scene tree: GSceneTreeDialog, the child dialog of
// the property dock bar with the main tree filling it, and
// GSelectByNameDialog, the modal dialog in which the user picks scene
// objects by name in a passive tree.
//
// `SceneTreeDialogs.h` holds `GSceneTreeDialog` (dialog 14003, the main tree filling it) and the
// modal `GSelectByNameDialog` (12027 of the scene library).
#pragma once

#include "app/browsers/SceneTreeControl.h"
#include "base/GString.h"
#include "gui/dialogs/GDialog.h"
#include "scene3d/G3D_Group.h"

class GSceneTreeDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GSceneTreeDialog();
    /// The tree goes before the dialog.
    ~GSceneTreeDialog() override;

    /// Creates the dialog as a child of `parent`.
    bool Create(CWnd* parent);
    GMainSceneTreeControl& tree() { return m_tree; }

    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);
    /// Hides the dialog instead of destroying it.
    void OnClose();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fit_tree();

    GMainSceneTreeControl m_tree;
};

class GSelectByNameDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    GSelectByNameDialog(const char* caption, CWnd* parent);
    ~GSelectByNameDialog() override;

    /// The marks the dialog starts with.
    void set_selected_objects(const G3D_Object_List& list);
    /// The dialog's list: after OK the marked objects, else as it was set.
    void get_selected_objects(G3D_Object_List& list);
    GSceneTreeControl& tree() { return m_tree; }

    BOOL OnInitDialog() override;
    void OnSelectAll();
    void OnUnselectAll();
    void OnInvertAll();

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GSceneTreeControl m_tree;
    G3D_Object_List m_selected;
    GString m_caption;
};
