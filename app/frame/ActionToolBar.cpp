/*
 * Builds tool bars whose buttons stand for actions and lets the user rearrange them by dragging. A
 * bar is described by a title and items split at semicolons; the loader turns the items into
 * buttons, then puts child controls in the places kept for control owners. A drag carries the
 * address of an ActionDragData to a drop target; a bar that takes it edits its item text and posts
 * a reload or relayout. For a move elsewhere, the source bar removes its own item once the drag
 * returns. One shared edit flag decides which mouse presses start a drag.
 */
#include "app/frame/ActionToolBar.h"

#include "app/frame/ToolBarManager.h"
#include "gui/responders/GMover.h"
#include "platform/mfc/afxcmn.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/ActionManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// Shared by the bars and the controls alike; IsDragGesture reads it at each press, so a change
// needs no message to the windows.
bool g_editState = false;

/// No image: the button shows its text.
constexpr int kNoImage = -2;
/// Image widths above this make the controls of control owners big.
constexpr int kBigImageWidth = 24;

// Null stands for a missing manager, a null or empty name and an unknown action alike, so callers
// need one check.
AbstractAction* FindAction(const char* name)
{
    ActionManager* actions = ActionManager::Get();
    return actions && name && *name ? actions->get_action(GString(name)) : nullptr;
}

/// The enabled and pressed state of an action's button.
BYTE ActionState(AbstractAction* action)
{
    // Without a scene the action is not asked about its state; its button is simply enabled.
    if (!G3D_Object::Scene())
        return TBSTATE_ENABLED;
    BYTE state = action->isEnable() ? TBSTATE_ENABLED : 0;
    if (action->isActive() || action->getCheck())
        state |= TBSTATE_PRESSED;
    return state;
}

// For a separator the tool bar reads iBitmap as a width in pixels, not as an image index.
TBBUTTON Separator(int width)
{
    TBBUTTON b{};
    b.iBitmap = width;
    b.fsStyle = TBSTYLE_SEP;
    b.fsState = TBSTATE_ENABLED;
    b.iString = -1;
    return b;
}

/// Shift, Ctrl and Alt in mouse flags.
constexpr unsigned kModifierFlags = MK_SHIFT | MK_CONTROL | 0x20;
constexpr unsigned kAltFlag = 0x20;
/// Copy or move.
constexpr DROPEFFECT kDragEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE;

