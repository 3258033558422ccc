// The "Record Animaton" dialog: which frames of the film a recording
// renders: all of them, a single one, or a range with a step.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"

class MovieController;

class CFrameRangeDialog : public GDialog
{
public:
    /// From and to start at the film's first frame, every at 1.
    explicit CFrameRangeDialog(MovieController& controller, CWnd* parent = nullptr);

    int m_from = 0;
    int m_to = 0;
    int m_every = 1;
    /// The recorder's mode (CAnimationRecorder::Mode); -1 none chosen.
    int m_mode = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnMode();

    DECLARE_MESSAGE_MAP()

private:
    void enable_edits();

    MovieController& m_controller;
    GNumEdit m_fromEdit;
    GNumEdit m_toEdit;
    GNumEdit m_everyEdit;
};
