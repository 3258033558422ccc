/*
 * Turns mouse presses, drags and releases in a view port into selection changes and cursor shapes.
 * Whatever lies under a pixel is found by reading that pixel from the renderer's code layers and
 * asking ObjectSelector which item owns the colour. A press on an item selects it at once or
 * starts a manipulation. A press on empty space lets the drag draw a band, and the release
 * collects the items inside it. Both ways end in proceed_selection, which runs a SelectionCommand.
 * The steps share picked_item and the base's start and last points, so they must run in the order
 * start, during, then stop or cancel.
 */
#include "app/viewports/SelectionContext.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/EnhancedMenu.h"

#include "app/viewports/SelectionCommands.h"
#include "app/viewports/SelectorItems.h"
#include "gui/dialogs/GMenu.h"
#include "image/Colors.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cstdlib>

APP_ACTION_IMPLEMENT(SelectionContext, BaseViewportContext)
APP_ACTION_IMPLEMENT_HELP(SelectionContext, 40102)

namespace
{
const GCursor gAddCursor("IDC_GCADDSEL");
const GCursor gArrowCursor("IDC_GCARROW");

/// The code layers of one search: layer 3 then 1, or one layer alone. A
/// pixel is read only inside the layer's own size, which may lag behind the
/// view port's while it is resized.
class CodeLayers
{
public:
    CodeLayers(const OpenGLRenderer* gl, int layer)
    {
        // Without a renderer m_count stays 0, so callers must ask usable() before they search.
        if (!gl)
            return;
        // For example, layer -1 gives {3, 1} and layer 3 gives {3, -1}, where the -1 is passed
        // over below.
        const int wanted[2] = {layer < 0 ? 3 : layer, layer < 0 ? 1 : -1};
        for (int n : wanted)
            if (n >= 0)
                if (const GLDIBLayer* l = gl->getLayer(n); l && l->getDC())
                    m_layers[m_count++] = l;
        m_void = ObjectSelector::Get()->get_void_color();
    }
    bool usable() const { return m_count > 0; }

    /// The first layer's colour at (x, y) that stands for an item.
    template <class Skip>
    bool hit(int x, int y, Skip skip, ObjectSelectorItem*& item, unsigned char& part) const
    {
        // Layer 3 wins over layer 1 at the same pixel. A background or skipped colour only moves
        // on to the next layer, so an item in layer 1 can still be found beneath one already
        // collected from layer 3.
        for (int i = 0; i < m_count; ++i)
        {
            RGB_Color c;
            if (!read(*m_layers[i], x, y, c))
                continue;
            if ((c.red == 0 && c.green == 0 && c.blue == 0) || c == m_void || skip(c))
                continue;
            // The caller's item and part are written only on a real hit, so its defaults survive a
            // miss.
            ObjectSelectorItem* found = nullptr;
            unsigned char key = SelectionContext::kNoPart;
            if (ObjectSelector::Get()->get_selector_item(c, found, key) && found)
            {
                item = found;
                part = key;
                return true;
            }
        }
        return false;
    }

private:
    static bool read(const GLDIBLayer& l, int x, int y, RGB_Color& c)
    {
        if (x < 0 || y < 0 || x >= l.getWidth() || y >= l.getHeight())
            return false;
        if (l.getBitCount() == 24 && l.getBits())
        {
            // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes
            // (15 + 3) & ~3 = 16.
            const size_t stride = size_t(3 * l.getWidth() + 3) & ~size_t(3);
            // Rows are stored bottom-up, so with a height of 10, y = 0 is read from row 9. The
            // bytes of a pixel come as blue, green, red, hence p[2] for red.
            const unsigned char* p =
                l.getBits() + size_t(l.getHeight() - y - 1) * stride + 3 * size_t(x);
            c = RGB_Color(p[2], p[1], p[0]);
            return true;
        }
        // Other colour depths, or a layer without direct access to its bits, go through GDI pixel
        // by pixel.
        const COLORREF v = ::GetPixel(l.getDC(), x, y);
        c = RGB_Color(GetRValue(v), GetGValue(v), GetBValue(v));
        return true;
    }

    const GLDIBLayer* m_layers[2] = {};
    int m_count = 0;
    RGB_Color m_void;
};
} // namespace

