// The view of a colour gradient in the gradient pages of the nature
// editors: a horizontal band of the gradient over a thin strip of key
// markers. The gradient is quantised to a number of key slots across the
// band; the first and the last slot always hold a key, and the band between
// two neighbouring keys is their linear blend. With the mouse the user
// paints keys with the brush (a press in the band paints a new key, a press
// in the strip picks the key under it and drags it to another slot), takes
// the band's or a key's colour with the pipette, and erases the keys of a
// range of slots. Each finished drag is one undoable step of the property
// editor (CGradientViewCommand).
#pragma once

#include "app/editor/CWndValue.h"
#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "platform/mfc/afxwin.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDC;
class GColorButton;
class PixelMap;

class CGradientView : public CWnd, public GradientControl
{
    DECLARE_DYNAMIC(CGradientView)
    DECLARE_MESSAGE_MAP()
public:
    enum StateType
    {
        Brush = 0,
        Pipette = 1,
        Eraser = 2,
    };
    /// The slots of a view made without a count.
    static constexpr int kDefaultSlots = 3;
    /// The rows under the band: the marker strip and one row between.
    static constexpr int kStripRows = 10;
    /// The rows of the key markers' triangles.
    static constexpr int kMarkerRows = 9;
    /// Half the base of a key marker.
    static constexpr int kMarkerHalf = 5;
    /// How far (in pixels) a brush press in the strip still picks a key.
    static constexpr int kKeyReach = 5;
    /// How many slots a pipette press in the strip still reaches.
    static constexpr int kPipetteReach = 2;

    /// 3 slots from black to white, no colour button, the brush.
    CGradientView();
    CGradientView(int count, GColorButton* button, const RGB_Color& left, const RGB_Color& right);
    ~CGradientView() override;

    /// n black slots (at least 2), the layout forgotten, then reset.
    void setMaxN(int n);
    int getMaxN() const { return int(m_slots.size()); }

    /// Loads a gradient into the slots: its first and last colour go to the
    /// end slots, the others to the nearest slot of their position (those
    /// outside [0, 1] are skipped, a later one wins a slot); an empty
    /// gradient leaves the keys.
    void setGradient(const OrderedColorCollection& gradient) { do_set_gradient(gradient); }
    void do_set_gradient(const OrderedColorCollection& gradient);
    /// The keys as a gradient: slot i at position i / (N - 1).
    void getGradient(OrderedColorCollection& out) const override;

    void reset_do();
    /// Invalidates the whole view (background erased) once it exists.
    void redraw_box();

    void set_edit_state(StateType state) { m_state = state; }
    StateType get_edit_state() const { return m_state; }
    void setColorButton(GColorButton* button) { m_button = button; }
    GColorButton* getColorButton() const { return m_button; }
    void setBoundsColors(const RGB_Color& left, const RGB_Color& right);
    void getBoundsColors(RGB_Color& left, RGB_Color& right) const;

    /// What the view holds, for its owners' checks: whether slot i holds a
    /// key, its colour, its key's column; the band's colour at a column.
    bool slot_active(int i) const { return m_slots[size_t(i)].active != 0; }
    RGB_Color slot_color(int i) const { return m_slots[size_t(i)].color; }
    int slot_position(int i) const { return m_slots[size_t(i)].position; }
    RGB_Color band_color(int column) const;
    /// Whether a brush or eraser drag holds the mouse.
    bool dragging() const { return m_dragging != 0; }

protected:
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

private:
    struct Slot
    {
        RGB_Color color;
        uint8_t active = 0;
        int32_t left = 0;
        int32_t position = 0;
        int32_t right = 0;
    };

    void calculate_positions();
    void reconstruct_line();
    int fix_index(CPoint point) const;
    int get_left_activ(int i) const;
    int get_right_activ(int i) const;
    void fill(int from, int to);
    void fill();
    void set_color(int i, RGB_Color color);
    void delete_colors(int from, int to);
    void reset();
    void draw_marker(int i, int j, CDC* dc, int erase);
    void un_draw_marker(int i, int j, CDC* dc);
    void draw_active_marker(int i, const CRect& client, RGB_Color color, CDC* dc);
    static RGB_Color get_inverse_color(RGB_Color color);
    void MouseShape(CPoint point);
    /// The key a pipette press in the strip takes, or -1.
    int pipette_key(CPoint point, int i) const;
    bool in_band(CPoint point) const;

    void passBrushStart(CPoint point, int i);
    void passBrushMove(CPoint point, int i);
    void passBrushAccept(CPoint point, int i);
    void passBrushCancel(CPoint point, int i);
    void passRuberStart(CPoint point, int i);
    void passRuberMove(CPoint point, int i);
    void passRuberAccept(CPoint point, int i);
    void passRuberCancel(CPoint point, int i);
    void passPipetMouseEvent(CPoint point, int i);
    void end_drag();

    RGB_Color m_left{0, 0, 0};
    RGB_Color m_right{255, 255, 255};
    GColorButton* m_button = nullptr;
    StateType m_state = Brush;
    std::vector<Slot> m_slots;
    std::unique_ptr<PixelMap> m_band;
    int32_t m_laidOutWidth = 0;
    int32_t m_dragging = 0;
    int32_t m_current = 0;
    int32_t m_source = -1;
    RGB_Color m_dragColor;
};