/// The index of the first button whose rectangle is not empty and holds
/// the point; -1.
int ButtonAt(HWND bar, CPoint point)
{
    // A hidden button yields no rectangle, so r stays all zero and the size test below passes over
    // it.
    const int count = int(::SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        RECT r{};
        ::SendMessageA(bar, TB_GETITEMRECT, WPARAM(i), LPARAM(&r));
        if (r.right > r.left && r.bottom > r.top && point.x >= r.left && point.x < r.right &&
            point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return -1;
}

// Keeps a position in the bar for an item that cannot be shown, so that the indices of later
// buttons still match the item text.
TBBUTTON Hidden()
{
    TBBUTTON b{};
    b.iBitmap = kNoImage;
    b.fsState = TBSTATE_HIDDEN;
    b.iString = -1;
    return b;
}
} // namespace

unsigned short ActionClipFormat()
{
    static const auto format = static_cast<unsigned short>(::RegisterClipboardFormatA("MV_ACTION"));
    return format;
}

ActionDragData* GetActionDragData(COleDataObject* data)
{
    // The result points at the source's own ActionDragData, so it is good only while that source
    // is still inside DragAction.
    GMover* mover = data ? GMover::GetMover(data, ActionClipFormat()) : nullptr;
    return mover ? reinterpret_cast<ActionDragData*>(mover->get_data()) : nullptr;
}

DROPEFFECT DragAction(CWnd* source, ActionDragData& drag)
{
    // The mover gets the address of drag, not a copy; drag must stay alive until do_dragdrop
    // returns. The callers keep it on their stack.
    GMover mover(source, 0, reinterpret_cast<unsigned long>(&drag));
    return mover.do_dragdrop(kDragEffects, ActionClipFormat());
}

unsigned WithAlt(unsigned flags)
{
    // Mouse messages report Shift and Ctrl in their flags but not Alt, so Alt is read from the
    // keyboard; a negative state means the key is down.
    return ::GetKeyState(VK_MENU) < 0 ? flags | kAltFlag : flags;
}

bool IsDragGesture(unsigned flags)
{
    // In the edit state a plain press drags; outside it a press needs Shift, Ctrl or Alt. With
    // editing off and Ctrl held, both sides are false and the press is a drag; with editing on and
    // Ctrl held, true meets false and it is an ordinary click.
    return GActionToolBar::GetEditState() == ((flags & kModifierFlags) == 0);
}

// ---- the loader
// ----------------------------------------------------------------------------------

GActionToolBarLoader::GActionToolBarLoader(CToolBarCtrl* ctrl) : GToolBarLoader(ctrl) {}

GActionToolBarLoader::GActionToolBarLoader(GToolBar* bar) : GToolBarLoader(bar) {}

bool GActionToolBarLoader::IsSeparatorItem(const char* item)
{
    // The cast matters: isdigit is undefined for a negative char, which a letter beyond ASCII can
    // be.
    return !item || !*item || std::isdigit(static_cast<unsigned char>(*item));
}

bool GActionToolBarLoader::IsButtonItem(const char* item)
{
    return item && ::strcasecmp(item, "Button") == 0;
}

// Maps a button index to an index in the item text, where the title is not counted and "Button"
// items are stepped over because they make no entry. For "T;Button;A;8;B", button 1 is the
// separator "8", item 2. Button 3, one past the last, gives 4, the place to append; button 4 gives
// -1.
int GActionToolBarLoader::ItemOfButton(int button) const
{
    if (button < 0)
        return -1;
    std::vector<std::string> items = Pieces();
    int entry = 0;
    for (size_t i = 1; i < items.size(); ++i)
    {
        if (IsButtonItem(items[i].c_str()))
            continue;
        if (entry++ == button)
            return int(i) - 1;
    }
    return entry == button ? int(items.size() > 0 ? items.size() - 1 : 0) : -1;
}

// Hands the pictures of the strips stored under kActionStripKey to the icon lists of the actions
// they name, then destroys those strips. BuildToolBar calls it under a lock, since the strip list
// is global.
void GActionToolBarLoader::ConvertActionStrips()
{
    // The strips are collected first, so destroying one below cannot disturb a walk over the
    // global list.
    std::vector<GToolBarIL*> strips;
    for (long i = 0; i < GToolBarIL::g_vpToolBarIL.getCount(); ++i)
        if (GToolBarIL::g_vpToolBarIL.at(i)->getKey() == kActionStripKey)
            strips.push_back(GToolBarIL::g_vpToolBarIL.at(i));
    for (GToolBarIL* strip : strips)
    {
        const std::string text = strip->getString().c_str();
        std::vector<std::string> items;
        // Even an empty text yields one piece, which keeps begin() + 1 below valid. The last piece
        // ends at npos, and that also stops the loop.
        for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1)
        {
            end = text.find(';', start);
            items.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        }
        // A strip none of whose actions is known yet (a bar built before
        // the program's actions are) waits for a later bar.
        const bool known = std::any_of(items.begin() + 1, items.end(),
                                       [](const std::string& item)
                                       {
                                           return !IsSeparatorItem(item.c_str()) &&
                                                  !IsButtonItem(item.c_str()) &&
                                                  FindAction(item.c_str());
                                       });
        if (!known)
            continue;
        // Counts pictures, not items: a separator has none, while a "Button" item uses one up
        // although it names no action. In "T;Button;8;A" the action A has picture 1.
        int image = 0;
        for (size_t i = 1; i < items.size(); ++i)
        {
            const char* item = items[i].c_str();
            if (IsSeparatorItem(item))
                continue;
            const int index = image++;
            AbstractAction* action = IsButtonItem(item) ? nullptr : FindAction(item);
            // A control owner is passed over because the bar shows its control, not an icon.
            ActionIconList* list = action && !dynamic_cast<AbstractCtrlOwner*>(action)
                                       ? action->ai_icon_list()
                                       : nullptr;
            if (!list)
                continue;
            auto* icon = new ActionIcon(strip->getWidth(), strip->getHeight(), 0u);
            for (int kind = 0; kind < 3; ++kind)
            {
                HIMAGELIST pictures = strip->getImage(kind);
                // A strip may lack a kind or hold fewer pictures of it, so each kind is checked on
                // its own.
                if (pictures && index < ImageList_GetImageCount(pictures))
                    icon->setIcon(kind, ImageList_GetIcon(pictures, index, ILD_NORMAL));
            }
            // Kind 0 is the one an icon cannot do without; with no picture of it nothing is added
            // to the action.
            if (!icon->getHandle(0))
            {
                delete icon;
                continue;
            }
            // The new icon goes before the first one that is not file based, or at the end if
            // there is none. In a list of two file-based icons and one other it lands at index 2.
            long at = list->getCount();
            for (long h = 0; h < list->getCount(); ++h)
                if (!list->at(h)->isFileBased())
                {
                    at = h;
                    break;
                }
            list->at_insert(at, icon);
        }
        strip->Destroy();
    }
}

