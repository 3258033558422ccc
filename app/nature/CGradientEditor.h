// The colour-gradient page of the nature editors (dialog 14145): the
// gradient view over control 14126, the colour button the brush paints
// with and the pipette fills (14120), and a small tool bar (14109) of the
// brush, the pipette, the eraser and the reset of the keys. Pages of the
// sky and of the plug-ins derive from it on dialogs of their own that
// repeat those three controls.
#pragma once

#include "app/editor/PEPage.h"
#include "app/nature/CGradientView.h"
#include "gui/pickers/GColorPicker.h"

#include <cstdint>
#include <memory>

class GToolBarCtrl;

class CGradientEditor : public PEPage
{
    DECLARE_DYNAMIC(CGradientEditor)
    DECLARE_MESSAGE_MAP()
public:
    /// The gradient page's own dialog unless the creator gives another.
    static constexpr unsigned kGradientDialog = 14145;
    /// The slots of the page's gradient view.
    static constexpr int kGradientSlots = 50;

    enum GE_State
    {
        Draw = 1,
        Pipet = 2,
        Ruber = 3,
    };

    explicit CGradientEditor(CWnd* parent, unsigned dialogId = kGradientDialog);
    ~CGradientEditor() override;

    void getGradient(OrderedColorCollection& out) const { m_gradientView.getGradient(out); }
    void setGradient(const OrderedColorCollection& gradient);
    CGradientView& gradient_view() { return m_gradientView; }
    GColorButton& color_button() { return m_colorButton; }
    GToolBarCtrl* tool_bar() const { return m_toolBar.get(); }

    /// The tool: the view's edit state and the one pressed button.
    void SetState(GE_State state);
    GE_State GetState() const { return m_state; }
    /// Only the two end keys, in the view's bound colours.
    void Reset();
    /// Nothing: the colour button holds the colour.
    void SetColor(RGB_Color) {}
    /// The tool bar in place of its placeholder, its first three buttons
    /// checkable; the page works through its state when loading fails.
    void CreateToolBarControl();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    /// The view in place of its placeholder, then the tool bar.
    BOOL OnInitDialog() override;

    void OnGEDraw() { SetState(Draw); }
    void OnGEPipet() { SetState(Pipet); }
    void OnGERuber() { SetState(Ruber); }
    void OnGEReset() { Reset(); }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);

private:
    CGradientView m_gradientView;
    GColorButton m_colorButton;
    std::unique_ptr<GToolBarCtrl> m_toolBar;
    uint32_t m_toolBarCreated = 0;
    GE_State m_state = Draw;
};
