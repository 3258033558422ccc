/*
 * Four wizard pages fill one shared MotionBlurJob: a page keeps its fields in its own members and
 * copies them to the job, mostly on Next or Finish, so later pages can read what earlier ones
 * stored. RunMotionBlurWizard then moves the job into a modeless dialog that deletes itself. The
 * dialog's worker thread runs the filter and reports by posted messages, which the window's thread
 * turns into counts, a time estimate and, at the end, the closing of the window. Cancelling just
 * sets a flag in the job; the window stays until the worker's last message has come.
 */
#include "tools/rasterlook/MotionBlurWizard.h"

#include "base/GException.h"
#include "base/TGVector.h"
#include "gui/application/GWinApp.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "tools/rasterlook/RasterlookResource.h"
#include "tools/rasterlook/batch/MotionBlur.h"

#include "platform/commctrl.h"
#include "platform/mfc/afxdlgs.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// The smallest size doubles as the mark for "not chosen yet" on the resolution page, which starts
// with it in both fields.
constexpr int kSmallestOutput = 10, kLargestOutput = 100000;
constexpr int kLargestTotal = 9999, kLargestStep = 100;
// kCentreWeight is an index into the weights, not a weight.
constexpr float kLargestWeight = 100, kCentreWeight = 4;
constexpr int kSecondsPerHour = 3600, kSecondsPerMinute = 60;
/// The progress bar's range: per cent.
constexpr int kWholeBar = 100;

/// The file of the location's frame; empty without one.
GFile FileOf(const PixelMapLocation& location)
{
    TGVector<GFile> files;
    location.collect_all_files(files);
    return files.getCount() > 0 ? files[0] : GFile();
}

/// A page that fills its part of the job.
class MotionBlurPage : public CPropertyPage
{
public:
    MotionBlurPage(UINT id, MotionBlurJob& job) : CPropertyPage(id), m_job(job) {}

protected:
    void buttons(DWORD flags) { GetParentSheet()->SetWizardButtons(flags); }
    // A reference, so the job has to stay at its address while the pages are in use.
    MotionBlurJob& m_job;
};
} // namespace

class MotionBlurInputFilesPage : public MotionBlurPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit MotionBlurInputFilesPage(MotionBlurJob& job) : MotionBlurPage(IDD_MB_INPUT_FILES, job)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_MB_INPUT_NAME, m_file);
        DDX_Text(dx, IDC_MB_TOTAL, m_total);
        // A failed check throws out of UpdateData and leaves the user on the page. It belongs
        // directly after its DDX call, because the focus goes back to the control exchanged last.
        DDV_MinMaxInt(dx, m_total, 0, kLargestTotal);
    }
    BOOL OnSetActive() override
    {
        buttons(m_file.IsEmpty() ? 0 : PSWIZB_NEXT);
        return MotionBlurPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        m_job.count = m_total;
        // The input's size is the output's until the last page says other.
        std::unique_ptr<PixelMap> first(PixelMapTools::LoadFromFile(FileOf(m_job.input).c_str()));
        // A first frame that can't be loaded doesn't stop the wizard: the job keeps the size it
        // had. The picture is loaded for its size alone and freed on return.
        if (first)
        {
            m_job.width = first->get_width();
            m_job.height = first->get_height();
        }
        return 0;
    }

protected:
    void OnChoose()
    {
        // The picker works on a copy, so a cancelled or unsuitable choice leaves the job's input
        // as it was.
        PixelMapLocation chosen(m_job.input);
        if (!GStandardDialog::SelectPixelMapSequence("Select the first input file", chosen))
            return;
        m_file = FileOf(chosen).c_str();
        m_total = int(chosen.get_map_count());
        UpdateData(FALSE);
        // Next needs a sequence of disk files with more than one frame. A single picture still
        // shows its name and a total of 1, but Next goes grey and the job doesn't take it.
        const bool numbered =
            dynamic_cast<DiskPMSequence*>(chosen.get_sequence()) && chosen.get_map_count() > 1;
        buttons(numbered ? PSWIZB_NEXT : 0);
        if (numbered)
            m_job.input = chosen;
        // This is the job's input, not the choice: after an unsuitable choice the sequence
        // accepted earlier is shown, or nothing if there was none.
        const GFile shown = FileOf(m_job.input);
        if (shown.isEmpty())
            return;
        AfxGetApp()->OpenDocumentFile(shown.c_str());
        // The viewer shows the file; the user goes on in the wizard.
        GetParentSheet()->SetActiveWindow();
        GotoDlgCtrl(GetDlgItem(IDC_MB_INPUT_CHOOSE));
    }

private:
    CString m_file;
    int m_total = 0;
};