// Entries come from two sources. The resource's ids are walked first: 0 is a separator, 1 takes
// the next string item, and another value is a plain command. String items still left are then
// appended, so a bar without a resource is made wholly from its text.
int GActionToolBarLoader::BuildToolBar(unsigned* ids, int idCount, char** items, int itemCount,
                                       GToolBarImages* images, TGVector<TBBUTTON>& buttons,
                                       TGVector<GString>& texts, CImageList* lists[3])
{
    for (int state = 0; state < 3; ++state)
        lists[state] = CreateImageList(state, images, idCount + itemCount, true);
    {
        static std::mutex converting;
        const std::lock_guard<std::mutex> lock(converting);
        ConvertActionStrips();
    }
    // Taken before icons are added: indices below this count are pictures the bar brought along,
    // later ones are appended from the actions.
    const int stripCount = lists[0] ? lists[0]->GetImageCount() : 0;
    const SIZE size = getImageSize();
    int image = 0;
    int next = 0; // the next string item

    // One entry of an action: its icons, text, id, data and state.
    auto actionButton = [&](AbstractAction* action, TBBUTTON& b)
    {
        b.idCommand = int(action->get_ID());
        b.dwData = reinterpret_cast<DWORD_PTR>(action);
        b.fsState = ActionState(action);
        // A control owner gets a separator as wide as its control, but with an id and data set.
        // OnToolBarLoaded recognizes the place by that combination.
        if (auto* owner = dynamic_cast<AbstractCtrlOwner*>(action))
        {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = int(owner->getCtrlSize(size.cx > kBigImageWidth).cx);
            return false;
        }
        b.fsStyle = TBSTYLE_BUTTON;
        // The bar's own pictures are used up in order before an action is asked for its icon. With
        // two pictures and three actions, the first two take images 0 and 1 and the third adds its
        // icon as image 2.
        if (image < stripCount)
            b.iBitmap = image;
        else
        {
            HICON icons[3];
            for (int kind = 0; kind < 3; ++kind)
                icons[kind] = action->ai_icon(int(size.cx), int(size.cy), kind, false);
            b.iBitmap = kNoImage;
            if (icons[0] && lists[0])
            {
                b.iBitmap = lists[0]->Add(icons[0]);
                for (int kind = 1; kind < 3; ++kind)
                    if (icons[kind] && lists[kind])
                        lists[kind]->Add(icons[kind]);
            }
        }
        if (b.iBitmap == kNoImage)
            b.fsStyle |= BTNS_SHOWTEXT;
        if (const char* text = action->ai_menuitem(nullptr, false))
        {
            // The index the text is about to get, so it must be read before the append.
            b.iString = int(texts.count());
            texts.append(GString(text));
        }
        // Without an image the counter must stay put, or the following buttons would point one
        // picture too far.
        return b.iBitmap != kNoImage;
    };

    // Interprets string items from `next` until one gives an entry; false
    // when none is left. `advances` tells whether the image index moves on.
    auto fromItem = [&](TBBUTTON& b, bool& advances)
    {
        // The position in `next` is shared by the resource's positions and the loop that appends
        // the rest, so no item is used twice.
        while (next < itemCount)
        {
            const char* item = items[next++];
            if (IsButtonItem(item))
                continue;
            if (IsSeparatorItem(item))
            {
                // The leading digits are the width: "12" gives 12, and a null or empty item gives
                // 0.
                b = Separator(std::atoi(item ? item : "0"));
                advances = false;
                return true;
            }
            if (AbstractAction* action = FindAction(item))
            {
                b = TBBUTTON{};
                b.iString = -1;
                advances = actionButton(action, b);
                return true;
            }
            // An unknown action still takes up an entry, because ItemOfButton counts its item as
            // one.
            b = Hidden();
            advances = false;
            return true;
        }
        return false;
    };

    for (int position = 0; position < idCount; ++position)
    {
        TBBUTTON b{};
        b.iString = -1;
        bool advances = true;
        if (ids[position] == 0)
        {
            b = Separator(0);
            advances = false;
        }
        else if (ids[position] == 1)
        {
            // More positions of id 1 than string items leave hidden entries, not a shorter bar.
            if (!fromItem(b, advances))
                b = Hidden();
            // The resource's bitmap stays aligned with its positions.
            advances = b.fsStyle == TBSTYLE_BUTTON || (b.fsState & TBSTATE_HIDDEN);
        }
        else
        {
            b.idCommand = int(ids[position]);
            b.fsStyle = TBSTYLE_BUTTON;
            b.fsState = TBSTATE_ENABLED;
            b.iBitmap = image;
        }
        buttons.append(b);
        if (advances)
            ++image;
    }
    TBBUTTON b{};
    bool advances = false;
    while (fromItem(b, advances))
    {
        buttons.append(b);
        if (advances)
            ++image;
    }
    // Success means that the list holds an image for each one counted. Without a list, the bar
    // succeeds only if no picture was counted.
    return lists[0] ? (lists[0]->GetImageCount() >= image ? 1 : 0) : (image == 0 ? 1 : 0);
}

