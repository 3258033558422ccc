// The default mouse context of the view ports: "Select Object". A click
// selects the object under the cursor (within 2 pixels), Ctrl-click toggles
// it, a drag on empty space draws a rubber band and selects what lies in
// it, and the right button opens the selection menu. Objects are found by
// the code colours the view port's preview renderer draws into its layers
// 3 (the context layer) and 1 (the scene). It is also the base of the
// manipulation contexts, which start their drags through
// need_start_manipulation and start_manipulation.
//
// `SelectionContext` is the default tool: a press with no modifier, Shift or Ctrl alone starts a
// drag; it looks for an item within 2 pixels of the cursor in the preview renderer's code layers 3
// (the context layer: the selected objects and the current context's drawing, which
// `update_context_backbuffer` draws in code colours) then 1 (the scene), each read only within the
// layer's own size. A hit selects it (Ctrl toggles) by a `SelectionCommand`; empty space draws an
// XOR band, and the release selects every item in it once (the items found so far are skipped by
// their codes); a click on empty space drops the selection.
//
// The right button opens an enhanced pop-up (`modify_menu`): menu 14365 with the labels of string
// 57353, the manipulators' 14369 ("Move Pivot Point" and the world-frame switch), then the selected
// item's own entries (a terrain's 14370, "Make Skin" and on; a broken line's 14371), tracked with
// the right-button and return-command flags, each item in its action's state.
#pragma once

#include "app/commands/ActionFrame.h"
#include "base/GString.h"
#include "platform/windef.h"
#include "scene3d/actions/BaseViewportContext.h"
#include "scene3d/module/Forward.h"

#include <vector>

class RGB_Color;

class SelectionContext : public BaseViewportContext
{
public:
    /// How the rubber band is drawn: inverted, four grey lines, or not.
    enum RectDrawMethod : long
    {
        NoRect = 0,
        XORRect = 1,
        LinesRect = 2,
    };
    /// A layer argument that means layers 3 and 1, tried in this order.
    static constexpr int kAllLayers = -1;
    /// The part byte when nothing was hit.
    static constexpr unsigned char kNoPart = 255;
    /// How far from the cursor a click still finds an object, in pixels.
    static constexpr unsigned kPickRadius = 2;

    SelectionContext();
    ~SelectionContext() override;

    virtual bool start_manipulation(const GPoint& point, int part);
    virtual bool need_start_manipulation(const GPoint& point);
    virtual bool proceed_selection(SelectorItemList& items);
    virtual bool proceed_selection(ObjectSelectorItem*& item);
    virtual bool draw_rect(const GPoint& from, const GPoint& to);

    bool during_dragging(const GPoint& point) override;
    void onSetCursor(const GPoint& point) override;
    bool stop_dragging(const GPoint& point) override;
    bool start_dragging(const GPoint& point) override;
    bool cancel_dragging(const GPoint& point) override;
    void run_right_button_menu(const GPoint& point) override;
    bool modify_menu(GEnhancedMenu* menu) override;
    void do_draw(GRenderer&, RendererType) override {}

    void set_rect_method(RectDrawMethod method) { rect_method = method; }
    RectDrawMethod get_rect_method() const { return rect_method; }
    bool isManipulating() const { return manipulating; }

    APP_ACTION_FRAME_WITH_HELP()

protected:
    virtual bool set_item_cursor(int layer, const GPoint& point);
    virtual bool get_item_list(int layer, GPoint from, GPoint to, SelectorItemList& items,
                               WorldViewPort* view);
    virtual bool get_single_item(int layer, const GPoint& point, unsigned radius,
                                 ObjectSelectorItem*& item, unsigned char& part,
                                 WorldViewPort* view);
    virtual bool isProceeded(const RGB_Color& color);
    /// The item of layer 3 within `radius` of the point, or null; the part
    /// (kNoPart for none) through `part` when it is not null.
    ObjectSelectorItem* get_item(const GPoint& point, unsigned radius, unsigned char* part);
    /// The view port is in direct-command mode: no bands, no selection.
    bool direct_mode() const;
    void set_manipulating(bool on) { manipulating = on; }

    SelectorItemList* collecting = nullptr;
    ObjectSelectorItem* picked_item = nullptr;
    bool manipulating = false;
    RectDrawMethod rect_method = XORRect;
};
