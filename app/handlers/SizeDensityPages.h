// Pages whose handlers live elsewhere: the size and density of object-set
// contents (heights, lengths, widths and the distance, 0 to 100000, the
// magic number, "proportional scale", which greys the width and length
// edits while it is on, and "absolute size"), drawn over the picture
// "SizeDensity.bmp"; the common shadow options of a light ("Choose by
// resolution"); the shadow and reflection switches of seeded contents; the
// rotation ranges over "Orientation.bmp" and the height band of object
// sets over "Distribution.bmp".
#pragma once

#include "app/controls/TablePages.h"
#include "gui/dialogs/GBitmapStretcher.h"

/// A table page drawn over a picture file, stretched on its bitmap
/// control; the dialog's own bitmap stays when the file is missing.
class PicturedTablePEPage : public TablePEPage
{
    DECLARE_DYNAMIC(PicturedTablePEPage)
    DECLARE_MESSAGE_MAP()
public:
    PicturedTablePEPage(const PageTable& table, CWnd* parent, unsigned pictureId,
                        const char* pictureName);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GBitmapStretcher m_picture;
    unsigned m_pictureId;
    bool m_pictureBound = false;
};

/// A pictured table page kind (its class, table and maker).
#define MRV_DECLARE_PICTURED_TABLE_PAGE(Class)                                                     \
    class Class : public PicturedTablePEPage                                                       \
    {                                                                                              \
        DECLARE_DYNAMIC(Class)                                                                     \
        DECLARE_MESSAGE_MAP()                                                                      \
    public:                                                                                        \
        explicit Class(CWnd* parent);                                                              \
        static PageTable& Table();                                                                 \
        static PEPage* Make(CWnd* parent);                                                         \
    };

/// Its implementation: the kind, picture control and file.
#define MRV_IMPLEMENT_PICTURED_TABLE_PAGE(Class, table, pictureId, pictureName)                    \
    IMPLEMENT_DYNAMIC(Class, PicturedTablePEPage)                                                  \
    MRV_EMPTY_MESSAGE_MAP(Class, PicturedTablePEPage)                                              \
    Class::Class(CWnd* parent) : PicturedTablePEPage(Table(), parent, pictureId, pictureName) {}   \
    MRV_IMPLEMENT_TABLE_PAGE_MAKER(Class, table)

/// Dialog 14039, the edits on the stretched picture.
MRV_DECLARE_PICTURED_TABLE_PAGE(SizeDensityPEPage)

/// Dialog 14352.
MRV_DECLARE_TABLE_PAGE(ShadowCommonOptionsPEPage)

/// Dialog 14037: whether seeded objects cast shadows and show in
/// reflections, each "as flipboard" enabled by its switch at once.
MRV_DECLARE_TABLE_PAGE(CastShadowPage)

/// Dialog 14052: the random rotation ranges about X, Y and Z, -360 to 360,
/// over the picture "Orientation.bmp" that labels the edits.
MRV_DECLARE_PICTURED_TABLE_PAGE(RotationPEPage)

/// Dialog 14050: the highest and lowest heights of an object set over the
/// picture "Distribution.bmp".
MRV_DECLARE_PICTURED_TABLE_PAGE(DistributionPEPage)
