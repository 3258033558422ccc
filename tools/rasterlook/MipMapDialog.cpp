/*
 * Collects an input picture, an output name, the mip sizes and an optional colour key, then
 * generates the mip maps on OK. The handlers move values between controls and members with
 * UpdateData, and update_controls() enables what the current choices allow. The input is loaded as
 * soon as it is picked and stays in m_input until OnOK has passed it to MipMaps::Generate.
 */
#include "tools/rasterlook/MipMapDialog.h"

#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapLocation.h"
#include "image/PixelMapTools.h"
#include "tools/rasterlook/RasterlookResource.h"

BEGIN_MESSAGE_MAP(MipMapDialog, CDialog)
ON_BN_CLICKED(IDC_MIP_INPUT, OnInput)
ON_BN_CLICKED(IDC_MIP_OUTPUT, OnOutput)
ON_BN_CLICKED(IDC_MIP_KEY_TO_ALPHA, OnKeyToAlpha)
ON_BN_CLICKED(IDC_MIP_KEY_COLOUR, OnKeyColour)
END_MESSAGE_MAP()

namespace
{
/// The size check boxes in the order of the sizes, 512 .. 4.
constexpr int kSizeBoxes[MipMapSettings::kSizes] = {IDC_MIP_512, IDC_MIP_256, IDC_MIP_128,
                                                    IDC_MIP_64,  IDC_MIP_32,  IDC_MIP_16,
                                                    IDC_MIP_8,   IDC_MIP_4};
/// What the key to alpha box turns on and off.
constexpr int kKeyControls[] = {IDC_MIP_KEY_COLOUR, IDC_MIP_LABEL_R, IDC_MIP_LABEL_G,
                                IDC_MIP_LABEL_B,    IDC_MIP_RED,     IDC_MIP_GREEN,
                                IDC_MIP_BLUE,       IDC_MIP_NOTE,    IDC_MIP_UNPREMULTIPLY};
} // namespace

MipMapDialog::MipMapDialog(CWnd* parent) : CDialog(IDD_MIPMAPS, parent) {}
MipMapDialog::~MipMapDialog() = default;

void MipMapDialog::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_MIP_KEY_COLOUR, m_keyButton);
    DDX_Text(dx, IDC_MIP_INPUT_NAME, m_inputName);
    DDX_Text(dx, IDC_MIP_GREEN, m_green);
    DDX_Text(dx, IDC_MIP_BLUE, m_blue);
    DDX_Text(dx, IDC_MIP_RED, m_red);
    DDX_Check(dx, IDC_MIP_KEY_TO_ALPHA, m_keyToAlpha);
    DDX_Text(dx, IDC_MIP_OUTPUT_NAME, m_outputName);
    // Box i stands for size 512 >> i, so i = 0 is 512 and i = 7 is 4; m_sizes follows the order of
    // kSizeBoxes.
    for (int i = 0; i < MipMapSettings::kSizes; ++i)
        DDX_Check(dx, kSizeBoxes[i], m_sizes[i]);
    DDX_Text(dx, IDC_MIP_WIDTH, m_inputWidth);
    DDX_Text(dx, IDC_MIP_HEIGHT, m_inputHeight);
    DDX_Check(dx, IDC_MIP_UNPREMULTIPLY, m_unpremultiply);
}

BOOL MipMapDialog::OnInitDialog()
{
    // The base call runs the first DoDataExchange, which attaches m_keyButton and sets the check
    // boxes, so update_controls() has to come after it.
    CDialog::OnInitDialog();
    update_controls();
    return TRUE;
}

// Reads the check box from its control but the names from the members, so a handler that changes a
// name must set the member before calling this.
void MipMapDialog::update_controls()
{
    const bool key = IsDlgButtonChecked(IDC_MIP_KEY_TO_ALPHA) == BST_CHECKED;
    for (int id : kKeyControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(key);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_inputName.IsEmpty() && !m_outputName.IsEmpty());
}

void MipMapDialog::OnKeyToAlpha()
{
    update_controls();
}

void MipMapDialog::OnKeyColour()
{
    // The button has chosen its colour; the fields show it.
    const RGB_Color c = m_keyButton.get_color();
    // Typed edits are taken in first, because UpdateData(FALSE) writes all exchanged members back
    // and would replace them with old values.
    UpdateData(TRUE);
    m_red = c.red;
    m_green = c.green;
    m_blue = c.blue;
    UpdateData(FALSE);
}

void MipMapDialog::OnInput()
{
    PixelMapLocation location;
    if (!GStandardDialog::SelectPixelMapSequence("Select the first input file", location))
        return;
    UpdateData(TRUE);
    m_inputName = location.get_name(nullptr).c_str();
    // If no picture could be loaded, m_input is null: the size shows as 0 by 0, and OnOK returns
    // with the dialog still open.
    m_input.reset(PixelMapTools::LoadFromFile(LPCSTR(m_inputName)));
    m_inputWidth = m_input ? m_input->get_width() : 0;
    m_inputHeight = m_input ? m_input->get_height() : 0;
    UpdateData(FALSE);
    AfxGetApp()->OpenDocumentFile(LPCSTR(m_inputName));
    update_controls();
}

void MipMapDialog::OnOutput()
{
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile("Select output file name and location", file, false))
        return;
    UpdateData(TRUE);
    m_outputName = file.c_str();
    UpdateData(FALSE);
    update_controls();
}

void MipMapDialog::OnOK()
{
    if (!UpdateData(TRUE) || !m_input)
        return;
    MipMapSettings settings;
    settings.keyToAlpha = m_keyToAlpha != FALSE;
    settings.unpremultiply = m_unpremultiply != FALSE;
    settings.key = m_keyButton.get_color();
    for (int i = 0; i < MipMapSettings::kSizes; ++i)
        settings.sizes[size_t(i)] = m_sizes[i] != FALSE;
    HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    GFile failed;
    // Errors come back through `failed`: it starts empty, and a name in it afterwards is the file
    // reported as not written.
    MipMaps::Generate(*m_input, GFile(LPCSTR(m_outputName)), settings, true, &failed);
    ::SetCursor(before);
    m_input.reset();
    if (!failed.isEmpty())
        MsgBox::message_box(("Can't write the mip map " + GString(failed.c_str())).c_str(),
                            MB_OK | MB_ICONSTOP);
    EndDialog(IDOK);
}
