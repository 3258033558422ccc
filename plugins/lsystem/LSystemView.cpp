/*
 * Shows an L-system source in an edit control and routes its commands, drags and drops. Save and
 * compile go to the document, while templates, name expansion and drag and drop go to a manager
 * that the source's target makes on first need. After a failed compile the view finds the source
 * holding the error, which may be in another window, and selects the token there. Font and manager
 * belong to the view and are released when its window is destroyed.
 */
#include "plugins/lsystem/LSystemView.h"

#include "plugins/lsystem/LSystemResource.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemTarget.h"
#include "plugins/lsystem/LSystemViewManager.h"

#include "gui/dialogs/MsgBox.h"
#include "gui/responders/GMover.h"
#include "platform/gdi.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxmodule.h"
#include "plugins/Grammarcore/LSystemItems.h"

#include <memory>

IMPLEMENT_DYNCREATE(CLSystemView, CEditView)

BEGIN_MESSAGE_MAP(CLSystemView, CEditView)
ON_COMMAND(ID_INSERT_LSYSTEM_TEMPLATE, OnInsertLsystemTemplate)
ON_COMMAND(ID_EXPAND_NAME, OnExpandName)
ON_COMMAND(ID_COMPILE_LSYSTEM, OnCompile)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace
{
/// The source font: 16 pixels high, normal weight, fixed pitch.
constexpr int kSourceFontHeight = 16;
constexpr int kSourceFontWeight = 400;
const char kSourceFontFace[] = "Courier New";
} // namespace

CLSystemView::CLSystemView() = default;

CLSystemView::~CLSystemView()
{
    // `OnDestroy` has normally deleted both and set them to null, which makes these deletes do
    // nothing; they matter for a view whose window never got that far.
    delete m_manager;
    delete m_font;
}

CLSystemSource* CLSystemView::source() const
{
    return dynamic_cast<CLSystemSource*>(GetDocument());
}

int CLSystemView::OnCreate(LPCREATESTRUCT cs)
{
    m_manager = nullptr;
    if (CEditView::OnCreate(cs) == -1)
        return -1;
    LPCSTR iconName = MAKEINTRESOURCE(IDR_APPLICATION_ICON);
    if (HICON icon = ::LoadIconA(AfxFindResourceHandle(iconName, RT_GROUP_ICON), iconName))
        if (CFrameWnd* frame = GetParentFrame())
        {
            frame->SetIcon(icon, TRUE);
            frame->SetIcon(icon, FALSE);
        }
    // Registration is what makes the window a drop target; without it the drag and drop handlers
    // below would not be called.
    m_dropTarget.Register(this);
    m_font = new CFont;
    // The control uses the font without owning it, so `m_font` has to live as long as the control
    // shows it. If the font cannot be created, the control keeps the one it has.
    if (m_font->CreateFont(kSourceFontHeight, 0, 0, 0, kSourceFontWeight, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, kSourceFontFace))
        GetEditCtrl().SetFont(m_font);
    return 0;
}

void CLSystemView::OnDestroy()
{
    if (m_font)
    {
        // The control lets the font go before it is deleted.
        GetEditCtrl().SetFont(nullptr, FALSE);
        delete m_font;
        m_font = nullptr;
    }
    CEditView::OnDestroy();
    // Only a manager the view made: closing asks for no target.
    if (m_manager)
        m_manager->finalize();
    delete m_manager;
    m_manager = nullptr;
}

CLSystemViewManager* CLSystemView::get_manager()
{
    // The first manager made is kept until the window is destroyed, even if the target line in the
    // text changes afterwards.
    if (m_manager)
        return m_manager;
    std::unique_ptr<LSystemTarget> target(get_target());
    if (!target)
        return nullptr;
    // The target is deleted when this function returns, so the manager has to work without it. The
    // base target makes none, and the result is then null.
    if (CLSystemViewManager* manager = target->make_view_manager())
    {
        manager->set_view(this);
        m_manager = manager;
    }
    return m_manager;
}

LSystemTarget* CLSystemView::get_target()
{
    CLSystemSource* doc = source();
    CString text;
    if (!doc || !doc->get_source(text))
        return nullptr;
    return LSystemTarget::build_target(GString(text.str()));
}

DROPEFFECT CLSystemView::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT CLSystemView::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    CLSystemViewManager* manager = get_manager();
    return manager ? manager->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL CLSystemView::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    CLSystemViewManager* manager = get_manager();
    return manager ? manager->OnDrop(data, effect, point) : FALSE;
}

void CLSystemView::OnInsertLsystemTemplate()
{
    if (CLSystemViewManager* manager = get_manager())
        manager->scratch_template();
}

void CLSystemView::OnExpandName()
{
    if (CLSystemViewManager* manager = get_manager())
        manager->expand_name();
}

void CLSystemView::OnCompile()
{
    CLSystemSource* doc = source();
    // A result of 1 means built, or not saved and already reported by `compile`; just 0 goes on to
    // the error display.
    if (!doc || doc->compile() != 0)
        return;
    highlight_error_at(doc);
    MsgBox::message_box(doc->error_message.c_str(), MsgBox::ErrorFlags);
}

void CLSystemView::OnFileSave()
{
    if (CLSystemSource* doc = source())
        doc->save_source();
}

