// The codec's option dialog: raw or LZW strips, and alpha saved either
// premultiplied or as a separate sample (the two boxes exclude each other),
// and depth as a further sample.
#pragma once

#include "gui/dialogs/GDialog.h"

class TiffOptionsDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    TiffOptionsDialog(bool compressed, bool saveAlpha, bool saveDepth, bool saveTrans,
                      CWnd* parent = nullptr);

    int m_compression; // 0 none, 1 LZW
    int m_saveAlpha;
    int m_saveDepth;
    int m_saveTrans;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSaveAlpha();
    void OnSaveTrans();
};