int GActionToolBarLoader::LoadToolBar(HINSTANCE module, const GString& description,
                                      unsigned resourceId)
{
    int result = GToolBarLoader::LoadToolBar(module, description, resourceId);
    const std::string text = description.c_str();
    const size_t end = text.find(';');
    // Both "Tools" and "Tools;" are a name alone; "Tools;8" is not. For "Tools;" the semicolon is
    // at 5 and the size is 6.
    const bool nameAlone = end == std::string::npos || end + 1 == text.size();
    if (result || resourceId || !nameAlone || !getWindow())
        return result;
    // A bar described by its name alone is made here as an empty one, after the base has reported
    // no success and provided that no resource was asked for and a window exists.
    UnloadToolBar();
    const std::string title = text.substr(0, end);
    ::SetWindowTextA(getWindow(), title.empty() ? "Toolbar" : title.c_str());
    m_sToolBarString = description;
    m_hModule = module;
    // Sent last, so that whoever handles it finds the new description and module in place.
    Send(kToolBarLoaded);
    return 1;
}

void GActionToolBarLoader::OnToolBarLoaded()
{
    // Through messages: a dockable bar is not itself a tool-bar control.
    HWND window = getWindow();
    if (!window)
        return;
    CWnd* parent = CWnd::FromHandle(window);
    const bool big = getImageSize().cx > kBigImageWidth;
    const int count = int(Send(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON b{};
        // Plain separators have neither id nor data, so just the places that actionButton kept for
        // control owners pass.
        if (!Send(TB_GETBUTTON, WPARAM(i), LPARAM(&b)) || !(b.fsStyle & TBSTYLE_SEP) ||
            !b.idCommand || !b.dwData)
            continue;
        // The data was stored from an AbstractAction pointer and must be cast back to exactly that
        // type before the dynamic cast.
        auto* owner = dynamic_cast<AbstractCtrlOwner*>(reinterpret_cast<AbstractAction*>(b.dwData));
        if (!owner)
            continue;
        RECT item{};
        Send(TB_GETITEMRECT, WPARAM(i), LPARAM(&item));
        CWnd* control = owner->CreateCtrl(parent, big, CPoint(item.left, item.top), 0);
        TBBUTTON place = Separator(0);
        if (control && control->m_hWnd)
        {
            RECT r{};
            control->GetWindowRect(&r);
            int width = r.right - r.left, height = r.bottom - r.top;
            int itemHeight = item.bottom - item.top;
            // A control lower than its place is centred: 20 pixels in a place of 24 move it down
            // by 2. SWP_NOSIZE makes the zero sizes ignored.
            if (height < itemHeight)
                control->SetWindowPos(nullptr, item.left, item.top + (itemHeight - height) / 2, 0,
                                      0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            place.iBitmap = width + m_nControlGap;
            place.idCommand = control->GetDlgCtrlID();
            // The action stays with the place, so StartDrag still finds it behind the control.
            place.dwData = b.dwData;
        }
        else
            place.fsState = TBSTATE_HIDDEN;
        // Deleting and inserting at the same index keeps the count, so the loop's bounds stay
        // right.
        Send(TB_DELETEBUTTON, WPARAM(i));
        Send(TB_INSERTBUTTON, WPARAM(i), LPARAM(&place));
    }
}

void GActionToolBarLoader::UnloadToolBar()
{
    if (HWND window = getWindow())
        for (HWND child = ::GetWindow(window, GW_CHILD); child;)
        {
            // The next sibling is fetched first, because a destroyed window can no longer be asked
            // for it.
            HWND following = ::GetWindow(child, GW_HWNDNEXT);
            ::DestroyWindow(child);
            child = following;
        }
    GToolBarLoader::UnloadToolBar();
}

// ---- the bar and the control
// ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GActionToolBar, GToolBar)
IMPLEMENT_DYNAMIC(GActionToolBarCtrl, GToolBarCtrl)

void GActionToolBar::SetEditState(bool on)
{
    g_editState = on;
}

bool GActionToolBar::GetEditState()
{
    return g_editState;
}

GActionToolBar::GActionToolBar()
{
    setLoader(new GActionToolBarLoader(this));
}

GActionToolBar::~GActionToolBar()
{
    EndDragImage();
}

int GActionToolBar::getDragIndex(CPoint point) const
{
    return m_hWnd ? ButtonAt(m_hWnd, point) : -1;
}

// Over the right half of the last button the result is one past it, so something dropped there is
// appended. If the last button has index 4 and spans 100 to 120, x = 115 gives 5 and x = 105 gives
// 4. A move within the bar adds no button, so it stays at 4. A point on no button gives -1.
int GActionToolBar::getDropIndex(CPoint point, bool selfMove) const
{
    int index = getDragIndex(point);
    const int count = m_hWnd ? int(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)) : 0;
    if (index >= 0 && index == count - 1 && !selfMove)
    {
        RECT r{};
        ::SendMessageA(m_hWnd, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
        if ((r.left + r.right) / 2 < point.x)
            ++index;
    }
    return index;
}

bool GActionToolBar::StartDrag(CPoint point)
{
    const int index = getDragIndex(point);
    if (index < 0)
        return false;
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, WPARAM(index), LPARAM(&b));
    GActionToolBarLoader* loader = getActionLoader();
    const int item = loader->ItemOfButton(index);
    ActionDragData drag;
    drag.index = index;
    drag.name = loader->getStringItem(item);
    drag.action = reinterpret_cast<AbstractAction*>(b.dwData);
    const DROPEFFECT effect = DragAction(this, drag);
    // A move within this bar does not come back as a move, since OnDrop returns FALSE for it; here
    // another target took the item. The count test keeps a bar from losing its last item.
    if (effect == DROPEFFECT_MOVE && m_hWnd && loader->getStringCount(true) > 1)
    {
        // The item of the dragged button goes, "Button" items counted.
        loader->removeStringItem(item);
        // Posted, not sent, so the buttons are rebuilt after this mouse press has been handled.
        PostMessage(kToolBarReload);
    }
    // True even if the drag was cancelled: the press has been used and must not click the button
    // as well.
    return true;
}

void GActionToolBar::EndDragImage()
{
    // Makes repeated calls harmless; leaving, dropping, destroying the window and the destructor
    // all come through here.
    if (!m_bDragImage)
        return;
    ::ImageList_DragLeave(m_hWnd);
    ::ImageList_EndDrag();
    delete m_pDragList;
    m_pDragList = nullptr;
    m_bDragImage = false;
}

DROPEFFECT GActionToolBar::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    // A bar loaded from a resource takes no drops. Refusing here leaves m_bDragImage false, and by
    // that flag OnDragOver and OnDrop refuse too.
    if (m_bDragImage || getLoader()->getResourceId() != 0 ||
        !GMover::GetMover(data, ActionClipFormat()))
        return DROPEFFECT_NONE;
    ActionDragData* drag = GetActionDragData(data);
    const SIZE size = getLoader()->getImageSize();
    HICON icon = drag && drag->action ? drag->action->ai_icon(int(size.cx), int(size.cy), 0, false)
                                      : nullptr;
    if (!icon)
        icon = ::LoadIconA(nullptr, IDI_QUESTION);
    m_pDragList = new CImageList;
    m_pDragList->Create(int(size.cx), int(size.cy), ILC_COLOR24 | ILC_MASK, 1, 1);
    m_pDragList->Add(icon);
    ::ImageList_BeginDrag(*m_pDragList, 0, 0, 0);
    ::ImageList_DragEnter(m_hWnd, point.x, point.y);
    m_bDragImage = true;
    // Must follow the setting of m_bDragImage, without which OnDragOver would answer with no
    // effect.
    return OnDragOver(data, keyState, point);
}