SelectionContext::SelectionContext() = default;

SelectionContext::~SelectionContext() = default;

bool SelectionContext::direct_mode() const
{
    WorldViewPort* port = get_viewport();
    return port && port->direct_command();
}

bool SelectionContext::start_manipulation(const GPoint&, int)
{
    // Returning true makes start_dragging leave the base drag running; derived contexts put their
    // own start here.
    manipulating = true;
    return true;
}

bool SelectionContext::need_start_manipulation(const GPoint&)
{
    // By default a press is not claimed in advance, so start_dragging goes on to look for an item.
    return false;
}

bool SelectionContext::isProceeded(const RGB_Color& color)
{
    // The list is set only while get_item_list runs; a plain pick therefore skips no colour.
    if (!collecting)
        return false;
    for (long i = 0; i < collecting->getCount(); ++i)
        if (ObjectSelectorItem* item = collecting->at(i); item && item->isAcceptColor(color))
            return true;
    return false;
}

bool SelectionContext::get_single_item(int layer, const GPoint& point, unsigned radius,
                                       ObjectSelectorItem*& item, unsigned char& part,
                                       WorldViewPort* view)
{
    if (!view)
        view = get_viewport();
    if (!view)
        return false;
    const CodeLayers layers(view->opengl_renderer(), layer);
    if (!layers.usable())
        return false;
    auto skip = [this](const RGB_Color& c) { return isProceeded(c); };
    // Each pass scans the whole square, so nearer rings come first.
    for (int r = 0; r <= int(radius); ++r)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (layers.hit(point.x + dx, point.y + dy, skip, item, part))
                    return true;
    return false;
}

bool SelectionContext::get_item_list(int layer, GPoint from, GPoint to, SelectorItemList& items,
                                     WorldViewPort* view)
{
    if (!view)
        view = get_viewport();
    if (!view)
        return false;
    // Clears the member on every return path. The list belongs to the caller, and isProceeded
    // would otherwise read it after it is gone.
    struct Collecting
    {
        SelectorItemList*& slot;
        ~Collecting() { slot = nullptr; }
    } scope{collecting};
    collecting = &items;
    // A band without extent is a click, so it gets the same pixel tolerance as a press instead of
    // testing a single pixel.
    if (from.x == to.x && from.y == to.y)
    {
        ObjectSelectorItem* item = nullptr;
        unsigned char part = kNoPart;
        if (!get_single_item(layer, from, kPickRadius, item, part, view))
            return false;
        items.insert(item);
        return true;
    }
    const CodeLayers layers(view->opengl_renderer(), layer);
    if (!layers.usable())
        return false;
    auto skip = [this](const RGB_Color& c) { return isProceeded(c); };
    bool any = false;
    // The corners may come in either order and both ends count: from (12, 11) to (10, 10) reads 3
    // x 2 = 6 pixels.
    for (int x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x)
        for (int y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y)
        {
            ObjectSelectorItem* item = nullptr;
            unsigned char part = kNoPart;
            if (layers.hit(x, y, skip, item, part))
            {
                // From here on isProceeded accepts this item's colours, so its remaining pixels
                // are passed over without another lookup.
                items.insert(item);
                any = true;
            }
        }
    return any;
}

ObjectSelectorItem* SelectionContext::get_item(const GPoint& point, unsigned radius,
                                               unsigned char* part)
{
    ObjectSelectorItem* item = nullptr;
    unsigned char found = kNoPart;
    // Only the context layer is searched, so scene objects drawn in layer 1 alone are not found.
    if (!get_single_item(3, point, radius, item, found, nullptr))
    {
        item = nullptr;
        found = kNoPart;
    }
    if (part)
        *part = found;
    return item;
}

