/*
 * Shows the tree of handlers built for one object, with the property page of the current handler
 * below it, and routes menu, key and tool-bar commands to that handler. A new object is noted
 * first and worked by message: the old tree is dropped, handlers and tree items are built, a node
 * is chosen and its page filled. Tree items carry plain handler pointers, so the items must go
 * before the handlers. Live editors stand in one shared list, through which commands refresh them.
 * The clipboard page is shared as well, while copied keys and restore data belong to one editor.
 */
#include "app/editor/PropertiesEditor.h"

#include "animation/GAnimatableParameter.h"
#include "animation/GAnimationTrack.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/CommandRefresh.h"
#include "app/commands/UndoCommands.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEExtensions.h"
#include "app/editor/PEPage.h"
#include "app/editor/PageCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "gui/toolbars/GToolBar.h"
#include "gui/toolbars/GToolBarLoader.h"
#include "platform/commctrl.h"
#include "platform/controls.h"
#include "platform/gdi_draw.h"
#include "platform/mfc/afxgdi.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Holds plain pointers: the constructor enters an editor and the destructor takes it out before
// anything else is torn down.
std::vector<PropertiesEditor*>& Editors()
{
    static std::vector<PropertiesEditor*> editors;
    return editors;
}

// A visitor for the walk through the handlers: true goes on, false stops at the handler looked
// for, which the walk then hands back. EditsNot does the same for the edited object.
bool IsNot(GEditorHandler& handler, void* wanted)
{
    return &handler != wanted;
}

bool EditsNot(GEditorHandler& handler, void* object)
{
    return handler.get_object() != object;
}

PropertiesEditor*& MainEditor()
{
    static PropertiesEditor* main = nullptr;
    return main;
}

/// Commands refresh every live editor by their masks.
class EditorsRefresh : public CommandRefreshTarget
{
public:
    bool refresh(unsigned long mask, AbstractCommand* command) override
    {
        // A copy of the list, so that an editor opened during an update does not invalidate the
        // loop.
        const std::vector<PropertiesEditor*> editors = Editors();
        for (PropertiesEditor* editor : editors)
            editor->updateByCommand(mask, command);
        return !editors.empty();
    }

    // Asks the root handler of each editor that shows the object; the result tells whether there
    // was one to ask.
    bool refresh_subtrees_of(const void* object) override
    {
        bool any = false;
        for (PropertiesEditor* editor :
             PropertiesEditor::GetFor(static_cast<const GObject*>(object)))
            if (GEditorHandler* root = editor->get_root_handler())
            {
                root->delayed_refresh_subtree();
                any = true;
            }
        return any;
    }
};

void RegisterRefresh()
{
    static EditorsRefresh target;
    // Each constructor comes here, but the target is entered only when it is not the registered
    // one already.
    if (CommandRefresh::Get(CommandRefresh::PropertiesEditor) != &target)
        CommandRefresh::Register(CommandRefresh::PropertiesEditor, &target);
}

/// Removes the queued copies of a private message of the window.
void DropQueued(HWND window, UINT message)
{
    MSG msg;
    // The window test comes first because PeekMessage with a null window would take the messages
    // of all windows of the thread.
    while (window && ::PeekMessage(&msg, window, message, message, PM_REMOVE))
    {
    }
}
} // namespace

namespace
{
/// The editor clipboard, shared by all editors.
struct Clipboard
{
    // Class and object of the copied node. After a paste has given the page away, they serve to
    // build and fill the next one.
    const GMetaClass* handlerClass = nullptr;
    GPointer object;
    // Null when nothing is copied or when the copied node was a moving handler; both make
    // CanPastePage answer 0.
    std::unique_ptr<PEPage> page;
    Matrix3D matrix;
};

Clipboard& TheClipboard()
{
    // Never destroyed: its pages would outlive the windowing at exit.
    static Clipboard* clipboard = new Clipboard;
    return *clipboard;
}

/// Whether two pages are of one kind: type, run-time class, message map.
bool SameKind(const PEPage& a, const PEPage& b)
{
    // A page class without a run-time class or message map of its own answers with its base's, so
    // neither alone tells two pages apart; all three must agree.
    return &a.getTypeInfo_() == &b.getTypeInfo_() && a.GetRuntimeClass() == b.GetRuntimeClass() &&
           a.GetMessageMap() == b.GetMessageMap();
}

/// A page of the handler without parent, filled from its object.
PEPage* FilledPage(GEditorHandler& handler)
{
    // The holder is a hidden window, so the page never appears in a pane. The caller owns the
    // page; null means the handler has none.
    PEPage* page = handler.get_editor(&PropertiesEditor::PageHolder());
    if (page)
        handler.set_data(*page);
    return page;
}

/// The context of the editor's short cuts.
constexpr int kShortcutContext = 3;
/// The MFC command-help message.
constexpr UINT kCommandHelp = 0x365;
/// Gaps of the layout: under the caption bar, above the page tool bar.
constexpr int kGapUnderCaption = 1;
constexpr int kGapAboveToolbar = 2;
constexpr UINT kFirstRoutedCommand = 0x8000;
constexpr UINT kLastRoutedCommand = 0xEFFF;
} // namespace

CTrackAndType::CTrackAndType() = default;
CTrackAndType::CTrackAndType(CTrackAndType&&) noexcept = default;
CTrackAndType& CTrackAndType::operator=(CTrackAndType&&) noexcept = default;
CTrackAndType::~CTrackAndType() = default;

BEGIN_MESSAGE_MAP(PETreeCtrl, CTreeCtrl)
ON_WM_KEYDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

namespace
{
/// Where the keyboard opens the node menu: the tree's corner plus this.
constexpr int kKeyboardMenuOffset = 5;
} // namespace

void PETreeCtrl::show_node_menu(CPoint screen)
{
    // The item data is the handler that insert_handler stored. The editor, not the tree, owns the
    // popup, so the chosen command arrives at the editor, which offers it to its current handler.
    CWnd* editor = GetParent();
    if (!editor)
        return;
    HTREEITEM item = GetSelectedItem();
    auto* handler = item ? reinterpret_cast<GEditorHandler*>(GetItemData(item)) : nullptr;
    CMenu menu;
    GEditorHandler fallback; // without a node: the base's menu 14026
    (handler ? handler : &fallback)->load_menu(menu);
    if (!menu.GetSafeHmenu())
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, editor);
}

void PETreeCtrl::PreSubclassWindow()
{
    // Registering as a drop target needs a window handle. The tree gets its own when DDX_Control
    // attaches the dialog's control, which passes through here.
    CTreeCtrl::PreSubclassWindow();
    Register(this);
}

