// The colour-gradient page of the nature editors. So far it only shows its
// gradient in the gradient view over control 14126.
#pragma once

#include "app/editor/PEPage.h"
#include "app/nature/CGradientView.h"

class CGradientEditor : public PEPage
{
    DECLARE_DYNAMIC(CGradientEditor)
public:
    /// The gradient page's own dialog unless the creator gives another.
    static constexpr unsigned kGradientDialog = 14145;

    explicit CGradientEditor(CWnd* parent, unsigned dialogId = kGradientDialog);
    ~CGradientEditor() override;

    void getGradient(OrderedColorCollection& out) const { m_gradientView.getGradient(out); }
    void setGradient(const OrderedColorCollection& gradient);
    CGradientView& gradient_view() { return m_gradientView; }

protected:
    /// Binds the gradient view on the first exchange.
    void DoDataExchange(CDataExchange* dx) override;

private:
    CGradientView m_gradientView;
};
