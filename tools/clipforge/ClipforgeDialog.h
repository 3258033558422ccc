// Clipforge's one window: the AVI file, the ordered list of images with its
// commands, the preview of the item last picked, and the compression run on
// a worker thread with its progress and its Cancel.
#pragma once

#include "base/GObjectPlace.h"
#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GListBox.h"
#include "gui/dialogs/GPixelMapView.h"
#include "image/AVIFile.h"
#include "tools/clipforge/work/ClipCompression.h"
#include "tools/clipforge/work/ClipList.h"

#include <atomic>
#include <string>
#include <vector>

class GWinThread;

/// Private messages of the dialog.
constexpr UINT WM_CLIP_PREVIEW = WM_USER + 101;
constexpr UINT WM_CLIP_RUN_BEGINS = WM_USER + 102;
constexpr UINT WM_CLIP_RUN_ENDED = WM_USER + 103;
/// A question or message of the worker, shown by the interface thread.
constexpr UINT WM_CLIP_ASK = WM_USER + 104;

class ClipforgeDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    /// Loads the stored settings.
    explicit ClipforgeDialog(CWnd* parent = nullptr);
    ~ClipforgeDialog() override;

    const ClipList& list() const { return m_list; }
    const ResizeSettings& resize() const { return m_resize; }
    const GAVICompressionOptions& options() const { return m_options; }
    bool busy() const { return m_worker != nullptr; }
    /// Runs ended so far, the last one's ending and its frames.
    int runs() const { return m_runs; }
    ClipCompression::Ending last_ending() const { return m_lastEnding; }
    int last_frames() const { return m_lastFrames; }
    /// The positions selected in the list box.
    std::vector<int> selection() const;

    /// The options dialog's result: taken and stored.
    void set_settings(const GAVICompressionOptions& options, const ResizeSettings& resize);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// Enter presses the default button; nothing ends the dialog but Cancel.
    void OnOK() override;
    void OnCancel() override;

    void OnBrowse();
    void OnAddFiles();
    void OnDeleteFiles();
    void OnUp();
    void OnDown();
    void OnMoveItems();
    void OnReverse();
    void OnPlay();
    void OnCompress();
    void OnOptions();
    void OnSelectionChange();
    void OnAviChange();
    void OnDropFiles(HDROP drop);
    void OnPaint();
    void OnHelpCommand();
    LRESULT OnPreview(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunBegins(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunEnded(WPARAM wParam, LPARAM lParam);
    LRESULT OnAsk(WPARAM wParam, LPARAM lParam);
    /// Over the list, the item under the mouse shows its full path.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);

private:
    void load_settings();
    void add(const std::vector<GFile>& files);
    /// Fills the list box again with `selected` selected.
    void refill(const std::vector<int>& selected);
    void move_selection(int places);
    void update_buttons();
    /// Busy: everything that changes the run is off, Cancel replaces Compress.
    void set_busy(bool busy);
    void post_preview();

    static unsigned Work(void* dialog);
    void work();
    /// Asks on the interface thread: the message box's answer.
    unsigned long ask(const std::string& text, unsigned long flags);

    GListBox m_listBox;
    GPixelMapView m_preview;
    CString m_aviPath;
    HICON m_icon = nullptr;
    GObjectPlace m_previewPlace;
    ClipList m_list;
    ResizeSettings m_resize;
    GAVICompressionOptions m_options;
    GWinThread* m_worker = nullptr;
    std::atomic<bool> m_stop{false};
    CString m_title;
    /// The text of the tip shown.
    std::string m_tip;
    int m_runs = 0;
    ClipCompression::Ending m_lastEnding = ClipCompression::Ending::Complete;
    int m_lastFrames = 0;
};