void PETreeCtrl::OnBeginDrag(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    // The dragged item comes from the notice and not from the selection, since a drag can begin on
    // a node that is not selected.
    auto* tree = reinterpret_cast<NMTREEVIEW*>(notice);
    HTREEITEM item = tree->itemNew.hItem;
    if (auto* handler = item ? reinterpret_cast<GEditorHandler*>(GetItemData(item)) : nullptr)
    {
        // Names this tree as the sender, by which OnDragOver refuses a drop back onto the same
        // tree.
        GMover mover(this);
        handler->catchdrag(mover);
    }
}

DROPEFFECT PETreeCtrl::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT PETreeCtrl::OnDragOver(COleDataObject* data, DWORD, CPoint point)
{
    GMover* mover = GMover::GetMover(data);
    HTREEITEM item = HitTest(point);
    // Over empty space the first top-level item stands in, so a drop there is offered to that
    // node. An empty tree gives no handler and the drop is refused.
    if (!item)
        item = GetNextItem(nullptr, TVGN_ROOT);
    auto* handler = item ? reinterpret_cast<GEditorHandler*>(GetItemData(item)) : nullptr;
    GEditorHandler* target = nullptr;
    if (mover && mover->get_sender() != this && handler)
    {
        DraggedObjectsIterator dragged(data);
        // The answer may be another handler than the one under the pointer; highlight and drop go
        // to the handler answered.
        target = handler->candrop(dragged);
    }
    // A handler without a tree item, such as a root that has children, cannot be highlighted and
    // is not taken as a target.
    if (target && !target->get_tree_item())
        target = nullptr;
    m_dropTarget = target;
    SelectDropTarget(target ? target->get_tree_item() : nullptr);
    return target ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void PETreeCtrl::OnDragLeave()
{
    m_dropTarget = nullptr;
    SelectDropTarget(nullptr);
}

BOOL PETreeCtrl::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    // Read before the member is cleared. The highlight is removed before the drop is worked,
    // because catchdrop may change the tree.
    GEditorHandler* target = m_dropTarget.get();
    GMover* mover = GMover::GetMover(data);
    m_dropTarget = nullptr;
    SelectDropTarget(nullptr);
    if (!target || !mover)
        return FALSE;
    auto* editor = dynamic_cast<PropertiesEditor*>(GetParent());
    // The editor's undo buffer is the current one only while the drop is worked, so the steps it
    // makes go there; afterwards the former buffer is put back.
    UndoBuffer* before = UndoBuffer::Set(editor ? editor->getUndoBuffer() : UndoBuffer::Get());
    target->catchdrop(mover);
    UndoBuffer::Set(before);
    return TRUE;
}

void PETreeCtrl::OnContextMenu(CWnd*, CPoint point)
{
    // A menu asked for by the keyboard comes with the point (-1, -1). It opens inside the tree's
    // corner instead: a tree at (100, 200) gives (105, 205).
    if (point.x == -1 && point.y == -1)
    {
        CRect r;
        GetWindowRect(&r);
        point = CPoint(r.left + kKeyboardMenuOffset, r.top + kKeyboardMenuOffset);
    }
    show_node_menu(point);
}

void PETreeCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM item = HitTest(point, &where);
    // Selects the clicked node first, because the menu that follows is loaded for the selected
    // item. A click on the indent or right of the label leaves the selection as it is.
    if (item && (where & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)))
        SelectItem(item);
    CTreeCtrl::OnRButtonDown(flags, point);
}

void PETreeCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Both keys become commands of the parent and go no further. They arrive here because the
    // editor's PreTranslateMessage keeps them from the short cuts.
    if ((key == VK_DELETE || key == VK_INSERT) && GetParent())
    {
        GetParent()->SendMessage(WM_COMMAND, key == VK_DELETE ? ID_PE_DELETE : ID_PE_ADD, 0);
        return;
    }
    CTreeCtrl::OnKeyDown(key, repeat, flags);
}

G_IMPLEMENT_RTTI2(PropertiesEditor, GDialog, GObject)

BEGIN_MESSAGE_MAP(PropertiesEditor, GDialog)
ON_MESSAGE(PropertiesEditor::kQueuedRefreshesMessage, OnWorkQueuedRefreshes)
ON_MESSAGE(PropertiesEditor::kUpdatePageMessage, OnNeedUpdatePage)
ON_MESSAGE(PropertiesEditor::kSetNewObjectMessage, OnSetNewObject)
ON_MESSAGE(PropertiesEditor::kApplyAllowedMessage, OnCanDoApply)
ON_MESSAGE(PropertiesEditor::kDetermineEditingStateMessage, OnDetermineEditingState)
ON_NOTIFY(TVN_SELCHANGED, IDC_PE_TREE, OnSelchangedTree)
ON_COMMAND(ID_PE_TURN_OFF, OnPeTurnoff)
ON_COMMAND(ID_PE_COPY, OnPeCopy)
ON_UPDATE_COMMAND_UI(ID_PE_COPY, OnUpdateApply)
ON_COMMAND(ID_PE_PASTE, OnPePaste)
ON_UPDATE_COMMAND_UI(ID_PE_PASTE, OnUpdatePePaste)
ON_COMMAND(ID_PE_PASTE_WITH_TRACKS, OnPePastetrack)
ON_UPDATE_COMMAND_UI(ID_PE_PASTE_WITH_TRACKS, OnUpdatePePastetrack)
ON_COMMAND(ID_PE_RESTORE, OnRestore)
ON_COMMAND(ID_PE_PAGE_HELP, OnPeHelp)
ON_UPDATE_COMMAND_UI(ID_PE_PAGE_HELP, OnUpdatePeHelp)
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
ON_WM_MENUSELECT()
ON_WM_EXITMENULOOP()
END_MESSAGE_MAP()

PropertiesEditor::PropertiesEditor() : PropertiesEditor(IDD_PROPERTIES_EDITOR) {}

PropertiesEditor::PropertiesEditor(unsigned dialogTemplate) : m_dialog(dialogTemplate)
{
    // The first editor made becomes the main one and stays so until set_editor names another or it
    // is destroyed.
    Editors().push_back(this);
    if (!MainEditor())
        MainEditor() = this;
    RegisterRefresh();
    make_extensions();
}

void PropertiesEditor::make_extensions()
{
    // Builds one extension for each class found below PE_Extension in the run-time type data, so a
    // new kind joins without a change here.
    GClassDictionary kinds;
    PE_Extension::gMetaClass_.getDerivedClasses(kinds, true);
    for (int i = 0; i < kinds.getCount(); ++i)
    {
        GRTTIObject* built = kinds.at(i)->buildObject();
        auto* extension = dynamic_cast<PE_Extension*>(built);
        if (!extension)
        {
            // Reached when a class builds nothing or something that is no extension; deleting null
            // does nothing.
            delete built;
            continue;
        }
        // The list owns the extension before it is told of the editor, so it is freed with the
        // others.
        m_extensions.emplace_back(extension);
        extension->attached_to_property_editor(this);
    }
}

void PropertiesEditor::drop_extensions()
{
    m_extensions.clear();
}

