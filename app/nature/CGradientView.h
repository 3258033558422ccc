// The view of a colour gradient in the gradient pages of the nature
// editors. So far it only holds the gradient it shows and the number of
// stops it allows.
#pragma once

#include "app/controls/CWndValue.h"
#include "image/ColorCollections.h"
#include "platform/mfc/afxwin.h"

class CGradientView : public CWnd, public GradientControl
{
    DECLARE_DYNAMIC(CGradientView)
public:
    CGradientView() = default;
    ~CGradientView() override;

    /// Copies the gradient the view shows into `out`.
    void getGradient(OrderedColorCollection& out) const override;
    /// Shows a copy of `gradient`.
    void setGradient(const OrderedColorCollection& gradient);
    void set_max_stops(int stops) { m_maxStops = stops; }
    int get_max_stops() const { return m_maxStops; }

private:
    OrderedColorCollection m_gradient;
    int m_maxStops = 0;
};
