/*
 * Ties a picture control to a table page: the constructor tells it the module and file name, and
 * the first data exchange attaches it to the dialog.
 */
#include "app/pages/PicturedTablePage.h"

#include "app/AppModule.h"

IMPLEMENT_DYNAMIC(PicturedTablePEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(PicturedTablePEPage, TablePEPage)

PicturedTablePEPage::PicturedTablePEPage(const PageTable& table, CWnd* parent, unsigned pictureId,
                                         const char* pictureName)
    : TablePEPage(table, parent), m_pictureId(pictureId)
{
    m_picture.setModule(g_hAppModule);
    m_picture.setName(pictureName);
}

void PicturedTablePEPage::DoDataExchange(CDataExchange* dx)
{
    TablePEPage::DoDataExchange(dx);
    // Attached once; later exchanges pass through the table's own controls.
    if (!m_pictureBound)
    {
        DDX_Control(dx, int(m_pictureId), m_picture);
        m_pictureBound = true;
    }
}
