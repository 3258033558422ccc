/*
 * Hosts scene trees in two dialogs. The first mirrors the scene's selection in a tree stretched
 * over its client area, and closing it only hides it. The second works on a private list: data
 * exchange turns the list into marks when the dialog opens and reads the marks back when it is
 * confirmed, so the buttons change marks alone until then.
 */
#include "app/browsers/SceneTreeDialogs.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"

#include "platform/mfc/afxdlg.h"

// ------------------------------------------------------------ GSceneTreeDialog

BEGIN_MESSAGE_MAP(GSceneTreeDialog, GDialog)
ON_WM_SIZE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

GSceneTreeDialog::GSceneTreeDialog() = default;

GSceneTreeDialog::~GSceneTreeDialog()
{
    // The tree's window is destroyed here while m_tree is still a complete object; members are
    // destructed only after this body.
    if (m_tree.GetSafeHwnd())
        m_tree.DestroyWindow();
}

bool GSceneTreeDialog::Create(CWnd* parent)
{
    return GDialog::Create(g_hAppModule, IDD_SCENE_TREE, parent) != 0;
}

void GSceneTreeDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SCENE_TREE, m_tree);
}

BOOL GSceneTreeDialog::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_tree to its control, so every tree call
    // has to follow it. The items must exist before the selection can be marked on them.
    const BOOL result = GDialog::OnInitDialog();
    m_tree.allow_mark(true);
    m_tree.initial_update();
    m_tree.update_selection();
    fit_tree();
    return result;
}

void GSceneTreeDialog::OnSize(UINT type, int cx, int cy)
{
    GDialog::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0)
        fit_tree();
}

void GSceneTreeDialog::OnClose()
{
    ShowWindow(SW_HIDE);
}

void GSceneTreeDialog::fit_tree()
{
    // A size message can arrive before the data exchange has attached the tree; there is nothing
    // to place then.
    if (!m_tree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_tree.MoveWindow(&client);
}

// --------------------------------------------------------- GSelectByNameDialog

BEGIN_MESSAGE_MAP(GSelectByNameDialog, CDialog)
ON_BN_CLICKED(IDC_SELECT_BY_NAME_ALL, OnSelectAll)
ON_BN_CLICKED(IDC_SELECT_BY_NAME_NONE, OnUnselectAll)
ON_BN_CLICKED(IDC_SELECT_BY_NAME_INVERT, OnInvertAll)
END_MESSAGE_MAP()

GSelectByNameDialog::GSelectByNameDialog(const char* caption, CWnd* parent)
    : CDialog(IDD_SELECT_BY_NAME, parent), m_caption(caption ? caption : "")
{
    m_tree.allowPopupMenu(false);
    m_tree.influenceOnScene(false);
}

GSelectByNameDialog::~GSelectByNameDialog() = default;

void GSelectByNameDialog::set_selected_objects(const G3D_Object_List& list)
{
    m_selected = list;
}

void GSelectByNameDialog::get_selected_objects(G3D_Object_List& list)
{
    list = m_selected;
}

void GSelectByNameDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SELECT_BY_NAME_TREE, m_tree);
    // Loading: the tree is filled before the marks are set, since a mark needs an item to sit on.
    if (!dx->m_bSaveAndValidate)
    {
        m_tree.allow_mark(true);
        m_tree.initial_update();
        m_tree.expand_all();
        m_tree.set_marked_objects(m_selected);
    }
    else
    {
        // get_marked_objects appends, so without emptying the list first the initial choice would
        // stay in the result even after its marks were removed.
        m_selected.remove_all();
        m_tree.get_marked_objects(m_selected);
    }
}

BOOL GSelectByNameDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // An empty or null caption keeps the title from the dialog template.
    if (m_caption.length())
        SetWindowText(m_caption.c_str());
    return result;
}

void GSelectByNameDialog::OnSelectAll()
{
    m_tree.mark_all(true);
}

void GSelectByNameDialog::OnUnselectAll()
{
    m_tree.mark_all(false);
}

void GSelectByNameDialog::OnInvertAll()
{
    m_tree.invert_all_marks();
}