PropertiesEditor::~PropertiesEditor()
{
    // Leaving the list comes first: neither a command's refresh nor a search by object may find an
    // editor that is being taken apart.
    std::vector<PropertiesEditor*>& editors = Editors();
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    if (MainEditor() == this)
        MainEditor() = nullptr;
    m_extensions.clear(); // no call-back reaches a dying editor
    // The page goes before the handlers, since it was given the current one.
    set_current(nullptr, nullptr);
    delete m_root;
    m_root = nullptr;
}

bool PropertiesEditor::CreateEditorWindow(CWnd* parent)
{
    return Create(g_hAppModule, m_dialog, parent) != 0;
}

void PropertiesEditor::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    // Attaching the control may happen only once, and DoDataExchange runs again at each later data
    // exchange.
    if (!m_tree.m_hWnd)
        DDX_Control(dx, IDC_PE_TREE, m_tree);
}

BOOL PropertiesEditor::OnInitDialog()
{
    GDialog::OnInitDialog();
    if (CWnd* area = GetDlgItem(IDC_PE_PAGE_AREA))
    {
        // The control in the template only marks the place of the pages. Its rectangle is kept in
        // client coordinates, its height separately as the least height layout gives to a page,
        // and the control itself goes so that it does not cover them.
        area->GetWindowRect(&m_pageArea);
        ScreenToClient(&m_pageArea);
        m_pageAreaHeight = m_pageArea.Height();
        area->DestroyWindow();
    }
    m_pageBar = std::make_unique<GToolBarCtrl>();
    if (m_pageBar->Create(this, IDC_PE_TOOLBAR))
    {
        m_pageBar->SentMessagesTo(this);
        m_pageBar->DisableButtonWhenNoHandler(TRUE);
        (*m_pageBar)->LoadToolBar(g_hAppModule, GString("PEPageToolbar"), IDR_PE_PAGE_TOOLBAR);
    }
    else
        m_pageBar.reset();
    // Called directly, so that a dialog opened during a rendering starts with editing off.
    OnDetermineEditingState();
    CRect client;
    GetClientRect(&client);
    layout(client.Width(), client.Height());
    return TRUE;
}

// The height the pane needs without any tree, or 0 while window, bar or page area is missing. With
// the bar's top at 150, the area's top at 180, an area height of 200 and a caption of 20 it is 180
// + 200 - 150 + 1 + 20 = 251.
int PropertiesEditor::get_height_withoutree()
{
    CWnd* caption = GetSafeHwnd() ? GetDlgItem(IDC_PE_CAPTION) : nullptr;
    if (!GetSafeHwnd() || !m_pageBar || !m_pageBar->GetSafeHwnd() || m_pageArea.IsRectEmpty())
        return 0;
    CRect bar;
    m_pageBar->GetWindowRect(&bar);
    ScreenToClient(&bar);
    // Measured with the area's own height, whatever page it shows.
    int height = (m_pageAreaHeight > 0 ? m_pageArea.top + m_pageAreaHeight : m_pageArea.bottom) -
                 bar.top + 1;
    if (caption)
    {
        CRect r;
        caption->GetWindowRect(&r);
        height += r.Height();
    }
    else
        height += 2;
    return height;
}

void PropertiesEditor::OnSize(UINT type, int cx, int cy)
{
    GDialog::OnSize(type, cx, cy);
    layout(cx, cy);
}

// Stacks caption, tree, tool bar and page from top to bottom; the page sits at the bottom and the
// tree gets what is left. With cy 500, a page of 200, a bar of 30 and a caption of 20, pageTop is
// 300, barTop 270, treeTop 21 and treeHeight 270 - 2 - 21 = 247.
void PropertiesEditor::layout(int cx, int cy)
{
    CWnd* caption = GetDlgItem(IDC_PE_CAPTION);
    // A size message can come while the dialog is still being made, before its controls and the
    // page area are known.
    if (!caption || !m_tree.GetSafeHwnd() || m_pageArea.IsRectEmpty())
        return;
    CRect captionRect;
    caption->GetWindowRect(&captionRect);
    const int captionHeight = captionRect.Height();
    int barHeight = 0;
    if (m_pageBar && m_pageBar->GetSafeHwnd())
    {
        CRect bar;
        m_pageBar->GetWindowRect(&bar);
        barHeight = bar.Height();
    }
    // A page taller than the area takes the room it needs from the tree,
    // so that nothing of it is cut at the pane's bottom.
    int pageHeight = m_pageAreaHeight > 0 ? m_pageAreaHeight : m_pageArea.Height();
    if (m_page && m_page->GetSafeHwnd())
    {
        CRect page;
        m_page->GetWindowRect(&page);
        pageHeight = std::max(pageHeight, page.Height());
    }
    int pageTop = cy - pageHeight;
    int barTop = pageTop - barHeight;
    int treeTop = captionHeight + kGapUnderCaption;
    int treeHeight = barTop - kGapAboveToolbar - treeTop;
    if (treeHeight < 0)
    {
        // Too low for the tree: the page may be cut at the bottom instead.
        treeHeight = 0;
        // Bar and page now hang from the caption and no longer from the bottom: with a caption of
        // 20 and a bar of 30, barTop is 22 and pageTop 52 whatever cy is.
        barTop = captionHeight + kGapAboveToolbar;
        pageTop = barTop + barHeight;
    }
    // The platform has no deferred moves: the four windows move in turn.
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOACTIVATE;
    caption->SetWindowPos(nullptr, 0, 0, cx, captionHeight, kPlace);
    m_tree.SetWindowPos(nullptr, 0, treeTop, cx, treeHeight, kPlace);
    if (m_pageBar && m_pageBar->GetSafeHwnd())
        m_pageBar->SetWindowPos(nullptr, 0, barTop, cx, barHeight, kPlace);
    if (m_page && m_page->GetSafeHwnd())
        m_page->SetWindowPos(nullptr, m_pageArea.left, pageTop, 0, 0, kPlace | SWP_NOSIZE);
    // Kept for show_page_of, which puts the next page at this corner. The area may now be taller
    // than in the template, which is why the template's height has a member of its own.
    m_pageArea.top = pageTop;
    m_pageArea.bottom = pageTop + pageHeight;
}

HBRUSH PropertiesEditor::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // The caption bar: white on the colour of active captions.
    if (wnd && wnd->GetDlgCtrlID() == IDC_PE_CAPTION)
    {
        // Made once and kept: the system does not delete the brush returned here, so one made at
        // each call would pile up.
        static HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_ACTIVECAPTION));
        dc->SetTextColor(RGB(255, 255, 255));
        dc->SetBkColor(::GetSysColor(COLOR_ACTIVECAPTION));
        return brush;
    }
    return GDialog::OnCtlColor(dc, wnd, ctlColor);
}

