// The "Generate Job File" dialog of command 37022: the frames from and to
// (within the movie's range, or 0 to 100 without a movie) and the job
// file's name.
#pragma once

#include "base/GString.h"
#include "gui/dialogs/GDialog.h"

class CGenerateJobDialog : public GDialog
{
public:
    explicit CGenerateJobDialog(CWnd* parent = nullptr);

    int m_first = 0;
    int m_last = 0;
    GString m_file;
    int m_lower = 0;
    int m_upper = 100;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnBrowse();

    DECLARE_MESSAGE_MAP()
};