DROPEFFECT GActionToolBar::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    GMover* mover = GMover::GetMover(data, ActionClipFormat());
    if (!mover || !m_bDragImage)
        return DROPEFFECT_NONE;
    ::ImageList_DragMove(point.x, point.y);
    // Ctrl is tested first and so wins over Shift and Alt. With no key held, an item moves within
    // its own bar and is copied from elsewhere.
    if (keyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    if (keyState & (MK_SHIFT | kAltFlag))
        return DROPEFFECT_MOVE;
    return mover->get_sender() == this ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

DROPEFFECT GActionToolBar::OnDragScroll(DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT GActionToolBar::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // In MFC, -1 means not handled here and makes the framework call OnDrop.
    return DROPEFFECT(-1);
}

void GActionToolBar::OnDragLeave()
{
    EndDragImage();
}

BOOL GActionToolBar::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    GMover* mover = GMover::GetMover(data, ActionClipFormat());
    ActionDragData* drag = GetActionDragData(data);
    if (!mover || !drag || !m_bDragImage)
        return FALSE;
    // A drop is not followed by OnDragLeave, so the drag picture has to be ended here, before the
    // buttons change.
    EndDragImage();
    const bool own = mover->get_sender() == this;
    const bool selfMove = effect == DROPEFFECT_MOVE && own;
    const int index = getDropIndex(point, selfMove);
    const int count = int(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0));
    // A button dropped on itself changes nothing, whether moved or copied.
    if (index < 0 || index > count || (own && index == drag->index))
        return FALSE;
    GActionToolBarLoader* loader = getActionLoader();
    if (selfMove)
    {
        const int from = loader->ItemOfButton(drag->index);
        const GString item = loader->getStringItem(from);
        // With A, B, C and A dragged to index 2, removal leaves B, C; button 2 is then the end,
        // item 2, and A goes back in there. TB_MOVEBUTTON gives the buttons the same order.
        loader->removeStringItem(from);
        // The drop index counts the buttons of the shortened bar.
        loader->insertStringItem(loader->ItemOfButton(index), item, false);
        ::SendMessageA(m_hWnd, TB_MOVEBUTTON, WPARAM(drag->index), LPARAM(index));
        PostMessage(kToolBarRelayout);
        // FALSE although the move is done: a reported move would make StartDrag remove the item a
        // second time.
        return FALSE;
    }
    // A copy, or an item from elsewhere: this bar just inserts. If it is a move from another bar,
    // that bar's StartDrag takes the original out.
    loader->insertStringItem(loader->ItemOfButton(index), drag->name, false);
    PostMessage(kToolBarReload);
    return TRUE;
}

