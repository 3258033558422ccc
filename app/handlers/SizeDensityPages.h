// Two pages whose handlers live elsewhere: the size and density of
// object-set contents (heights, lengths, widths and the distance, 0 to
// 100000, the magic number, "proportional scale", which greys the width
// and length edits while it is on, and "absolute size"), drawn over the
// picture "SizeDensity.bmp"; and the common shadow options of a light
// ("Choose by resolution"); the shadow and reflection switches of seeded
// contents, the rotation ranges and the height band of object sets.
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

/// Dialog 14037: whether seeded objects cast shadows and show in
/// reflections, each "as flipboard" enabled by its switch when loaded.
MRV_DECLARE_TABLE_PAGE(CastShadowPage)

/// Dialog 14052: the random rotation ranges about X, Y and Z, -360 to 360.
MRV_DECLARE_TABLE_PAGE(RotationPEPage)

/// Dialog 14050: the highest and lowest heights of an object set over the
/// picture "Distribution.bmp".
class DistributionPEPage : public TablePEPage
{
    DECLARE_DYNAMIC(DistributionPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit DistributionPEPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GBitmapStretcher m_picture;
    bool m_pictureBound = false;
};
