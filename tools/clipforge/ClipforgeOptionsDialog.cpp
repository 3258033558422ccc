/*
 * Edits a private copy of the compression options together with the resize mode, frame size and
 * frame rate. The caller reads the results after OK, so cancelling drops every change, even one
 * made in the compressor chooser. Field values reach the members only through UpdateData, and a
 * typed size enters the source format only through take_size. That has to happen before the
 * chooser opens and before OK closes the dialog.
 */
#include "tools/clipforge/ClipforgeOptionsDialog.h"

#include "platform/mfc/afxids.h"
#include "tools/clipforge/ClipforgeResource.h"

#include <cstring>
#include <vector>

BEGIN_MESSAGE_MAP(ClipforgeOptionsDialog, GDialog)
ON_BN_CLICKED(IDC_TAKE_FIRST_SIZE, OnModeClicked)
ON_BN_CLICKED(IDC_FAST_RESIZE, OnModeClicked)
ON_BN_CLICKED(IDC_SMOOTH_RESIZE, OnModeClicked)
ON_BN_CLICKED(IDC_CHOOSE_COMPRESSORS, OnChooseCompressors)
ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

namespace
{
constexpr double kLargestSize = 10000;
constexpr UINT kFastestRate = 60;
} // namespace

ClipforgeOptionsDialog::ClipforgeOptionsDialog(CWnd* parent, const GAVICompressionOptions& options,
                                               const ResizeSettings& resize)
    : GDialog(IDD_CLIPFORGE_OPTIONS, parent), m_options(options)
{
    // The mode doubles as the index in the radio group, so its values must follow the order of the
    // buttons, with TakeFirstSize at 0.
    m_mode = resize.mode;
    const BITMAPINFOHEADER* source = m_options.get_source_format();
    // Without resizing, the fields show the size in the options' source format instead of the
    // stored one.
    m_mapWidth =
        UINT(resize.mode != ResizeSettings::TakeFirstSize ? resize.width : source->biWidth);
    m_mapHeight =
        UINT(resize.mode != ResizeSettings::TakeFirstSize ? resize.height : source->biHeight);
    m_frameRate = UINT(m_options.get_frame_rate());
}

ResizeSettings ClipforgeOptionsDialog::resize() const
{
    ResizeSettings settings;
    // DDX_Radio gives -1 when no button is checked; that is stored as 0.
    settings.mode = uint8_t(m_mode < 0 ? 0 : m_mode);
    settings.width = int32_t(m_mapWidth);
    settings.height = int32_t(m_mapHeight);
    return settings;
}

void ClipforgeOptionsDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_MAP_WIDTH, m_width);
    DDX_Control(dx, IDC_MAP_HEIGHT, m_height);
    DDX_Text(dx, IDC_MAP_HEIGHT, m_mapHeight);
    // Each check directly follows the exchange of its own field, so a refusal puts the focus
    // there.
    DDV_MinMaxUInt(dx, m_mapHeight, 0, UINT(kLargestSize));
    DDX_Text(dx, IDC_MAP_WIDTH, m_mapWidth);
    DDV_MinMaxUInt(dx, m_mapWidth, 0, UINT(kLargestSize));
    DDX_Radio(dx, IDC_TAKE_FIRST_SIZE, m_mode);
    DDX_Text(dx, IDC_FRAME_RATE, m_frameRate);
    DDV_MinMaxUInt(dx, m_frameRate, 1, kFastestRate);
}

BOOL ClipforgeOptionsDialog::OnInitDialog()
{
    for (GNumEdit* edit : {&m_width, &m_height})
    {
        edit->floating_number(FALSE);
        edit->set_min(0);
        edit->set_max(kLargestSize);
    }
    GDialog::OnInitDialog();
    update_size_fields();
    return TRUE;
}

void ClipforgeOptionsDialog::update_size_fields()
{
    // Brings the clicked button into m_mode, which the loop below tests.
    UpdateData(TRUE);
    for (int id : {IDC_MAP_WIDTH, IDC_MAP_HEIGHT})
        if (CWnd* field = GetDlgItem(id))
            field->EnableWindow(m_mode > 0);
}

void ClipforgeOptionsDialog::OnModeClicked()
{
    update_size_fields();
}

void ClipforgeOptionsDialog::take_size()
{
    if (m_mode <= 0)
        return;
    // The header with its colours, as the options keep it.
    std::vector<unsigned char> block(GAVICompressionOptions::FormatBlockSize);
    // The format is changed in a copy and then handed back through set_source_format. biSizeImage
    // is worked out last, from the new width and height.
    std::memcpy(block.data(), m_options.get_full_source_format(), block.size());
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biWidth = LONG(m_mapWidth);
    header->biHeight = LONG(m_mapHeight);
    header->biSizeImage = GAVICompressionOptions::ImageSize(*header);
    m_options.set_source_format(header);
}

void ClipforgeOptionsDialog::OnChooseCompressors()
{
    if (!UpdateData(TRUE))
        return;
    // Gives the chooser the typed size rather than the previous one.
    take_size();
    // Set while the chooser is open, so a help command arriving then opens the chooser's topic.
    m_choosing = true;
    m_options.choose_compressor(m_hWnd);
    m_choosing = false;
}

void ClipforgeOptionsDialog::OnHelpCommand()
{
    AfxGetApp()->WinHelp(m_choosing ? IDH_COMPRESSOR_CHOOSER : IDH_CLIPFORGE_OPTIONS, HELP_CONTEXT);
}

void ClipforgeOptionsDialog::OnOK()
{
    // A value out of range keeps the dialog open with m_options untouched.
    if (!UpdateData(TRUE))
        return;
    m_options.set_frame_rate(int(m_frameRate));
    take_size();
    EndDialog(IDOK);
}
