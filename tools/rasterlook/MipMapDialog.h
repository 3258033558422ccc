// "Mip maps": chooses the input image, the output name, the sizes and the
// key colour, and on "OK" writes the mip maps (batch/MipMaps.h).
#pragma once

#include "gui/pickers/GColorPicker.h"
#include "platform/mfc/afxwin.h"
#include "tools/rasterlook/batch/MipMaps.h"

#include <memory>

class PixelMap;

class MipMapDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    explicit MipMapDialog(CWnd* parent);
    ~MipMapDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

protected:
    void OnInput();
    void OnOutput();
    void OnKeyToAlpha();
    void OnKeyColour();

private:
    /// The key controls follow the check box; OK waits for both names.
    void update_controls();

    GColorButton m_keyButton;
    CString m_inputName, m_outputName;
    int m_red = 0, m_green = 0, m_blue = 0;
    BOOL m_keyToAlpha = FALSE, m_unpremultiply = TRUE;
    /// 512 .. 4.
    BOOL m_sizes[MipMapSettings::kSizes] = {FALSE, FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    int m_inputWidth = 0, m_inputHeight = 0;
    std::unique_ptr<PixelMap> m_input;
};
