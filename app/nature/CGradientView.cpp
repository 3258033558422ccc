#include "app/nature/CGradientView.h"

IMPLEMENT_DYNAMIC(CGradientView, CWnd)

CGradientView::~CGradientView() = default;

void CGradientView::getGradient(OrderedColorCollection& out) const
{
    out.copy(m_gradient);
}

void CGradientView::setGradient(const OrderedColorCollection& gradient)
{
    m_gradient.copy(gradient);
    if (GetSafeHwnd())
        Invalidate();
}