BEGIN_MESSAGE_MAP(MotionBlurInputFilesPage, MotionBlurPage)
ON_BN_CLICKED(IDC_MB_INPUT_CHOOSE, OnChoose)
END_MESSAGE_MAP()

class MotionBlurOutputFilesPage : public MotionBlurPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit MotionBlurOutputFilesPage(MotionBlurJob& job)
        : MotionBlurPage(IDD_MB_OUTPUT_FILES, job)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_MB_OUTPUT_NAME, m_file);
        // m_naming is the zero-based place of the chosen button in the group starting at this id,
        // so the buttons must stand in the order of the job's naming values.
        DDX_Radio(dx, IDC_MB_NAME_NUMBER_EXT, m_naming);
    }
    BOOL OnSetActive() override
    {
        buttons(PSWIZB_BACK | (m_file.IsEmpty() ? 0 : PSWIZB_NEXT));
        return MotionBlurPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        // Returning -1 keeps the wizard on this page.
        if (m_file.IsEmpty())
            return -1;
        m_job.output = GFile(LPCSTR(m_file));
        m_job.naming = m_naming;
        return 0;
    }

protected:
    void OnChoose()
    {
        // Reads the fields first: the picker gets the name as it stands now, and the
        // UpdateData(FALSE) below would otherwise set the naming buttons back to an older choice.
        UpdateData(TRUE);
        GFile file{LPCSTR(m_file)};
        if (!GStandardDialog::SelectPixelMapFile("Select output file name and location", file,
                                                 false))
            return;
        m_file = file.c_str();
        m_job.output = file;
        UpdateData(FALSE);
        buttons(PSWIZB_BACK | PSWIZB_NEXT);
    }

private:
    CString m_file;
    int m_naming = MotionBlurJob::NameNumberExt;
};

BEGIN_MESSAGE_MAP(MotionBlurOutputFilesPage, MotionBlurPage)
ON_BN_CLICKED(IDC_MB_OUTPUT_CHOOSE, OnChoose)
END_MESSAGE_MAP()

class FrameWeightsPage : public MotionBlurPage
{
public:
    // The fields start from the job's weights but are a copy; edits reach the job in OnWizardNext.
    explicit FrameWeightsPage(MotionBlurJob& job)
        : MotionBlurPage(IDD_MB_FRAME_WEIGHTS, job), m_weights(job.weights)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        for (int i = 0; i < MotionBlurJob::kWeights; ++i)
        {
            // The weight fields need consecutive ids, in the order of the array.
            DDX_Text(dx, IDC_MB_WEIGHT_FIRST + i, m_weights[size_t(i)]);
            // The centre weight is at least 1 and the others at least 0, so the sum made in
            // OnWizardNext can't fall below 1.
            DDV_MinMaxFloat(dx, m_weights[size_t(i)], i == kCentreWeight ? 1.0f : 0.0f,
                            kLargestWeight);
        }
        DDX_Text(dx, IDC_MB_STEP, m_step);
        DDV_MinMaxInt(dx, m_step, 1, kLargestStep);
    }
    BOOL OnSetActive() override
    {
        buttons(PSWIZB_BACK | PSWIZB_NEXT);
        return MotionBlurPage::OnSetActive();
    }
    LRESULT OnWizardNext() override
    {
        m_job.weights = m_weights;
        // The user can come back and press Next again, so the sum starts anew instead of growing
        // on the old one.
        m_job.weightSum = 0;
        for (float w : m_weights)
            m_job.weightSum += w;
        m_job.step = m_step;
        return 0;
    }

private:
    std::array<float, MotionBlurJob::kWeights> m_weights;
    int m_step = 1;
};

