// A table page drawn over a picture: the picture file stretched on the
// page's bitmap control, or the dialog's own bitmap when the file is
// missing.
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