void PropertiesEditor::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    GDialog::OnMenuSelect(item, flags, menu);
    CString prompt;
    if (!(flags & (MF_POPUP | MF_SEPARATOR)) && item && prompt.LoadString(item))
    {
        // The text before the line break is the prompt, the rest is for the tool tip: "Copy
        // values\nCopy" shows "Copy values". A submenu, a separator or an id without a string
        // empties the line.
        const int end = prompt.Find('\n');
        if (end >= 0)
            prompt = prompt.Left(end);
    }
    else
        prompt.Empty();
    MsgBox::PutInfoSpecial(MsgBox::PromptLine, "%s", (const char*)prompt);
}

void PropertiesEditor::OnExitMenuLoop(BOOL trackPopup)
{
    GDialog::OnExitMenuLoop(trackPopup);
    MsgBox::PutInfoSpecial(MsgBox::PromptLine);
}

void PropertiesEditor::OnPeHelp()
{
    if (m_page && m_page->GetSafeHwnd())
        m_page->SendMessage(kCommandHelp, 0, 0);
}

void PropertiesEditor::OnUpdatePeHelp(CCmdUI* ui)
{
    // Needs a current handler, and is off while a rendering runs.
    ui->Enable(m_current.get() && !ViewPortSettings::RenderingRunning());
}

const std::vector<PropertiesEditor*>& PropertiesEditor::GetAll()
{
    return Editors();
}

PropertiesEditor* PropertiesEditor::get_editor()
{
    return MainEditor();
}

// Hands back the former main editor so that a caller can restore it. Null is allowed; the next
// editor constructed then takes the place.
PropertiesEditor* PropertiesEditor::set_editor(PropertiesEditor* editor)
{
    PropertiesEditor* before = MainEditor();
    MainEditor() = editor;
    return before;
}

std::vector<PropertiesEditor*> PropertiesEditor::GetFor(const GObject* object)
{
    std::vector<PropertiesEditor*> found;
    if (!object)
        return found;
    // The const is dropped only because the walk passes its data as a plain void pointer; EditsNot
    // merely compares it.
    void* wanted = const_cast<GObject*>(object);
    for (PropertiesEditor* editor : Editors())
    {
        GEditorHandler* current = editor->get_current_handler();
        // The current handler is asked first, then the whole tree, so an editor is found also when
        // a node that is not selected edits the object. Each editor is entered at most once.
        if ((current && current->get_object() == object) ||
            (editor->m_root && editor->m_root->traverse_handlers_tree(&EditsNot, wanted)))
            found.push_back(editor);
    }
    return found;
}

// Compares addresses only and never looks into the handler passed in. The result is null for null
// and for a handler that is in no editor's tree.
PropertiesEditor* PropertiesEditor::find_owner_for(const GEditorHandler* handler)
{
    if (!handler)
        return nullptr;
    void* wanted = const_cast<GEditorHandler*>(handler);
    for (PropertiesEditor* editor : Editors())
        if (editor->get_current_handler() == handler ||
            (editor->m_root && editor->m_root->traverse_handlers_tree(&IsNot, wanted)))
            return editor;
    return nullptr;
}

UndoBuffer* PropertiesEditor::getUndoBuffer()
{
    return UndoBuffer::Get();
}

void PropertiesEditor::set_caption(const char* text)
{
    ObjectSelector* selector = ObjectSelector::Get();
    // With a selector the number of selected objects decides, not the text: two selected objects
    // give the caption for several even when a text is passed. Without a selector a text that is
    // not empty counts as one object.
    const long selected = selector ? selector->count_selected(false) : (text && *text ? 1 : 0);
    if (selected == 1 || (text && *text && !selector))
    {
        CString format;
        format.LoadString(IDS_PE_OBJECT_CAPTION);
        m_caption.Format(format, text ? text : "");
    }
    else
        m_caption.LoadString(selected > 1 ? IDS_PE_MULTIPLE_OBJECTS : IDS_PE_NO_OBJECT);
    if (CWnd* bar = GetSafeHwnd() ? GetDlgItem(IDC_PE_CAPTION) : nullptr)
        bar->SetWindowText(m_caption);
}

void PropertiesEditor::set_root_handler(GEditorHandler* root)
{
    // The editor owns its root. Deleting and then storing the same pointer would leave a destroyed
    // tree, so an equal root is left alone.
    if (root == m_root)
        return;
    delete m_root;
    m_root = root;
}

void PropertiesEditor::set_current(GEditorHandler* handler, PEPage* page)
{
    // Takes the page over. A different page replaces the old one, whose window is destroyed before
    // the object; the same page is kept and only bound to the handler again.
    if (m_page != page)
    {
        if (m_page)
        {
            if (m_page->GetSafeHwnd())
                m_page->DestroyWindow();
            delete m_page;
        }
        m_page = page;
    }
    // The handler is not owned here; the tree under the root handler holds it.
    m_current = handler;
    if (m_page)
    {
        m_page->set_editor(this);
        m_page->set_handler(handler);
    }
}

void PropertiesEditor::drop_tree()
{
    // The order matters: the visit is noted while the current handler still exists, then the page
    // goes, then the tree items that point at handlers, and the handlers last.
    if (GEditorHandler* current = m_current.get())
        current->set_last_visited_place();
    set_current(nullptr, nullptr);
    // Deleting items can send selection notices. The flag makes OnSelchangedTree ignore them,
    // which would otherwise apply and show pages of a tree on its way out.
    m_updatingTree = true;
    if (m_tree.GetSafeHwnd())
        m_tree.DeleteAllItems();
    m_updatingTree = false;
    set_root_handler(nullptr);
}

// Shows the given object, or for null what the selection offers: the one selected object, or the
// selected item when there are several. With nothing selected the object stays null and the tree
// becomes empty.
void PropertiesEditor::set_new_object(GObject* object, bool apply, bool now)
{
    // Done before anything changes, while the old handler and its page are still current.
    if (apply)
        DoApply(nullptr);
    if (!object)
    {
        ObjectSelector* selector = ObjectSelector::Get();
        const long count = selector ? selector->count_selected(false) : 0;
        if (count == 1)
            object = selector->get_selected_object(false);
        else if (count > 1)
            object = selector->get_selected_item(false);
    }
    // Only noted here and read when the message is worked. Of several posted requests the last
    // object is therefore the one shown.
    m_shown = object;
    if (!GetSafeHwnd())
        OnSetNewObject();
    else if (now)
        SendMessage(kSetNewObjectMessage, 0, 0);
    else
        PostMessage(kSetNewObjectMessage, 0, 0);
}

LRESULT PropertiesEditor::OnSetNewObject(WPARAM, LPARAM)
{
    // One rebuild answers all queued requests, since it reads the noted object and nothing from
    // the messages.
    DropQueued(GetSafeHwnd(), kSetNewObjectMessage);
    rebuild_tree();
    update_command_toolbar();
    return 0;
}

