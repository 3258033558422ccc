// The curve editor's precise value dialog: the frame and value of the
// selected key typed in. Apply moves the key and sets its value as one
// undoable change of the key's track; text that is not a number is refused
// and changes nothing.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxctrl.h"

class GCurveCrispValueDialog : public GDialog
{
public:
    explicit GCurveCrispValueDialog(CWnd* parent = nullptr);

    /// The editor's selected key into the fields (disabled without one).
    void updateDialog();
    void OnApply();

    long getFrame() const { return frame; }
    double getValue() const { return value; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    CEdit frameEdit;
    CEdit valueEdit;
    long frame = 0;
    double value = 0;
};
