// "Options": how the frames are sized, the frame rate and the compressor.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"
#include "image/AVIFile.h"
#include "tools/clipforge/work/ClipCompression.h"

class ClipforgeOptionsDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    ClipforgeOptionsDialog(CWnd* parent, const GAVICompressionOptions& options,
                           const ResizeSettings& resize);

    /// After OK: the options with the typed frame rate (and size), and the
    /// resize settings.
    const GAVICompressionOptions& options() const { return m_options; }
    ResizeSettings resize() const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnModeClicked();
    void OnChooseCompressors();
    void OnHelpCommand();

private:
    /// The size fields count only when the frames are resized.
    void update_size_fields();
    void take_size();

    GAVICompressionOptions m_options;
    GNumEdit m_width, m_height;
    UINT m_mapHeight = 0;
    UINT m_mapWidth = 0;
    int m_mode = -1;
    UINT m_frameRate = 15;
    bool m_choosing = false;
};