bool SelectionContext::start_dragging(const GPoint& point)
{
    if (!BaseViewportContext::start_dragging(point))
        return false;
    // stop_dragging adds picked_item to its list, so an item left from an earlier press must not
    // survive.
    picked_item = nullptr;
    unsigned char part = kNoPart;
    // A derived context may claim the press before any item is looked for. If its start then
    // fails, the base drag is ended and the press is handled as a pick.
    if (need_start_manipulation(point))
    {
        if (start_manipulation(point, kNoPart))
            return true;
        BaseViewportContext::stop_dragging(point);
    }
    if (!get_single_item(kAllLayers, point, kPickRadius, picked_item, part, nullptr))
    {
        // Empty space: the rubber band follows.
        picked_item = nullptr;
        return false;
    }
    // The hit item stands for this context itself, so the press is on the context's own drawing
    // and part is handed on to the manipulation.
    if (picked_item->get_object() == static_cast<GObject*>(static_cast<AbstractContext*>(this)))
    {
        if (start_manipulation(point, part))
            return true;
        BaseViewportContext::stop_dragging(point);
    }
    // In direct mode the press on an item is used up without changing the selection.
    if (direct_mode())
    {
        BaseViewportContext::stop_dragging(point);
        return true;
    }
    // The click is complete with the press, so the base drag ends before the selection changes and
    // no band follows.
    BaseViewportContext::stop_dragging(point);
    proceed_selection(picked_item);
    // The selection may have made another context current.
    AbstractContext* now = ContextManager::GetCurrentContext();
    // This lets one press both select an object and begin to manipulate it. The base
    // start_dragging is called by its qualified name because the override would pick and select
    // again.
    auto* next = now ? g_cast<SelectionContext>(now) : nullptr;
    if (next && next->need_start_manipulation(point) &&
        next->BaseViewportContext::start_dragging(point))
        if (!next->start_manipulation(point, -1))
            next->BaseViewportContext::stop_dragging(point);
    return true;
}

bool SelectionContext::during_dragging(const GPoint& point)
{
    BaseViewportContext::during_dragging(point);
    if (!direct_mode())
    {
        // Inverting the same pixels twice restores them, so the band of the previous move is drawn
        // again to erase it before the new one appears.
        if (rect_method == XORRect)
            draw_rect(getStartPoint(), getLastPoint());
        draw_rect(getStartPoint(), point);
    }
    // Stored after both draws, because the next move, the release or a cancel needs exactly this
    // corner to erase the band.
    setLastPoint(point);
    return true;
}

bool SelectionContext::draw_rect(const GPoint& from, const GPoint& to)
{
    WorldViewPort* port = get_viewport();
    if (!port)
        return false;
    if (rect_method == XORRect)
    {
        port->drawXORRect(from, to, true);
        return true;
    }
    // NoRect ends here with false, as does LinesRect when the view port has no renderer.
    if (rect_method != LinesRect || !port->opengl_renderer())
        return false;
    OpenGLRenderer& gl = *port->opengl_renderer();
    const RGB_Color grey(128, 128, 128);
    gl.putLine(from.x, from.y, 0, to.x, from.y, 0, grey);
    gl.putLine(from.x, from.y, 0, from.x, to.y, 0, grey);
    gl.putLine(to.x, to.y, 0, to.x, from.y, 0, grey);
    gl.putLine(to.x, to.y, 0, from.x, to.y, 0, grey);
    return true;
}

bool SelectionContext::stop_dragging(const GPoint& point)
{
    BaseViewportContext::stop_dragging(point);
    if (direct_mode())
        return true;
    // For the XOR band this second draw removes the band from the screen before the items are
    // collected.
    draw_rect(getStartPoint(), getLastPoint());
    SelectorItemList items;
    if (picked_item)
        items.insert(picked_item);
    get_item_list(kAllLayers, getStartPoint(), getLastPoint(), items, nullptr);
    // An empty list is passed on only while something is selected: without Ctrl it replaces the
    // selection and so drops it. With nothing selected, a click on empty space runs no command.
    if (items.getCount() > 0)
        proceed_selection(items);
    else if (ObjectSelector::Get()->count_selected(false) != 0)
        proceed_selection(items);
    return true;
}

bool SelectionContext::cancel_dragging(const GPoint& point)
{
    // Only the inverted band has to be erased by drawing; nothing is collected or selected on a
    // cancel.
    if (!direct_mode() && rect_method == XORRect)
        draw_rect(getStartPoint(), getLastPoint());
    return BaseViewportContext::cancel_dragging(point);
}

