// Two pages whose handlers live elsewhere: the size and density of
// object-set contents (heights, lengths, widths and the distance, 0 to
// 100000, the magic number, "proportional scale", which greys the width
// and length edits while it is on, and "absolute size"), drawn over the
// picture "SizeDensity.bmp"; and the common shadow options of a light
// ("Choose by resolution").
#pragma once

#include "app/controls/TablePages.h"
#include "gui/GBitmapStretcher.h"

/// Dialog 14039, the edits on the stretched picture.
class SizeDensityPEPage : public TablePEPage
{
    DECLARE_DYNAMIC(SizeDensityPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit SizeDensityPEPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GBitmapStretcher m_picture;
    bool m_pictureBound = false;
};

/// Dialog 14352.
MRV_DECLARE_TABLE_PAGE(ShadowCommonOptionsPEPage)