class ResolutionAndPixelSizePage : public MotionBlurPage
{
public:
    explicit ResolutionAndPixelSizePage(MotionBlurJob& job) : MotionBlurPage(IDD_MB_RESOLUTION, job)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_MB_WIDTH, m_width);
        DDV_MinMaxUInt(dx, m_width, kSmallestOutput, kLargestOutput);
        DDX_Text(dx, IDC_MB_HEIGHT, m_height);
        DDV_MinMaxUInt(dx, m_height, kSmallestOutput, kLargestOutput);
        DDX_Text(dx, IDC_MB_PIXEL_X, m_pixelX);
        DDV_MinMaxFloat(dx, m_pixelX, 1, 2);
        DDX_Text(dx, IDC_MB_PIXEL_Y, m_pixelY);
        DDV_MinMaxFloat(dx, m_pixelY, 1, 2);
        DDX_Text(dx, IDC_MB_SUMMARY, m_summary);
    }
    BOOL OnSetActive() override
    {
        MotionBlurPage::OnSetActive();
        // The controls are read before the summary is built, since this call also overwrites
        // m_summary with the text shown so far. The UpdateData(FALSE) at the end puts the new
        // values on the page.
        UpdateData(TRUE);
        m_summary = summary();
        buttons(PSWIZB_BACK | PSWIZB_FINISH);
        // Left at the smallest size: the input's.
        if (m_width == UINT(kSmallestOutput) && m_height == UINT(kSmallestOutput))
        {
            // With a 640 by 480 input, 10 by 10 becomes 640 by 480, while 10 by 480 stays, because
            // both fields must hold the smallest size.
            m_width = UINT(m_job.width);
            m_height = UINT(m_job.height);
        }
        UpdateData(FALSE);
        return TRUE;
    }
    BOOL OnWizardFinish() override
    {
        // Replaces the input's size, which the first page had put here. The checked range of 10 to
        // 100000 fits an int.
        m_job.width = int(m_width);
        m_job.height = int(m_height);
        m_job.pixelSizeX = m_pixelX;
        m_job.pixelSizeY = m_pixelY;
        return TRUE;
    }

private:
    CString summary() const
    {
        const auto& w = m_job.weights;
        // Weights go up to 100.00, six characters: nine of them with eight spaces and the nine
        // characters of the heading make 71, well within the buffer.
        char weights[160];
        std::snprintf(weights, sizeof weights,
                      "weights:\n%2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f %2.2f", w[0], w[1],
                      w[2], w[3], w[4], w[5], w[6], w[7], w[8]);
        const std::string text = "total " + std::to_string(m_job.count) + " input files\n" +
                                 FileOf(m_job.input).c_str() + "\n\noutput to:\n" +
                                 m_job.output.c_str() + "\n\n" + weights + "\n\nstep " +
                                 std::to_string(m_job.step);
        return CString(text.c_str());
    }

    UINT m_width = kSmallestOutput, m_height = kSmallestOutput;
    float m_pixelX = 1.0f, m_pixelY = 1.15f;
    CString m_summary;
};

void RunMotionBlurWizard(CWnd* parent)
{
    // The job lives on the heap, so moving the pointer to the progress window later doesn't move
    // the object the pages refer to.
    auto job = std::make_unique<MotionBlurJob>();
    MotionBlurInputFilesPage input(*job);
    MotionBlurOutputFilesPage output(*job);
    FrameWeightsPage weights(*job);
    ResolutionAndPixelSizePage resolution(*job);
    CPropertySheet sheet("", parent);
    sheet.SetWizardMode();
    // The order here is the order of the pages. The resolution page must come last: it has the
    // Finish button and sums up what the others stored.
    for (CPropertyPage* page :
         std::initializer_list<CPropertyPage*>{&input, &output, &weights, &resolution})
        sheet.AddPage(page);
    // A wizard sheet ends with ID_WIZFINISH rather than IDOK on Finish, hence the test against
    // cancel.
    if (sheet.DoModal() != IDCANCEL)
        MotionBlurProgressDialog::Start(std::move(job), parent);
}

// ---- the progress window --------------------------------------------------------------

BEGIN_MESSAGE_MAP(MotionBlurProgressDialog, CDialog)
ON_MESSAGE(MotionBlurProgressDialog::kProgress, OnProgress)
END_MESSAGE_MAP()

MotionBlurProgressDialog::MotionBlurProgressDialog(std::unique_ptr<MotionBlurJob> job)
    : CDialog(IDD_MB_PROGRESS), m_job(std::move(job)), m_start(std::time(nullptr))
{
}

MotionBlurProgressDialog::~MotionBlurProgressDialog()
{
    // The thread object doesn't delete itself (see OnInitDialog), so it is freed here; null if the
    // window was never set up.
    delete m_worker;
}

bool MotionBlurProgressDialog::Start(std::unique_ptr<MotionBlurJob> job, CWnd* parent)
{
    // Once the window exists the object belongs to it: PostNcDestroy deletes it, and nobody else
    // keeps the pointer.
    auto* dialog = new MotionBlurProgressDialog(std::move(job));
    if (!dialog->Create(IDD_MB_PROGRESS, parent))
    {
        delete dialog;
        return false;
    }
    dialog->ShowWindow(SW_SHOW);
    return true;
}

BOOL MotionBlurProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The job's flag and the total are set before the thread runs, so the worker can't see them
    // half prepared.
    m_job->stop = false;
    m_total = m_job->input_frames();
    SendDlgItemMessage(IDC_MB_PROGRESS_BAR, PBM_SETRANGE32, 0, kWholeBar);
    show_progress(0);
    // Created suspended so that m_bAutoDelete is cleared before the thread can end. Otherwise a
    // very short run could delete the thread object that finish() and the destructor still use.
    m_worker = new GWinThread(&MotionBlurProgressDialog::Work, this, CREATE_SUSPENDED);
    m_worker->m_bAutoDelete = FALSE;
    m_worker->ResumeThread();
    return TRUE;
}

