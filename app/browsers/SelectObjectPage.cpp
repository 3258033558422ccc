/*
 * Provides an editor page for choosing scene objects and static helpers through which handlers
 * exchange the list and the switch with it. The helpers take a general page and check its type
 * first, so another kind of page is left alone or yields 0 or false. List calls also need the
 * tree's window, while the switch is held in plain fields.
 */
#include "app/browsers/SelectObjectPage.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "platform/mfc/afxdlg.h"

CPESelectObjectDialog::CPESelectObjectDialog(CWnd* parent) : PEPage(IDD_SELECT_OBJECT, parent) {}

CPESelectObjectDialog::~CPESelectObjectDialog() = default;

void CPESelectObjectDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_SELECT_OBJECT_EXCLUDE, exclude_hidden);
    DDX_Control(dx, IDC_SELECT_OBJECT_CAPTION, m_caption);
    DDX_Control(dx, IDC_SELECT_OBJECT_EXCLUDE, m_exclude);
    // Exactly one of the two controls is visible, depending on exclude_offered.
    m_caption.ShowWindow(exclude_offered ? SW_HIDE : SW_SHOW);
    m_exclude.ShowWindow(exclude_offered ? SW_SHOW : SW_HIDE);
}

BOOL CPESelectObjectDialog::OnInitDialog()
{
    PEPage::OnInitDialog();
    // The tree is attached here and not in the data exchange, so it has no window until the base
    // initialisation is done.
    m_tree.SubclassDlgItem(IDC_SELECT_OBJECT_TREE, this);
    m_tree.influenceOnScene(false);
    m_tree.allowPopupMenu(false);
    m_tree.allow_mark(true);
    m_tree.initial_update();
    m_tree.expand_all();
    return TRUE;
}

G_IMPLEMENT_ABSTRACT_META(GSelectObjectHandler, GEditorHandler, &::g_hAppModule)

PEPage* GSelectObjectHandler::get_editor(CWnd* parent)
{
    auto* page = new CPESelectObjectDialog(parent);
    if (!page->Create(g_hAppModule, IDD_SELECT_OBJECT, parent))
    {
        // A page whose window could not be created is freed here; the caller gets a usable page or
        // null.
        delete page;
        return nullptr;
    }
    return page;
}

unsigned GSelectObjectHandler::get_menu_idr()
{
    return IDR_PE_COPY_PASTE_MENU;
}

namespace
{
CPESelectObjectDialog* SelectObjectPageOf(PEPage* page)
{
    return dynamic_cast<CPESelectObjectDialog*>(page);
}
} // namespace

void GSelectObjectHandler::set_list(PEPage* page, const G3D_Object_List& list)
{
    // change_marked_objects also prepares a command if none is pending, so the user's first click
    // after loading {A} can be undone to {A}.
    if (CPESelectObjectDialog* p = SelectObjectPageOf(page); p && p->tree().GetSafeHwnd())
        p->tree().change_marked_objects(list);
}

int GSelectObjectHandler::get_list(PEPage* page, G3D_Object_List& list)
{
    CPESelectObjectDialog* p = SelectObjectPageOf(page);
    if (!p || !p->tree().GetSafeHwnd())
        return 0;
    // The marks are appended, so a caller wanting only them passes an empty list.
    p->tree().get_marked_objects(list);
    return 1;
}

void GSelectObjectHandler::set_exclude_hidden_object(PEPage* page, bool on)
{
    if (CPESelectObjectDialog* p = SelectObjectPageOf(page))
    {
        // Only the fields change; the controls follow at the next data exchange towards the page.
        p->exclude_offered = true;
        p->exclude_hidden = on ? 1 : 0;
    }
}

bool GSelectObjectHandler::get_exclude_hidden_object(PEPage* page)
{
    CPESelectObjectDialog* p = SelectObjectPageOf(page);
    return p && p->exclude_hidden != 0;
}
