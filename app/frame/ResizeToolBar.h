// The "UI Manager" bar: two edits for the image size of all tool bars and
// "Apply", and the reports on all actions and their icons as files.
//
// `GResizeToolBar` ("UI Manager") applies typed image sizes ("Invalid Size" for one not positive)
// and writes the action reports ("!AllActions.txt", the kinds and one file per category, in fixed
// columns) and every action's icons as 24-bit bitmaps or 32-bit icon files with their masks, by a
// writer of its own.
#pragma once

#include "gui/toolbars/GToolBar.h"
#include "platform/mfc/afxctrl.h"
#include "scene3d/module/Forward.h"

class GResizeToolBar : public GToolBar
{
    DECLARE_DYNAMIC(GResizeToolBar)
public:
    static constexpr unsigned kWidthEdit = 101;
    static constexpr unsigned kHeightEdit = 102;
    static constexpr unsigned kApply = 104;
    static constexpr unsigned kSaveActionList = 105;
    static constexpr unsigned kSaveActionIcons = 106;

    GResizeToolBar();
    ~GResizeToolBar() override;
    /// The bar, while one exists.
    static GResizeToolBar* Get();

    /// From the manager: shows its image size in the edits. Else takes
    /// the edits' numbers ("Invalid Size" for one that is not positive,
    /// then false). False without a window.
    bool UpdateData(bool fromManager);
    void UpdateControls() { UpdateData(true); }
    /// Builds the edits' places and the three buttons.
    void LoadToolBar();
    SIZE getEditedSize() const { return SIZE{m_width, m_height}; }
    CEdit& widthEdit() { return m_widthEdit; }
    CEdit& heightEdit() { return m_heightEdit; }

    /// The report line of one action.
    static GString ReportLine(AbstractAction* action);
    /// The ten reports and one file per category in `folder`: the number
    /// of actions reported, -1 when the folder does not exist.
    static int SaveActionList(const char* folder);
    /// Every action's normal, hot and disabled icon at that size, as
    /// bitmaps or icons: the number of files written, -1 without folder.
    static int SaveActionIcons(const char* folder, int width, int height, bool exact);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CreateEdits();

    int m_width = 16;
    int m_height = 15;
    CEdit m_widthEdit;
    CEdit m_heightEdit;
};