unsigned MotionBlurProgressDialog::Work(void* dialog)
{
    // From here on the code runs on the worker thread: it touches no controls and speaks to the
    // window through posted messages.
    auto* self = static_cast<MotionBlurProgressDialog*>(dialog);
    // The window closes on the last word, which a failure would skip; the
    // failure is told by the window, which waits for this thread then.
    struct LastWord
    {
        HWND window;
        bool said = false;
        ~LastWord()
        {
            // `last` is declared outside the try block, so this runs after the catch has stored
            // the failure. It posts nothing when the run itself reported its end, which keeps the
            // last word from coming twice.
            if (!said)
                ::PostMessageA(window, kProgress, 0, 1);
        }
    } last{self->m_hWnd};
    try
    {
        MotionBlur::Run(
            *self->m_job,
            [&last](int read, bool ended)
            {
                // Posted, not sent: finish() waits for this thread while handling the last word,
                // and a sent message would leave both waiting for each other.
                last.said = ended;
                ::PostMessageA(last.window, kProgress, WPARAM(read), LPARAM(ended ? 1 : 0));
            },
            true);
    }
    catch (const GLibraryException& e)
    {
        self->m_failure = e.message();
    }
    return 0;
}

void MotionBlurProgressDialog::show_progress(int done)
{
    m_done = done;
    // At least one second, so early frames don't give an estimate of zero. With 30 of 120 frames
    // done in 60 seconds, 60 * 90 / 30 gives 180 seconds, shown as 00:03:00. Before the first
    // frame the time left is 0, which also avoids dividing by zero.
    const long elapsed = std::max<long>(1, long(std::time(nullptr) - m_start));
    const long left = done > 0 ? elapsed * (m_total - done) / done : 0;
    char time[32];
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", left / kSecondsPerHour,
                  (left / kSecondsPerMinute) % kSecondsPerMinute, left % kSecondsPerMinute);
    SetDlgItemInt(IDC_MB_DONE, UINT(done), FALSE);
    SetDlgItemInt(IDC_MB_OF, UINT(m_total), FALSE);
    SetDlgItemText(IDC_MB_TIME_LEFT, time);
    // Paint messages wait until the queue is otherwise empty, so the fields are redrawn at once
    // instead of lagging behind a stream of progress messages.
    for (int id : {IDC_MB_DONE, IDC_MB_OF, IDC_MB_TIME_LEFT})
        if (CWnd* edit = GetDlgItem(id))
            edit->UpdateWindow();
    SendDlgItemMessage(IDC_MB_PROGRESS_BAR, PBM_SETPOS,
                       WPARAM(m_total > 0 ? done * kWholeBar / m_total : 0), 0);
}

LRESULT MotionBlurProgressDialog::OnProgress(WPARAM read, LPARAM ended)
{
    // The question in OnCancel runs its own message loop, so these messages also arrive while it
    // is open. Finishing then would destroy the window under the question.
    if (!ended)
        show_progress(int(read));
    else if (m_asking)
        m_ended = true; // closed once the question is answered
    else
        finish();
    // finish() has deleted this object by now, so no member may be used here.
    return 0;
}

void MotionBlurProgressDialog::OnCancel()
{
    // Refuses a second question while one is open, and any question once the run has ended, such
    // as while finish() shows its message.
    if (m_asking || m_ended)
        return;
    m_asking = true;
    m_job->hold();
    if (AfxMessageBox("Stop filtering?", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES)
        m_job->stop = true;
    // The answer is stored before the run is let go, so it is there when the run goes on. After
    // Yes the window stays open until the last word arrives.
    m_job->release();
    m_asking = false;
    // The last word came during the question and won't come again, so the window has to be closed
    // from here.
    if (m_ended)
        finish();
}

void MotionBlurProgressDialog::finish()
{
    m_ended = true;
    // The worker posted its last word: it is ending.
    if (m_worker && m_worker->m_hThread)
        ::WaitForSingleObject(m_worker->m_hThread, INFINITE);
    // Read after the wait, when the worker can no longer be writing the failure or the job.
    const GString reason = m_failure.isEmpty() ? m_job->ending_text() : m_failure;
    if (!reason.isEmpty())
        AfxMessageBox(reason.c_str(), MB_OK | MB_ICONEXCLAMATION);
    // Deletes this object through PostNcDestroy, so it must stay the last statement.
    DestroyWindow();
}