void CLSystemView::highlight_error_at(CLSystemSource* source)
{
    // The error may lie in a source that this one runs, so the window to mark is looked up by the
    // error's place and opened if need be.
    CLSystemSource* holder = source ? source->get_document_for(source->error_place) : nullptr;
    auto* view = holder ? dynamic_cast<CLSystemView*>(holder->getFirstView()) : nullptr;
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame)
        return;
    frame->ActivateFrame();
    frame->BringWindowToTop();
    CEdit& edit = view->GetEditCtrl();
    // A start of -1 removes the current selection.
    edit.SetSel(-1, 0);
    const int length = int(source->error_token.str().size());
    const int end = source->error_position;
    // The error position is the offset just behind the token: for "FOO" at position 20 the
    // characters from 17 up to 20 are selected. An empty token leaves a bare caret.
    edit.SetSel(end - length, end);
    if (length == 0)
        return;
    // The position names the token; the search up from there is only
    // asked when the text there is not the token.
    const std::string text = view->get_text().str();
    // The first test keeps an unset position of -1 from turning into a huge `size_t`, for which
    // `compare` would throw.
    if (end >= length &&
        text.compare(size_t(end - length), size_t(length), source->error_token.str()) == 0)
        return;
    view->FindText(source->error_token.c_str(), FALSE, TRUE);
}

int CLSystemView::get_selection_length() const
{
    int start = 0, end = 0;
    GetEditCtrl().GetSel(start, end);
    return end - start;
}

GString CLSystemView::get_selection() const
{
    int start = 0, end = 0;
    GetEditCtrl().GetSel(start, end);
    if (end <= start)
        return GString();
    // The result is trimmed, so it can be shorter than `get_selection_length` reports.
    GString selected(get_text().str().substr(size_t(start), size_t(end - start)));
    selected.trim();
    return selected;
}

int CLSystemView::get_mouse_on_text_pos(CPoint point) const
{
    // The full index, so that texts beyond 65,535 characters keep it.
    return CharFromPoint(point);
}

GString CLSystemView::get_text() const
{
    CString text;
    GetWindowText(text);
    return GString(text.str());
}

void CLSystemView::replace_text(const GString& text)
{
    CEdit& edit = GetEditCtrl();
    edit.SetSel(0, -1);
    // Replacing a full selection with the undo flag set lets the user take the change back, which
    // setting the window text would not.
    edit.ReplaceSel(text.c_str(), TRUE);
}

void CLSystemView::insert_at(const GString& inserted, CPoint point)
{
    const std::string all = get_text().str();
    size_t p = size_t(std::max(0, get_mouse_on_text_pos(point)));
    if (p < all.size())
    {
        // The insertion never splits a word: it moves on to the next blank, or to the end of the
        // text, and the line break takes that blank's place. Inserting "X" with the mouse at
        // offset 1 of "AB CD" gives "AB", "X" and "CD" on three lines.
        const size_t blank = all.find(' ', p);
        p = blank == std::string::npos ? all.size() : blank;
    }
    else
        p = all.size();
    const size_t after = p < all.size() ? p + 1 : p;
    const std::string changed =
        all.substr(0, p) + "\r\n" + inserted.str() + "\r\n" + all.substr(after);
    replace_text(GString(changed));
    // The selection covers the leading line break and the inserted text: offsets 2 to 5 in that
    // example.
    GetEditCtrl().SetSel(int(p), int(p + inserted.str().size() + 2));
}

bool CLSystemView::get_text_from(const GObjectPlace& where)
{
    GObjectPlace place(where);
    GObject* object = place.get(false);
    auto* raw = g_cast<RawLSource>(object);
    // The text has to be taken before the object is destroyed below. An object of another kind
    // leaves the view's text unchanged and makes the result false.
    if (raw)
        replace_text(raw->get_string());
    if (auto* streamable = g_cast<GStreamable>(object))
        GStreamable::destroy(streamable);
    else
        delete object;
    return raw != nullptr;
}

LSystemComponent* CLSystemView::make_dragged_object()
{
    CLSystemViewManager* manager = get_manager();
    return manager ? manager->make_dragged_object(CString(get_selection().c_str())) : nullptr;
}

void CLSystemView::do_dragdrop_on(LSystemComponent* component)
{
    if (!component)
        return;
    {
        // The inner block ends the mover before the component it was given is destroyed. This
        // function takes over the component and destroys it whatever the outcome of the drag.
        GMover mover(this);
        mover.add_dragged_object(new StreamableDraggedObject(component));
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }
    GStreamable::destroy(component);
}

void CLSystemView::OnLButtonDown(UINT flags, CPoint point)
{
    int start = 0, end = 0;
    GetEditCtrl().GetSel(start, end);
    const int at = get_mouse_on_text_pos(point);
    // Both bounds are strict: with 4 to 9 selected, a press at 5 to 8 can start a drag, while one
    // at 4 or 9 is an ordinary click.
    if (end > start && at > start && at < end)
    {
        CPoint screen = point;
        ClientToScreen(&screen);
        // `DragDetect` expects screen coordinates and waits until the mouse has moved far enough
        // or the button is released. For a drag the edit control never sees the press, which would
        // clear the selection being dragged; a plain click falls through to it.
        if (::DragDetect(m_hWnd, screen))
        {
            if (LSystemComponent* component = make_dragged_object())
                do_dragdrop_on(component);
            return;
        }
    }
    Default();
}
