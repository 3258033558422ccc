// The codec's option dialog: quality by track bar or typed number, and the
// choice of standard or optimised Huffman tables.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxcmn.h"

class JpegOptionsDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    JpegOptionsDialog(unsigned quality, bool optimize, CWnd* parent = nullptr);

    UINT m_quality;
    int m_huffman; // 0 standard, 1 optimised
    CSliderCtrl m_slider;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnQualityChange();

private:
    bool m_refreshing = false;
};