void PropertiesEditor::rebuild_tree()
{
    ++m_rebuilds;
    // Everything of the old object goes first, so an object that is null or has no handler leaves
    // an empty tree without a page.
    drop_tree();
    GObject* shown = m_shown.get();
    GEditorHandler* root = shown ? GEditorHandler::CreateEditorHandlerFor(shown) : nullptr;
    set_caption(root ? (const char*)root->get_caption() : "");
    if (!root)
        return;
    set_root_handler(root);
    if (m_tree.GetSafeHwnd())
        m_tree.SendMessage(WM_SETREDRAW, FALSE, 0);
    // The search starts below 0, so an index of 0 already wins. When no shown handler has an index
    // above -1, best stays null and the first node is taken.
    long bestIndex = -1;
    GEditorHandler* best = nullptr;
    // Selection notices sent while items are being inserted would show a page too early;
    // make_current selects the node once the tree is complete.
    m_updatingTree = true;
    insert_handler(*root, bestIndex, best);
    m_updatingTree = false;
    if (!best)
    {
        // The first node shown: the root's first child when the root is no
        // item of its own.
        GEditorHandlerCollection* children = root->get_subnodes();
        best = children && children->getCount() > 0 ? children->at(0) : root;
    }
    if (m_tree.GetSafeHwnd())
    {
        m_tree.SendMessage(WM_SETREDRAW, TRUE, 0);
        m_tree.Invalidate();
    }
    make_current(best);
}

// Works depth first: the subnodes are filled, the handler's own item is inserted, then the
// children, which need that item as their parent. On the way it keeps the shown handler with the
// highest visited-place index.
void PropertiesEditor::insert_handler(GEditorHandler& handler, long& bestIndex,
                                      GEditorHandler*& best)
{
    handler.fill_subnodes();
    GEditorHandlerCollection* children = handler.get_subnodes();
    const long childCount = children ? children->getCount() : 0;
    // A root with children is no item: its children are the top level.
    const bool shownAsItem = &handler != m_root || childCount == 0;
    if (shownAsItem && m_tree.GetSafeHwnd() && !handler.get_tree_item())
    {
        GEditorHandler* parent = handler.get_parent();
        // Children of a root without an item find no parent item and so land on the top level.
        HTREEITEM parentItem =
            parent && parent->get_tree_item() ? parent->get_tree_item() : TVI_ROOT;
        HTREEITEM item = m_tree.InsertItem(handler.get_node_text(), parentItem, TVI_LAST);
        m_tree.SetItemData(item, DWORD_PTR(&handler));
        handler.set_tree_item(item);
    }
    if (shownAsItem)
    {
        const long index = handler.get_visited_place_index();
        // Strictly greater, so the handler met first keeps its place on a tie: of the indices 2,
        // 5, 5 the second handler wins.
        if (index > bestIndex)
        {
            bestIndex = index;
            best = &handler;
        }
    }
    for (long i = 0; i < childCount; ++i)
        if (GEditorHandler* child = children->at(i))
            insert_handler(*child, bestIndex, best);
    // Expanding comes after the children are in, because a node without child items cannot be
    // expanded. Top-level nodes and nodes with at most one child are opened; a deeper node with
    // two or more children is not expanded here.
    if (HTREEITEM item = handler.get_tree_item())
    {
        GEditorHandler* parent = handler.get_parent();
        const bool topLevel = !parent || !parent->get_tree_item();
        if (topLevel || childCount <= 1)
            m_tree.Expand(item, TVE_EXPAND);
    }
}

void PropertiesEditor::make_current(GEditorHandler* handler)
{
    if (!handler)
        return;
    if (m_tree.GetSafeHwnd() && handler->get_tree_item())
    {
        // Selecting sends a notice by which OnSelchangedTree may already show the page; the test
        // below then avoids building it a second time.
        m_tree.SelectItem(handler->get_tree_item());
        m_tree.EnsureVisible(handler->get_tree_item());
    }
    if (m_current.get() != handler || !m_page)
        show_page_of(handler);
}

void PropertiesEditor::OnSelchangedTree(NMHDR*, LRESULT* result)
{
    if (result)
        *result = 0;
    // Notices caused by filling or emptying the tree are not a choice of the user and change no
    // page.
    if (m_updatingTree || !m_tree.GetSafeHwnd())
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    auto* handler = item ? reinterpret_cast<GEditorHandler*>(m_tree.GetItemData(item)) : nullptr;
    if (handler && handler != m_current.get())
    {
        // The old node is applied while its page still exists; show_page_of destroys that page.
        // Choosing the node already current does nothing.
        DoApply(m_current.get());
        show_page_of(handler);
    }
}

