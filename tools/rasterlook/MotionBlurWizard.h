// The motion-blur batch filter's wizard and its progress window: four pages
// (input files, output files, frame weights, resolution and pixel size)
// fill a job; unless cancelled, a modeless progress window runs it on a
// worker thread and shows how far it is, with Stop.
#pragma once

#include "base/GString.h"
#include "platform/mfc/afxwin.h"

#include <ctime>
#include <memory>

struct MotionBlurJob;
class GWinThread;

class MotionBlurProgressDialog : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    /// The worker's word: (frames read, 1 when the run has ended).
    static constexpr UINT kProgress = WM_USER + 1;

    /// Owns the job from now on.
    explicit MotionBlurProgressDialog(std::unique_ptr<MotionBlurJob> job);
    ~MotionBlurProgressDialog() override;

    /// Shows the window and starts the worker; false (and the object gone)
    /// when the window cannot be made.
    static bool Start(std::unique_ptr<MotionBlurJob> job, CWnd* parent);

    /// "Done:" count, "of" total, time left and the bar's position.
    void show_progress(int done);

protected:
    BOOL OnInitDialog() override;
    /// Cancel or Escape: asks whether to stop while the run waits.
    void OnCancel() override;
    void OnOK() override {}
    void PostNcDestroy() override { delete this; }
    LRESULT OnProgress(WPARAM read, LPARAM ended);

private:
    static unsigned Work(void* dialog);
    /// The run has ended: its reason told when it wrote less, then gone.
    void finish();

    std::unique_ptr<MotionBlurJob> m_job;
    GWinThread* m_worker = nullptr;
    /// A library failure that ended the run, set by the worker before its
    /// last word.
    GString m_failure;
    int m_done = 0, m_total = 0;
    std::time_t m_start;
    bool m_asking = false, m_ended = false;
};

/// Command 32776: the wizard; Finish starts the run.
void RunMotionBlurWizard(CWnd* parent);
