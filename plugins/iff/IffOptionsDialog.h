// The codec's option dialog: the form written (Amiga ILBM or Maya `CIMG`)
// and whether its data is run-length coded.
#pragma once

#include "gui/dialogs/GDialog.h"

class IffOptionsDialog : public GDialog
{
public:
    IffOptionsDialog(bool maya, bool compress, CWnd* parent = nullptr);

    bool m_maya;
    bool m_compress;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