LRESULT GActionToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        LRESULT result = GToolBar::WindowProc(message, wParam, lParam);
        // The drop target needs the window, so it is registered after the base has handled
        // creation, and not if that failed with -1.
        if (result != -1)
            Register(this);
        return result;
    }
    case WM_DESTROY:
        EndDragImage();
        // Done while the window handle is still valid.
        Revoke();
        break;
    case WM_LBUTTONDOWN:
    {
        const unsigned flags = WithAlt(unsigned(wParam));
        if (IsDragGesture(flags) && StartDrag(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            return 0;
        return GToolBar::WindowProc(message, flags, lParam);
    }
    case WM_LBUTTONDBLCLK:
    {
        const unsigned flags = WithAlt(unsigned(wParam));
        // The second press of a double click is swallowed in a drag gesture, so that it does not
        // run the button.
        if (IsDragGesture(flags))
            return 0;
        return GToolBar::WindowProc(message, flags, lParam);
    }
    case WM_RBUTTONDOWN:
    {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(m_hWnd, &p);
        GToolBarManager::Get().CallPopUpMenu(this, CPoint(p));
        return 0;
    }
    default:
        break;
    }
    return GToolBar::WindowProc(message, wParam, lParam);
}

GActionToolBarLoader* GActionToolBar::getActionLoader() const
{
    // Holds because the constructor installs a GActionToolBarLoader; a loader of another class
    // must not be set on this bar.
    return static_cast<GActionToolBarLoader*>(m_pLoader);
}