void PropertiesEditor::show_page_of(GEditorHandler* handler)
{
    // Restore data belong to the node they were taken on.
    if (handler != m_current.get())
        drop_restore_data();
    // The old page is gone before the new handler builds its own, so the pane never holds two
    // pages.
    set_current(nullptr, nullptr);
    PEPage* page = handler->get_editor(this);
    set_current(handler, page);
    if (page)
    {
        handler->map_controls_to_tracks(*page);
        updatePage();
        if (page->GetSafeHwnd() && GetSafeHwnd())
        {
            // The page lies inside the pane: a caption its resource names (a
            // title for its node) draws no bar there.
            constexpr DWORD kFrame = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
            if (page->GetStyle() & kFrame)
                page->ModifyStyle(kFrame, 0, SWP_FRAMECHANGED);
            // Only the place is set, the page keeps the size it was built with. Its window height
            // then tells layout how much room to take from the tree.
            page->SetWindowPos(nullptr, m_pageArea.left, m_pageArea.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (GetSafeHwnd())
    {
        // The page area is as tall as the page now shown.
        CRect client;
        GetClientRect(&client);
        layout(client.Width(), client.Height());
        // Shown only after style, place and layout are settled, and without activation, so that
        // the focus stays where the user has it.
        if (page && page->GetSafeHwnd())
            page->ShowWindow(SW_SHOWNA);
    }
    // Lets a later rebuild of the tree find its way back to this node by its visited-place index.
    handler->set_last_visited_place();
    // Comes last, so the handler hears of the change when its page is already current, filled and
    // placed.
    handler->OnCmdMsg(ID_PE_SELECTION_CHANGED, 0, nullptr, nullptr);
}

GEditorHandler* PropertiesEditor::traverse_handlers_tree(bool (*visit)(GEditorHandler&, void*),
                                                         void* data)
{
    return m_root ? m_root->traverse_handlers_tree(visit, data) : nullptr;
}

void PropertiesEditor::updatePage()
{
    GEditorHandler* handler = m_current.get();
    if (!handler || !m_page)
        return;
    ++m_pageUpdates;
    // set_data brings the object's values into the page. The controls are recorded after that;
    // recording them earlier would keep the values from before the update.
    handler->set_data(*m_page);
    m_page->store_control_values();
}

void PropertiesEditor::updateByCommand(unsigned long mask, AbstractCommand*)
{
    // Bit 0x2000 goes before 0x4000, because building the tree anew fills a new page anyway: a
    // mask of 0x6000 gives one rebuild and no page request. A mask with neither bit does nothing
    // here.
    if (mask & 0x2000)
        set_new_object(nullptr, true, false);
    else if (mask & 0x4000)
    {
        if (GetSafeHwnd())
            PostMessage(kUpdatePageMessage, 0, 0);
        else
            OnNeedUpdatePage();
    }
}

LRESULT PropertiesEditor::OnNeedUpdatePage(WPARAM, LPARAM param)
{
    GEditorHandler* handler = m_current.get();
    // The message carries the extension that asks for the update, or null.
    auto* extension = reinterpret_cast<PE_Extension*>(param);
    bool wanted = handler && handler->check_before_update(extension) != 0;
    // Queued requests coalesce; each asks until one wants the update.
    MSG msg;
    // The loop runs on after a yes, so that no left-over request fills the page a second time.
    while (GetSafeHwnd() &&
           ::PeekMessage(&msg, m_hWnd, kUpdatePageMessage, kUpdatePageMessage, PM_REMOVE))
        if (!wanted && handler)
            wanted = handler->check_before_update(reinterpret_cast<PE_Extension*>(msg.lParam)) != 0;
    if (wanted)
        updatePage();
    return 0;
}

LRESULT PropertiesEditor::OnCanDoApply(WPARAM, LPARAM)
{
    DropQueued(GetSafeHwnd(), kApplyAllowedMessage);
    m_applyAllowed = true;
    return 0;
}

LRESULT PropertiesEditor::OnDetermineEditingState(WPARAM, LPARAM)
{
    enable_editing(!ViewPortSettings::RenderingRunning());
    return 0;
}

// Applies the object's modifiers, at most once for each pass of the message queue. The first call
// clears the flag and posts a message; calls made before that message is worked return at once.
// The result is 1 in all cases.
int PropertiesEditor::DoApply(GEditorHandler* handler, bool)
{
    if (!m_applyAllowed)
        return 1;
    // The flag is cleared only when the message was really posted. Otherwise nothing would set it
    // again and applying would stay locked.
    if (GetSafeHwnd() && PostMessage(kApplyAllowedMessage, 0, 0))
        m_applyAllowed = false;
    MSG msg;
    // A waiting page update goes first and ends the call. One message is taken out and sent on;
    // its handler clears the rest of the queue.
    if (GetSafeHwnd() &&
        ::PeekMessage(&msg, m_hWnd, kUpdatePageMessage, kUpdatePageMessage, PM_REMOVE))
    {
        SendMessage(kUpdatePageMessage, msg.wParam, msg.lParam);
        return 1;
    }
    if (!handler)
        handler = m_current.get();
    if (!handler || !m_page || !handler->get_object())
        return 1;
    // Climbs from the handler to the nearest one that edits a G3D_Object, so a node for a part of
    // an object applies the modifiers of the object above it. Without one nothing happens.
    for (GEditorHandler* h = handler; h; h = h->get_parent())
        if (auto* object = g_cast<G3D_Object>(h->get_object()))
        {
            object->apply_modifiers();
            break;
        }
    return 1;
}

CWnd& PropertiesEditor::PageHolder()
{
    // Never destroyed, like the clipboard whose pages it holds.
    static CWnd* holder = new CWnd;
    // Made at the first use, and again if the window has been destroyed since.
    if (!holder->GetSafeHwnd())
        holder->CreateEx(0, nullptr, "pages", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    return *holder;
}

void PropertiesEditor::ClearClipboard()
{
    Clipboard& clipboard = TheClipboard();
    // The matrix may stay as it is: without a page neither the update test nor paste goes any
    // further.
    clipboard.page.reset();
    clipboard.handlerClass = nullptr;
    clipboard.object = nullptr;
}

BOOL PropertiesEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The preview that plays renders its frames, which would grey the new
    // request: it stops first.
    if (LOWORD(wParam) == ID_PE_SHOW_PREVIEW)
        CAnimatedPreviewPlayer::StopRunningPreview();
    // A menu sends a zero lParam and a zero high word; an accelerator has 1 in the high word and a
    // control passes its window. OnCmdMsg reads the flag during the base call. The former value is
    // put back afterwards, so a command sent from within another leaves the outer one's flag
    // intact.
    const bool before = std::exchange(m_menuCommand, lParam == 0 && HIWORD(wParam) == 0);
    const BOOL taken = GDialog::OnCommand(wParam, lParam);
    m_menuCommand = before;
    return taken;
}

BOOL PropertiesEditor::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Code 0 is a command, -1 MFC's request to update a button or menu entry. The current handler
    // is asked before the dialog's own message map. A menu command reaches it even with an id
    // outside the range, an update request only inside it.
    const bool routed = id >= kFirstRoutedCommand && id <= kLastRoutedCommand;
    if ((code == 0 && (routed || m_menuCommand)) || (code == -1 && routed))
        if (GEditorHandler* handler = m_current.get())
        {
            // The preview command itself (not its update request, which
            // comes at every idle) first commits the focused entry.
            if (id == ID_PE_SHOW_PREVIEW && code == 0 && !handlerInfo)
                PreProcessContext(0);
            // Steps the handler makes go into this editor's undo buffer. The former buffer is back
            // before the dialog itself gets a command the handler did not take.
            UndoBuffer* before = UndoBuffer::Set(getUndoBuffer());
            const BOOL taken = handler->OnCmdMsg(id, code, extra, handlerInfo);
            UndoBuffer::Set(before);
            if (taken)
                return TRUE;
        }
    return GDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

namespace
{
/// A key a text field takes for itself: typing, moving in and selecting its
/// text, and Ctrl with A, C, V, X, Y or Z; F-keys and other Ctrl and Alt
/// keys stay the short cuts'.
bool TextFieldKey(const MSG& msg)
{
    char name[32] = {};
    ::GetClassNameA(msg.hwnd, name, int(sizeof name));
    // Keys pressed with Alt come as WM_SYSKEYDOWN and so are turned down here, which leaves them
    // to the short cuts.
    if (std::strcmp(name, WC_EDIT) != 0 || msg.message != WM_KEYDOWN)
        return false;
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const auto key = UINT(msg.wParam);
    // Ctrl+C or Ctrl+Left stays with the field, while Ctrl+S, for instance, goes to the short
    // cuts.
    if (ctrl)
        return key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Y' || key == 'Z' ||
               key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END;
    // Without Ctrl the field keeps all keys but F1 to F12.
    return key < VK_F1 || key > VK_F12;
}
} // namespace

BOOL PropertiesEditor::PreTranslateMessage(MSG* msg)
{
    // Keys go to the short cuts first, but those a text field takes; Delete
    // and Insert stay the tree's.
    const bool key =
        ((msg->message == WM_KEYDOWN && msg->wParam != VK_DELETE && msg->wParam != VK_INSERT) ||
         msg->message == WM_SYSKEYDOWN) &&
        !TextFieldKey(*msg);
    // A key that a short cut takes ends here; any other goes on to the dialog's own handling.
    if (key)
        if (ContextManager* manager = ContextManager::Get())
            if (manager->processShortcut(unsigned(msg->wParam), unsigned(msg->lParam),
                                         kShortcutContext, this))
                return TRUE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F10 && m_tree.GetSafeHwnd() &&
        msg->hwnd == m_tree.m_hWnd && (::GetKeyState(VK_SHIFT) & 0x8000))
    {
        CRect r;
        m_tree.GetWindowRect(&r);
        m_tree.show_node_menu(CPoint(r.left + kKeyboardMenuOffset, r.top + kKeyboardMenuOffset));
        return TRUE;
    }
    return GDialog::PreTranslateMessage(msg);
}

// Commits the entry being typed before a command runs, so that the command works on the new value.
// Undo and redo are left out, since a commit is itself a change and would come between the user
// and the step to be taken back or repeated.
void PropertiesEditor::PreProcessContext(unsigned id)
{
    if (ContextManager* manager = ContextManager::Get())
        if (AbstractAction* action = manager->get_action_for_id(id))
            if (g_cast<UndoCommand>(action) || g_cast<RedoCommand>(action))
                return;
    PEPage::CommitFocusedEntry();
}

// The classes are looked up by name at run time. A class derived from one of the three counts too,
// and a name that is not registered is passed over.
bool PropertiesEditor::is_moving_handler(const GEditorHandler& handler)
{
    static const char* const kMoving[] = {"RotationHandler", "ScaleHandler", "ShiftHandler"};
    for (const char* name : kMoving)
        if (const GMetaClass* meta = GMetaClass::FindByName(name))
            if (handler.getMetaClass()->isKindOf(*meta))
                return true;
    return false;
}

void PropertiesEditor::copy_tracks_from_page(PEPage& page, CTrackAndTypeList& list)
{
    list.clear();
    CWndTrackPairList& pairs = page.GetTrackPairsList();
    for (long i = 0; i < pairs.getCount(); ++i)
        if (GAnimationTrack* track = pairs.at(i)->get_track())
        {
            CTrackAndType& entry = list.emplace_back();
            entry.type = &track->getTypeInfo_();
            // Each key is copied, so later changes of the track leave the list as it was when
            // taken. A track without keys still gets an entry with its type.
            for (long k = 0; k < track->getCount(); ++k)
                entry.keys.emplace_back(track->key_at(k)->copy());
        }
}

void PropertiesEditor::paste_tracks_to_page(PEPage& page, const CTrackAndTypeList& entries)
{
    // Entry i was taken from pair i of a page of the same kind: several
    // tracks of one type are told apart by their place.
    CWndTrackPairList& pairs = page.GetTrackPairsList();
    for (long i = 0; i < pairs.getCount() && size_t(i) < entries.size(); ++i)
    {
        GAnimationTrack* track = pairs.at(i)->get_track();
        const CTrackAndType& entry = entries[size_t(i)];
        // A pair without a track, or with a track of another type than the entry's, keeps what it
        // has.
        if (!track || entry.type != &track->getTypeInfo_())
            continue;
        // The track's old keys go first, so the pasted ones replace them and do not mix with them.
        // The entry's keys are copied once more, which lets the same list be pasted again.
        track->free_all();
        for (const auto& key : entry.keys)
            track->insert_key(key->copy());
    }
}

void PropertiesEditor::drop_restore_data()
{
    m_restorePage.reset();
    m_restoreTracks.clear();
    m_restoreMatrixSet = false;
}

// Records the state that OnRestore gives back: the keys of the page's tracks, and either the
// object's matrix for a moving handler or a filled page for another one. Without a current handler
// only the old record is dropped.
void PropertiesEditor::StoreUndoBuffer(bool)
{
    GEditorHandler* handler = m_current.get();
    drop_restore_data();
    if (!handler)
        return;
    if (m_page)
        copy_tracks_from_page(*m_page, m_restoreTracks);
    if (is_moving_handler(*handler))
    {
        if (auto* placed = g_cast<G3D_Object>(handler->get_object()))
        {
            m_restoreMatrix = placed->get_loc_matr();
            m_restoreMatrixSet = true;
        }
        // A moving handler never gets a restore page. If its object is no G3D_Object, the keys are
        // all that is recorded.
        return;
    }
    // A second page filled from the object, not the one on show, so later typing in the shown page
    // does not reach the record.
    m_restorePage.reset(FilledPage(*handler));
}

void PropertiesEditor::OnPeCopy()
{
    GEditorHandler* handler = m_current.get();
    if (!handler)
        return;
    // Applied first, so that the copy is taken from an object that is up to date.
    DoApply(nullptr);
    // A copy also sets the point that Restore goes back to.
    StoreUndoBuffer(true);
    Clipboard& clipboard = TheClipboard();
    const bool moving = is_moving_handler(*handler);
    if (moving)
        if (auto* placed = g_cast<G3D_Object>(handler->get_object()))
            clipboard.matrix = placed->get_loc_matr();
    // The keys stay in this editor, while class, object and page go to the shared clipboard.
    if (m_page)
        copy_tracks_from_page(*m_page, m_copiedTracks);
    clipboard.handlerClass = handler->getMetaClass();
    clipboard.object = handler->get_object();
    // For a moving handler the clipboard holds no page, and CanPastePage answers 0 until another
    // node is copied.
    clipboard.page.reset(moving ? nullptr : FilledPage(*handler));
}

int PropertiesEditor::CanPastePage()
{
    const Clipboard& clipboard = TheClipboard();
    // The shown page must allow it and be of the copied page's kind, since the copied page is
    // written through a handler as if it were the shown one.
    return clipboard.page && m_page && m_page->can_copy_clipboard() &&
           SameKind(*clipboard.page, *m_page);
}

int PropertiesEditor::CanPasteTracks()
{
    if (!CanPastePage())
        return 0;
    CWndTrackPairList& pairs = m_page->GetTrackPairsList();
    // One copied track type found among the page's tracks is enough to allow the paste; not every
    // entry has to match.
    for (const CTrackAndType& entry : m_copiedTracks)
        for (long i = 0; i < pairs.getCount(); ++i)
            if (GAnimationTrack* track = pairs.at(i)->get_track())
                if (entry.type == &track->getTypeInfo_())
                    return 1;
    return 0;
}

void PropertiesEditor::paste(bool withTracks)
{
    Clipboard& clipboard = TheClipboard();
    if (!clipboard.page)
        return;
    auto* command = new CopyPastePEPageCommand;
    // Comes before the copied values are handed over, because it records the state before the
    // change, which undo writes back.
    command->set_editor(this);
    // The command now owns the page and the clipboard has none until a new one is built below.
    command->set_curr_page(*clipboard.page.release());
    command->set_curr_loc_matr(clipboard.matrix);
    if (withTracks)
    {
        command->SetEnableUndo(true);
        command->set_curr_tracks(m_copiedTracks);
    }
    command->Do();
    // A fresh clipboard page from the copied object, while it lives.
    GObject* copied = clipboard.object.get();
    // Without the copied object or its class the clipboard stays without a page, and a further
    // paste does nothing until the next copy.
    if (!copied || !clipboard.handlerClass)
        return;
    GEditorHandler* handler = GEditorHandler::BuildHandler(clipboard.handlerClass);
    if (!handler)
        return;
    // The handler only serves to fill the new page and is deleted afterwards. The values are those
    // the copied object has now, so a change made to it since the copy is in the next paste.
    handler->set_object(copied);
    clipboard.page.reset(FilledPage(*handler));
    delete handler;
}

void PropertiesEditor::OnPePaste()
{
    paste(false);
}

void PropertiesEditor::OnPePastetrack()
{
    paste(true);
}

void PropertiesEditor::OnRestore()
{
    GEditorHandler* handler = m_current.get();
    if (!handler || !m_page || !m_page->can_copy_clipboard())
        return;
    // With nothing recorded the page is simply filled from the object again, which drops entries
    // that never reached it.
    if (!m_restorePage && m_restoreTracks.empty() && !m_restoreMatrixSet)
    {
        handler->set_data(*m_page);
        return;
    }
    // StoreUndoBuffer records a matrix or a page, never both, so only one of the two ways back is
    // taken.
    if (m_restoreMatrixSet && !m_restorePage)
        if (auto* placed = g_cast<G3D_Object>(handler->get_object()))
        {
            placed->hide();
            placed->set_loc_matr(m_restoreMatrix);
            placed->show();
        }
    paste_tracks_to_page(*m_page, m_restoreTracks);
    if (m_restorePage)
        handler->get_data(*m_restorePage);
    // Filled last, after matrix, keys and values are back in the object, so that the page shows
    // the restored state.
    handler->set_data(*m_page);
    m_page->store_control_values();
    // The record serves once. A second Restore finds it empty and only fills the page.
    drop_restore_data();
}

void PropertiesEditor::OnUpdatePePaste(CCmdUI* ui)
{
    ui->Enable(m_current.get() && !ViewPortSettings::RenderingRunning() && CanPastePage());
}

void PropertiesEditor::OnUpdatePePastetrack(CCmdUI* ui)
{
    ui->Enable(m_current.get() && !ViewPortSettings::RenderingRunning() && CanPasteTracks());
}

void PropertiesEditor::OnUpdateApply(CCmdUI* ui)
{
    // Serves the copy command: it needs a page that lets its values be copied and, like the paste
    // commands, no running rendering.
    ui->Enable(!ViewPortSettings::RenderingRunning() && m_current.get() && m_page &&
               m_page->can_copy_clipboard());
}

void PropertiesEditor::OnPeTurnoff()
{
    if (GEditorHandler* handler = m_current.get())
        RunTurnOff(*this, *handler);
}

void PropertiesEditor::set_command_toolbar(GToolBarLoader* loader)
{
    // The bar's own string becomes the default, or a built-in one when it has none. With a null
    // loader update_command_toolbar returns at once.
    m_commandBar = loader;
    m_commandBarDefault = loader && !loader->getToolBarString().isEmpty()
                              ? loader->getToolBarString()
                              : GString("Object;PEPageHelpCommand");
}

void PropertiesEditor::update_command_toolbar()
{
    if (!m_commandBar || !m_commandBar->getWindow())
        return;
    // The bar keeps at least the default buttons: a handler without a bar
    // of its own leaves neither the last object's buttons nor an empty bar,
    // whose row would come and go with the selection.
    ObjectSelector* selector = ObjectSelector::Get();
    // Loaded in any case; the root's buttons replace it only while a visible object is selected.
    m_commandBar->LoadToolBar(m_commandBarDefault);
    if (m_root && selector && selector->count_visible_selected() > 0)
    {
        m_root->load_toolbar(*m_commandBar);
        // A root handler may leave the bar without a single button; the default then comes back.
        if (::SendMessageA(m_commandBar->getWindow(), TB_BUTTONCOUNT, 0, 0) == 0)
            m_commandBar->LoadToolBar(m_commandBarDefault);
    }
    // Sends the parent its own unchanged client size, which makes it lay out its bars again for
    // the new set of buttons.
    if (HWND parent = ::GetParent(m_commandBar->getWindow()))
    {
        RECT r{};
        ::GetClientRect(parent, &r);
        ::SendMessageA(parent, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
}

// Builds the tree again for the object shown now, or for the scene when there is none. If the
// scene is null too, set_new_object falls back on the selection.
void PropertiesEditor::reset_object()
{
    GObject* object = m_root ? m_root->get_object() : nullptr;
    if (!object)
        object = G3D_Object::Scene();
    set_new_object(object, true, false);
}

void PropertiesEditor::OnDestroy()
{
    // Restore page and shown page go while the dialog's window still exists. The handler tree
    // stays until the next rebuild or the destructor.
    drop_restore_data();
    set_current(nullptr, nullptr);
    GDialog::OnDestroy();
}

void PropertiesEditor::refresh_subtree_of(GEditorHandler* handler)
{
    if (handler)
        handler->fill_subnodes();
}

void PropertiesEditor::delayed_refresh_subtree_of(GEditorHandler* handler)
{
    if (!handler)
        return;
    // A handler already waiting is not queued twice, so many changes below one node cost one
    // refresh.
    for (const TGPointer<GEditorHandler>& queued : m_pendingRefreshes)
        if (queued.get() == handler)
            return;
    m_pendingRefreshes.emplace_back(handler);
    // Without a window, or when the post fails, no message would ever work the queue, so it is
    // worked at once. A message that finds the queue empty does nothing.
    if (!GetSafeHwnd() || !PostMessage(kQueuedRefreshesMessage, 0, 0))
        OnWorkQueuedRefreshes();
}

LRESULT PropertiesEditor::OnWorkQueuedRefreshes(WPARAM, LPARAM)
{
    std::vector<TGPointer<GEditorHandler>> queued;
    // The list is emptied before the work starts: a refresh that queues another handler fills a
    // new list and leaves the one being walked alone. Handlers destroyed while waiting read as
    // null and are passed over.
    queued.swap(m_pendingRefreshes);
    for (const TGPointer<GEditorHandler>& handler : queued)
        if (GEditorHandler* h = handler.get())
            refresh_subtree_of(h);
    return 0;
}