bool SelectionContext::proceed_selection(ObjectSelectorItem*& item)
{
    // Bit 0 of the selection mode must be set, or clicks and bands change nothing.
    if (!(ObjectSelector::Get()->getSelectionMode() & 1) || !item)
        return false;
    long kind = SelectionCommand::NewSelection;
    // Ctrl toggles by the item's present state; without Ctrl the item replaces the whole
    // selection, even if it was part of it.
    if (isCtrl())
        kind = item->isSelected() ? SelectionCommand::RemoveFromSelection
                                  : SelectionCommand::AddToSelection;
    auto* command = new SelectionCommand;
    command->Set(item, kind);
    return command->Do();
}

bool SelectionContext::proceed_selection(SelectorItemList& items)
{
    if (!(ObjectSelector::Get()->getSelectionMode() & 1))
        return false;
    // Unlike a Ctrl-click, a Ctrl-band only adds: items in it that are already selected stay
    // selected.
    auto* command = new SelectionCommand;
    command->Set(items,
                 isCtrl() ? SelectionCommand::AddToSelection : SelectionCommand::NewSelection);
    return command->Do();
}

bool SelectionContext::set_item_cursor(int layer, const GPoint& point)
{
    ObjectSelectorItem* item = nullptr;
    unsigned char part = kNoPart;
    if (!get_single_item(layer, point, kPickRadius, item, part, nullptr))
        return false;
    // An item without a cursor of its own counts as a miss here, so onSetCursor falls back to the
    // arrow or the add cursor.
    const GCursor* cursor = item->get_sel_cursor();
    if (!cursor)
        return false;
    ::SetCursor(HCURSOR(HICON(*cursor)));
    return true;
}

void SelectionContext::onSetCursor(const GPoint& point)
{
    if (!get_viewport())
        return;
    if (!set_item_cursor(kAllLayers, point))
        ::SetCursor(HCURSOR(HICON(isCtrl() ? gAddCursor : gArrowCursor)));
}

bool SelectionContext::modify_menu(GEnhancedMenu* menu)
{
    BaseViewportContext::modify_menu(menu);
    // A failure here makes run_right_button_menu show no menu at all, even if the base has already
    // added entries.
    if (!GEnhancedMenu::AppendFirstPopup(menu, g_hAppModule, IDR_SELECTION_MENU,
                                         IDS_MENU_NAMES_SELECTION))
        return false;
    ObjectSelector* selector = ObjectSelector::Get();
    // The cast gives null both for no selected item and for an item of another class; the menu
    // then keeps just the common entries.
    if (auto* item = dynamic_cast<G3DObjectSelectorItem*>(
            selector ? selector->get_selected_item(true) : nullptr))
        item->modify_menu(menu);
    return true;
}

void SelectionContext::run_right_button_menu(const GPoint& point)
{
    CWnd* main = AfxGetMainWnd();
    WorldViewPort* port = get_viewport();
    ContextManager* manager = ContextManager::Get();
    if (!main || !port || !manager || direct_mode())
        return;
    GEnhancedMenu menu;
    if (!menu.CreatePopupMenu() || !modify_menu(&menu) || menu.GetMenuItemCount() == 0)
        return;
    // The items show their actions' states.
    for (int i = 0; i < int(menu.GetMenuItemCount()); ++i)
    {
        // Windows reports 0 for a separator and -1 for an entry that opens a sub-menu; neither has
        // an action to ask.
        const UINT id = menu.GetMenuItemID(i);
        AbstractAction* action = id && id != UINT(-1) ? manager->get_action_for_id(id) : nullptr;
        if (!action)
            continue;
        if (!action->isEnable())
            menu.EnableMenuItem(UINT(i), MF_BYPOSITION | MF_GRAYED);
        if (action->getCheck() || action->isActive())
            menu.CheckMenuItem(UINT(i), MF_BYPOSITION | MF_CHECKED);
    }
    // The point is relative to the view port, while TrackPopupMenu expects screen coordinates.
    POINT screen{point.x, point.y};
    ::ClientToScreen(port->GetSafeHwnd(), &screen);
    // With TPM_RETURNCMD the chosen id comes back as the result instead of a command message, and
    // 0 means the menu was dismissed. The action must therefore be activated here.
    const unsigned chosen = unsigned(
        menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, main, nullptr));
    if (AbstractAction* action = chosen ? manager->get_action_for_id(chosen) : nullptr)
        action->activate();
}