BOOL GActionToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The controls of control owners are children of the bar and report to it, so their owners are
    // asked before the base.
    if (AbstractCtrlOwner::ProcessCmdMsg(false, wParam, lParam, &result))
        return TRUE;
    return GToolBar::OnCommand(wParam, lParam);
}

BOOL GActionToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (AbstractCtrlOwner::ProcessCmdMsg(true, wParam, lParam, result))
        return TRUE;
    return GToolBar::OnNotify(wParam, lParam, result);
}

GActionToolBarCtrl::GActionToolBarCtrl()
{
    // The cast picks the loader's constructor for a control; the bar class uses the one taking a
    // GToolBar.
    setLoader(new GActionToolBarLoader(static_cast<CToolBarCtrl*>(this)));
}

GActionToolBarLoader* GActionToolBarCtrl::getActionLoader() const
{
    return static_cast<GActionToolBarLoader*>(m_pLoader);
}

int GActionToolBarCtrl::getDragIndex(CPoint point) const
{
    return m_hWnd ? ButtonAt(m_hWnd, point) : -1;
}

LRESULT GActionToolBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
    {
        const unsigned flags = WithAlt(unsigned(wParam));
        if (IsDragGesture(flags))
        {
            if (message == WM_LBUTTONDBLCLK)
                return 0;
            const int index = getDragIndex(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            TBBUTTON b{};
            if (index >= 0 && GetButton(index, &b))
            {
                auto* action = reinterpret_cast<AbstractAction*>(b.dwData);
                // An id of 0 tells a plain separator from a place kept for a control.
                const bool plainSeparator = (b.fsStyle & TBSTYLE_SEP) && b.idCommand == 0;
                if (action || plainSeparator)
                {
                    ActionDragData drag;
                    // An action travels under its class name, the name by which FindAction looks
                    // it up in the receiving bar. A separator travels as an empty name, which
                    // IsSeparatorItem accepts.
                    drag.name = action ? GString(action->getClassName()) : GString();
                    drag.action = action;
                    // The effect is ignored, so this control keeps its button even when the target
                    // reports a move.
                    DragAction(this, drag);
                    return 0;
                }
            }
        }
    }
    return GToolBarCtrl::WindowProc(message, wParam, lParam);
}

BOOL GActionToolBarCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (AbstractCtrlOwner::ProcessCmdMsg(false, wParam, lParam, &result))
        return TRUE;
    return GToolBarCtrl::OnCommand(wParam, lParam);
}

BOOL GActionToolBarCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (AbstractCtrlOwner::ProcessCmdMsg(true, wParam, lParam, result))
        return TRUE;
    return GToolBarCtrl::OnNotify(wParam, lParam, result);
}

// ---- the discarding target
// ------------------------------------------------------------------------------

DROPEFFECT GActionDropTarget::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT GActionDropTarget::OnDragOver(COleDataObject* data, DWORD, CPoint)
{
    // Offering a move is what discards the item: the source bar sees DROPEFFECT_MOVE and removes
    // it.
    return GetActionDragData(data) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

BOOL GActionDropTarget::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    // Nothing is done with the data here; TRUE just confirms the move to the source.
    return GetActionDragData(data) ? TRUE : FALSE;
}
