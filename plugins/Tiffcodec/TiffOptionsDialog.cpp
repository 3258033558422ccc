/*
 * Shows the TIFF options and holds them as integers, the form the radio and check box exchange
 * works with. Each click handler pulls in the controls' state, clears the other alpha box when its
 * own is ticked, and pushes the result back, so a click leaves at most one of the two ticked. The
 * caller reads the members after OK.
 */
#include "plugins/Tiffcodec/TiffOptionsDialog.h"

#include "plugins/Tiffcodec/TiffcodecModule.h"

namespace
{
enum
{
    IDD_TIFF_OPTIONS = 101,
    IDC_NONE = 1000,
    IDC_SAVE_ALPHA = 1002,
    IDC_SAVE_DEPTH = 1003,
    IDC_SAVE_TRANS = 1004,
};
} // namespace

BEGIN_MESSAGE_MAP(TiffOptionsDialog, GDialog)
ON_BN_CLICKED(IDC_SAVE_ALPHA, OnSaveAlpha)
ON_BN_CLICKED(IDC_SAVE_TRANS, OnSaveTrans)
END_MESSAGE_MAP()

TiffOptionsDialog::TiffOptionsDialog(bool compressed, bool saveAlpha, bool saveDepth,
                                     bool saveTrans, CWnd* parent)
    : GDialog(g_hTiffcodecModule, IDD_TIFF_OPTIONS, parent), m_compression(compressed ? 1 : 0),
      m_saveAlpha(saveAlpha), m_saveDepth(saveDepth), m_saveTrans(saveTrans)
{
}

void TiffOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_NONE, m_compression);
    DDX_Check(dx, IDC_SAVE_ALPHA, m_saveAlpha);
    DDX_Check(dx, IDC_SAVE_DEPTH, m_saveDepth);
    DDX_Check(dx, IDC_SAVE_TRANS, m_saveTrans);
}

void TiffOptionsDialog::OnSaveAlpha()
{
    UpdateData(TRUE);
    if (m_saveAlpha)
        m_saveTrans = 0;
    UpdateData(FALSE);
}

void TiffOptionsDialog::OnSaveTrans()
{
    UpdateData(TRUE);
    if (m_saveTrans)
        m_saveAlpha = 0;
    UpdateData(FALSE);
}
