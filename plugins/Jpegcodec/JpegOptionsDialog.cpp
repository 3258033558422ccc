/*
 * Keeps a track bar and an edit box on one quality value and exchanges it, with the Huffman
 * choice, through the dialog's members. Moving the bar rewrites the text; typing a valid number
 * moves the bar. A shared flag, raised while the code itself fills the edit box, keeps that change
 * notice from acting as typing.
 */
#include "plugins/Jpegcodec/JpegOptionsDialog.h"

#include "plugins/Jpegcodec/JpegcodecModule.h"

#include <cstdlib>

namespace
{
enum
{
    IDD_JPEG_OPTIONS = 101,
    IDC_QUALITY_BAR = 1000,
    IDC_QUALITY = 1001,
    IDC_STANDARD = 1004,
};
} // namespace

BEGIN_MESSAGE_MAP(JpegOptionsDialog, GDialog)
ON_WM_HSCROLL()
ON_EN_CHANGE(IDC_QUALITY, OnQualityChange)
END_MESSAGE_MAP()

JpegOptionsDialog::JpegOptionsDialog(unsigned quality, bool optimize, CWnd* parent)
    : GDialog(g_hJpegcodecModule, IDD_JPEG_OPTIONS, parent), m_quality(quality),
      m_huffman(optimize ? 1 : 0)
{
}

void JpegOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_QUALITY_BAR, m_slider);
    DDX_Text(dx, IDC_QUALITY, m_quality);
    // Directly follows the DDX_Text it checks, since a failed check puts the focus on the control
    // exchanged last.
    DDV_MinMaxUInt(dx, m_quality, 0, 100);
    DDX_Radio(dx, IDC_STANDARD, m_huffman);
}

BOOL JpegOptionsDialog::OnInitDialog()
{
    m_refreshing = true;
    BOOL result = GDialog::OnInitDialog();
    m_refreshing = false;
    m_slider.SetRange(0, 100, TRUE);
    m_slider.SetTicFreq(10);
    m_slider.SetPageSize(10);
    m_slider.SetPos(int(m_quality));
    return result;
}

void JpegOptionsDialog::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    if (!bar || bar->m_hWnd != m_slider.m_hWnd)
        return;
    m_quality = UINT(m_slider.GetPos());
    m_refreshing = true;
    SetDlgItemInt(IDC_QUALITY, m_quality, FALSE);
    m_refreshing = false;
}

void JpegOptionsDialog::OnQualityChange()
{
    // The bar has no window until DoDataExchange attaches it, so earlier notices stop here.
    if (m_refreshing || !m_slider.m_hWnd)
        return;
    // While typing, only a number in range moves the bar; OK checks the rest.
    char text[16] = "";
    GetDlgItemText(IDC_QUALITY, text, sizeof text);
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // "85" passes; an empty box, "8x" and "150" leave m_quality and the bar as they were.
    if (end == text || *end || value < 0 || value > 100)
        return;
    m_quality = UINT(value);
    m_slider.SetPos(int(value));
}
